// Inputs that name what the case does not have, run through nivra2-batch
// on the examples: the rows of the inflow table against the columns of the
// inflow section, geodata of another place under letter K, a dredging area
// without target levels, a koomin beside the slide block, and the files of
// one writing (letter A's partitions, a link in a result file's place).
// Each is used as given, or told on stderr with its count, or stops the run
// naming what is missing, never computed from nothing in silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "example_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::occurrences;
using test::withF2;

// The example copied into `dir` with its F 2 giving `letters` and `extra`
// data sets added.
void caseOf(const CaseDir& dir, const std::string& example, const std::string& letters, const std::string& extra) {
  test::copyExample(example, dir);
  const std::string control = withF2(dir.read("control"), letters);
  ASSERT_FALSE(control.empty());
  dir.write("control", control + extra);
}

size_t lines(const std::string& text) { return occurrences(text, "\n"); }

// ---- the inflow table ----

// Records "D row column u 0 0 k epsilon" for rows r0..r1 and the table
// columns 0..12 (every level of the channel's columns and more).
std::string inflowRows(int r0, int r1) {
  std::string text;
  for (int r = r0; r <= r1; ++r)
    for (int l = 0; l <= 12; ++l) text += "D " + std::to_string(r) + " " + std::to_string(l) + " 1.5 0 0 0.01 0.001\n";
  return text;
}

// The channel example's inflow section has 15 columns (j 2..16): the row
// count starts at 1 and moves on at each column's top cell, so the n-th
// column takes row n + 1 and the section the rows 2 to 16. Rows the
// section has no column for, and columns the table gives no row, are told
// with their count; a table of none of its rows stops the run.
TEST(InputsTheCaseLacks, TheInflowTableIsCountedAgainstTheColumnsOfTheInflowSection) {
  const std::string columnsWithout = "columns of the inflow section of group 1 get no row of inflow";
  const std::string recordsOff = "records of inflow name no column of the inflow section of group 1 and give it nothing";
  struct Row {
    const char* what;
    std::string table;
    int code;
    std::vector<std::string> told;  // on stderr (none: no word of the inflow table)
  };
  const Row rows[] = {
      {"rows 2 to 16", inflowRows(2, 16), 0, {}},
      {"rows 2 to 6", inflowRows(2, 6), 0,
       {"Warning: 10 of the 15 " + columnsWithout + " and take no inflow; the first is column 6, which takes row 7\n"}},
      {"rows 1 to 15", inflowRows(1, 15), 0,
       {"Warning: 13 of 195 " + recordsOff + " (its 15 columns take the rows 2 to 16); the first of row 1\n",
        "Warning: 1 of the 15 " + columnsWithout + " and take no inflow; the first is column 15, which takes row 16\n"}},
      {"rows 0 to 16", inflowRows(0, 16), 0,
       {"Warning: 26 of 221 " + recordsOff + " (its 15 columns take the rows 2 to 16); the first of row 0\n"}},
      {"rows 101 to 115", inflowRows(101, 115), 1,
       {"Error: no record of inflow names a column of the inflow section of group 1 (195 records read): its 15 columns "
        "take the rows 2 to 16, the first record's row is 101\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CaseDir dir;
    caseOf(dir, "channel", "YHUWX", "K 1 3 5\n");
    dir.write("inflow", row.table);
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, row.code) << r.err;
    if (row.told.empty()) EXPECT_EQ(r.err.find("inflow"), std::string::npos) << r.err;
    for (const std::string& told : row.told) {
      EXPECT_EQ(occurrences(r.err, told), 1u) << r.err;
      EXPECT_EQ(occurrences(dir.read("boogie"), told), 1u);
    }
  }
}

// ---- letter K ----

// The channel's grid points from its koosurf: (i, j) -> x, y, bed.
struct GridPoint {
  double x, y, bed;
};
std::map<std::pair<int, int>, GridPoint> koosurfPoints(const std::string& koosurf) {
  std::map<std::pair<int, int>, GridPoint> points;
  std::istringstream in(koosurf);
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> i >> j >> x >> y >> bed >> water) points[{i, j}] = {x, y, bed};
  return points;
}

