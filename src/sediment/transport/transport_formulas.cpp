// Equilibrium concentration at the bed from the classical transport
// formulas chosen by the F 10 letter: a total-load or bed-load rate per
// unit width, divided by the water that carries it (the column integral K
// of speed times a Rouse profile, or the bottom cell's own flux Kb).
#include <algorithm>
#include <array>
#include <cmath>

#include "model/fatal.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"
#include "sediment/transport/bed_concentration.h"
#include "sediment/transport/transport.h"

namespace nivra {

namespace {

// What a column gives the formulas of every size.
struct FormulaColumn {
  int b = 0, c = 0;
  double h = 0.0;      // water depth (m)
  double U = 0.0;      // depth-mean speed (m/s)
  double tau = 0.0;    // bed shear (Pa)
  double slope = 0.0;  // energy slope
  double ustar = 0.0;  // shear velocity (m/s)
  double Kb = 0.0;     // water flux of the bottom cell per unit width (m2/s)
};

// Sum over the column of 2 dz |u| times the Rouse profile relative to the
// bottom cell, exponent Z.
double columnIntegral(const Model& m, const FormulaColumn& k, double Z) {
  const double a = m.Ckdist[k.c];
  double K = 0.0, below = 0.0;
  for (int n : cellsUp(m.mesh, k.c)) {
    const double z = below + m.Ckdist[n];
    const double profile = n == k.c ? 1.0 : std::pow((k.h - z) / z * a / (k.h - a), Z);
    K += 2.0 * m.Ckdist[n] * std::hypot(m.Cxvel[n], m.Cyvel[n]) * profile;
    below += 2.0 * m.Ckdist[n];
  }
  return K;
}

double ackersWhite(Model& m, const FormulaColumn& k, double d, double sr, double delta) {
  const double Dgr = d * std::pow(Gravity * delta, 0.33333) * std::pow(1e-6, -0.666666);
  double n = 0.0, A = 0.17, mm = 1.5, C = 0.025;
  if (Dgr <= 60.0) {
    const double l = std::log10(Dgr);
    n = 1.0 - 0.56 * l;
    A = 0.23 / std::sqrt(Dgr) + 0.14;
    mm = 9.66 / Dgr + 1.34;
    C = std::pow(10.0, (2.86 - l) * l - 3.53);
  }
  if (Dgr < 1.0) {
    m.log.write("Ackers/White formula not valid for this situation\n");
    n = 1.0;
  }
  const double Fgr = std::pow(k.ustar, n) / std::sqrt(Gravity * d * delta) *
                     std::pow(k.U / (std::sqrt(32.0) * std::log10(10.0 * k.h / d)), 1.0 - n);
  const double X = Fgr / A - 1.0;
  if (X < 0.0) return 0.0;
  return d * 1e6 * sr * C * std::pow(X, mm) * std::pow(k.U / k.ustar, n) / k.h;
}

double yangType(const FormulaColumn& k, double d, double w) {
  const double R = d * k.ustar / WaterViscosity;
  const double Vc = R < 70.0 ? (2.5 / (std::log(R) - 0.06) + 0.66) * w : 2.5 * w;
  if (k.U <= Vc) return 0.0;  // the flow cannot lift the grains
  return std::pow(10.0, 7.234 - 0.694 * std::log10(w * d / 1e-6) - 0.771 * std::log10(k.ustar / w) +
                            std::log10((k.U - Vc) * k.slope / w));
}

// Bed concentration of size s by the letter; K the column integral.
double letterConcentration(Model& m, const FormulaColumn& k, int s, double tauc, double K) {
  const ControlVars& ctl = m.ctl;
  const double d = ctl.SedDiameter[s], w = ctl.SedFallVelocity[s];
  const double sr = ctl.SedDensity, delta = sr - 1.0, carried = WaterDensity * sr;
  const double theta = k.tau / (WaterWeight * d * delta);
  switch (ctl.SedimentFormula) {
    case 'A': return ackersWhite(m, k, d, sr, delta) / carried / K;
    case 'E': {
      const double qE = 490.5 * k.U * k.U * sr * std::sqrt(d / (Gravity * delta)) * std::pow(theta, 1.5) / Gravity / carried;
      const double c = qE / K;
      if (c > 2.65) {
        m.log.write("Error Engelund Bconc(%d,%d) = %e\n", s, k.b, c);
        m.log.write("  engelund,konc,eqshear = %e %e %e\n", qE, K, tauc);
        m.log.write("  velocity,slope,partfroude = %e %e %e\n", k.U, k.slope, theta);
      }
      return c;
    }
    case 'I': {
      if (k.Kb <= 1e-20) fatal(m.log, 1, "Einsteins formula not valid for this situation");
      const double W = Gravity * delta * d * d * d, r = 3.6e-11 / W;
      return 40000.0 * sr * theta * theta * theta * std::sqrt(W) * (std::sqrt(r + 0.66667) - std::sqrt(r)) / Gravity /
             carried / k.Kb;
    }
    case 'M':
      if (k.tau < tauc) return 0.0;
      return (sr / delta) * 0.02578 * std::pow(k.tau - tauc, 1.5) / carried / K;
    case 'S': {
      const double Y = std::pow(3.28 * k.U * std::pow(k.slope, 0.57) / std::pow(3.28 * w, 0.32), 0.0075);
      const double C = std::pow(10.0, ((109503.9 * Y - 326309.6) * Y + 324214.7) * Y - 107404.5);
      return C / carried / K;
    }
    case 'Y': return yangType(k, d, w) / carried / K;
    default: return 0.0;
  }
}

FormulaColumn makeColumn(const Model& m, int b, double d90) {
  FormulaColumn k;
  k.b = b;
  k.c = m.Bcellt[b];
  double half = 0.0, flux = 0.0;
  for (int n : cellsUp(m.mesh, k.c)) {
    half += m.Ckdist[n];
    flux += std::hypot(m.Cxvel[n], m.Cyvel[n]) * m.Ckdist[n];
  }
  k.h = 2.0 * half;
  k.U = flux / half;
  k.tau = bedShear(m.Ckinen[k.c]) + Tiny;
  k.slope = k.tau / (WaterWeight * k.h + Tiny);
  k.ustar = std::sqrt(InverseWaterDensity * k.tau);
  if (m.ctl.BedroughMode == 4 || m.ctl.BedroughMode == 5)
    k.tau *= std::pow(std::min(1.0, 3.0 * d90 / m.Croughness[k.c]), 0.25);
  k.Kb = 2.0 * m.Ckdist[k.c] * std::hypot(m.Cxvel[k.c], m.Cyvel[k.c]);
  return k;
}

void columnFormulas(Model& m, int b) {
  const ControlVars& ctl = m.ctl;
  const int L = ctl.NoLayers == 2 ? 1 : m.Bnolayers[b];
  std::array<double, SizeSlots + 1> f{};
  for (int s = 1; s <= ctl.NoSizes; ++s) f[s] = m.BSedDistrib(L, s, b);
  const TopLayerSizes sizes = topLayerSizes(f.data(), ctl.SedDiameter.data(), ctl.NoSizes);
  m.BedD90[b] = sizes.d90;
  const FormulaColumn k = makeColumn(m, b, sizes.d90);
  const double delta = ctl.SedDensity - 1.0;
  double stageSum = 0.0;
  for (int s = 1; s <= ctl.NoSizes; ++s) {
    const double d = ctl.SedDiameter[s];
    const double theta = ctl.F11Value2 > 0.0 ? ctl.F11Value2 : shieldsCurve(0, d * k.ustar / WaterViscosity);
    const double tauc = theta * WaterWeight * delta * d + Tiny;
    stageSum += std::max((k.tau - tauc) / tauc, 0.0);
    const double K = columnIntegral(m, k, ctl.SedFallVelocity[s] / (0.4 * k.ustar));
    const double c = K < 1e-10 ? 0.0 : letterConcentration(m, k, s, tauc, K);
    m.Bconc(s, b) = std::min(c, ctl.F256Value);
  }
  const double layers = m.BSedDistrib(0, 0, b) + m.BSedDistrib(L, 0, b);
  const double height = bedFormHeight(stageSum / ctl.NoSizes, k.h, sizes.dm, layers);
  m.Bformheight[b] = height;
  if (ctl.F103Option != 0 && ctl.F103Option != 1) return;
  const double ks = bedRoughness(m, sizes.d90, height, k.h, layers, false);
  if (ks >= 0.0 && !m.Broughness.null()) m.Broughness[b] = ks;
}

}  // namespace

int sedimentFormulas(Model& m) {
  m.log.text("");  // the log must open: the run ends when it does not
  const int slots = static_cast<int>(m.Bcellt.size());
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= std::min(m.grid.LastBedCell, slots - 1); ++b)
    if (m.Bcellt[b] > 0) columnFormulas(m, b);
  return 0;
}

}  // namespace nivra
