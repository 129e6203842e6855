// Every grid algorithm of F 64 other than the main one on one river reach:
// a bed that falls from a dry bank in the north to a deep channel in the
// south, deepest at its west end. Each grid must pass both consistency
// checks, hold cells of positive volume whose faces close, and hold the
// water of its bed and surface levels, or the volume its own rule gives
// it. The numbers come from the bed and surface levels, not from a grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/generated_channel.h"
#include "support/grid_fixture.h"

namespace nivra {
namespace {

constexpr int MaxK = 8;
constexpr double Surface = 10.0;
constexpr double Dx = 4.0, Dy = 2.5;
// G 3 of the z-level grids: absolute levels, the last one the surface.
constexpr double ZLevels[MaxK + 1] = {0.0, 7.0, 7.5, 8.0, 8.5, 9.0, 9.4, 9.7, Surface};

// The bed rises 0.22 m per metre northwards; south of y = 11 m it also
// rises eastwards, so the columns of the channel differ in depth both
// ways. The rows at the water line (y = 12.5 m wet, y = 15 m dry) are level
// from west to east.
double bankBed(double x, double y) { return 6.8 + 0.22 * y + (y < 11.0 ? 0.05 * x * (11.0 - y) / 8.5 : 0.0); }

struct Bank : test::Channel {
  explicit Bank(int algorithm) : Channel(7, 8, MaxK, Dx, Dy, bankBed, Surface) {
    m.ctl.GridAlgorithm = algorithm;
    for (int k = 1; k <= MaxK; ++k) m.ctl.zdistrib[k] = ZLevels[k];
    // The levels as the bank holds them before any grid moved them.
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        bed[i][j] = m.Zgrid(i, j, 1);
        surface[i][j] = m.Zgrid(i, j, MaxK);
      }
  }
  double bed[8][9] = {}, surface[8][9] = {};
  double wet(int i, int j) const { return std::max(surface[i][j] - bed[i][j], 0.0); }
  // Corner grid points of column (i, j): (i-1, j-1), (i, j-1), (i, j), (i-1, j).
  template <class F>
  double overCorners(int i, int j, F f) const {
    return f(i - 1, j - 1) + f(i, j - 1) + f(i, j) + f(i - 1, j);
  }
  double columnArea() const { return Dx * Dy; }

  // ---- the volumes the grids must hold ----

  // The water a column holds by its corner depths (a dry corner none),
  // summed over the reach: what a grid on the true bed holds.
  double water() const {
    double v = 0.0;
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j)
        v += columnArea() * 0.25 * overCorners(i, j, [&](int a, int b) { return wet(a, b); });
    return v;
  }
  // The same, but the dry corners of a column with wet south and dry north
  // corners move onto its water line, where the column has a neighbour
  // along that edge (not on the west and east edges of the reach): the
  // column is then a trapezoid in plan with the wet depth at its south
  // corners and none at the others.
  double waterUpToWaterLine() const {
    double v = 0.0;
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) {
        const double south = surface[i][j - 1] - bed[i][j - 1], north = surface[i][j] - bed[i][j];
        if (south > 0.0 && north < 0.0) {
          EXPECT_EQ(bed[i - 1][j - 1], bed[i][j - 1]);  // level along the water line
          const double wetLength = Dy * south / (south - north);
          const double west = i > 2 ? wetLength : Dy, east = i < ni ? wetLength : Dy;
          v += Dx * 0.5 * (west + east) * 0.25 * (2.0 * south);
        } else {
          v += columnArea() * 0.25 * overCorners(i, j, [&](int a, int b) { return wet(a, b); });
        }
      }
    return v;
  }
  // Snapped z-levels: every column is a stack of full layers from the
  // lowest G 3 level at or below the beds of its corners up to the surface.
  double fullLayers() const {
    auto snapped = [&](int a, int b) {
      int k = MaxK;
      while (k > 1 && !(ZLevels[k] < bed[a][b] + 1e-8)) --k;
      return k;
    };
    double v = 0.0;
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) {
        const int low = std::min({snapped(i - 1, j - 1), snapped(i, j - 1), snapped(i, j), snapped(i - 1, j)});
        v += columnArea() * (ZLevels[MaxK] - ZLevels[low]);
      }
    return v;
  }
};

