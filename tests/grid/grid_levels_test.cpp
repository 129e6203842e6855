// Coarse grid levels for grid sequencing (F 152): how many cells each level
// has, worked out from the wet columns of the grid; the maps from every
// fine cell to exactly one coarse cell and from every coarse cell to its
// children; coarse volumes as the sums of their fine cells; the block of
// each level; two calls giving the same levels; a full cell or surface
// table; and the levels of a regenerated grid.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/generated_channel.h"
#include "support/grid_fixture.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

constexpr int MaxK = 8;
constexpr double Surface = 10.0;

// A reach of ni x nj grid points 4 m by 2.5 m apart, water at 10 m, with
// `levels` grid levels.
struct LevelReach : test::Channel {
  LevelReach(int levels, int ni, int nj, const test::PointLevels& bed)
      : Channel(ni, nj, MaxK, 4.0, 2.5, test::atGridPoint(bed, 4.0, 2.5), Surface) {
    m.ctl.GridLevels = levels;
  }
  void build() {
    ASSERT_EQ(Unstructure(m), 1) << log();
    buildGridLevels(m);
    ASSERT_EQ(metric(m), 0) << log();
  }
  const Block& ordinary() const { return m.grid.blocks[1]; }
  // Whether level L has a cell whose first column is (i, j), from the wet
  // columns of the grid: level 2 every wet column, level L > 2 every square
  // of four level L - 1 cells h = 2^(L-3) apart inside the block, the
  // squares starting every 2h columns from the block's first one.
  bool hasCell(int L, int i, int j) const {
    const Block& b = ordinary();
    if (i < b.istart || i > b.iend || j < b.jstart || j > b.jend) return false;
    if (L == 2) return m.NoCellsIJ(i, j) > 0;
    const int h = 1 << (L - 3);
    if ((i - b.istart) % (2 * h) != 0 || (j - b.jstart) % (2 * h) != 0) return false;
    return hasCell(L - 1, i, j) && hasCell(L - 1, i, j + h) && hasCell(L - 1, i + h, j + h) &&
           hasCell(L - 1, i + h, j);
  }
  int expectedCells(int L) const {
    int n = 0;
    for (int i = ordinary().istart; i <= ordinary().iend; ++i)
      for (int j = ordinary().jstart; j <= ordinary().jend; ++j) n += hasCell(L, i, j);
    return n;
  }
  const Block& level(int L) const { return m.grid.blocks[m.grid.SavedNoBlocks + L - 1]; }
  // The fine cells of the column that starts at cell `bottom`.
  std::vector<int> column(int bottom) const {
    std::vector<int> cells;
    for (int c = bottom; c > 0; c = m.Ccellt[c]) cells.push_back(c);
    return cells;
  }
};

// A bed that rises to a dry bank in the north, with a dry island: the
// four grid points around column (5, 3) stand above the water.
double bankWithIsland(int i, int j) {
  if ((i == 4 || i == 5) && (j == 2 || j == 3)) return Surface + 0.5;
  return 7.0 + 0.2 * i + 0.4 * j;
}
// A plane, deeper in the south-west: bilinear faces of coarse cells lie in
// the same planes as the faces of their children.
double plane(int i, int j) { return 6.5 + 0.15 * i + 0.1 * j; }

