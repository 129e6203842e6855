// The depth-averaged column cell layer: one cell per wet column of every
// block (F 68 = 1) or per column of block 1 (F 311 = 1), appended as one
// skipped block behind the others, replaced at every generation and
// dropped when no layer is wanted; its capacity stop gives no grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/grid_fixture.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using test::expectConsistent;
using test::setDirectionCodes;

using Column = std::pair<int, int>;

// Block 1: 4 x 4 grid points, the four points with i >= 3 and j >= 3 only
// 0.05 m deep (dry), so cell column (4, 4) has no cells and the other
// eight have three each (MaxK 5, a linear depth law with F 209 = 1).
// Block 2 (optional): 3 x 3 grid points from j = 5 on, all wet: four
// columns of three cells. Plan grid x = 10 i, y = 5 j, surface at 10 m.
struct LayerGrid : test::SizedModel {
  static constexpr double Surface = 10.0;

  explicit LayerGrid(bool secondBlock, int maxCeller = 500, int maxPoints = 1000)
      : SizedModel({.maxI = 6, .maxJ = 9, .maxK = 5, .cells = maxCeller, .surfaces = 2000, .points = maxPoints},
                   test::Arrays::Structured, [](Model& m) {
                     m.ctl.MinDepth = 0.1;
                     m.ctl.MinDepth2 = 0.3;
                     m.ctl.LevelExponent = 1.0;
                     m.ctl.MaxDepthGiven = 1.0;
                   }) {
    addBlock(4, 4, 0);
    if (secondBlock) addBlock(3, 3, 4);
  }

  void addBlock(int ni, int nj, int jshift) {
    EXPECT_GT(appendBlock(m, 2, ni, 2 + jshift, nj + jshift, 0), 0);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1 + jshift; j <= nj + jshift; ++j) {
        m.Xgrid(i, j) = 10.0 * i;
        m.Ygrid(i, j) = 5.0 * j;
        m.Zgrid(i, j, m.ctl.MaxK) = Surface;
        m.Zgrid(i, j, 1) = Surface - depth(i, j);
      }
  }

  static double depth(int i, int j) { return i >= 3 && j >= 3 && j <= 4 ? 0.05 : 0.9; }
  static bool wet(int i, int j) { return !(i == 4 && j == 4); }

  // The cell columns of the blocks in numbering order (blocks in order, j
  // outer, i inner), with or without the dry one.
  static std::vector<Column> columns(bool secondBlock, bool dryToo) {
    std::vector<Column> list;
    for (int j = 2; j <= 4; ++j)
      for (int i = 2; i <= 4; ++i)
        if (dryToo || wet(i, j)) list.push_back({i, j});
    if (secondBlock)
      for (int j = 6; j <= 7; ++j)
        for (int i = 2; i <= 3; ++i) list.push_back({i, j});
    return list;
  }
};

// The layer cells of the given columns (all in the layer block `blk`),
// numbered on from `first`: corners on the grid points, from the bed to the
// surface; lateral neighbours the layer cells of the adjacent columns in the
// list, each pair sharing one surface; no cell below or above. So the block
// holds 6 surfaces per cell less one per neighbour pair, and two points
// (bed and surface) per grid point of its columns.
void expectLayer(const Model& m, const std::vector<Column>& cols, int first, const Block& blk) {
  std::map<Column, int> layer;
  for (const Column& c : cols) layer[c] = first + static_cast<int>(layer.size());
  auto at = [&](int i, int j) {
    const auto it = layer.find({i, j});
    return it == layer.end() ? 0 : it->second;
  };
  int pairs = 0;
  std::map<Column, int> gridPoints;
  for (const auto& [col, cell] : layer) {
    const auto [i, j] = col;
    pairs += (at(i + 1, j) != 0) + (at(i, j + 1) != 0);
    for (int K = 1; K <= 4; ++K) gridPoints[{i + ColumnCornerDi[K], j + ColumnCornerDj[K]}] = 1;
  }
  EXPECT_EQ(blk.cellend - blk.cellstart + 1, static_cast<int>(layer.size()));
  EXPECT_EQ(blk.surfend - blk.surfstart + 1, 6 * static_cast<int>(layer.size()) - pairs);
  EXPECT_EQ(blk.pointend - blk.pointstart + 1, 2 * static_cast<int>(gridPoints.size()));
  for (const auto& [col, cell] : layer) {
    const auto [i, j] = col;
    SCOPED_TRACE(::testing::Message() << "column " << i << ", " << j);
    if (const int w = at(i - 1, j)) {
      EXPECT_EQ(m.Csurfw[cell], m.Csurfe[w]);
    }
    if (const int s = at(i, j - 1)) {
      EXPECT_EQ(m.Csurfs[cell], m.Csurfn[s]);
    }
    EXPECT_EQ(m.CellIJK(i, j, 1), cell);
    EXPECT_EQ(m.C2Dlayer[cell], 1);
    EXPECT_EQ(m.Ccells[cell], at(i, j - 1));
    EXPECT_EQ(m.Ccelle[cell], at(i + 1, j));
    EXPECT_EQ(m.Ccelln[cell], at(i, j + 1));
    EXPECT_EQ(m.Ccellw[cell], at(i - 1, j));
    EXPECT_EQ(m.Ccellb[cell], 0);
    EXPECT_EQ(m.Ccellt[cell], 0);
    for (int q = 1; q <= 8; ++q) {
      const int K = (q - 1) % 4 + 1;
      const int pi = i + ColumnCornerDi[K], pj = j + ColumnCornerDj[K];
      const int p = m.mesh.corner[q][cell];
      EXPECT_NEAR(m.Px[p], 10.0 * pi, 1e-12) << "corner " << q;
      EXPECT_NEAR(m.Py[p], 5.0 * pj, 1e-12) << "corner " << q;
      EXPECT_NEAR(m.Pz[p], q <= 4 ? LayerGrid::Surface - LayerGrid::depth(pi, pj) : LayerGrid::Surface, 1e-12)
          << "corner " << q;
    }
  }
}

