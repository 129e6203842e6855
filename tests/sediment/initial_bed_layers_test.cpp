// The bed layers every column starts a sediment run with: a fresh stack
// from the sediment between the grid's bed and its non-erodible level, or a
// read stack checked against that thickness (F 310), and the three stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// One block of 3 x 2 columns (i = 1..3, j = 1..2) over a flat bed 10 m up;
// two sizes of 1 mm and 4 mm; every column has a bottom cell but (3, 2).
struct BedColumns : test::SizedModel {
  explicit BedColumns(int layers)
      : SizedModel({.maxI = 6, .maxJ = 5, .maxK = 3, .cells = 40, .surfaces = 240, .points = 240}, test::Arrays::All,
                   [layers](Model& mm) {
                     mm.log.create();
                     mm.ctl.NoSizes = 2;
                     mm.ctl.NoLayers = layers;
                     mm.ctl.TransientSediment = 3;
                     mm.ctl.CohesionMode = 5;
                     mm.ctl.F277Option = 1;
                   }) {
    m.ctl.CohesionMode = 0;
    m.grid.NoBlocks = 1;
    Block& blk = m.grid.blocks[1];
    blk.istart = 1, blk.iend = 3, blk.jstart = 1, blk.jend = 2;
    int b = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        m.BcellIJ(i, j) = ++b;
        m.Bcellt[b] = (i == 3 && j == 2) ? 0 : b;
      }
    m.ctl.SedDiameter[1] = 0.004;
    m.ctl.SedDiameter[2] = 0.001;
    m.ctl.fraction(0, 1) = 0.3;
    m.ctl.fraction(0, 2) = 0.7;
    setSedimentThickness(0.3);
  }

  // Bed 10 m up everywhere, the non-erodible level T below it.
  void setSedimentThickness(double T) {
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) {
        m.Zgrid(i, j, 1) = 10.0;
        m.BedIJ(0, i, j) = 10.0;
        m.BedIJ(3, i, j) = 10.0 - T;
      }
  }

  // A read stack: the given layer thicknesses in every column.
  void readStack(std::initializer_list<double> thicknesses) {
    for (int b = 1; b <= 6; ++b) {
      int l = 0;
      for (double t : thicknesses) m.BSedDistrib(l++, 0, b) = t;
    }
  }

  double t(int l, int b = 1) const { return m.BSedDistrib(l, 0, b); }
};

// A fresh start: a top layer of at most the unit thickness, the rest shared
// by the layers beneath; every layer gets the grading of the N data sets.
TEST(InitialBedLayers, FreshStackFromTheGridThickness) {
  struct Case {
    int layers;
    double T;
    std::vector<double> expected;  // layer 0 upwards
  };
  const double u = 0.05;
  for (const Case& k : {Case{2, 0.3, {0.25, 0.05}}, Case{4, 0.3, {0.25 / 3, 0.25 / 3, 0.25 / 3, 0.05}},
                        Case{2, 0.03, {0.0, 0.03}}, Case{2, -0.2, {0.0, 0.0}}, Case{3, -0.2, {0.0, 0.0, 0.0}}}) {
    SCOPED_TRACE(testing::Message() << k.layers << " layers, T = " << k.T);
    BedColumns c(k.layers);
    c.setSedimentThickness(k.T);
    for (int s = 1; s <= 2; ++s) c.m.Bsizework4(s, 4) = 7.0;
    c.m.Bedmove[4] = 1.0;
    c.m.Bdefect[4] = 1.0;
    initialBedLayers(c.m, u);
    for (int b = 1; b <= 6; ++b) {
      double sum = 0.0;
      for (int l = 0; l < k.layers; ++l) {
        EXPECT_NEAR(c.t(l, b), k.expected[l], 1e-15) << "layer " << l;
        EXPECT_DOUBLE_EQ(c.m.BSedDistrib(l, 1, b), 0.3);
        EXPECT_DOUBLE_EQ(c.m.BSedDistrib(l, 2, b), 0.7);
        sum += c.t(l, b);
      }
      // Nothing is lost or made: the stack holds the sediment of the grid.
      EXPECT_NEAR(sum, std::max(k.T, 0.0), 1e-14);
      EXPECT_EQ(c.m.Bnolayers[b], k.layers - 1);
    }
    EXPECT_EQ(c.m.Bedmove[4], 0.0);
    EXPECT_EQ(c.m.Bdefect[4], 0.0);
    EXPECT_EQ(c.m.Bsizework4(1, 4), k.layers >= 3 ? 0.0 : 7.0);
  }
}

