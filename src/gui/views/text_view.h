#pragma once
// The text page (view mode 3): the case title, the six residuals of the
// flow equations, the status and message lines, the value range of the
// variable last drawn, the colour legend and, for velocity plots, the
// length of the reference vector. It reads the model and draws; it writes
// nothing.
#include <string>

namespace nivra {
struct Model;
}

namespace nivra::gui {

class Canvas;

void drawTextView(const Model& m, Canvas& canvas);
// The page while the control reader lays down the control variables: the
// residuals and the status and message lines, nothing that reads them.
void drawStartPage(const Model& m, Canvas& canvas);
// The range line of the display variable, or an empty text for a letter
// that has none.
std::string rangeLine(const Model& m);

}  // namespace nivra::gui
