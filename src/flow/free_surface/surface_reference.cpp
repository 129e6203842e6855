// The reference water level and pressure of the free surface, fixed before
// every surface update: from the reference column (a cell column that
// stays wet, usually near the outflow), from the outflow discharge group
// when that column has dried up, from a second reference column or inflow
// group, or from the water levels of the "timei" series.
#include <algorithm>
#include <cmath>
#include <string>

#include "discretisation/equation/equation.h"
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "flow/free_surface/surface_corners.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/mesh_view.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"

namespace nivra {
namespace {

// Discharge group k when it is an outflow group with surfaces, else null.
const DischargeGroup* outflowGroup(const Model& m, int k) {
  if (k < 1 || k > 9) return nullptr;
  const DischargeGroup& g = m.flow.groups[k];
  return g.inflow == 0 && g.listedSurfaces() > 0 ? &g : nullptr;
}

// The last outflow group 1..9 with a boundary surface whose cell is `cell`;
// -1 when none has.
int groupHoldingCell(const Model& m, int cell) {
  int found = -1;
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup* g = outflowGroup(m, k);
    if (g == nullptr) continue;
    for (int e = 1; e <= g->listedSurfaces(); ++e)
      if (boundaryCell(m, g->surfaceList[e]) == cell) found = k;
  }
  return found;
}

// The top cell over the middle surface of the outflow group, the
// substitute for a reference column that has dried up (0 when none).
int middleOfGroup(const Model& m, int k) {
  const DischargeGroup* g = outflowGroup(m, k);
  if (g == nullptr) return 0;
  const int e = g->surfaces / 2 + 1;
  if (e > g->listedSurfaces()) return 0;
  const int c = boundaryCell(m, g->surfaceList[e]);
  return columnTop(m.mesh, c);
}

// The reference column is dry and no outflow group is named that could
// stand in for it: the user is told what to change and the computation
// halts at pause point 11 (a run without a window ends there).
void haltOnDryReference(Model& m) {
  const ControlVars& c = m.ctl;
  const std::string reason = cformat("Error 1 in Surface update, reference cell %d %d is dry\n", c.iPres, c.jPres);
  std::string s = reason;
  s += "This may be due to drying up of the reference cell area\n"
       "If the 2D index does not fit, the problem may be due to that\n"
       "the choise of the number of the G 6 data set was done when F 112 1\n"
       "was used in the control file.\n\n"
       "The problem may be solved by using G 6 0 0 X ... \n"
       "where X is the number of the discharge group of the outflow region\n\n";
  m.log.text(s);
  m.StatusText.set(cformat("Error, reference cell %d %d is dry      ", c.iPres, c.jPres));
  haltOnFault(m, 11, "PauseFlag = 11", reason);
}

// The reference column and its substitute are both dry: the state is saved
// for inspection and the run ends.
[[noreturn]] void stopOnDryReference(Model& m) {
  constexpr const char* Reason = "Error 2 in Surface update, reference cell is dry\n";
  m.log.text(std::string(Reason) +
             "This is probablye due to a grid split where the cells in front \n"
             "of the outflow area have dried up\n\n"
             "Writing alldata file\n\n");
  // A snapshot that cannot be written is logged; the fault keeps its exit code and reason.
  try {
    m.services.writeAlldata(m);
  } catch (const FatalExit&) {
  }
  fatalLogged(m.log, -5, Reason);
}

// Mean pressure of the column from cell t down to the bed.
double columnMeanPressure(const Model& m, int t) {
  double sum = 0.0;
  int n = 0;
  for (int x : cellsDown(m.mesh, t)) sum += m.Pres[x], ++n;
  return sum / n;
}

// Sums over the boundary cells of a discharge group that `counts`: their
// pressures, and the top-face levels of those that are top cells.
struct GroupSums {
  double p = 0.0, z = 0.0;
  int n = 0, tops = 0;
};
template <class Counts>
GroupSums groupSums(const Model& m, const DischargeGroup& g, Counts&& counts) {
  GroupSums s;
  for (int e = 1; e <= g.listedSurfaces(); ++e) {
    const int c = boundaryCell(m, g.surfaceList[e]);
    if (c <= 0 || !counts(c)) continue;
    s.p += m.Pres[c];
    ++s.n;
    if (isTopCell(m.mesh, c)) {
      s.z += topFaceLevel(m, c);
      ++s.tops;
    }
  }
  return s;
}

// The second reference from the boundary cells of an inflow group: their
// mean pressure, and the mean top-face level of those that are top cells.
// A group none of whose cells is a top cell gives no level: the level of
// the last update that had one stays (unset: ZRef2 as it stands).
void secondReferenceFromGroup(Model& m, const DischargeGroup& g) {
  const GroupSums s = groupSums(m, g, [](int) { return true; });
  FlowState& f = m.flow;
  if (s.n > 0) f.PRef2 = s.p / s.n;
  if (s.tops > 0) f.ZRef2Group = s.z / s.tops;
  if (f.ZRef2Group > -1e10) f.ZRef2 = f.ZRef2Group;
}

// F 416: the reference from the boundary cells of the outflow group (with
// option 3 only those whose pressure is below F 416 #2 in magnitude); with
// options 2 and 3 the pressure field is then shifted so that PRef is 0.
// A group that gives no cell (no top cell) leaves PRef (ZRef) as they are.
void referenceFromOutflowGroup(Model& m, const DischargeGroup& g) {
  const ControlVars& c = m.ctl;
  const GroupSums s =
      groupSums(m, g, [&](int cell) { return c.F416Option != 3 || std::fabs(m.Pres[cell]) < c.F416Value; });
  FlowState& f = m.flow;
  if (s.n > 0) f.PRef = s.p / (s.n + 1e-30);
  if (s.tops > 0) f.ZRef = s.z / (s.tops + 1e-30);
  if (c.F416Option != 2 && c.F416Option != 3) return;
  for (int x = 1; x <= m.grid.NoCells; ++x) m.Pres[x] -= f.PRef;
  f.PRef = 0.0;
}

}  // namespace

