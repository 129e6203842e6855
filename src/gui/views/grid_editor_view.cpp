// The grid editor's picture: its transform, origin and extent, and the
// cells of the blocks with their column steps; the editing aids over them
// are drawn in grid_editor_marks.cpp.
#include "gui/views/grid_editor_view.h"

#include <algorithm>
#include <cmath>

#include "gui/views/grid_editor_plan.h"
#include "model/model.h"

namespace nivra::gui {

// ---- the transform ----

std::optional<int> PlanTransform::x(double X) const { return toPixel((X - originX) * scale + panX * width); }
// Counts upwards from the bottom edge. At scale 0.5, origin 100, pan 0.1 and height 600, Y = 300
// gives 100 + 60 = 160. worldY is the inverse used for drawing points, so the two formulas must
// change together.
std::optional<int> PlanTransform::h(double Y) const { return toPixel((Y - originY) * scale + panY * height); }

std::optional<Point> PlanTransform::logical(double X, double Y) const {
  // Both coordinates must convert; a point with one bad coordinate is dropped rather than placed
  // on an edge.
  const auto px = x(X), ph = h(Y);
  if (!px || !ph) return std::nullopt;
  return Point{*px, -*ph};
}

PlanTransform planTransform(const WindowViewState& v, double panX, double panY) {
  // The values follow the member order of PlanTransform. All are doubles, so a swap would compile
  // and misplace the picture.
  return {v.PlotScale, v.PlotOriginX, v.PlotOriginY, panX, panY, v.DrawWidth, v.DrawHeight};
}

PlanTransform gridEditorTransform(const WindowViewState& v) {
  return planTransform(v, v.GridEditorOffsetX, v.GridEditorOffsetY);
}

void setDrawingSize(WindowViewState& v, Size client) {
  v.DrawWidth = client.width;
  v.DrawHeight = client.height;
  // While printing, the height becomes PrintExtent and the width keeps the client's proportions: a
  // client of 800 by 400 with PrintExtent 1000 gives 2000 by 1000. The height test prevents a
  // division by zero.
  if (v.PrintExtent > 1.0 && client.height > 0) {
    v.DrawWidth = client.width * v.PrintExtent / client.height;
    v.DrawHeight = v.PrintExtent;
  }
}

namespace {

using namespace editor_picture;

// ---- origin, extent and scale ----

struct Extent {
  double ox = 0.0, oy = 0.0, e = 1.0;
};

// The argument is a function that walks a set of points and hands each one to a callback. It is
// called twice, first for the origin and then for the extent, so it must deliver the same points
// both times.
template <class Each>
Extent extentOver(Each&& each) {
  // An origin still at 1e300 afterwards means that no point was delivered; pictureExtent tests for
  // this.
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
      // Only cells with a Ccellt of 0 count, and each contributes just its corner-1 point. A point
      // number outside the coordinate arrays is passed over.
      if (m.Ccellt[c] == 0 && p >= 0 && static_cast<size_t>(p) < std::min(m.Px.size(), m.Py.size())) f(m.Px[p], m.Py[p]);
    }
  });
}

Extent geodataExtent(const Model& m) {
  const long long n = std::min<long long>(m.geo.NoGeodataPoints, std::min(m.geo.GeodataX.size(), m.geo.GeodataY.size()));
  return extentOver([&](auto&& f) {
    // Flags are not looked at here, so points hidden in the picture still widen the extent.
    for (long long k = 0; k < n; ++k) f(m.geo.GeodataX[k], m.geo.GeodataY[k]);
  });
}

// Picks the first source that applies: the geodata window, the grid cells, the geodata points, and
// last a unit extent at the origin.
Extent pictureExtent(Model& m) {
  WindowViewState& v = m.view;
  if (m.geo.GeodataSFlag == 1) {
    v.GridEditorOffsetX = 0.0;
    v.GridEditorOffsetY = 0.0;
    v.GridEditorZoom = 1.0;
    // Only the window's height sets the extent. Corners (100, 200) and (500, 400) give the origin
    // (100, 200) and an extent of 200.
    return {m.geo.GeodataS[0], m.geo.GeodataS[1], m.geo.GeodataS[3] - m.geo.GeodataS[1]};
  }
  if (m.grid.NoCells >= 1 && !m.Ccellt.null() && !m.Cpoint1.null() && !m.Px.null() && !m.Py.null()) {
    const Extent e = cellExtent(m);
    // Cells may exist without one that counts; the origin then stays at its start value and the
    // geodata points are tried instead.
    if (e.ox < 1e300) return e;
  }
  if (m.geo.NoGeodataPoints >= 1 && !m.geo.GeodataX.null()) return geodataExtent(m);
  return {0.0, 0.0, 1.0};
}

