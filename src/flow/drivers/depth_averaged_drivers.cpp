// The two-dimensional drivers. Both solve the depth-averaged flow on the
// layer of one cell per water column (the last block of the grid) with
// SIMPLE, then carry it into the three-dimensional columns under it:
//
//   MbFlow2D        every variable of the layer cell into every cell of its
//                   column (W = 0);
//   MbFlow2DHystat  the pressure only; the horizontal velocities of the
//                   three-dimensional blocks are then solved with that
//                   pressure, the vertical flux and W follow from
//                   continuity column by column, and the water-quality
//                   components are transported in that flow.
//
// They run all their outer iterations (K 1) with no convergence test of
// their own and stop early only on divergence or a continuity error (or a
// grid without the layer, or a step this build cannot do), with ErrorBreak
// set and a short text in the message line. Each inner iteration that
// reaches its check counts as a step computed (RunFlags::StepsComputed): a
// call that stops before the first has computed nothing, and letter W
// stops the run on it.
#include <algorithm>
#include <cmath>
#include <string>

#include "discretisation/convection/convection.h"
#include "discretisation/turbulence/turbulence.h"
#include "flow/boundaries/boundaries.h"
#include "flow/drivers/drivers.h"
#include "flow/drivers/water_solve_run.h"
#include "flow/field/field.h"
#include "flow/steps/steps.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/transient.h"
#include "model/stop_reason.h"

namespace nivra {

namespace {

enum class Carry { Everything, PressureOnly };

constexpr int DepthAveragedMode = 2;  // SolveVelocities2D on the layer
constexpr int HydrostaticMode = 3;    // SolveVelocities2D in the three-dimensional cells
constexpr int InnerFactor = 20;       // the layer runs this many times the inner iterations
constexpr double ContinuityLimit = 1e-6;

struct Range {
  int firstCell, lastCell, firstSurface, lastSurface;
};

void setRange(Model& m, const Range& r) {
  m.grid.FirstCell = r.firstCell;
  m.grid.LastCell = r.lastCell;
  m.grid.FirstSurface = r.firstSurface;
  m.grid.LastSurface = r.lastSurface;
}

Range wholeMesh(const Model& m) { return {1, m.grid.NoCells, 1, m.grid.NoSurfaces}; }

Range layerRange(const Model& m) {
  const Block& b = m.grid.blocks[m.grid.NoBlocks];
  return {b.cellstart, b.cellend, b.surfstart, b.surfend};
}

// Cells 1 .. cellend and surfaces 1 .. surfend of the block before the layer.
Range threeDimensionalRange(const Model& m) {
  const Block& b = m.grid.blocks[m.grid.NoBlocks - 1];
  return {1, b.cellend, 1, b.surfend};
}

// Ends a call: ErrorBreak, the text in the message line, no water flow.
bool stopCall(Model& m, const std::string& text) {
  m.WarningText.set(text);
  errorBreak(m, text);
  m.flags.WaterFlowActive = 0;
  return false;
}

// One call of a driver.
struct Run {
  Model& m;
  Carry carry;
  double* Cf;      // the solve aliases at the start, given back after each
  double* Cf_old;  //   equation step (the pressure correction solves into Cf)
  int missing;     // services reported missing before the call
  int result = 0;

