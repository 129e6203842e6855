// F 36 = 10 on a row of columns: the level carried upstream from the
// reference column at the outflow, and a supercritical column holding the
// water above it at its bed plus the critical depth.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "level_channel.h"

namespace nivra {
namespace {

// Four columns of one 1 m cell (bed at 0, water at 1 m) along x, the water
// flowing east at 1 m/s, the reference column the last one (x = 4), the
// relaxation 1 unless a test sets it.
struct Row : test::LevelChannel {
  static constexpr double ZRef = 1.2;
  Row() : LevelChannel(4, 1) {
    m.ctl.iPres = 5, m.ctl.jPres = 2;  // column 4
    m.ctl.RefLevel = 1.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 1.0, m.Cyvel[c] = 0.0, m.Pres[c] = 0.0;
  }
  double level(int i) const { return m.Zgrid(i, 1, m.ctl.MaxK); }
  void froude(int x, double Fr) { m.Bfroude[m.Cbedcell[column(x)]] = Fr; }
};

// Every column is coupled to its downstream (east) neighbour by the flow
// towards it, 1 m x 1 m/s, and to the others by a trace; with no column
// supercritical, the reference level reaches every column and every point.
TEST(SurfaceAlgorithm10, SubcriticalColumnsTakeTheLevelOfTheColumnDownstream) {
  Row r;
  Model& m = r.m;
  ASSERT_EQ(surfaceAlgorithm10(m, Row::ZRef), 0);
  const int b = r.column(2);
  EXPECT_DOUBLE_EQ(m.Cae[b], 1.0);
  EXPECT_EQ(m.Caw[b], 1e-20);
  EXPECT_EQ(m.Can[b], 0.0);  // no column north or south
  EXPECT_EQ(m.Cas[b], 0.0);
  EXPECT_DOUBLE_EQ(m.Cap[b], 1.0 + 1e-20);
  for (int x = 1; x <= 4; ++x) EXPECT_NEAR(m.Cf[r.column(x)], Row::ZRef, 1e-12) << x;
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(r.level(i), Row::ZRef, 1e-12) << i;
    EXPECT_EQ(m.Zgrid(i, 2, m.ctl.MaxK + 1), m.Zgrid(i, 2, m.ctl.MaxK)) << i;
  }
}

// Column 2 at Froude number 2 and depth h = 1 m carries q = 2 sqrt(g) and
// has the critical depth (q^2 / g)^(1/3) = 4^(1/3) m: it is held at its bed
// plus that depth, above the reference level, and column 1 upstream of it
// takes its level; column 3 still takes the reference's. Its own pressure
// does not move it (it is taken off the held value and added back at the
// points), while the pressure head of column 3 raises the points around it.
TEST(SurfaceAlgorithm10, ASupercriticalColumnIsHeldAtBedPlusCriticalDepthAndControlsTheWaterAboveIt) {
  Row r;
  Model& m = r.m;
  r.froude(2, 2.0);
  m.Pres[r.column(2)] = 3000.0;
  m.Pres[r.column(3)] = 981.0;
  ASSERT_EQ(surfaceAlgorithm10(m, Row::ZRef), 0);
  const double q = 2.0 * std::sqrt(9.81 * 1.0) * 1.0;
  const double hc = std::cbrt(q * q / 9.81);
  ASSERT_NEAR(hc, std::cbrt(4.0), 1e-6);
  const double head = 0.0001019;  // m of water per Pa
  const double held = hc - head * 3000.0;
  EXPECT_NEAR(m.Cf[r.column(2)], held, 1e-6);
  EXPECT_NEAR(m.Cf[r.column(1)], held, 1e-6);
  EXPECT_NEAR(m.Cf[r.column(3)], Row::ZRef, 1e-12);
  EXPECT_NEAR(r.level(1), held, 1e-6);                          // column 1 alone
  EXPECT_NEAR(r.level(2), (held + hc) / 2, 1e-6);               // columns 1 and 2
  EXPECT_NEAR(r.level(3), (hc + Row::ZRef + head * 981.0) / 2, 1e-6);  // columns 2 and 3
  EXPECT_NEAR(r.level(4), Row::ZRef + head * 981.0 / 2, 1e-9);  // columns 3 and 4
  EXPECT_NEAR(r.level(5), Row::ZRef, 1e-12);                    // the reference column alone
}

// A supercritical column whose bed plus critical depth lies below the
// reference level is held at the reference level; at Froude number 1 a
// column is not supercritical. The relaxation moves a point that share of
// the way.
TEST(SurfaceAlgorithm10, SupercriticalColumnsNeverLieBelowTheReferenceAndTheMoveIsRelaxed) {
  for (double Fr : {1.5, 1.0}) {
    Row r;
    Model& m = r.m;
    r.froude(2, Fr);
    m.ctl.RefLevel = 0.25;
    ASSERT_EQ(surfaceAlgorithm10(m, 3.0), 0);
    EXPECT_NEAR(m.Cf[r.column(2)], 3.0, 1e-9) << Fr;  // 1.5^(2/3) = 1.31 m < 3 m; Fr 1 is not held at all
    EXPECT_NEAR(m.Cap[r.column(2)], Fr > 1.0 ? 1e20 : 1.0 + 1e-20, 1e-6) << Fr;
    EXPECT_NEAR(r.level(3), 1.0 + (3.0 - 1.0) * 0.25, 1e-9) << Fr;
  }
}

// Flowing west the coupling turns round: with the reference column at the
// west end (x = 1) every column takes its level through its west
// neighbour, which now carries the weight.
TEST(SurfaceAlgorithm10, TheCouplingFollowsTheFlowDirection) {
  Row r;
  Model& m = r.m;
  m.ctl.iPres = 2;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = -0.5;
  ASSERT_EQ(surfaceAlgorithm10(m, 0.8), 0);
  EXPECT_DOUBLE_EQ(m.Caw[r.column(3)], 0.5);
  EXPECT_EQ(m.Cae[r.column(3)], 1e-20);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(r.level(i), 0.8, 1e-12) << i;
}

// Columns of two cells: the solved value is the column's (at its bottom
// cell, whatever the cells above hold), the pressure head that of the top
// cells when SurfaceLevelFlag is 1 and of the bottom cells otherwise.
TEST(SurfaceAlgorithm10, TallColumnsTakeTheirSolvedValueAndThePressureOfTheCellTheFlagNames) {
  for (int flag : {0, 1}) {
    test::LevelChannel t(4, 1, 2);
    Model& m = t.m;
    m.ctl.iPres = 5, m.ctl.jPres = 2;
    m.ctl.RefLevel = 1.0;
    m.ctl.SurfaceLevelFlag = flag;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 1.0, m.Cyvel[c] = 0.0, m.Pres[c] = 0.0;
    const int b = t.column(3), top = t.top(b);
    m.Pres[b] = 5000.0;
    m.Pres[top] = 981.0;
    for (int x = 1; x <= 4; ++x) m.CfStorage[t.top(t.column(x))] = 99.0;  // not the column's value
    ASSERT_EQ(surfaceAlgorithm10(m, 1.2), 0);
    const double head = 0.0001019 * (flag == 1 ? 981.0 : 5000.0);
    EXPECT_NEAR(m.Zgrid(4, 1, m.ctl.MaxK), 1.2 + head / 2, 1e-9) << flag;  // columns 3 and 4
  }
}

}  // namespace
}  // namespace nivra
