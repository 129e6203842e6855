#pragma once
// The bed columns of the ordinary blocks, the walk the bed operations of a
// sediment run share: every cell column (i, j) of every ordinary block with
// a column number b = BcellIJ(i, j) above 0, i outer and j inner, and only
// positions inside the arrays whatever a block record says.
#include <algorithm>

#include "model/model.h"

namespace nivra {

// The walk over the blocks that pass `take`, fn(k, i, j, b) with the
// block's number k.
template <class Take, class Fn>
void forEachBedColumnOf(const Model& m, Take&& take, Fn&& fn) {
  const int lastI = static_cast<int>(m.BcellIJ.rows()) - 1;
  const int lastJ = static_cast<int>(m.BcellIJ.cols()) - 1;
  for (int k : ordinaryBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    if (!take(blk)) continue;
    for (int i = std::max(blk.istart, 1); i <= std::min(blk.iend, lastI); ++i)
      for (int j = std::max(blk.jstart, 1); j <= std::min(blk.jend, lastJ); ++j) {
        const int b = m.BcellIJ(i, j);
        if (b > 0) fn(k, i, j, b);
      }
  }
}

template <class Fn>
void forEachBedColumn(const Model& m, Fn&& fn) {
  forEachBedColumnOf(m, [](const Block&) { return true; }, [&fn](int, int i, int j, int b) { fn(i, j, b); });
}

// The same walk over the river's blocks, joined or not, without the extra
// block of a slide or groundwater run: fn(k, i, j, b).
template <class Fn>
void forEachRiverBedColumn(const Model& m, Fn&& fn) {
  forEachBedColumnOf(m, [](const Block& blk) { return blk.extra == 0; }, fn);
}

// ---- the grid cells and points of the bed adjustments ----
// A block whose bed the adjustments of a time step move: neither skipped nor
// a coarse level, and active in the present flow pass.
inline bool movesItsBed(const Block& b) { return b.skip == 0 && b.coarse == 0 && b.active == 1; }
// Those blocks among 1..NoBlocks, in order:
//   for (int k : bedMovingBlocks(m.grid)) { const Block& blk = m.grid.blocks[k]; ... }
inline auto bedMovingBlocks(const BlockTable& t) {
  const int last = std::min(t.NoBlocks, BlockTable::MaxBlockNumber);
  return IndexRange(1, last, [&t](int k) { return movesItsBed(t.blocks[k]); });
}

// The column number BcellIJ of cell column (i, j); 0 where there is none or
// (i, j) lies outside the structured arrays.
inline int columnAt(const Model& m, int i, int j) {
  if (m.BcellIJ.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= m.BcellIJ.rows() ||
      static_cast<size_t>(j) >= m.BcellIJ.cols())
    return 0;
  return m.BcellIJ(i, j);
}

// Water depth of the column of cell c from c upwards: twice the half
// heights of c and of every cell above it.
inline double depthFrom(const Model& m, int c) {
  double d = 0.0;
  for (int x : cellsUp(m.mesh, c)) d += 2.0 * m.Ckdist[x];
  return d;
}

// Mean bed level of the four corner points of cell column (i, j).
inline double meanCornerBed(const Model& m, int i, int j) {
  return 0.25 * (m.Zgrid(i, j, 1) + m.Zgrid(i - 1, j, 1) + m.Zgrid(i, j - 1, 1) + m.Zgrid(i - 1, j - 1, 1));
}

}  // namespace nivra
