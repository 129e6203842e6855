/*
 * Binds the menu commands that switch the editor to state 101 or 103, take back the latest entries
 * of the current group or source, and set the brush size. The handlers share the view state in the
 * model, which holds the editor state and the numbers of the current records. Removals look their
 * record up through groupRecord or currentSource and only lower its counts.
 */
#include "gui/commands/flow_editor_commands.h"

#include <algorithm>

#include "model/model.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

void addAreas(EditorContext& c, int seriesStep) {
  c.m.view.EditorMode = 101;
  c.m.view.AreaSeriesStep = seriesStep;
  c.repaint.now();
}

// Removes the last side and polyline point of the current group (all of
// them with `all`), entering the side state from the grid editor's states.
void removeAreas(EditorContext& c, bool all) {
  Model& m = c.m;
  // Lower states are raised to 101, even if the removal is then refused; a higher state such as
  // 103 stays, and nothing is removed.
  m.view.EditorMode = std::max(m.view.EditorMode, 101);
  DischargeGroup* d = groupRecord(m, m.view.SideDischargeGroup);
  if (m.view.EditorMode == 101 && d && !c.refusedWhileComputing()) {
    if (all) {
      d->surfaces = 0;
      d->xyno = 0;
    } else {
      // The two counts fall independently, each stopping at zero.
      if (d->surfaces > 0) --d->surfaces;
      if (d->xyno > 0) --d->xyno;
    }
  }
  c.repaint.now();
}

void removeLastSurfaceCell(EditorContext& c) {
  Model& m = c.m;
  SurfaceSource* s = currentSource(m);
  // The slot test stands last, so the refusal is shown only when there is a cell to remove.
  if (m.view.EditorMode == 103 && s && s->noCells > 0 && !c.refusedWhileComputing()) --s->noCells;
  c.repaint.now();
}

void addSideDischarge(CommandRouter& r, EditorContext& c) {
  // A structured binding cannot be captured by name in C++17, so each handler gets its own copy of
  // step.
  for (auto [id, step] : {std::pair{32838, 0}, {32980, 10}, {33005, 100}})
    r.add(T::View, id, [&c, step = step] { addAreas(c, step); });
  r.add(T::View, 32839, [&c] { removeAreas(c, false); });
  r.add(T::View, 33004, [&c] { removeAreas(c, true); });
}

void addSurfaceSource(CommandRouter& r, EditorContext& c) {
  r.add(T::View, 32849, [&c] { c.m.view.EditorMode = 103; });
  r.add(T::View, 32850, [&c] { removeLastSurfaceCell(c); });
}

void addRoughness(CommandRouter& r, EditorContext& c) {
  for (auto [id, size] : {std::pair{33065, 1}, {33066, 2}, {33067, 3}, {33068, 4}, {33069, 5}, {33070, 7}})
    r.add(T::Document, id, [&c, size = size] { c.m.view.RoughnessBrushSize = size; });
}

}  // namespace

DischargeGroup* groupRecord(Model& m, int g) {
  if (g < 0 || g >= static_cast<int>(m.flow.groups.size())) return nullptr;
  return &m.flow.groups[g];
}

SurfaceSource* currentSource(Model& m) {
  const int k = m.view.SurfaceSourceComponent;
  return k >= 0 && k < SurfaceSource::Areas ? &m.SurfaceSources[k] : nullptr;
}

void addFlowEditorCommands(CommandRouter& r, EditorContext& c) {
  addSideDischarge(r, c);
  addSurfaceSource(r, c);
  addRoughness(r, c);
}

}  // namespace nivra::gui
