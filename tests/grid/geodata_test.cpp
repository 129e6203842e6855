// Geodata points and the bed interpolation: the reader of the three file
// formats and its failures, the quadrant interpolation of the bed levels
// (serial and parallel), the removal triangle and the plan point-in-cell test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <omp.h>

#include "grid/grid.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "runcontrol/runcontrol.h"
#include "support/comma_locale.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using test::CommaLocaleTest;

using Point = std::array<double, 3>;  // x, y, z

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string geodataFile(const std::vector<Point>& points) {
  std::string text;
  char line[128];
  for (const Point& p : points) {
    std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", p[0], p[1], p[2]);
    text += line;
  }
  return text + "Z 0.0 0.0 0.0 \n";
}

// A model in its own case folder with a small structured grid.
struct GridCase : test::SizedModel {
  explicit GridCase(int maxI = 10, int maxJ = 10)
      : SizedModel({.maxI = maxI, .maxJ = maxJ, .maxK = 3}, test::Arrays::Structured,
                   [](Model& m) { m.ctl.F47Value2 = 1e10; }) {}  // no search window
  // Block `b` with cell ranges istart..iend, jstart..jend (grid points from
  // istart-1 and jstart-1), bed-following.
  Block& block(int b, int istart, int iend, int jstart, int jend) {
    Block& blk = m.grid.blocks[b];
    setCreationValues(blk, istart, iend, jstart, jend, 0, m.ctl.MaxK);
    m.grid.NoBlocks = std::max(m.grid.NoBlocks, b);
    return blk;
  }
  void setPoints(const std::vector<Point>& points) {
    GeodataState& g = m.geo;
    const long long n = static_cast<long long>(points.size()) + GeodataState::SparePoints;
    ASSERT_TRUE(g.GeodataX.allocate(n) && g.GeodataY.allocate(n) && g.GeodataZ.allocate(n) &&
                g.GeodataFlag.allocate(n));
    for (size_t k = 0; k < points.size(); ++k) {
      g.GeodataX[k] = points[k][0];
      g.GeodataY[k] = points[k][1];
      g.GeodataZ[k] = points[k][2];
    }
    g.NoGeodataPoints = static_cast<int>(points.size());
  }
  double bed(int i, int j) const { return m.Zgrid(i, j, 1); }
  std::string bedLog() const { return dir.read("boogie.bed"); }
};

// ---------------------------------------------------------------------------
// Bed levels from a "geodata" file: four points around every grid point on
// 3-4-5 triangles, so the inverse distances are 1/5, 1/5, 1/10, 1/10.

// Geodata points of grid point (i, j) at (20 i, 20 j): north-east at
// distance 5, north-west at 5, south-west at 10, south-east at 10.
std::vector<Point> pointsAround(int i, int j) {
  const double x = 20.0 * i, y = 20.0 * j;
  const double base = 100.0 + 3.0 * i + 0.5 * j;
  return {{x + 3, y + 4, base + 1.0},
          {x - 4, y + 3, base + 2.0},
          {x - 6, y - 8, base + 4.0},
          {x + 8, y - 6, base + 8.0}};
}

double handInterpolated(int i, int j) {
  const double base = 100.0 + 3.0 * i + 0.5 * j;
  // weights 0.2, 0.2, 0.1, 0.1 of the levels base + 1, + 2, + 4, + 8
  return (0.2 * (base + 1.0) + 0.2 * (base + 2.0) + 0.1 * (base + 4.0) + 0.1 * (base + 8.0)) / 0.6;
}

