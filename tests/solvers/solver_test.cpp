// The solver driver and symmetric Gauss-Seidel on a generated box channel
// carrying a manufactured Poisson problem with Dirichlet walls: convergence
// to the direct solution, the serial and parallel piece forms, imposed
// values, the sweep counts of K 4, the method table and the nested-grid and
// 13-point forms against updates worked out in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "discretisation/discretisation.h"
#include "discretisation/equation/coefficient_set.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::KEquation;
using test::linear;
using test::PoissonBox;
using test::quadratic;

// ---- convergence ----

TEST(SymmetricGaussSeidel, ReachesTheDirectSolutionOfTheAssembledEquation) {
  PoissonBox box;
  ASSERT_EQ(box.n(), 240) << box.log();
  const std::vector<double> direct = test::denseSolve(box.m);
  SymmetricGaussSeidel(box.m, 1, box.n(), 300);
  EXPECT_LT(test::largestDifference(box.m, direct), 1e-10);
  // The discrete solution lies near the field it was made from.
  double error = 0.0;
  for (int c = 1; c <= box.n(); ++c)
    error = std::max(error, std::fabs(direct[c] - quadratic(box.m.Cxcenter[c], box.m.Cycenter[c], box.m.Czcenter[c])));
  EXPECT_LT(error, 0.5);
}

TEST(SymmetricGaussSeidel, ReproducesALinearFieldExactly) {
  PoissonBox box;
  box.assemble(linear, 0.0);
  SymmetricGaussSeidel(box.m, 1, box.n(), 300);
  for (int c = 1; c <= box.n(); ++c)
    ASSERT_NEAR(box.m.Cf[c], linear(box.m.Cxcenter[c], box.m.Cycenter[c], box.m.Czcenter[c]), 1e-10) << c;
}

// ---- pieces ----

TEST(SolverPieces, OnePieceGivesTheSerialBits) {
  PoissonBox box;
  SymmetricGaussSeidel(box.m, 1, box.n(), 7);
  const std::vector<double> serial = test::solution(box.m);
  box.reset();
  box.m.ctl.NoThreads = 1;
  box.m.ctl.SolverSweeps[KEquation] = 7;
  ASSERT_EQ(solverMethod(box.m), SolverMethod::Pieces);
  solver(box.m);
  EXPECT_EQ(std::memcmp(serial.data(), box.m.Cf, serial.size() * sizeof(double)), 0);
}

TEST(SolverPieces, TwoToEightPiecesAgreeWithTheSerialSolutionAfterConvergence) {
  PoissonBox box;
  const std::vector<double> direct = test::denseSolve(box.m);
  for (int pieces = 2; pieces <= 8; ++pieces) {
    box.reset();
    box.m.ctl.NoThreads = pieces;
    const int calls = box.solveToConvergence(100);
    EXPECT_LT(calls, 2000) << pieces << " pieces did not settle";
    EXPECT_LT(test::largestDifference(box.m, direct), 1e-9) << pieces << " pieces";
  }
}

TEST(SolverPieces, AFixedCellReturnsItsImposedValueSeriallyAndInPieces) {
  for (int pieces : {0, 4}) {
    PoissonBox box;
    const int fixed = 100;
    imposeValue(box.m, fixed, 2.5);
    const std::vector<double> direct = test::denseSolve(box.m);
    box.m.ctl.NoThreads = pieces;
    box.solveToConvergence(50);
    EXPECT_DOUBLE_EQ(box.m.Cf[fixed], 2.5) << pieces;
    EXPECT_LT(test::largestDifference(box.m, direct), 1e-9) << pieces;
  }
}

