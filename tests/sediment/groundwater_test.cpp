// Groundwater under the banks: a strip of groundwater columns (the extra
// block, j = 2) beside the main grid (j = 1). Steady Darcy flow of uniform
// conductivity between two held levels is a straight line; without
// conductivity every column keeps its storage value.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "sediment/sediment.h"
#include "sediment/slides/slides.h"
#include "slide_grid.h"
#include "support/fatal_exit.h"

namespace nivra::test {
namespace {

constexpr int Strip = 11;

struct GroundwaterStrip : SlideGrid {
  explicit GroundwaterStrip(double conductivity)
      : SlideGrid(Strip, 2, {{1, 1}, {2, 2}}, [conductivity](Model& mm) {
          mm.ctl.F262Value2 = conductivity;
          mm.ctl.TimeStep = 1e6;
          mm.ctl.InnerIterations = 200;
        }) {
    setGridLevel(1, 0.0);                    // bed of the main grid
    setGridLevel(m.ctl.MaxK, 1.5);           // its water surface: the start level without "wlinit"
    for (int i = 1; i <= Strip; ++i) {
      setTop(i, 2, 10.0);                    // high banks: no cap
      if (i > 1 && i < Strip) makeDry(i, 1);
    }
    setTop(1, 1, 2.0);                       // wet ends of the main grid at two levels
    setTop(Strip, 1, 1.0);
  }
  double level(int i) const { return m.Bgroundwater[column(i, 2)]; }
};

TEST(Groundwater, SteadyDarcyFlowBetweenTwoWetColumnsIsAStraightLine) {
  GroundwaterStrip g(1.0);
  ASSERT_EQ(computeGroundwater(g.m), 0);
  EXPECT_EQ(g.level(1), 2.0);        // a wet partner holds its level exactly
  EXPECT_EQ(g.level(Strip), 1.0);
  for (int i = 2; i < Strip; ++i) {
    const double line = 2.0 - (i - 1) * (1.0 / (Strip - 1));
    EXPECT_NEAR(g.level(i), line, 0.01 * line) << "column " << i;
    EXPECT_EQ(g.m.Bgroundwater[g.column(i, 1)], g.level(i));  // the dry main column gets the same level
  }
  EXPECT_NE(g.m.WarningText.get().find("have not used 'wlinit' file"), std::string::npos);
}

TEST(Groundwater, WithoutConductivityEachColumnKeepsItsStorageValue) {
  GroundwaterStrip g(0.0);
  g.setTop(5, 2, 1.2);  // a dry bank below the start level: capped at its ground
  ASSERT_EQ(computeGroundwater(g.m), 0);
  EXPECT_EQ(g.level(1), 2.0);
  EXPECT_EQ(g.level(Strip), 1.0);
  for (int i : {2, 4, 6, 10}) EXPECT_NEAR(g.level(i), 1.5, 1e-12) << "column " << i;
  EXPECT_NEAR(g.level(5), 1.2, 1e-12);
  EXPECT_NEAR(g.m.Bgroundwater[g.column(5, 1)], 1.2, 1e-12);
}

TEST(Groundwater, StartFileRecordsOutsideTheGridOrWithoutAColumnAreSkipped) {
  GroundwaterStrip g(0.0);
  g.m.BcellIJ(4, 2) = 0;  // a position without a column
  std::ofstream(g.m.path("wlinit")) << "3 2 5.0\n0 2 7.0\n20 2 8.0\n4 2 6.0\n6 2 4.5\nx 1 1\n7 2 9.0\n";
  ASSERT_EQ(computeGroundwater(g.m), 0);
  EXPECT_NE(g.log().find("Have read 2 water level points from wlinit file\n"), std::string::npos);
  EXPECT_NEAR(g.level(3), 5.0, 1e-12);
  EXPECT_NEAR(g.level(6), 4.5, 1e-12);
  EXPECT_NEAR(g.level(7), 0.0, 1e-12);  // after the record that does not parse
}

// A level that is no number (nan, inf) is not read: the reading ends at its
// record, "boogie" names the record, the records before it are used and no
// file of the case changes.
TEST(Groundwater, AStartLevelThatIsNoNumberEndsTheReading) {
  const struct {
    const char* level;
    const char* shown;
  } cases[] = {{"nan", "nan"}, {"-inf", "-inf"}, {"INFINITY", "inf"}, {"NaN(1)", "nan"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    GroundwaterStrip g(0.0);
    std::ofstream(g.m.path("wlinit")) << "3 2 5.0\n6 2 " << c.level << "\n7 2 9.0\n";
    const auto files = folderFiles(g.dir.path());
    ASSERT_EQ(computeGroundwater(g.m), 0);
    EXPECT_NE(g.log().find("Warning: wlinit file, record no. 2: the level of i=6, j=2 is no number; the reading ends "
                           "there\n"),
              std::string::npos)
        << g.log();
    EXPECT_NE(g.log().find("Have read 1 water level points from wlinit file\n"), std::string::npos);
    EXPECT_NEAR(g.level(3), 5.0, 1e-12);
    EXPECT_NEAR(g.level(6), 0.0, 1e-12);
    EXPECT_NEAR(g.level(7), 0.0, 1e-12);
    EXPECT_EQ(folderFiles(g.dir.path()), files);
  }
}

// A start file of which not one record reads (levels typed with decimal
// commas run into text) stops the run with 1, naming where reading stopped.
TEST(Groundwater, AStartFileOfWhichNoRecordReadsEndsTheRun) {
  GroundwaterStrip g(0.0);
  std::ofstream(g.m.path("wlinit")) << "3 2 x5\n4 2 6.0\n";
  EXPECT_EQ(exitCodeOf([&] { computeGroundwater(g.m); }), 1);
  EXPECT_NE(g.log().find("Error: no record can be read from wlinit; reading stopped at line 1, at '3 2 x5'"),
            std::string::npos)
      << g.log();
}

// An empty start file gives no level the user meant to give: the run
// stops, and the levels are as they were.
TEST(Groundwater, AnEmptyStartFileStopsTheRunAndKeepsZeroLevels) {
  GroundwaterStrip g(0.0);
  std::ofstream(g.m.path("wlinit")).flush();
  ASSERT_EQ(exitCodeOf([&] { computeGroundwater(g.m); }), 1);
  EXPECT_NE(g.log().find("Error: no record can be read from wlinit; the file holds no record\n"), std::string::npos);
  for (int i = 2; i < Strip; ++i) EXPECT_EQ(g.level(i), 0.0);
}

TEST(Groundwater, TheSetUpIsRedoneForANewGrid) {
  GroundwaterStrip g(0.0);
  ASSERT_EQ(computeGroundwater(g.m), 0);
  g.m.Bgroundwater[g.column(3, 2)] = 7.0;
  ASSERT_EQ(computeGroundwater(g.m), 0);  // same grid: the level is carried on
  EXPECT_NEAR(g.level(3), 7.0, 1e-12);
  g.m.grid.blocks[2].iend = Strip - 1;    // a new grid: start levels again
  ASSERT_EQ(computeGroundwater(g.m), 0);
  EXPECT_NEAR(g.level(3), 1.5, 1e-12);
}

TEST(Groundwater, WithoutAGroundwaterBlockTheRunEnds) {
  GroundwaterStrip g(1.0);
  g.m.grid.blocks[2].extra = 0;
  EXPECT_EQ(exitCodeOf([&] { computeGroundwater(g.m); }), -9);
  EXPECT_NE(g.log().find("Error in groundwater computation: groundwater grid not generated\n"
                         "Data sets F ??? are missing in your control file\n\n"),
            std::string::npos);
  EXPECT_EQ(exitCodeOf([&] { groundwaterCoefficients(g.m); }), -8);
  EXPECT_NE(g.log().find("Error in groundwater computation: no extra block in the grid\n"), std::string::npos);
}

// The groundwater levels come with F 262, the bed levels of its columns with
// the slides (F 236) or the stresses (F 248): a run that lacks either ends
// naming the data sets that make it.
TEST(Groundwater, ARunWithoutItsArraysEndsNamingTheDataSetsThatMakeThem) {
  const struct {
    const char* lacking;
    Array<double> Model::*array;
    const char* named;
  } cases[] = {
      {"groundwater levels", &Model::Bgroundwater, "the groundwater levels (F 262)"},
      {"bed levels", &Model::Bthixolevel, "the bed levels of the groundwater columns (F 236 or F 248)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lacking);
    GroundwaterStrip g(1.0);
    (g.m.*k.array) = Array<double>();
    EXPECT_EQ(exitCodeOf([&] { computeGroundwater(g.m); }), -9);
    EXPECT_NE(g.log().find(std::string("Error in groundwater computation: the groundwater arrays are missing: ") +
                           k.named + "\n"),
              std::string::npos)
        << g.log();
  }
}

}  // namespace
}  // namespace nivra::test
