// The text page on a recording canvas: every text at its place in its
// colour, the range line of the display letter, the legend and the vector
// scale, worked out by hand from the model's values.
#include "gui/views/text_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/platform/recording_canvas.h"
#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

using Text = RecordingCanvas::Text;

// A model filled with known values, from which the tests below work out their expected strings by
// hand. The directory is declared before the model because the model is built from its path, and
// members are constructed in order of declaration.
struct Page {
  test::CaseDir dir;
  Model m{dir.path()};
  Page() {
    // As the reader keeps "T Reach A": the blank after T at position 1.
    std::strcpy(m.ctl.Title.data() + 1, " Reach A ");
    // Element 0 is only a filler, as the residuals count from 1: x, y and z velocity, continuity,
    // k, epsilon. The 0 for z shows that a zero residual still gets its line.
    const double residuals[7] = {0, 1.5e-3, 2.25e-4, 0, 4e-2, 1.0, 123.5};
    for (int e = 1; e <= 6; ++e) m.eq.MaxResidual[e] = residuals[e];
    m.StatusText.set(" ZE-Vuve  1");
    m.WarningText.set("PauseFlag = 3");
    m.view.ContourLevels = 6;
    // Levels 1 to 4 stay 0, below the 0.1 of level 0. The expected minimum of 0.1 therefore shows
    // that the range comes from the first and last levels in use and not from a search for the
    // smallest value.
    m.ctl.ContourValues = {};
    m.ctl.ContourValues[0] = 0.1;
    m.ctl.ContourValues[5] = 1.25;
    m.ctl.ContourValues[6] = 99.0;  // beyond the levels in use
    m.ctl.PlotLevel = 3;
  }
  // Each call paints on a new canvas, so the counts and indexes of texts and lines belong to one
  // paint even when a test draws twice.
  RecordingCanvas draw() {
    RecordingCanvas c;
    drawTextView(m, c);
    return c;
  }
};

void expectText(const Text& t, int x, int y, const std::string& text, Rgb colour) {
  EXPECT_EQ(t.x, x) << t.text;
  EXPECT_EQ(t.y, y) << t.text;
  EXPECT_EQ(t.text, text);
  EXPECT_EQ(t.colour, colour) << t.text;
}

TEST(TextView, DrawsTitleResidualsLinesRangeAndLegendInTheirPlacesAndColours) {
  Page p;
  p.m.view.PlotVariable = 'u';
  const RecordingCanvas c = p.draw();
  // Stops the test here if the count is off, since the checks below index the texts in drawing
  // order.
  ASSERT_EQ(c.texts.size(), 12u);
  // The title is drawn from position 2 of its buffer: the blank after T is dropped, the one at the
  // end kept.
  expectText(c.texts[0], 10, 15, "Reach A ", colours::Black);
  expectText(c.texts[1], 10, 50, "Residual x-velocity: 1.500000e-03", colours::Blue);
  expectText(c.texts[2], 10, 70, "Residual y-velocity: 2.250000e-04", colours::Blue);
  expectText(c.texts[3], 10, 90, "Residual z-velocity: 0.000000e+00", colours::Blue);
  expectText(c.texts[4], 10, 110, "Residual continuity: 4.000000e-02", colours::Blue);
  expectText(c.texts[5], 10, 130, "Residual turb. k: 1.000000e+00", colours::Blue);
  expectText(c.texts[6], 10, 150, "Residual epsilon: 1.235000e+02", colours::Blue);
  expectText(c.texts[7], 10, 180, " ZE-Vuve  1", colours::Green);
  expectText(c.texts[8], 10, 200, "PauseFlag = 3", colours::Green);
  // min: the first contour value, max: the value of the last level in use
  expectText(c.texts[9], 10, 230, "Horiz. velocity, level 3, min= 0.1000 m/s, max= 1.2500 m/s ", colours::Cyan);
  expectText(c.texts[10], 55, 290, "Max.", colours::DarkRed);
  expectText(c.texts[11], 55, 350, "Min.", colours::Navy);

  const Rgb legend[7] = {colours::DarkRed, colours::Red,  colours::LightRed, colours::Green,
                         colours::Cyan,    colours::Blue, colours::Navy};
  ASSERT_EQ(c.lines.size(), 7u);
  // The legend runs downwards from the maximum: dark red at y = 300, navy at y = 360, matching the
  // colours of the two labels.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(c.lines[k].from, (Point{10, 300 + 10 * k}));
    EXPECT_EQ(c.lines[k].to, (Point{50, 300 + 10 * k}));
    EXPECT_EQ(c.lines[k].pen, (Pen{legend[k], 1, PenStyle::Solid}));
  }
  // the pen of the canvas before the legend is in force again at the end
  EXPECT_EQ(c.pen(), Pen{});
}

