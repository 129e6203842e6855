// The frame of the map on a recording canvas: the transform of a 2 x 2
// block worked out in the test from the corner coordinates, walls in red
// and the inflow side in blue, the level text, the scale bar, the choice
// of blocks, the print pen width, and an empty or faulty model drawing
// only its bar and texts.
#include "gui/views/map_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gui/app/window_app.h"
#include "gui/platform/recording_canvas.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

constexpr int Height = 600;

// Two by two columns of one cell on 10 m x 5 m: grid points at x = 0, 10,
// 20 and y = 0, 5, 10. The south sides of the block are walls, the west
// sides an inflow; east and north are marked interior and not drawn.
struct SmallBlock : test::BoxChannel {
  SmallBlock() : BoxChannel(test::boxShape(2, 2, 1, 10.0, 5.0, 1.0)) {
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (m.Ccells[c] == 0) m.Fflagflow[m.Csurfs[c]] = -1;
      if (m.Ccellw[c] == 0) m.Fflagflow[m.Csurfw[c]] = 0;
      if (m.Ccelle[c] == 0) m.Fflagflow[m.Csurfe[c]] = 1;
      if (m.Ccelln[c] == 0) m.Fflagflow[m.Csurfn[c]] = 1;
    }
    m.view.PlotVariable = 'g';
    m.ctl.PlotLevel = 2;
  }
  RecordingCanvas draw() {
    RecordingCanvas c({800, Height});
    drawMap(m, c);
    return c;
  }
  // The drawing of world point (x, y) at zoom 1 without pan: the smallest
  // first corner (0, 0) at the origin, the larger extent (10 m in x) over
  // the drawing height.
  static Point at(double x, double y) {
    const double scale = Height / (10.0 + 1e-5);
    return {static_cast<int>(std::trunc(x * scale)), -static_cast<int>(std::trunc(y * scale))};
  }
  Point corner(const Array<int>& p, int c) const { return at(m.Px[p[c]], m.Py[p[c]]); }
};

std::vector<RecordingCanvas::Line> linesOf(const RecordingCanvas& c, Rgb colour) {
  std::vector<RecordingCanvas::Line> out;
  for (const auto& l : c.lines)
    if (l.pen.colour == colour) out.push_back(l);
  return out;
}

TEST(MapView, CellOutlinesWallsAndInflowFollowTheTransform) {
  SmallBlock b;
  const RecordingCanvas c = b.draw();
  EXPECT_EQ(c.origin, (Point{0, -Height}));
  EXPECT_DOUBLE_EQ(b.m.view.PlotOriginX, 0.0);
  EXPECT_DOUBLE_EQ(b.m.view.PlotOriginY, 0.0);
  EXPECT_DOUBLE_EQ(b.m.view.PlotScale, Height / (10.0 + 1e-5));
  EXPECT_DOUBLE_EQ(b.m.view.DrawHeight, Height);
  EXPECT_DOUBLE_EQ(b.m.view.DrawWidth, 800);

  std::vector<std::vector<Point>> cells;
  std::vector<RecordingCanvas::Line> walls, inflow;
  const Model& m = b.m;
  for (int cell = 1; cell <= m.grid.NoCells; ++cell) {
    const Point q1 = b.corner(m.Cpoint1, cell), q2 = b.corner(m.Cpoint2, cell);
    const Point q3 = b.corner(m.Cpoint3, cell), q4 = b.corner(m.Cpoint4, cell);
    cells.push_back({q1, q2, q3, q4});
    if (m.Ccellw[cell] == 0) inflow.push_back({q4, q1, {}});
    if (m.Ccells[cell] == 0) walls.push_back({q1, q2, {}});
  }
  ASSERT_EQ(cells.size(), 4u);
  ASSERT_EQ(c.shapes.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(c.shapes[k].kind, RecordingCanvas::Shape::Polygon);
    EXPECT_EQ(c.shapes[k].points, cells[k]);
    EXPECT_EQ(c.shapes[k].pen, (Pen{colours::Black, 1, PenStyle::Solid}));
  }
  // the grid reaches the top of a square of side DrawHeight: 10 m up to y = -Height
  EXPECT_EQ(SmallBlock::at(20.0, 10.0), (Point{2 * Height - 1, -Height + 1}));
  const auto red = linesOf(c, colours::Red), blue = linesOf(c, colours::Blue);
  ASSERT_EQ(red.size(), 2u);
  ASSERT_EQ(blue.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(red[k].from, walls[k].from);
    EXPECT_EQ(red[k].to, walls[k].to);
    EXPECT_EQ(blue[k].from, inflow[k].from);
    EXPECT_EQ(blue[k].to, inflow[k].to);
  }
  ASSERT_EQ(c.texts.size(), 2u);
  EXPECT_EQ(c.texts[0].text, "Level 2");
  EXPECT_EQ(c.texts[0].x, 10);
  EXPECT_EQ(c.texts[0].y, -20);
}

