// The column tridiagonal solves against dense solves of the same columns
// worked out here: the right-hand side from the horizontal neighbours at
// their values before the solve, the cells below and above implicit. The
// line through the range, the columns one after the other with the values
// of the columns solved before, columns too short to solve, the reduction
// to a Jacobi step without vertical coupling, convergence of the repeated
// solves to the direct solution of the whole equation, and a computation
// without the work arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid/grid.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::KEquation;

// The Poisson problem on columns of `cells` cells (6 x 5 of them), the line
// work arrays made, the variable away from the solution; the top
// coefficients scaled so that the column matrices are not symmetric.
struct Columns : test::PoissonBox {
  explicit Columns(int cells = 8, std::function<void(ControlVars&)> more = {})
      : PoissonBox(test::boxShape(6, 5, cells, 1.0, 1.0, cells, [more](ControlVars& c) {
          c.F186Option = 1;
          if (more) more(c);
        })) {
    for (int c = 1; c <= n(); ++c) {
      m.Cf[c] = 2.0 * std::cos(0.21 * c) + 0.05 * c;
      m.Cat[c] *= 0.7;
    }
  }
};

// The horizontal part of the right-hand side of cell c.
double lateral(const Model& m, const std::vector<double>& phi, int c) {
  const MeshView& g = m.mesh;
  return m.Can[c] * phi[g.nbr[MeshView::North][c]] + m.Cas[c] * phi[g.nbr[MeshView::South][c]] +
         m.Cae[c] * phi[g.nbr[MeshView::East][c]] + m.Caw[c] * phi[g.nbr[MeshView::West][c]] + m.Csource[c];
}

// Cells c0..c1 solved densely: Cap φ - Cab φ(c - 1) - Cat φ(c + 1) = d(c)
// with d from `phi`; cells outside take their values from `phi`.
std::vector<double> denseColumn(const Model& m, const std::vector<double>& phi, int c0, int c1) {
  const int n = c1 - c0 + 1;
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0), b(n);
  for (int k = 0; k < n; ++k) {
    const int c = c0 + k;
    a[static_cast<size_t>(k) * n + k] = m.Cap[c];
    b[k] = lateral(m, phi, c);
    if (k > 0) a[static_cast<size_t>(k) * n + k - 1] = -m.Cab[c];  // nothing below the first
    if (k + 1 < n)
      a[static_cast<size_t>(k) * n + k + 1] = -m.Cat[c];
    else if (c + 1 < static_cast<int>(phi.size()))
      b[k] += m.Cat[c] * phi[c + 1];  // the cell after the range (none after the last cell)
  }
  return test::solveDense(std::move(a), std::move(b));
}

int columnTop(const Model& m, int c) {
  while (m.Ccellt[c] > 0) c = m.Ccellt[c];
  return c;
}

TEST(TdmaColumns, OneColumnEqualsADenseSolveOfIt) {
  Columns box;
  const int c0 = bottomCell(box.m, 4, 3), c1 = columnTop(box.m, c0);
  ASSERT_EQ(c1 - c0, 7);
  const std::vector<double> before = test::solution(box.m);
  const std::vector<double> dense = denseColumn(box.m, before, c0, c1);
  box.m.grid.FirstCell = c0;
  box.m.grid.LastCell = c1;
  EXPECT_EQ(TdmaColumns(box.m), 0);
  for (int c = 1; c <= box.n(); ++c) {
    if (c < c0 || c > c1)
      ASSERT_EQ(box.m.Cf[c], before[c]) << c;
    else
      ASSERT_NEAR(box.m.Cf[c], dense[c - c0], 1e-12 * std::fabs(dense[c - c0])) << c;
  }
}

TEST(TdmaColumns, TheWholeRangeIsOneLineOfColumnsSolvedFromTheOldValues) {
  // The bed and surface cells of the Poisson columns have no coefficient
  // below and above, so the line falls apart into its columns, each solved
  // from the values before the call.
  Columns box;
  const std::vector<double> before = test::solution(box.m);
  TdmaColumns(box.m);
  for (int c0 = 1; c0 <= box.n(); c0 = columnTop(box.m, c0) + 1) {
    const int c1 = columnTop(box.m, c0);
    const std::vector<double> dense = denseColumn(box.m, before, c0, c1);
    for (int c = c0; c <= c1; ++c) ASSERT_NEAR(box.m.Cf[c], dense[c - c0], 1e-12 * std::fabs(dense[c - c0])) << c;
  }
}

