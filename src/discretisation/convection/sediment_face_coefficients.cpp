// Neighbour coefficients of the suspended-sediment equation: the power law
// of the transport equations with the grains settling through the water.
//
// The settling flux 1000 w Fareaz of a size (w positive downwards) is taken
// off the flux of every face with a top side, so the cell below a face
// receives the grains of the cell above it, and at the water surface the
// top cell takes in clean water. The fall velocity differs per size, so
// each size has its own vertical coefficients while the lateral ones are
// common to all sizes.
#include <algorithm>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/face_kernels.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "model/transient.h"

namespace nivra {

using kernels::Diffusion;
using kernels::inflowToCell1;
using kernels::inflowToCell2;

namespace {

using enum MeshView::Direction;

bool topSide(int t1, int t2) { return t1 == Top || t2 == Top; }

// The coefficients face s gives its two cells for fall velocity `fall`:
// the diffusive part plus the upwind part of the flux less settling.
struct FacePair {
  double toCell1, toCell2;
};
FacePair sedimentFace(const Model& m, const Diffusion& d, double schmidt, int s, double fall) {
  const MeshView& v = m.mesh;
  const int c1 = v.fcell1[s], c2 = v.fcell2[s], t1 = v.ftype1[s], t2 = v.ftype2[s];
  const bool top = topSide(t1, t2), bedSide = kernels::bedSide(t1, t2);
  const double F = top ? m.Fflux[s] - WaterDensity * fall * m.Fareaz[s] : m.Fflux[s];
  double part = 0.0;
  if (isInteriorFace(v, s)) {
    const double w = 1.0 / (Tiny + d.dist1[s] + d.dist2[s]);
    // F 71 = 3: a face with a top side diffuses with F 72 alone.
    const double gamma = d.minimumVertical && top ? d.minGamma : kernels::faceDiffusivity(d, s, c1, c2, bedSide, w);
    const double D = schmidt * d.area[s] * w * gamma;
    double A = top ? kernels::powerLawFactor(F, D) * d.verticalFactor : d.lateralFactor;
    if (d.damped && bedSide) A *= StratificationDamping(m, s, c1, c2);
    part = D * std::max(A, d.minGamma / (gamma + Tiny));
  }
  return {part + inflowToCell1(F), part + inflowToCell2(F)};
}

// Multiplies entries 1..last of a coefficient array by `keep`.
void blend(double* a, int last, double keep) {
  for (int c = 1; c <= last; ++c) a[c] *= keep;
}

// The factor of the time blending (F 61 in a transient run), or 1.
double blendingFactor(const ControlVars& c) { return isTransient(c) && c.F61Value > 1e-8 ? 1.0 - c.F61Value : 1.0; }

// Cells 1..last are in every neighbour array of the equation.
int lastBlendedCell(const Model& m) {
  return std::min(m.grid.NoCells, slotsOf(m.Cae, m.Caw, m.Can, m.Cas, m.Cat, m.Cab) - 1);
}

int lastSurfaceOf(const Model& m, int lastSurface) {
  return std::min(lastSurface, slotsOf(m.Fcell1, m.Fcell2, m.Ftype1, m.Ftype2, m.Fflux, m.Fareaz) - 1);
}

// The sizes whose vertical rows exist, or -1 (and the computation ended)
// when G 1 gives more sizes than the tables hold.
int sizesWithRows(Model& m) {
  const int sizes = m.ctl.NoSizes;
  if (sizes < 1) return 0;
  const int rows = static_cast<int>(std::min(m.Cab_size.rows(), m.Cat_size.rows())) - 1;
  const int last = std::max(m.grid.NoCells, 0);
  const bool wide = static_cast<size_t>(last) < std::min(m.Cab_size.cols(), m.Cat_size.cols());
  if (sizes <= rows && wide && static_cast<size_t>(sizes) < m.ctl.SedFallVelocity.size()) return sizes;
  endComputation(m, Failure{1, cformat("sedimentFaceCoefficients: %d sizes (G 1), but the per-size coefficient "
                                       "tables Cab_size and Cat_size hold %d; they are made for more than one size "
                                       "or for F 37 = 3\n",
                                       sizes, std::max(rows, 0))});
  return -1;
}

}  // namespace

void StratifiedFaceCoefficients(Model& m, int firstSurface, int lastSurface) {
  const Diffusion d = kernels::diffusionOf(m);
  const double schmidt = 1.0 / m.ctl.F12Factor;
  const double fall = m.ctl.SedFallVelocity[1];
  const kernels::SideTables t(m);
  const MeshView& v = m.mesh;
  const int last = lastSurfaceOf(m, lastSurface);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    const FacePair p = sedimentFace(m, d, schmidt, s, fall);
    t.store(v.ftype1[s], v.fcell1[s], p.toCell1);
    t.store(v.ftype2[s], v.fcell2[s], p.toCell2);
  }
  faceCoefficientRangeSteps(m);
}

void sedimentFaceCoefficients(Model& m, int firstSurface, int lastSurface) {
  const int sizes = sizesWithRows(m);
  if (sizes < 0) return;
  if (sizes > 0) {
    const Diffusion d = kernels::diffusionOf(m);
    const double schmidt = 1.0 / m.ctl.F12Factor;
    kernels::SideTables t(m);
    const MeshView& v = m.mesh;
    const int last = lastSurfaceOf(m, lastSurface);
    for (int s = std::max(firstSurface, 1); s <= last; ++s) {
      const int c1 = v.fcell1[s], c2 = v.fcell2[s], t1 = v.ftype1[s], t2 = v.ftype2[s];
      // A lateral face is the same for every size.
      const bool perSize = topSide(t1, t2) || kernels::bedSide(t1, t2);
      for (int k = 1; k <= (perSize ? sizes : 1); ++k) {
        t.side[Bottom] = m.Cab_size.row(k);
        t.side[Top] = m.Cat_size.row(k);
        const FacePair p = sedimentFace(m, d, schmidt, s, m.ctl.SedFallVelocity[k]);
        t.store(t1, c1, p.toCell1);
        t.store(t2, c2, p.toCell2);
      }
    }
    const double keep = blendingFactor(m.ctl);
    if (keep != 1.0) {
      const int cells = lastBlendedCell(m);
      for (int side : {South, East, North, West})
        blend(sideCoefficients(m, side).data(), cells, keep);
      for (int k = 1; k <= sizes; ++k) {
        blend(m.Cab_size.row(k), cells, keep);
        blend(m.Cat_size.row(k), cells, keep);
      }
    }
  }
  if (m.ctl.NestedGrids >= 1) MultiNeighbourCoefficients(m);
}

}  // namespace nivra
