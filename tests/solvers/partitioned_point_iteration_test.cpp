// The partitioned point solvers of F 164 above 20 on the manufactured
// Poisson problem of the box channel: every variant, 7- and 13-point, on
// one and several threads reaches the direct solution; the Jacobi and
// whole-column variants give the same bits on any team; variants whose
// arithmetic is the same agree bit for bit; imposed values, element 0, the
// sweep count and the nested serial form against Jacobi steps worked out
// here.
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
using test::PoissonBox;
using test::Team;

// A Poisson box whose second-neighbour arrays exist; with `thirteen` the k
// equation uses them, with coefficients of its own.
struct Problem : PoissonBox {
  explicit Problem(bool thirteen, int nested = 0)
      : PoissonBox([nested](ControlVars& c) {
          c.SecondNeighbourStencil[1] = 1;  // makes the arrays
          c.NestedGrids = nested;
        }) {
    if (!thirteen) return;
    m.ctl.SecondNeighbourStencil[KEquation] = 1;
    test::addSecondNeighbours(m, 0.1);
  }
  std::vector<double> run(int variant, int sweeps) {
    m.ctl.SolverVariant = variant;
    GaussN(m, 1, n(), sweeps);
    return test::solution(m);
  }
};

std::string name(int variant, bool thirteen, int threads) {
  return "F 164 = " + std::to_string(variant) + (thirteen ? ", 13 points" : ", 7 points") + ", F 206 = " +
         std::to_string(threads);
}

// ---- convergence ----

TEST(GaussN, EveryVariantReachesTheDirectSolution) {
  // Two threads, two partitions for 31 and 33 (the team's size does not
  // change the parallel forms' arithmetic, next test).
  const int variants[] = {21, 27, 28, 29, 30, 31, 32, 33, 34};
  Team team(2);
  for (bool thirteen : {false, true}) {
    Problem p(thirteen);
    p.m.ctl.NoThreads = 2;
    const std::vector<double> direct = test::denseSolve(p.m);
    for (int variant : variants) {
      SCOPED_TRACE(name(variant, thirteen, 2));
      p.reset();
      p.m.ctl.SolverVariant = variant;
      ASSERT_EQ(solverMethod(p.m), SolverMethod::Partitioned);
      EXPECT_LT(p.solveToConvergence(50), 2000);
      EXPECT_LT(test::largestDifference(p.m, direct), 1e-9);
    }
  }
}

TEST(GaussN, MorePartitionsThanAnyFixedTableStillCoverTheRange) {
  // F 206 = 50 with 30 columns: 50 partitions of whole columns, most of
  // them empty, shared by a team of 2.
  Problem p(false);
  const std::vector<double> direct = test::denseSolve(p.m);
  Team team(2);
  p.m.ctl.SolverVariant = 31;
  p.m.ctl.NoThreads = 50;
  EXPECT_LT(p.solveToConvergence(50), 2000);
  EXPECT_LT(test::largestDifference(p.m, direct), 1e-9);
}

// ---- bits that do not depend on the team ----

TEST(GaussN, JacobiAndWholeColumnVariantsGiveTheSameBitsOnAnyTeam) {
  for (bool thirteen : {false, true}) {
    Problem p(thirteen);
    p.m.ctl.NoThreads = 4;  // four partitions for 31 and 33, whatever the team
    for (int variant : {27, 29, 31, 32, 33}) {
      SCOPED_TRACE(name(variant, thirteen, 4));
      std::vector<double> one;
      for (int threads : {1, 2, 4}) {
        Team team(threads);
        p.reset();
        const std::vector<double> result = p.run(variant, 7);
        if (threads == 1)
          one = result;
        else
          EXPECT_EQ(result, one) << threads << " threads";
      }
    }
  }
}

