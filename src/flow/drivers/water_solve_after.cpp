// The work of WaterSolve after the inner iterations of an outer iteration:
// periodic result files, the running sums of residuals and inner
// iterations, the top-pressure samples of F 143 and the move of the free
// surface by the algorithm of F 36.
#include <cstddef>

#include "flow/drivers/water_solve_run.h"
#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The pressure of the top cell of the column whose bottom cell is c (0.0
// when c is no cell).
double topPressure(const Model& m, int c) {
  const int t = columnTop(m.mesh, c);
  return t > 0 && static_cast<size_t>(t) < m.Pres.size() ? m.Pres[t] : 0.0;
}

void addToSums(WaterSolveRun& run) {
  Model& m = run.m;
  FlowState& f = m.flow;
  RunningSums sums = runningSums(run);
  sums.inner += run.innerDone;
  sums.outer += 1;
  f.LastInnerIterations = run.innerDone;
  sums.resMax += run.inner.ResMaxPrev;
  if (f.FlagPrint == 0 && m.ctl.RunLetter == 'D')
    m.log.write("Average max residual: %lf, Average number of inner iterations: %lf\n",
                sums.resMax / (sums.outer + Tiny), sums.inner / (sums.outer + Tiny));
}

bool columnWise(int f) { return f == 1 || (f >= 11 && f <= 19); }

// F 36 = 1 and 11..19: the column-wise surface update of block 1.
bool columnWiseSurface(WaterSolveRun& run) {
  const Model& m = run.m;
  if (m.ctl.K2Value2 != 1 || m.flow.Iter == 0 || m.ctl.SlideMode >= 2) return true;
  return run.run(run.steps.surface_tfs, 1);
}

// F 36 = 50: the surface from the accumulated column changes.
bool option50Surface(WaterSolveRun& run) {
  if (!isMultiple(run.m.flow.Iter, run.m.ctl.SurfaceUpdateInterval)) return true;
  return run.run(run.steps.updateSurfaceOption50);
}

// F 36 = 2..10 except 6: the surface computation every F 105 outer
// iterations, when the residual allows it (WaterSolve moves a surface of
// F 36 = 3 whatever the residual, MbFlowNew does not). It may switch F 36
// to an algorithm whose rule then applies in the same outer iteration.
bool surfaceComputationRule(WaterSolveRun& run, int f) {
  Model& m = run.m;
  const ControlVars& c = m.ctl;
  const bool slideBlock = !run.stepRoutines && m.flow.SlideBlockActive != 0;
  if (c.K2Value2 != 1 || m.flow.Iter == 0 || slideBlock || !isMultiple(m.flow.Iter, c.SurfaceUpdateInterval))
    return true;
  const bool allowed = run.inner.ResMaxPrev < c.F224Value || (c.F224Value < 0.0 && m.eq.MaxResidual[4] < 0.001) ||
                       c.MpiBlocks > 0 || (f == 3 && !run.stepRoutines);
  if (!allowed) {
    ++m.flow.SurfaceUpdateFailures;
    return true;
  }
  if (!run.run(run.steps.surfaceComputation)) return false;
  const int now = c.FreeSurfaceAlgorithm;
  if (columnWise(now)) return columnWiseSurface(run);
  if (now == 50) return option50Surface(run);
  return true;
}

bool freeSurface(WaterSolveRun& run) {
  const int f = run.m.ctl.FreeSurfaceAlgorithm;
  if (columnWise(f)) return columnWiseSurface(run);
  if (f >= 2 && f <= 10 && f != 6) return surfaceComputationRule(run, f);
  if (f == 50) return option50Surface(run);
  return true;  // 6 moves the surface in the pressure step; other values never
}

}  // namespace

bool resultsDue(const Model& m) {
  const ControlVars& c = m.ctl;
  const int iter = m.flow.Iter;
  return (c.ResultInterval != 0 && isMultiple(iter + 1, c.ResultInterval)) ||
         (c.DebugWriteIter != 0 && c.DebugWriteIter < iter);
}

void sampleTopPressures(Model& m) {
  if (m.PresTopN.null() || m.Zgrid.null()) return;
  const double s = ++m.flow.PresTopIter;
  const GridState& g = m.grid;
  const long long rows = static_cast<long long>(m.PresTopN.rows()), cols = static_cast<long long>(m.PresTopN.cols());
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (blk.coarse != 0) continue;
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        if (i < 0 || j < 0 || i >= rows || j >= cols) continue;
        const int bottom = static_cast<int>(m.Zgrid(i, j, 0));
        if (bottom <= 0) continue;
        const double p = topPressure(m, bottom);
        m.PresTopN(i, j) += 1;
        m.PresTopSumX(i, j) += s;
        m.PresTopSumXX(i, j) += s * s;
        m.PresTopSum(i, j) += p;
        m.PresTopSumXY(i, j) += s * p;
      }
  }
}

RunningSums runningSums(WaterSolveRun& run) {
  FlowState& f = run.m.flow;
  if (run.stepRoutines) return {f.ResMaxSumNew, f.InnerIterationSumNew, f.OuterIterationCountNew};
  return {f.ResMaxSum, f.InnerIterationSum, f.OuterIterationCount};
}

void afterInnerLoop(WaterSolveRun& run) {
  Model& m = run.m;
  // Periodic result files (never while WaterSolve computes a slide block).
  const bool slideBlock = !run.stepRoutines && m.flow.SlideBlockActive != 0;
  if (!slideBlock && resultsDue(m) && !run.run(run.steps.writeResultFiles)) return;
  addToSums(run);
  if (m.ctl.F143Option > 0) sampleTopPressures(m);
  freeSurface(run);
}

}  // namespace nivra
