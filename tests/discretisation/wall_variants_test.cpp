// The variants of the wall laws on cells whose answer follows from the law
// itself: several walls on one cell, the vertical velocity at a side wall,
// flow through the bed (mode 9), the near-wall and k-bound variants of
// F 397, k imposed in mode 11, the epsilon variants (recirculation, wall
// distance floor, the surface condition of turbulence model 16, models
// without epsilon wall values).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "discretisation/discretisation.h"
#include "wall_box.h"

namespace nivra {
namespace {

constexpr double Rho = 1000.0, Kappa = 0.4, Cmu = 0.09;
const double C75 = std::pow(Cmu, 0.75);

// A box of cube cells of half size y = 0.25 m, roughness 0.01 m, k of
// the friction velocity u* = 0.05 m/s.
struct Cells {
  Cells(int nx, int ny, int nz) : b(nx, ny, nz, y), m(b.m) {
    b.setRoughness(ks);
    b.setFlow(1.0, 0.0, 0.0, k);
  }
  void run(int equation) {
    m.eq.Equation = equation;
    b.fill(0.0, 0.0);
    WallLaws(m, 1, m.grid.NoCells);
  }
  static constexpr double y = 0.25, ks = 0.01, ustar = 0.05;
  const double k = ustar * ustar / std::sqrt(Cmu);
  const double area = 4.0 * y * y, vol = 8.0 * y * y * y;
  // Epsilon of a wall at distance z.
  double epsilon(double z) const { return C75 * std::pow(k, 1.5) / (Kappa * z); }
  test::WallBox b;
  Model& m;
};

// A channel one column wide (the generator makes such a channel along x):
// the middle cell has walls south and north and the bed. The flow along the
// channel feels all three; k and epsilon count the south/north pair once.
TEST(WallVariants, WallsOnBothSidesGiveTwoFrictionTermsAndOneKAndEpsilonTerm) {
  for (const int faceSwitch : {0, 1}) {
    SCOPED_TRACE(faceSwitch);
    Cells s(3, 1, 1);
    s.m.ctl.F305Option = faceSwitch;
    const double uPlus = std::log(30.0 * s.y / s.ks) / Kappa;
    s.b.setFlow(s.ustar * uPlus, 0.0, 0.0, s.k);
    const int c = s.b.cellAt(1, 0, 0);
    s.run(1);
    const double shear = Rho * s.ustar * s.ustar * s.area;
    EXPECT_NEAR(s.b.force(c, s.m.Cxvel[c]), 3.0 * shear, 3e-4 * shear);
    s.run(6);
    EXPECT_EQ(s.m.Cap[c], 2e30);
    s.run(5);
    const double oneGroup = s.vol * std::sqrt(s.k) * 1000.0 * C75 * uPlus / s.y;
    EXPECT_NEAR(s.m.Cap[c], 2.0 * oneGroup, 2e-4 * oneGroup);
  }
}

// W beside a side wall: the whole coefficient damps it, nothing is given
// back; the bed lets W (its normal velocity) alone.
TEST(WallVariants, SideWallDampsTheVerticalVelocity) {
  for (const int faceSwitch : {0, 1}) {
    SCOPED_TRACE(faceSwitch);
    Cells s(3, 3, 3);
    s.m.ctl.F305Option = faceSwitch;
    s.b.setFlow(0.0, 0.0, 0.2, s.k);
    const int south = s.b.cellAt(1, 0, 1), bed = s.b.cellAt(1, 1, 0);
    s.run(3);
    EXPECT_GT(s.m.Cap[south], 0.0);
    EXPECT_EQ(s.m.Csource[south], 0.0);
    EXPECT_NEAR(s.b.force(bed, 0.2), 0.0, 1e-12 * s.m.Cap[bed]);
  }
}

// Mode 9: flow through the bed, w = (u.n)/u* taken between -0.1 and 0.4,
// raises U+ to U+ (1 + 0.25 w U+) against mode 8.
TEST(WallVariants, Mode9CorrectsTheBedForFlowThroughIt) {
  Cells s(3, 3, 1);
  const int bed = s.b.cellAt(1, 1, 0);
  const double uPlus = std::log(30.0 * s.y / s.ks) / Kappa;  // ks+ = 500: the rough law
  const struct {
    double throughFlow, w;
  } cases[] = {{1.0, 0.4}, {-1.0, -0.1}, {0.2, 0.2}, {0.0, 0.0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.throughFlow);
    s.b.setFlow(1.0, 0.0, t.throughFlow * s.ustar, s.k);
    s.m.ctl.WallLawMode = 8;
    s.run(1);
    const double mode8 = s.m.Cap[bed];
    s.m.ctl.WallLawMode = 9;
    s.run(1);
    EXPECT_NEAR(mode8 / s.m.Cap[bed], 1.0 + 0.25 * t.w * uPlus, 1e-9);
  }
}

// Near-wall mode 4: below y = r ks the bed law falls linearly to zero
// without the factor 1/kappa, so the friction rises 2.5 times across it.
TEST(WallVariants, NearWallMode4RaisesTheBedFrictionAcrossItsThreshold) {
  Cells s(3, 3, 1);
  s.m.ctl.F397Value1 = 4;
  const int bed = s.b.cellAt(1, 1, 0);
  const double r = s.m.ctl.F397Value3;
  auto friction = [&](double ks) {
    s.b.setRoughness(ks);
    s.run(1);
    return s.m.Cap[bed];
  };
  const double above = friction(s.y / r * (1.0 - 1e-7)), below = friction(s.y / r * (1.0 + 1e-7));
  EXPECT_NEAR(below / above, 2.5, 1e-5);
}

// The k bounds of F 397 value 2 with the Strickler law U/u* = M h^(1/6) /
// sqrt(g): mode 1 on a one-cell column with h its height, mode 2 with h
// half the water depth of the column.
TEST(WallVariants, StricklerBoundsOfTheBedKLaw) {
  const struct {
    int kMode, cells;
    double h;  // in units of y; 0: no bound
  } cases[] = {{1, 1, 2.0}, {1, 2, 0.0}, {2, 1, 1.0}, {2, 2, 2.0}, {0, 1, 0.0}};
  for (const auto& t : cases) {
    SCOPED_TRACE("k mode " + std::to_string(t.kMode) + ", cells " + std::to_string(t.cells));
    Cells s(3, 3, t.cells);
    s.b.setRoughness(10.1 * s.y);  // y < 0.1 ks
    s.m.ctl.F397Value2 = t.kMode;
    s.run(5);
    const double M = s.m.ctl.StricklerCoefficient;
    const double log = 2.5 * std::log(30.0 * s.y / (10.1 * s.y));
    const double uPlus = t.h > 0 ? 0.31927 * M * std::pow(t.h * s.y, 1.0 / 6.0) : log;
    const double cap = s.vol * std::sqrt(s.k) * 1000.0 * C75 * uPlus / s.y;
    EXPECT_NEAR(s.m.Cap[s.b.cellAt(1, 1, 0)], cap, 1e-6 * cap);
  }
}

// F 273 1 and 4: the pressure gradient along a side wall. A south wall cell
// between its west and east neighbours, 2 kPa apart, across its width 4 y:
// dP/ds = 2000 Pa / 1 m. Option 1 raises the friction velocity to
// sqrt(dP/ds y + u*^2 rho); option 4 blends kappa by p+ = dP/ds 3.16228e-5 / u'^3.
// Only the south face changes: the bed friction cancels against option 0.
TEST(WallVariants, PressureGradientAlongASideWall) {
  const double gradient = 2000.0 / (4.0 * Cells::y);
  const double u0 = std::sqrt(Rho * Cells::ustar * Cells::ustar);  // sqrt(S kc) = 1.58 (m/s x sqrt(rho))
  const double logLaw = std::log(30.0 * Cells::y / Cells::ks), area = 4.0 * Cells::y * Cells::y;
  const double pPlus = gradient * 3.16228e-05 / (u0 * u0 * u0);
  const struct {
    int option;
    double kappa, uPrime;
  } cases[] = {{1, Kappa, std::sqrt(gradient * Cells::y + u0 * u0)},
               {4, (0.6 * pPlus + 0.4) / (pPlus + 1.0), u0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.option);
    Cells s(3, 3, 1);
    const int c = s.b.cellAt(1, 0, 0);
    for (int x = 1; x <= s.m.grid.NoCells; ++x) s.m.Pres[x] = 0.0;
    s.m.Pres[s.b.cellAt(0, 0, 0)] = 1000.0;
    s.m.Pres[s.b.cellAt(2, 0, 0)] = 3000.0;
    s.run(1);
    const double without = s.m.Cap[c];
    s.m.ctl.F273Value1 = t.option;
    s.run(1);
    const double plain = Kappa * u0 * 31.62 * area / logLaw;
    const double with = t.kappa * t.uPrime * 31.62 * area / logLaw;
    EXPECT_NEAR(s.m.Cap[c] - without, with - plain, 1e-9 * plain);
  }
}

// Mode 11 imposes k = u*^2 / 0.3 with u* = |u| / U+ from each wall group;
// a cell with a side wall and the bed tends to the mean of the two.
TEST(WallVariants, Mode11ImposesTheMeanKOfItsWallGroups) {
  Cells s(3, 3, 1);
  s.m.ctl.WallLawMode = 11;
  s.m.ctl.Roughness = 0.05;  // side walls rougher than the bed (0.01)
  const int c = s.b.cellAt(1, 0, 0);
  s.run(5);
  const double side = 1.0 / (2.5 * std::log(30.0 * s.y / 0.05)), bed = 1.0 / (2.5 * std::log(30.0 * s.y / s.ks));
  const double expected = 0.5 * (side * side + bed * bed) / 0.3;
  EXPECT_EQ(s.m.Cap[c], 2e20);
  EXPECT_NEAR(s.m.Csource[c] / s.m.Cap[c], expected, 1e-5 * expected);
}

// Mode 19 (F 312): a cell whose flow runs against that of the cell across
// it sees its east/west wall 1.1 - cos times further away (2.1 for opposite
// flow).
TEST(WallVariants, Mode19RecirculationLengthensTheEpsilonWallDistance) {
  for (const int option : {0, 1}) {
    Cells s(3, 3, 1);
    s.m.ctl.WallLawMode = 19;
    s.m.ctl.F312Option = option;
    const int west = s.b.cellAt(0, 1, 0), across = s.b.cellAt(1, 1, 0);
    s.b.setFlow(0.0, 1.0, 0.0, s.k);
    s.m.Cyvel[across] = -1.0;
    s.run(6);
    const double factor = option ? 2.1 : 1.0;
    const double expected = s.epsilon(factor * s.y) + s.epsilon(s.y);  // side wall and bed
    EXPECT_EQ(s.m.Cap[west], 2e30);
    EXPECT_NEAR(s.m.Csource[west] / 1e30, expected, 1e-4 * expected) << "F 312 " << option;
  }
}

// F 409: the epsilon wall distance of south and north walls is raised to
// its value 2; east and west walls keep theirs.
TEST(WallVariants, MinimumWallDistanceActsOnSouthAndNorthWalls) {
  Cells s(3, 3, 3);
  s.m.ctl.F409Value1 = 1;
  s.m.ctl.F409Value2 = 2.0 * s.y;
  s.run(6);
  const int south = s.b.cellAt(1, 0, 1), west = s.b.cellAt(0, 1, 1);
  EXPECT_NEAR(s.m.Csource[south] / s.m.Cap[south], s.epsilon(2.0 * s.y), 1e-4 * s.epsilon(2.0 * s.y));
  EXPECT_NEAR(s.m.Csource[west] / s.m.Cap[west], s.epsilon(s.y), 1e-4 * s.epsilon(s.y));
}

// Turbulence model 16 (F 185 = 1): the top cell of each column gets
// epsilon of the water depth H of its column, k^1.5 / (0.43 H).
TEST(WallVariants, SurfaceEpsilonOfModel16UsesTheDepthOfTheColumn) {
  for (const int cells : {3, 1}) {
    SCOPED_TRACE(cells);
    Cells s(3, 3, cells);
    s.m.ctl.TurbulenceModel = 16;
    s.m.ctl.F185Value1 = 1;
    s.run(6);
    const int top = s.b.cellAt(1, 1, cells - 1);
    const double k15 = std::pow(s.k, 1.5), depth = 2.0 * s.y * cells;
    double expected = k15 / (0.43 * depth);
    if (cells == 1) expected += k15 / (0.21908 * s.y);  // the bed of the same cell
    EXPECT_EQ(s.m.Cap[top], cells == 1 ? 2e30 : 1e30);
    EXPECT_NEAR(s.m.Csource[top] / 1e30, expected, 1e-9 * expected);
  }
}

// Turbulence models 14 and 15 impose no epsilon at walls; k keeps its terms.
TEST(WallVariants, Models14And15HaveNoEpsilonWallValues) {
  for (const int model : {14, 15}) {
    for (const int faceSwitch : {0, 1}) {
      Cells s(3, 3, 1);
      s.m.ctl.TurbulenceModel = model;
      s.m.ctl.F305Option = faceSwitch;
      const int bed = s.b.cellAt(1, 1, 0);
      s.run(6);
      EXPECT_EQ(s.m.Cap[bed], 0.0) << model;
      s.run(5);
      EXPECT_GT(s.m.Cap[bed], 0.0) << model;
    }
  }
}

}  // namespace
}  // namespace nivra