TEST(GridLevels, LevelCountsMapsAndVolumes) {
  struct Case {
    const char* name;
    int levels;
    test::PointLevels bed;
    bool coarseVolumesSum;  // levels 3 and up: the bed and surface are planes
  } cases[] = {
      {"F 152 2 on a bank with an island", 2, bankWithIsland, false},
      {"F 152 3 on a bank with an island", 3, bankWithIsland, false},
      {"F 152 4 on a plane", 4, plane, true},
      {"F 152 5 on a plane", 5, plane, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LevelReach r(k.levels, 11, 9, k.bed);
    Model& m = r.m;
    r.build();
    const GridState& g = m.grid;
    const int fine = g.NoCellsBase;

    // One block per level behind the ordinary one, numbered on.
    ASSERT_EQ(g.NoBlocks, g.SavedNoBlocks + k.levels - 1);
    int next = fine + 1;
    for (int L = 2; L <= k.levels; ++L) {
      SCOPED_TRACE("level " + std::to_string(L));
      const Block& b = r.level(L);
      EXPECT_EQ(b.coarse, L);
      EXPECT_EQ(b.skip, 0);
      EXPECT_EQ(b.cellstart, next);
      EXPECT_EQ(b.cellend - b.cellstart + 1, r.expectedCells(L));
      next = b.cellend + 1;
    }
    EXPECT_EQ(next - 1, g.NoCells);
    EXPECT_EQ(g.FirstCell, r.level(k.levels).cellstart);
    EXPECT_EQ(g.LastCell, g.NoCells);

    // Every fine cell lies in the column of exactly one level-2 cell, whose
    // volume is the sum of that column's.
    std::vector<int> parents(fine + 1, 0);
    const Block& two = r.level(2);
    for (int N = two.cellstart; N <= two.cellend; ++N) {
      double volume = 0.0;
      for (int c : r.column(m.MgCellMap(N, 1))) {
        ++parents[c];
        EXPECT_EQ(m.MgCellMap(c, 0), N) << "fine cell " << c;
        volume += m.Cvol[c];
      }
      EXPECT_NEAR(m.Cvol[N], volume, 1e-12 * volume) << "level-2 cell " << N;
      if (k.levels > 2) {
        EXPECT_EQ(m.MgCellMap(N, 4), r.column(m.MgCellMap(N, 1)).back());
      }
    }
    for (int c = 1; c <= fine; ++c) EXPECT_EQ(parents[c], 1) << "fine cell " << c;

    // Every cell of a coarser level has four children that name it; no
    // cell has two parents.
    for (int L = 3; L <= k.levels; ++L) {
      const Block& b = r.level(L);
      std::set<int> children;
      for (int N = b.cellstart; N <= b.cellend; ++N) {
        double volume = 0.0;
        for (int e = 1; e <= 4; ++e) {
          const int child = m.MgCellMap(N, e);
          EXPECT_GE(child, r.level(L - 1).cellstart);
          EXPECT_LE(child, r.level(L - 1).cellend);
          EXPECT_EQ(m.MgCellMap(child, 0), N);
          EXPECT_TRUE(children.insert(child).second) << "cell " << child << " has two parents";
          volume += m.Cvol[child];
        }
        if (k.coarseVolumesSum) {
          EXPECT_NEAR(m.Cvol[N], volume, 1e-12 * volume) << "level-" << L << " cell " << N;
        }
      }
    }
    EXPECT_EQ(test::firstOpenCell(m), 0);
    test::expectConsistent(m);
  }
}

// Level 3 of a block of 5 x 5 wet columns: squares at the block's first
// column and two further on, not four further on, whose partner column
// lies outside the block.
TEST(GridLevels, SquaresStayInsideTheirBlock) {
  LevelReach r(3, 6, 6, plane);
  Model& m = r.m;
  r.build();
  const Block& b = r.ordinary();
  ASSERT_EQ(b.iend - b.istart, 4);
  ASSERT_EQ(b.jend - b.jstart, 4);
  EXPECT_EQ(r.level(2).cellend - r.level(2).cellstart + 1, 25);
  EXPECT_EQ(r.level(3).cellend - r.level(3).cellstart + 1, 4);
  for (int i : {b.istart, b.istart + 2})
    for (int j : {b.jstart, b.jstart + 2}) EXPECT_GT(m.CellIJK(i, j, 2), 0) << i << ", " << j;
  EXPECT_EQ(m.CellIJK(b.istart + 4, b.jstart, 2), 0);
}

// The levels follow the grid: a second call replaces the first one's
// blocks, cells and surfaces, and a new grid drops the old levels.
TEST(GridLevels, LevelsAreMadeAnewEachTime) {
  LevelReach r(3, 9, 7, bankWithIsland);
  Model& m = r.m;
  r.build();
  const GridState& g = m.grid;
  const int blocks = g.NoBlocks, cells = g.NoCells, surfaces = g.NoSurfaces;
  const std::vector<int> map(&m.MgCellMap(0, 0), &m.MgCellMap(0, 0) + (cells + 1) * m.MgCellMap.cols());
  buildGridLevels(m);
  EXPECT_EQ(g.NoBlocks, blocks);
  EXPECT_EQ(g.NoCells, cells);
  EXPECT_EQ(g.NoSurfaces, surfaces);
  EXPECT_EQ(std::vector<int>(&m.MgCellMap(0, 0), &m.MgCellMap(0, 0) + map.size()), map);

  ASSERT_EQ(Unstructure(m), 1);
  EXPECT_EQ(g.NoBlocks, 1);
  EXPECT_EQ(g.NoCells, g.NoCellsBase);
  buildGridLevels(m);
  EXPECT_EQ(g.NoBlocks, blocks);
  EXPECT_EQ(g.NoCells, cells);
}

// A full cell or surface table stops the level in hand with the counts in
// the log; the levels before it stay whole, and nothing is written past
// the tables.
TEST(GridLevels, FullTablesStopTheLevelInHand) {
  struct Case {
    const char* name;
    bool cellsFull;  // else the surfaces
    int whole;       // level blocks that stay whole, the ordinary one included
    const char* logged;
  } cases[] = {
      {"cells for level 2 only", true, 2,
       "Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.\n"
       " \t\t\t\tNoPoints, NoSurfaces, NoCells = "},
      {"surfaces for part of level 2", false, 1,
       "Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n"
       " \t\t\t\t\tNoPoints, NoSurfaces, NoCells = "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LevelReach r(3, 9, 7, plane);
    Model& m = r.m;
    ASSERT_EQ(Unstructure(m), 1);
    const int wet = r.expectedCells(2);
    ASSERT_GT(r.expectedCells(3), 0);
    // Level 2 ends 3 cells below the capacity; a cell more is too many.
    if (k.cellsFull)
      m.ctl.MaxCeller = m.grid.NoCells + wet + 3;
    else
      m.ctl.MaxFlater = m.grid.NoSurfaces + 20;
    buildGridLevels(m);
    EXPECT_NE(r.log().find(k.logged), std::string::npos) << r.log();
    EXPECT_LT(m.grid.NoCells, m.ctl.MaxCeller - 1);
    EXPECT_LT(m.grid.NoSurfaces, m.ctl.MaxFlater - 1);
    EXPECT_EQ(m.grid.NoBlocks, k.whole);
    if (k.whole == 2) {
      EXPECT_EQ(r.level(2).cellend - r.level(2).cellstart + 1, wet);
    }
  }
}

// After a bed change the regeneration builds the levels of the new grid.
TEST(GridLevels, RegenerationAfterABedChangeBuildsTheLevels) {
  LevelReach r(3, 9, 7, plane);
  Model& m = r.m;
  r.build();
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 7; ++j) m.Zgrid(i, j, 1) -= 0.3;
  regenerateGrid(m, GridChange::BedLevel);
  EXPECT_EQ(r.log().find("buildGridLevels"), std::string::npos);
  EXPECT_EQ(m.grid.NoBlocks, 3);
  EXPECT_EQ(r.level(2).cellend - r.level(2).cellstart + 1, r.expectedCells(2));
  EXPECT_EQ(r.level(3).cellend - r.level(3).cellstart + 1, r.expectedCells(3));
  EXPECT_EQ(r.level(2).cellstart, m.grid.NoCellsBase + 1);
}

}  // namespace
}  // namespace nivra
