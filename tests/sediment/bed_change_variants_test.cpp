// The bed-change drivers of F 255 = 1, 3 and 4: where the column moves go
// among the grid points, in which order, within which limits, and how
// each driver ends (the closing sequence is recorded here, not run).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bed_plan.h"
#include "sediment/bedchange/bed_change_variants.h"

namespace nivra::test {
namespace {

// Records the closing sequence a driver asks for.
struct ClosingRecorder {
  std::vector<BedChangeEnd> calls;
  BedChangeClosing closing() {
    return [this](Model&, const BedChangeEnd& how) {
      calls.push_back(how);
      return 0;
    };
  }
};

// ---- timed driver (F 255 = 1) ----

TEST(BedchangeTimed, EveryMoveIsPlacedWhereNoLimitBinds) {
  // Random deposits and erosion on a grid of unequal cells with room
  // everywhere: each column's move is spread over its corners in inverse
  // proportion to their tributary areas, so the sum of the point moves,
  // each over a quarter of its tributary area, is the moved volume.
  BedPlan g(5, 4, 1.0, 2.0);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-0.3, 0.3);
  double volume = 0.0;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int b = g.column(i, j);
      g.m.m_armap(i, j) = g.m.Barea[b] = 1.0 + 0.2 * ((i + 2 * j) % 3);
      g.m.Bedmove[b] = u(rng);
      volume += g.m.Bedmove[b] * g.m.Barea[b];
    }
  ClosingRecorder rec;
  EXPECT_EQ(bedchangeTimedWith(g.m, rec.closing()), 0);
  double moved = 0.0;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 4; ++j) {
      moved += 0.25 * g.tributary(i, j) * g.z(i, j);
      EXPECT_EQ(g.m.BedIJ(1, i, j), g.z(i, j));
    }
  EXPECT_NEAR(moved, volume, 1e-12 * std::fabs(volume) + 1e-15);
  EXPECT_NEAR(g.m.sed.BedMoveDefAbs, 0.0, 1e-9);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_FALSE(rec.calls[0].defaultDriver);
  EXPECT_TRUE(rec.calls[0].stamps);
  EXPECT_TRUE(rec.calls[0].recordNested);
}

TEST(BedchangeTimed, DepositsComeBeforeErosion) {
  // Two columns on a bed at its non-erodible level: column 1 (visited
  // first) erodes 0.1, column 2 deposits 0.4. The deposit lifts the shared
  // corners first (by 0.2: their weight is twice that of column 2's own),
  // so the erosion finds 0.2 m there and takes all of it from them.
  BedPlan g(2, 1, 1.0, 1.0);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 1; ++j) g.m.BedIJ(3, i, j) = 0.0;
  g.m.Bedmove[1] = -0.1, g.m.Bedmove[2] = 0.4;
  ClosingRecorder rec;
  bedchangeTimedWith(g.m, rec.closing());
  EXPECT_NEAR(g.z(2, 0), 0.4, 1e-15);
  EXPECT_NEAR(g.z(2, 1), 0.4, 1e-15);
  EXPECT_NEAR(g.z(1, 0), 0.1, 1e-9);
  EXPECT_NEAR(g.z(1, 1), 0.1, 1e-9);
  EXPECT_EQ(g.z(0, 0), 0.0);
  EXPECT_EQ(g.z(0, 1), 0.0);
  EXPECT_NEAR(g.m.sed.BedMoveDefAbs, 0.0, 1e-6);
}

