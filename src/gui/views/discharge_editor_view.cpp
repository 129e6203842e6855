// The discharge editor's picture: grid, geodata diamonds, group sides,
// surface-source crosses, grid-line labels, state texts, reference labels.
#include "gui/views/discharge_editor_view.h"

#include <algorithm>
#include <cmath>

#include "gui/views/geodata_diamond.h"
#include "gui/views/flow_editor_plan.h"
#include "gui/views/grid_editor_plan.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

using namespace editor_picture;
using namespace flow_editor_plan;

// Paints the discharge editor page from back to front. The geometry step comes first: it writes
// size, origin and scale into the display state and returns the transform that places everything
// after it. Structured grid points are placed through Plan::at and unstructured ones through
// pointAt. Both give no value for a point that can't be placed, and the helpers then leave that
// mark out. Pen and text colour are canvas state, so a helper that sets none draws with what the
// step before it left.
constexpr Pen Black1{colours::Black, 1}, Red2{colours::Red, 2}, Green2{colours::Green, 2}, Blue2{colours::Blue, 2};
constexpr Pen Cyan2{colours::Cyan, 2}, Magenta2{Rgb{255, 0, 255}, 2};
constexpr Rgb Magenta{255, 0, 255};

// The plan position of point p of the unstructured grid.
std::optional<Point> pointAt(const Model& m, const PlanTransform& t, long long p) {
  if (!inside(m.Px, p) || !inside(m.Py, p)) return std::nullopt;
  return t.logical(m.Px[p], m.Py[p]);
}

// Takes optionals so that callers can pass pointAt results straight in; if either end is missing
// the whole segment is dropped.
void line(Canvas& c, std::optional<Point> a, std::optional<Point> b) {
  if (!a || !b) return;
  c.moveTo(a->x, a->y);
  c.lineTo(b->x, b->y);
}

void drawGrid(const Plan& p, Canvas& c) {
  c.setPen(Black1);
  eachShownBlock(p.m, [&](const Block& b) {
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        if (!p.holdsCells(i, j)) continue;
        // Cell (i, j) lies between grid lines i-1 and i, and j-1 and j: cell (3, 5) has the
        // corners (2,4), (2,5), (3,5), (3,4). They are listed going round the cell, since another
        // order would make the outline cross itself.
        const auto a = p.at(i - 1, j - 1), bq = p.at(i - 1, j), cq = p.at(i, j), d = p.at(i, j - 1);
        if (a && bq && cq && d) c.polygon({*a, *bq, *cq, *d});
      }
  });
}

// Every stored point in use, whatever the map's point interval.
void drawGeodata(const Model& m, const PlanTransform& t, Canvas& c) {
  const GeodataState& g = m.geo;
  if (g.ShowGeodata != 1 || g.GeodataX.null() || g.GeodataY.null() || g.GeodataZ.null()) return;
  // The smallest of the counts wins, so a stored point count larger than the Y or Z array can't
  // carry the loop past its end. A count of zero or less draws nothing.
  const long long n = std::min<long long>({g.NoGeodataPoints, g.capacity(), static_cast<long long>(g.GeodataY.size()),
                                           static_cast<long long>(g.GeodataZ.size())});
  for (long long k = 0; k < n; ++k) {
    // A nonzero flag hides the point. If the flag array is null or too short, inside() is false
    // and the point is still drawn.
    if (inside(g.GeodataFlag, k) && g.GeodataFlag[k] != 0) continue;
    const auto x = t.x(g.GeodataX[k]), h = t.h(g.GeodataY[k]);
    if (!x || !h || *x <= 0 || *x >= 3000 || *h <= 0 || *h >= 3000) continue;
    c.setPen(geodataClassPen(m.view, g.GeodataZ[k], 2));
    drawGeodataDiamond(c, *x, -*h);
  }
}

