// The coarse levels of the multigrid: level 1 one cell per water column,
// each further level one per 2 x 2 group, counted and mapped on a 4 x 4
// channel and on a generated channel with dry columns, every fine cell in
// exactly one coarse cell of each level, the links of a level symmetric and
// joined across the border of two connected blocks; the capacity stops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "support/generated_channel.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using test::exitCodeOf;

// The level-1 record of a grid of one block.
constexpr int Level1Record = 2;

// The cells of level L, both ends included.
struct Range {
  int first, last;
  int size() const { return last - first + 1; }
};

Range levelCells(const Model& m, int L) {
  const Block& b = m.grid.blocks[m.grid.NoBlocks + L];
  return {b.cellstart, b.cellend};
}

// The cells of column (i, j) from its bottom cell up.
std::vector<int> columnCells(const Model& m, int i, int j) {
  std::vector<int> cells;
  for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) cells.push_back(c);
  return cells;
}

// Every fine cell of a column lies in the range of exactly one level-1 cell
// and names it as its parent; every cell of each level 1 .. levels - 2 is a
// child of exactly one cell of the level above and names it; links of a
// level are mutual and stay in the level; coarse cells have nothing above
// or below.
void expectOneParentEach(const Model& m) {
  const int levels = m.grid.MultigridLevels;
  ASSERT_GE(levels, 2);
  std::vector<int> owner(m.grid.NoCells + 1, 0);
  const Range columns = levelCells(m, 1);
  for (int n = columns.first; n <= columns.last; ++n)
    for (int c = m.MgCellMap(n, 1); c <= m.MgCellMap(n, 2); ++c) {
      ASSERT_EQ(owner[c], 0) << "cell " << c << " in two columns";
      owner[c] = n;
      EXPECT_EQ(m.MgCellMap(c, 0), n) << "parent of cell " << c;
    }
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellb[c] == 0) {
      EXPECT_NE(owner[c], 0) << "bottom cell " << c << " in no column";
    }
  for (int L = 2; L < levels; ++L) {
    const Range below = levelCells(m, L - 1), here = levelCells(m, L);
    ASSERT_EQ(here.first, below.last + 1) << "level " << L;
    std::vector<int> parents(below.size(), 0);
    for (int n = here.first; n <= here.last; ++n)
      for (int k = 1; k <= 4; ++k) {
        const int child = m.MgCellMap(n, k);
        if (child == 0) continue;
        ASSERT_TRUE(child >= below.first && child <= below.last) << "child " << child << " of " << n;
        EXPECT_EQ(parents[child - below.first]++, 0) << "cell " << child << " has two parents";
        EXPECT_EQ(m.MgCellMap(child, 0), n);
      }
    for (int c = below.first; c <= below.last; ++c) EXPECT_EQ(parents[c - below.first], 1) << "cell " << c;
  }
  for (int L = 1; L < levels; ++L) {
    const Range r = levelCells(m, L);
    for (int n = r.first; n <= r.last; ++n) {
      EXPECT_EQ(m.Ccellt[n], 0);
      EXPECT_EQ(m.Ccellb[n], 0);
      EXPECT_EQ(m.C2Dlayer[n], 1);
      const int e = m.Ccelle[n], w = m.Ccellw[n], s = m.Ccells[n], no = m.Ccelln[n];
      auto mutual = [&](int x, const Array<int>& back) {
        return x == 0 || (x >= r.first && x <= r.last && back[x] == n);
      };
      EXPECT_TRUE(mutual(e, m.Ccellw)) << "east of " << n;
      EXPECT_TRUE(mutual(w, m.Ccelle)) << "west of " << n;
      EXPECT_TRUE(mutual(s, m.Ccelln)) << "south of " << n;
      EXPECT_TRUE(mutual(no, m.Ccells)) << "north of " << n;
    }
  }
}

// ---- a 4 x 4 channel ----

struct FourByFour : test::BoxChannel {
  FourByFour() : BoxChannel(test::boxShape(4, 4, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.MgLevelsRequested = 2; })) {
    m.grid.blocks[1].active = 1;
  }
};

