// Velocity arrows of the map: the arrow geometry by direction (barbs an
// eighth of the length to each side, three eighths back from the tip, with
// halving toward zero), the reference arrow and its speed, the cell stride
// and the measured vectors of the verify file.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/platform/recording_canvas.h"
#include "gui/views/map_view.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

struct ArrowCase {
  const char* name;
  double u, v;        // velocity (m/s), at 1 device unit per m/s
  Point tip, h1, h2;  // h1: barb to the right of the arrow's direction on the plan
};

TEST(MapVectors, ArrowTipAndBarbs) {
  // From (100, -100); y grows downwards on the canvas, so north is -y.
  // The barbs lie at 5/8 of the arrow plus or minus 1/8 of it turned a
  // quarter: for a length divisible by 8 exactly there.
  const ArrowCase cases[] = {
      {"east", 80, 0, {180, -100}, {150, -90}, {150, -110}},
      {"north", 0, 80, {100, -180}, {110, -150}, {90, -150}},
      {"south", 0, -80, {100, -20}, {90, -50}, {110, -50}},
      {"north-east", 64, 64, {164, -164}, {148, -132}, {132, -148}},
      {"zero", 0, 0, {100, -100}, {100, -100}, {100, -100}},
      // 81 west: the barbs at 100 - 50.6 and -100 -+ 10.1; the halving of
      // -119 is -59 (toward zero), which leaves the second barb at -89, not -90
      {"west 81", -81, 0, {19, -100}, {49, -110}, {49, -89}},
  };
  for (const ArrowCase& k : cases) {
    RecordingCanvas c;
    drawArrow(c, k.u, k.v, 100, -100, 1.0);
    ASSERT_EQ(c.lines.size(), 3u) << k.name;
    EXPECT_EQ(c.lines[0].from, (Point{100, -100})) << k.name;
    EXPECT_EQ(c.lines[0].to, k.tip) << k.name;
    EXPECT_EQ(c.lines[1].to, k.h1) << k.name;
    EXPECT_EQ(c.lines[2].from, k.h2) << k.name;
    EXPECT_EQ(c.lines[2].to, k.tip) << k.name;
  }
  // a speed that is not a number draws nothing; a huge one stays in range
  RecordingCanvas c;
  drawArrow(c, NAN, 1.0, 100, -100, 1.0);
  EXPECT_TRUE(c.lines.empty());
  drawArrow(c, 1e300, 1e300, 100, -100, 1.0);
  ASSERT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.lines[0].to, (Point{1000000000, -1000000000}));
}

// A row of six columns of one cell along x, 2 m by 1 m.
struct Row : test::BoxChannel {
  Row() : BoxChannel(test::boxShape(6, 1, 1, 2.0, 1.0, 1.0)) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.5, m.Cyvel[c] = 0.0;
    m.view.PlotVariable = 'V';
  }
  // The bases of the arrows drawn: every arrow starts with a line from its base.
  std::vector<Point> bases(const RecordingCanvas& c) const {
    std::vector<Point> at;
    for (size_t k = 0; k < c.lines.size(); k += 3) at.push_back(c.lines[k].from);
    return at;
  }
  Point centreOf(int cell) const {
    const MapTransform t = mapTransform(m);
    const auto q = cellCorners(m, t, cell);
    EXPECT_TRUE(q.has_value());
    double x = 0, y = 0;
    for (const Point& p : *q) x += p.x, y += p.y;
    return {static_cast<int>(std::trunc(x / 4)), static_cast<int>(std::trunc(y / 4))};
  }
  RecordingCanvas draw() {
    RecordingCanvas c;
    layOutMap(m, c.clientSize());
    drawVectors(m, c, makeMapPens(1), mapTransform(m));
    return c;
  }
};

