// Prescribed dredging from "bagger": the window weight, the columns of an
// area, the dredged volume in "bag_res", and the refusals of a faulty file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// Grid points i = 0..12, j = 0..10; column (i, j) = b = 20 i + j with a plan
// area that differs per column; the bed at 2 m everywhere unless a test
// shapes it; dredging planes for two operations.
struct DredgeGrid : test::SizedModel {
  DredgeGrid()
      : SizedModel({.maxI = 12, .maxJ = 10, .maxK = 3, .cells = 300, .surfaces = 300, .points = 300},
                   test::Arrays::All, [](Model& mm) {
                     mm.log.create();
                     mm.ctl.DredgingMode = 2;
                   }) {
    m.ctl.TimeStep = 60.0;
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 10; ++j) {
        m.BcellIJ(i, j) = column(i, j);
        m.Barea[column(i, j)] = 1.0 + 0.1 * i + 0.01 * j;
      }
    for (int i = 0; i <= 12; ++i)
      for (int j = 0; j <= 10; ++j) m.Zgrid(i, j, 1) = 2.0;
  }
  static int column(int i, int j) { return 10 * (i - 1) + j; }
  void bagger(const std::string& text) { std::ofstream(m.path("bagger")) << text; }
  std::string bagRes() const {
    std::ifstream in(m.path("bag_res"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int at(double t) {
    m.flow.stime = t;
    return dredgeBed(m);
  }
};

// K lines for every grid point of i1..i2 x j1..j2 at one level.
std::string levels(int i1, int i2, int j1, int j2, double z) {
  std::string s;
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) s += "K " + std::to_string(i) + " " + std::to_string(j) + " 0 0 " + std::to_string(z) + "\n";
  return s;
}

// One column (3, 3) 1 m above its target in a window 0..3600 s with 60 s
// steps: half way the weight is 0.5, with less than a step left it is 1,
// and the window's ends do nothing.
TEST(Dredging, WindowWeightGrowsToTheWholeDifference) {
  const struct {
    double t, weight;
    bool line;
  } cases[] = {{1800.0, 0.5, true}, {3570.0, 1.0, true}, {0.0, 0.0, false}, {3600.0, 0.0, false}, {900.0, 0.25, true}};
  for (const auto& c : cases) {
    DredgeGrid g;
    g.bagger("T 0 3600\nL 1.0\nN 2 3 2 3\n" + levels(2, 3, 2, 3, 1.0));
    ASSERT_EQ(g.at(c.t), 0);
    const int b = DredgeGrid::column(3, 3);
    EXPECT_DOUBLE_EQ(g.m.Bedmove[b], -c.weight) << c.t;
    const std::string res = g.bagRes();
    EXPECT_EQ(res.rfind("Time [sec], Volume [m3]\n\nHave read 1 T data sets and 4 K data sets from bagger file\n", 0),
              0u);
    const std::string header =
        "Time [sec], Volume [m3]\n\nHave read 1 T data sets and 4 K data sets from bagger file\n";
    EXPECT_EQ(res.size() > header.size(), c.line) << c.t;
    if (c.line) {
      char expected[100];
      std::snprintf(expected, sizeof expected, "%lf, %lf\n", c.t, -c.weight * g.m.Barea[b]);
      EXPECT_NE(res.find(expected), std::string::npos) << res;
    }
  }
}

// N 5 10 3 8 works on the columns i = 6..10, j = 4..8 and no other; each
// is lowered by the mean of its corners' targets minus the mean of its
// corners' bed, never raised, and the volume of the step is the sum of
// area x weight x lowering.
TEST(Dredging, AreaColumnsAndVolumeByHand) {
  DredgeGrid g;
  // A bed sloping in i and a target sloping in j: the column means cross.
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 10; ++j) g.m.Zgrid(i, j, 1) = 1.0 + 0.1 * i;
  std::string text = "T 0 1000\nN 5 10 3 8\n";
  for (int i = 5; i <= 10; ++i)
    for (int j = 3; j <= 8; ++j) text += "K " + std::to_string(i) + " " + std::to_string(j) + " 7 7 " + std::to_string(1.2 + 0.05 * j) + "\n";
  g.bagger(text);
  ASSERT_EQ(g.at(250.0), 0);
  double volume = 0.0;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 10; ++j) {
      const int b = DredgeGrid::column(i, j);
      double expected = 0.0;
      if (i >= 6 && i <= 10 && j >= 4 && j <= 8) {
        const double bed = 1.0 + 0.1 * (i - 0.5), target = 1.2 + 0.05 * (j - 0.5);
        expected = target < bed ? 0.25 * (target - bed) : 0.0;
        volume += g.m.Barea[b] * expected;
      }
      EXPECT_NEAR(g.m.Bedmove[b], expected, 1e-12) << i << " " << j;
    }
  EXPECT_LT(volume, 0.0);
  char line[100];
  std::snprintf(line, sizeof line, "250.000000, %lf\n", volume);
  EXPECT_NE(g.bagRes().find(line), std::string::npos) << g.bagRes();
}

