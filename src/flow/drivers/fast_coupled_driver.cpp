// WaterSolveFast, the fast coupled water-flow driver (F 170): the steady or
// transient flow of WaterSolve with U, V, W, k and epsilon assembled and
// solved together, one set of neighbour coefficients and one point
// iteration for the five, then the pressure correction and the
// water-quality components. It has its own residual lines, its own
// convergence, divergence and continuity stops and its own free-surface
// calls; it does not serve the write requests of the user interface.
#include <cmath>
#include <cstdio>
#include <string>

#include "flow/boundaries/boundaries.h"
#include "flow/drivers/drivers.h"
#include "flow/drivers/water_solve_run.h"
#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/steps/steps.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/transient.h"
#include "model/stop_reason.h"

namespace nivra {

namespace {

constexpr double ConvergedResidual = 0.001;  // a steady run below it has converged
constexpr double ContinuityLimit = 1e-6;     // relative defect that stops a run with a fixed surface
constexpr double SurfaceResidual = 1e6;      // the surface moves only below it
constexpr double FirstResMax = 10000.0;      // ResMax before the first inner iteration

void wholeGrid(GridTopology& g) {
  g.FirstCell = 1;
  g.LastCell = g.NoCells;
  g.FirstSurface = 1;
  g.LastSurface = g.NoSurfaces;
}

// The cells of an inner iteration: the whole grid, or on a nested grid up to the end of the
// last block that is no first-level block and is computed.
void innerRange(Model& m) {
  GridTopology& g = m.grid;
  wholeGrid(g);
  if (g.NoNestedElements < 1) return;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.level == 1 || blk.skip != 0) continue;
    g.LastCell = blk.cellend;
    g.LastSurface = blk.surfend;
  }
}

// Under the sediment loop the surface moves every F 105 outer iterations.
bool surfaceTurn(const Model& m) {
  const ControlVars& c = m.ctl;
  return c.TransientSediment == 0 || (m.flow.Iter != 0 && isMultiple(m.flow.Iter, c.SurfaceUpdateInterval));
}

// ---- set-up ----

int setUpFastRun(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  run.inner.Cf = m.Cf;
  run.inner.Cf_old = m.Cf_old;
  if (!run.run(s.metric)) return 0;
  if (c.BedroughMode > 0 && m.Cbedcell.null() && !run.run(s.rebuildColumnTables)) return 0;
  if (!run.run(s.InitFlow)) return 0;
  if (m.flow.HaveFlowField == 0 && !run.run(s.RhieChowFluxes)) return 0;
  m.flow.HaveFlowField = 1;
  const int f = c.FreeSurfaceAlgorithm;
  if (c.TransientSediment == 0 && f >= 2 && f <= 10 && m.grid.NoColumns == 0 && !run.run(s.rebuildColumnTables))
    return 0;
  if (c.NoTimeoRequests > 0 && c.TransientSediment == 0) emptyTimeo(m);
  const int N = c.GridLevels > 0 ? 300 : c.TransientSediment > 0 ? 1 : c.iterGlobalMax;
  if (c.TransientSediment == 0 && isTransient(m.ctl)) m.flow.stime = 0.0;
  const GridState& g = m.grid;
  if (c.MgLevelsRequested > 0 && g.NoBlocks >= 1 && g.blocks[g.NoBlocks].skip == 0 && !run.run(s.SetupMultigrid))
    return 0;
  run.inner.ResMaxPrev = FirstResMax;
  return N;
}

// ---- the end of an inner iteration ----

std::string fastDefectLine(const Model& m) {
  const int c = m.eq.DefectCell;
  return cformat("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d): %8.2e %8.2e %8.2e\n", m.eq.ContinuityDefect, m.eq.DefMax, c,
                 valueAt(m.Cxvel, c), valueAt(m.Cyvel, c), valueAt(m.Czvel, c));
}

// A stop of the run: its line in the log, the message line, the flags.
void stop(WaterSolveRun& run, std::string& log, const char* line, const char* text, bool failure) {
  Model& m = run.m;
  log += line;
  m.WarningText.set(text);
  if (failure) errorBreak(m, text);
  m.flags.WaterFlowActive = 0;
  m.log.text(log);
  run.ended = true;
  run.result = 0;
}

// The end of an inner iteration: residual lines and the stops. True when the run
// has stopped.
bool residualsAndStops(WaterSolveRun& run, bool lastInner) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  m.Cf = run.inner.Cf;
  m.Cf_old = run.inner.Cf_old;
  m.flags.noteStepComputed(Computed::WaterFlow);  // the iteration's equations are solved
  m.log.text("");  // the log must open, or the run ends here
  double resMax = 0.0;
  const int equation = largestFlowResidual(m, resMax);
  run.inner.ResMaxPrev = resMax;
  std::string log;
  if (lastInner && m.flow.FlagPrint == 0) log += residualLine(m) + fastDefectLine(m) + summaryLine(m);
  m.WarningText.set(cformat("%d ResMax: %8.2e for eq: %d", m.flow.Iter, resMax, equation));
  // A residual or a defect that is not a number is a field that has blown
  // up: no comparison would see it, so it stops the run as a divergence.
  const double defect = std::fabs(m.eq.ContinuityDefect) / m.eq.ResidualRef[4];
  const bool broken = !std::isfinite(resMax) || !std::isfinite(m.eq.ContinuityDefect);
  if (!broken && resMax < ConvergedResidual && !isTransient(m.ctl)) {
    stop(run, log, "Solution converged\n", "Solution converged  ", false);
    run.run(run.steps.writeResultFiles);
    return true;
  }
  if (broken || resMax > c.F301Value) {
    noteFlowFailure(m, "Solution diverged");
    stop(run, log, "Solution diverged\n", "Solution diverged  ", true);
    return true;
  }
  if (defect > ContinuityLimit && c.FreeSurfaceAlgorithm == 0 && c.F85Option == 0) {
    noteFlowFailure(m, "Error in continuity");
    stop(run, log, "Error in continuity\n", "Error in continuity  ", true);
    return true;
  }
  m.log.text(log);
  return false;
}

