#pragma once
// The walls, the bed and the water surface where it is a wall: the laws of
// the wall that give the velocities their friction, k the production of the
// wall shear and epsilon its imposed value.

namespace nivra {

// ---- constants of the laws of the wall ----
// The rough law U+ = ln(30 y / ks) / kappa, the smooth law
// U+ = ln(9 y+) / kappa and the laminar law U+ = y+ below y+ = 11.63, where
// the smooth law meets it.
inline constexpr double VonKarman = 0.4;           // kappa
inline constexpr double InverseKappa = 2.5;        // 1 / kappa, the factor of the log laws
inline constexpr double RoughLawFactor = 30.0;     // of y / ks in the rough law (ks = 30 z0)
inline constexpr double SmoothLawFactor = 9.0;     // E of y+ in the smooth law
inline constexpr double LaminarYPlus = 11.63;      // y+ below which the laminar law holds
inline constexpr double TransitionalYPlus = 11.7;  // least y+ of the transitional law, scaled below it
inline constexpr double MaxWallDistance = 1000.0;  // m: the wall distance of the laws is capped at it

struct Model;
template <class T>
class Array;

// ---- wall laws (wall_laws.cpp, wall_friction.cpp, wall_turbulence.cpp, wall_functions.cpp) ----
// The effect of walls, bed and (where it is a wall) the water surface on
// the equation in hand (m.eq.Equation), for cells firstCell..lastCell; the
// caller has zeroed or filled Cap and Csource. Surfaces with Fflagflow = -1
// are walls. U, V, W get the wall friction of a law of the wall, k the
// production of the wall shear and the dissipation of the log layer, epsilon
// an imposed equilibrium value; F 15 chooses the law (0 rough, 5 smooth,
// 8 and 9 transitional, 11 rough with k imposed, 19 smooth sides and rough
// bed; any other value only clears the wall cells). A negative F 16 is
// replaced by the roughness of the Strickler coefficient, then floored at
// 1e-6 m and stored back; kappa (0.4) is stored in m.eq.Kappa. F 305 = 1
// hands everything to faceWallLaws. F 92 = 1 adds the shallow-column step,
// which writes every cell of a column whose bed cell is in the range: a
// parallel caller gives each piece whole columns.
void WallLaws(Model& m, int firstCell, int lastCell);
// The per-face wall functions (F 305 = 1): wall cells cleared, then
// wallShearFace per wall face (U, V, W), wallKTerms (k) or fixWallEpsilon
// (epsilon) per wall direction (east/west, south/north, top/bed once each).
void faceWallLaws(Model& m, int firstCell, int lastCell);
// Friction of the wall surface on side `side` (direction code) of cell c on
// the velocity in hand, with wall distances d (Cidist, Cjdist or Ckdist).
void wallShearFace(Model& m, int c, int side, const Array<double>& d);
// Wall production and dissipation of k of cell c for one wall direction.
void wallKTerms(Model& m, int c, const Array<double>& d);
// Imposed epsilon of cell c for one wall direction (none for turbulence
// models 14 and 15).
void fixWallEpsilon(Model& m, int c, const Array<double>& d);
// The dimensionless wall velocity U+ at y+ with r = y / ks of the law of
// F 15: 0 rough, 5 smooth, 8 transitional; 0 for any other mode (the
// callers then use the friction of laminar flow, mu / y).
double WallFunctionValue(const Model& m, double yPlus, double r);

}  // namespace nivra