// Two operations open at once give two lines in operation order; an
// operation beyond the first F 386 with an area but no levels is skipped.
TEST(Dredging, OperationsInOrderAndThoseWithoutLevelsSkipped) {
  DredgeGrid g;
  g.m.ctl.DredgingMode = 2;
  g.bagger("Free text: dredging plan\nT 0 1000 N 2 3 2 3\n" + levels(2, 3, 2, 3, 1.0) +
           "T 100 2000 N 4 5 4 5\n" + levels(4, 5, 4, 5, 1.5) + "T 0 3000 N 6 7 6 7\n");
  ASSERT_EQ(g.at(500.0), 0);
  const std::string res = g.bagRes();
  const size_t first = res.find("500.000000, -"), second = res.find("500.000000, -", first + 1);
  ASSERT_NE(second, std::string::npos) << res;
  EXPECT_EQ(res.find("500.000000, -", second + 1), std::string::npos);
  EXPECT_NEAR(g.m.Bedmove[DredgeGrid::column(3, 3)], -0.5, 1e-12);
  EXPECT_NEAR(g.m.Bedmove[DredgeGrid::column(5, 5)], -0.5 * 400.0 / 1900.0, 1e-12);
  EXPECT_EQ(g.m.Bedmove[DredgeGrid::column(7, 7)], 0.0);
  EXPECT_NE(res.find("Have read 3 T data sets and 8 K data sets"), std::string::npos);
  char firstLine[100];
  std::snprintf(firstLine, sizeof firstLine, "500.000000, %lf\n", -0.5 * g.m.Barea[DredgeGrid::column(3, 3)]);
  EXPECT_EQ(res.find(firstLine), first);
}

// Every fault of the file ends the run with its message and code before
// anything is dredged; no file of the case changes ("bag_res" of an earlier
// run stays as it was), only "boogie" gets the message. A time, level or
// target level that is no number, or a target level no bed has, is a fault,
// and so is a dredged operation that gives none of its grid points a level.
TEST(Dredging, FaultyFilesAreRefused) {
  std::string manyT, manyN = "T 0 10\n";
  for (int n = 0; n <= 100; ++n) manyT += "T 0 10\n";
  for (int a = 0; a <= 20; ++a) manyN += "N 2 3 2 3\n";
  const struct {
    const char* name;
    std::string text;
    int code;
    const char* message;
  } cases[] = {
      {"end before start", "T 10 5\n", -5, "Error for T data set no. 1 in bagger file\n"},
      {"T short", "T 10\n", -5, "Error for T data set no. 1 in bagger file\n"},
      {"L without number", "T 0 10\nL x\n", -4, "Error for L data set no. 1 in bagger file\n"},
      {"N at i1 = 1", "T 0 10\nT 0 20\nN 1 3 2 3\n", -5, "Error for dredging no. 2, N data set no. 1, in bagger file\n"},
      {"N beyond MaxJ", "T 0 10\nN 2 3 2 11\n", -5, "Error for dredging no. 1, N data set no. 1, in bagger file\n"},
      {"N reversed", "T 0 10\nN 4 3 2 3\n", -5, "Error for dredging no. 1, N data set no. 1, in bagger file\n"},
      {"N before T", "N 2 3 2 3\n", -5, "Error for dredging no. 0, N data set no. 1, in bagger file\n"},
      {"K outside its area", "T 0 10\nN 2 3 2 3\nK 4 3 0 0 1.5\n", -6,
       "Error for K data set in bagger file: Dredging no. 1, area no. 1, i=4, j=3, level=1.500000\n"},
      {"K before N", "T 0 10\nN 2 3 2 3\nT 0 10\nK 2 3 0 0 1\n", -6,
       "Error for K data set in bagger file: Dredging no. 2, area no. 0, i=2, j=3, level=1.000000\n"},
      {"K beyond F 386", "T 0 1\nT 0 1\nT 0 10\nN 2 3 2 3\nK 2 3 0 0 1\n", -6,
       "Error for K data set in bagger file: Dredging no. 3, area no. 1, i=2, j=3, level=1.000000\n"},
      {"K short", "T 0 10\nN 2 3 2 3\nK 2 3 0\n", -6, "Error for K data set in bagger file: Dredging no. 1"},
      {"an area without K", "T 0 10\nT 0 10\nN 2 3 2 3\nN 5 6 5 6\n", 1,
       "Error in bagger file: dredging no. 2 gives none of the 8 grid points of its areas a K data set; they would be "
       "dredged to the level 0 m\n"},
      {"101 operations", manyT, -5, "Error for T data set no. 101 in bagger file\n"},
      {"21 areas", manyN, -5, "Error for dredging no. 1, N data set no. 21, in bagger file\n"},
      {"T end nan", "T 0 10\nT 0 nan\n", -5, "Error for T data set no. 2 in bagger file\n"},
      {"T -inf inf", "T -inf inf\n", -5, "Error for T data set no. 1 in bagger file\n"},
      {"L nan", "T 0 10\nL nan\n", -4, "Error for L data set no. 1 in bagger file\n"},
      {"L inf", "T 0 10\nL -inf\n", -4, "Error for L data set no. 1 in bagger file\n"},
      {"K nan", "T 0 10\nN 2 3 2 3\nK 2 3 0 0 nan\n", -6,
       "Error for K data set in bagger file: Dredging no. 1, area no. 1, i=2, j=3, level=nan\n"},
      {"K inf", "T 0 10\nN 2 3 2 3\nK 3 2 0 0 INF\n", -6,
       "Error for K data set in bagger file: Dredging no. 1, area no. 1, i=3, j=2, level=inf\n"},
      {"K -1e308", "T 0 10\nN 2 3 2 3\nK 2 3 0 0 1\nK 3 3 0 0 -1e308\n", -6,
       "Error for K data set in bagger file: Dredging no. 1, area no. 1, i=3, j=3, level=-1000000"},
  };
  for (const auto& c : cases) {
    DredgeGrid g;
    g.bagger(c.text);
    const std::string earlier = "Time [sec], Volume [m3]\n\nof an earlier run\n";
    std::ofstream(g.m.path("bag_res")) << earlier;
    const auto before = test::folderFiles(g.dir.path());
    EXPECT_EQ(test::exitCodeOf([&] { g.at(5.0); }), c.code) << c.name;
    EXPECT_NE(g.log().find(c.message), std::string::npos) << c.name << "\n" << g.log();
    EXPECT_EQ(test::folderFiles(g.dir.path()), before) << c.name;
    EXPECT_EQ(g.m.side.DredgeLastOperation, -1) << c.name;
    for (int b = 0; b <= 120; ++b) ASSERT_EQ(g.m.Bedmove[b], 0.0) << c.name;
  }
}

