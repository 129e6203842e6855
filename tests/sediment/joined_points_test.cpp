// The copies of grid points where two blocks are joined: block 1 holds
// grid points i = 1..3 and block 2 points i = 4..6 of the arrays (j = 1..3
// both), and block 2's first grid line lies on block 1's last, so that
// points (3, j) and (4, j) are one point of the bed held twice; and the
// cross-sections of two blocks joined beside each other.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "sediment/bed/bed_moves.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

struct JoinedPlan : test::SizedModel {
  // Block 2 downstream of block 1 (the default), or with `beside` beside it
  // across the river: block 1 holding grid points j = 1..3, block 2 points
  // j = 4..6 (i = 1..3 both), block 2's first line j on block 1's last.
  explicit JoinedPlan(bool beside = false)
      : SizedModel({.maxI = beside ? 6 : 9, .maxJ = beside ? 9 : 6, .maxK = 3, .cells = 40, .surfaces = 200,
                    .points = 100},
                   test::Arrays::Structured) {
    addBlock(1, 2, 3, 2, 3, 0.0, 0.0);
    if (beside)
      addBlock(2, 2, 3, 5, 6, 0.0, 10.0);  // its grid line j = 4 at y = 15 m, on block 1's line 3
    else
      addBlock(2, 5, 6, 2, 3, 20.0, 0.0);  // its grid line i = 4 at x = 20 m, on block 1's line 3
    m.grid.NoBlocks = 2;
    m.grid.NoConnections = 1;
    findGridJoins(m);  // as the generation of a grid does
  }
  // Block k of columns istart..iend by jstart..jend (grid points istart - 1
  // .. iend, jstart - 1 .. jend), its first grid lines at x = x0 and
  // y = y0 + 5 m, 10 m apart along i and 5 m along j.
  void addBlock(int k, int istart, int iend, int jstart, int jend, double x0, double y0) {
    Block& b = m.grid.blocks[k];
    b.istart = istart, b.iend = iend, b.jstart = jstart, b.jend = jend, b.active = 1;
    for (int i = istart - 1; i <= iend; ++i)
      for (int j = jstart - 1; j <= jend; ++j) {
        m.Xgrid(i, j) = x0 + 10.0 * (i - istart + 1), m.Ygrid(i, j) = y0 + 5.0 * (j - jstart + 2);
        m.Zgrid(i, j, 1) = 1.0;
      }
  }
  int copiesOf(int i, int j) const { return joinedCopies(m, i, j).n; }
};

TEST(JoinedPoints, APointOnTheJoinHasItsCopyInTheOtherBlockAndNoneElse) {
  JoinedPlan g;
  for (int j = 1; j <= 3; ++j) {
    const JoinedCopies c = joinedCopies(g.m, 3, j);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(c.at[0].i, 4);
    EXPECT_EQ(c.at[0].j, j);
    EXPECT_EQ(g.copiesOf(4, j), 1);
  }
  EXPECT_EQ(g.copiesOf(2, 2), 0);  // inside block 1
  EXPECT_EQ(g.copiesOf(6, 2), 0);  // block 2's far edge
  EXPECT_TRUE(leadsItsCopies(g.m, 3, 2));
  EXPECT_FALSE(leadsItsCopies(g.m, 4, 2));
  g.m.grid.NoConnections = 0;  // blocks that touch without a join
  EXPECT_EQ(g.copiesOf(3, 2), 0);
}

TEST(JoinedPoints, AMoveOfOneCopyMovesEveryCopyAndItsRecord) {
  JoinedPlan g;
  moveBedLevel(g.m, 4, 2, -0.25);
  setBedLevel(g.m, 3, 3, 0.5);
  moveBedLevel(g.m, 2, 2, 0.1, Booking::Unbooked);  // a move the record leaves out, said so
  for (auto [i, j, z, record] : {std::tuple{3, 2, 0.75, -0.25}, {4, 2, 0.75, -0.25}, {3, 3, 0.5, -0.5},
                                 {4, 3, 0.5, -0.5}, {2, 2, 1.1, 0.0}, {5, 2, 1.0, 0.0}}) {
    EXPECT_DOUBLE_EQ(g.m.Zgrid(i, j, 1), z) << i << "," << j;
    EXPECT_DOUBLE_EQ(g.m.BedIJ(1, i, j), record) << i << "," << j;
  }
}

