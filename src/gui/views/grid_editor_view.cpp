// The grid editor's picture, drawn in the order of its layers: blocks,
// column steps, new-block corners, scale bar, connections, fixed points,
// attraction crosses, geodata points and window, grid-point labels, surface
// points, the removal triangle and the status texts.
#include "gui/views/grid_editor_view.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "gui/platform/to_pixel.h"
#include "gui/views/geodata_diamond.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

// ---- the transform ----

std::optional<int> PlanTransform::x(double X) const { return toPixel((X - originX) * scale + panX * width); }
std::optional<int> PlanTransform::h(double Y) const { return toPixel((Y - originY) * scale + panY * height); }

std::optional<Point> PlanTransform::logical(double X, double Y) const {
  const auto px = x(X), ph = h(Y);
  if (!px || !ph) return std::nullopt;
  return Point{*px, -*ph};
}

PlanTransform planTransform(const WindowViewState& v, double panX, double panY) {
  return {v.PlotScale, v.PlotOriginX, v.PlotOriginY, panX, panY, v.DrawWidth, v.DrawHeight};
}

PlanTransform gridEditorTransform(const WindowViewState& v) {
  return planTransform(v, v.GridEditorOffsetX, v.GridEditorOffsetY);
}

void setDrawingSize(WindowViewState& v, Size client) {
  v.DrawWidth = client.width;
  v.DrawHeight = client.height;
  if (v.PrintExtent > 1.0 && client.height > 0) {
    v.DrawWidth = client.width * v.PrintExtent / client.height;
    v.DrawHeight = v.PrintExtent;
  }
}