// ---- F 68 = 1: every wet column ----

TEST(ColumnLayer, WetColumnsOfEveryBlockGetOneLayerCell) {
  LayerGrid g(true);
  Model& m = g.m;
  m.ctl.Hydrostatic = 1;
  ASSERT_EQ(Unstructure(m), 1) << g.log();

  const int cells3D = 3 * static_cast<int>(LayerGrid::columns(true, false).size());
  const std::vector<Column> cols = LayerGrid::columns(true, false);
  EXPECT_EQ(m.grid.NoCellsBase, cells3D);
  ASSERT_EQ(m.grid.NoCells, cells3D + static_cast<int>(cols.size()));
  EXPECT_EQ(m.CellIJK(4, 4, 1), 0);  // the dry column has none
  ASSERT_EQ(m.grid.NoBlocks, 3);
  expectLayer(m, cols, cells3D + 1, m.grid.blocks[3]);
  for (int c = 1; c <= cells3D; ++c) EXPECT_EQ(m.C2Dlayer[c], 0);

  const Block& layer = m.grid.blocks[3];
  EXPECT_EQ(layer.skip, 1);
  EXPECT_EQ(layer.level, 0);
  EXPECT_EQ(layer.cellstart, cells3D + 1);
  EXPECT_EQ(layer.cellend, m.grid.NoCells);
  EXPECT_EQ(layer.surfstart, m.grid.blocks[2].surfend + 1);
  EXPECT_EQ(layer.surfend, m.grid.NoSurfaces);
  EXPECT_EQ(layer.pointstart, m.grid.blocks[2].pointend + 1);
  EXPECT_EQ(layer.pointend, m.grid.NoPoints);
  EXPECT_EQ(m.grid.FirstCell, cells3D + 1);
  EXPECT_EQ(m.grid.LastCell, m.grid.NoCells);
  expectConsistent(m);
}

TEST(ColumnLayer, EveryGenerationReplacesTheLayerBlock) {
  // Two generations with F 68 = 1 keep one layer block and the same count
  // of three-dimensional cells; F 68 = 0 then drops the layer block.
  LayerGrid g(true);
  Model& m = g.m;
  m.ctl.Hydrostatic = 1;
  const std::vector<Column> cols = LayerGrid::columns(true, false);
  const int cells3D = 3 * static_cast<int>(cols.size());
  for (int generation = 1; generation <= 2; ++generation) {
    SCOPED_TRACE(generation);
    ASSERT_EQ(Unstructure(m), 1) << g.log();
    EXPECT_EQ(m.grid.NoBlocks, 3);
    EXPECT_EQ(m.grid.NoCellsBase, cells3D);
    EXPECT_EQ(m.grid.NoCells, cells3D + static_cast<int>(cols.size()));
    EXPECT_EQ(m.grid.blocks[3].cellstart, cells3D + 1);
    expectLayer(m, cols, cells3D + 1, m.grid.blocks[3]);
  }
  m.ctl.Hydrostatic = 0;
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  EXPECT_EQ(m.grid.NoBlocks, 2);
  EXPECT_EQ(m.grid.NoCells, cells3D);
  EXPECT_EQ(m.grid.NoCellsBase, cells3D);
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.C2Dlayer[c], 0);
}

