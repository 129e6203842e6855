// The sediment block of slide and groundwater runs: placed beyond block 1
// in j with block 1's plan grid, one layer cell per column on the first
// build (from the non-erodible level, at least 1 mm below the bed, up to the
// bed), and on a later build a layer cell and a slide body that together
// fill the column from its bottom to block 1's bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "grid/grid.h"
#include "wiring/wiring.h"
#include "model/model.h"
#include "support/fatal_exit.h"
#include "support/grid_fixture.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using test::expectConsistent;
using test::firstOpenCell;

// Block 1: cell columns i = 2..4, j = 2..11 (grid points 1..4 by 1..11) on
// a 4 m by 3 m plan grid, the bed falling 0.1 m per grid line in i, water
// 2 m deep. Odd grid points have their non-erodible level 0.5 m below the
// bed, even ones 1 m above it. The extra block then lies at j = 14..23
// (shift 12).
struct SedimentBlockCase : test::SizedModel {
  static constexpr int D = 12;
  int rangeCalls = 0;

  SedimentBlockCase(int slideMode, int groundwaterMode, int cells = 2000)
      : SizedModel({.maxI = 6, .maxJ = 26, .maxK = 7, .cells = cells, .surfaces = 8000, .points = 4000},
                   test::Arrays::Structured, [=](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.LevelExponent = 1.0;
                     m.ctl.SlideMode = slideMode;
                     m.ctl.GroundwaterMode = groundwaterMode;
                     m.log.create();
                   }) {
    EXPECT_GT(appendBlock(m, 2, 4, 2, 11, 0), 0);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 11; ++j) {
        m.Xgrid(i, j) = 4.0 * i;
        m.Ygrid(i, j) = 3.0 * j;
        m.Zgrid(i, j, 1) = bed(i);
        m.Zgrid(i, j, m.ctl.MaxK) = bed(i) + 2.0;
        m.BedIJ(3, i, j) = hard(i, j);
      }
    m.services.ComputeRange = [this](Model&) {
      ++rangeCalls;
      return 0;
    };
  }
  // A flat bed at 10 m under water at 12 m over non-erodible ground at 7 m,
  // then a first generation with its geometry and column tables.
  void firstGridOnFlatBed() {
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 11; ++j) {
        m.Zgrid(i, j, 1) = 10.0;
        m.Zgrid(i, j, m.ctl.MaxK) = 12.0;
        m.BedIJ(3, i, j) = 7.0;
      }
    ASSERT_EQ(Unstructure(m), 1) << log();
    ASSERT_EQ(metric(m), 0) << log();
    (void)rebuildColumnTables(m);  // the boundary interpolation it asks for is not part of the grid
  }
  static double bed(int i) { return 10.0 - 0.1 * i; }
  static double hard(int i, int j) { return (i + j) % 2 ? bed(i) - 0.5 : bed(i) + 1.0; }

  // Sum of the cell volumes of block b.
  double blockVolume(int b) const {
    double v = 0.0;
    for (int c = m.grid.blocks[b].cellstart; c <= m.grid.blocks[b].cellend; ++c) v += m.Cvol[c];
    return v;
  }
  // Plan area of a column of the grid (a rectangle of 4 m by 3 m) times the
  // mean of what `height` gives its four corner points.
  template <class F>
  double columnsVolume(F height) const {
    double v = 0.0;
    const Block& x = m.grid.blocks[2];
    for (int j = x.jstart; j <= x.jend; ++j)
      for (int i = x.istart; i <= x.iend; ++i)
        v += 12.0 * 0.25 * (height(i - 1, j - 1) + height(i, j - 1) + height(i, j) + height(i - 1, j));
    return v;
  }
  // The cells of the sediment block fill each column from its bottom to
  // its top (nothing where the bottom lies above the top), every cell is
  // closed and both consistency checks are clean.
  void expectFilledAndClosed() {
    const int MaxK = m.ctl.MaxK;
    const double sediment =
        columnsVolume([&](int i, int j) { return std::max(m.Zgrid(i, j, MaxK) - m.Zgrid(i, j, 1), 0.0); });
    EXPECT_NEAR(blockVolume(2), sediment, 1e-9 * sediment);
    EXPECT_EQ(firstOpenCell(m), 0);
    expectConsistent(m);
  }
};

// Both a slide run and a groundwater-only run get the block on the first
// build; the groundwater run allocates the slide-level planes it writes.
class FirstBuild : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FirstBuild, OneLayerCellPerColumnFromTheNonErodibleLevelToTheBed) {
  SedimentBlockCase t(GetParam().first, GetParam().second);
  Model& m = t.m;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  const int MaxK = m.ctl.MaxK;
  const GridState& g = m.grid;

