#pragma once
// The equation being assembled or solved and the residual record that the
// iteration check reads. The coefficient arrays themselves (Cap, Cae..Cab,
// Csource, the second-neighbour and nested-side lists) and the solution
// views Cf and Cf_old are model arrays; this is the scalar state around them.
//
// Equation numbers: 1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon,
// 7 suspended sediment of the current size, 8 and above water-quality
// component Equation - 8.
#include <array>

#include "model/relaxed.h"

namespace nivra {

// ---- equation numbers ----
inline constexpr int PressureCorrectionEquation = 4;
inline constexpr int SedimentEquation = 7;
inline constexpr int FirstQualityEquation = 8;  // component Equation - 8
inline constexpr int FlowEquations = 6;         // 1..6 carry a residual record

// ---- imposed values ----
// A value v is imposed on a cell by a huge centre coefficient H and the
// source H v, so that a point update returns v whatever the neighbours hold.
inline constexpr double ImposedCoefficient = 1e30;    // walls, outflow, sediment, water quality
inline constexpr double WaterLevelCoefficient = 1e20; // water-level terms of the pressure correction
// A cell whose centre coefficient is at least this holds an imposed value:
// the residual monitors and the block correction leave it out.
inline constexpr double FixedCellLimit = 1e15;

struct EquationState {
  int Equation = 0;                  // equation being assembled or solved
  double* CurrentOlderValues = nullptr;  // variable two time levels back (F 208 > 0), else null
  // ---- working under-relaxation factors (from K 3; a flush may change them for an outer iteration) ----
  double VelocityRelax = 0.8;        // U, V and W (K 3 entry 1)
  double VelocityRelaxInverse = 1.25;
  double PressureRelax = 0.2;        // pressure correction (entry 4)
  double KinEnergyRelax = 0.5;       // k (entry 5)
  double EpsilonRelax = 0.5;         // epsilon (entry 6)
  double Kappa = 0.4;                // von Karman constant, stored by every call of the wall laws

  // ---- residual record ----
  // Normalised residual per flow equation 1..6. The text page and the map
  // show them while the worker writes them: relaxed, one whole value each.
  std::array<Relaxed<double>, 7> MaxResidual{};
  std::array<double, 7> residuals() const {  // the six as plain values, for a line of text
    std::array<double, 7> r{};
    for (size_t e = 0; e < r.size(); ++e) r[e] = MaxResidual[e];
    return r;
  }
  std::array<double, 7> ResidualRef{};  // reference of each equation; below 1e-10 = not set
  double PressureFluxDefect = 0.0;      // subtracted from the continuity residual sum

  // ---- continuity statistics of the last pressure-correction step ----
  double ContinuityDefect = 0.0;     // sum of the cell defects (l/s)
  double DefMax = 0.0;               // largest absolute cell defect
  int DefectCell = 0;                // the cell that holds it
};

}  // namespace nivra
