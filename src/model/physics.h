#pragma once
// The physical constants of water (and of the soil of a slide) that every
// subsystem shares, pi and the angle units, the units of the discharges and
// the tiny number that keeps a division finite.
//
// The equations are mass based: a coefficient carries the water density, a
// flux is in kg/s (for water the same number as l/s, the unit of every
// discharge) and a pressure is in Pa, so a water column of height h presses
// WaterWeight h on its bed. Each value is written as the program has always
// written it (9810, not 1000 x 9.81), and a formula keeps its own order of
// operations with the name in place of the number.

namespace nivra {

// ---- water ----
inline constexpr double WaterDensity = 1000.0;        // rho (kg/m3)
inline constexpr double InverseWaterDensity = 0.001;  // 1 / rho (m3/kg): tau / rho is formed as 0.001 tau
inline constexpr double TwiceWaterDensity = 2000.0;   // 2 rho (kg/m3): rho times a cell height of 2 Ckdist
inline constexpr double Gravity = 9.81;               // g (m/s2)
inline constexpr double TwiceGravity = 19.62;         // 2 g (m/s2)
// 2.5 g (m/s2) as written, 24.525: 2.5 x 9.81 in doubles lies one bit
// below it, and the stored sediment results were computed with this value.
inline constexpr double FiveHalvesGravity = 24.525;
inline constexpr double WaterWeight = 9810.0;         // rho g (N/m3): pressure of a water column per metre (Pa/m)
inline constexpr double HalfWaterWeight = 4905.0;     // rho g / 2 (N/m3): a half cell's weight, or a mean of two
inline constexpr double HeadPerPascal = 0.000101937;  // 1 / (rho g) rounded (m/Pa): pressure to water column
inline constexpr double WaterViscosity = 1e-6;        // nu, kinematic viscosity (m2/s)
inline constexpr double InverseWaterViscosity = 1e6;  // 1 / nu (s/m2): y+ = u* y / nu is formed as 1e6 u* y
// g / nu^2 (1/(m s2)) as written, 9.81e12, for the particle parameter
// D* = d (delta g / nu^2)^(1/3); formed from Gravity and the viscosity its
// last bit may differ, and the stored sediment results were computed with it.
inline constexpr double GravityPerViscositySquared = 9.81e12;

// ---- soil of a slide ----
inline constexpr double DrySoilWeight = 13600.0;  // weight of the dry soil (N/m3)

// ---- shear from the turbulence ----
// The shear stress (Pa) on a bed or a wall from the turbulent kinetic energy
// k (m2/s2) of the cell next to it: rho sqrt(c_mu) k with c_mu = 0.09, that
// is 300 k. The bed shear of a column is that of k in its bottom cell; the
// bed concentration, the bed adjustments, the exports, the water-quality
// erosion and the surface levels all take it so.
inline constexpr double ShearPerKineticEnergy = 300.0;  // Pa per m2/s2
inline constexpr double bedShear(double k) { return ShearPerKineticEnergy * k; }

// ---- pi and the angle units ----
// pi in the four roundings that the formulas were built on. An angle's last
// digits reach the written results (bed levels, grid points, shown angles),
// so each place keeps the rounding its stored results were computed with;
// std::numbers::pi serves where nothing stored depends on it.
inline constexpr double PiTenDigits = 3.141592654;            // grid editor: arcs of a sector
inline constexpr double PiFourteenDigits = 3.1415926535897;   // F 5 angle, turn of a nested block
inline constexpr double PiFiveDigits = 3.1415;                // angles shown in degrees and read from "bedangle"
inline constexpr double HalfPiNineDecimals = 1.570796326;     // pi / 2 cut after nine decimals: slide, bed slope
inline constexpr double DegreesPerRadian = 180.0 / PiFiveDigits;  // 57.2975, as angles are shown and written
inline constexpr double RadiansPerDegree = PiFiveDigits / 180.0;  // as "bedangle" is read

// ---- units ----
inline constexpr double CubicMetresToLitres = 1000.0;  // a discharge in m3/s to l/s
inline constexpr double LitresToCubicMetres = 0.001;   // a discharge or mass flux in l/s to m3/s

// ---- numbers ----
// Tiny beside every quantity of the model: added to a denominator that may
// be 0 it keeps the division finite, and a magnitude at or below it counts
// as zero.
inline constexpr double Tiny = 1e-20;

}  // namespace nivra
