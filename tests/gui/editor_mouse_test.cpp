// The mouse editors on the grid editor's picture: the nearest point is
// picked, the corners of a new block and their direction, the geodata
// clicks, the connections, the full tables and a running computation.
#include "gui/app/editor_mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor_fixture.h"
#include "gui/commands/editor_messages.h"
#include "grid/structured_grid.h"

namespace nivra::gui {
namespace {

using test::EditorWindow;

// ---- on the recorded picture ----

TEST(EditorMouse, OfTwoPointsWithinReachTheSmallerIThenTheSmallerJIsPicked) {
  EditorWindow e;
  e.m.Xgrid(9, 4) = e.m.Xgrid(6, 6) + 0.01;  // three points drawn at one pixel
  e.m.Ygrid(9, 4) = e.m.Ygrid(6, 6);
  e.m.Xgrid(6, 7) = e.m.Xgrid(6, 6);
  e.m.Ygrid(6, 7) = e.m.Ygrid(6, 6) + 0.01;
  e.paint();
  const Point p = e.pixelOf(6, 6);
  e.app->onLeftButtonDown(p.x, p.y, EditorWindow::Client);
  EXPECT_EQ(e.m.view.PickedI, 6);
  EXPECT_EQ(e.m.view.PickedJ, 6);
}

TEST(EditorMouse, FourClicksClockwiseGiveTheCornersAndCounterClockwiseStartsAgain) {
  struct Case {
    bool clockwise;
    int mpiBlocks;
    int endState;
  };
  for (Case c : {Case{true, 0, 14}, {false, 0, 10}, {false, 2, 12}}) {
    EditorWindow e;
    e.m.ctl.MpiBlocks = c.mpiBlocks;
    e.paint();
    e.m.view.EditorMode = 10;
    const double xs[4] = {20, 20, 120, 120}, ys[4] = {10, 60, 60, 10};  // clockwise: north, east, south
    for (int k = 0; k < 4; ++k) {
      const int q = c.clockwise ? k : 3 - k;
      e.clickAt(xs[q], ys[q]);
    }
    EXPECT_EQ(e.m.view.EditorMode, c.endState);
    const double pixel = 1 / e.m.view.PlotScale;
    if (c.clockwise) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(e.m.editor.BlockCorners[k].x, xs[k], pixel) << k;
        EXPECT_NEAR(e.m.editor.BlockCorners[k].y, ys[k], pixel) << k;
      }
      EXPECT_TRUE(e.modal.messages.empty());
    } else {
      ASSERT_EQ(e.modal.messages.size(), 1u);
      EXPECT_EQ(e.modal.messages[0].text, "Points given in the wrong direction, try again");
    }
  }
}

// Geodata points 0..n-1 with room for `room` in all.
void geodata(Model& m, std::initializer_list<std::array<double, 3>> points, long long room) {
  GeodataState& g = m.geo;
  ASSERT_TRUE(g.GeodataX.allocate(room) && g.GeodataY.allocate(room) && g.GeodataZ.allocate(room) &&
              g.GeodataFlag.allocate(room));
  int k = 0;
  for (const auto& p : points) {
    g.GeodataX[k] = p[0];
    g.GeodataY[k] = p[1];
    g.GeodataZ[k] = p[2];
    ++k;
  }
  g.NoGeodataPoints = k;
}

TEST(EditorMouse, FivePointsAreInsertedBetweenTwoPickedGeodataPoints) {
  EditorWindow e;
  geodata(e.m, {{0, 0, 0}, {100, 0, 10}, {50, 90, 3}}, 20);
  e.paint();
  e.m.view.EditorMode = 22;
  e.clickAt(1, 1);  // the nearest is point 0, the first of the list
  EXPECT_EQ(e.m.view.EditorMode, 23);
  e.clickAt(99, 2);
  EXPECT_EQ(e.m.view.EditorMode, 22);
  ASSERT_EQ(e.m.geo.NoGeodataPoints, 8);
  const double x[5] = {83, 67, 50, 33, 17}, z[5] = {8.3, 6.7, 5, 3.3, 1.7};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(e.m.geo.GeodataX[3 + k], x[k], 1e-9);
    EXPECT_NEAR(e.m.geo.GeodataY[3 + k], 0.0, 1e-12);
    EXPECT_NEAR(e.m.geo.GeodataZ[3 + k], z[k], 1e-9);
  }
}

