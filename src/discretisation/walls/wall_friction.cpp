// Wall friction on the velocity equations: every wall face of a cell adds a
// friction coefficient a (kg/s) from a law of the wall, Cap += a and
// Csource += a (u.n) n_i, which together retard the velocity along the wall
// and leave its wall-normal part alone. The coefficient is the face area
// times the wall shear per unit speed, rho u* / U+.
#include <algorithm>
#include <cmath>

#include "discretisation/walls/wall_law_terms.h"

namespace nivra {

namespace {

// Side face of modes 0, 11 (rough log law) and 19 (smooth log law): u' and
// kappa may carry the pressure gradient along the wall (F 273 1 and 4).
double sideFriction(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int side, double y,
                    double yPlus, bool smooth) {
  const ControlVars& ctl = m.ctl;
  double u2 = w.S * cell.kc;
  double kappaE = w.kappa;
  if (ctl.F273Value1 == 1 || ctl.F273Value1 == 4) {
    const AlongWall p = alongWall(m, c, side);
    if (p.present && ctl.F273Value1 == 4) {
      const double u1 = std::sqrt(u2);
      kappaE = kappaBlend(p.dP * 3.16228e-05 / (u1 * u1 * u1));
    } else if (p.present) {
      u2 = p.dP * y + w.S * cell.kc;
    }
  }
  const double rhoUstar = std::sqrt(u2) * 31.62;
  double uPlus;
  if (smooth)
    uPlus = yPlus >= LaminarYPlus ? std::log(SmoothLawFactor * yPlus) / kappaE : yPlus;
  else if (ctl.F397Value1 != 3 || yPlus >= LaminarYPlus)
    uPlus = roughLogLaw(y, w.roughness, kappaE, ctl.WallLawCoeff1);
  else
    uPlus = yPlus;
  return shearPerSpeed(rhoUstar, uPlus, y);
}

// The water surface as a wall in modes 0, 11 and 19: rough log law with the
// F 16 roughness; near-wall mode 3 laminar below y+ = 11.63, mode 5 laminar
// where the eddy viscosity is molecular.
double topFriction(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, double y, double yPlus,
                   bool mode19) {
  const ControlVars& ctl = m.ctl;
  if (ctl.F397Value1 == 3 && yPlus < LaminarYPlus) return shearPerSpeed(cell.Fstar, yPlus, y);
  if (ctl.F397Value1 == 5 && m.Cgamma[c] < 0.0011) return mode19 ? shearPerSpeed(cell.Fstar, yPlus, y) : 0.001 / y;
  return shearPerSpeed(cell.Fstar, roughLogLaw(y, w.roughness, w.kappa, ctl.WallLawCoeff1), y);
}

// The bed in modes 0 and 11: rough log law with the cell's roughness, the
// near-wall variants of F 397 and the sediment factor.
double bedFriction(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, double y, double yPlus) {
  const ControlVars& ctl = m.ctl;
  const int nearWall = ctl.F397Value1;
  if (nearWall == 3 && yPlus < LaminarYPlus) return shearPerSpeed(cell.Fstar, yPlus, y);
  const double ks = bedRoughness(m, c);
  const double r = ctl.F397Value3;
  double uPlus = roughLogLaw(y, ks, w.kappa, ctl.WallLawCoeff1);
  // Below y = r ks the law falls linearly to 0 (without the lower limit).
  if (nearWall == 4 && y < r * ks) uPlus = (y / (r * ks)) * w.L0;
  if (nearWall == 6 && y < 0.5 * ks) uPlus = std::max(uPlus, 11.5 * y / ks + 1.0);
  return shearPerSpeed(cell.Fstar, cell.fs * uPlus, y);
}

// Near-wall mode 1: a one-cell column thinner than r ks gets a Darcy-type
// drag on the centre coefficient, 1e7 A y min(0.01 ks / y, 1).
void thinColumnDrag(Model& m, int c, double area, double y) {
  const double ks = bedRoughness(m, c);
  if (m.ctl.F397Value1 != 1 || m.mesh.nbr[Dir::Top][c] != 0 || !(y < m.ctl.F397Value3 * ks)) return;
  m.Cap[c] += (0.001 * area * y / 1e-10) * std::min(0.01 * ks / y, 1.0);
}

// The bed in mode 19: rough log law with the sediment factor.
double bedFriction19(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, double y,
                     double yPlus) {
  const ControlVars& ctl = m.ctl;
  if (ctl.F397Value1 == 3 && yPlus < LaminarYPlus) return shearPerSpeed(cell.Fstar, yPlus, y);
  const double ks = bedRoughness(m, c);
  return shearPerSpeed(cell.Fstar, cell.fs * roughLogLaw(y, ks, w.kappa, ctl.WallLawCoeff1), y);
}

// Mode 5: the smooth log law on every face (log law from y+ = 11.626).
double smoothFriction(const WallLawConstants& w, const WallCell& cell, double y, double yPlus) {
  const double uPlus = yPlus >= 11.626 ? std::log(SmoothLawFactor * yPlus) / w.kappa : yPlus;
  return shearPerSpeed(cell.Fstar, uPlus, y);
}

// Modes 8 and 9: the transitional law on every face with the cell's
// roughness; at the bed kappa carries the sediment factor (F 150 value 2 =
// 0) and mode 9 the flow through the bed.
double transitionalFriction(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int f, bool bed,
                            double y, double yPlus) {
  const double ustarc = frictionVelocity(w.S, cell.kc);
  const double kappaE = bed && m.ctl.F150Value2 == 0 ? w.kappa / cell.fs : w.kappa;
  double uPlus = transitionalUplus(yPlus, ustarc, bedRoughness(m, c), kappaE);
  if (bed && m.ctl.WallLawMode == 9) {
    const double un = cell.U * m.Fvec_x[f] + cell.V * m.Fvec_y[f] + cell.W * m.Fvec_z[f];
    uPlus = throughBedCorrection(uPlus, un, ustarc);
  }
  return shearPerSpeed(cell.Fstar, std::max(uPlus, 0.025), y);
}

// The friction per unit speed and area of wall face f on side d of cell c.
double faceFriction(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int f, int d) {
  const int mode = m.ctl.WallLawMode;
  const bool transitional = mode == 8 || mode == 9;
  const WallPoint p = wallPoint(m, w.S, cell, c, d, transitional);
  const double y = p.y, yPlus = p.yPlus;
  if (mode == 5) return smoothFriction(w, cell, y, yPlus);
  if (transitional) return transitionalFriction(m, w, cell, c, f, d == Dir::Bottom, y, yPlus);
  const bool mode19 = mode == 19;
  if (d == Dir::Top) return topFriction(m, w, cell, c, y, yPlus, mode19);
  if (d == Dir::Bottom) return mode19 ? bedFriction19(m, w, cell, c, y, yPlus) : bedFriction(m, w, cell, c, y, yPlus);
  return sideFriction(m, w, cell, c, d, y, yPlus, mode19);
}

}  // namespace

void addWallFriction(Model& m, int c, int f, const WallCell& cell, double a, bool horizontal) {
  const double nx = m.Fvec_x[f], ny = m.Fvec_y[f], nz = m.Fvec_z[f];
  const int eq = m.eq.Equation;
  const double un = wallNormalVelocity(cell, nx, ny, nz, horizontal);
  const double nEq = eq == 1 ? nx : eq == 2 ? ny : horizontal ? 0.0 : nz;
  m.Cap[c] += a;
  m.Csource[c] += a * un * nEq;
}

void velocityWallTerms(Model& m, const WallLawConstants& w, const WallRange& r) {
  const int mode = m.ctl.WallLawMode;
  for (int c = r.first; c <= r.last; ++c) {
    const unsigned walls = wallFaces(m, r, c);
    if (walls == 0) continue;
    clearWallCell(m, c);
    const WallCell cell = wallCell(m, w.S, c);
    for (const int d : WallFaceOrder) {
      if (!(walls & bit(d))) continue;
      const int f = m.mesh.surf[d][c];
      const double area = m.Farea[f];
      const bool side = d != Dir::Top && d != Dir::Bottom;
      addWallFriction(m, c, f, cell, area * faceFriction(m, w, cell, c, f, d), side);
      if (d == Dir::Bottom && (mode == 0 || mode == 11))
        thinColumnDrag(m, c, area, std::min(wallDistance(m, c, d), MaxWallDistance));
    }
  }
}

}  // namespace nivra
