// The clicks of the discharge and roughness editors: boundary sides of a
// side-discharge group (state 101), top cells of a surface source (103)
// and the roughness brush (303).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/commands/editor_messages.h"
#include "gui/app/editor_mouse.h"
#include "gui/platform/to_pixel.h"
#include "gui/views/grid_editor_view.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

// The sign is tested before the cast, since a negative index cast to size_t would turn into a huge
// one. An empty array holds no index at all.
template <class A>
bool inside(const A& a, long long k) {
  return k >= 0 && static_cast<size_t>(k) < a.size();
}

// ---- state 101: boundary sides ----

enum Side { South = 0, East, North, West };

// The cell's neighbour and surface on a side, and the corners (1..4) that end it.
struct SideArrays {
  // References into the model's own arrays, so a SideArrays must not outlive a change of grid. A
  // cell value of 0 means no neighbour on that side, and the corners run round the cell in one
  // sense: 1-2, 2-3, 3-4, 4-1.
  const Array<int>& cell;
  const Array<int>& surface;
  int from, to;
};

SideArrays sideArrays(const Model& m, int side) {
  switch (side) {
    case South:
      return {m.Ccells, m.Csurfs, 1, 2};
    case East:
      return {m.Ccelle, m.Csurfe, 2, 3};
    case North:
      return {m.Ccelln, m.Csurfn, 3, 4};
    default:
      return {m.Ccellw, m.Csurfw, 4, 1};
  }
}

// Gives -1 when the cell or its point number falls outside the arrays, so callers test for a
// negative result before they read Px or Py. Entry 0 of the table is null: corner must be 1 to 4.
int cornerPoint(const Model& m, int c, int corner) {
  const Array<int>* p[5] = {nullptr, &m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4};
  if (!inside(*p[corner], c)) return -1;
  const int q = (*p[corner])[c];
  return inside(m.Px, q) && inside(m.Py, q) ? q : -1;
}

// An index out of range reads as 0, the same value that stands for no neighbour, so a walk over
// cells ends there instead of reading past an array.
int valueAt(const Array<int>& a, int c) { return inside(a, c) ? a[c] : 0; }

struct SidePick {
  int cell = 0, side = 0;
};

// The open side whose midpoint lies nearest the click, below 50 squared pixels.
SidePick nearestOpenSide(Model& m) {
  const PlanTransform t = planTransform(m.view, m.view.DischargeEditorOffsetX, m.view.DischargeEditorOffsetY);
  // Positions stay unrounded here, so the midpoints of short sides are compared by fractions of a
  // pixel.
  auto placed = [&](int q, double& x, double& h) {
    x = (m.Px[q] - t.originX) * t.scale + t.panX * t.width;
    h = (m.Py[q] - t.originY) * t.scale + t.panY * t.height;
  };
  SidePick pick;
  double best = 1e8;
  // Cleared before the search: after a miss it stays 0, and pickSide adds nothing unless it is
  // above 0.
  m.editor.PickedSideSurface = 0;
  // Cells count from 1, so the last usable index is the array size less one. An empty Ccellt gives
  // -1 and the loop doesn't run.
  const int n = std::min<long long>(m.grid.NoCells, static_cast<long long>(m.Ccellt.size()) - 1);
  for (int c = 1; c <= n; ++c) {
    if (m.Ccellt[c] != 0 || valueAt(m.C2Dlayer, c) == 1) continue;
    for (int side = South; side <= West; ++side) {
      const SideArrays s = sideArrays(m, side);
      const int a = cornerPoint(m, c, s.from), b = cornerPoint(m, c, s.to);
      if (a < 0 || b < 0 || valueAt(s.cell, c) != 0) continue;
      double xa, ha, xb, hb;
      placed(a, xa, ha);
      placed(b, xb, hb);
      const double dx = 0.5 * (xa + xb) - m.view.ClickX, dy = 0.5 * (ha + hb) - m.view.ClickY;
      const double d = dx * dx + dy * dy;
      // A midpoint 5 and 4 pixels off gives 25 + 16 = 41 and is taken; one 5 and 5 off gives 50
      // and is not. On a tie the side found first stays.
      if (d < 50 && d < best) {
        best = d;
        pick = {c, side};
        m.editor.PickedSideSurface = valueAt(s.surface, c);
      }
    }
  }
  return pick;
}