struct InterpolatedRun {
  GridCase c;
  // `processLocale`: a locale the whole process has while bedinter runs.
  explicit InterpolatedRun(int threads, char runLetter, const std::string& processLocale = "") {
    // Block 1: grid points i = 1..6, j = 1..5. Block 2 is skipped and
    // block 3 has fixed levels: their points keep their levels.
    c.block(1, 2, 6, 2, 5);
    c.block(2, 8, 9, 2, 3).skip = 1;
    c.block(3, 8, 9, 5, 6).kstart = 0;
    std::vector<Point> points;
    for (int i = 1; i <= 6; ++i) {
      for (int j = 1; j <= 5; ++j) {
        for (const Point& p : pointsAround(i, j)) points.push_back(p);
      }
    }
    c.dir.write("geodata", geodataFile(points));
    for (int i = 0; i <= 11; ++i) {
      for (int j = 0; j <= 11; ++j) {
        c.m.Xgrid(i, j) = 20.0 * i;
        c.m.Ygrid(i, j) = 20.0 * j;
        c.m.Zgrid(i, j, 1) = -7.0;
      }
    }
    c.m.ctl.NoThreads = threads;
    c.m.ctl.RunLetter = runLetter;
    std::unique_ptr<test::ProcessCommaLocale> locale;
    if (!processLocale.empty()) locale = std::make_unique<test::ProcessCommaLocale>(processLocale);
    // On a thread of its own, as the initial run or a worker calls it: that
    // thread sets the team size of F 206 once, and bedinter keeps it.
    std::thread worker([&] {
      applyTeamSize(c.m);
      result = bedinter(c.m);
      teamAfter = omp_get_max_threads();
    });
    worker.join();
    EXPECT_EQ(result, 0);
  }
  int result = -1;
  int teamAfter = 0;
};

TEST(Geodata, BedLevelsAreInverseDistanceValuesSerialAndWithFourThreads) {
  InterpolatedRun serial(0, 'N');
  InterpolatedRun parallel(4, 'N');
  const Model& m = serial.c.m;
  EXPECT_EQ(m.geo.NoGeodataPoints, 120);
  EXPECT_EQ(m.WarningText.get(), "Finished bed interpolation");
  for (int i = 0; i <= 11; ++i) {
    for (int j = 0; j <= 11; ++j) {
      const bool inBlock1 = i >= 1 && i <= 6 && j >= 1 && j <= 5;
      if (inBlock1) {
        EXPECT_NEAR(serial.c.bed(i, j), handInterpolated(i, j), 1e-10) << i << "," << j;
      } else {
        EXPECT_EQ(serial.c.bed(i, j), -7.0) << i << "," << j;  // outside block 1
      }
      EXPECT_EQ(parallel.c.bed(i, j), serial.c.bed(i, j)) << i << "," << j;
    }
  }
  // The reader's lines come first, and no grid point lacked a neighbour.
  EXPECT_EQ(serial.c.bedLog(),
            "Number of points in geodata file: 120\nNumber of points read from geodata file: 120\n");
  EXPECT_EQ(parallel.c.bedLog(), serial.c.bedLog());
  EXPECT_EQ(serial.teamAfter, 1);
  EXPECT_EQ(parallel.teamAfter, 4);
}

TEST(Geodata, FourThreadsWriteTheSameWholeLogLines) {
  // Run letter D logs several lines per grid point from every thread.
  InterpolatedRun serial(0, 'D');
  InterpolatedRun parallel(4, 'D');
  const std::string log = serial.c.bedLog();
  EXPECT_NE(log.find("Interpolation point (     1,     1) from      0      1      2      3\n"),
            std::string::npos);
  EXPECT_NE(log.find("Details point (1,1) z-value: "), std::string::npos);
  EXPECT_EQ(sortedLines(parallel.c.bedLog()), sortedLines(log));
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(parallel.c.bed(i, j), serial.c.bed(i, j));
  }
}

// The window toolkit may give the process a locale with a decimal comma; the
// team threads, which no scope of the calling thread reaches, still read the
// points and write the log lines with a '.'.
TEST_F(CommaLocaleTest, TeamThreadsWriteTheBedLogWithAPoint) {
  InterpolatedRun plain(0, 'D');
  InterpolatedRun parallel(4, 'D', comma);
  const std::string log = parallel.c.bedLog();
  EXPECT_NE(log.find("Details point (1,1) z-value: "), std::string::npos);
  EXPECT_FALSE(std::regex_search(log, std::regex("[0-9],[0-9]{6}")));  // no "%lf" with a comma
  EXPECT_EQ(sortedLines(log), sortedLines(plain.c.bedLog()));
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(parallel.c.bed(i, j), handInterpolated(i, j), 1e-10);
  }
}