enum class Holds { Water, WaterUpToWaterLine, FullLayers };

TEST(GridVariants, EveryAlgorithmOnABankedReach) {
  struct Case {
    int algorithm;
    Holds holds;
    const char* why;  // why the volume is what it is
  } cases[] = {
      {0, Holds::FullLayers, "the beds move onto G 3 levels and every cell is a full layer"},
      {30, Holds::FullLayers, "as 0"},
      {1, Holds::Water, "the true bed cuts the lowest cells; every bed lies above G 3 level 2"},
      {31, Holds::Water, "as 1"},
      {2, Holds::Water, "surplus cells collapse onto the bed"},
      {32, Holds::Water, "as 2"},
      {3, Holds::Water, "cells from the bed up, surplus cells collapse onto the surface"},
      {33, Holds::Water, "as 3"},
      {4, Holds::Water, "as 3, with the levels held one spacing below the surface"},
      {5, Holds::Water, "corner fractions without a cap"},
      {35, Holds::Water, "as 5"},
      {6, Holds::Water, "the main algorithm's corners"},
      {36, Holds::Water, "as 6"},
      {7, Holds::Water, "no bed slope here comes near 2, so no level goes below the bed"},
      {37, Holds::Water, "as 7"},
      {9, Holds::Water, "thicker lowest cells at the slope steps still reach from bed to surface"},
      {10, Holds::WaterUpToWaterLine, "the dry corners of the water-line columns move onto the water line"},
      {12, Holds::Water, "walls between shallow single-cell columns take no water"},
      {14, Holds::Water, "points of each grid point from its bed to its surface"},
      {15, Holds::Water, "as 14, upper cells held above the first level"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("F 64 " + std::to_string(k.algorithm) + ": " + k.why);
    Bank bank(k.algorithm);
    Model& m = bank.m;
    bank.generate();
    ASSERT_GT(m.grid.NoCells, 0);
    test::expectConsistent(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_GT(m.Cvol[c], 0.0) << "cell " << c;
    EXPECT_EQ(test::firstOpenCell(m), 0);

    // Every column with water at a corner has cells, the dry bank none.
    for (int i = 2; i <= bank.ni; ++i)
      for (int j = 2; j <= bank.nj; ++j) {
        const bool wet = bank.overCorners(i, j, [&](int a, int b) { return bank.wet(a, b); }) > 0.0;
        EXPECT_EQ(m.NoCellsIJ(i, j) > 0, wet) << "column " << i << ", " << j;
      }

    const double expected = k.holds == Holds::Water               ? bank.water()
                            : k.holds == Holds::WaterUpToWaterLine ? bank.waterUpToWaterLine()
                                                                   : bank.fullLayers();
    EXPECT_NEAR(bank.cellVolume(), expected, 1e-10 * expected);
    if (k.holds != Holds::Water) {
      EXPECT_GT(std::abs(bank.cellVolume() - bank.water()), 1e-3);
    }
  }
}

// ---- edge cases of single variants ----

// A small reach of ni x nj grid points, `size` m apart, water at 10 m, the
// bed given by grid point.
struct SmallReach : test::Channel {
  SmallReach(int algorithm, int ni, int nj, int maxK, double size, const test::PointLevels& bed)
      : Channel(ni, nj, maxK, size, size, test::atGridPoint(bed, size, size), Surface) {
    m.ctl.GridAlgorithm = algorithm;
  }
  // The cells of column (i, j) from the lowest up.
  std::vector<int> column(int i, int j) const {
    std::vector<int> cells;
    for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) cells.push_back(c);
    return cells;
  }
  // Bottom and top level of cell c at its corner q (1..4).
  double bottomAt(int c, int q) const { return m.Pz[m.mesh.corner[q][c]]; }
  double topAt(int c, int q) const { return m.Pz[m.mesh.corner[q + 4][c]]; }
};

// A deep corner (1, 1) among shallow ones: column (2, 2) has more cells than
// its corner (2, 2) has levels.
double deepCorner(int i, int j) { return i == 1 && j == 1 ? 6.0 : 9.0; }

TEST(GridVariants, EdgeCasesOfSingleVariants) {
  struct Case {
    const char* name;
    int algorithm;
    int ni, nj, maxK;
    double size;
    test::PointLevels bed;
    std::function<void(Model&)> setup;
    std::function<void(SmallReach&)> check;
  } cases[] = {
      {"2: surplus cells have no height at the bed of a shallower corner", 2, 3, 3, 8, 10.0, deepCorner, {},
       [](SmallReach& r) {
         const std::vector<int> cells = r.column(2, 2);
         const int L = r.m.NoLevelsIJ(2, 2), surplus = static_cast<int>(cells.size()) - (L - 1);
         ASSERT_GT(surplus, 0);
         for (int n = 0; n < static_cast<int>(cells.size()); ++n) {
           const int c = cells[n];
           if (n < surplus) {
             EXPECT_EQ(r.bottomAt(c, 3), 9.0) << "cell " << n + 1;
             EXPECT_EQ(r.topAt(c, 3), 9.0) << "cell " << n + 1;
           } else {
             EXPECT_GT(r.topAt(c, 3), r.bottomAt(c, 3)) << "cell " << n + 1;
           }
         }
         EXPECT_EQ(r.topAt(cells.back(), 3), Surface);
       }},
      {"6: a wet point never has fewer than 3 levels", 6, 3, 3, 8, 10.0,
       [](int i, int j) { return i == 2 && j == 2 ? Surface - 0.02 : 9.0; }, {},
       [](SmallReach& r) {
         EXPECT_EQ(r.m.NoLevelsIJ(2, 2), 3);
         EXPECT_GE(r.m.NoLevelsIJ(1, 1), 3);
       }},
      {"3: cells are numbered from the bed, level 1 holds the lowest", 3, 3, 3, 8, 10.0, deepCorner, {},
       [](SmallReach& r) {
         for (int i = 2; i <= 3; ++i)
           for (int j = 2; j <= 3; ++j) {
             const int n = r.m.NoCellsIJ(i, j);
             ASSERT_GT(n, 0);
             EXPECT_EQ(r.m.CellIJK(i, j, 1), bottomCell(r.m, i, j));
             EXPECT_EQ(r.m.Ccellt[r.m.CellIJK(i, j, n)], 0);
           }
       }},
      {"3: a shallower column's top cell meets the deeper column's cell at its own place", 3, 3, 2, 8, 10.0,
       [](int i, int) { return i == 1 ? 6.0 : i == 2 ? 8.0 : 9.5; }, {},
       [](SmallReach& r) {
         const int deep = r.m.NoCellsIJ(2, 2), shallow = r.m.NoCellsIJ(3, 2);
         ASSERT_GT(deep, shallow);
         const int top = r.m.CellIJK(3, 2, shallow);
         EXPECT_EQ(r.m.Ccellw[top], r.m.CellIJK(2, 2, shallow));
         // The deeper column's top cell has no height on that side.
         const int deepTop = r.m.CellIJK(2, 2, deep);
         EXPECT_EQ(r.m.Ccelle[deepTop], 0);
         EXPECT_EQ(r.bottomAt(deepTop, 2), r.topAt(deepTop, 2));
       }},
      {"4: the top cells meet where the levels stay a spacing below the surface", 4, 3, 2, 8, 10.0,
       [](int i, int) { return i == 1 ? 6.0 : i == 2 ? 8.0 : 9.0; }, {},
       [](SmallReach& r) {
         const int deep = r.m.NoCellsIJ(2, 2), shallow = r.m.NoCellsIJ(3, 2);
         ASSERT_GT(deep, shallow);
         ASSERT_GT(r.m.NoLevelsIJ(2, 1), 2);
         EXPECT_EQ(r.m.Ccellw[r.m.CellIJK(3, 2, shallow)], r.m.CellIJK(2, 2, deep));
       }},
      {"7: at the top of a bank steeper than 2 the levels go on below the bed", 7, 3, 2, 8, 1.0,
       [](int i, int) { return i == 3 ? 9.0 : 6.0; }, {},
       [](SmallReach& r) {
         // The slopes along i are taken from the block's first row of
         // columns on, so grid point (3, 2) is marked and (3, 1) is not.
         EXPECT_EQ(r.m.ColumnFlag3(3, 2), 1);
         EXPECT_EQ(r.m.ColumnFlag3(2, 2), 0);
         const int lowest = r.column(3, 2).front();
         EXPECT_LT(r.bottomAt(lowest, 3), 9.0);  // grid point (3, 2)
         EXPECT_EQ(r.bottomAt(lowest, 4), 6.0);  // grid point (2, 2), not marked
         // So the cells hold more than the water: they reach into the bank.
         EXPECT_GT(r.cellVolume(), r.waterVolume() + 0.1);
       }},
      {"9: the lowest cells at a marked count step reach its size in spacings up", 9, 4, 2, 10, 5.0,
       [](int i, int) { return i <= 2 ? 6.0 : 9.6; }, {},
       [](SmallReach& r) {
         Model& m = r.m;
         const int step = m.NoCellsIJ(4, 2) - m.NoCellsIJ(3, 2);
         ASSERT_LT(step, -1);
         EXPECT_EQ(m.ColumnWork1(3, 2), step);
         for (int j = 1; j <= 2; ++j) {
           EXPECT_EQ(m.ColumnFlag3(3, j), 1);
           EXPECT_EQ(m.ColumnWork3(3, j), -step);
         }
         // Column (3, 2) at its corner 2, grid point (3, 1):
         const int L = m.NoLevelsIJ(3, 1), spacings = std::min(-step, L - 1);
         const double t = (L - 1 - spacings) / (L - 1 + 1e-10);
         const double b = m.Zgrid(3, 1, 1), s = m.Zgrid(3, 1, m.ctl.MaxK);
         const int lowest = r.column(3, 2).front();
         EXPECT_NEAR(r.topAt(lowest, 2), b * t + (1 - t) * s, 1e-12);
         EXPECT_NEAR(r.cellVolume(), r.waterVolume(), 1e-10 * r.waterVolume());
       }},
      {"12: no links between single-cell columns of too little water", 12, 4, 2, 8, 5.0,
       [](int, int) { return Surface - 0.08; }, [](Model& m) { m.ctl.F86Value = 0.5; },
       [](SmallReach& r) {
         for (int i = 2; i <= 4; ++i) ASSERT_EQ(r.m.NoCellsIJ(i, 2), 1);
         EXPECT_EQ(r.m.Ccelle[bottomCell(r.m, 2, 2)], 0);
         EXPECT_EQ(r.m.Ccellw[bottomCell(r.m, 3, 2)], 0);
       }},
      {"12: enough water links them", 12, 4, 2, 8, 5.0, [](int, int) { return Surface - 0.08; },
       [](Model& m) { m.ctl.F86Value = 0.1; },
       [](SmallReach& r) { EXPECT_EQ(r.m.Ccelle[bottomCell(r.m, 2, 2)], bottomCell(r.m, 3, 2)); }},
      {"14: a steep narrow column loses cells at its bottom", 14, 3, 2, 8, 1.0,
       [](int i, int) { return i == 1 ? 6.0 : 8.5; }, {},
       [](SmallReach& r) {
         // Column (2, 2): depths 4 and 1.5 m at its corners, edges of 1 m.
         Model& m = r.m;
         const int deep = m.NoLevelsIJ(1, 1), shallow = m.NoLevelsIJ(2, 1);
         const double q = 4.0 - 1.0 - 1.5;
         const int lost = std::min(static_cast<int>(deep * q / 4.0), deep - shallow);
         ASSERT_GT(lost, 0);
         EXPECT_EQ(m.NoCellsIJ(2, 2), deep - 1 - lost);
         // So the cells stop above the bed of the deep corner.
         EXPECT_GT(r.bottomAt(r.column(2, 2).front(), 1), 6.0);
       }},
      {"14: a dry corner has one point, at its bed, for every cell", 14, 3, 3, 8, 10.0,
       [](int i, int j) { return i == 2 && j == 2 ? Surface + 0.5 : 7.0; }, {},
       [](SmallReach& r) {
         Model& m = r.m;
         EXPECT_EQ(m.NoLevelsIJ(2, 2), 1);
         const int p = m.PointIJK(2, 2, 1);
         EXPECT_EQ(m.Pz[p], Surface + 0.5);
         for (int k = 2; k <= m.ctl.MaxK; ++k) EXPECT_EQ(m.PointIJK(2, 2, k), p);
         for (int c : r.column(2, 2)) {
           EXPECT_EQ(m.mesh.corner[3][c], p);
           EXPECT_EQ(m.mesh.corner[7][c], p);
         }
         for (int c : r.column(3, 3)) EXPECT_EQ(m.mesh.corner[1][c], p);
       }},
      {"14: surplus cells lie on the bed of a shallower corner", 14, 3, 3, 8, 10.0, deepCorner, {},
       [](SmallReach& r) {
         const int lowest = r.column(2, 2).front();
         EXPECT_EQ(r.topAt(lowest, 3), 9.0);
       }},
      {"15: the lowest cell reaches the first level above the bed there", 15, 3, 3, 8, 10.0, deepCorner, {},
       [](SmallReach& r) {
         Model& m = r.m;
         const std::vector<int> cells = r.column(2, 2);
         const int L = m.NoLevelsIJ(2, 2);
         ASSERT_GT(L, 2);
         const double first = 9.0 + 1.0 / (L - 1);
         EXPECT_EQ(r.bottomAt(cells.front(), 3), 9.0);
         EXPECT_NEAR(r.topAt(cells.front(), 3), first, 1e-12);
         for (size_t n = 1; n < cells.size(); ++n) EXPECT_GE(r.bottomAt(cells[n], 3), first - 1e-12);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SmallReach r(k.algorithm, k.ni, k.nj, k.maxK, k.size, k.bed);
    if (k.setup) k.setup(r.m);
    r.generate();
    ASSERT_GT(r.m.grid.NoCells, 0);
    test::expectConsistent(r.m);
    EXPECT_EQ(test::firstOpenCell(r.m), 0);
    k.check(r);
  }
}

// A fixed-level block (kstart not 1) with kend = 3 cells between
// zhigh - thickness = 4 m and zhigh = 10 m: its grid points get the levels
// 4, 6, 8 and 10 and every column three cells of 2 m, whatever its bed;
// F 64 9 gives it no cells, and 3, 4, 14 and 15 follow its bed instead.
TEST(GridVariants, FixedLevelBlocks) {
  enum Cells { Fixed, None, BedFollowing };
  const struct {
    int algorithm;
    Cells cells;
  } cases[] = {
      {0, Fixed},  {1, Fixed},  {2, Fixed},         {5, Fixed},         {6, Fixed},         {7, Fixed},
      {10, Fixed}, {12, Fixed}, {9, None},          {3, BedFollowing},  {4, BedFollowing},  {14, BedFollowing},
      {15, BedFollowing},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("F 64 " + std::to_string(k.algorithm));
    SmallReach r(k.algorithm, 4, 3, 5, 10.0, [](int i, int j) { return 7.0 + 0.1 * i + 0.2 * j; });
    Model& m = r.m;
    Block& b = m.grid.blocks[1];
    b.kstart = 0;
    b.kend = 3;
    b.zhigh = 10.0;
    b.thickness = 6.0;
    r.generate();
    if (k.cells == None) {
      EXPECT_EQ(m.grid.NoCells, 0);
      continue;
    }
    ASSERT_GT(m.grid.NoCells, 0);
    test::expectConsistent(m);
    if (k.cells == BedFollowing) {
      EXPECT_NEAR(r.cellVolume(), r.waterVolume(), 1e-10 * r.waterVolume());
      continue;
    }
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 3; ++j) {
        const std::vector<int> cells = r.column(i, j);
        ASSERT_EQ(cells.size(), 3u);
        for (int n = 0; n < 3; ++n)
          for (int q = 1; q <= 4; ++q) {
            EXPECT_EQ(r.bottomAt(cells[n], q), 4.0 + 2.0 * n);
            EXPECT_EQ(r.topAt(cells[n], q), 6.0 + 2.0 * n);
          }
      }
    EXPECT_EQ(m.Zgrid(1, 1, 2), 4.0);
    EXPECT_EQ(m.Zgrid(1, 1, 3), 6.0);
    EXPECT_EQ(m.Zgrid(1, 1, 4), 8.0);
    EXPECT_EQ(m.Zgrid(1, 1, 5), 10.0);
    EXPECT_NEAR(r.cellVolume(), 6 * 100.0 * 6.0, 1e-9);
  }
}

}  // namespace
}  // namespace nivra
