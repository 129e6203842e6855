// The grid editor's commands as a table of command number and effect.
#include "gui/commands/editor_commands.h"

#include <algorithm>

#include "gui/commands/editor_messages.h"
#include "grid/bed.h"
#include "model/model.h"

namespace nivra::gui {

using T = CommandTarget;

// The gui:: qualifier is needed: inside the member the plain name finds the member itself, which
// hides the free function of the same name.
bool EditorContext::refusedWhileComputing() const { return gui::refusedWhileComputing(m.flags, message); }

namespace {

// ---- View > Geodata points ----

// The level range of the point colours: F 364 when given, else the levels
// read (a level of -1,000,000 or below is left out of the minimum).
void geodataColourRange(Model& m) {
  // The values go into the view state, so a later change of F 364 shows only when this runs again.
  WindowViewState& v = m.view;
  if (m.ctl.F364Given == 1) {
    v.GeodataZMin = m.ctl.F364Value1;
    v.GeodataZMax = m.ctl.F364Value2;
    return;
  }
  // These starting values also bound the result: levels all above 10000 leave the minimum at
  // 10000, and with no points the minimum stays above the maximum.
  double high = -1000.0, low = 10000.0;
  // The smaller of count and array size keeps the loop inside GeodataZ if the two disagree.
  const long long n = std::min<long long>(m.geo.NoGeodataPoints, m.geo.GeodataZ.size());
  for (long long k = 0; k < n; ++k) {
    const double z = m.geo.GeodataZ[k];
    high = std::max(high, z);
    if (z > -1000000.0) low = std::min(low, z);
  }
  v.GeodataZMax = high;
  v.GeodataZMin = low;
}

// An interval picked from the point count, while none above 1 is chosen.
void geodataIntervalFor(Model& m) {
  int& interval = m.ctl.GeodataInterval;
  if (interval >= 2) return;
  const long long n = m.geo.NoGeodataPoints;
  static constexpr long long Counts[6] = {1000000000, 100000000, 10000000, 1000000, 100000, 10000};
  static constexpr int Steps[6] = {1000000, 100000, 10000, 1000, 100, 10};
  // Counts falls, so the first match is the largest one exceeded. For 250,000 points that is
  // 100,000, which gives interval 100; exactly 10,000 points match nothing and the interval stays
  // as it was.
  for (int k = 0; k < 6; ++k)
    if (n > Counts[k]) {
      interval = Steps[k];
      return;
    }
}

// Toggles the display. Hiding keeps the points, so showing them again needs no reading while more
// than one is held; otherwise they are read, and only then are the colour range and interval set.
// The refusal comes before any change, so a refused command leaves the display flag alone.
void viewGeodataPoints(EditorContext& c) {
  GeodataState& g = c.m.geo;
  if (g.ShowGeodata == 1) {
    g.ShowGeodata = 0;
  } else if (g.NoGeodataPoints > 1) {
    g.ShowGeodata = 1;
  } else {
    if (c.refusedWhileComputing()) return;  // the read makes the arrays anew
    g.ShowGeodata = 1;
    g.NoGeodataPoints = 0;
    readGeodata(c.m);
    geodataColourRange(c.m);
    geodataIntervalFor(c.m);
  }
  c.repaint.now();
}

// ---- connections and fixed points ----

void addConnectionsAndFixedPoints(CommandRouter& r, EditorContext& c) {
  // Capturing this local reference by reference binds the handlers to the Model itself, so they
  // stay valid after this function returns.
  Model& m = c.m;
  r.add(T::View, 32798, [&c, &m] {
    m.view.ConnectPointsMode = m.view.ConnectPointsMode == 0 ? 1 : 0;
    m.view.SelectedBlock = 0;
    c.repaint.now();
  });
  r.add(T::View, 32799, [&c, &m] {
    if (c.refusedWhileComputing()) return;
    if (m.grid.NoConnections > 0) --m.grid.NoConnections;
  });
  r.add(T::View, 32776, [&c, &m] {
    // Any state other than 0 goes back to 0, so this also leaves states such as 20 or 41.
    m.view.EditorMode = m.view.EditorMode == 0 ? 1 : 0;
    c.repaint.now();
  });
  r.add(T::View, 32908, [&c, &m] {
    if (m.ctl.NoMovePoints > 0) --m.ctl.NoMovePoints;
    c.repaint.now();
  });
}

// ---- geodata editing ----

void deleteGeodataMode(EditorContext& c) {
  Model& m = c.m;
  if (m.geo.ShowGeodata == 0) c.message(editor_text::NotReadGeodata);
  if (geodataStep(m.ctl.GeodataInterval) == 1)
    m.view.EditorMode = 20;
  else
    c.message(editor_text::IntervalNotOne);
  c.repaint.now();
}

void triangleRemoveGeodata(EditorContext& c) {
  if (c.refusedWhileComputing()) return;
  if (delGeodataValues(c.m) == -1) c.message(editor_text::CounterClockwise);
}

void addGeodataEditing(CommandRouter& r, EditorContext& c) {
  Model& m = c.m;
  r.add(T::View, 32856, [&c] { viewGeodataPoints(c); });
  r.add(T::View, 32906, [&c] { deleteGeodataMode(c); });
  r.add(T::View, 33112, [&m] {
    int& mode = m.view.EditorMode;
    // Cycles 40, 41, 42 and back to 40; from any other state it enters at 40.
    mode = mode == 41 ? 42 : mode == 40 ? 41 : 40;
  });
  r.add(T::View, 33114, [&c] { triangleRemoveGeodata(c); });
}

// ---- surface points ----

void addSurfacePoints(CommandRouter& r, EditorContext& c) {
  Model& m = c.m;
  r.add(T::View, 32982, [&c, &m] {
    if (m.view.SurfacePointCount > 0) --m.view.SurfacePointCount;
    c.repaint.now();
  });
  r.add(T::View, 32983, [&c, &m] {
    // Three points make the first triangle. This test precedes the slot test, so too few points
    // are reported even during a computation.
    if (m.view.SurfacePointCount < 3) return c.message(editor_text::ThreeSurfacePoints);
    if (c.refusedWhileComputing()) return;
    generateSurface(m);
    c.repaint.now();
  });
}

}  // namespace

void addEditorCommands(CommandRouter& router, EditorContext& ctx) {
  addConnectionsAndFixedPoints(router, ctx);
  addGeodataEditing(router, ctx);
  addSurfacePoints(router, ctx);
}

}  // namespace nivra::gui
