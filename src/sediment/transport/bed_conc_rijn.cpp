// Equilibrium concentration at the bed by the van Rijn family (F 10 letter
// R): for every bed cell and grain size, the critical shear from the
// Shields curve with hiding, bed slope and cohesion, the transport stage,
// and from it the reference concentration or bed load that F 84 selects;
// besides, the d90, dune height and bed roughness of every column.
#include <algorithm>
#include <array>
#include <cmath>

#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"
#include "sediment/transport/bed_concentration.h"
#include "sediment/transport/transport.h"

namespace nivra {

namespace {

// The top layer fractions of sizes 0..MaxSizes, one slot spare.
using SizeTable = std::array<double, SizeSlots + 1>;

// Values of one call that every column shares.
struct RijnRun {
  // sr is the sediment density relative to water and delta is sr - 1. G times a diameter gives the
  // dimensionless grain size used in the formulas.
  double sr, delta, G, sqrtGDelta;
  bool bend;
};

// What one column gives every size.
struct RijnColumn {
  // Filled by makeColumn and constant afterwards: bed column b, its bottom cell c, top layer index
  // L and wall count w. The depth h is the full one, while Ckdist holds half heights.
  int b = 0, c = 0, L = 0, w = 0;
  double h = 0.0, speed = 0.0, tau = 0.0, taue = 0.0, alpha = 1.0;
  double S = 1.0;              // slope factor
  bool slope = false;          // the slope factor applies
  double layers = 0.0;         // thickness of layer L plus layer 0
  TopLayerSizes sizes;
  BendQuantities bend;
  SizeTable f{};
  double clay = 0.0, solid = 0.0;
};

// With two layers the top one is layer 1 unless TransientSediment is 3; otherwise Bnolayers gives
// its index.
int topLayer(const Model& m, int b) {
  return m.ctl.NoLayers == 2 && m.ctl.TransientSediment != 3 ? 1 : m.Bnolayers[b];
}

// Reports fractions above 1.01 or not summing to 1 (the run goes on).
void checkFractions(Model& m, const RijnColumn& k) {
  const int sizes = m.ctl.NoSizes;
  const auto row = [&](int s) {
    return std::array<double, 4>{k.f[s], m.BSedDistrib(k.L, 0, k.b), m.BSedDistrib(0, s, k.b),
                                 m.BSedDistrib(0, 0, k.b)};
  };
  double sum = 0.0;
  for (int s = 1; s <= sizes; ++s) {
    sum += k.f[s];
    if (k.f[s] > 1.01) {
      const auto r = row(s);
      m.log.write("Error 1 in concRijn: One size fraction is above unity\n");
      m.log.write("At iteration %d, bed cell %d, cell %d, size %d, 2d index (%d,%d), Top=%d\n", m.flow.Iter, k.b,
                  k.c, s, m.Bkooi[k.b], m.Bkooj[k.b], k.L);
      m.log.write("BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, k.b, r[0], r[1], r[2], r[3]);
    }
  }
  // The sum has a one percent tolerance, so 1.005 passes and 0.985 is reported. A layer with
  // practically no thickness is left out, since its fractions carry no meaning.
  if ((sum < 0.99 || sum > 1.01) && m.BSedDistrib(k.L, 0, k.b) > 1e-15) {
    m.log.write("Error 2 in concRijn. Fractions do not sum up to unity but to %lf\n", sum);
    m.log.write("At iteration %d, bed cell %d, cell no %d, 2d cell no (%d,%d)\n", m.flow.Iter, k.b, k.c,
                m.Bkooi[k.b], m.Bkooj[k.b]);
    for (int s = 1; s <= sizes; ++s) {
      const auto r = row(s);
      m.log.write("BSedDistrib[%d], size[%d] = %lf %lf %lf %lf\n", k.b, s, r[0], r[1], r[2], r[3]);
    }
  }
}

// Bed shear of the column, with the F 279 corrections.
double columnBedShear(const Model& m, const RijnColumn& k) {
  // Starts from the bottom cell's shear. Options 1, 2 and 4 can only raise it and options 5 and 6
  // can only lower it. k.h and k.w must already be set.
  const MeshView& v = m.mesh;
  const int c = k.c;
  double tau = bedShear(m.Ckinen[c]);
  auto top = [&] {
    int t = c;
    for (int n : cellsUp(v, c)) t = n;
    return t;
  };
  switch (m.ctl.F279Option) {
    case 1:
      if (v.isCell(v.nbr[MeshView::Top][c])) tau = std::max(tau, bedShear(m.Ckinen[v.nbr[MeshView::Top][c]]));
      break;
    case 2:
      // Applies where the cell's bottom face covers less than 95 percent of the column's bed area;
      // the largest shear among the horizontal neighbours then counts.
      if (m.Fareaz[m.Csurfb[c]] < 0.95 * m.Barea[k.b])
        for (int d = MeshView::South; d <= MeshView::West; ++d)
          if (v.isCell(v.nbr[d][c])) tau = std::max(tau, bedShear(m.Ckinen[v.nbr[d][c]]));
      break;
    case 4: {
      const int t = top();
      const double ut = m.Cxvel[t], vt = m.Cyvel[t];
      const int f = m.Csurft[t];
      // Projects the surface force vector on the flow direction of the top cell and multiplies by
      // half the depth and the water weight. Velocity (0.6, 0.8) and force (0.001, 0) give 0.0006;
      // at h = 2 that is 5.886. The 1e-10 keeps still water from dividing by zero.
      tau = std::max(tau, 0.5 * k.h * WaterWeight / std::sqrt(ut * ut + vt * vt + 1e-10) *
                              (m.Fvec_x[f] * ut + m.Fvec_y[f] * vt));
      break;
    }
    case 5:
      if (k.w > 0) {
        const int t = top();
        const double ut = m.Cxvel[t], vt = m.Cyvel[t], hh = 0.5 * k.h;
        tau = std::min(tau, (ut * ut + vt * vt) / (std::pow(hh, 1.33333) * m.ctl.StricklerCoefficient) *
                                WaterWeight * hh);
      }
      break;
    case 6:
      if (k.w > 0) {
        const double hh = 0.5 * k.h;
        const int pairs[2][2] = {{MeshView::East, MeshView::West}, {MeshView::North, MeshView::South}};
        for (const auto& p : pairs)
          for (int side = 0; side < 2; ++side) {
            // Looks for a side without a neighbour whose opposite cell stands in deeper water, and
            // takes that cell's shear if lower. The break ends only this direction pair; the other
            // pair is still tested.
            const int missing = v.nbr[p[side]][c], other = v.nbr[p[1 - side]][c];
            if (missing == 0 && v.isCell(other) && columnHalfDepth(m, other) > hh) {
              tau = std::min(tau, bedShear(m.Ckinen[other]));
              break;
            }
          }
      }
      break;
    default: break;
  }
  return tau;
}

// Effective shear: the bed-form factor of F 172 and the grain factor of F 90 = 4, 5.
double effectiveShear(const Model& m, const RijnColumn& k) {
  double taue = k.tau;
  const ControlVars& ctl = m.ctl;
  // This is the dune height of the previous evaluation, since formHeightAndRoughness updates it
  // after the concentrations are known.
  const double hf = m.Bformheight[k.b];
  double x = 0.0;
  // The factors compare the depth with the depth less half the bed form. For h = 2 and hf = 0.4,
  // option 2 gives 2 / 1.8 = 1.11, while option 3 takes off 0.25 and ends at its floor of 1.
  if (ctl.F172Option == 1) x = k.h / (k.h - 0.5 * (k.sizes.d90 + hf));
  if (ctl.F172Option == 2) x = k.h / (k.h - 0.5 * hf);
  if (ctl.F172Option == 3) x = std::max(k.h / (k.h - 0.5 * hf) - 0.25, 1.0);
  if (ctl.F172Option >= 1 && ctl.F172Option <= 3) taue *= std::pow(std::min(x, ctl.F172Value2), ctl.F172Value3);
  // A d90 of 0.001 on a roughness of 0.048 gives 0.0625^0.25 = 0.5. Mode 6 has the same factor but
  // applies it to the excess shear in sizeConcentration.
  if (ctl.BedroughMode == 4 || ctl.BedroughMode == 5)
    taue *= std::pow(std::min(1.0, 3.0 * k.sizes.d90 / m.Croughness[k.c]), 0.25);
  return taue;
}

// Depth-mean over bottom-cell speed (F 84 = 6, 8, 9), limited to 1..10.
double velocityRatio(const Model& m, const RijnColumn& k) {
  // Half heights weight the speeds and sum to 0.5 * k.h, so the quotient is a true depth mean. Two
  // cells of half height 0.5 with speeds 0.4 and 0.8 average 0.6, a ratio of 1.5 over the bottom
  // speed.
  double sum = 0.0;
  for (int n : cellsUp(m.mesh, k.c)) sum += std::hypot(m.Cxvel[n], m.Cyvel[n]) * m.Ckdist[n];
  return std::clamp(sum / (0.5 * k.h) / (k.speed + Tiny), 1.0, 10.0);
}

// Corrects the critical shear for the mixture: smaller grains hide and larger ones are exposed. A
// single size needs no correction.
double hidingFactor(const Model& m, const RijnColumn& k, double d) {
  const ControlVars& ctl = m.ctl;
  if (ctl.NoSizes <= 1) return 1.0;
  if (ctl.F169Option == 2) return std::pow(d / k.sizes.d50, ctl.F169Value);
  if (ctl.F169Option == 4) {
    double up = 0.0, down = 0.0;
    for (int s = 1; s <= ctl.NoSizes; ++s) {
      const double ds = ctl.SedDiameter[s];
      // up and down weigh how d compares with each size in the bed. For equal shares of 1 mm and 3
      // mm, d = 1 mm gives 0.375 / 0.625 = 0.6 and d = 3 mm gives 1.67; a uniform bed gives 1.
      up += k.f[s] * d / (d + ds);
      down += k.f[s] * ds / (d + ds);
    }
    return std::pow(up / down, ctl.F169Value);
  }
  return 1.0;
}

// Cohesion added to the critical shear except that of the size itself.
double bedCohesion(const Model& m, const RijnColumn& k) {
  double add = 0.0;
  if (m.ctl.CohesionMode > 0) add += m.Bcohesion(1, k.b);
  // This term counts only in columns with a wall beside them.
  if (m.ctl.F411Value > 1e-20 && k.w > 0) add += m.ctl.F411Value;
  return add;
}

// Critical shear of diameter d without slope, hiding or cohesion.
double baseCriticalShear(const Model& m, const RijnRun& run, double tau, double d, int curve) {
  // A positive F11Value2 replaces the Shields curve. The curve is entered with the grain Reynolds
  // number of the actual shear, not the critical one. For theta 0.047, delta 1.65 and d 0.001 the
  // result is about 0.76 N/m2.
  double theta = m.ctl.F11Value2;
  if (theta <= 0.0) theta = shieldsCurve(curve, std::sqrt(tau * InverseWaterDensity) * d / WaterViscosity);
  return theta * WaterWeight * run.delta * d;
}

// Engelund-Hansen concentration for the reference shear tauR.
double engelundHansen(const Model& m, const RijnRun& run, const RijnColumn& k, double d, double tauR) {
  // The squared alpha turns the bottom speed into the depth mean that the formula needs. The load
  // is divided by the water flux through the bottom cell, which leaves one power of the speed.
  return k.alpha * k.alpha * 50.0 * std::pow(k.tau / tauR, 1.5) * std::sqrt(d / (Gravity * run.delta)) * k.speed /
         (TwiceWaterDensity * m.Ckdist[k.c]);
}

// Unless F60Value1 is 1, the reference height is the centre of the bottom cell and no Rouse
// transfer is needed. For h = 2, d90 = 0.001 and a dune of 0.1 the candidates are 0.003, 0.05 and
// 0.02, so 0.05 is used.
double referenceLevel(const Model& m, const RijnColumn& k) {
  if (m.ctl.F60Value1 != 1) return m.Ckdist[k.c];
  return std::max(std::max(3.0 * k.sizes.d90, 0.5 * m.Bformheight[k.b]), 0.01 * k.h);
}

// Carries a concentration from height a to the bottom cell's centre along
// a Rouse profile.
double rouseTransfer(const Model& m, const RijnColumn& k, double ca, double a, double w) {
  const double h = k.h, zc = m.Ckdist[k.c];
  // The Rouse number, with 2.5 standing for one over von Karman's 0.4, is capped by F110Value1.
  // Tiny covers zero shear.
  const double z = std::min(m.ctl.F110Value1, 2.5 * w / std::sqrt(k.tau * InverseWaterDensity + Tiny));
  auto limited = [&m](double q) { return std::clamp(q, m.ctl.F110Value2, 1.0); };
  // A centre above the reference height lowers the concentration and one below raises it; closer
  // than 1e-5 it stays as it is. With h = 2, a = 0.05, zc = 0.2 and z = 1 the factor is (0.05 /
  // 1.95) * 9 = 0.23.
  if (zc - a > 1e-5) return ca * limited(std::pow((a / (h - a)) * ((h - zc) / zc), z));
  if (zc - a < -1e-5) return ca / limited(std::pow(((h - a) / a) * (zc / (h - zc)), z));
  return ca;
}

// The concentration of one size and its share of the stage sum of the dune height.
struct SizeResult {
  double conc = 0.0;
  double stage = 0.0;  // (tau - tau_c) / tau_c when above 1e-6, else 0
};

// Critical shear of size s: Shields value (of d50 for F 84 = 7), hiding,
// bed slope and cohesion. `cohesion` gets the column's own cohesion terms.
double criticalShear(const Model& m, const RijnRun& run, const RijnColumn& k, int s, double H, double& cohesion) {
  const ControlVars& ctl = m.ctl;
  const double d = ctl.SedDiameter[s];
  const double tauc0 = ctl.F84Option == 7 ? baseCriticalShear(m, run, k.tau, k.sizes.d50, 0)
                                          : baseCriticalShear(m, run, k.tau, d, ctl.F251Value1);
  // Hiding and slope scale the Shields part alone; the cohesion terms are added unscaled
  // afterwards. Tiny keeps the result above zero for the later division by it.
  double tauc = k.slope ? tauc0 * H * k.S + Tiny : (tauc0 + Tiny) * H;
  if (ctl.CohesionPerSize[s] > 1e-10) tauc += ctl.CohesionPerSize[s];
  // Handed back separately, without the cohesion of the size itself, because the Engelund-Hansen
  // branch weighs it by its own factor.
  cohesion = bedCohesion(m, k);
  return tauc + cohesion;
}

// The concentration that Engelund-Hansen (F 84 = 6, 8, 9) or the sand-clay
// mixture (7) gives whatever the stage; 0 for the other formulas.
double stageFreeConcentration(Model& m, const RijnRun& run, const RijnColumn& k, int s, double H, double tauc,
                              double cohesion) {
  const ControlVars& ctl = m.ctl;
  const int option = ctl.F84Option;
  const double d = ctl.SedDiameter[s];
  if (option == 6 || option == 8 || option == 9) {
    // k.S enters here whether or not k.slope is set, unlike in criticalShear.
    double tauR = run.delta * d * WaterWeight * H * k.S;
    if (ctl.F411Value > 1e-20 || ctl.CohesionMode > 0) tauR += 21.3 * cohesion;
    return engelundHansen(m, run, k, d, tauR);
  }
  if (option != 7) return 0.0;
  const double a7 = ctl.F60Value1 == 1 ? std::max(m.Croughness[k.c], 0.01 * k.h) : m.Ckdist[k.c];
  return konsform(m, {d, k.sizes.d50, tauc, k.tau, k.clay, k.solid, ctl.SedFallVelocity[s], a7, run.G * d});
}

// The formula of F 84 for a stage numerator N above 1e-6; `start` is the
// stage-free value the formulas 6..9 keep.
double formulaConcentration(const Model& m, const RijnRun& run, const RijnColumn& k, int s, double N, double tauc,
                            double start) {
  const ControlVars& ctl = m.ctl;
  const int option = ctl.F84Option;
  // Callers pass N above 1e-6, so the powers of T work on a positive base.
  const double d = ctl.SedDiameter[s], D = run.G * d, T = N / tauc;
  // Water flux per unit width through the bottom cell, its full height times its speed. Dividing a
  // bed load by it yields a concentration.
  const double wallFlux = 2.0 * m.Ckdist[k.c] * k.speed;
  const auto& bl = ctl.RijnBedloadCoeff;
  // Options 6 to 9 match none of the formulas below and return their stage-free value, apart from
  // the factor of BedroughMode 5.
  double c = option <= 5 ? 0.0 : start;
  if (option == 0 || option == 2) {
    const double a = referenceLevel(m, k);
    c = ctl.RijnConcCoeff[0] * d * std::pow(T, ctl.RijnConcCoeff[1]) / (a * std::pow(D, ctl.RijnConcCoeff[2]));
    if (ctl.F60Value1 == 1) c = rouseTransfer(m, k, c, a, ctl.SedFallVelocity[s]);
  }
  // Option 2 runs through both blocks, so its bed load is added to the suspended part; option 1
  // has the bed load alone.
  if (option == 1 || option == 2)
    c += bl[0] * run.sqrtGDelta * std::pow(d, bl[3]) * std::pow(T, bl[1]) / (wallFlux * std::pow(D, bl[2]) + Tiny);
  if (option == 3) c = 0.0053 * std::pow(T, 2.2) * std::sqrt(Gravity * run.delta * d * d * d) / (wallFlux + Tiny);
  if (option == 4) c = bl[0] * T;
  if (option == 5)
    c = std::pow(N, 1.5) / (std::pow(run.delta / run.sr, 0.666667) * FiveHalvesGravity) / (WaterDensity * run.sr) / (wallFlux + Tiny);
  // The factor is 0.5 when the shear just equals the critical shear and grows with the excess:
  // tauc = 0.55 tau gives an argument of 1 and a factor of about 0.84.
  if (ctl.BedroughMode == 5) c *= normalDistribution(std::fabs((tauc / k.tau - 1.0) / 0.45));
  return c;
}

SizeResult sizeConcentration(Model& m, const RijnRun& run, const RijnColumn& k, int s) {
  const ControlVars& ctl = m.ctl;
  const double H = hidingFactor(m, k, ctl.SedDiameter[s]);
  double cohesion = 0.0;
  const double tauc = criticalShear(m, run, k, s, H, cohesion);
  const double start = stageFreeConcentration(m, run, k, s, H, tauc, cohesion);
  const double grain =
      ctl.BedroughMode == 6 ? std::pow(std::min(1.0, 3.0 * k.sizes.d90 / m.Croughness[k.c]), 0.25) : 1.0;
  SizeResult r;
  // Two excesses are kept apart: the one from the plain shear feeds the dune height, and the one
  // from the effective shear drives the concentration.
  const double excess = (k.tau - tauc) * grain;
  if (excess > 1e-6) r.stage = excess / tauc;
  double N = (k.taue - tauc) * grain;
  // With either bend option on, the bend factor Fb takes the place of the grain factor.
  if (ctl.F214Value1 > 0 || ctl.F215Value1 > 0) N = k.taue * k.bend.Fb - tauc;
  double c = 0.0;
  // Below the threshold options 6 and 7 keep their stage-free value, while 8 and 9 drop to zero
  // like the stage formulas.
  if (N > 1e-6) c = formulaConcentration(m, run, k, s, N, tauc, start);
  else if (ctl.F84Option == 6 || ctl.F84Option == 7) c = start;
  if (run.bend) c = c * k.bend.Mb + k.bend.Ab;
  r.conc = std::min(c, ctl.F256Value);
  return r;
}

// F 84 = 9: scales every size so the total equals the d50 transport.
void scaleToMedianTransport(Model& m, const RijnRun& run, const RijnColumn& k) {
  const ControlVars& ctl = m.ctl;
  const double H = hidingFactor(m, k, ctl.SedDiameter[ctl.NoSizes]);
  double tau9 = k.sizes.d50 * WaterWeight * k.S * H * run.delta;
  if (ctl.F411Value > 1e-20 || ctl.CohesionMode > 0) tau9 += 21.3 * bedCohesion(m, k);
  double total = 0.0;
  for (int s = 1; s <= ctl.NoSizes; ++s) total += m.Bconc(s, k.b) * k.f[s];
  // Needs the concentrations of all sizes in Bconc. A median transport of 0.002 against a total of
  // 0.001 doubles every size; the factor stops at 10, and the 1e-20 covers a bed without
  // transport.
  const double X = std::min(engelundHansen(m, run, k, k.sizes.d50, tau9) / (total + 1e-20), 10.0);
  for (int s = 1; s <= ctl.NoSizes; ++s) m.Bconc(s, k.b) = std::min(m.Bconc(s, k.b) * X, ctl.F256Value);
}

void formHeightAndRoughness(Model& m, const RijnColumn& k, double stageSum) {
  const ControlVars& ctl = m.ctl;
  // Sizes below their critical shear count as 0 but still share in the mean: stages 3 and 0 give
  // 1.5.
  const double Tm = stageSum / ctl.NoSizes;
  const double height = bedFormHeight(Tm, k.h, k.sizes.dm, k.layers);
  if (ctl.F103Option == 2) {
    double carried = 0.0;
    for (int s = 1; s <= ctl.NoSizes; ++s) carried += m.Bconc(s, k.b) * k.f[s];
    // r is the share of the dune that the load carried in this time step can rebuild, at most 1.
    // The height moves that far towards its target: from 0.1 towards 0.3 with r = 0.25 it becomes
    // 0.15.
    const double r = std::min(1.0, ctl.TimeStep * 2.0 * m.Ckdist[k.c] * k.speed / (3.65 * k.h * height) * carried);
    m.Bformheight[k.b] = height - (1.0 - r) * (height - m.Bformheight[k.b]);
  } else {
    m.Bformheight[k.b] = height;
  }
  // Roughness follows the target height, not the delayed one. A negative result means this mode
  // computes none, and the stored roughness stays.
  const double ks = bedRoughness(m, k.sizes.d90, height, k.h, k.layers, true);
  if (ks >= 0.0 && !m.Broughness.null()) m.Broughness[k.b] = ks;
}

// The order matters: fractions come before grain sizes, walls and depth before the shear, and d90
// and shear before the effective shear. velocityRatio also needs the speed.
RijnColumn makeColumn(Model& m, const RijnRun& run, int block, int b) {
  const ControlVars& ctl = m.ctl;
  RijnColumn k;
  k.b = b;
  k.c = m.Bcellt[b];
  k.L = topLayer(m, b);
  for (int s = 1; s <= ctl.NoSizes; ++s) k.f[s] = m.BSedDistrib(k.L, s, b);
  checkFractions(m, k);
  k.w = wallCount(m, block, b);
  k.h = 2.0 * columnHalfDepth(m, k.c);
  k.speed = std::hypot(m.Cxvel[k.c], m.Cyvel[k.c]);
  k.layers = m.BSedDistrib(k.L, 0, b) + m.BSedDistrib(0, 0, b);
  k.sizes = topLayerSizes(k.f.data(), ctl.SedDiameter.data(), ctl.NoSizes);
  m.BedD90[b] = k.sizes.d90;
  k.tau = columnBedShear(m, k);
  k.taue = effectiveShear(m, k);
  if (ctl.F84Option == 6 || ctl.F84Option == 8 || ctl.F84Option == 9) k.alpha = velocityRatio(m, k);
  if (ctl.F84Option == 7) {
    for (int s = 1; s <= ctl.NoSizes; ++s)
      if (ctl.SedDiameter[s] <= 2e-6) k.clay += k.f[s];
    k.clay -= 1e-7;
    // The solid fraction comes from the layer's own field when that is allocated, otherwise from
    // the general F26Value.
    k.solid = m.Bsolidfraction.null() ? ctl.F26Value : m.Bsolidfraction(k.L, b);
  }
  k.slope = slopeFactorApplies(m, b, k.w);
  k.S = slopeFactor(m, b, k.c, k.w);
  if (run.bend) k.bend = bendQuantities(m, k.c, k.w, k.h);
  return k;
}

void columnConcentrations(Model& m, const RijnRun& run, int block, int b) {
  const RijnColumn k = makeColumn(m, run, block, b);
  double stageSum = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const SizeResult r = sizeConcentration(m, run, k, s);
    m.Bconc(s, b) = r.conc;
    stageSum += r.stage;
  }
  // Scaling must wait until all sizes are stored, and the dune height comes last because its delay
  // uses the final concentrations.
  if (m.ctl.F84Option == 9) scaleToMedianTransport(m, run, k);
  formHeightAndRoughness(m, k, stageSum);
}

}  // namespace

int concRijn(Model& m) {
  // Runs ahead of the column loop, so the shears are read after the copy.
  if (m.ctl.F320Option > 0) inflowShearCopy(m);
  const double sr = m.ctl.SedDensity, delta = sr - 1.0;
  const RijnRun run{sr, delta, std::pow(delta * GravityPerViscositySquared, 0.3333), std::sqrt(Gravity * delta), bendActive(m)};
  const int last = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  const int slots = static_cast<int>(m.Bcellt.size());
  int columns = 0;
  for (int block = 1; block <= last; ++block) {
    const Block& blk = m.grid.blocks[block];
    if (blk.active != 1) continue;
    // Bed columns are numbered from 1, and the range is cut to the size of Bcellt.
    for (int b = std::max(blk.bedstart, 1); b <= std::min(blk.bedend, slots - 1); ++b)
      if (m.Bcellt[b] > 0) columnConcentrations(m, run, block, b), ++columns;
  }
  // The step is noted only when at least one column was computed; a grid without active bed
  // columns leaves the flag alone.
  if (columns > 0) m.flags.noteStepComputed(Computed::BedConcentrations);
  return 0;
}

}  // namespace nivra
