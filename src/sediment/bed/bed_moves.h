#pragma once
// What the bed-moving steps (sand slides, bank stability and the bed-change
// drivers) share: the blocks whose bed moves in this step and the walk over
// their grid cells, the cell column under a grid position and the
// neighbours of a cell seen from the bed.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "sediment/bed/bed_columns.h"

namespace nivra {

// A grid point (i, j) of the structured arrays.
struct GridPoint {
  int i = 0, j = 0;
};

// Whether (i, j) is a position of the structured arrays.
inline bool onGrid(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1);
}

// The bottom cell of the cell column whose upper corner is grid point
// (i, j) (Zgrid level 0, truncated); 0 for none or a position off the grid.
inline int bottomCellAt(const Model& m, int i, int j) {
  const int c = bottomCell(m, i, j);
  return m.mesh.isCell(c) ? c : 0;
}

// Plan area of the wet columns among the four grid cells around point
// (i, j): four times the area the point's level stands for, so a point
// moved by dz moves the bed by dz times a quarter of it.
inline double pointArea(const Model& m, int i, int j) {
  double a = 0.0;
  for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
    if (const int c = bottomCellAt(m, ci, cj); c > 0) a += m.Careaz[c];
  return a;
}

// The neighbour of cell c on side d (MeshView::South .. West); 0 when c is
// no cell or has none there.
inline int sideCell(const Model& m, int d, int c) { return m.mesh.isCell(c) ? m.mesh.nbr[d][c] : 0; }

// The bed cell (column number) of cell c, 0 for none.
inline int bedCellOf(const Model& m, int c) { return m.mesh.isCell(c) ? m.Cbedcell[c] : 0; }

// The diagonal neighbour of cell c between sides d1 and d2: the d2
// neighbour of its d1 neighbour, or the d1 neighbour of its d2 neighbour
// when the first is missing.
inline int diagonalCell(const Model& m, int d1, int d2, int c) {
  const int x = sideCell(m, d2, sideCell(m, d1, c));
  return x > 0 ? x : sideCell(m, d1, sideCell(m, d2, c));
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

// A move of grid point (i, j): its bed level and its bed-change record
// (BedIJ row 1); nothing for a position off the grid.
inline void moveBedPoint(Model& m, int i, int j, double dz) {
  if (!onGrid(m, i, j)) return;
  m.Zgrid(i, j, 1) += dz;
  m.BedIJ(1, i, j) += dz;
}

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
