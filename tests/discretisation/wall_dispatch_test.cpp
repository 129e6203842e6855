// Which wall-law mode (F 15) calls which law for which equation, the
// clearing of wall and thin cells, the per-face switch (F 305), the
// roughness that reaches the laws, and the shallow-column step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "wall_box.h"

namespace nivra {
namespace {

constexpr double Rho = 1000.0, Kappa = 0.4, Cmu = 0.09;
const double C75 = std::pow(Cmu, 0.75);

enum class Law { None, Rough, Smooth, Regime, ImposedK };

// U+ of the bed of a cell at distance y for friction velocity u*.
double roughUplus(double y, double ks) { return std::log(30.0 * y / ks) / Kappa; }
double smoothUplus(double y, double ustar) { return std::log(9.0 * ustar * y / 1e-6) / Kappa; }

// A 3 x 3 box of three cells per column, the flow along x: the bed cell of
// the middle column has the bed as its only wall, the two cells above it
// have no wall at all.
struct Dispatch {
  Dispatch() : b(3, 3, 3, y) {
    b.setFlow(1.0, 0.0, 0.0, ustar * ustar / std::sqrt(Cmu));
    bed = b.cellAt(1, 1, 0);
    middle = b.cellAt(1, 1, 1);
    top = b.cellAt(1, 1, 2);
  }
  void run(int mode, int equation, double ks) {
    b.setRoughness(ks);
    b.m.ctl.WallLawMode = mode;
    b.m.eq.Equation = equation;
    b.fill(Marker, 2.0 * Marker);
    WallLaws(b.m, 1, b.m.grid.NoCells);
  }
  static constexpr double y = 0.25, ustar = 0.05, Marker = 3.5;
  test::WallBox b;
  int bed = 0, middle = 0, top = 0;
};

// The law a mode gives a bed for one equation ("Regime": the transitional
// law, which is the rough law at ks+ = 500 and the smooth law at 0.5).
struct DispatchRow {
  int mode;
  Law velocity, k, epsilon;
};
const DispatchRow Table[] = {
    {0, Law::Rough, Law::Rough, Law::Rough},          {11, Law::Rough, Law::ImposedK, Law::Rough},
    {5, Law::Smooth, Law::Smooth, Law::Rough},        {8, Law::Regime, Law::Regime, Law::Rough},
    {9, Law::Regime, Law::Regime, Law::Rough},        {19, Law::Rough, Law::Rough, Law::Rough},
    {1, Law::None, Law::None, Law::None},             {2, Law::None, Law::None, Law::None},
    {4, Law::None, Law::None, Law::None},             {6, Law::None, Law::None, Law::None},
    {7, Law::None, Law::None, Law::None},             {10, Law::None, Law::None, Law::None},
    {12, Law::None, Law::None, Law::None},            {18, Law::None, Law::None, Law::None},
    {20, Law::None, Law::None, Law::None},            {-1, Law::None, Law::None, Law::None},
};

TEST(WallDispatch, EachModeCallsItsLawAndClearsWallCells) {
  Dispatch d;
  const double area = 4.0 * d.y * d.y, vol = 8.0 * d.y * d.y * d.y, k = d.ustar * d.ustar / std::sqrt(Cmu);
  for (const DispatchRow& row : Table) {
    for (const double ksPlus : {500.0, 0.5}) {
      const double ks = ksPlus * 1e-6 / d.ustar;
      const double rough = roughUplus(d.y, ks), smooth = smoothUplus(d.y, d.ustar);
      auto uPlusOf = [&](Law law) {
        return law == Law::Rough ? rough : law == Law::Smooth ? smooth : ksPlus > 90 ? rough : smooth;
      };
      for (const int eq : {1, 2, 3, 4, 5, 6, 7, 9}) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + ", ks+ " + std::to_string(ksPlus) + ", equation " +
                     std::to_string(eq));
        d.run(row.mode, eq, ks);
        const Model& m = d.b.m;
        // Cells without a wall keep what the sources put there.
        EXPECT_EQ(m.Cap[d.middle], Dispatch::Marker);
        EXPECT_EQ(m.Csource[d.top], 2.0 * Dispatch::Marker);
        const Law law = eq <= 3 ? row.velocity : eq == 5 ? row.k : eq == 6 ? row.epsilon : Law::None;
        if (law == Law::None) {
          EXPECT_EQ(m.Cap[d.bed], 0.0);
          EXPECT_EQ(m.Csource[d.bed], 0.0);
          // Every wall cell is cleared.
          for (int c = 1; c <= m.grid.NoCells; ++c) {
            if (m.Ccellb[c] == 0) {
              EXPECT_EQ(m.Cap[c], 0.0) << "cell " << c;
            }
          }
        } else if (eq <= 3) {
          const double a = area * Rho * d.ustar / uPlusOf(law);
          EXPECT_NEAR(m.Cap[d.bed], a, 1e-4 * a);
          // Flow along the bed: no wall-normal part to give back.
          EXPECT_NEAR(m.Csource[d.bed], 0.0, 1e-12 * a);
        } else if (eq == 5 && law == Law::ImposedK) {
          EXPECT_EQ(m.Cap[d.bed], 1e20);
        } else if (eq == 5) {
          const double cap = vol * std::sqrt(k) * 1000.0 * C75 * uPlusOf(law) / d.y;
          EXPECT_NEAR(m.Cap[d.bed], cap, 1e-9 * cap);
        } else {
          EXPECT_EQ(m.Cap[d.bed], 1e30);
        }
      }
    }
  }
}

