// Bounded convection by deferred correction (K 6 = 10..19): the
// coefficients stay first-order upwind, and the difference between a
// limited higher-order face value and the upwind value, formed from the
// present solution, goes into the sources of the face's two cells. As the
// outer iterations converge the solution becomes that of the higher-order
// scheme while each linear system keeps the diagonal dominance of upwind.
//
// Face value phi_f = phi[U] + psi(r) / 2 (phi[U] - phi[UU]), U the upstream
// cell, UU the cell behind it, r = (phi[D] - phi[U]) / (phi[U] - phi[UU])
// the ratio of the downstream to the upstream gradient.
#include <algorithm>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/face_kernels.h"
#include "model/model.h"

namespace nivra {

namespace {

using Limiter = double (*)(double r);

double quick(double r) { return 0.75 * r + 0.25; }
double upwindBiased(double r) { return 0.5 * (1.3333 * r + 0.666667); }
double smart(double r) { return std::max(0.0, std::min({2.0 * r, 0.75 * r + 0.25, 4.0})); }
double hquick(double r) { return 2.0 * (r + std::fabs(r)) / (r + 3.0); }
double vanLeer(double r) { return (r + std::fabs(r)) / (r + 1.0); }
double superbee(double r) { return std::max({0.0, std::min(2.0 * r, 1.0), std::min(r, 2.0)}); }
double minmod(double r) { return std::max(0.0, std::min(r, 1.0)); }
double secondOrderUpwind(double) { return 1.0; }
double monotonisedCentral(double r) { return std::max(0.0, std::min({2.0 * r, 0.5 * r + 0.5, 2.0})); }

// The limiter of scheme K 6, null for first-order upwind (psi = 0).
Limiter limiterOf(int scheme) {
  switch (scheme) {
    case 10: return quick;
    case 11: return upwindBiased;
    case 12: return smart;
    case 13: return hquick;
    case 14: return vanLeer;
    case 15: return superbee;
    case 16: return minmod;
    case 17: return secondOrderUpwind;
    case 19: return monotonisedCentral;
    default: return nullptr;
  }
}

double limited(Limiter psi, double r) {
  const double v = psi(r);
  return std::isnan(v) ? 0.0 : v;
}

// The transported variable of equation e, null for the equations the
// correction leaves alone.
const double* variableOf(const Model& m, int e) {
  const Array<double>* a = nullptr;
  switch (e) {
    case 1: a = &m.Cxvel; break;
    case 2: a = &m.Cyvel; break;
    case 3: a = &m.Czvel; break;
    case 5: a = &m.Ckinen; break;
    case 6: a = &m.Cepsilon; break;
    default: return nullptr;
  }
  return a->null() ? nullptr : a->data();
}

}  // namespace

double tvdLimiter(int scheme, double r) {
  const Limiter psi = limiterOf(scheme);
  return psi ? limited(psi, r) : 0.0;
}

void TvdDeferredCorrection(Model& m, int firstSurface, int lastSurface) {
  const int e = m.eq.Equation;
  const auto& schemes = m.ctl.SecondNeighbourStencil;
  const double* phi = variableOf(m, e);
  const Limiter psi = e >= 0 && e < static_cast<int>(schemes.size()) ? limiterOf(schemes[e]) : nullptr;
  if (!phi || !psi) return;  // first-order upwind: no correction
  double* source = m.Csource.data();
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fcell2, m.Fcell1back, m.Fcell2back, m.Fflux) - 1);
  const MeshView& v = m.mesh;
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    if (!isInteriorFace(v, s)) continue;
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double F = m.Fflux[s];
    const int b1 = m.Fcell1back[s], b2 = m.Fcell2back[s];
    int U, D, UU;
    if (F > 0.0 && v.isCell(b1)) {
      U = c1, D = c2, UU = b1;
    } else if (F < 0.0 && v.isCell(b2)) {
      U = c2, D = c1, UU = b2;
    } else {
      continue;  // no flow, or no cell behind the upstream one
    }
    const double upstreamGradient = phi[U] - phi[UU];
    const double r = (phi[D] - phi[U]) / (1e-30 + upstreamGradient);
    const double C = 0.5 * F * upstreamGradient * limited(psi, r);
    // The extra outflow of Fcell1 (negative: inflow) is Fcell2's extra inflow.
    kernels::addShared(source[c1], -C);
    kernels::addShared(source[c2], C);
  }
}

}  // namespace nivra
