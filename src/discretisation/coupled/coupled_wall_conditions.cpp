// Wall conditions of the coupled fast solver: in a cell next to walls the
// five rows lose what the sources put there and every wall face adds the
// rough law of the wall: friction on the velocity along the wall, the wall
// production and log-layer dissipation of k, and epsilon imposed from local
// equilibrium (the mean of the faces' values where a cell has several).
// The friction is that of the wall laws' rough mode (WallLaws, F 15 = 0)
// at the side walls and the top; at the bed the suspended sediment enters
// inside the lower limit of U+.
#include <algorithm>
#include <cmath>

#include "discretisation/coupled/coupled.h"
#include "discretisation/coupled/coupled_terms.h"

namespace nivra {

namespace {

using namespace coupled;

// The smallest roughness of side walls and the top in the coupled solver (m).
constexpr double MinCoupledRoughness = 1e-4;

// The constants of the wall laws, with the F 16 roughness raised to its
// smallest value here and stored back.
WallLawConstants coupledWallConstants(Model& m) {
  WallLawConstants w = wallLawConstants(m);
  if (!(w.roughness > MinCoupledRoughness)) w.roughness = m.ctl.Roughness = MinCoupledRoughness;
  return w;
}

// U+ of the wall on side d of cell c: laminar below y+ = 11.63 in near-wall
// mode 3; else the rough law, with the F 16 roughness at the side walls
// and the top, and at the bed with the cell's roughness and the sediment
// factor.
double wallUplus(const Model& m, const WallLawConstants& w, const WallCell& cell, int c, int d, const WallPoint& p) {
  const ControlVars& ctl = m.ctl;
  if (ctl.F397Value1 == 3 && p.yPlus < LaminarYPlus) return p.yPlus;
  if (d != Dir::Bottom) return roughLogLaw(p.y, w.roughness, w.kappa, ctl.WallLawCoeff1);
  return std::max(cell.fs * roughLogLaw(p.y, bedRoughness(m, c), w.kappa), ctl.WallLawCoeff1);
}

// The terms of the wall face on side d of cell c in all five rows.
void addWallFace(Model& m, const WallLawConstants& w, const CoupledTables& t, const WallCell& cell, int c, int d) {
  const int f = m.mesh.surf[d][c];
  const WallPoint p = wallPoint(m, w.S, cell, c, d);
  const double uPlus = wallUplus(m, w, cell, c, d, p);
  const double tau = shearPerSpeed(cell.Fstar, uPlus, p.y);
  // Friction a on U, V, W; the wall-normal part is given back, so only the
  // velocity along the wall is retarded (side walls: horizontally).
  const double a = m.Farea[f] * tau;
  const bool side = d != Dir::Top && d != Dir::Bottom;
  const double nx = m.Fvec_x[f], ny = m.Fvec_y[f], nz = m.Fvec_z[f];
  const double un = wallNormalVelocity(cell, nx, ny, nz, side);
  for (const int r : {U, V, W}) t.centre[r][c] += a;
  t.source[U][c] += a * un * nx;
  t.source[V][c] += a * un * ny;
  if (!side) t.source[W][c] += a * un * nz;
  const KWallTerms k = kWallTerms(m.Cvol[c], w, cell, uPlus, tau, p.y);
  t.centre[K][c] += k.centre;
  t.source[K][c] += k.source;
  // eps = Cmu^0.75 k^1.5 / (kappa y), imposed.
  t.centre[Eps][c] += ImposedCoefficient;
  t.source[Eps][c] += ImposedCoefficient * (w.C75 * std::pow(cell.kc, 1.5) / (w.kappa * p.y));
}

}  // namespace

void kEpsWallConditionsFast(Model& m) {
  const WallLawConstants w = coupledWallConstants(m);
  const CoupledTables t = coupledTables(m);
  const WallRange r = cells(m, t);
  for (int c = r.first; c <= r.last; ++c) {
    const unsigned walls = wallFaces(m, r, c);
    if (walls == 0) continue;
    for (int row = 0; row < CoupledRows; ++row) t.centre[row][c] = t.source[row][c] = 0.0;
    const WallCell cell = wallCell(m, w.S, c);
    for (const int d : WallFaceOrder)
      if (walls & bit(d)) addWallFace(m, w, t, cell, c, d);
  }
}

}  // namespace nivra
