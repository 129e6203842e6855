// Wall conditions of the coupled fast solver: the friction of every wall
// face is that of the rough wall law (F 15 = 0) on the same cell, and a
// cell at the log-law velocity of its wall distance feels the wall shear,
// gets the equilibrium epsilon and keeps its k as the fixed point of its k
// row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "solvers/solvers.h"
#include "wall_box.h"

namespace nivra {
namespace {

enum Row { U = 0, V = 1, W = 2, K = 3, Eps = 4 };
constexpr double Rho = 1000.0, Kappa = 0.4, Cmu = 0.09;

// A box of cubes with half size y and the coupled tables; every water
// surface is a wall too when `lid`.
struct CoupledWallBox {
  CoupledWallBox(int columnsX, int columnsY, int cells, double y, bool lid = false)
      : cubes(columnsX, columnsY, cells, y, [](ControlVars& c) { c.FastSolver = 1; }), m(cubes.m) {
    test::wholeRange(m);
    if (lid)
      for (int c = 1; c <= m.grid.NoCells; ++c)
        if (m.Ccellt[c] == 0) m.Fflagflow[m.mesh.surf[MeshView::Top][c]] = -1;
  }
  // Every row of every cell at `value`, then the wall conditions.
  void run(double value = 0.0) {
    for (int r = 0; r < CoupledRows; ++r)
      for (int c = 1; c <= m.grid.NoCells; ++c) m.CfFast(r, c) = m.Csource_size(r, c) = value;
    kEpsWallConditionsFast(m);
  }
  double centre(int r, int c) const { return m.CfFast(r, c); }
  double source(int r, int c) const { return m.Csource_size(r, c); }
  test::WallBox cubes;
  Model& m;
};

// ---- the friction of the wall law ----

TEST(CoupledWallConditions, FrictionOfEveryWallFaceIsThatOfTheRoughWallLaw) {
  struct Case {
    const char* name;
    double ks;        // F 16 and the bed roughness
    double U, V, W, k;
    int nearWall;     // F 397 value 1
    double sediment;  // suspended-sediment concentration of every cell
  } cases[] = {
      {"log law", 0.01, 0.6, 0.2, 0.05, 0.004, 0, 0.0},
      {"log law with sediment at the bed", 0.01, 0.6, -0.3, 0.02, 0.004, 0, 0.02},
      {"rough walls at the lower limit of U+", 1.2, 0.3, 0.1, 0.0, 0.002, 0, 0.0},
      {"laminar near-wall mode", 0.001, 0.05, 0.01, 0.0, 1e-8, 3, 0.0},
      {"no turbulence: laminar friction", 0.001, 0.05, 0.01, 0.0, 0.0, 3, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CoupledWallBox box(3, 3, 2, 0.05, true);
    Model& m = box.m;
    box.cubes.setRoughness(k.ks);
    box.cubes.setFlow(k.U, k.V, k.W, k.k);
    m.ctl.F397Value1 = k.nearWall;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cconc(0, c) = k.sediment;
    box.run();
    const int n = m.grid.NoCells;
    for (int eq = 1; eq <= 3; ++eq) {
      box.cubes.fill(0.0, 0.0);
      m.eq.Equation = eq;
      WallLaws(m, 1, n);
      for (int c = 1; c <= n; ++c) {
        ASSERT_EQ(box.centre(eq - 1, c), m.Cap[c]) << "equation " << eq << ", cell " << c;
        ASSERT_EQ(box.source(eq - 1, c), m.Csource[c]) << "equation " << eq << ", cell " << c;
        ASSERT_TRUE(std::isfinite(m.Cap[c]) && m.Cap[c] > 0.0) << c;  // every cell touches the bed or the lid
      }
    }
  }
}

// ---- the law of the wall in equilibrium ----

// A 3 x 3 box of one cell per column at the log-law velocity U = u* U+(y)
// along x with k = u*^2 / sqrt(Cmu): the middle cell has the bed as its
// only wall, the middle of the south row the bed and a south wall along
// the flow.
struct Equilibrium {
  Equilibrium(double ustar, double ks, double y) : box(3, 3, 1, y), m(box.m), ustar(ustar), y(y) {
    box.cubes.setRoughness(ks);
    k = ustar * ustar / std::sqrt(Cmu);
    box.cubes.setFlow(ustar * std::log(30.0 * y / ks) / Kappa, 0.0, 0.0, k);
    centre = box.cubes.cellAt(1, 1, 0);
    south = box.cubes.cellAt(1, 0, 0);
  }
  CoupledWallBox box;
  Model& m;
  double ustar, y, k = 0.0;
  int centre = 0, south = 0;
};

TEST(CoupledWallConditions, TheLogLawHoldsItsWallShearEpsilonAndK) {
  const struct {
    double ustar, ks, y;
  } rows[] = {{0.05, 0.01, 0.25}, {0.02, 0.05, 0.5}, {0.1, 0.002, 0.1}};
  for (const auto& r : rows) {
    SCOPED_TRACE("u* " + std::to_string(r.ustar) + ", ks " + std::to_string(r.ks) + ", y " + std::to_string(r.y));
    Equilibrium e(r.ustar, r.ks, r.y);
    // Whatever the sources put into a wall cell is replaced.
    e.box.run(5.0);
    const double area = 4.0 * r.y * r.y;
    const double shear = Rho * r.ustar * r.ustar * area;
    const double U = e.m.Cxvel[e.centre];
    for (int c : {e.centre, e.south}) {
      const int walls = c == e.centre ? 1 : 2;
      // Friction along the flow: rho u*^2 per face area; across it none.
      EXPECT_NEAR(e.box.centre(U, c) * U - e.box.source(U, c), walls * shear, 1e-4 * walls * shear) << c;
      EXPECT_NEAR(e.box.source(V, c), 0.0, 1e-12 * shear) << c;
      EXPECT_NEAR(e.box.source(W, c), 0.0, 1e-12 * shear) << c;
      // k is the fixed point of its own row; epsilon the equilibrium value.
      EXPECT_NEAR(e.box.source(K, c) / e.box.centre(K, c), e.k, 1e-4 * e.k) << c;
      const double eps = std::pow(r.ustar, 3) / (Kappa * r.y);
      EXPECT_GE(e.box.centre(Eps, c), walls * 1e30) << c;
      EXPECT_NEAR(e.box.source(Eps, c) / e.box.centre(Eps, c), eps, 1e-4 * eps) << c;
    }
  }
}

TEST(CoupledWallConditions, CellsWithoutWallsKeepTheirRows) {
  CoupledWallBox box(3, 3, 3, 0.1);
  Model& m = box.m;
  box.cubes.setRoughness(0.01);
  box.cubes.setFlow(0.5, 0.0, 0.0, 0.003);
  box.run(5.0);
  int kept = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    bool wall = false;
    for (int d = 1; d <= 6; ++d) wall = wall || m.Fflagflow[test::surfaceOf(m, c, d)] == -1;
    if (wall) continue;
    ++kept;
    for (int r = 0; r < CoupledRows; ++r) ASSERT_TRUE(box.centre(r, c) == 5.0 && box.source(r, c) == 5.0) << c;
  }
  EXPECT_EQ(kept, 2);  // the middle column above its bed cell (the surface is no wall here)
}

TEST(CoupledWallConditions, RoughnessAndKappaAreStoredBack) {
  struct Case {
    double f16, stored;
  } cases[] = {{0.0, 1e-4}, {5e-5, 1e-4}, {1e-4, 1e-4}, {0.01, 0.01}};
  for (const Case& k : cases) {
    CoupledWallBox box(2, 2, 1, 0.1);
    box.cubes.setFlow(0.3, 0.0, 0.0, 0.002);
    box.cubes.setRoughness(0.01);
    box.m.ctl.Roughness = k.f16;
    box.m.eq.Kappa = 0.0;
    box.run();
    EXPECT_EQ(box.m.ctl.Roughness, k.stored) << k.f16;
    EXPECT_EQ(box.m.eq.Kappa, 0.4);
  }
}

TEST(CoupledWallConditions, AVeryRoughBedHoldsUplusAtItsLowerLimit) {
  // 30 y / ks below e^0.4: the log law gives U+ < 1 and F 139 value 1 = 1 holds.
  const double y = 0.05, ks = 1.2;
  ASSERT_LT(30.0 * y / ks, std::exp(0.4));
  CoupledWallBox box(1, 1, 1, y);
  box.cubes.setRoughness(ks);
  box.cubes.setFlow(0.4, 0.0, 0.0, 0.003);
  box.run();
  const double Fstar = Rho * std::sqrt(std::sqrt(Cmu) * 0.003);
  const double A = 4.0 * y * y;
  // Four side walls (F 16 roughness, likewise at its limit) and the bed: five faces of F* A / 1.
  EXPECT_NEAR(box.centre(U, 1), 5.0 * Fstar * A, 5e-4 * Fstar * A);  // 31.62 for sqrt(1000)
}

}  // namespace
}  // namespace nivra
