// The computation range: the whole grid, the span of the blocks G 25
// selects, and the grid without the extra block of a slide run.
#include <gtest/gtest.h>

#include <vector>

#include "flow/flow.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

struct BlockRanges {
  int cellstart, cellend, surfstart, surfend, extra;
};

struct RangeCase {
  const char* name;
  std::vector<BlockRanges> blocks;
  std::vector<int> passes;  // G 25 values of blocks 1.. (empty: no G 25)
  int transientSediment;
  int expected[4];          // FirstCell, LastCell, FirstSurface, LastSurface
};

// Three blocks numbered one after the other, as the generator numbers them.
const std::vector<BlockRanges> Three = {{1, 40, 1, 150, 0}, {41, 70, 151, 260, 0}, {71, 100, 261, 380, 0}};
const std::vector<BlockRanges> WithSlideBlock = {{1, 40, 1, 150, 0}, {41, 70, 151, 260, 0}, {71, 100, 261, 380, 1}};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ComputeRangeCases : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ComputeRangeCases, SetsTheCellsAndSurfacesOfTheComputation) {
  const RangeCase& rc = GetParam();
  test::CaseDir dir;
  Model m(dir.path());
  GridState& g = m.grid;
  g.NoBlocks = static_cast<int>(rc.blocks.size());
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const BlockRanges& r = rc.blocks[b - 1];
    Block& blk = g.blocks[b];
    blk.cellstart = r.cellstart, blk.cellend = r.cellend, blk.surfstart = r.surfstart, blk.surfend = r.surfend;
    blk.extra = r.extra;
  }
  g.NoCells = rc.blocks.back().cellend;
  g.NoSurfaces = rc.blocks.back().surfend;
  m.ctl.NoBlocksInFile = static_cast<int>(rc.passes.size());
  for (size_t k = 0; k < rc.passes.size(); ++k) m.ctl.BlocksInFile[k + 1] = rc.passes[k];
  m.ctl.TransientSediment = rc.transientSediment;

  EXPECT_EQ(ComputeRange(m), 0);
  EXPECT_EQ(g.FirstCell, rc.expected[0]);
  EXPECT_EQ(g.LastCell, rc.expected[1]);
  EXPECT_EQ(g.FirstSurface, rc.expected[2]);
  EXPECT_EQ(g.LastSurface, rc.expected[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ComputeRangeCases,
    ::testing::Values(
        RangeCase{"OneBlockIsTheWholeGrid", {{1, 24, 1, 98, 0}}, {}, 0, {1, 24, 1, 98}},
        RangeCase{"SeveralBlocksWithoutG25", Three, {}, 0, {1, 100, 1, 380}},
        RangeCase{"G25SelectsOneBlock", Three, {0, 1, 0}, 0, {41, 70, 151, 260}},
        // Block 2 lies between the selected blocks 1 and 3 and is covered too.
        RangeCase{"SpanOfTheSelectedBlocks", Three, {2, 0, 1}, 0, {1, 100, 1, 380}},
        RangeCase{"NoBlockSelectedLeavesAnEmptyRange", Three, {0, 0, 0}, 0, {100, 1, 380, 1}},
        RangeCase{"G25ForFewerBlocksThanTheGrid", Three, {1}, 0, {1, 40, 1, 150}},
        // Values for blocks the grid does not have select nothing.
        RangeCase{"G25BeyondTheLastBlock", Three, {0, 1, 0, 1, 1}, 0, {41, 70, 151, 260}},
        // A slide run: G 25 or the sediment loop leave the extra block out.
        RangeCase{"SlideBlockLeftOutWithG25", WithSlideBlock, {1, 1, 1}, 0, {1, 70, 1, 260}},
        RangeCase{"SlideBlockLeftOutInTheSedimentLoop", WithSlideBlock, {}, 1, {1, 70, 1, 260}},
        RangeCase{"SlideBlockKeptInAPlainWaterRun", WithSlideBlock, {}, 0, {1, 100, 1, 380}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(ComputeRange, LeavesTheRangeToTheGridLevelDriver) {
  test::CaseDir dir;
  Model m(dir.path());
  m.grid.NoBlocks = 1;
  m.grid.blocks[1].cellend = 50;
  m.grid.NoCells = 50;
  m.grid.FirstCell = 7, m.grid.LastCell = 9, m.grid.FirstSurface = 3, m.grid.LastSurface = 4;
  m.ctl.GridLevels = 2;
  ComputeRange(m);
  EXPECT_EQ(m.grid.FirstCell, 7);
  EXPECT_EQ(m.grid.LastCell, 9);
  EXPECT_EQ(m.grid.FirstSurface, 3);
  EXPECT_EQ(m.grid.LastSurface, 4);
}

TEST(ComputeRange, CoversTheGeneratedChannel) {
  test::BoxChannel box;
  Model& m = box.m;
  ComputeRange(m);
  EXPECT_EQ(m.grid.FirstCell, 1);
  EXPECT_EQ(m.grid.LastCell, box.shape.columnsX * box.shape.columnsY * box.shape.cellsPerColumn);
  EXPECT_EQ(m.grid.FirstSurface, 1);
  EXPECT_EQ(m.grid.LastSurface, m.grid.NoSurfaces);
}

}  // namespace
}  // namespace nivra
