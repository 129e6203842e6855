// Button-down and button-up of the grid editor's states.
#include "gui/app/editor_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/commands/editor_messages.h"
#include "gui/views/grid_editor_view.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

// Grid point (i, j) of the structured arrays.
bool onGrid(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < std::min(m.Xgrid.rows(), m.Ygrid.rows()) &&
         static_cast<size_t>(j) < std::min(m.Xgrid.cols(), m.Ygrid.cols());
}

// World (X, Y) drawn within 5 pixels of the mouse point (x, y from the top).
bool hits(const PlanTransform& t, double X, double Y, int x, int y) {
  const auto px = t.x(X), ph = t.h(Y);
  if (!px || !ph) return false;
  const long long top = static_cast<long long>(std::trunc(t.height)) - *ph;
  return std::llabs(static_cast<long long>(*px) - x) < 5 && std::llabs(top - y) < 5;
}

// The geodata point nearest to the world point; the lowest index among equals.
int nearestGeodataPoint(const Model& m, double X, double Y) {
  const GeodataState& g = m.geo;
  double best = 1e15;
  int found = 0;
  const long long n = std::min<long long>(g.NoGeodataPoints, g.capacity());
  for (long long k = 0; k < n; ++k) {
    const double d = (X - g.GeodataX[k]) * (X - g.GeodataX[k]) + (Y - g.GeodataY[k]) * (Y - g.GeodataY[k]);
    if (d < best) {
      best = d;
      found = static_cast<int>(k);
    }
  }
  return found;
}

bool geodataHeld(const Model& m) { return m.geo.NoGeodataPoints > 0 && !m.geo.GeodataX.null(); }

// The click as a world point with the grid editor's pan.
struct WorldClick {
  double x, y;
};
WorldClick worldClick(const Model& m) {
  const PlanTransform t = gridEditorTransform(m.view);
  return {t.worldX(m.view.ClickX), t.worldY(m.view.ClickY)};
}

bool clockwise(const EditorRecords& e) {
  const auto& k = e.BlockCorners;
  const double d1x = k[0].x - k[2].x, d1y = k[0].y - k[2].y;
  const double d2x = k[1].x - k[3].x, d2y = k[1].y - k[3].y;
  return d1x * d2y - d1y * d2x < 0;
}

}  // namespace

bool findGridPoint(const Model& m, int x, int y, int& iHit, int& jHit) {
  const PlanTransform t = gridEditorTransform(m.view);
  for (int i = 1; i <= m.ctl.MaxI; ++i)
    for (int j = 1; j <= m.ctl.MaxJ; ++j)
      if (onGrid(m, i, j) && hits(t, m.Xgrid(i, j), m.Ygrid(i, j), x, y)) {
        iHit = i;
        jHit = j;
        return true;
      }
  return false;
}

void EditorMouse::redraw() const {
  if (hooks_.redraw) hooks_.redraw();
}

void EditorMouse::message(const std::string& text) const {
  if (hooks_.message) hooks_.message(text);
}

bool EditorMouse::refusedWhileComputing() { return gui::refusedWhileComputing(m_.flags, hooks_.message); }

void EditorMouse::buttonDown(int x, int y, Size client) {
  WindowViewState& v = m_.view;
  setDrawingSize(v, client);
  v.ClickX = x;
  v.ClickY = client.height - y;
  const int state = v.EditorMode;
  switch (state) {
    case 0:
    case 1:
      return pickGridPoint(x, y, state == 1);
    case 10:
    case 11:
    case 12:
    case 13:
      return blockCorner();
    case 20:
      return removeGeodataPoint();
    case 21:
      return addGeodataPoint();
    case 22:
    case 24:
      return pickGeodataPoint(state);
    case 23:
      return insertGeodataPoints();
    case 30:
    case 31:
      return placeSurfacePoint();
    case 40:
    case 41:
    case 42: {
      const WorldClick w = worldClick(m_);
      m_.geo.GeodataBox.x[state - 39] = w.x;
      m_.geo.GeodataBox.y[state - 39] = w.y;
      return redraw();
    }
    case 101:
      return pickSide();
    case 103:
      return pickSurfaceSourceCell();
    case 303:
      return paintRoughness(x, y);
    default:
      return;
  }
}