TEST(BedchangeTimed, StrongErosionGoesFirstAndExactlyNineTenthsIsNotStrong) {
  // Three columns with 1 m of layers and 0.01 m of room at every point,
  // each leaving a remainder that the warning block of letter S reports in
  // the order the columns were moved: column 3 (0.95 of its layers) in the
  // second pass, then columns 1 (exactly 0.9) and 2 (0.5) in the third.
  BedPlan g(3, 1, 1.0, 1.0, [](Model& m) { m.ctl.RunLetter = 'S'; });
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 1; ++j) g.m.BedIJ(3, i, j) = -0.01;
  g.m.Bedmove[1] = -0.9, g.m.Bedmove[2] = -0.5, g.m.Bedmove[3] = -0.95;
  ClosingRecorder rec;
  bedchangeTimedWith(g.m, rec.closing());
  const std::string log = g.log();
  const size_t first = log.find("Warning in bed change, i,j,ii,l,rest,dz,area = 3 1 3 ");
  const size_t second = log.find("Warning in bed change, i,j,ii,l,rest,dz,area = 1 1 3 ");
  const size_t third = log.find("Warning in bed change, i,j,ii,l,rest,dz,area = 2 1 5 ");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  ASSERT_NE(third, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(log.find("Corner 4, move, factor, minmove = "), std::string::npos);
  // Every point went down to its non-erodible level; the rest is defect.
  for (int i = 0; i <= 3; ++i) EXPECT_NEAR(g.z(i, 0), -0.01, 1e-9);
  const double placed = 3.0 * 0.01;  // each column's corners, by their weights
  const double kg = 1000.0 * 2.65 * 0.5;
  EXPECT_NEAR(g.m.sed.BedMoveDefAbs, kg * (0.9 + 0.5 + 0.95 - placed), 1e-6);
  EXPECT_NEAR(g.m.sed.BedMoveMass, -g.m.sed.BedMoveDefAbs, 1e-6);
}

TEST(BedchangeTimed, FroudeCheckRaisesShallowCorners) {
  // u = 1 m/s and F 132 = 1 ask for h_F = 1 / 9.81 m of water.
  const double hF = 1.0 / 9.81;
  struct Case {
    const char* name;
    double depth;
    int surfaceInterval;
    double level;  // the corners' water level afterwards
  };
  for (const Case& k : {Case{"shallow", 0.05, 10, hF}, Case{"deep, surface held", 0.5, 20000, 0.3 + 0.97 * 0.2},
                        Case{"deep, surface updated", 0.5, 10, 0.5}}) {
    SCOPED_TRACE(k.name);
    BedPlan g(1, 1, 1.0, 1.0, [&k](Model& m) {
      m.ctl.F132Value = 1.0;
      m.ctl.SurfaceUpdateInterval = k.surfaceInterval;
    });
    const int K = g.m.ctl.MaxK;
    for (int i = 0; i <= 1; ++i)
      for (int j = 0; j <= 1; ++j) g.m.Zgrid(i, j, K) = k.depth, g.m.Zgrid(i, j, K + 1) = 0.3;
    g.m.Cxvel[1] = 1.0;
    g.m.Bedmove[1] = 1e-6;
    ClosingRecorder rec;
    bedchangeTimedWith(g.m, rec.closing());
    for (int i = 0; i <= 1; ++i)
      for (int j = 0; j <= 1; ++j) EXPECT_NEAR(g.m.Zgrid(i, j, K), k.level, 1e-12);
  }
}

TEST(BedchangeTimed, AColumnWithoutPlanAreaIsSkipped) {
  BedPlan g(1, 1, 1.0, 1.0);
  g.m.m_armap(1, 1) = 0.0;
  g.m.Bedmove[1] = 0.2;
  ClosingRecorder rec;
  EXPECT_EQ(bedchangeTimedWith(g.m, rec.closing()), 0);
  EXPECT_EQ(g.z(1, 1), 0.0);
  EXPECT_EQ(g.m.sed.BedMoveDefAbs, 0.0);
  EXPECT_EQ(rec.calls.size(), 1u);
}