  void restoreAliases() {
    m.Cf = Cf;
    m.Cf_old = Cf_old;
  }
  bool stop(const std::string& text) { return stopCall(m, text); }
  // False, the run stopped, when a step could not be done: a negative
  // result or a service this build lacks on the way.
  bool done(int stepResult) {
    if (stepResult >= 0 && m.flags.ServicesMissing.load() == missing) return true;
    result = stepResult < 0 ? stepResult : NotAvailable;
    return stop(" Water flow stopped: a step could not be done, see boogie ");
  }
};

// The grid these drivers need: the layer as the last block (skip 1), with
// a cell for every three-dimensional column. Anything else would pair
// columns with cells that are not theirs. Letter Y makes the layer when F 68
// asks for it; a grid file holds the three-dimensional blocks only, so a
// grid read from one has none.
bool layerInPlace(Run& r) {
  Model& m = r.m;
  const GridState& g = m.grid;
  if (g.NoBlocks < 2 || g.blocks[g.NoBlocks].skip != 1) {
    m.log.write("Error: the grid holds no depth-averaged layer, which the two-dimensional water flow of F 68 %d needs "
                "as its last block.\nA grid read from a file (\"unstruc\" by letter U, \"alldata\" by letter B) "
                "holds none: generate the grid after the files are read, letter Y (F 2 YHUYWMX)\n\n",
                m.ctl.Hydrostatic);
    return r.stop(" Error: no depth-averaged layer in the grid ");
  }
  const Block& layer = g.blocks[g.NoBlocks];
  const bool inGrid = layer.cellstart >= 1 && layer.cellend <= g.NoCells && layer.surfend <= g.NoSurfaces;
  const int cells = inGrid ? std::max(0, layer.cellend - layer.cellstart + 1) : 0, columns = layerColumnCount(m);
  if (cells < columns || cells == 0) {
    m.log.write("Error: the depth-averaged layer has %d cells for %d water columns.\n"
                "Generate the grid again after the files are read, letter Y (F 2 YHUYWMX)\n\n",
                cells, columns);
    return r.stop(" Error: no depth-averaged layer in the grid ");
  }
  return true;
}

// C2Dlayer: 1 in the cells of the layer, 0 in every other cell.
void markLayerCells(Model& m) {
  int* mark = m.C2Dlayer.data();
  const int slots = static_cast<int>(m.C2Dlayer.size());
  std::fill(mark, mark + slots, 0);
  const Range layer = layerRange(m);
  for (int x = std::max(layer.firstCell, 1); x <= std::min(layer.lastCell, slots - 1); ++x) mark[x] = 1;
}

// What a call does before its iterations: a grid of cells required, the
// layer in place, the geometry, the start field and, without a flow field,
// the boundary conditions and the face fluxes; then "timeo" emptied, the
// layer cells marked and the iteration count started.
bool setUp(Run& r) {
  Model& m = r.m;
  const ControlVars& c = m.ctl;
  if (m.grid.NoCells <= 0) {
    m.log.text(NoCellsForFlow);
    return r.stop(" Error: no grid ");
  }
  if (!layerInPlace(r) || !r.done(metric(m)) || !r.done(InitFlow(m))) return false;
  if (m.flow.HaveFlowField == 0) {
    if (!r.done(setBoundaryConditions(m))) return false;
    if (!r.done(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface))) return false;
  }
  m.flow.HaveFlowField = 1;
  if (c.NoTimeoRequests > 0 && c.TransientSediment == 0) emptyTimeo(m);
  markLayerCells(m);
  if (c.TransientSediment <= 0) m.flow.Iter = 1;
  if (isTransient(m.ctl)) m.flow.stime = 0.0;
  return true;
}

}  // namespace

// ---- the depth-averaged pass ----

bool depthAveragedInnerCheck(Model& m, int n, double& R) {
  const ControlVars& c = m.ctl;
  m.flags.noteStepComputed(Computed::WaterFlow);  // the iteration's equations are solved
  m.log.text("");  // the log must open: the run ends when it does not
  const int e = largestFlowResidual(m, R);
  std::string lines;
  if (n == c.InnerIterations && m.flow.FlagPrint == 0) lines = residualLine(m);
  m.WarningText.set(cformat("%d ResMax: %8.2e for eq: %d", m.flow.Iter, R, e));
  if (R > c.F301Value) {
    noteFlowFailure(m, "Solution diverged");
    m.log.text(lines + "Solution diverged\n");
    return stopCall(m, "Solution diverged  ");
  }
  if (std::fabs(m.eq.ContinuityDefect / m.eq.ResidualRef[4]) > ContinuityLimit && c.FreeSurfaceAlgorithm == 0 &&
      c.F85Option == 0) {
    noteFlowFailure(m, "Error in continuity");
    m.log.text(lines + "Error in continuity\n");
    return stopCall(m, "Error in continuity  ");
  }
  m.log.text(lines);
  return true;
}

namespace {

// k and epsilon unless the turbulence model keeps them fixed (4..7).
bool turbulenceSteps(Run& r) {
  const int model = r.m.ctl.TurbulenceModel;
  if (model >= 4 && model <= 7) return true;
  for (int e : {5, 6}) {
    const int result = SimpleTurbulence(r.m, e);
    r.restoreAliases();
    if (!r.done(result)) return false;
  }
  return true;
}

// The face coefficients of the range, then U and V by `mode`.
bool velocitySteps(Run& r, int mode) {
  Model& m = r.m;
  m.eq.Equation = 1;
  EddyViscosity(m, m.grid.FirstCell, m.grid.LastCell);
  DiffusionCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface);
  const int result = SolveVelocities2D(m, mode);
  r.restoreAliases();
  return r.done(result);
}