// One geodata point over the middle of every column (i 2..41, j 2..16),
// `below` m under the mean bed of its corners, moved by `shift` m in x.
std::string geodataOverColumns(double below, double shift) {
  const auto p = koosurfPoints(test::exampleFile("channel", "koosurf"));
  std::string text;
  for (int i = 2; i <= 41; ++i)
    for (int j = 2; j <= 16; ++j) {
      double x = 0, y = 0, z = 0;
      for (const auto& c : {p.at({i - 1, j - 1}), p.at({i, j - 1}), p.at({i - 1, j}), p.at({i, j})})
        x += c.x / 4, y += c.y / 4, z += c.bed / 4;
      text += "E " + std::to_string(x + shift) + " " + std::to_string(y) + " " + std::to_string(z - below) + "\n";
    }
  return text;
}

// Letter K makes the bed roughness from the points over each column: with
// one point 0.2 m under the middle of every bed face each column takes
// about 0.2 m; points 10 km away lie over no column, and the run stops as
// letter V stops, without bedrough.new.
TEST(InputsTheCaseLacks, LetterKOnGeodataOfAnotherPlaceStopsAndOnTheReachTakesTheDistanceOfThePoints) {
  {
    CaseDir dir;
    caseOf(dir, "channel", "YHUKX", "");
    dir.write("geodata", geodataOverColumns(0.2, 10000.0));
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("Error: no grid point takes its bed roughness from the points of geodata: none of the 600 "
                         "columns of block 1 has one over its bed"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "bedrough.new"));
  }
  CaseDir dir;
  caseOf(dir, "channel", "YHUKX", "");
  dir.write("geodata", geodataOverColumns(0.2, 0.0));
  const test::Ended r = test::runBatch(dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream in(dir.read("bedrough.new"));
  std::string letter;
  int i = 0, j = 0, records = 0;
  double roughness = 0;
  while (in >> letter >> i >> j >> roughness) {
    ++records;
    EXPECT_NEAR(roughness, 0.2, 0.002) << i << " " << j;
  }
  EXPECT_EQ(records, 600);
}

// ---- dredging ----

// A short sediment run of the example with the dredging of `bagger`.
const char* const DredgingRun = "F 33 30 2\nF 386 1\n";

