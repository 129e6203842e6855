// Z-level grids from G 3 (F 64 0 and 1): the levels of one grid point, the
// cells of the columns around it and the water they hold, for a bed
// between two levels, below every level, above the water surface (a point
// of a single level) and in an outblocked column; and a snapped grid that
// regenerates into itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "support/generated_channel.h"
#include "support/grid_fixture.h"

namespace nivra {
namespace {

constexpr int MaxK = 5;

// Four square columns of the given size around grid point P = (2, 2),
// under the G 3 levels 0, 1, 2, 3, 4 (the last the water surface). P has
// its own bed, the other eight grid points another.
struct ZReach : test::Channel {
  ZReach(int algorithm, double bedAtP, double otherBeds, double size = 1.0)
      : Channel(3, 3, MaxK, size, size,
                test::atGridPoint([=](int i, int j) { return i == 2 && j == 2 ? bedAtP : otherBeds; }, size, size),
                /*surface*/ 4.0) {
    m.ctl.GridAlgorithm = algorithm;
    for (int k = 1; k <= MaxK; ++k) m.ctl.zdistrib[k] = k - 1.0;
  }
};

TEST(ZLevelGrid, LevelsOfAPointAndTheCellsAroundIt) {
  struct Case {
    const char* name;
    int algorithm;
    double bedAtP, otherBeds;
    bool outblocked;      // column (2, 2) outblocked
    int levelsAtP;        // NoLevelsIJ of P
    double bedAfter;      // Zgrid(P, 1) after generation
    double lowestAtP;     // where the lowest cell of column (2, 2) reaches down to at P
    int cellsPerColumn;   // cells of column (3, 3), P its south-west corner
    double volume;        // of all cells, per m2 of a column
    double size = 1.0;    // of the columns in plan (m)
  } cases[] = {
      // A G 3 level below the bed: snapped onto it, or cut by the bed.
      {"snapped, bed between two levels", 0, 1.5, 1.5, false, 4, 1.0, 1.0, 3, 4 * 3.0},
      {"cut, bed between two levels", 1, 1.5, 1.5, false, 4, 1.5, 1.5, 3, 4 * 2.5},
      // No level at or below the bed: snapped up onto the lowest level; cut
      // grids keep the bed but no cell reaches below level 2.
      {"snapped, bed below every level", 0, -0.5, -0.5, false, 5, 0.0, 0.0, 4, 4 * 4.0},
      {"cut, bed below every level", 1, -0.5, -0.5, false, 4, -0.5, 1.0, 3, 4 * 3.0},
      // P above the water: a point of a single level. Snapped, its levels
      // are lowered with the layers of its columns and its bed stays on the
      // surface level; cut, every level of P lies on its bed, so the cells
      // have no height there.
      {"snapped, a single-level point", 0, 4.5, 1.5, false, 1, 4.0, 1.0, 3, 4 * 3.0},
      {"cut, a single-level point", 1, 4.5, 1.5, false, 1, 4.5, 4.5, 3, 4 * (3 * 2.5 / 4), 4.0},
      // Columns of 1 m beside it are steep: 2.5 m of depth change across
      // them take 2 of their 3 cells, and the water below the top layer.
      {"cut, a single-level point beside steep columns", 1, 4.5, 1.5, false, 1, 4.5, 4.5, 1, 4 * (3 * 1.0 / 4)},
      {"snapped, every point above the water", 0, 4.5, 4.5, false, 1, 4.0, 0.0, 0, 0.0},
      {"cut, every point above the water", 1, 4.5, 4.5, false, 1, 4.5, 0.0, 0, 0.0},
      // An outblocked column has no cells on a snapped grid only.
      {"snapped, outblocked column", 0, 1.5, 1.5, true, 4, 1.0, 0.0, 3, 3 * 3.0},
      {"cut, outblocked column", 1, 1.5, 1.5, true, 4, 1.5, 1.5, 3, 4 * 2.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ZReach r(k.algorithm, k.bedAtP, k.otherBeds, k.size);
    Model& m = r.m;
    if (k.outblocked) m.OutblockedIJ(2, 2) = 1;
    r.generate();
    EXPECT_EQ(m.NoLevelsIJ(2, 2), k.levelsAtP);
    EXPECT_EQ(m.Zgrid(2, 2, 1), k.bedAfter);
    EXPECT_EQ(m.NoCellsIJ(3, 3), k.cellsPerColumn);
    EXPECT_NEAR(r.cellVolume(), k.volume * k.size * k.size, 1e-12);
    const int lowest = bottomCell(m, 2, 2);
    EXPECT_EQ(lowest == 0, (k.outblocked && k.algorithm == 0) || k.cellsPerColumn == 0);
    if (lowest != 0) {
      EXPECT_EQ(m.Pz[m.Cpoint3[lowest]], k.lowestAtP);
    }
    if (k.cellsPerColumn == 0) {
      EXPECT_EQ(m.grid.NoCells, 0);
      EXPECT_EQ(m.Zgrid(3, 3, 0), 0.0);
      continue;
    }
    test::expectConsistent(m);
    EXPECT_EQ(test::firstOpenCell(m), 0);
    // The top of every column is the G 3 surface level.
    const int top = m.CellIJK(3, 3, MaxK);
    EXPECT_EQ(m.Pz[m.Cpoint7[top]], 4.0);
  }
}

// The levels of the cut grid between the bed and the surface are G 3
// levels; each cell of the column (3, 3) reaches from one to the next.
TEST(ZLevelGrid, CutCellsLieBetweenTheirLevels) {
  ZReach r(1, 1.5, 1.5);
  Model& m = r.m;
  r.generate();
  const double expected[MaxK + 1] = {0, 1.5, 1.5, 2.0, 3.0, 4.0};
  for (int k = 1; k <= MaxK; ++k) EXPECT_EQ(m.Zgrid(2, 2, k), expected[k]) << "level " << k;
  for (int k = MaxK - 2; k <= MaxK; ++k) {
    const int c = m.CellIJK(3, 3, k);
    ASSERT_GT(c, 0);
    EXPECT_EQ(m.Pz[m.Cpoint1[c]], expected[k - 1]);
    EXPECT_EQ(m.Pz[m.Cpoint5[c]], expected[k]);
  }
}

// A snapped grid whose deepest column reaches the lowest G 3 level: the
// full layers of that column lower the level 1 of the shallower points it
// shares for the cells only. The beds stay where they were snapped to, so
// the next generation builds the same grid, however often it runs.
TEST(ZLevelGrid, SnappedGridRegeneratesIntoItself) {
  // Beds on the levels 3, 2, 1, 0 from west to east, and one below them all.
  test::Channel r(5, 3, MaxK, 1.0, 1.0, [](double x, double) { return 4.0 - x; }, 4.0);
  Model& m = r.m;
  m.ctl.GridAlgorithm = 0;
  for (int k = 1; k <= MaxK; ++k) m.ctl.zdistrib[k] = k - 1.0;
  r.generate();
  double beds[6][4];
  int cells[6][4];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) {
      beds[i][j] = m.Zgrid(i, j, 1);
      cells[i][j] = m.NoCellsIJ(i, j);
      // snapped onto the G 3 level at or below the bed (0 for the ones below every level)
      EXPECT_EQ(beds[i][j], std::max(std::floor(4.0 - i), 0.0)) << i << ", " << j;
    }
  const int total = m.grid.NoCells;
  const double volume = r.cellVolume();
  for (int again = 0; again < 3; ++again) {
    r.generate();
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(m.Zgrid(i, j, 1), beds[i][j]) << i << ", " << j;
        EXPECT_EQ(m.NoCellsIJ(i, j), cells[i][j]) << i << ", " << j;
      }
    EXPECT_EQ(m.grid.NoCells, total);
    EXPECT_DOUBLE_EQ(r.cellVolume(), volume);
  }
}

}  // namespace
}  // namespace nivra
