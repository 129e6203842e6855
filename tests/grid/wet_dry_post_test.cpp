// The wet and dry post steps: shoreline corners moved to the line of depth
// d0 on a straight shoreline, the middle-of-column move of F 102 = 4, the
// corner smoothing of the wet area, the lift of a corner to the water level
// and the snapping of inflow edge points. Expected positions come from the
// plan grid and the depths set here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/grid_fixture.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using test::expectConsistent;
using test::setDirectionCodes;

// A model with one block of ni x nj grid points (cells 2..ni by 2..nj) on a
// plan grid x = dx (i - 1), y = dy (j - 1) + y0, the water surface at 10 m
// and the depth of each grid point from `depth`.
struct ShoreGrid : test::SizedModel {
  double dx = 10.0, dy = 5.0, y0 = 0.0;

  ShoreGrid(int maxI, int maxJ, int maxK)
      : SizedModel({.maxI = maxI, .maxJ = maxJ, .maxK = maxK, .cells = 2000, .surfaces = 4000, .points = 2000},
                   test::Arrays::Structured, [](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.LevelExponent = 1.0;
                     m.ctl.MaxDepthGiven = 0.2;
                   }) {}

  double x(int i) const { return dx * (i - 1); }
  double y(int j) const { return dy * (j - 1) + y0; }

  void addBlock(int ni, int nj, const std::function<double(int, int)>& depth) {
    ASSERT_EQ(appendBlock(m, 2, ni, 2, nj, 0), 1);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        m.Xgrid(i, j) = x(i);
        m.Ygrid(i, j) = y(j);
        m.Zgrid(i, j, m.ctl.MaxK) = 10.0;
        m.Zgrid(i, j, 1) = 10.0 - depth(i, j);
      }
  }

  // The grid point (i, j) a point of the grid was built at, from its corner
  // slot in a cell of column (ci, cj).
  static void gridPointOf(int ci, int cj, int corner, int& i, int& j) {
    const int K = (corner - 1) % 4 + 1;
    i = ci + ColumnCornerDi[K];
    j = cj + ColumnCornerDj[K];
  }
};

// Every corner of every cell of the block's columns, with the plan position
// expected for its grid point.
void expectCornersAt(const ShoreGrid& g, const std::function<void(int, int, double&, double&)>& expected) {
  const Model& m = g.m;
  const Block& b = m.grid.blocks[1];
  for (int cj = b.jstart; cj <= b.jend; ++cj)
    for (int ci = b.istart; ci <= b.iend; ++ci) {
      if (m.NoCellsIJ(ci, cj) < 1) continue;
      int c = static_cast<int>(m.Zgrid(ci, cj, 0));
      for (int k = 0; k < m.NoCellsIJ(ci, cj); ++k, c = m.Ccellt[c])
        for (int q = 1; q <= 8; ++q) {
          int i, j;
          ShoreGrid::gridPointOf(ci, cj, q, i, j);
          double x, y;
          expected(i, j, x, y);
          const int p = m.mesh.corner[q][c];
          SCOPED_TRACE(::testing::Message() << "column " << ci << "," << cj << " cell " << c << " corner " << q);
          EXPECT_NEAR(m.Px[p], x, 1e-9);
          EXPECT_NEAR(m.Py[p], y, 1e-9);
        }
    }
}

// ---- straight shoreline ----

