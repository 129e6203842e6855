#pragma once
// The discharge editor (view mode 5): the plan of the grid blocks with the
// boundary sides of the side-discharge groups and the cells of the surface
// sources marked on it, the grid-line numbers, the state texts of the two
// editor states (101 boundary sides, 103 surface-source cells) and the
// free-surface reference columns.
//
// The plan of the discharge and roughness editors is fitted to the top
// cells: the origin is the smallest corner-1 point of the top cells, the
// extent the largest distance from it (1 with no cells, and the origin then
// stays at 1e20, so the picture shows nothing of the model), and the scale
// is the drawing height over the extent times the page's zoom. The picture
// geometry is left in the display state for the click mapping.
#include "gui/platform/canvas.h"
#include "gui/views/grid_editor_view.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// Sets the drawing size, the window origin and the plan geometry of a
// flow editor page with `zoom`; the transform with the page's pan.
PlanTransform flowEditorGeometry(Model& m, Canvas& canvas, double zoom, double panX, double panY);

void drawDischargeEditor(Model& m, Canvas& canvas);

}  // namespace nivra::gui