// Side walls: mode 19 takes the smooth law there, the other modes the bed's.
TEST(WallDispatch, Mode19HasSmoothSideWallsAndARoughBed) {
  Dispatch d;
  const double ks = 0.01;  // ks+ = 500
  const int south = d.b.cellAt(1, 0, 1);  // a south wall, no bed
  const double a = 4.0 * d.y * d.y * Rho * d.ustar;
  for (const int mode : {0, 19}) {
    d.run(mode, 1, ks);
    const double uPlus = mode == 19 ? smoothUplus(d.y, d.ustar) : roughUplus(d.y, ks);
    EXPECT_NEAR(d.b.m.Cap[south], a / uPlus, 1e-4 * a / uPlus) << "mode " << mode;
  }
}

// F 92 = 1: every cell thinner than F 86 loses its sources, for every
// equation and mode.
TEST(WallDispatch, ThinCellsAreClearedWithF92) {
  Dispatch d;
  d.b.m.ctl.F92Option = 1;
  d.b.m.ctl.F86Value = 0.3;  // thicker than every half height (0.25)
  for (const int eq : {1, 4, 5, 7}) {
    d.run(7, eq, 0.01);
    for (int c = 1; c <= d.b.m.grid.NoCells; ++c) EXPECT_EQ(d.b.m.Cap[c], 0.0) << "equation " << eq << " cell " << c;
  }
  d.b.m.ctl.F86Value = 0.2;
  d.run(7, 1, 0.01);
  EXPECT_EQ(d.b.m.Cap[d.middle], Dispatch::Marker);
}

// F 305 = 1: the per-face functions do all the work; F 16 and kappa are
// left as they are, and the wall cells are cleared there.
TEST(WallDispatch, PerFaceSwitchLeavesRoughnessAndKappaAlone) {
  Dispatch d;
  Model& m = d.b.m;
  d.b.setRoughness(0.01);
  m.ctl.F305Option = 1;
  m.ctl.Roughness = -2.0;
  m.eq.Kappa = 0.123;
  for (const int mode : {0, 7}) {
    m.ctl.WallLawMode = mode;
    m.eq.Equation = 4;
    d.b.fill(Dispatch::Marker, Dispatch::Marker);
    WallLaws(m, 1, m.grid.NoCells);
    EXPECT_EQ(m.ctl.Roughness, -2.0);
    EXPECT_EQ(m.eq.Kappa, 0.123);
    EXPECT_EQ(m.Cap[d.bed], 0.0);
    EXPECT_EQ(m.Cap[d.middle], Dispatch::Marker);
  }
}

// The roughness of side walls and the top (F 16): a negative value stands
// for the roughness of the Strickler coefficient of W 1, (26 / M)^6, and
// replaces F 16 before any law uses it; a value below 1e-6 m is raised to
// it. Both stay in F 16 for every later call.
TEST(WallDispatch, NegativeRoughnessIsTheStricklerRoughness) {
  struct Case {
    double f16, strickler, expected;
  };
  const Case cases[] = {{-2.0, 50.0, std::pow(26.0 / 50.0, 6.0)},
                        {-1.0, 26.0, 1.0},
                        {-3.0, 180.0, 1e-5},  // (26/180)^6 = 9e-6, raised as the grid raises it
                        {0.0, 50.0, 1e-6},
                        {1e-8, 50.0, 1e-6},
                        {0.05, 50.0, 0.05}};
  Dispatch d;
  Model& m = d.b.m;
  const int south = d.b.cellAt(1, 0, 1);  // a south wall at 0.25 m
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f16);
    m.ctl.WallLawMode = 0;
    m.ctl.Roughness = c.f16;
    m.ctl.StricklerCoefficient = c.strickler;
    m.eq.Equation = 1;
    m.eq.Kappa = 0.0;
    WallLaws(m, 1, m.grid.NoCells);
    EXPECT_NEAR(m.ctl.Roughness, c.expected, 1e-12 * c.expected);
    EXPECT_EQ(m.eq.Kappa, 0.4);
    // The side wall follows the rough law of that roughness.
    const double uPlus = std::max(std::log(30.0 * d.y / c.expected) / Kappa, 1.0);
    const double a = 4.0 * d.y * d.y * Rho * d.ustar / uPlus;
    EXPECT_NEAR(m.Cap[south], a, 1e-4 * a);
    const double stored = m.ctl.Roughness;
    WallLaws(m, 1, m.grid.NoCells);
    EXPECT_EQ(m.ctl.Roughness, stored);
  }
}

