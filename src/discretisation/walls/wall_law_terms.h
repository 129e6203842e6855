#pragma once
// What the wall-law files share: the constants of one call, the cell range
// as the arrays bound it, the wall faces of a cell, the quantities of a wall
// cell and the guarded friction. Internal to the discretisation.
//
// Units: coefficients are mass based (WaterDensity), y+ = u* y / nu with the
// kinematic viscosity of water (model/physics.h), u* = sqrt(Cmu^0.5 k) is
// the friction velocity of k, and U+ = U / u* the dimensionless velocity at
// the wall distance y.
#include <algorithm>
#include <cmath>

#include "discretisation/walls/walls.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

using Dir = MeshView::Direction;

// ---- the cell and surface range of one call ----
struct WallRange {
  int first = 1;       // first cell
  int last = 0;        // last cell, within the slots of every array the laws touch
  int cellEnd = 0;     // cells below this number have every cell array the laws touch
  int surfaceEnd = 0;  // surfaces below this number have every surface array the laws read
};
// The cells first..last, the last one lowered to what the arrays hold.
WallRange wallRange(const Model& m, int first, int last);

// ---- wall faces ----
// The order in which the wall faces of a cell are added.
inline constexpr int WallFaceOrder[6] = {MeshView::East, MeshView::West,  MeshView::South,
                                         MeshView::North, MeshView::Top, MeshView::Bottom};
// Bit d (direction code) set for every side of cell c whose surface is a wall.
inline unsigned wallFaces(const Model& m, const WallRange& r, int c) {
  unsigned bits = 0;
  for (int d = 1; d <= 6; ++d) {
    const int s = m.mesh.surf[d][c];
    if (s > 0 && s < r.surfaceEnd && m.Fflagflow[s] == -1) bits |= 1u << d;
  }
  return bits;
}
inline constexpr unsigned bit(int d) { return 1u << d; }
inline constexpr unsigned EastWest = (1u << Dir::East) | (1u << Dir::West);
inline constexpr unsigned SouthNorth = (1u << Dir::South) | (1u << Dir::North);
inline constexpr unsigned TopBed = (1u << Dir::Top) | (1u << Dir::Bottom);

// Cap and Csource of every cell of the range with a wall face become 0: the
// wall terms replace whatever the sources put there.
void clearWallCells(Model& m, const WallRange& r);
// The same for one wall cell: the walks that add wall terms clear each wall
// cell as they reach it, so its faces are looked at once.
inline void clearWallCell(Model& m, int c) { m.Cap[c] = 0.0, m.Csource[c] = 0.0; }

// ---- constants of one call of WallLaws ----
struct WallLawConstants {
  double Cmu = 0.09;     // 0.0845 with the RNG model
  double C75 = 0.0;      // Cmu^0.75
  double S = 0.0;        // 1000 sqrt(Cmu): u*(k) = sqrt(0.001 S k)
  double R = 0.0;        // 1000 Cmu^0.75: dissipation factor of the k laws
  double L0 = 0.0;       // ln(30 r) of the near-wall ratio r (near-wall mode 4)
  double kappa = VonKarman;  // von Karman constant
  double roughness = 0;  // roughness of side walls and the top (F 16), floored
};
// Fixes the constants of this call and stores the floored F 16 roughness and
// kappa back into the model (the same values from every thread).
WallLawConstants wallLawConstants(Model& m);

// ---- the quantities of a wall cell ----
struct WallCell {
  double k = 0.0;      // turbulent kinetic energy as it is
  double kc = 0.0;     // k raised to MinKinEnergy
  double Fstar = 0.0;  // rho u* of the clipped k: the friction per area is Fstar |u| / U+
  double U = 0.0, V = 0.0, W = 0.0;
  double q = 0.0;      // U^2 + V^2 + W^2
  double fs = 1.0;     // sediment factor 1 + 2.5 c of the cell
};
// Friction velocity of the kinetic energy x (a negative x reads as 0).
inline double frictionVelocity(double S, double x) { return std::sqrt(0.001 * S * std::max(x, 0.0)); }
// 1 + 2.5 c with c the total suspended-sediment concentration of cell c.
inline double sedimentFactor(const Model& m, int c) {
  return m.Cconc.null() || static_cast<size_t>(c) >= m.Cconc.cols() ? 1.0 : 1.0 + 2.5 * m.Cconc(0, c);
}
WallCell wallCell(const Model& m, double S, int c);