TEST(EditorMouse, RemovingAGeodataPointMovesTheLaterPointsWithTheirFlags) {
  EditorWindow e;
  geodata(e.m, {{0, 0, 1}, {50, 50, 2}, {100, 0, 3}, {150, 80, 4}}, 10);
  e.m.geo.GeodataFlag[3] = 1;  // removed by a triangle before
  e.paint();
  e.m.view.EditorMode = 20;
  e.clickAt(190, 99);  // far from all: the nearest (point 3) is removed all the same
  e.clickAt(52, 49);   // point 1
  ASSERT_EQ(e.m.geo.NoGeodataPoints, 2);
  EXPECT_EQ(e.m.geo.GeodataZ[1], 3.0);
  EXPECT_EQ(e.m.geo.GeodataFlag[1], 0);
  e.m.geo.NoGeodataPoints = 0;
  e.clickAt(0, 0);  // an empty list: nothing, never negative
  EXPECT_EQ(e.m.geo.NoGeodataPoints, 0);
}

TEST(EditorMouse, AReleaseNearTwoPointsJoinsBothAndThePickedPointSnaps) {
  EditorWindow e;
  e.m.Xgrid(14, 4) = 100.3;  // drawn on the pixel of (10, 4)
  e.m.Ygrid(14, 4) = 20.2;
  e.paint();
  e.m.view.ConnectPointsMode = 1;
  const Point from = e.pixelOf(3, 3), to = e.pixelOf(10, 4);
  e.app->onLeftButtonDown(from.x, from.y, EditorWindow::Client);
  e.app->onLeftButtonUp(to.x, to.y, EditorWindow::Client);
  ASSERT_EQ(e.m.grid.NoConnections, 2);
  const Connection& a = e.m.grid.connections[0];
  const Connection& b = e.m.grid.connections[1];
  EXPECT_EQ((std::array{a.i1, a.j1, a.i2, a.j2}), (std::array{3, 3, 10, 4}));
  EXPECT_EQ((std::array{b.i1, b.j1, b.i2, b.j2}), (std::array{3, 3, 14, 4}));
  EXPECT_EQ(e.m.Xgrid(3, 3), 100.3);  // onto the last target found
  EXPECT_EQ(e.m.view.DragActive, 0);
}

// Filling a table by clicks: every click past the last entry gives one
// message and writes nothing.
TEST(EditorMouse, AFullTableRefusesEachClickWithOneMessage) {
  struct Case {
    const char* name;
    int state;
    std::function<void(EditorWindow&)> fill;
    std::function<int(const EditorWindow&)> count;
    int full;
    const char* text;
  };
  const Case cases[] = {
      {"fixed points", 1, [](EditorWindow& e) { e.m.ctl.NoMovePoints = ControlVars::MovePointsMax - 1; },
       [](const EditorWindow& e) { return e.m.ctl.NoMovePoints; }, ControlVars::MovePointsMax,
       editor_text::NoRoomFixedPoints},
      {"geodata", 21, [](EditorWindow& e) { geodata(e.m, {{1, 1, 1}, {2, 2, 2}}, 3); },
       [](const EditorWindow& e) { return e.m.geo.NoGeodataPoints; }, 3, editor_text::NoRoomGeodata},
      {"surface source", 103,
       [](EditorWindow& e) { e.m.SurfaceSources[0].noCells = SurfaceSource::MaxCells - 1; },
       [](const EditorWindow& e) { return e.m.SurfaceSources[0].noCells; }, SurfaceSource::MaxCells,
       editor_text::NoRoomSurfaceCells},
  };
  for (const Case& c : cases) {
    EditorWindow e;
    c.fill(e);
    if (c.state == 103) {  // one top cell with its centre at (50, 50)
      ASSERT_TRUE(e.m.Ccellt.allocate(2) && e.m.Cxcenter.allocate(2) && e.m.Cycenter.allocate(2));
      e.m.Cxcenter[1] = e.m.Cycenter[1] = 50.0;
      e.m.grid.NoCells = 1;
    }
    e.paint();
    e.m.view.EditorMode = c.state;
    for (int k = 0; k < 3; ++k) e.clickAt(50, 50);
    EXPECT_EQ(c.count(e), c.full) << c.name;
    EXPECT_EQ(e.modal.messages.size(), 2u) << c.name;
    for (const auto& shown : e.modal.messages) EXPECT_EQ(shown.text, c.text) << c.name;
  }
}

