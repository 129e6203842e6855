// Generation of the unstructured grid from the blocks: counts from the
// geometry of a flat river bed, level and cell counts of sloping and dry
// beds, corner levels and neighbours of columns with different cell counts,
// the dry-point rules, the capacity stop with its files, the mesh view every
// generation leaves, the F 64 dispatch and the block checks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/grid_fixture.h"
#include "support/recording_services.h"
#include "support/sized_model.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::expectConsistent;
using test::setDirectionCodes;

// A model with its structured arrays in its own case folder. The depth
// thresholds are given, so the generator does not derive them.
struct GridCase : test::SizedModel {
  GridCase(int maxI, int maxJ, int maxK)
      : SizedModel({.maxI = maxI, .maxJ = maxJ, .maxK = maxK, .cells = 5000, .surfaces = 8000, .points = 5000},
                   test::Arrays::Structured, [](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                   }) {}

  // The unstructured arrays, for the rules called on their own (Unstructure
  // makes them itself).
  void allocate() { ASSERT_GT(allocateUnstructuredArrays(m), 0.0); }

  // A block of ni x nj grid points (cells 2..ni by 2..nj, as a koosurf
  // import makes it) on a 10 m by 5 m plan grid, with the bed from `bed`
  // and the water surface at `surface`.
  int addBlock(int ni, int nj, std::function<double(int, int)> bed, double surface = 10.0, int jshift = 0) {
    const int b = appendBlock(m, 2, ni, 2 + jshift, nj + jshift, 0);
    EXPECT_GT(b, 0);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1 + jshift; j <= nj + jshift; ++j) {
        m.Xgrid(i, j) = 10.0 * i;
        m.Ygrid(i, j) = 5.0 * j;
        m.Zgrid(i, j, 1) = bed(i, j - jshift);
        m.Zgrid(i, j, m.ctl.MaxK) = surface;
      }
    return b;
  }
};

double z(const Model& m, int point) { return m.Pz[point]; }

// ---- a flat bed: counts from the geometry ----

TEST(Unstructure, FlatBlockCountsFollowFromGeometry) {
  struct Case {
    const char* name;
    int ni, nj, maxK;
    double depth;
    double maxDepthGiven;  // F 209
    int cellsPerColumn;    // written from the depth law
  } cases[] = {
      // A point exactly as deep as the largest depth gets MaxK - 1 levels
      // (the 1e-10 of the depth factor), so MaxK - 2 cells per column.
      {"5 x 4 points, 2 m deep", 5, 4, 11, 2.0, -1.0, 9},
      {"3 x 3 points, shallow", 3, 3, 6, 0.5, -1.0, 4},
      {"one row of cells", 6, 2, 8, 1.0, -1.0, 6},
      // Twice as deep as F 209: the law saturates at MaxK levels.
      {"F 209 half the depth", 4, 3, 7, 3.0, 1.5, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(k.ni + 2, k.nj + 3, k.maxK);
    Model& m = g.m;
    m.ctl.MaxDepthGiven = k.maxDepthGiven;
    g.addBlock(k.ni, k.nj, [&](int, int) { return 10.0 - k.depth; });
    ASSERT_EQ(Unstructure(m), 1) << g.log();

    const int columns = (k.ni - 1) * (k.nj - 1), n = k.cellsPerColumn;
    const int cells = columns * n;
    const int points = k.ni * k.nj * (n + 1);
    const int lateral = (k.ni * (k.nj - 1) + (k.ni - 1) * k.nj) * n;
    const int horizontal = columns * (n + 1);
    EXPECT_EQ(m.grid.NoCells, cells);
    EXPECT_EQ(m.grid.NoPoints, points);
    EXPECT_EQ(m.grid.NoSurfaces, lateral + horizontal);
    const Block& b = m.grid.blocks[1];
    EXPECT_EQ(b.cellstart, 1);
    EXPECT_EQ(b.cellend, cells);
    EXPECT_EQ(b.surfstart, 1);
    EXPECT_EQ(b.surfend, lateral + horizontal);
    EXPECT_EQ(b.pointstart, 1);
    EXPECT_EQ(b.pointend, points);

    // Each column's cells are consecutive from its bottom cell, and the
    // layers divide the depth evenly from the bed to the surface.
    int next = 1;
    for (int j = 2; j <= k.nj; ++j)
      for (int i = 2; i <= k.ni; ++i) {
        ASSERT_EQ(m.NoCellsIJ(i, j), n);
        ASSERT_EQ(m.Zgrid(i, j, 0), next);
        for (int place = 1; place <= n; ++place) {
          const int c = next + place - 1;
          ASSERT_EQ(m.CellIJK(i, j, k.maxK - n + place), c);
          EXPECT_NEAR(z(m, m.Cpoint1[c]), 10.0 - k.depth + (place - 1) * k.depth / n, 1e-9);
          EXPECT_NEAR(z(m, m.Cpoint7[c]), 10.0 - k.depth + place * k.depth / n, 1e-9);
        }
        next += n;
      }
    EXPECT_EQ(m.grid.MaxDepth, k.maxDepthGiven > 0 ? k.maxDepthGiven : k.depth);

    setDirectionCodes(m);
    EXPECT_TRUE(checkCellNeighbours(m).empty());
    EXPECT_TRUE(checkCellSurfaces(m).empty());
    EXPECT_EQ(m.grid.FirstCell, 1);
    EXPECT_EQ(m.grid.LastCell, cells);
    EXPECT_EQ(m.grid.BoundaryInterpolationNeeded, 1);
    EXPECT_EQ(m.grid.GridRegenerated, 1);
    EXPECT_EQ(m.grid.NoCellsBase, cells);
  }
}

TEST(Unstructure, ColumnsAreNumberedProvisionallyIOuterJInner) {
  GridCase g(6, 6, 5);
  Model& m = g.m;
  g.addBlock(4, 3, [](int, int) { return 9.0; });
  ASSERT_EQ(Unstructure(m), 1);
  int n = 0;
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 3; ++j) {
      ++n;
      EXPECT_EQ(m.Cbedcell[static_cast<int>(m.Zgrid(i, j, 0))], n);
      EXPECT_EQ(m.Bkooi[n], i);
      EXPECT_EQ(m.Bkooj[n], j);
    }
  EXPECT_EQ(m.Bkooi[0], 1);
  EXPECT_EQ(m.Cbedcell[0], 0);
}

