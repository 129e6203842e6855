#pragma once
// What the two halves of the grid editor's picture share: its pens, the
// bounded texts, and the grid points placed with the picture's transform.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "gui/platform/canvas.h"
#include "gui/platform/to_pixel.h"
#include "gui/views/grid_editor_view.h"
#include "model/model.h"

namespace nivra::gui::editor_picture {

// ---- pens ----

inline constexpr Rgb DarkGreen{0, 128, 0};
inline constexpr Rgb Pink{255, 128, 128};
inline constexpr Pen BlackPen{colours::Black, 1}, NavyPen{colours::Navy, 1}, DarkGreenPen{DarkGreen, 1};
inline constexpr Pen DarkRedPen{colours::DarkRed, 2}, RedPen{colours::Red, 2}, PinkPen{Pink, 2};
inline constexpr Pen GreenPen{colours::Green, 2}, CyanPen{colours::Cyan, 2}, BluePen{colours::Blue, 2};

// A text formatted into a buffer of EditorTextLimit characters, cut to fit.
std::string bounded(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The grid points and columns of the structured arrays, placed.
struct Plan {
  const Model& m;
  PlanTransform t;

  bool has(int i, int j) const {
    return i >= 0 && j >= 0 && static_cast<size_t>(i) < std::min(m.Xgrid.rows(), m.Ygrid.rows()) &&
           static_cast<size_t>(j) < std::min(m.Xgrid.cols(), m.Ygrid.cols());
  }
  std::optional<Point> at(int i, int j) const {
    if (!has(i, j)) return std::nullopt;
    return t.logical(m.Xgrid(i, j), m.Ygrid(i, j));
  }
  // The bottom cell number of column (i, j), kept as a double in level 0; 0 none.
  int bottomCell(int i, int j) const {
    const auto& Z = m.Zgrid;
    if (i < 0 || j < 0 || Z.null() || static_cast<size_t>(i) >= Z.extent(0) || static_cast<size_t>(j) >= Z.extent(1))
      return 0;
    return toPixel(Z(i, j, 0)).value_or(0);
  }
  bool holdsCells(int i, int j) const { return bottomCell(i, j) > 0; }
  // A square of half-side `a` device units around grid point (i, j).
  void square(Canvas& c, int i, int j, int a) const {
    if (const auto p = at(i, j)) squareAt(c, *p, a);
  }
  static void squareAt(Canvas& c, Point p, int a) {
    c.polygon({Point{p.x - a, p.y - a}, Point{p.x + a, p.y - a}, Point{p.x + a, p.y + a}, Point{p.x - a, p.y + a}});
  }
};

// The editing aids over the blocks: new-block corners, scale bar,
// connections, fixed and attraction points, geodata, grid-point labels,
// surface points, the removal triangle and the status texts.
void drawEditingAids(const Plan& p, Canvas& c);

}  // namespace nivra::gui::editor_picture
