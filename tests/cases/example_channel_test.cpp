// The example case examples/channel run end to end as ./run.sh runs it: a
// straight river reach of 200 m by 60 m, 2 m deep, bed slope 1 per mille,
// Strickler coefficient 40, 180 m3/s. What the computed flow must show is
// the physics of a uniform channel flow: the discharge through every
// cross-section, the logarithmic velocity profile over a bed of the
// roughness the Strickler coefficient stands for, and a friction slope
// that the Manning-Strickler formula gives for that discharge and depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "example_case.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

struct Example {
  static constexpr int Columns = 40, Rows = 15;  // cell columns i = 2..41, j = 2..16
  static constexpr double Dx = 5.0, Width = 60.0, Depth = 2.0;
  static constexpr double Discharge = 180.0, Strickler = 40.0;
};

std::unique_ptr<test::ReachRun> runExample() {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::exampleFile("channel", "koosurf"));
  test::runCase(*r, test::exampleFile("channel", "control"));
  return r;
}

std::vector<int> column(const Model& m, int i, int j) {
  std::vector<int> cells;
  for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) cells.push_back(c);
  return cells;
}

TEST(ExampleChannel, ComputesTheUniformFlowOfTheReach) {
  const auto r = runExample();
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  // the 3-D ParaView file of the converged flow (F 48 10) and the bed-layer file with it
  EXPECT_TRUE(r->dir.exists("ParaView3U.vtk"));
  EXPECT_TRUE(r->dir.exists("ParaBed2D.vtk"));
  const Model& m = *r->m;

  for (int i = 3; i <= Example::Columns + 1; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, Example::Rows + 1), Example::Discharge, 1e-3 * Example::Discharge) << "cross-section " << i;

  // The slope of the water surface that the pressure implies: the mean
  // pressure of the top cells falls by rho g S per metre along the reach
  // (the pressure of the model is the part above the hydrostatic one).
  auto topPressure = [&](int i) {
    double p = 0.0;
    for (int j = 2; j <= Example::Rows + 1; ++j) p += m.Pres[column(m, i, j).back()];
    return p / Example::Rows;
  };
  const int up = 5, down = 37;  // away from the inflow and outflow cells
  const double S = (topPressure(up) - topPressure(down)) / (1000.0 * 9.81 * Example::Dx * (down - up));
  // Manning-Strickler: Q = A M R^(2/3) S^(1/2), with the hydraulic radius
  // of the bed and both banks.
  const double A = Example::Width * Example::Depth, R = A / (Example::Width + 2.0 * Example::Depth);
  const double friction = std::pow(Example::Discharge / (A * Example::Strickler * std::pow(R, 2.0 / 3.0)), 2.0);
  EXPECT_NEAR(S, friction, 0.25 * friction);

  // The log law in the middle of the reach: u = u*/kappa ln(30 z / ks),
  // ks = (26 / M)^6 the roughness of the Strickler coefficient, u* of the
  // shear the boundary carries in uniform flow (rho g R S), z above the bed.
  const double ks = std::pow(26.0 / Example::Strickler, 6.0), kappa = 0.4;
  const double uStar = std::sqrt(9.81 * R * S);
  const std::vector<int> mid = column(m, Example::Columns / 2 + 1, Example::Rows / 2 + 2);
  const int bed = mid.front();
  const double zBed = m.Czcenter[bed] - m.Ckdist[bed];
  ASSERT_GE(mid.size(), 8u);
  for (size_t k = 1; k < mid.size(); ++k) {
    const int c = mid[k];
    const double z = m.Czcenter[c] - zBed;
    const double law = uStar / kappa * std::log(30.0 * z / ks);
    EXPECT_NEAR(m.Cxvel[c], law, 0.05 * law) << "z = " << z;
  }
}

}  // namespace
}  // namespace nivra
