// Blocks of the structured grid: creation values, refusals at the table's
// capacity and at the grid lines of G 1, connections, fixed-level blocks
// and the plan areas of the cell columns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// A small model with its structured arrays, in its own case folder.
struct SmallGrid : test::SizedModel {
  SmallGrid(int maxI, int maxJ, int maxK)
      : SizedModel({.maxI = maxI, .maxJ = maxJ, .maxK = maxK}, test::Arrays::Structured) {}
};

void expectCreationValues(const Block& b, int istart, int iend, int jstart, int jend, int level, int maxK) {
  EXPECT_EQ(b.istart, istart);
  EXPECT_EQ(b.iend, iend);
  EXPECT_EQ(b.jstart, jstart);
  EXPECT_EQ(b.jend, jend);
  EXPECT_EQ(b.kstart, 1);
  EXPECT_EQ(b.kend, maxK);
  EXPECT_EQ(b.level, level);
  const int ordinary = level == 0 ? 1 : 0;
  EXPECT_EQ(b.option1, ordinary);
  EXPECT_EQ(b.option2, 0);
  EXPECT_EQ(b.option3, ordinary);
  EXPECT_EQ(b.visible, 1);
  EXPECT_EQ(b.thickness, 0.0);
  EXPECT_EQ(b.zhigh, 0.0);
}

TEST(Blocks, ResetRecordIsAllZeroButVisible) {
  const Block b{};
  EXPECT_EQ(b.visible, 1);
  const Block zero = [] {
    Block z{};
    z.visible = 0;
    return z;
  }();
  EXPECT_EQ(zero.istart + zero.iend + zero.jstart + zero.jend + zero.bedstart + zero.bedend + zero.level + zero.skip +
                zero.kstart + zero.kend + zero.coarse + zero.active + zero.extra + zero.option1 + zero.option2 +
                zero.option3 + zero.cellstart + zero.cellend + zero.surfstart + zero.surfend + zero.pointstart +
                zero.pointend,
            0);
  EXPECT_EQ(zero.thickness, 0.0);
  EXPECT_EQ(zero.zhigh, 0.0);
  EXPECT_EQ(BlockTable{}.blocks.size(), 100u);
  EXPECT_EQ(BlockTable{}.connections.size(), 200u);
}

// Two blocks sized one after the other lie side by side in j: 11 x 21 lines
// give cells j 2..21, then 11 x 31 lines start one line later, at j 23, and
// end 31 lines on, at 21 + 31 = 52.
TEST(Blocks, SizedBlocksLieSideBySideInJ) {
  SmallGrid g(12, 60, 7);
  EXPECT_EQ(sizeBlock(g.m, 1, 11, 21, 0), 1);
  EXPECT_EQ(sizeBlock(g.m, 2, 11, 31, 0), 2);
  EXPECT_EQ(g.m.grid.NoBlocks, 2);
  expectCreationValues(g.m.grid.blocks[1], 2, 11, 2, 21, 0, 7);
  expectCreationValues(g.m.grid.blocks[2], 2, 11, 23, 52, 0, 7);

  // A nested block has no file options; resizing keeps the generator's ranges.
  g.m.grid.blocks[2].cellstart = 40;
  EXPECT_EQ(sizeBlock(g.m, 2, 9, 11, 1), 2);
  EXPECT_EQ(g.m.grid.NoBlocks, 2);
  expectCreationValues(g.m.grid.blocks[2], 2, 9, 23, 32, 1, 7);
  EXPECT_EQ(g.m.grid.blocks[2].cellstart, 40);

  EXPECT_EQ(appendBlock(g.m, 2, 6, 34, 40, 2), 3);
  expectCreationValues(g.m.grid.blocks[3], 2, 6, 34, 40, 2, 7);
  deleteLastBlock(g.m);
  EXPECT_EQ(g.m.grid.NoBlocks, 2);
  EXPECT_EQ(g.m.grid.blocks[3].iend, 6);  // the record stays as it was
}

