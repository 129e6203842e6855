// Block correction on the manufactured Poisson problem: after the lines of
// one direction are corrected, the residual of the assembled equation
// summed over each of their slabs is zero (worked out here from the
// neighbour arrays); the per-block and joined systems, one block or two
// stacked along j, and two joined by connections along the reach; where
// the correction does nothing; fixed cells; the
// help it gives the point solver along a long channel; line systems
// that do not fit the work arrays; and the systems of a second joined grid
// read into the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "discretisation/equation/coefficient_set.h"
#include "grid/grid.h"
#include "poisson_problem.h"
#include "results/grid_files/grid_files.h"
#include "solvers/block_correction.h"
#include "solvers/solvers.h"
#include "support/fatal_exit.h"
#include "support/joined_reach.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::KEquation;

// The residual R(c) - Cap φ(c) of cell c, from the neighbour arrays.
double cellResidual(const Model& m, int c) {
  const Array<double>* a[7] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw, &m.Cab, &m.Cat};
  double r = m.Csource[c] - m.Cap[c] * m.Cf[c];
  for (int d = 1; d <= 6; ++d) r += (*a[d])[c] * m.Cf[m.mesh.nbr[d][c]];
  return r;
}

// The residual summed over the cells that are not fixed of the water
// columns i0..i1 by j0..j1.
double slabResidual(const Model& m, int i0, int i1, int j0, int j1) {
  double sum = 0.0;
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j)
      for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c])
        if (m.Cap[c] < FixedCellLimit) sum += cellResidual(m, c);
  return sum;
}

// The Poisson box (columns i = 2..7, j = 2..6, 8 cells each) with the
// variable away from the solution, its block taking part.
struct Box : test::PoissonBox {
  explicit Box(std::function<void(ControlVars&)> controls = {}) : PoissonBox(std::move(controls)) {
    for (int c = 1; c <= n(); ++c) m.Cf[c] = 3.0 * std::sin(0.37 * c) + 0.1 * c;
    block(1).active = 1;
  }
  Block& block(int b) { return m.grid.blocks[b]; }
  // The block split into blocks stacked along j: 2..3 and 4..6.
  void splitAlongJ() {
    block(2) = block(1);
    block(1).jend = 3;
    block(2).jstart = 4;
    m.grid.NoBlocks = 2;
  }
  // The same two blocks joined by connections, each holding its own cells
  // (numbered along i first, so block 1's are the first).
  void joinAlongJ() {
    splitAlongJ();
    m.grid.NoConnections = 1;
    int last = 0;
    for (int i = 2; i <= 7; ++i)
      for (int j = 2; j <= 3; ++j)
        for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) last = std::max(last, c);
    block(1).cellend = last;
    block(2).cellstart = last + 1;
  }
  double largestLineSum(bool alongJ, int i0, int i1, int j0, int j1) const {
    double largest = 0.0;
    if (alongJ)
      for (int j = j0; j <= j1; ++j) largest = std::max(largest, std::fabs(slabResidual(m, i0, i1, j, j)));
    else
      for (int i = i0; i <= i1; ++i) largest = std::max(largest, std::fabs(slabResidual(m, i, i, j0, j1)));
    return largest;
  }
};

constexpr double Zero = 1e-9;  // the line sums start at some hundreds

TEST(BlockCorrection, TheLinesOfOneDirectionSumToZeroAfterTheirCorrection) {
  for (Along along : {Along::J, Along::I}) {
    Box box;
    const bool j = along == Along::J;
    ASSERT_GT(box.largestLineSum(j, 2, 7, 2, 6), 1.0);
    correctLines(box.m, along, 1);
    EXPECT_LT(box.largestLineSum(j, 2, 7, 2, 6), Zero) << (j ? "along j" : "along i");
  }
}

TEST(BlockCorrection, AfterTheCallEveryLineAlongISumsToZero) {
  std::vector<double> results[2];
  for (int f98 : {0, 1}) {
    Box box([f98](ControlVars& c) { c.F98Option = f98; });
    EXPECT_EQ(BlockCorrection(box.m), 0);
    EXPECT_LT(box.largestLineSum(false, 2, 7, 2, 6), Zero) << "F 98 = " << f98;
    results[f98] = test::solution(box.m);
  }
  // One block from i = 2 and j = 2: the joined systems are the block's own.
  EXPECT_EQ(results[0], results[1]);
}

TEST(BlockCorrection, JoinedSystemsSpanTheBlocksStackedAlongJ) {
  Box box;
  box.splitAlongJ();
  correctLines(box.m, Along::J, 0);
  EXPECT_LT(box.largestLineSum(true, 2, 7, 2, 6), Zero);
  correctLines(box.m, Along::I, 0);
  EXPECT_LT(box.largestLineSum(false, 2, 7, 2, 6), Zero);
  // Per block, the last system leaves the lines of the last block at zero,
  // each over that block's j range only.
  Box apart;
  apart.splitAlongJ();
  EXPECT_EQ(BlockCorrection(apart.m), 0);
  EXPECT_LT(apart.largestLineSum(false, 2, 7, 4, 6), Zero);
  EXPECT_GT(apart.largestLineSum(false, 2, 7, 2, 6), Zero);
}