// Grid points in rows j = 1..3 are wet, rows 4 and 5 dry: the cell columns
// of row 4 lie on the shoreline (corners 1, 2 wet, 3, 4 dry), those of row 5
// have no cells. Every dry corner of row 4 moves along its grid edge toward
// the wet point south of it, to where the depth interpolates to d0, by at
// most F 89 of the edge; nothing else moves and no level changes.
TEST(WetDryPost, StraightShorelineMovesDryCornersToTheDepthLine) {
  struct Case {
    const char* name;
    int f102;           // ShorelineSmoothing
    double f89;         // ShorelineShiftLimit
    double minDepth;    // MinDepth
    double minDepth2;   // MinDepth2
    double wet;         // depth of the wet rows
    double d0;          // threshold depth of this F 102
  } cases[] = {
      {"F 102 = 1: MinDepth", 1, 0.5, 0.05, 0.1, 0.2, 0.05},
      {"F 89 limits the shift", 1, 0.1, 0.05, 0.1, 0.2, 0.05},
      {"F 102 = 3: MinDepth2", 3, 1.0, 0.05, 0.08, 0.2, 0.08},
      {"F 102 = 5: half MinDepth", 5, 0.5, 0.05, 0.1, 0.2, 0.025},
      // 10 - 9.75 is exactly 0.25, so the wet depth equals d0 to the bit.
      {"a wet depth equal to d0 moves nothing", 1, 0.5, 0.25, 0.1, 0.25, 0.25},
      {"F 102 = 0 runs no post step", 0, 0.5, 0.05, 0.1, 0.2, 0.05},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The same grid without post steps gives the levels to compare with.
    std::vector<double> plainZ;
    for (int pass = 0; pass < 2; ++pass) {
      ShoreGrid g(7, 8, 5);
      Model& m = g.m;
      m.ctl.MinDepth = k.minDepth;
      m.ctl.MinDepth2 = k.minDepth2;
      m.ctl.ShorelineShiftLimit = k.f89;
      m.ctl.ShorelineSmoothing = pass == 0 ? 0 : k.f102;
      g.addBlock(5, 5, [&](int, int j) { return j <= 3 ? k.wet : 0.0; });
      ASSERT_EQ(Unstructure(m), 1) << g.log();
      for (int i = 2; i <= 5; ++i) {
        ASSERT_GE(m.NoCellsIJ(i, 4), 1);
        ASSERT_EQ(m.NoCellsIJ(i, 5), 0);
      }
      if (pass == 0) {
        for (int p = 1; p <= m.grid.NoPoints; ++p) plainZ.push_back(m.Pz[p]);
        continue;
      }
      // d0 lies between the dry (0) and the wet depth only when strictly inside.
      const double dry = 0.0;
      double f = 0.0;
      if (k.f102 > 0 && dry < k.d0 && k.d0 < k.wet) f = std::min(k.f89, (k.d0 - dry) / (k.wet - dry));
      expectCornersAt(g, [&](int i, int j, double& x, double& y) {
        x = g.x(i);
        y = j == 4 ? (1.0 - f) * g.y(4) + f * g.y(3) : g.y(j);
      });
      ASSERT_EQ(static_cast<size_t>(m.grid.NoPoints), plainZ.size());
      for (int p = 1; p <= m.grid.NoPoints; ++p) EXPECT_EQ(m.Pz[p], plainZ[p - 1]) << "point " << p;
      for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Ctrekant[c], 0);
      expectConsistent(m);
    }
  }
}

TEST(WetDryPost, F102Of2LiftsTheSurfaceBeforeFitting) {
  // The surface is lifted to MinDepth above the bed at the grid points
  // i = istart-1..iend-1 of rows jstart..jend; d0 is half of MinDepth, so
  // the lifted dry points count as wet. Only (5, 4), outside the lifted
  // range, stays dry; its column (5, 4) moves that corner toward the wet
  // point on the shorter of its two edges: (5, 3), 5 m against 10 m, or on
  // a square grid (4, 4), the corner a north-east corner takes on a tie.
  struct Case {
    const char* name;
    double dx;
    int ti, tj;       // grid point moved toward
    double dToward;   // its depth
  } cases[] = {
      {"shorter edge", 10.0, 5, 3, 0.2},
      {"equal edges", 5.0, 4, 4, 0.05},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ShoreGrid g(7, 8, 5);
    Model& m = g.m;
    g.dx = k.dx;
    m.ctl.ShorelineSmoothing = 2;
    g.addBlock(5, 5, [](int, int j) { return j <= 3 ? 0.2 : 0.0; });
    ASSERT_EQ(Unstructure(m), 1) << g.log();
    for (int j = 2; j <= 5; ++j)
      for (int i = 1; i <= 4; ++i) EXPECT_NEAR(m.Zgrid(i, j, 5) - m.Zgrid(i, j, 1), j <= 3 ? 0.2 : 0.05, 1e-12);
    EXPECT_EQ(m.Zgrid(5, 4, 5) - m.Zgrid(5, 4, 1), 0.0);
    const double f = std::min(0.5, (0.025 - 0.0) / (k.dToward - 0.0));
    expectCornersAt(g, [&](int i, int j, double& x, double& y) {
      const bool moved = i == 5 && j == 4;
      x = moved ? (1.0 - f) * g.x(5) + f * g.x(k.ti) : g.x(i);
      y = moved ? (1.0 - f) * g.y(4) + f * g.y(k.tj) : g.y(j);
    });
    expectConsistent(m);
  }
}