// Periodic files in the last inner iteration.
bool periodicFiles(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  if (c.TransientSediment == 0 && c.NumberedCon2res != 0 && isMultiple(m.flow.Iter, c.NumberedCon2res) &&
      !run.run(run.steps.writeCompres))
    return false;
  if (!resultsDue(m)) return true;
  m.ResultLabel = "Written from watersolve_fast";
  return run.run(run.steps.writeResultFiles);
}

// One inner iteration k.
InnerEnd fastInnerIteration(WaterSolveRun& run) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const WaterSolveSteps& s = run.steps;
  const int k = run.inner.number;
  const bool last = k == c.InnerIterations;
  char status[40];
  std::snprintf(status, sizeof status, " ZE-Vuve fast %d          ", k);
  m.StatusText.set(status);
  if (c.GridLevels == 0) innerRange(m);
  if (m.flags.GridUpdated == 1) {
    m.flags.GridUpdated = 0;
    if (!run.run(s.metric) || !run.run(s.InitFlow) || !run.run(s.setBoundaryConditions) ||
        !run.run(s.RhieChowFluxes))
      return InnerEnd::Ended;
  }
  if (!run.run([](Model& x) { return coupledFlowEquations(x); })) return InnerEnd::Ended;
  m.eq.Equation = 4;
  m.Cf = run.inner.Cf;
  m.Cf_old = run.inner.Cf_old;
  if (!run.run(s.RhieChowFluxes)) return InnerEnd::Ended;
  if (c.FreeSurfaceAlgorithm == 6 && run.inner.ResMaxPrev < SurfaceResidual && c.K2Value2 == 1 && last &&
      surfaceTurn(m)) {
    // The surface of F 36 = 6 ends the call (WaterFlowActive keeps its value).
    if (run.run(s.surfaceComputation)) run.ended = true;
    return InnerEnd::Ended;
  }
  if (!run.run([k](Model& x) { return fastPressureCorrection(x, k); })) return InnerEnd::Ended;
  if (c.NoComponents > 0 && !run.run(s.componentEquations)) return InnerEnd::Ended;
  if (last && !periodicFiles(run)) return InnerEnd::Ended;
  if (residualsAndStops(run, last)) return InnerEnd::Ended;
  const double r = run.inner.ResMaxPrev;
  if (isMultiple(m.flow.Iter, c.InnerIterMax) && c.RefCellGroup > 0 && r < c.RefRelax &&
      c.FreeSurfaceAlgorithm == 0 && c.K2Value2 == 1 && !run.run(s.surfaceComputation))
    return InnerEnd::Ended;
  if (isTransient(m.ctl) && r < c.F54Value) return InnerEnd::LeaveLoop;
  return InnerEnd::Next;
}

// ---- outer iterations ----

void fastOuterIteration(WaterSolveRun& run, int n) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  if (c.GridLevels == 0) {
    if (c.TransientSediment == 0) m.flow.Iter = n;
    wholeGrid(m.grid);
  }
  if (c.TransientSediment == 0) m.flow.FlagPrint = printFlag(m);
  if (isTransient(m.ctl)) advanceTime(m, false);
  if (timeoLineDue(m) && !run.run(run.steps.writeTimeo)) return;
  for (int k = 1; k <= c.InnerIterations; ++k) {
    run.inner.number = k;
    const InnerEnd end = fastInnerIteration(run);
    if (end == InnerEnd::Ended) return;
    if (end == InnerEnd::LeaveLoop) break;
  }
  if (c.F143Option > 0) sampleTopPressures(m);
  const int f = c.FreeSurfaceAlgorithm;
  if (f >= 2 && f <= 10 && f != 6 && run.inner.ResMaxPrev < SurfaceResidual && c.K2Value2 == 1 && surfaceTurn(m))
    run.run(run.steps.surfaceComputation);
}

}  // namespace

int WaterSolveFast(Model& m, const WaterSolveSteps& steps) {
  WaterSolveRun run(m, steps);
  const int N = setUpFastRun(run);
  if (run.ended) return run.result;
  for (int n = 1; n <= N; ++n) {
    fastOuterIteration(run, n);
    if (run.ended) return run.result;
  }
  m.flags.WaterFlowActive = 0;
  return run.result;
}

}  // namespace nivra
