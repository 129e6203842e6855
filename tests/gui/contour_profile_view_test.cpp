// The contour profile of a flat channel along its middle J line: a field
// that rises with the elevation gives level lines across the section at
// the heights linear interpolation between the corner values puts them,
// a uniform field gives none, a long line is cut after 498 columns, and
// the title and legend say what is drawn.
#include "gui/views/contour_profile_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui/platform/recording_canvas.h"
#include "support/generated_channel.h"

namespace nivra::gui {
namespace {

using Shape = RecordingCanvas::Shape;
using Line = RecordingCanvas::Line;

struct FlatChannel : test::Channel {
  explicit FlatChannel(int ni = 4, int nj = 12, int maxK = 6)
      : Channel(ni, nj, maxK, 2.0, 10.0, [](double, double) { return 0.0; }, 2.0) {
    generate();
    m.view.PlotVariable = 'k';
    m.view.ProfileVScale = 20.0;
    m.ctl.ProfileDirection = 1;
    m.ctl.ProfileIndex = static_cast<int>(m.Zgrid(ni / 2 + 1, 5, 0));
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen[c] = m.Czcenter[c];
  }
  RecordingCanvas draw() {
    RecordingCanvas c({800, 600});
    drawContourProfile(m, c);
    return c;
  }
  // The cells of the column of the profile index, bottom first.
  std::vector<int> column() const {
    std::vector<int> cells;
    for (int c : cellsUp(m.mesh, columnBottom(m.mesh, m.ctl.ProfileIndex))) cells.push_back(c);
    return cells;
  }
};

// The lines drawn, each a curve joined with its tail.
std::vector<std::vector<Point>> contourLines(const RecordingCanvas& c) {
  std::vector<std::vector<Point>> lines;
  bool curveBefore = false;
  for (const Shape& s : c.shapes) {
    if (s.kind == Shape::Polygon) continue;
    if (s.kind == Shape::Polyline && curveBefore) lines.back().insert(lines.back().end(), s.points.begin() + 1, s.points.end());
    else lines.push_back(s.points);
    curveBefore = s.kind == Shape::Bezier;
  }
  return lines;
}

TEST(ContourProfile, FieldRisingWithElevationGivesLevelLinesAtTheInterpolatedHeights) {
  FlatChannel ch;
  const std::vector<int> cells = ch.column();
  ASSERT_GE(cells.size(), 3u);
  // The corners between cells a and a + 1 carry the mean of their centres;
  // a level halfway between the first two of them lies halfway between
  // the tops of the first two cells.
  auto zc = [&](int k) { return ch.m.Czcenter[cells[k]]; };
  auto top = [&](int k) { return ch.m.Pz[ch.m.Cpoint5[cells[k]]]; };  // the top of cell k
  const double n1 = (zc(0) + zc(1)) / 2, n2 = (zc(1) + zc(2)) / 2;
  ch.m.ctl.ContourCount = 2;
  ch.m.ctl.ContourValues[0] = n1 + 0.5 * (n2 - n1);
  ch.m.ctl.ContourValues[1] = n1 + 0.25 * (n2 - n1);
  const RecordingCanvas c = ch.draw();
  const double S = 800.0 / 100.0, Sv = 20.0 * S;  // the plan extent of the cell centres is 100 m
  auto y = [&](double z) { return -std::trunc(z * Sv); };
  const int columnWidth = static_cast<int>(std::trunc(10.0 * S));
  // The end corners of the section carry the end cells' values alone, so
  // the level heights hold from the second column to the last but one.
  const Rgb pens[2] = {colours::Navy, colours::Blue};
  for (int level = 0; level < 2; ++level) {
    const double f = level == 0 ? 0.5 : 0.25;
    const double expected = y(top(0)) + f * (y(top(1)) - y(top(0)));
    int inner = 0, left = 1 << 30, right = 0;
    for (const Shape& s : c.shapes)
      for (const Point& p : s.points) {
        if (s.pen.colour != pens[level] || p.x < columnWidth || p.x > 10 * columnWidth) continue;
        EXPECT_NEAR(p.y, expected, 1.0) << level << " at x " << p.x;
        ++inner, left = std::min(left, p.x), right = std::max(right, p.x);
      }
    EXPECT_GT(inner, 10) << level;
    EXPECT_EQ(left, columnWidth) << level;
    EXPECT_EQ(right, 10 * columnWidth) << level;
  }
  EXPECT_EQ(c.shapes.front().pen.colour, colours::Navy);
  EXPECT_EQ(c.shapes.back().pen.colour, colours::Blue);
  EXPECT_EQ(ch.m.view.ContourLevels, 2);
}

TEST(ContourProfile, UniformFieldGivesEqualAutomaticLevelsAndNoLine) {
  FlatChannel ch;
  for (int c = 1; c <= ch.m.grid.NoCells; ++c) ch.m.Ckinen[c] = 0.5;
  const RecordingCanvas c = ch.draw();
  EXPECT_TRUE(contourLines(c).empty());
  EXPECT_EQ(ch.m.view.ContourLevels, 7);
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(ch.m.ctl.ContourValues[i], 0.5) << i;
}

TEST(ContourProfile, OutlineAndIndexOfTheSection) {
  FlatChannel ch;
  const std::vector<int> cells = ch.column();
  ch.m.ctl.ProfileIndex = cells[1];  // a cell inside the column
  const RecordingCanvas c = ch.draw();
  EXPECT_EQ(ch.m.ctl.ProfileIndex, cells.back());  // now its top cell
  EXPECT_EQ(c.origin, (Point{0, -600}));
  int bed = 0, surface = 0, ends = 0;
  for (const Line& l : c.lines) {
    if (l.pen.colour == colours::Red && l.from.y == 0 && l.to.y == 0) ++bed;
    if (l.pen.colour == colours::Blue) ++surface;
    if (l.pen.colour == colours::Red && l.from.x == l.to.x) ++ends;
  }
  EXPECT_EQ(bed, 11);
  EXPECT_EQ(surface, 11);
  EXPECT_EQ(ends, 2 * static_cast<int>(cells.size()));
}

TEST(ContourProfile, LongLineIsCutAfter498Columns) {
  FlatChannel ch(3, 602, 4);  // two columns wide, 601 columns long
  const RecordingCanvas c = ch.draw();
  int bed = 0, ends = 0, right = 0;
  for (const Line& l : c.lines) {
    if (l.pen.colour != colours::Red) continue;
    if (l.from.x != l.to.x) ++bed, right = std::max(right, l.to.x);
    else ++ends;
  }
  EXPECT_EQ(bed, ContourProfileColumns);
  EXPECT_EQ(ends, static_cast<int>(ch.column().size()));  // the south end only
  for (const auto& line : contourLines(c))
    for (const Point& p : line) EXPECT_LE(p.x, right);
}

TEST(ContourProfile, TitlesAndLegendOfTheLetters) {
  FlatChannel ch;
  ch.m.ctl.ContourCount = 7;
  const double values[7] = {0.1, 0.5, 0.9, 1.3, 1.7, 2.1, 2.5};
  std::copy(values, values + 7, ch.m.ctl.ContourValues.begin());
  std::strcpy(ch.m.ctl.componentName(0), "Oxygen");
  struct Case {
    char letter;
    int turbulenceModel;
    const char* title;
  };
  const Case cases[] = {
      {'w', 0, "Vert. velocity, min= 0.1000 m/s, max= 2.5000 m/s"},
      {'u', 0, "Horiz. velocity, min= 0.1000 m/s, max= 2.5000 m/s"},
      {'q', 0, "                        Oxygen, min=1.000000e-01, max=2.500000e+00"},
      {'p', 0, "Pressure, min= 1.000e-01 Pa, max= 2.500e+00 Pa"},
      {'k', 0, "Turb. kin. en., min= 1.000e-01, max= 2.500e+00"},
      {'e', 0, "Epsilon, min= 1.000e-01, max= 2.500e+00"},
      {'e', 15, "Omega, min= 1.000e-01, max= 2.500e+00"},
      {'d', 0, "Diffusivity, min= 1.000e-01, max= 2.500e+00"},
      {'c', 0, "Concentration, size 1, min= 1.000e-01, max= 2.500e+00"},
      {'h', 0, nullptr},
  };
  for (const Case& k : cases) {
    ch.m.view.PlotVariable = k.letter;
    ch.m.ctl.TurbulenceModel = k.turbulenceModel;
    const RecordingCanvas c = ch.draw();
    if (!k.title) {
      EXPECT_TRUE(c.texts.empty()) << k.letter;
      continue;
    }
    ASSERT_EQ(c.texts.size(), 1u) << k.letter;
    EXPECT_EQ(c.texts[0].text, k.title);
    EXPECT_EQ(c.texts[0].colour, colours::Navy);
    EXPECT_EQ((Point{c.texts[0].x, c.texts[0].y}), (Point{10, -20}));
  }

  ch.m.view.PlotVariable = 'k';
  ch.m.view.LegendMode = 2;
  const RecordingCanvas c = ch.draw();
  ASSERT_EQ(c.texts.size(), 9u);
  EXPECT_EQ(c.texts[1].text, "Legend");
  EXPECT_EQ((Point{c.texts[1].x, c.texts[1].y}), (Point{10, -240}));
  struct Row {
    int y;
    Rgb colour;
    const char* value;
  };
  const Row rows[7] = {{-210, colours::DarkRed, "2.500000"}, {-195, colours::Red, "2.100000"},
                       {-180, colours::LightRed, "1.700000"}, {-165, colours::Green, "1.300000"},
                       {-150, colours::Cyan, "0.900000"},    {-135, colours::Blue, "0.500000"},
                       {-120, colours::Navy, "0.100000"}};
  const size_t legendLines = c.lines.size() - 7;
  for (int r = 0; r < 7; ++r) {
    const auto& t = c.texts[2 + r];
    EXPECT_EQ(t.text, rows[r].value);
    EXPECT_EQ(t.colour, rows[r].colour);
    EXPECT_EQ((Point{t.x, t.y}), (Point{55, rows[r].y - 7}));
    const Line& l = c.lines[legendLines + r];
    EXPECT_EQ(l.from, (Point{10, rows[r].y}));
    EXPECT_EQ(l.to, (Point{50, rows[r].y}));
    EXPECT_EQ(l.pen.colour, rows[r].colour);
  }
}

TEST(ContourProfile, PrintedPageGrowsWidthAndHeightByOneFactorWithWiderPens) {
  FlatChannel ch;
  ch.m.view.PrintExtent = 3000.0;  // client 800 x 600: five times larger
  const RecordingCanvas c = ch.draw();
  EXPECT_EQ(c.origin, (Point{0, -3000}));
  int right = 0, bed = 0;
  for (const Line& l : c.lines) {
    EXPECT_EQ(l.pen.width, 2) << l.to.x;  // trunc(max(0.5 x 3000 / 600, 1))
    if (l.pen.colour == colours::Red && l.from.y == 0 && l.to.y == 0) ++bed, right = std::max(right, l.to.x);
  }
  EXPECT_EQ(bed, 11);
  EXPECT_EQ(right, 11 * static_cast<int>(10.0 * 4000 / 100));  // 4000 device units over 100 m
}

TEST(ContourProfile, LettersWithoutASectionAndIndicesOutsideTheGridDrawNothing) {
  FlatChannel ch;
  ch.m.view.LegendMode = 1;
  for (char letter : std::string("abfgjmnrstvyzFUV")) {
    ch.m.view.PlotVariable = letter;
    const RecordingCanvas c = ch.draw();
    EXPECT_TRUE(c.lines.empty() && c.texts.empty() && c.shapes.empty()) << letter;
  }
  ch.m.view.PlotVariable = 'k';
  for (int index : {0, -1, ch.m.grid.NoCells + 1}) {
    ch.m.ctl.ProfileIndex = index;
    const RecordingCanvas c = ch.draw();
    EXPECT_TRUE(c.lines.empty() && c.texts.empty() && c.shapes.empty()) << index;
  }
}

}  // namespace
}  // namespace nivra::gui
