// Colour classes, the squares' visiting stride, the choice of contour
// values and the legend of the map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "gui/app/window_app.h"
#include "gui/platform/recording_canvas.h"
#include "gui/views/map_view.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

TEST(MapSquares, ClassesCutTheRangeIntoSixAndAHalfSteps) {
  const double lo = 2.0, hi = 15.0, nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double v;
    std::optional<int> cls;
  };
  const Case cases[] = {
      {lo, 0}, {hi, 6}, {lo + (hi - lo) * 0.5, 3},  // 0.5 x 6.5 = 3.25
      {lo + (hi - lo) * 2.0 / 6.5, 2},             // a hair below the boundary 2 / 6.5 after rounding
      {lo - 0.1, 0},                               // just below lo still truncates to 0
      {lo - 3.0, std::nullopt},                    // well below: no class, the pen stays
      {hi + 1.5, std::nullopt},                    // (1 + 1.5 / 13) x 6.5 = 7.25
      {nan, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(colourClass(c.v, lo, hi), c.cls) << c.v;
  EXPECT_EQ(colourClass(4.0, 4.0, 4.0), 0);  // all values equal: class 0, not a division by zero
  EXPECT_EQ(colourClass(nan, 4.0, 4.0), std::nullopt);
}

// A model with only the structured arrays: one block of columns whose
// grid point (i, j) lies at (i, j) m, drawn at scale 1 from the origin.
struct Squares {
  test::CaseDir dir;
  Model m{dir.path()};
  MapTransform t{0.0, 0.0, 1.0, 0.0, 0.0, 1000.0, 1000.0};
  Squares(int istart, int iend, int jstart, int jend) {
    const int ni = iend + 2, nj = jend + 2;
    EXPECT_TRUE(m.Xgrid.allocate(ni, nj) && m.Ygrid.allocate(ni, nj) && m.Zgrid.allocate(ni, nj, 3));
    m.ctl.MaxK = 2;
    for (int i = 0; i < ni; ++i)
      for (int j = 0; j < nj; ++j) {
        m.Xgrid(i, j) = i, m.Ygrid(i, j) = j;
        m.Zgrid(i, j, 0) = 1.0;        // every position has a column
        m.Zgrid(i, j, 1) = 0.1 * i;    // bed rising in i
      }
    m.grid.NoBlocks = 1;
    Block& b = m.grid.blocks[1];
    b.istart = istart, b.iend = iend, b.jstart = jstart, b.jend = jend;
    m.view.PlotVariable = 'z';
  }
  // The grid positions (i, j) of the squares drawn: each square starts at (i, -j).
  std::set<std::pair<int, int>> drawn() {
    RecordingCanvas c;
    drawSquares(m, c, makeMapPens(1), t);
    std::set<std::pair<int, int>> at;
    EXPECT_EQ(c.lines.size() % 4, 0u);
    for (size_t k = 0; k < c.lines.size(); k += 4) at.insert({c.lines[k].from.x, -c.lines[k].from.y});
    return at;
  }
};

TEST(MapSquares, LargeBlocksAreVisitedAtAThirdOfTheirLongerSide) {
  Squares wide(2, 101, 2, 21);  // iend - istart = 99, jend - jstart = 19: stride 33
  EXPECT_EQ(wide.drawn(), (std::set<std::pair<int, int>>{{1, 1}, {34, 1}, {67, 1}, {100, 1}}));
  Squares small(2, 7, 2, 4);  // differences of at most 5: every position
  EXPECT_EQ(small.drawn().size(), 7u * 4u);
  // a display window moves the ends inward only
  Squares windowed(2, 101, 2, 21);
  windowed.m.ctl.P16Value1 = 11, windowed.m.ctl.P16Value2 = 15;
  windowed.m.ctl.P16Value3 = 1, windowed.m.ctl.P16Value4 = 40;
  // i from 10 to 16, j from 2 to 21: stride 19 / 3 = 6
  EXPECT_EQ(windowed.drawn(), (std::set<std::pair<int, int>>{{9, 1}, {15, 1}, {9, 7}, {15, 7}, {9, 13}, {15, 13},
                                                             {9, 19}, {15, 19}}));
}

TEST(MapSquares, EachBlockGetsItsOwnScaleAndLeavesItInTheContourValues) {
  Squares s(2, 7, 2, 4);
  s.drawn();
  // bed levels 0.1 i over i = 1..7
  const double lo = 0.1, hi = 0.7, shares[7] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
  for (int n = 0; n < 7; ++n) EXPECT_NEAR(s.m.ctl.ContourValues[n], lo + (hi - lo) * shares[n], 1e-15);
  EXPECT_EQ(s.m.view.ContourLevels, 7);
}

TEST(MapSquares, ContourValuesAreGivenLogarithmicOrAutomatic) {
  Squares s(2, 5, 2, 4);
  ASSERT_TRUE(s.m.ContourValue.allocate(8, 8));
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) s.m.ContourValue(i, j) = i * 10.0 + j;
  // automatic over the block's columns i = 2..5, j = 2..4: 22 to 54
  chooseContourValues(s.m);
  EXPECT_EQ(s.m.view.ContourLevels, 7);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[0], 22.0 + 32.0 * 0.05);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[6], 22.0 + 32.0 * 0.95);
  // logarithmic: ten values stored, seven drawn
  s.m.view.LogContours = 1;
  chooseContourValues(s.m);
  EXPECT_EQ(s.m.view.ContourLevels, 7);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[0], 0.00101);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[9], 30.0);
  // given values stand; more than ten are used as ten
  s.m.ctl.ContourCount = 3;
  s.m.ctl.ContourValues[0] = -1.0;
  chooseContourValues(s.m);
  EXPECT_EQ(s.m.view.ContourLevels, 3);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[0], -1.0);
  s.m.ctl.ContourCount = 15;
  chooseContourValues(s.m);
  EXPECT_EQ(s.m.view.ContourLevels, 10);
  // no column at all: the values run down from 9e7 to -9e7
  s.m.ctl.ContourCount = 0, s.m.view.LogContours = 0;
  s.m.grid.blocks[1].visible = 0;
  chooseContourValues(s.m);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[0], 1e8 + (-2e8) * 0.05);
  EXPECT_DOUBLE_EQ(s.m.ctl.ContourValues[6], 1e8 + (-2e8) * 0.95);
}

