// The grid editor's commands: blocks sized side by side in j, refused when
// the table or the grid is full; the water surface from a strip of surface
// points on a known plane; the circle sector through two fixed points, with
// its points on the circle; the geodata display and editing states.
#include "gui/commands/editor_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "editor_fixture.h"
#include "gui/commands/editor_messages.h"
#include "grid/structured_grid.h"

namespace nivra::gui {
namespace {

using test::EditorWindow;
using Answer = ScriptedModalRunner::Answer;

// Builds a confirmed dialog answer that gives the numbers of grid lines in i and j as texts. The
// counts are lines, not cells: "11" and "21" make a block with cells 2..11 and 2..21.
Answer lines(const char* i, const char* j) { return {{{1000, i}, {1001, j}}, true}; }

TEST(EditorCommands, SizedBlocksLieSideBySideInJWithTheirCornersOnTheClickedPoints) {
  EditorWindow e(60);
  e.m.editor.BlockCorners = {{{1, 2}, {3, 90}, {110, 95}, {100, 4}}};
  // The j counts of both blocks have to fit on the 60 lines of this grid: 21 + 31 = 52.
  e.modal.answers = {lines("11", "21"), lines("11", "31")};
  e.app->command(32794);
  e.app->command(32794);
  ASSERT_EQ(e.m.grid.NoBlocks, 2);
  ASSERT_EQ(e.modal.fieldDialogs.size(), 2u);
  EXPECT_EQ(e.modal.fieldDialogs[1].loaded.at(1003), "2");  // the block number shown
  const Block& b1 = e.m.grid.blocks[1];
  const Block& b2 = e.m.grid.blocks[2];
  EXPECT_EQ((std::array{b1.istart, b1.iend, b1.jstart, b1.jend}), (std::array{2, 11, 2, 21}));
  EXPECT_EQ((std::array{b2.istart, b2.iend, b2.jstart, b2.jend}), (std::array{2, 11, 23, 52}));
  EXPECT_EQ((std::array{b2.kstart, b2.kend, b2.level, b2.visible}), (std::array{1, 5, 0, 1}));
  // Block 2's corners: (1, 22), (1, 52), (11, 52), (11, 22).
  EXPECT_EQ((std::array{e.m.Xgrid(1, 22), e.m.Ygrid(1, 22)}), (std::array{1.0, 2.0}));
  EXPECT_EQ((std::array{e.m.Xgrid(1, 52), e.m.Ygrid(1, 52)}), (std::array{3.0, 90.0}));
  EXPECT_EQ((std::array{e.m.Xgrid(11, 52), e.m.Ygrid(11, 52)}), (std::array{110.0, 95.0}));
  EXPECT_EQ((std::array{e.m.Xgrid(11, 22), e.m.Ygrid(11, 22)}), (std::array{100.0, 4.0}));
  // The west line between its ends, linear in the index.
  EXPECT_NEAR(e.m.Ygrid(1, 37), 2.0 + (90.0 - 2.0) * 15 / 30, 1e-9);
  EXPECT_EQ(e.m.view.EditorMode, 0);
  EXPECT_EQ(e.m.view.SelectedBlock, 0);
}

TEST(EditorCommands, ABlockPastTheTableOrTheGridIsRefusedWithNothingWritten) {
  {
    EditorWindow e(60);
    e.m.grid.NoBlocks = BlockTable::MaxBlockNumber;
    // A copy taken before the command, so that the comparison below covers the whole block array
    // and not just the entry that would come next.
    const BlockTable before = e.m.grid;
    e.modal.answers = {lines("11", "21")};
    e.app->command(32796);
    EXPECT_EQ(e.m.grid.NoBlocks, BlockTable::MaxBlockNumber);
    // The full table is noticed before the size is asked for, so the prepared answer stays unused.
    EXPECT_TRUE(e.modal.fieldDialogs.empty());
    ASSERT_EQ(e.modal.messages.size(), 1u);
    EXPECT_EQ(e.modal.messages[0].text, editor_text::NoRoomBlocks);
    EXPECT_EQ(std::memcmp(&before.blocks, &e.m.grid.blocks, sizeof before.blocks), 0);
  }
  {
    EditorWindow e(60);
    e.modal.answers = {lines("11", "40"), lines("11", "30")};  // j lines 1..40, then 41..70 > 61
    e.app->command(32794);
    // The second block goes through another command number than the first, which shows that the
    // check against the grid holds there too.
    e.app->command(33058);
    EXPECT_EQ(e.m.grid.NoBlocks, 1);
    EXPECT_EQ(e.m.grid.blocks[2].jend, 0);
    ASSERT_EQ(e.modal.messages.size(), 1u);
    EXPECT_EQ(e.modal.messages[0].text, editor_text::BlockBeyondGrid);
  }
  {
    EditorWindow e(60);
    // An occupied slot stands for a running computation. The refusal then arrives as the window's
    // warning text, not as a message dialog.
    e.m.flags.ComputeSlot = 1;
    e.modal.answers = {lines("11", "21")};
    e.app->command(32794);
    EXPECT_EQ(e.m.grid.NoBlocks, 0);
    EXPECT_EQ(e.m.WarningText.get(), CommandRefused);
  }
}

// Strictly inside the triangle (a, b, c), worked by the signs of three areas.
bool inside(double x, double y, const EditorRecords::SurfacePoint* p) {
  double s[3];
  for (int k = 0; k < 3; ++k) {
    const auto& a = p[k];
    const auto& b = p[(k + 1) % 3];
    // Twice the signed area of the triangle (a, b, point), positive when the point lies left of
    // the direction a -> b. For (50, 25) in the triangle of the test below, the three values are
    // 1040, 2090 and 1510.
    s[k] = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  }
  // Both turning directions of the corners are accepted. A point on an edge gives a zero and
  // counts as outside.
  return (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
}

TEST(EditorCommands, TheSurfaceOfThreePointsOnAPlaneGivesThatPlaneInsideTheirTriangle) {
  EditorWindow e;
  ASSERT_EQ(appendBlock(e.m, 2, 15, 2, 15, 0), 1);
  const int K = e.m.ctl.MaxK;
  for (int i = 0; i <= EditorWindow::Lines; ++i)
    for (int j = 0; j <= EditorWindow::Lines; ++j) e.m.Zgrid(i, j, K) = e.m.Zgrid(i, j, K + 1) = -7.0;
  auto plane = [](double x, double y) { return x + 2 * y; };
  // The corners are chosen so that no lattice point falls on an edge: the lower edge is at y = 12,
  // and the left one passes x = 20 at y = 19.25. The expected result therefore doesn't depend on
  // how an edge is treated.
  EditorRecords::SurfacePoint p[3] = {{15, 12, 0}, {95, 12, 0}, {55, 70, 0}};
  for (int k = 0; k < 3; ++k) {
    // The levels come from the plane itself: 39, 119 and 195. Inside the triangle no level can be
    // as low as the -7 written before, so an untouched point is told from a computed one.
    p[k].level = plane(p[k].x, p[k].y);
    e.m.editor.SurfacePoints[k + 1] = p[k];
  }
  // All three entries are filled, but the count alone decides how many are valid, so this must be
  // refused.
  e.m.view.SurfacePointCount = 2;
  e.app->command(32983);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text, "At least 3 Surface points are required");
  EXPECT_EQ(e.m.Zgrid(5, 5, K), -7.0);
  e.m.view.SurfacePointCount = 3;
  e.app->command(32983);
  int changed = 0;
  for (int i = 0; i <= EditorWindow::Lines; ++i)
    for (int j = 0; j <= EditorWindow::Lines; ++j) {
      const double x = 10.0 * i, y = 5.0 * j;
      const bool in = i >= 1 && i <= 15 && j >= 1 && j <= 15 && inside(x, y, p);
      const double expected = in ? plane(x, y) : -7.0;
      EXPECT_NEAR(e.m.Zgrid(i, j, K), expected, 1e-9) << i << "," << j;
      EXPECT_NEAR(e.m.Zgrid(i, j, K + 1), expected, 1e-9) << i << "," << j;
      changed += in;
    }
  // Guards against a comparison that passes because the triangle covers hardly anything. With
  // these corners, 44 lattice points lie inside.
  EXPECT_GT(changed, 20);
}

// The editor window with the two fixed points the sector command works from, kept in entries 1 and
// 2 because the list counts from 1.
struct Sector : EditorWindow {
  // Fixed points (5, 10) at (50, 50) and (9, 10) at (90, 50).
  Sector() {
    for (auto [n, i] : {std::pair{1, 5}, {2, 9}}) {
      m.ctl.NoMovePointI[n] = i;
      m.ctl.NoMovePointJ[n] = 10;
    }
    m.ctl.NoMovePoints = 2;
  }
  // Answers the sector's dialog and issues the command. Field 1050 takes the radius as text, and
  // field 1049 decides whether the points placed on the arc become fixed points as well.
  void run(const char* radius, bool fixed) {
    modal.answers = {Answer{{{1050, radius}, {1049, fixed ? "1" : "0"}}, true}};
    app->command(32988);
  }
};

TEST(EditorCommands, TheCircleSectorPutsThePointsBetweenOnTheArcAtEqualSteps) {
  for (double radius : {30.0, -30.0}) {
    Sector e;
    e.run(radius > 0 ? "30" : "-30", true);
    // The centre on the chord's perpendicular, sqrt(30^2 - 20^2) from its middle;
    // a positive radius puts it left of the direction (5, 10) -> (9, 10).
    const double cx = 70.0, cy = 50.0 + (radius > 0 ? 1 : -1) * std::sqrt(900.0 - 400.0);
    double step = -1;
    for (int i = 5; i <= 9; ++i) {
      EXPECT_NEAR(std::hypot(e.m.Xgrid(i, 10) - cx, e.m.Ygrid(i, 10) - cy), 30.0, 1e-9) << i;
      if (i > 5 && i < 9) {
        EXPECT_EQ(radius > 0, e.m.Ygrid(i, 10) < 50.0) << i;  // the arc bulges away from the centre
      }
      // On one circle equal chords mean equal angles, so comparing each chord with the one before
      // it proves the even spacing.
      const double chord = std::hypot(e.m.Xgrid(i, 10) - e.m.Xgrid(i - 1, 10), e.m.Ygrid(i, 10) - e.m.Ygrid(i - 1, 10));
      // Equal steps from the start angle, which carries the rounding of its
      // quarter turns (pi to ten digits): a few nanometres along the arc.
      if (i > 5 && step > 0) {
        EXPECT_NEAR(chord, step, 1e-7);
      }
      if (i > 5) step = chord;
    }
    // The two ends are compared exactly, because the fixed points must keep their coordinates and
    // not receive recomputed ones.
    EXPECT_EQ(e.m.Xgrid(5, 10), 50.0);
    EXPECT_EQ(e.m.Xgrid(9, 10), 90.0);
    // The three points between the ends join the list behind the two given ones: entries 3, 4 and
    // 5 hold i = 6, 7 and 8.
    ASSERT_EQ(e.m.ctl.NoMovePoints, 5);
    for (int n = 3; n <= 5; ++n) EXPECT_EQ(e.m.ctl.NoMovePointI[n], n + 3);
    EXPECT_EQ(e.m.Xgrid(6, 11), 60.0);  // the next line stays
  }
}

TEST(EditorCommands, ASectorRadiusBelowHalfTheChordGivesAHalfCircle) {
  for (const char* radius : {"0.5", "0"}) {
    Sector e;
    e.run(radius, false);
    // The chord from (50, 50) to (90, 50) is 40 long, so no circle with a radius below 20 reaches
    // both ends. The radius is raised to 20 and the centre falls on (70, 50).
    EXPECT_DOUBLE_EQ(e.m.editor.SectorRadius, 20.0);
    EXPECT_NEAR(e.m.Xgrid(7, 10), 70.0, 1e-7);  // the middle point, a radius below the chord
    EXPECT_NEAR(e.m.Ygrid(7, 10), 30.0, 1e-7);
    // With the box left unchecked, the moved points aren't added to the fixed ones.
    EXPECT_EQ(e.m.ctl.NoMovePoints, 2);
  }
}

// The radius is a number field of the window: a text that is not a whole
// number ("2,5" would be 2 as far as it reads) is refused by the dialog,
// which names it, and no point moves.
TEST(EditorCommands, ASectorRadiusThatIsNoWholeNumberIsRefusedByItsDialog) {
  for (const char* radius : {"2,5", "30m", "no number", ""}) {
    SCOPED_TRACE(radius);
    Sector e;
    e.run(radius, false);
    ASSERT_EQ(e.modal.fieldDialogs.size(), 1u);
    const auto& run = e.modal.fieldDialogs[0];
    EXPECT_FALSE(run.ok);
    ASSERT_EQ(run.refusals.size(), 1u);
    EXPECT_EQ(run.refusals[0].first, 1050);
    EXPECT_EQ(run.refusals[0].second, refusal::Number);
    EXPECT_EQ(e.m.Xgrid(7, 10), 70.0);
    // Only y tells here: the middle point of an arc would keep x = 70 even if it had been moved.
    EXPECT_EQ(e.m.Ygrid(7, 10), 50.0);
  }
}

TEST(EditorCommands, TheCircleSectorNeedsTwoFixedPointsOnOneGridLine) {
  struct Case {
    int points, i2, j2;
    const char* text;
  };
  // The first case keeps a second entry on the same line, so only the count can refuse it. In the
  // second, (5, 10) and (7, 12) differ in both i and j.
  for (Case c : {Case{1, 9, 10, editor_text::TwoFixedPoints}, {2, 7, 12, editor_text::SameLine}}) {
    Sector e;
    e.m.ctl.NoMovePoints = c.points;
    e.m.ctl.NoMovePointI[2] = c.i2;
    e.m.ctl.NoMovePointJ[2] = c.j2;
    e.run("30", true);
    ASSERT_EQ(e.modal.messages.size(), 1u);
    EXPECT_EQ(e.modal.messages[0].text, c.text);
    EXPECT_EQ(e.m.view.EditorMode, 10);
    EXPECT_EQ(e.m.Ygrid(6, 10), 50.0);
  }
}

TEST(EditorCommands, ConnectPointsModeTogglesWithItsCheckMark) {
  EditorWindow e;
  // Set to a block first, so that the first turn of the loop shows the selection being cleared.
  e.m.view.SelectedBlock = 2;
  for (int on : {1, 0}) {
    e.app->command(32798);
    EXPECT_EQ(e.m.view.ConnectPointsMode, on);
    EXPECT_EQ(e.m.view.SelectedBlock, 0);
    e.paint();
    EXPECT_EQ(e.app->menuBar().item(32798)->checked, on == 1);
  }
}

TEST(EditorCommands, TheTriangleRemovesTheGeodataInsideItOnlyWhenGivenCounterClockwise) {
  for (bool counterClockwise : {false, true}) {
    EditorWindow e;  // geodata points (0, 0) and (200, 100)
    auto& box = e.m.geo.GeodataBox;
    const double x[3] = {-10, 50, -10}, y[3] = {-10, -10, 30};  // counter-clockwise around (0, 0)
    for (int k = 1; k <= 3; ++k) {
      // Reads the corners backwards for the clockwise case: k = 1, 2, 3 takes corners 2, 1, 0.
      const int q = counterClockwise ? k - 1 : 3 - k;
      box.x[k] = x[q];
      box.y[k] = y[q];
    }
    ASSERT_TRUE(e.m.geo.GeodataFlag.allocate(2));
    e.app->command(33114);
    // A removed point is only marked by its flag here. The point at (200, 100) lies outside the
    // triangle and keeps 0 in both cases.
    EXPECT_EQ(e.m.geo.GeodataFlag[0], counterClockwise ? 1 : 0);
    EXPECT_EQ(e.m.geo.GeodataFlag[1], 0);
    EXPECT_EQ(e.modal.messages.size(), counterClockwise ? 0u : 1u);
  }
}

TEST(EditorCommands, TheAddGeodataStateTakesItsLevelAndNeedsTheGeodataArrays) {
  EditorWindow e;
  e.modal.answers = {Answer{{{1005, "12.5"}}, true}, Answer{{{1005, "3"}}, true}};
  e.app->command(32907);
  EXPECT_EQ(e.m.view.NewPointLevel, 12.5);
  EXPECT_EQ(e.m.view.EditorMode, 21);
  // Put back to 0 so that a second change to state 21 would be seen.
  e.m.view.EditorMode = 0;
  e.m.geo.GeodataX = {};
  e.app->command(32907);
  // The level is taken over from the dialog even though the missing array then keeps the editor
  // out of the adding state.
  EXPECT_EQ(e.m.view.NewPointLevel, 3.0);
  EXPECT_EQ(e.m.view.EditorMode, 0);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text,
            "A geodata file has to be read before it is possible to add geoedata points");
}

TEST(EditorCommands, TheTriangleCommandStepsThroughItsCornerStates) {
  EditorWindow e;
  std::vector<int> states;
  // The fourth turn shows that the state after the last corner is the first one again.
  for (int k = 0; k < 4; ++k) {
    e.app->command(33112);
    states.push_back(e.m.view.EditorMode);
  }
  EXPECT_EQ(states, (std::vector<int>{40, 41, 42, 40}));
}

TEST(EditorCommands, ShowingGeodataReadsThemWithTheirColourRangeAndInterval) {
  struct Case {
    int points;
    int intervalBefore, intervalAfter;
  };
  // The interval is raised only where it is small for the number of points: 50000 points turn 1
  // into 10 but leave 100, and 5 points leave 0.
  for (Case c : {Case{5, 0, 0}, {50000, 1, 10}, {50000, 100, 100}}) {
    EditorWindow e;
    // The fixture's two points are dropped, so the count checked below can only come from the
    // file.
    e.m.geo.NoGeodataPoints = 0;
    e.m.ctl.GeodataInterval = c.intervalBefore;
    {
      // The stream lives in its own block, so the file is closed and fully written before the
      // command reads it.
      std::ofstream f(e.m.path("geodata"));
      f << "E 0 0 -2000000\n";
      for (int k = 1; k < c.points; ++k) f << "E " << k << " 1 " << (k % 2 ? -5 : 3) << "\n";
    }
    e.app->command(32856);
    EXPECT_EQ(e.m.geo.ShowGeodata, 1);
    EXPECT_EQ(e.m.geo.NoGeodataPoints, c.points);
    EXPECT_EQ(e.m.view.GeodataZMin, -5.0);  // the level of -2,000,000 is left out
    EXPECT_EQ(e.m.view.GeodataZMax, 3.0);
    EXPECT_EQ(e.m.ctl.GeodataInterval, c.intervalAfter);
    e.app->command(32856);
    EXPECT_EQ(e.m.geo.ShowGeodata, 0);
  }
}

TEST(EditorCommands, TheDeleteGeodataStateNeedsEveryPointShown) {
  EditorWindow e;
  e.app->command(32906);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text, "Have not read 'geodata' file");
  // This message doesn't keep the editor out of state 20, whereas the interval warning below does.
  EXPECT_EQ(e.m.view.EditorMode, 20);
  e.m.view.EditorMode = 0;
  e.m.geo.ShowGeodata = 1;
  e.m.ctl.GeodataInterval = 10;
  e.app->command(32906);
  ASSERT_EQ(e.modal.messages.size(), 2u);
  EXPECT_EQ(e.modal.messages[1].text, "Warning: Point inteval is not 1");
  EXPECT_EQ(e.m.view.EditorMode, 0);
}

}  // namespace
}  // namespace nivra::gui
