// Nested grids (F 137 = 1): neighbouring water columns may hold different
// numbers of cells without any cell squeezed to nothing.
//
// Every grid point divides its depth into as many equal layers as the
// shallowest wet column around it has cells (c1); the uppermost of those
// layers is cut into c2 - c1 + 1 equal parts, c2 being the cell count of
// the deepest column around the point. A column with n cells keeps one
// cell per layer below the uppermost one, one cell per part above that,
// and its top cell reaches the surface. So where a shallow column meets a
// deeper one, the cells below the shallow column's top cell face one cell
// each, and the shallow top cell faces the deeper column's upper cells:
// it gets the list of them (CnoEast .. CsouthList), which the solvers use
// as its neighbours on that side, and their faces name it as their cell.
//
// The loop replaces the algorithm of F 64 for every block; the steps of the
// generator before and after it are the same.
#include <algorithm>

#include "grid/cells.h"
#include "grid/column_cells.h"
#include "grid/generation.h"
#include "model/invariant.h"
#include "model/model.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

class NestedColumnRules : public ColumnRules {
 public:
  explicit NestedColumnRules(Model& m) : m_(m), MaxK_(m.ctl.MaxK) {}
  // The cells of a column sit at the levels 2..n+1 of CellIJK.
  int lowestLevel(int /*n*/) const override { return 2; }
  CornerLevels levels(const CellColumn& c, int q, int place) const override;
  // The cell with the same index beyond, or the top cell of a shallower
  // column there.
  int joined(const CellColumn& /*a*/, int /*side*/, int place, const CellColumn& b) const override {
    return std::min(place, b.n);
  }
  bool joinsOverlappingFaces() const override { return true; }
  // The faces are one where both columns hold as many cells, and below the
  // top cell of the shallower column.
  bool reusesFace(const CellColumn& a, int place, const CellColumn& b) const override {
    return a.n == b.n || a.level(place) <= std::min(a.n, b.n);
  }
  CellBuild build(Model& m, int cell, const CellColumn& /*c*/, int /*place*/) const override {
    return addCell(m, cell);
  }

 private:
  Model& m_;
  int MaxK_;
};

// The fraction of the depth above the bed, clamped as the levels of the
// other algorithms are: near the surface is the surface, near the bed the
// bed.
double clampedFraction(double t) { return t > 0.99999 ? 1.0 : t < 1e-10 ? 0.0 : t; }

CornerLevels NestedColumnRules::levels(const CellColumn& c, int q, int place) const {
  const int pi = c.i + ColumnCornerDi[q], pj = c.j + ColumnCornerDj[q];
  const int k = c.level(place), n = c.n;
  const int L = m_.NoLevelsIJ(pi, pj);
  const int c1 = m_.ColumnFlag1(pi, pj), c2 = m_.ColumnFlag2(pi, pj);
  double bottom, top;
  if (L < 2) {
    bottom = top = 1.0;  // a dry point: every level at its surface
  } else if (c1 < k && c1 < n) {
    // A part of the uppermost layer, c1 (c2 - c1 + 1) parts of the depth.
    const double parts = static_cast<double>(c1) * (c2 - c1 + 1);
    bottom = 1.0 - (c2 - k + 2) / parts;
    top = k == n + 1 ? 1.0 : 1.0 - (c2 - k + 1) / parts;
  } else {
    bottom = (k - 2) / (c1 + 1e-10);
    top = k == n + 1 ? 1.0 : (k - 1) / (c1 + 1e-10);
  }
  const double b = m_.Zgrid(pi, pj, 1), s = m_.Zgrid(pi, pj, MaxK_);
  auto level = [&](double t) {
    t = clampedFraction(t);
    return (1.0 - t) * b + t * s;
  };
  return {level(bottom), level(top)};
}

// Cell count of every cell column of the block: the largest level count of
// its corners minus 1, none when the corners hold fewer than two levels
// together, at most MaxK - 1.
void nestedCellCounts(Model& m, const Block& b) {
  const int MaxK = m.ctl.MaxK;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      int largest = 0, sum = 0;
      for (int q = 1; q <= 4; ++q) {
        const int L = m.NoLevelsIJ(i + ColumnCornerDi[q], j + ColumnCornerDj[q]);
        largest = std::max(largest, L);
        sum += L;
      }
      m.NoCellsIJ(i, j) = sum < 2 ? 0 : std::clamp(largest - 1, 0, MaxK - 1);
    }
}

