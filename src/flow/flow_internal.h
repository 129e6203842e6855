#pragma once
// Shared by the files of the water flow, not by other subsystems: the rule
// of periodic work and the water flow's own steps that WaterSolve's table
// names (those this build does not have yet report "not available").
#include <cmath>

#include "flow/flow.h"

namespace nivra {

// ---- periodic work ----
// Whether iteration n is a multiple of k: the floating-point remainder lies
// below 0.001 in absolute value. A zero k never gives a multiple.
inline bool isMultiple(double n, double k) { return k != 0.0 && std::fabs(std::fmod(n, k)) < 0.001; }

// ---- steps of one inner iteration of WaterSolve ----
int waterSolveVelocities(Model& m, const InnerIteration& inner);        // U, V, W
int waterSolvePressure(Model& m, const InnerIteration& inner);          // pressure correction
int waterSolveTurbulence(Model& m, const InnerIteration& inner);        // k and epsilon
int waterSolveComponents(Model& m, const InnerIteration& inner);        // water-quality components
int pseudoVelocityPressurePass(Model& m, const InnerIteration& inner);  // F 171 = 2, 4, 5
int velocitiesFromPseudoVelocities(Model& m, const InnerIteration& inner);  // F 171 = 5
int keepVelocitiesBeforeCorrection(Model& m, const InnerIteration& inner);  // F 171 = 3
int secondPressureCorrection(Model& m, const InnerIteration& inner);    // F 171 = 3

// ---- iteration check, diagnostics, boundaries and free surface ----
// 1 when the driver must stop (converged, diverged, continuity error, debug stop).
int CheckWaterIteration(Model& m, int innerIteration);
// After a divergence: the diagnosis of the cell with the largest continuity
// defect in the log, the debug files when F 257 asks for them, and the
// two-dimensional ParaView result (F 48 becomes 91 for the rest of the process).
void ReportDivergence(Model& m);
int BugtrapTrekant(Model& m, int innerIteration);
int capColumnPressure(Model& m);
int surfaceComputation(Model& m);
int surface_tfs(Model& m, int block);
int updateSurfaceOption50(Model& m);
// Pressure diagnostics of F 183 (1..99).
int DebugPressureCorrection(Model& m);
// Velocities outside a sliding block set to zero or scaled (F 289 value 4).
int zeroVelocitiesOutsideSlide(Model& m);

}  // namespace nivra