// ---- a shallow grid line between wet ones (F 159 value 5 = 6 and 7) ----

TEST(WetDryPost, ShallowGridLineFoldsOrRaisesTheColumnsBesideIt) {
  // Grid points i = 1 and 3 are 0.2 m deep, i = 2 only 0.02 m (below
  // MinDepth = d0): the columns i = 2 and 3 on both sides of that line have
  // cells in rows j = 2..4.
  // Value 6: at the ends of the line the shallow side is open at the block
  // edge and closed inside, so the end point folds onto its neighbour on
  // the line: (2, 4) onto (2, 3) and (2, 1) onto (2, 2).
  // Value 7: every wet corner beside the shallow line, open to the outside,
  // has its levels raised to at least the bed of the shallow corner (9.98).
  for (int mode : {6, 7}) {
    SCOPED_TRACE(mode);
    std::vector<double> plainZ;
    for (int pass = 0; pass < 2; ++pass) {
      ShoreGrid g(5, 6, 5);
      Model& m = g.m;
      m.ctl.ShorelineSmoothing = 1;
      m.ctl.SpecialTreatment = 30;  // no triangle cut after the fit
      m.ctl.F159Mode = 0;
      m.ctl.GridCheckMode = pass == 0 ? 0 : mode;
      m.grid.MergeCoincidentPoints = false;  // points are compared by number between the two grids
      g.addBlock(3, 4, [](int i, int) { return i == 2 ? 0.02 : 0.2; });
      ASSERT_EQ(Unstructure(m), 1) << g.log();
      if (pass == 0) {
        for (int p = 1; p <= m.grid.NoPoints; ++p) plainZ.push_back(m.Pz[p]);
        continue;
      }
      expectCornersAt(g, [&](int i, int j, double& x, double& y) {
        x = g.x(i);
        y = g.y(j);
        if (mode == 6 && i == 2 && j == 4) y = g.y(3);
        if (mode == 6 && i == 2 && j == 1) y = g.y(2);
      });
      // Levels: compare point by point with the plain grid; a point's grid
      // column is told by its plan position (x = 10 (i - 1)).
      const double shallowBed = 10.0 - 0.02;
      ASSERT_EQ(static_cast<size_t>(m.grid.NoPoints), plainZ.size());
      for (int p = 1; p <= m.grid.NoPoints; ++p) {
        const bool wetLine = std::abs(m.Px[p] - g.x(2)) > 1.0;
        const double z = mode == 7 && wetLine ? std::max(plainZ[p - 1], shallowBed) : plainZ[p - 1];
        EXPECT_NEAR(m.Pz[p], z, 1e-12) << "point " << p;
      }
      expectConsistent(m);
    }
  }
}

// ---- F 102 = 4 ----