TEST(Blocks, DeletingWithoutBlocksOrConnectionsChangesNothing) {
  SmallGrid g(5, 5, 3);
  deleteLastBlock(g.m);
  deleteLastConnection(g.m);
  EXPECT_EQ(g.m.grid.NoBlocks, 0);
  EXPECT_EQ(g.m.grid.NoConnections, 0);
}

// Operations that would write past a table or past the grid lines of G 1
// are refused: nothing changes and the message line says why.
TEST(Blocks, RefusalsLeaveTheTablesAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(Model&)> before;
    std::function<int(Model&)> op;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"a hundredth block", [](Model& m) { m.grid.NoBlocks = 99; },
       [](Model& m) { return appendBlock(m, 2, 3, 2, 3, 0); }, BlockTableFull, "99 blocks"},
      {"a hundredth sized block", [](Model& m) { m.grid.NoBlocks = 99; },
       [](Model& m) { return sizeBlock(m, 100, 3, 3, 0); }, BlockTableFull, "99 blocks"},
      {"resizing when there is no block", [](Model&) {}, [](Model& m) { return sizeBlock(m, 0, 3, 3, 0); },
       NoSuchBlock, "no block 0"},
      {"sizing past the next block", [](Model& m) { m.grid.NoBlocks = 1; },
       [](Model& m) { return sizeBlock(m, 3, 3, 3, 0); }, NoSuchBlock, "no block 3"},
      {"more i lines than G 1", [](Model&) {}, [](Model& m) { return sizeBlock(m, 1, 9, 3, 0); }, BlockBeyondGrid,
       "G 1"},
      {"more j lines than G 1", [](Model&) {}, [](Model& m) { return sizeBlock(m, 1, 3, 9, 0); }, BlockBeyondGrid,
       "G 1"},
      {"a second block past MaxJ",
       [](Model& m) { EXPECT_EQ(sizeBlock(m, 1, 4, 5, 0), 1); },
       [](Model& m) { return sizeBlock(m, 2, 4, 4, 0); }, BlockBeyondGrid, "G 1"},
      {"a block from grid line -1", [](Model&) {}, [](Model& m) { return appendBlock(m, 0, 3, 2, 3, 0); },
       BlockBeyondGrid, "G 1"},
      {"a two hundred and first connection", [](Model& m) { m.grid.NoConnections = 200; },
       [](Model& m) { return addConnection(m, Connection{1, 2, 1, 2}); }, ConnectionTableFull, "200"},
      {"joining a full table", [](Model& m) { m.grid.NoConnections = 200; },
       [](Model& m) { return connectPoints(m, 1, 1, 2, 2); }, ConnectionTableFull, "200"},
      {"joining a point past MaxI", [](Model&) {}, [](Model& m) { return connectPoints(m, 9, 1, 2, 2); },
       PointBeyondGrid, "9 1"},
      {"joining onto a point below grid line 0", [](Model&) {}, [](Model& m) { return connectPoints(m, 1, 1, 2, -1); },
       PointBeyondGrid, "2 -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallGrid g(8, 8, 3);
    g.m.Xgrid(1, 1) = 7.0;
    c.before(g.m);
    const BlockTable before = g.m.grid;
    g.m.WarningText.set("");
    EXPECT_EQ(c.op(g.m), c.code);
    EXPECT_NE(g.m.WarningText.get().find(c.message), std::string::npos) << g.m.WarningText.get();
    EXPECT_EQ(g.m.grid.NoBlocks, before.NoBlocks);
    EXPECT_EQ(g.m.grid.NoConnections, before.NoConnections);
    for (int b = 0; b < BlockTable::MaxBlocks; ++b) {
      EXPECT_EQ(g.m.grid.blocks[b].iend, before.blocks[b].iend);
      EXPECT_EQ(g.m.grid.blocks[b].jend, before.blocks[b].jend);
    }
    EXPECT_EQ(g.m.Xgrid(1, 1), 7.0);
  }
}

