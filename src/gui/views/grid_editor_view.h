#pragma once
// The grid editor (view mode 4): a plan of the structured grid blocks with
// their cells and, over it, the editing aids: the corners of a block being
// added, block connections, fixed grid points, attraction points, geodata
// points, surface points with their triangle strip, the removal triangle,
// a scale bar and one status text per active editor state.
//
// The plan is fitted to the drawing height: a world point (X, Y) in metres
// lies x = trunc((X - PlotOriginX) * PlotScale + pan x * DrawWidth) device
// units right of the left edge and h = trunc((Y - PlotOriginY) * PlotScale
// + pan y * DrawHeight) above the bottom edge; the window origin is put at
// (0, -DrawHeight), so the logical point is (x, -h). The renderer leaves
// PlotScale, PlotOriginX/Y and DrawWidth/Height for the click mapping of
// the mouse editors. With a geodata window defined it also resets the
// editor's pan and zoom at every paint.
#include <optional>

#include "gui/platform/canvas.h"

namespace nivra {
struct Model;
struct WindowViewState;
}  // namespace nivra

namespace nivra::gui {

// The plan transform of the last picture with the pan of one editor.
struct PlanTransform {
  double scale = 1.0, originX = 0.0, originY = 0.0;
  double panX = 0.0, panY = 0.0;
  double width = 0.0, height = 0.0;

  // Device units right of the left edge and above the bottom edge; none
  // for a coordinate that is not a number.
  std::optional<int> x(double X) const;
  std::optional<int> h(double Y) const;
  // The logical point of the picture, (x, -h).
  std::optional<Point> logical(double X, double Y) const;
  // The world point of a drawing point (x right, h up).
  double worldX(double x) const { return (x - width * panX) / (scale + 1e-20) + originX; }
  double worldY(double h) const { return (h - height * panY) / (scale + 1e-20) + originY; }
};

// The picture geometry left in the display state, with the given pan.
PlanTransform planTransform(const WindowViewState& v, double panX, double panY);
// The same with the grid editor's pan.
PlanTransform gridEditorTransform(const WindowViewState& v);

// The drawing size of a client area, as the plan renderers set it: the
// client size on screen, the scaled page while printing.
void setDrawingSize(WindowViewState& v, Size client);

void drawGridEditor(Model& m, Canvas& canvas);

// Status and label texts are cut to this many characters.
inline constexpr size_t EditorTextLimit = 120;

}  // namespace nivra::gui