void setGeometry(Model& m, Canvas& c) {
  WindowViewState& v = m.view;
  setDrawingSize(v, c.clientSize());
  c.setOrigin(0, -static_cast<int>(std::trunc(v.DrawHeight)));
  // Must run before the scale is computed, since it may reset the zoom used there, and after the
  // drawing size is set.
  const Extent e = pictureExtent(m);
  v.PlotOriginX = e.ox;
  v.PlotOriginY = e.oy;
  v.PlotScale = v.DrawHeight * v.GridEditorZoom / (e.e + 0.00001);
}

// ---- blocks ----

int cellStride(const Model& m) {
  // Thins the cells as their number in plan grows. With 200000 cells, MaxK 10 and zoom 1 the root
  // is 200 and the stride 4; zooming in to 4 halves it to 2.
  const double s = std::sqrt(2.0 * m.grid.NoCells / (m.ctl.MaxK * m.view.GridEditorZoom)) / 50.0;
  // The negated test also sends a result that is not a number to 1. The cap below keeps an
  // infinite value, as from a MaxK of 0, within int.
  if (!(s >= 1.0)) return 1;
  return static_cast<int>(std::min(s, 1e6));
}

// A cell's label: its bottom cell number (legend 2) or the generator's
// column type, the number of cells of the column (legend 3).
void cellLabel(const Plan& p, Canvas& c, const std::array<Point, 4>& q, int i, int j) {
  const Model& m = p.m;
  long long sx = 0, sy = 0;
  // Inside this loop p is a corner and hides the plan of the same name. The sums are long long so
  // that four large coordinates can't overflow.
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
  // The stride skips cells but doesn't enlarge the ones drawn: with stride 4, each fourth cell
  // appears at its own size with gaps between.
  for (int i = b.istart; i <= b.iend; i += stride)
    for (int j = b.jstart; j <= b.jend; j += stride) {
      // Only level 3 leaves out columns without cells; at other levels they are outlined as well.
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
  // One pass per class, so the pen is set once for each. Values above 1 are red, below -1 blue, 1
  // pink and -1 cyan; 0 matches no pass and its edge gets no colour.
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
        // Each row holds the array, the index of the value and the two end points. For cell (3, 5)
        // the west edge reads w1(2, 5) and joins points (2,4) and (2,5); it is also the east edge
        // of cell (2, 5).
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
  // A selection of 0 means all blocks from 1 on; any other value makes first and last the same, so
  // just that block is drawn.
  const int first = sel == 0 ? 1 : sel;
  const int last = std::min(sel == 0 ? t.NoBlocks : sel, BlockTable::MaxBlockNumber);
  for (int k = std::max(first, 1); k <= last; ++k) {
    const Block& b = t.blocks[k];
    if (b.level == 0) c.setPen(BlackPen);
    if (b.level == 1) c.setPen(NavyPen);
    if (b.level == 2) c.setPen(DarkGreenPen);
    // Ends the whole loop, so blocks after the first skipped one are not drawn either.
    if (b.skip > 0) break;
    const Pen blockPen = c.pen();
    drawBlockCells(p, c, b, stride);
    if (!m.ColumnWork1.null()) {
      drawColumnSteps(p, c, b);
      // Puts the block's pen back after the coloured edges. A following block whose level is
      // outside 0..2 sets no pen and would otherwise be outlined in the last edge colour.
      c.setPen(blockPen);
    }
  }
}

}  // namespace

void drawGridEditor(Model& m, Canvas& canvas) {
  // Must come first, because the transform on the next line is built from the scale, origin, size
  // and pan this call leaves in the display state.
  setGeometry(m, canvas);
  const Plan p{m, gridEditorTransform(m.view)};
  drawBlocks(p, canvas);
  drawEditingAids(p, canvas);
}

}  // namespace nivra::gui