TEST(Blocks, JoiningMovesThePointOntoItsPartner) {
  SmallGrid g(6, 6, 3);
  g.m.Xgrid(2, 3) = 1.5;
  g.m.Ygrid(2, 3) = 2.5;
  g.m.Xgrid(4, 5) = 8.0;
  g.m.Ygrid(4, 5) = 9.0;
  EXPECT_EQ(connectPoints(g.m, 2, 3, 4, 5), 0);
  EXPECT_EQ(addConnection(g.m, Connection{.i1 = 6, .i2 = 0, .j1 = 1, .j2 = 6}), 1);
  ASSERT_EQ(g.m.grid.NoConnections, 2);
  const Connection& c = g.m.grid.connections[0];
  EXPECT_EQ(c.i1, 2);
  EXPECT_EQ(c.i2, 4);
  EXPECT_EQ(c.j1, 3);
  EXPECT_EQ(c.j2, 5);
  EXPECT_EQ(g.m.Xgrid(2, 3), 8.0);
  EXPECT_EQ(g.m.Ygrid(2, 3), 9.0);
  EXPECT_EQ(g.m.Xgrid(4, 5), 8.0);  // the partner stays where it is
  EXPECT_TRUE(isConnectionPoint(g.m, 2, 3));
  EXPECT_TRUE(isConnectionPoint(g.m, 4, 5));
  EXPECT_TRUE(isConnectionPoint(g.m, 0, 6));
  EXPECT_FALSE(isConnectionPoint(g.m, 2, 5));
  deleteLastConnection(g.m);
  EXPECT_FALSE(isConnectionPoint(g.m, 0, 6));
}

// kend = 3 cells between zhigh - thickness = 4 and zhigh = 10: levels 4, 6,
// 8, 10 at k = MaxK-3..MaxK, and the levels below stay as they were.
TEST(Blocks, FixedLevelBlockHasEvenlySpacedLevels) {
  SmallGrid g(6, 6, 5);
  ASSERT_EQ(appendBlock(g.m, 2, 4, 2, 3, 0), 1);
  Block& b = g.m.grid.blocks[1];
  b.kstart = 0;
  b.kend = 3;
  b.zhigh = 10.0;
  b.thickness = 6.0;
  EXPECT_TRUE(isFixedLevelBlock(b));
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 7; ++j) g.m.Zgrid(i, j, 1) = -1.0;
  ASSERT_EQ(setFixedBlockLevels(g.m, 1), 0);
  const double expected[] = {4.0, 6.0, 8.0, 10.0};
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      for (int k = 2; k <= 5; ++k) EXPECT_EQ(g.m.Zgrid(i, j, k), expected[k - 2]) << i << " " << j << " " << k;
      EXPECT_EQ(g.m.Zgrid(i, j, 1), -1.0);
      EXPECT_EQ(pointDepth(g.m, i, j), 11.0);  // surface 10 over bed -1
    }
  }
  EXPECT_EQ(g.m.Zgrid(5, 2, 5), 0.0);  // outside the block
  EXPECT_EQ(g.m.Zgrid(2, 4, 5), 0.0);

  // No room for the cells above the bottom-cell entry, or no cells at all.
  for (int kend : {0, 5, -2}) {
    b.kend = kend;
    EXPECT_EQ(setFixedBlockLevels(g.m, 1), BadFixedLevels) << kend;
  }
  b.kend = 3;
  b.iend = 7;  // beyond MaxI
  EXPECT_EQ(setFixedBlockLevels(g.m, 1), BlockBeyondGrid);
  EXPECT_EQ(g.m.Zgrid(7, 2, 5), 0.0);
}

TEST(Blocks, BottomCellIsTheLevelZeroEntry) {
  SmallGrid g(4, 4, 3);
  g.m.Zgrid(2, 3, 0) = 17.0;
  EXPECT_EQ(bottomCell(g.m, 2, 3), 17);
  EXPECT_EQ(bottomCell(g.m, 3, 3), 0);
}

// One cell column (1, 1) with its corners SW (0, 0), SE (1, 0), NE (1, 1),
// NW (0, 1) in grid indices.
struct Quad {
  const char* name;
  double sw[2], se[2], ne[2], nw[2];
  double area;
};

