// Wind on the water surface: the shear stress tau = rho_air C_d U10^2 on
// the top cells in the U and V equations (rho_air = 1.2 kg/m3, C_d from the
// drag law), and the k and epsilon of the wall layer under that stress
// fixed in the top cells. The momentum equations are mass based, so the
// force on a cell is tau times its surface area, in newtons.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/flow.h"
#include "model/model.h"
#include "support/timei_series.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// 3 x 2 columns of 2 cells, 2 m x 1 m in plan (a top surface of 2 m2), 1 m deep.
std::unique_ptr<test::BoxChannel> windyBox(double speed, double x, double y, int option) {
  auto box = std::make_unique<test::BoxChannel>(test::dumpShape());
  Model& m = box->m;
  m.ctl.WindParams = {speed, x, y};
  m.ctl.WindOption = option;
  m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
  return box;
}

bool isTop(const Model& m, int c) { return m.Ccellt[c] == 0; }

struct WindCase {
  const char* what;
  double speed;  // U10 (m/s)
  int option;
  double Cd;     // drag coefficient of the law at that speed
};

class WindShear : public ::testing::TestWithParam<WindCase> {};

TEST_P(WindShear, PushesTheTopCellsWithTheWindStress) {
  const WindCase& w = GetParam();
  const double X = 0.6, Y = -0.8;  // direction of the wind
  auto box = windyBox(w.speed, X, Y, w.option);
  Model& m = box->m;
  const double rhoAir = 1.2, area = 2.0;
  const double tau = rhoAir * w.Cd * w.speed * w.speed;  // N/m2
  for (int e : {1, 2}) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 1.0, m.Csource[c] = 0.0;
    ASSERT_EQ(WindDrag(m, e), 0);
    int tops = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double force = isTop(m, c) ? tau * (e == 1 ? X : Y) * area : 0.0;
      EXPECT_NEAR(m.Csource[c], force, 1e-9 * std::fabs(tau * area)) << e << " cell " << c;
      EXPECT_EQ(m.Cap[c], 1.0);
      tops += isTop(m, c);
    }
    EXPECT_EQ(tops, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Laws, WindShear,
    ::testing::Values(WindCase{"light_wind", 5.0, 0, 1e-3},
                      // above 5.6 m/s the drag coefficient grows with the wind
                      WindCase{"strong_wind", 14.0, 0, 1e-3 * (1.0 + 1.9 * 0.6 * 0.6)},
                      WindCase{"constant_coefficient", 8.0, 1, 1.1e-3},
                      WindCase{"root_law", 4.0, 2, 0.5e-3 * 2.0}, WindCase{"storm_root_law", 20.0, 2, 2.6e-3}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(WindShear, FixesTheTurbulenceOfTheSurfaceLayer) {
  const double U = 10.0;
  auto box = windyBox(U, 1.0, 0.0, 1);
  Model& m = box->m;
  // Friction velocity of the water under the stress, u*^2 = tau / rho_water;
  // in equilibrium k = u*^2 / sqrt(c_mu) and epsilon = u*^3 / (kappa y), y
  // the distance below the surface of the cell's centre (half its height).
  // These round numbers are the ones the program has always used: c_mu
  // taken as 0.36 in k and 0.09 in epsilon.
  const double ustar2 = 1.2 * 1.1e-3 * U * U / 1000.0;
  const double k = ustar2 * 1.66665, eps = std::pow(0.09, 0.75) * std::pow(k, 1.5) / 0.4;
  for (int e : {5, 6}) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 1.0, m.Csource[c] = 0.0;
    ASSERT_EQ(WindDrag(m, e), 0);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!isTop(m, c)) {
        EXPECT_EQ(m.Cap[c], 1.0) << c;
        continue;
      }
      const double imposed = m.Csource[c] / m.Cap[c];
      const double expected = e == 5 ? k : eps / m.Ckdist[c];
      EXPECT_NEAR(imposed, expected, 1e-4 * expected) << e << " cell " << c;
    }
  }
}

// The wind of "timei" acts only when its records give one (I, M or N
// records of a run with a wind on F 52): a series of levels (H records)
// leaves the wind of F 52.
TEST(WindShear, TakesTheWindOfTheSeriesOnlyWhenItGivesOne) {
  auto box = windyBox(5.0, 1.0, 0.0, 1);
  Model& m = box->m;
  if (m.TimeiTime.null()) {
    ASSERT_TRUE(m.TimeiTime.allocate(2));
  }
  if (m.TimeiWind.null()) {
    ASSERT_TRUE(m.TimeiWind.allocate(2, 3));
  }
  m.timei.NoTimei = 2;
  m.TimeiTime[0] = 0.0, m.TimeiTime[1] = 100.0;
  for (int r = 0; r < 2; ++r) m.TimeiWind(r, 0) = 10.0, m.TimeiWind(r, 1) = 1.0, m.TimeiWind(r, 2) = 0.0;
  struct Case {
    TimeiQuantity given;
    double speed;
  };
  for (const Case k : {Case{TimeiQuantity::Level2, 5.0}, Case{TimeiQuantity::Wind, 10.0}}) {
    test::markSeries(m, 2, {k.given});
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 1.0, m.Csource[c] = 0.0;
    ASSERT_EQ(WindDrag(m, 1), 0);
    const double force = 1.2 * 1.1e-3 * k.speed * k.speed * 2.0;  // tau times the top area of 2 m2
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (isTop(m, c)) {
        EXPECT_NEAR(m.Csource[c], force, 1e-9 * force) << k.speed << " cell " << c;
      }
  }
}

TEST(WindShear, LeavesWAndTheOtherEquationsAlone) {
  auto box = windyBox(10.0, 1.0, 1.0, 0);
  Model& m = box->m;
  for (int e : {3, 4, 7, 8}) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 1.0, m.Csource[c] = 0.0;
    ASSERT_EQ(WindDrag(m, e), 0);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      EXPECT_EQ(m.Cap[c], 1.0);
      EXPECT_EQ(m.Csource[c], 0.0);
    }
  }
}

}  // namespace
}  // namespace nivra