TEST(TdmaColumns, OneCellTakesTheCellAfterItThroughItsTopCoefficient) {
  Columns box;
  const int c = 20;
  const std::vector<double> before = test::solution(box.m);
  box.m.grid.FirstCell = box.m.grid.LastCell = c;
  TdmaColumns(box.m);
  const double den = box.m.Cap[c] + 1e-20;
  const double expected = lateral(box.m, before, c) / den + box.m.Cat[c] / den * before[c + 1];
  EXPECT_NEAR(box.m.Cf[c], expected, 1e-14 * std::fabs(expected));
}

TEST(TdmaColumns, TheThirteenPointStencilSolvesEveryCell) {
  auto thirteen = [](ControlVars& c) { c.SecondNeighbourStencil[1] = c.SecondNeighbourStencil[KEquation] = 1; };
  Columns whole(8, thirteen), part(8, thirteen);
  part.m.grid.FirstCell = 41;
  part.m.grid.LastCell = 80;
  TdmaColumns(whole.m);
  TdmaColumns(part.m);
  EXPECT_EQ(test::solution(part.m), test::solution(whole.m));
}

TEST(TdmaPerColumn, SolvesColumnsOfFiveCellsOrMoreInTurn) {
  for (int cells : {4, 5, 8}) {
    Columns box(cells);
    std::vector<double> expected = test::solution(box.m);
    EXPECT_EQ(TdmaPerColumn(box.m), 0);
    if (cells < 5) {
      EXPECT_EQ(test::solution(box.m), expected) << "columns of 4 cells stay as they are";
      continue;
    }
    // i from the last column down, j up, each column from the values the
    // columns before it left.
    const Block& b = box.m.grid.blocks[1];
    for (int i = b.iend; i >= b.istart; --i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        const int c0 = bottomCell(box.m, i, j), c1 = columnTop(box.m, c0);
        const std::vector<double> dense = denseColumn(box.m, expected, c0, c1);
        for (int c = c0; c <= c1; ++c) expected[c] = dense[c - c0];
      }
    for (int c = 1; c <= box.n(); ++c)
      ASSERT_NEAR(box.m.Cf[c], expected[c], 1e-12 * std::fabs(expected[c])) << cells << " cells, cell " << c;
  }
}

TEST(ColumnSolves, WithoutVerticalCouplingTheyAreOneJacobiStep) {
  // The line: every cell from the old values. Per column: the first column
  // solved (i = iend, j = jstart) has seen no new value yet.
  for (bool perColumn : {false, true}) {
    Columns box;
    for (int c = 1; c <= box.n(); ++c) box.m.Cat[c] = box.m.Cab[c] = 0.0;
    const std::vector<double> before = test::solution(box.m);
    perColumn ? TdmaPerColumn(box.m) : TdmaColumns(box.m);
    const Block& b = box.m.grid.blocks[1];
    const int first = perColumn ? bottomCell(box.m, b.iend, b.jstart) : 1;
    const int last = perColumn ? columnTop(box.m, first) : box.n();
    for (int c = first; c <= last; ++c) {
      const double jacobi = lateral(box.m, before, c) / box.m.Cap[c];
      ASSERT_NEAR(box.m.Cf[c], jacobi, 1e-14 * std::fabs(jacobi)) << (perColumn ? "per column" : "line") << c;
    }
  }
}

TEST(ColumnSolves, RepeatedSolvesReachTheDirectSolution) {
  for (bool perColumn : {false, true}) {
    Columns box;
    const std::vector<double> direct = test::denseSolve(box.m);
    for (int k = 0; k < 400; ++k) perColumn ? TdmaPerColumn(box.m) : TdmaColumns(box.m);
    EXPECT_LT(test::largestDifference(box.m, direct), 1e-9) << (perColumn ? "per column" : "one line");
  }
}

TEST(ColumnSolves, WithoutTheLineWorkArraysTheComputationEnds) {
  test::PoissonBox box;  // F 186 not set: no LineSumA, LineSumB
  ASSERT_TRUE(box.m.LineSumA.null());
  const std::vector<double> before = test::solution(box.m);
  EXPECT_EQ(test::exitCodeOf([&] { TdmaColumns(box.m); }), 1);
  EXPECT_EQ(test::exitCodeOf([&] { TdmaPerColumn(box.m); }), 1);
  EXPECT_NE(box.log().find("TdmaColumns: the line work arrays LineSumA and LineSumB were not made"), std::string::npos)
      << box.log();
  EXPECT_NE(box.log().find("TdmaPerColumn: the line work arrays"), std::string::npos) << box.log();
  EXPECT_EQ(test::solution(box.m), before);
}

}  // namespace
}  // namespace nivra
