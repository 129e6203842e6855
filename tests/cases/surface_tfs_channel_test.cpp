// A sloping channel whose free surface moves column by column with the
// pressure in each column's top cell (F 36 = 1): the water starts flat at
// the outflow's normal level and comes to uniform flow, the depth of
// Manning-Strickler's formula along the middle of the reach with the
// discharge through every cross-section.
//
// The level change of a column is read from the pressure of its top cell
// as it stands, so the pressure needs a level of reference: the boundary
// cells of the outflow take the hydrostatic pressure under the surface
// (F 234), and the time series holds the outflow level at the normal level.
// The run is transient (time steps of 10 s with 10 inner iterations): only
// a transient run carries the flow field onto the regenerated grid when a
// moved surface changes the number of cells in a column, and the surface
// moves after every outer iteration. In slow flow the corner weights put
// each column's change on its upstream corners; the smoothing of F 154
// damps the odd-even mode of the grid-point levels that the column means
// do not see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// 200 m by 20 m, bed slope 1 in 1000, Strickler 40, 24 m3/s.
constexpr int PointsI = 21, PointsJ = 5;  // cell columns i = 2..21, j = 2..5
constexpr double Dx = 10.0, Dy = 5.0, Width = (PointsJ - 1) * Dy;
constexpr double Slope = 0.001, Strickler = 40.0, Q = 24.0, BedAtZero = 10.0;
// The surface has settled after about 100 outer iterations (1000 s).
constexpr int Outer = 150;

// Uniform flow over the bed and both banks: Q = M B h (B h / (B + 2 h))^(2/3)
// S^(1/2), solved for h by halving the bracket.
double uniformDepth() {
  auto q = [](double h) {
    return Strickler * Width * h * std::pow(Width * h / (Width + 2.0 * h), 2.0 / 3.0) * std::sqrt(Slope);
  };
  double low = 0.0, high = 10.0;
  while (high - low > 1e-10) {
    const double h = 0.5 * (low + high);
    (q(h) > Q ? high : low) = h;
  }
  return 0.5 * (low + high);
}

std::unique_ptr<test::ReachRun> runColumnWise(double hn) {
  const double outflowLevel = BedAtZero - Slope * Dx * PointsI + hn;
  auto run = std::make_unique<test::ReachRun>();
  run->dir.write("koosurf", test::straightKoosurf({PointsI, PointsJ, Dx, Dy, BedAtZero, outflowLevel, Slope, 0.0}));
  char series[120];
  std::snprintf(series, sizeof series, "H 0 -1 %.6f\nH 1e9 -1 %.6f\n", outflowLevel, outflowLevel);
  run->dir.write("timei", series);
  char control[400];
  std::snprintf(control, sizeof control,
                "T sloping channel, surface column by column\nG 1 25 10 11 1\nF 2 YHUW\nF 314 1 1\nF 237 1 %g\n"
                "F 237 2 %g\nW 1 %g\nK 1 %d 5\nK 5 0 0 0 1 0 0\nF 36 1\nF 33 10 10\nF 234 1\nF 154 1 0.1\n",
                Q, Q, Strickler, Outer);
  test::runCase(*run, control);
  return run;
}

// The head of the top cell's pressure above its centre minus its half
// height: the level change the column still asks for (m).
double askedChange(const Model& m, int i, int j) {
  const int t = columnTop(m.mesh, bottomCell(m, i, j));
  return m.Pres[t] / 9810.0 - m.Ckdist[t];
}

TEST(ColumnWiseSurfaceChannel, SettlesAtTheNormalDepthWithTheDischargeInEverySection) {
  const double hn = uniformDepth();
  const auto run = runColumnWise(hn);
  ASSERT_EQ(run->code, 0) << run->log;
  EXPECT_EQ(run->log.find("not available"), std::string::npos) << run->log;
  EXPECT_EQ(run->log.find("diverged"), std::string::npos) << run->log;
  const Model& m = *run->m;
  EXPECT_EQ(m.flow.Iter, Outer);
  // The surface stands where the pressure under it puts it, up to the
  // outflow.
  for (int i = 4; i <= PointsI; ++i)
    for (int j = 2; j <= PointsJ; ++j) EXPECT_NEAR(askedChange(m, i, j), 0.0, 0.002) << "column " << i << " " << j;
  for (int i = 8; i <= 14; ++i)
    for (int j = 2; j < PointsJ; ++j)
      EXPECT_NEAR(m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1), hn, 0.05 * hn) << "grid point " << i << " " << j;
  for (int i = 3; i <= PointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, PointsJ), Q, 0.01 * Q) << "cross-section " << i;
}

}  // namespace
}  // namespace nivra
