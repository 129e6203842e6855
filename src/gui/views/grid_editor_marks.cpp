// The editing aids of the grid editor's picture, drawn over the blocks in
// this order: the corners of a block being added, the scale bar, block
// connections, fixed points, attraction crosses, geodata points and the
// geodata window, grid-point labels, surface points with their triangle
// strip, the removal triangle and the status texts.
#include <cstdarg>

#include "gui/views/geodata_diamond.h"
#include "gui/views/grid_editor_plan.h"
#include "model/c_locale.h"

namespace nivra::gui::editor_picture {

// Draws the marks that lie over the grid blocks, most of them chosen by the current editor mode.
// drawEditingAids runs the helpers one after another on a shared canvas, so a later mark covers an
// earlier one, and pen and text colour carry over until the next helper sets them. World positions
// come from the plan's transform, while the scale bar reads the scale and drawing height in the
// display state, so the picture geometry must be set before any of this runs. Texts with numbers
// are built by the bounded formatter, which cuts them to the limit.
std::string bounded(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vcformat(format, ap);
  va_end(ap);
  if (text.size() > EditorTextLimit) text.resize(EditorTextLimit);
  return text;
}

namespace {

// ---- corners, scale bar, connections, fixed and attraction points ----

void drawNewBlockCorners(const Model& m, const PlanTransform& t, Canvas& c) {
  const int mode = m.view.EditorMode;
  // Modes 10 to 14 stand for 0 to 4 corners placed so far.
  if (mode < 10 || mode > 14) return;
  c.setPen(GreenPen);
  const auto& k = m.editor.BlockCorners;
  const auto first = t.logical(k[0].x, k[0].y);
  if (!first) return;
  c.moveTo(first->x, first->y);
  const int n = std::min(mode - 10, 4);
  // The first lineTo goes to the corner already moved to and has no length. In mode 12 the loop
  // therefore shows one side, from corner 0 to corner 1, and in mode 10 nothing is drawn.
  for (int q = 0; q < n; ++q)
    if (const auto p = t.logical(k[q].x, k[q].y)) c.lineTo(p->x, p->y);
  if (mode == 14) c.lineTo(first->x, first->y);
}

// The bar's length in metres: a whole number of the power of ten that
// brings 0.4 of the drawing height into 1..10.
double scaleBarLength(double drawHeight, double plotScale) {
  // With a height of 600 and a scale of 0.5, L starts at 480 and goes to 48 and then 4.8 while f
  // grows to 100. The result is 4 * 100 = 400 m.
  double L = 0.4 * drawHeight / plotScale, f = 1.0;
  // The limit of ten steps ends the loop even when L is infinite or zero and could never come into
  // range.
  for (int k = 0; k < 10; ++k) {
    if (L > 10) {
      L *= 0.1;
      f *= 10;
    } else if (L < 1) {
      L *= 10;
      f *= 0.1;
    } else {
      break;
    }
  }
  // Rounding down keeps the bar from exceeding 0.4 of the drawing height.
  return std::floor(L) * f;
}

void drawScaleBar(const Model& m, Canvas& c) {
  c.setPen(BlackPen);
  const double B = scaleBarLength(m.view.DrawHeight, m.view.PlotScale);
  // For 400 m at scale 0.5 the bar is 200 units long and ends at 210. If the length can't be
  // turned into a pixel number, the bar shrinks to nothing at x = 10.
  const int end = 10 + toPixel(m.view.PlotScale * B).value_or(0);
  // Heights are negative logical values, so the bar lies 30 units above the bottom edge with ticks
  // 5 units high pointing up.
  const Point bar[4] = {{10, -35}, {10, -30}, {end, -30}, {end, -35}};
  c.polyline(bar, 4);
  c.textOut(20, -50, bounded("%6.1lf m", B));
}

void drawConnectionsAndFixedPoints(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  const int connections = std::clamp(m.grid.NoConnections, 0, BlockTable::MaxConnections);
  if (connections >= 1) {
    c.setPen(BluePen);
    // Connections are stored from entry 0, while the fixed points below start at entry 1. Both are
    // blue and differ by size, half-side 3 against 2.
    for (int k = 0; k < connections; ++k) p.square(c, m.grid.connections[k].i1, m.grid.connections[k].j1, 3);
  }
  const int fixed = std::clamp(m.ctl.NoMovePoints, 0, ControlVars::MovePointsMax);
  if (fixed >= 1) c.setPen(BluePen);
  for (int k = 1; k <= fixed; ++k) p.square(c, m.ctl.NoMovePointI[k], m.ctl.NoMovePointJ[k], 2);
}

// Type 4 and any other type keep the pen selected last.
void drawAttractionPoints(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  const int n = std::clamp(m.ctl.AttractionCount, 0, ControlVars::AttractionMax);
  static constexpr Pen ByType[4] = {BluePen, GreenPen, RedPen, DarkRedPen};
  for (int k = 1; k <= n; ++k) {
    const AttractionRecord& a = m.ctl.AttractionList[k];
    // If the very first point has a type outside 0..3, it takes the pen left by the fixed points,
    // the connections or the scale bar.
    if (a.type >= 0 && a.type <= 3) c.setPen(ByType[a.type]);
    const auto q = p.at(a.i, a.j);
    if (!q) continue;
    c.moveTo(q->x - 5, q->y + 5);
    c.lineTo(q->x + 5, q->y - 5);
    c.moveTo(q->x + 5, q->y + 5);
    c.lineTo(q->x - 5, q->y - 5);
  }
}

// ---- geodata ----

Pen geodataPen(const WindowViewState& v, double z) {
  // With levels from 0 to 10 the step is 2: level 1 is red, 3 pink, 5 green, 7 cyan and 9 blue. If
  // both limits are equal the step is 0, and a level is red below the limit and blue from it
  // upwards.
  const double step = (v.GeodataZMax - v.GeodataZMin) / 5;
  if (z < v.GeodataZMin + step) return RedPen;
  if (z < v.GeodataZMin + 2 * step) return PinkPen;
  if (z < v.GeodataZMin + 3 * step) return GreenPen;
  // Blue is tested before the cyan fallback, so a level that is not a number, which fails every
  // comparison, comes out cyan.
  if (z >= v.GeodataZMin + 4 * step) return BluePen;
  return CyanPen;
}

void drawGeodata(const Model& m, const PlanTransform& t, Canvas& c) {
  const GeodataState& g = m.geo;
  if (g.ShowGeodata == 1 && !g.GeodataX.null()) {
    const long long n = std::min<long long>(g.NoGeodataPoints, g.capacity());
    const int step = geodataStep(m.ctl.GeodataInterval);
    // The interval counts stored points before the flag test. With a step of 5, points 0, 5, 10
    // are looked at, and a flagged one is not replaced by its neighbour.
    for (long long k = 0; k < n; k += step) {
      if (!g.GeodataFlag.null() && static_cast<size_t>(k) < g.GeodataFlag.size() && g.GeodataFlag[k] != 0) continue;
      const auto x = t.x(g.GeodataX[k]), h = t.h(g.GeodataY[k]);
      if (!x || !h || *x <= 0 || *x >= 3000 || *h <= 0 || *h >= 3000) continue;
      c.setPen(geodataPen(m.view, g.GeodataZ[k]));
      drawGeodataDiamond(c, *x, -*h);
    }
  }
  if (g.GeodataSFlag == 1) {
    c.setPen(BlackPen);
    // The two window corners are stored as x, y, x, y, so the pairs start at 0 and 2. They are
    // marked even when the geodata points are switched off.
    for (int k : {0, 2})
      if (const auto p = t.logical(g.GeodataS[k], g.GeodataS[k + 1])) drawGeodataDiamond(c, p->x, p->y);
  }
}

// ---- labels, surface points, removal triangle ----

void drawGridPointLabels(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  if (m.view.LegendMode != 1) return;
  c.setTextColour(colours::Green);
  // One step serves both directions, chosen by MaxI alone: up to 100 the labels fall on 1, 6, 11,
  // above that on 1, 11, 21.
  const int step = m.ctl.MaxI > 100 ? 10 : 5;
  for (int i = 1; i <= m.ctl.MaxI; i += step)
    for (int j = 1; j <= m.ctl.MaxJ; j += step)
      if (const auto q = p.at(i, j)) c.textOut(q->x, q->y, bounded("(%d,%d)", i, j));
}

// Shared by the point drawing and the status text so that both appear under the same condition.
bool surfacePointsShown(const WindowViewState& v) {
  return v.EditorMode == 31 || (v.EditorMode == 30 && v.SurfacePointCount > 0);
}

void drawSurfacePoints(const Model& m, const PlanTransform& t, Canvas& c) {
  if (!surfacePointsShown(m.view)) return;
  c.setPen(GreenPen);
  const auto& s = m.editor.SurfacePoints;
  const int count = std::clamp(m.view.SurfacePointCount, 0, EditorRecords::MaxSurfacePoints);
  // With a count of 4, state 31 gives 5, which marks points 1 to 4 and the triangles 1-2-3 and
  // 2-3-4. State 30 gives 4, which marks points 1 to 3 and one triangle.
  const int shown = count + (m.view.EditorMode - 30);  // state 30 leaves out the point not yet placed
  for (int k = 1; k <= shown - 1 && k <= EditorRecords::MaxSurfacePoints; ++k) {
    const auto q = t.logical(s[k].x, s[k].y);
    if (!q) continue;
    Plan::squareAt(c, *q, 2);
    c.textOut(q->x + 2, q->y - 2, bounded(" %9.4lf m ", s[k].level));
  }
  for (int k = 1; k <= shown - 3 && k + 2 <= EditorRecords::MaxSurfacePoints; ++k) {
    const auto a = t.logical(s[k].x, s[k].y), b = t.logical(s[k + 1].x, s[k + 1].y),
               d = t.logical(s[k + 2].x, s[k + 2].y);
    if (!a || !b || !d) continue;
    c.moveTo(a->x, a->y);
    c.lineTo(b->x, b->y);
    c.lineTo(d->x, d->y);
    c.lineTo(a->x, a->y);
  }
}

void drawRemovalTriangle(const Model& m, const PlanTransform& t, Canvas& c) {
  const int mode = m.view.EditorMode;
  if (mode < 40 || mode > 42) return;
  c.setPen(GreenPen);
  const auto& box = m.geo.GeodataBox;
  const auto p1 = t.logical(box.x[1], box.y[1]);
  if (!p1) return;
  c.moveTo(p1->x, p1->y);
  // Modes 40, 41 and 42 have one, two and three corners. A single corner has no side to draw, so
  // it gets a square; two give a line, three a closed triangle. Corners are stored from index 1.
  if (mode == 40) return Plan::squareAt(c, *p1, 2);
  if (const auto p2 = t.logical(box.x[2], box.y[2])) c.lineTo(p2->x, p2->y);
  if (mode != 42) return;
  if (const auto p3 = t.logical(box.x[3], box.y[3])) c.lineTo(p3->x, p3->y);
  c.lineTo(p1->x, p1->y);
}

// ---- status texts ----

void status(Canvas& c, Rgb colour, int h, const std::string& text) {
  c.setTextColour(colour);
  c.textOut(10, -h, text);
}

void drawStatusTexts(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  const WindowViewState& v = m.view;
  constexpr Rgb Red = colours::Red, Magenta{255, 0, 255}, Yellow{255, 255, 0};
  const int mode = v.EditorMode;
  const int geodata = m.geo.NoGeodataPoints;
  if (mode >= 40 && mode <= 42) status(c, Red, 70, bounded("Delete geodata points mode: %d points ", mode - 39));
  if (surfacePointsShown(v)) status(c, Red, 70, bounded("Surface points mode: %d points ", v.SurfacePointCount));
  if (mode == 1) status(c, Red, 50, bounded("NoMovePoint Mode: %d", m.ctl.NoMovePoints));
  if (mode == 20) status(c, Red, 50, bounded("Remove Geodata Points Mode %d", geodata));
  if (mode == 21) status(c, Red, 50, bounded("Add Geodata Points Mode %d", geodata));
  if (mode == 22) status(c, Magenta, 80, "Select Geodata Point 1");
  if (mode == 23) status(c, Magenta, 80, "Select Geodata Point 2");
  const int k = m.editor.PickedGeodataPoint;
  // The picked index is checked against the array before the level is read, so a pick that is out
  // of range shows no text.
  if (mode == 24 && !m.geo.GeodataZ.null() && k >= 0 && static_cast<size_t>(k) < m.geo.GeodataZ.size())
    status(c, Magenta, 80, bounded("Geodata point %d: level %lf m", k, m.geo.GeodataZ[k]));
  if (v.ConnectPointsMode == 1) status(c, Yellow, 50, bounded("Connect Points Mode: %d", m.grid.NoConnections));
  if (v.DragActive == 1) status(c, Magenta, 80, bounded("Hit %d %d ", v.PickedI, v.PickedJ));
  if (v.Show1dInflowOutflow == 1 && m.grid.NoBlocks >= 1) {
    const Block& b = m.grid.blocks[1];
    c.setTextColour(Red);
    // The labels sit on the first and last i-lines of block 1, at half of jend rounded down: jend
    // 20 gives j = 10, jend 7 gives j = 3.
    if (const auto q = p.at(b.istart - 1, b.jend / 2)) c.textOut(q->x, q->y, "Inflow");
    c.setTextColour(colours::Green);
    if (const auto q = p.at(b.iend, b.jend / 2)) c.textOut(q->x, q->y, "Outflow");
  }
}

}  // namespace

// The order matters beyond overlap, because attraction points of an unlisted type take over the
// pen of the steps before them.
void drawEditingAids(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  drawNewBlockCorners(m, p.t, c);
  drawScaleBar(m, c);
  drawConnectionsAndFixedPoints(p, c);
  drawAttractionPoints(p, c);
  drawGeodata(m, p.t, c);
  drawGridPointLabels(p, c);
  drawSurfacePoints(m, p.t, c);
  drawRemovalTriangle(m, p.t, c);
  drawStatusTexts(p, c);
}

}  // namespace nivra::gui::editor_picture
