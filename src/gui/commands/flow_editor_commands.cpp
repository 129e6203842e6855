#include "gui/commands/flow_editor_commands.h"

#include <algorithm>

#include "gui/dialogs/flow_dialogs.h"
#include "model/model.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

DischargeGroup* groupRecord(Model& m, int g) {
  if (g < 0 || g >= static_cast<int>(m.flow.groups.size())) return nullptr;
  return &m.flow.groups[g];
}

// CDischarg for the current group; on OK with a group number of at most 9
// the values go to that record, which becomes the current group. True when
// the dialog was shown.
bool dischargeValues(EditorContext& c) {
  Model& m = c.m;
  const DischargeGroup* shown = groupRecord(m, m.view.SideDischargeGroup);
  if (!shown) return false;
  CDischarg dialog(*shown, m.view.SideDischargeGroup);
  if (!c.modal.runDialog(dialog)) return true;
  DischargeGroup* target = dialog.group <= 9 ? groupRecord(m, static_cast<int>(dialog.group)) : nullptr;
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

void addAreas(EditorContext& c, int seriesStep) {
  c.m.view.EditorMode = 101;
  c.m.view.AreaSeriesStep = seriesStep;
  c.repaint.now();
}

// Removes the last side and polyline point of the current group (all of
// them with `all`), entering the side state from the grid editor's states.
void removeAreas(EditorContext& c, bool all) {
  Model& m = c.m;
  m.view.EditorMode = std::max(m.view.EditorMode, 101);
  DischargeGroup* d = groupRecord(m, m.view.SideDischargeGroup);
  if (m.view.EditorMode == 101 && d && !c.refusedWhileComputing()) {
    if (all) {
      d->surfaces = 0;
      d->xyno = 0;
    } else {
      if (d->surfaces > 0) --d->surfaces;
      if (d->xyno > 0) --d->xyno;
    }
  }
  c.repaint.now();
}

SurfaceSource* currentSource(Model& m) {
  const int k = m.view.SurfaceSourceComponent;
  return k >= 0 && k < SurfaceSource::Areas ? &m.SurfaceSources[k] : nullptr;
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

void removeLastSurfaceCell(EditorContext& c) {
  Model& m = c.m;
  SurfaceSource* s = currentSource(m);
  if (m.view.EditorMode == 103 && s && s->noCells > 0 && !c.refusedWhileComputing()) --s->noCells;
  c.repaint.now();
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

void addSideDischarge(CommandRouter& r, EditorContext& c) {
  const int groupIds[9] = {32840, 32841, 32842, 32843, 32844, 32845, 32846, 32847, 32926};
  for (int g = 1; g <= 9; ++g) r.add(T::Document, groupIds[g - 1], [&c, g] { selectGroup(c, g); });
  r.add(T::View, 32837, [&c] { dischargeValues(c); });
  for (auto [id, step] : {std::pair{32838, 0}, {32980, 10}, {33005, 100}})
    r.add(T::View, id, [&c, step = step] { addAreas(c, step); });
  r.add(T::View, 32839, [&c] { removeAreas(c, false); });
  r.add(T::View, 33004, [&c] { removeAreas(c, true); });
}

void addSurfaceSource(CommandRouter& r, EditorContext& c) {
  r.add(T::View, 32848, [&c] { surfaceSourceValues(c); });
  r.add(T::View, 32849, [&c] { c.m.view.EditorMode = 103; });
  r.add(T::View, 32850, [&c] { removeLastSurfaceCell(c); });
}

void addRoughness(CommandRouter& r, EditorContext& c) {
  r.add(T::View, 32949, [&c] { setRoughness(c); });
  for (auto [id, size] : {std::pair{33065, 1}, {33066, 2}, {33067, 3}, {33068, 4}, {33069, 5}, {33070, 7}})
    r.add(T::Document, id, [&c, size = size] { c.m.view.RoughnessBrushSize = size; });
}

}  // namespace

void addFlowEditorCommands(CommandRouter& r, EditorContext& c) {
  addSideDischarge(r, c);
  addSurfaceSource(r, c);
  addRoughness(r, c);
}

}  // namespace nivra::gui
