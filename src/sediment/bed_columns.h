#pragma once
// The bed columns of the ordinary blocks, the walk the bed operations of a
// sediment run share: every cell column (i, j) of every ordinary block with
// a column number b = BcellIJ(i, j) above 0, i outer and j inner, and only
// positions inside the arrays whatever a block record says.
#include <algorithm>

#include "model/model.h"

namespace nivra {

template <class Fn>
void forEachBedColumn(const Model& m, Fn&& fn) {
  const int lastI = static_cast<int>(m.BcellIJ.rows()) - 1;
  const int lastJ = static_cast<int>(m.BcellIJ.cols()) - 1;
  for (int k : ordinaryBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    for (int i = std::max(blk.istart, 1); i <= std::min(blk.iend, lastI); ++i)
      for (int j = std::max(blk.jstart, 1); j <= std::min(blk.jend, lastJ); ++j) {
        const int b = m.BcellIJ(i, j);
        if (b > 0) fn(i, j, b);
      }
  }
}

}  // namespace nivra
