// The sloping channel with a free surface moved by the water-level
// equations (F 36 = 4, 7, 8 and 9) instead of the pressure field, on the
// surface computation's own route (F 323 = 0, the default) and through the
// dispatch (F 323 = 1): water started flat at the level of the
// outflow, the reference column at the outflow (F 91) holding the level
// there, the surface moved every 10 outer iterations while the residual
// allows it (a few times near 150, then from about 600 on), G 6 relaxing
// each change by a half.
// Whatever the equation, the surface must come to the Manning-Strickler
// normal depth in the middle of the reach with the discharge through every
// cross-section.
//
// The runs are as short as each equation allows. The columns of the
// outflow cross-section other than the reference column have no downstream
// neighbour, and with the default weights (none upstream in subcritical
// flow, almost none across) nothing holds their level: over many more
// iterations the points there drift apart across the channel, and F 36 = 4
// leaves the 5 % band after about 800 outer iterations on either route
// (7, 8 and 9 stay within it to 1500).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// 200 m x 20 m, bed slope 0.001, Strickler 40, 24 m3/s.
constexpr int PointsI = 21, PointsJ = 5;  // cell columns i = 2..21, j = 2..5
constexpr double Dx = 10.0, Dy = 5.0, Width = (PointsJ - 1) * Dy;
constexpr double Slope = 0.001, Strickler = 40.0, Discharge = 24.0, BedAtZero = 10.0;

// Depth of uniform flow over the bed and both banks, Q = M A R^(2/3)
// S^(1/2) with A = B h and R = A / (B + 2 h), by bisection.
double normalDepth() {
  auto discharge = [](double h) {
    const double A = Width * h, R = A / (Width + 2.0 * h);
    return Strickler * A * std::pow(R, 2.0 / 3.0) * std::sqrt(Slope);
  };
  double lo = 0.01, hi = 20.0;
  for (int k = 0; k < 100; ++k) (discharge(0.5 * (lo + hi)) < Discharge ? lo : hi) = 0.5 * (lo + hi);
  return 0.5 * (lo + hi);
}

struct EquationCase {
  const char* name;
  int F36;
  int F323;                // 0: the surface computation's own equations, 1: the dispatch's
  int outer;               // outer iterations of the run
  const char* extra = "";  // further data sets
};

class LevelEquationChannel : public ::testing::TestWithParam<EquationCase> {};

TEST_P(LevelEquationChannel, ReachesTheNormalDepthWithTheDischargeInEverySection) {
  const EquationCase& e = GetParam();
  const double hn = normalDepth();
  const double outflowLevel = BedAtZero - Slope * Dx * PointsI + hn;
  test::ReachRun r;
  r.dir.write("koosurf", test::straightKoosurf({PointsI, PointsJ, Dx, Dy, BedAtZero, outflowLevel, Slope, 0.0}));
  char control[400];
  std::snprintf(control, sizeof control,
                "T sloping channel, level equation\nG 1 25 10 11 1\nF 2 YHUW\nF 314 1 1\nF 237 1 %g\n"
                "F 237 2 %g\nW 1 %g\nK 1 %d 5\nK 5 0 0 0 1 0 0\nF 36 %d\nF 323 %d\nF 91 %d 3\n"
                "G 6 0 0 0 0.5 1\n%s",
                Discharge, Discharge, Strickler, e.outer, e.F36, e.F323, PointsI, e.extra);
  test::runCase(r, control);
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(r.log.find("not available"), std::string::npos) << r.log;
  const Model& m = *r.m;
  EXPECT_EQ(m.flow.Iter, e.outer);
  EXPECT_GT(m.flow.SurfaceRefState, 0) << "the surface was never moved";

  for (int i = 8; i <= 14; ++i)
    for (int j = 2; j <= PointsJ - 1; ++j) {
      const double depth = m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1);
      EXPECT_NEAR(depth, hn, 0.05 * hn) << "grid point " << i << " " << j;
    }
  for (int i = 3; i <= PointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, PointsJ), Discharge, 0.01 * Discharge) << "cross-section " << i;
}

// Outer iterations: the first count (in steps of 30 to 50) after which
// depth and discharge are both within their bands once the surface moves
// again from about 600 on. The dispatch's F 36 = 9 solves its strongly
// anisotropic conductance equation (ten times the distance along the flow
// as across, with almost no flow across) only with the line sums of
// F 343 = 2: point sweeps alone stop on their change rule long before the
// surface has its slope. F 36 = 4 with the default weights is within its
// bands after the first moves (400) but leaves the depth band again once
// the surface moves on from about 600: the outflow columns beside the
// reference column have no downstream neighbour and no upstream weight in
// subcritical flow, so nothing holds them. With every neighbour weighted (F 278 = 9) the
// outflow columns are tied to the reference column and F 36 = 4 settles
// for good: the same depth after 1000 outer iterations as after 1500.
INSTANTIATE_TEST_SUITE_P(
    SlopingChannel, LevelEquationChannel,
    ::testing::Values(EquationCase{"Own_F36_4", 4, 0, 400}, EquationCase{"Own_F36_7", 7, 0, 620},
                      EquationCase{"Own_F36_8", 8, 0, 620}, EquationCase{"Own_F36_9", 9, 0, 680},
                      EquationCase{"Dispatch_F36_4", 4, 1, 400}, EquationCase{"Dispatch_F36_7", 7, 1, 620},
                      EquationCase{"Dispatch_F36_8", 8, 1, 620},
                      EquationCase{"Dispatch_F36_9_LineSums", 9, 1, 620, "F 343 2\n"},
                      EquationCase{"Own_F36_4_EveryNeighbourWeighted", 4, 0, 1000, "F 278 9\n"}),
    [](const ::testing::TestParamInfo<EquationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivra
