/*
 * Lays out the grid editor's dialogs, loads their fields from the model and exchanges them with
 * the controls. The constructors take a const model and copy what they need, including the grid
 * limits, so a later exchange checks against the limits as they were at opening. The exchange
 * changes only the dialog's own fields; the opening command writes them to the model after OK.
 * Control ids link a layout to its exchange, and labels whose text the exchange supplies have an
 * id of their own instead of -1. findAttraction is shared with the attraction command, so the
 * record shown and the record overwritten are found by the same rule.
 */
#include "gui/dialogs/grid_dialogs.h"

#include <algorithm>

#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

using K = ControlKind;

Control label(int id, const std::string& text, int x, int y, int w, int h) { return {id, K::Label, text, x, y, w, h}; }
Control edit(int id, int x, int y, int w, int h) { return {id, K::Edit, "", x, y, w, h}; }
Control ok(int x, int y) { return {1, K::Button, "OK", x, y, 50, 14}; }
Control cancel(int x, int y) { return {2, K::Button, "Cancel", x, y, 50, 14}; }

}  // namespace

// ---- CAttract ----

int findAttraction(const Model& m, int type, int i, int j) {
  // The clamp keeps the search inside the list whatever the count holds. Records start at slot 1,
  // which leaves 0 free to mean "not found".
  const int n = std::clamp(m.ctl.AttractionCount, 0, ControlVars::AttractionMax);
  int found = 0;
  for (int k = 1; k <= n; ++k) {
    const AttractionRecord& a = m.ctl.AttractionList[k];
    if (a.type != type) continue;
    // Type 2 covers a whole cross-section and compares i alone, type 3 a whole longitudinal line
    // and compares j alone; the other types need the exact point. A type 2 record with i = 5 thus
    // matches (5, 2) and (5, 9) alike.
    const bool match = type == 2 ? a.i == i : type == 3 ? a.j == j : a.i == i && a.j == j;
    // No break here: when several records match, the last one counts.
    if (match) found = k;
  }
  return found;
}

CAttract::CAttract(const Model& m) : i(m.view.PickedI), j(m.view.PickedJ), maxI_(m.ctl.MaxI), maxJ_(m.ctl.MaxJ) {
  const int type = m.view.AttractionType;
  const int k = findAttraction(m, type, i, j);
  // An existing record shows its coefficients for editing; otherwise the fields keep their
  // defaults.
  if (k > 0) {
    coefficient1 = m.ctl.AttractionList[k].c1;
    coefficient2 = m.ctl.AttractionList[k].c2;
  }
  numberLabel = cformat("No. %2d", k > 0 ? m.ctl.AttractionCount : m.ctl.AttractionCount + 1);
  // A blank label marks the index that the type does not use for matching.
  label1014 = type == 3 ? " " : "Cross-section no.";
  label1015 = type == 2 ? " " : "Long. section no.";
  layout_ = {"Define attraction functions for elliptic generation",
             211,
             109,
             {label(1014, "Cross-section number:", 14, 7, 70, 8), edit(1008, 104, 7, 26, 13),
              label(1013, "No.", 162, 16, 25, 13), label(1015, "Longitudinal line number:", 15, 25, 79, 8),
              edit(1009, 104, 24, 27, 12), label(-1, "Attraction coefficient 1 (proportional)", 16, 49, 114, 8),
              edit(1011, 142, 46, 51, 13), label(-1, "Attraction coefficient 2 (square)", 15, 67, 99, 8),
              edit(1012, 142, 63, 52, 12), ok(22, 88), cancel(95, 88)}};
}

void CAttract::exchange(DataExchange& dx) {
  dx.integer(1008, i);
  dx.range(1008, i, 0, maxI_);
  dx.integer(1009, j);
  dx.range(1009, j, 0, maxJ_);
  dx.text(1013, numberLabel);
  dx.number(1011, coefficient1);
  dx.number(1012, coefficient2);
  dx.text(1014, label1014);
  dx.text(1015, label1015);
}

// ---- CCoordinate ----

namespace {

bool gridPoint(const Model& m, int i, int j) {
  // x and y are separate arrays, so the index must lie within the smaller of the two in both
  // directions.
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < std::min(m.Xgrid.rows(), m.Ygrid.rows()) &&
         static_cast<size_t>(j) < std::min(m.Xgrid.cols(), m.Ygrid.cols());
}

bool bedLevel(const Model& m, int i, int j) {
  // Layer 1 is read, so at least two layers must exist. Negative indices are not tested here; the
  // caller must run gridPoint first.
  return !m.Zgrid.null() && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1) &&
         m.Zgrid.extent(2) > 1;
}

}  // namespace