TEST(MapView, OtherLineStylesDrawBothBoundaryKindsBlack) {
  SmallBlock b;
  b.m.view.LineStyle = 1;
  const RecordingCanvas c = b.draw();
  EXPECT_TRUE(linesOf(c, colours::Red).empty());
  EXPECT_TRUE(linesOf(c, colours::Blue).empty());
  EXPECT_EQ(linesOf(c, colours::Black).size(), 4u + 3u);  // four boundary sides and the scale bar
}

TEST(MapView, HiddenSkippedAndUnselectedBlocksAreLeftOut) {
  const auto shapesWith = [](auto change) {
    SmallBlock b;
    change(b.m);
    return b.draw().shapes.size();
  };
  EXPECT_EQ(shapesWith([](Model& m) { m.grid.blocks[1].visible = 0; }), 0u);
  EXPECT_EQ(shapesWith([](Model& m) { m.grid.blocks[1].skip = 1; }), 0u);
  EXPECT_EQ(shapesWith([](Model& m) { m.view.SelectedBlock = 2; }), 0u);
  EXPECT_EQ(shapesWith([](Model& m) { m.view.SelectedBlock = 0; }), 4u);
}

struct ScaleBarCase {
  double worldHeight;  // metres in 40 % of the drawing height
  const char* text;
  double length;       // metres the bar stands for
};

TEST(MapView, ScaleBarRoundsFortyPercentOfTheHeightToOneDigit) {
  const ScaleBarCase cases[] = {{437.0, " 400.0 m", 400.0}, {0.0437, "   0.0 m", 0.04}, {5.0, "   5.0 m", 5.0}};
  for (const ScaleBarCase& k : cases) {
    SmallBlock b;
    // 40 % of the height is 0.4 (E + 1e-5) / zoom metres, E = 10 m
    b.m.view.MapZoom = 0.4 * (10.0 + 1e-5) / k.worldHeight;
    const RecordingCanvas c = b.draw();
    const int n = static_cast<int>(std::trunc(b.m.view.PlotScale * k.length));
    ASSERT_GE(c.lines.size(), 3u);
    const auto bar = std::vector<RecordingCanvas::Line>(c.lines.end() - 3, c.lines.end());
    EXPECT_EQ(bar[0].from, (Point{10, -35}));
    EXPECT_EQ(bar[0].to, (Point{10, -30}));
    EXPECT_EQ(bar[1].to, (Point{10 + n, -30}));
    EXPECT_EQ(bar[2].to, (Point{10 + n, -35}));
    ASSERT_EQ(c.texts.size(), 2u);
    EXPECT_EQ(c.texts[1].text, k.text);
    EXPECT_EQ(c.texts[1].x, 20);
    EXPECT_EQ(c.texts[1].y, -50);
  }
}