TEST(SetupMultigrid, FourByFourChannelLevelsAndMaps) {
  FourByFour f;
  Model& m = f.m;
  ASSERT_EQ(m.grid.NoCells, 32);
  ASSERT_EQ(SetupMultigrid(m), 0) << f.log();
  // Columns i = 2..5, j = 2..5: trunc(ln(5 - 2 + 2)) + 3 = 4 levels counted;
  // level 3 would hold one cell for the whole block and is dropped.
  EXPECT_EQ(m.grid.MultigridLevels, 3);
  EXPECT_EQ(static_cast<int>(std::log(5.0f)) + 3, 4);
  struct Record {
    int record, skip, coarse, first, last;
  } records[] = {{2, 2, 2, 33, 48}, {3, 2, 3, 49, 52}, {4, 0, 0, 53, 53}};
  for (const Record& r : records) {
    const Block& b = m.grid.blocks[r.record];
    EXPECT_EQ(b.skip, r.skip) << "record " << r.record;
    EXPECT_EQ(b.coarse, r.coarse) << "record " << r.record;
    EXPECT_EQ(b.cellstart, r.first) << "record " << r.record;
    EXPECT_EQ(b.cellend, r.last) << "record " << r.record;
  }
  EXPECT_EQ(m.grid.NoBlocks, 1);
  // Level 1 (rows j = 5 down to 2, columns i = 2..5), its parents on level 2.
  const int columns[4][4] = {{45, 46, 47, 48}, {41, 42, 43, 44}, {37, 38, 39, 40}, {33, 34, 35, 36}};
  const int parents[4][4] = {{51, 51, 52, 52}, {51, 51, 52, 52}, {49, 49, 50, 50}, {49, 49, 50, 50}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      const int i = 2 + col, j = 5 - row, n = columns[row][col];
      SCOPED_TRACE("column (" + std::to_string(i) + ", " + std::to_string(j) + ")");
      EXPECT_EQ(m.CellIJK(i, j, 1), n);
      EXPECT_EQ(m.MgCellMap(n, 0), parents[row][col]);
      const std::vector<int> cells = columnCells(m, i, j);
      ASSERT_EQ(cells.size(), 2u);
      EXPECT_EQ(m.MgCellMap(n, 1), cells.front());
      EXPECT_EQ(m.MgCellMap(n, 2), cells.back());
      EXPECT_EQ(m.MgCellMap(n, 3), 0);
      EXPECT_EQ(m.MgCellMap(n, 4), 0);
    }
  // Level 2: children south-west, north-west, north-east, south-east, and
  // the links east, west, north, south.
  struct Group {
    int cell, sw, nw, ne, se, e, w, n, s;
  } groups[] = {{49, 33, 37, 38, 34, 50, 0, 51, 0},
                {50, 35, 39, 40, 36, 0, 49, 52, 0},
                {51, 41, 45, 46, 42, 52, 0, 0, 49},
                {52, 43, 47, 48, 44, 0, 51, 0, 50}};
  for (const Group& g : groups) {
    SCOPED_TRACE("level-2 cell " + std::to_string(g.cell));
    EXPECT_EQ(m.MgCellMap(g.cell, 1), g.sw);
    EXPECT_EQ(m.MgCellMap(g.cell, 2), g.nw);
    EXPECT_EQ(m.MgCellMap(g.cell, 3), g.ne);
    EXPECT_EQ(m.MgCellMap(g.cell, 4), g.se);
    EXPECT_EQ(m.Ccelle[g.cell], g.e);
    EXPECT_EQ(m.Ccellw[g.cell], g.w);
    EXPECT_EQ(m.Ccelln[g.cell], g.n);
    EXPECT_EQ(m.Ccells[g.cell], g.s);
    EXPECT_EQ(m.MgCellMap(g.cell, 0), 0) << "the level above was dropped";
    EXPECT_EQ(m.CellIJK(2 + 2 * ((g.cell - 49) % 2), 2 + 2 * ((g.cell - 49) / 2), 2), g.cell);
  }
  expectOneParentEach(m);
}

TEST(SetupMultigrid, EveryCallBuildsTheLevelsAnew) {
  FourByFour f;
  Model& m = f.m;
  ASSERT_EQ(SetupMultigrid(m), 0);
  std::vector<int> first(m.MgCellMap.row(0), m.MgCellMap.row(60));
  // Stale links in the coarse slots are cleared, not kept.
  for (int n = 33; n <= 60; ++n) m.Ccelle[n] = m.Ccellw[n] = m.Ccelln[n] = m.Ccells[n] = 7;
  ASSERT_EQ(SetupMultigrid(m), 0);
  EXPECT_EQ(std::vector<int>(m.MgCellMap.row(0), m.MgCellMap.row(60)), first);
  EXPECT_EQ(m.Ccellw[33], 0);
  EXPECT_EQ(m.Ccells[49], 0);
  expectOneParentEach(m);
}

