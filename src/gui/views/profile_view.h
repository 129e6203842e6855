#pragma once
// The profile (view mode 2): the vertical section of the grid along one I
// line (a cross-section, west to east) or J line (a longitudinal profile,
// south to north). Every cell of the line is a quadrilateral over the
// distance along the line and the elevation; the bed is red, the water
// surface blue, closed side walls red. By display letter the cells are
// outlined and numbered, velocity vectors are drawn in the section plane,
// or each column gets a small vertical curve of one quantity over the
// depth. Bed layers, groundwater and the initial bed of a slide block are
// added when those models run.
//
// Both scales come from the width of the drawing and the largest plan
// extent any profile has shown (ProfileExtentMax never shrinks, so a
// smaller grid after a larger one keeps the larger one's scale). An
// elevation z is drawn at y = -trunc((z - z0) Sv + H ProfileOffsetY).
// The drawing leaves ProfileIndex on the start cell of its column, the
// direction 0 or 1 and VectorPixelScale; the click mapping keeps the
// values of the last map.
namespace nivra {
struct Model;
}

namespace nivra::gui {

class Canvas;

// Columns of one line at most.
inline constexpr int ProfileColumns = 8998;

void drawProfile(Model& m, Canvas& canvas);

}  // namespace nivra::gui