TEST(JoinedPoints, AStepAlongTheGridCrossesTheJoin) {
  JoinedPlan g;
  const GridStep within = stepAlongGrid(g.m, 1, {2, 2}, 1, 0);
  EXPECT_EQ(within.block, 1);
  EXPECT_EQ(within.to.i, 3);
  const GridStep across = stepAlongGrid(g.m, 1, {3, 2}, 1, 0);
  EXPECT_EQ(across.block, 2);
  EXPECT_EQ(across.from.i, 4);
  EXPECT_EQ(across.to.i, 5);
  EXPECT_EQ(stepAlongGrid(g.m, 2, {6, 2}, 1, 0).block, 0);  // off the grid's edge
}

TEST(JoinedPoints, TheCellBesideACellAtTheJoinIsTheOtherBlocksFirst) {
  JoinedPlan g;
  // Cell (3, 2) of block 1 ends at grid line 3; across it lies block 2's
  // cell (5, 2), between its grid lines 4 and 5.
  for (int j : {2, 3}) {
    const GridCell across = cellBeside(g.m, 1, 3, j, 1, 0);
    EXPECT_EQ(across.block, 2);
    EXPECT_EQ(across.i, 5);
    EXPECT_EQ(across.j, j);
    const GridCell back = cellBeside(g.m, 2, 5, j, -1, 0);
    EXPECT_EQ(back.block, 1);
    EXPECT_EQ(back.i, 3);
    EXPECT_EQ(back.j, j);
  }
  const GridCell inside = cellBeside(g.m, 1, 2, 2, 1, 0);
  EXPECT_EQ(inside.block, 1);
  EXPECT_EQ(inside.i, 3);
  EXPECT_EQ(cellBeside(g.m, 1, 3, 3, 0, 1).block, 0);  // the bank beyond the last line j
  EXPECT_EQ(cellBeside(g.m, 2, 6, 2, 1, 0).block, 0);  // the grid's far edge
  g.m.grid.NoConnections = 0;  // blocks that touch without a join
  EXPECT_EQ(cellBeside(g.m, 1, 3, 2, 1, 0).block, 0);
}

TEST(JoinedPoints, TheJoinsAreTheGridsUntilItIsMadeAgain) {
  JoinedPlan g;
  // Block 2 moved off block 1: its points are no copies once the joins
  // are found again, as after a generation.
  for (int i = 4; i <= 6; ++i)
    for (int j = 1; j <= 3; ++j) g.m.Xgrid(i, j) += 100.0;
  EXPECT_EQ(g.copiesOf(3, 2), 1);  // the grid the joins were found on
  findGridJoins(g.m);
  EXPECT_EQ(g.copiesOf(3, 2), 0);
  // A pass that leaves block 2 out (F 188): no copies in it.
  g.m.grid.blocks[2].active = 0;
  for (int i = 4; i <= 6; ++i)
    for (int j = 1; j <= 3; ++j) g.m.Xgrid(i, j) -= 100.0;
  findGridJoins(g.m);
  EXPECT_EQ(g.copiesOf(3, 2), 0);
  g.m.grid.blocks[2].active = 1;
  EXPECT_EQ(g.copiesOf(3, 2), 1);
}

