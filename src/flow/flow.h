#pragma once
// Water-flow computation: the drivers, boundary conditions and free surface.
#include <array>
#include <functional>

namespace nivra {

struct Model;

// ---- run set-up shared by every water-flow driver ----
// The cells and surfaces the flow equations are solved on (FirstCell..
// LastCell, FirstSurface..LastSurface): the whole grid, the grid without an
// extra last block, or the span of the blocks that G 25 selects. 0.
int ComputeRange(Model& m);
// Prepares a run: discharge-group areas, k and epsilon of the inflow, the
// residual references of the six flow equations, the working relaxation
// factors; without a flow field the initial field; then the water-quality
// profiles and the roughness of the cells. 0.
int InitFlow(Model& m);

// ---- the default three-dimensional driver ----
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

using FlowStep = std::function<int(Model&)>;
using InnerStep = std::function<int(Model&, const InnerIteration&)>;
using BlockStep = std::function<int(Model&, int block)>;

// Every step and service WaterSolve calls, in the order of the run. The
// table is a seam: tests put recording doubles in, the later pieces of the
// water flow their steps.
struct WaterSolveSteps {
  // ---- grid, initial field and boundaries ----
  FlowStep metric;
  FlowStep rebuildColumnTables;
  FlowStep InitFlow;
  FlowStep ComputeRange;
  FlowStep RhieChowFluxes;          // over FirstSurface..LastSurface
  FlowStep SetupMultigrid;          // F 168 coarse levels
  FlowStep setBoundaryConditions;
  std::array<BlockStep, 4> updateSlideState;  // by F 289 value 1 (0..3)
  FlowStep checkCellNeighbours;     // F 1 A
  FlowStep ModifyGrid;              // F 395
  // ---- the equations of one inner iteration ----
  InnerStep pseudoVelocityPass;     // F 171 = 2, 4, 5: pressure from pseudo-velocities
  InnerStep pseudoVelocityUpdate;   // F 171 = 5: velocities from them and the new pressure
  InnerStep velocityEquations;      // U, V, W
  InnerStep keepVelocitiesBeforeCorrection;  // F 171 = 3
  InnerStep pressureCorrection;     // StepEndsRun: the F 36 = 6 surface update ended the run
  InnerStep secondPressureCorrection;        // F 171 = 3
  InnerStep turbulenceEquations;    // k and epsilon
  InnerStep componentEquations;     // water-quality components
  InnerStep BugtrapTrekant;         // triangular-cell dump (F 235 with F 1 D)
  InnerStep CheckWaterIteration;    // StepEndsRun: converged, diverged or stopped
  // ---- free surface ----
  FlowStep surfaceComputation;
  BlockStep surface_tfs;
  FlowStep updateSurfaceOption50;
  FlowStep capColumnPressure;
  // ---- services of the subsystems above the water flow ----
  FlowStep writeTimeo;
  FlowStep writeResultFiles;
  FlowStep writeCompres;            // its result is not looked at
  FlowStep computeGroundwater;
  FlowStep computeSlideLocation;
  FlowStep limitTimeStepForBlock;
};

// The steps of this build: the water flow's own, those of the subsystems
// below it, and the services of the subsystems above it through the
// model's service table (m.services). Those this build lacks report "not
// available in this build".
WaterSolveSteps waterSolveSteps();

// The default driver: SIMPLE outer and inner iterations on the computation
// range. 0 after an ordinary end or a planned stop (ErrorBreak tells a
// stopped run); a step that could not be done stops the run with its
// negative result, ErrorBreak set and a short text in the message line.
int WaterSolve(Model& m, const WaterSolveSteps& steps);

// ---- the fast coupled driver (fast_coupled_driver.cpp, F 170) ----
// The flow of WaterSolve with U, V, W, k and epsilon assembled on one set
// of neighbour coefficients and solved together by the coupled point
// iteration (which needs F 170 = 1 on one thread: the control reader
// refuses other settings), then the pressure correction and the
// water-quality components, with the steps of `steps` where it shares
// them. Its own stops: converged (a steady run below 0.001, results
// written), diverged (above F 301, or a residual that is not a number) and
// the continuity error (fixed surface), the last two with ErrorBreak set
// (a divergence also sets FlowDiverged); each with its line in "boogie"
// and its text in the message line. 0 after
// an ordinary end or a stop; a step that could not be done stops the run
// as in WaterSolve.
int WaterSolveFast(Model& m, const WaterSolveSteps& steps);

// ---- the driver built from the separate step routines (step_routine_driver.cpp) ----
// MbFlowNew (F 328 = 1): WaterSolve's outer and inner iterations, each inner
// iteration made of the momentum step, the pressure correction, k and
// epsilon, and the iteration check; none of WaterSolve's variant paths. Its
// own running sums of the average line; status " ZE-Vuve new %d     ".
// At the ordinary end the working factors of pressure and velocity are
// reset, F 113 and (with F 219) the flush changes of F 159 and F 168
// undone, WaterFlowActive cleared. Results as WaterSolve's.
int MbFlowNew(Model& m, const WaterSolveSteps& steps);
// WaterSolve's table with the step routines in place of its equations:
// SimpleVelocities, SimplePressure, SimpleTurbulence for k then epsilon.
WaterSolveSteps mbFlowNewSteps();

// ---- the grid-level driver (grid_level_driver.cpp) ----
// F 152: the levels (the last F 152 blocks; built first when the last block
// is no level), the flow field carried down to them once when there is
// one, then cycles (20 in a sediment step, else K 1 value 1) that solve
// every level from the coarsest to the finest with WaterSolve (range,
// SelectedBlock and GridLevel set to the level) and add each level's
// change to the next finer one (k and epsilon kept above F 138 and 1e-15).
// 0 after the last cycle. A level that diverges (ErrorBreak) stops the
// cycles, levels the arrays had no room for stop the run before them: the
// log and the message line say which, ErrorBreak is set, -1. A failed
// solve stops with its negative result.
int WaterSolveGridLevels(Model& m);
// The same with `solveLevel` in place of WaterSolve.
int WaterSolveGridLevels(Model& m, const FlowStep& solveLevel);

// ---- the check at the end of every inner iteration ----
// (iteration_check.cpp) Serves a pending export of the user interface,
// finds the largest residual (ResMax), writes the residual lines, and
// decides: 1 when the driver must stop (converged, diverged, continuity
// error, debug stop; ErrorBreak tells a failure, FlowDiverged a
// divergence), 0 to go on (perhaps after a flush of the field). A residual
// that is not finite is a divergence. A
// log that cannot be opened ends the run with -3.
int CheckWaterIteration(Model& m, int innerIteration);
// (divergence_report.cpp) After a divergence: the diagnosis of the cell
// with the largest continuity defect in the log, the debug files when
// F 257 asks for them, and the two-dimensional ParaView result (F 48
// becomes 91 for the rest of the process).
void ReportDivergence(Model& m);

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

// ---- the explicit depth-averaged shallow-water solver (run letter L) ----
// (shallow_water_solver.cpp) iterGlobalMax explicit time steps of TimeStep
// seconds on the depth-averaged block (the last block, skip 1): inflow of
// 0.22 m x 0.3 m/s per width through the west boundary, free outflow east, flow
// along x, Manning-Strickler friction; the block's top points follow the
// depth and the geometry is made anew every step ("Iter %d" in the log).
// Starts from the uniform state of the block's first cell every call. 0
// after the steps; 1 with its message in the log when F 311 is not in use
// or the grid holds no depth-averaged block.
int SolveShallowWater2D(Model& m);
// The least depth (m) the solver lets a cell or a face have.
inline constexpr double ShallowMinDepth = 1e-3;

// ---- the other drivers and services (not in this build yet) ----
int MbFlow2DHystat(Model& m);
int MbFlow2D(Model& m);

// ---- discharge groups and the boundary conditions of the transport equations ----
// (discharge_groups.cpp, boundary_conditions.cpp)
// Finds the boundary surfaces of every group 1..9 that has a discharge and
// a polyline anew (the others keep their lists), marks the cells behind
// them in Cgroup (+k inflow, -k outflow, every other cell 0) and clears
// BoundaryInterpolationNeeded. The groups are searched in parallel with
// F 206 > 0 and F 269 value 1 other than 1. 0; a group whose list would
// pass its capacity ends the run with -1 (nothing of it stored), a log that
// cannot be opened with -3.
int InterpolateBoundary(Model& m);
// The search of group k (1..9): for each polyline point the nearest
// midpoint of a block's boundary edge within a tenth of the size of the
// last block's last cell; the side faces of that column's cells whose
// level (MaxK at the top, one less per cell down) lies in levelFrom..
// levelTo are appended to the list, top cell first. Then the group's area
// (also when it has no polyline, from the list it holds) and, without
// surfaces, the zero-area warning. 0; -1 for a group number outside
// 1..9; fatal ends as InterpolateBoundary.
int FindGroupSurfaces(Model& m, int k);
// Imposes the inflow and marks the outflow of the discharge groups in the
// equation in hand (m.eq.Equation: 1 U, 2 V, 3 W, 5 k, 6 epsilon; any other
// gets the mass flux in Cap only): the discharge of every group in force
// now (stored, or from the "timei" series; outflow groups balanced by
// F 287), the inflow of the cyclic profile (F 174), the "inflow" file,
// the uniform or logarithmic profile (F 202) or the coarse grid level,
// and the W bottom source (F 367). Adds to Cap and Csource, rebuilds
// Cgroup. 0; a trace that cannot be logged ends the run with -3. The
// momentum sources below the water flow reach it as
// m.services.setBoundaryConditions.
int setBoundaryConditions(Model& m);

// ---- vegetation and wind (vegetation.cpp, wind_drag.cpp) ----
// Vegetation of F 115: reads "vegdata" the first time (VegdataRead 0; a
// damaged file ends the run, see readVegdataFile), sets Cporosity of every
// cell of the columns i, j >= 2 from its column's table, interpolated in the
// vertical and in time, and for U, V and W (m.eq.Equation 1..3) adds the drag
// of F 115 = 1 (implicit, Cap) or 2 (explicit, Csource; U and V only) over
// cells 1..NoCells. 0; -1 when the vegetation arrays are not allocated.
int ReadVegdata(Model& m);
// Wind shear on the top cells of FirstCell..LastCell for equation 1 (U) or
// 2 (V), and k and epsilon fixed there for 5 and 6, from the wind of F 52
// or of the "timei" series and the drag law of F 73. Other equations get
// nothing. 0.
int WindDrag(Model& m, int equation);

}  // namespace nivra
