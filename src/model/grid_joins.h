#pragma once
// The joins of the grid's blocks, found once for each grid. Blocks joined
// by connections (the grid editor's Connect points, the refined window's
// border) hold each grid point of a join once per block: a copy in each.
// The copies are found by place, as the generation finds the edges it
// links: the border points of the other blocks that lie within the edge
// tolerance of F 191; and where a refined window (F 130) meets its block
// inside it, the window's points drawn onto the border of the rectangle it
// replaces and that border's points in the block. refreshMeshView finds
// them again after every generation or read of a grid, so every consumer
// asks this table instead of searching.
#include <array>
#include <utility>
#include <vector>

#include "model/blocks.h"

namespace nivra {

struct Model;

// A grid point (i, j) of the structured arrays.
struct GridPoint {
  int i = 0, j = 0;
};

// A block whose points can be copies of another's: neither skipped nor a
// coarse level nor the extra block of a slide or groundwater run.
inline bool mayJoin(const Block& b) { return b.skip == 0 && b.coarse == 0 && b.extra == 0; }
// Such a block in the present computation pass: its bed moves now.
inline bool joinsNow(const Block& b) { return mayJoin(b) && b.active == 1; }

// Grid point (i, j) lies in block b's range of points.
inline bool holdsPoint(const Block& b, int i, int j) {
  return i >= b.istart - 1 && i <= b.iend && j >= b.jstart - 1 && j <= b.jend;
}

// Grid point (i, j) lies on block b's border, where another block can be
// joined to it.
inline bool onBlockBorder(const Block& b, int i, int j) {
  return holdsPoint(b, i, j) && (i == b.istart - 1 || i == b.iend || j == b.jstart - 1 || j == b.jend);
}

// The nesting level the generation gives the refined window of F 130.
inline constexpr int WindowLevel = 2;

// The refined window of three times finer grid lines (F 130) meets its
// block (the parent) inside it, along the border of the rectangle of
// columns it replaces; inside the rectangle the parent keeps points under
// the window that no column of it uses any more.
struct WindowFrame {
  int window = 0, parent = 0;
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;  // the rectangle's border points in the parent

  bool inside(int i, int j) const { return i >= i0 && i <= i1 && j >= j0 && j <= j1; }
  bool onBorder(int i, int j) const { return inside(i, j) && (i == i0 || i == i1 || j == j0 || j == j1); }
  // The window's point drawn over point (i, j) of the rectangle: three of
  // the window's grid lines to one of the parent's, from the window's
  // first point on.
  static GridPoint over(const Block& w, int i, int j, int i0, int j0) {
    return {w.istart - 1 + 3 * (i - i0), w.jstart - 1 + 3 * (j - j0)};
  }
  GridPoint over(const Block& w, int i, int j) const { return over(w, i, j, i0, j0); }
};

// The window's edge and the row of points inside it: the points that can
// be drawn onto the rectangle's border.
inline bool onWindowRim(const Block& w, int i, int j) {
  return holdsPoint(w, i, j) && (i <= w.istart || i >= w.iend - 1 || j <= w.jstart || j >= w.jend - 1);
}

// One copy of a point: where it lies and the block that holds it there;
// `window` for a copy between the refined window and its parent.
struct JoinCopy {
  int i = 0, j = 0, block = 0;
  bool window = false;
};

// The blocks joined line to line into one line system of the block
// correction along one direction: lead[b] is the first block of b's
// system (0: b takes no part), line l of block b its slot l + shift[b].
// Found on the first correction after the grid is made, for the blocks of
// that computation pass.
struct LineJoins {
  std::array<int, BlockTable::MaxBlocks> lead{};
  std::array<int, BlockTable::MaxBlocks> shift{};
  int blocks = 0;
  // What the systems were found for: the blocks taking part and the
  // grid's counts; another pass or grid finds them again.
  std::array<bool, BlockTable::MaxBlocks> takingPart{};
  int cells = -1, columns = -1;
  bool columnTables = false;
  bool found = false;
  // Where each cell's four side couplings go in its system (low and high
  // across the slab, previous and next line: two bits each, by cell), so
  // a correction does not place them again.
  std::vector<unsigned char> places;
};

struct GridJoins {
  int rows = 0, cols = 0;         // the structured points the table covers (Zgrid's extents)
  std::vector<int> owner;         // [i * cols + j]: the first block that may join holding the point, 0 none
  std::vector<int> firstCopy;     // [i * cols + j] .. [.. + 1]: the point's copies in `copies`
  std::vector<JoinCopy> copies;   // every point's copies in the order they were found
  WindowFrame frame;              // the refined window and its parent; window 0 for none
  std::array<LineJoins, 2> lines; // the block correction's systems along j and along i

  bool covers(int i, int j) const { return i >= 0 && j >= 0 && i < rows && j < cols; }
  int at(int i, int j) const { return i * cols + j; }
  int ownerOf(int i, int j) const { return covers(i, j) ? owner[static_cast<size_t>(at(i, j))] : 0; }
  // The stored copies of point (i, j): [begin, end) of `copies`.
  std::pair<int, int> copiesOf(int i, int j) const {
    if (!covers(i, j) || firstCopy.empty()) return {0, 0};
    const size_t k = static_cast<size_t>(at(i, j));
    return {firstCopy[k], firstCopy[k + 1]};
  }
};

// Finds the joins of the grid the model's arrays and block table hold now
// (called by refreshMeshView; the block correction's systems are found
// again on their next use).
void findGridJoins(Model& m);

}  // namespace nivra
