// Eddy viscosities of the turbulence model of F 24, as 1000 x the
// kinematic values (kg/(m s)), like the mass-based coefficients: Cgamma
// (isotropic, and the lateral diffusivity) and Cgammaz (vertical).
//
// EddyViscosity runs its steps in a fixed order: the model's value (or the
// wind value of models 5 and 7), the epsilon Prandtl number, the damping by
// stable temperature layering, slide blocks, the vertical viscosity,
// artificial viscosity and factors, bed-form and bed-roughness terms, and
// the viscosity of sliding blocks. Several steps walk whole water columns;
// a column is the work of the call whose range holds its bed cell (see
// ownership below), so pieces of a range can run in parallel and agree
// with one call over the whole range.
#include <cmath>

#include "discretisation/equation/equation.h"
#include "discretisation/turbulence/turbulence.h"
#include "model/model.h"
#include "discretisation/turbulence/eddy_viscosity_steps.h"
#include "discretisation/equation/face_kernels.h"
#include "model/physics.h"

namespace nivra {

using eddy::Ownership;

namespace {

// The cells of first..last that this call owns, whole columns: a call that
// is a piece of the computation range FirstCell..LastCell leaves the cells
// of a column begun in an earlier piece to that piece, and takes the rest of
// the column in which its range ends.
Ownership ownership(const Model& m, int first, int last) {
  Ownership o;
  const int cells = std::min(m.grid.NoCells, slotsOf(m.Ccellt, m.Ccellb, m.Cgamma, m.Cgammaz) - 1);
  first = std::max(first, 1);
  last = std::min(last, cells);
  // An empty range inside the computation range is an empty piece of it.
  const bool piece = first >= m.grid.FirstCell && last <= m.grid.LastCell;
  o.rangeFirst = piece ? m.grid.FirstCell : first;
  o.rangeLast = piece ? m.grid.LastCell : last;
  o.writesOutside = !piece || last >= m.grid.LastCell;
  o.a = first;
  o.b = last;
  if (first > last) return o;
  const MeshView& v = m.mesh;
  if (piece) {
    const int bed = columnBottom(v, first);
    if (bed < first && bed >= m.grid.FirstCell) o.a = columnTop(v, first) + 1;
  }
  if (o.a <= last) o.b = std::max(last, std::min(columnTop(v, last), cells));
  if (!piece) o.rangeFirst = o.a, o.rangeLast = o.b;
  return o;
}

// The k-epsilon value with the model constant C (90, or 84.5 for RNG).
double kEpsilonValue(const ControlVars& c, double k, double eps, double C) {
  return std::min(c.MaxEddyViscosity, c.MinGamma + c.ArtEddyVisc + C * k * k / (eps + Tiny));
}

// The wind viscosity of models 5 and 7; false when it does not apply.
bool windViscosity(Model& m, const Ownership& o) {
  const ControlVars& c = m.ctl;
  if ((c.TurbulenceModel != 5 && c.TurbulenceModel != 7) || c.WindParams[0] <= 1e-10) return false;
  const double W = timeSeriesValue(m, TimeiQuantity::Wind, m.TimeiWind, 0, c.WindParams[0]);
  const double uw = std::sqrt(1.2e-6 * windDragLaw(c.WindOption, W));
  const double base = c.ArtEddyVisc + c.MinGamma;
  if (c.TurbulenceModel == 7) {
    eddy::windColumns(m, o, base, uw);
    return true;
  }
  // Model 5: one value from the first top cell of the range.
  int top = 0;
  for (int cell = o.a; cell <= o.b && top == 0; ++cell)
    if (m.mesh.nbr[MeshView::Top][cell] == 0) top = cell;
  const double value = top > 0 ? base + 219.08 * uw * m.Ckdist[top] : 0.0;
  for (int cell = o.a; cell <= o.b; ++cell) m.Cgamma[cell] = value;
  return true;
}

// The value of the turbulence model.
void modelViscosity(Model& m, const Ownership& o) {
  const ControlVars& c = m.ctl;
  const int model = c.TurbulenceModel;
  const double constant = c.MinGamma + c.ArtEddyVisc;
  const bool averaged = c.SpecialTreatment == 24;
  if (model == 17 && !averaged) {
    eddyViscosityFromStrain(m, o.a, o.b);
    return;
  }
  for (int cell = o.a; cell <= o.b; ++cell) {
    const double k = m.Ckinen[cell], eps = m.Cepsilon[cell];
    double& g = m.Cgamma[cell];
    switch (model) {
      case 1: g = kEpsilonValue(c, k, eps, 84.5); break;
      case 4:
      case 6: g = constant; break;
      case 15:
      case 16: g = k / (eps + Tiny); break;  // k over omega
      default:
        if (averaged)
          g = 0.5 * (kEpsilonValue(c, k, eps, 90.0) + g);
        else
          g = (model == 5 || model == 7) ? constant : kEpsilonValue(c, k, eps, 90.0);
    }
  }
}

// Epsilon diffuses with the eddy viscosity over 1.3.
void epsilonPrandtl(Model& m, const Ownership& o) {
  const int model = m.ctl.TurbulenceModel;
  const bool scaled = model == 0 || model == 2 || (model >= 8 && model <= 13);
  if (m.eq.Equation != 6 || !scaled) return;
  for (int cell = o.a; cell <= o.b; ++cell) m.Cgamma[cell] *= 0.7692;
}

// The Richardson number of cell c from the layering of its column; 0 in a
// column of one cell, in unstable layering and without a temperature.
double richardson(const Model& m, const double* T, int c) {
  if (!T) return 0.0;
  const int up = m.mesh.nbr[MeshView::Top][c], down = m.mesh.nbr[MeshView::Bottom][c];
  auto speed = [&](int x) { return std::hypot(m.Cxvel[x], m.Cyvel[x]); };
  double d, dU, dz;  // density difference upper minus lower / 1000, speed difference, height
  if (up > 0 && down > 0) {
    d = relativeDensityDifference(T[up], T[down]);
    dU = (speed(up) - speed(down)) * 0.5 + 1e-8;
    dz = 2.0 * m.Ckdist[c] + m.Ckdist[up] + m.Ckdist[down];
  } else if (up > 0) {
    d = relativeDensityDifference(T[up], T[c]);
    dU = speed(up) + 1e-8 - speed(c);
    dz = m.Ckdist[c] + m.Ckdist[up];
  } else if (down > 0) {
    d = relativeDensityDifference(T[c], T[down]);
    dU = speed(c) + 1e-8 - speed(down);
    dz = m.Ckdist[c] + m.Ckdist[down];
  } else {
    return 0.0;
  }
  return std::max(0.0, dz * (-Gravity * std::min(d, 0.0)) / (dU * dU));
}

// Damping by stable temperature layering (F 71 > 0).
void stratificationDamping(Model& m, const Ownership& o) {
  const ControlVars& c = m.ctl;
  if (c.TurbDensFlag <= 0) return;
  const double* T = kernels::waterTemperature(m);
  const bool momentum = m.eq.Equation < 4;
  const double a = momentum ? c.F82Value2 : c.F82Value4;
  const double b = momentum ? c.F82Value1 : c.F82Value3;
  const double floor = c.MinGamma + c.ArtEddyVisc;
  for (int cell = o.a; cell <= o.b; ++cell) {
    const double Ri = richardson(m, T, cell);
    const double phi = std::pow(std::pow(1.0 + a * c.StratificationFactor * Ri, b), 1.0 - c.StratificationExponent);
    m.Cgamma[cell] = std::max(phi * m.Cgamma[cell], floor);
  }
}

// The vertical viscosity equal to the isotropic one,
// the artificial viscosity of F 14 and the factors of F 149.
void copyVertical(Model& m, const Ownership& o) {
  const int model = m.ctl.TurbulenceModel;
  if (m.ctl.F121Option != 0 || (model >= 8 && model <= 13)) return;
  for (int cell = o.a; cell <= o.b; ++cell) m.Cgammaz[cell] = m.Cgamma[cell];
}

void artificialViscosityAndFactors(Model& m, const Ownership& o) {
  const ControlVars& c = m.ctl;
  if (c.ArtViscosity > 0.001)
    for (int cell = o.a; cell <= o.b; ++cell) m.Cgamma[cell] += c.ArtViscosity, m.Cgammaz[cell] += c.ArtViscosity;
  auto differs = [](double f) { return f < 0.99 || f > 1.01; };
  if (differs(c.EddyViscFactor1))
    for (int cell = o.a; cell <= o.b; ++cell) m.Cgammaz[cell] *= c.EddyViscFactor1;
  if (differs(c.EddyViscFactor2))
    for (int cell = o.a; cell <= o.b; ++cell) m.Cgamma[cell] *= c.EddyViscFactor2;
}

// Bed roughness of F 144 (modes 2, 4, 7 and 8).
void bedRoughnessTerm(Model& m, const Ownership& o) {
  const int mode = m.ctl.BedAdjustMode;
  const double v = m.ctl.BedAdjustValue;
  if (mode != 2 && mode != 4 && mode != 7 && !(mode == 8 && !m.Bfroude.null())) return;
  for (int cell = o.a; cell <= o.b; ++cell) {
    const double speed = std::hypot(m.Cxvel[cell], m.Cyvel[cell]);
    if (mode == 2 || mode == 4) {
      const int bed = m.mesh.surf[MeshView::Bottom][cell];
      if (m.mesh.nbr[MeshView::Bottom][cell] != 0 || bed <= 0) continue;
      const double t = speed * v / std::sqrt(m.Farea[bed]);
      m.Cgamma[cell] += t;
      if (mode == 4) m.Cgammaz[cell] += t;
      continue;
    }
    double t = speed * v * TwiceWaterDensity * m.Ckdist[cell];
    if (mode == 8) {
      const double Fr = std::clamp(m.Bfroude[m.Cbedcell[cell]], 0.2, 1.0);
      t *= std::sqrt((Fr - 0.2) / 0.8);
    }
    m.Cgamma[cell] += t;
    m.Cgammaz[cell] += t;
  }
}

}  // namespace

void EddyViscosity(Model& m, int firstCell, int lastCell) {
  const Ownership o = ownership(m, firstCell, lastCell);
  if (!windViscosity(m, o)) modelViscosity(m, o);
  epsilonPrandtl(m, o);
  stratificationDamping(m, o);
  eddy::slideBlockViscosity(m, o);
  copyVertical(m, o);
  eddy::verticalViscosityColumns(m, o);
  artificialViscosityAndFactors(m, o);
  eddy::bedFormTerms(m, o);
  bedRoughnessTerm(m, o);
  eddy::slideBlockColumns(m, o, o.rangeLast);
}

void eddyViscosityFromStrain(Model& m, int firstCell, int lastCell) {
  const int last = std::min(lastCell, slotsOf(m.Cgamma, m.Cvol, m.Ckinen, m.Cepsilon) - 1);
  for (int c = std::max(firstCell, 1); c <= last; ++c) {
    double g[3][3];
    kernels::volumeVelocityGradient(m, c, g);
    double S[3][3], S2 = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        S[i][j] = 0.5 * (g[i][j] + g[j][i]) / m.Cvol[c];
        S2 += S[i][j] * S[i][j];
      }
    const double wxy = 0.5 * (g[0][1] - g[1][0]) / m.Cvol[c];
    const double wxz = 0.5 * (g[0][2] - g[2][0]) / m.Cvol[c];
    const double wyz = 0.5 * (g[1][2] - g[2][1]) / m.Cvol[c];
    const double R2 = wxy * wxy + wxz * wxz + wyz * wyz;
    double SSS = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) SSS += S[i][j] * S[j][k] * S[k][i];
    // Without strain the invariant is taken as 0 (no 0/0).
    const double W = S2 > 0.0 ? std::clamp(2.54 * SSS / std::pow(S2, 1.5), -1.0, 1.0) : 0.0;
    const double As = 2.54 * std::cos(std::acos(W) * 0.333333);
    const double k = m.Ckinen[c], eps = m.Cepsilon[c] + Tiny;
    const double Cmu = std::min(0.09, 1.0 / (4.04 + As * k * std::sqrt(S2 + R2) / eps));
    m.Cgamma[c] = WaterDensity * k * k * Cmu / eps;
  }
}

}  // namespace nivra
