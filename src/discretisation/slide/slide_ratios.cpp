// Stability ratios of the cells of a sliding block: the pressure pushing a
// column sideways against the stress the sediment can resist.
//
// Walking a column from its top cell down, each cell adds the lateral
// force G of its slice, from the pressure differences along the east-west
// line and in the vertical, weighted by its plan size; the sum F over the
// cells above and at a cell drives it, |F| / A per unit bed area.
#include <cmath>

#include "discretisation/equation/face_kernels.h"
#include "discretisation/slide/slide.h"
#include "discretisation/slide/slide_kernels.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace slide {

SlideBlock slideBlock(const Model& m, int k) {
  if (k < 1 || k > BlockTable::MaxBlockNumber) return {};
  const Block& b = m.grid.blocks[k];
  const int slots = std::min({m.mesh.cellSlots, slotsOf(m.Cmark, m.Cdebug, m.Cap, m.Csource)});
  return {std::max(b.cellstart, 1), std::min(b.cellend, slots - 1)};
}

namespace {

using enum MeshView::Direction;

// A pressure and level difference.
struct Difference {
  double dP, dz;
};
Difference between(const Model& m, int a, int b) { return {m.Pres[a] - m.Pres[b], m.Czcenter[a] - m.Czcenter[b]}; }
Difference mix(const Difference& d, const Difference& wider) {
  return {0.67 * d.dP + 0.33 * wider.dP, 0.67 * d.dz + 0.33 * wider.dz};
}

// The vertical difference through cell x, centred where the cells above and
// below are there; `wider` also takes the cells two steps away in.
Difference verticalDifference(const Model& m, int x, const SlideBlock& blk, bool wider) {
  const int* up = m.mesh.nbr[Top];
  const int* down = m.mesh.nbr[Bottom];
  const int T = up[x], B = down[x];
  const bool above = T > blk.first;
  if (B >= 1 && above) {
    Difference d = between(m, T, B);
    if (!wider) return d;
    if (const int BB = down[B]; BB > 0) d = mix(d, between(m, T, BB));
    if (const int TT = up[T]; TT > 0) d = mix(d, between(m, TT, B));
    return d;
  }
  if (B == 0 && above) return between(m, T, x);
  if (B >= 1 && T < blk.first) return between(m, x, B);
  return {0.0, Tiny};
}

// The lateral force of the slice of cell x along the east-west line, from
// the pressure difference across it and the vertical difference v. A side
// without a neighbour (any number below 1) takes the cell itself; with
// neither side, or with the two centres in one place, there is no force.
double lateralForce(const Model& m, int x, const Difference& v) {
  const int E = m.mesh.nbr[East][x], W = m.mesh.nbr[West][x];
  if (E <= 0 && W <= 0) return 0.0;
  const int a = E > 0 ? E : x, b = W > 0 ? W : x;
  const double half = E > 0 && W > 0 ? 0.5 : 1.0;
  const double dx = m.Cxcenter[a] - m.Cxcenter[b], dy = m.Cycenter[a] - m.Cycenter[b];
  const double dz = m.Czcenter[a] - m.Czcenter[b];
  const double D = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(D > 0.0)) return 0.0;
  const double L = half * std::hypot(dx, dy);
  const double dP = m.Pres[a] - m.Pres[b];
  const double phi = HalfPiNineDecimals - std::asin(dz / D);
  const double vertical = v.dP + Tiny;
  const double alpha = std::atan((dP * v.dz / (D * vertical) - std::cos(phi)) / std::sin(phi));
  return L * std::sin(alpha) * vertical / (v.dz * std::cos(alpha));
}

// Plan weight of cell x: its plan size, halved at the water surface.
double planWeight(const Model& m, int x) {
  const double w = 4.0 * m.Ckdist[x] * m.Cjdist[x];
  return m.mesh.nbr[Top][x] == 0 ? 0.5 * w : w;
}

