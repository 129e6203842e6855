// Wall conditions of k and epsilon. A wall cell's k equation gets the
// production of the wall shear and the dissipation of the log layer,
// linearised in k, per wall group (east/west, south/north, top/bed, each
// once); epsilon is imposed from local equilibrium, eps = Cmu^0.75 k^1.5 /
// (kappa y), the mean over the wall groups of the cell.
#include <algorithm>
#include <cmath>

#include "discretisation/walls/wall_law_terms.h"
#include "model/physics.h"

namespace nivra {

namespace {

// One wall group of a cell: its two faces and the side it is measured by.
struct Group {
  int side;          // East for east/west, South for south/north, Bottom for top/bed
  bool side2d;       // a side-wall group
  bool bedWall;      // top/bed: the bed face is a wall
  bool topWall;      // top/bed: the top face is a wall
};

// The k terms of one group: U+ of the law and the wall shear per unit
// speed tau (rho u* / U+, plus the pressure-gradient term of F 273 = 1).
struct KLaw {
  double uPlus = 0.0;
  double tau = 0.0;
  double y = 1.0;
};
KLaw kLaw(const WallCell& cell, double uPlus, double y) { return {uPlus, shearPerSpeed(cell.Fstar, uPlus, y), y}; }

// Production and dissipation of one wall group added to cell c.
void addKTerms(Model& m, int c, const WallLawConstants& w, const WallCell& cell, const KLaw& law) {
  const KWallTerms t = kWallTerms(m.Cvol[c], w, cell, law.uPlus, law.tau, law.y);
  m.Cap[c] += t.centre;
  m.Csource[c] += t.source;
}

// Side groups of modes 0 and 19: the log law (rough or smooth) with B = 1/kappa,
// or B of the pressure-gradient parameter (F 273 = 4); F 273 = 1 adds the
// pressure gradient along the wall to the shear.
KLaw sideLogLaw(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int side, bool smooth) {
  const ControlVars& ctl = m.ctl;
  const WallPoint p = wallPoint(m, w.S, cell, c, side);
  const AlongWall along = ctl.F273Value1 == 1 || ctl.F273Value1 == 4 ? alongWall(m, c, side) : AlongWall{};
  double B = InverseKappa;
  if (along.present && ctl.F273Value1 == 4) {
    const double u1 = std::sqrt(w.S * cell.kc);
    B = 1.0 / kappaBlend(along.dP * 3.16228e-05 / (u1 * u1 * u1));
  }
  double uPlus;
  if (smooth)
    uPlus = p.yPlus >= LaminarYPlus ? std::max(ctl.WallLawCoeff2, B * std::log(SmoothLawFactor * p.yPlus)) : p.yPlus;
  else if (ctl.F397Value2 == 3 && p.yPlus < LaminarYPlus)
    uPlus = p.yPlus;
  else
    uPlus = std::max(ctl.WallLawCoeff2, B * std::log(RoughLawFactor * p.y / w.roughness));
  KLaw law = kLaw(cell, uPlus, p.y);
  if (along.present && ctl.F273Value1 == 1) law.tau += along.dP * p.y;
  return law;
}

// The top/bed group of mode 0: rough log law with the cell's roughness, the
// bounds of F 397 value 2 (WallKMode), then the sediment factor.
KLaw bedLogLaw(const Model& m, const WallLawConstants& w, const WallCell& cell, int c) {
  const ControlVars& ctl = m.ctl;
  const WallPoint p = wallPoint(m, w.S, cell, c, Dir::Bottom);
  const double y = p.y, ks = bedRoughness(m, c);
  const double r4 = ctl.F397Value4, M = ctl.StricklerCoefficient;
  double uPlus = std::max(ctl.WallLawCoeff2, InverseKappa * std::log(RoughLawFactor * y / ks));
  switch (ctl.F397Value2) {
    case 3:
    case 5:
      if (p.yPlus < LaminarYPlus) uPlus = p.yPlus;
      break;
    case 6:
      if (y < 0.5 * ks) uPlus = std::max(uPlus, 11.5 * y / ks + 1.0);
      break;
    case 1:  // Strickler law U/u* = M h^(1/6) / sqrt(g), h the height of a one-cell column
      if (m.mesh.nbr[Dir::Top][c] == 0 && y < r4 * ks)
        uPlus = std::max(uPlus, 0.31927 * M * std::pow(2.0 * y, 0.16666667));
      break;
    case 2: {  // the same with h half the water depth of the column
      const int col = m.Cbedcell[c];
      const double halfDepth = col > 0 && static_cast<size_t>(col) < m.Bdepth.size() ? 0.5 * m.Bdepth[col] : 0.0;
      if (y < r4 * ks) uPlus = std::max(uPlus, 0.31927 * M * std::pow(halfDepth, 0.16666667));
      break;
    }
    default:
      break;
  }
  return kLaw(cell, cell.fs * uPlus, y);
}

// The top/bed group of mode 19: rough log law with the sediment factor,
// laminar below y+ = 11.63 in near-wall modes 3 and 5.
KLaw bedLogLaw19(const Model& m, const WallLawConstants& w, const WallCell& cell, int c) {
  const ControlVars& ctl = m.ctl;
  const WallPoint p = wallPoint(m, w.S, cell, c, Dir::Bottom);
  const bool laminar = (ctl.F397Value1 == 5 || ctl.F397Value1 == 3) && p.yPlus < LaminarYPlus;
  const double X = laminar ? p.yPlus : std::log(RoughLawFactor * p.y / bedRoughness(m, c));
  return kLaw(cell, std::max(ctl.WallLawCoeff2, cell.fs * InverseKappa * X), p.y);
}

// Mode 5, every group: the smooth law; south/north walls add the pressure
// gradient along them with F 273 = 1.
KLaw smoothLaw(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int side) {
  const WallPoint p = wallPoint(m, w.S, cell, c, side);
  KLaw law = kLaw(cell, p.yPlus < LaminarYPlus ? p.yPlus : InverseKappa * std::log(SmoothLawFactor * p.yPlus), p.y);
  if (side == Dir::South && m.ctl.F273Value1 == 1) {
    const AlongWall along = alongWall(m, c, side);
    if (along.present) law.tau += along.dP * p.y;
  }
  return law;
}

// Modes 8 and 9: the transitional law with y uncapped and y+ of the clipped
// k; kappa carries the sediment factor at a bed wall (F 150 value 2 = 0);
// mode 9 corrects the bed for the flow through it.
KLaw transitionalKLaw(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int side, bool bed,
                      bool throughBed) {
  const double y = wallDistance(m, c, side);
  const double ustarc = frictionVelocity(w.S, cell.kc);
  const double kappaE = bed && m.ctl.F150Value2 == 0 ? w.kappa / cell.fs : w.kappa;
  double uPlus = transitionalUplus(InverseWaterViscosity * y * ustarc, ustarc, bedRoughness(m, c), kappaE);
  if (throughBed) {
    const int f = m.mesh.surf[Dir::Bottom][c];
    const double un = cell.U * m.Fvec_x[f] + cell.V * m.Fvec_y[f] + cell.W * m.Fvec_z[f];
    uPlus = throughBedCorrection(uPlus, un, ustarc);
  }
  return kLaw(cell, std::max(uPlus, 0.025), y);
}

// The k law of one group in modes 0, 5, 8 and 19 (mode 9 splits top and bed).
KLaw groupKLaw(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, const Group& g) {
  switch (m.ctl.WallLawMode) {
    case 5:
      return smoothLaw(m, w, cell, c, g.side);
    case 8:
      return transitionalKLaw(m, w, cell, c, g.side, !g.side2d && g.bedWall, false);
    case 19:
      return g.side2d ? sideLogLaw(m, w, cell, c, g.side, true) : bedLogLaw19(m, w, cell, c);
    default:
      return g.side2d ? sideLogLaw(m, w, cell, c, g.side, false) : bedLogLaw(m, w, cell, c);
  }
}

// Mode 11: k is imposed from the wall shear of each group, k = u*^2 / 0.3
// with u* = |u| / U+ (the mean when several groups are walls).
void imposedK(Model& m, const WallLawConstants& w, const WallCell& cell, int c, const Group& g) {
  const ControlVars& ctl = m.ctl;
  const WallPoint p = wallPoint(m, w.S, cell, c, g.side);
  const int kMode = ctl.F397Value2;
  double uPlus;
  if (g.side2d) {
    uPlus = kMode == 3 && p.yPlus < LaminarYPlus
                ? p.yPlus
                : std::max(ctl.WallLawCoeff2, InverseKappa * std::log(RoughLawFactor * p.y / w.roughness));
  } else {
    const bool laminar = (kMode == 5 || kMode == 3) && p.yPlus < LaminarYPlus;
    const double X = laminar ? p.yPlus : std::log(RoughLawFactor * p.y / bedRoughness(m, c));
    uPlus = std::max(ctl.WallLawCoeff2, cell.fs * InverseKappa * X);
  }
  const double speed = std::sqrt(cell.q);
  // Without a law (laminar, k = 0) the shear is the viscous one, u*^2 = nu |u| / y.
  const double ustar2 = usableUplus(uPlus) > 0.0 ? (speed / uPlus) * (speed / uPlus) : WaterViscosity * speed / p.y;
  m.Cap[c] += 1e20;
  m.Csource[c] += 3.33333e20 * ustar2;
}

// The wall groups of a cell with its wall faces `walls`, each once.
int wallGroups(unsigned walls, Group groups[3]) {
  int n = 0;
  if (walls & EastWest) groups[n++] = {Dir::East, true, false, false};
  if (walls & SouthNorth) groups[n++] = {Dir::South, true, false, false};
  if (walls & TopBed) groups[n++] = {Dir::Bottom, false, (walls & bit(Dir::Bottom)) != 0, (walls & bit(Dir::Top)) != 0};
  return n;
}

// Clears every wall cell of the range and calls fn(cell number, its
// quantities, group) for each of its wall groups.
template <class Fn>
void forEachWallGroup(Model& m, const WallLawConstants& w, const WallRange& r, Fn fn) {
  for (int c = r.first; c <= r.last; ++c) {
    const unsigned walls = wallFaces(m, r, c);
    if (walls == 0) continue;
    clearWallCell(m, c);
    const WallCell cell = wallCell(m, w.S, c);
    Group groups[3];
    const int n = wallGroups(walls, groups);
    for (int i = 0; i < n; ++i) fn(c, cell, groups[i]);
  }
}

// ---- epsilon ----

// kappa of a side group in the epsilon laws of modes 0 and 11 (F 273 = 2:
// smaller against an adverse pressure gradient; 4 or 5: the p+ blend).
double sideKappaEpsilon(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int side, double y,
                        bool withMode2) {
  const ControlVars& ctl = m.ctl;
  const int pg = ctl.F273Value1;
  if (!(pg == 4 || pg == 5 || (withMode2 && pg == 2))) return w.kappa;
  const AlongWall p = alongWall(m, c, side);
  if (!p.present) return w.kappa;
  if (pg != 2) return kappaBlend(p.dP * 3.16228e-05 / (5196.1 * std::pow(cell.kc, 1.5)));
  const double G = bedShear(cell.k) * p.diff * y / (2.0 * p.d);
  // The direction faces of the group: south and north for east/west walls.
  const bool eastWest = side == Dir::East || side == Dir::West;
  const int f1 = m.mesh.surf[eastWest ? Dir::South : Dir::East][c];
  const int f2 = m.mesh.surf[eastWest ? Dir::North : Dir::West][c];
  const double s = (m.Fvec_x[f1] + m.Fvec_x[f2]) * cell.U + (m.Fvec_y[f1] + m.Fvec_y[f2]) * cell.V;
  const double g = s > 0.0 ? std::max(0.0, G) : std::max(0.0, -G);
  return w.kappa / (g * ctl.F273Value2 + 1.0);
}

// Mode 19 (F 312 above 0): a wall distance grows where the flow across the
// cell runs against the flow of the cell beside it (recirculation).
double recirculationDistance(const Model& m, const WallCell& cell, int c, int side, double y) {
  const bool eastWest = side == Dir::East || side == Dir::West;
  int n = m.mesh.nbr[eastWest ? Dir::East : Dir::South][c];
  if (n == 0) n = m.mesh.nbr[eastWest ? Dir::West : Dir::North][c];
  if (n <= 0) return y;
  const double Un = m.Cxvel[n], Vn = m.Cyvel[n];
  const double d = cell.U * Un + cell.V * Vn;
  if (!(d < 0.0)) return y;
  const double cosine = d / std::sqrt((cell.U * cell.U + cell.V * cell.V) * (Un * Un + Vn * Vn));
  return cosine < -0.7 ? y * (1.1 - cosine) : y;
}

// The imposed epsilon of one wall group.
double wallEpsilon(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, const Group& g) {
  const ControlVars& ctl = m.ctl;
  const int mode = ctl.WallLawMode;
  double y = wallPoint(m, w.S, cell, c, g.side).y;
  const double k15 = std::pow(cell.kc, 1.5);
  if (ctl.TurbulenceModel == 16) return (g.side2d ? 1.0 : cell.fs) * k15 / (0.21908 * y + Tiny);
  if (!g.side2d) return cell.fs * w.C75 * k15 / (w.kappa * y);
  double kappaE = w.kappa;
  if (mode == 0 || mode == 11) {
    if (g.side == Dir::South && ctl.F409Value1 == 1) y = std::max(y, ctl.F409Value2);
    kappaE = sideKappaEpsilon(m, w, cell, c, g.side, y, true);
  } else if (mode == 19) {
    kappaE = sideKappaEpsilon(m, w, cell, c, g.side, y, false);
    if (ctl.F312Option > 0) y = recirculationDistance(m, cell, c, g.side, y);
  }
  return w.C75 * k15 / (kappaE * y);
}

// Turbulence model 16 (F 185 value 1 = 1): every top cell of the range also
// gets epsilon of the depth of its column, k^1.5 / (F 185 value 2 H).
void surfaceEpsilon(Model& m, const WallLawConstants& w, const WallRange& r) {
  const MeshView& v = m.mesh;
  for (int c = r.first; c <= r.last; ++c) {
    if (v.nbr[Dir::Top][c] != 0) continue;
    double half = 0.0;
    for (int j : cellsDown(v, c)) {
      if (j >= r.cellEnd) break;
      half += m.Ckdist[j];
    }
    const double kc = wallCell(m, w.S, c).kc;
    m.Cap[c] += 1e30;
    m.Csource[c] += 1e30 * std::pow(kc, 1.5) / (m.ctl.F185Value2 * 2.0 * half + Tiny);
  }
}

}  // namespace

void kWallTerms(Model& m, const WallLawConstants& w, const WallRange& r) {
  const int mode = m.ctl.WallLawMode;
  forEachWallGroup(m, w, r, [&](int c, const WallCell& cell, const Group& g) {
    if (mode == 11) {
      imposedK(m, w, cell, c, g);
    } else if (mode == 9 && !g.side2d) {  // top and bed are two groups
      if (g.topWall) addKTerms(m, c, w, cell, transitionalKLaw(m, w, cell, c, Dir::Top, false, false));
      if (g.bedWall) addKTerms(m, c, w, cell, transitionalKLaw(m, w, cell, c, Dir::Bottom, true, true));
    } else if (mode == 9) {
      addKTerms(m, c, w, cell, transitionalKLaw(m, w, cell, c, g.side, false, false));
    } else {
      addKTerms(m, c, w, cell, groupKLaw(m, w, cell, c, g));
    }
  });
}

void epsilonWallTerms(Model& m, const WallLawConstants& w, const WallRange& r) {
  const int model = m.ctl.TurbulenceModel;
  if (model == 14 || model == 15) {
    clearWallCells(m, r);
    return;
  }
  forEachWallGroup(m, w, r, [&](int c, const WallCell& cell, const Group& g) {
    m.Cap[c] += 1e30;
    m.Csource[c] += 1e30 * wallEpsilon(m, w, cell, c, g);
  });
  const int mode = m.ctl.WallLawMode;
  if (model == 16 && m.ctl.F185Value1 == 1 && (mode == 0 || mode == 5 || mode == 11 || mode == 19))
    surfaceEpsilon(m, w, r);
}

}  // namespace nivra
