// The grid-level driver on a channel of two water columns of three cells:
// level 2 is one cell per column. The fine values are carried down as the
// column means, and what the solve of the coarse level changes is added to
// every cell of its column, k and epsilon kept above their limits. A level
// that diverges stops the cycles; levels without room stop the run.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

test::BoxChannelShape twoColumns() {
  return boxShape(2, 1, 3, 1.0, 1.0, 1.5, [](ControlVars& c) { c.GridLevels = 2; });
}

// The three cells of the column of level-2 cell n, from the bed up.
std::array<int, 3> columnOf(const Model& m, int n) {
  std::array<int, 3> cells{};
  int k = 0;
  for (int c : cellsUp(m.mesh, m.MgCellMap(n, 1))) {
    if (k == 3) break;
    cells[k++] = c;
  }
  return cells;
}

struct TwoColumns : ::testing::Test {
  TwoColumns() : box(twoColumns()), m(box.m) {
    m.ctl.iterGlobalMax = 1;
    buildGridLevels(m);
    const Block& level2 = m.grid.blocks[m.grid.NoBlocks];
    EXPECT_EQ(level2.coarse, 2);
    EXPECT_EQ(level2.cellend - level2.cellstart + 1, 2);
    coarse = {level2.cellstart, level2.cellend};
    for (int k = 0; k < 2; ++k) fine[k] = columnOf(m, coarse[k]);
    m.flow.HaveFlowField = 1;
    // The fine field, from the bed up: U 1, 2, 6 and 2, 4, 6 (means 3 and
    // 4), k 0.01, 0.02, 0.03 in both columns (mean 0.02), epsilon 1e-3,
    // 2e-3, 3e-3 (mean 2e-3).
    const double U[2][3] = {{1, 2, 6}, {2, 4, 6}};
    for (int k = 0; k < 2; ++k)
      for (int z = 0; z < 3; ++z) {
        const int c = fine[k][z];
        m.Cxvel[c] = U[k][z];
        m.Ckinen[c] = 0.01 * (z + 1);
        m.Cepsilon[c] = 1e-3 * (z + 1);
      }
  }
  BoxChannel box;
  Model& m;
  std::array<int, 2> coarse{};
  std::array<std::array<int, 3>, 2> fine{};
};

TEST_F(TwoColumns, CarriesTheColumnMeansDownAndTheCoarseChangeUp) {
  std::vector<int> levels;
  double restrictedU[2] = {0, 0}, restrictedK = 0, restrictedEps = 0;
  const int result = WaterSolveGridLevels(m, [&](Model& x) {
    levels.push_back(x.flow.GridLevel);
    if (x.flow.GridLevel == 2) {
      EXPECT_EQ(x.grid.FirstCell, coarse[0]);
      EXPECT_EQ(x.grid.LastCell, coarse[1]);
      for (int k = 0; k < 2; ++k) restrictedU[k] = x.Cxvel[coarse[k]];
      restrictedK = x.Ckinen[coarse[0]];
      restrictedEps = x.Cepsilon[coarse[1]];
      // The coarse solve: U 5 and 3 (changes +2 and -1), k 0 (-0.02),
      // epsilon 2.5e-3 (+0.5e-3).
      x.Cxvel[coarse[0]] = 5.0, x.Cxvel[coarse[1]] = 3.0;
      for (int n : coarse) x.Ckinen[n] = 0.0, x.Cepsilon[n] = 2.5e-3;
    } else {
      EXPECT_EQ(x.grid.FirstCell, 1);
      EXPECT_EQ(x.grid.LastCell, coarse[0] - 1);
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(levels, (std::vector<int>{2, 1}));  // coarse to fine
  EXPECT_DOUBLE_EQ(restrictedU[0], 3.0);
  EXPECT_DOUBLE_EQ(restrictedU[1], 4.0);
  EXPECT_DOUBLE_EQ(restrictedK, 0.02);
  EXPECT_DOUBLE_EQ(restrictedEps, 2e-3);
  const double U[2][3] = {{3, 4, 8}, {1, 3, 5}};
  // k: 0.01 - 0.02 and 0.02 - 0.02 fall to the lower limit of F 138.
  const double k[3] = {m.ctl.MinKinEnergy, m.ctl.MinKinEnergy, 0.01};
  const double eps[3] = {1.5e-3, 2.5e-3, 3.5e-3};
  for (int c = 0; c < 2; ++c)
    for (int z = 0; z < 3; ++z) {
      const int cell = fine[c][z];
      EXPECT_DOUBLE_EQ(m.Cxvel[cell], U[c][z]) << "column " << c << " cell " << z;
      EXPECT_NEAR(m.Ckinen[cell], k[z], 1e-15) << "column " << c << " cell " << z;
      EXPECT_NEAR(m.Cepsilon[cell], eps[z], 1e-15) << "column " << c << " cell " << z;
    }
  EXPECT_EQ(m.flags.ErrorBreak.load(), 0);
}

TEST_F(TwoColumns, WithoutAFlowFieldNothingIsCarriedDown) {
  m.flow.HaveFlowField = 0;
  m.Cxvel[coarse[0]] = 7.0;
  double seen = 0.0;
  WaterSolveGridLevels(m, [&](Model& x) {
    if (x.flow.GridLevel == 2) seen = x.Cxvel[coarse[0]];
    return 0;
  });
  EXPECT_DOUBLE_EQ(seen, 7.0);
}

TEST_F(TwoColumns, ADivergingLevelStopsTheCycles) {
  m.ctl.iterGlobalMax = 5;
  std::vector<int> levels;
  const int result = WaterSolveGridLevels(m, [&](Model& x) {
    levels.push_back(x.flow.GridLevel);
    if (x.flow.Iter == 2 && x.flow.GridLevel == 2) {
      x.Cxvel[coarse[0]] = 1e30;
      x.flags.ErrorBreak = 1;
    }
    return 0;
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(levels, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
  EXPECT_LT(m.Cxvel[fine[0][0]], 1e3) << "the diverged change must not reach the fine grid";
  EXPECT_NE(box.log().find("grid level 2 diverged in cycle 2"), std::string::npos) << box.log();
}

TEST_F(TwoColumns, AFailedSolveStopsWithItsResult) {
  m.ctl.iterGlobalMax = 3;
  int calls = 0;
  EXPECT_EQ(WaterSolveGridLevels(m, [&](Model&) { return ++calls == 2 ? -3 : 0; }), -3);
  EXPECT_EQ(calls, 2);
}

TEST_F(TwoColumns, NoCyclesWithoutOuterIterations) {
  m.ctl.iterGlobalMax = 0;
  int calls = 0;
  EXPECT_EQ(WaterSolveGridLevels(m, [&](Model&) { return ++calls, 0; }), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_DOUBLE_EQ(m.Cxvel[coarse[1]], 4.0) << "the field is carried down all the same";
}

TEST(GridLevelDriver, LevelsWithoutRoomStopTheRunWithAMessage) {
  BoxChannel box(twoColumns());
  Model& m = box.m;
  m.ctl.MaxCeller = m.grid.NoCells + 4;  // room for one level cell, not for two
  int calls = 0;
  EXPECT_EQ(WaterSolveGridLevels(m, [&](Model&) { return ++calls, 0; }), -1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
  const std::string log = box.log();
  EXPECT_NE(log.find("Unstructured arrays are too small"), std::string::npos) << log;
  EXPECT_NE(log.find("grid level 2 of the 2 levels of F 152 is missing"), std::string::npos) << log;
}

}  // namespace
}  // namespace nivra