TEST(SolverPieces, AnEmptyRangeChangesNothing) {
  for (int nested : {0, 1})
    for (int pieces : {0, 3}) {
      PoissonBox box([&](ControlVars& c) { c.NestedGrids = nested; });
      for (int c = 0; c <= box.n(); ++c) box.m.Cf[c] = 0.25 * c;
      const std::vector<double> before = test::solution(box.m);
      box.m.ctl.NoThreads = pieces;
      box.m.grid.FirstCell = 50;
      box.m.grid.LastCell = 49;
      solver(box.m);
      SymmetricGaussSeidel(box.m, 50, 49, 3);
      EXPECT_EQ(test::solution(box.m), before) << "nested " << nested << ", pieces " << pieces;
    }
}

TEST(SolverPieces, ElementZeroIsNeverSolved) {
  // A range from cell 0 (FirstCell left at its initial 0, or block 1 of a
  // grid without blocks under SlideMode 1) starts at cell 1.
  for (int slide : {0, 1})
    for (int pieces : {0, 3}) {
      PoissonBox box;
      box.m.ctl.SlideMode = slide;
      box.m.ctl.NoThreads = pieces;
      box.m.grid.FirstCell = 0;
      box.m.grid.blocks[1].cellstart = 0;
      box.m.grid.blocks[1].cellend = box.n();
      box.m.ctl.SolverSweeps[KEquation] = 50;
      solver(box.m);
      EXPECT_EQ(box.m.Cf[0], 0.0) << slide << " " << pieces;
      EXPECT_TRUE(std::isfinite(box.m.Cf[1]) && box.m.Cf[1] != 0.0) << slide << " " << pieces;
    }
}

// ---- sweep counts ----

TEST(SolverSweeps, FollowTheK4EntryOfTheEquation) {
  struct Case {
    int equation;
    int k4;  // entry set for the equation, -1 = default
    int sweeps;
  } cases[] = {
      {1, -1, 1}, {4, -1, 15}, {4, 4, 12}, {5, 3, 3}, {6, 0, 0}, {7, -1, 1}, {8, -1, 1}, {49, -1, 1}, {50, -1, 1},
  };
  PoissonBox box;
  for (const Case& k : cases) {
    box.m.ctl.SolverSweeps = ControlVars{}.SolverSweeps;
    if (k.k4 >= 0) box.m.ctl.SolverSweeps[k.equation] = k.k4;
    box.m.eq.Equation = k.equation;
    EXPECT_EQ(solverSweeps(box.m), k.sweeps) << "equation " << k.equation;
  }
}

TEST(SolverSweeps, TheDriverMakesThatManySweeps) {
  // The pressure-correction count is three times its entry: 4 gives 12.
  PoissonBox box;
  box.m.eq.Equation = PressureCorrectionEquation;
  box.m.ctl.SolverSweeps[PressureCorrectionEquation] = 4;
  solver(box.m);
  const std::vector<double> driven = test::solution(box.m);
  for (int count : {11, 12, 13}) {
    box.reset();
    for (int k = 0; k < count; ++k) SymmetricGaussSeidel(box.m, 1, box.n(), 1);
    EXPECT_EQ(test::solution(box.m) == driven, count == 12) << count << " single sweeps";
  }
  // A count of 0 leaves the variable as it was.
  box.reset();
  box.m.ctl.SolverSweeps[PressureCorrectionEquation] = 0;
  solver(box.m);
  EXPECT_EQ(test::largestDifference(box.m, std::vector<double>(box.n() + 1, 0.0)), 0.0);
}