// States 0 and 1: the first grid point within 5 pixels starts a drag; in
// state 1 it also becomes the next fixed point.
void EditorMouse::pickGridPoint(int x, int y, bool addFixedPoint) {
  WindowViewState& v = m_.view;
  v.DragActive = 0;
  m_.editor.DragStartX = x;
  m_.editor.DragStartY = y;
  int i = 0, j = 0;
  if (!findGridPoint(m_, x, y, i, j)) return;
  v.DragActive = 1;
  v.PickedI = i;
  v.PickedJ = j;
  if (!addFixedPoint) return;
  ControlVars& c = m_.ctl;
  if (c.NoMovePoints >= ControlVars::MovePointsMax) {
    message(editor_text::NoRoomFixedPoints);
  } else {
    ++c.NoMovePoints;
    c.NoMovePointI[c.NoMovePoints] = i;
    c.NoMovePointJ[c.NoMovePoints] = j;
  }
  redraw();
}

// States 10 to 13: the corners of a new block, which must run clockwise.
void EditorMouse::blockCorner() {
  WindowViewState& v = m_.view;
  const WorldClick w = worldClick(m_);
  auto& corner = m_.editor.BlockCorners[v.EditorMode - 10];
  corner = {w.x, w.y};
  if (v.EditorMode < 13) {
    ++v.EditorMode;
    return redraw();
  }
  v.EditorMode = 14;
  if (!clockwise(m_.editor)) {
    message(editor_text::WrongDirection);
    v.EditorMode = m_.ctl.MpiBlocks >= 2 ? 12 : 10;
  }
  redraw();
}

// State 20: the nearest point goes; the later points, with their removal
// flags, move down by one.
void EditorMouse::removeGeodataPoint() {
  if (geodataHeld(m_)) {
    if (refusedWhileComputing()) return;
    GeodataState& g = m_.geo;
    const WorldClick w = worldClick(m_);
    const int k = nearestGeodataPoint(m_, w.x, w.y);
    const long long n = std::min<long long>(g.NoGeodataPoints, g.capacity());
    const bool flags = !g.GeodataFlag.null() && g.GeodataFlag.size() >= static_cast<size_t>(n);
    for (long long q = k; q + 1 < n; ++q) {
      g.GeodataX[q] = g.GeodataX[q + 1];
      g.GeodataY[q] = g.GeodataY[q + 1];
      g.GeodataZ[q] = g.GeodataZ[q + 1];
      if (flags) g.GeodataFlag[q] = g.GeodataFlag[q + 1];
    }
    g.NoGeodataPoints = static_cast<int>(n - 1);
  }
  redraw();
}

namespace {

// Room for `count` more geodata points behind the points held.
bool geodataRoom(const Model& m, int count) {
  const GeodataState& g = m.geo;
  if (g.GeodataX.null() || g.GeodataY.null() || g.GeodataZ.null()) return false;
  const long long room = std::min({g.GeodataX.size(), g.GeodataY.size(), g.GeodataZ.size()});
  return g.NoGeodataPoints >= 0 && g.NoGeodataPoints + static_cast<long long>(count) <= room;
}

void appendGeodataPoint(Model& m, double x, double y, double z) {
  GeodataState& g = m.geo;
  const int k = g.NoGeodataPoints++;
  g.GeodataX[k] = x;
  g.GeodataY[k] = y;
  g.GeodataZ[k] = z;
  if (!g.GeodataFlag.null() && static_cast<size_t>(k) < g.GeodataFlag.size()) g.GeodataFlag[k] = 0;
}

}  // namespace

// State 21: a point at the click with the level of the last level dialog.
void EditorMouse::addGeodataPoint() {
  if (refusedWhileComputing()) return;
  if (m_.geo.GeodataX.null())
    message(editor_text::ReadGeodataFirst);
  else if (!geodataRoom(m_, 1))
    message(editor_text::NoRoomGeodata);
  else {
    const WorldClick w = worldClick(m_);
    appendGeodataPoint(m_, w.x, w.y, m_.view.NewPointLevel);
  }
  redraw();
}

// State 22 picks the first end of an insertion; state 24 shows a point's
// level and takes it for the next added points.
void EditorMouse::pickGeodataPoint(int state) {
  const WorldClick w = worldClick(m_);
  const bool held = geodataHeld(m_);
  const int k = held ? nearestGeodataPoint(m_, w.x, w.y) : 0;
  if (state == 22) {
    m_.editor.FirstGeodataPick = k;
    if (held) m_.view.EditorMode = 23;
  } else if (held) {
    m_.editor.PickedGeodataPoint = k;
    m_.view.NewPointLevel = m_.geo.GeodataZ[k];
  }
  redraw();
}