  ASSERT_EQ(g.NoBlocks, 2);
  const Block& x = g.blocks[2];
  EXPECT_EQ(x.extra, 1);
  EXPECT_EQ(x.istart, 2);
  EXPECT_EQ(x.iend, 4);
  EXPECT_EQ(x.jstart, 14);
  EXPECT_EQ(x.jend, 23);
  EXPECT_EQ(x.cellstart, g.blocks[1].cellend + 1);
  EXPECT_EQ(x.cellend - x.cellstart + 1, 3 * 10);  // one cell per column
  EXPECT_EQ(x.cellend, g.NoCells);
  EXPECT_EQ(m.grid.ExtraBlockBuilt, 1);
  EXPECT_EQ(t.rangeCalls, 1);

  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 11; ++j) {
      const double expected = std::min(SedimentBlockCase::hard(i, j), SedimentBlockCase::bed(i) - 0.001);
      EXPECT_DOUBLE_EQ(m.Zgrid(i, j + t.D, 1), expected) << i << " " << j;
      EXPECT_DOUBLE_EQ(m.Zgrid(i, j + t.D, MaxK), SedimentBlockCase::bed(i));
      EXPECT_DOUBLE_EQ(m.BedIJ(5, i, j), SedimentBlockCase::bed(i));  // the slide level kept at block 1
      EXPECT_EQ(m.Xgrid(i, j + t.D), m.Xgrid(i, j));
      EXPECT_EQ(m.Ygrid(i, j + t.D), m.Ygrid(i, j));
    }
  for (int j = x.jstart; j <= x.jend; ++j)
    for (int i = x.istart; i <= x.iend; ++i) {
      EXPECT_EQ(m.NoCellsIJ(i, j), 0);
      const int layer = m.CellIJK(i, j, 2);
      EXPECT_GE(layer, x.cellstart);
      EXPECT_EQ(m.Ccellb[layer], 0);
      EXPECT_EQ(m.Ccellt[layer], 0);
    }

  // The layer cells fill the sediment from the bottom to the bed, closed.
  t.expectFilledAndClosed();
}

INSTANTIATE_TEST_SUITE_P(SlideAndGroundwater, FirstBuild,
                         ::testing::Values(std::pair{2, 0}, std::pair{3, 0}, std::pair{0, 1}));

// A second generation with a slide level 1.5 m below a flat bed under the
// whole block: the interior grid points take it, the edge points keep the
// bed. The layer cells and the slide body together fill each column, the
// body of an interior column holds at least three cells, and nothing joins
// a layer cell to the body above it but the upward walk.
TEST(ExtraBlock, LaterBuildFillsTheColumnWithLayerAndSlideBody) {
  SedimentBlockCase t(2, 0);
  Model& m = t.m;
  const int MaxK = m.ctl.MaxK;
  t.firstGridOnFlatBed();
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_GT(m.grid.NoColumns, 30);
  for (int col = 1; col <= m.grid.NoColumns; ++col) {
    m.Bthixolevel[col] = 8.5;
    m.SlideColumnMap[col] = 1;
  }
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Block& x = m.grid.blocks[2];
  ASSERT_EQ(x.jstart, 14);

  for (int j = x.jstart - 1; j <= x.jend; ++j)
    for (int i = x.istart - 1; i <= x.iend; ++i) {
      const bool interior = i > x.istart - 1 && i < x.iend && j > x.jstart - 1 && j < x.jend;
      EXPECT_DOUBLE_EQ(m.BedIJ(5, i, j), interior ? 8.5 : 10.0) << i << " " << j;
      EXPECT_DOUBLE_EQ(m.Zgrid(i, j, 1), 7.0);
    }
  for (int j = x.jstart; j <= x.jend; ++j)
    for (int i = x.istart; i <= x.iend; ++i) {
      const int n = m.NoCellsIJ(i, j);
      EXPECT_GE(n, 3) << i << " " << j;  // every column touches an interior point
      const int layer = m.CellIJK(i, j, 2), lowest = m.CellIJK(i, j, MaxK - n + 1);
      EXPECT_EQ(m.Ccellt[layer], lowest);
      EXPECT_EQ(m.Ccellb[lowest], 0);
    }
  // Layer and body together: 3 m of sediment under every grid point.
  EXPECT_NEAR(t.blockVolume(2), t.columnsVolume([](int, int) { return 3.0; }), 1e-9);
  EXPECT_EQ(firstOpenCell(m), 0);
  EXPECT_TRUE(checkCellSurfaces(m).empty()) << t.log();
  for (const GridCheckError& e : checkCellNeighbours(m)) ADD_FAILURE() << e.line;
}