// ---------------------------------------------------------------------------
// The rules of one grid point: grid point (1, 1) at the origin; the three
// other grid points of the block lie far away.

struct PointCase {
  const char* name;
  std::vector<Point> points;  // numbered 0, 1, ... in this order
  double expected;
  int variant = 0;             // F 129
  double window = 1e10;        // F 47 value 2
  char runLetter = 'N';        // F 1
  const char* logLine = nullptr;  // text the log must hold
  // The run's end: 1 when none of the grid points has geodata points
  // around it (each falls back on an approximate level, which it keeps).
  int stop = 0;
};

void PrintTo(const PointCase& p, std::ostream* os) { *os << p.name; }

class GridPointRule : public ::testing::TestWithParam<PointCase> {};

TEST_P(GridPointRule, GivesTheLevel) {
  const PointCase& p = GetParam();
  GridCase c;
  c.block(1, 2, 2, 2, 2);
  const double far = 1e6;
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      c.m.Xgrid(i, j) = (i - 1) * far;
      c.m.Ygrid(i, j) = (j - 1) * far;
      c.m.Zgrid(i, j, 1) = 77.0;
    }
  }
  c.m.ctl.F129Option = p.variant;
  c.m.ctl.F47Value2 = p.window;
  c.m.ctl.RunLetter = p.runLetter;
  if (!p.points.empty()) c.setPoints(p.points);
  EXPECT_EQ(test::exitCodeOf([&] { EXPECT_EQ(bedinter(c.m), 0); }), p.stop);
  EXPECT_NEAR(c.bed(1, 1), p.expected, 1e-12);
  if (p.logLine) {
    EXPECT_NE(c.bedLog().find(p.logLine), std::string::npos) << c.bedLog();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Geodata, GridPointRule,
    ::testing::Values(
        // A point on the grid point is in the north-east quadrant at
        // distance 0 and gives its level (1e-20 guard of the weights).
        PointCase{"OnGridPointAllFour", {{0, 0, 5}, {-1, 1, 7}, {-1, -1, 9}, {1, -1, 11}}, 5.0},
        PointCase{"OnGridPointWithSouthWest", {{0, 0, 5}, {-2, -2, 9}}, 5.0},
        // South-west empty: the north-west/south-east pair decides, the
        // coinciding point is not used: (7 + 11) / 2.
        PointCase{"PairNorthWestSouthEast", {{0, 0, 5}, {-1, 2, 7}, {2, -1, 11}}, 9.0},
        // Only north-east and south-east: mean of the two, both warnings.
        // Every grid point of the block falls back: the run stops.
        PointCase{"OnlyEastQuadrantsGiveTheMean", {{1, 1, 4}, {2, -3, 10}}, 7.0, 0, 1e10, 'N',
                  "\nWarning, using approximate value for i,j=1 1\nWarning, scewed value for i,j=1 1\n", 1},
        // F 129 = 1 with d1 = d3 = 1, d2 = d4 = 3: 0.75 (2 + 4) / 2 + 0.25 (6 + 8) / 2 = 4.
        PointCase{"PairWeighting", {{0.6, 0.8, 2}, {-3, 0, 6}, {-0.6, -0.8, 4}, {1.8, -2.4, 8}}, 4.0, 1},
        // The same points by inverse distance: (2 + 4) / 1 + (6 + 8) / 3 over 2 + 2/3.
        PointCase{"InverseDistance", {{0.6, 0.8, 2}, {-3, 0, 6}, {-0.6, -0.8, 4}, {1.8, -2.4, 8}},
                  (6.0 + 14.0 / 3.0) / (2.0 + 2.0 / 3.0)},
        // Point 0 is the nearest of its quadrant and is used: (3 + 5) / 2.
        PointCase{"FirstPointOfTheFileIsUsed", {{1, 1, 3}, {2, 2, 100}, {-1, -1, 5}}, 4.0},
        // Of two equally near points the first stays: (3 + 5) / 2, not (50 + 5) / 2.
        PointCase{"FirstOfEquallyNearStays", {{1, 0, 3}, {0, 1, 50}, {-0.6, -0.8, 5}}, 4.0},
        // With a window of 5 the far west and east points drop out: pair 1-3.
        PointCase{"WindowLeavesOutFarPoints", {{1, 1, 3}, {-6, 1, 100}, {-1, -1, 5}, {6, -1, 100}}, 4.0, 0, 5.0},
        // With a window the south-east quadrant lies strictly east: the
        // point straight south counts nowhere, the pair 1-3 decides.
        PointCase{"WindowSouthEastIsStrictlyEast", {{1, 1, 3}, {-1, 1, 7}, {-1, -1, 5}, {0, -1, 9}}, 4.0, 0, 5.0},
        // Without a window that point is the south-east one: all four by
        // inverse distance, equal distances: (3 + 7 + 5 + 9) / 4 weighted
        // 1/sqrt2 three times and 1 once.
        PointCase{"NoWindowSouthIsSouthEast", {{1, 1, 3}, {-1, 1, 7}, {-1, -1, 5}, {0, -1, 9}},
                  ((3.0 + 7.0 + 5.0) / std::sqrt(2.0) + 9.0) / (3.0 / std::sqrt(2.0) + 1.0)},
        // Run letter D: a point nearer than F 47 value 1 gives its level;
        // the south-east quadrant is tested first.
        PointCase{"ExactValueWithRunLetterD", {{0.01, 0.01, 3}, {0.02, -0.01, 8}, {-1, -1, 5}}, 8.0, 0, 1e10, 'D',
                  "Using exact value for 1 1: 8.000000\n"},
        // No point at all (and no geodata file): the level stays.
        PointCase{"NoPointKeepsTheLevel", {}, 77.0, 0, 1e10, 'N',
                  "\nWarning, have not interpolated i,j=1 1\nWarning, scewed value for i,j=1 1\n"}),
    [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST(Geodata, DistanceTestAndGapFillingOfBlock1) {
  // F 129 = 2: grid points 100 m apart, plan cells of 100 m2 (h = 10): a
  // grid point whose nearest geodata point is more than 20 m away gets no
  // level, then block 1 fills it along its i line.
  GridCase c;
  c.block(1, 2, 4, 2, 2);  // grid points i = 1..4, j = 1..2
  for (int i = 0; i <= 11; ++i) {
    for (int j = 0; j <= 11; ++j) {
      c.m.Xgrid(i, j) = 100.0 * i;
      c.m.Ygrid(i, j) = 100.0 * j;
      c.m.m_armap(i, j) = 100.0;
    }
  }
  auto around = [](double x, double y, double z) {
    return std::vector<Point>{{x + 1, y + 1, z}, {x - 1, y + 1, z}, {x - 1, y - 1, z}, {x + 1, y - 1, z}};
  };
  std::vector<Point> points;
  for (auto p : around(100, 100, 10)) points.push_back(p);  // grid point (1, 1)
  for (auto p : around(400, 100, 40)) points.push_back(p);  // grid point (4, 1)
  for (auto p : around(100, 200, 10)) points.push_back(p);  // grid point (1, 2)
  c.setPoints(points);
  c.m.ctl.F129Option = 2;
  EXPECT_EQ(bedinter(c.m), 0);
  // j = 1: i = 2 from 10 (one line back) and 40 (two lines on): t = 0.5 / 1.5,
  // 2/3 x 10 + 1/3 x 40 = 20; i = 3 then from 20 and 40: 30.
  EXPECT_NEAR(c.bed(1, 1), 10.0, 1e-12);
  EXPECT_NEAR(c.bed(2, 1), 20.0, 1e-12);
  EXPECT_NEAR(c.bed(3, 1), 30.0, 1e-12);
  EXPECT_NEAR(c.bed(4, 1), 40.0, 1e-12);
  // j = 2: nothing valued beyond i = 1: every point takes the level behind it.
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(c.bed(i, 2), 10.0, 1e-12) << i;
}

TEST(Geodata, DistanceTestLeavesOtherBlocksWithoutLevel) {
  GridCase c;
  c.block(1, 2, 2, 2, 2);
  c.block(2, 5, 5, 5, 5);  // grid points (4..5, 4..5), far from every geodata point
  for (int i = 0; i <= 11; ++i) {
    for (int j = 0; j <= 11; ++j) {
      c.m.Xgrid(i, j) = 100.0 * i;
      c.m.Ygrid(i, j) = 100.0 * j;
      c.m.m_armap(i, j) = 100.0;
    }
  }
  c.setPoints({{150, 150, 3}});
  c.m.ctl.F129Option = 2;
  // No grid point has the point on enough sides: the run stops, the levels set.
  EXPECT_EQ(test::exitCodeOf([&] { bedinter(c.m); }), 1);
  EXPECT_EQ(c.bed(4, 4), -1e10);
  EXPECT_EQ(c.bed(5, 5), -1e10);
}

TEST(Geodata, BlockOutsideTheArraysIsLeftOutAndLogged) {
  GridCase c(4, 4);  // grid points 0..5
  c.block(1, 2, 9, 2, 3);
  c.setPoints({{0, 0, 1}});
  EXPECT_EQ(bedinter(c.m), 0);
  EXPECT_NE(c.bedLog().find("Block 1 lies outside the structured grid: its bed is not interpolated\n"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// The reader: failures as a table of result, point count and log tail.

struct ReadFailure {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  double result;
  int points;
  std::string logTail;
  double allocationLimit = -1.0;
  long long readLimit = 500000000;
  int mpiBlocks = 0;  // F 308
  int stop = 0;       // the code the read ends the run with
};

void PrintTo(const ReadFailure& f, std::ostream* os) { *os << f.name; }

class GeodataReadFailure : public ::testing::TestWithParam<ReadFailure> {};

TEST_P(GeodataReadFailure, ReportsItAndStoresNothingUnchecked) {
  const ReadFailure& f = GetParam();
  GridCase c;
  for (const auto& [name, text] : f.files) c.dir.write(name, text);
  c.m.AllocationLimit = f.allocationLimit;
  c.m.geo.GeodataReadLimit = f.readLimit;
  c.m.ctl.MpiBlocks = f.mpiBlocks;
  double result = 0.0;
  EXPECT_EQ(test::exitCodeOf([&] { result = readGeodata(c.m); }), f.stop);
  EXPECT_EQ(result, f.result);
  EXPECT_EQ(c.m.geo.NoGeodataPoints, f.points);
  const std::string log = c.bedLog();
  EXPECT_TRUE(endsWith(log, f.logTail)) << log;
  if (f.result > 0.0) {  // failed allocation: no arrays to read from
    EXPECT_TRUE(c.m.geo.GeodataX.null());
    EXPECT_TRUE(c.m.geo.GeodataFlag.null());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Geodata, GeodataReadFailure,
    ::testing::Values(
        ReadFailure{"NoFile", {}, -2.0, 0, "Could not open file geodata/geodatak/geodatm\n"},
        // A file of no point read stops the run (its reason in "boogie").
        ReadFailure{"OnlyRecordHasTwoNumbers", {{"geodata", "E 1 2\n"}}, 0.0, 0,
                    "Number of points in geodata file: 0\n"
                    "\nProbable error in geodata file. Last read charachter: E\n"
                    "Last read 2 number of floating points.\n",
                    -1.0, 500000000, 0, 1},
        ReadFailure{"IncompleteRecordEndsTheData", {{"geodata", "E 1 2 3\nE 4 x 6\nE 7 8 9\n"}}, 0.0, 1,
                    "Number of points in geodata file: 1\n"
                    "Warning, incomplete record after point 1 in geodata file: the rest is not read\n"
                    "Number of points read from geodata file: 1\n"},
        ReadFailure{"ValueThatIsNoNumberEndsTheData", {{"geodatm", "1,2,3\n4,5,inf\n7,8,9\n"}}, 0.0, 1,
                    "Number of points in geodata file: 1\n"
                    "Warning, incomplete record after point 1 in geodata file: the rest is not read\n"
                    "Number of points read from geodata file: 1\n"},
        ReadFailure{"MalformedGeodatkLine", {{"geodatk", "0,1,2,3,\n1,4;5,6,\n2,7,8,9,\n"}}, 0.0, 1,
                    "Warning, incomplete record after point 1 in geodata file: the rest is not read\n"
                    "Number of points read from geodata file: 1\n"},
        // Too many points for the memory: x fits (5005 x 8 bytes), y, z and
        // the flags do not; nothing is stored and no array is left.
        ReadFailure{"TooManyPointsForTheMemory", {{"geodata", "E 1 2 3\nE 4 5 6\nE 7 8 9\n"}},
                    2 * 5005 * 8.0 + 5005 * 4.0, 0,
                    "Number of points in geodata file: 3\n"
                    "Could not allocate memory for 3 geodata points: 100100 bytes missing\n",
                    50000.0},
        // Too many records for one read: the first two are kept.
        ReadFailure{"TooManyRecords", {{"geodatm", "1,2,3\n4,5,6\n7,8,9\n"}}, 0.0, 2,
                    "Number of points in geodata file: 2\n"
                    "Warning, geodata file longer than 2 records: the rest is not read\n"
                    "Number of points read from geodata file: 2\n",
                    -1.0, 2},
        // With F 308 only the partition file counts, even beside "geodata".
        ReadFailure{"PartitionFileMissing", {{"geodata", "E 1 2 3\n"}}, -2.0, 0, "Could not open file geodata\n",
                    -1.0, 500000000, 3}),
    [](const ::testing::TestParamInfo<ReadFailure>& info) { return std::string(info.param.name); });

TEST(Geodata, PartitionFileIsTheOnlyFileRead) {
  GridCase c;
  c.m.ctl.MpiBlocks = 3;
  c.dir.write("geodata", "E 1 2 3\n");
  c.dir.write("geodata.mpi3", "E 4 5 6\nE 7 8 9\n");
  EXPECT_EQ(readGeodata(c.m), 0.0);
  ASSERT_EQ(c.m.geo.NoGeodataPoints, 2);
  EXPECT_EQ(c.m.geo.GeodataX[0], 4.0);
  EXPECT_EQ(c.m.geo.GeodataZ[1], 9.0);
}

TEST(Geodata, BoogieBedThatCannotBeCreatedStopsTheRead) {
  GridCase c;
  std::filesystem::create_directory(c.dir / "boogie.bed");
  c.dir.write("geodata", "E 1 2 3\n");
  EXPECT_EQ(readGeodata(c.m), -1.0);
  EXPECT_EQ(c.m.geo.NoGeodataPoints, 0);
  // bedinter cannot open its log either: it returns at once.
  c.block(1, 2, 2, 2, 2);
  c.m.Zgrid(1, 1, 1) = 5.0;
  EXPECT_EQ(bedinter(c.m), 0);
  EXPECT_EQ(c.bed(1, 1), 5.0);
}

// The three formats: what each stores.
TEST(Geodata, ReadsTheThreeFormats) {
  struct Case {
    const char* file;
    const char* text;
    double factor, offset;  // F 225
    std::vector<Point> expected;
    int sFlag;
    std::array<double, 4> s;
  };
  const std::vector<Case> cases = {
      // F 225 2 10 turns 1, 2, 3 into 12, 14, 16; text without E, S and Z
      // may stand between records; Z ends the data.
      {"geodata", "bed points\nE 1 2 3\n  E 0.5 -1 4e1 Z E 9 9 9\n", 2.0, 10.0, {{12, 14, 16}, {11, 8, 90}}, 0, {}},
      {"geodata", "S 0 1 100 200\nE 1 2 3\n", 1.0, 0.0, {{1, 2, 3}}, 1, {0, 1, 100, 200}},
      // A window with minimum x above maximum x is not used.
      {"geodata", "S 100 1 0 200\nE 1 2 3\n", 1.0, 0.0, {{1, 2, 3}}, 0, {100, 1, 0, 200}},
      // "geodatk" and "geodatm" values are stored as read (no F 225).
      {"geodatk", "0,1.5,2.5,3.5,\n1,4,5,6,\n", 2.0, 10.0, {{1.5, 2.5, 3.5}, {4, 5, 6}}, 0, {}},
      {"geodatm", "1.5,2.5,3.5\n4,5,6\n", 2.0, 10.0, {{1.5, 2.5, 3.5}, {4, 5, 6}}, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + ": " + k.text);
    GridCase c;
    c.dir.write(k.file, k.text);
    c.m.ctl.F225Value1 = k.factor;
    c.m.ctl.F225Value2 = k.offset;
    EXPECT_EQ(readGeodata(c.m), 0.0);
    const GeodataState& g = c.m.geo;
    ASSERT_EQ(g.NoGeodataPoints, static_cast<int>(k.expected.size()));
    EXPECT_EQ(g.capacity(), static_cast<long long>(k.expected.size()) + 5002);
    for (size_t n = 0; n < k.expected.size(); ++n) {
      EXPECT_DOUBLE_EQ(g.GeodataX[n], k.expected[n][0]);
      EXPECT_DOUBLE_EQ(g.GeodataY[n], k.expected[n][1]);
      EXPECT_DOUBLE_EQ(g.GeodataZ[n], k.expected[n][2]);
      EXPECT_EQ(g.GeodataFlag[n], 0);
    }
    EXPECT_EQ(g.GeodataSFlag, k.sFlag);
    if (k.sFlag) {
      EXPECT_EQ(g.GeodataS, k.s);
    }
  }
}

TEST(Geodata, GeodataFileIsPreferredAndOutOfOrderNumbersAreNoted) {
  GridCase c;
  c.dir.write("geodatk", "5,1,2,3,\n6,4,5,6,\n");
  EXPECT_EQ(readGeodata(c.m), 0.0);
  EXPECT_EQ(c.m.geo.NoGeodataPoints, 2);
  EXPECT_EQ(c.m.geo.GeodataX[1], 4.0);  // kept in file order
  EXPECT_NE(c.bedLog().find("Warning, point number 5 in geodatk file where 0 was expected"), std::string::npos);
  c.dir.write("geodata", "E 7 8 9\n");
  EXPECT_EQ(readGeodata(c.m), 0.0);
  EXPECT_EQ(c.m.geo.NoGeodataPoints, 1);
  EXPECT_EQ(c.m.geo.GeodataX[0], 7.0);
}

TEST(Geodata, FarPointIsReportedAndKept) {
  GridCase c;
  c.dir.write("geodata", "E 2e12 0 1\n");
  EXPECT_EQ(readGeodata(c.m), 0.0);
  EXPECT_EQ(c.m.geo.NoGeodataPoints, 1);
  EXPECT_NE(c.bedLog().find("xg = 2.000000e+12\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Removal triangle and the plan point-in-cell test.

TEST(Geodata, RemovalTriangleMarksInsideAndEdgePoints) {
  GridCase c;
  // inside, on the edge 1-2, on corner 3, outside
  c.setPoints({{1, 1, 0}, {2, 0, 0}, {0, 4, 0}, {3, 3, 0}});
  auto& box = c.m.geo.GeodataBox;
  box.x = {0, 0, 4, 0, 0};
  box.y = {0, 0, 0, 4, 0};
  EXPECT_EQ(delGeodataValues(c.m), 0);
  EXPECT_EQ(box.x[4], 0.0);
  const int* flag = c.m.geo.GeodataFlag.data();
  EXPECT_EQ((std::vector<int>{flag[0], flag[1], flag[2], flag[3]}), (std::vector<int>{1, 1, 1, 0}));

  // Clockwise corners: -1 and nothing marked.
  GridCase cw;
  cw.setPoints({{1, 1, 0}});
  cw.m.geo.GeodataBox.x = {0, 0, 0, 4, 0};
  cw.m.geo.GeodataBox.y = {0, 0, 4, 0, 0};
  EXPECT_EQ(delGeodataValues(cw.m), -1);
  EXPECT_EQ(cw.m.geo.GeodataFlag[0], 0);
}

TEST(Geodata, PointInCell) {
  GridCase c;
  Model& m = c.m;
  // Cell 1: the rectangle (0,0) (2,0) (2,1) (0,1), corners counter-clockwise.
  // Cell 2: a skewed quadrilateral (0,0) (4,1) (3,3) (-1,2).
  // Cell 3: cell 1's corners clockwise. Cell 4: a corner point 99 that
  // does not exist.
  const std::vector<std::array<double, 2>> xy = {{0, 0}, {0, 0}, {2, 0}, {2, 1}, {0, 1},
                                                 {4, 1}, {3, 3}, {-1, 2}};
  ASSERT_TRUE(m.Px.allocate(xy.size()) && m.Py.allocate(xy.size()));
  for (size_t p = 1; p < xy.size(); ++p) {
    m.Px[p] = xy[p][0];
    m.Py[p] = xy[p][1];
  }
  const int corners[5][4] = {{0, 0, 0, 0}, {1, 2, 3, 4}, {1, 5, 6, 7}, {1, 4, 3, 2}, {1, 2, 99, 4}};
  ASSERT_TRUE(m.Cpoint1.allocate(5) && m.Cpoint2.allocate(5) && m.Cpoint3.allocate(5) && m.Cpoint4.allocate(5));
  for (int cell = 1; cell <= 4; ++cell) {
    m.Cpoint1[cell] = corners[cell][0];
    m.Cpoint2[cell] = corners[cell][1];
    m.Cpoint3[cell] = corners[cell][2];
    m.Cpoint4[cell] = corners[cell][3];
  }
  struct Case {
    double x, y;
    int cell, inside;
  };
  const std::vector<Case> cases = {
      {1.0, 0.5, 1, 1},     // inside
      {1.0, 1e-9, 1, 1},    // just inside the south edge
      {3.0, 0.5, 1, 0},     // east of the cell
      {1.0, 0.0, 1, 0},     // on the south edge
      {2.0, 0.5, 1, 0},     // on the east edge
      {0.0, 0.0, 1, 0},     // on a corner
      {1.5, 1.5, 2, 1},     // inside the skewed cell
      {3.5, 0.5, 2, 0},     // below its south-east edge
      {-0.5, 0.5, 2, 0},    // west of its west edge
      {1.0, 0.5, 3, 0},     // corners clockwise: nothing is inside
      {1.0, 0.5, 4, 0},     // a corner point outside the point arrays
      {1.0, 0.5, 0, 0},     // cell 0 is no cell
      {1.0, 0.5, 5, 0},     // beyond the cell arrays
  };
  for (const Case& k : cases) {
    c.setPoints({{k.x, k.y, 0}});
    EXPECT_EQ(pointInCell(m, 0, k.cell), k.inside) << k.x << " " << k.y << " cell " << k.cell;
  }
  // Point numbers outside 0..NoGeodataPoints-1 are in no cell.
  EXPECT_EQ(pointInCell(m, 1, 1), 0);
  EXPECT_EQ(pointInCell(m, -1, 1), 0);
}

}  // namespace
}  // namespace nivra
