// The contour line values dialog.
#include "gui/dialogs/contour_values_dialog.h"

#include "model/model.h"

namespace nivra::gui {

namespace {

constexpr int AutomaticBox = 1048;
constexpr int InterpolateBox = 32966;
// The edit of the row labelled n (1..7).
constexpr int RowEdit[8] = {0, 1010, 1009, 1008, 1007, 1006, 1005, 1011};

DialogLayout contourLayout() {
  using K = ControlKind;
  DialogLayout d{"Contour line values", 137, 206, {}};
  struct Row {
    int n, y, width, labelX, labelY;
  };
  // Rows run from 7 down to 1 with growing y, so the seventh value stands at the top (y 18) and
  // the first at the bottom (y 146).
  for (Row r : {Row{7, 18, 83, 23, 21}, {6, 39, 83, 22, 43}, {5, 60, 84, 22, 64}, {4, 82, 84, 22, 86},
                {3, 103, 84, 22, 107}, {2, 124, 84, 22, 128}, {1, 146, 83, 22, 149}}) {
    d.controls.push_back({RowEdit[r.n], K::Edit, "", 36, r.y, r.width, 14});
    d.controls.push_back({-1, K::Label, std::to_string(r.n), r.labelX, r.labelY, 8, 8});
  }
  d.controls.push_back({AutomaticBox, K::CheckBox, "Automatic", 16, 169, 43, 10});
  d.controls.push_back({InterpolateBox, K::CheckBox, "Interpol1-7", 71, 169, 52, 10});
  d.controls.push_back({1, K::Button, "OK", 7, 185, 50, 14});
  d.controls.push_back({2, K::Button, "Cancel", 68, 185, 50, 14});
  return d;
}

}  // namespace

Ccont_val::Ccont_val(const Model& m) {
  automatic = m.ctl.ContourCount < 0 ? 1 : 0;
  // The rows count from 1 and the model's values from 0, so value[0] stays unused. The rows are
  // filled for a negative count too.
  for (int n = 1; n <= 7; ++n) value[n] = m.ctl.ContourValues[n - 1];
}

const DialogLayout& Ccont_val::layout() const {
  // Built on the first call and shared by all later dialogs, which works because nothing in the
  // layout depends on the model.
  static const DialogLayout d = contourLayout();
  return d;
}

void Ccont_val::exchange(DataExchange& dx) {
  dx.check(AutomaticBox, automatic);
  for (int n : {6, 5, 4, 3, 2, 1, 7}) dx.number(RowEdit[n], value[n]);
  dx.check(InterpolateBox, interpolate);
}

void Ccont_val::store(Model& m) const {
  auto& count = m.ctl.ContourCount;
  auto& v = m.ctl.ContourValues;
  if (automatic == 1) {
    // "Automatic" wins over "Interpol1-7". The values stay as they were, so the next opening shows
    // them again.
    count = -1;
    return;
  }
  if (interpolate == 1) {
    // Rows 2 to 6 are ignored here. With 10 in row 1 and 70 in row 7, d is about 10 and the levels
    // are 10, 20, 30, 40, 50, 60, 70; a smaller seventh value gives a negative d and falling
    // levels.
    const double d = (value[7] - value[1]) * ContourSpreadStep;
    v[0] = value[1];
    v[1] = value[1] + d;
    v[2] = v[1] + d;
    for (int e = 3; e <= 5; ++e) v[e] = value[1] + e * d;
    // Taken straight from row 7, not as six steps, so the rounded constant cannot shift the last
    // level.
    v[6] = value[7];
  } else {
    for (int n = 1; n <= 7; ++n) v[n - 1] = value[n];
  }
  count = 7;
}

void addContourValuesCommand(CommandRouter& router, Model& m, const Repaint& repaint, ModalRunner& modal) {
  router.add(CommandTarget::View, 32951, [&m, rp = &repaint, &modal] {
    Ccont_val dialog(m);
    if (modal.runDialog(dialog)) dialog.store(m);
    rp->now();
  });
}

}  // namespace nivra::gui
