// The water in the cells of a sliding block that do not move: stopped, or
// slowed by the cell's stability ratio, by the rule of F 289 value 4.
#include <algorithm>

#include "discretisation/slide/slide.h"
#include "model/model.h"

namespace nivra {

namespace {

enum Rule { RestingState = 1, NegativeRatio, StableRatio, ScaledByRatio, ScaledByUpstream, BelowSurface, BedCell };

// The sliding block: block 1 when it is the extra block, else block 2 when
// it is; null when neither is.
const Block* slidingBlock(const Model& m) {
  const Block& b1 = m.grid.blocks[1];
  const Block& b2 = m.grid.blocks[2];
  return b1.extra > 0 ? &b1 : b2.extra > 0 ? &b2 : nullptr;
}

// A ratio as a factor on the velocity: never above 1 and never below 0
// (a negative ratio must not turn the flow round).
double factorOf(double ratio) { return std::clamp(ratio, 0.0, 1.0); }

// The smallest ratio of cell c and its neighbours upstream along x (by the
// flux through its west face) and on both sides along y.
double upstreamRatio(const Model& m, int c) {
  const double* r = m.Cdebug.data();
  double least = std::min(1.0, r[c]);
  const MeshView& v = m.mesh;
  const double F = m.Fflux[v.surf[MeshView::West][c]];
  const int E = v.nbr[MeshView::East][c], W = v.nbr[MeshView::West][c], S = v.nbr[MeshView::South][c],
            N = v.nbr[MeshView::North][c];
  if (F < 0.0 && E > 0) least = std::min(least, r[E]);
  if (F > 0.0 && W > 0) least = std::min(least, r[W]);
  if (S > 0) least = std::min(least, r[S]);
  if (N > 0) least = std::min(least, r[N]);
  return least;
}

// The factor of cell c's velocities under `rule`.
double velocityFactor(const Model& m, int rule, int c) {
  switch (rule) {
    case RestingState: return m.Cmark[c] <= 0 ? 0.0 : 1.0;
    case NegativeRatio: return m.Cdebug[c] < 0.0 ? 0.0 : 1.0;
    case StableRatio: return m.Cdebug[c] < 1.0 ? 0.0 : 1.0;
    case ScaledByRatio: return factorOf(m.Cdebug[c]);
    case ScaledByUpstream: {
      const double f = factorOf(upstreamRatio(m, c));
      return f * f * f * f;
    }
    case BelowSurface: {
      const int b = m.Cbedcell[c];
      return m.Czcenter[c] < m.Bthixolevel[b] ? 0.0 : 1.0;
    }
    case BedCell: return m.mesh.nbr[MeshView::Bottom][c] == 0 ? 0.0 : 1.0;
    default: return 1.0;
  }
}

// The arrays the rule reads exist.
bool ruleArraysExist(const Model& m, int rule) {
  if (rule == BedCell) return true;
  if (rule == BelowSurface) return !m.Bthixolevel.null();
  if (rule == RestingState) return !m.Cmark.null();
  return !m.Cdebug.null();
}

}  // namespace

void zeroVelocitiesOutsideSlide(Model& m) {
  const int rule = m.ctl.F289Value4;
  const Block* blk = slidingBlock(m);
  if (!blk || rule < RestingState || rule > BedCell || !ruleArraysExist(m, rule)) return;
  const int slots = std::min(m.mesh.cellSlots, slotsOf(m.Cxvel, m.Cyvel, m.Czvel));
  const int last = std::min(blk->cellend, slots - 1);
  for (int c = std::max(blk->cellstart, 1); c <= last; ++c) {
    const double f = velocityFactor(m, rule, c);
    if (f == 1.0) continue;
    if (f == 0.0) {
      m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
    } else {
      m.Cxvel[c] *= f, m.Cyvel[c] *= f, m.Czvel[c] *= f;
    }
  }
}

}  // namespace nivra
