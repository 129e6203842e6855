// Wall laws: the entry that every velocity, k and epsilon assembly calls
// for its cell range, the clearing of wall cells, the dispatch by wall-law
// mode (F 15), the special turbulence model 3 and the shallow-column step.
// The mode branches themselves are in wall_friction.cpp (U, V, W) and
// wall_turbulence.cpp (k, epsilon); F 305 hands everything to the per-face
// wall functions (wall_functions.cpp).
#include <algorithm>
#include <cmath>

#include "discretisation/walls/wall_law_terms.h"
#include "discretisation/walls/walls.h"
#include "grid/bed.h"
#include "model/physics.h"
#include "model/relaxed.h"

namespace nivra {

namespace {

// The smallest roughness of side walls and the top (m).
constexpr double MinWallRoughness = 1e-6;

// Modes that add wall terms; every other mode only clears the wall cells.
bool addsWallTerms(int mode) {
  return mode == 0 || mode == 5 || mode == 8 || mode == 9 || mode == 11 || mode == 19;
}

// F 92 = 1: cells thinner than F 86 lose their sources.
void clearThinCells(Model& m, const WallRange& r) {
  const double thin = m.ctl.F86Value;
  for (int c = r.first; c <= r.last; ++c)
    if (m.Ckdist[c] < thin) m.Cap[c] = 0.0, m.Csource[c] = 0.0;
}

// Turbulence model 3, k and epsilon: every cell of the range is treated as
// if a wall stood at half its horizontal size.
void specialModelTerms(Model& m, const WallLawConstants& w, const WallRange& r) {
  const ControlVars& ctl = m.ctl;
  const bool k = m.eq.Equation == 5;
  for (int c = r.first; c <= r.last; ++c) {
    const double y = std::min(0.5 * std::sqrt(m.Cvol[c] / (2.0 * m.Ckdist[c] + Tiny)), MaxWallDistance);
    const WallCell cell = wallCell(m, w.S, c);
    if (!k) {
      m.Cap[c] = 1e30;
      m.Csource[c] = w.C75 * 1e30 * std::pow(cell.kc, 1.5) / (w.kappa * y);
      continue;
    }
    const double yPlus = frictionVelocity(w.S, cell.k) * InverseWaterViscosity * y;
    const double uPlus = ctl.F397Value1 == 3 && yPlus < LaminarYPlus
                             ? yPlus
                             : std::max(ctl.WallLawCoeff2, InverseKappa * std::log(RoughLawFactor * y / w.roughness));
    // The production of the wall shear, tau |u| / y with tau = Fstar |u| / U+
    // (the squared speed q, as in every other k law).
    const KWallTerms t = kWallTerms(m.Cvol[c], w, cell, uPlus, shearPerSpeed(cell.Fstar, uPlus, y), y);
    m.Cap[c] = t.centre;
    m.Csource[c] = t.source;
  }
}

// Bed terms of every cell of a shallow column (half depth below F 86) whose
// bed cell is in the range: each cell is treated as a wall cell at the
// height of its centre above the bed.
void shallowColumnTerms(Model& m, const WallLawConstants& w, const WallRange& r) {
  const ControlVars& ctl = m.ctl;
  const int eq = m.eq.Equation;
  const MeshView& v = m.mesh;
  const int* below = v.nbr[Dir::Bottom];
  const int* bedSurface = v.surf[Dir::Bottom];
  const int cellEnd = r.cellEnd;
  for (int b = r.first; b <= r.last; ++b) {
    if (below[b] != 0) continue;
    double D = 0.0;
    for (int j : cellsUp(v, b)) {
      if (j >= cellEnd) break;
      D += m.Ckdist[j];
    }
    if (D >= ctl.F86Value) continue;
    const double ks = bedRoughness(m, b);
    const double fs = sedimentFactor(m, b);
    double z = 0.0;
    for (int j : cellsUp(v, b)) {
      if (j >= cellEnd) break;
      z += m.Ckdist[j];
      const double y = z;
      const WallCell cell = wallCell(m, w.S, j);
      const double yPlus = InverseWaterViscosity * y * frictionVelocity(w.S, cell.k);
      const bool laminar = ctl.F397Value1 == 3 && yPlus < LaminarYPlus;
      if (eq == 5) {
        const double X = laminar ? yPlus : std::log(RoughLawFactor * y / ks);
        const double uPlus = std::max(fs * InverseKappa * X, ctl.WallLawCoeff2);
        const KWallTerms t = kWallTerms(m.Cvol[j], w, cell, uPlus, shearPerSpeed(cell.Fstar, uPlus, y), y);
        m.Cap[j] += t.centre;
        m.Csource[j] += t.source;
      } else if (eq == 6) {
        m.Cap[j] += 1e30;
        m.Csource[j] += fs * w.C75 * 1e30 * std::pow(cell.kc, 1.5) / (w.kappa * y);
      } else {
        const int f = bedSurface[j];
        if (f > 0 && f < r.surfaceEnd) {
          const double uPlus = laminar ? yPlus : fs * roughLogLaw(y, ks, w.kappa, ctl.WallLawCoeff1);
          addWallFriction(m, j, f, cell, m.Farea[f] * shearPerSpeed(cell.Fstar, uPlus, y), false);
        }
      }
      z += m.Ckdist[j];
    }
  }
}

}  // namespace

WallRange wallRange(const Model& m, int first, int last) {
  WallRange r;
  const int cells = std::min(m.mesh.cellSlots,
                             slotsOf(m.Cap, m.Csource, m.Cvol, m.Cidist, m.Cjdist, m.Ckdist, m.Cxvel, m.Cyvel, m.Czvel,
                                     m.Ckinen, m.Pres, m.Cgamma, m.Croughness, m.Cbedcell));
  r.cellEnd = cells;
  r.first = std::max(first, 1);
  r.last = std::min(last, cells - 1);
  r.surfaceEnd =
      std::min(m.mesh.surfaceSlots, slotsOf(m.Fflagflow, m.Farea, m.Fvec_x, m.Fvec_y, m.Fvec_z));
  return r;
}

void clearWallCells(Model& m, const WallRange& r) {
  for (int c = r.first; c <= r.last; ++c)
    if (wallFaces(m, r, c) != 0) clearWallCell(m, c);
}

WallLawConstants wallLawConstants(Model& m) {
  WallLawConstants w;
  w.Cmu = m.ctl.TurbulenceModel == 1 ? 0.0845 : 0.09;
  w.C75 = std::pow(w.Cmu, 0.75);
  w.S = WaterDensity * std::sqrt(w.Cmu);
  w.R = WaterDensity * w.C75;
  w.L0 = std::log(RoughLawFactor * m.ctl.F397Value3);
  // A negative F 16 (the default -2) stands for the roughness of the
  // Strickler coefficient, as the flow initialisation converts it; it is
  // never floored to the smallest roughness unconverted. Every thread of a
  // team stores the same value.
  double ks = relaxedLoad(m.ctl.Roughness);
  if (ks < 0.0) ks = controlRoughness(ks, m.ctl.StricklerCoefficient);
  if (!(ks >= MinWallRoughness)) ks = MinWallRoughness;
  relaxedStore(m.ctl.Roughness, ks);
  w.roughness = ks;
  w.kappa = VonKarman;
  relaxedStore(m.eq.Kappa, w.kappa);
  return w;
}

WallCell wallCell(const Model& m, double S, int c) {
  WallCell w;
  w.k = m.Ckinen[c];
  w.kc = std::max(w.k, m.ctl.MinKinEnergy);
  w.Fstar = std::sqrt(S * w.kc) * 31.62;
  w.U = m.Cxvel[c], w.V = m.Cyvel[c], w.W = m.Czvel[c];
  w.q = w.U * w.U + w.V * w.V + w.W * w.W;
  w.fs = sedimentFactor(m, c);
  return w;
}

AlongWall alongWall(const Model& m, int c, int side) {
  const bool eastWest = side == Dir::East || side == Dir::West;
  AlongWall p;
  p.a = m.mesh.nbr[eastWest ? Dir::North : Dir::East][c];
  p.b = m.mesh.nbr[eastWest ? Dir::South : Dir::West][c];
  p.d = eastWest ? m.Cjdist[c] : m.Cidist[c];
  p.present = p.a > 0 && p.b > 0;
  if (p.present) {
    p.diff = m.Pres[p.a] - m.Pres[p.b];
    p.dP = std::fabs(p.diff) / (4.0 * p.d);
  }
  return p;
}

void WallLaws(Model& m, int firstCell, int lastCell) {
  if (m.ctl.F305Option == 1) {
    faceWallLaws(m, firstCell, lastCell);
    return;
  }
  const WallLawConstants w = wallLawConstants(m);
  const WallRange r = wallRange(m, firstCell, lastCell);
  const int eq = m.eq.Equation;
  if (m.ctl.TurbulenceModel == 3 && (eq == 5 || eq == 6)) {
    specialModelTerms(m, w, r);
    return;
  }
  if (m.ctl.F92Option == 1) clearThinCells(m, r);
  const int mode = m.ctl.WallLawMode;
  // The wall-term walks clear each wall cell before its terms (a cell's
  // terms touch only its own Cap and Csource); without them the clearing
  // is all.
  if (!addsWallTerms(mode) || eq < 1 || eq == 4 || eq > 6) {
    clearWallCells(m, r);
    return;
  }
  if (eq <= 3)
    velocityWallTerms(m, w, r);
  else if (eq == 5)
    kWallTerms(m, w, r);
  else
    epsilonWallTerms(m, w, r);
  if ((mode == 0 || mode == 11) && m.ctl.F92Option == 1) shallowColumnTerms(m, w, r);
}

}  // namespace nivra
