// Colour classes, coloured squares, the choice of contour values and the
// legend of the map.
#include <algorithm>
#include <cmath>

#include "gui/views/map_values.h"
#include "gui/views/map_view.h"
#include "model/array_entry.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

// Where the automatic contour values sit between the lowest and highest value.
constexpr double AutomaticShares[ColourClasses] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
constexpr double LogarithmicValues[10] = {0.00101, 0.003, 0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0};
constexpr int MostGivenValues = 10;  // given contour values drawn at most
constexpr double ClassesPerRange = 6.5;

// The grid positions of a block's squares: i = i0, i0 + stride, ... up to
// i1, and the same in j; a third of the larger side apart.
struct SquareRange {
  int i0, i1, j0, j1, stride;
};

SquareRange squareRange(const Model& m, const Block& b) {
  int istart = b.istart, iend = b.iend, jstart = b.jstart, jend = b.jend;
  const PlotWindow w = plotWindow(m);
  if (w.inForce()) {
    istart = std::max(istart, w.i1 - 1);
    iend = std::min(iend, w.i2 + 1);
    jstart = std::max(jstart, w.j1 - 1);
    jend = std::min(jend, w.j2 + 1);
  }
  const int stride = std::max(1, std::max(iend - istart, jend - jstart) / 3);
  return {istart - 1, iend, jstart - 1, jend, stride};
}

// The value of a square: structured letters at (i, j), the others at the
// cell; slide movement has none in squares. Keeps `value` where there is none.
void squareValue(const Model& m, int cell, int i, int j, double& value) {
  const char letter = m.view.PlotVariable;
  if (letter == 'M') return;
  if (const auto v = mapValue(m, letter, cell, i, j)) value = *v;
}

template <class Visit>
void forEachSquare(const Model& m, const SquareRange& r, Visit&& visit) {
  for (int i = r.i0; i <= r.i1; i += r.stride)
    for (int j = r.j0; j <= r.j1; j += r.stride)
      if (const int bottom = columnAt(m, i, j)) visit(i, j, bottom);
}

// The outline of the quadrilateral of grid points (i, j), (i-1, j),
// (i-1, j-1), (i, j-1), not filled.
void drawSquare(const Model& m, Canvas& c, const MapTransform& t, int i, int j) {
  const int di[4] = {0, -1, -1, 0}, dj[4] = {0, 0, -1, -1};
  std::array<Point, 4> q;
  for (int k = 0; k < 4; ++k) {
    const auto x = entry(m.Xgrid, i + di[k], j + dj[k]), y = entry(m.Ygrid, i + di[k], j + dj[k]);
    const auto p = x && y ? t(*x, *y) : std::nullopt;
    if (!p) return;
    q[static_cast<size_t>(k)] = *p;
  }
  c.moveTo(q[0].x, q[0].y);
  for (int k = 1; k < 4; ++k) c.lineTo(q[static_cast<size_t>(k)].x, q[static_cast<size_t>(k)].y);
  c.lineTo(q[0].x, q[0].y);
}

void drawBlockSquares(Model& m, Canvas& c, const MapPens& pens, const MapTransform& t, const Block& b,
                      double& value) {
  const SquareRange r = squareRange(m, b);
  double lo = 1e20, hi = -1e20;
  forEachSquare(m, r, [&](int i, int j, int bottom) {
    squareValue(m, bottom, i, j, value);
    lo = std::min(lo, value);
    hi = std::max(hi, value);
  });
  setAutomaticContourValues(m, lo, hi);
  forEachSquare(m, r, [&](int i, int j, int bottom) {
    squareValue(m, stepAlongColumn(m, bottom, MeshView::Top, m.ctl.PlotLevel - 1), i, j, value);
    if (const auto k = colourClass(value, lo, hi)) c.setPen(pens.classPen(*k));
    drawSquare(m, c, t, i, j);
  });
}

}  // namespace

std::optional<int> colourClass(double v, double lo, double hi) {
  if (hi == lo) return std::isnan(v) ? std::nullopt : std::optional<int>(0);
  const double k = std::trunc((v - lo) / (hi - lo) * ClassesPerRange);
  if (!(k >= 0.0 && k <= ColourClasses - 1)) return std::nullopt;
  return static_cast<int>(k);
}

void setAutomaticContourValues(Model& m, double lo, double hi) {
  for (int n = 0; n < ColourClasses; ++n) m.ctl.ContourValues[static_cast<size_t>(n)] = lo + (hi - lo) * AutomaticShares[n];
  m.view.ContourLevels = ColourClasses;
}

void drawSquares(Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  double value = 0.0;  // kept from square to square where a letter has no value
  for (int k = 1; k <= m.grid.NoBlocks && k <= BlockTable::MaxBlockNumber; ++k)
    if (mapShowsBlock(m, k)) drawBlockSquares(m, c, pens, t, m.grid.blocks[k], value);
}

void chooseContourValues(Model& m) {
  const int given = std::min(m.ctl.ContourCount, MostGivenValues);
  m.view.ContourLevels = given;
  if (given >= 1) return;
  if (m.view.LogContours >= 1) {
    std::copy(std::begin(LogarithmicValues), std::end(LogarithmicValues), m.ctl.ContourValues.begin());
    m.view.ContourLevels = ColourClasses;
    return;
  }
  double lo = 1e8, hi = -1e8;
  const PlotWindow w = plotWindow(m);
  for (int k = 1; k <= m.grid.NoBlocks && k <= BlockTable::MaxBlockNumber; ++k) {
    const Block& b = m.grid.blocks[k];
    if (b.skip != 0 || b.visible != 1) continue;
    const int i0 = w.inForce() ? w.i1 : b.istart, i1 = w.inForce() ? w.i2 : b.iend;
    const int j0 = w.inForce() ? w.j1 : b.jstart, j1 = w.inForce() ? w.j2 : b.jend;
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) {
        const auto v = columnAt(m, i, j) ? entry(m.ContourValue, i, j) : std::nullopt;
        if (!v) continue;
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
      }
  }
  setAutomaticContourValues(m, lo, hi);
}

void drawLegend(const Model& m, Canvas& c, const MapPens& pens) {
  c.setTextColour(colours::Black);
  c.textOut(10, -240, "Legend");
  for (int n = ColourClasses - 1; n >= 0; --n) {
    const int y = -120 - 15 * n;
    c.setTextColour(classColour(n));
    c.setPen(pens.classPen(n));
    c.moveTo(10, y);
    c.lineTo(50, y);
    c.textOut(55, y - 7, cformat("%lf", m.ctl.ContourValues[static_cast<size_t>(n)]));
  }
}

}  // namespace nivra::gui