TEST(MapView, PrintingWidensThePensAndKeepsTheWindowsAspect) {
  SmallBlock b;
  b.m.view.PrintExtent = 3000.0;
  RecordingCanvas page({4000, 6000});
  drawMap(b.m, page, Size{800, 600});
  EXPECT_DOUBLE_EQ(b.m.view.DrawHeight, 3000.0);
  EXPECT_DOUBLE_EQ(b.m.view.DrawWidth, 800.0 * 3000.0 / 600.0);
  EXPECT_EQ(page.origin, (Point{0, -3000}));
  for (const auto& l : linesOf(page, colours::Red)) EXPECT_EQ(l.pen.width, 2);
  EXPECT_EQ(mapPenWidth(3000.0, 600), 2);
  EXPECT_EQ(mapPenWidth(100.0, 600), 1);
  EXPECT_EQ(mapPenWidth(3000.0, 0), 1000);  // a window without height cannot widen a pen past all reason
}

TEST(MapView, NoCellsDrawsTheScaleBarAndTextsOnly) {
  test::CaseDir dir;
  Model m{dir.path()};
  m.flags.ArraysReady = 1;  // made, and all of them empty
  for (char letter : {'V', 'U', 'u', 'g', 'n', 'z'})
    for (int squares : {0, 1}) {
      m.view.PlotVariable = letter;
      m.ctl.SquaresOrContour = squares;
      m.view.LegendMode = 0;
      RecordingCanvas c;
      drawMap(m, c);
      EXPECT_EQ(m.view.PlotOriginX, 1e20);
      EXPECT_TRUE(c.shapes.empty()) << letter;
      EXPECT_EQ(c.lines.size(), 3u) << letter;
      EXPECT_GE(c.texts.size(), 1u) << letter;
    }
}

TEST(MapView, NotANumberVelocitiesDrawNoArrows) {
  for (char letter : {'V', 'U'}) {
    SmallBlock b;
    for (int c = 1; c <= b.m.grid.NoCells; ++c) b.m.Cxvel[c] = std::numeric_limits<double>::quiet_NaN();
    b.m.Cyvel[1] = 1e300;
    b.m.view.PlotVariable = letter;
    b.m.view.LegendMode = 0;
    const RecordingCanvas c = b.draw();
    EXPECT_EQ(c.lines.size(), 4u + 3u) << letter;  // the boundary sides and the scale bar
    EXPECT_TRUE(std::isfinite(b.m.view.VectorPixelScale));
  }
}


TEST(MapView, FieldPictureDrawsSquaresTitleLegendResidualsAndTimeInThatOrder) {
  SmallBlock b;
  Model& m = b.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.1 * c, m.Cyvel[c] = 0.0;
  m.view.PlotVariable = 'u';
  m.ctl.SquaresOrContour = 1;
  m.view.LegendMode = 1;
  m.view.ShowResiduals = 1;
  m.ctl.FreeSurfaceAlgorithm = 9;
  m.flow.stime = 3.0;
  const RecordingCanvas c = b.draw();
  // scale bar, title, "Legend" and its seven rows, six residual lines, time line
  ASSERT_EQ(c.texts.size(), 1u + 1u + 8u + 6u + 1u);
  EXPECT_EQ(c.texts[1].text.rfind("Horiz. velocity, level 2, min=", 0), 0u);
  EXPECT_EQ(c.texts[1].colour, colours::Navy);
  EXPECT_EQ((Point{c.texts[1].x, c.texts[1].y}), (Point{10, -20}));
  EXPECT_EQ(c.texts[2].text, "Legend");
  EXPECT_EQ(c.texts[10].text.rfind("Residual x-velocity", 0), 0u);
  EXPECT_EQ(c.texts[16].text, "Time:     3.0000 sec.");
  // four columns, four squares of four sides each after the outlines and the bar
  const size_t squares = 16, legend = 7, frame = 4 + 3;
  EXPECT_EQ(c.lines.size(), frame + squares + legend);
  // the squares' scale is left in the contour values: speeds 0.1 .. 0.4
  EXPECT_NEAR(m.ctl.ContourValues[0], 0.1 + 0.3 * 0.05, 1e-12);
  EXPECT_EQ(m.view.ContourLevels, 7);
}