// ---- the shallow-column step (F 92 = 1, modes 0 and 11) ----

// A 3 x 3 box of n cells per column of half height y = 0.1 m: the columns
// are shallower than F 86 = 1.01 x half depth. Each cell of the middle
// column gets the terms of a wall cell at the height of its centre above
// the bed (heights y and 3 y), the bed cell also its own bed term.
struct Shallow {
  explicit Shallow(int cells) : b(3, 3, cells, y) {
    b.setRoughness(ks);
    b.setFlow(0.5, 0.0, 0.0, ustar * ustar / std::sqrt(Cmu));
    b.m.ctl.F92Option = 1;
    b.m.ctl.F86Value = 1.01 * cells * y;
  }
  void run(int equation, int mode, int first, int last) {
    b.m.ctl.WallLawMode = mode;
    b.m.eq.Equation = equation;
    b.fill(0.0, 0.0);
    WallLaws(b.m, first, last);
  }
  // Friction coefficient and epsilon of a wall at distance z.
  static double friction(double z) { return 4.0 * y * y * Rho * ustar * Kappa / std::log(30.0 * z / ks); }
  static double epsilon(double z) { return std::pow(ustar, 3) / (Kappa * z); }
  static constexpr double y = 0.1, ks = 0.001, ustar = 0.03;
  test::WallBox b;
};

TEST(WallShallowColumns, OneCellColumnGetsItsBedTermTwice) {
  Shallow s(1);
  const int c = s.b.cellAt(1, 1, 0);
  for (const int mode : {0, 11}) {
    s.run(1, mode, 1, s.b.m.grid.NoCells);
    EXPECT_NEAR(s.b.m.Cap[c], 2.0 * Shallow::friction(Shallow::y), 2e-4 * Shallow::friction(Shallow::y));
    s.run(6, mode, 1, s.b.m.grid.NoCells);
    EXPECT_EQ(s.b.m.Cap[c], 2e30);
    EXPECT_NEAR(s.b.m.Csource[c] / 2e30, Shallow::epsilon(Shallow::y), 1e-4 * Shallow::epsilon(Shallow::y));
  }
  // Other modes have no shallow-column step.
  s.run(5, 5, 1, s.b.m.grid.NoCells);
  const double once = s.b.m.Cap[c];
  s.b.m.ctl.F92Option = 0;
  s.run(5, 5, 1, s.b.m.grid.NoCells);
  EXPECT_EQ(s.b.m.Cap[c], once);
}

TEST(WallShallowColumns, TwoCellColumnGetsTheHeightsOfItsCellCentres) {
  Shallow s(2);
  const Model& m = s.b.m;
  const int bed = s.b.cellAt(1, 1, 0), upper = s.b.cellAt(1, 1, 1);
  const double y = Shallow::y;
  s.run(1, 0, 1, m.grid.NoCells);
  EXPECT_NEAR(m.Cap[bed], 2.0 * Shallow::friction(y), 2e-4 * Shallow::friction(y));
  EXPECT_NEAR(m.Cap[upper], Shallow::friction(3.0 * y), 1e-4 * Shallow::friction(3.0 * y));
  s.run(6, 0, 1, m.grid.NoCells);
  EXPECT_EQ(m.Cap[upper], 1e30);
  EXPECT_NEAR(m.Csource[upper] / 1e30, Shallow::epsilon(3.0 * y), 1e-4 * Shallow::epsilon(3.0 * y));
  // k of the log law at 3 y is the fixed point of the upper cell's k equation.
  s.run(5, 0, 1, m.grid.NoCells);
  const double k = Shallow::ustar * Shallow::ustar / std::sqrt(Cmu);
  const double uAt3y = Shallow::ustar / Kappa * std::log(30.0 * 3.0 * y / Shallow::ks);
  EXPECT_NEAR(m.Csource[upper] / m.Cap[upper] * uAt3y * uAt3y / (0.5 * 0.5), k, 1e-4 * k);
}

TEST(WallShallowColumns, ColumnsBelongToTheRangeOfTheirBedCell) {
  Shallow s(2);
  const Model& m = s.b.m;
  const int bed = s.b.cellAt(1, 1, 0), upper = s.b.cellAt(1, 1, 1);
  // The bed cell's range writes the whole column.
  s.run(1, 0, bed, bed);
  EXPECT_NEAR(m.Cap[upper], Shallow::friction(3.0 * Shallow::y), 1e-4 * Shallow::friction(3.0 * Shallow::y));
  // A range of the upper cell alone writes no column.
  s.run(1, 0, upper, upper);
  EXPECT_EQ(m.Cap[upper], 0.0);
  // A column as deep as F 86 is left out.
  s.b.m.ctl.F86Value = 2.0 * Shallow::y;
  s.run(1, 0, bed, bed);
  EXPECT_EQ(m.Cap[upper], 0.0);
  EXPECT_NEAR(m.Cap[bed], Shallow::friction(Shallow::y), 1e-4 * Shallow::friction(Shallow::y));
}

}  // namespace
}  // namespace nivra