TEST(BlockCorrection, BlocksJoinedAlongTheReachCorrectAsTheBlockTheyWereCutFrom) {
  // Each cross-section lies half in one block and half in the other: one
  // system over both, not one per block blind to the other half.
  Box one;
  EXPECT_EQ(BlockCorrection(one.m), 0);
  Box joined;
  joined.joinAlongJ();
  EXPECT_EQ(BlockCorrection(joined.m), 0);
  EXPECT_LT(joined.largestLineSum(false, 2, 7, 2, 6), Zero);
  EXPECT_LT(test::largestDifference(joined.m, test::solution(one.m)), Zero);
  // A join that does not meet line to line (a cell of block 1 looks into
  // block 2 one line further on) leaves a system per block: the last one
  // zeroes the lines of block 2 alone.
  Box apart;
  apart.joinAlongJ();
  const int c = bottomCell(apart.m, 4, 3), across = bottomCell(apart.m, 5, 4);
  apart.m.mesh.nbr[MeshView::North][c] = across;
  EXPECT_EQ(BlockCorrection(apart.m), 0);
  EXPECT_LT(apart.largestLineSum(false, 2, 7, 4, 6), Zero);
  EXPECT_GT(apart.largestLineSum(false, 2, 7, 2, 6), Zero);
}

TEST(BlockCorrection, ABlockOneColumnWideKeepsItsSideCouplingsInItsSlab) {
  // Block 1 reduced to the columns at i = 4: its one line along i couples
  // to the columns at i = 3 and 5, which the correction does not move.
  Box box;
  box.block(1).istart = box.block(1).iend = 4;
  const std::vector<double> before = test::solution(box.m);
  BlockCorrection(box.m);
  EXPECT_LT(std::fabs(slabResidual(box.m, 4, 4, 2, 6)), Zero);
  for (int i : {2, 3, 5, 6, 7})
    for (int j = 2; j <= 6; ++j)
      for (int c = bottomCell(box.m, i, j); c > 0; c = box.m.Ccellt[c]) ASSERT_EQ(box.m.Cf[c], before[c]) << c;
}

TEST(BlockCorrection, ChangesNothingWhereItDoesNotApply) {
  struct Case {
    const char* what;
    std::function<void(ControlVars&)> controls;
    std::function<void(Box&)> change;
  } cases[] = {
      {"13-point stencil", [](ControlVars& c) { c.SecondNeighbourStencil[1] = c.SecondNeighbourStencil[KEquation] = 1; }, {}},
      {"nested grid", [](ControlVars& c) { c.NestedGrids = 1; }, {}},
      {"F 98 = 2", [](ControlVars& c) { c.F98Option = 2; }, {}},
      {"F 98 = -1", [](ControlVars& c) { c.F98Option = -1; }, {}},
      {"block not active", {}, [](Box& b) { b.block(1).active = 0; }},
      {"block skipped", {}, [](Box& b) { b.block(1).skip = 1; }},
  };
  for (const Case& k : cases) {
    Box box(k.controls);
    if (k.change) k.change(box);
    const std::vector<double> before = test::solution(box.m);
    EXPECT_EQ(BlockCorrection(box.m), 0);
    EXPECT_EQ(test::solution(box.m), before) << k.what;
  }
}

TEST(BlockCorrection, ABlockOfFixedCellsGetsNoCorrection) {
  Box box;
  for (int c = 1; c <= box.n(); ++c) imposeValue(box.m, c, box.m.Cf[c] + 1.0);
  const std::vector<double> before = test::solution(box.m);
  BlockCorrection(box.m);
  EXPECT_EQ(test::solution(box.m), before);
  // A fixed cell inside a block that is corrected takes the slab's
  // correction like the others; the next sweep gives its value back.
  Box one;
  imposeValue(one.m, 50, 4.0);
  one.m.Cf[50] = 4.0;
  BlockCorrection(one.m);
  EXPECT_NE(one.m.Cf[50], 4.0);
  SymmetricGaussSeidel(one.m, 1, one.n(), 1);
  EXPECT_DOUBLE_EQ(one.m.Cf[50], 4.0);
}