CCoordinate::CCoordinate(const Model& m) {
  const int pi = m.view.PickedI, pj = m.view.PickedJ;
  // An i of 0 or less means no picked point, and the coordinates and the label then keep their
  // defaults.
  if (pi > 0) {
    if (gridPoint(m, pi, pj)) {
      x = m.Xgrid(pi, pj);
      y = m.Ygrid(pi, pj);
    }
    // gridPoint comes first because it rules out negative indices before bedLevel casts them.
    if (gridPoint(m, pi, pj) && bedLevel(m, pi, pj)) z = m.Zgrid(pi, pj, 1);
    // Cut to the same 25 characters that the exchange passes as the limit for this label.
    pointLabel = cformat("point (%d,%d)", pi, pj).substr(0, 25);
  }
  layout_ = {"Give coordinates for point",
             160,
             119,
             {label(1007, "Point", 17, 15, 128, 8), label(-1, "x coordinate ", 14, 35, 59, 8),
              edit(1000, 91, 31, 56, 12), label(-1, "y coordinate ", 14, 54, 66, 8), edit(1002, 91, 52, 56, 12),
              label(-1, "z coordinate", 14, 74, 61, 8), edit(1003, 91, 71, 56, 12), ok(85, 98), cancel(28, 98)}};
}

void CCoordinate::exchange(DataExchange& dx) {
  dx.number(1000, x);
  dx.number(1002, y);
  dx.number(1003, z);
  dx.text(1007, pointLabel, 25);
}

// ---- Cgridline ----

Cgridline::Cgridline(const Model& m)
    : blockLabel(cformat("%d", m.view.GridDialogBlock)),
      linesJ(m.editor.PartitionMaxJ > 4 ? static_cast<unsigned>(m.editor.PartitionMaxJ) : 4u),
      maxI_(m.ctl.MaxI),
      maxJ_(m.ctl.MaxJ) {
  // The J count has been preset from the partition but never below 4: a PartitionMaxJ of 12 gives
  // 12, one of 3 gives 4.
  layout_ = {"Grid size input",
             186,
             95,
             {label(-1, "Block number:", 17, 8, 45, 8), label(1003, "0", 67, 8, 8, 8),
              label(-1, "Lines in I-direction", 17, 31, 84, 8), edit(1000, 109, 30, 41, 16),
              label(-1, "Lines in J-direction", 17, 51, 89, 7), edit(1001, 109, 49, 42, 15), ok(39, 73),
              cancel(97, 73)}};
}

// A grid of fewer than 4 lines leaves no count to accept: every count is
// then refused.
void Cgridline::exchange(DataExchange& dx) {
  dx.text(1003, blockLabel);
  dx.positive(1000, linesI);
  // A MaxI of 50 allows 2 to 48 lines, and a MaxI of 4 just 2. The max keeps a MaxI below 2 from
  // becoming a huge unsigned bound.
  dx.range(1000, linesI, 2u, static_cast<unsigned>(std::max(0, maxI_ - 2)));
  dx.positive(1001, linesJ);
  dx.range(1001, linesJ, 2u, static_cast<unsigned>(std::max(0, maxJ_ - 2)));
}

// ---- CLevel ----

CLevel::CLevel(const Model& m) {
  const int n = m.view.SurfacePointCount;
  // In modes 30 and 31 the dialog opens with the level of the latest surface point, so a row of
  // points at one height needs no retyping. Otherwise, or when the count is outside the list, it
  // offers the last level given for new points.
  const bool surfaceState = m.view.EditorMode == 30 || m.view.EditorMode == 31;
  level = surfaceState && n > 0 && n <= EditorRecords::MaxSurfacePoints ? m.editor.SurfacePoints[n].level
                                                                       : m.view.NewPointLevel;
  layout_ = {"Input levels",
             186,
             95,
             {label(-1, "Give the level of the new points (meters)", 13, 13, 147, 8), edit(1005, 68, 34, 40, 14),
              ok(33, 66), cancel(100, 66)}};
}

void CLevel::exchange(DataExchange& dx) {
  dx.number(1005, level);
  // Levels below zero are valid, down to a million metres either way.
  dx.range(1005, level, -1000000.0, 1000000.0);
}

// ---- CDialogSector ----

CDialogSector::CDialogSector() {
  layout_ = {"Give circle radius",
             186,
             70,
             {edit(1050, 18, 15, 40, 14), label(1051, "Circle radius (m)", 68, 17, 56, 12),
              {1049, K::CheckBox, "Fixed points", 21, 39, 69, 13}, ok(129, 7), cancel(129, 24)}};
}

void CDialogSector::exchange(DataExchange& dx) {
  // The radius has no range check here; the command passes it on to circleSectorThroughFixedPoints
  // and shows the text that returns.
  dx.number(1050, radius);
  dx.check(1049, fixedPoints);
}

}  // namespace nivra::gui