TEST(WetDryPost, F102Of4PutsAStrandedCornerInTheMiddleOfItsColumn) {
  // Only the grid points (2, 3) and (3, 3) on the top row are wet: the
  // columns (2, 3) and (3, 3) have cells. Corner 1 of (2, 3), grid point
  // (1, 2), is dry with dry neighbours on both edges: it goes to the middle
  // of the column's grid points 2 (2, 2) and 4 (1, 3). Corner 3 of (3, 3)
  // is wet and open, but (3, 3) is the block's own north-east column: it stays.
  ShoreGrid g(5, 6, 5);
  Model& m = g.m;
  m.ctl.ShorelineSmoothing = 4;
  m.ctl.SpecialTreatment = 30;  // shoreline fitting only, no triangle cut after it
  m.ctl.F159Mode = 0;
  g.addBlock(3, 3, [](int i, int j) { return j == 3 && i >= 2 ? 0.2 : 0.0; });
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  ASSERT_GE(m.NoCellsIJ(2, 3), 1);
  ASSERT_GE(m.NoCellsIJ(3, 3), 1);
  ASSERT_EQ(m.NoCellsIJ(2, 2), 0);
  ASSERT_EQ(m.NoCellsIJ(3, 2), 0);

  const int west = static_cast<int>(m.Zgrid(2, 3, 0)), east = static_cast<int>(m.Zgrid(3, 3, 0));
  const int stranded = m.Cpoint1[west];
  EXPECT_NEAR(m.Px[stranded], 0.5 * (g.x(2) + g.x(1)), 1e-9);
  EXPECT_NEAR(m.Py[stranded], 0.5 * (g.y(2) + g.y(3)), 1e-9);
  int top = east;
  while (m.Ccellt[top] != 0) top = m.Ccellt[top];
  for (int p : {m.Cpoint3[east], m.Cpoint7[top]}) {
    EXPECT_NEAR(m.Px[p], g.x(3), 1e-12);
    EXPECT_NEAR(m.Py[p], g.y(3), 1e-12);
  }
  expectConsistent(m);
}

// ---- corner smoothing ----

TEST(WetDryPost, BlockCornersAreBlendedInsideTheWetArea) {
  // Wet grid points (3..4, 3..4) in a block of 6 x 6 points: the cell
  // columns 3..5 x 3..5 have cells. At each corner of that wet square one
  // open corner is pulled in: (3, 3) corner 1, (5, 3) corner 2, (5, 5)
  // corner 3, (3, 5) corner 4, each to its weighted blend of the column's
  // grid points; every other point keeps its grid position.
  ShoreGrid g(8, 9, 5);
  Model& m = g.m;
  m.ctl.F159Mode = 0;
  g.addBlock(6, 6, [](int i, int j) { return i >= 3 && i <= 4 && j >= 3 && j <= 4 ? 0.2 : 0.0; });
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  smoothBlockCorners(m);

  struct Moved {
    int ci, cj, K;
    double w[5];  // weights of grid points 1..4 of the column
  } moved[] = {
      {3, 3, 1, {0, 0.35, 0.25, 0.15, 0.25}},
      {5, 3, 2, {0, 0.25, 0.35, 0.15, 0.25}},
      {5, 5, 3, {0, 0.15, 0.25, 0.35, 0.25}},
      {3, 5, 4, {0, 0.25, 0.15, 0.25, 0.35}},
  };
  expectCornersAt(g, [&](int i, int j, double& x, double& y) {
    x = g.x(i);
    y = g.y(j);
    for (const Moved& mv : moved) {
      if (i != mv.ci + ColumnCornerDi[mv.K] || j != mv.cj + ColumnCornerDj[mv.K]) continue;
      x = y = 0.0;
      for (int q = 1; q <= 4; ++q) {
        x += mv.w[q] * g.x(mv.ci + ColumnCornerDi[q]);
        y += mv.w[q] * g.y(mv.cj + ColumnCornerDj[q]);
      }
    }
  });
  expectConsistent(m);
}

TEST(WetDryPost, OutermostColumnsOfABlockAreNeverSmoothed) {
  // The whole block is wet: only its outermost columns have open corners.
  ShoreGrid g(6, 7, 5);
  Model& m = g.m;
  g.addBlock(4, 4, [](int, int) { return 0.2; });
  ASSERT_EQ(Unstructure(m), 1);
  smoothBlockCorners(m);
  expectCornersAt(g, [&](int i, int j, double& x, double& y) {
    x = g.x(i);
    y = g.y(j);
  });
}

