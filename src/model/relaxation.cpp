/*
 * Reads the K 3 factors through one floor test and stores them in m.eq, inverse included, for the
 * solvers.
 */
#include "model/relaxation.h"

#include "model/model.h"

namespace nivra {

double relaxationOfK3(const ControlVars& c, int equation) {
  const double lowest = equation >= 5 ? LowestTurbulenceRelax : LowestFlowRelax;
  const double v = c.RelaxCoeff[equation];
  // A NaN fails both comparisons and gives the floor too; for equation 1, 0.8 stays 0.8 but 2.0
  // gives 0.001.
  return v > lowest && v < RelaxBelow ? v : lowest;
}

double pressureRelaxOfK3(const ControlVars& c) { return relaxationOfK3(c, PressureCorrectionEquation); }

void setWorkingRelaxation(Model& m, RelaxedEquations which) {
  EquationState& e = m.eq;
  e.VelocityRelax = relaxationOfK3(m.ctl, 1);
  e.VelocityRelaxInverse = 1.0 / e.VelocityRelax;
  e.PressureRelax = pressureRelaxOfK3(m.ctl);
  if (which == RelaxedEquations::FlowOnly) return;
  e.KinEnergyRelax = relaxationOfK3(m.ctl, 5);
  e.EpsilonRelax = relaxationOfK3(m.ctl, 6);
}

}  // namespace nivra