// State 23: five points on the line from the first pick to the second.
void EditorMouse::insertGeodataPoints() {
  if (geodataHeld(m_)) {
    if (refusedWhileComputing()) return;
    const WorldClick w = worldClick(m_);
    EditorRecords& e = m_.editor;
    e.SecondGeodataPick = nearestGeodataPoint(m_, w.x, w.y);
    const GeodataState& g = m_.geo;
    const int p = std::clamp(e.FirstGeodataPick, 0, g.NoGeodataPoints - 1), q = e.SecondGeodataPick;
    if (!geodataRoom(m_, 5)) {
      message(editor_text::NoRoomGeodata);
    } else {
      static constexpr double Weights[5] = {0.17, 0.33, 0.5, 0.67, 0.83};
      const double px = g.GeodataX[p], py = g.GeodataY[p], pz = g.GeodataZ[p];
      const double qx = g.GeodataX[q], qy = g.GeodataY[q], qz = g.GeodataZ[q];
      for (double a : Weights)
        appendGeodataPoint(m_, a * px + (1 - a) * qx, a * py + (1 - a) * qy, a * pz + (1 - a) * qz);
    }
    m_.view.EditorMode = 22;
  }
  redraw();
}

// States 30 and 31: the newest surface point goes where the click is.
void EditorMouse::placeSurfacePoint() {
  const int k = std::clamp(m_.view.SurfacePointCount, 0, EditorRecords::MaxSurfacePoints);
  const WorldClick w = worldClick(m_);
  m_.editor.SurfacePoints[k].x = w.x;
  m_.editor.SurfacePoints[k].y = w.y;
  m_.view.EditorMode = 31;
  redraw();
}

// ---- button-up ----

void EditorMouse::buttonUp(int x, int y, Size client) {
  const WindowViewState& v = m_.view;
  if (v.DragActive != 1 || v.EditorMode != 0) return;
  if (v.ConnectPointsMode == 1) return join(x, y, client);
  if (m_.view.ViewMode == 4) drag(x, y);
}

// Every grid point within 5 pixels of the release point is joined to the
// picked point, which snaps onto it.
void EditorMouse::join(int x, int y, Size client) {
  WindowViewState& v = m_.view;
  const int yUp = client.height - y;
  const PlanTransform t = gridEditorTransform(v);
  const int pi = v.PickedI, pj = v.PickedJ;
  bool joined = false, full = false;
  for (int i = 1; i <= m_.ctl.MaxI - 1; ++i)
    for (int j = 1; j <= m_.ctl.MaxJ - 1; ++j) {
      if ((i == pi && j == pj) || !onGrid(m_, i, j) || !onGrid(m_, pi, pj)) continue;
      const auto px = t.x(m_.Xgrid(i, j)), ph = t.h(m_.Ygrid(i, j));
      if (!px || !ph || std::llabs(static_cast<long long>(*px) - x) >= 5 || std::llabs(static_cast<long long>(yUp) - *ph) >= 5)
        continue;
      if (!joined && refusedWhileComputing()) return;
      if (m_.grid.NoConnections >= BlockTable::MaxConnections) {
        full = true;
        continue;
      }
      m_.grid.connections[m_.grid.NoConnections++] = {pi, i, pj, j};
      m_.Xgrid(pi, pj) = m_.Xgrid(i, j);
      m_.Ygrid(pi, pj) = m_.Ygrid(i, j);
      v.DragActive = 0;
      joined = true;
    }
  if (full) message(editor_text::NoRoomConnections);
  if (joined || full) redraw();
}

// The picked point moves by the whole displacement, and the points joined
// to it by a connection with it.
void EditorMouse::drag(int x, int y) {
  const WindowViewState& v = m_.view;
  if (!onGrid(m_, v.PickedI, v.PickedJ)) return;
  if (refusedWhileComputing()) return;
  const double dx = (x - m_.editor.DragStartX) / v.PlotScale;
  const double dy = (y - m_.editor.DragStartY) / v.PlotScale;
  auto move = [&](int i, int j) {
    if (!onGrid(m_, i, j)) return;
    m_.Xgrid(i, j) += dx;
    m_.Ygrid(i, j) -= dy;
  };
  move(v.PickedI, v.PickedJ);
  const int n = std::clamp(m_.grid.NoConnections, 0, BlockTable::MaxConnections);
  for (int k = 0; k < n; ++k) {
    const Connection& c = m_.grid.connections[k];
    if (c.i1 == v.PickedI && c.j1 == v.PickedJ) move(c.i2, c.j2);
    if (c.i2 == v.PickedI && c.j2 == v.PickedJ) move(c.i1, c.j1);
  }
  redraw();
}

}  // namespace nivra::gui
