// WaterSolve, the default three-dimensional water-flow driver: SIMPLE on
// the unstructured grid as outer iterations (time steps of a transient run,
// sweeps of a steady one), each of a number of inner iterations. This file
// holds the set-up, the outer iterations and the end of the run; the frame
// of an inner iteration and the work after the inner loop have their own.
#include <omp.h>

#include <algorithm>
#include <cstdio>

#include "flow/drivers/drivers.h"
#include "flow/drivers/water_solve_run.h"
#include "flow/field/field.h"
#include "flow/steps/steps.h"
#include "model/fatal.h"
#include "model/flow_drivers.h"
#include "model/model.h"
#include "model/transient.h"
#include "model/write_failure.h"
#include "model/not_available.h"
#include "model/openmp_team.h"
#include "model/relaxation.h"
#include "model/stop_reason.h"

namespace nivra {

// ---- steps and how the run ends ----

template <class Call>
bool WaterSolveRun::settle(Call&& call, bool mayEnd) {
  const int missingBefore = m.flags.ServicesMissing.load();
  const int r = call();
  if (r < 0 || m.flags.ServicesMissing.load() != missingBefore) {
    fail(r < 0 ? r : NotAvailable);
  } else if (mayEnd && r == StepEndsRun) {
    ended = true;
    result = 0;
  }
  return !ended;
}

bool WaterSolveRun::run(const FlowStep& step) {
  return settle([&] { return step(m); }, false);
}

bool WaterSolveRun::run(const BlockStep& step, int block) {
  return settle([&] { return step(m, block); }, false);
}

bool WaterSolveRun::run(const InnerStep& step, bool mayEnd) {
  return settle([&] { return step(m, inner); }, mayEnd);
}

// A step this build cannot do ends the run as the driver's other stops do
// (the reason is in "boogie"); the run never goes on as if it had been done.
void WaterSolveRun::fail(int code) {
  ended = true;
  result = code;
  errorBreak(m, " Water flow stopped: a step could not be done, see boogie ");
  m.flags.WaterFlowActive = 0;
  m.WarningText.set(" Water flow stopped: a step could not be done, see boogie ");
}

void resetRelaxation(const WaterSolveRun& run) {
  setWorkingRelaxation(run.m, run.stepRoutines ? RelaxedEquations::FlowOnly : RelaxedEquations::All);
}

namespace {

// The column tables a surface algorithm or the roughness needs, when none
// exist; MbFlowNew builds them anew at every start.
bool columnTablesAtStart(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  if (run.stepRoutines) return run.run(run.steps.rebuildColumnTables);
  const int f = c.FreeSurfaceAlgorithm;
  const bool needed = c.BedroughMode > 0 || f == 1 || f > 10 || c.VegetationMode > 0;
  if (m.grid.NoColumns == 0 && needed && (c.TransientSediment == 0 || m.flow.Iter == 0))
    return run.run(run.steps.rebuildColumnTables);
  return true;
}

// A first run: the face fluxes of the initial field, and the running sums
// of the process start from zero.
bool firstFlowField(WaterSolveRun& run) {
  FlowState& f = run.m.flow;
  if (f.HaveFlowField == 0) {
    if (!run.run(run.steps.RhieChowFluxes)) return false;
    if (f.HaveFlowField == 0) runningSums(run).clear();
  }
  f.HaveFlowField = 1;
  return true;
}

// Slide marks start from zero at the start of a computation (a time below
// 1e-9 s for WaterSolve, 1e-8 s for MbFlowNew).
void clearSlideMarks(const WaterSolveRun& run) {
  Model& m = run.m;
  if (m.Cmark.null() || m.flow.stime >= (run.stepRoutines ? 1e-8 : 1e-9)) return;
  const int last = std::min({m.grid.LastCell, static_cast<int>(m.Cmark.size()) - 1,
                             static_cast<int>(m.Cdebug.size()) - 1});
  for (int c = std::max(m.grid.FirstCell, 0); c <= last; ++c) {
    m.Cmark[c] = 0;
    m.Cdebug[c] = 0.0;
  }
}

int outerIterationCount(const ControlVars& c) {
  if (c.GridLevels > 0) return 300;
  if (c.TransientSediment > 0) return 1;
  return c.iterGlobalMax;
}

// With F 289 = 5, once per outer iteration: groundwater, slide location
// and the slide block's time step.
bool groundwaterAndSlides(WaterSolveRun& run) {
  const ControlVars& c = run.m.ctl;
  if (c.F289Value1 != 5 || c.TransientSediment != 0) return true;
  if (c.GroundwaterMode == 2 && !run.run(run.steps.computeGroundwater)) return false;
  if (!run.run(run.steps.computeSlideLocation)) return false;
  return c.F336Option != 1 || run.run(run.steps.limitTimeStepForBlock);
}

}  // namespace

// The ordinary end of the run: after the last outer iteration or when
// stime passes F 335.
void endOfRun(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  if (c.MpiBlocks > 0) {
    if (c.F316Option == 8 && !run.run(run.steps.capColumnPressure)) return;
    if (c.TransientSediment == 0) {
      run.run(run.steps.writeResultFiles);
      return;
    }
  }
  resetRelaxation(run);
  m.flags.WaterFlowActive = 0;
  m.ctl.F113Option = c.F113Saved;
  // MbFlowNew also undoes the changes of the flushes of the iteration check.
  if (run.stepRoutines && c.F219Option > 0) {
    if (c.WetDryColumnMode != c.F159Derived1) {
      m.ctl.WetDryColumnMode = c.F159Derived1;
      m.ctl.GridCheckMode = c.F159Derived2;
    }
    m.ctl.MgLevelsRequested = c.SavedMultigridLevels;
  }
}

// ---- shared with the fast coupled driver ----

void emptyTimeo(Model& m) { replaceOrEnd(m, "timeo", ""); }

void advanceTime(Model& m, bool keepSecondLevel) {
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  if (keepSecondLevel) keepSecondOldVelocities(m);
  copyRange(m.Cxvel_old, m.Cxvel, first, last);
  copyRange(m.Cyvel_old, m.Cyvel, first, last);
  copyRange(m.Czvel_old, m.Czvel, first, last);
  copyRange(m.Ckinen_old, m.Ckinen, first, last);
  copyRange(m.Cepsilon_old, m.Cepsilon, first, last);
  if (m.ctl.F62Option == 1 && !m.Cquality.null() && !m.Cquality_old.null()) {
    const int rows = std::min<int>({m.ctl.NoComponents, static_cast<int>(m.Cquality.rows()),
                                    static_cast<int>(m.Cquality_old.rows())});
    for (int b = 0; b < rows; ++b)
      copyRange(m.Cquality_old.row(b), m.Cquality_old.cols(), m.Cquality.row(b), m.Cquality.cols(), first, last);
  }
  m.flow.stime += m.ctl.TimeStep;
}

int printFlag(const Model& m) {
  const ControlVars& c = m.ctl;
  const int iter = m.flow.Iter;
  const bool prints = c.RunLetter == 'E' || c.RunLetter == 'D' || iter < 10 || iter == c.iterGlobalMax ||
                      (iter < 100 && isMultiple(iter, 10)) || isMultiple(iter, c.PrintInterval);
  return prints ? 0 : 1;
}

bool timeoLineDue(const Model& m) {
  const ControlVars& c = m.ctl;
  const int iter = m.flow.Iter;
  return c.NoTimeoRequests > 0 && c.TransientSediment == 0 && m.flow.stime >= c.TimeoRequest[0].time &&
         (isMultiple(iter, c.PrintOption) || iter == 2);
}

int setUpRun(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  m.flow.FlushCount = 0;
  m.eq.ContinuityDefect = 0.0;
  m.eq.DefectCell = 0;
  run.inner.Cf = m.Cf;
  run.inner.Cf_old = m.Cf_old;
  if (const StartFault fault = gridOnlyLetterFault(c); fault.code != 0) fatalText(m.log, fault.code, fault.message);
  if (c.MpiBlocks > 0)
    m.log.write(
        "Error for F 308 data set in the control file. The data set should not be \n"
        "used when computing the water flow in a NIVRA version that is not MPI enabled\n\n");
  if (!run.run(s.metric) || !columnTablesAtStart(run) || !run.run(s.InitFlow)) return 0;
  if (c.TransientSediment == 0 && !run.run(s.ComputeRange)) return 0;
  if (!firstFlowField(run)) return 0;
  const int f = c.FreeSurfaceAlgorithm;
  if (!run.stepRoutines && c.TransientSediment == 0 && f >= 2 && f <= 10 && m.grid.NoColumns == 0 &&
      !run.run(s.rebuildColumnTables))
    return 0;
  clearSlideMarks(run);
  if (c.NoTimeoRequests > 0 && c.TransientSediment == 0) emptyTimeo(m);
  const int N = outerIterationCount(c);
  if (c.TransientSediment == 0 && isTransient(m.ctl)) m.flow.stime = 0.0;
  const GridState& g = m.grid;
  if (c.MgLevelsRequested > 0 && g.NoBlocks >= 1 && g.blocks[g.NoBlocks].skip == 0 && !run.run(s.SetupMultigrid))
    return 0;
  if (c.TransientSediment == 0) m.flow.OmpTime[1] = omp_get_wtime();
  return N;
}

void outerIteration(WaterSolveRun& run, int n) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const GridState& g = m.grid;
  if (c.TransientSediment == 0 && c.GridLevels == 0) m.flow.Iter = n;
  resetRelaxation(run);
  if (threadsRequested(m)) {
    m.flow.CellPieceSize = (g.LastCell - g.FirstCell + 1) / teamSize(m);
    m.flow.SurfacePieceSize = (g.LastSurface - g.FirstSurface + 1) / teamSize(m);
  }
  if (c.TransientSediment == 0) m.flow.FlagPrint = printFlag(m);
  if (isTransient(m.ctl)) advanceTime(m, m.ctl.SecondOldLevel > 0);
  if (timeoLineDue(m) && !run.run(run.steps.writeTimeo)) return;
  if (!groundwaterAndSlides(run)) return;
  innerIterations(run);
  if (run.ended) return;
  afterInnerLoop(run);
}

int WaterSolve(Model& m, const WaterSolveSteps& steps) {
  WaterSolveRun run(m, steps);
  const int N = setUpRun(run);
  if (run.ended) return run.result;
  run.inner.ResMaxPrev = 10000.0;
  for (int n = 1; n <= N; ++n) {
    outerIteration(run, n);
    if (run.ended) return run.result;
    if (m.flow.stime > m.ctl.F335Limit) break;
  }
  endOfRun(run);
  return run.result;
}

}  // namespace nivra
