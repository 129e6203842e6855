#pragma once
// What the bed-moving steps (sand slides, bank stability and the bed-change
// drivers) share: the blocks whose bed moves in this step and the walk over
// their grid cells, the cell column under a grid position, the neighbours
// of a cell seen from the bed, the copies of a point where blocks are
// joined, and the move of a point's bed level that every step makes.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/bed_level_moves.h"
#include "model/grid_steps.h"
#include "model/model.h"
#include "model/point_area.h"
#include "sediment/bed/bed_columns.h"

namespace nivra {

// The bottom cell of the cell column whose upper corner is grid point
// (i, j) (Zgrid level 0, truncated); 0 for none or a position off the grid.
inline int bottomCellAt(const Model& m, int i, int j) {
  const int c = bottomCell(m, i, j);
  return m.mesh.isCell(c) ? c : 0;
}

// ---- joined blocks ----
// A joined point's copies and the one move of a point's level with its
// copies and record (`joinedCopies`, `moveBedLevel`, `setBedLevel`) are
// model/bed_level_moves.h's, for the slide block's surface moves the bed
// too; the point stands for the columns around every copy.

// ---- the plan area a point stands for ----
// A grid point stands for a quarter of each column around it, and where
// blocks are joined for those around every copy of it too: the one rule
// `areaAroundPoint` (model/point_area.h), which every step that weighs a
// point's level by its area asks with what a column weighs for it.

// What a column weighs for the moves of the grid's levels: the plan area
// of the bottom cell of a wet column.
inline double wetColumnArea(const Model& m, int ci, int cj) {
  const int c = bottomCellAt(m, ci, cj);
  return c > 0 ? m.Careaz[c] : 0.0;
}

// Plan area of the wet columns among the four grid cells around point
// (i, j) in its own block alone.
inline double ownPointArea(const Model& m, int i, int j) {
  return ownAreaAround(i, j, [&m](int ci, int cj) { return wetColumnArea(m, ci, cj); });
}

// Plan area of the wet columns around point (i, j), those around each of
// its copies in joined blocks too: four times the area the point's level
// stands for, so a point moved by dz (with its copies) moves the bed by dz
// times a quarter of it.
inline double pointArea(const Model& m, int i, int j) {
  return areaAroundPoint(m, i, j, [&m](int ci, int cj) { return wetColumnArea(m, ci, cj); });
}

// The neighbour of cell c on side d (MeshView::South .. West); 0 when c is
// no cell or has none there.
inline int sideCell(const Model& m, int d, int c) { return m.mesh.isCell(c) ? m.mesh.nbr[d][c] : 0; }

// The bed cell (column number) of cell c, 0 for none.
inline int bedCellOf(const Model& m, int c) { return m.mesh.isCell(c) ? m.Cbedcell[c] : 0; }

// The bed cell of grid cell (ci, cj), 0 for none.
inline int bedCellAt(const Model& m, int ci, int cj) { return bedCellOf(m, bottomCellAt(m, ci, cj)); }

// What a column weighs for the moves that carry the layer stacks: the plan
// area of the bed cell of grid cell (ci, cj), 0 where it has none.
inline double bedColumnArea(const Model& m, int ci, int cj) {
  const int b = bedCellAt(m, ci, cj);
  return b > 0 ? m.Barea[b] : 0.0;
}

// Calls fn(blk) for every block whose bed moves, in block order; with
// `withExtra` false the extra blocks are left out.
template <class Fn>
void forEachMovingBlock(const Model& m, bool withExtra, Fn&& fn) {
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    if (withExtra || blk.extra == 0) fn(blk);
  }
}

// Calls fn(i, j, c) for every grid cell (i, j) of block blk, i outer and j
// inner, that has a cell column (bottom cell c) and whose four corner
// points (i - 1 .. i, j - 1 .. j) lie in the arrays.
template <class Fn>
void forEachColumnIn(const Model& m, const Block& blk, Fn&& fn) {
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int c = bottomCellAt(m, i, j);
      if (c > 0 && onGrid(m, i - 1, j - 1)) fn(i, j, c);
    }
}

// The two walks together: fn(blk, i, j, c) for every such grid cell of
// every block whose bed moves.
template <class Fn>
void forEachMovingColumn(const Model& m, bool withExtra, Fn&& fn) {
  forEachMovingBlock(m, withExtra, [&m, &fn](const Block& blk) {
    forEachColumnIn(m, blk, [&blk, &fn](int i, int j, int c) { fn(blk, i, j, c); });
  });
}

// One step along the grid lines across a join (`stepAlongGrid`) and the
// grid cell beside a cell across one (`cellBeside`): model/grid_steps.h.

// The number of block blk in the grid's table.
inline int blockNumber(const Model& m, const Block& blk) { return static_cast<int>(&blk - m.grid.blocks.data()); }

// The block whose bed moves that holds grid cell (i, j) among its cells
// (not an extra block); 0 for none.
inline int blockOfColumn(const Model& m, int i, int j) {
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& b = m.grid.blocks[k];
    if (b.extra == 0 && i >= b.istart && i <= b.iend && j >= b.jstart && j <= b.jend) return k;
  }
  return 0;
}

// Whether point (i, j) is the copy that moves for all of them in a walk
// over the points of every block: the one of the first block. A walk that
// moves each point by a rule of its own visits a joined point once per
// copy, and moves it at this copy alone.
bool leadsItsCopies(const Model& m, int i, int j);

// The copies of joined points whose bed levels differ after a step: every
// move goes through moveBedLevel, so none should. A joined point whose
// copies parted takes at every copy the mean of their levels, each weighing
// the plan area it stands for in its block (the bed keeps its volume; the
// bed-change record of each copy moves with its level), and
// the run says so: a line per step in "boogie", and once on the warning
// stream, naming the bed, so that a flow that fails on the parted grid
// later is not the only word. Returns the count of points joined again.
int joinPartedCopies(Model& m);

// Plan area of the columns (their Barea) around grid point (i, j) and
// around every copy of it, where the point is one of a refined window
// (F 130) or one that the window shares with its block; 0 for any other
// point. There the columns that fan out from an opening meet the point on
// other sides than their grid lines say, and columns beside the window's
// closed edge hold no water, so the neighbours of a column and their grid
// lines do not tell the columns around a point.
double windowCornerArea(const Model& m, int i, int j);

// The points of the block under a refined window (F 130), which no column
// of the block uses, take the bed level and the bed-change record of the
// window's points that lie on them, so that the block's grid shows the bed
// the window moved. The points of the rectangle's border are copies.
void carryWindowBedToItsBlock(Model& m);

// Moves of four grid points that keep the bed's volume: move k stands for
// the volume d[k] w[k] (w the plan area the point weighs, or 1 where d holds
// volumes). The side that gives or takes more is cut to what the other
// side moves. False, and no move should be made, when one side is empty.
inline bool balanceMoves(std::array<double, 4>& d, const std::array<double, 4>& w) {
  double gives = 0.0, takes = 0.0;
  for (int k = 0; k < 4; ++k) (d[k] < 0.0 ? gives : takes) += std::fabs(d[k]) * w[k];
  if (!(gives > 0.0 && takes > 0.0)) return false;
  for (double& x : d) x *= x < 0.0 ? std::min(1.0, takes / gives) : std::min(1.0, gives / takes);
  return true;
}

// Thickness of bed layer l of column b (0 without layer tables).
inline double layerThickness(const Model& m, int l, int b) {
  return m.BSedDistrib.null() ? 0.0 : m.BSedDistrib(l, 0, b);
}

}  // namespace nivra
