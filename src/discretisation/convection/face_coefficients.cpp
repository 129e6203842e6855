// Neighbour coefficients of a transport equation from the face fluxes and
// the eddy diffusivities, face by face.
//
// The scheme is a hybrid. A lateral face gets its full diffusion times
// F 76 value 1 plus first-order upwind convection; a face between a cell
// and the cell above or below it (a bed-side face: code 5 on one side)
// gets the diffusion reduced by the power law of its cell Peclet number,
// times F 76 value 2. Each face writes the coefficient of its own side of
// each of its two cells and nothing else, so surface pieces can run in
// parallel. The centre coefficient is left to the callers. An equation
// whose K 6 entry is 1 gets the second-order upwind coefficients of
// second_order_coefficients.cpp from DiffusionCoefficients instead.
#include <cmath>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/equation.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "discretisation/equation/face_kernels.h"
#include "model/physics.h"
#include "model/transient.h"
#include "solvers/solvers.h"

namespace nivra {

using kernels::Diffusion;
using kernels::inflowToCell1;
using kernels::inflowToCell2;
using kernels::standardCode1;
using kernels::standardCode2;

namespace {

// The face diffusivity of interior face s (the F 77 value, or the eddy
// diffusivities of its two cells interpolated linearly, F 71 = 3 and the
// F 72 floor applied) and its diffusion D = P A w Gamma.
struct FaceGamma {
  bool vertical;
  double gamma, D;
};
FaceGamma faceGamma(const Model& m, const Diffusion& d, int s, int c1, int c2) {
  const bool vertical = kernels::bedSide(m.mesh.ftype1[s], m.mesh.ftype2[s]);
  const double w = 1.0 / (Tiny + d.dist1[s] + d.dist2[s]);
  double gamma = kernels::faceDiffusivity(d, s, c1, c2, vertical, w);
  if (d.minimumVertical && vertical) gamma = d.minGamma;
  gamma = std::max(gamma, d.minGamma);
  return {vertical, gamma, d.prandtl * d.area[s] * w * gamma};
}

// The diffusive part D' of an interior face s between c1 and c2 carrying
// the flux F. The turbulence-equation form (coefficient1) keeps at least
// the F 72 share of a damped vertical face.
double faceDiffusion(const Model& m, const Diffusion& d, int s, int c1, int c2, double F, bool turbulenceForm) {
  const FaceGamma g = faceGamma(m, d, s, c1, c2);
  const double D = g.D;
  const double A = g.vertical ? kernels::powerLawFactor(F, D) * d.verticalFactor : d.lateralFactor;
  double part = D * A;
  if (d.damped && g.vertical) {
    const double S = A * StratificationDamping(m, s, c1, c2);
    part = turbulenceForm ? D * S * std::max(S, d.minGamma / g.gamma) : D * S;
  }
  if (d.exchange) part += ExchangeCoefficient(m, s, c1, c2);
  return part;
}

// Half the water depth of column b (the sum of the half heights of its cells).
double halfDepth(const Model& m, int b) { return 0.5 * m.Bdepth[b]; }

}  // namespace

// ---- the diffusion shared with the second-order schemes ----

Diffusion kernels::diffusionOf(const Model& m) {
  const ControlVars& c = m.ctl;
  const int e = m.eq.Equation;
  Diffusion d{};
  d.prandtl = kernels::prandtlFactor(c.TurbulenceModel, e);
  d.constant = c.TurbulenceModel == 6;
  d.lateral = c.Diffusivity, d.vertical = c.Diffusivity2;
  d.minimumVertical = c.TurbDensFlag == 3;
  d.minGamma = c.MinGamma;
  d.lateralFactor = c.FaceCoeffFactor, d.verticalFactor = c.FaceCoeffFactor2;
  d.damped = c.TurbDensFlag > 0 && c.StratificationFactor > 0.0;
  d.exchange = c.F176Value1 >= 1;
  d.gamma = m.Cgamma.data(), d.gammaz = m.Cgammaz.data();
  d.area = m.Farea.data(), d.dist1 = m.Fdist1.data(), d.dist2 = m.Fdist2.data();
  return d;
}

double kernels::secondOrderFaceDiffusion(const Model& m, const Diffusion& d, int s, int c1, int c2) {
  const FaceGamma g = faceGamma(m, d, s, c1, c2);
  double factor = g.vertical ? d.verticalFactor : d.lateralFactor;
  if (d.damped && g.vertical) factor *= StratificationDamping(m, s, c1, c2);
  // No power law: the convection is carried by the second-order weights.
  const double floor = g.gamma > 0.0 ? d.minGamma / g.gamma : 0.0;
  double part = g.D * std::max(factor, floor);
  if (d.exchange) part += ExchangeCoefficient(m, s, c1, c2);
  return part;
}

// ---- the power law of every transport equation ----

void diffusionFaceLoop(Model& m, int firstSurface, int lastSurface) {
  const Diffusion d = kernels::diffusionOf(m);
  const kernels::SideTables t(m);
  const MeshView& v = m.mesh;
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fflux) - 1);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double F = m.Fflux[s];
    // At a boundary surface only convection enters the existing cell.
    const double D = isInteriorFace(v, s) ? faceDiffusion(m, d, s, c1, c2, F, false) : 0.0;
    t.store(v.ftype1[s], c1, D + inflowToCell1(F));
    t.store(v.ftype2[s], c2, D + inflowToCell2(F));
  }
}