TEST(GaussN, VariantsWithTheSameArithmeticAgreeBitForBit) {
  struct Case {
    int a, b;
    bool thirteen;
    int threads;  // team and F 206
    const char* why;
  } cases[] = {
      {27, 29, false, 4, "Jacobi in one region or in one per half-step"},
      {27, 29, true, 4, "Jacobi in one region or in one per half-step"},
      {30, 31, false, 1, "one thread: the cells in order, one partition"},
      {31, 33, false, 3, "the same variant"},
      {28, 21, true, 4, "28 with 13 points is the serial 13-point Jacobi"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    Problem p(k.thirteen);
    Team team(k.threads);
    p.m.ctl.NoThreads = k.threads;
    const std::vector<double> a = p.run(k.a, 4);
    p.reset();
    EXPECT_EQ(p.run(k.b, 4), a) << k.a << " and " << k.b;
  }
}

// ---- element 0, imposed values, sweep counts ----

TEST(GaussN, ColumnCoupledVariantsLeaveElementZeroAtZero) {
  Problem p(false);
  Team team(2);
  p.m.ctl.NoThreads = 2;
  for (int variant : {30, 31, 32, 33}) {
    p.m.Cf[0] = p.m.CworkSolve[0] = 7.0;
    p.run(variant, 2);
    EXPECT_EQ(p.m.Cf[0], 0.0) << variant;
    EXPECT_EQ(p.m.CworkSolve[0], 0.0) << variant;
  }
}

TEST(GaussN, AnImposedValueStaysInEveryVariant) {
  Team team(4);
  for (bool thirteen : {false, true})
    for (int variant : {21, 27, 28, 29, 30, 31, 32}) {
      Problem p(thirteen);
      p.m.ctl.NoThreads = 4;
      const int fixed = 100;
      imposeValue(p.m, fixed, 2.5);
      p.run(variant, 5);
      EXPECT_NEAR(p.m.Cf[fixed], 2.5, 1e-14) << name(variant, thirteen, 4);
    }
}

TEST(GaussN, NoSweepsStillCopiesTheVariableForTheColumnCoupledVariants) {
  Problem p(false);
  for (int c = 1; c <= p.n(); ++c) p.m.Cf[c] = std::sin(0.1 * c);
  const std::vector<double> before = test::solution(p.m);
  for (int variant : {21, 27, 29, 30, 31, 32, 33}) {
    for (int c = 1; c <= p.n(); ++c) p.m.CworkSolve[c] = -1.0;
    const std::vector<double> after = p.run(variant, 0);
    EXPECT_EQ(std::vector<double>(after.begin() + 1, after.end()), std::vector<double>(before.begin() + 1, before.end()))
        << variant;
    const bool copied = variant >= 30;
    for (int c = 1; c <= p.n(); ++c)
      ASSERT_EQ(p.m.CworkSolve[c] == p.m.Cf[c], copied) << "variant " << variant << ", cell " << c;
  }
}

// One Jacobi step of the assembled 7-point equation, from the model's
// neighbour arrays.
std::vector<double> jacobiStep(const Model& m, const std::vector<double>& x) {
  const MeshView& g = m.mesh;
  const Array<double>* a[7] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw, &m.Cab, &m.Cat};
  std::vector<double> y(x.size(), 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    double r = m.Csource[c];
    for (int d = 1; d <= 6; ++d) r += (*a[d])[c] * x[g.nbr[d][c]];
    y[c] = r / m.Cap[c];
  }
  return y;
}

TEST(GaussN, TheNestedSerialFormMakesTwoJacobiStepsWhateverTheSweeps) {
  Problem p(false, 1);
  for (int c = 1; c <= p.n(); ++c) p.m.Cf[c] = 1.0 + std::cos(0.2 * c);
  const std::vector<double> start = test::solution(p.m);
  const std::vector<double> expected = jacobiStep(p.m, jacobiStep(p.m, start));
  for (int sweeps : {0, 1, 3}) {
    std::copy(start.begin(), start.end(), p.m.Cf);
    p.run(25, sweeps);
    for (int c = 1; c <= p.n(); ++c)
      ASSERT_NEAR(p.m.Cf[c], expected[c], 1e-14 * std::fabs(expected[c])) << "sweeps " << sweeps << ", cell " << c;
  }
}

TEST(GaussN, TheSerialSevenPointFormIsSymmetricGaussSeidel) {
  Problem p(false);
  p.run(22, 3);
  const std::vector<double> serial = test::solution(p.m);
  p.reset();
  SymmetricGaussSeidel(p.m, 1, p.n(), 3);
  // The same passes; one multiplies by the stored reciprocal, the other divides.
  EXPECT_LT(test::largestDifference(p.m, serial), 1e-12);
}

}  // namespace
}  // namespace nivra