TEST(BlockCorrection, HelpsThePointSolverAlongALongChannel) {
  // 40 columns along the flow: a point sweep moves information one cell,
  // the correction along i carries it the whole length at once.
  test::PoissonBox plain(test::boxShape(40, 2, 2, 1.0, 1.0, 2.0));
  test::PoissonBox corrected(test::boxShape(40, 2, 2, 1.0, 1.0, 2.0));
  corrected.m.grid.blocks[1].active = 1;
  const std::vector<double> direct = test::denseSolve(plain.m);
  for (int round = 0; round < 10; ++round) {
    SymmetricGaussSeidel(plain.m, 1, plain.n(), 1);
    BlockCorrection(corrected.m);
    SymmetricGaussSeidel(corrected.m, 1, corrected.n(), 1);
  }
  const double withCorrection = test::largestDifference(corrected.m, direct);
  const double without = test::largestDifference(plain.m, direct);
  EXPECT_LT(withCorrection, 0.1 * without) << withCorrection << " against " << without;
}

TEST(BlockCorrection, RefusesLineSystemsBeyondItsWorkArrays) {
  // Three blocks over the same lines j = 2..6, joined: 15 lines, more slots
  // than the work arrays have (the largest of MaxI, MaxJ, MaxK plus 2).
  Box box([](ControlVars& c) { c.F98Option = 1; });
  box.block(2) = box.block(3) = box.block(1);
  box.m.grid.NoBlocks = 3;
  ASSERT_LT(box.m.BlockCorrA.size(), 17u);
  const std::vector<double> before = test::solution(box.m);
  EXPECT_EQ(test::exitCodeOf([&] { BlockCorrection(box.m); }), 1);
  EXPECT_NE(box.log().find("Block correction: the line system along j needs slots 1 to 16"), std::string::npos)
      << box.log();
  EXPECT_EQ(test::solution(box.m), before);
}

// ---- a second grid read into the same model ----

// The grid files a joined reach was made into, put in the run's folder.
void takeGrid(test::ReachRun& r, const test::CaseDir& grid) {
  for (const char* name : {"unstruc", "koomin"}) r.dir.write(name, grid.read(name));
}

// Letter U alone: the grid of the folder read, nothing computed.
void readGridOf(test::ReachRun& r, const test::CaseDir& grid) {
  takeGrid(r, grid);
  test::runCase(r, "T a joined reach read\nG 1 45 16 11 1\nF 2 U\n");
}

// The Poisson problem of `quadratic` over the grid the model holds now,
// the variable away from it, every block taking part, then one block
// correction: the variable before it and after it.
std::pair<std::vector<double>, std::vector<double>> correctedOnTheGrid(Model& m) {
  test::assemblePoisson(m, KEquation, test::quadratic, 6.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 3.0 * std::sin(0.37 * c) + 0.1 * c;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) m.grid.blocks[b].active = 1;
  const std::vector<double> before = test::solution(m);
  EXPECT_EQ(test::exitCodeOf([&] { BlockCorrection(m); }), 0) << m.log.contents();
  return {before, test::solution(m)};
}

// The cells whose values differ, with the first of them.
std::string differingCells(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  int count = 0, first = 0;
  for (size_t c = 0; c < a.size(); ++c)
    if (a[c] != b[c] && count++ == 0) first = static_cast<int>(c);
  if (count == 0) return "";
  return std::to_string(count) + " cells, the first " + std::to_string(first) + ": " + std::to_string(a[first]) +
         " against " + std::to_string(b[first]);
}

TEST(BlockCorrection, ASecondJoinedGridOfTheSameCountsGetsItsOwnLineSystems) {
  // The sediment reach cut across, then the same reach cut along, read
  // into one model as File > Read unstruc reads them: the same blocks,
  // cells and columns, other joins. Its systems are the second grid's,
  // as in a model that read only that grid.
  const std::filesystem::path example = std::filesystem::path(NIVRA_SOURCE_DIR) / "examples" / "sediment";
  test::CaseDir across, along;
  ASSERT_EQ(test::makeJoinedGrid(example, across, test::Cut::Across, {}, 1), "");
  ASSERT_EQ(test::makeJoinedGrid(example, along, test::Cut::Along, {}, 1), "");
  test::ReachRun fresh, twice;
  readGridOf(fresh, along);
  ASSERT_EQ(fresh.code, 0) << fresh.log;
  readGridOf(twice, across);
  ASSERT_EQ(twice.code, 0) << twice.log;
  const GridState &g = fresh.m->grid, &first = twice.m->grid;
  ASSERT_EQ(first.NoBlocks, 2);
  ASSERT_EQ(std::tuple(first.NoBlocks, first.NoCells, first.NoColumns), std::tuple(g.NoBlocks, g.NoCells, g.NoColumns));
  correctedOnTheGrid(*twice.m);
  takeGrid(twice, along);
  ASSERT_EQ(ReadUnstructure(*twice.m), 0) << twice.dir.read("boogie");
  const auto [start, expected] = correctedOnTheGrid(*fresh.m);
  ASSERT_NE(differingCells(start, expected), "") << "the correction moves the variable";
  EXPECT_EQ(differingCells(correctedOnTheGrid(*twice.m).second, expected), "");
}

}  // namespace
}  // namespace nivra