// The stress that resists cell x.
double resistance(const Model& m, int x) { return m.ctl.SlideValue3 + Tiny + m.ctl.SlideFactor * m.Pres[x]; }
// The bed area under cell x.
double bedArea(const Model& m, int x) { return m.Fareaz[m.mesh.surf[Bottom][x]]; }
// The inertia term of the moving sediment, 0 without old velocities.
double inertia(const Model& m, int x) {
  return m.Cxvel_old.null() ? 0.0 : TwiceWaterDensity * m.Cxvel_old[x] * m.Ckdist[x] / m.ctl.TimeStep;
}

// Cdebug of x blended with its lateral neighbours' present values.
void smoothSideways(Model& m, int x) {
  const int W = m.mesh.nbr[West][x], E = m.mesh.nbr[East][x];
  double* r = m.Cdebug.data();
  if (W > 0 && E > 0)
    r[x] = 0.75 * r[x] + 0.125 * (r[W] + r[E]);
  else if (W > 0 || E > 0)
    r[x] = 0.875 * r[x] + 0.125 * r[W > 0 ? W : E];
}

void setRatio(Model& m, int x, double F, RatioRule rule) {
  const double perArea = std::fabs(F) / bedArea(m, x);
  const double R = resistance(m, x);
  double* r = m.Cdebug.data();
  switch (rule) {
    case RatioRule::Blended:
      r[x] = 0.9 * r[x] + 0.1 * (inertia(m, x) + perArea) / R;
      smoothSideways(m, x);
      return;
    case RatioRule::Smoothed:
      r[x] = 0.95 * r[x] + 0.05 * perArea / R;
      smoothSideways(m, x);
      return;
    case RatioRule::Potential:
      m.Cap[x] = m.Cae[x] + m.Caw[x] + m.Can[x] + m.Cas[x] + m.Cat[x] + m.Cab[x];
      m.Csource[x] = (m.Cap[x] + Tiny) * (perArea / R - 1.0);
      return;
  }
}

}  // namespace

void drivingForceRatios(Model& m, const SlideBlock& blk, RatioRule rule) {
  const bool wider = rule == RatioRule::Smoothed;
  for (int c = blk.first; c <= blk.last; ++c) {
    if (!topInBlock(m, c, blk)) continue;
    double F = 0.0;
    for (int x : cellsDown(m.mesh, c)) {
      F += planWeight(m, x) * lateralForce(m, x, verticalDifference(m, x, blk, wider));
      setRatio(m, x, F, rule);
    }
  }
}

void pressureIntegralRatios(Model& m, const SlideBlock& blk) {
  for (int c = blk.first; c <= blk.last; ++c) {
    if (!topInBlock(m, c, blk)) continue;
    const int W = m.mesh.nbr[West][c], E = m.mesh.nbr[East][c];
    for (int x : cellsDown(m.mesh, c)) {
      const double z = m.Czcenter[x];
      double delta = 0.0;
      if (W > 0 && E > 0)
        delta = columnPressureIntegral(m, W, z) - columnPressureIntegral(m, E, z);
      else if (W > 0)
        delta = 2.0 * (columnPressureIntegral(m, W, z) - columnPressureIntegral(m, c, z));
      else if (E > 0)
        delta = 2.0 * (columnPressureIntegral(m, c, z) - columnPressureIntegral(m, E, z));
      m.Cdebug[x] = (inertia(m, x) + std::fabs(delta) * m.Cjdist[x] / bedArea(m, x)) / resistance(m, x);
    }
  }
}

}  // namespace slide

double columnPressureIntegral(const Model& m, int c, double z) {
  double sum = 0.0;
  for (int x : cellsDown(m.mesh, c)) {
    const double k = m.Ckdist[x], bottom = m.Czcenter[x] - k, top = m.Czcenter[x] + k;
    if (bottom > z)
      sum += 2.0 * k * m.Pres[x];
    else if (top > z)
      sum += (top - z) * m.Pres[x];
    else
      break;
  }
  return sum;
}

}  // namespace nivra
