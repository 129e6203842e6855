// Sand slides at the angle of repose: the sweeps leave no edge steeper than
// the limit, keep the bed volume and move the layer stacks with the grid's
// levels (one size; every grain size with several); the plane tilt turns a
// too steep cell to the limit about its mean level; the layer slide along i
// moves the same material out of one column as into the other.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "bed_plan.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/sediment.h"
#include "sediment/slides/sand_slide.h"

namespace nivra::test {
namespace {

constexpr double Deg = std::numbers::pi / 180.0;

// ---- sweeps with one size ----

double bedVolume(BedPlan& g) {
  double v = 0.0;
  for (int i = 0; i <= g.ni; ++i)
    for (int j = 0; j <= g.nj; ++j) v += g.z(i, j) * g.tributary(i, j);
  return v;
}

// Column (i, j) of plan area A, as the grid's column tables give it.
void setArea(BedPlan& g, int i, int j, double A) { g.m.m_armap(i, j) = g.m.Barea[g.column(i, j)] = A; }

// The mean level of the corners of column (i, j).
double cornerMean(BedPlan& g, int i, int j) {
  return 0.25 * (g.z(i, j) + g.z(i - 1, j) + g.z(i, j - 1) + g.z(i - 1, j - 1));
}

// The layer stack of column (i, j): its bulk thickness.
double stack(const BedPlan& g, int i, int j) {
  const int b = g.column(i, j);
  return g.m.BSedDistrib(0, 0, b) + g.m.BSedDistrib(1, 0, b);
}

// Fills every stack up to the mean level of its corners: the stacks hold
// the sand the grid shows over the non-erodible level.
void fillStacks(BedPlan& g) {
  for (int i = 1; i <= g.ni; ++i)
    for (int j = 1; j <= g.nj; ++j) g.m.BSedDistrib(0, 0, g.column(i, j)) = cornerMean(g, i, j) + 100.0 - 0.5;
}

// Every column's stack changed by what the mean level of its corners did.
void expectStacksFollowTheGrid(BedPlan& g) {
  for (int i = 1; i <= g.ni; ++i)
    for (int j = 1; j <= g.nj; ++j) EXPECT_NEAR(stack(g, i, j), cornerMean(g, i, j) + 100.0, 1e-9) << i << " " << j;
}

// The steepest edge of the grid as a part of the limit (1 = at the limit).
double steepestEdge(BedPlan& g) {
  double worst = 0.0;
  for (int i = 0; i <= g.ni; ++i)
    for (int j = 0; j <= g.nj; ++j) {
      if (i < g.ni) worst = std::max(worst, std::fabs(g.z(i + 1, j) - g.z(i, j)) / (g.m.ctl.ReposeAngle * g.dx));
      if (j < g.nj) worst = std::max(worst, std::fabs(g.z(i, j + 1) - g.z(i, j)) / (g.m.ctl.ReposeAngle * g.dy));
    }
  return worst;
}

struct SweepCase {
  const char* name;
  std::function<void(BedPlan&)> shape;
};

TEST(SandSlide, SweepsFlattenToTheLimitAndKeepTheBedVolume) {
  const std::vector<SweepCase> cases = {
      {"spike", [](BedPlan& g) { g.z(6, 5) = 6.0; }},
      {"pit", [](BedPlan& g) { g.z(3, 7) = -4.0; }},
      {"random bed",
       [](BedPlan& g) {
         std::mt19937 rng(7);
         std::uniform_real_distribution<double> u(-1.5, 1.5);
         for (int i = 0; i <= g.ni; ++i)
           for (int j = 0; j <= g.nj; ++j) g.z(i, j) = u(rng);
       }},
  };
  for (const SweepCase& k : cases) {
    SCOPED_TRACE(k.name);
    BedPlan g(12, 9, 1.0, 2.0, [](Model& m) {
      m.ctl.SandSlideMode = 400;  // sweeps
      m.ctl.ReposeAngle = 0.4;
    });
    // Uneven plan areas, so the shares of a move differ between points.
    for (int i = 1; i <= g.ni; ++i)
      for (int j = 1; j <= g.nj; ++j) setArea(g, i, j, 2.0 * (1.0 + 0.1 * ((i * 7 + j * 3) % 5)));
    k.shape(g);
    fillStacks(g);
    const double before = bedVolume(g);
    ASSERT_GT(steepestEdge(g), 2.0);
    EXPECT_EQ(sandSlide(g.m), 0);
    EXPECT_LE(steepestEdge(g), 1.01);
    EXPECT_NEAR(bedVolume(g), before, 1e-9 * std::max(1.0, std::fabs(before)));
    expectStacksFollowTheGrid(g);
  }
}

TEST(SandSlide, TheExcessIsSharedByTheTributaryAreas) {
  // One row of three cells, long in j so only the i edges can be too steep.
  // The raised point (1, 1) stands for cells 1 and 2 (area 10 + 20), its
  // neighbour (0, 1) for cell 1 only: the first edge moves (1, 1) down by
  // a quarter of the excess 0.4 and (0, 1) up by three quarters; then
  // (2, 1), also standing for 30, takes half of the new excess 0.3.
  BedPlan g(3, 1, 1.0, 10.0, [](Model& m) { m.ctl.SandSlideMode = 1; });
  setArea(g, 1, 1, 10.0), setArea(g, 2, 1, 20.0), setArea(g, 3, 1, 10.0);
  g.z(1, 1) = 1.4;
  fillStacks(g);
  sandSlide(g.m);
  EXPECT_NEAR(g.z(0, 1), 0.3, 1e-14);
  EXPECT_NEAR(g.z(1, 1), 1.15, 1e-14);
  EXPECT_NEAR(g.z(2, 1), 0.15, 1e-14);
  EXPECT_NEAR(g.z(3, 1), 0.0, 1e-14);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(g.z(i, 0), 0.0) << i;
  expectStacksFollowTheGrid(g);
}

// A spike whose four columns hold 1 cm of sand each (the grid shows more
// over the non-erodible level than the stacks hold): the sweeps lower it by
// what the stacks give, a few centimetres, not the 2.6 m to the limit; no
// stack is drawn below empty, and the stacks and the grid keep their bulk.
TEST(SandSlide, ASpikeOverStacksThatRunOutGoesDownByWhatTheyHold) {
  BedPlan g(4, 4, 1.0, 1.0, [](Model& m) {
    m.ctl.SandSlideMode = 5;
    m.ctl.ReposeAngle = 0.4;
  });
  g.z(2, 2) = 3.0;
  fillStacks(g);
  constexpr double Held = 0.01;
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) {
      g.layer(g.column(i, j), 0, 0.5 * Held, {1.0});
      g.layer(g.column(i, j), 1, 0.5 * Held, {1.0});
    }
  double stacks = 0.0;
  for (int i = 1; i <= g.ni; ++i)
    for (int j = 1; j <= g.nj; ++j) stacks += stack(g, i, j);
  const double before = bedVolume(g);
  EXPECT_EQ(sandSlide(g.m), 0);
  EXPECT_LT(g.z(2, 2), 3.0);
  EXPECT_GT(g.z(2, 2), 2.8);
  EXPECT_GT(steepestEdge(g), 2.0);
  double after = 0.0;
  for (int i = 1; i <= g.ni; ++i)
    for (int j = 1; j <= g.nj; ++j) {
      EXPECT_GE(stack(g, i, j), 0.0) << i << " " << j;
      after += stack(g, i, j);
    }
  EXPECT_NEAR(after, stacks, 1e-12);
  EXPECT_NEAR(bedVolume(g), before, 1e-12);
}

TEST(SandSlide, NothingMovesWithoutAModeOrAtTheLimit) {
  struct Case {
    const char* name;
    int mode;
    double step;  // level of the point (1, 1) above the rest
  };
  for (const Case& k : {Case{"mode 0", 0, 3.0}, Case{"negative mode", -5, 3.0}, Case{"exactly at the limit", 3, 1.0},
                        Case{"plane tilt at the limit", 200, 0.0}}) {
    SCOPED_TRACE(k.name);
    BedPlan g(3, 3, 1.0, 1.0, [&k](Model& m) { m.ctl.SandSlideMode = k.mode; });
    g.z(1, 1) = k.step;
    EXPECT_EQ(sandSlide(g.m), 0);
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 3; ++j) EXPECT_EQ(g.z(i, j), i == 1 && j == 1 ? k.step : 0.0) << i << " " << j;
  }
}