TEST(MapVectors, StrideDrawsEveryNthCellNumberOfABlock) {
  Row r;
  const int first = r.m.grid.blocks[1].cellstart;
  ASSERT_EQ(r.m.grid.blocks[1].cellend - first, 5);
  r.m.ctl.F342Option = 3;
  RecordingCanvas c = r.draw();
  EXPECT_EQ(r.bases(c), (std::vector<Point>{r.centreOf(first), r.centreOf(first + 3)}));
  for (const auto& l : c.lines) EXPECT_EQ(l.pen.colour, colours::Green);
  // a stride of 0 cannot advance: every cell gets its arrow
  r.m.ctl.F342Option = 0;
  EXPECT_EQ(r.bases(r.draw()).size(), 6u);
}

TEST(MapVectors, FastestSurfaceArrowIsAFifthOfTheDrawingHeight) {
  Row r;
  r.m.ctl.F342Option = 1;
  const RecordingCanvas c = r.draw();
  // 0.5 m/s everywhere: 0.2 x 600 x 0.5 / (0.5 + 1e-5) units long, pointing east
  const int length = static_cast<int>(std::trunc(0.2 * 600 / (0.5 + 1e-5) * 0.5 + r.centreOf(1).x)) - r.centreOf(1).x;
  ASSERT_FALSE(c.lines.empty());
  EXPECT_EQ(c.lines[0].to.x - c.lines[0].from.x, length);
  EXPECT_EQ(length, 119);
}

TEST(MapVectors, ReferenceArrowTellsTheSpeedOfSixtyUnits) {
  test::CaseDir dir;
  Model m{dir.path()};
  m.view.PlotVariable = 'V';
  m.view.LegendMode = 1;
  m.view.VectorPixelScale = 100.0;
  m.view.VectorScale = 1.0;
  RecordingCanvas c;
  drawVectors(m, c, makeMapPens(1), mapTransform(m));
  ASSERT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.lines[0].from, (Point{10, -150}));
  EXPECT_EQ(c.lines[0].to, (Point{70, -150}));
  EXPECT_EQ(c.lines[1].to, (Point{50, -140}));
  EXPECT_EQ(c.lines[2].from, (Point{50, -160}));
  EXPECT_EQ(c.lines[2].to, (Point{70, -150}));
  EXPECT_EQ(c.lines[0].pen.colour, colours::Red);
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].text, " 0.6000 m/s");
  EXPECT_EQ(c.texts[0].colour, colours::Red);
  EXPECT_EQ(c.texts[0].x, 10);
  EXPECT_EQ(c.texts[0].y, -180);
  // with no speed scale there is no reference arrow
  m.view.VectorPixelScale = 0.0;
  RecordingCanvas none;
  drawVectors(m, none, makeMapPens(1), mapTransform(m));
  EXPECT_TRUE(none.lines.empty());
}

TEST(MapVectors, BedAndSurfaceArrowsOfLetterU) {
  Row r;
  r.m.view.PlotVariable = 'U';
  r.m.ctl.F342Option = 6;  // the first cell only
  r.m.view.LineStyle = 2;
  const RecordingCanvas c = r.draw();
  ASSERT_EQ(c.lines.size(), 6u);
  EXPECT_EQ(c.lines[0].pen, (Pen{colours::Black, 2, PenStyle::Solid}));  // bed arrow: thick black
  EXPECT_EQ(c.lines[3].pen, (Pen{colours::Black, 1, PenStyle::Solid}));  // surface arrow
  EXPECT_EQ(c.lines[0].from, c.lines[3].from);
}

TEST(MapVectors, MeasuredVelocitiesAreRedArrowsAtTheirPlace) {
  Row r;
  r.m.ctl.F342Option = 100;  // cell arrows only at the first cell
  VerifyTable::Record q;
  q.x = 4.0, q.y = 1.0;
  q.VerifyProfile[0] = 0.0, q.VerifyProfile[1] = -0.5;
  r.m.pointFiles.verify.records = {q};
  const RecordingCanvas c = r.draw();
  ASSERT_EQ(c.lines.size(), 6u);
  const auto at = mapTransform(r.m)(4.0, 1.0);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(c.lines[3].from, *at);
  EXPECT_EQ(c.lines[3].pen.colour, colours::Red);
  EXPECT_EQ(c.lines[3].to.x, at->x);
  EXPECT_GT(c.lines[3].to.y, at->y);  // southward: down the canvas
}

}  // namespace
}  // namespace nivra::gui
