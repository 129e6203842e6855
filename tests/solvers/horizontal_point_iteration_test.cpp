// The horizontal point iteration on two-dimensional levels: a channel one
// cell deep, whose top and bottom faces are walls, carries the manufactured
// Poisson problem with no vertical coupling, so every variant must reach
// the direct solution of the assembled equation. The Jacobi variants give
// the same bits on any team; the size of the range decides between the
// serial and the parallel form of 29, 30 and 33; nested lists, imposed
// values and the update of one cell worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/equation/coefficient_set.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"

namespace nivra {
namespace {

using test::KEquation;
using test::Team;

// A level of columnsX x columnsY cells of 1 m; with `nine` the 9-point
// form with second-neighbour coefficients of its own.
struct Level : test::PoissonBox {
  Level(int columnsX, int columnsY, bool nine, int nested = 0)
      : PoissonBox(test::boxShape(columnsX, columnsY, 1, 1.0, 1.0, 1.0, [nested](ControlVars& c) {
          c.SecondNeighbourStencil[1] = 1;  // makes the arrays
          c.NestedGrids = nested;
        })) {
    if (!nine) return;
    m.ctl.SecondNeighbourStencil[KEquation] = 1;
    test::addSecondNeighbours(m, 0.1);
  }
  std::vector<double> run(int variant, int sweeps, int first = 1, int last = 0) {
    m.ctl.SolverVariant = variant;
    Gauss2D(m, first, last > 0 ? last : n(), sweeps);
    return test::solution(m);
  }
  // Calls of `sweeps` sweeps until nothing changes by more than 1e-12.
  int converge(int variant, int sweeps) {
    for (int k = 1; k <= 4000; ++k) {
      const std::vector<double> before = test::solution(m);
      run(variant, sweeps);
      if (test::largestDifference(m, before) < 1e-12) return k;
    }
    return 4000;
  }
};

TEST(Gauss2D, TheLevelHasNoVerticalCoupling) {
  Level level(4, 3, false);
  for (int c = 1; c <= level.n(); ++c) {
    ASSERT_EQ(level.m.Cat[c], 0.0) << c;
    ASSERT_EQ(level.m.Cab[c], 0.0) << c;
  }
}

// ---- convergence ----

TEST(Gauss2D, EveryVariantReachesTheDirectSolution) {
  // 80 cells keep 29, 30 and 33 serial; 302 make them Jacobi.
  struct Size {
    int x, y;
  } sizes[] = {{10, 8}, {151, 2}};
  Team team(2);
  for (const Size& s : sizes)
    for (bool nine : {false, true}) {
      Level level(s.x, s.y, nine);
      const std::vector<double> direct = test::denseSolve(level.m);
      for (int variant : {0, 21, 27, 29, 30, 33}) {
        SCOPED_TRACE(std::to_string(level.n()) + " cells, F 164 = " + std::to_string(variant) +
                     (nine ? ", 9 points" : ", 5 points"));
        level.reset();
        EXPECT_LT(level.converge(variant, 50), 4000);
        EXPECT_LT(test::largestDifference(level.m, direct), 1e-9);
      }
    }
}

TEST(Gauss2D, PiecesOfOneLevelSmoothedSideBySide) {
  // The multigrid's level-1 smoothing: serial Gauss2D on each piece inside
  // one parallel region, the border cells read as they are updated.
  Level level(20, 16, false);
  const std::vector<double> direct = test::denseSolve(level.m);
  Team team(2);
  const Pieces pieces = Pieces::even(1, level.n(), 2);
  for (int k = 0; k < 400; ++k) {
    const std::vector<double> before = test::solution(level.m);
    forEachPiece(pieces, [&](int, CellRange r) { Gauss2D(level.m, r.first, r.last, 25); });
    if (test::largestDifference(level.m, before) < 1e-13) break;
  }
  EXPECT_LT(test::largestDifference(level.m, direct), 1e-9);
}

// ---- which form ----

TEST(Gauss2D, JacobiVariantsGiveTheSameBitsOnAnyTeam) {
  struct Case {
    int variant;
    bool nine;
  } cases[] = {{27, false}, {27, true}, {29, false}, {30, false}, {33, false}};
  for (const Case& k : cases) {
    Level level(20, 16, k.nine);
    std::vector<double> one;
    for (int threads : {1, 2, 4}) {
      Team team(threads);
      level.reset();
      const std::vector<double> result = level.run(k.variant, 9);
      if (threads == 1)
        one = result;
      else
        EXPECT_EQ(result, one) << "F 164 = " << k.variant << ", " << threads << " threads";
    }
  }
}

TEST(Gauss2D, RangesOfMoreThan301CellsTakeJacobiFor29And30And33) {
  // 302 cells in a row of 151 x 2: over 301 of them (last - first = 300)
  // the serial Gauss-Seidel of any other variant, over all 302 the Jacobi
  // iterate of 27.
  Level level(151, 2, false);
  ASSERT_EQ(level.n(), 302);
  Team team(4);
  const std::vector<double> gaussSeidel = level.run(0, 2, 1, 301);
  level.reset();
  const std::vector<double> jacobi = level.run(27, 2);
  for (int variant : {29, 30, 33}) {
    level.reset();
    EXPECT_EQ(level.run(variant, 2, 1, 301), gaussSeidel) << variant;
    level.reset();
    EXPECT_EQ(level.run(variant, 2), jacobi) << variant;
  }
  EXPECT_NE(jacobi, level.run(0, 2));
}

TEST(Gauss2D, NinePointsAreSerialExceptFor27) {
  Level level(20, 16, true);
  const std::vector<double> serial = level.run(0, 2);
  for (int variant : {29, 30, 33}) {
    level.reset();
    EXPECT_EQ(level.run(variant, 2), serial) << variant;
  }
}

// ---- nested grids ----

TEST(Gauss2D, ANestedGridMakesOnePassEachWayEvenForNoSweeps) {
  for (int nested : {0, 1}) {
    Level level(6, 5, false, nested);
    EXPECT_EQ(level.run(0, 0) != std::vector<double>(level.n() + 1, 0.0), nested == 1) << nested;
  }
  // One pass each way whatever the count.
  Level level(6, 5, false, 1);
  const std::vector<double> once = level.run(0, 1);
  level.reset();
  EXPECT_EQ(level.run(0, 7), once);
}

TEST(Gauss2D, Variant27NeverReadsTheNestedLists) {
  Level regular(6, 5, false, 0), nested(6, 5, false, 1);
  // A listed side that would change the update of cell 10.
  Model& m = nested.m;
  m.CnoEast[10] = 2;
  m.CeastList(10, 0) = 20;
  m.CaeList(10, 0) = 5.0;
  m.CaeList(10, 1) = 7.0;
  for (Level* l : {&regular, &nested})
    for (int c = 1; c <= l->n(); ++c) l->m.Cf[c] = 1.0 + 0.01 * c;
  EXPECT_EQ(nested.run(27, 3), regular.run(27, 3));
  nested.run(0, 1);
  regular.run(0, 1);
  EXPECT_NE(test::solution(nested.m), test::solution(regular.m));
}

// ---- one cell ----

TEST(Gauss2D, OneCellTakesItsHorizontalNeighboursOnly) {
  for (bool nine : {false, true}) {
    Level level(6, 5, nine);
    Model& m = level.m;
    for (int c = 1; c <= level.n(); ++c) m.Cf[c] = std::sin(0.3 * c) + 2.0;
    const int c = 15;
    m.Cat[c] = 3.0, m.Cab[c] = 4.0;  // never read on a level
    const MeshView& g = m.mesh;
    const int e = g.nbr[MeshView::East][c], w = g.nbr[MeshView::West][c];
    const int n = g.nbr[MeshView::North][c], s = g.nbr[MeshView::South][c];
    double r = m.Cae[c] * m.Cf[e] + m.Caw[c] * m.Cf[w] + m.Can[c] * m.Cf[n] + m.Cas[c] * m.Cf[s];
    if (nine)
      r += m.Caee[c] * m.Cf[g.nbr[MeshView::East][e]] + m.Caww[c] * m.Cf[g.nbr[MeshView::West][w]] +
           m.Cann[c] * m.Cf[g.nbr[MeshView::North][n]] + m.Cass[c] * m.Cf[g.nbr[MeshView::South][s]];
    r += m.Csource[c];
    level.run(0, 1, c, c);
    EXPECT_NEAR(m.Cf[c], r / m.Cap[c], 1e-14 * std::fabs(r / m.Cap[c])) << (nine ? "9 points" : "5 points");
    // Without neighbours the source alone.
    m.Cae[c] = m.Caw[c] = m.Can[c] = m.Cas[c] = 0.0;
    if (nine) m.Caee[c] = m.Caww[c] = m.Cann[c] = m.Cass[c] = 0.0;
    level.run(0, 1, c, c);
    EXPECT_DOUBLE_EQ(m.Cf[c], m.Csource[c] / m.Cap[c]);
  }
}

TEST(Gauss2D, AnImposedValueStaysInEveryVariant) {
  Team team(4);
  for (int variant : {0, 27, 29, 30}) {
    Level level(20, 16, false);
    imposeValue(level.m, 77, 2.5);
    level.run(variant, 5);
    EXPECT_NEAR(level.m.Cf[77], 2.5, 1e-14) << variant;
  }
}

}  // namespace
}  // namespace nivra
