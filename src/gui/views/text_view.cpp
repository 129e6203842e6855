#include "gui/views/text_view.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gui/platform/canvas.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

constexpr size_t RangeBuffer = 200;
constexpr size_t ResidualBuffer = 120;

// A bounded formatted print into a buffer of `size` characters (cut to fit).
std::string bounded(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string bounded(size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vcformat(format, ap);
  va_end(ap);
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

std::string fixedText(const char* p, size_t capacity) { return std::string(p, strnlen(p, capacity)); }

void drawTitleAndResiduals(const Model& m, Canvas& c) {
  static constexpr const char* Formats[6] = {
      "Residual x-velocity: %le", "Residual y-velocity: %le", "Residual z-velocity: %le",
      "Residual continuity: %le", "Residual turb. k: %le",    "Residual epsilon: %le"};
  c.setTextColour(colours::Black);
  // The title is kept from position 1 on, the character after the letter T;
  // the page shows it from its second character.
  c.textOut(10, 15, fixedText(m.ctl.Title.data() + 2, m.ctl.Title.size() - 2));
  c.setTextColour(colours::Blue);
  for (int e = 1; e <= 6; ++e) c.textOut(10, 30 + 20 * e, bounded(ResidualBuffer, Formats[e - 1], m.eq.MaxResidual[e]));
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
  if (!velocityPlot(v.PlotVariable) || !(v.VectorPixelScale > 1e-10)) return;
  c.setPen({colours::Black, 1, PenStyle::Solid});
  c.setTextColour(colours::Black);
  c.moveTo(210, 300);
  c.lineTo(270, 300);
  c.lineTo(250, 290);
  c.moveTo(250, 310);
  c.lineTo(270, 300);
  c.textOut(210, 320, bounded(RangeBuffer, "%7.4lf m/s", 60.0 / (v.VectorScale * v.VectorPixelScale + 1e-15)));
}

}  // namespace

std::string rangeLine(const Model& m) {
  const ControlVars& ctl = m.ctl;
  const ViewState& v = m.view;
  const int last = std::clamp(v.ContourLevels, 1, static_cast<int>(ctl.ContourValues.size()));
  const double lo = ctl.ContourValues[0], hi = ctl.ContourValues[last - 1];
  const int level = ctl.PlotLevel;
  const size_t n = RangeBuffer;
  switch (v.PlotVariable) {
    case 'A': return bounded(n, "Reynolds number, min=%12e, max=%12e         ", lo, hi);
    case 'B': return bounded(n, "Bed slope, min=%6.2lf deg., max=%7.2lf deg.        ", lo, hi);
    case 'D': return bounded(n, "Depth-averaged velocity, min=%12e m/s, max=%12e m/s ", lo, hi);
    case 'F': return bounded(n, "Froude number, min=%12e, max=%12e         ", lo, hi);
    case 'G': return bounded(n, "Groundwater level, min=%8.5lf m, max=%8.5lf m", lo, hi);
    case 'I': return bounded(n, "Vertical diffusivity, level %d, min=%10.3e, max=%10.3e ", level, lo, hi);
    case 'M': return bounded(n, "Slide movement, min=%12e meters, max=%12e meters", lo, hi);
    case 'P': return bounded(n, "Vegetation, min=%12e, max=%12e          ", lo, hi);
    case 'a':
      return bounded(n, "Bed grain size distribution, D%2d, min=%8.2lf mm, max=%8.2lf mm",
                     static_cast<int>(ctl.ResultSieveFraction * 100.0), lo * 1000.0, hi * 1000.0);
    case 'b': return bounded(n, "Bed form height, min=%8.2lf mm, max=%8.2lf mm", lo * 1000.0, hi * 1000.0);
    case 'c':
      return bounded(n, "Concentration, level %d, size %d, min=%10.3e, max=%10.3e", level, ctl.PlotSize, lo, hi);
    case 'd': return bounded(n, "Horizontal diffusivity, level %d, min=%10.3e, max=%10.3e ", level, lo, hi);
    case 'e':
      if (ctl.TurbulenceModel == 15 || ctl.TurbulenceModel == 16)
        return bounded(n, "Omega, level %d, min=%10.3e, max=%10.3e", level, lo, hi);
      return bounded(n, "Epsilon, level %d, min=%10.3e, max=%10.3e", level, lo, hi);
    case 'h': return bounded(n, "Roughness/Dept, min=%7.3lf, max=%7.3lf ", lo, hi);
    case 'i': return bounded(n, "Vertical number of cells, min=%7.3lf, max=%7.3lf ", lo, hi);
    case 'k': return bounded(n, "Turb. kin. en., level %d, min=%10.3e, max=%10.3e ", level, lo, hi);
    case 'm': return bounded(n, "Bed shear stress, min=%12e, max=%12e", lo, hi);
    case 'p': return bounded(n, "Pressure, level %d, min=%10.3e, max=%10.3e", level, lo, hi);
    case 'q': {
      const int comp = std::clamp(v.WqComponent, 0, 39);
      const std::string name = fixedText(ctl.componentName(comp), 40);
      return bounded(n, "%30s, min=%12e, max=%12e", name.c_str(), lo, hi);
    }
    case 'r': return bounded(n, "Roughness, min=%8.5lf m, max=%8.5lf m", lo, hi);
    case 's': return bounded(n, "Bed level changes, min=%7.4lf m, max=%7.4lf m ", lo, hi);
    case 't': return bounded(n, "Bed sediment thickness, min=%8.3lf m, max=%8.3lf m", lo, hi);
    case 'u': return bounded(n, "Horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s ", level, lo, hi);
    case 'v': return bounded(n, "Water levels, min=%7.2lf m, max=%7.2lf m", lo, hi);
    case 'w': return bounded(n, "Vert. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", level, lo, hi);
    case 'y': return bounded(n, "Depth, min=%7.2lf m, max=%7.2lf m", lo, hi);
    case 'z': return bounded(n, "Bed levels, min=%7.2lf m, max=%7.2lf m", lo, hi);
    default: return {};
  }
}

void drawTextView(const Model& m, Canvas& c) {
  drawTitleAndResiduals(m, c);
  drawStatusLines(m, c);
  c.setTextColour(colours::Cyan);
  const char v = m.view.PlotVariable;
  if (velocityPlot(v)) c.textOut(10, 230, "Velocity vector plot");
  if (v == 'g') c.textOut(10, 230, "Plotting grid");
  const std::string range = rangeLine(m);
  if (!range.empty()) c.textOut(10, 230, range);
  const Pen before = c.pen();
  drawLegend(c);
  drawVectorScale(m, c);
  c.setPen(before);
}

}  // namespace nivra::gui