// ---- the guarded friction ----
// Wall shear stress per unit speed, rho u* / U+ (kg/(m2 s)), at wall
// distance y. A law that gives no positive finite U+ (a laminar branch with
// k = 0, a wall function without a law) falls back to the friction of
// laminar flow, mu / y: the limit of the laminar law rho u* / y+ for k -> 0.
inline double shearPerSpeed(double rhoUstar, double uPlus, double y) {
  return uPlus > 0.0 && std::isfinite(uPlus) ? rhoUstar / uPlus : 0.001 / y;
}
// A U+ the k laws can use: the law's value, or 0 where it gives none (then
// the dissipation term vanishes and the production is the laminar one).
inline double usableUplus(double uPlus) { return uPlus > 0.0 && std::isfinite(uPlus) ? uPlus : 0.0; }

// The rough law of the wall, U+ = ln(30 y / ks) / kappa at the wall
// distance y over the roughness ks; the second form held at least at
// `least` (F 139). The one form of the rough law on the velocity of every
// path (wall-law modes 0, 11 and 19, the shallow columns, the coupled
// solver's walls).
inline double roughLogLaw(double y, double ks, double kappa) { return std::log(RoughLawFactor * y / ks) / kappa; }
inline double roughLogLaw(double y, double ks, double kappa, double least) {
  return std::max(roughLogLaw(y, ks, kappa), least);
}

// The transitional roughness law (Cebeci and Bradshaw) at y+ for the
// roughness Reynolds number ks+: the smooth law ln(9 y+)/kappa below
// ks+ = 2.25, the rough law ln(30 y/ks)/kappa above 90 (yOverKs = y/ks),
// the roughness function between.
inline double transitionalLaw(double yPlus, double ksPlus, double yOverKs, double invKappa) {
  if (ksPlus < 2.25) return invKappa * std::log(SmoothLawFactor * yPlus);
  if (ksPlus > 90.0) return invKappa * std::log(RoughLawFactor * yOverKs);
  const double lnKs = std::log(ksPlus);
  return invKappa * std::log(yPlus) + 5.5 + std::sin(0.4258 * (lnKs - 0.811)) * (3.0 - invKappa * lnKs);
}

// U+ of the transitional law as wall-law modes 8 and 9 use it: evaluated at
// y+ = 11.7 or above and scaled down by y+/11.7 below that; u*c is the
// friction velocity of the clipped k, ks the roughness, kappaE the kappa of
// the wall. The caller applies its floor 0.025.
inline double transitionalUplus(double yPlus, double ustarc, double ks, double kappaE) {
  const double yp = std::max(yPlus, TransitionalYPlus);
  double uPlus =
      transitionalLaw(yp, InverseWaterViscosity * ks * ustarc, yp * WaterViscosity / ustarc / ks, 1.0 / kappaE);
  if (yPlus < TransitionalYPlus) uPlus = uPlus * yPlus / TransitionalYPlus;
  return uPlus;
}
// Mode 9 at the bed: flow through the bed (u.n / u*c, taken between -0.1
// and 0.4) raises or lowers U+.
inline double throughBedCorrection(double uPlus, double un, double ustarc) {
  const double w = ustarc > 0.0 ? std::clamp(un / ustarc, -0.1, 0.4) : un > 0.0 ? 0.4 : un < 0.0 ? -0.1 : 0.0;
  return uPlus + 0.25 * w * uPlus * uPlus;
}

