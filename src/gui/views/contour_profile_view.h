#pragma once
// The contour profile (view mode 7): the cells of one I or J grid line laid
// out over the distance along the line and the elevation, with the bed,
// the water surface and the closed side walls, and up to ten contour lines
// of the display letter traced through the section, each level in its own
// colour, with a title naming the quantity and an optional legend.
//
// The section's own scale is the smaller of the width over the plan extent
// of the grid and the height over its relief. The corners of the section
// carry the average of the up to four cells that meet there. The drawing
// leaves ProfileIndex on the top cell of its column, ProfileDirection 0 or
// 1, and the contour values it chose; the click mapping keeps the values
// of the last map.
namespace nivra {
struct Model;
}

namespace nivra::gui {

class Canvas;

// Columns of one section at most (the column tables hold 500 entries).
inline constexpr int ContourProfileColumns = 498;

void drawContourProfile(Model& m, Canvas& canvas);

}  // namespace nivra::gui