TEST(JoinedPoints, CopiesThatPartedAreJoinedAgainAndTheRunSaysSo) {
  JoinedPlan g;
  g.m.log.create();
  EXPECT_EQ(joinPartedCopies(g.m), 0);
  g.m.Zgrid(3, 2, 1) = 0.6;  // a move that skipped the copy and the record
  EXPECT_EQ(joinPartedCopies(g.m), 1);
  EXPECT_DOUBLE_EQ(g.m.Zgrid(3, 2, 1), 0.8);
  EXPECT_DOUBLE_EQ(g.m.Zgrid(4, 2, 1), 0.8);
  // Each copy's record moves with its level: +0.2 at the lowered copy, -0.2 at the other.
  EXPECT_DOUBLE_EQ(g.m.BedIJ(1, 3, 2), 0.2);
  EXPECT_DOUBLE_EQ(g.m.BedIJ(1, 4, 2), -0.2);
  EXPECT_NE(g.log().find("the bed of joined blocks had parted at 1 joined grid points"), std::string::npos) << g.log();
}

// The cells of the cross-section through cell (i, j) of block `block`.
std::vector<std::tuple<int, int, int>> section(const Model& m, int block, int i, int j) {
  std::vector<std::tuple<int, int, int>> cells;
  forEachCellOfSection(m, block, i, j, [&](GridCell c) { cells.emplace_back(c.i, c.j, c.block); });
  return cells;
}

// A cross-section (a grid line i of cells) runs from block 1's bank on
// through block 2's cells beside it to the other bank.
TEST(JoinedPoints, ACrossSectionRunsOnThroughTheBlockJoinedAlongIt) {
  JoinedPlan g(true);
  const std::vector<std::tuple<int, int, int>> whole = {{2, 2, 1}, {2, 3, 1}, {2, 5, 2}, {2, 6, 2}};
  EXPECT_EQ(section(g.m, 1, 2, 2), whole);
  EXPECT_EQ(section(g.m, 2, 2, 6), whole);  // from any of its cells, from the first bank on
  const GridCell first = firstCellOfSection(g.m, 2, 3, 5);
  EXPECT_EQ(std::tuple(first.i, first.j, first.block), std::tuple(3, 2, 1));
  g.m.grid.NoConnections = 0;  // blocks that touch without a join: each line its own
  EXPECT_EQ(section(g.m, 2, 2, 6), (std::vector<std::tuple<int, int, int>>{{2, 5, 2}, {2, 6, 2}}));
}

// The first cells of the cross-sections of the reach through cell (i, j)
// of block `block`, in the order the walk gives them.
std::vector<std::tuple<int, int, int>> reach(const Model& m, int block, int i, int j) {
  std::vector<std::tuple<int, int, int>> firsts;
  forEachSectionOfReach(m, block, i, j, [&](GridCell c) { firsts.emplace_back(c.i, c.j, c.block); });
  return firsts;
}

// The reach's cross-sections follow one another downstream from its first:
// through the join across the river into the block downstream, and side by
// side, each named by its first cell, where the blocks are joined along the
// river; from any of its cells. Blocks that touch without a join are each
// a reach of their own.
TEST(JoinedPoints, TheCrossSectionsOfTheReachRunOnThroughTheJoins) {
  JoinedPlan across;
  const std::vector<std::tuple<int, int, int>> downstream = {{2, 2, 1}, {3, 2, 1}, {5, 2, 2}, {6, 2, 2}};
  EXPECT_EQ(reach(across.m, 1, 2, 2), downstream);
  EXPECT_EQ(reach(across.m, 2, 6, 3), downstream);
  const GridCell up = sectionBeside(across.m, {5, 2, 2}, -1), beyond = sectionBeside(across.m, {6, 2, 2}, 1);
  EXPECT_EQ(std::tuple(up.i, up.j, up.block), std::tuple(3, 2, 1));
  EXPECT_EQ(beyond.block, 0);
  JoinedPlan along(true);
  EXPECT_EQ(reach(along.m, 2, 3, 6), (std::vector<std::tuple<int, int, int>>{{2, 2, 1}, {3, 2, 1}}));
  across.m.grid.NoConnections = 0;
  EXPECT_EQ(reach(across.m, 2, 5, 2), (std::vector<std::tuple<int, int, int>>{{5, 2, 2}, {6, 2, 2}}));
}
}  // namespace
}  // namespace nivra