// Grid points of an area without a K data set keep the target 0 m: the
// column is dredged towards it, and "bag_res" and "boogie" say so once for
// each operation that does it. An operation whose points all have levels,
// and one beyond F 386 (not dredged), say nothing.
TEST(Dredging, PointsWithoutALevelAreDredgedToZeroWithOneWarningPerOperation) {
  DredgeGrid g;
  // Operation 1: area 2..3 x 2..3 with (3, 3) left out, and area 4..5 x 2..3
  // with no K at all; operation 2 whole; operation 3 beyond F 386.
  std::string first = "T 0 1000\nN 4 5 2 3\nN 2 3 2 3\n";
  for (const char* k : {"K 2 2 0 0 1\n", "K 2 3 0 0 1\n", "K 3 2 0 0 1\n"}) first += k;
  g.bagger(first + "T 0 1000\nN 6 7 6 7\n" + levels(6, 7, 6, 7, 1.0) + "T 0 1000\nN 8 9 8 9\n");
  ASSERT_EQ(g.at(999.5), 0);
  const std::string warning =
      "Warning in bagger file: dredging no. 1 has 5 grid points of its areas without a K data set; they are dredged to "
      "the level 0 m\n";
  EXPECT_EQ(g.bagRes().rfind("Time [sec], Volume [m3]\n\n" + warning +
                                 "Have read 3 T data sets and 7 K data sets from bagger file\n",
                             0),
            0u)
      << g.bagRes();
  EXPECT_NE(g.log().find(warning), std::string::npos) << g.log();
  EXPECT_EQ(g.log().find("dredging no. 2 has"), std::string::npos);
  EXPECT_EQ(g.log().find("dredging no. 3 has"), std::string::npos);
  // Column (3, 3): corners 1, 1, 1 and 0 m under a bed of 2 m, the full
  // weight with less than a step left.
  EXPECT_NEAR(g.m.Bedmove[DredgeGrid::column(3, 3)], 0.75 - 2.0, 1e-12);
  EXPECT_NEAR(g.m.Bedmove[DredgeGrid::column(5, 3)], -2.0, 1e-12);
  EXPECT_NEAR(g.m.Bedmove[DredgeGrid::column(7, 7)], -1.0, 1e-12);
}

TEST(Dredging, FilesThatWillNotOpen) {
  {
    DredgeGrid g;
    EXPECT_EQ(test::exitCodeOf([&] { g.at(5.0); }), -8);
    EXPECT_NE(g.log().find("Could not open 'baggger' file\n"), std::string::npos);
  }
  {
    DredgeGrid g;
    g.bagger("T 0 10\n");
    std::filesystem::create_directory(g.m.path("bag_res"));
    EXPECT_EQ(test::exitCodeOf([&] { g.at(5.0); }), -9);
    EXPECT_NE(g.log().find("Could not open 'bag_res' file\n"), std::string::npos);
  }
  {
    DredgeGrid g;
    g.bagger("T 0 10\nN 2 3 2 3\n" + levels(2, 3, 2, 3, 1.0));
    ASSERT_EQ(g.at(1.0), 0);
    std::filesystem::remove(g.m.path("bag_res"));
    std::filesystem::create_directory(g.m.path("bag_res"));
    EXPECT_EQ(test::exitCodeOf([&] { g.at(5.0); }), -10);
  }
}

}  // namespace
}  // namespace nivra