// With F 37 = 3 every layer gets the packing of F 26, or with F 264 = -1
// the packing of its grading: 0.64 for one size, growing with the spread
// of log2 of the diameter (1 mm and 4 mm half and half: variance 1).
TEST(InitialBedLayers, SolidFractionsOfTheLayers) {
  struct Case {
    int f264;
    double coarse;  // fraction of the 4 mm size
    double expected;
  };
  for (const Case& k : {Case{0, 0.5, 0.5}, Case{-1, 1.0, 0.64}, Case{-1, 0.0, 0.64}, Case{-1, 0.5, 0.70},
                        Case{-1, 0.25, 0.64 + 0.06 * 0.75}}) {
    SCOPED_TRACE(testing::Message() << "F 264 " << k.f264 << ", coarse " << k.coarse);
    BedColumns c(2);
    c.m.ctl.F264Option = k.f264;
    c.m.ctl.F26Value = 0.5;
    c.m.ctl.fraction(0, 1) = k.coarse;
    c.m.ctl.fraction(0, 2) = 1.0 - k.coarse;
    initialBedLayers(c.m, 0.05);
    for (int l = 0; l < 2; ++l) EXPECT_NEAR(c.m.Bsolidfraction(l, 3), k.expected, 1e-15);
  }
}

// Cohesion mode 5 measures erosion from the non-erodible level of a column
// with cells, from the start bed of a dry one.
TEST(InitialBedLayers, LowestBedLevelOfCohesionMode5) {
  BedColumns c(2);
  c.m.ctl.CohesionMode = 5;
  c.m.BedIJ(3, 3, 2) = 9.0;  // a corner of column (3, 2) only
  c.m.BedIJ(0, 3, 2) = 11.0;
  initialBedLayers(c.m, 0.05);
  EXPECT_DOUBLE_EQ(c.m.BlowestBedLevel[1], 9.7);
  EXPECT_DOUBLE_EQ(c.m.BlowestBedLevel[6], (3 * 10.0 + 11.0) / 4);  // (3, 2) has no cells
}

// A read stack of 1.0 m over a grid thickness of 0.8 m: F 310 = 1 takes the
// 0.2 m from the bottom up, F 310 = 2 raises the non-erodible level.
TEST(InitialBedLayers, ReadStackFittedToTheGrid) {
  struct Case {
    double lower, upper;
    double expectedLower, expectedUpper;
  };
  for (const Case& k : {Case{0.5, 0.5, 0.3, 0.5}, Case{0.1, 0.9, 0.0, 0.8}, Case{0.3, 0.3, 0.8 - 0.3, 0.3}}) {
    SCOPED_TRACE(testing::Message() << k.lower << " under " << k.upper);
    BedColumns c(2);
    c.m.ctl.F306Option = 1;
    c.m.ctl.F310Option = 1;
    c.setSedimentThickness(0.8);
    c.readStack({k.lower, k.upper});
    initialBedLayers(c.m, 1.0);
    EXPECT_NEAR(c.t(0), k.expectedLower, 1e-14);
    EXPECT_NEAR(c.t(1), k.expectedUpper, 1e-14);
    EXPECT_NEAR(c.t(0) + c.t(1), 0.8, 1e-14);
  }
  // A difference within 10 % stays.
  BedColumns c(2);
  c.m.ctl.F306Option = 1;
  c.m.ctl.F310Option = 1;
  c.setSedimentThickness(0.8);
  c.readStack({0.4, 0.45});
  initialBedLayers(c.m, 1.0);
  EXPECT_EQ(c.t(0), 0.4);
}

