#pragma once
// What the bed-moving steps (sand slides, bank stability and the bed-change
// drivers) share: the blocks whose bed moves in this step, the cell column
// under a grid position and the neighbours of a cell seen from the bed.
#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra {

// A block takes part in a bed move when it is not skipped, not a coarse
// level and belongs to the present computation pass.
inline bool bedMovesIn(const Block& blk) { return blk.skip == 0 && blk.coarse == 0 && blk.active == 1; }

// Whether (i, j) is a position of the structured arrays.
inline bool onGrid(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1);
}

// The bottom cell of the cell column whose upper corner is grid point
// (i, j) (Zgrid level 0, truncated); 0 for none or a position off the grid.
inline int bottomCellAt(const Model& m, int i, int j) {
  if (!onGrid(m, i, j)) return 0;
  const int c = static_cast<int>(m.Zgrid(i, j, 0));
  return m.mesh.isCell(c) ? c : 0;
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

// Thickness of bed layer l of column b (0 without layer tables).
inline double layerThickness(const Model& m, int l, int b) {
  return m.BSedDistrib.null() ? 0.0 : m.BSedDistrib(l, 0, b);
}

}  // namespace nivra
