// The frame of every inner iteration of WaterSolve: what comes before and
// after the equations of the iteration (velocities, pressure correction,
// k and epsilon, water-quality components), and every way out of the
// inner loop. The equations themselves are steps of the table.
#include <omp.h>

#include <cmath>
#include <cstdio>

#include "flow/boundaries/boundaries.h"
#include "flow/drivers/drivers.h"
#include "flow/drivers/water_solve_run.h"
#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/transient.h"

namespace nivra {

namespace {

// Drives the inner loop of one outer iteration. innerIterations sets run.inner.number and calls
// the frame; the default frame brings a new grid up to date, updates the slide state, solves the
// equations and then judges the result. The number must be set first, because the slide rule and
// the last-iteration work test it. A step that stops the run returns false, which travels up as
// Ended, while the largest residual stays in run.inner.ResMaxPrev for the work after the loop.
bool lastInner(const WaterSolveRun& run) { return run.inner.number == run.m.ctl.InnerIterations; }

}  // namespace

bool afterRegeneration(WaterSolveRun& run) {
  Model& m = run.m;
  if (m.flags.GridUpdated != 1) return true;
  m.eq.Equation = 1;
  m.flags.GridUpdated = 0;
  const WaterSolveSteps& s = run.steps;
  // The order matters: InitFlow sums group areas from the face areas, so the geometry must be
  // renewed first.
  return run.run(s.metric) && run.run(s.InitFlow) && run.run(s.setBoundaryConditions) && run.run(s.RhieChowFluxes);
}

namespace {

// The slide state of the slide block (block 2 when it is the extra
// block, else block 1).
bool slideState(WaterSolveRun& run) {
  const Model& m = run.m;
  const ControlVars& c = m.ctl;
  // Outside outer iteration 1 the first inner iteration is skipped: at Iter 5 the update starts
  // with number 2, at Iter 1 with number 1.
  if (m.flow.SlideBlockActive != 1 || c.SlideMode <= 1 || (run.inner.number <= 1 && m.flow.Iter != 1)) return true;
  const int rule = c.F289Value1;
  if (rule < 0 || rule > 3) return true;
  const int block = m.grid.blocks[2].extra > 0 ? 2 : 1;
  return run.run(run.steps.updateSlideState[rule], block);
}

// The equations, with the velocity-correction variants of F 171.
bool equations(WaterSolveRun& run) {
  const Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  // Option 3 solves velocities, keeps them, then corrects twice; 2 puts the pseudo-velocity pass
  // before the ordinary sequence; 4 follows that pass with the velocity equations alone; 5 takes
  // the velocities from the pass and solves neither.
  const int v = c.F171Option;
  if ((v == 2 || v == 4 || v == 5) && !run.run(s.pseudoVelocityPass)) return false;
  if (v == 5 && !run.run(s.pseudoVelocityUpdate)) return false;
  if (c.RunLetter == 'A' && !run.run(s.checkCellNeighbours)) return false;
  if (v != 5 && !run.run(s.velocityEquations)) return false;
  if (v != 4 && v != 5) {
    if (v == 3 && !run.run(s.keepVelocitiesBeforeCorrection)) return false;
    if (!run.run(s.pressureCorrection, true)) return false;
  }
  if (v == 3 && !run.run(s.secondPressureCorrection)) return false;
  const int model = c.TurbulenceModel;
  const bool turbulence = (model < 4 || model > 7) && m.flow.SlideBlockActive == 0;
  if (turbulence && !run.run(s.turbulenceEquations)) return false;
  return c.NoComponents <= 0 || run.run(s.componentEquations);
}

}  // namespace

double largestResidual(Model& m) {
  double r = 0.0;
  for (int eq = 1; eq <= 6; ++eq) {
    double res = m.eq.MaxResidual[eq];
    // The zero is also written back to the model, so later tests of MaxResidual see it.
    if (res < 1e-90) m.eq.MaxResidual[eq] = res = 0.0;
    if (res > r) r = res;
  }
  return r;
}

namespace {

// The triangular-cell flag of the cell with the largest continuity defect (0 when there is none).
int defectCellFlag(const Model& m) {
  const int cell = m.eq.DefectCell;
  return cell >= 0 && static_cast<size_t>(cell) < m.Ctrekant.size() ? m.Ctrekant[cell] : 0;
}

}  // namespace

bool triangularCells(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  // A loop left early on convergence never gets here with its last number, so it adds no count and
  // no dump.
  if (!lastInner(run)) return true;
  const int flag = defectCellFlag(m);
  // A flag beyond the table counts nowhere.
  if (flag > 0 && flag < FlowState::TrekantFlags) ++m.flow.NoErrorsTrekant[flag];
  const int cell = m.eq.DefectCell;
  // A flag above 0 also proves that the cell number is not negative, which the cast below relies
  // on.
  const bool dump = c.SpecialTreatment > 0 && c.RunLetter == 'D' && m.eq.MaxResidual[4] < 0.03 && flag > 0 &&
                    static_cast<size_t>(cell) < m.Cpres_res.size() && std::fabs(m.Cpres_res[cell]) > 0.003;
  return !dump || run.run(run.steps.BugtrapTrekant);
}

InnerEnd finishInnerIteration(WaterSolveRun& run, double r) {
  const Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  if (!run.run(s.CheckWaterIteration, true)) return InnerEnd::Ended;
  // The multiple is of the outer iteration, so the surface may be computed in several inner
  // iterations of it. Algorithm 0 gets no surface move after the loop.
  if (isMultiple(m.flow.Iter, c.InnerIterMax) && c.RefCellGroup > 0 && r < c.RefRelax &&
      c.FreeSurfaceAlgorithm == 0 && c.K2Value2 == 1 && !run.run(s.surfaceComputation))
    return InnerEnd::Ended;
  if (isTransient(c) && r < c.F54Value && c.MpiBlocks == 0) return InnerEnd::LeaveLoop;
  return InnerEnd::Next;
}

namespace {

InnerEnd innerIteration(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  const int number = run.inner.number;
  char status[40];
  std::snprintf(status, sizeof status, " ZE-Vuve  %d           ", number);
  m.StatusText.set(status);
  m.flow.OmpTime[2] = omp_get_wtime();
  if (!afterRegeneration(run) || !slideState(run) || !equations(run)) return InnerEnd::Ended;
  if (c.TransientSediment == 0 && c.NumberedCon2res != 0 && lastInner(run) &&
      isMultiple(m.flow.Iter, c.NumberedCon2res) && !run.run(s.writeCompres))
    return InnerEnd::Ended;
  const double r = largestResidual(m);
  run.inner.ResMaxPrev = r;
  m.Cf = run.inner.Cf;
  m.Cf_old = run.inner.Cf_old;
  if (!triangularCells(run)) return InnerEnd::Ended;
  // The first ten inner iterations never modify the grid; number 11 is the earliest.
  if (c.F395Option > 0 && r > c.F395Value2 && number > 10 && !run.run(s.ModifyGrid)) return InnerEnd::Ended;
  return finishInnerIteration(run, r);
}

}  // namespace

void innerIterations(WaterSolveRun& run, InnerIterationFrame frame) {
  if (!frame) frame = innerIteration;
  run.innerDone = 0;
  for (int number = 1; number <= run.m.ctl.InnerIterations; ++number) {
    run.inner.number = number;
    const InnerEnd end = frame(run);
    if (end == InnerEnd::Ended) return;
    // Counted only after the Ended test: leaving the loop in iteration 4 gives 4, ending the call
    // there gives 3.
    run.innerDone = number;
    if (end == InnerEnd::LeaveLoop) return;
  }
}

}  // namespace nivra