// After a surface regeneration: geometry, initial values, boundaries and
// face fluxes anew.
bool afterGridUpdate(Run& r) {
  Model& m = r.m;
  if (m.flags.GridUpdated != 1) return true;
  m.flags.GridUpdated = 0;
  return r.done(metric(m)) && r.done(InitFlow(m)) && r.done(setBoundaryConditions(m)) &&
         r.done(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface));
}

bool depthAveragedPass(Run& r) {
  Model& m = r.m;
  const ControlVars& c = m.ctl;
  m.StatusText.set(" ZE-Vuve 2D ");
  for (int n = 1; n <= InnerFactor * c.InnerIterations; ++n) {
    if (!afterGridUpdate(r)) return false;
    if (!(n == 1 && m.flow.Iter == 1) && !r.done(setBoundaryConditions(m))) return false;
    setRange(m, layerRange(m));
    if (!velocitySteps(r, DepthAveragedMode)) return false;
    const int pressure = SimplePressure(m, n);
    r.restoreAliases();
    if (!r.done(pressure) || !turbulenceSteps(r)) return false;
    double R = 0.0;
    if (!depthAveragedInnerCheck(m, n, R)) return false;
    if (isTransient(m.ctl) && R < c.F54Value) break;
  }
  return true;
}

// ---- the carry into the three-dimensional columns ----

void carryIntoColumns(Model& m, Carry carry) {
  const Range layer = layerRange(m);
  forEachLayerColumn(m, layer.firstCell, layer.lastCell, [&](int d, int top) {
    for (int x : cellsDown(m.mesh, top)) {
      m.Pres[x] = m.Pres[d];
      if (carry == Carry::PressureOnly) continue;
      m.Cxvel[x] = m.Cxvel[d];
      m.Cyvel[x] = m.Cyvel[d];
      m.Ckinen[x] = m.Ckinen[d];
      m.Cepsilon[x] = m.Cepsilon[d];
      m.Cgamma[x] = m.Cgamma[d];
      m.Czvel[x] = 0.0;
    }
  });
}

// ---- the hydrostatic pass ----

bool hydrostaticPass(Run& r) {
  Model& m = r.m;
  const ControlVars& c = m.ctl;
  m.StatusText.set(" ZE-Vuve 3D-Hystat    ");
  for (int n = 1; n <= c.InnerIterations; ++n)
    if (!velocitySteps(r, HydrostaticMode) || !turbulenceSteps(r)) return false;
  if (!r.done(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface))) return false;
  lateralDefects(m);
  verticalFluxFromLateralDefects(m, c.F69Value4);
  if (c.NoComponents > 0) {
    if (!r.done(m.services.solveComponentsStep(m))) return false;
    if (c.NumberedCon2res != 0 && isMultiple(m.flow.Iter, c.NumberedCon2res)) m.services.writeCompres(m);
  }
  return true;
}

// ---- outer iterations ----

bool outerIteration(Run& r) {
  Model& m = r.m;
  const ControlVars& c = m.ctl;
  if (c.TransientSediment == 0) m.flow.FlagPrint = printFlag(m);
  setRange(m, wholeMesh(m));
  if (isTransient(m.ctl)) advanceTime(m, false);
  if (!depthAveragedPass(r)) return false;
  carryIntoColumns(m, r.carry);
  setRange(m, threeDimensionalRange(m));
  if (r.carry == Carry::PressureOnly && !hydrostaticPass(r)) return false;
  if (c.ResultInterval != 0 && isMultiple(m.flow.Iter, c.ResultInterval) && !r.done(m.services.writeResultFiles(m)))
    return false;
  if (timeoLineDue(m) && !r.done(m.services.writeTimeo(m))) return false;
  return true;
}

int runDriver(Model& m, Carry carry) {
  Run r{m, carry, m.Cf, m.Cf_old, m.flags.ServicesMissing.load()};
  if (!setUp(r)) return r.result;
  for (; m.flow.Iter <= m.ctl.iterGlobalMax; ++m.flow.Iter)
    if (!outerIteration(r)) return r.result;
  m.flags.WaterFlowActive = 0;
  return 0;
}

}  // namespace

int MbFlow2D(Model& m) { return runDriver(m, Carry::Everything); }

int MbFlow2DHystat(Model& m) { return runDriver(m, Carry::PressureOnly); }

}  // namespace nivra
