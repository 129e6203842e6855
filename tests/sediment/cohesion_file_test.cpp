// Cohesion of the bed layers: one value for every column, none on wet
// columns for mode 4, and the file "cohesion" with a line per grid column.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// A 40 x 15 grid of columns (i = 1..40, j = 1..15) in one block, numbered
// column by column; the water 0.5 m over a bed at 0 m.
struct CohesionGrid : test::SizedModel {
  explicit CohesionGrid(int layers, int mode = 2)
      : SizedModel({.maxI = 40, .maxJ = 15, .maxK = 3, .cells = 40, .surfaces = 240, .points = 240},
                   test::Arrays::All, [layers](Model& mm) {
                     mm.log.create();
                     mm.ctl.NoLayers = layers;
                     mm.ctl.CohesionMode = 2;
                   }) {
    m.ctl.CohesionMode = mode;
    m.ctl.F385Value2 = 5.0;
    m.grid.NoBlocks = 1;
    Block& blk = m.grid.blocks[1];
    blk.istart = 1, blk.iend = 40, blk.jstart = 1, blk.jend = 15;
    for (int i = 1; i <= 40; ++i)
      for (int j = 1; j <= 15; ++j) m.BcellIJ(i, j) = column(i, j);
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 15; ++j) m.Zgrid(i, j, 3) = 0.5;
  }

  static int column(int i, int j) { return (i - 1) * 15 + j; }
  double cohesion(int l, int i, int j) const { return m.Bcohesion(l, column(i, j)); }
  void writeFile(const std::string& text) { std::ofstream(m.path("cohesion")) << text; }
};

TEST(CohesionFile, LineGivesTheLayersOfItsColumn) {
  CohesionGrid c(2);
  c.writeFile("12 7 250.0 400.0\n");
  EXPECT_EQ(readCohesion(c.m), 0);
  EXPECT_EQ(c.cohesion(1, 12, 7), 250.0);
  EXPECT_EQ(c.cohesion(0, 12, 7), 400.0);
  // The other columns keep the value for all.
  EXPECT_EQ(c.cohesion(0, 12, 8), 5.0);
  EXPECT_EQ(c.cohesion(1, 7, 12), 5.0);
  EXPECT_NE(c.log().find("Cohesion file: 1 lines used\n"), std::string::npos);
}

TEST(CohesionFile, FurtherValuesGiveTheUpperLayers) {
  CohesionGrid c(4);
  c.writeFile("3 2 10 20 30 40\n4 2 11 21 31\n");
  EXPECT_EQ(readCohesion(c.m), 0);
  for (int l : {0, 1, 2, 3}) EXPECT_EQ(c.cohesion(l, 3, 2), (l == 0 ? 20.0 : l == 1 ? 10.0 : 10.0 * (l + 1))) << l;
  // A line short of a value leaves that layer at the value for all.
  EXPECT_EQ(c.cohesion(2, 4, 2), 31.0);
  EXPECT_EQ(c.cohesion(3, 4, 2), 5.0);
}

// Reading stops at the first line without the four leading values; a line
// naming no column of the grid is skipped with a note and reading goes on.
TEST(CohesionFile, ShortLineEndsAndStrayLineIsSkipped) {
  CohesionGrid c(2);
  c.writeFile("2 3 100 200\n41 3 1 2\n0 0 1 2\n-1 99999 1 2\n3 3 110 210\n4 3 120\n5 3 130 230\n");
  EXPECT_EQ(readCohesion(c.m), 0);
  EXPECT_EQ(c.cohesion(1, 2, 3), 100.0);
  EXPECT_EQ(c.cohesion(0, 3, 3), 210.0);
  EXPECT_EQ(c.cohesion(1, 4, 3), 5.0);
  EXPECT_EQ(c.cohesion(1, 5, 3), 5.0);
  const std::string log = c.log();
  EXPECT_NE(log.find("Cohesion file line 2: i,j=41 3 is no grid column, skipped\n"), std::string::npos);
  EXPECT_NE(log.find("Cohesion file line 3: i,j=0 0 is no grid column, skipped\n"), std::string::npos);
  EXPECT_NE(log.find("Cohesion file line 4: i,j=-1 99999 is no grid column, skipped\n"), std::string::npos);
  EXPECT_NE(log.find("Cohesion file: 2 lines used\n"), std::string::npos);
}