TEST(EditorMouse, AFullConnectionListRefusesTheJoinWithOneMessage) {
  EditorWindow e;
  e.m.grid.NoConnections = BlockTable::MaxConnections;
  e.paint();
  e.m.view.ConnectPointsMode = 1;
  const Point from = e.pixelOf(3, 3), to = e.pixelOf(10, 4);
  e.app->onLeftButtonDown(from.x, from.y, EditorWindow::Client);
  e.app->onLeftButtonUp(to.x, to.y, EditorWindow::Client);
  EXPECT_EQ(e.m.grid.NoConnections, BlockTable::MaxConnections);
  EXPECT_EQ(e.m.Xgrid(3, 3), 30.0);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text, editor_text::NoRoomConnections);
}

TEST(EditorMouse, WhileAComputationHoldsTheSlotAGridChangingClickChangesNothing) {
  EditorWindow e;
  geodata(e.m, {{0, 0, 1}, {200, 100, 2}}, 10);
  e.paint();
  e.m.flags.ComputeSlot = 1;
  const Point p = e.pixelOf(5, 5);
  e.app->onLeftButtonDown(p.x, p.y, EditorWindow::Client);
  EXPECT_EQ(e.m.view.PickedI, 5);  // looking stays free
  e.app->onLeftButtonUp(p.x + 30, p.y, EditorWindow::Client);
  EXPECT_EQ(e.m.Xgrid(5, 5), 50.0);
  EXPECT_EQ(e.m.WarningText.get(), CommandRefused);
  for (int state : {20, 21}) {
    e.m.view.EditorMode = state;
    e.clickAt(1, 1);
    EXPECT_EQ(e.m.geo.NoGeodataPoints, 2) << state;
  }
}

TEST(EditorMouse, TheRoughnessBrushPaintsASquareCutAtTheGridEdge) {
  EditorWindow e;
  ASSERT_TRUE(e.m.Croughness.allocate(500) && e.m.Broughness.allocate(500) && e.m.Cbedcell.allocate(500));
  for (int i = 0; i <= EditorWindow::Lines + 1; ++i)
    for (int j = 0; j <= EditorWindow::Lines + 1; ++j) e.m.Zgrid(i, j, 0) = 20 * i + j;  // bottom cell
  for (int c = 1; c < 500; ++c) e.m.Cbedcell[c] = c;
  e.paint();
  e.m.view.RoughnessBrushSize = 3;
  e.m.view.RoughnessBrushValue = 0.25;
  e.m.view.EditorMode = 303;
  e.clickAt(15, 12.5);  // the centre of column (2, 3)
  EXPECT_EQ(e.m.view.PickedI, 2);
  EXPECT_EQ(e.m.view.PickedJ, 3);
  int painted = 0;
  for (int i = 0; i <= EditorWindow::Lines; ++i)
    for (int j = 0; j <= EditorWindow::Lines; ++j) {
      const bool in = i >= 2 && i <= 4 && j >= 2 && j <= 5;
      EXPECT_EQ(e.m.Croughness[20 * i + j], in ? 0.25 : 0.0) << i << "," << j;
      EXPECT_EQ(e.m.Broughness[20 * i + j], in ? 0.25 : 0.0);
      painted += in;
    }
  EXPECT_EQ(painted, 3 * 4);
}

}  // namespace
}  // namespace nivra::gui