namespace {

// ---- pens ----

constexpr Rgb DarkGreen{0, 128, 0};
constexpr Rgb Pink{255, 128, 128};
constexpr Pen BlackPen{colours::Black, 1}, NavyPen{colours::Navy, 1}, DarkGreenPen{DarkGreen, 1};
constexpr Pen DarkRedPen{colours::DarkRed, 2}, RedPen{colours::Red, 2}, PinkPen{Pink, 2};
constexpr Pen GreenPen{colours::Green, 2}, CyanPen{colours::Cyan, 2}, BluePen{colours::Blue, 2};

// A text formatted into a bounded buffer, cut to fit.
std::string bounded(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string bounded(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vcformat(format, ap);
  va_end(ap);
  if (text.size() > EditorTextLimit) text.resize(EditorTextLimit);
  return text;
}

// The grid points and columns of the structured arrays, placed.
struct Plan {
  const Model& m;
  PlanTransform t;

  bool has(int i, int j) const {
    return i >= 0 && j >= 0 && static_cast<size_t>(i) < std::min(m.Xgrid.rows(), m.Ygrid.rows()) &&
           static_cast<size_t>(j) < std::min(m.Xgrid.cols(), m.Ygrid.cols());
  }
  std::optional<Point> at(int i, int j) const {
    if (!has(i, j)) return std::nullopt;
    return t.logical(m.Xgrid(i, j), m.Ygrid(i, j));
  }
  // The bottom cell number of column (i, j), kept as a double in level 0; 0 none.
  int bottomCell(int i, int j) const {
    const auto& Z = m.Zgrid;
    if (i < 0 || j < 0 || Z.null() || static_cast<size_t>(i) >= Z.extent(0) || static_cast<size_t>(j) >= Z.extent(1))
      return 0;
    return toPixel(Z(i, j, 0)).value_or(0);
  }
  bool holdsCells(int i, int j) const { return bottomCell(i, j) > 0; }
  // A square of half-side `a` device units around grid point (i, j).
  void square(Canvas& c, int i, int j, int a) const {
    if (const auto p = at(i, j)) squareAt(c, *p, a);
  }
  static void squareAt(Canvas& c, Point p, int a) {
    c.polygon({Point{p.x - a, p.y - a}, Point{p.x + a, p.y - a}, Point{p.x + a, p.y + a}, Point{p.x - a, p.y + a}});
  }
};

// ---- step 3: origin, extent and scale ----

struct Extent {
  double ox = 0.0, oy = 0.0, e = 1.0;
};

template <class Each>
Extent extentOver(Each&& each) {
  Extent r{1e300, 1e300, 0.0};
  each([&](double x, double y) {
    r.ox = std::min(r.ox, x);
    r.oy = std::min(r.oy, y);
  });
  each([&](double x, double y) { r.e = std::max({r.e, x - r.ox, y - r.oy}); });
  return r;
}

Extent cellExtent(const Model& m) {
  const int n = std::min<long long>(m.grid.NoCells, std::min({m.Ccellt.size(), m.Cpoint1.size()}) - 1);
  return extentOver([&](auto&& f) {
    for (int c = 1; c <= n; ++c) {
      const int p = m.Cpoint1[c];
      if (m.Ccellt[c] == 0 && p >= 0 && static_cast<size_t>(p) < std::min(m.Px.size(), m.Py.size())) f(m.Px[p], m.Py[p]);
    }
  });
}

Extent geodataExtent(const Model& m) {
  const long long n = std::min<long long>(m.geo.NoGeodataPoints, std::min(m.geo.GeodataX.size(), m.geo.GeodataY.size()));
  return extentOver([&](auto&& f) {
    for (long long k = 0; k < n; ++k) f(m.geo.GeodataX[k], m.geo.GeodataY[k]);
  });
}

Extent pictureExtent(Model& m) {
  WindowViewState& v = m.view;
  if (m.geo.GeodataSFlag == 1) {
    v.GridEditorOffsetX = 0.0;
    v.GridEditorOffsetY = 0.0;
    v.GridEditorZoom = 1.0;
    return {m.geo.GeodataS[0], m.geo.GeodataS[1], m.geo.GeodataS[3] - m.geo.GeodataS[1]};
  }
  if (m.grid.NoCells >= 1 && !m.Ccellt.null() && !m.Cpoint1.null() && !m.Px.null() && !m.Py.null()) {
    const Extent e = cellExtent(m);
    if (e.ox < 1e300) return e;
  }
  if (m.geo.NoGeodataPoints >= 1 && !m.geo.GeodataX.null()) return geodataExtent(m);
  return {0.0, 0.0, 1.0};
}

void setGeometry(Model& m, Canvas& c) {
  WindowViewState& v = m.view;
  setDrawingSize(v, c.clientSize());
  c.setOrigin(0, -static_cast<int>(std::trunc(v.DrawHeight)));
  const Extent e = pictureExtent(m);
  v.PlotOriginX = e.ox;
  v.PlotOriginY = e.oy;
  v.PlotScale = v.DrawHeight * v.GridEditorZoom / (e.e + 0.00001);
}

// ---- step 5: blocks ----

int cellStride(const Model& m) {
  const double s = std::sqrt(2.0 * m.grid.NoCells / (m.ctl.MaxK * m.view.GridEditorZoom)) / 50.0;
  if (!(s >= 1.0)) return 1;
  return static_cast<int>(std::min(s, 1e6));
}

// A cell's label: its bottom cell number (legend 2) or the generator's
// column type, the number of cells of the column (legend 3).
void cellLabel(const Plan& p, Canvas& c, const std::array<Point, 4>& q, int i, int j) {
  const Model& m = p.m;
  long long sx = 0, sy = 0;
  for (const Point& p : q) {
    sx += p.x;
    sy += p.y;
  }
  const int x = static_cast<int>(sx / 4) - 6, y = static_cast<int>(sy / 4) - 6;
  if (m.view.LegendMode == 2)
    c.textOut(x, y, bounded("%d", p.bottomCell(i, j)));
  else if (!m.NoCellsIJ.null() && static_cast<size_t>(i) < m.NoCellsIJ.rows() && static_cast<size_t>(j) < m.NoCellsIJ.cols())
    c.textOut(x, y, bounded("%d", m.NoCellsIJ(i, j)));
}

void drawBlockCells(const Plan& p, Canvas& c, const Block& b, int stride) {
  const Model& m = p.m;
  for (int i = b.istart; i <= b.iend; i += stride)
    for (int j = b.jstart; j <= b.jend; j += stride) {
      if (!p.holdsCells(i, j) && b.level == 3) continue;
      const auto a = p.at(i - 1, j - 1), bq = p.at(i - 1, j), cq = p.at(i, j), d = p.at(i, j - 1);
      if (!a || !bq || !cq || !d) continue;
      const std::array<Point, 4> q{*a, *bq, *cq, *d};
      c.polygon(q);
      if (m.view.LegendMode == 2 || m.view.LegendMode == 3) cellLabel(p, c, q, i, j);
    }
}

// The edges of a cell with their column-step values: west, east, south, north.
void drawColumnSteps(const Plan& p, Canvas& c, const Block& b) {
  const Model& m = p.m;
  const auto& w1 = m.ColumnWork1;
  const auto& w2 = m.ColumnWork2;
  auto value = [](const Array2<int>& a, int i, int j, int& out) {
    if (a.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= a.rows() || static_cast<size_t>(j) >= a.cols()) return false;
    out = a(i, j);
    return true;
  };
  struct Pass {
    Pen pen;
    bool (*match)(int);
  };
  static constexpr Pass Passes[4] = {{RedPen, [](int v) { return v > 1; }},
                                     {BluePen, [](int v) { return v < -1; }},
                                     {PinkPen, [](int v) { return v == 1; }},
                                     {CyanPen, [](int v) { return v == -1; }}};
  for (const Pass& pass : Passes) {
    c.setPen(pass.pen);
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        if (!p.holdsCells(i, j) && b.level == 2) continue;
        struct Edge {
          const Array2<int>& a;
          int vi, vj, i1, j1, i2, j2;
        };
        const Edge edges[4] = {{w1, i - 1, j, i - 1, j - 1, i - 1, j},
                               {w1, i, j, i, j - 1, i, j},
                               {w2, i, j - 1, i - 1, j - 1, i, j - 1},
                               {w2, i, j, i - 1, j, i, j}};
        for (const Edge& e : edges) {
          int v = 0;
          if (!value(e.a, e.vi, e.vj, v) || !pass.match(v)) continue;
          const auto from = p.at(e.i1, e.j1), to = p.at(e.i2, e.j2);
          if (!from || !to) continue;
          c.moveTo(from->x, from->y);
          c.lineTo(to->x, to->y);
        }
      }
  }
}

void drawBlocks(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  const BlockTable& t = m.grid;
  if (t.NoBlocks < 1) return;
  c.setPen(BlackPen);
  const int stride = cellStride(m);
  const int sel = m.view.SelectedBlock;
  const int first = sel == 0 ? 1 : sel;
  const int last = std::min(sel == 0 ? t.NoBlocks : sel, BlockTable::MaxBlockNumber);
  for (int k = std::max(first, 1); k <= last; ++k) {
    const Block& b = t.blocks[k];
    if (b.level == 0) c.setPen(BlackPen);
    if (b.level == 1) c.setPen(NavyPen);
    if (b.level == 2) c.setPen(DarkGreenPen);
    if (b.skip > 0) break;
    const Pen blockPen = c.pen();
    drawBlockCells(p, c, b, stride);
    if (!m.ColumnWork1.null()) {
      drawColumnSteps(p, c, b);
      c.setPen(blockPen);
    }
  }
}

// ---- steps 6 to 10: corners, scale bar, connections, fixed and attraction points ----

void drawNewBlockCorners(const Model& m, const PlanTransform& t, Canvas& c) {
  const int mode = m.view.EditorMode;
  if (mode < 10 || mode > 14) return;
  c.setPen(GreenPen);
  const auto& k = m.editor.BlockCorners;
  const auto first = t.logical(k[0].x, k[0].y);
  if (!first) return;
  c.moveTo(first->x, first->y);
  const int n = std::min(mode - 10, 4);
  for (int q = 0; q < n; ++q)
    if (const auto p = t.logical(k[q].x, k[q].y)) c.lineTo(p->x, p->y);
  if (mode == 14) c.lineTo(first->x, first->y);
}

// The bar's length in metres: a whole number of the power of ten that
// brings 0.4 of the drawing height into 1..10.
double scaleBarLength(double drawHeight, double plotScale) {
  double L = 0.4 * drawHeight / plotScale, f = 1.0;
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
  return std::floor(L) * f;
}

void drawScaleBar(const Model& m, Canvas& c) {
  c.setPen(BlackPen);
  const double B = scaleBarLength(m.view.DrawHeight, m.view.PlotScale);
  const int end = 10 + toPixel(m.view.PlotScale * B).value_or(0);
  const Point bar[4] = {{10, -35}, {10, -30}, {end, -30}, {end, -35}};
  c.polyline(bar, 4);
  c.textOut(20, -50, bounded("%6.1lf m", B));
}

void drawConnectionsAndFixedPoints(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  const int connections = std::clamp(m.grid.NoConnections, 0, BlockTable::MaxConnections);
  if (connections >= 1) {
    c.setPen(BluePen);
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
    if (a.type >= 0 && a.type <= 3) c.setPen(ByType[a.type]);
    const auto q = p.at(a.i, a.j);
    if (!q) continue;
    c.moveTo(q->x - 5, q->y + 5);
    c.lineTo(q->x + 5, q->y - 5);
    c.moveTo(q->x + 5, q->y + 5);
    c.lineTo(q->x - 5, q->y - 5);
  }
}

// ---- steps 11 and 12: geodata ----

Pen geodataPen(const WindowViewState& v, double z) {
  const double step = (v.GeodataZMax - v.GeodataZMin) / 5;
  if (z < v.GeodataZMin + step) return RedPen;
  if (z < v.GeodataZMin + 2 * step) return PinkPen;
  if (z < v.GeodataZMin + 3 * step) return GreenPen;
  if (z >= v.GeodataZMin + 4 * step) return BluePen;
  return CyanPen;
}

void drawGeodata(const Model& m, const PlanTransform& t, Canvas& c) {
  const GeodataState& g = m.geo;
  if (g.ShowGeodata == 1 && !g.GeodataX.null()) {
    const long long n = std::min<long long>(g.NoGeodataPoints, g.capacity());
    const int step = geodataStep(m.ctl.GeodataInterval);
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
    for (int k : {0, 2})
      if (const auto p = t.logical(g.GeodataS[k], g.GeodataS[k + 1])) drawGeodataDiamond(c, p->x, p->y);
  }
}

// ---- steps 13 to 15: labels, surface points, removal triangle ----

void drawGridPointLabels(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  if (m.view.LegendMode != 1) return;
  c.setTextColour(colours::Green);
  const int step = m.ctl.MaxI > 100 ? 10 : 5;
  for (int i = 1; i <= m.ctl.MaxI; i += step)
    for (int j = 1; j <= m.ctl.MaxJ; j += step)
      if (const auto q = p.at(i, j)) c.textOut(q->x, q->y, bounded("(%d,%d)", i, j));
}

bool surfacePointsShown(const WindowViewState& v) {
  return v.EditorMode == 31 || (v.EditorMode == 30 && v.SurfacePointCount > 0);
}

void drawSurfacePoints(const Model& m, const PlanTransform& t, Canvas& c) {
  if (!surfacePointsShown(m.view)) return;
  c.setPen(GreenPen);
  const auto& s = m.editor.SurfacePoints;
  const int count = std::clamp(m.view.SurfacePointCount, 0, EditorRecords::MaxSurfacePoints);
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
  if (mode == 40) return Plan::squareAt(c, *p1, 2);
  if (const auto p2 = t.logical(box.x[2], box.y[2])) c.lineTo(p2->x, p2->y);
  if (mode != 42) return;
  if (const auto p3 = t.logical(box.x[3], box.y[3])) c.lineTo(p3->x, p3->y);
  c.lineTo(p1->x, p1->y);
}

// ---- step 16: status texts ----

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
  if (mode == 24 && !m.geo.GeodataZ.null() && k >= 0 && static_cast<size_t>(k) < m.geo.GeodataZ.size())
    status(c, Magenta, 80, bounded("Geodata point %d: level %lf m", k, m.geo.GeodataZ[k]));
  if (v.ConnectPointsMode == 1) status(c, Yellow, 50, bounded("Connect Points Mode: %d", m.grid.NoConnections));
  if (v.DragActive == 1) status(c, Magenta, 80, bounded("Hit %d %d ", v.PickedI, v.PickedJ));
  if (v.Show1dInflowOutflow == 1 && m.grid.NoBlocks >= 1) {
    const Block& b = m.grid.blocks[1];
    c.setTextColour(Red);
    if (const auto q = p.at(b.istart - 1, b.jend / 2)) c.textOut(q->x, q->y, "Inflow");
    c.setTextColour(colours::Green);
    if (const auto q = p.at(b.iend, b.jend / 2)) c.textOut(q->x, q->y, "Outflow");
  }
}

}  // namespace

void drawGridEditor(Model& m, Canvas& canvas) {
  setGeometry(m, canvas);
  const Plan p{m, gridEditorTransform(m.view)};
  drawBlocks(p, canvas);
  drawNewBlockCorners(m, p.t, canvas);
  drawScaleBar(m, canvas);
  drawConnectionsAndFixedPoints(p, canvas);
  drawAttractionPoints(p, canvas);
  drawGeodata(m, p.t, canvas);
  drawGridPointLabels(p, canvas);
  drawSurfacePoints(m, p.t, canvas);
  drawRemovalTriangle(m, p.t, canvas);
  drawStatusTexts(p, canvas);
}

}  // namespace nivra::gui
