#pragma once
// The steps of one inner iteration that the drivers run: the velocity
// equations, the pressure correction, k and epsilon, the water-quality
// components, the pseudo-velocity pass and the second correction, and the
// equations of the fast coupled and the two-dimensional drivers.

namespace nivra {

struct Model;
template <class T>
class Array;

// ---- what a step sees of the driver and what it returns ----
// Results of the steps the driver calls.
inline constexpr int StepDone = 0;     // go on
inline constexpr int StepEndsRun = 1;  // the run ends here as planned (iteration check, F 36 = 6 surface)
// A negative result, or a "not available in this build" report on the way,
// is a step that could not be done: the run stops with a failure.

// What the steps of one inner iteration see of the driver.
struct InnerIteration {
  int number = 0;             // m = 1..InnerIterations
  double ResMaxPrev = 0.0;    // largest residual of the latest finished inner iteration
  double* Cf = nullptr;       // the solve aliases as the driver found them: the
  double* Cf_old = nullptr;   //   pressure correction solves into this Cf
};

// ---- steps of one inner iteration of WaterSolve ----
int waterSolveVelocities(Model& m, const InnerIteration& inner);        // U, V, W
int waterSolvePressure(Model& m, const InnerIteration& inner);          // pressure correction
int waterSolveTurbulence(Model& m, const InnerIteration& inner);        // k and epsilon
int waterSolveComponents(Model& m, const InnerIteration& inner);        // water-quality components
int pseudoVelocityPressurePass(Model& m, const InnerIteration& inner);  // F 171 = 2, 4, 5
int velocitiesFromPseudoVelocities(Model& m, const InnerIteration& inner);  // F 171 = 5
int keepVelocitiesBeforeCorrection(Model& m, const InnerIteration& inner);  // F 171 = 3
int secondPressureCorrection(Model& m, const InnerIteration& inner);    // F 171 = 3

// ---- the pressure-correction step of the drivers built from steps ----
// (simple_pressure.cpp) One inner iteration's pressure correction over the
// computation range, with Cf pointed at the correction by the caller:
// fluxes, the continuity equation assembled, measured (MaxResidual[4]) and
// solved, pause point 3, the corrections of pressure, velocities and
// fluxes, pause point 4, and ContinuityDefect, DefMax and DefectCell.
// `innerIteration` counts from 1. 0, or the first negative result of a
// step this build lacks (the steps after it still run).
int SimplePressure(Model& m, int innerIteration);

// ---- the k-epsilon step of the drivers built from steps ----
// (turbulence_step.cpp) One transport equation of the k-epsilon model over
// the computation range: 5 for k (Ckinen), 6 for epsilon (Cepsilon). Eddy
// viscosity, production and dissipation, wall laws, face coefficients,
// boundary conditions, vegetation, nested blocks, the wall damping of F 96,
// wind and the time derivative, under-relaxed with its K 3 factor,
// measured (MaxResidual[equation]) and solved; k is kept at least
// MinKinEnergy, epsilon is left as solved. 0, or the first negative
// result of a step this build lacks (the steps after it still run); any
// other equation is refused with a line in the log and -1.
int SimpleTurbulence(Model& m, int equation);

// ---- the equations of the fast coupled driver (fast_coupled_step.cpp) ----
// U, V, W, k and epsilon of the computation range assembled into the
// five-row tables (on the neighbour coefficients of the U equation, with
// the coupled sources, wall conditions, inflow, storage and relaxation),
// measured by ResidualsFast, solved by the coupled point iteration and
// copied back; k and epsilon kept above their floors; CinvAp holds the
// U row's inverse centre coefficient. 0; -1 (with a line in the log) when
// the tables do not hold the grid.
int coupledFlowEquations(Model& m);
// The pressure correction of the fast driver in inner iteration `inner`,
// solved into the array behind Cf: continuity equation, residual, the
// acceleration of K 5, the solve, pause points 3 and 4 around the
// corrections, then ContinuityDefect, DefMax and DefectCell. 0, or the
// first negative result of a step.
int fastPressureCorrection(Model& m, int inner);
// Fluxes of the faces of FirstSurface..LastSurface between two cells of
// which only one has a cell behind it (next to a boundary on one side), from
// Cxvel, Cyvel, Czvel quadratic through the three cell centres; the other
// faces keep their flux. (The pseudo-velocity pass no longer uses them: it
// forms the Rhie-Chow fluxes the rest of the iteration conserves.)
void boundaryFaceFluxes(Model& m);
// The pseudo-velocity array of component 1 (U), 2 (V) or 3 (W).
Array<double>& pseudoVelocity(Model& m, int component);
// The water (kg/s) that enters cell c through its six faces and does not
// leave it: the west, south and bottom fluxes less the east, north and top ones.
double netFaceInflow(const Model& m, int c);
// The acceleration of the pressure-correction solve by K 5 (MultigridEq[4]):
// the block correction of 1, 2 and 3, and, when `multigridAllowed`, the
// multigrid of 10, 11 and 12 (11 and 12 outside their iteration leave out
// every acceleration).
int accelerateCorrection(Model& m, int inner, bool multigridAllowed);
// F 104: a cell of first..last with at most one lateral neighbour and none
// above or below is held by a term proportional to its volume.
void isolatedCellTerms(Model& m, int first, int last);
// F 66: the velocities of a nested cell blended with those of its partner
// in the parent grid, cell after cell over the whole grid.
void blendNestedPartners(Model& m);
// ContinuityDefect (the sum of Csource over the range), DefMax and
// DefectCell (the first cell of the largest |Csource|; cell 1 and 0.0 when
// none is above 0).
void continuityStatistics(Model& m);

// ---- the equations of the two-dimensional drivers (depth_averaged_velocity.cpp, hydrostatic_vertical_flux.cpp) ----
// U and then V over the computation range, with Equation 1 and the face
// coefficients set by the caller: `mode` 2 on the depth-averaged layer (the
// last block), each layer cell taking the terms of its three-dimensional
// column besides its own; 3 in the cells of the three-dimensional blocks.
// Leaves CinvAp of U, MaxResidual 1 and 2 and Equation 2. A centre
// coefficient of U below 1e-30 (or no number) solves nothing: the cell goes
// to the log, the message line says so, ErrorBreak is set. 0, or the first
// negative result of a service; -1 without velocity arrays.
int SolveVelocities2D(Model& m, int mode);
// (hydrostatic_vertical_flux.cpp) Csource of every cell of FirstCell..
// LastCell := the water its four side faces bring in (Fflux, kg/s) less
// what they take out.
void lateralDefects(Model& m);
// The vertical face fluxes and W of every column of two or more cells of
// FirstCell..LastCell from those gains, by `variant` (F 69 value 4): 0 from
// the surface down, every bottom face carrying the gains of the cells above
// it, W the mean of a cell's two vertical fluxes; 1 the same from the bed
// up; 2 W of each cell from its own gain and the faces between cells from
// the mean W; 3 as 2, under-relaxed (0.8 of the old values kept); 4 as 0
// after the column's net gain is taken off its cells in proportion to their
// heights. Any other variant changes nothing.
void verticalFluxFromLateralDefects(Model& m, int variant);

}  // namespace nivra
