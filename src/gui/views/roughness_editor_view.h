#pragma once
// The roughness editor (view mode 9): the plan of the grid blocks, a cross
// over every bed column whose roughness is set, coloured by how it compares
// with the roughness the brush paints (red within 1 %, blue below, green
// above), the geodata as a polyline and the brush texts.
//
// Without the bed-roughness array the page draws nothing and asks for its
// message; the window shows it once per entry into the page, after the
// paint. The column tables are rebuilt here only when no computation holds
// the compute slot and no pause at points 5 or 6 is asked: otherwise the
// grid is drawn alone until the computation has numbered the columns.
#include <functional>
#include <string>

#include "gui/platform/canvas.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

inline constexpr const char* RoughnessMissingText =
    "For the Roughness Editor to work, at least one of the following data sets has to be specified in the "
    "'control' file: F 36, F 37, F 90, F 112, F 115";

// A faulty grid met while the column tables are made: the page draws the
// grid alone and shows this (the fault's own lines are in "boogie").
inline constexpr const char* RoughnessGridFaultText =
    "The column tables of the roughness editor could not be made on this grid, see 'boogie'";

enum class RoughnessPicture { Drawn, GridOnly, GridFault, NoRoughnessArray };

RoughnessPicture drawRoughnessEditor(Model& m, Canvas& canvas);

// The page as the window paints it: the picture, and without the roughness
// array (or on a faulty grid) the message, put into the message line and
// handed to `showAfterPaint` once until another page has been painted.
void drawRoughnessPage(Model& m, Canvas& canvas, const std::function<void(const std::string&)>& showAfterPaint);

}  // namespace nivra::gui