// Per grid point of the block: the smallest cell count of the wet columns
// of the block around it into ColumnFlag1 (0 when none is wet), the largest
// into ColumnFlag2.
void countsAroundPoints(Model& m, const Block& b) {
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      int smallest = 0, largest = 0;
      for (int ci = i; ci <= i + 1; ++ci)
        for (int cj = j; cj <= j + 1; ++cj) {
          if (ci < b.istart || ci > b.iend || cj < b.jstart || cj > b.jend) continue;
          const int n = m.NoCellsIJ(ci, cj);
          if (n <= 0) continue;
          smallest = smallest == 0 ? n : std::min(smallest, n);
          largest = std::max(largest, n);
        }
      m.ColumnFlag1(i, j) = smallest;
      m.ColumnFlag2(i, j) = largest;
    }
}

// Whether the column beyond side d lies in the block.
bool sideInBlock(const Block& b, int i, int j, int side) {
  return (side == South && j > b.jstart) || (side == East && i < b.iend) || (side == North && j < b.jend) ||
         (side == West && i > b.istart);
}

// The count and list of the neighbours of cell c on side d.
struct SideList {
  Array<int>* count;
  Array2<int>* list;
};
SideList sideList(Model& m, int side) {
  switch (side) {
    case South: return {&m.CnoSouth, &m.CsouthList};
    case East: return {&m.CnoEast, &m.CeastList};
    case North: return {&m.CnoNorth, &m.CnorthList};
    default: return {&m.CnoWest, &m.CwestList};
  }
}

// Surface s gets `cell` on the side of its cells that faces side d of its
// owner: Fcell2 when the surface lies on the owner's east or north side
// (the other cell beyond it), else Fcell1.
void setOtherCell(const MeshView& v, int s, int ownerSide, int cell) {
  (ownerSide == East || ownerSide == North ? v.fcell2 : v.fcell1)[s] = cell;
}

}  // namespace

BlockBuild generateNestedBlock(Model& m, int blockNumber) {
  const Block& b = m.grid.blocks[blockNumber];
  if (isFixedLevelBlock(b)) return BlockBuild::Done;  // only bed-following blocks get cells
  // Levels by the depth relative to the largest depth of the blocks.
  const double largest = m.grid.LargestDepth;
  levelsPerColumn(m, b.istart, b.iend, b.jstart, b.jend, 1.0, largest > 0.0 ? largest : 1.0);
  nestedCellCounts(m, b);
  clearOutblockedColumns(m, b);
  countsAroundPoints(m, b);
  NestedColumnRules rules(m);
  numberColumns(m, b, rules, false);
  return buildColumnCells(m, b, rules);
}

void listNestedNeighbours(Model& m) {
  const MeshView& v = m.mesh;
  const GridState& g = m.grid;
  for (int bn : ordinaryBlocks(g)) {
    const Block& b = g.blocks[bn];
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) {
        const int n = m.NoCellsIJ(i, j);
        if (n <= 0) continue;
        const int c = m.CellIJK(i, j, n + 1);
        for (int side = South; side <= West; ++side) {
          if (!sideInBlock(b, i, j, side)) continue;
          const int bi = i + SideDi[side], bj = j + SideDj[side];
          const int deeper = m.NoCellsIJ(bi, bj);
          if (deeper <= n) continue;
          // The cells of the deeper column from the index of c up to its
          // top: consecutive numbers, the column's cells being so.
          const int count = deeper - n + 1, first = m.CellIJK(bi, bj, n + 1);
          const SideList l = sideList(m, side);
          (*l.count)[c] = count;
          const int room = std::min(count, static_cast<int>(l.list->cols()));
          NV_ASSERT(room == count, "a neighbour list holds MaxK cells");
          for (int e = 0; e < room; ++e) (*l.list)(c, e) = first + e;
          // Their faces towards c name c; c's own face names the middle one.
          const int back = MeshView::opposite(side);
          for (int e = 0; e < count; ++e) setOtherCell(v, v.surf[back][first + e], back, c);
          const int own = v.surf[side][c];
          setOtherCell(v, own, side, first + count / 2);
          m.Fgroup[own] = 1;
        }
      }
  }
}

}  // namespace nivra
