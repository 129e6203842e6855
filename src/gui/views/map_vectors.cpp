// Velocity vectors of the map: arrows of the horizontal velocity at the
// chosen level (letter V) or at the bed and the surface (letter U), the
// reference arrow and the measured velocities of the verify file.
#include <algorithm>
#include <cmath>

#include "gui/platform/to_pixel.h"
#include "gui/views/map_view.h"
#include "model/array_entry.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

// Halving of a pixel sum, truncated toward zero as C's integer division.
long long h(long long v) { return v / 2; }

int pixel(long long v) {
  constexpr auto limit = static_cast<long long>(PixelLimit);
  return static_cast<int>(std::clamp(v, -limit, limit));
}

// The arrow base: the truncated mean of the cell's four corners.
Point cellCentre(const std::array<Point, 4>& q) {
  long long x = 0, y = 0;
  for (const Point& p : q) x += p.x, y += p.y;
  return {static_cast<int>(std::trunc(static_cast<double>(x) * 0.25)),
          static_cast<int>(std::trunc(static_cast<double>(y) * 0.25))};
}

void cellArrow(const Model& m, Canvas& c, int cell, Point at, double f) {
  const auto u = entry(m.Cxvel, cell), v = entry(m.Cyvel, cell);
  if (u && v) drawArrow(c, *u, *v, at.x, at.y, f);
}

// The pen of the bed arrows of letter U by line style.
void selectBedPen(const Model& m, Canvas& c, const MapPens& pens) {
  switch (m.view.LineStyle) {
    case 0: return c.setPen(pens[MapPen::Green]);
    case 1: return c.setPen(pens[MapPen::Grey]);
    case 2: return c.setPen(pens[MapPen::BlackThick]);
    case 3: return c.setPen(pens[MapPen::GreyThick]);
    default: return;
  }
}

void columnArrows(const Model& m, Canvas& c, const MapPens& pens, int cell, Point at, double f) {
  if (m.view.PlotVariable == 'V') return cellArrow(m, c, levelCell(m, cell), at, f);
  selectBedPen(m, c, pens);
  cellArrow(m, c, columnBottom(m.mesh, cell), at, f);
  c.setPen(pens[MapPen::Black]);
  cellArrow(m, c, columnTop(m.mesh, cell), at, f);
}

void drawCellArrows(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t, double f) {
  if (m.view.LineStyle == 0) c.setPen(pens[MapPen::Green]);
  // A stride below 1 would not advance through the cells: it draws every cell.
  const int stride = std::max(1, m.ctl.F342Option);
  for (int k = 1; k <= m.grid.NoBlocks && k <= BlockTable::MaxBlockNumber; ++k) {
    if (!mapShowsBlock(m, k)) continue;
    const Block& b = m.grid.blocks[k];
    const int last = std::min(b.cellend, m.mesh.cellSlots - 1);
    for (long long cell = b.cellstart; cell <= last; cell += stride) {
      const int ci = static_cast<int>(cell);
      if (!isShownCell(m, ci)) continue;
      if (const auto q = cellCorners(m, t, ci)) columnArrows(m, c, pens, ci, cellCentre(*q), f);
    }
  }
}

// A 60-unit arrow pointing right and the speed it stands for.
void drawReferenceArrow(const Model& m, Canvas& c, const MapPens& pens) {
  c.setPen(pens[MapPen::Red]);
  c.setTextColour(colours::Red);
  c.moveTo(10, -150);
  c.lineTo(70, -150);
  c.lineTo(50, -140);
  c.moveTo(50, -160);
  c.lineTo(70, -150);
  c.textOut(10, -180, cformat("%7.4lf m/s", 60.0 / (m.view.VectorScale * m.view.VectorPixelScale + 1e-15)));
}

void drawMeasuredVectors(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t, double f) {
  const auto& records = m.pointFiles.verify.records;
  if (records.empty()) return;
  c.setPen(pens[MapPen::Red]);
  for (const auto& r : records)
    if (const auto at = t(r.x, r.y)) drawArrow(c, r.VerifyProfile[0], r.VerifyProfile[1], at->x, at->y, f);
}

}  // namespace

void drawArrow(Canvas& c, double u, double v, int cx, int cy, double f) {
  const auto tipX = toPixel(u * f + cx), tipY = toPixel(f * (0.0 - v) + cy);
  if (!tipX || !tipY) return;
  const long long x = cx, y = cy, tx = *tipX, ty = *tipY;
  const long long h1x = h(h(h(x + y - ty + tx) + x) + tx), h1y = h(h(h(y + tx + ty - x) + y) + ty);
  const long long h2x = h(tx + h(x + h(x + tx + ty - y))), h2y = h(ty + h(y + h(y + x + ty - tx)));
  c.moveTo(cx, cy);
  c.lineTo(*tipX, *tipY);
  c.lineTo(pixel(h1x), pixel(h1y));
  c.moveTo(pixel(h2x), pixel(h2y));
  c.lineTo(*tipX, *tipY);
}

void drawVectors(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  const double f = m.view.VectorPixelScale * m.view.VectorScale;
  drawCellArrows(m, c, pens, t, f);
  if (m.view.LegendMode == 1 && m.view.VectorPixelScale > 1e-10) drawReferenceArrow(m, c, pens);
  drawMeasuredVectors(m, c, pens, t, f);
}

}  // namespace nivra::gui
