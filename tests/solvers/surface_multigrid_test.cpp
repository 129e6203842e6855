// The accelerators of the surface equation (one value per water column, in
// the coefficients of the bottom cells), on channels one cell deep: the
// multigrid pass gives the point solver a better start on a Poisson
// problem, merges its groups by the rules worked out here, frees imposed
// columns and ties the coarse levels to the reference column; the line
// correction leaves every grid line of block 1 with no summed residual.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "grid/grid.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::KEquation;
using test::Walls;

// A channel of x by y columns one cell deep with its coarse levels (F 168
// `levels`), the k equation selected; `more` sets further controls before
// the arrays are made.
// The coarse cells outnumber the half of the grid's: room for three times
// the grid.
test::BoxChannelShape levelShape(int x, int y, int levels, const std::function<void(ControlVars&)>& more) {
  test::BoxChannelShape s = test::boxShape(x, y, 1, 1.0, 1.0, 1.0, [levels, more](ControlVars& c) {
    c.MgLevelsRequested = levels;
    if (more) more(c);
  });
  s.capacityFactor = 3;
  return s;
}

struct Level : test::PoissonBox {
  Level(int x, int y, int levels, const std::function<void(ControlVars&)>& more = {})
      : PoissonBox(levelShape(x, y, levels, more)) {
    m.grid.blocks[1].active = 1;
    EXPECT_EQ(SetupMultigrid(m), 0) << log();
    test::assemblePoisson(m, KEquation, test::quadratic, 6.0, Walls::Lateral);
  }
  int cell(int i, int j) const { return bottomCell(m, i, j); }
  int coarse(int i, int j, int L) const { return m.CellIJK(i, j, L); }
  // The summed |residual| of the level equation.
  double residualSum() const {
    const MeshView& v = m.mesh;
    double s = 0.0;
    for (int c = 1; c <= n(); ++c)
      s += std::fabs(m.Cae[c] * m.Cf[v.nbr[2][c]] + m.Caw[c] * m.Cf[v.nbr[4][c]] + m.Can[c] * m.Cf[v.nbr[3][c]] +
                     m.Cas[c] * m.Cf[v.nbr[1][c]] + m.Csource[c] - m.Cap[c] * m.Cf[c]);
    return s;
  }
  // Uniform couplings a to every neighbour, Cap = a x neighbours + e, and
  // distinct sources and values.
  void uniform(double a, double e) {
    const MeshView& v = m.mesh;
    Array<double>* side[5] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw};
    for (int c = 1; c <= n(); ++c) {
      m.Cap[c] = e;
      for (int d = 1; d <= 4; ++d) {
        (*side[d])[c] = v.nbr[d][c] > 0 ? a : 0.0;
        m.Cap[c] += (*side[d])[c];
      }
      m.Csource[c] = 0.1 * c;
      m.Cf[c] = 0.01 * c;
    }
  }
};

// ---- AlgMGSurf ----

TEST(AlgMGSurf, OneLevelRequestedChangesNothing) {
  Level t(16, 12, 1);
  t.m.ctl.MgLevelsRequested = 1;
  for (int c = 1; c <= t.n(); ++c) t.m.Cf[c] = 0.01 * c;
  const std::vector<double> before = test::solution(t.m);
  ASSERT_EQ(AlgMGSurf(t.m), 0);
  EXPECT_EQ(test::solution(t.m), before);
}

TEST(AlgMGSurf, GivesThePointSolverABetterStart) {
  // The surface solver calls it before a few point sweeps: after it the
  // same sweeps leave a smaller residual than from the field alone.
  for (int sweeps : {2, 5, 10}) {
    Level plain(32, 16, 4), multigrid(32, 16, 4);
    plain.m.ctl.SolverSweeps[KEquation] = multigrid.m.ctl.SolverSweeps[KEquation] = sweeps;
    ASSERT_EQ(AlgMGSurf(multigrid.m), 0);
    solver(plain.m);
    solver(multigrid.m);
    SCOPED_TRACE(std::to_string(sweeps) + " sweeps");
    EXPECT_LT(multigrid.residualSum(), 0.5 * plain.residualSum());
  }
}

TEST(AlgMGSurf, GroupsMergeByTheirCountedChildren) {
  // 9 x 7 columns (i = 2..10, j = 2..8), couplings a, Cap = a x neighbours
  // + e. A group takes its children's Cap less the couplings between them;
  // of two or more children the outward couplings are halved and the centre
  // keeps its excess over them; a lone child's group keeps them whole.
  constexpr double a = 0.5, e = 0.1;
  Level t(9, 7, 3);
  t.uniform(a, e);
  ASSERT_EQ(AlgMGSurf(t.m), 0);
  struct Group {
    int i, j;  // anchor on level 2
    double cap, w, east, s, north;
  } groups[] = {
      {4, 4, 4 * a + 4 * e, a, a, a, a},              // four inner children
      {10, 2, 1.5 * a + 2 * e, a, 0.0, 0.0, 0.5 * a}, // two children on the east edge, at the south end
      {10, 8, 2 * a + e, a, 0.0, a, 0.0},             // the north-east corner column alone
  };
  for (const Group& g : groups) {
    const int c = t.coarse(g.i, g.j, 2);
    SCOPED_TRACE("level-2 cell at (" + std::to_string(g.i) + ", " + std::to_string(g.j) + ")");
    ASSERT_GT(c, t.n());
    EXPECT_DOUBLE_EQ(t.m.Cap[c], g.cap);
    EXPECT_DOUBLE_EQ(t.m.Caw[c], g.w);
    EXPECT_DOUBLE_EQ(t.m.Cae[c], g.east);
    EXPECT_DOUBLE_EQ(t.m.Cas[c], g.s);
    EXPECT_DOUBLE_EQ(t.m.Can[c], g.north);
  }
}