// With a range of 0.1 to 1.25, letter a shows metres as millimetres (100.00 and 1250.00) and names
// the grain size from the sieve fraction, 0.299 giving D29. Turbulence models 15 and 16 turn
// Epsilon into Omega. Letters with an empty line have no range to show.
TEST(TextView, RangeLinesOfTheLetters) {
  struct Case {
    char letter;
    int turbulenceModel;
    double sieve;
    std::string line;
  } cases[] = {
      {'a', 0, 0.15, "Bed grain size distribution, D15, min=  100.00 mm, max= 1250.00 mm"},
      {'a', 0, 0.299, "Bed grain size distribution, D29, min=  100.00 mm, max= 1250.00 mm"},  // truncated
      {'e', 15, 0.5, "Omega, level 3, min= 1.000e-01, max= 1.250e+00"},
      {'e', 16, 0.5, "Omega, level 3, min= 1.000e-01, max= 1.250e+00"},
      {'e', 0, 0.5, "Epsilon, level 3, min= 1.000e-01, max= 1.250e+00"},
      {'c', 0, 0.5, "Concentration, level 3, size 1, min= 1.000e-01, max= 1.250e+00"},
      {'B', 0, 0.5, "Bed slope, min=  0.10 deg., max=   1.25 deg.        "},
      {'A', 0, 0.5, "Reynolds number, min=1.000000e-01, max=1.250000e+00         "},
      {'q', 0, 0.5, std::string(30, ' ') + ", min=1.000000e-01, max=1.250000e+00"},
      {'z', 0, 0.5, "Bed levels, min=   0.10 m, max=   1.25 m"},
      {'n', 0, 0.5, ""},
      {'Z', 0, 0.5, ""},
      {'H', 0, 0.5, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(1, k.letter));
    // A new page for each case, so no letter, model number or fraction carries over to the next.
    Page p;
    p.m.view.PlotVariable = k.letter;
    p.m.ctl.TurbulenceModel = k.turbulenceModel;
    p.m.ctl.ResultSieveFraction = k.sieve;
    EXPECT_EQ(rangeLine(p.m), k.line);
    const RecordingCanvas c = p.draw();
    // Counts the texts at the height of the range line: a letter without a range must draw nothing
    // there, not even an empty text.
    int at230 = 0;
    for (const Text& t : c.texts) at230 += t.y == 230;
    EXPECT_EQ(at230, k.line.empty() ? 0 : 1);
  }
}

// The name is set flush right in 30 characters: 24 blanks and the 6 letters of Oxygen. Without a
// name, the q case above has 30 blanks.
TEST(TextView, TheComponentNameOfLetterQ) {
  Page p;
  p.m.view.PlotVariable = 'q';
  p.m.view.WqComponent = 2;
  std::strcpy(p.m.ctl.componentName(2), "Oxygen");
  EXPECT_EQ(rangeLine(p.m), std::string(24, ' ') + "Oxygen, min=1.000000e-01, max=1.250000e+00");
}

TEST(TextView, VelocityPlotsShowTheReferenceArrowOnceTheMapHasLeftAScale) {
  Page p;
  p.m.view.PlotVariable = 'V';
  RecordingCanvas before = p.draw();
  ASSERT_EQ(before.texts.size(), 12u);
  expectText(before.texts[9], 10, 230, "Velocity vector plot", colours::Cyan);
  EXPECT_EQ(before.lines.size(), 7u);  // the legend only

  // Until this is set, the paint above shows no arrow.
  p.m.view.VectorPixelScale = 2.0;
  p.m.view.VectorScale = 1.5;
  const RecordingCanvas c = p.draw();
  // 60 units stand for 60 / (1.5 x 2) = 20 m/s
  expectText(c.texts.back(), 210, 320, "20.0000 m/s", colours::Black);
  // Seven legend lines, then the three strokes of the arrow.
  ASSERT_EQ(c.lines.size(), 10u);
  const Pen black{colours::Black, 1, PenStyle::Solid};
  // The shaft is 60 units long, and the head goes 20 back and 10 to either side. The last stroke
  // runs towards the tip, and the ends are compared in that order.
  const Point arrow[3][2] = {{{210, 300}, {270, 300}}, {{270, 300}, {250, 290}}, {{250, 310}, {270, 300}}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c.lines[7 + k].from, arrow[k][0]);
    EXPECT_EQ(c.lines[7 + k].to, arrow[k][1]);
    EXPECT_EQ(c.lines[7 + k].pen, black);
  }
}

// Of 400 characters 199 are drawn, what a buffer of 200 holds besides its closing zero. Text 8 is
// the warning line, after the title, six residuals and the status.
TEST(TextView, ALongMessageLineIsCutToItsBuffer) {
  Page p;
  p.m.WarningText.set(std::string(400, 'x'));
  const RecordingCanvas c = p.draw();
  EXPECT_EQ(c.texts[8].text, std::string(199, 'x'));
}

}  // namespace
}  // namespace nivra::gui