TEST(Unstructure, ReversedNumberingStartsInTheLastRow) {
  GridCase g(6, 7, 5);
  Model& m = g.m;
  m.ctl.F165Option = 1;
  g.addBlock(4, 4, [](int, int) { return 9.0; });
  ASSERT_EQ(Unstructure(m), 1);
  const int n = m.NoCellsIJ(2, 2);
  EXPECT_EQ(m.Zgrid(2, 4, 0), 1);          // first column: istart in the last j row
  EXPECT_EQ(m.Zgrid(2, 2, 0), 1 + 6 * n);  // the first row comes last
}

// ---- level counts and cell counts ----

TEST(Unstructure, LevelCountsFollowTheDepthLaw) {
  // MaxK 11, MinDepth 0.1, MinDepth2 0.3, F 87 0.6, F 192 1, MaxDepth 10.
  struct Case {
    double depth;
    int levels;
  } cases[] = {
      {10.0, 10},  // trunc((10/(10 + 1e-10))^0.6 x 9) + 2 = 8 + 2
      {5.0, 7},    // trunc(0.5^0.6 x 9) + 2 = trunc(5.94) + 2
      {12.0, 11},  // deeper than MaxDepth: capped at MaxK
      {0.2, 2},    // below MinDepth2
      {0.05, 1},   // below MinDepth
      {-1.0, 1},   // bed above the surface
  };
  GridCase g(8, 4, 11);
  Model& m = g.m;
  g.allocate();
  m.ctl.MinDepth = 0.1;
  m.ctl.MinDepth2 = 0.3;
  for (int i = 0; i < 6; ++i) {
    m.Zgrid(i + 1, 1, 1) = 20.0 - cases[i].depth;
    m.Zgrid(i + 1, 1, 11) = 20.0;
    m.CellIJK(i + 1, 1, 4) = 99;  // cleared by the level count
  }
  // Cell columns 2..6 in row 1 cover the grid points 1..6 of rows 0 and 1.
  levelsPerColumn(m, 2, 6, 1, 1, 1.0 / (1e-10 + 10.0));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(cases[i].depth);
    EXPECT_EQ(m.NoLevelsIJ(i + 1, 1), cases[i].levels);
    EXPECT_EQ(m.CellIJK(i + 1, 1, 4), 0);
  }
}

