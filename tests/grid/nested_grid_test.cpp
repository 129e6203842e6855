// Nested grids (F 137 = 1): the small example of a 2-cell column beside a
// 4-cell column written out level by level with its neighbour lists, the
// faces of a shallow top cell balanced by the faces of the cells it lists,
// and the water and closed faces of a nested grid generated from a sloping
// koosurf.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/grid_fixture.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// A model for nested grids: depth thresholds 0.05 and 0.1 m, a linear
// depth law (F 87 = 1), so a point of relative depth x gets
// trunc((MaxK - 2) x) + 2 levels.
struct NestedCase : test::SizedModel {
  explicit NestedCase(int maxI, int maxJ, int maxK)
      : SizedModel({.maxI = maxI, .maxJ = maxJ, .maxK = maxK, .cells = 4000, .surfaces = 12000, .points = 8000},
                   test::Arrays::Structured, [](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.LevelExponent = 1.0;
                     m.ctl.NestedGrids = 1;
                     m.log.create();
                   }) {}
};

// ---- the small example ----

// Grid points i = 1..3, j = 1..2 on a 2 m grid, surface at 10 m. The points
// at i = 1 and 2 are 3 m deep, those at i = 3 are 6 m deep, the largest
// depth. With MaxK = 5: 3 m is half of it, trunc(3 x 0.5) + 2 = 3 levels;
// 6 m gives 5 levels. So column (2, 2) gets 2 cells and column (3, 2) 4.
struct SmallExample : NestedCase {
  SmallExample() : NestedCase(4, 6, 5) {
    EXPECT_EQ(appendBlock(m, 2, 3, 2, 2, 0), 1);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        m.Xgrid(i, j) = 2.0 * i;
        m.Ygrid(i, j) = 2.0 * j;
        m.Zgrid(i, j, 1) = i == 3 ? 4.0 : 7.0;
        m.Zgrid(i, j, 5) = 10.0;
      }
  }
};

double z(const Model& m, int c, int corner) { return m.Pz[m.mesh.corner[corner][c]]; }