TEST(MapSquares, LegendShowsSevenRowsInTheirClassColours) {
  test::CaseDir dir;
  Model m{dir.path()};
  for (int n = 0; n < 10; ++n) m.ctl.ContourValues[n] = 0.5 * n;
  m.view.ContourLevels = 3;  // the legend shows seven rows whatever is in use
  RecordingCanvas c;
  drawLegend(m, c, makeMapPens(1));
  ASSERT_EQ(c.texts.size(), 8u);
  EXPECT_EQ(c.texts[0].text, "Legend");
  EXPECT_EQ(c.texts[0].colour, colours::Black);
  EXPECT_EQ(c.texts[0].y, -240);
  const Rgb classes[7] = {colours::Navy,     colours::Blue, colours::Cyan,   colours::Green,
                          colours::LightRed, colours::Red,  colours::DarkRed};
  ASSERT_EQ(c.lines.size(), 7u);
  for (int row = 0; row < 7; ++row) {
    const int n = 6 - row, y = -120 - 15 * n;
    EXPECT_EQ(c.lines[row].from, (Point{10, y}));
    EXPECT_EQ(c.lines[row].to, (Point{50, y}));
    EXPECT_EQ(c.lines[row].pen.colour, classes[n]);
    const auto& t = c.texts[row + 1];
    EXPECT_EQ(t.x, 55);
    EXPECT_EQ(t.y, y - 7);
    EXPECT_EQ(t.colour, classes[n]);
    EXPECT_EQ(t.text, std::to_string(0.5 * n));  // "%lf"
  }
}

}  // namespace
}  // namespace nivra::gui