// Room for block 1 and ten cells more: the sediment block's cells (30
// layer cells, or at least one filled cell per column) do not fit. The plan
// grid and the fixed points are saved, the capacities logged, and the
// generation ends the run with -1.
class CapacityReached : public ::testing::TestWithParam<int> {};

TEST_P(CapacityReached, InTheBlockStopsTheRun) {
  const int form = GetParam();  // F 289 value 2
  SedimentBlockCase probe(2, 0);
  ASSERT_EQ(Unstructure(probe.m), 1) << probe.log();
  const int blockOne = probe.m.grid.blocks[1].cellend;

  SedimentBlockCase t(2, 0, blockOne + 10);
  t.m.ctl.F289Value2 = form;
  EXPECT_EQ(test::exitCodeOf([&] { (void)Unstructure(t.m); }), -1);
  EXPECT_NE(t.log().find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
                         "NoPoints="),
            std::string::npos)
      << t.log();
  // The cells are numbered before they are built, so the count names them
  // all: a layer cell per column and the cells of the columns.
  const Block& x = t.m.grid.blocks[2];
  int numbered = form == 0 ? 30 : 0;
  for (int j = x.jstart; j <= x.jend; ++j)
    for (int i = x.istart; i <= x.iend; ++i) numbered += t.m.NoCellsIJ(i, j);
  EXPECT_GE(numbered, 30);
  const std::string cells =
      "NoCells=" + std::to_string(blockOne + numbered) + ", MaxCeller=" + std::to_string(blockOne + 10);
  EXPECT_NE(t.log().find(cells), std::string::npos) << t.log();
  for (const char* file : {"koosurf.1", "control.new"}) EXPECT_TRUE(t.dir.exists(file)) << file;
  EXPECT_EQ(t.rangeCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(LayerAndFilled, CapacityReached, ::testing::Values(0, 2));

// ---- the filled block (F 289 value 2) ----

// The filled block on the first build of a slide run and of a
// groundwater-only run: placed behind block 1 like the other form, each
// column filled from the non-erodible level to block 1's bed with the cells
// of the main algorithm and no layer cell. Where the non-erodible level
// lies above the bed (the even grid points) a column has no height, so the
// block holds the 0.5 m of sediment of the odd points.
class FilledFirstBuild : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FilledFirstBuild, ColumnsFromTheNonErodibleLevelToTheBed) {
  SedimentBlockCase t(GetParam().first, GetParam().second);
  Model& m = t.m;
  m.ctl.F289Value2 = 2;
  m.ctl.G26List[2] = 7;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  const int MaxK = m.ctl.MaxK;
  const GridState& g = m.grid;

  ASSERT_EQ(g.NoBlocks, 2);
  const Block& x = g.blocks[2];
  EXPECT_EQ(x.extra, 1);
  EXPECT_EQ(x.istart, 2);
  EXPECT_EQ(x.iend, 4);
  EXPECT_EQ(x.jstart, 14);
  EXPECT_EQ(x.jend, 23);
  EXPECT_EQ(x.cellstart, g.blocks[1].cellend + 1);
  EXPECT_EQ(x.surfstart, g.blocks[1].surfend + 1);
  EXPECT_EQ(x.cellend, g.NoCells);
  EXPECT_EQ(x.surfend, g.NoSurfaces);
  EXPECT_EQ(x.pointend, g.NoPoints);
  EXPECT_EQ(g.ExtraBlockBuilt, 0);   // only the layered form marks its first build
  EXPECT_EQ(m.ctl.G26List[2], 7);    // the water-level list is left alone
  EXPECT_EQ(t.rangeCalls, 0);

  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 11; ++j) {
      EXPECT_EQ(m.Zgrid(i, j + t.D, 1), SedimentBlockCase::hard(i, j)) << i << " " << j;
      EXPECT_EQ(m.Zgrid(i, j + t.D, MaxK), SedimentBlockCase::bed(i));
      EXPECT_EQ(m.BedIJ(3, i, j + t.D), 0.0);  // the non-erodible level is not copied
      // No column held cells under the slide before: the slide level is 0.
      EXPECT_EQ(m.BedIJ(5, i, j), 0.0);
      EXPECT_EQ(m.BedIJ(5, i, j + t.D), 0.0);
      EXPECT_EQ(m.Xgrid(i, j + t.D), m.Xgrid(i, j));
      EXPECT_EQ(m.Ygrid(i, j + t.D), m.Ygrid(i, j));
    }
  // Every column touches an odd grid point: each holds cells, the lowest
  // without a bottom neighbour and the walk upwards through all of them.
  int cells = 0;
  for (int j = x.jstart; j <= x.jend; ++j)
    for (int i = x.istart; i <= x.iend; ++i) {
      const int n = m.NoCellsIJ(i, j);
      ASSERT_GE(n, 1) << i << " " << j;
      cells += n;
      int c = static_cast<int>(m.Zgrid(i, j, 0));
      EXPECT_EQ(c, m.CellIJK(i, j, MaxK - n + 1));
      EXPECT_EQ(m.Ccellb[c], 0);
      for (int k = 1; k < n; ++k) c = m.Ccellt[c];
      EXPECT_EQ(c, m.CellIJK(i, j, MaxK));
      EXPECT_EQ(m.Ccellt[c], 0);
    }
  EXPECT_EQ(cells, x.cellend - x.cellstart + 1);
  t.expectFilledAndClosed();
}