// ---- a generated channel with dry columns ----

// Grid points 13 x 9 (columns i = 2..13, j = 2..9), 1 m apart, water 1 m
// deep; the bed stands out of the water at the grid points of the north
// bank (j = 8, 9) and of an island (i = 5..7, j = 3..5), so the columns of
// row j = 9 and the four columns i = 6..7, j = 4..5 are dry.
struct DryChannel : test::Channel {
  DryChannel()
      : Channel(13, 9, 6, 1.0, 1.0,
                [](double x, double y) {
                  const bool bank = y > 7.5, island = std::fabs(x - 6.0) < 1.5 && std::fabs(y - 4.0) < 1.5;
                  return bank || island ? 1.5 : 0.0;
                },
                1.0) {
    m.ctl.MgLevelsRequested = 2;
    generate();
    m.grid.blocks[1].active = 1;
  }
};

TEST(SetupMultigrid, GeneratedChannelWithDryColumns) {
  DryChannel ch;
  Model& m = ch.m;
  // The columns the generator made ('#' a column of cells, '.' dry), rows
  // j = 9 down to 2, columns i = 2..13.
  const char* wet[8] = {"............", "############", "############", "############",
                        "####..######", "####..######", "############", "############"};
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 12; ++col) {
      const int i = 2 + col, j = 9 - row;
      ASSERT_EQ(bottomCell(m, i, j) > 0, wet[row][col] == '#') << "column (" << i << ", " << j << ")";
    }
  ASSERT_EQ(SetupMultigrid(m), 0) << ch.log();
  // Block extent max(13 - 2 + 2, 9 - 2 + 2) = 13: trunc(ln 13) + 3 = 5, so
  // levels 1 to 4. From the picture: level 1 the 80 wet columns; level 2 the
  // 6 x 4 squares of 2 x 2 columns but the dry one at (6, 4); level 3 the
  // 3 x 2 squares of 4 x 4 columns, each with water; level 4 the squares of
  // 8 x 8 columns at i = 2 and 10, two cells, so none is dropped.
  EXPECT_EQ(m.grid.MultigridLevels, 5);
  struct Level {
    int level, cells;
  } levels[] = {{1, 80}, {2, 23}, {3, 6}, {4, 2}};
  for (const Level& l : levels) {
    EXPECT_EQ(levelCells(m, l.level).size(), l.cells) << "level " << l.level;
    EXPECT_EQ(m.grid.blocks[1 + l.level].skip, 2);
    EXPECT_EQ(m.grid.blocks[1 + l.level].coarse, l.level + 1);
  }
  for (int i = 2; i <= 13; ++i) EXPECT_EQ(m.CellIJK(i, 9, 1), 0) << i;
  EXPECT_EQ(m.CellIJK(6, 4, 2), 0) << "the dry square has no level-2 cell";
  EXPECT_GT(m.CellIJK(8, 4, 2), 0);
  // Its neighbours on level 2 have no link into it.
  const int west = m.CellIJK(4, 4, 2), east = m.CellIJK(8, 4, 2);
  EXPECT_EQ(m.Ccelle[west], 0);
  EXPECT_EQ(m.Ccellw[east], 0);
  expectOneParentEach(m);
  // The fine cells of every column go to its one level-1 cell.
  int fine = 0;
  const Range r = levelCells(m, 1);
  for (int n = r.first; n <= r.last; ++n) fine += m.MgCellMap(n, 2) - m.MgCellMap(n, 1) + 1;
  EXPECT_EQ(fine, m.grid.NoCells);
}

// ---- two connected blocks ----

