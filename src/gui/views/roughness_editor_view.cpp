// The roughness editor's picture: grid, roughness crosses, geodata line, texts.
#include "gui/views/roughness_editor_view.h"

#include <algorithm>

#include "grid/columns.h"
#include "gui/views/discharge_editor_view.h"
#include "gui/views/flow_editor_plan.h"
#include "gui/views/grid_editor_plan.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/pause_point.h"

namespace nivra::gui {

namespace {

using namespace editor_picture;
using namespace flow_editor_plan;

constexpr Pen Black1{colours::Black, 1}, Red1{colours::Red, 1};
constexpr Pen Green1{colours::Green, 1}, Blue1{colours::Blue, 1};

// Outlines every position of the blocks, column or not.
void drawGrid(const Plan& p, Canvas& c) {
  c.setPen(Black1);
  eachShownBlock(p.m, [&](const Block& b) {
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        const auto a = p.at(i - 1, j - 1), bq = p.at(i - 1, j), cq = p.at(i, j), d = p.at(i, j - 1);
        if (a && bq && cq && d) c.polygon({*a, *bq, *cq, *d});
      }
  });
}

// The pen of a set roughness r against the brush; none when r is not set.
std::optional<Pen> markPen(double r, double brush) {
  if (!(r >= 1e-8)) return std::nullopt;
  const double ratio = r / (brush + 1e-20);
  if (ratio > 0.99 && ratio < 1.01) return Red1;
  if (ratio < 0.99) return Blue1;
  if (ratio > 1.01) return Green1;
  return std::nullopt;  // exactly at a bound: the column keeps no mark
}

void drawMarks(const Plan& p, Canvas& c) {
  const Model& m = p.m;
  eachShownBlock(m, [&](const Block& b) {
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        const int cell = p.bottomCell(i, j);
        if (cell < 1 || !inside(m.Cbedcell, cell)) continue;
        const int bed = m.Cbedcell[cell];
        if (!inside(m.Broughness, bed)) continue;
        const auto pen = markPen(m.Broughness[bed], m.view.RoughnessBrushValue);
        const auto a = p.at(i - 1, j - 1), bq = p.at(i, j), cq = p.at(i - 1, j), d = p.at(i, j - 1);
        if (!pen || !a || !bq || !cq || !d) continue;
        c.setPen(*pen);
        c.moveTo(a->x, a->y);
        c.lineTo(bq->x, bq->y);
        c.moveTo(cq->x, cq->y);
        c.lineTo(d->x, d->y);
      }
  });
}

// One polyline through the points in their order; a level below -1000000
// starts a new line there.
void drawGeodataLine(const Model& m, const PlanTransform& t, Canvas& c) {
  const GeodataState& g = m.geo;
  if (g.ShowGeodata != 1 || g.GeodataX.null() || g.GeodataY.null() || g.GeodataZ.null()) return;
  const long long n = std::min<long long>({g.NoGeodataPoints, g.capacity(), static_cast<long long>(g.GeodataY.size()),
                                           static_cast<long long>(g.GeodataZ.size())});
  if (n < 1) return;
  if (const auto q = t.logical(g.GeodataX[0], g.GeodataY[0])) c.moveTo(q->x, q->y);
  for (long long k = 1; k < n; ++k) {
    const auto q = t.logical(g.GeodataX[k], g.GeodataY[k]);
    if (!q) continue;
    if (g.GeodataZ[k] < -1000000.0) {
      c.moveTo(q->x, q->y);
      continue;
    }
    c.setPen(geodataClassPen(m.view, g.GeodataZ[k], 1));
    c.lineTo(q->x, q->y);
  }
}

void drawTexts(const Model& m, Canvas& c) {
  const WindowViewState& v = m.view;
  c.textOut(10, -30, bounded("Cells: (%d,%d)          ", v.PickedI, v.PickedJ));
  c.textOut(10, -50, bounded("Roughness: %lf cm ", v.RoughnessBrushValue * 100));
}

// The column tables, when they are missing and the window may make them:
// never while a computation works on the grid or a pause at 5 or 6 is asked.
// A fault of the grid met there ends the tables only, never the program.
RoughnessPicture columnTablesReady(Model& m) {
  if (m.grid.NoColumns > 0) return RoughnessPicture::Drawn;
  const int pause = m.flags.PauseFlag.load();
  if (pause == 5 || pause == 6 || m.flags.ComputeSlot.load() != 0) return RoughnessPicture::GridOnly;
  try {
    WindowThreadScope windowThread;
    const bool made = rebuildColumnTables(m, PausePoints::Pass) >= 0 && m.grid.NoColumns > 0;
    return made ? RoughnessPicture::Drawn : RoughnessPicture::GridOnly;
  } catch (const FatalExit&) {
  } catch (const FaultHalt&) {
  }
  return RoughnessPicture::GridFault;
}

}  // namespace

RoughnessPicture drawRoughnessEditor(Model& m, Canvas& canvas) {
  if (m.Broughness.null()) return RoughnessPicture::NoRoughnessArray;
  const RoughnessPicture tablesState = columnTablesReady(m);
  const bool tables = tablesState == RoughnessPicture::Drawn;
  const WindowViewState& v = m.view;
  const Plan p{m, flowEditorGeometry(m, canvas, v.RoughnessEditorZoom, v.RoughnessEditorOffsetX, v.RoughnessEditorOffsetY)};
  drawGrid(p, canvas);
  if (tables) drawMarks(p, canvas);
  drawGeodataLine(m, p.t, canvas);
  drawTexts(m, canvas);
  return tablesState;
}

void drawRoughnessPage(Model& m, Canvas& canvas, const std::function<void(const std::string&)>& showAfterPaint) {
  const RoughnessPicture picture = drawRoughnessEditor(m, canvas);
  const bool fault = picture == RoughnessPicture::GridFault;
  if ((picture != RoughnessPicture::NoRoughnessArray && !fault) || m.editor.RoughnessMessageShown) return;
  m.editor.RoughnessMessageShown = 1;
  m.WarningText.set(fault ? RoughnessGridFaultText : RoughnessMissingText);
  showAfterPaint(m.WarningText.get());
}

}  // namespace nivra::gui
