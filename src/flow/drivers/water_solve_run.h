#pragma once
// One call of WaterSolve as its parts share it: the set-up, the outer
// iterations, the frame of every inner iteration, the work after the inner
// loop and the end of the run.
#include "flow/drivers/drivers.h"
#include "flow/steps/steps.h"

namespace nivra {

struct WaterSolveRun {
  WaterSolveRun(Model& model, const WaterSolveSteps& table) : m(model), steps(table) {}

  Model& m;
  const WaterSolveSteps& steps;
  // MbFlowNew: the same frame built from the separate step routines. It has
  // its own running sums, always rebuilds the column tables, and none of
  // WaterSolve's slide-block guards nor its F 36 = 3 exception.
  bool stepRoutines = false;
  InnerIteration inner;  // the inner iteration in hand, ResMaxPrev, the solve aliases at entry
  int innerDone = 0;     // inner iterations done in the present outer iteration
  bool ended = false;    // the call ends now (a planned stop or a failure)
  int result = 0;        // what WaterSolve returns

  // Runs one step; true while the run goes on. A negative result, or a
  // "not available" report on the way, stops the run with a failure. A
  // step that may end the run as planned (`mayEnd`) does so by returning
  // StepEndsRun.
  bool run(const FlowStep& step);
  bool run(const BlockStep& step, int block);
  bool run(const InnerStep& step, bool mayEnd = false);

 private:
  template <class Call>
  bool settle(Call&& call, bool mayEnd);
  void fail(int code);
};

// How one inner iteration ended.
enum class InnerEnd {
  Next,       // go on with the next inner iteration
  LeaveLoop,  // the time step has converged: leave the inner loop
  Ended,      // the call ends now (run.ended)
};
using InnerIterationFrame = InnerEnd (*)(WaterSolveRun& run);

// The parts of the run, in their order.
// Set-up before the loops; the number of outer iterations N.
int setUpRun(WaterSolveRun& run);
// Outer iteration n (up to and including the work after its inner loop).
void outerIteration(WaterSolveRun& run, int n);
// The inner iterations of the present outer iteration, each by `frame`
// (WaterSolve's own when none is given); counts them in run.innerDone.
void innerIterations(WaterSolveRun& run, InnerIterationFrame frame = nullptr);
// Periodic results, sums, top-pressure samples and the free surface.
void afterInnerLoop(WaterSolveRun& run);
// After the last outer iteration: the partitioned run's results, or the
// working factors reset, the flush changes undone and WaterFlowActive
// cleared.
void endOfRun(WaterSolveRun& run);

// ---- pieces of the outer and inner iterations ----
// The running sums of the average line: WaterSolve's, or MbFlowNew's own.
struct RunningSums {
  double& resMax;  // largest residual of each outer iteration
  int& inner;      // inner iterations of each outer iteration
  int& outer;      // outer iterations
  void clear() {
    resMax = 0.0;
    inner = 0;
    outer = 0;
  }
};
RunningSums runningSums(WaterSolveRun& run);
// The working relaxation factors from K 3 (setWorkingRelaxation, floored
// as the flow initialisation floors them); a flush of the iteration check
// lasts until the next outer iteration. MbFlowNew resets those of pressure
// and velocity only: its turbulence step relaxes k and epsilon with K 3.
void resetRelaxation(const WaterSolveRun& run);
// After a grid regeneration: geometry, initial values, boundary conditions
// and face fluxes of the new grid.
bool afterRegeneration(WaterSolveRun& run);
// The largest residual of the inner iteration; residuals below 1e-90 count
// as 0, one that is not a number never becomes the largest.
double largestResidual(Model& m);
// The triangular-cell statistics and dump of the last inner iteration.
bool triangularCells(WaterSolveRun& run);
// The end of every inner iteration whose largest residual is `r`: the
// iteration check, the reference-level surface call, the transient exit.
InnerEnd finishInnerIteration(WaterSolveRun& run, double r);

// ---- pieces of the outer iteration the fast coupled driver shares ----
// "timeo" emptied at the start of a run with timeo requests; a file that
// cannot be opened ends the process with -3.
void emptyTimeo(Model& m);
// A transient step: the present U, V, W, k and epsilon of the range (and the
// components with F 62 = 1) become the old time level, the velocities'
// previous old level the second one when `keepSecondLevel`; stime moves on
// by the time step.
void advanceTime(Model& m, bool keepSecondLevel);
// 0 when this outer iteration prints its residuals, else 1.
int printFlag(const Model& m);
// Whether this outer iteration writes a "timeo" line.
bool timeoLineDue(const Model& m);
// Whether the periodic result files are due after this outer iteration
// (P 10, P 15).
bool resultsDue(const Model& m);
// F 143: one more sample of the top-cell pressure of every column of the
// ordinary blocks.
void sampleTopPressures(Model& m);

}  // namespace nivra