// Block 1 has the columns i = 2..5, j = 2..3, block 2 the columns i = 2..5,
// j = 5..6 north of it: its first grid line j = 4 lies on block 1's last
// one, j = 3, and connections join them, so the generator links the cells
// across that line. 1 m columns, water 1 m deep.
struct ConnectedBlocks : test::SizedModel {
  ConnectedBlocks()
      : SizedModel({.maxI = 7, .maxJ = 9, .maxK = 4, .cells = 300, .surfaces = 1500, .points = 1000},
                   test::Arrays::Structured, [](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.MgLevelsRequested = 2;
                     m.log.create();
                   }) {
    EXPECT_GT(appendBlock(m, 2, 5, 2, 3, 0), 0);
    EXPECT_GT(appendBlock(m, 2, 5, 5, 6, 0), 0);
    for (int i = 1; i <= 5; ++i) {
      for (int j = 1; j <= 6; ++j) {
        m.Xgrid(i, j) = i;
        m.Ygrid(i, j) = j <= 3 ? j : j - 1;
        m.Zgrid(i, j, 1) = 0.0;
        m.Zgrid(i, j, m.ctl.MaxK) = 1.0;
      }
      EXPECT_GE(addConnection(m, Connection{.i1 = i, .i2 = i, .j1 = 3, .j2 = 4}), 0);
    }
    EXPECT_EQ(Unstructure(m), 1) << log();
    EXPECT_EQ(metric(m), 0) << log();
    rebuildColumnTables(m);
    for (int b = 1; b <= 2; ++b) m.grid.blocks[b].active = 1;
  }
};

TEST(SetupMultigrid, ConnectedBlocksAreLinkedOnEveryLevel) {
  ConnectedBlocks g;
  Model& m = g.m;
  for (int i = 2; i <= 5; ++i) ASSERT_EQ(m.Ccelln[bottomCell(m, i, 3)], bottomCell(m, i, 5)) << "fine link " << i;
  ASSERT_GT(m.grid.NoExtraSurfaces, 0);
  ASSERT_EQ(SetupMultigrid(m), 0) << g.log();
  EXPECT_EQ(m.grid.blocks[3].cellstart, m.grid.NoCells + 1) << "level 1 follows the two blocks";
  for (int i = 2; i <= 5; ++i) {
    const int south = m.CellIJK(i, 3, 1), north = m.CellIJK(i, 5, 1);
    EXPECT_EQ(m.Ccelln[south], north) << i;
    EXPECT_EQ(m.Ccells[north], south) << i;
  }
  for (int i = 2; i <= 4; i += 2) {
    const int south = m.CellIJK(i, 2, 2), north = m.CellIJK(i, 5, 2);
    EXPECT_EQ(m.Ccelln[south], north) << i;
    EXPECT_EQ(m.Ccells[north], south) << i;
  }
  expectOneParentEach(m);
}

// ---- the capacity stops ----

TEST(SetupMultigrid, TooFewCellSlotsEndTheRunWithMinusOne) {
  FourByFour f;
  Model& m = f.m;
  m.ctl.MaxCeller = m.grid.NoCells + 10;  // 21 coarse cells are needed
  EXPECT_EQ(exitCodeOf([&] { SetupMultigrid(m); }), -1);
  EXPECT_NE(f.log().find("Error: Number of cells in the unstructured arrays are too small\n"
                         "when using the multi-grid solver, as it needs extra arrays. \n"
                         "Increase the array sizes on the F 65 data set.\n"
                         "Current value that needs increase: 42\n"),
            std::string::npos)
      << f.log();
  for (size_t n = 0; n < m.MgCellMap.cols(); ++n) EXPECT_EQ(m.MgCellMap(42, n), 0) << "nothing written past the room";
}

TEST(SetupMultigrid, ABlockOnTheLastGridLineEndsTheRunWithMinusFortyFour) {
  FourByFour f;
  Model& m = f.m;
  m.ctl.MaxJ = m.grid.blocks[1].jend;
  EXPECT_EQ(exitCodeOf([&] { SetupMultigrid(m); }), -44);
  EXPECT_NE(f.log().find("Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n"),
            std::string::npos)
      << f.log();
  EXPECT_EQ(m.grid.blocks[Level1Record].skip, 0) << "refused before anything is built";
}

TEST(SetupMultigrid, ArraysMadeWithoutF168EndTheRun) {
  test::BoxChannel box(test::boxShape(2, 2, 2, 1.0, 1.0, 1.0));
  box.m.grid.blocks[1].active = 1;
  ASSERT_TRUE(box.m.MgCellMap.null());
  EXPECT_EQ(exitCodeOf([&] { SetupMultigrid(box.m); }), 1);
  EXPECT_NE(box.log().find("made when F 168 is above 0"), std::string::npos) << box.log();
}

}  // namespace
}  // namespace nivra
