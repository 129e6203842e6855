// The level algorithms of the free surface chosen by F 36 through the
// shared level routines, and the grid update that ends every move of the
// water surface: the new levels post-processed, the old values kept, the
// grid regenerated under the new surface, and GridUpdated raised for the
// drivers. Also the water volume of the blocks, whose change over an
// update the outflow balance reads.
#include <algorithm>
#include <cmath>

#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "flow/free_surface/surface_points.h"
#include "flow/free_surface/water_level_equations.h"
#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/log.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

// ---- the two-dimensional level equations ----

// The level equations solve into the solution's own array.
double* levelSolution(Model& m) { return m.Cf = m.CfStorage.data(); }

// Cf := 0 over the cells first..last (those the array holds).
void clearLevelSolution(Model& m, int first, int last) {
  double* cf = levelSolution(m);
  const long long hi = std::min<long long>(last, static_cast<long long>(m.CfStorage.size()) - 1);
  for (long long c = std::max(first, 0); c <= hi; ++c) cf[c] = 0.0;
}

// Entry 0 stands for no column: a level change of 0 for the update.
void clearEntryZero(Model& m) {
  if (!m.CfStorage.null()) levelSolution(m)[0] = 0.0;
}

bool extraOutput(const Model& m) { return m.ctl.RunLetter == 'E'; }
bool debugOrExtraOutput(const Model& m) { return m.ctl.RunLetter == 'D' || m.ctl.RunLetter == 'E'; }

// Solves the assembled level equation with the stencil `code`, reports it
// at `location` when `report`, and leaves entry 0 of the solution 0.
int solveLevelEquation(Model& m, int code, bool report, int location) {
  if (const int r = Solve2DSurfaceField(m, code); r < 0) return r;
  if (report) LogSurfaceAlgorithm(m, location);
  clearEntryZero(m);
  return 0;
}

// F 36 = 4 and 8: the coefficients `assemble` makes, the level changes
// cleared over first..last, solved with `code` and applied to the grid.
struct LevelChangeEquation {
  int (*assemble)(Model&);
  int first, last, code;
  bool report;
  int location;
};
int levelChanges(Model& m, const LevelChangeEquation& e) {
  if (const int r = e.assemble(m); r < 0) return r;
  if (const int r = solveLevelChanges(m, e.first, e.last, e.code, e.report, e.location); r < 0) return r;
  surfaceUpdate(m);
  return 0;
}
// F 36 = 4: the five-point equation of the level changes.
int levelEquation4(Model& m) {
  return levelChanges(m, {levelCoefficientsOption4, 0, m.grid.NoCells, 4, debugOrExtraOutput(m), 5});
}
// F 36 = 8: the nine-point equation of the level changes.
int levelEquation8(Model& m) {
  return levelChanges(m, {levelCoefficientsOption8, m.grid.FirstCell, m.grid.LastCell, 8, extraOutput(m), 6});
}

// F 36 = 7: the nine-point equation with the Froude rules.
int levelEquation7(Model& m) {
  const ControlVars& c = m.ctl;
  if (const int r = levelCoefficientsOption7(m); r < 0) return r;
  if (const int r = waterLevelBoundaryTerms(m); r < 0) return r;
  const int code = c.SurfaceField2D != 0 ? 83 : 8;
  if (const int r = solveLevelChanges(m, m.grid.FirstCell, m.grid.LastCell, code, extraOutput(m), 7); r < 0) return r;
  applyLevelChanges7(m);
  return 0;
}

// F 36 = 9: the conductance equation of the new levels themselves.
int levelEquation9(Model& m) {
  const ControlVars& c = m.ctl;
  if (const int r = levelCoefficientsOption9(m); r < 0) return r;
  if (c.F322Value2 == 1)
    if (const int r = levelCoefficientsOption9b(m); r < 0) return r;
  if (const int r = waterLevelBoundaryTerms(m); r < 0) return r;
  if (c.NoOutflowZones > 0) outflowRatingCurve(m);
  if (c.SurfaceFieldSolver == 2)
    if (const int r = lineSumsI(m); r < 0) return r;
  if (const int r = solveLevelEquation(m, c.SurfaceField2D != 0 ? 43 : 4, debugOrExtraOutput(m), 1); r < 0) return r;
  surfaceUpdate(m);
  return 0;
}

