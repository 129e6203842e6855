// A sloping channel whose water surface is free: it starts flat at the
// level of the outflow and the pressure field moves it (F 36 = 2) until the
// flow is uniform. The reference column at the outflow (F 91) holds the
// level there. What must come out is the physics of uniform flow: the
// Manning-Strickler normal depth along the reach and the discharge through
// every cross-section, and a run that ends converged although its grid is
// regenerated under every new surface. The surface G 6 relaxes by a half.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

struct Sloping {
  static constexpr int PointsI = 21, PointsJ = 5;  // cell columns i = 2..21 (200 m), j = 2..5 (20 m)
  static constexpr double Dx = 10.0, Dy = 5.0;
  static constexpr double Width = (PointsJ - 1) * Dy;
  static constexpr double Slope = 0.001, Strickler = 40.0, Discharge = 24.0;  // m3/s
  static constexpr double BedAtZero = 10.0;
  // The surface moves every 10 outer iterations once the residual is below
  // 100 and has settled after about 800; the grid regenerated under each
  // new surface keeps the face fluxes, so the run goes on to converge
  // (after about 1500 outer iterations) well within this many.
  static constexpr int OuterIterations = 3000;
};

// Depth h of uniform flow: Q = M A R^(2/3) S^(1/2), A = B h, R = A / (B + 2 h)
// (bed and both banks), solved by bisection.
double normalDepth() {
  const double B = Sloping::Width;
  auto discharge = [&](double h) {
    const double A = B * h, R = A / (B + 2.0 * h);
    return Sloping::Strickler * A * std::pow(R, 2.0 / 3.0) * std::sqrt(Sloping::Slope);
  };
  double lo = 0.01, hi = 20.0;
  for (int k = 0; k < 100; ++k) {
    const double h = 0.5 * (lo + hi);
    (discharge(h) < Sloping::Discharge ? lo : hi) = h;
  }
  return 0.5 * (lo + hi);
}

std::unique_ptr<test::ReachRun> runSlopingChannel(double hn) {
  // The water starts flat at the normal-depth level of the outflow end.
  const double xOut = Sloping::Dx * Sloping::PointsI;
  const double outflowLevel = Sloping::BedAtZero - Sloping::Slope * xOut + hn;
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::straightKoosurf({Sloping::PointsI, Sloping::PointsJ, Sloping::Dx, Sloping::Dy,
                                                 Sloping::BedAtZero, outflowLevel, Sloping::Slope, 0.0}));
  char control[400];
  std::snprintf(control, sizeof control,
                "T sloping channel with a free surface\nG 1 25 10 11 1\nF 2 YHUW\nF 314 1 1\nF 237 1 %g\n"
                "F 237 2 %g\nW 1 %g\nK 1 %d 5\nK 5 0 0 0 1 0 0\nF 36 2\nF 91 %d 3\nG 6 0 0 0 0.5 1\n",
                Sloping::Discharge, Sloping::Discharge, Sloping::Strickler, Sloping::OuterIterations,
                Sloping::PointsI);
  test::runCase(*r, control);
  return r;
}

TEST(SlopingChannel, TheFreeSurfaceSettlesAtTheNormalDepthWithTheDischargeInEverySection) {
  const double hn = normalDepth();
  const auto r = runSlopingChannel(hn);
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model& m = *r->m;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_LT(m.flow.Iter, Sloping::OuterIterations);

  // depth from bed to surface in the middle of the reach, away from both ends
  for (int i = 8; i <= 14; ++i)
    for (int j = 2; j <= Sloping::PointsJ - 1; ++j) {
      const double depth = m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1);
      EXPECT_NEAR(depth, hn, 0.05 * hn) << "grid point " << i << " " << j;
    }
  for (int i = 3; i <= Sloping::PointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, Sloping::PointsJ), Sloping::Discharge, 0.005 * Sloping::Discharge)
        << "cross-section " << i;
}

}  // namespace
}  // namespace nivra