void faceCoefficientRangeSteps(Model& m) {
  const ControlVars& c = m.ctl;
  if (isTransient(c) && c.F61Value > 1e-8) {
    // Theta-weighted time stepping: the old time level carries its share.
    const double keep = 1.0 - c.F61Value;
    const int last = std::min(m.grid.NoCells, slotsOf(m.Cae, m.Caw, m.Can, m.Cas, m.Cat, m.Cab) - 1);
    for (int d = 1; d <= 6; ++d) {
      double* a = sideCoefficients(m, d).data();
      for (int cell = 1; cell <= last; ++cell) a[cell] *= keep;
    }
  }
  if (c.NestedGrids >= 1) MultiNeighbourCoefficients(m);
}

void DiffusionCoefficients(Model& m, int firstSurface, int lastSurface) {
  if (secondNeighbourStencil(m)) {
    secondOrderFaceLoop(m, firstSurface, lastSurface);
    secondOrderConvection(m, firstSurface, lastSurface);
  } else {
    diffusionFaceLoop(m, firstSurface, lastSurface);
  }
  faceCoefficientRangeSteps(m);
}

void DiffusionCoefficientsInPieces(Model& m, int firstSurface, int lastSurface) {
  const Pieces pieces = Pieces::even(firstSurface, lastSurface, teamSize(m));
  if (secondNeighbourStencil(m)) {
    // The end of the first region is the barrier the convection pass needs.
    forEachPiece(pieces, [&](int, CellRange r) { secondOrderFaceLoop(m, r.first, r.last); });
    forEachPiece(pieces, [&](int, CellRange r) { secondOrderConvection(m, r.first, r.last); });
  } else {
    forEachPiece(pieces, [&](int, CellRange r) { diffusionFaceLoop(m, r.first, r.last); });
  }
  faceCoefficientRangeSteps(m);
}

// ---- the power law of the turbulence equations ----

int coefficient1Faces(Model& m, int firstSurface, int lastSurface) {
  const Diffusion d = kernels::diffusionOf(m);
  const kernels::SideTables t(m);
  const MeshView& v = m.mesh;
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fflux) - 1);
  int lowestFault = 0;
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    const int c1 = v.fcell1[s], c2 = v.fcell2[s], t1 = v.ftype1[s], t2 = v.ftype2[s];
    if (!isInteriorFace(v, s)) {
      // No convection through the boundary of k and epsilon.
      t.store(t1, c1, 0.0);
      t.store(t2, c2, 0.0);
      continue;
    }
    const double F = m.Fflux[s];
    const double D = faceDiffusion(m, d, s, c1, c2, F, true);
    const bool ok1 = standardCode1(t1), ok2 = standardCode2(t2);
    if (ok1) t.store(t1, c1, D + inflowToCell1(F));
    if (ok2) t.store(t2, c2, D + inflowToCell2(F));
    if ((!ok1 || !ok2) && lowestFault == 0) lowestFault = s;
  }
  return lowestFault;
}

void reportCoefficient1Faults(Model& m, int fromSurface, int lastSurface) {
  if (fromSurface <= 0) return;
  const MeshView& v = m.mesh;
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fflux) - 1);
  for (int s = fromSurface; s <= last; ++s) {
    if (!isInteriorFace(v, s)) continue;
    const int c1 = v.fcell1[s], c2 = v.fcell2[s], t1 = v.ftype1[s], t2 = v.ftype2[s];
    if (!standardCode1(t1)) m.log.write("Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, c1, t1);
    if (!standardCode2(t2)) m.log.write("Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, c2, t2);
  }
}

void coefficient1(Model& m, int firstSurface, int lastSurface) {
  reportCoefficient1Faults(m, coefficient1Faces(m, firstSurface, lastSurface), lastSurface);
}

// ---- the lateral sides of the sediment equation ----

void horizontalFaceCoefficients(Model& m, int firstSurface, int lastSurface) {
  const ControlVars& c = m.ctl;
  const kernels::SideTables t(m);
  const MeshView& v = m.mesh;
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fflux) - 1);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    const int t1 = v.ftype1[s], t2 = v.ftype2[s];
    if (t1 == MeshView::Top || t2 == MeshView::Top) continue;
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double F = m.Fflux[s];
    double DA = 0.0;
    if (isInteriorFace(v, s)) {
      const double w = 1.0 / (Tiny + m.Fdist1[s] + m.Fdist2[s]);
      const double gamma =
          c.TurbulenceModel == 6 ? c.Diffusivity : (m.Fdist2[s] * m.Cgamma[c1] + m.Fdist1[s] * m.Cgamma[c2]) * w;
      DA = m.Farea[s] * w * gamma * std::max(c.FaceCoeffFactor, c.MinGamma / (gamma + Tiny));
    }
    if (t1 >= MeshView::South && t1 <= MeshView::West) t.store(t1, c1, DA + inflowToCell1(F));
    if (t2 >= MeshView::South && t2 <= MeshView::West) t.store(t2, c2, DA + inflowToCell2(F));
  }
}

// ---- per-face helpers ----

double StratificationDamping(const Model& m, int, int lowerCell, int upperCell) {
  // Without a temperature there is no layering to damp.
  const double* T = kernels::waterTemperature(m);
  if (!T) return 1.0;
  const double T1 = T[lowerCell], T2 = T[upperCell];
  const double dz = m.Ckdist[lowerCell] + m.Ckdist[upperCell];
  // Brunt-Vaisala frequency squared: positive when the lower water is denser.
  const double N2 = -Gravity * relativeDensityDifference(T2, T1) / dz;
  const double dU = std::hypot(m.Cxvel[lowerCell], m.Cyvel[lowerCell]) -
                    std::hypot(m.Cxvel[upperCell], m.Cyvel[upperCell]) + 1e-6;
  const double Ri = std::max(0.0, N2 * (dz / dU) * (dz / dU));
  const double f = std::pow(1.0 + 10.0 * m.ctl.StratificationFactor * Ri, -0.5);
  return std::pow(f * f * f, m.ctl.StratificationExponent);
}

double ExchangeCoefficient(const Model& m, int surface, int cell1, int cell2) {
  const int mode = m.ctl.F176Value1;
  if (mode < 1 || mode > 4 || m.mesh.ftype1[surface] >= MeshView::Bottom) return 0.0;
  const double u = 0.5 * (m.Cxvel[cell1] + m.Cxvel[cell2]), v = 0.5 * (m.Cyvel[cell1] + m.Cyvel[cell2]);
  const double E = m.Farea[surface] * WaterDensity * m.ctl.F176Value2 * std::sqrt(u * u + v * v);
  // Modes 2 and 4: only next to a cell without a bottom coefficient.
  const bool nearBed = m.Cab[cell1] == 0.0 || m.Cab[cell2] == 0.0;
  if ((mode == 2 || mode == 4) && !nearBed) return 0.0;
  if (mode <= 2) return E;
  // Modes 3 and 4: in proportion to the bed forms of the two columns.
  if (m.Bformheight.null()) return 0.0;
  const int b1 = m.Cbedcell[cell1], b2 = m.Cbedcell[cell2];
  return E * 0.5 * (m.Bformheight[b1] + m.Bformheight[b2]) / (1e-30 + halfDepth(m, b1) + halfDepth(m, b2));
}

}  // namespace nivra