void drawGroups(const Model& m, const PlanTransform& t, Canvas& c) {
  const auto& groups = m.flow.groups;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
    const DischargeGroup& d = groups[g];
    const bool current = g == m.view.SideDischargeGroup;
    // The selected group is blue with inflow 1 and green with inflow 0; the others are magenta and
    // cyan. Any other inflow value leaves the pen as it was.
    if (d.inflow == 1) c.setPen(current ? Blue2 : Magenta2);
    if (d.inflow == 0) c.setPen(current ? Green2 : Cyan2);
    // Entry 0 of the list is not used, so a list of size 11 yields at most 10 surfaces, and an
    // empty list gives -1 and no pass.
    const int n = std::min<long long>(d.surfaces, static_cast<long long>(d.surfaceList.size()) - 1);
    for (int k = 1; k <= n; ++k) {
      const int s = d.surfaceList[k];
      // The negated comparison also drops a surface whose area is not a number, along with those
      // of practically zero area.
      if (!inside(m.Farea, s) || !(m.Farea[s] > 1e-15) || !inside(m.Fpoint1, s) || !inside(m.Fpoint3, s)) continue;
      line(c, pointAt(m, t, m.Fpoint1[s]), pointAt(m, t, m.Fpoint3[s]));
    }
  }
}

void drawSurfaceSources(const Model& m, const PlanTransform& t, Canvas& c) {
  c.setPen(Red2);
  for (const SurfaceSource& s : m.SurfaceSources) {
    // Clamped to the fixed size of the cells array: a negative count draws nothing, a larger one
    // stops at MaxCells. Unlike the group lists, this one is read from entry 0.
    const int n = std::clamp(s.noCells, 0, SurfaceSource::MaxCells);
    for (int k = 0; k < n; ++k) {
      const int cell = s.cells[k];
      if (!inside(m.Cpoint1, cell) || !inside(m.Cpoint2, cell) || !inside(m.Cpoint3, cell) || !inside(m.Cpoint4, cell))
        continue;
      // Two strokes make the cross, corner 1 to 3 and corner 2 to 4. Each is dropped on its own if
      // one of its points can't be placed.
      line(c, pointAt(m, t, m.Cpoint1[cell]), pointAt(m, t, m.Cpoint3[cell]));
      line(c, pointAt(m, t, m.Cpoint2[cell]), pointAt(m, t, m.Cpoint4[cell]));
    }
  }
}

void gridLineLabel(const Plan& p, Canvas& c, int i, int j) {
  if (const auto q = p.at(i, j)) c.textOut(q->x - 15, q->y - 6, bounded("[%d,%d] ", i, j));
}

void drawGridLineLabels(const Plan& p, Canvas& c) {
  if (p.m.view.LegendMode != 1) return;
  eachShownBlock(p.m, [&](const Block& b) {
    for (int i = b.istart; i <= b.iend; i += 10) {
      if (p.holdsCells(i, b.jstart)) gridLineLabel(p, c, i, b.jstart - 1);
      if (p.holdsCells(i, b.jend)) gridLineLabel(p, c, i, b.jend);
    }
    for (int j = b.jstart; j <= b.jend; j += 10) {
      if (p.holdsCells(b.istart, j)) gridLineLabel(p, c, b.istart - 1, j);
      if (p.holdsCells(b.iend, j)) gridLineLabel(p, c, b.iend, j);
    }
  });
}

void drawModeTexts(const Model& m, Canvas& c) {
  const WindowViewState& v = m.view;
  if (v.EditorMode == 101) {
    const int g = v.SideDischargeGroup;
    // A group number outside the list shows a count of 0, while the number itself is still
    // printed.
    const int count = g >= 0 && g < static_cast<int>(m.flow.groups.size()) ? m.flow.groups[g].surfaces : 0;
    c.textOut(10, -30, bounded("Surf: %6d Group: %1d No: %6d", m.editor.PickedSideSurface, g, count));
    c.textOut(10, -50, bounded("Add mode, %6d", m.editor.PickedSideSurface));
  }
  if (v.EditorMode == 103) {
    const int k = v.SurfaceSourceComponent;
    int n = 0, last = 0;
    if (k >= 0 && k < SurfaceSource::Areas) {
      n = m.SurfaceSources[k].noCells;
      // The count is printed as stored, but the last cell is read only when the count lies within
      // the array; otherwise 0 is shown.
      if (n > 0 && n <= SurfaceSource::MaxCells) last = m.SurfaceSources[k].cells[n - 1];
    }
    c.textOut(10, -30, bounded("Surface, Group: %6d, No: %3d, Surf: %6d ", k, n, last));
  }
}

