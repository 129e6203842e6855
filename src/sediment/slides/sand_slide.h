#pragma once
// Sand slides at the angle of repose: the sweeps of the layer-tracking
// slide, which carries the grain sizes of the bed along through the bed's
// moves (sediment/bed/bed_stack_moves.h).
//
// The slope limit is a tangent (drop per plan distance). A sweep visits
// every grid cell (i, j) of the blocks taking part, i outer and j inner,
// and compares four of its edges, each with the levels the earlier moves
// left:
//   1. P1 (i, j)     with P2 (i - 1, j),     length 2 Cidist   (north edge)
//   2. P4 (i, j - 1) with P3 (i - 1, j - 1), length 2 Cidist   (south edge)
//   3. P2 (i - 1, j) with P3 (i - 1, j - 1), length 2 Cjdist   (west edge)
//   4. P1 (i, j)     with P4 (i, j - 1),     length 2 Cjdist   (east edge)
// They run on the sediment worker only: the slide store is one buffer.
#include "sediment/bed/bed_stack_moves.h"

namespace nivra {

// Calls fn(edge) for every edge of every sweep of SandSlideMode sweeps.
template <class Fn>
void forEachSlideEdge(Model& m, Fn&& fn) {
  for (int sweep = 1; sweep <= m.ctl.SandSlideMode; ++sweep)
    forEachMovingColumn(m, true, [&m, &fn](const Block& blk, int i, int j, int c) {
      const double di = 2.0 * m.Cidist[c], dj = 2.0 * m.Cjdist[c];
      fn(SlideEdge{blk, i, j, c, {i, j}, {i - 1, j}, di});
      fn(SlideEdge{blk, i, j, c, {i, j - 1}, {i - 1, j - 1}, di});
      fn(SlideEdge{blk, i, j, c, {i - 1, j}, {i - 1, j - 1}, dj});
      fn(SlideEdge{blk, i, j, c, {i, j}, {i, j - 1}, dj});
    });
}

// The sweeps of the layer-tracking slide.
void layerSlideSweeps(Model& m);

}  // namespace nivra