// The new levels by F 36; 1, negative and above 10 leave them as they are.
int dispatchedLevels(Model& m) {
  switch (m.ctl.FreeSurfaceAlgorithm) {
    case 0:
    case 2: levelFromPressureField(m); return 0;
    case 3: shiftLevelsToReference(m, true); return 0;
    case 4: return levelEquation4(m);
    case 5:
    case 6: surfaceAlgorithm56(m); return 0;
    case 7: return levelEquation7(m);
    case 8: return levelEquation8(m);
    case 9: return levelEquation9(m);
    case 10: return referencePressureLevels(m);
    default: return 0;
  }
}

}  // namespace

int solveLevelChanges(Model& m, int first, int last, int code, bool report, int location) {
  clearLevelSolution(m, first, last);
  return solveLevelEquation(m, code, report, location);
}

void applyLevelChanges7(Model& m) {
  const ControlVars& c = m.ctl;
  if (c.F282Option == 0)
    surfaceUpdate(m, SolvedAs::Changes);
  else
    surfaceAlgorithm7Finish(m);
  if (c.F229Option != 0) surfaceAlgorithm7Step(m);
  if (c.InflowZoneMode == 3 || c.InflowZoneMode == 4) copyInflowZoneValues(m);
}

namespace {

// ---- the grid update ----

// What may still change the new levels before the grid is
// made under them.
int postProcessLevels(Model& m) {
  const ControlVars& c = m.ctl;
  if (m.flow.OutflowGroup > 0 && !m.Bkooi.null()) setDryOutflowLevels(m);
  if (c.F187Option != 0) blockSurfaceAdjust(m, m.flow.ZRef);
  if (c.NestedSurfaceMode == 5 || c.NestedSurfaceMode == 3) setNestedSurfaceLevels(m);
  if (c.F381Given == 1) clampBlockOneLevels(m);
  if (c.F154Value1 > 0) smoothSurfaceLevels(m);
  if (c.LevelRegions > 0 && c.SurfaceField2D != 2)
    if (const int r = m.services.cornerWaterLevel(m); r < 0) return r;
  if (c.F379Value1 > 0) limitShallowColumns(m);
  return 0;
}

// P 15: the result files around the regeneration, for debugging.
int debugResults(Model& m, const char* label) {
  if (m.ctl.DebugWriteIter == 0 || m.ctl.DebugWriteIter >= m.flow.Iter) return 0;
  m.ResultLabel = label;
  return m.services.writeResultFiles(m);
}

// A sediment run moves the grid in its own bed steps, unless F 166 or
// partitions ask for the regeneration here too.
bool regeneratesHere(const ControlVars& c) { return c.TransientSediment == 0 || c.F166Option == 1 || c.MpiBlocks > 0; }

// The old velocities one time level further back, then the grid
// regenerated under the new levels (a grid that cannot be made ends the run).
int regenerate(Model& m) {
  keepSecondOldVelocities(m);
  return regenerateUnderSurface(m);
}

// The F 143 sums of the top pressures start again on the new grid.
void restartTopPressureSums(Model& m) {
  m.flow.PresTopIter = 0;
  if (m.PresTopN.null()) return;
  forSurfaceColumns(m, [&](int i, int j) {
    m.PresTopSumX(i, j) = m.PresTopSumXX(i, j) = 0.0;
    m.PresTopSum(i, j) = m.PresTopSumXY(i, j) = 0.0;
    m.PresTopN(i, j) = 0;
  });
}

}  // namespace

double pointWaterLevel(const Model& m, int i, int j) {
  const Array3<double>& z = m.Zgrid;
  if (z.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= z.extent(0) || static_cast<size_t>(j) >= z.extent(1))
    return 0.0;
  return z(i, j, m.ctl.MaxK);
}