// The weightings of the timed driver's column step differ from those of
// the default bed change: F 205 value 1 alone picks the additive constant
// (1.5, 2, 5, 10 for modes 1..4, value 2 unread) and weights deposition and
// erosion alike; mode 5 gives the corners downstream of the centre the
// larger weights; F 396 and modes 9 and 11 do not exist. Column (2, 2) of
// 1 m x 1 m in a 3 x 3 grid, corners NE (2, 2), SE (2, 1), SW (1, 1),
// NW (1, 2) at the bed levels 0.3, 0.2, 0, 0.1. Where the weights 4A are
// scaled by factors f_k and brought back to their sum, corner k takes
// d sum(f) / (16 f_k).
TEST(BedchangeTimed, TheColumnStepWeightsByItsOwnModes) {
  const double z[4] = {0.3, 0.2, 0.0, 0.1};
  const int corners[4][2] = {{2, 2}, {2, 1}, {1, 1}, {1, 2}};
  // Weights 4A f_k shape the shares only: the corners (each standing for
  // 4A) take the column's volume, corner k |d| (1 / f_k) / sum(1 / f).
  const auto weighted = [](double d, std::array<double, 4> f) {
    const double sum = 1 / f[0] + 1 / f[1] + 1 / f[2] + 1 / f[3];
    std::array<double, 4> mv;
    for (int k = 0; k < 4; ++k) mv[k] = d / f[k] / sum;
    return mv;
  };
  // Level factors with constant c: erosion by height below the top corner,
  // deposition by height above the lowest.
  const auto level = [&z](double d, double c) {
    std::array<double, 4> f;
    for (int k = 0; k < 4; ++k) f[k] = (d < 0.0 ? 0.3 - z[k] : z[k]) / 0.3 + c;
    return f;
  };
  const double q = 1.0 / std::sqrt(2.0);  // cosine of each corner to the x axis
  const std::array<double, 4> even = {0.0025, 0.0025, 0.0025, 0.0025};
  struct Case {
    const char* name;
    double d;
    std::function<void(Model&)> setup;
    std::array<double, 4> moves;  // NE, SE, SW, NW
  } cases[] = {
      {"mode 1 deposition, value 2 unread", 0.01, [](Model& m) { m.ctl.F205Value1 = 1, m.ctl.F205Value2 = 7.0; },
       weighted(0.01, level(0.01, 1.5))},
      {"mode 2 weights deposition too", 0.01, [](Model& m) { m.ctl.F205Value1 = 2; },
       weighted(0.01, level(0.01, 2.0))},
      {"mode 3 without column signs", -0.01, [](Model& m) { m.ctl.F205Value1 = 3; },
       weighted(-0.01, level(-0.01, 5.0))},
      {"mode 4 weights erosion too", -0.01, [](Model& m) { m.ctl.F205Value1 = 4; },
       weighted(-0.01, level(-0.01, 10.0))},
      {"mode 5, flow along +x", 0.01, [](Model& m) { m.ctl.F205Value1 = 5, m.Cxvel[5] = 0.5; },
       weighted(0.01, {1 + q, 1 + q, 1, 1})},
      {"mode 6 deposition", 0.01, [](Model& m) { m.ctl.F205Value1 = 6, m.Cxvel[5] = 0.5; }, even},
      {"mode 9 does not exist", 0.01, [](Model& m) { m.ctl.F205Value1 = 9, m.Fvec_x[5] = 0.3; }, even},
      {"mode 11 does not exist", -0.01, [](Model& m) { m.ctl.F205Value1 = 11; }, {-0.0025, -0.0025, -0.0025, -0.0025}},
      // the east column of 3 m2: the east corners weigh 6 A, the west ones
      // 4 A, whatever F 396 says
      {"F 396 unread", 0.01,
       [](Model& m) { m.ctl.F396Option = 1, m.m_armap(3, 2) = m.Barea[6] = 3.0; },
       {0.01 / 6, 0.01 / 6, 0.0025, 0.0025}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BedPlan g(3, 3, 1.0, 1.0);
    const int b = g.column(2, 2);
    ASSERT_EQ(b, 5);
    for (int c = 0; c < 4; ++c) g.z(corners[c][0], corners[c][1]) = z[c];
    g.syncPoints();
    k.setup(g.m);
    double before[4];
    for (int c = 0; c < 4; ++c) before[c] = g.z(corners[c][0], corners[c][1]);
    g.m.Bedmove[b] = k.d;
    bedchangeCell(g.m, 2, 2, b, 1, 3, 1, 3);
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(g.z(corners[c][0], corners[c][1]) - before[c], k.moves[c], 1e-15) << "corner " << c + 1;
  }
}

// The rounds of the timed driver's column step end below 1e-10 of
// remainder for an odd reference cell and below 1e-9 for an even one. An
// erosion of 0.01 whose NE corner (weight A, so it takes the whole
// remainder each round) can give only 0.01 - 2e-9: the first round leaves
// R = 0.25 x 2e-9 = 5e-10, the end for an even cell; an odd cell goes on,
// each round leaving a quarter of the last, to 1.25e-10 and 3.125e-11.
TEST(BedchangeTimed, TheRoundsEndByTheParityOfTheReferenceCell) {
  struct Case {
    int ni;     // columns in the row; the last one moves
    double R;   // remainder booked as defect
  };
  for (const Case& k : {Case{1, 3.125e-11}, Case{2, 5e-10}}) {
    SCOPED_TRACE(k.ni);
    BedPlan g(k.ni, 1, 1.0, 1.0);
    const int b = g.column(k.ni, 1);
    ASSERT_EQ(b % 2, k.ni % 2);
    g.m.BedIJ(3, k.ni, 1) = -(0.01 - 2e-9);
    g.m.Bedmove[b] = -0.01;
    bedchangeCell(g.m, k.ni, 1, b, 1, k.ni, 1, 1);
    const double kg = 1000.0 * 2.65 * 0.5;  // per m3 of bed
    EXPECT_NEAR(g.m.sed.BedMoveDefAbs, kg * k.R, 1e-6 * kg * k.R);
    EXPECT_NEAR(g.m.sed.BedMoveMass, -kg * k.R, 1e-6 * kg * k.R);
  }
}

// ---- simple driver (F 255 = 3) ----

TEST(BedchangeSimple, PointsTakeTheMeanMoveAboveTheNonErodibleLevel) {
  struct Case {
    const char* name;
    double move, floor;  // every column's move, the non-erodible level
    double level;        // every point's level afterwards
  };
  for (const Case& k : {Case{"uniform erosion", -0.3, -100.0, -0.3}, Case{"deposit", 0.25, -100.0, 0.25},
                        Case{"erosion below the floor", -5.0, -1.0, -1.0}}) {
    SCOPED_TRACE(k.name);
    BedPlan g(3, 2, 1.0, 1.0);
    for (int b = 1; b <= 6; ++b) g.m.Bedmove[b] = k.move;
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) g.m.BedIJ(3, i, j) = k.floor;
    ClosingRecorder rec;
    bedchangeSimpleWith(g.m, rec.closing());
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) {
        EXPECT_NEAR(g.z(i, j), k.level, 1e-15);
        EXPECT_NEAR(g.m.BedIJ(1, i, j), k.level, 1e-15);
      }
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_FALSE(rec.calls[0].stamps);
  }
}