// Appends to the group's lists; false when a list is full.
bool addPolylinePoint(DischargeGroup& g, double x, double y) {
  if (g.xyno < 0 || g.xyno >= DischargeGroup::MaxPolylinePoints) return false;
  // The count is raised before the write, so entries start at index 1 and slot 0 stays unused.
  // With xyno 0 the point goes to index 1 and the list needs 2 places.
  const size_t need = static_cast<size_t>(g.xyno) + 2;
  if (g.xPoint.size() < need) g.xPoint.resize(std::max(need, 2 * g.xPoint.size()));
  if (g.yPoint.size() < need) g.yPoint.resize(std::max(need, 2 * g.yPoint.size()));
  ++g.xyno;
  g.xPoint[g.xyno] = x;
  g.yPoint[g.xyno] = y;
  return true;
}

// Numbered from 1 like the polyline, with the highest entry at index limit. The list grows by
// doubling at least, so a long series doesn't resize for each surface.
bool addSurface(DischargeGroup& g, int surface, int limit) {
  if (g.surfaces < 0 || g.surfaces >= limit) return false;
  const size_t need = static_cast<size_t>(g.surfaces) + 2;
  if (g.surfaceList.size() < need) g.surfaceList.resize(std::max(need, 2 * g.surfaceList.size()));
  g.surfaceList[++g.surfaces] = surface;
  return true;
}

// One cell of a pick: the side's world midpoint joins the polyline, and
// the column below the cell gives its surfaces on that side within the
// group's levels. False when a list was full.
bool addColumnSides(Model& m, DischargeGroup& g, int top, int side, int limit) {
  const SideArrays s = sideArrays(m, side);
  bool room = true;
  const int a = cornerPoint(m, top, s.from), b = cornerPoint(m, top, s.to);
  if (a >= 0 && b >= 0) room = addPolylinePoint(g, 0.5 * (m.Px[a] + m.Px[b]), 0.5 * (m.Py[a] + m.Py[b]));
  int c = top;
  // The top cell counts as level MaxK and each step down as one less. With MaxK 5 and levels 2 to
  // 3, the first two cells are passed over and the third and fourth give their surfaces.
  for (int level = m.ctl.MaxK; c > 0 && level >= 1; --level) {
    if (level >= g.levelFrom && level <= g.levelTo) room = addSurface(g, valueAt(s.surface, c), limit) && room;
    c = valueAt(m.Ccellb, c);
  }
  return room;
}

// The guard bounds the climb to MaxK + 2 steps, so links that formed a ring could not hang the
// window.
int topOf(const Model& m, int c) {
  for (int guard = 0; guard <= m.ctl.MaxK + 1 && valueAt(m.Ccellt, c) > 0; ++guard) c = m.Ccellt[c];
  return c;
}

// Along the boundary: from a south side east, from east north, from north
// west, from west south.
int nextAlong(const Model& m, int c, int side) {
  // Indexed by Side, so the order must follow the enumerators South, East, North, West.
  static constexpr int Next[4] = {East, North, West, South};
  return valueAt(sideArrays(m, Next[side]).cell, c);
}

}  // namespace

void EditorMouse::pickSide() {
  if (refusedWhileComputing()) return;
  const SidePick pick = nearestOpenSide(m_);
  const int group = m_.view.SideDischargeGroup;
  if (m_.editor.PickedSideSurface > 0 && group >= 0 && static_cast<size_t>(group) < m_.flow.groups.size()) {
    DischargeGroup& g = m_.flow.groups[group];
    const int step = m_.view.AreaSeriesStep;
    bool room = true;
    if (step == 0) {
      room = addColumnSides(m_, g, pick.cell, pick.side, DischargeGroup::MaxSurfaces - 1);
    } else {
      int c = pick.cell;
      for (int k = 0; k < step && c > 0; ++k) {
        // The call stands left of the &&, so a full list met in one column doesn't keep the later
        // columns from being tried, and room still remembers the failure.
        room = addColumnSides(m_, g, c, pick.side, 99999) && room;
        c = nextAlong(m_, topOf(m_, c), pick.side);
      }
    }
    // Told after the loop, hence once for a whole series. What was added before a list ran full
    // stays in the group.
    if (!room) message(editor_text::TooManyPoints);
  }
  redraw();
}