TEST(SandSlide, ColumnsWithoutCellsAreNotSwept) {
  BedPlan g(1, 1, 1.0, 1.0, [](Model& m) { m.ctl.SandSlideMode = 5; });
  g.removeColumn(1, 1);
  g.z(1, 1) = 4.0;
  sandSlide(g.m);
  EXPECT_EQ(g.z(1, 1), 4.0);
  EXPECT_EQ(g.z(0, 1), 0.0);
}

// ---- plane tilt (modes 200 and 201) ----

// A single 1 m x 1 m cell whose bed plane rises at `angle` towards the plan
// direction `azimuth`, through level 2 at its centre.
struct TiltCell : BedPlan {
  TiltCell(int mode, double angle, double azimuth, int angleFile = 0)
      : BedPlan(1, 1, 1.0, 1.0, [mode, angleFile](Model& m) {
          m.ctl.SandSlideMode = mode;
          m.ctl.BedAngleMode = angleFile;
          m.ctl.ReposeAngle = 1.0;  // 45 degrees
          m.ctl.F270Value2 = 0.5;
        }),
        gx(std::tan(angle) * std::cos(azimuth)), gy(std::tan(angle) * std::sin(azimuth)) {
    for (int i = 0; i <= 1; ++i)
      for (int j = 0; j <= 1; ++j) z(i, j) = 2.0 + gx * (i - 0.5) + gy * (j - 0.5);
  }
  // Inclination of the plane through the corners (they stay on a plane).
  double inclination() {
    const double sx = 0.5 * (z(1, 0) - z(0, 0) + z(1, 1) - z(0, 1));
    const double sy = 0.5 * (z(0, 1) - z(0, 0) + z(1, 1) - z(1, 0));
    return std::atan(std::hypot(sx, sy));
  }
  double azimuthNow() {
    return std::atan2(0.5 * (z(0, 1) - z(0, 0) + z(1, 1) - z(1, 0)), 0.5 * (z(1, 0) - z(0, 0) + z(1, 1) - z(0, 1)));
  }
  double mean() { return 0.25 * (z(0, 0) + z(1, 0) + z(0, 1) + z(1, 1)); }
  double gx, gy;
};