// ---- F 311 = 1: every column of block 1 ----

TEST(ColumnLayer, ShallowWaterLayerCoversEveryColumnOfTheFirstBlock) {
  LayerGrid g(false);
  Model& m = g.m;
  m.ctl.ShallowWater2D = 1;
  for (int generation = 1; generation <= 2; ++generation) {
    SCOPED_TRACE(generation);
    ASSERT_EQ(Unstructure(m), 1) << g.log();
    const std::vector<Column> cols = LayerGrid::columns(false, true);
    const int cells3D = 3 * static_cast<int>(LayerGrid::columns(false, false).size());
    EXPECT_EQ(m.grid.NoCellsBase, cells3D);
    ASSERT_EQ(m.grid.NoCells, cells3D + static_cast<int>(cols.size()));
    ASSERT_EQ(m.grid.NoBlocks, 2);
    expectLayer(m, cols, cells3D + 1, m.grid.blocks[2]);
    // The columns of block 1 now lead to their layer cells, the dry one too.
    int next = cells3D + 1;
    for (const auto& [i, j] : cols) EXPECT_EQ(m.Zgrid(i, j, 0), next++);

    const Block& first = m.grid.blocks[1];
    const Block& layer = m.grid.blocks[2];
    EXPECT_EQ(layer.skip, 1);
    EXPECT_EQ(std::vector<int>({layer.istart, layer.iend, layer.jstart, layer.jend}),
              std::vector<int>({first.istart, first.iend, first.jstart, first.jend}));
    EXPECT_EQ(layer.cellstart, cells3D + 1);
    EXPECT_EQ(layer.cellend, m.grid.NoCells);
    expectConsistent(m);
  }
}

// ---- capacity ----

TEST(ColumnLayer, LayerBeyondTheCapacitiesLeavesNoGrid) {
  // Block 1 alone: 24 three-dimensional cells on 15 grid points fit; the 8
  // layer cells do not. The 12 wet grid points have four levels each; at
  // the three dry ones the three upper levels are one point at the surface,
  // so the cells hold 12 x 4 + 3 x 2 = 54 points. With room for 30 cells
  // the first layer cell (whose neighbours are numbered up to 28) is built
  // before the stop; with room for 62 points it (8 new points) is refused.
  struct Case {
    const char* name;
    int maxCeller, maxPoints;
    int points;  // NoPoints at the stop
  } cases[] = {
      {"cells", 30, 1000, 54 + 8},
      {"points", 500, 62, 54},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LayerGrid g(false, k.maxCeller, k.maxPoints);
    Model& m = g.m;
    m.ctl.Hydrostatic = 1;
    m.log.create();
    const int result = Unstructure(m);
    const int cells = 24 + 8;  // every layer cell is numbered before any is built
    EXPECT_EQ(m.grid.NoCells, cells);
    EXPECT_EQ(m.grid.NoPoints, k.points);
    EXPECT_EQ(result, -std::max({m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints}));
    char line[160];
    std::snprintf(line, sizeof line,
                  "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
                  " \t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n",
                  k.points, m.grid.NoSurfaces, cells);
    EXPECT_NE(g.log().find(line), std::string::npos) << g.log();
    // The layer block is started but not counted.
    EXPECT_EQ(m.grid.NoBlocks, 1);
    EXPECT_EQ(m.grid.blocks[2].cellstart, 25);
    EXPECT_EQ(m.grid.blocks[2].skip, 1);
  }
}

TEST(ColumnLayer, LayerNeedsABlockRecord) {
  // Every block record is in use: the layer cannot be appended.
  LayerGrid g(false);
  Model& m = g.m;
  m.log.create();
  m.grid.NoBlocks = BlockTable::MaxBlockNumber;
  for (int b = 2; b <= m.grid.NoBlocks; ++b) {
    m.grid.blocks[b] = m.grid.blocks[1];
    m.grid.blocks[b].skip = b < m.grid.NoBlocks ? 1 : 0;
    m.grid.blocks[b].istart = m.grid.blocks[b].iend + 1;  // an empty range
  }
  ASSERT_GT(allocateUnstructuredArrays(m), 0.0);
  try {
    addColumnCellLayer(m);
    FAIL() << "the layer was appended";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -44);
  }
  EXPECT_EQ(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  EXPECT_NE(g.log().find("Error in allocation of blocks: 100 blocks, at most 99 can be used\n\n"), std::string::npos);
}

}  // namespace
}  // namespace nivra