TEST(AlgMGSurf, AnImposedColumnEntersFreeAndTakesTheMultigridValue) {
  constexpr double a = 0.5, e = 0.1;
  Level t(9, 7, 3);
  t.uniform(a, e);
  const int b = t.cell(5, 5);
  t.m.Cap[b] = 1e20;
  t.m.Csource[b] = 1e20 * 2.0;
  ASSERT_EQ(AlgMGSurf(t.m), 0);
  const int c = t.coarse(5, 5, 1);
  EXPECT_EQ(t.m.Csource[c], 0.0);
  EXPECT_DOUBLE_EQ(t.m.Cap[c], 4 * a);
  EXPECT_EQ(t.m.Cf[b], t.m.Cf[c]);
  for (int x = 1; x <= t.n(); ++x) ASSERT_TRUE(std::isfinite(t.m.Cf[x])) << x;
}

TEST(AlgMGSurf, TheReferenceColumnHoldsEveryCoarseLevel) {
  // F 343 = 3 with the reference column (F 91) on the east edge: its
  // ancestor on each level in use, which couples west but not east, gains
  // an east coupling to it; in the end the column, like every other, takes
  // its level-1 value.
  constexpr double a = 0.5, e = 0.1;
  Level t(9, 7, 3, [](ControlVars& c) { c.SurfaceFieldSolver = 3; });
  t.m.ctl.iPres = 10, t.m.ctl.jPres = 5;
  t.uniform(a, e);
  const int r = t.cell(10, 5);
  t.m.Cap[r] = 1e20;
  t.m.Csource[r] = 1e20 * 0.75;
  ASSERT_EQ(AlgMGSurf(t.m), 0);
  const int p1 = t.coarse(10, 5, 1), p2 = t.coarse(10, 4, 2);
  ASSERT_EQ(t.m.MgCellMap(r, 0), p1);
  ASSERT_EQ(t.m.MgCellMap(p1, 0), p2);
  for (int p : {p1, p2}) {
    SCOPED_TRACE("ancestor " + std::to_string(p));
    EXPECT_EQ(t.m.Ccelle[p], r);
    EXPECT_DOUBLE_EQ(t.m.Cae[p], t.m.Caw[p]);
  }
  EXPECT_DOUBLE_EQ(t.m.Cap[p1], 3 * a + a) << "free copy (W, S, N) and the tie";
  EXPECT_EQ(t.m.Cf[r], t.m.Cf[p1]);
}

// ---- lineSumsI ----

TEST(LineSumsI, EveryLineEndsWithNoSummedResidual) {
  // The correction solves the equation summed over each line i exactly, so
  // each line's residuals add up to nothing afterwards.
  Level t(12, 6, 1, [](ControlVars& c) { c.SurfaceFieldSolver = 2; });
  for (int c = 1; c <= t.n(); ++c) t.m.Cf[c] = 0.3 * std::sin(0.7 * c);
  ASSERT_EQ(lineSumsI(t.m), 0);
  const Block& b = t.m.grid.blocks[1];
  const MeshView& v = t.m.mesh;
  const Model& m = t.m;
  for (int i = b.istart; i <= b.iend; ++i) {
    double sum = 0.0, size = 0.0;
    for (int j = b.jstart; j <= b.jend; ++j) {
      const int c = t.cell(i, j);
      const double r = m.Cae[c] * m.Cf[v.nbr[2][c]] + m.Caw[c] * m.Cf[v.nbr[4][c]] + m.Can[c] * m.Cf[v.nbr[3][c]] +
                       m.Cas[c] * m.Cf[v.nbr[1][c]] + m.Csource[c] - m.Cap[c] * m.Cf[c];
      sum += r;
      size += std::fabs(m.Csource[c]);
    }
    EXPECT_NEAR(sum, 0.0, 1e-12 * size) << "line " << i;
  }
}

TEST(LineSumsI, ASingleLineTakesItsResidualOverItsDiagonal) {
  // One line: x = R / (D - W - 1e-30), D = Σ (Cap - Can - Cas), W = Σ Caw.
  Level t(1, 5, 1, [](ControlVars& c) { c.SurfaceFieldSolver = 2; });
  double D = 0.0, W = 0.0, R = 0.0;
  const MeshView& v = t.m.mesh;
  Model& m = t.m;
  for (int c = 1; c <= t.n(); ++c) {
    m.Caw[c] = 0.05;  // a coupling west, to no cell
    m.Cf[c] = 0.1 * c;
    D += m.Cap[c] - m.Can[c] - m.Cas[c];
    W += m.Caw[c];
    R += m.Can[c] * m.Cf[v.nbr[3][c]] + m.Csource[c] + m.Cas[c] * m.Cf[v.nbr[1][c]] - m.Cap[c] * m.Cf[c];
  }
  const std::vector<double> before = test::solution(m);
  ASSERT_EQ(lineSumsI(m), 0);
  const double x = R / (D - W - 1e-30);
  for (int c = 1; c <= t.n(); ++c) EXPECT_DOUBLE_EQ(m.Cf[c], before[c] + x) << c;
}

TEST(LineSumsI, WithoutItsWorkArraysTheComputationEnds) {
  Level t(4, 3, 1);
  ASSERT_TRUE(t.m.LineSumA.null());
  EXPECT_EQ(test::exitCodeOf([&] { lineSumsI(t.m); }), 1);
  EXPECT_NE(t.log().find("lineSumsI: the line work arrays"), std::string::npos) << t.log();
}

}  // namespace
}  // namespace nivra
