// MbFlowNew, the three-dimensional water-flow driver built from the
// separate SIMPLE step routines: every inner iteration is the momentum
// step, the pressure correction, the k and the epsilon step, then the
// iteration check. Set-up, outer iterations, the work after the inner loop
// and the end of the run are WaterSolve's frame without its variant paths:
// no velocity-correction variants, no groundwater and slide-block steps,
// no grid modification, no time limit, no component files and no piece
// sizes of its own.
#include <omp.h>

#include <cstdio>

#include "discretisation/momentum/momentum.h"
#include "flow/drivers/drivers.h"
#include "flow/drivers/water_solve_run.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/transient.h"

namespace nivra {

namespace {

// Wall-clock places of an inner iteration, those of the same moments in
// WaterSolve: its start, before the velocities, after them, after the
// pressure correction, after k and epsilon.
constexpr int StampStart = 2, StampVelocities = 3, StampPressure = 10, StampTurbulence = 17, StampEnd = 26;

void stamp(Model& m, int place) { m.flow.OmpTime[place] = omp_get_wtime(); }

// The pressure correction solves into the solve array the driver found at
// entry; the step routines leave Cf and Cf_old at their own equations.
void restoreSolveArrays(WaterSolveRun& run) {
  run.m.Cf = run.inner.Cf;
  run.m.Cf_old = run.inner.Cf_old;
}

// The slide state of block 2 when it is the extra block, else of block 1,
// by F 289 value 1, from the second inner iteration on (and in the first
// of outer iteration 1).
bool slideState(WaterSolveRun& run) {
  const Model& m = run.m;
  const ControlVars& c = m.ctl;
  if (c.SlideMode <= 1 || (run.inner.number <= 1 && m.flow.Iter != 1)) return true;
  const int rule = c.F289Value1;
  if (rule < 0 || rule > 3) return true;
  const int block = m.grid.blocks[2].extra > 0 ? 2 : 1;
  return run.run(run.steps.updateSlideState[rule], block);
}

// Velocities, pressure correction, k and epsilon (none for F 24 = 4..7).
bool equations(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  if (c.RunLetter == 'A' && !run.run(s.checkCellNeighbours)) return false;
  stamp(m, StampVelocities);
  if (!run.run(s.velocityEquations)) return false;
  stamp(m, StampPressure);
  restoreSolveArrays(run);
  if (!run.run(s.pressureCorrection)) return false;
  stamp(m, StampTurbulence);
  const int model = c.TurbulenceModel;
  if ((model < 4 || model > 7) && !run.run(s.turbulenceEquations)) return false;
  stamp(m, StampEnd);
  return true;
}

InnerEnd stepRoutineIteration(WaterSolveRun& run) {
  Model& m = run.m;
  char status[40];
  std::snprintf(status, sizeof status, " ZE-Vuve new %d     ", run.inner.number);
  m.StatusText.set(status);
  stamp(m, StampStart);
  if (!afterRegeneration(run) || !slideState(run) || !equations(run)) return InnerEnd::Ended;
  const double r = largestResidual(m);
  run.inner.ResMaxPrev = r;
  restoreSolveArrays(run);
  if (!triangularCells(run)) return InnerEnd::Ended;
  return finishInnerIteration(run, r);
}

void stepRoutineOuterIteration(WaterSolveRun& run, int n) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  if (c.TransientSediment == 0 && c.GridLevels == 0) m.flow.Iter = n;
  resetRelaxation(run);
  if (c.TransientSediment == 0) m.flow.FlagPrint = printFlag(m);
  if (isTransient(m.ctl)) advanceTime(m, m.ctl.SecondOldLevel > 0);
  if (timeoLineDue(m) && !run.run(run.steps.writeTimeo)) return;
  innerIterations(run, stepRoutineIteration);
  if (run.ended) return;
  afterInnerLoop(run);
}

}  // namespace

WaterSolveSteps mbFlowNewSteps() {
  WaterSolveSteps t = waterSolveSteps();
  t.velocityEquations = [](Model& m, const InnerIteration& inner) { return SimpleVelocities(m, inner.number); };
  t.pressureCorrection = [](Model& m, const InnerIteration& inner) { return SimplePressure(m, inner.number); };
  t.turbulenceEquations = [](Model& m, const InnerIteration&) {
    StepOutcome out;
    out.keep(SimpleTurbulence(m, 5));
    out.keep(SimpleTurbulence(m, 6));
    return out.result;
  };
  return t;
}

int MbFlowNew(Model& m, const WaterSolveSteps& steps) {
  WaterSolveRun run(m, steps);
  run.stepRoutines = true;
  const int N = setUpRun(run);
  if (run.ended) return run.result;
  run.inner.ResMaxPrev = 10000.0;
  for (int n = 1; n <= N; ++n) {
    stepRoutineOuterIteration(run, n);
    if (run.ended) return run.result;
  }
  endOfRun(run);
  return run.result;
}

}  // namespace nivra
