#pragma once
// The mark of a geodata point: a diamond two units across each way.
#include "gui/platform/canvas.h"

namespace nivra::gui {

inline void drawGeodataDiamond(Canvas& c, int x, int y) {
  c.polygon({Point{x, y - 2}, Point{x + 2, y}, Point{x, y + 2}, Point{x - 2, y}});
}

}  // namespace nivra::gui