TEST(Blocks, CellAreasOfQuadrilaterals) {
  const Quad quads[] = {
      // base 4 along x, height 3, sheared by 1: 4 x 3
      {"parallelogram", {0, 0}, {4, 0}, {5, 3}, {1, 3}, 4.0 * 3.0},
      {"parallelogram, corners in the other turn", {1, 3}, {5, 3}, {4, 0}, {0, 0}, 4.0 * 3.0},
      // a rectangle turned by 45 degrees, sides sqrt(2) and sqrt(0.5): area 1
      {"turned rectangle", {10, 10}, {11, 11}, {10.5, 11.5}, {9.5, 10.5}, 1.0},
      {"four corners on a line", {0, 0}, {1, 1}, {2, 2}, {3, 3}, 0.0},
      {"below the smallest area", {0, 0}, {1e-11, 0}, {1e-11, 1e-11}, {0, 1e-11}, 0.0},
  };
  for (const Quad& q : quads) {
    SCOPED_TRACE(q.name);
    SmallGrid g(3, 3, 3);
    ASSERT_EQ(appendBlock(g.m, 1, 1, 1, 1, 0), 1);
    g.m.Xgrid(0, 0) = q.sw[0], g.m.Ygrid(0, 0) = q.sw[1];
    g.m.Xgrid(1, 0) = q.se[0], g.m.Ygrid(1, 0) = q.se[1];
    g.m.Xgrid(1, 1) = q.ne[0], g.m.Ygrid(1, 1) = q.ne[1];
    g.m.Xgrid(0, 1) = q.nw[0], g.m.Ygrid(0, 1) = q.nw[1];
    g.m.m_armap(1, 1) = -1.0;
    computeBlockCellAreas(g.m);
    EXPECT_DOUBLE_EQ(g.m.m_armap(1, 1), q.area);
  }
}

// Every non-coarse block gets its areas, skipped blocks too; coarse level
// blocks and columns past the grid lines of G 1 are left alone.
TEST(Blocks, CellAreasOverTheBlocks) {
  SmallGrid g(6, 6, 3);
  for (int i = 0; i <= 7; ++i) {
    for (int j = 0; j <= 7; ++j) {
      g.m.Xgrid(i, j) = 2.0 * i;  // cells of 2 m x 0.5 m
      g.m.Ygrid(i, j) = 0.5 * j;
    }
  }
  BlockTable& t = g.m.grid;
  t.NoBlocks = 4;
  t.blocks[1] = Block{.istart = 2, .iend = 3, .jstart = 2, .jend = 2};
  t.blocks[2] = Block{.istart = 2, .iend = 3, .jstart = 4, .jend = 4, .skip = 1};
  t.blocks[3] = Block{.istart = 5, .iend = 6, .jstart = 2, .jend = 3, .coarse = 2};
  t.blocks[4] = Block{.istart = 6, .iend = 9, .jstart = 6, .jend = 9};  // reaches past MaxI, MaxJ
  t.blocks[5] = Block{.istart = 1, .iend = 1, .jstart = 1, .jend = 1};  // not counted in NoBlocks
  computeBlockCellAreas(g.m);
  for (int i = 0; i <= 7; ++i) {
    for (int j = 0; j <= 7; ++j) {
      const bool inBlock = (j == 2 && (i == 2 || i == 3)) || (j == 4 && (i == 2 || i == 3)) || (i == 6 && j == 6);
      EXPECT_EQ(g.m.m_armap(i, j), inBlock ? 1.0 : 0.0) << i << " " << j;
    }
  }
}

TEST(Blocks, CellAreasWithoutArraysDoNothing) {
  test::CaseDir dir;
  auto m = std::make_unique<Model>(dir.path());
  m->grid.NoBlocks = 1;
  m->grid.blocks[1] = Block{.istart = 1, .iend = 3, .jstart = 1, .jend = 3};
  computeBlockCellAreas(*m);  // must not touch the missing arrays
  EXPECT_TRUE(m->m_armap.null());
}

}  // namespace
}  // namespace nivra