TEST(MapView, BedLettersWithoutTheColumnTableEndAfterTheFrame) {
  SmallBlock b;
  Model& m = b.m;
  m.ctl.SquaresOrContour = 1;
  m.Cbedcell = {};
  m.ctl.ResultSieveFraction = 0.25;
  for (char letter : {'b', 'f', 'j', 'a', 'h'}) {
    m.view.PlotVariable = letter;
    const RecordingCanvas c = b.draw();
    EXPECT_EQ(c.texts.size(), 1u) << letter;  // the scale bar's text only
    EXPECT_EQ(c.lines.size(), 4u + 3u) << letter;
  }
  EXPECT_EQ(m.view.SieveFraction, 0.25);  // letter a takes the writers' fraction
}

TEST(MapView, PrintAndCopyOfTheMapKeepTheScreenGeometry) {
  test::WindowFixture w;
  Model& m = *w.m;
  m.flags.ControlFileRead = 1;
  m.view.ViewMode = 1;
  m.view.PlotVariable = 'g';
  RecordingCanvas screen({800, 600});
  w.app->onDraw(screen);
  const double scale = m.view.PlotScale;
  ASSERT_EQ(screen.lines.size(), 3u);
  EXPECT_EQ(screen.lines[0].pen.width, 1);
  RecordingCanvas page({4000, 6000});
  w.app->drawPage(page, 6000.0);
  // half the page over the window's 600 units: pens 2.5 -> 2 wide
  ASSERT_EQ(page.lines.size(), 3u);
  EXPECT_EQ(page.lines[0].pen.width, 2);
  EXPECT_EQ(page.origin, (Point{0, -3000}));
  EXPECT_EQ(m.view.PlotScale, scale);
  EXPECT_EQ(m.view.DrawHeight, 600.0);
  RecordingCanvas copy({800, 600});
  w.app->drawCopy(copy);
  EXPECT_EQ(copy.lines.size(), 3u);
  EXPECT_EQ(m.view.MetafileDrawing, 0);
}


TEST(MapView, GridAlgorithmNineOutlinesTheLevelAndMarksColumnLines) {
  SmallBlock b;
  Model& m = b.m;
  m.ctl.GridAlgorithm = 9;
  ASSERT_TRUE(m.ColumnWork1.allocate(m.ctl.MaxI + 2, m.ctl.MaxJ + 2));
  ASSERT_TRUE(m.ColumnWork2.allocate(m.ctl.MaxI + 2, m.ctl.MaxJ + 2));
  const int cell = 1, column = m.Cbedcell[cell];
  m.ColumnWork1(m.Bkooi[column], m.Bkooj[column]) = 1;  // a column line on the east side of cell 1
  const RecordingCanvas c = b.draw();
  // one cell per column: the level cell is the shown cell, and its sides
  // without a neighbour are the eight outer sides of the block
  EXPECT_EQ(linesOf(c, colours::Cyan).size(), 8u);
  const auto blue = linesOf(c, colours::Blue);
  // the inflow sides, and the column line twice: as cell 1's east side
  // and as the west side of its east neighbour
  ASSERT_EQ(blue.size(), 2u + 2u);
  const Point q2 = b.corner(m.Cpoint2, cell), q3 = b.corner(m.Cpoint3, cell);
  int drawn = 0;
  for (const auto& l : blue) drawn += (l.from == q2 && l.to == q3) || (l.from == q3 && l.to == q2);
  EXPECT_EQ(drawn, 2);
}


TEST(MapView, ArraysStillBeingMadeGiveAnEmptyPicture) {
  SmallBlock b;
  b.m.flags.ArraysReady = 0;  // as while the initial run allocates them
  const RecordingCanvas c = b.draw();
  EXPECT_TRUE(c.shapes.empty());
  EXPECT_EQ(c.lines.size(), 3u);  // the scale bar
  EXPECT_EQ(b.m.view.PlotOriginX, 1e20);
}

}  // namespace
}  // namespace nivra::gui