TEST(SolverSweeps, ANestedGridMakesOneForwardAndOneBackwardPassWhateverTheCount) {
  PoissonBox box([](ControlVars& c) { c.NestedGrids = 1; });
  std::vector<std::vector<double>> results;
  for (int sweeps : {0, 1, 15}) {
    box.reset();
    box.m.ctl.SolverSweeps[KEquation] = sweeps;
    solver(box.m);
    results.push_back(test::solution(box.m));
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
  EXPECT_NE(results[0], std::vector<double>(box.n() + 1, 0.0));
  // A second call goes on from there.
  solver(box.m);
  EXPECT_NE(test::solution(box.m), results[2]);
}

// ---- the stencil forms against updates worked out here ----

TEST(SymmetricGaussSeidel, ANestedSideTakesItsListedNeighbours) {
  // Cell c lists three east neighbours f, f+1, f+2 with their coefficients;
  // its other sides are regular. One cell alone: the forward and backward
  // passes give the same update.
  PoissonBox box([](ControlVars& c) { c.NestedGrids = 1; });
  Model& m = box.m;
  for (int c = 0; c <= box.n(); ++c) m.Cf[c] = std::sin(0.1 * c) + 2.0;
  m.Cf[0] = 0.0;
  const int c = 60, f = 120;
  m.CnoEast[c] = 3;
  m.CeastList(c, 0) = f;
  const double list[3] = {0.7, 1.1, 0.4};
  for (int k = 0; k < 3; ++k) m.CaeList(c, k) = list[k];
  m.CnoWest[c] = -1;  // a side with a negative count adds nothing
  const double expected = (m.Cat[c] * m.Cf[m.Ccellt[c]] + m.Cab[c] * m.Cf[m.Ccellb[c]] + m.Csource[c] +
                           list[0] * m.Cf[f] + list[1] * m.Cf[f + 1] + list[2] * m.Cf[f + 2] +
                           m.Cas[c] * m.Cf[m.Ccells[c]] + m.Can[c] * m.Cf[m.Ccelln[c]]) /
                          m.Cap[c];
  SymmetricGaussSeidel(m, c, c, 4);
  EXPECT_NEAR(m.Cf[c], expected, 1e-14 * std::fabs(expected));
}

TEST(SymmetricGaussSeidel, TheThirteenPointStencilReadsTheSecondNeighboursOnlyForK6One) {
  for (int k6 : {1, 10, 0}) {
    PoissonBox box([](ControlVars& c) { c.SecondNeighbourStencil[1] = 1; });  // makes the arrays
    Model& m = box.m;
    m.ctl.SecondNeighbourStencil[KEquation] = k6;
    for (int c = 0; c <= box.n(); ++c) m.Cf[c] = std::cos(0.05 * c) + 1.5;
    m.Cf[0] = 0.0;
    const int c = 100;
    const int* nb[6] = {m.Ccelle.data(), m.Ccellw.data(), m.Ccelln.data(),
                        m.Ccells.data(), m.Ccellt.data(), m.Ccellb.data()};
    const double* a[6] = {m.Cae.data(), m.Caw.data(), m.Can.data(), m.Cas.data(), m.Cat.data(), m.Cab.data()};
    double* aa[6] = {m.Caee.data(), m.Caww.data(), m.Cann.data(), m.Cass.data(), m.Catt.data(), m.Cabb.data()};
    double r = m.Csource[c];
    for (int d = 0; d < 6; ++d) {
      aa[d][c] = 0.1 * (d + 1);
      r += a[d][c] * m.Cf[nb[d][c]];
      if (k6 == 1) r += aa[d][c] * m.Cf[nb[d][nb[d][c]]];
    }
    SymmetricGaussSeidel(m, c, c, 1);
    EXPECT_NEAR(m.Cf[c], r / m.Cap[c], 1e-14 * std::fabs(r / m.Cap[c])) << "K 6 = " << k6;
  }
}

// ---- the method table ----

TEST(SolverMethod, FirstMatchingRowDecides) {
  struct Case {
    int slideMode, slideActive, variant, threads, fast, switch8;
    SolverMethod method;
  } cases[] = {
      {1, 0, 25, 4, 1, 1, SolverMethod::SerialBlock1},
      {2, 1, 25, 4, 0, 0, SolverMethod::SerialSlide},
      {2, 0, 0, 4, 0, 0, SolverMethod::Pieces},        // slide block not active: falls through
      {0, 0, 21, 0, 1, 0, SolverMethod::Partitioned},  // GaussN even with NoThreads 0 and FastSolver 1
      {0, 0, 20, 0, 0, 0, SolverMethod::Serial},
      {0, 0, 0, 0, 2, 0, SolverMethod::Serial},        // FastSolver other than 0 and 1
      {0, 0, 0, -3, 0, 0, SolverMethod::Serial},       // a negative NoThreads counts as 0
      {0, 0, 0, 4, 0, 1, SolverMethod::Serial},        // G 50 element 8 = 1
      {0, 0, 0, 0, 1, 1, SolverMethod::Serial},        // ... also turns the multi-variable solver off
      {0, 0, 0, 0, 1, 0, SolverMethod::MultiVariable},
      {0, 0, 0, 4, 0, 2, SolverMethod::Pieces},        // element 8 = 2 leaves the pieces
      {0, 0, 0, 1, 0, 0, SolverMethod::Pieces},
  };
  PoissonBox box([](ControlVars& c) { c.SlideMode = 2; });  // makes Cmark
  box.m.eq.Equation = 1;  // the coupled step of the fast driver
  for (const Case& k : cases) {
    ControlVars& c = box.m.ctl;
    c.SlideMode = k.slideMode, c.SolverVariant = k.variant, c.NoThreads = k.threads, c.FastSolver = k.fast;
    c.OpenMPSwitch[8] = k.switch8;
    box.m.flow.SlideBlockActive = k.slideActive;
    EXPECT_EQ(solverMethod(box.m), k.method) << k.slideMode << " " << k.slideActive << " " << k.variant << " "
                                             << k.threads << " " << k.fast << " " << k.switch8;
  }
}

TEST(SolverMethod, TheCoupledIterationSolvesOnlyTheCoupledStep) {
  // With F 170 = 1 on one thread the pressure correction, k and epsilon
  // and the components are single equations behind Cf: the serial sweep.
  PoissonBox box;
  box.m.ctl.FastSolver = 1;
  for (int equation : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    box.m.eq.Equation = equation;
    EXPECT_EQ(solverMethod(box.m), equation == 1 ? SolverMethod::MultiVariable : SolverMethod::Serial) << equation;
  }
}

TEST(SolverMethod, TheFastDriversPressureCorrectionIsSolved) {
  // The pressure correction of a fast run reaches the direct solution as
  // without F 170 (the coupled tables are not there to be touched).
  PoissonBox plain, fast;
  for (PoissonBox* b : {&plain, &fast}) {
    b->m.eq.Equation = PressureCorrectionEquation;
    b->m.ctl.SolverSweeps[PressureCorrectionEquation] = 4;
  }
  fast.m.ctl.FastSolver = 1;
  solver(plain.m);
  solver(fast.m);
  const std::vector<double> solved = test::solution(plain.m);
  EXPECT_EQ(test::solution(fast.m), solved);
  EXPECT_NE(solved, std::vector<double>(solved.size(), 0.0));
}

TEST(SolverMethod, SlideModeOneSolvesOnlyTheCellsOfBlockOne) {
  PoissonBox box;
  box.m.ctl.SlideMode = 1;
  box.m.ctl.NoThreads = 4;
  box.m.grid.blocks[1].cellstart = 41;
  box.m.grid.blocks[1].cellend = 80;
  solver(box.m);
  for (int c = 1; c <= box.n(); ++c) EXPECT_EQ(box.m.Cf[c] != 0.0, c >= 41 && c <= 80) << c;
}

TEST(SolverMethod, TheMultiVariableSolverWithoutItsTablesSaysSo) {
  // F 170 set after the arrays were made: no five-row tables to solve.
  PoissonBox box;
  box.m.ctl.FastSolver = 1;
  box.m.eq.Equation = 1;
  ASSERT_EQ(solverMethod(box.m), SolverMethod::MultiVariable);
  const std::vector<double> before = test::solution(box.m);
  EXPECT_EQ(test::exitCodeOf([&] { solver(box.m); }), 1);
  EXPECT_NE(box.log().find("MultiVariableGaussSeidel: the coupled tables were not made"), std::string::npos);
  EXPECT_EQ(test::solution(box.m), before);
}

}  // namespace
}  // namespace nivra
