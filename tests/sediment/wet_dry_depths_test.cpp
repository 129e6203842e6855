// The wet and dry depth thresholds computed from the largest cell column:
// MinDepth2 = 0.1 sqrt(A), MinDepth = 0.05 MinDepth2, with A the largest
// plan area over the columns of the blocks that are not coarse level blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "sediment/sediment.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

struct DepthCase : test::SizedModel {
  DepthCase() : SizedModel({.maxI = 8, .maxJ = 12, .maxK = 5}, test::Arrays::Structured) {}

  void setBlock(int b, int istart, int iend, int jstart, int jend) {
    Block& blk = m.grid.blocks[b];
    blk.istart = istart;
    blk.iend = iend;
    blk.jstart = jstart;
    blk.jend = jend;
  }
};

// Columns of 5 m by 20 m from the grid coordinates: A = 100 m2, so
// MinDepth2 = 0.1 x 10 = 1.0 m and MinDepth = 0.05 m.
TEST(WetDryDepths, FromColumnAreasOfTheGrid) {
  DepthCase c;
  c.m.grid.NoBlocks = 1;
  c.setBlock(1, 2, 4, 2, 5);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      c.m.Xgrid(i, j) = 5.0 * i;
      c.m.Ygrid(i, j) = 20.0 * j;
    }
  computeBlockCellAreas(c.m);
  EXPECT_EQ(computeF94Parameters(c.m), 0);
  EXPECT_DOUBLE_EQ(c.m.ctl.MinDepth2, 1.0);
  EXPECT_DOUBLE_EQ(c.m.ctl.MinDepth, 0.05);
  // Only the two thresholds change.
  EXPECT_DOUBLE_EQ(c.m.ctl.F86Value, 0.001);
  // Without F 1 D nothing is logged.
  EXPECT_EQ(c.log().find("Computed F 94"), std::string::npos);
}

// The largest area counts over every block that is not coarse (a skipped
// block too), only over its cell columns istart..iend, jstart..jend.
TEST(WetDryDepths, LargestAreaOverTheBlocksThatAreNotCoarse) {
  DepthCase c;
  c.m.ctl.RunLetter = 'D';
  c.m.grid.NoBlocks = 3;
  c.setBlock(1, 2, 3, 2, 3);
  c.setBlock(2, 2, 3, 5, 6);
  c.setBlock(3, 2, 3, 8, 9);
  c.m.grid.blocks[2].coarse = 2;
  c.m.grid.blocks[3].skip = 1;
  // Block 1: columns 4, 9, 16 and 20.25 m2; the grid line j = 1 around it is
  // no column of the block.
  c.m.m_armap(2, 2) = 4.0;
  c.m.m_armap(3, 2) = 9.0;
  c.m.m_armap(2, 3) = 16.0;
  c.m.m_armap(3, 3) = 20.25;
  c.m.m_armap(3, 1) = 900.0;
  c.m.m_armap(1, 3) = 900.0;
  // Coarse block 2: left out.
  c.m.m_armap(3, 6) = 400.0;
  // Skipped block 3: 25 m2 is the largest.
  c.m.m_armap(2, 9) = 25.0;
  // Past the last block.
  c.m.m_armap(2, 11) = 900.0;

  computeF94Parameters(c.m);
  // A = 25: MinDepth2 = 0.1 x 5 = 0.5, MinDepth = 0.05 x 0.5 = 0.025.
  EXPECT_DOUBLE_EQ(c.m.ctl.MinDepth2, 0.5);
  EXPECT_DOUBLE_EQ(c.m.ctl.MinDepth, 0.025);
  const std::string tail = "Computed F 94 parameters to 0.025000 0.500000\n";
  const std::string log = c.log();
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// Without blocks (or without column areas) A stays 0 and so do both depths;
// block ranges beyond the arrays are read only as far as the arrays reach.
TEST(WetDryDepths, NoColumnsGiveZeroDepthsAndRangesStayInsideTheArrays) {
  {
    DepthCase c;
    computeF94Parameters(c.m);
    EXPECT_EQ(c.m.ctl.MinDepth2, 0.0);
    EXPECT_EQ(c.m.ctl.MinDepth, 0.0);
  }
  {
    DepthCase c;
    c.m.grid.NoBlocks = 1;
    c.setBlock(1, -5, 500, -5, 500);
    c.m.m_armap(9, 13) = 36.0;  // the last entry of the array
    computeF94Parameters(c.m);
    EXPECT_DOUBLE_EQ(c.m.ctl.MinDepth2, 0.6);
    EXPECT_DOUBLE_EQ(c.m.ctl.MinDepth, 0.03);
  }
  {
    DepthCase c;
    c.m.grid.NoBlocks = 1;
    c.setBlock(1, 2, 3, 2, 3);
    c.m.m_armap = Array2<double>{};
    computeF94Parameters(c.m);
    EXPECT_EQ(c.m.ctl.MinDepth2, 0.0);
    EXPECT_EQ(c.m.ctl.MinDepth, 0.0);
  }
}

}  // namespace
}  // namespace nivra