TEST(NestedGrid, SmallExampleLevelsAndNeighbourLists) {
  SmallExample ex;
  Model& m = ex.m;
  ASSERT_EQ(Unstructure(m), 1) << ex.log();

  // Level counts of the points, cells of the columns, and per point the
  // smallest and largest cell count of the columns around it.
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(m.NoLevelsIJ(1, j), 3);
    EXPECT_EQ(m.NoLevelsIJ(2, j), 3);
    EXPECT_EQ(m.NoLevelsIJ(3, j), 5);
    EXPECT_EQ(m.ColumnFlag1(1, j), 2);
    EXPECT_EQ(m.ColumnFlag2(1, j), 2);
    EXPECT_EQ(m.ColumnFlag1(2, j), 2);  // the point between the two columns: c1 = 2, c2 = 4
    EXPECT_EQ(m.ColumnFlag2(2, j), 4);
    EXPECT_EQ(m.ColumnFlag1(3, j), 4);
    EXPECT_EQ(m.ColumnFlag2(3, j), 4);
  }
  EXPECT_EQ(m.NoCellsIJ(2, 2), 2);
  EXPECT_EQ(m.NoCellsIJ(3, 2), 4);
  ASSERT_EQ(m.grid.NoCells, 6);

  // Numbering: column (2, 2) holds cells 1 and 2, column (3, 2) cells 3 to
  // 6, at the levels 2 up, lowest first.
  EXPECT_EQ(m.Zgrid(2, 2, 0), 1.0);
  EXPECT_EQ(m.Zgrid(3, 2, 0), 3.0);
  EXPECT_EQ(m.CellIJK(2, 2, 2), 1);
  EXPECT_EQ(m.CellIJK(2, 2, 3), 2);
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(m.CellIJK(3, 2, k), k + 1);

  // Levels (bottom, top) of every cell at its west and east grid points.
  // At the points between the columns (c1 = 2, c2 = 4, bed 7, 3 m deep)
  // the depth is halved, and the upper half cut into three parts of 0.5 m.
  // At i = 1 (c1 = c2 = 2) the depth is halved; at i = 3 (c1 = c2 = 4, bed
  // 4, 6 m deep) quartered.
  struct Levels {
    int cell;
    double westBottom, westTop, eastBottom, eastTop;
  } levels[] = {
      {1, 7.0, 8.5, 7.0, 8.5},    // lower half
      {2, 8.5, 10.0, 8.5, 10.0},  // the 2-cell column's top cell spans the whole upper half
      {3, 7.0, 8.5, 4.0, 5.5},    // the 4-cell column: the lower half beside cell 1,
      {4, 8.5, 9.0, 5.5, 7.0},    // then the three parts of the upper half
      {5, 9.0, 9.5, 7.0, 8.5},
      {6, 9.5, 10.0, 8.5, 10.0},
  };
  for (const Levels& l : levels) {
    SCOPED_TRACE(l.cell);
    // Corners 1 and 4 stand on the west points, 2 and 3 on the east ones;
    // 5 to 8 above them.
    for (int corner : {1, 4}) EXPECT_NEAR(z(m, l.cell, corner), l.westBottom, 1e-9);
    for (int corner : {5, 8}) EXPECT_NEAR(z(m, l.cell, corner), l.westTop, 1e-9);
    for (int corner : {2, 3}) EXPECT_NEAR(z(m, l.cell, corner), l.eastBottom, 1e-9);
    for (int corner : {6, 7}) EXPECT_NEAR(z(m, l.cell, corner), l.eastTop, 1e-9);
  }

  // Neighbours: the lower cells face each other one to one; the upper cells
  // of the deeper column all face the shallow column's top cell, which
  // faces the first of them.
  const MeshView& v = m.mesh;
  using enum MeshView::Direction;
  EXPECT_EQ(v.nbr[East][1], 3);
  EXPECT_EQ(v.nbr[East][2], 4);
  EXPECT_EQ(v.nbr[West][3], 1);
  for (int c : {4, 5, 6}) EXPECT_EQ(v.nbr[West][c], 2);
  EXPECT_EQ(v.surf[West][3], v.surf[East][1]);  // one face where the cells meet one to one

  // The top cell of the 2-cell column lists the 3 cells beside it; their
  // faces name it, and its own face names the middle one.
  EXPECT_EQ(m.CnoEast[2], 3);
  EXPECT_EQ(m.CeastList(2, 0), 4);
  EXPECT_EQ(m.CeastList(2, 1), 5);
  EXPECT_EQ(m.CeastList(2, 2), 6);
  for (int c : {4, 5, 6}) {
    EXPECT_NE(v.surf[West][c], v.surf[East][2]);
    EXPECT_EQ(m.Fcell1[v.surf[West][c]], 2);
    EXPECT_EQ(m.Fcell2[v.surf[West][c]], c);
  }
  EXPECT_EQ(m.Fcell1[v.surf[East][2]], 2);
  EXPECT_EQ(m.Fcell2[v.surf[East][2]], 5);
  EXPECT_EQ(m.Fgroup[v.surf[East][2]], 1);
  // No other side of any cell has a list.
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(m.CnoSouth[c], 0);
    EXPECT_EQ(m.CnoNorth[c], 0);
    EXPECT_EQ(m.CnoWest[c], 0);
    EXPECT_EQ(m.CnoEast[c], c == 2 ? 3 : 0);
  }

  // The geometry: the face of the top cell and the faces of the cells it
  // lists cover the same part of the grid line, so their area vectors add
  // up to the same; every cell is closed; the cells hold the water.
  ASSERT_EQ(metric(m), 0) << ex.log();
  std::array<double, 3> listed{};
  for (int c : {4, 5, 6}) {
    const int s = v.surf[West][c];
    listed[0] += m.Fareax[s], listed[1] += m.Fareay[s], listed[2] += m.Fareaz[s];
  }
  const int own = v.surf[East][2];
  EXPECT_NEAR(listed[0], m.Fareax[own], 1e-12);
  EXPECT_NEAR(listed[1], m.Fareay[own], 1e-12);
  EXPECT_NEAR(listed[2], m.Fareaz[own], 1e-12);
  // 2 m wide, the upper 1.5 m of the line (the layers are counted with a
  // guard of 1e-10 against no cells: 1e-10 of a layer off).
  EXPECT_NEAR(m.Fareax[own], 2.0 * 1.5, 1e-9);
  EXPECT_EQ(test::firstOpenCell(m), 0);
  double volume = 0.0;
  for (int c = 1; c <= 6; ++c) volume += m.Cvol[c];
  EXPECT_NEAR(volume, 4.0 * 3.0 + 4.0 * 4.5, 1e-12);  // 2 m x 2 m columns, mean depths 3 and 4.5 m
}

// With F 137 the value of F 64 chooses no algorithm: one that makes no
// cells of its own builds the same nested grid.
TEST(NestedGrid, F64ChoosesNoAlgorithm) {
  SmallExample ex;
  ex.m.ctl.GridAlgorithm = 20;
  ASSERT_EQ(Unstructure(ex.m), 1) << ex.log();
  EXPECT_EQ(ex.m.grid.NoCells, 6);
  EXPECT_EQ(ex.m.CnoEast[2], 3);
}

