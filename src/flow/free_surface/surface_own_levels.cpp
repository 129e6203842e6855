// The water-level equations of the surface computation's own route (F 323
// = 0) for F 36 = 4, 7, 8 and 9: the change of every column's level pulled
// towards the head differences to its neighbour columns, the reference
// column and the reference groups held at their reference levels, the
// equation solved and the changes applied to the grid points. They share
// the column assemblies of the dispatch's equations, differing in the
// weights (see LevelRoute), and hold the reference columns themselves.
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "flow/free_surface/water_level_equations.h"
#include "model/not_available.h"

namespace nivra {

namespace {

bool debugOrExtraOutput(const Model& m) { return m.ctl.RunLetter == 'D' || m.ctl.RunLetter == 'E'; }
bool extraOutput(const Model& m) { return m.ctl.RunLetter == 'E'; }

// The reference column (bottom cell R) and the boundary columns of the
// reference outflow group (G 6 #3) held at the change that brings them to
// ZRef; with `secondGroup` also F 250's group at ZRef2.
void holdReferences(Model& m, int R, bool secondGroup) {
  const ControlVars& c = m.ctl;
  holdColumnAtLevel(m, R, m.flow.ZRef, false);
  if (c.RefCell2 > 0) holdGroupAtLevel(m, c.RefCell2, m.flow.ZRef, false);
  if (secondGroup && c.RefGroup2 > 0) holdGroupAtLevel(m, c.RefGroup2, m.flow.ZRef2, false);
}

}  // namespace

int ownLevelEquation4(Model& m, int R) {
  clearLevelEquation(m, {&m.Caw, &m.Cas, &m.Can, &m.Cae, &m.Cat, &m.Cab, &m.Csource}, 0.0001);
  forEachLevelColumn(m, true, [&](int, int, int b) { assembleColumn4(m, b, LevelRoute::Own); });
  holdReferences(m, R, false);
  const int code = m.ctl.SurfaceField2D != 0 ? 43 : 4;
  if (const int r = solveLevelChanges(m, 0, m.grid.NoCells, code, debugOrExtraOutput(m), 2); r < 0) return r;
  surfaceUpdate(m, SolvedAs::Changes);
  return 0;
}

int ownLevelEquation8(Model& m, int R) {
  if (!cornerArraysMade(m, "level equation of F 36 = 8")) return NotAvailable;
  clearNinePointEquation(m);
  forEachLevelColumn(m, true, [&](int, int, int b) { assembleColumn8(m, b, LevelRoute::Own); });
  holdReferences(m, R, false);
  if (const int r = solveLevelChanges(m, m.grid.FirstCell, m.grid.LastCell, 8, extraOutput(m), 3); r < 0) return r;
  surfaceUpdate(m, SolvedAs::Changes);
  return 0;
}

// F 36 = 9 solves the same changes as 7, each column on its own, and so
// ends as 7 does: the changes added to the levels, never taken as levels.
int ownLevelEquation7or9(Model& m, int R) {
  if (!cornerArraysMade(m, "level equation of F 36 = 7 and 9")) return NotAvailable;
  clearNinePointEquation(m);
  forEachLevelColumn(m, true, [&](int i, int j, int b) { assembleColumn7(m, i, j, b, LevelRoute::Own); });
  addLevelTimeTerm(m);
  holdReferences(m, R, true);
  if (const int r = solveLevelChanges(m, m.grid.FirstCell, m.grid.LastCell, 8, extraOutput(m), 4); r < 0) return r;
  applyLevelChanges7(m);
  return 0;
}

}  // namespace nivra
