// Per-face wall functions (F 305 = 1): a compact form of the wall laws. One
// small routine per wall face or wall direction, U+ from one wall function
// of three laws (F 15: 0 rough, 5 smooth, 8 transitional), Cmu = 0.09
// whatever the turbulence model, the cell's roughness on every wall, and no
// pressure-gradient, sediment, near-wall or shallow-column rules.
#include <algorithm>
#include <cmath>

#include "discretisation/walls/wall_law_terms.h"
#include "discretisation/walls/walls.h"
#include "model/physics.h"

namespace nivra {

namespace {

// 1000 sqrt(Cmu) with Cmu = 0.09: u*(k) = sqrt(0.3 k).
constexpr double S300 = 300.0;

// The quantities of a wall face at distance array d.
struct FaceWall {
  WallCell cell;
  double y = 0.0;      // wall distance, at most 1000 m
  double yPlus = 0.0;  // u* y / nu with the unclipped k
  double uPlus = 0.0;  // the wall function's value
};

FaceWall faceWall(const Model& m, int c, const Array<double>& d) {
  FaceWall f;
  f.cell = wallCell(m, S300, c);
  f.y = std::min(d[c], MaxWallDistance);
  f.yPlus = frictionVelocity(S300, f.cell.k) * f.y * InverseWaterViscosity;
  const double r = f.y / (bedRoughness(m, c) + Tiny);
  f.uPlus = WallFunctionValue(m, f.yPlus, r);
  return f;
}

// The wall distance array of side d.
const Array<double>& distances(const Model& m, int d) {
  return d == Dir::East || d == Dir::West ? m.Cidist : d == Dir::South || d == Dir::North ? m.Cjdist : m.Ckdist;
}

}  // namespace

double WallFunctionValue(const Model& m, double yPlus, double r) {
  switch (m.ctl.WallLawMode) {
    case 0:
      return std::max(InverseKappa * std::log(RoughLawFactor * r), m.ctl.WallLawCoeff1);
    case 5:
      return yPlus < LaminarYPlus ? yPlus : InverseKappa * std::log(SmoothLawFactor * yPlus);
    case 8: {
      double uPlus = transitionalLaw(yPlus, yPlus / r, r, InverseKappa);
      if (yPlus < TransitionalYPlus) uPlus = yPlus * uPlus / TransitionalYPlus;
      return std::max(uPlus, 0.025);
    }
    default:
      return 0.0;
  }
}

void wallShearFace(Model& m, int c, int side, const Array<double>& d) {
  const int f = m.mesh.surf[side][c];
  if (f <= 0) return;
  const FaceWall w = faceWall(m, c, d);
  addWallFriction(m, c, f, w.cell, m.Farea[f] * shearPerSpeed(w.cell.Fstar, w.uPlus, w.y), false);
}

void wallKTerms(Model& m, int c, const Array<double>& d) {
  const FaceWall w = faceWall(m, c, d);
  const double C75 = std::pow(0.09, 0.75);
  m.Cap[c] += C75 * WaterDensity * std::sqrt(w.cell.kc) * usableUplus(w.uPlus) / w.y * m.Cvol[c];
  m.Csource[c] += shearPerSpeed(w.cell.Fstar, w.uPlus, w.y) * w.cell.q / w.y * m.Cvol[c];
}

void fixWallEpsilon(Model& m, int c, const Array<double>& d) {
  const int model = m.ctl.TurbulenceModel;
  if (model == 14 || model == 15) return;
  const double y = std::min(d[c], MaxWallDistance);
  const double k15 = std::pow(std::max(m.Ckinen[c], m.ctl.MinKinEnergy), 1.5);
  m.Cap[c] += 1e30;
  if (model == 16)
    m.Csource[c] += 1e30 * k15 / (0.21908 * y + Tiny);
  else
    m.Csource[c] += 1.643e29 * k15 / (VonKarman * y);
}

void faceWallLaws(Model& m, int firstCell, int lastCell) {
  static constexpr int FaceOrder[6] = {Dir::East, Dir::West, Dir::South, Dir::North, Dir::Top, Dir::Bottom};
  const WallRange r = wallRange(m, firstCell, lastCell);
  clearWallCells(m, r);
  const int eq = m.eq.Equation;
  if (!(eq >= 1 && eq <= 3) && eq != 5 && eq != 6) return;
  for (int c = r.first; c <= r.last; ++c) {
    const unsigned walls = wallFaces(m, r, c);
    if (walls == 0) continue;
    if (eq <= 3) {
      for (const int d : FaceOrder)
        if (walls & bit(d)) wallShearFace(m, c, d, distances(m, d));
      continue;
    }
    auto direction = eq == 5 ? wallKTerms : fixWallEpsilon;
    if (walls & EastWest) direction(m, c, m.Cidist);
    if (walls & SouthNorth) direction(m, c, m.Cjdist);
    if (walls & TopBed) direction(m, c, m.Ckdist);
  }
}

}  // namespace nivra
