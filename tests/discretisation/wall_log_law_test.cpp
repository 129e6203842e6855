// The wall laws in equilibrium with the law of the wall: a cell whose
// velocity follows the log law at its wall distance y for a friction
// velocity u*, and whose k is u*^2 / sqrt(Cmu), must feel the wall shear
// rho u*^2 on each wall face along the flow, get epsilon = u*^3 / (kappa y),
// and keep its k as the fixed point of its own k equation. Checked for
// every law of every path (F 15 modes and the per-face functions of F 305).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "discretisation/discretisation.h"
#include "wall_box.h"

namespace nivra {
namespace {

constexpr double Rho = 1000.0, Nu = 1e-6, Kappa = 0.4, Cmu = 0.09;

enum class Law { Rough, Smooth };

struct Row {
  int mode;          // F 15
  int faceSwitch;    // F 305
  Law law;           // the law the wall follows for this row's roughness
  bool sidesToo;     // the side walls follow the same law as the bed
  double ustar, ks, y;
};

std::string name(const Row& r) {
  return "mode " + std::to_string(r.mode) + (r.faceSwitch ? " per face" : "") + ", u* " + std::to_string(r.ustar) +
         ", ks " + std::to_string(r.ks) + ", y " + std::to_string(r.y);
}

// U+ of the law at wall distance y.
double uPlus(const Row& r) {
  return r.law == Law::Rough ? std::log(30.0 * r.y / r.ks) / Kappa : std::log(9.0 * r.ustar * r.y / Nu) / Kappa;
}

// Rough rows have ks u* / nu well above 90, smooth rows well below 2.25, so
// the transitional law of modes 8 and 9 follows the rough or smooth law.
const Row Rows[] = {
    {0, 0, Law::Rough, true, 0.05, 0.01, 0.25},   {0, 0, Law::Rough, true, 0.02, 0.05, 0.5},
    {0, 0, Law::Rough, true, 0.1, 0.002, 0.1},    {11, 0, Law::Rough, true, 0.05, 0.01, 0.25},
    {19, 0, Law::Rough, false, 0.05, 0.01, 0.25}, {5, 0, Law::Smooth, true, 0.03, 1e-5, 0.1},
    {5, 0, Law::Smooth, true, 0.01, 1e-5, 0.5},   {8, 0, Law::Rough, true, 0.05, 0.01, 0.25},
    {8, 0, Law::Smooth, true, 0.02, 1e-5, 0.1},   {9, 0, Law::Rough, true, 0.05, 0.01, 0.25},
    {9, 0, Law::Smooth, true, 0.02, 1e-5, 0.1},   {0, 1, Law::Rough, true, 0.05, 0.01, 0.25},
    {0, 1, Law::Rough, true, 0.02, 0.05, 0.5},    {5, 1, Law::Smooth, true, 0.03, 1e-5, 0.1},
    {8, 1, Law::Rough, true, 0.05, 0.01, 0.25},   {8, 1, Law::Smooth, true, 0.02, 1e-5, 0.1},
};

// A 3 x 3 box of one cell per column, the flow along x at the log-law
// velocity: the middle cell has the bed as its only wall, the middle cell
// of the south row the bed and a south wall, both along the flow.
struct Equilibrium {
  explicit Equilibrium(const Row& r) : b(3, 3, 1, r.y), m(b.m), k(r.ustar * r.ustar / std::sqrt(Cmu)) {
    m.ctl.WallLawMode = r.mode;
    m.ctl.F305Option = r.faceSwitch;
    b.setRoughness(r.ks);
    b.setFlow(r.ustar * uPlus(r), 0.0, 0.0, k);
    centre = b.cellAt(1, 1, 0);
    south = b.cellAt(1, 0, 0);
  }
  void run(int equation) {
    b.fill(5.0, 7.0);
    m.eq.Equation = equation;
    WallLaws(m, 1, m.grid.NoCells);
  }
  test::WallBox b;
  Model& m;
  double k;
  int centre = 0, south = 0;
};

TEST(WallLogLaw, FrictionIsTheWallShearOnEachFaceAlongTheFlow) {
  for (const Row& r : Rows) {
    SCOPED_TRACE(name(r));
    Equilibrium e(r);
    e.run(1);
    const double U = e.m.Cxvel[e.centre];
    const double area = 4.0 * r.y * r.y;
    const double shear = Rho * r.ustar * r.ustar * area;
    EXPECT_NEAR(e.b.force(e.centre, U), shear, 1e-4 * shear);
    if (r.sidesToo) {
      EXPECT_NEAR(e.b.force(e.south, U), 2.0 * shear, 2e-4 * shear);
    }
    // Across the flow (V) the friction holds V = 0 with no force.
    e.run(2);
    EXPECT_NEAR(e.b.force(e.centre, 0.0), 0.0, 1e-12 * shear);
  }
}

TEST(WallLogLaw, EpsilonIsTheEquilibriumValue) {
  for (const Row& r : Rows) {
    SCOPED_TRACE(name(r));
    Equilibrium e(r);
    e.run(6);
    const double eps = std::pow(r.ustar, 3) / (Kappa * r.y);
    // The per-face functions write Cmu^0.75 rounded to 0.1643.
    const double tolerance = r.faceSwitch ? 2e-4 : 1e-4;
    EXPECT_GE(e.m.Cap[e.centre], 1e30);
    EXPECT_NEAR(e.m.Csource[e.centre] / e.m.Cap[e.centre], eps, tolerance * eps);
    EXPECT_NEAR(e.m.Csource[e.south] / e.m.Cap[e.south], eps, tolerance * eps);
  }
}

TEST(WallLogLaw, KOfTheLogLawIsTheFixedPointOfTheWallCellsKEquation) {
  for (const Row& r : Rows) {
    SCOPED_TRACE(name(r));
    Equilibrium e(r);
    e.run(5);
    // The wall cell's equation alone: Cap k = Csource.
    ASSERT_GT(e.m.Cap[e.centre], 0.0);
    EXPECT_NEAR(e.m.Csource[e.centre] / e.m.Cap[e.centre], e.k, 1e-4 * e.k);
    if (r.sidesToo) {
      EXPECT_NEAR(e.m.Csource[e.south] / e.m.Cap[e.south], e.k, 1e-4 * e.k);
    }
  }
}

// Suspended sediment at the bed: with the concentration c = 0.04 in every
// cell the sediment factor fs = 1 + 2.5 c = 1.1 raises the imposed epsilon
// of the bed group, and the U+ of the bed's k terms, by fs; a cell whose
// only wall is a side wall keeps the clear-water value. A 3 x 3 box of two
// cells per column on a rough bed at the log-law flow: the bed cell of the
// middle column has the bed as its only wall, the upper cell of the middle
// south column only its south wall.
TEST(WallLogLaw, SuspendedSedimentRaisesTheBedTermsBySedimentFactor) {
  struct Case {
    const char* what;
    int mode, turbulenceModel;
  };
  const double ustar = 0.05, ks = 0.01, y = 0.25, c = 0.04, fs = 1.0 + 2.5 * c;
  const double k = ustar * ustar / std::sqrt(Cmu), k15 = std::pow(k, 1.5), C75 = std::pow(Cmu, 0.75);
  const double U = ustar * std::log(30.0 * y / ks) / Kappa;
  for (const Case& t : {Case{"mode 0", 0, 0}, Case{"mode 19", 19, 0}, Case{"mode 0, turbulence model 16", 0, 16}}) {
    SCOPED_TRACE(t.what);
    test::WallBox b(3, 3, 2, y);
    Model& m = b.m;
    m.ctl.WallLawMode = t.mode;
    m.ctl.TurbulenceModel = t.turbulenceModel;
    b.setRoughness(ks);
    b.setFlow(U, 0.0, 0.0, k);
    ASSERT_FALSE(m.Cconc.null());
    for (int cell = 1; cell <= m.grid.NoCells; ++cell) m.Cconc(0, cell) = c;
    const int bed = b.cellAt(1, 1, 0), side = b.cellAt(1, 0, 1);
    auto assemble = [&](int equation) {
      b.fill(5.0, 7.0);
      m.eq.Equation = equation;
      WallLaws(m, 1, m.grid.NoCells);
    };

    assemble(6);
    // The clear-water value of the wall group at distance y.
    const double clear = t.turbulenceModel == 16 ? k15 / (0.21908 * y + 1e-20) : C75 * k15 / (Kappa * y);
    EXPECT_GE(m.Cap[bed], 1e30);
    EXPECT_NEAR(m.Csource[bed] / m.Cap[bed], fs * clear, 1e-9 * clear);
    EXPECT_GE(m.Cap[side], 1e30);
    EXPECT_NEAR(m.Csource[side] / m.Cap[side], clear, 1e-9 * clear);

    // k of the bed cell: the dissipation Cvol sqrt(k) rho C75 U+ / y and
    // the production Cvol U^2 (rho u* / U+) / y, U+ = fs ln(30 y / ks) / kappa.
    assemble(5);
    const double uPlus = fs * std::log(30.0 * y / ks) / Kappa;
    const double rhoUstar = std::sqrt(1000.0 * std::sqrt(Cmu) * k) * 31.62;
    const double dissipation = m.Cvol[bed] * std::sqrt(k) * 1000.0 * C75 * uPlus / y;
    const double production = m.Cvol[bed] * U * U * (rhoUstar / uPlus) / y;
    EXPECT_NEAR(m.Cap[bed], dissipation, 1e-9 * dissipation);
    EXPECT_NEAR(m.Csource[bed], production, 1e-9 * production);
  }
}

// Turbulence model 3 treats every cell as a wall cell at half its
// horizontal size: a cell at the log-law velocity of that distance keeps
// its k and gets the equilibrium epsilon, wall or not.
TEST(WallLogLaw, SpecialModelKeepsTheLogLawKInEveryCell) {
  const Row r{0, 0, Law::Rough, true, 0.05, 0.01, 0.25};
  Equilibrium e(r);
  e.m.ctl.TurbulenceModel = 3;
  // The distance of the special model: half the horizontal size, y here.
  e.run(5);
  for (int c = 1; c <= e.m.grid.NoCells; ++c)
    EXPECT_NEAR(e.m.Csource[c] / e.m.Cap[c], e.k, 1e-4 * e.k) << "cell " << c;
  e.run(6);
  const double eps = std::pow(r.ustar, 3) / (Kappa * r.y);
  for (int c = 1; c <= e.m.grid.NoCells; ++c)
    EXPECT_NEAR(e.m.Csource[c] / e.m.Cap[c], eps, 1e-4 * eps) << "cell " << c;
}

}  // namespace
}  // namespace nivra