INSTANTIATE_TEST_SUITE_P(SlideAndGroundwater, FilledFirstBuild,
                         ::testing::Values(std::pair{2, 0}, std::pair{3, 0}, std::pair{0, 1}));

// A second generation of the filled block with a slide level of 8.5 m under
// every column of the previous grid: the block is counted again (the
// generator drops it from the block count first), every grid point takes
// the mean slide level of the columns around it that held cells, and the
// columns fill the 3 m from the non-erodible level to the bed.
TEST(FilledBlock, LaterBuildTakesTheSlideLevelsAndFillsTheColumns) {
  SedimentBlockCase t(2, 0);
  Model& m = t.m;
  m.ctl.F289Value2 = 2;
  const int MaxK = m.ctl.MaxK;
  t.firstGridOnFlatBed();
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(m.grid.NoColumns, 60);
  for (int col = 1; col <= m.grid.NoColumns; ++col) {
    ASSERT_GE(m.Bcellt[col], 1) << col;
    m.Bthixolevel[col] = 8.5;
  }
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Block& x = m.grid.blocks[2];
  ASSERT_EQ(x.jstart, 14);
  EXPECT_EQ(x.cellstart, m.grid.blocks[1].cellend + 1);

  for (int j = x.jstart - 1; j <= x.jend; ++j)
    for (int i = x.istart - 1; i <= x.iend; ++i) {
      EXPECT_EQ(m.BedIJ(5, i, j), 8.5) << i << " " << j;
      EXPECT_EQ(m.BedIJ(5, i, j - t.D), 8.5) << i << " " << j;
      EXPECT_EQ(m.Zgrid(i, j, 1), 7.0);
      EXPECT_EQ(m.Zgrid(i, j, MaxK), 10.0);
    }
  EXPECT_NEAR(t.blockVolume(2), t.columnsVolume([](int, int) { return 3.0; }), 1e-9);
  t.expectFilledAndClosed();
}

// After a move of the water surface a grid that carries the sediment block
// gets that block made anew behind block 1, without a new generation of
// block 1: its cells keep their levels although the surface moved.
TEST(ExtraBlock, SurfaceMoveRebuildsOnlyTheSedimentBlock) {
  SedimentBlockCase t(2, 0);
  Model& m = t.m;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  (void)rebuildColumnTables(m);
  const Block before = m.grid.blocks[2];
  const int topPoint = m.mesh.corner[7][m.grid.blocks[1].cellend];
  const double topLevel = m.Pz[topPoint];
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 11; ++j) m.Zgrid(i, j, m.ctl.MaxK) += 0.5;
  m.grid.blocks[0].extra = 1;  // the free-surface update asks for the sediment block alone

  const RegenerationResult r = regenerateGrid(m, GridChange::WaterSurface);
  EXPECT_EQ(r.grid, 1);
  EXPECT_EQ(m.grid.NoBlocks, 2);
  EXPECT_EQ(m.grid.blocks[2].cellstart, before.cellstart);
  EXPECT_EQ(m.grid.blocks[2].cellend, before.cellend);
  EXPECT_EQ(m.Pz[topPoint], topLevel);
  EXPECT_EQ(t.rangeCalls, 2);
  EXPECT_EQ(firstOpenCell(m), 0);
  expectConsistent(m);
}

}  // namespace
}  // namespace nivra
