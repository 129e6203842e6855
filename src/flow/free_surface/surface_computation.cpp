// One move of the water surface of the three-dimensional grid, as the
// water-flow drivers call it between their iterations: the reference level
// fixed, the new water levels of the grid points computed by the algorithm
// F 36 chooses (on this routine's own route, or through the dispatch when
// F 323 asks for it), and the grid regenerated under them.
#include <cmath>
#include <cstdio>
#include <string>

#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/water_level_equations.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/run_file.h"

namespace nivra {

namespace {

// Entry 0 of the neighbour and pressure arrays stands for "no cell": the
// level algorithms read neighbours and pressures through missing cells and
// rely on these zeros.
void clearNoCellEntries(Model& m) {
  for (Array<int>* a : {&m.Ccells, &m.Ccellw, &m.Ccelln, &m.Ccelle})
    if (!a->null()) (*a)[0] = 0;
  if (!m.Pres.null()) m.Pres[0] = 0.0;
  if (!m.Bwork5ac.null()) m.Bwork5ac[0] = 0.0;  // the mean column pressures
  m.flow.ZRef2 = 0.0;
}

// Whether the mean column pressures of F 233 = 6 and 7 are in use.
bool meanColumnPressures(const Model& m) {
  return (m.ctl.F233Option == 6 || m.ctl.F233Option == 7) && !m.Bwork5ac.null();
}

// Before the reference: the region levels, the volume before the update,
// and the pressures and column values the level algorithms read.
int prepareLevels(Model& m) {
  const ControlVars& c = m.ctl;
  if (c.LevelRegions > 0)
    if (const int r = m.services.crossSectionProfile(m); r < 0) return r;
  clearNoCellEntries(m);
  if (c.F287Option > 0) m.flow.SurfaceVolumeChange = surfaceBlockLoop(m);
  if (c.NestedSurfaceMode == 4)
    if (const int r = alignNestedBlockPressure(m); r < 0) return r;
  // F 36 = 10 holds its supercritical columns by their Froude numbers too.
  if ((c.FreeSurfaceAlgorithm >= 7 && c.FreeSurfaceAlgorithm <= 10) || meanColumnPressures(m))
    computeColumnAveragesOfBlocks(m);
  if (c.F316Option == 8) return capColumnPressure(m);
  return 0;
}

// The bottom cell of the reference column, or of the column of `cell` (the
// top cell the reference update found) when the reference column has no
// cells; 0, with "Error 9" in the log, when there is neither.
int referenceCell(Model& m, int cell) {
  const ControlVars& c = m.ctl;
  int R = bottomCell(m, c.iPres, c.jPres);
  if (R == 0) R = columnBottom(m.mesh, cell);
  if (R == 0)
    m.log.write("Error 9 in surface computation, reference cell is zero. iPres=%d, jPres=%d, i=%d\n\n\n", c.iPres,
                c.jPres, cell);
  return R;
}

// The line of the surface trace "boogie-t" (run letters D, C and E): the
// file is made with its header once per process and appended to after.
// A trace file that cannot be opened costs the line, not the run.
void writeTrace(Model& m, int R) {
  const ControlVars& c = m.ctl;
  if (c.RunLetter != 'D' && c.RunLetter != 'C' && c.RunLetter != 'E') return;
  const bool first = m.flow.TraceHeaderWritten == 0;
  FILE* f = openRunFile(m.path("boogie-t"), first ? "w" : "a");
  if (!f) return;
  std::string text;
  if (first)
    text = "Time     dh    Czcenter   Ckdist   iSurfLocal  iPres  jPres   zval   GlobZRef GlobPresRef\n";
  const FlowState& s = m.flow;
  const double zval = pointWaterLevel(m, c.iPres, c.jPres);
  appendf(text, "%lf %lf %lf %lf %d %d %d %lf %lf %lf\n", s.stime, s.ZRef - zval, valueAt(m.Czcenter, R),
          valueAt(m.Ckdist, R), R, c.iPres, c.jPres, zval, s.ZRef, s.PRef);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) == 0 && written && first) m.flow.TraceHeaderWritten = 1;
}

// A reference pressure that is not a number would carry into every level:
// the worker halts at point 311 (a run without a window ends there).
bool referencePressureFault(Model& m) {
  if (!std::isnan(m.flow.PRef)) return false;
  const std::string reason =
      cformat("Stopped after %lf seconds due to NAN value for pressure reference\n\n", m.flow.stime);
  m.log.text(reason);
  haltOnFault(m, 311, "PauseFlag = 311", reason);
  return true;
}

// The own route: the new levels by F 36, with the reference cells R and R2.
int ownLevels(Model& m, int R, int R2) {
  switch (m.ctl.FreeSurfaceAlgorithm) {
    case 3: shiftLevelsToReference(m, false); return 0;
    case 4: return ownLevelEquation4(m, R);
    case 5:
    case 6: surfaceAlgorithm56(m); return 0;
    case 7:
    case 9: return ownLevelEquation7or9(m, R);
    case 8: return ownLevelEquation8(m, R);
    case 10: return referencePressureLevels(m);
    default: surfaceLevelsFromPressure(m, R, R2); return 0;
  }
}

void debugLine(Model& m, const char* line) {
  if (m.ctl.RunLetter == 'D') m.log.text(line);
}

}  // namespace

int surfaceComputation(Model& m) {
  const ControlVars& c = m.ctl;
  m.StatusText.set(" Surface ");
  debugLine(m, "In start of surface computation\n");
  if (const int r = prepareLevels(m); r < 0) return r;

  const int cell = surfaceReferenceUpdate(m);
  const int R = referenceCell(m, cell);
  const int R2 = c.RefCell1 != 0 ? bottomCell(m, c.RefI2, c.RefJ2) : 0;
  writeTrace(m, R);
  // After a halt on a faulty reference, or without a reference cell, the
  // levels keep their values this time: no algorithm may take entry 0 of
  // the cell arrays, or a pressure that is not a number, as its reference.
  if (referencePressureFault(m) || R == 0) return 0;

  if (c.F323Option > 0) return SurfaceUpdateDispatch(m);
  if (const int r = ownLevels(m, R, R2); r < 0) return r;

  debugLine(m, "In surface computation - before tail\n");
  pausePoint(m, 303, "PauseFlag = 303");
  const int updated = UpdateGridAfterSurface(m);
  pausePoint(m, 304, "PauseFlag = 304");
  debugLine(m, "In end of surface computation\n");
  return updated;
}

}  // namespace nivra