TEST(InitialBedLayers, ReadStackMovesTheNonErodibleLevel) {
  BedColumns c(2);
  c.m.flow.AlldataRead = 1;
  c.m.ctl.F310Option = 2;
  c.setSedimentThickness(0.8);
  c.readStack({0.4, 0.6});
  initialBedLayers(c.m, 1.0);
  // Every grid point of the block, corners and inner points alike, lies
  // the 1.0 m of its columns below the bed; the stack keeps its layers.
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j) EXPECT_NEAR(c.m.BedIJ(3, i, j), 9.0, 1e-9) << i << " " << j;
  EXPECT_EQ(c.t(0), 0.4);
  EXPECT_EQ(c.t(1), 0.6);
}

// An alldata stack with F 37 = 3: empty upper layers are zeroed from the
// top down, and the top index follows them down to the lowest empty one.
TEST(InitialBedLayers, EmptyUpperLayersOfAnAlldataStack) {
  BedColumns c(4);
  c.m.flow.AlldataRead = 1;
  c.m.ctl.F310Option = 2;
  c.readStack({0.3, 0.2, 1e-22, 0.0});
  initialBedLayers(c.m, 1.0);
  EXPECT_EQ(c.t(2), 0.0);
  EXPECT_EQ(c.t(1), 0.2);
  EXPECT_EQ(c.m.Bnolayers[1], 2);
}

// F 30 value 1 = 2: layer 1 of every column of the computation is emptied.
TEST(InitialBedLayers, LayerOneEmptiedForBedConcentrationFlag2) {
  for (int flag : {0, 2}) {
    BedColumns c(3);
    c.readStack({0.3, 0.2, 0.05});
    for (int b = 1; b <= 6; ++b) c.m.BSedDistrib(1, 1, b) = 0.4;
    c.m.ctl.BedConcFlag[0] = flag;
    c.m.grid.FirstBedCell = 2;
    c.m.grid.LastBedCell = 5;
    emptyBedLayerOne(c.m);
    for (int b = 1; b <= 6; ++b) {
      const bool emptied = flag == 2 && b >= 2 && b <= 5;
      EXPECT_EQ(c.t(1, b), emptied ? 0.0 : 0.2) << flag << " " << b;
      EXPECT_EQ(c.m.BSedDistrib(1, 1, b), emptied ? 0.0 : 0.4);
      EXPECT_EQ(c.t(0, b), 0.3);
      EXPECT_EQ(c.t(2, b), 0.05);
    }
  }
}

// The three stops, each with its lines in the log.
TEST(InitialBedLayers, StopsOnAStackThatCannotBe) {
  {
    BedColumns c(2);  // a fracres top layer thicker than the unit thickness
    c.m.sed.FracresRead = 1;
    c.readStack({0.25, 0.06});
    c.setSedimentThickness(0.31);
    EXPECT_EQ(test::exitCodeOf([&] { initialBedLayers(c.m, 0.05); }), -45);
    EXPECT_NE(c.log().find("Error in reading fracres file. Top layer larger then coarsest\n"
                           "grain size at i,j=1 1\n"),
              std::string::npos);
  }
  {
    BedColumns c(2);
    c.m.ctl.F306Option = 1;
    c.readStack({0.4, -0.1});
    EXPECT_EQ(test::exitCodeOf([&] { initialBedLayers(c.m, 0.05); }), -44);
    EXPECT_NE(c.log().find("Error, startup, negative bed layer at i,j=1 1\n"), std::string::npos);
  }
  {
    BedColumns c(2);  // 1.0 m read over 0.8 m of grid with F 310 = 0
    c.m.ctl.F306Option = 1;
    c.setSedimentThickness(0.8);
    c.readStack({0.5, 0.5});
    EXPECT_EQ(test::exitCodeOf([&] { initialBedLayers(c.m, 1.0); }), -8);
    EXPECT_NE(c.log().find("\nError for cell no. 1, i = 1, j = 1: The sediment thickness computed\n"
                           "from the difference between the grid bed level and the koordina file\n"
                           "is 0.800000 meters. The sum of the thickness of the bed sediment layers is "
                           "1.000000 meters\n"
                           "The reason for the error is lack of correspondence between the information\n"
                           "in the files: fracres, bedres, koomin and the unstruc/koordina.\n"
                           "The problem can be solved by using F 310 1 or 2 in the control file\n\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace nivra
