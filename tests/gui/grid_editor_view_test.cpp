// The grid editor's picture on a recording canvas: the extent and scale of
// each origin case, the cells of the blocks at the transformed grid points
// with their pens and stride, the scale bar, the surface points and their
// triangles, the geodata marks and the status texts.
#include "gui/views/grid_editor_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "editor_fixture.h"
#include "grid/structured_grid.h"

namespace nivra::gui {
namespace {

using test::EditorWindow;
using Shape = RecordingCanvas::Shape;

// Paints the grid editor on a recording canvas and checks the shapes, lines and texts it
// collected. Each case sets up the model and the view, calls paint() and then reads the canvas
// along with what painting stored in the view, such as the plot scale. The picture is 800 by 600
// pixels, and heights above the plot origin are negative pixel values. Shapes keep the order in
// which they were drawn, here too when only the polygons are picked out, and the tests that index
// them rely on it.
std::vector<Shape> polygons(const RecordingCanvas& c) {
  std::vector<Shape> out;
  for (const Shape& s : c.shapes)
    if (s.kind == Shape::Polygon) out.push_back(s);
  return out;
}

TEST(GridEditorView, EachOriginCaseFitsItsExtentToTheHeight) {
  struct Case {
    const char* name;
    std::function<void(Model&)> set;
    double ox, oy, extent;
  };
  // A single point has no extent, and only the added 0.00001 keeps the scale finite: 600 * 2 /
  // 0.00001 = 120000000. With no points at all an extent of 1 is taken.
  const Case cases[] = {
      {"geodata points", [](Model&) {}, 0, 0, 200},
      {"one geodata point", [](Model& m) { m.geo.NoGeodataPoints = 1; }, 0, 0, 0},
      {"nothing", [](Model& m) { m.geo.NoGeodataPoints = 0; }, 0, 0, 1},
      {"geodata window",
       [](Model& m) {
         m.geo.GeodataSFlag = 1;
         // The window runs from 20 to 270 in y, which gives the extent of 250; its width of 450
         // plays no part in the scale.
         m.geo.GeodataS = {-50, 20, 400, 270};
       },
       -50, 20, 250},
  };
  for (const Case& c : cases) {
    EditorWindow e;
    c.set(e.m);
    // With zoom 2 the 200 m of the first case give 1200 / 200.00001, about 6 pixels a metre. The
    // window case falls back to zoom 1: 600 / 250.00001, about 2.4.
    e.m.view.GridEditorZoom = 2.0;
    e.m.view.GridEditorOffsetX = 0.25;
    const RecordingCanvas canvas = e.paint();
    const bool window = e.m.geo.GeodataSFlag == 1;
    const double zoom = window ? 1.0 : 2.0;  // a geodata window resets the pan and zoom
    EXPECT_EQ(canvas.origin, (Point{0, -600})) << c.name;
    EXPECT_EQ(e.m.view.PlotOriginX, c.ox) << c.name;
    EXPECT_EQ(e.m.view.PlotOriginY, c.oy) << c.name;
    EXPECT_DOUBLE_EQ(e.m.view.PlotScale, 600 * zoom / (c.extent + 0.00001)) << c.name;
    EXPECT_EQ(e.m.view.GridEditorOffsetX, window ? 0.0 : 0.25) << c.name;
  }
}

TEST(GridEditorView, TheCellsOfABlockLieOnTheTransformedGridPoints) {
  EditorWindow e;
  // The ranges count cells, not points: i from 3 to 4 and j from 2 to 3 make four cells. Cell (i,
  // j) reaches from point (i - 1, j - 1) to point (i, j).
  ASSERT_EQ(appendBlock(e.m, 3, 4, 2, 3, 1), 1);  // nested: navy
  e.m.view.GridEditorOffsetX = 0.1;
  e.m.view.GridEditorOffsetY = -0.05;
  const RecordingCanvas canvas = e.paint();
  const std::vector<Shape> cells = polygons(canvas);
  ASSERT_EQ(cells.size(), 4u);
  const double s = 600 / (200 + 0.00001);  // pixels a metre
  // Grid points lie at x = 10 i and y = 5 j metres, and the offsets are fractions of the width and
  // the height. The cut towards zero matters: point (2, 1) comes to x = 59.999997 + 80, which
  // gives pixel 139 where rounding would give 140.
  auto at = [&](int i, int j) {
    return Point{static_cast<int>(std::trunc(10.0 * i * s + 0.1 * 800)),
                 -static_cast<int>(std::trunc(5.0 * j * s - 0.05 * 600))};
  };
  EXPECT_DOUBLE_EQ(e.m.view.PlotScale, s);
  // Cell (3, 2) first: its corners (2, 1), (2, 2), (3, 2), (3, 1).
  EXPECT_EQ(cells[0].points, (std::vector<Point>{at(2, 1), at(2, 2), at(3, 2), at(3, 1)}));
  // The last shape is cell (4, 3), the far corner of the block.
  EXPECT_EQ(cells[3].points, (std::vector<Point>{at(3, 2), at(3, 3), at(4, 3), at(4, 2)}));
  for (const Shape& cell : cells) EXPECT_EQ(cell.pen, (Pen{colours::Navy, 1}));
}

TEST(GridEditorView, TheBlockWalkStopsAtASkippedBlockAndShowsOneSelectedBlock) {
  struct Case {
    int selected;
    int skipped;
    size_t cells;
  };
  // Blocks 1..3 of 1, 2 and 4 cells.
  for (Case c : {Case{0, 0, 7}, {3, 0, 4}, {0, 2, 1}, {2, 0, 2}}) {
    EditorWindow e;
    // With 1, 2 and 4 cells every sum belongs to one choice of blocks, so the count alone tells
    // which were drawn.
    appendBlock(e.m, 2, 2, 2, 2, 0);
    appendBlock(e.m, 2, 3, 5, 5, 0);
    appendBlock(e.m, 2, 3, 8, 9, 0);
    // Skipping block 2 leaves 1 cell, not 1 + 4 = 5: the walk ends there, and block 3 is not
    // reached.
    if (c.skipped) e.m.grid.blocks[c.skipped].skip = 1;
    e.m.view.SelectedBlock = c.selected;
    EXPECT_EQ(polygons(e.paint()).size(), c.cells) << c.selected << " " << c.skipped;
  }
}

TEST(GridEditorView, ALargeGridDrawsEveryThirdCellUntilZoomedIn) {
  for (auto [zoom, cells] : {std::pair{1.0, 9u}, {4.0, 81u}}) {
    EditorWindow e;
    appendBlock(e.m, 2, 10, 2, 10, 0);  // 9 x 9 cells
    // The stride goes by this count, not by the 81 cells of the block. At zoom 1 sqrt(25000) / 50
    // = 3.16 gives stride 3 and 3 x 3 cells; at zoom 4 sqrt(6250) / 50 = 1.58 gives stride 1 and
    // all 81.
    e.m.grid.NoCells = 125000;
    e.m.ctl.MaxK = 10;  // stride trunc(sqrt(2 * 125000 / (10 * zoom)) / 50): 3, then 1
    e.m.view.GridEditorZoom = zoom;
    EXPECT_EQ(polygons(e.paint()).size(), cells) << zoom;
  }
}

TEST(GridEditorView, TheScaleBarIsAWholeNumberOfItsPowerOfTen) {
  // A geodata window of height E gives 0.4 E of bar length to round down.
  struct Case {
    double height;
    const char* label;
    double metres;
  };
  // 0.4 * 9250 = 3700 is cut to 3 thousands, 0.4 * 0.925 = 0.37 to 3 tenths, and 0.4 * 25 = 10 is
  // already a whole power of ten. The number in the label is padded to six characters.
  for (Case c : {Case{9250, "3000.0 m", 3000}, {0.925, "   0.3 m", 0.3}, {25, "  10.0 m", 10}}) {
    EditorWindow e;
    e.m.geo.GeodataSFlag = 1;
    // The 0.00001 taken off here is added again when the scale is worked out, so the extent is the
    // height of the case.
    e.m.geo.GeodataS = {0, 0, 1, c.height - 0.00001};
    const RecordingCanvas canvas = e.paint();
    // For 9250 m the scale is about 0.06486 pixels a metre, so 3000 m take 194.59 pixels, cut to
    // 194, and the bar ends at 204.
    const int end = 10 + static_cast<int>(std::trunc(e.m.view.PlotScale * c.metres));
    ASSERT_FALSE(canvas.shapes.empty());
    const Shape& bar = canvas.shapes.front();
    EXPECT_EQ(bar.points, (std::vector<Point>{{10, -35}, {10, -30}, {end, -30}, {end, -35}})) << c.label;
    bool labelled = false;
    for (const auto& t : canvas.texts) labelled |= t.text == c.label && t.x == 20 && t.y == -50;
    EXPECT_TRUE(labelled) << c.label;
  }
}

TEST(GridEditorView, SurfacePointsShowTheirStripOnceTheNewestIsPlaced) {
  struct Case {
    int state;
    size_t squares, lines;
  };
  // In state 30 the third point still waits for its place: two squares and no triangle. In state
  // 31 all three are drawn, with the three green sides of one triangle.
  for (Case c : {Case{30, 2, 0}, {31, 3, 3}}) {
    EditorWindow e;
    e.m.view.SurfacePointCount = 3;
    e.m.editor.SurfacePoints[1] = {20, 20, 1.5};
    e.m.editor.SurfacePoints[2] = {60, 20, 2.5};
    e.m.editor.SurfacePoints[3] = {40, 60, 3.5};
    e.m.view.EditorMode = c.state;
    const RecordingCanvas canvas = e.paint();
    EXPECT_EQ(polygons(canvas).size(), c.squares) << c.state;
    size_t green = 0;
    for (const auto& l : canvas.lines) green += l.pen.colour == colours::Green;
    EXPECT_EQ(green, c.lines) << c.state;
    bool status = false, level = false;
    for (const auto& t : canvas.texts) {
      status |= t.text == "Surface points mode: 3 points " && t.y == -70 && t.colour == colours::Red;
      // The level of the second point, which is already placed in both states.
      level |= t.text == "    2.5000 m ";
    }
    EXPECT_TRUE(status && level) << c.state;
  }
}

TEST(GridEditorView, GeodataPointsTakeTheirClassPenAndOnlyThoseOnThePictureAreDrawn) {
  EditorWindow e;
  GeodataState& g = e.m.geo;
  ASSERT_TRUE(g.GeodataX.allocate(8) && g.GeodataY.allocate(8) && g.GeodataZ.allocate(8) && g.GeodataFlag.allocate(8));
  // Classes of 0..10 m: below 2 red, below 4 pink, below 6 green, 8 and above blue, else cyan.
  const double z[8] = {1, 3, 5, 7, 9, 9, 9, 9};
  // The first five points have one colour class each. The last three share a level of 9, which has
  // a colour, so their absence must come from their position or the removed flag.
  const double x[8] = {10, 20, 30, 40, 50, 1100, -5, 60};
  for (int k = 0; k < 8; ++k) {
    g.GeodataX[k] = x[k];
    g.GeodataY[k] = 50;
    g.GeodataZ[k] = z[k];
  }
  g.GeodataFlag[7] = 1;  // removed
  g.NoGeodataPoints = 8;
  g.ShowGeodata = 1;
  e.m.view.GeodataZMin = 0;
  e.m.view.GeodataZMax = 10;
  e.m.geo.GeodataSFlag = 1;  // a window of 200 m: 3 pixels a metre
  e.m.geo.GeodataS = {0, 0, 200, 200 - 0.00001};
  const RecordingCanvas canvas = e.paint();
  const Rgb expected[5] = {colours::Red, {255, 128, 128}, colours::Green, colours::Cyan, colours::Blue};
  std::vector<Shape> marks;
  for (const Shape& s : polygons(canvas))
    if (s.pen.width == 2) marks.push_back(s);
  ASSERT_EQ(marks.size(), 5u);  // x 3300 and -15 pixels and the removed point are not drawn
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(marks[k].pen.colour, expected[k]) << k;
    const int px = static_cast<int>(x[k] * 3), py = -150;
    // Each mark is a diamond reaching 2 pixels from its centre. The first point, at 10 m and 50 m,
    // has its centre at (30, -150) and its top at (30, -152).
    EXPECT_EQ(marks[k].points, (std::vector<Point>{{px, py - 2}, {px + 2, py}, {px, py + 2}, {px - 2, py}}));
  }
}

TEST(GridEditorView, EachEditorStateWritesItsStatusText) {
  struct Case {
    std::function<void(Model&)> set;
    const char* text;
    Rgb colour;
    int y;
  };
  const Rgb magenta{255, 0, 255};
  const Case cases[] = {
      {[](Model& m) { m.view.EditorMode = 41; }, "Delete geodata points mode: 2 points ", colours::Red, -70},
      {[](Model& m) {
         m.view.EditorMode = 1;
         m.ctl.NoMovePoints = 4;
       },
       "NoMovePoint Mode: 4", colours::Red, -50},
      {[](Model& m) { m.view.EditorMode = 20; }, "Remove Geodata Points Mode 2", colours::Red, -50},
      {[](Model& m) { m.view.EditorMode = 21; }, "Add Geodata Points Mode 2", colours::Red, -50},
      {[](Model& m) { m.view.EditorMode = 22; }, "Select Geodata Point 1", magenta, -80},
      {[](Model& m) { m.view.EditorMode = 23; }, "Select Geodata Point 2", magenta, -80},
      {[](Model& m) {
         m.view.EditorMode = 24;
         // The number in the text is the index into GeodataZ as it stands, with nothing added, and
         // the level is written with six decimals.
         m.editor.PickedGeodataPoint = 1;
         m.geo.GeodataZ[1] = 12.5;
       },
       "Geodata point 1: level 12.500000 m", magenta, -80},
      {[](Model& m) { m.view.ConnectPointsMode = 1; }, "Connect Points Mode: 0", {255, 255, 0}, -50},
      {[](Model& m) {
         m.view.DragActive = 1;
         // A nine-digit number must appear in full, neither cut nor padded.
         m.view.PickedI = 123456789;
         m.view.PickedJ = 7;
       },
       "Hit 123456789 7 ", magenta, -80},
  };
  for (const Case& c : cases) {
    EditorWindow e;
    c.set(e.m);
    const RecordingCanvas canvas = e.paint();
    bool found = false;
    // Text, place and colour have to agree in one and the same entry; other texts on the canvas
    // are ignored.
    for (const auto& t : canvas.texts) found |= t.text == c.text && t.x == 10 && t.y == c.y && t.colour == c.colour;
    EXPECT_TRUE(found) << c.text;
  }
}

}  // namespace
}  // namespace nivra::gui