void shiftLevelsToReference(Model& m, bool dispatchRules) {
  const ControlVars& c = m.ctl;
  const double zRef = m.flow.ZRef;
  const double dh = zRef - pointWaterLevel(m, c.iPres, c.jPres);
  const bool toReference = dispatchRules && c.SlideMode != 0;
  const int K = c.MaxK;
  const GridState& g = m.grid;
  for (int b : ordinaryBlocks(g)) {
    const Block& blk = g.blocks[b];
    if ((dispatchRules && blk.extra != 0) || !blockPointsInZgrid(m, blk)) continue;
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) {
        double& z = m.Zgrid(i, j, K);
        z = toReference ? zRef : z + dh;
        m.Zgrid(i, j, K + 1) = z;
      }
  }
}

int referencePressureLevels(Model& m) {
  const int cell = bottomCell(m, m.ctl.iPres, m.ctl.jPres);
  // The reference level itself stays as it is: lowered in place, a level
  // the reference update keeps from one move to the next would sink by the
  // pressure head again at every move.
  return surfaceAlgorithm10(m, m.flow.ZRef - HeadPerPascal * (cell > 0 ? m.Pres[cell] : 0.0));
}

void clampBlockOneLevels(Model& m) {
  if (m.grid.NoBlocks < 1 || !blockPointsInZgrid(m, m.grid.blocks[1])) return;
  const ControlVars& c = m.ctl;
  const Block& blk = m.grid.blocks[1];
  for (int i = blk.istart - 1; i <= blk.iend; ++i)
    for (int j = blk.jstart - 1; j <= blk.jend; ++j) {
      double& z = m.Zgrid(i, j, c.MaxK);
      z = std::max(c.F381Value1, std::min(z, c.F381Value2));
    }
}

int SurfaceUpdateDispatch(Model& m) {
  if (const int r = dispatchedLevels(m); r < 0) return r;
  return UpdateGridAfterSurface(m);
}

int UpdateGridAfterSurface(Model& m) {
  const ControlVars& c = m.ctl;
  if (const int r = postProcessLevels(m); r < 0) return r;
  if (const int r = debugResults(m, "Written from surface, before grid update"); r < 0) return r;
  const int regenerated = regeneratesHere(c) ? regenerate(m) : 0;
  // The level changes the inflow zones keep per column (F 271) start again.
  if (c.InflowZoneMode >= 1 && m.grid.NoColumns >= 1 && !m.Bwork5a0.null())
    std::fill(m.Bwork5a0.data() + 1,
              m.Bwork5a0.data() + std::min<size_t>(m.grid.NoColumns + 1, m.Bwork5a0.size()), 0.0);
  if (c.F287Option > 0) m.flow.SurfaceVolumeChange -= surfaceBlockLoop(m);
  m.flags.GridUpdated = 1;
  if (c.F128Option != 0) gridUpdatePressureOption(m);
  if (c.F143Option > 0) restartTopPressureSums(m);
  return regenerated;
}

double surfaceBlockLoop(Model& m) {
  if (m.Barea.null() || m.Cbedcell.null() || m.Zgrid.null()) return 0.0;
  const int K = m.ctl.MaxK;
  auto depth = [&](int i, int j) { return std::max(0.0, m.Zgrid(i, j, K) - m.Zgrid(i, j, 1)); };
  double volume = 0.0;
  forSurfaceColumns(m, [&](int i, int j) {
    const int c = bottomCell(m, i, j);
    const int column = c > 0 ? static_cast<int>(valueAt(m.Cbedcell, c)) : 0;
    if (column <= 0 || static_cast<size_t>(column) >= m.Barea.size()) return;
    const double corners = depth(i, j) + depth(i - 1, j) + depth(i - 1, j - 1) + depth(i, j - 1);
    volume += 0.25 * corners * m.Barea[column];
  });
  return volume;
}

}  // namespace nivra
