// Numbers and marks on the map as call tables: label points, inflow
// labels of the discharge groups, geodata points by interval and level,
// interpolation points, dry block edges, residual and time lines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/platform/recording_canvas.h"
#include "gui/views/map_view.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

// World point (x, y) drawn at (x, -y).
const MapTransform Unit{0.0, 0.0, 1.0, 0.0, 0.0, 1000.0, 1000.0};

TEST(MapAnnotations, LabelsSitLeftOfAndAboveTheCornerMean) {
  struct Case {
    std::array<Point, 4> q;
    Point label;
  };
  const Case cases[] = {
      {{Point{190, -90}, Point{210, -90}, Point{210, -110}, Point{190, -110}}, {185, -106}},  // mean (200, -100)
      // sums 803 and -401: the quarter truncates toward zero, to 200 and -100
      {{Point{190, -90}, Point{211, -90}, Point{212, -110}, Point{190, -111}}, {185, -106}},
  };
  for (const Case& c : cases) EXPECT_EQ(cellLabelPoint(c.q), c.label);
}

// Two by two columns of one cell, 10 m square, with the column tables.
struct Grid : test::BoxChannel {
  Grid() : BoxChannel(test::boxShape(2, 2, 1, 10.0, 10.0, 1.0)) {}
  Point meanOf(int cell) const {
    const auto q = cellCorners(m, Unit, cell);
    EXPECT_TRUE(q.has_value());
    long long x = 0, y = 0;
    for (const Point& p : *q) x += p.x, y += p.y;
    return {static_cast<int>(x / 4), static_cast<int>(y / 4)};
  }
};

TEST(MapAnnotations, InflowGroupsLabelTheirCellsWithTheGridPosition) {
  Grid g;
  Model& m = g.m;
  // the west sides of the block take water in (group 1); group 2 carries
  // no water and group 3 is an outflow: neither is labelled
  std::vector<int> west;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellw[c] == 0) west.push_back(c);
  ASSERT_EQ(west.size(), 2u);
  const double discharges[4] = {0, 250.0, 0.0, -5.0};
  for (int k = 1; k <= 3; ++k) {
    DischargeGroup& d = m.flow.groups[k];
    d.discharge = discharges[k];
    d.surfaceList = {0, m.Csurfw[west[0]], m.Csurfw[west[1]]};
    d.surfaces = 2;
  }
  RecordingCanvas c;
  drawInflowLabels(m, c, Unit);
  ASSERT_EQ(c.texts.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const int cell = west[k], b = m.Cbedcell[cell];
    const Point mean = g.meanOf(cell);
    EXPECT_EQ(c.texts[k].text, "(" + std::to_string(m.Bkooi[b]) + "," + std::to_string(m.Bkooj[b]) + ")");
    EXPECT_EQ(c.texts[k].x, mean.x - 15);
    EXPECT_EQ(c.texts[k].y, mean.y + 10);
    EXPECT_EQ(c.texts[k].colour, colours::Navy);
  }
}

TEST(MapAnnotations, CellNumbersOfTheLevelCell) {
  Grid g;
  g.m.view.PlotVariable = 'n';
  const auto q = cellCorners(g.m, Unit, 1);
  ASSERT_TRUE(q.has_value());
  RecordingCanvas c;
  drawCellLabel(g.m, c, 1, *q);
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].text, "    1 ");
  EXPECT_EQ((Point{c.texts[0].x, c.texts[0].y}), cellLabelPoint(*q));
  // triangle codes only where the cell has one
  g.m.view.PlotVariable = 'X';
  RecordingCanvas none;
  drawCellLabel(g.m, none, 1, *q);
  EXPECT_TRUE(none.texts.empty());
  if (!g.m.Ctrekant.null()) {
    g.m.Ctrekant[1] = 7;
    drawCellLabel(g.m, none, 1, *q);
    ASSERT_EQ(none.texts.size(), 1u);
    EXPECT_EQ(none.texts[0].text, "    7");
  }
}

