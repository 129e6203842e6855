#include "gui/dialogs/flow_dialog_commands.h"

#include <algorithm>
#include <cstdint>

#include "gui/commands/flow_editor_commands.h"
#include "gui/dialogs/flow_dialogs.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

// CDischarg for the current group; on OK with a group number of at most 9
// the values go to that record, which becomes the current group; a higher
// number is told and nothing is stored. True when the dialog was shown.
bool dischargeValues(EditorContext& c) {
  Model& m = c.m;
  const DischargeGroup* shown = groupRecord(m, m.view.SideDischargeGroup);
  if (!shown) return false;
  CDischarg dialog(*shown, m.view.SideDischargeGroup);
  if (!c.modal.runDialog(dialog)) return true;
  if (dialog.group > 9) {
    c.message(cformat("Group no. %u: the window keeps discharges for groups 0 to 9 only; nothing was stored",
                      dialog.group));
    return true;
  }
  DischargeGroup* target = groupRecord(m, static_cast<int>(dialog.group));
  if (!target || c.refusedWhileComputing()) return true;
  dialog.store(*target);
  m.view.SideDischargeGroup = static_cast<int>(dialog.group);
  return true;
}

// Group no. g: a group without a discharge asks for its values and then
// waits for its boundary sides.
void selectGroup(EditorContext& c, int g) {
  Model& m = c.m;
  m.view.SideDischargeGroup = g;
  const DischargeGroup* d = groupRecord(m, g);
  if (d && !(d->discharge >= 1e-20) && dischargeValues(c)) m.view.EditorMode = 101;
  c.repaint.soon();
}

void surfaceSourceValues(EditorContext& c) {
  Model& m = c.m;
  m.view.EditorMode = 103;
  CSurfDis dialog;
  if (!c.modal.runDialog(dialog)) return;
  SurfaceSource* s = currentSource(m);
  if (!s || c.refusedWhileComputing()) return;
  s->value = dialog.discharge;
  s->component = static_cast<int>(std::min<unsigned>(dialog.component, INT32_MAX));
}

void setRoughness(EditorContext& c) {
  Model& m = c.m;
  CRough dialog(m.view.RoughnessBrushValue);
  if (c.modal.runDialog(dialog)) {
    m.view.RoughnessBrushValue = dialog.centimetres * 0.01;
    m.view.EditorMode = 303;
  }
  c.repaint.now();
}

}  // namespace

void addFlowDialogCommands(CommandRouter& r, EditorContext& c) {
  const int groupIds[9] = {32840, 32841, 32842, 32843, 32844, 32845, 32846, 32847, 32926};
  for (int g = 1; g <= 9; ++g) r.add(T::Document, groupIds[g - 1], [&c, g] { selectGroup(c, g); });
  r.add(T::View, 32837, [&c] { dischargeValues(c); });
  r.add(T::View, 32848, [&c] { surfaceSourceValues(c); });
  r.add(T::View, 32949, [&c] { setRoughness(c); });
}

}  // namespace nivra::gui
