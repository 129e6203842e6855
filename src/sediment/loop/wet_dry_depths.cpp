// The two depth thresholds of the wet and dry treatment (F 94), computed
// from the grid when the control file leaves them open (a negative first
// value): a grid point shallower than MinDepth is dry, one shallower than
// MinDepth2 gets a single cell. Both scale with the size of the largest cell
// column, so a coarse grid gets thicker thresholds than a fine one.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "sediment/loop/time_loop.h"

namespace nivra {

int computeF94Parameters(Model& m) {
  // Largest plan area of the cell columns of the blocks that are not coarse
  // level blocks; 0 when there are none.
  double largestArea = 0.0;
  if (!m.m_armap.null()) {
    const int lastI = static_cast<int>(m.m_armap.rows()) - 1;
    const int lastJ = static_cast<int>(m.m_armap.cols()) - 1;
    const int blocks = std::clamp(m.grid.NoBlocks, 0, BlockTable::MaxBlockNumber);
    for (int b = 1; b <= blocks; ++b) {
      const Block& blk = m.grid.blocks[b];
      if (blk.coarse != 0) continue;
      // Only columns inside the arrays, whatever a block record says.
      const int i0 = std::max(blk.istart, 0), i1 = std::min(blk.iend, lastI);
      const int j0 = std::max(blk.jstart, 0), j1 = std::min(blk.jend, lastJ);
      for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) largestArea = std::max(largestArea, m.m_armap(i, j));
    }
  }

  m.ctl.MinDepth2 = 0.1 * std::sqrt(largestArea);
  m.ctl.MinDepth = 0.05 * m.ctl.MinDepth2;
  if (m.ctl.RunLetter == 'D') m.log.write("Computed F 94 parameters to %lf %lf\n", m.ctl.MinDepth, m.ctl.MinDepth2);
  return 0;
}

}  // namespace nivra