int surfaceReferenceUpdate(Model& m) {
  const ControlVars& c = m.ctl;
  FlowState& f = m.flow;
  const bool levelShift = c.FreeSurfaceAlgorithm == 3;
  f.ZRef2 = 0.0;
  int T1 = columnTop(m.mesh, bottomCell(m, c.iPres, c.jPres));
  const int T2 = c.RefCell1 == 0 ? 0 : columnTop(m.mesh, bottomCell(m, c.RefI2, c.RefJ2));

  if (T1 == 0 && !levelShift && f.OutflowGroup == -1 && c.RefCell2 == 0) {
    haltOnDryReference(m);
    return 0;  // after Go: the caller must not move levels from this result
  }
  f.RefUpdateTime1 = f.RefUpdateTime2;
  f.RefUpdateTime2 = f.stime;
  f.SurfaceRefState += 1;

  if (f.OutflowGroup == -1 && c.RefCell2 >= 1) f.OutflowGroup = groupHoldingCell(m, T1);
  if (T1 == 0 && f.OutflowGroup > 0) T1 = middleOfGroup(m, f.OutflowGroup);
  if (T1 == 0 && !levelShift) stopOnDryReference(m);

  if (levelShift)
    f.ZRef = m.Zgrid(c.iPres, c.jPres, c.MaxK);
  else if (m.timei.gives(TimeiQuantity::Level2) || c.RefCell1 != 0 || c.RefCell2 != 0 || f.ZRef < -1e10)
    f.ZRef = topFaceLevel(m, T1);
  // A level shift without a reference column keeps the pressure it had.
  if (T1 > 0) f.PRef = c.F233Option == 6 || c.F233Option == 7 ? columnMeanPressure(m, T1) : m.Pres[T1];
  if (T2 > 0) {
    f.ZRef2 = topFaceLevel(m, T2);
    f.PRef2 = m.Pres[T2];
  }
  if (c.RefGroup2 > 0 && c.RefGroup2 <= 9) {
    const DischargeGroup& g = f.groups[c.RefGroup2];
    if (g.inflow == 1 && g.listedSurfaces() > 0) secondReferenceFromGroup(m, g);
  }
  if (c.F416Option > 0)
    if (const DischargeGroup* g = outflowGroup(m, c.RefCell2)) referenceFromOutflowGroup(m, *g);
  // The levels the series gives (H, I, J records; D and N with a reference cell).
  f.ZRef = timeSeriesValue(m, TimeiQuantity::Level2, m.TimeiLevel2, f.ZRef);
  if (T2 > 0) f.ZRef2 = timeSeriesValue(m, TimeiQuantity::Level1, m.TimeiLevel1, f.ZRef2);

  if (c.RunLetter == 'D')
    m.log.write("In surface generation, iSurfLocal = %d, iSurfLocal2 = %d, ZRef = %lg, ZRef2 = %lg\n", T1, T2, f.ZRef,
                f.ZRef2);
  return T1;
}

}  // namespace nivra
