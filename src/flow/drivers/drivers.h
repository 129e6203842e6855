#pragma once
// The water-flow drivers: WaterSolve and the table of its steps, the fast
// coupled, step-routine, grid-level, two-dimensional and shallow-water
// drivers, and the check at the end of every inner iteration.
#include <array>
#include <functional>
#include <string>

#include "flow/steps/steps.h"

namespace nivra {

struct Model;

// Why a water-flow run cannot start on a grid without cells (a grid that
// could not be generated or read); the run ends with exit code 1.
inline constexpr const char* NoCellsForFlow =
    "Error: the grid has no cells, the water flow cannot be computed.\n"
    "Was the grid generated (letter Y) or read (letter U)?\n";

// ---- the default three-dimensional driver ----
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
// (both also set FlowFailed); each with its line in "boogie"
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

// ---- the two-dimensional drivers (depth_averaged_drivers.cpp) ----
int MbFlow2DHystat(Model& m);
int MbFlow2D(Model& m);
// Their check after inner iteration n of the depth-averaged pass: the
// residual lines when due, the largest residual into resMax and the
// message line, then the stops on a residual above F 301 ("Solution
// diverged") and on a continuity defect above 1e-6 of its reference
// without F 36 or F 85 ("Error in continuity"): the failure noted for the
// terminal, its line in the log, ErrorBreak set and the water flow ended.
// True when the pass goes on.
bool depthAveragedInnerCheck(Model& m, int innerIteration, double& resMax);

// ---- the check at the end of every inner iteration ----
// (iteration_check.cpp) Serves a pending export of the user interface,
// finds the largest residual (ResMax), writes the residual lines, and
// decides: 1 when the driver must stop (converged, diverged, continuity
// error, debug stop; ErrorBreak tells a failure, FlowFailed a
// divergence or a continuity error), 0 to go on (perhaps after a flush of the field). A residual
// that is not finite is a divergence. A
// log that cannot be opened ends the run with -3.
int CheckWaterIteration(Model& m, int innerIteration);
// (divergence_report.cpp) After a divergence: the diagnosis of the cell
// with the largest continuity defect in the log, the debug files when
// F 257 asks for them, and the two-dimensional ParaView result (F 48
// becomes 91 for the rest of the process).
void ReportDivergence(Model& m);

// A water-flow computation of the run has failed (diverged, or lost its
// water under a fixed surface): FlowFailed is set, and the first failure
// since the control file was read keeps `firstLine`, its first line in
// "boogie", for the terminal (nivra2-batch tells it on stderr).
void noteFlowFailure(Model& m, const std::string& firstLine);

// ---- lines of the iteration check and the divergence report ----
// "Iter: ..." with the six residuals of the outer iteration.
std::string residualLine(const Model& m);
// "Cont: ..." with the continuity defect, its largest cell and that cell's velocities.
std::string defectLine(const Model& m);
// The largest of MaxResidual[1..6] into resMax and its equation (0 when
// all are 0; ties keep the lower number). Residuals below 1e-90 are stored
// back as 0. A residual that is not a finite number makes the largest
// infinite: no comparison could otherwise see it, and the run would go on
// with a broken field.
int largestFlowResidual(Model& m, double& resMax);
// The summary line of P 11 (1..4) over the computation range, or nothing.
std::string summaryLine(const Model& m);

}  // namespace nivra
