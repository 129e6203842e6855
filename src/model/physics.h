#pragma once
// The physical constants of water that every subsystem shares, the units of
// the discharges and the tiny number that keeps a division finite.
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
inline constexpr double Gravity = 9.81;               // g (m/s2)
inline constexpr double WaterWeight = 9810.0;         // rho g (N/m3): pressure of a water column per metre (Pa/m)
inline constexpr double HalfWaterWeight = 4905.0;     // rho g / 2 (N/m3): a half cell's weight, or a mean of two
inline constexpr double HeadPerPascal = 0.000101937;  // 1 / (rho g) rounded (m/Pa): pressure to water column
inline constexpr double WaterViscosity = 1e-6;        // nu, kinematic viscosity (m2/s)
inline constexpr double InverseWaterViscosity = 1e6;  // 1 / nu (s/m2): y+ = u* y / nu is formed as 1e6 u* y

// ---- shear from the turbulence ----
// The shear stress (Pa) on a bed or a wall from the turbulent kinetic energy
// k (m2/s2) of the cell next to it: rho sqrt(c_mu) k with c_mu = 0.09, that
// is 300 k. The bed shear of a column is that of k in its bottom cell; the
// bed concentration, the bed adjustments, the exports, the water-quality
// erosion and the surface levels all take it so.
inline constexpr double ShearPerKineticEnergy = 300.0;  // Pa per m2/s2
inline constexpr double bedShear(double k) { return ShearPerKineticEnergy * k; }

// ---- units ----
inline constexpr double CubicMetresToLitres = 1000.0;  // a discharge in m3/s to l/s
inline constexpr double LitresToCubicMetres = 0.001;   // a discharge or mass flux in l/s to m3/s

// ---- numbers ----
// Tiny beside every quantity of the model: added to a denominator that may
// be 0 it keeps the division finite, and a magnitude at or below it counts
// as zero.
inline constexpr double Tiny = 1e-20;

}  // namespace nivra