// The area N 10 20 2 6 holds 11 x 5 = 55 grid points: without a level for
// any of them the run stops before it dredges, and so does a second
// operation (F 386 2) of one grid point, N 10 10 3 3, without its level
// after a first that gives all 55; with 44 of the 55 given the other 11
// are told on stderr.
TEST(InputsTheCaseLacks, ADredgingAreaWithoutTargetLevelsStopsAndOneInPartIsTold) {
  const auto levels = [](int lastJ) {
    std::string text;
    for (int i = 10; i <= 20; ++i)
      for (int j = 2; j <= lastJ; ++j) text += "K " + std::to_string(i) + " " + std::to_string(j) + " 0 0 9.5\n";
    return text;
  };
  const std::string plan = "T 0 300\nL 9.5\nN 10 20 2 6\n";
  struct WithoutLevels {
    std::string bagger;
    int operation, points;
  };
  const WithoutLevels rows[] = {{plan, 1, 55}, {plan + levels(6) + "T 0 300\nL 9.5\nN 10 10 3 3\n", 2, 1}};
  for (const WithoutLevels& row : rows) {
    SCOPED_TRACE(row.bagger);
    CaseDir dir;
    caseOf(dir, "sediment", "YHUSX", "F 33 30 2\nF 386 2\n");
    dir.write("bagger", row.bagger);
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("Error in bagger file: dredging no. " + std::to_string(row.operation) + " gives none of the " +
                         std::to_string(row.points) +
                         " grid points of its areas a K data set; they would be dredged to the level 0 m\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "bag_res"));
  }
  CaseDir dir;
  caseOf(dir, "sediment", "YHUSX", DredgingRun);
  dir.write("bagger", plan + levels(5));
  const test::Ended r = test::runBatch(dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string told =
      "Warning in bagger file: dredging no. 1 has 11 grid points of its areas without a K data set; they are dredged "
      "to the level 0 m\n";
  EXPECT_EQ(occurrences(r.err, told), 1u) << r.err;
  EXPECT_EQ(occurrences(dir.read("bag_res"), told), 1u);
}

// ---- koomin beside the slide block ----

// The sediment example's grid points are i 1..41, j 1..6 (246, the lines of
// its koomin). The slide block the second Y lays beyond the grid is no
// place the file can name: a koomin of all 246 points leaves none out, one
// of the first 123 leaves 123 out, whatever the slide block has.
TEST(InputsTheCaseLacks, KoominIsCountedOverTheGridItCanNameBesideASlideBlock) {
  const std::string koomin = test::exampleFile("sediment", "koomin");
  ASSERT_EQ(lines(koomin), 246u);
  std::string half;
  {
    std::istringstream in(koomin);
    std::string line;
    for (int n = 0; n < 123 && std::getline(in, line); ++n) half += line + "\n";
  }
  const std::pair<std::string, std::string> rows[] = {{koomin, ""}, {half, "koomin gives no level for 123 grid points"}};
  for (const auto& [file, told] : rows) {
    CaseDir dir;
    caseOf(dir, "sediment", "YHUYX", "G 1 45 20 11 1\nF 236 2 0 0 0.8\n");
    dir.write("koomin", file);
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    if (told.empty()) {
      EXPECT_EQ(r.err.find("gives no level"), std::string::npos) << r.err;
    } else {
      EXPECT_GE(occurrences(r.err, told + ";"), 1u) << r.err;
      EXPECT_EQ(r.err.find("gives no level for 369"), std::string::npos) << r.err;
    }
  }
}

// ---- the files of one writing ----

// Letter A divides block 1 (i 2..41, j 2..16 of the channel) into two
// partition files that share two grid lines: 41 x 16 + 2 x 16 records. A
// folder in the place of the second leaves the first as it was.
TEST(InputsTheCaseLacks, LetterAWritesItsPartitionsAsOneSet) {
  {
    CaseDir dir;
    caseOf(dir, "channel", "YAX", "F 308 2\n");
    const test::Ended r = test::runBatch(dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(dir.read("koosurf.mpi1")) + lines(dir.read("koosurf.mpi2")), 41u * 16u + 2u * 16u);
  }
  CaseDir dir;
  caseOf(dir, "channel", "YAX", "F 308 2\n");
  dir.write("koosurf.mpi1", "of an earlier division\n");
  std::filesystem::create_directory(dir / "koosurf.mpi2");
  const test::Ended r = test::runBatch(dir.path());
  EXPECT_EQ(r.code, 253) << r.err;
  EXPECT_NE(r.err.find("koosurf.mpi2"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("koosurf.mpi1"), "of an earlier division\n");
}

// A link in the place of a result file is replaced by the file; the file
// it points to keeps what it held. The log, written as the run goes, is
// never written through a link either: the run stops at its start.
TEST(InputsTheCaseLacks, ALinkInAWrittenFilesPlaceIsNeverWrittenThrough) {
  struct Row {
    const char* example;
    const char* letters;
    std::string extra;
    const char* file;
    int code;
    bool replaced;  // the link replaced by the file
  } rows[] = {
      {"channel", "YHUWMX", "K 1 2 5\n", "result", 0, true},
      {"sediment", "YHUSX", "F 33 30 2\n", "bedres.t", 0, true},
      {"channel", "YHUWMX", "K 1 2 5\n", "boogie", 253, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    CaseDir dir;
    caseOf(dir, row.example, row.letters, row.extra);
    dir.write("kept", "of an earlier run\n");
    std::filesystem::create_symlink("kept", dir / row.file);
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, row.code) << r.err;
    EXPECT_EQ(std::filesystem::is_symlink(dir / row.file), !row.replaced);
    if (row.replaced) EXPECT_GT(dir.read(row.file).size(), 1000u);
    EXPECT_EQ(dir.read("kept"), "of an earlier run\n");
  }
}

}  // namespace
}  // namespace nivra