// A fixed-level block gets no cells in the nested loop; the blocks after it
// do.
TEST(NestedGrid, FixedLevelBlockGetsNoCells) {
  SmallExample ex;
  Model& m = ex.m;
  Block& fixed = m.grid.blocks[1];
  fixed.kstart = 0;
  fixed.kend = 2;
  fixed.zhigh = 10.0;
  fixed.thickness = 3.0;
  const int b = appendBlock(m, 2, 3, 4, 4, 0);
  ASSERT_EQ(b, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 3; j <= 4; ++j) {
      m.Xgrid(i, j) = 2.0 * i;
      m.Ygrid(i, j) = 2.0 * j;
      m.Zgrid(i, j, 1) = 7.0;
      m.Zgrid(i, j, 5) = 10.0;
    }
  ASSERT_EQ(Unstructure(m), 1) << ex.log();
  EXPECT_EQ(m.grid.blocks[1].cellend, m.grid.blocks[1].cellstart - 1);
  EXPECT_EQ(m.NoCellsIJ(2, 2), 0);
  EXPECT_EQ(m.grid.blocks[2].cellstart, 1);
  EXPECT_GT(m.grid.blocks[2].cellend, 0);
}

// ---- a nested grid from a sloping koosurf ----

TEST(NestedGrid, FromSlopingKoosurfHoldsTheWaterInClosedCells) {
  constexpr int ni = 9, nj = 7;
  constexpr double dx = 3.0, dy = 2.0;
  NestedCase c(ni + 2, nj + 3, 9);
  Model& m = c.m;
  m.ctl.LevelExponent = 0.6;
  // A bed sloping across and along the reach under a flat surface: from
  // 0.2 m to 6.6 m of water, so the columns get from 1 to 8 cells.
  auto bed = [&](int i, int j) { return 9.8 - 0.35 * (i - 1) - 0.2 * (j - 1) - 0.05 * (i - 1) * (j - 1); };
  std::string koosurf;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      char line[160];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, dx * i, dy * j, bed(i, j), 10.0);
      koosurf += line;
    }
  c.dir.write("koosurf", koosurf);
  ASSERT_EQ(readKoosurf(m), 1) << c.log();  // block 1
  ASSERT_EQ(Unstructure(m), 1) << c.log();
  ASSERT_EQ(metric(m), 0) << c.log();

  // Neighbouring columns differ in their cell counts, and lists were made.
  int lists = 0;
  for (int cell = 1; cell <= m.grid.NoCells; ++cell)
    lists += (m.CnoEast[cell] > 0) + (m.CnoWest[cell] > 0) + (m.CnoNorth[cell] > 0) + (m.CnoSouth[cell] > 0);
  EXPECT_GT(lists, 10);

  // The cells hold the water of the bed and surface levels: per column its
  // plan area times the mean depth of its corners.
  double water = 0.0, cells = 0.0;
  for (int i = 2; i <= ni; ++i)
    for (int j = 2; j <= nj; ++j)
      water += dx * dy * 0.25 * (4 * 10.0 - bed(i - 1, j - 1) - bed(i, j - 1) - bed(i, j) - bed(i - 1, j));
  for (int cell = 1; cell <= m.grid.NoCells; ++cell) cells += m.Cvol[cell];
  EXPECT_NEAR(cells, water, 1e-10 * water);

  // Every cell is closed, and the face of every listing top cell is covered
  // exactly by the faces of the cells it lists.
  EXPECT_EQ(test::firstOpenCell(m), 0);
  const MeshView& v = m.mesh;
  using enum MeshView::Direction;
  struct Side {
    const Array<int>& count;
    const Array2<int>& list;
    int side;
  } sides[] = {{m.CnoEast, m.CeastList, East},
               {m.CnoWest, m.CwestList, West},
               {m.CnoNorth, m.CnorthList, North},
               {m.CnoSouth, m.CsouthList, South}};
  for (int cell = 1; cell <= m.grid.NoCells; ++cell)
    for (const Side& s : sides) {
      const int n = s.count[cell];
      if (n == 0) continue;
      const int own = v.surf[s.side][cell];
      std::array<double, 3> sum{};
      for (int k = 0; k < n; ++k) {
        const int listed = s.list(cell, 0) + k;
        const int f = v.surf[MeshView::opposite(s.side)][listed];
        sum[0] += m.Fareax[f], sum[1] += m.Fareay[f], sum[2] += m.Fareaz[f];
        ASSERT_EQ(m.Fcell1[f] == cell || m.Fcell2[f] == cell, true) << "cell " << cell << " listed " << listed;
      }
      ASSERT_NEAR(sum[0], m.Fareax[own], 1e-10) << "cell " << cell;
      ASSERT_NEAR(sum[1], m.Fareay[own], 1e-10) << "cell " << cell;
      ASSERT_NEAR(sum[2], m.Fareaz[own], 1e-10) << "cell " << cell;
    }
}

}  // namespace
}  // namespace nivra