TEST(WetDryPost, PulledCornerReachesTheWaterLevel) {
  // A column of three cells over a 0.2 m deep corner: the bottom cell spans
  // d0 below the surface to the surface there, the cells above have no height.
  ShoreGrid g(5, 6, 5);
  Model& m = g.m;
  g.addBlock(3, 3, [](int, int) { return 0.2; });
  ASSERT_EQ(Unstructure(m), 1);
  ShorelineColumn col;
  ASSERT_TRUE(shorelineColumn(m, 2, 2, col));
  ASSERT_EQ(col.cells, 3);
  const double d0 = 0.05;
  pullCornerToSurface(m, col, 3, d0);
  const int b = col.bottom;
  EXPECT_NEAR(m.Pz[m.Cpoint3[b]], 10.0 - d0, 1e-12);
  EXPECT_NEAR(m.Pz[m.Cpoint7[b]], 10.0, 1e-12);
  for (int c = m.Ccellt[b]; c != 0; c = m.Ccellt[c]) {
    EXPECT_NEAR(m.Pz[m.Cpoint3[c]], 10.0, 1e-12);
    EXPECT_NEAR(m.Pz[m.Cpoint7[c]], 10.0, 1e-12);
  }
  // The other corners keep their levels (the bed at 9.8).
  EXPECT_NEAR(m.Pz[m.Cpoint1[b]], 9.8, 1e-12);
}

// ---- inflow edge points ----

TEST(WetDryPost, InflowPointsSnapTheWestEdgeBackOntoTheGrid) {
  // The west edge of the first column of row 2 runs from (0, -2.5) to
  // (0, 2.5); its middle is the origin. Every point is first shifted; a
  // polyline point closer than 0.001 (sum of |dx| and |dy|) to that middle
  // puts the edge's two points back, in the column and in the one north of it.
  struct Case {
    const char* name;
    double x, y;
    int inflow;
    bool snaps;
  } cases[] = {
      {"0.0009 in x", 0.0009, 0.0, 1, true},
      {"0.0005 + 0.0004", 0.0005, -0.0004, 1, true},
      {"exactly 0.001", 0.001, 0.0, 1, false},
      {"not an inflow group", 0.0, 0.0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ShoreGrid g(6, 7, 5);
    Model& m = g.m;
    g.y0 = -2.5;
    g.addBlock(4, 4, [](int, int) { return 0.2; });
    ASSERT_EQ(Unstructure(m), 1);
    for (int p = 1; p <= m.grid.NoPoints; ++p) {
      m.Px[p] += 0.3;
      m.Py[p] -= 0.2;
    }
    DischargeGroup& group = m.flow.groups[1];
    group.inflow = k.inflow;
    group.xyno = 1;
    group.xPoint = {0.0, k.x};
    group.yPoint = {0.0, k.y};
    snapInflowEdgePoints(m);
    expectCornersAt(g, [&](int i, int j, double& x, double& y) {
      const bool edge = i == 1 && (j == 1 || j == 2);
      x = g.x(i) + (k.snaps && edge ? 0.0 : 0.3);
      y = g.y(j) - (k.snaps && edge ? 0.0 : 0.2);
    });
  }
}

TEST(WetDryPost, InflowPolylineLongerThanItsListIsReadNoFurther) {
  // xyno claims more points than the lists hold: only the listed ones count.
  ShoreGrid g(6, 7, 5);
  Model& m = g.m;
  g.addBlock(4, 4, [](int, int) { return 0.2; });
  ASSERT_EQ(Unstructure(m), 1);
  DischargeGroup& group = m.flow.groups[2];
  group.inflow = 1;
  group.xyno = 50;
  group.xPoint = {0.0, 100.0};
  group.yPoint = {0.0};
  snapInflowEdgePoints(m);
  expectCornersAt(g, [&](int i, int j, double& x, double& y) {
    x = g.x(i);
    y = g.y(j);
  });
}

}  // namespace
}  // namespace nivra