// The wall distance of cell c towards its side d: the half size in i for
// east and west, in j for south and north, the half height for top and bed.
inline double wallDistance(const Model& m, int c, int d) {
  return d == Dir::East || d == Dir::West ? m.Cidist[c] : d == Dir::South || d == Dir::North ? m.Cjdist[c] : m.Ckdist[c];
}

// The wall distance of cell c towards side d, capped at MaxWallDistance unless
// `uncapped`, and its y+ = u* y / nu with u* of the unclipped k.
struct WallPoint {
  double y = 0.0;
  double yPlus = 0.0;
};
inline WallPoint wallPoint(const Model& m, double S, const WallCell& cell, int c, int d, bool uncapped = false) {
  WallPoint p;
  p.y = uncapped ? wallDistance(m, c, d) : std::min(wallDistance(m, c, d), MaxWallDistance);
  p.yPlus = InverseWaterViscosity * p.y * frictionVelocity(S, cell.k);
  return p;
}

// The bed roughness of cell c: Croughness, or the smallest roughness of the
// laws (1e-6 m) where it holds no positive value.
inline double bedRoughness(const Model& m, int c) {
  const double ks = m.Croughness[c];
  return ks > 0.0 && std::isfinite(ks) ? ks : 1e-6;
}

// ---- along-wall pressure gradient of a side-wall group ----
struct AlongWall {
  bool present = false;  // both along-wall neighbours exist
  double dP = 0.0;       // |P(a) - P(b)| / (4 d): the pressure gradient along the wall
  double diff = 0.0;     // P(a) - P(b)
  int a = 0, b = 0;      // the two neighbours
  double d = 0.0;        // the cell's size between them (half size)
};
// For the east/west group (side East or West) the neighbours are north and
// south, for the south/north group east and west.
AlongWall alongWall(const Model& m, int c, int side);
// Blend of kappa by the pressure-gradient parameter p+.
inline double kappaBlend(double pPlus) { return (0.6 * pPlus + 0.4) / (pPlus + 1.0); }

// u.n of the cell's velocity on the unit normal (nx, ny, nz) of a wall;
// `horizontal` leaves the vertical part out (side walls).
inline double wallNormalVelocity(const WallCell& cell, double nx, double ny, double nz, bool horizontal) {
  return cell.U * nx + cell.V * ny + (horizontal ? 0.0 : cell.W * nz);
}

// The k terms of one wall at distance y whose law gives U+ and the wall
// shear per unit speed tau (rho u* / U+): the dissipation of the log layer
// rho Cmu^0.75 k^1.5 U+ / y, linearised in k (the centre coefficient), and
// the production tau_w |u| / y (the source), both over the cell volume.
struct KWallTerms {
  double centre = 0.0;
  double source = 0.0;
};
inline KWallTerms kWallTerms(double vol, const WallLawConstants& w, const WallCell& cell, double uPlus, double tau,
                             double y) {
  return {vol * std::sqrt(cell.kc) * w.R * usableUplus(uPlus) / y, vol * cell.q * tau / y};
}

// Adds the friction coefficient a (kg/s) of wall surface f to cell c:
// Cap += a, Csource += a (u.n) n_eq with n the unit normal of f and n_eq its
// component of the equation (x, y, z for U, V, W). Together the friction
// -a (u_i - (u.n) n_i): the velocity along the wall is retarded, its
// wall-normal part left alone. `horizontal` leaves the vertical parts of u.n
// and n_eq out (side walls of the wall-law modes: W there is damped by the
// implicit part alone).
void addWallFriction(Model& m, int c, int f, const WallCell& cell, double a, bool horizontal);

// ---- the mode branches (one call covers the range and clears its wall cells first) ----
void velocityWallTerms(Model& m, const WallLawConstants& w, const WallRange& r);  // equations 1 to 3
void kWallTerms(Model& m, const WallLawConstants& w, const WallRange& r);         // equation 5
void epsilonWallTerms(Model& m, const WallLawConstants& w, const WallRange& r);   // equation 6

}  // namespace nivra
