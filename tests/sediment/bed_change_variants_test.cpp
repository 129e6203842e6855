// The bed-change drivers of F 255 = 1, 3 and 4: where the column moves go
// among the grid points, in which order, within which limits, and how
// each driver ends (the closing sequence is recorded here, not run).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bed_plan.h"
#include "sediment/bed_change_variants.h"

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

// Plan area a grid point stands for among the columns of one block.
double tributary(const BedPlan& g, int p, int q) {
  double A = 0.0;
  for (int a = p; a <= p + 1; ++a)
    for (int b = q; b <= q + 1; ++b)
      if (a >= 1 && a <= g.ni && b >= 1 && b <= g.nj) A += g.m.m_armap(a, b);
  return A;
}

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
      moved += 0.25 * tributary(g, i, j) * g.z(i, j);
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

TEST(BedchangeRegrid, InnerPointsComeFromTheStackAndEdgeLinesFromTheMoves) {
  for (const int later : {0, 1}) {
    SCOPED_TRACE(later);
    RegridPlan g(2);
    ClosingRecorder rec;
    bedchangeRegridWith(g.m, later, rec.closing());
    // Inner row j = 1: the mean stack level of the columns around each point.
    EXPECT_NEAR(g.z(0, 1), 0.5 * (g.stackLevel(1, 1) + g.stackLevel(1, 2)), 1e-15);
    EXPECT_NEAR(g.z(1, 1),
                0.25 * (g.stackLevel(1, 1) + g.stackLevel(2, 1) + g.stackLevel(1, 2) + g.stackLevel(2, 2)), 1e-15);
    // South line: (0, 0) and (3, 0) take their column's move, (1, 0) the mean of two.
    EXPECT_NEAR(g.z(0, 0), 0.5 + 0.01, 1e-15);
    EXPECT_NEAR(g.z(1, 0), 0.5 + 0.5 * (0.01 + 0.02), 1e-15);
    EXPECT_NEAR(g.z(3, 0), 0.5 + 0.03, 1e-15);
    EXPECT_NEAR(g.z(2, 2), 0.5 + 0.5 * (0.05 + 0.06), 1e-15);
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) EXPECT_NEAR(g.m.BedIJ(1, i, j), later ? g.z(i, j) - 0.5 : 0.0, 1e-15);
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