TEST(SandSlide, PlaneTiltTurnsASteepCellToTheLimitAboutItsMeanLevel) {
  for (const double azimuth : {0.0, 30.0 * Deg, 200.0 * Deg}) {
    SCOPED_TRACE(azimuth);
    TiltCell g(200, 50.0 * Deg, azimuth);
    std::vector<double> before = {g.z(0, 0), g.z(1, 0), g.z(0, 1), g.z(1, 1)};
    sandSlide(g.m);
    EXPECT_NEAR(g.inclination(), 45.0 * Deg, 1e-12);
    EXPECT_NEAR(g.azimuthNow(), std::remainder(azimuth, 2 * std::numbers::pi), 1e-12);
    EXPECT_NEAR(g.mean(), 2.0, 1e-12);
    // The bed-change record holds each corner's move.
    EXPECT_NEAR(g.m.BedIJ(1, 1, 1), g.z(1, 1) - before[3], 1e-14);
    EXPECT_NEAR(g.m.BedIJ(1, 0, 0), g.z(0, 0) - before[0], 1e-14);
  }
}

TEST(SandSlide, PlaneTiltLeavesGentleCellsAndCellsWithoutRoomAlone) {
  {
    TiltCell g(200, 44.0 * Deg, 0.0);
    const double z11 = g.z(1, 1);
    sandSlide(g.m);
    EXPECT_EQ(g.z(1, 1), z11);
  }
  {
    // The turn from 50 to 45 degrees needs 2 tan(5 deg) sqrt(2) = 0.247 m of
    // erodible bed at every corner; the low corner has 0.2.
    TiltCell g(200, 50.0 * Deg, 0.0);
    g.m.BedIJ(3, 0, 0) = g.z(0, 0) - 0.2;
    const double z11 = g.z(1, 1);
    sandSlide(g.m);
    EXPECT_EQ(g.z(1, 1), z11);
    EXPECT_EQ(g.m.BedIJ(1, 1, 1), 0.0);
  }
}

TEST(SandSlide, FlowPlaneTiltTakesTheLimitOfTheFlowDirection) {
  // Bed plane at 60 degrees rising to +x; the bed surface's plan normal
  // points down the slope (-x). Flow along it takes ReposeAngle (1),
  // against it the second limit (0.5), across it their mean (0.75).
  struct Case {
    const char* name;
    double u, v, slope;
  };
  for (const Case& k : {Case{"with the normal", -1.0, 0.0, 1.0}, Case{"against it", 2.0, 0.0, 0.5},
                        Case{"across it", 0.0, 1.0, 0.75}}) {
    SCOPED_TRACE(k.name);
    TiltCell g(201, 60.0 * Deg, 0.0);
    g.m.Fvec_x[1] = -std::sin(60.0 * Deg), g.m.Fvec_z[1] = std::cos(60.0 * Deg);
    g.m.Cxvel[1] = k.u, g.m.Cyvel[1] = k.v;
    sandSlide(g.m);
    EXPECT_NEAR(std::tan(g.inclination()), k.slope, 1e-12);
    EXPECT_NEAR(g.mean(), 2.0, 1e-12);
  }
}

TEST(SandSlide, PlaneTiltWithAngleFileUsesTheColumnsOwnSlope) {
  TiltCell g(200, 50.0 * Deg, 0.0, 2);
  g.m.BShieldsDown[1] = std::tan(40.0 * Deg);
  sandSlide(g.m);
  EXPECT_NEAR(g.inclination(), 40.0 * Deg, 1e-12);
  EXPECT_EQ(g.m.ctl.ReposeAngle, 1.0);
}

}  // namespace
}  // namespace nivra::test
