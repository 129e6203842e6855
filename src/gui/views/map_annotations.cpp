// Numbers and marks on the map: cell numbers and triangle codes, the grid
// positions of the inflow cells, the edges of dry parts of the blocks, the
// interpolation and geodata points, and the residual and time lines.
#include <algorithm>

#include "gui/views/geodata_diamond.h"
#include "gui/views/map_view.h"
#include "model/array_entry.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

constexpr int ResidualLineBuffer = 70;  // characters of a residual line (cut to 69)
constexpr double LeastInflow = 1e-8;    // l/s: a group with less (or an outflow) gets no labels
constexpr int GeodataBox = 3000;        // geodata diamonds are drawn inside this box only
constexpr int DryEdgeLimit = 10000;     // dry block edges only left of this

// The truncated mean of the four corners (integer division toward zero).
Point cornerMean(const std::array<Point, 4>& q) {
  long long x = 0, y = 0;
  for (const Point& p : q) x += p.x, y += p.y;
  return {static_cast<int>(x / 4), static_cast<int>(y / 4)};
}

// The cell of a group surface: its first cell, or the second when the
// first is missing; 0 for none.
int surfaceCell(const Model& m, int s) {
  const int first = link(m.Fcell1, s);
  return first < 1 ? link(m.Fcell2, s) : first;
}

void labelInflowCell(const Model& m, Canvas& c, const MapTransform& t, int cell) {
  if (!isBottomCell(m.mesh, cell)) return;
  const auto q = cellCorners(m, t, cell);
  if (!q) return;
  const int b = link(m.Cbedcell, cell);
  const Point mean = cornerMean(*q);
  c.textOut(mean.x - 15, mean.y + 10, cformat("(%d,%d)", link(m.Bkooi, b), link(m.Bkooj, b)));
}

// The dry columns of one block: the block's outer edges at them.
void drawDryEdgesOfBlock(const Model& m, Canvas& c, const MapTransform& t, const Block& b) {
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j) {
      if (entry(m.Zgrid, i, j, 0).value_or(1.0) != 0.0) continue;
      std::array<Point, 4> p;
      const int di[4] = {-1, 0, 0, -1}, dj[4] = {-1, -1, 0, 0};
      bool whole = true;
      for (int k = 0; k < 4 && whole; ++k) {
        const auto x = entry(m.Xgrid, i + di[k], j + dj[k]), y = entry(m.Ygrid, i + di[k], j + dj[k]);
        const auto at = x && y ? t(*x, *y) : std::nullopt;
        whole = at.has_value();
        if (at) p[static_cast<size_t>(k)] = *at;
      }
      if (!whole || p[0].x < 0 || p[1].x >= DryEdgeLimit) continue;
      auto edge = [&](int a, int e) {
        c.moveTo(p[static_cast<size_t>(a)].x, p[static_cast<size_t>(a)].y);
        c.lineTo(p[static_cast<size_t>(e)].x, p[static_cast<size_t>(e)].y);
      };
      if (i == b.istart) edge(0, 3);
      if (i == b.iend) edge(1, 2);
      if (j == b.jstart) edge(0, 1);
      if (j == b.jend) edge(3, 2);
    }
}

// The pen of a geodata level: the lowest fifth red, then light red, green,
// cyan, and the highest fifth blue.
const Pen& geodataPen(const Model& m, const MapPens& pens, double z) {
  const double lo = m.view.GeodataZMin, r = m.view.GeodataZMax - lo;
  if (z < lo + r * 1.0 / 5.0) return pens[MapPen::Red];
  if (z < lo + r * 2.0 / 5.0) return pens[MapPen::LightRed];
  if (z < lo + r * 3.0 / 5.0) return pens[MapPen::Green];
  if (z < lo + r * 4.0 / 5.0) return pens[MapPen::Cyan];
  return pens[MapPen::Blue];
}

}  // namespace

Point cellLabelPoint(const std::array<Point, 4>& q) {
  const Point mean = cornerMean(q);
  return {mean.x - 15, mean.y - 6};
}

