// The solver of the two-dimensional water-level equation: equal couplings
// between the columns and held boundary columns make a discrete Laplace
// problem whose solution is the linear profile between the held values,
// for the five-point codes and, with the corner couplings, for the
// nine-point codes; the floor codes never leave a column below its floor.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/free_surface/surface_columns.h"
#include "level_channel.h"
#include "model/not_available.h"

namespace nivra {
namespace {

// Couplings of 1 to every neighbour column (the corners too when `corners`),
// Cap their sum, no source, Cf 0 everywhere.
void laplace(test::LevelChannel& t, bool corners) {
  Model& m = t.m;
  for (int c = 0; c <= m.grid.NoCells; ++c) {
    m.Cf[c] = 0.0;
    m.Cap[c] = 0.0001;
  }
  for (int y = 1; y <= t.shape.columnsY; ++y)
    for (int x = 1; x <= t.shape.columnsX; ++x) {
      const int b = t.column(x, y);
      const NineCells n = nineCells(m.mesh, b);
      m.Cap[b] = 0.0;
      m.Csource[b] = 0.0;
      for (int k = 1; k <= 8; ++k) {
        const bool corner = k % 2 == 0;
        const double a = n.cell[k] > 0 && (corners || !corner) ? 1.0 : 0.0;
        (*ninePointCoefficient(m, k))[b] = a;
        m.Cap[b] += a;
      }
    }
}

// A chain of five columns along x held at 0 and 1 at its ends.
struct Chain : test::LevelChannel {
  explicit Chain(bool corners = false, const std::function<void(ControlVars&)>& more = {})
      : LevelChannel(5, 1, 1, 1.0, more) {
    laplace(*this, corners);
    hold(column(1), 0.0);
    hold(column(5), 1.0);
  }
  double value(int x) const { return m.Cf[column(x)]; }
};

TEST(Solve2DSurfaceField, Code4SolvesTheChainToTheLinearProfile) {
  Chain t;
  t.m.ctl.F345Value = 1e-14;
  ASSERT_EQ(Solve2DSurfaceField(t.m, 4), 0);
  for (int x = 1; x <= 5; ++x) EXPECT_NEAR(t.value(x), 0.25 * (x - 1), 1e-10) << x;
}

TEST(Solve2DSurfaceField, Code4StopsAtTheMeanChangeOfF345) {
  // The default threshold stops early but close to the profile; one cycle
  // leaves it far away.
  Chain t;
  ASSERT_EQ(Solve2DSurfaceField(t.m, 4), 0);
  for (int x = 1; x <= 5; ++x) EXPECT_NEAR(t.value(x), 0.25 * (x - 1), 1e-4) << x;
  Chain once;
  once.m.ctl.F239Value2 = 1;
  ASSERT_EQ(Solve2DSurfaceField(once.m, 4), 0);
  EXPECT_GT(std::fabs(once.value(2) - 0.25), 1e-3);
}

TEST(Solve2DSurfaceField, Code8SolvesTheChainAfterItsCycles) {
  Chain t(true);
  ASSERT_EQ(Solve2DSurfaceField(t.m, 8), 0);
  for (int x = 1; x <= 5; ++x) EXPECT_NEAR(t.value(x), 0.25 * (x - 1), 1e-12) << x;
}

TEST(Solve2DSurfaceField, NoCyclesKeepTheStartingValues) {
  for (int code : {4, 8, 0, 7}) {
    Chain t(true);
    t.m.ctl.F239Value1 = 0;
    t.m.ctl.F239Value2 = 0;
    t.m.Cf[t.column(3)] = 0.3;
    ASSERT_EQ(Solve2DSurfaceField(t.m, code), 0);
    EXPECT_EQ(t.value(1), 0.0) << code;
    EXPECT_EQ(t.value(3), 0.3) << code;
    EXPECT_EQ(t.value(5), 0.0) << code;
  }
}

TEST(Solve2DSurfaceField, Code42SweepsTheLinesUpAndBackFromTheLastLine) {
  // Two lines i of three columns along j, the ends of both held at 0.2 and
  // 1: the middle columns couple to their ends and to each other (Cap 3),
  // so their solution is 0.6. Each cycle sweeps the east line (the last i)
  // before the west one, and a line's sweep back gives its middle column
  // (1.2 + the other middle) / 3: after three cycles the east middle is
  // 0.6 (1 - 3^-5) and the west one 0.6 (1 - 3^-6).
  test::LevelChannel t(2, 3);
  laplace(t, false);
  for (int x = 1; x <= 2; ++x) {
    t.hold(t.column(x, 1), 0.2);
    t.hold(t.column(x, 3), 1.0);
  }
  ASSERT_EQ(Solve2DSurfaceField(t.m, 42), 0);
  EXPECT_NEAR(t.m.Cf[t.column(2, 2)], 0.6 * (1.0 - std::pow(3.0, -5)), 1e-14);
  EXPECT_NEAR(t.m.Cf[t.column(1, 2)], 0.6 * (1.0 - std::pow(3.0, -6)), 1e-14);
  EXPECT_NEAR(t.m.Cf[t.column(1, 1)], 0.2, 1e-15);
}

// A 4 x 4 field whose boundary columns are held at x + 2y: the interior
// solves to the same plane with five and with nine points.
struct Plane : test::LevelChannel {
  explicit Plane(bool corners) : LevelChannel(4, 4) {
    laplace(*this, corners);
    for (int y = 1; y <= 4; ++y)
      for (int x = 1; x <= 4; ++x)
        if (x == 1 || x == 4 || y == 1 || y == 4) hold(column(x, y), x + 2.0 * y);
  }
};

TEST(Solve2DSurfaceField, APlaneIsReproducedByBothStencils) {
  for (int code : {4, 8}) {
    Plane t(code == 8);
    t.m.ctl.F345Value = 1e-14;
    ASSERT_EQ(Solve2DSurfaceField(t.m, code), 0);
    for (int y = 1; y <= 4; ++y)
      for (int x = 1; x <= 4; ++x) EXPECT_NEAR(t.m.Cf[t.column(x, y)], x + 2.0 * y, 1e-9) << code << " " << x << y;
  }
}

TEST(Solve2DSurfaceField, TheFloorCodesNeverGoBelowTheFloor) {
  for (int code : {43, 83}) {
    Chain t(code == 83);
    t.m.ctl.F345Value = 1e-14;
    Array<double>& BlevelFloor = t.m.BpathDepthMargin;
    for (int x = 1; x <= 5; ++x) BlevelFloor[t.m.Cbedcell[t.column(x)]] = -10.0;
    BlevelFloor[t.m.Cbedcell[t.column(3)]] = 0.8;  // above the profile's 0.5
    ASSERT_EQ(Solve2DSurfaceField(t.m, code), 0);
    EXPECT_NEAR(t.value(3), 0.8, 1e-10) << code;
    // The free columns between a held end and the floored middle.
    EXPECT_NEAR(t.value(2), 0.4, 1e-8) << code;
    EXPECT_NEAR(t.value(4), 0.9, 1e-8) << code;
    for (int x = 1; x <= 5; ++x) EXPECT_GE(t.value(x), BlevelFloor[t.m.Cbedcell[t.column(x)]]) << code << " " << x;
  }
}

TEST(Solve2DSurfaceField, TheCrossSectionFloorRaisesBlockOneAfterEveryCode) {
  for (int code : {4, 8, 42, 0}) {
    Chain t(true);
    t.m.ctl.LevelRegions = 1;
    Array<double>& BsectionFloor = t.m.BregionDepthMargin;
    for (int x = 1; x <= 5; ++x) BsectionFloor[t.m.Cbedcell[t.column(x)]] = -10.0;
    BsectionFloor[t.m.Cbedcell[t.column(2)]] = 3.0;
    ASSERT_EQ(Solve2DSurfaceField(t.m, code), 0);
    EXPECT_EQ(t.value(2), 3.0) << code;
    EXPECT_LT(t.value(4), 3.0) << code;
  }
}

TEST(Solve2DSurfaceField, NinePointsWithoutTheCornerArraysAreRefused) {
  test::LevelChannel t(3, 1, 1, 1.0, [](ControlVars& c) { c.FreeSurfaceAlgorithm = 4; });
  ASSERT_TRUE(t.m.Caee.null());
  t.m.Cf[t.column(2)] = 0.7;
  EXPECT_EQ(Solve2DSurfaceField(t.m, 8), NotAvailable);
  EXPECT_EQ(t.m.Cf[t.column(2)], 0.7);
  EXPECT_NE(t.log().find("Solve2DSurfaceField: the corner coefficients"), std::string::npos) << t.log();
}

}  // namespace
}  // namespace nivra