TEST(Unstructure, CellCountIsLargestCornerCountLessOne) {
  struct Case {
    const char* name;
    int levels[4];  // corners (i-1, j-1), (i, j-1), (i, j), (i-1, j)
    int algorithm;
    int oldBottom;
    int outblocked;
    int cells;
  } cases[] = {
      {"mixed corners", {7, 5, 2, 1}, 11, 0, 0, 6},
      {"all dry", {1, 1, 1, 1}, 11, 0, 0, 0},
      {"outblocked", {7, 7, 7, 7}, 11, 0, 1, 0},
      // F 64 13: dry in the previous grid and shallower than F 162 on the mean.
      {"stays dry under F 64 13", {7, 7, 7, 7}, 13, 0, 0, 0},
      {"was wet under F 64 13", {7, 7, 7, 7}, 13, 12, 0, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(4, 4, 11);
    Model& m = g.m;
    g.allocate();
    m.ctl.GridAlgorithm = k.algorithm;
    m.ctl.WettingDepth = 0.5;  // every corner below is 0.3 m deep
    const int pi[4] = {1, 2, 2, 1}, pj[4] = {1, 1, 2, 2};
    for (int q = 0; q < 4; ++q) {
      m.NoLevelsIJ(pi[q], pj[q]) = k.levels[q];
      m.Zgrid(pi[q], pj[q], 1) = 0.0;
      m.Zgrid(pi[q], pj[q], 11) = 0.3;
    }
    m.OldBottomCellIJ(2, 2) = k.oldBottom;
    m.OutblockedIJ(2, 2) = k.outblocked;
    cellsPerColumn(m, 2, 2, 2, 2);
    EXPECT_EQ(m.NoCellsIJ(2, 2), k.cells);
  }
}

// Cell counts of whole blocks under the default rules, written by hand
// from the level counts of the corners. MaxK 5, F 87 1 and F 209 1 make the
// law linear: L = trunc(3 d) + 2 below 1 m, 1 below 0.1 m, 2 below 0.3 m.
TEST(Unstructure, ColumnTablesOfSlopingDryAndNarrowBeds) {
  struct Case {
    const char* name;
    int ni, nj;
    std::function<double(int, int)> depth;  // by grid point of the block (1..ni, 1..nj)
    std::function<void(ControlVars&)> options;
    std::vector<std::vector<int>> cells;  // NoCellsIJ by row j = 2.., column i = 2..
  } cases[] = {
      {"bed sloping along i: levels 1, 2, 3, 4, 4",
       5, 4,
       [](int i, int) { return std::vector<double>{0, 0.05, 0.2, 0.5, 0.9, 0.9}[i]; },
       [](ControlVars&) {},
       {{1, 2, 3, 3}, {1, 2, 3, 3}, {1, 2, 3, 3}}},
      {"a dry corner point keeps its columns",
       4, 4,
       [](int i, int j) { return i == 1 && j == 1 ? 0.05 : 0.9; },
       [](ControlVars&) {},
       {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}},
      {"four dry points around a column leave it empty",
       4, 4,
       [](int i, int j) { return i <= 2 && j <= 2 ? 0.05 : 0.9; },
       [](ControlVars&) {},
       {{0, 3, 3}, {3, 3, 3}, {3, 3, 3}}},
      {"a wet point among dry ones dries up",
       4, 4,
       [](int i, int j) { return i == 2 && j == 2 ? 0.9 : 0.05; },
       [](ControlVars&) {},
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"a strip one column wide vanishes under F 159 value 1 = 1",
       2, 6,
       [](int, int) { return 0.9; },
       [](ControlVars&) {},
       {{0}, {0}, {0}, {0}, {0}}},
      {"the same strip with F 159 value 1 = 0",
       2, 6,
       [](int, int) { return 0.9; },
       [](ControlVars& c) { c.F159Mode = 0; },
       {{3}, {3}, {3}, {3}, {3}}},
      {"a strip one row long is kept",
       5, 2,
       [](int, int) { return 0.5; },
       [](ControlVars&) {},
       {{2, 2, 2, 2}}},
      // Column (3, 3) has the corners (2, 2), (3, 2), (3, 3) and (2, 3); two of
      // them lie above the water surface.
      {"F 380 1: dry corners on one diagonal empty the column",
       4, 4,
       [](int i, int j) { return i == j && (i == 2 || i == 3) ? -0.2 : 0.9; },
       [](ControlVars& c) { c.F380Option = 1; },
       {{3, 3, 3}, {3, 0, 3}, {3, 3, 3}}},
      // Points (3, 3) and (3, 4) are the west corners of column (4, 4) and the
      // east ones of (3, 4); points (5, 5) and (6, 5) the north corners of
      // (6, 5) and the south ones of (6, 6).
      {"F 380 1: dry corners on one side keep the column",
       7, 7,
       [](int i, int j) { return (i == 3 && (j == 3 || j == 4)) || (j == 5 && (i == 5 || i == 6)) ? -0.2 : 0.9; },
       [](ControlVars& c) { c.F380Option = 1; },
       std::vector<std::vector<int>>(6, std::vector<int>(6, 3))},
      {"F 380 4: mean corner depth below MinDepth empties",
       4, 3,
       [](int i, int) { return i == 1 ? -0.9 : 0.9; },
       [](ControlVars& c) { c.F380Option = 4; },
       {{0, 3, 3}, {0, 3, 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(k.ni + 2, k.nj + 3, 5);
    Model& m = g.m;
    m.ctl.LevelExponent = 1.0;
    m.ctl.MaxDepthGiven = 1.0;
    m.ctl.MinDepth = 0.1;
    m.ctl.MinDepth2 = 0.3;
    k.options(m.ctl);
    g.addBlock(k.ni, k.nj, [&](int i, int j) { return 10.0 - k.depth(i, j); });
    ASSERT_EQ(Unstructure(m), 1) << g.log();
    int total = 0;
    for (int j = 2; j <= k.nj; ++j)
      for (int i = 2; i <= k.ni; ++i) {
        SCOPED_TRACE(::testing::Message() << "column " << i << ", " << j);
        const int n = k.cells[j - 2][i - 2];
        EXPECT_EQ(m.NoCellsIJ(i, j), n);
        EXPECT_EQ(m.Zgrid(i, j, 0) > 0, n > 0);
        total += n;
      }
    EXPECT_EQ(m.grid.NoCells, total);
    if (total == 0) {
      EXPECT_NE(g.log().find("Warning: No cells generated in grid\n"), std::string::npos);
    }
  }
}

TEST(Unstructure, NoCellsWarnsAndHintsAtWidthAveragedGrids) {
  GridCase g(4, 9, 5);
  Model& m = g.m;
  g.addBlock(2, 6, [](int, int) { return 9.0; });
  ASSERT_EQ(Unstructure(m), 1);
  EXPECT_EQ(m.grid.NoCells, 0);
  const std::string tail =
      "Warning: No cells generated in grid\n"
      "If you are generating a 2D width-averaged grid, you need need to modify the F 159 data set\n";
  EXPECT_EQ(g.log().substr(g.log().size() - tail.size()), tail);
}

// ---- corners and neighbours ----

// Points 1..4 along i with depths 1.0, 0.5, 0.5, 0.5 under a linear law
// (MaxK 7, F 209 1): level counts 6, 4, 4, 4, so column A (i = 2) has five
// cells and the columns B (i = 3) and C (i = 4) three.
struct TwoDepths : GridCase {
  TwoDepths() : GridCase(6, 5, 7) {
    m.ctl.LevelExponent = 1.0;
    m.ctl.MaxDepthGiven = 1.0;
    m.ctl.MinDepth = 0.01;
    m.ctl.MinDepth2 = 0.02;
    addBlock(4, 2, [](int i, int) { return i == 1 ? 9.0 : 9.5; });
  }
};

TEST(Unstructure, ColumnsOfDifferentDepthJoinTheirLowestCells) {
  TwoDepths g;
  Model& m = g.m;
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  ASSERT_EQ(m.NoCellsIJ(2, 2), 5);
  ASSERT_EQ(m.NoCellsIJ(3, 2), 3);
  ASSERT_EQ(m.NoCellsIJ(4, 2), 3);
  // A: cells 1..5, B: 6..8, C: 9..11. e = 2: A's lowest joins B's lowest,
  // A's cells 2 and 3 face a wall, A's 4 and 5 join B's 2 and 3.
  const int eastOfA[6] = {0, 6, 0, 0, 7, 8};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(m.Ccelle[c], eastOfA[c]) << "cell " << c;
  const int westOfB[3] = {1, 4, 5};
  for (int q = 0; q < 3; ++q) EXPECT_EQ(m.Ccellw[6 + q], westOfB[q]);
  for (int q = 0; q < 3; ++q) EXPECT_EQ(m.Ccelle[6 + q], 9 + q);  // equal columns: same level
  EXPECT_EQ(m.Ccellb[1], 0);
  EXPECT_EQ(m.Ccellt[1], 2);
  EXPECT_EQ(m.Ccellt[5], 0);
  EXPECT_EQ(m.Ccellw[1], 0);  // block edge

  // At the shared points (4 levels) A's lowest cell reaches a third of the
  // depth up, cells 2 and 3 have no height there, 4 and 5 take the thirds above.
  const double bed = 9.5, depth = 0.5;
  const double top[6] = {0, bed + depth / 3, bed + depth / 3, bed + depth / 3, bed + 2 * depth / 3, 10.0};
  for (int c = 1; c <= 5; ++c) EXPECT_NEAR(z(m, m.Cpoint7[c]), top[c], 1e-9) << "cell " << c;
  // At the deep west points (6 levels) the five cells divide the depth evenly.
  for (int c = 1; c <= 5; ++c) EXPECT_NEAR(z(m, m.Cpoint8[c]), 9.0 + c * 0.2, 1e-9) << "cell " << c;
  // B's faces meet A's at the same heights.
  EXPECT_NEAR(z(m, m.Cpoint8[6]), top[1], 1e-9);
  EXPECT_NEAR(z(m, m.Cpoint8[7]), top[4], 1e-9);
}

TEST(Unstructure, SqueezedCellsShareTheirPointsWithF299) {
  TwoDepths g;
  Model& m = g.m;
  m.ctl.MergeFlatCorners = 1;
  ASSERT_EQ(Unstructure(m), 1);
  setDirectionCodes(m);
  EXPECT_TRUE(checkCellNeighbours(m).empty());
  EXPECT_TRUE(checkCellSurfaces(m).empty());
  // F 299 also asks for the closing lines.
  EXPECT_NE(g.log().find("End of Unstructure, Iter = 0, NoCells = 11\n"), std::string::npos);
}

TEST(Unstructure, CutCountsOfAGentleBedChangeNothing) {
  // F 159 value 5 = 4 on a bed under 20 degrees: every cut is 0 and the
  // cells equal those of value 0, also for columns of different depth.
  auto build = [](int mode, std::vector<double>& levels, std::vector<int>& links) {
    TwoDepths g;
    g.m.ctl.GridCheckMode = mode;
    ASSERT_EQ(Unstructure(g.m), 1);
    for (int p = 1; p <= g.m.grid.NoPoints; ++p) levels.push_back(g.m.Pz[p]);
    for (int c = 1; c <= g.m.grid.NoCells; ++c)
      for (const Array<int>* a : {&g.m.Ccelle, &g.m.Ccellw, &g.m.Ccells, &g.m.Ccelln, &g.m.Ccellt, &g.m.Ccellb})
        links.push_back((*a)[c]);
    EXPECT_EQ(g.m.ColumnFlag3(2, 2), 0);
  };
  std::vector<double> plain, cut;
  std::vector<int> plainLinks, cutLinks;
  build(0, plain, plainLinks);
  build(4, cut, cutLinks);
  EXPECT_EQ(plain, cut);
  EXPECT_EQ(plainLinks, cutLinks);
}

TEST(Unstructure, DryCornerPutsEveryLevelButTheBedAtTheSurface) {
  GridCase g(6, 6, 6);
  Model& m = g.m;
  g.addBlock(4, 4, [](int i, int j) { return i == 1 && j == 1 ? 11.0 : 8.0; });  // (1, 1): bed above the surface
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  const int n = m.NoCellsIJ(2, 2);
  ASSERT_EQ(n, 4);
  const int first = static_cast<int>(m.Zgrid(2, 2, 0));
  // Corner 1 of column (2, 2) is the dry point (1, 1).
  EXPECT_NEAR(z(m, m.Cpoint1[first]), 10.0, 1e-12);  // bed above the surface: every level at the surface
  for (int c = first; c < first + n; ++c) EXPECT_NEAR(z(m, m.Cpoint5[c]), 10.0, 1e-12);
  // Corner 3, point (2, 2), is 2 m deep with 5 levels.
  for (int c = first; c < first + n; ++c) EXPECT_NEAR(z(m, m.Cpoint7[c]), 8.0 + (c - first + 1) * 0.5, 1e-9);
}

TEST(Unstructure, ShallowWallsCutLateralLinks) {
  // F 159 value 2 = 10: a side whose two grid points both have negative
  // depth is a wall. The points i = 3 lie above the surface.
  GridCase g(7, 5, 5);
  Model& m = g.m;
  m.ctl.WetDryColumnMode = 10;
  m.ctl.F159Mode = 0;
  m.ctl.F159Value4 = 0;
  m.ctl.PressureDebugMode = 2;
  m.ctl.MinDepth = -1.0;  // every point keeps levels
  m.ctl.MinDepth2 = -0.5;
  g.addBlock(5, 2, [](int i, int) { return i == 3 ? 10.2 : 9.0; });
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  const int a = static_cast<int>(m.Zgrid(3, 2, 0)), b = static_cast<int>(m.Zgrid(4, 2, 0));
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(m.Ccelle[a], 0);
  EXPECT_EQ(m.Ccellw[b], 0);
  EXPECT_EQ(m.Ccellw[a], static_cast<int>(m.Zgrid(2, 2, 0)));  // its west side keeps its link
}

// ---- the dry-point rules ----

TEST(Unstructure, DryPointRules) {
  struct Case {
    const char* name;
    int mode;  // F 159 value 2
    std::vector<std::vector<double>> depth;  // by row j = 0.., column i = 0..
    std::vector<std::vector<int>> levels;     // level counts before
    std::vector<std::vector<int>> after;      // and after cleanDryColumns(1, 4, 1, 3)
  } cases[] = {
      {"default: an isolated wet point dries",
       0,
       {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
       {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 4, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
       {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}},
      {"F 159 value 2 = 2: a dry pair between wet rows is made just wet",
       2,
       {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 0.01, 0.01, 1, 1}, {1, 1, 1, 1, 1, 1}},
       {{4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4}, {4, 4, 1, 1, 4, 4}, {4, 4, 4, 4, 4, 4}},
       {{4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4}, {4, 4, 2, 2, 4, 4}, {4, 4, 4, 4, 4, 4}}},
      // Point (3, 2) is 0.01 m deep; the surface of (4, 2) lies 0.02 m below
      // its bed: a = 0.01, b = -0.02, a + b < 0.1 MinDepth: both dry.
      {"F 159 value 2 = 3: water changing sign between two points",
       3,
       {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 0.01, 0.01, 1}, {1, 1, 1, 1, 1, 1}},
       {{4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4}, {4, 4, 4, 3, 3, 4}, {4, 4, 4, 4, 4, 4}},
       {{4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4}, {4, 4, 4, 1, 1, 4}, {4, 4, 4, 4, 4, 4}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(5, 5, 5);
    Model& m = g.m;
    g.allocate();
    m.ctl.WetDryColumnMode = k.mode;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 6; ++i) {
        m.Zgrid(i, j, 5) = 10.0;
        m.Zgrid(i, j, 1) = 10.0 - k.depth[j][i];
        m.NoLevelsIJ(i, j) = k.levels[j][i];
      }
    if (k.mode == 3) {
      m.Zgrid(4, 2, 5) = 9.97;
      m.Zgrid(4, 2, 1) = 9.96;
    }
    cleanDryColumns(m, 1, 4, 1, 3);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 6; ++i) EXPECT_EQ(m.NoLevelsIJ(i, j), k.after[j][i]) << i << ", " << j;
    if (k.mode == 2) {
      EXPECT_NEAR(m.Zgrid(2, 2, 1), 10.0 - 1e-6 - 0.05, 1e-12);  // just deeper than MinDepth
      EXPECT_NEAR(m.Zgrid(3, 2, 1), 10.0 - 1e-6 - 0.05, 1e-12);
    }
  }
}

TEST(Unstructure, DryPointRulesStayInsideTheArrays) {
  // A block on the first and last grid lines: the rules look two points
  // beyond it, which lie outside the arrays and count as dry.
  for (int mode : {2, 3, 11, 12}) {
    SCOPED_TRACE(mode);
    GridCase g(4, 4, 5);
    Model& m = g.m;
    g.allocate();
    m.ctl.WetDryColumnMode = mode;
    m.ctl.F159Value4 = 2;
    m.ctl.F383Option = 1;
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) {
        m.Zgrid(i, j, 5) = 10.0;
        m.Zgrid(i, j, 1) = (i + j) % 3 == 0 ? 10.01 : 9.0;
        m.NoLevelsIJ(i, j) = (i + j) % 3 == 0 ? 1 : 4;
      }
    cleanDryColumns(m, 1, 4, 1, 4);  // grid points 0..4 of a 6 x 6 array
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) EXPECT_GE(m.NoLevelsIJ(i, j), 1);
  }
}

TEST(Unstructure, ShallowEdgesLowerTheBed) {
  // F 159 value 2 = 1: an edge between two columns with cells whose end
  // depths sum below 1.6 MinDepth gets its beds lowered to 0.8 MinDepth.
  GridCase g(6, 5, 5);
  Model& m = g.m;
  m.ctl.WetDryColumnMode = 1;
  m.ctl.F159Mode = 0;  // keep the columns beside the dry line
  m.ctl.F159Value4 = 0;
  m.ctl.MinDepth = 0.1;
  m.ctl.MinDepth2 = 0.2;
  g.addBlock(4, 3, [](int i, int j) { return i == 3 && j >= 2 ? 9.95 : 9.0; });  // (3, 2), (3, 3): 0.05 m
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  // The edge from (3, 2) to (3, 3), between the columns (3, 3) and (4, 3),
  // has 0.05 + 0.05 < 0.16; every other edge has a point 1 m deep.
  EXPECT_NEAR(m.Zgrid(3, 2, 1), 10.0 - 0.08, 1e-12);
  EXPECT_NEAR(m.Zgrid(3, 3, 1), 10.0 - 0.08, 1e-12);
  EXPECT_EQ(m.Zgrid(2, 2, 1), 9.0);
}

// ---- the capacity stop ----

TEST(Unstructure, FullArraysStopWithTheirMessageAndFiles) {
  struct Case {
    const char* name;
    int maxCeller, maxPoints;
  } cases[] = {
      // The 144 cells numbered for block 2 pass MaxCeller - 1: the check
      // after its first cell stops (that cell's neighbours 74, 82, 109 fit).
      {"too few cells", 120, 50000},
      // The first cell of block 2 brings 8 new points to the 150 of block 1,
      // beyond MaxPoints - 1: the cell kernel refuses it.
      {"too few points", 50000, 155},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(8, 14, 11);
    Model& m = g.m;
    m.ctl.MaxCeller = k.maxCeller;
    m.ctl.MaxPoints = k.maxPoints;
    g.addBlock(3, 5, [](int, int) { return 8.0; });     // 2 x 4 columns of 9 cells
    g.addBlock(5, 5, [](int, int) { return 8.0; }, 10.0, 6);  // 4 x 4 columns of 9 cells
    const int result = Unstructure(m);

    // Block 1 complete: 72 cells, 4 x 5 x 10 points, its surfaces.
    const int cells1 = 8 * 9, points1 = 3 * 5 * 10, surfaces1 = (3 * 4 + 2 * 5) * 9 + 8 * 10;
    const Block& b1 = m.grid.blocks[1];
    EXPECT_EQ(b1.cellend, cells1);
    EXPECT_EQ(b1.surfend, surfaces1);
    EXPECT_EQ(b1.pointend, points1);
    // Block 2 has only its start values.
    const Block& b2 = m.grid.blocks[2];
    EXPECT_EQ(b2.cellstart, cells1 + 1);
    EXPECT_EQ(b2.surfstart, surfaces1 + 1);
    EXPECT_EQ(b2.pointstart, points1 + 1);
    EXPECT_EQ(b2.cellend, 0);
    EXPECT_EQ(m.grid.NoCells, cells1 + 16 * 9);  // every cell of block 2 is numbered
    const int built = k.maxPoints < 50000 ? 0 : 1;  // cells of block 2 built before the stop
    EXPECT_EQ(m.grid.NoSurfaces, surfaces1 + 6 * built);
    EXPECT_EQ(m.grid.NoPoints, points1 + 8 * built);
    EXPECT_EQ(result, -std::max({m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints}));

    char counts[200];
    std::snprintf(counts, sizeof counts, "NoPoints=%d, MaxPoints=%d\nNoSurface=%d, MaxFlater=%d\nNoCells=%d, MaxCeller=%d\n",
                  m.grid.NoPoints, k.maxPoints, m.grid.NoSurfaces, m.ctl.MaxFlater, m.grid.NoCells, k.maxCeller);
    const std::string tail = std::string("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n") +
                             counts +
                             "The coordinates are written to the koosurf file. This can be imported in \n"
                             "the Grid Editor (Add block from koosurf)\n"
                             "The NoMovePoints are written to the control.new file on the W 6 data sets.\n"
                             "You may copy the W 6 data sets from control.new file into your control file.\n"
                             "The control.new file does not contain all data sets, so don't use it to replace \n"
                             "the control file.\n\n";
    const std::string log = g.log();
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    for (const char* file : {"koosurf.1", "koosurf.2", "koosurf.cor", "koosurf.fin", "koomin.fin", "control.new"})
      EXPECT_TRUE(g.dir.exists(file)) << file;
    EXPECT_NE(g.dir.read("koosurf.1").find("3 5 30.000000 25.000000 8.000000 10.000000\n"), std::string::npos);
  }
}

TEST(Unstructure, FullArraysWithoutALogWriteNoFiles) {
  GridCase g(8, 8, 11);
  Model& m = g.m;
  m.ctl.MaxCeller = 20;
  ASSERT_GT(allocateUnstructuredArrays(m), 0.0);
  m.flow.stime = 10.0;  // no opening line
  g.addBlock(4, 4, [](int, int) { return 8.0; });
  std::filesystem::remove(g.dir / "boogie");
  std::filesystem::create_directory(g.dir / "boogie");
  EXPECT_EQ(Unstructure(m), -81);
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'boogie' ");
  EXPECT_FALSE(g.dir.exists("koosurf.1"));
  EXPECT_FALSE(g.dir.exists("control.new"));
}

// ---- the mesh view ----

TEST(Unstructure, MeshViewAddressesTheArraysByDirectionCode) {
  GridCase g(6, 6, 5);
  g.allocate();
  const Model& m = g.m;
  const MeshView& v = m.mesh;
  // Each direction code names its own neighbour and surface arrays.
  const struct {
    int d;
    const Array<int>&nbr, &surf;
  } sides[] = {{MeshView::South, m.Ccells, m.Csurfs}, {MeshView::East, m.Ccelle, m.Csurfe},
               {MeshView::North, m.Ccelln, m.Csurfn}, {MeshView::West, m.Ccellw, m.Csurfw},
               {MeshView::Bottom, m.Ccellb, m.Csurfb}, {MeshView::Top, m.Ccellt, m.Csurft}};
  for (const auto& s : sides) {
    SCOPED_TRACE(s.d);
    EXPECT_EQ(v.nbr[s.d], s.nbr.data());
    EXPECT_EQ(v.surf[s.d], s.surf.data());
  }
  // Opposite sides face each other: south-north, east-west, bottom-top.
  const int facing[][2] = {{1, 3}, {2, 4}, {5, 6}};
  for (const auto& f : facing) {
    EXPECT_EQ(MeshView::opposite(f[0]), f[1]);
    EXPECT_EQ(MeshView::opposite(f[1]), f[0]);
  }
  const Array<int>* corners[9] = {nullptr,    &m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4,
                                  &m.Cpoint5, &m.Cpoint6, &m.Cpoint7, &m.Cpoint8};
  for (int K = 1; K <= 8; ++K) EXPECT_EQ(v.corner[K], corners[K]->data()) << "corner " << K;
  const Array<int>* fpoints[5] = {nullptr, &m.Fpoint1, &m.Fpoint2, &m.Fpoint3, &m.Fpoint4};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(v.fpoint[k], fpoints[k]->data()) << "surface corner " << k;
  EXPECT_EQ(v.fcell1, m.Fcell1.data());
  EXPECT_EQ(v.fcell2, m.Fcell2.data());
  EXPECT_EQ(v.ftype1, m.Ftype1.data());
  EXPECT_EQ(v.ftype2, m.Ftype2.data());
  EXPECT_EQ(v.px, m.Px.data());
  EXPECT_EQ(v.py, m.Py.data());
  EXPECT_EQ(v.pz, m.Pz.data());
  // Slot 0 is "none", the last slot is the capacity less one.
  EXPECT_EQ(v.cellSlots, m.ctl.MaxCeller);
  EXPECT_EQ(v.surfaceSlots, m.ctl.MaxFlater);
  EXPECT_EQ(v.pointSlots, m.ctl.MaxPoints);
  EXPECT_FALSE(v.isCell(0));
  EXPECT_TRUE(v.isCell(m.ctl.MaxCeller - 1));
  EXPECT_FALSE(v.isCell(m.ctl.MaxCeller));
  EXPECT_EQ(v.NoCells, 0);

  // Arrays given up leave a view of nothing.
  clearArrayPointers(g.m);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(v.nbr[d], nullptr);
  EXPECT_EQ(v.px, nullptr);
  EXPECT_EQ(v.cellSlots, 0);
  EXPECT_EQ(v.surfaceSlots, 0);
  EXPECT_EQ(v.pointSlots, 0);
}

// Every way out of the generator leaves a view of the grid it left: the
// counts are the grid's, and through the view every neighbour names the
// cell back on the opposite side and every side surface names the cell.
TEST(Unstructure, EveryGenerationLeavesACurrentMeshView) {
  GridCase g(8, 7, 7);
  Model& m = g.m;
  g.addBlock(6, 5, [](int i, int j) { return 7.0 + 0.3 * i + 0.1 * j; });
  auto expectView = [&](const char* when) {
    SCOPED_TRACE(when);
    const MeshView& v = m.mesh;
    EXPECT_TRUE(meshViewIsCurrent(m));
    EXPECT_EQ(v.NoCells, m.grid.NoCells);
    EXPECT_EQ(v.NoSurfaces, m.grid.NoSurfaces);
    EXPECT_EQ(v.NoPoints, m.grid.NoPoints);
    for (int c = 1; c <= v.NoCells; ++c)
      for (int d = 1; d <= 6; ++d) {
        if (const int n = v.nbr[d][c]; n != 0) {
          ASSERT_EQ(v.nbr[MeshView::opposite(d)][n], c) << c << " side " << d;
        }
        const int s = v.surf[d][c];
        ASSERT_TRUE(v.isSurface(s) && s <= v.NoSurfaces) << c << " side " << d;
        ASSERT_TRUE(v.fcell1[s] == c || v.fcell2[s] == c) << c << " side " << d;
      }
  };
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  ASSERT_GT(m.grid.NoCells, 0);
  expectView("first grid");
  const int before = m.grid.NoCells;

  // A lower water surface: fewer cells, and the view follows.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) m.Zgrid(i, j, m.ctl.MaxK) = 9.0;
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  ASSERT_LT(m.grid.NoCells, before);
  expectView("lower surface");

  // An algorithm that makes no cells leaves a view of none.
  m.ctl.GridAlgorithm = 20;
  ASSERT_EQ(Unstructure(m), 1);
  ASSERT_EQ(m.grid.NoCells, 0);
  expectView("no cells");

  // A grid too big for its arrays stops half built: the view holds the
  // cells that were made.
  GridCase full(8, 7, 7);
  full.m.ctl.MaxCeller = 30;
  full.addBlock(6, 5, [](int i, int j) { return 7.0 + 0.3 * i + 0.1 * j; });
  ASSERT_LT(Unstructure(full.m), 0);
  ASSERT_GT(full.m.grid.NoCells, 0);
  EXPECT_TRUE(meshViewIsCurrent(full.m));
  EXPECT_EQ(full.m.mesh.NoCells, full.m.grid.NoCells);
}

// ---- dispatch and checks ----

TEST(Unstructure, AlgorithmsOfF64) {
  struct Case {
    const char* name;
    int algorithm, nested;
    int result;
    const char* logged;
  } cases[] = {
      {"F 64 20 makes nothing", 20, 0, 1, "Warning: No cells generated in grid\n"},
      {"F 64 -3 makes nothing", -3, 0, 1, "Warning: No cells generated in grid\n"},
      {"F 64 34 makes nothing", 34, 0, 1, "Warning: No cells generated in grid\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(6, 6, 5);
    Model& m = g.m;
    m.ctl.GridAlgorithm = k.algorithm;
    m.ctl.NestedGrids = k.nested;
    g.addBlock(4, 4, [](int, int) { return 8.0; });
    m.grid.blocks[1].cellstart = 7;  // ranges of an earlier grid
    m.grid.blocks[1].cellend = 9;
    EXPECT_EQ(Unstructure(m), k.result);
    EXPECT_EQ(m.grid.NoCells, 0);
    EXPECT_EQ(m.grid.blocks[1].cellstart, 7);
    EXPECT_EQ(m.grid.blocks[1].cellend, 9);
    const std::string log = g.log();
    char first[80];
    std::snprintf(first, sizeof first, "Generating grid with F 64 %d algorithm\n", k.algorithm);
    EXPECT_NE(log.find(first), std::string::npos);
    EXPECT_NE(log.find(k.logged), std::string::npos) << log;
  }
}

TEST(Unstructure, BlocksBeyondTheGridLinesEndTheRun) {
  struct Case {
    const char* name;
    int istart, iend, jstart, jend;
    bool generated;  // a complete generation before the stop
    const char* tail;
  } cases[] = {
      {"jend = MaxJ", 2, 4, 2, 6, true, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n"},
      {"jend beyond MaxJ", 2, 4, 2, 7, false, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n"},
      {"iend beyond MaxI", 2, 7, 2, 4, false, "Error in allocation of blocks: increase 1st integer on G 1 data set\n\n"},
      {"istart 0", 0, 4, 2, 4, false, "Error in allocation of blocks: block 1 starts before the first grid line\n\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridCase g(6, 6, 5);
    Model& m = g.m;
    Block& b = m.grid.blocks[1];
    b.istart = k.istart;
    b.iend = k.iend;
    b.jstart = k.jstart;
    b.jend = k.jend;
    b.kstart = 1;
    m.grid.NoBlocks = 1;
    for (int i = 0; i <= 7; ++i)
      for (int j = 0; j <= 7; ++j) {
        m.Zgrid(i, j, 1) = 9.0;
        m.Zgrid(i, j, 5) = 10.0;
        m.Xgrid(i, j) = i;
        m.Ygrid(i, j) = j;
      }
    int code = 0;
    try {
      Unstructure(m);
    } catch (const FatalExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, -44);
    EXPECT_EQ(m.grid.NoCells > 0, k.generated);
    const std::string log = g.log();
    ASSERT_GE(log.size(), std::string(k.tail).size());
    EXPECT_EQ(log.substr(log.size() - std::string(k.tail).size()), k.tail);
  }
}

TEST(Unstructure, NestedBlockElementsAndTheirCapacity) {
  // A nested block of 2 x 2 columns with one cell each: every cell lies on
  // the block edge with two free sides there.
  for (int capacity : {100, 5}) {
    SCOPED_TRACE(capacity);
    GridCase g(6, 6, 3);
    Model& m = g.m;
    m.ctl.MaxNestedElements = capacity;
    g.addBlock(3, 3, [](int, int) { return 9.0; });
    m.grid.blocks[1].level = 1;
    const int result = Unstructure(m);
    EXPECT_EQ(m.grid.NoCells, 4);
    if (capacity == 100) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(m.grid.NoNestedElements, 8);
      EXPECT_EQ(m.grid.BlockFieldMax, 1);
      EXPECT_EQ(m.C2Dlayer[1], 2);
      // Cell 1, column (2, 2): west and south sides on the block edge,
      // taken east, south, west, north.
      EXPECT_EQ(m.NestCell[1], 1);
      EXPECT_EQ(m.NestInt2[1], m.Csurfs[1]);
      EXPECT_EQ(m.NestInt2[2], m.Csurfw[1]);
      EXPECT_EQ(m.NestInt4[1], 1);
    } else {
      // Elements 1..4 fit arrays of 5; the fifth is refused.
      EXPECT_EQ(result, -46);
      EXPECT_EQ(m.grid.NoNestedElements, 4);
    }
  }
}

// ---- letter Y of the initial run ----

// No later letter works on a grid that was not generated.
TEST(Unstructure, LetterYStopsTheRunWhenNoGridIsGenerated) {
  test::CaseDir dir;
  dir.write("control", "F 2 YV\n");
  Model m(dir.path());
  test::RecordingServices rec;
  rec.setResult("Unstructure", -144);
  std::string messageAfterY;
  rec.onCall = [&](const std::string& name, Model& model) {
    if (name == "bedinter") messageAfterY = model.WarningText.get();
  };
  m.services = rec.services();
  EXPECT_EQ(initialRun(m), InitialRunEnd::Stopped);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"readKoosurf", "Unstructure"}));
  EXPECT_EQ(messageAfterY, "");
  EXPECT_NE(dir.read("boogie").find("Error: no grid generated from the koosurf file, result -144\n"),
            std::string::npos);
  EXPECT_EQ(m.WarningText.get(), " Error in grid generation, result -144 ");
  EXPECT_EQ(m.log.lastFatal().message, "Error: no grid generated from the koosurf file, result -144\n");
}

}  // namespace
}  // namespace nivra