TEST(MapAnnotations, GeodataPointsByIntervalColouredByLevel) {
  test::CaseDir dir;
  Model m{dir.path()};
  GeodataState& g = m.geo;
  ASSERT_TRUE(g.GeodataX.allocate(25) && g.GeodataY.allocate(25) && g.GeodataZ.allocate(25) &&
              g.GeodataFlag.allocate(25));
  g.NoGeodataPoints = 25;
  g.ShowGeodata = 1;
  m.view.GeodataZMin = 10.0, m.view.GeodataZMax = 20.0;  // b1..b4 at 12, 14, 16, 18
  for (int k = 0; k < 25; ++k) g.GeodataX[k] = 100 + k, g.GeodataY[k] = 50, g.GeodataZ[k] = 15.0;
  g.GeodataZ[0] = 10.0;  // at the lowest level: red
  g.GeodataZ[10] = 18.0; // exactly at b4: blue
  m.ctl.GeodataInterval = 10;
  RecordingCanvas c;
  drawGeodataPoints(m, c, makeMapPens(1), Unit);
  ASSERT_EQ(c.shapes.size(), 3u);
  const int drawn[3] = {0, 10, 20};
  const Rgb pens[3] = {colours::Red, colours::Blue, colours::Green};
  for (int n = 0; n < 3; ++n) {
    const int x = 100 + drawn[n];
    EXPECT_EQ(c.shapes[n].points, (std::vector<Point>{{x, -52}, {x + 2, -50}, {x, -48}, {x - 2, -50}}));
    EXPECT_EQ(c.shapes[n].pen.colour, pens[n]);
  }
  // an interval below 1 draws every point; removed points and points
  // outside the box are left out
  m.ctl.GeodataInterval = 0;
  g.GeodataFlag[3] = 1;
  g.GeodataX[4] = 3500;
  RecordingCanvas all;
  drawGeodataPoints(m, all, makeMapPens(1), Unit);
  EXPECT_EQ(all.shapes.size(), 23u);
}

TEST(MapAnnotations, InterpolationPointsAreSmallSquares) {
  test::CaseDir dir;
  Model m{dir.path()};
  m.pointFiles.interpol.x = {10, 20, 30};
  m.pointFiles.interpol.y = {5, 6, 7};
  m.view.InterpolCount = 2;  // the last index
  RecordingCanvas off;
  drawInterpolationPoints(m, off, makeMapPens(1), Unit);
  EXPECT_TRUE(off.shapes.empty());  // F 365 not set
  m.ctl.F365Option = 1;
  RecordingCanvas c;
  drawInterpolationPoints(m, c, makeMapPens(1), Unit);
  ASSERT_EQ(c.shapes.size(), 3u);
  EXPECT_EQ(c.shapes[1].points, (std::vector<Point>{{22, -4}, {18, -4}, {18, -8}, {22, -8}}));
  EXPECT_EQ(c.shapes[1].pen.colour, colours::Blue);
  m.view.InterpolCount = -2;  // no file
  RecordingCanvas none;
  drawInterpolationPoints(m, none, makeMapPens(1), Unit);
  EXPECT_TRUE(none.shapes.empty());
}

TEST(MapAnnotations, DryColumnsDrawTheBlockEdgesDotted) {
  Grid g;
  Model& m = g.m;
  const Block& b = m.grid.blocks[1];
  m.Zgrid(b.istart, b.jstart, 0) = 0.0;  // the south-west column is dry
  RecordingCanvas c;
  drawDryBlockEdges(m, c, makeMapPens(1), Unit);
  ASSERT_EQ(c.lines.size(), 2u);
  auto at = [&](int i, int j) { return *Unit(m.Xgrid(i, j), m.Ygrid(i, j)); };
  const int i = b.istart, j = b.jstart;
  EXPECT_EQ(c.lines[0].from, at(i - 1, j - 1));  // west edge P1-P4
  EXPECT_EQ(c.lines[0].to, at(i - 1, j));
  EXPECT_EQ(c.lines[1].from, at(i - 1, j - 1));  // south edge P1-P2
  EXPECT_EQ(c.lines[1].to, at(i, j - 1));
  EXPECT_EQ(c.lines[0].pen.style, PenStyle::Dotted);
  EXPECT_EQ(c.pen(), (Pen{colours::Black, 1, PenStyle::Solid}));
}

TEST(MapAnnotations, ResidualAndTimeLines) {
  test::CaseDir dir;
  Model m{dir.path()};
  for (int e = 1; e <= 6; ++e) m.eq.MaxResidual[e] = 0.5 * e;
  RecordingCanvas c;
  drawResidualLines(m, c);
  ASSERT_EQ(c.texts.size(), 6u);
  EXPECT_EQ(c.texts[0].text, "Residual x-velocity: 5.000000e-01");
  EXPECT_EQ(c.texts[0].y, -360);
  EXPECT_EQ(c.texts[3].text, "Residual continuity: 2.000000e+00");
  EXPECT_EQ(c.texts[5].text, "Residual epsilon: 3.000000e+00");
  EXPECT_EQ(c.texts[5].y, -285);
  EXPECT_EQ(c.texts[5].colour, colours::Blue);
  m.flow.stime = 12.5;
  drawTimeLine(m, c);
  EXPECT_EQ(c.texts.size(), 6u);  // neither a free surface nor transient sediment
  m.ctl.FreeSurfaceAlgorithm = 9;
  drawTimeLine(m, c);
  ASSERT_EQ(c.texts.size(), 7u);
  EXPECT_EQ(c.texts[6].text, "Time:    12.5000 sec.");
  EXPECT_EQ(c.texts[6].y, -80);
}

}  // namespace
}  // namespace nivra::gui
