/*
 * Writes the text page at fixed pixel positions, so no block moves when another is empty. The full
 * page runs from the title through residuals and status lines to the range line, legend and vector
 * scale; the start page reuses just the residual and status helpers. Each block sets its own text
 * colour before writing. The vector scale depends on VectorPixelScale, which an earlier drawing
 * left in the view state.
 */
#include "gui/views/text_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/platform/canvas.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/exports/display_letters.h"

namespace nivra::gui {

namespace {

constexpr size_t RangeBuffer = 200;
constexpr size_t ResidualBuffer = 120;

// The scan stops at the capacity, so a field filled to its end without a terminating zero is still
// read within bounds.
std::string fixedText(const char* p, size_t capacity) { return std::string(p, strnlen(p, capacity)); }

void drawTitle(const Model& m, Canvas& c) {
  c.setTextColour(colours::Black);
  // The title is kept from position 1 on, the character after the letter T;
  // the page shows it from its second character.
  c.textOut(10, 15, fixedText(m.ctl.Title.data() + 2, m.ctl.Title.size() - 2));
}

void drawResiduals(const Model& m, Canvas& c) {
  static constexpr const char* Formats[6] = {
      "Residual x-velocity: %le", "Residual y-velocity: %le", "Residual z-velocity: %le",
      "Residual continuity: %le", "Residual turb. k: %le",    "Residual epsilon: %le"};
  c.setTextColour(colours::Blue);
  // MaxResidual is read from index 1, Formats from 0; the lines fall at y = 50 to 150, above the
  // status line at 180.
  for (int e = 1; e <= 6; ++e)
    c.textOut(10, 30 + 20 * e, cformatCut(ResidualBuffer, Formats[e - 1], m.eq.MaxResidual[e].load()));
}

void drawStatusLines(const Model& m, Canvas& c) {
  c.setTextColour(colours::Green);
  c.textOut(10, 180, m.StatusText.get());
  c.textOut(10, 200, m.WarningText.get());
}

bool velocityPlot(char v) { return v == 'U' || v == 'V'; }

// Seven legend lines, dark red at the top ("Max.") to navy ("Min.").
void drawLegend(Canvas& c) {
  static constexpr Rgb Classes[7] = {colours::DarkRed, colours::Red,  colours::LightRed, colours::Green,
                                     colours::Cyan,    colours::Blue, colours::Navy};
  c.setTextColour(colours::DarkRed);
  for (int k = 0; k < 7; ++k) {
    c.setPen({Classes[k], 1, PenStyle::Solid});
    c.moveTo(10, 300 + 10 * k);
    c.lineTo(50, 300 + 10 * k);
  }
  c.textOut(55, 290, "Max.");
  c.setTextColour(colours::Navy);
  c.textOut(55, 350, "Min.");
}

void drawVectorScale(const Model& m, Canvas& c) {
  const ViewState& v = m.view;
  // Written as a negated comparison so that a NaN scale also leaves the arrow out.
  if (!velocityPlot(v.PlotVariable) || !(v.VectorPixelScale > 1e-10)) return;
  c.setPen({colours::Black, 1, PenStyle::Solid});
  c.setTextColour(colours::Black);
  c.moveTo(210, 300);
  c.lineTo(270, 300);
  c.lineTo(250, 290);
  c.moveTo(250, 310);
  c.lineTo(270, 300);
  // The arrow is 60 pixels long (x 210 to 270), and the label is the speed that length stands for:
  // VectorScale 2 and VectorPixelScale 10 give 60 / 20 = 3 m/s. The 1e-15 avoids division by zero
  // when VectorScale is 0.
  c.textOut(210, 320, cformatCut(RangeBuffer, "%7.4lf m/s", 60.0 / (v.VectorScale * v.VectorPixelScale + 1e-15)));
}

}  // namespace

std::string rangeLine(const Model& m) { return letterTitle(m, TitlePlace::Page); }

void drawTextView(const Model& m, Canvas& c) {
  drawTitle(m, c);
  drawResiduals(m, c);
  drawStatusLines(m, c);
  c.setTextColour(colours::Cyan);
  const char v = m.view.PlotVariable;
  if (velocityPlot(v)) c.textOut(10, 230, "Velocity vector plot");
  if (v == 'g') c.textOut(10, 230, "Plotting grid");
  const std::string range = rangeLine(m);
  if (!range.empty()) c.textOut(10, 230, range);
  // The legend and the scale change the canvas pen, so it is restored at the end.
  const Pen before = c.pen();
  drawLegend(c);
  drawVectorScale(m, c);
  c.setPen(before);
}

void drawStartPage(const Model& m, Canvas& c) {
  drawResiduals(m, c);
  drawStatusLines(m, c);
}

}  // namespace nivra::gui