void referenceLabel(const Plan& p, Canvas& c, int group, int i, int j) {
  const auto a = p.at(i, j), b = p.at(i - 1, j - 1);
  if (!a || !b) return;
  // The label is centred between two opposite corners of the column. The sum is taken in long long
  // because two large int coordinates, such as 2000000000 each, would overflow an int.
  const int x = static_cast<int>((static_cast<long long>(a->x) + b->x) / 2);
  const int y = static_cast<int>((static_cast<long long>(a->y) + b->y) / 2);
  c.textOut(x - 15, y - 6, bounded("G 6: %d [%d,%d] ", group, i, j));
}

void drawReferenceLabels(const Plan& p, Canvas& c) {
  const ControlVars& k = p.m.ctl;
  if (k.RefCellGroup > 0 && k.iPres > 0) {
    c.setTextColour(Magenta);
    referenceLabel(p, c, k.RefCellGroup, k.iPres, k.jPres);
  }
  if (k.RefCell1 > 0 && k.RefI2 > 0) referenceLabel(p, c, k.RefCell1, k.RefI2, k.RefJ2);
}

struct PlanExtent {
  double ox = 1e20, oy = 1e20, e = 0.0;
};

PlanExtent topCellExtent(const Model& m) {
  PlanExtent r;
  // Cells are numbered from 1, so the highest usable index is the array size less one.
  const long long n = std::min<long long>(m.grid.NoCells, std::min(m.Ccellt.size(), m.Cpoint1.size()) - 1LL);
  auto each = [&](auto&& f) {
    for (long long c = 1; c <= n; ++c) {
      const long long p = m.Cpoint1[c];
      if (m.Ccellt[c] == 0 && inside(m.Px, p) && inside(m.Py, p)) f(m.Px[p], m.Py[p]);
    }
  };
  each([&](double x, double y) {
    r.ox = std::min(r.ox, x);
    r.oy = std::min(r.oy, y);
  });
  // A second pass is needed because distances count from the final origin. With x = 5 and then 2,
  // a single pass would measure 0 both times, while this one finds 3.
  each([&](double x, double y) { r.e = std::max({r.e, y - r.oy, x - r.ox}); });
  if (n < 1 || m.Ccellt.null() || m.Cpoint1.null()) r.e = 1.0;
  return r;
}

}  // namespace

PlanTransform flowEditorGeometry(Model& m, Canvas& canvas, double zoom, double panX, double panY) {
  WindowViewState& v = m.view;
  setDrawingSize(v, canvas.clientSize());
  // With the origin moved up by the drawing height, logical y = 0 is the bottom edge, and a point
  // h units above it has y = -h.
  canvas.setOrigin(0, -static_cast<int>(std::trunc(v.DrawHeight)));
  const PlanExtent e = topCellExtent(m);
  v.PlotOriginX = e.ox;
  v.PlotOriginY = e.oy;
  // One scale serves both axes, fitted to the height alone. A height of 600, an extent of 1200 m
  // and zoom 2 give about 1 unit per metre. The small addend keeps the division finite when the
  // extent is 0.
  v.PlotScale = v.DrawHeight / (e.e + 1e-5) * zoom;
  return planTransform(v, panX, panY);
}

void drawDischargeEditor(Model& m, Canvas& canvas) {
  const WindowViewState& v = m.view;
  const Plan p{m, flowEditorGeometry(m, canvas, v.DischargeEditorZoom, v.DischargeEditorOffsetX, v.DischargeEditorOffsetY)};
  drawGrid(p, canvas);
  drawGeodata(m, p.t, canvas);
  drawGroups(m, p.t, canvas);
  drawSurfaceSources(m, p.t, canvas);
  drawGridLineLabels(p, canvas);
  drawModeTexts(m, canvas);
  drawReferenceLabels(p, canvas);
}

}  // namespace nivra::gui