namespace nivra::gui {
namespace {

// A row of three columns of two cells along x, each column 5 m by 4 m with
// its south and north sides open: top cells 2, 4, 6 over bottom cells 1,
// 3, 5. Surface numbers: 100 + cell on the south side, 200 + cell north.
struct SideRow : EditorWindow {
  SideRow() {
    for (Array<int>* a : {&m.Ccellt, &m.Ccellb, &m.Ccells, &m.Ccelle, &m.Ccelln, &m.Ccellw, &m.Csurfs, &m.Csurfe,
                          &m.Csurfn, &m.Csurfw, &m.C2Dlayer, &m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4})
      EXPECT_TRUE(a->allocate(7));
    EXPECT_TRUE(m.Px.allocate(13) && m.Py.allocate(13));
    for (int col = 0; col < 3; ++col) {
      const int bottom = 2 * col + 1, top = bottom + 1;
      m.Ccellt[bottom] = top;
      m.Ccellb[top] = bottom;
      for (int c : {bottom, top}) {
        m.Ccelle[c] = col < 2 ? c + 2 : 0;
        m.Ccellw[c] = col > 0 ? c - 2 : 0;
        m.Csurfs[c] = 100 + c;
        m.Csurfn[c] = 200 + c;
      }
      const double x[4] = {5.0 * col, 5.0 * col + 5, 5.0 * col + 5, 5.0 * col}, y[4] = {0, 0, 4, 4};
      Array<int>* corners[4] = {&m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4};
      for (int k = 0; k < 4; ++k) {
        const int p = 4 * col + k + 1;
        m.Px[p] = x[k];
        m.Py[p] = y[k];
        (*corners[k])[top] = p;
      }
    }
    m.grid.NoCells = 6;
    m.view.SideDischargeGroup = 1;
    m.view.EditorMode = 101;
    // The discharge editor's picture: 10 pixels a metre from (0, 0).
    m.view.PlotScale = 10.0;
    m.view.PlotOriginX = m.view.PlotOriginY = 0.0;
  }
  // A click d pixels above the midpoint of the south side of the first column.
  void clickSouth(int d) { click({25, Client.height - d}); }
  const DischargeGroup& group() const { return m.flow.groups[1]; }
};

TEST(EditorSides, APickedSideAddsItsMidpointAndTheSurfacesOfItsColumn) {
  SideRow e;
  e.clickSouth(2);
  EXPECT_EQ(e.m.editor.PickedSideSurface, 102);
  ASSERT_EQ(e.group().xyno, 1);
  EXPECT_EQ(e.group().xPoint[1], 2.5);
  EXPECT_EQ(e.group().yPoint[1], 0.0);
  ASSERT_EQ(e.group().surfaces, 2);
  EXPECT_EQ(e.group().surfaceList[1], 102);  // the top cell, then the one below
  EXPECT_EQ(e.group().surfaceList[2], 101);
}

// The column's cells stand at levels MaxK (top) and MaxK - 1; a pick adds
// the sides of the levels within the group's range, both ends included.
TEST(EditorSides, ThePickAddsTheSidesOfTheGroupsLevelsOnly) {
  struct Case {
    const char* name;
    int from, to;  // below MaxK
    std::vector<int> surfaces;
  };
  for (const Case& k : {Case{"both levels", 1, 0, {102, 101}}, Case{"the top level", 0, 0, {102}},
                        Case{"exactly the second level", 1, 1, {101}}, Case{"below the column", 3, 2, {}}}) {
    SCOPED_TRACE(k.name);
    SideRow e;
    DischargeGroup& g = e.m.flow.groups[1];
    g.levelFrom = e.m.ctl.MaxK - k.from;
    g.levelTo = e.m.ctl.MaxK - k.to;
    e.clickSouth(2);
    EXPECT_EQ(e.m.editor.PickedSideSurface, 102);
    EXPECT_EQ(g.xyno, 1);
    ASSERT_EQ(g.surfaces, static_cast<int>(k.surfaces.size()));
    for (size_t n = 0; n < k.surfaces.size(); ++n) EXPECT_EQ(g.surfaceList[n + 1], k.surfaces[n]) << n;
  }
}

TEST(EditorSides, ASeriesWalksAlongTheBoundaryToTheEndOfTheRow) {
  SideRow e;
  e.m.view.AreaSeriesStep = 10;
  e.clickSouth(0);
  ASSERT_EQ(e.group().xyno, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(e.group().xPoint[k], 5.0 * k - 2.5) << k;
  ASSERT_EQ(e.group().surfaces, 6);
  EXPECT_EQ(e.group().surfaceList[6], 105);
}

TEST(EditorSides, AClickBeyondSevenPixelsOfEveryOpenSidePicksNothing) {
  SideRow e;
  e.clickSouth(8);
  EXPECT_EQ(e.m.editor.PickedSideSurface, 0);
  EXPECT_EQ(e.group().xyno, 0);
  EXPECT_EQ(e.group().surfaces, 0);
}

TEST(EditorSides, AFullSurfaceListGivesOneMessagePerClick) {
  SideRow e;
  e.m.view.AreaSeriesStep = 10;
  DischargeGroup& g = e.m.flow.groups[1];
  g.surfaceList.resize(100001);
  g.surfaces = 99998;
  e.clickSouth(0);
  EXPECT_EQ(g.surfaces, 99999);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text, "Too many points in section, recompile");
  EXPECT_EQ(g.xyno, 3);
}

}  // namespace
}  // namespace nivra::gui
