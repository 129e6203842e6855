// The terms the water-level equations share: the neighbour weight over the
// rules of F 278 and F 36, the head difference with its bounded pressure
// slope, the bed-slope angle at the ends of its range and the boundary
// terms that hold the reference columns and bring in the discharges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "level_channel.h"

namespace nivra {
namespace {

// ---- directionFroudeWeight ----

struct WeightCase {
  int F278, F36;
  double a, b, expected;
};

class WeightCases : public ::testing::TestWithParam<WeightCase> {};

// The weight reads control values only: a model without arrays.
std::unique_ptr<Model> controlsOnly() { return std::make_unique<Model>(); }

TEST_P(WeightCases, FollowsTheRuleOfF278AndF36) {
  const WeightCase& w = GetParam();
  auto m = controlsOnly();
  m->ctl.F278Option = w.F278;
  m->ctl.FreeSurfaceAlgorithm = w.F36;
  m->ctl.SurfaceField2DFactor = 2.0;
  EXPECT_NEAR(directionFroudeWeight(*m, w.a, w.b), w.expected, 1e-12) << w.F278 << " " << w.F36;
}

// Hand-worked values: the default rules upstream of supercritical and
// downstream of subcritical flow, b exactly 1 giving nothing, and the
// table rules with their thresholds.
INSTANTIATE_TEST_SUITE_P(
    SurfaceLevels, WeightCases,
    ::testing::Values(
        // default rule, F 36 not 7: 10 a^2 / b + 0.03 and b x 5 a^2
        WeightCase{0, 4, 0.05, 0.5, 0.025 / 0.5 + 0.03}, WeightCase{0, 4, -0.1, 2.0, 0.1},
        WeightCase{0, 4, 0.5, 0.5, 0.5 / 0.5 + 0.03}, WeightCase{0, 4, -0.5, 2.0, 1.0},
        WeightCase{0, 4, 0.5, 1.0, 0.0}, WeightCase{0, 4, -0.5, 1.0, 0.0}, WeightCase{0, 4, -0.5, 0.5, 0.0},
        WeightCase{0, 8, 0.5, 1.5, 0.0},
        // default rule, F 36 = 7: (b - 1) below b = 2, (4 - 4 b) below b = 0.75
        WeightCase{0, 7, -0.3, 1.5, 0.3 * 0.5}, WeightCase{0, 7, -0.3, 2.5, 0.3},
        WeightCase{0, 7, 0.2, 0.5, 0.2 * 2.0 + 0.03}, WeightCase{0, 7, 0.2, 0.8, 0.2 + 0.03},
        WeightCase{0, 7, 0.5, 1.0, 0.0}, WeightCase{0, 7, -0.5, 1.0, 0.0},
        // F 278 without a level algorithm, and outside 1..20
        WeightCase{6, 0, 0.5, 0.5, 0.0}, WeightCase{21, 4, 0.5, 0.5, 0.0},
        // the table
        WeightCase{1, 4, 0.5, 0.5, 0.25}, WeightCase{2, 4, -0.5, 0.5, 0.1}, WeightCase{3, 4, 0.5, 0.3, 0.5},
        WeightCase{4, 4, 0.5, 1.0, 0.5}, WeightCase{5, 4, -0.9, 3.0, 1.0}, WeightCase{6, 4, -0.1, 5.0, 1.0},
        WeightCase{6, 4, -0.2, 0.1, 0.0}, WeightCase{7, 4, 0.0, 1.5, 0.5}, WeightCase{7, 4, -0.6, 3.0, 0.72},
        WeightCase{7, 4, -0.3, 3.0, 0.0}, WeightCase{8, 4, -0.5, 1.5, 1.0}, WeightCase{8, 4, 0.5, 1.5, 0.0},
        WeightCase{9, 7, 0.0, 0.0, 1.0}, WeightCase{10, 4, 0.3, 0.5, 3.3},
        WeightCase{11, 4, -0.5, 1.5, 10.0 + 100.0 * 0.5 * 0.5}, WeightCase{12, 4, -0.5, 1.5, 0.0},
        WeightCase{12, 4, 0.5, 0.25, 0.5 + 0.5}, WeightCase{13, 4, 0.5, 0.5, 1.0 / 0.6},
        WeightCase{13, 4, 0.5, 1.0, 0.5}, WeightCase{14, 4, 0.5, 0.4, 2.0},
        WeightCase{15, 4, 0.5, 1.5, 0.5 / (1.0 + 1e-8)}, WeightCase{15, 4, 0.5, 0.45, 2.0},
        WeightCase{16, 4, 0.5, 1.05, 0.5}, WeightCase{17, 4, 0.5, 0.45, 2.0}, WeightCase{17, 4, 0.5, 1.5, (std::tanh(-10.0) + 1.0) / 2.0},
        WeightCase{18, 4, 0.5, 1.05, 0.5}, WeightCase{19, 4, 0.5, 1.15, 0.25}, WeightCase{19, 4, 0.1, 0.5, 1.0},
        WeightCase{20, 4, 0.3, 0.1, 5.5}));

TEST(DirectionFroudeWeight, TheTanhRulesFallFromOneUpstreamToZeroDownstream) {
  auto m = controlsOnly();
  m->ctl.FreeSurfaceAlgorithm = 4;
  m->ctl.F278Option = 17;  // T alone above b = 1
  EXPECT_NEAR(directionFroudeWeight(*m, -1.0, 2.0), 1.0, 1e-8);
  EXPECT_NEAR(directionFroudeWeight(*m, 0.0, 2.0), 0.5, 1e-12);
  EXPECT_NEAR(directionFroudeWeight(*m, 1.0, 2.0), 0.0, 1e-8);
  m->ctl.F278Option = 18;  // centred at a = -0.1
  EXPECT_NEAR(directionFroudeWeight(*m, -0.1, 2.0), 0.5, 1e-12);
}

TEST(DirectionFroudeWeight, F154AndF406AddToEveryRule) {
  auto m = controlsOnly();
  m->ctl.FreeSurfaceAlgorithm = 4;
  m->ctl.F406Value = 0.25;
  EXPECT_NEAR(directionFroudeWeight(*m, 0.5, 1.0), 0.25, 1e-15);
  m->ctl.F154Value1 = 5;
  m->ctl.F154Value2 = 0.5;
  EXPECT_NEAR(directionFroudeWeight(*m, 0.5, 1.0), 0.75, 1e-15);
  m->ctl.F154Value1 = 4;  // only option 5 adds its value
  EXPECT_NEAR(directionFroudeWeight(*m, 0.5, 1.0), 0.25, 1e-15);
}

// ---- headDifference ----

struct HeadCase {
  double levelA, levelB;  // top-face levels of the neighbour A and the own column B
  double pressureDrop;    // Pres[B] - Pres[A] (Pa)
  double L, bound;        // distance and F 246 #4
  double expected;
};

class HeadCases : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadCases, LevelDifferencePlusTheBoundedPressureSlope) {
  const HeadCase& h = GetParam();
  test::LevelChannel t(2, 1);
  const int A = t.column(2), B = t.column(1);
  t.setLevel(A, h.levelA);
  t.setLevel(B, h.levelB);
  t.m.Pres[A] = 1000.0;
  t.m.Pres[B] = 1000.0 + h.pressureDrop;
  t.m.ctl.F246Value4 = h.bound;
  EXPECT_NEAR(headDifference(t.m, A, B, h.L), h.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(SurfaceLevels, HeadCases,
                         ::testing::Values(HeadCase{1.0, 1.0, 0.0, 1.0, 100.0, 0.0},
                                           HeadCase{1.0, 1.0, 9810.0, 1.0, 100.0, 1.0},
                                           HeadCase{1.0, 1.0, 9810.0, 1.0, 0.5, 0.5},
                                           HeadCase{1.0, 1.0, -9810.0, 1.0, 0.5, -0.5},
                                           HeadCase{1.2, 1.0, 9810.0, 2.0, 100.0, 0.2 + 1.0},
                                           HeadCase{0.9, 1.0, 4905.0, 2.0, 0.1, -0.1 + 0.2}));

TEST(HeadDifference, IsAntisymmetric) {
  test::LevelChannel t(2, 1);
  const int A = t.column(2), B = t.column(1);
  t.setLevel(A, 1.3);
  t.m.Pres[A] = 2000.0;
  t.m.Pres[B] = 500.0;
  EXPECT_NEAR(headDifference(t.m, A, B, 1.0), -headDifference(t.m, B, A, 1.0), 1e-15);
}

// ---- the bed-slope angle ----

TEST(BedSlopeAngle, RoundOffPastTheEndsGivesTheEndAngle) {
  EXPECT_EQ(bedSlopeAngle(1.0 + 1e-15), 0.0);
  EXPECT_NEAR(bedSlopeAngle(-1.0 - 1e-15), std::numbers::pi, 1e-15);
  EXPECT_NEAR(bedSlopeAngle(0.5), std::numbers::pi / 3.0, 1e-15);
}

// ---- waterLevelBoundaryTerms ----

// A channel of three columns along x with a flat surface at 1 m, the
// third column the reference.
struct BoundaryChannel : test::LevelChannel {
  explicit BoundaryChannel(int cells = 1) : LevelChannel(3, 1, cells) {
    m.ctl.iPres = 4;
    m.ctl.jPres = 2;
    m.flow.ZRef = 1.25;
  }
  // Group k made of the boundary surface on side d of cell c.
  void groupAt(int k, int c, int d, int inflow, double q) {
    DischargeGroup& g = m.flow.groups[k];
    const int s = m.mesh.surf[d][c];
    g.inflow = inflow;
    g.appendSurface(s);
    g.area = m.Farea[s];
    m.flow.GroupDischarge[k] = q;
  }
  double held(int b) const { return m.Csource[b] / m.Cap[b]; }
};

TEST(WaterLevelBoundaryTerms, HoldsTheReferenceColumnAtTheChangeToZRef) {
  BoundaryChannel t;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  const int R = t.column(3);
  EXPECT_EQ(t.m.Cap[R], LevelHoldCoefficient);
  EXPECT_NEAR(t.held(R), 0.25, 1e-12);
  t.m.ctl.FreeSurfaceAlgorithm = 9;  // the level itself
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  EXPECT_NEAR(t.held(R), 1.25, 1e-12);
}

TEST(WaterLevelBoundaryTerms, HoldsTheSecondReferenceColumnAtZRef2) {
  BoundaryChannel t;
  t.m.ctl.RefCell1 = 1;
  t.m.ctl.RefI2 = 2;
  t.m.ctl.RefJ2 = 2;
  t.m.flow.ZRef2 = 0.5;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  EXPECT_NEAR(t.held(t.column(1)), -0.5, 1e-12);
  EXPECT_NEAR(t.held(t.column(3)), 0.25, 1e-12);
}

TEST(WaterLevelBoundaryTerms, HoldsTheBedCellsOfTheReferenceGroups) {
  BoundaryChannel t;
  t.m.ctl.iPres = t.m.ctl.jPres = 0;
  t.groupAt(2, t.column(1), MeshView::West, 0, 0.0);
  t.groupAt(3, t.column(3), MeshView::East, 0, 0.0);
  t.m.ctl.RefCell2 = 2;   // the reference outflow group (G 6 #3) at ZRef
  t.m.ctl.RefGroup2 = 3;  // F 250's group at ZRef2
  t.m.flow.ZRef2 = 0.75;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  EXPECT_NEAR(t.held(t.column(1)), 0.25, 1e-12);
  EXPECT_NEAR(t.held(t.column(3)), -0.25, 1e-12);
  EXPECT_EQ(t.m.Cap[t.column(2)], 0.0);  // not held
}

TEST(WaterLevelBoundaryTerms, AGroupSurfaceOfAnUpperCellHoldsNothing) {
  BoundaryChannel t(2);
  t.m.ctl.iPres = t.m.ctl.jPres = 0;
  const int upper = t.m.Ccellt[t.column(1)];
  ASSERT_GT(upper, 0);
  t.groupAt(2, upper, MeshView::West, 0, 0.0);
  t.m.ctl.RefCell2 = 2;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  EXPECT_EQ(t.m.Cap[t.column(1)], 0.0);
  EXPECT_EQ(t.m.Cap[upper], 0.0);
}

TEST(WaterLevelBoundaryTerms, NoReferenceColumnHoldsNoCell) {
  BoundaryChannel t;
  t.m.ctl.iPres = t.m.ctl.jPres = 0;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  for (int c = 0; c <= t.m.grid.NoCells; ++c) EXPECT_EQ(t.m.Cap[c], 0.0) << c;
}

TEST(WaterLevelBoundaryTerms, Level9SpreadsTheGroupDischargesOverTheBedAreas) {
  // 2 l/s in through the west side of column 1 (two cells), out through
  // the east side of column 3: a column's source is its share of the
  // discharge (m3/s) over its bed area, and the sources cancel.
  BoundaryChannel t(2);
  t.m.ctl.iPres = t.m.ctl.jPres = 0;
  t.m.ctl.FreeSurfaceAlgorithm = 9;
  const double Q = 2.0;
  for (int c : cellsUp(t.m.mesh, t.column(1))) t.groupAt(1, c, MeshView::West, 1, Q);
  for (int c : cellsUp(t.m.mesh, t.column(3))) t.groupAt(2, c, MeshView::East, 0, Q);
  for (int k = 1; k <= 2; ++k) {
    DischargeGroup& g = t.m.flow.groups[k];
    g.area = 0.0;
    for (int n = 1; n <= g.surfaces; ++n) g.area += t.m.Farea[g.surfaceList[n]];
  }
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  const double bed = t.m.Fareaz[t.m.Csurfb[t.column(1)]];
  EXPECT_NEAR(bed, 1.0, 1e-12);  // 1 m x 1 m columns
  EXPECT_NEAR(t.m.Csource[t.column(1)], 0.001 * Q / bed, 1e-15);
  EXPECT_NEAR(t.m.Csource[t.column(3)], -0.001 * Q / bed, 1e-15);
  EXPECT_EQ(t.m.Csource[t.column(2)], 0.0);
}

TEST(WaterLevelBoundaryTerms, Level9StartsEveryColumnAtOrAboveZRef) {
  BoundaryChannel t;
  t.m.ctl.FreeSurfaceAlgorithm = 9;
  t.m.Cf[t.column(1)] = 2.0;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  EXPECT_EQ(t.m.Cf[t.column(1)], 2.0);
  EXPECT_EQ(t.m.Cf[t.column(2)], 1.25);
  t.m.ctl.RefCell1 = 1;  // with a second reference the start stays
  t.m.Cf[t.column(2)] = 0.0;
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  EXPECT_EQ(t.m.Cf[t.column(2)], 0.0);
}

}  // namespace
}  // namespace nivra
