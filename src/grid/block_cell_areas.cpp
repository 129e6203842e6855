// Plan areas of the cell columns: the area of the quadrilateral of the four
// corner grid points of each column, from the cross product of its two
// diagonals. Runs after every grid generation and after the grid readers.
#include <algorithm>
#include <cmath>

#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

void computeBlockCellAreas(Model& m) {
  if (m.m_armap.null() || m.Xgrid.null() || m.Ygrid.null()) return;
  // Columns are written only on the grid lines 1..MaxI and 1..MaxJ, whatever
  // a block record read from a file says.
  const int lastI = std::min(m.ctl.MaxI, static_cast<int>(m.m_armap.rows()) - 2);
  const int lastJ = std::min(m.ctl.MaxJ, static_cast<int>(m.m_armap.cols()) - 2);
  const int blocks = std::clamp(m.grid.NoBlocks, 0, BlockTable::MaxBlockNumber);
  for (int b = 1; b <= blocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.coarse != 0) continue;
    const int i0 = std::max(blk.istart, 1), i1 = std::min(blk.iend, lastI);
    const int j0 = std::max(blk.jstart, 1), j1 = std::min(blk.jend, lastJ);
    for (int i = i0; i <= i1; ++i) {
      for (int j = j0; j <= j1; ++j) {
        const double d1x = m.Xgrid(i, j) - m.Xgrid(i - 1, j - 1);
        const double d1y = m.Ygrid(i, j) - m.Ygrid(i - 1, j - 1);
        const double d2x = m.Xgrid(i - 1, j) - m.Xgrid(i, j - 1);
        const double d2y = m.Ygrid(i - 1, j) - m.Ygrid(i, j - 1);
        double area = std::fabs(d1x * d2y - d1y * d2x) / 2.0;
        if (area < Tiny) area = 0.0;
        m.m_armap(i, j) = area;
      }
    }
  }
}

}  // namespace nivra
