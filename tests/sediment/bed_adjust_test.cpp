// Bed adjustments (F 144) and the bed on the block borders (F 222), on
// channels made by the grid generator.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "sediment/bed_channel.h"
#include "sediment/bedchange/bed_change.h"

namespace nivra {
namespace {

using test::BedChannel;
using Point = std::pair<int, int>;

double flat(int, int) { return 0.0; }

// The bed levels of every grid point of the channel, i outer.
std::vector<double> bedLevels(const BedChannel& t) {
  std::vector<double> z;
  for (int i = 1; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j) z.push_back(t.bed(i, j));
  return z;
}

// Plan area of the wet columns around grid point (i, j), from the geometry.
double tributaryArea(const BedChannel& t, int i, int j) {
  double a = 0.0;
  for (auto [ci, cj] : {Point{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
    if (ci >= 2 && ci <= t.ni && cj >= 2 && cj <= t.nj) a += t.m.Careaz[t.cell(ci, cj)];
  return a;
}

// Flowing water carrying sediment over bed forms in every column.
void flowOverBedForms(BedChannel& t) {
  for (int i = 2; i <= t.ni; ++i)
    for (int j = 2; j <= t.nj; ++j) {
      t.setVelocity(i, j, 1.0, 0.2);
      for (int c : cellsUp(t.m.mesh, t.cell(i, j))) t.m.Cconc(0, c) = 0.01;
      t.m.Bformheight[t.column(i, j)] = 0.1;
    }
}

TEST(BedAdjust, ModesWithoutAnAdjustmentChangeNothing) {
  for (int mode : {0, 2, 4, 7, 8, 13, -1}) {
    BedChannel t(5, 5, [](int i, int j) { return 0.1 * ((i * 7 + j * 3) % 5); }, 2.0);
    t.m.ctl.BedAdjustMode = mode;
    t.m.ctl.BedAdjustValue = 0.5;
    t.m.ctl.TimeStep = 1.0;
    flowOverBedForms(t);
    for (int b = 1; b <= t.m.grid.NoColumns; ++b) t.m.Bedmove[b] = 0.01;
    const std::vector<double> before = bedLevels(t);
    EXPECT_EQ(bedAdjust(t.m), 0);
    EXPECT_EQ(bedLevels(t), before) << mode;
    for (int b = 1; b <= t.m.grid.NoColumns; ++b) EXPECT_EQ(t.m.Bedmove[b], 0.01) << mode;
  }
}

// Mode 1 moves P and Q in proportion to the other point's tributary area,
// so the volume (level change x tributary area) stays; mode 3 moves each in
// proportion to its own, which loses or gains volume where the areas differ
// (on the channel's edges).
TEST(BedAdjust, ExchangeAcrossEdgesKeepsTheVolumeInModeOneOnly) {
  for (int mode : {1, 3}) {
    BedChannel t(6, 5, [](int i, int j) { return 0.3 * std::sin(1.3 * i) * std::cos(0.9 * j); }, 2.0);
    t.m.ctl.BedAdjustMode = mode;
    t.m.ctl.BedAdjustValue = 0.8;
    t.m.ctl.TimeStep = 5.0;
    flowOverBedForms(t);
    const std::vector<double> before = bedLevels(t);
    const double record = t.m.BedIJ(1, 3, 3);
    ASSERT_EQ(bedAdjust(t.m), 0);
    double volume = 0.0, moved = 0.0;
    for (int i = 1, n = 0; i <= t.ni; ++i)
      for (int j = 1; j <= t.nj; ++j, ++n) {
        const double v = (t.bed(i, j) - before[n]) * tributaryArea(t, i, j);
        volume += v;
        moved += std::fabs(v);
      }
    ASSERT_GT(moved, 1e-6) << mode;
    if (mode == 1)
      EXPECT_LT(std::fabs(volume), 1e-12 * moved);
    else
      EXPECT_GT(std::fabs(volume), 1e-3 * moved);
    EXPECT_EQ(t.m.BedIJ(1, 3, 3), record) << "the exchange is not recorded as bed change";
  }
}

// Without bed forms the time scale is its floor of 20 time steps: the edge
// between the two columns evens out (zP - zQ) v / 20, half at each end.
TEST(BedAdjust, ModeOneTakesTwentyStepsAsShortestTimeScale) {
  BedChannel t(3, 2, [](int, int j) { return j == 2 ? 0.4 : 0.0; }, 2.0);
  t.m.ctl.BedAdjustMode = 1;
  t.m.ctl.BedAdjustValue = 0.5;
  t.m.ctl.TimeStep = 2.0;
  const std::vector<double> before = bedLevels(t);
  ASSERT_EQ(bedAdjust(t.m), 0);
  const double delta = 0.4 * 0.5 / 20.0;  // = 0.01
  for (int i = 1, n = 0; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j, ++n) {
      const double expected = i != 2 ? before[n] : j == 2 ? 0.4 - delta / 2 : j == 1 ? delta / 2 : before[n];
      EXPECT_NEAR(t.bed(i, j), expected, 1e-15) << i << "," << j;
    }
}

// Mode 5 adds v/8 of the neighbours' movement in a forward and a backward
// pass, in place; a column moving 1e-12 or less stays as it is, and a
// missing neighbour counts as still.
TEST(BedAdjust, SmoothingTheBedMovementLeavesStillColumns) {
  struct Case {
    double a, b, c;     // the three columns along i
    double A, B, C;     // after the two passes (worked by hand, v = 1)
  };
  const Case cases[] = {
      // forward: a' = a + b/8, c' = c + b/8; backward: c'' = c' + b/8, a'' = a' + b/8
      {1e-3, 1e-12, 2e-3, 1e-3 + 2.5e-13, 1e-12, 2e-3 + 2.5e-13},
      // forward: a' = 1.25e-3, b' = 2e-3 + a'/8; backward: b'' = b' + a'/8, a'' = a' + b''/8
      {1e-3, 2e-3, 0.0, 1.5390625e-3, 2.3125e-3, 0.0},
      {0.0, -1e-12, 0.0, 0.0, -1e-12, 0.0},
  };
  for (const Case& k : cases) {
    BedChannel t(4, 2, flat, 1.0);
    t.m.ctl.BedAdjustMode = 5;
    t.m.ctl.BedAdjustValue = 1.0;
    t.m.Bedmove[0] = 1.0;  // whatever stands in slot 0 is no neighbour
    t.m.Bedmove[t.column(2, 2)] = k.a;
    t.m.Bedmove[t.column(3, 2)] = k.b;
    t.m.Bedmove[t.column(4, 2)] = k.c;
    ASSERT_EQ(bedAdjust(t.m), 0);
    EXPECT_NEAR(t.m.Bedmove[t.column(2, 2)], k.A, 1e-18);
    EXPECT_NEAR(t.m.Bedmove[t.column(3, 2)], k.B, 1e-18);
    EXPECT_NEAR(t.m.Bedmove[t.column(4, 2)], k.C, 1e-18);
  }
}

// Mode 6 on a bed of uniform slope down along x: every grid cell moves the
// same layer down its slope, so the points inside lose to one cell what
// they gain from the next; the upper edge is lowered, the lower edge raised
// by 1/sqrt(2) of the layer per cell (square cells). Still water moves none.
TEST(BedAdjust, SlopeTransportMovesTheBedDownhillOnlyUnderShear) {
  for (double k : {1.0, 0.0, -0.5}) {
    BedChannel t(6, 5, [](int i, int) { return 1.0 - 0.01 * i; }, 3.0, [](ControlVars& c) { c.NoSizes = 1; });
    t.m.ctl.BedAdjustMode = 6;
    t.m.ctl.TimeStep = 1e6;  // enough to move the whole layer
    t.m.ctl.SedDiameter[1] = 0.001;
    const double layer = 0.05;
    for (int i = 2; i <= t.ni; ++i)
      for (int j = 2; j <= t.nj; ++j) {
        const int c = t.cell(i, j);
        t.setVelocity(i, j, 1.0, 0.0);
        t.m.Ckinen[c] = k;
        t.m.Cconc(1, c) = 0.01;
        t.m.BSedDistrib(1, 0, t.column(i, j)) = layer;
      }
    const std::vector<double> before = bedLevels(t);
    ASSERT_EQ(bedAdjust(t.m), 0);
    for (int i = 1, n = 0; i <= t.ni; ++i)
      for (int j = 1; j <= t.nj; ++j, ++n) {
        const double change = t.bed(i, j) - before[n];
        ASSERT_TRUE(std::isfinite(change));
        EXPECT_NEAR(t.m.BedIJ(1, i, j), change, 1e-15);
        const int cells = (j == 1 || j == t.nj) ? 1 : 2;  // along the edge line
        const double edge = cells * layer / std::sqrt(2.0);
        const double expected = k <= 0.0 ? 0.0 : i == 1 ? -edge : i == t.ni ? edge : 0.0;
        EXPECT_NEAR(change, expected, 2e-3 * layer) << "k " << k << " point " << i << "," << j;
      }
  }
}

// Modes 9 and 10 on a flat bed with a spike at (4, 4): the spike loses v
// times its height above its four neighbours, each of them gains a quarter.
TEST(BedAdjust, PeaksAreCutWhereTheirNeighboursLieLower) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::pair<Point, double>> raised;  // points above the flat bed
    bool cut;
  };
  const double h = 0.2;
  const Case cases[] = {
      {"spike, mode 10", 10, {{{4, 4}, h}}, true},
      {"ridge, mode 10", 10, {{{4, 4}, h}, {{3, 4}, h}, {{5, 4}, h}}, false},
      {"spike on flat bed, mode 9", 9, {{{4, 4}, h}}, false},
      {"spike in a ring, mode 9", 9, {{{4, 4}, h}, {{6, 4}, 0.1}, {{2, 4}, 0.1}, {{4, 6}, 0.1}, {{4, 2}, 0.1}}, true},
      {"rising on one side only, mode 9", 9, {{{4, 4}, h}, {{6, 4}, 0.1}}, false},
  };
  for (const Case& k : cases) {
    auto bed = [&k](int i, int j) {
      for (const auto& [p, z] : k.raised)
        if (p == Point{i, j}) return z;
      return 0.0;
    };
    BedChannel t(7, 7, bed, 1.0);
    t.m.ctl.BedAdjustMode = k.mode;
    t.m.ctl.BedAdjustValue = 0.5;
    ASSERT_EQ(bedAdjust(t.m), 0);
    const double d = k.cut ? 0.5 * h : 0.0;  // the neighbours of the spike lie at 0
    for (int i = 1; i <= t.ni; ++i)
      for (int j = 1; j <= t.nj; ++j) {
        const bool neighbour = std::abs(i - 4) + std::abs(j - 4) == 1;
        const double expected = bed(i, j) + (Point{i, j} == Point{4, 4} ? -d : neighbour ? d / 4 : 0.0);
        EXPECT_NEAR(t.bed(i, j), expected, 1e-15) << k.name << " at " << i << "," << j;
        EXPECT_NEAR(t.m.BedIJ(1, i, j), expected - bed(i, j), 1e-15) << k.name;
      }
  }
}

// Modes 11 and 12 smooth forward and then backward; mode 12 only where the
// diagnostic value of all four columns around a point exceeds v, on the
// backward pass by its sign.
TEST(BedAdjust, SmoothingModesKeepTheSumOfLevels) {
  struct Case {
    int mode;
    double mark;                 // Bdebug of the four columns around (4, 4)
    double spike, neighbours;    // after both passes, v = 0.5 (worked by hand)
  };
  const Case cases[] = {
      // forward at (4,4): d = 0.1 -> 0.1 and 0.025; backward: d = (0.1 - 0.025) 0.5 -> 0.0625, 0.034375
      {12, 1.0, 0.0625, 0.034375},
      {12, -1.0, 0.1, 0.025},  // forward only
      {12, 0.3, 0.2, 0.0},     // below v: untouched
  };
  for (const Case& k : cases) {
    BedChannel t(7, 7, [](int i, int j) { return i == 4 && j == 4 ? 0.2 : 0.0; }, 1.0);
    t.m.ctl.BedAdjustMode = k.mode;
    t.m.ctl.BedAdjustValue = 0.5;
    for (auto [i, j] : {Point{4, 4}, {5, 4}, {4, 5}, {5, 5}}) t.m.Bdebug[t.column(i, j)] = k.mark;
    ASSERT_EQ(bedAdjust(t.m), 0);
    EXPECT_NEAR(t.bed(4, 4), k.spike, 1e-15) << k.mark;
    for (auto [i, j] : {Point{3, 4}, {5, 4}, {4, 3}, {4, 5}}) EXPECT_NEAR(t.bed(i, j), k.neighbours, 1e-15) << k.mark;
  }
  // Mode 11 everywhere on a rough bed: the sum of the levels stays, the
  // roughness goes down.
  BedChannel t(7, 6, [](int i, int j) { return 0.1 * ((i * 5 + j * 3) % 4); }, 2.0);
  t.m.ctl.BedAdjustMode = 11;
  t.m.ctl.BedAdjustValue = 0.5;
  auto sums = [&t] {
    double s = 0.0, r = 0.0;
    for (int i = 2; i < t.ni; ++i)
      for (int j = 2; j < t.nj; ++j) {
        const double around = t.bed(i + 1, j) + t.bed(i - 1, j) + t.bed(i, j + 1) + t.bed(i, j - 1);
        r += std::pow(t.bed(i, j) - 0.25 * around, 2);
      }
    for (int i = 1; i <= t.ni; ++i)
      for (int j = 1; j <= t.nj; ++j) s += t.bed(i, j);
    return std::pair{s, r};
  };
  const auto [s0, r0] = sums();
  ASSERT_EQ(bedAdjust(t.m), 0);
  const auto [s1, r1] = sums();
  EXPECT_NEAR(s1, s0, 1e-12);
  EXPECT_LT(r1, 0.5 * r0);
}

// ---- the block borders ----

// Marks the discharge-group flow of column (i, j): > 0 inflow, < 0 outflow.
void setFlow(BedChannel& t, int i, int j, double q) { t.m.BgroupFlow[t.column(i, j)] = q; }

// Mode 1 at an outflow on the east border of a flat channel whose east edge
// was raised 0.2 m after the grid was made: the corners on the open side
// are lowered to the column depth again and the corners across the column
// take what they gave, so the bed keeps its volume (level change x the
// plan area around each point); the block corners (two sides open) and
// interior outflow columns are left, and nothing is booked as lost.
TEST(BlockEdgeBedChange, AnOutflowBorderIsDeepenedToTheColumnDepthKeepingTheBed) {
  BedChannel t(5, 5, flat, 1.0);
  t.m.ctl.F222Option = 1;
  for (int j = 2; j <= 5; ++j) setFlow(t, 5, j, -1.0);
  setFlow(t, 3, 3, -1.0);  // not on the border
  for (int j = 1; j <= 5; ++j) t.m.Zgrid(5, j, 1) = 0.2;
  t.m.Zgrid(3, 3, 1) = 0.2;
  const std::vector<double> before = bedLevels(t);
  const double record = t.m.BedIJ(1, 5, 3);
  ASSERT_EQ(blockEdgeBedChange(t.m), 0);
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(t.bed(5, j), j == 1 || j == 5 ? 0.2 : 0.0, 1e-12) << j;
  EXPECT_EQ(t.bed(3, 3), 0.2);
  EXPECT_EQ(t.m.BedIJ(1, 5, 3), record);
  // Corners (5,2) .. (5,4) gave 0.2 m over two columns of 1 m2 each; the
  // column (5,3) gave those of (5,2) and (5,3) to (4,2) and (4,3), the
  // column (5,4) that of (5,4) to (4,3) and (4,4), over four columns each.
  EXPECT_NEAR(t.bed(4, 2), 0.2 * 4 / 8, 1e-12);
  EXPECT_NEAR(t.bed(4, 3), 0.2 * 4 / 8 + 0.2 * 2 / 8, 1e-12);
  EXPECT_NEAR(t.bed(4, 4), 0.2 * 2 / 8, 1e-12);
  double volume = 0.0;
  for (int i = 1, n = 0; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j, ++n) volume += (t.bed(i, j) - before[n]) * tributaryArea(t, i, j);
  EXPECT_NEAR(volume, 0.0, 1e-12);
  EXPECT_EQ(t.m.sed.BedOutflowMoveDefect, 0.0);
}

// Modes 2 and 3 put corners back on the initial bed (BedIJ row 0): mode 2
// those of the open sides of an inflow or outflow column (a block corner
// has two), and the column's other corners take what they gave, each by
// the same height, so the bed keeps its volume; mode 3 all four of an
// outflow column. Columns without flow and inflow columns in mode 3 are
// left, and no point outside the column moves.
TEST(BlockEdgeBedChange, OpenSidesGoBackToTheInitialBed) {
  struct Case {
    const char* name;
    int mode;
    Point column;
    double flow;
    std::set<Point> reset;
  };
  const Case cases[] = {
      {"mode 2, inflow at the south-west corner", 2, {2, 2}, 1.0, {{1, 2}, {1, 1}, {2, 1}}},
      {"mode 2, outflow on the east border", 2, {5, 3}, -1.0, {{5, 2}, {5, 3}}},
      {"mode 2, no flow", 2, {5, 3}, 1e-11, {}},
      {"mode 2, interior", 2, {3, 3}, 1.0, {}},
      {"mode 3, outflow", 3, {5, 3}, -1.0, {{4, 2}, {5, 2}, {4, 3}, {5, 3}}},
      {"mode 3, inflow", 3, {2, 3}, 1.0, {}},
      {"mode 4 does nothing", 4, {5, 3}, -1.0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BedChannel t(5, 5, flat, 1.0);
    t.m.ctl.F222Option = k.mode;
    const auto [ci, cj] = k.column;
    setFlow(t, ci, cj, k.flow);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) t.m.Zgrid(i, j, 1) = 0.3;
    ASSERT_EQ(blockEdgeBedChange(t.m), 0);
    const std::set<Point> column = {{ci, cj}, {ci, cj - 1}, {ci - 1, cj - 1}, {ci - 1, cj}};
    const bool keeps = k.mode == 2 && !k.reset.empty();
    double volume = 0.0, across = std::nan("");
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) {
        volume += (t.bed(i, j) - 0.3) * tributaryArea(t, i, j);
        if (k.reset.count({i, j})) {
          EXPECT_EQ(t.bed(i, j), 0.0) << i << "," << j;
        } else if (!keeps || !column.count({i, j})) {
          EXPECT_EQ(t.bed(i, j), 0.3) << i << "," << j;
        } else if (std::isnan(across)) {
          across = t.bed(i, j);
        } else {
          EXPECT_NEAR(t.bed(i, j), across, 1e-15) << i << "," << j;
        }
      }
    if (keeps) {
      EXPECT_NEAR(volume, 0.0, 1e-12);
      EXPECT_GT(across, 0.3);
    }
  }
}

}  // namespace
}  // namespace nivra
