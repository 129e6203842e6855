// The grid-level driver (F 152): the water flow solved on a sequence of
// grids, the fine three-dimensional grid (level 1), the depth-averaged grid
// of one cell per water column (level 2) and grids of one cell per 2 x 2
// cells of the level before (levels 3 and up), the levels being the last
// F 152 blocks of the grid. The flow variables are carried down to the
// coarse levels once; then every cycle runs WaterSolve on each level from
// the coarsest to the finest, and after each level adds that level's
// change to the next finer one.
//
// A cycle stops when a level diverges (the flow of the finer levels would
// only take up its blown-up correction), and the driver refuses to cycle
// over levels that the grid arrays had no room for; both say so in the log
// and the message line.
#include <algorithm>

#include "flow/drivers/drivers.h"
#include "grid/coarse_levels.h"
#include "model/model.h"
#include "model/stop_reason.h"

namespace nivra {

namespace {

constexpr int Variables = 6;  // U, V, W, P, k, epsilon, in this order
constexpr double MinEpsilon = 1e-15;

double* variable(Model& m, int k) {
  Array<double>* v[Variables] = {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon};
  return v[k]->data();
}

// The lower limit of variable k after a correction (none for U, V, W, P).
double floorOf(const Model& m, int k) { return k == 4 ? m.ctl.MinKinEnergy : MinEpsilon; }

int levelBlock(const Model& m, int L) { return m.grid.NoBlocks - m.ctl.GridLevels + L; }

// The first level 2..F 152 whose block is not there (no such block, not a
// level block, or without cells); 0 when every level exists.
int missingLevel(const Model& m) {
  for (int L = 2; L <= m.ctl.GridLevels; ++L) {
    const int b = levelBlock(m, L);
    if (b < 2) return L;
    const Block& blk = m.grid.blocks[b];
    if (blk.coarse != L || blk.cellend < blk.cellstart) return L;
  }
  return 0;
}

// The value of a level cell's children as the level cell sees it: the mean
// over the fine water column below a level-2 cell, a quarter of the sum
// over the four children of a coarser cell (an absent child counts 0).
double childValue(const Model& m, const double* x, int c, int L) {
  if (L == 2) {
    double sum = 0.0;
    int n = 0;
    for (int f : cellsUp(m.mesh, m.MgCellMap(c, 1))) sum += x[f], ++n;
    return n > 0 ? sum / n : x[c];
  }
  double sum = 0.0;
  for (int e = 1; e <= 4; ++e)
    if (const int child = m.MgCellMap(c, e); child > 0) sum += x[child];
  return 0.25 * sum;
}

// The cells of level L on the computation range: the level's block, for
// level 1 the whole fine grid up to its last block.
void setLevel(Model& m, int L) {
  const int b = levelBlock(m, L);
  const Block& blk = m.grid.blocks[b];
  m.view.SelectedBlock = b;
  m.flow.GridLevel = L;
  m.grid.FirstCell = L == 1 ? 1 : blk.cellstart;
  m.grid.LastCell = blk.cellend;
  m.grid.FirstSurface = L == 1 ? 1 : blk.surfstart;
  m.grid.LastSurface = blk.surfend;
}

// The flow field carried from each level to the next coarser one.
void restrictToLevels(Model& m) {
  for (int L = 2; L <= m.ctl.GridLevels; ++L) {
    setLevel(m, L);
    for (int k = 0; k < Variables; ++k) {
      double* x = variable(m, k);
      for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) x[c] = childValue(m, x, c, L);
    }
  }
}

// The change level L made, added to the next finer level, with k and
// epsilon kept above their lower limits.
void prolongFromLevel(Model& m, int L) {
  if (L < 2) return;
  const Block& blk = m.grid.blocks[levelBlock(m, L)];
  for (int k = 0; k < Variables; ++k) {
    double* x = variable(m, k);
    const bool floored = k >= 4;
    const double floor = floorOf(m, k);
    auto add = [&](int f, double d) { x[f] = floored ? std::max(x[f] + d, floor) : x[f] + d; };
    for (int c = blk.cellstart; c <= blk.cellend; ++c) {
      const double d = x[c] - childValue(m, x, c, L);
      if (L == 2) {
        for (int f : cellsUp(m.mesh, m.MgCellMap(c, 1))) add(f, d);
      } else {
        for (int e = 1; e <= 4; ++e)
          if (const int child = m.MgCellMap(c, e); child > 0) add(child, d);
      }
    }
  }
}

int stop(Model& m, const char* warning) {
  errorBreak(m, warning);
  m.flags.WaterFlowActive = 0;
  m.WarningText.set(warning);
  return -1;
}

}  // namespace

int WaterSolveGridLevels(Model& m) {
  const WaterSolveSteps steps = waterSolveSteps();
  return WaterSolveGridLevels(m, [&steps](Model& model) { return WaterSolve(model, steps); });
}

int WaterSolveGridLevels(Model& m, const FlowStep& solveLevel) {
  const ControlVars& c = m.ctl;
  const int G = c.GridLevels;
  if (G < 1 || m.grid.NoBlocks < 1) return 0;
  if (m.grid.blocks[m.grid.NoBlocks].coarse == 0 && G >= 2) buildGridLevels(m);
  if (const int L = missingLevel(m)) {
    m.log.write(
        "Error: grid level %d of the %d levels of F 152 is missing: the cell or surface arrays\n"
        "had no room for it. Increase the numbers on the F 65 data set.\n",
        L, G);
    return stop(m, " Grid levels missing: increase F 65, see boogie ");
  }
  if (m.MgCellMap.null() && G >= 2) return stop(m, " Grid levels without cell map ");
  m.flags.ErrorBreak = 0;  // the outcome of this run, not of an earlier one
  if (m.flow.HaveFlowField == 1 && G >= 2) restrictToLevels(m);
  const int cycles = c.TransientSediment > 0 ? 20 : c.iterGlobalMax;
  for (int n = 1; n <= cycles; ++n) {
    if (c.TransientSediment == 0) m.flow.Iter = n;
    for (int L = G; L >= 1; --L) {
      setLevel(m, L);
      const int result = solveLevel(m);
      if (result < 0) return result;
      if (m.flags.ErrorBreak != 0) {
        m.log.write("Error: the water flow on grid level %d diverged in cycle %d. The grid-level cycles stop.\n", L,
                    n);
        return stop(m, " Grid levels: a level diverged, cycles stopped ");
      }
      prolongFromLevel(m, m.flow.GridLevel);
    }
  }
  return 0;
}

}  // namespace nivra