// A value typed with a decimal comma is taken as far as it reads, and the
// warning names the line of the file it stands on; the line is short of its
// fourth value then, so reading stops there.
TEST(CohesionFile, ADecimalCommaIsNamedWithItsLine) {
  CohesionGrid c(2);
  c.writeFile("2 3 100 200\n3 3 110,5 210\n4 3 120 220\n");
  EXPECT_EQ(readCohesion(c.m), 0);
  EXPECT_EQ(c.cohesion(0, 2, 3), 200.0);
  EXPECT_EQ(c.cohesion(1, 4, 3), 5.0);
  const std::string log = c.log();
  EXPECT_NE(log.find("Warning: cannot read '110,5' as a number for line 2 in cohesion; 110 is used\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Cohesion file: 1 lines used\n"), std::string::npos);
}

// One line for every one of the 600 columns is read whole, far beyond
// MaxI + 2 MaxJ + 3 = 73 lines.
TEST(CohesionFile, EveryColumnOfTheGridIsRead) {
  CohesionGrid c(2);
  std::string text;
  for (int i = 1; i <= 40; ++i)
    for (int j = 1; j <= 15; ++j) text += std::to_string(i) + " " + std::to_string(j) + " " +
                                         std::to_string(1000 * i + j) + ".5 " + std::to_string(j) + "\n";
  c.writeFile(text);
  EXPECT_EQ(readCohesion(c.m), 0);
  for (int i = 1; i <= 40; ++i)
    for (int j = 1; j <= 15; ++j) {
      ASSERT_EQ(c.cohesion(1, i, j), 1000 * i + j + 0.5) << i << " " << j;
      ASSERT_EQ(c.cohesion(0, i, j), j) << i << " " << j;
    }
  EXPECT_NE(c.log().find("Cohesion file: 600 lines used\n"), std::string::npos);
}

TEST(CohesionFile, ModesWithoutTheFile) {
  {
    CohesionGrid c(2, 2);  // mode 2 without a file
    EXPECT_EQ(readCohesion(c.m), -20);
  }
  {
    CohesionGrid c(3, 0);
    c.m.Bcohesion(0, 1) = 7.0;
    EXPECT_EQ(readCohesion(c.m), 0);
    EXPECT_EQ(c.m.Bcohesion(0, 1), 7.0);
  }
  {
    CohesionGrid c(3, 1);  // the value for all, wet or dry
    EXPECT_EQ(readCohesion(c.m), 0);
    for (int l = 0; l < 3; ++l) EXPECT_EQ(c.cohesion(l, 20, 8), 5.0);
  }
}

// Mode 4: a column deeper than MinDepth carries no cohesion, a dry one the
// value for all. Depth: the mean over the column's four corners.
TEST(CohesionFile, Mode4OnWetAndDryColumns) {
  struct Case {
    double surface;  // at the corners of column (5, 5), bed at 0
    double minDepth;
    double expected;
  };
  for (const Case& k : {Case{0.5, -0.001, 0.0}, Case{0.0, 0.01, 5.0}, Case{0.005, 0.01, 5.0}, Case{0.02, 0.01, 0.0}}) {
    SCOPED_TRACE(testing::Message() << "surface " << k.surface << ", MinDepth " << k.minDepth);
    CohesionGrid c(3, 4);
    c.m.ctl.MinDepth = k.minDepth;
    for (int i = 4; i <= 5; ++i)
      for (int j = 4; j <= 5; ++j) c.m.Zgrid(i, j, 3) = k.surface;
    EXPECT_EQ(readCohesion(c.m), 0);
    for (int l = 0; l < 3; ++l) EXPECT_EQ(c.cohesion(l, 5, 5), k.expected) << l;
  }
}

}  // namespace
}  // namespace nivra