TEST(BedchangeSimple, APointAveragesTheColumnsAroundIt) {
  BedPlan g(2, 2, 1.0, 1.0);
  const double move[5] = {0.0, 0.1, 0.2, 0.3, 0.6};  // columns (1,1), (2,1), (1,2), (2,2)
  for (int b = 1; b <= 4; ++b) g.m.Bedmove[b] = move[b];
  g.removeColumn(2, 2);
  ClosingRecorder rec;
  bedchangeSimpleWith(g.m, rec.closing());
  EXPECT_NEAR(g.z(1, 1), (0.1 + 0.2 + 0.3) / 3.0, 1e-15);  // the removed column does not count
  EXPECT_NEAR(g.z(1, 0), (0.1 + 0.2) / 2.0, 1e-15);
  EXPECT_NEAR(g.z(0, 0), 0.1, 1e-15);
  EXPECT_EQ(g.z(2, 2), 0.0);  // no column around it
}

// A corner on its non-erodible level stops its share of the erosion, and
// the other corners of the columns around it take it as far as they stand
// above theirs: the points move the columns' volume. A point the slides
// left below its non-erodible level is not raised to it, and passes its
// share on as well.
TEST(BedchangeSimple, TheErosionARockCornerStopsGoesToTheOtherCorners) {
  BedPlan g(3, 3, 1.0, 1.0);
  for (int b = 1; b <= 9; ++b) g.m.Bedmove[b] = -0.1;
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 3; ++j) g.m.BedIJ(3, i, j) = -1.0;
  g.m.BedIJ(3, 1, 1) = 0.0;  // on the rock
  g.z(2, 2) = -1.2;          // below its rock level of -1
  ClosingRecorder rec;
  bedchangeSimpleWith(g.m, rec.closing());
  EXPECT_EQ(g.z(1, 1), 0.0);
  EXPECT_EQ(g.z(2, 2), -1.2) << "below its rock level: neither lifted nor eroded, its share goes on";
  double volume = 0.0;
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 3; ++j) volume += 0.25 * g.tributary(i, j) * (g.z(i, j) - (i == 2 && j == 2 ? -1.2 : 0.0));
  EXPECT_NEAR(volume, -0.1 * 9, 1e-12);
  EXPECT_LT(g.z(0, 0), -0.1) << "a corner of the column (1, 1) took more";
  EXPECT_NEAR(g.m.sed.BedMoveDefAbs, 0.0, 1e-9);
}