void drawCellLabel(const Model& m, Canvas& c, int shown, const std::array<Point, 4>& q) {
  const Point at = cellLabelPoint(q);
  if (m.view.PlotVariable == 'n') {
    c.textOut(at.x, at.y, cformat("%5d ", levelCell(m, shown)));
  } else if (m.view.PlotVariable == 'X') {
    const int code = link(m.Ctrekant, shown);
    if (code > 0) c.textOut(at.x, at.y, cformat("%5d", code));
  }
}

void drawInflowLabels(const Model& m, Canvas& c, const MapTransform& t) {
  // a grid file being read replaces the groups' surface lists: no labels meanwhile
  if (m.Bkooi.null() || m.flags.ReadingFiles.load() == 1) return;
  c.setTextColour(m.view.LineStyle == 0 ? colours::Navy : Rgb{0, 64, 128});
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = m.flow.groups[static_cast<size_t>(k)];
    if (!(g.discharge > LeastInflow) || g.surfaces <= 0) continue;
    const int listed = std::min(g.surfaces, static_cast<int>(g.surfaceList.size()) - 1);
    for (int n = 1; n <= listed; ++n) labelInflowCell(m, c, t, surfaceCell(m, g.surfaceList[static_cast<size_t>(n)]));
  }
}

void drawDryBlockEdges(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  c.setPen(pens[MapPen::BlackDotted]);
  for (int k = 1; k <= m.grid.NoBlocks && k <= BlockTable::MaxBlockNumber; ++k) {
    const Block& b = m.grid.blocks[k];
    if (b.skip == 0 && b.visible == 1 && b.coarse < 2) drawDryEdgesOfBlock(m, c, t, b);
  }
  c.setPen(pens[MapPen::Black]);
}

void drawInterpolationPoints(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  if (m.ctl.F365Option <= 0) return;
  c.setPen(pens[MapPen::Blue]);
  const auto& p = m.pointFiles.interpol;
  // The points are there once read (InterpolCount is the last index, -1
  // before the read and -2 without a file).
  const long long count = std::min({static_cast<long long>(m.view.InterpolCount) + 1,
                                    static_cast<long long>(p.x.size()), static_cast<long long>(p.y.size())});
  for (long long k = 0; k < count; ++k) {
    const auto at = t(p.x[static_cast<size_t>(k)], p.y[static_cast<size_t>(k)]);
    if (!at) continue;
    const int x = at->x, y = at->y;
    c.polygon({Point{x + 2, y + 2}, Point{x - 2, y + 2}, Point{x - 2, y - 2}, Point{x + 2, y - 2}});
  }
}

void drawGeodataPoints(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  const GeodataState& g = m.geo;
  if (g.ShowGeodata != 1) return;
  const int step = geodataStep(m.ctl.GeodataInterval);
  for (long long k = 0; k < g.NoGeodataPoints; k += step) {
    const auto flag = entry(g.GeodataFlag, k);
    const auto x = entry(g.GeodataX, k), y = entry(g.GeodataY, k), z = entry(g.GeodataZ, k);
    if (!flag || !x || !y || !z) break;
    if (*flag != 0) continue;
    c.setPen(geodataPen(m, pens, *z));
    const auto at = t(*x, *y);
    if (at && at->x > 0 && at->x < GeodataBox && at->y > -GeodataBox && at->y < 0) drawGeodataDiamond(c, at->x, at->y);
  }
}

void drawResidualLines(const Model& m, Canvas& c) {
  static constexpr const char* Formats[6] = {
      "Residual x-velocity: %le", "Residual y-velocity: %le", "Residual z-velocity: %le",
      "Residual continuity: %le", "Residual turb. k: %le",    "Residual epsilon: %le"};
  c.setTextColour(colours::Blue);
  for (int e = 1; e <= 6; ++e) {
    const double residual = m.eq.MaxResidual[static_cast<size_t>(e)];
    c.textOut(10, -375 + 15 * e, cformatCut(ResidualLineBuffer, Formats[e - 1], residual));
  }
}

void drawTimeLine(const Model& m, Canvas& c) {
  if (m.ctl.FreeSurfaceAlgorithm == 0 && m.ctl.TransientSediment == 0) return;
  c.textOut(10, -80, cformatCut(ResidualLineBuffer, "Time: %10.4lf sec.", m.flow.stime));
}

}  // namespace nivra::gui
