// The water-level equations of F 36 = 9 (new levels, not changes) on
// channels of 1 m columns: the Strickler conductance of a face worked out
// by hand for water at rest, a face flux and moving cells, the time term
// of F 322 #1, the velocity sources of F 322 #2 that cancel between the
// columns, and a pool held at its reference level.
#include <gtest/gtest.h>

#include <cmath>

#include "level_channel.h"

namespace nivra {
namespace {

// Two columns along x, 1 m deep, one cell each, F 36 = 9.
struct Equation9 : test::LevelChannel {
  explicit Equation9(int x = 2) : LevelChannel(x, 1) { m.ctl.FreeSurfaceAlgorithm = 9; }
  int face() const { return m.mesh.surf[MeshView::West][column(2)]; }
  // d^1.33333 A M^2 / (L U) with d = 1 m, A = 1 m2, L = 1 m, M = 50.
  static double conductance(double U) { return 50.0 * 50.0 / U; }
};

TEST(LevelCoefficientsOption9, WaterAtRestCouplesByTheSlowestFaceSpeed) {
  Equation9 t;
  ASSERT_EQ(levelCoefficientsOption9(t.m), 0);
  const double C = Equation9::conductance(0.0001);  // plan areas 1 m2
  EXPECT_NEAR(t.m.Caw[t.column(2)], C, 1e-6);
  EXPECT_NEAR(t.m.Cae[t.column(1)], C, 1e-6);
  EXPECT_NEAR(t.m.Cap[t.column(1)], C, 1e-6);
  EXPECT_EQ(t.m.Csource[t.column(1)], 0.0);
  EXPECT_NEAR(t.m.Cf[t.column(1)], 1.0, 1e-12);  // the mean level of its corners
}

struct FaceSpeedCase {
  double flux;       // Fflux of the face (l/s)
  double cellSpeed;  // u of every cell (m/s)
  double U;          // the face speed of the conductance
};

class FaceSpeeds : public ::testing::TestWithParam<FaceSpeedCase> {};

TEST_P(FaceSpeeds, LinearisesTheFrictionAboutTheFaceSpeed) {
  const FaceSpeedCase& f = GetParam();
  Equation9 t;
  t.m.Fflux[t.face()] = f.flux;
  for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Cxvel[c] = f.cellSpeed;
  ASSERT_EQ(levelCoefficientsOption9(t.m), 0);
  EXPECT_NEAR(t.m.Caw[t.column(2)] / Equation9::conductance(f.U), 1.0, 1e-12);
}

// 500 l/s over 1 m2 is 0.5 m/s; a net flow the other way counts as the
// slowest speed (the bound comes before the absolute value); moving cells
// give at least 1 % of their two speeds.
INSTANTIATE_TEST_SUITE_P(SurfaceLevels, FaceSpeeds,
                         ::testing::Values(FaceSpeedCase{500.0, 0.0, 0.5}, FaceSpeedCase{-500.0, 0.0, 0.0001},
                                           FaceSpeedCase{0.0, 1.0, 0.02}, FaceSpeedCase{500.0, 30.0, 0.6}));

TEST(LevelCoefficientsOption9, TheTimeTermTiesTheLevelToItsPresentValue) {
  Equation9 none, tied;
  tied.m.ctl.F322Value1 = 1;
  tied.m.ctl.TimeStep = 2.0;
  ASSERT_EQ(levelCoefficientsOption9(none.m), 0);
  ASSERT_EQ(levelCoefficientsOption9(tied.m), 0);
  const int b = none.column(1);
  EXPECT_NEAR(tied.m.Cap[b] - none.m.Cap[b], 0.5, 1e-6);
  EXPECT_NEAR(tied.m.Csource[b], 0.5 * 1.0, 1e-12);
  EXPECT_EQ(none.m.Csource[b], 0.0);  // F 322 #1 = 0: the factor is not applied
}

TEST(LevelCoefficientsOption9, AColumnCoupledToNothingKeepsItsLevel) {
  Equation9 t;
  // Cut the link between the two columns: neither has a neighbour.
  t.m.Ccelle[t.column(1)] = 0;
  t.m.Ccellw[t.column(2)] = 0;
  ASSERT_EQ(levelCoefficientsOption9(t.m), 0);
  ASSERT_EQ(Solve2DSurfaceField(t.m, 4), 0);
  for (int x = 1; x <= 2; ++x) EXPECT_NEAR(t.m.Cf[t.column(x)], 1.0, 1e-12) << x;
}

TEST(LevelCoefficientsOption9, APoolSettlesAtItsReferenceLevel) {
  Equation9 t(4);
  t.m.ctl.iPres = 5;  // the fourth column
  t.m.ctl.jPres = 2;
  t.m.flow.ZRef = 1.1;
  t.m.ctl.F345Value = 1e-15;
  ASSERT_EQ(levelCoefficientsOption9(t.m), 0);
  ASSERT_EQ(waterLevelBoundaryTerms(t.m), 0);
  ASSERT_EQ(Solve2DSurfaceField(t.m, 4), 0);
  for (int x = 1; x <= 4; ++x) EXPECT_NEAR(t.m.Cf[t.column(x)], 1.1, 1e-9) << x;
}

TEST(LevelCoefficientsOption9b, EqualColumnsInUniformFlowAddNothing) {
  Equation9 t(3);
  for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Cxvel[c] = 0.7, t.m.Cyvel[c] = -0.2;
  ASSERT_EQ(levelCoefficientsOption9b(t.m), 0);
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(t.m.Csource[t.column(x)], 0.0) << x;
}

TEST(LevelCoefficientsOption9b, AVelocityJumpMovesWaterBetweenTheColumns) {
  // West column at 1 m/s, east one still, 1 m deep, 1 m2 faces and bed
  // areas: D = 1 x 1 x (0 - n.u) / 1 across the east column's west face,
  // taken from the east column and given to the west one.
  Equation9 t;
  t.m.Cxvel[t.column(1)] = 1.0;
  ASSERT_EQ(levelCoefficientsOption9b(t.m), 0);
  const double n = t.m.Fvec_x[t.face()];
  ASSERT_NEAR(std::fabs(n), 1.0, 1e-12);
  EXPECT_NEAR(t.m.Csource[t.column(2)], n, 1e-12);
  EXPECT_NEAR(t.m.Csource[t.column(1)], -n, 1e-12);
}

}  // namespace
}  // namespace nivra
