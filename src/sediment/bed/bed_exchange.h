#pragma once
// The exchange of sediment between the bed and the bottom cell of a water
// column, as every step that books it writes it. The concentration
// equations count mass in water-density units: a concentration C is a solid
// volume per water volume, and a flux is rho x (solid volume per second) in
// kg/s, so 0.001 x a flux is the solid volume per second (m3/s).
//
// Suspended sediment of a size settles at its fall velocity w through the
// bed face of area A; the same coefficient w rho A times the equilibrium
// concentration at the bed is the pick-up flux that keeps the bed in
// balance. What the bed itself can give in a step is its material within
// reach (a mass in water-density units, its solid fraction counted) over
// the time step.
#include "model/physics.h"

namespace nivra {

// Settling mass flux per unit concentration through a horizontal face of
// area A (m2) at fall velocity w (m/s): w rho A (kg/s).
inline double settlingCoefficient(double w, double A) { return w * WaterDensity * A; }
// Deposition flux onto the bed (kg/s): the settling coefficient K of the
// bed face times the concentration C of the bottom cell.
inline double depositionFlux(double K, double C) { return C * K; }
// Pick-up flux from the bed (kg/s): the settling coefficient K of the bed
// face times the concentration Cbed the bed holds the water at.
inline double pickupFlux(double K, double Cbed) { return K * Cbed; }
// Flux of the bed material M (kg, water-density units) a column can give
// in one time step of dt seconds: M / dt.
inline double bedSupplyFlux(double M, double dt) { return M / dt; }
// Solid volume per second (m3/s) of a flux F in water-density units (kg/s).
inline double solidVolumeRate(double F) { return LitresToCubicMetres * F; }

}  // namespace nivra
