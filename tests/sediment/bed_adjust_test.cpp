// Bed adjustments (F 144) and the bed on the block borders (F 222), on
// channels made by the grid generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sediment/bed_channel.h"
#include "sediment/bed/bed_stack_moves.h"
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

// The bed-change record of every grid point, in the order of bedLevels.
std::vector<double> records(const BedChannel& t) {
  std::vector<double> r;
  for (int i = 1; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j) r.push_back(t.m.BedIJ(1, i, j));
  return r;
}

// The record of every grid point moved by as much as its level since
// `levels` and `recorded` were taken.
void expectRecordFollowsLevels(const BedChannel& t, const std::vector<double>& levels,
                               const std::vector<double>& recorded) {
  for (int i = 1, n = 0; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j, ++n)
      EXPECT_NEAR(t.m.BedIJ(1, i, j) - recorded[n], t.bed(i, j) - levels[n], 1e-15) << i << " " << j;
}

// Plan area of the wet columns around grid point (i, j), from the geometry.
double tributaryArea(const BedChannel& t, int i, int j) {
  double a = 0.0;
  for (auto [ci, cj] : {Point{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
    if (ci >= 2 && ci <= t.ni && cj >= 2 && cj <= t.nj) a += t.m.Careaz[t.cell(ci, cj)];
  return a;
}

// Flowing water carrying sediment over bed forms in every cell of the
// grid's blocks.
void flowOverBedForms(Model& m) {
  for (int k = 1; k <= m.grid.NoBlocks; ++k)
    for (int c = m.grid.blocks[k].cellstart; c <= m.grid.blocks[k].cellend; ++c) {
      m.Cxvel[c] = 1.0, m.Cyvel[c] = 0.2, m.Cconc(0, c) = 0.01;
      if (m.Cbedcell[c] > 0) m.Bformheight[m.Cbedcell[c]] = 0.1;
    }
}
void flowOverBedForms(BedChannel& t) { flowOverBedForms(t.m); }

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

// Two grain sizes in the layer tables.
void twoSizes(ControlVars& c) {
  c.NoSizes = 2;
  c.F26Value = 0.6;
}

// The stack of column b, of the column (i, j) of the plan: layer 1 of `top`
// m over layer 0 of 1 m, two sizes graded differently from column to
// column, packed at F 26.
void giveStack(Model& m, int b, int i, int j, double top) {
  const double f = 0.2 + 0.2 * ((i * 3 + j) % 4);
  m.Bnolayers[b] = 1;
  m.BSedDistrib(1, 0, b) = top, m.BSedDistrib(1, 1, b) = f, m.BSedDistrib(1, 2, b) = 1.0 - f;
  m.BSedDistrib(0, 0, b) = 1.0, m.BSedDistrib(0, 1, b) = 1.0 - f, m.BSedDistrib(0, 2, b) = f;
}

// A stack in every column.
void giveStacks(BedChannel& t, double top = 0.1) {
  ASSERT_GE(t.m.BSedDistrib.extent(0), 2u);
  ASSERT_GE(t.m.BSedDistrib.extent(1), 3u);
  for (int i = 2; i <= t.ni; ++i)
    for (int j = 2; j <= t.nj; ++j) giveStack(t.m, t.column(i, j), i, j, top);
}

// Bulk thickness of the stack of column b.
double stackThickness(const BedChannel& t, int b) {
  double d = 0.0;
  for (int l = 0; l <= t.m.Bnolayers[b]; ++l) d += t.m.BSedDistrib(l, 0, b);
  return d;
}

// Solid volume of size s in every stack (m3).
double sizeSolids(const BedChannel& t, int s) {
  double v = 0.0;
  for (int i = 2; i <= t.ni; ++i)
    for (int j = 2; j <= t.nj; ++j) {
      const int b = t.column(i, j);
      for (int l = 0; l <= t.m.Bnolayers[b]; ++l)
        v += t.m.Barea[b] * t.m.BSedDistrib(l, 0, b) * t.m.ctl.F26Value * t.m.BSedDistrib(l, s, b);
    }
  return v;
}

// What the grid and the stacks hold before an adjustment.
struct BedRecord {
  std::vector<double> levels, stacks, moves;
  double size1 = 0.0, size2 = 0.0;
};
BedRecord record(const BedChannel& t) {
  BedRecord r{bedLevels(t), {}, {}, sizeSolids(t, 1), sizeSolids(t, 2)};
  for (int b = 0; b <= t.m.grid.NoColumns; ++b) {
    r.stacks.push_back(b > 0 ? stackThickness(t, b) : 0.0);
    r.moves.push_back(t.m.Bedmove[b]);
  }
  return r;
}

// The bed the grid's levels moved over column (i, j): the mean of its
// four corners' change.
double columnChange(const BedChannel& t, const BedRecord& before, int i, int j) {
  const auto at = [&](int p, int q) { return t.bed(p, q) - before.levels[(p - 1) * t.nj + (q - 1)]; };
  return 0.25 * (at(i, j) + at(i - 1, j) + at(i, j - 1) + at(i - 1, j - 1));
}

// Volume the grid's levels moved in all (level change x the area each
// point stands for) and the volume moved either way.
std::pair<double, double> gridVolume(const BedChannel& t, const BedRecord& before) {
  double volume = 0.0, moved = 0.0;
  for (int i = 1, n = 0; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j, ++n) {
      const double v = 0.25 * (t.bed(i, j) - before.levels[n]) * tributaryArea(t, i, j);
      volume += v;
      moved += std::fabs(v);
    }
  return {volume, moved};
}

// Every mode moves bed and never makes or loses it, on a rough bed under
// water flowing over bed forms with two sizes in the stacks: each size's
// solids stay, and each column's stack changes by what its corners moved
// (mode 5, which moves the columns before the bed change, by the change of
// its movement). A mode added later is weighed as well.
TEST(BedAdjust, EveryModeMovesTheBedItsStacksHold) {
  const std::set<int> acting = {1, 3, 5, 6, 10, 11, 12};
  for (int mode = 0; mode <= 13; ++mode) {
    SCOPED_TRACE("F 144 " + std::to_string(mode));
    BedChannel t(7, 6, [](int i, int j) { return 0.1 * ((i * 5 + j * 3) % 4) + (i == 4 && j == 4 ? 0.3 : 0.0); },
                 2.0, twoSizes);
    ControlVars& c = t.m.ctl;
    c.BedAdjustMode = mode;
    c.BedAdjustValue = 0.5;
    c.TimeStep = 50.0;
    c.SedDiameter[1] = 0.001, c.SedDiameter[2] = 0.0005;
    flowOverBedForms(t);
    giveStacks(t);
    for (int i = 2; i <= t.ni; ++i)
      for (int j = 2; j <= t.nj; ++j) {
        const int b = t.column(i, j);
        for (int cell : cellsUp(t.m.mesh, t.cell(i, j))) t.m.Cconc(1, cell) = t.m.Cconc(2, cell) = 0.005;
        t.m.Ckinen[t.cell(i, j)] = 0.01;
        t.m.Bdebug[b] = 1.0;
        t.m.Bedmove[b] = 0.001 * ((i + 2 * j) % 3 + 1);
      }
    const BedRecord before = record(t);
    ASSERT_EQ(bedAdjust(t.m), 0);
    EXPECT_NEAR(sizeSolids(t, 1), before.size1, 1e-12 * before.size1);
    EXPECT_NEAR(sizeSolids(t, 2), before.size2, 1e-12 * before.size2);
    double moved = 0.0;
    for (int i = 2; i <= t.ni; ++i)
      for (int j = 2; j <= t.nj; ++j) {
        const int b = t.column(i, j);
        const double stack = stackThickness(t, b) - before.stacks[b];
        const double expected = mode == 5 ? t.m.Bedmove[b] - before.moves[b] : columnChange(t, before, i, j);
        EXPECT_NEAR(stack, expected, 1e-12) << "column " << i << "," << j;
        moved += std::fabs(stack);
      }
    EXPECT_NEAR(gridVolume(t, before).first, 0.0, 1e-12);
    if (acting.count(mode)) {
      EXPECT_GT(moved, 1e-6) << "the mode moved nothing";
    }
  }
}

// Modes 1 and 3 move P and Q in proportion to the other point's tributary
// area, so the volume (level change x tributary area) stays, on the
// channel's edges too, where the areas differ; the bed-change record takes
// the moves.
TEST(BedAdjust, ExchangeAcrossEdgesKeepsTheVolume) {
  for (int mode : {1, 3}) {
    BedChannel t(6, 5, [](int i, int j) { return 0.3 * std::sin(1.3 * i) * std::cos(0.9 * j); }, 2.0, twoSizes);
    t.m.ctl.BedAdjustMode = mode;
    t.m.ctl.BedAdjustValue = 0.8;
    t.m.ctl.TimeStep = 5.0;
    flowOverBedForms(t);
    giveStacks(t);
    const BedRecord before = record(t);
    const std::vector<double> recorded = records(t);
    ASSERT_EQ(bedAdjust(t.m), 0);
    const auto [volume, moved] = gridVolume(t, before);
    ASSERT_GT(moved, 1e-6) << mode;
    EXPECT_LT(std::fabs(volume), 1e-12 * moved);
    // The bed-change record moves with every level the exchange moves.
    expectRecordFollowsLevels(t, before.levels, recorded);
  }
}

// Without bed forms the time scale is its floor of 20 time steps: the edge
// between the two columns evens out (zP - zQ) v / 20, half at each end.
TEST(BedAdjust, ModeOneTakesTwentyStepsAsShortestTimeScale) {
  BedChannel t(3, 2, [](int, int j) { return j == 2 ? 0.4 : 0.0; }, 2.0, twoSizes);
  t.m.ctl.BedAdjustMode = 1;
  t.m.ctl.BedAdjustValue = 0.5;
  t.m.ctl.TimeStep = 2.0;
  giveStacks(t);
  const std::vector<double> before = bedLevels(t);
  ASSERT_EQ(bedAdjust(t.m), 0);
  const double delta = 0.4 * 0.5 / 20.0;  // = 0.01
  for (int i = 1, n = 0; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j, ++n) {
      const double expected = i != 2 ? before[n] : j == 2 ? 0.4 - delta / 2 : j == 1 ? delta / 2 : before[n];
      EXPECT_NEAR(t.bed(i, j), expected, 1e-15) << i << "," << j;
    }
}

// A bed with nothing left to give above its non-erodible level moves
// nothing, whatever the mode asks.
TEST(BedAdjust, AnEmptyBedGivesNothing) {
  for (int mode : {1, 6, 10, 11}) {
    BedChannel t(7, 7, [](int i, int j) { return i == 4 && j == 4 ? 0.2 : 0.01 * i; }, 1.0, twoSizes);
    t.m.ctl.BedAdjustMode = mode;
    t.m.ctl.BedAdjustValue = 0.5;
    t.m.ctl.TimeStep = 5.0;
    flowOverBedForms(t);
    giveStacks(t, 0.0);
    for (int b = 1; b <= t.m.grid.NoColumns; ++b) t.m.BSedDistrib(0, 0, b) = 0.0;
    const std::vector<double> before = bedLevels(t);
    ASSERT_EQ(bedAdjust(t.m), 0);
    EXPECT_EQ(bedLevels(t), before) << mode;
  }
}

// A point gives its neighbour no more than the bed over its non-erodible
// level, as a slide or the bed change takes no more: on the rock it gives
// nothing, and its neighbour rises by the volume it gave.
TEST(BedAdjust, APointGivesNoMoreThanTheBedOverItsNonErodibleLevel) {
  for (const double room : {0.0, 0.01, 1.0}) {
    SCOPED_TRACE(room);
    BedChannel t(4, 4, flat, 1.0, twoSizes);
    giveStacks(t);
    for (int i = 1; i <= t.ni; ++i)
      for (int j = 1; j <= t.nj; ++j) t.m.BedIJ(3, i, j) = -1.0;
    t.m.BedIJ(3, 3, 3) = -room;
    const double wanted = 0.1, given = std::min(wanted, room);
    const double Afrom = tributaryArea(t, 3, 3), Ato = tributaryArea(t, 3, 2);
    pointMove(t.m, t.block(), {3, 3}, {3, 2}, wanted);
    EXPECT_NEAR(t.bed(3, 3), -given, 1e-12);
    EXPECT_NEAR(t.bed(3, 2), given * Afrom / Ato, 1e-12);
  }
}

// Mode 5 evens out the movements of neighbouring moving columns, v/8 of
// each difference in a forward and a backward pass, in place, each edge
// once a pass: what one column gains its neighbour gives, from its stack.
// A column moving 1e-12 or less takes no part, and a missing neighbour
// none either. No bed goes up to a higher column: the deposit of a trench
// stays in it, and the bed beside it may still slide in.
double trenchUnderB(int i, int) { return i == 3 ? -1.0 : 0.0; }  // columns (3, j) and (4, j) lie lower

TEST(BedAdjust, SmoothingTheBedMovementMovesBedBetweenMovingColumns) {
  struct Case {
    double (*bed)(int, int);
    double a, b, c;     // the three columns along i
    double A, B, C;     // after the two passes (worked by hand, v = 1)
  };
  const Case cases[] = {
      // b is still: a and c are no neighbours of each other
      {flat, 1e-3, 1e-12, 2e-3, 1e-3, 1e-12, 2e-3},
      // forward: b gives (b - a)/8 to a; backward: a takes an eighth of
      // what is left of the difference (c is still)
      {flat, 1e-3, 2e-3, 0.0, 1.21875e-3, 1.78125e-3, 0.0},
      {flat, 0.0, -1e-12, 0.0, 0.0, -1e-12, 0.0},
      // b stands lower: it keeps its deposit, and takes a's as on the flat
      {trenchUnderB, 1e-3, 2e-3, 0.0, 1e-3, 2e-3, 0.0},
      {trenchUnderB, 2e-3, 1e-3, 0.0, 1.78125e-3, 1.21875e-3, 0.0},
  };
  for (const Case& k : cases) {
    BedChannel t(4, 2, k.bed, 1.0, twoSizes);
    t.m.ctl.BedAdjustMode = 5;
    t.m.ctl.BedAdjustValue = 1.0;
    giveStacks(t);
    t.m.Bedmove[0] = 1.0;  // whatever stands in slot 0 is no neighbour
    const int a = t.column(2, 2), b = t.column(3, 2), c = t.column(4, 2);
    t.m.Bedmove[a] = k.a, t.m.Bedmove[b] = k.b, t.m.Bedmove[c] = k.c;
    const BedRecord before = record(t);
    ASSERT_EQ(bedAdjust(t.m), 0);
    EXPECT_NEAR(t.m.Bedmove[a], k.A, 1e-18);
    EXPECT_NEAR(t.m.Bedmove[b], k.B, 1e-18);
    EXPECT_NEAR(t.m.Bedmove[c], k.C, 1e-18);
    for (int col : {a, b, c}) EXPECT_NEAR(stackThickness(t, col) - before.stacks[col], t.m.Bedmove[col] - before.moves[col], 1e-15);
  }
}

// Mode 6 on a bed of uniform slope down along x: every grid cell moves bed
// down its slope, so the upper edge is lowered by 1/sqrt(2) of the layer
// per cell (square cells), the bed moves downhill and keeps its volume.
// Still water moves none.
TEST(BedAdjust, SlopeTransportMovesTheBedDownhillOnlyUnderShear) {
  for (double k : {1.0, 0.0, -0.5}) {
    BedChannel t(6, 5, [](int i, int) { return 1.0 - 0.01 * i; }, 3.0, twoSizes);
    t.m.ctl.BedAdjustMode = 6;
    t.m.ctl.TimeStep = 1e6;  // enough to move the whole layer
    t.m.ctl.SedDiameter[1] = 0.001;
    const double layer = 0.05;
    giveStacks(t, layer);
    for (int i = 2; i <= t.ni; ++i)
      for (int j = 2; j <= t.nj; ++j) {
        const int c = t.cell(i, j);
        t.setVelocity(i, j, 1.0, 0.0);
        t.m.Ckinen[c] = k;
        t.m.Cconc(1, c) = 0.01;
      }
    const BedRecord before = record(t);
    ASSERT_EQ(bedAdjust(t.m), 0);
    double downhill = 0.0;
    for (int i = 1, n = 0; i <= t.ni; ++i)
      for (int j = 1; j <= t.nj; ++j, ++n) {
        const double change = t.bed(i, j) - before.levels[n];
        ASSERT_TRUE(std::isfinite(change));
        EXPECT_NEAR(t.m.BedIJ(1, i, j), change, 1e-15);
        downhill += change * tributaryArea(t, i, j) * i;
        const int cells = (j == 1 || j == t.nj) ? 1 : 2;  // along the edge line
        if (i == 1) {
          EXPECT_NEAR(change, k <= 0.0 ? 0.0 : -cells * layer / std::sqrt(2.0), 2e-3 * layer) << "k " << k << " point " << j;
        }
        if (k <= 0.0) {
          EXPECT_EQ(change, 0.0) << "k " << k << " point " << i << "," << j;
        }
      }
    EXPECT_NEAR(gridVolume(t, before).first, 0.0, 1e-12);
    if (k > 0.0) {
      EXPECT_GT(downhill, 0.01);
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
    BedChannel t(7, 7, bed, 1.0, twoSizes);
    t.m.ctl.BedAdjustMode = k.mode;
    t.m.ctl.BedAdjustValue = 0.5;
    giveStacks(t);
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
TEST(BedAdjust, SmoothingModesKeepTheVolume) {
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
    BedChannel t(7, 7, [](int i, int j) { return i == 4 && j == 4 ? 0.2 : 0.0; }, 1.0, twoSizes);
    t.m.ctl.BedAdjustMode = k.mode;
    t.m.ctl.BedAdjustValue = 0.5;
    giveStacks(t);
    for (auto [i, j] : {Point{4, 4}, {5, 4}, {4, 5}, {5, 5}}) t.m.Bdebug[t.column(i, j)] = k.mark;
    ASSERT_EQ(bedAdjust(t.m), 0);
    EXPECT_NEAR(t.bed(4, 4), k.spike, 1e-15) << k.mark;
    for (auto [i, j] : {Point{3, 4}, {5, 4}, {4, 3}, {4, 5}}) EXPECT_NEAR(t.bed(i, j), k.neighbours, 1e-15) << k.mark;
  }
  // Mode 11 everywhere on a rough bed: the volume stays (on the edges of
  // the channel too, where the points stand for less area), the roughness
  // goes down.
  BedChannel t(7, 6, [](int i, int j) { return 0.1 * ((i * 5 + j * 3) % 4); }, 2.0, twoSizes);
  t.m.ctl.BedAdjustMode = 11;
  t.m.ctl.BedAdjustValue = 0.5;
  giveStacks(t);
  auto roughness = [&t] {
    double r = 0.0;
    for (int i = 2; i < t.ni; ++i)
      for (int j = 2; j < t.nj; ++j) {
        const double around = t.bed(i + 1, j) + t.bed(i - 1, j) + t.bed(i, j + 1) + t.bed(i, j - 1);
        r += std::pow(t.bed(i, j) - 0.25 * around, 2);
      }
    return r;
  };
  const BedRecord before = record(t);
  const double r0 = roughness();
  ASSERT_EQ(bedAdjust(t.m), 0);
  const auto [volume, moved] = gridVolume(t, before);
  EXPECT_GT(moved, 1e-3);
  EXPECT_NEAR(volume, 0.0, 1e-12);
  EXPECT_LT(roughness(), 0.5 * r0);
}

// ---- two blocks joined ----

// The channel of BedChannel cut along its grid line j = `cut` into two
// blocks joined there, as the grid editor joins them: block 1 holds the
// plan's lines j = 1..cut, block 2 the lines cut..nj one row further on in
// the arrays (its first line the copy of block 1's last), each column with
// the stack of its place in the plan.
struct JoinedChannel : test::Channel {
  int cut;
  JoinedChannel(int ni, int nj, int cut_, const test::PointLevels& bed, double surface)
      : Channel(ni, cut_, BedChannel::Levels, 1.0, 1.0, test::atGridPoint(bed, 1.0, 1.0), surface, -1.0,
                nj - cut_ + 1),
        cut(cut_) {
    twoSizes(m.ctl);
    EXPECT_GT(appendBlock(m, 2, ni, cut + 2, nj + 1, 0), 0);
    for (int i = 1; i <= ni; ++i)
      for (int j = cut; j <= nj; ++j) {
        m.Xgrid(i, j + 1) = i, m.Ygrid(i, j + 1) = j;
        m.Zgrid(i, j + 1, 1) = bed(i, j), m.Zgrid(i, j + 1, BedChannel::Levels) = surface;
      }
    for (int i = 1; i <= ni; ++i) EXPECT_GE(connectPoints(m, i, cut, i, cut + 1), 0);
    generate();
    rebuildColumnTables(m);
    refreshMeshView(m);
    for (int k : {1, 2}) m.grid.blocks[k].active = 1;
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj + 1; ++j) m.BedIJ(0, i, j) = m.Zgrid(i, j, 1);
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) giveStack(m, m.BcellIJ(i, row(j)), i, j, 0.1);
  }
  // The row of the arrays that holds the plan's line j (block 1's copy of
  // the join).
  int row(int j) const { return j <= cut ? j : j + 1; }
  double bed(int i, int j) const { return m.Zgrid(i, row(j), 1); }
};

// Modes 1 and 3 on a channel in one block and on the same channel in two
// blocks joined along a grid line: every edge, those along the join too,
// is evened out once a pass, so the two grids end on the same levels, the
// join's copies alike. The bed varies along and across the channel, so
// that the edges on the join have levels to even out.
TEST(BedAdjust, TwoJoinedBlocksEvenTheBedAsOneBlock) {
  const test::PointLevels bed = [](int i, int j) { return 0.5 + 0.3 * std::sin(1.3 * i) * std::cos(0.9 * j); };
  constexpr int NI = 7, NJ = 7, Cut = 4;
  for (int mode : {1, 3}) {
    SCOPED_TRACE("F 144 " + std::to_string(mode));
    BedChannel one(NI, NJ, bed, 2.0, twoSizes);
    JoinedChannel two(NI, NJ, Cut, bed, 2.0);
    ASSERT_EQ(two.m.grid.NoBlocks, 2);
    giveStacks(one);
    for (Model* m : {&one.m, &two.m}) {
      m->ctl.BedAdjustMode = mode;
      m->ctl.BedAdjustValue = 0.8;
      m->ctl.TimeStep = 5.0;
      flowOverBedForms(*m);
    }
    ASSERT_EQ(bedAdjust(one.m), 0);
    ASSERT_EQ(bedAdjust(two.m), 0);
    double moved = 0.0;
    for (int i = 1; i <= NI; ++i)
      for (int j = 1; j <= NJ; ++j) {
        moved = std::max(moved, std::fabs(one.bed(i, j) - bed(i, j)));
        EXPECT_NEAR(two.bed(i, j), one.bed(i, j), 1e-12) << "point " << i << "," << j;
      }
    for (int i = 1; i <= NI; ++i) EXPECT_EQ(two.m.Zgrid(i, Cut + 1, 1), two.bed(i, Cut)) << "the copies of " << i;
    EXPECT_GT(moved, 1e-4);
  }
}

// ---- the block borders ----

// Marks the discharge-group flow of column (i, j): > 0 inflow, < 0 outflow.
void setFlow(BedChannel& t, int i, int j, double q) { t.m.BgroupFlow[t.column(i, j)] = q; }

// Mode 1 at an outflow on the east border of a flat channel whose east edge
// was raised 0.2 m after the grid was made: the corners on the open side
// are lowered to the column depth again and the corners across the column
// take what they gave, so the bed keeps its volume (level change x the
// plan area around each point); the block corners (two sides open) and
// interior outflow columns are left, nothing is booked as lost, and the
// bed-change record of every point moves with its level.
TEST(BlockEdgeBedChange, AnOutflowBorderIsDeepenedToTheColumnDepthKeepingTheBed) {
  BedChannel t(5, 5, flat, 1.0);
  t.m.ctl.F222Option = 1;
  for (int j = 2; j <= 5; ++j) setFlow(t, 5, j, -1.0);
  setFlow(t, 3, 3, -1.0);  // not on the border
  for (int j = 1; j <= 5; ++j) t.m.Zgrid(5, j, 1) = 0.2;
  t.m.Zgrid(3, 3, 1) = 0.2;
  const std::vector<double> before = bedLevels(t), recorded = records(t);
  ASSERT_EQ(blockEdgeBedChange(t.m), 0);
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(t.bed(5, j), j == 1 || j == 5 ? 0.2 : 0.0, 1e-12) << j;
  EXPECT_EQ(t.bed(3, 3), 0.2);
  expectRecordFollowsLevels(t, before, recorded);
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
// left, no point outside the column moves, and the bed-change record of
// every point moves with its level.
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
    const std::vector<double> before = bedLevels(t), recorded = records(t);
    ASSERT_EQ(blockEdgeBedChange(t.m), 0);
    expectRecordFollowsLevels(t, before, recorded);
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
