// The bed-layer solver of one sediment size on a row of six columns: the
// bed cells diffuse laterally between two held ends and reach the straight
// line between them in every form; a call is five Jacobi double steps or
// five symmetric Gauss-Seidel sweeps worked out here on the chain, whatever
// K 4 says; the cells above the bed keep their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "poisson_problem.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::Team;

constexpr int Columns = 6;
constexpr double WestEnd = 0.0, EastEnd = 5.0;

// Six columns of three cells along x. The bed cells form a chain: each
// inner one coupled to its two neighbours with coefficient 1 (Cap 2), the
// two ends held at 0 and 5 (Cap 1, source the value, no neighbours).
// Above the bed every cell holds a value of its own.
struct BedChain : test::BoxChannel {
  BedChain()
      : test::BoxChannel(test::boxShape(Columns, 1, 3, 1.0, 1.0, 1.0, [](ControlVars& c) {
          c.TransientSediment = 3;  // the per-size tables with one size
        })) {
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    m.eq.Equation = SedimentEquation;
    m.Cf = m.Cconc.row(1);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (m.Ccellb[c] == 0) chain.push_back(c);
      m.Cae[c] = m.Caw[c] = m.Can[c] = m.Cas[c] = 0.0;
      m.Cap_size(1, c) = 1.0;
      m.Csource_size(1, c) = 0.0;
      m.Cf[c] = m.Ccellb[c] == 0 ? 0.0 : 100.0 + c;
    }
    std::sort(chain.begin(), chain.end(), [&](int a, int b) { return m.Cxcenter[a] < m.Cxcenter[b]; });
    for (int i = 1; i + 1 < Columns; ++i) {
      const int c = chain[i];
      m.Cae[c] = m.Caw[c] = 1.0;
      m.Cap_size(1, c) = 2.0;
    }
    m.Csource_size(1, chain.front()) = m.Cf[chain.front()] = WestEnd;
    m.Csource_size(1, chain.back()) = m.Cf[chain.back()] = EastEnd;
  }
  std::vector<double> bedValues() const {
    std::vector<double> v;
    for (int c : chain) v.push_back(m.Cf[c]);
    return v;
  }
  std::vector<double> aboveBed() const {
    std::vector<double> v;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (m.Ccellb[c] != 0) v.push_back(m.Cf[c]);
    return v;
  }
  std::vector<int> chain;  // the bed cells from west to east
};

// ---- the same iterations on the chain, done here ----
double mean(const std::vector<double>& x, int i) { return (x[i + 1] + x[i - 1]) / 2.0; }

std::vector<double> jacobiDoubleSteps(std::vector<double> x, int steps) {
  for (int s = 0; s < 2 * steps; ++s) {
    std::vector<double> y = x;
    for (int i = 1; i + 1 < Columns; ++i) y[i] = mean(x, i);
    x = y;
  }
  return x;
}

std::vector<double> symmetricGaussSeidel(std::vector<double> x, int sweeps) {
  for (int s = 0; s < sweeps; ++s) {
    for (int i = 1; i + 1 < Columns; ++i) x[i] = mean(x, i);
    for (int i = Columns - 2; i >= 1; --i) x[i] = mean(x, i);
  }
  return x;
}

TEST(Solver2Bed, TheChainIsWhatTheTestAssumes) {
  BedChain bed;
  ASSERT_EQ(static_cast<int>(bed.chain.size()), Columns);
  for (int i = 0; i + 1 < Columns; ++i) EXPECT_EQ(bed.m.Ccelle[bed.chain[i]], bed.chain[i + 1]);
}

TEST(Solver2Bed, ACallIsFiveSweepsWhateverK4Says) {
  const std::vector<double> start = {WestEnd, 0, 0, 0, 0, EastEnd};
  struct Form {
    int variant, pieces;
    std::vector<double> expected;
  } forms[] = {
      {31, 1, jacobiDoubleSteps(start, 5)},
      {31, 4, jacobiDoubleSteps(start, 5)},
      {0, 0, symmetricGaussSeidel(start, 5)},
  };
  for (const Form& f : forms)
    for (int k4 : {1, 9}) {
      SCOPED_TRACE(testing::Message() << "F 164 " << f.variant << ", F 206 " << f.pieces << ", K 4 " << k4);
      BedChain bed;
      Team team(std::max(f.pieces, 1));
      bed.m.ctl.SolverVariant = f.variant, bed.m.ctl.NoThreads = f.pieces;
      bed.m.ctl.SolverSweeps[SedimentEquation] = k4;
      solver2bed(bed.m, 1);
      const std::vector<double> got = bed.bedValues();
      for (int i = 0; i < Columns; ++i) EXPECT_DOUBLE_EQ(got[i], f.expected[i]) << i;
    }
}

TEST(Solver2Bed, EveryFormReachesTheStraightLineAndLeavesTheCellsAbove) {
  struct Form {
    const char* what;
    int variant, pieces;
  } forms[] = {
      {"Jacobi, one partition", 31, 1},   {"Jacobi, four partitions", 33, 4},
      {"serial Gauss-Seidel", 0, 0},      {"Gauss-Seidel, G 50 makes it serial", 0, -4},
      {"Gauss-Seidel in four pieces", 25, 4},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    BedChain bed;
    Model& m = bed.m;
    Team team(std::max(std::abs(f.pieces), 1));
    m.ctl.SolverVariant = f.variant, m.ctl.NoThreads = std::abs(f.pieces);
    if (f.pieces < 0) m.ctl.OpenMPSwitch[8] = 2;
    const std::vector<double> above = bed.aboveBed();
    for (int k = 0; k < 15; ++k) solver2bed(m, 1);
    const std::vector<double> got = bed.bedValues();
    for (int i = 0; i < Columns; ++i) EXPECT_NEAR(got[i], WestEnd + (EastEnd - WestEnd) * i / (Columns - 1), 1e-12) << i;
    EXPECT_EQ(bed.aboveBed(), above);
  }
}

TEST(Solver2Bed, PartitionsGiveTheSameBitsInOnePieceOrFour) {
  std::vector<double> one;
  for (int pieces : {1, 4}) {
    BedChain bed;
    Team team(pieces);
    bed.m.ctl.SolverVariant = 31, bed.m.ctl.NoThreads = pieces;
    solver2bed(bed.m, 1);
    if (pieces == 1)
      one = bed.bedValues();
    else
      EXPECT_EQ(bed.bedValues(), one);
  }
}

TEST(Solver2Bed, AnImposedBedValueStays) {
  BedChain bed;
  Model& m = bed.m;
  const int c = bed.chain[2];
  m.Cap_size(1, c) = 1e30, m.Csource_size(1, c) = 1e30 * 0.25;
  for (int variant : {0, 31}) {
    m.ctl.SolverVariant = variant;
    solver2bed(m, 1);
    EXPECT_NEAR(m.Cf[c], 0.25, 1e-15) << variant;
  }
}

TEST(Solver2Bed, WithoutTheSizesTablesTheComputationEnds) {
  test::BoxChannel box(test::boxShape(2, 1, 2, 1.0, 1.0, 1.0));  // one size, F 37 = 0: no per-size tables
  box.m.grid.FirstCell = 1, box.m.grid.LastCell = box.m.grid.NoCells;
  EXPECT_EQ(test::exitCodeOf([&] { solver2bed(box.m, 1); }), 1);
  EXPECT_NE(box.log().find("solver2bed: size 1 has no row in the per-size coefficient tables, which hold 0 sizes"),
            std::string::npos)
      << box.log();
}

}  // namespace
}  // namespace nivra