// State 103: the top cell whose centre lies nearest the click joins the
// current surface source.
void EditorMouse::pickSurfaceSourceCell() {
  if (refusedWhileComputing()) return;
  const PlanTransform t = planTransform(m_.view, m_.view.DischargeEditorOffsetX, m_.view.DischargeEditorOffsetY);
  // No pixel radius applies here: the nearest top cell wins however far off it lies, within this
  // sum of the two offsets. A click at (100, 200) and a centre at (103, 196) give 3 + 4 = 7.
  long long best = 100000;
  int found = 0;
  const int n = std::min<long long>({m_.grid.NoCells, static_cast<long long>(m_.Ccellt.size()) - 1,
                                     static_cast<long long>(m_.Cxcenter.size()) - 1,
                                     static_cast<long long>(m_.Cycenter.size()) - 1});
  for (int c = 1; c <= n; ++c) {
    if (m_.Ccellt[c] != 0) continue;
    const auto x = t.x(m_.Cxcenter[c]), h = t.h(m_.Cycenter[c]);
    if (!x || !h) continue;
    const long long d = std::llabs(static_cast<long long>(m_.view.ClickX) - *x) + std::llabs(static_cast<long long>(m_.view.ClickY) - *h);
    if (d < best) {
      best = d;
      found = c;
    }
  }
  const int k = m_.view.SurfaceSourceComponent;
  if (found > 0 && k >= 0 && k < SurfaceSource::Areas) {
    SurfaceSource& s = m_.SurfaceSources[k];
    // Unlike the group lists, cells fills from index 0, so noCells is both the count and the next
    // free place. A cell clicked twice is entered twice.
    if (s.noCells < 0 || s.noCells >= SurfaceSource::MaxCells)
      message(editor_text::NoRoomSurfaceCells);
    else
      s.cells[s.noCells++] = found;
  }
  redraw();
}

// State 303: the column whose centre is hit, and the square of columns of
// the brush around it, take the brush's roughness.
void EditorMouse::paintRoughness(int x, int y) {
  WindowViewState& v = m_.view;
  // Cleared first, so a click that hits no column or is refused leaves no drag active.
  v.DragActive = 0;
  m_.editor.DragStartX = x;
  m_.editor.DragStartY = y;
  const PlanTransform t = planTransform(v, v.RoughnessEditorOffsetX, v.RoughnessEditorOffsetY);
  const int maxI = std::min<long long>(m_.ctl.MaxI, static_cast<long long>(std::min(m_.Xgrid.rows(), m_.Ygrid.rows())) - 1);
  const int maxJ = std::min<long long>(m_.ctl.MaxJ, static_cast<long long>(std::min(m_.Xgrid.cols(), m_.Ygrid.cols())) - 1);
  // Column (i, j) lies between grid lines i - 1 and i, and j - 1 and j, so both start at 2.
  for (int i = 2; i <= maxI; ++i)
    for (int j = 2; j <= maxJ; ++j) {
      const double X = (m_.Xgrid(i - 1, j - 1) + m_.Xgrid(i - 1, j) + m_.Xgrid(i, j) + m_.Xgrid(i, j - 1)) / 4;
      const double Y = (m_.Ygrid(i - 1, j - 1) + m_.Ygrid(i - 1, j) + m_.Ygrid(i, j) + m_.Ygrid(i, j - 1)) / 4;
      const auto px = t.x(X), ph = t.h(Y);
      if (!px || !ph) continue;
      // t.h counts up from the bottom while y counts down from the top. In a height of 600, a
      // centre at 450 lies 150 from the top.
      const long long top = static_cast<long long>(std::trunc(t.height)) - *ph;
      if (std::llabs(static_cast<long long>(*px) - x) >= 5 || std::llabs(top - y) >= 5) continue;
      // Asked only once a column is hit, so a click beside the columns brings up no message.
      if (refusedWhileComputing()) return;
      v.DragActive = 1;
      v.PickedI = i;
      v.PickedJ = j;
      // Size n reaches n - 1 columns to each side: 1 paints one column, 2 paints 9, 3 paints 25,
      // cut off at the edge of the grid.
      const int n = std::max(1, v.RoughnessBrushSize);
      for (int a = std::max(2, i - n + 1); a <= std::min(maxI, i + n - 1); ++a)
        for (int b = std::max(2, j - n + 1); b <= std::min(maxJ, j + n - 1); ++b) {
          if (m_.Zgrid.null() || static_cast<size_t>(a) >= m_.Zgrid.extent(0) || static_cast<size_t>(b) >= m_.Zgrid.extent(1)) continue;
          const int cell = toPixel(m_.Zgrid(a, b, 0)).value_or(0);
          if (cell < 1 || !inside(m_.Croughness, cell)) continue;
          m_.Croughness[cell] = v.RoughnessBrushValue;
          const int bed = valueAt(m_.Cbedcell, cell);
          if (bed > 0 && inside(m_.Broughness, bed)) m_.Broughness[bed] = v.RoughnessBrushValue;
        }
      return redraw();
    }
}

}  // namespace nivra::gui
