#pragma once
// The one way a grid point's bed level moves, whatever moves it (the bed
// change, the slides, the bed adjustments, the slide block's surface):
// the point and every copy of it where blocks are joined move alike, so the
// copies never part, and the bed-change record of each (BedIJ row 1, the
// last column of "bedres.t") moves with them, so the record is the level
// less the start level. The copies are the grid's join table's
// (model/grid_joins.h), found once when the grid is made.
#include <algorithm>
#include <array>

#include "model/grid_joins.h"
#include "model/model.h"

namespace nivra {

// Whether (i, j) is a position of the structured arrays.
inline bool onGrid(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1);
}

// ---- joined blocks ----
// Blocks joined by connections hold each grid point of the join once per
// block: a copy in each. The copies are one point of the bed.
struct JoinedCopies {
  static constexpr int Most = 8;  // a point where up to nine blocks meet
  std::array<GridPoint, Most> at{};
  int n = 0;
};

// The first block whose bed moves that holds grid point (i, j) (ordinary,
// not extra), 0 for none.
inline int blockOfPoint(const Model& m, int i, int j) {
  const BlockTable& g = m.grid;
  if (const int o = m.joins.ownerOf(i, j); o > 0 && joinsNow(g.blocks[o])) return o;
  // A pass that leaves out the first block holding the point (F 188):
  // another may hold it.
  for (int k = 1; k <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++k)
    if (joinsNow(g.blocks[k]) && holdsPoint(g.blocks[k], i, j)) return k;
  return 0;
}

// The other copies of grid point (i, j) in the blocks whose bed moves in
// this pass: the points on the borders of the other blocks of its nesting
// level joined to its block that lie where it lies, within the edge
// tolerance of F 191; and where a refined window (F 130) meets its block
// inside it, the window's points drawn onto the border of the rectangle it
// replaces and that border's points in the block. None elsewhere inside a
// block, nor on a grid without connections.
inline JoinedCopies joinedCopies(const Model& m, int i, int j) {
  JoinedCopies copies;
  const GridJoins& t = m.joins;
  const auto [begin, end] = t.copiesOf(i, j);
  if (begin == end || m.grid.NoConnections <= 0 || m.grid.NoBlocks < 2) return copies;
  const int own = blockOfPoint(m, i, j);
  if (own == 0 || own != t.ownerOf(i, j)) return copies;
  const std::array<Block, BlockTable::MaxBlocks>& blocks = m.grid.blocks;
  const bool window = t.frame.window != 0 && joinsNow(blocks[t.frame.window]) && joinsNow(blocks[t.frame.parent]);
  for (int k = begin; k < end && copies.n < JoinedCopies::Most; ++k) {
    const JoinCopy& c = t.copies[static_cast<size_t>(k)];
    if (joinsNow(blocks[c.block]) && (window || !c.window)) copies.at[copies.n++] = {c.i, c.j};
  }
  return copies;
}

// Calls fn(p) for grid point (i, j) and every copy of it; nothing for a
// position off the grid.
template <class Fn>
void forPointAndCopies(const Model& m, int i, int j, Fn&& fn) {
  if (!onGrid(m, i, j)) return;
  const JoinedCopies copies = joinedCopies(m, i, j);
  fn(GridPoint{i, j});
  for (int k = 0; k < copies.n; ++k) fn(copies.at[k]);
}

// Whether a move of a bed level goes into the bed-change record (BedIJ
// row 1: each point's change since the start of the run, so that the
// record is the level less the start level). Every move is booked; a
// caller leaves it out only where the record takes a value of its own
// (a nested point takes its twin's record) or the move is none of the
// bed's (the regridding driver's first step puts the grid on the layer
// stacks before any bed has changed).
enum class Booking { Booked, Unbooked };

// The one way the bed moves a grid point's level: point (i, j) and every
// copy of it in a joined block go up by dz, so the copies never part
// (tests/layers/bed_level_moves_test.cpp holds every write of a bed level
// and of its record in src/sediment and src/flow to it, setBedLevel and
// bookBedMove), and the bed-change record of each
// with it. Nothing for a position off the grid.
inline void moveBedLevel(Model& m, int i, int j, double dz, Booking booking = Booking::Booked) {
  const bool book = booking == Booking::Booked && !m.BedIJ.null();
  forPointAndCopies(m, i, j, [&m, dz, book](GridPoint p) {
    m.Zgrid(p.i, p.j, 1) += dz;
    if (book) m.BedIJ(1, p.i, p.j) += dz;
  });
}

// The same move given as the level z that point (i, j) and its copies take.
inline void setBedLevel(Model& m, int i, int j, double z, Booking booking = Booking::Booked) {
  if (!onGrid(m, i, j)) return;
  const bool book = booking == Booking::Booked && !m.BedIJ.null();
  const double dz = z - m.Zgrid(i, j, 1);
  forPointAndCopies(m, i, j, [&m, z, dz, book](GridPoint p) {
    m.Zgrid(p.i, p.j, 1) = z;
    if (book) m.BedIJ(1, p.i, p.j) += dz;
  });
}

// Whether the bed's moves move the grid's levels: the bed-change drivers
// of F 255 0, 1, 3 and 4 do; with F 68 2 or any other F 255 the grid is
// fixed, its levels stay where the run started and the bed's moves go to
// the bed-change record alone (bookBedMove).
inline bool bedMovesGrid(const ControlVars& c) {
  if (c.Hydrostatic == 2) return false;
  return c.F255Option == 0 || c.F255Option == 1 || c.F255Option == 3 || c.F255Option == 4;
}

// A move of the bed that a fixed grid (F 255 2, F 68 2) does not make: the
// record of point (i, j) and of every copy of it takes dz while the levels
// stay where they are.
inline void bookBedMove(Model& m, int i, int j, double dz) {
  if (m.BedIJ.null()) return;
  forPointAndCopies(m, i, j, [&m, dz](GridPoint p) { m.BedIJ(1, p.i, p.j) += dz; });
}

}  // namespace nivra