// ---- regrid driver (F 255 = 4) ----

// Three columns along i in `rows` rows, non-erodible level -1 and layer
// stacks of thickness 1 + 0.1 b; column moves 0.01 b.
struct RegridPlan : BedPlan {
  explicit RegridPlan(int rows) : BedPlan(3, rows, 1.0, 1.0) {
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= rows; ++j) m.BedIJ(3, i, j) = -1.0, z(i, j) = 0.5;
    for (int b = 1; b <= 3 * rows; ++b) {
      m.BSedDistrib(0, 0, b) = 0.5 + 0.1 * b;
      m.Bedmove[b] = 0.01 * b;
    }
  }
  double stackLevel(int i, int j) const { return -1.0 + 1.0 + 0.1 * column(i, j); }
};

// Every point, on the edge lines as inside, comes from the stacks of the
// columns around it, each weighing its plan area: the grid's bed then holds
// what the stacks hold (each point standing for a quarter of every column
// around it), also where the columns differ in area.
TEST(BedchangeRegrid, EveryPointComesFromTheStacksAroundItAndTheGridHoldsTheirVolume) {
  for (const int later : {0, 1}) {
    SCOPED_TRACE(later);
    RegridPlan g(2);
    g.m.Barea[g.column(2, 1)] = 3.0;  // one column three times the others
    ClosingRecorder rec;
    bedchangeRegridWith(g.m, later, rec.closing());
    const auto A = [&g](int i, int j) { return g.m.Barea[g.column(i, j)]; };
    EXPECT_NEAR(g.z(0, 1), 0.5 * (g.stackLevel(1, 1) + g.stackLevel(1, 2)), 1e-15);
    EXPECT_NEAR(g.z(1, 1),
                (g.stackLevel(1, 1) + 3.0 * g.stackLevel(2, 1) + g.stackLevel(1, 2) + g.stackLevel(2, 2)) / 6.0, 1e-15);
    EXPECT_NEAR(g.z(0, 0), g.stackLevel(1, 1), 1e-15);
    EXPECT_NEAR(g.z(1, 0), (g.stackLevel(1, 1) + 3.0 * g.stackLevel(2, 1)) / 4.0, 1e-15);
    EXPECT_NEAR(g.z(3, 2), g.stackLevel(3, 2), 1e-15);
    double grid = 0.0, stacks = 0.0;
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) {
        double around = 0.0;
        for (int ci = std::max(i, 1); ci <= std::min(i + 1, 3); ++ci)
          for (int cj = std::max(j, 1); cj <= std::min(j + 1, 2); ++cj) around += A(ci, cj);
        grid += 0.25 * around * g.z(i, j);
        EXPECT_NEAR(g.m.BedIJ(1, i, j), later ? g.z(i, j) - 0.5 : 0.0, 1e-15);
      }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) stacks += A(i, j) * g.stackLevel(i, j);
    EXPECT_NEAR(grid, stacks, 1e-12);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].recordNested, later == 1);
  }
}

TEST(BedchangeRegrid, ASingleRowIsRebuiltWhollyFromTheStack) {
  RegridPlan g(1);
  ClosingRecorder rec;
  bedchangeRegridWith(g.m, 1, rec.closing());
  for (int j = 0; j <= 1; ++j) {
    EXPECT_NEAR(g.z(0, j), g.stackLevel(1, 1), 1e-15);
    EXPECT_NEAR(g.z(2, j), 0.5 * (g.stackLevel(2, 1) + g.stackLevel(3, 1)), 1e-15);
    EXPECT_NEAR(g.z(3, j), g.stackLevel(3, 1), 1e-15);
  }
}

}  // namespace
}  // namespace nivra::test
