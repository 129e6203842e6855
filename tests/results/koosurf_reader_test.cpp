// Reading a surface grid from "koosurf" into a new block: where the grid
// points land, the block it makes, and the files it refuses (missing,
// larger than G 1, points outside the block, values that are no numbers,
// missing points) without touching the block table or the grid.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/fatal.h"
#include "model/model.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// G 1 of 6 x 5 grid lines and 4 levels: a koosurf may reach i = 4, j = 3.
constexpr int TestMaxI = 6, TestMaxJ = 5, TestMaxK = 4;

struct KoosurfCase : test::SizedModel {
  KoosurfCase() : SizedModel({.maxI = TestMaxI, .maxJ = TestMaxJ, .maxK = TestMaxK}, test::Arrays::Structured) {
    // The intermediate levels are never written by the reader.
    for (int i = 0; i <= TestMaxI + 1; ++i)
      for (int j = 0; j <= TestMaxJ + 1; ++j)
        for (int k = 2; k < TestMaxK; ++k) m.Zgrid(i, j, k) = -77.0;
  }

  // The exit code of readKoosurf, or nullopt when it returned (result in `result`).
  std::optional<int> read(int* result = nullptr) {
    try {
      const int r = readKoosurf(m);
      if (result) *result = r;
      return std::nullopt;
    } catch (const FatalExit& e) {
      return e.code;
    }
  }

  bool logEndsWith(const std::string& tail) const {
    const std::string log = m.log.contents();
    return log.size() >= tail.size() && log.compare(log.size() - tail.size(), tail.size(), tail) == 0;
  }
};

// A 3 x 3 point grid given j by j (not in the writer's order), one line with
// a Windows line end, a point given twice (the later record wins) and a
// closing line of text, which ends the data.
const char* const Grid3x3 =
    "1 1 100.0 200.0 -1.5 2.0\n"
    "2 1 110.0 200.5 -1.25 2.0\n"
    "3 1 120.0 201.0 -1.0 2.25\n"
    "1 2 100.5 210.0 -2.0 2.0\r\n"
    "2 2 999.0 999.0 9.0 9.0\n"
    "2 2 110.5 210.5 -2.5 2.125\n"
    "3 2 120.5 211.0 -0.75 2.5\n"
    "1 3 101.0 220.0 -3.0 1.875\n"
    "2 3 111.0 220.5 -3.5 1.75\n"
    "3 3 121.0 221.0 0.5 1.5\n"
    "end of grid\n";

struct PointValues {
  int i, j;
  double x, y, bed, surface;
};

const PointValues Expected3x3[] = {
    {1, 1, 100.0, 200.0, -1.5, 2.0},   {2, 1, 110.0, 200.5, -1.25, 2.0}, {3, 1, 120.0, 201.0, -1.0, 2.25},
    {1, 2, 100.5, 210.0, -2.0, 2.0},   {2, 2, 110.5, 210.5, -2.5, 2.125}, {3, 2, 120.5, 211.0, -0.75, 2.5},
    {1, 3, 101.0, 220.0, -3.0, 1.875}, {2, 3, 111.0, 220.5, -3.5, 1.75}, {3, 3, 121.0, 221.0, 0.5, 1.5},
};

TEST(KoosurfReader, PointsLandAtTheirGridIndicesInANewBlock) {
  KoosurfCase c;
  c.dir.write("koosurf", Grid3x3);
  c.m.view.SelectedBlock = 0;
  int result = 0;
  ASSERT_EQ(c.read(&result), std::nullopt) << c.m.log.contents();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(c.logEndsWith(
      "structured arrays\n"
      "Warning: koosurf grid point 2 2 is given twice (records 5 and 6); the later one is used\n"))
      << c.m.log.contents();

  for (const PointValues& p : Expected3x3) {
    SCOPED_TRACE("grid point " + std::to_string(p.i) + " " + std::to_string(p.j));
    EXPECT_EQ(c.m.Xgrid(p.i, p.j), p.x);
    EXPECT_EQ(c.m.Ygrid(p.i, p.j), p.y);
    EXPECT_EQ(c.m.Zgrid(p.i, p.j, 1), p.bed);
    EXPECT_EQ(c.m.Zgrid(p.i, p.j, TestMaxK), p.surface);
    for (int k = 2; k < TestMaxK; ++k) EXPECT_EQ(c.m.Zgrid(p.i, p.j, k), -77.0);
  }
  // Grid lines outside the file stay as they were.
  for (int j = 0; j <= TestMaxJ + 1; ++j) {
    EXPECT_EQ(c.m.Xgrid(0, j), 0.0);
    EXPECT_EQ(c.m.Xgrid(4, j), 0.0);
  }
  for (int i = 0; i <= TestMaxI + 1; ++i) EXPECT_EQ(c.m.Ygrid(i, 4), 0.0);

  // Cells 2..3 in both directions, bed-following with MaxK levels, an
  // ordinary block, selected.
  EXPECT_EQ(c.m.grid.NoBlocks, 1);
  EXPECT_EQ(c.m.view.SelectedBlock, 1);
  const Block& b = c.m.grid.blocks[1];
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 3);
  EXPECT_EQ(b.jstart, 2);
  EXPECT_EQ(b.jend, 3);
  EXPECT_EQ(b.level, 0);
  EXPECT_EQ(b.kstart, 1);
  EXPECT_EQ(b.kend, TestMaxK);
  EXPECT_EQ(b.option1, 1);
  EXPECT_EQ(b.option2, 0);
  EXPECT_EQ(b.option3, 1);
  EXPECT_EQ(b.visible, 1);
  EXPECT_EQ(b.thickness, 0.0);
  EXPECT_EQ(b.zhigh, 0.0);
}

// Each repeat of a grid point names the record it replaces; the last record
// is stored. A file of many repeats names the first 20 and counts the rest.
TEST(KoosurfReader, RepeatedGridPointsAreNamedAndTheLastRecordIsUsed) {
  const std::string square = "1 2 0 1 -1 1\n2 1 1 0 -1 1\n2 2 1 1 -1 1\n";
  KoosurfCase c;
  c.dir.write("koosurf", "1 1 7 7 -1 1\n" + square + "1 1 8 8 -1 1\n1 1 0 0 -1 1\n");
  ASSERT_EQ(c.read(), std::nullopt) << c.m.log.contents();
  EXPECT_TRUE(c.logEndsWith(
      "structured arrays\n"
      "Warning: koosurf grid point 1 1 is given twice (records 1 and 5); the later one is used\n"
      "Warning: koosurf grid point 1 1 is given twice (records 5 and 6); the later one is used\n"))
      << c.m.log.contents();
  EXPECT_EQ(c.m.Xgrid(1, 1), 0.0);
  EXPECT_EQ(c.m.Ygrid(1, 1), 0.0);

  KoosurfCase many;
  std::string text = square;
  for (int r = 0; r < 26; ++r) text += "1 1 0 0 -1 1\n";
  many.dir.write("koosurf", text);
  ASSERT_EQ(many.read(), std::nullopt) << many.m.log.contents();
  const std::string log = many.m.log.contents();
  EXPECT_NE(log.find("(records 23 and 24)"), std::string::npos) << log;
  EXPECT_EQ(log.find("(records 24 and 25)"), std::string::npos) << log;
  EXPECT_TRUE(many.logEndsWith(
      "Warning: 5 more grid points of the koosurf file are given twice; the later records are used\n"))
      << log;
}

// A second koosurf read appends block 2 at the same grid indices (no shift
// beside block 1) and selects it.
TEST(KoosurfReader, SecondReadAppendsAnotherBlockAtTheSameIndices) {
  KoosurfCase c;
  c.dir.write("koosurf", Grid3x3);
  ASSERT_EQ(c.read(), std::nullopt);
  c.dir.write("koosurf",
              "1 1 1.0 2.0 3.0 4.0\n1 2 1.0 2.0 3.0 4.0\n2 1 5.0 6.0 7.0 8.0\n2 2 5.0 6.0 7.0 8.0\n");
  int result = 0;
  ASSERT_EQ(c.read(&result), std::nullopt) << c.m.log.contents();
  EXPECT_EQ(result, 2);
  EXPECT_EQ(c.m.grid.NoBlocks, 2);
  EXPECT_EQ(c.m.view.SelectedBlock, 2);
  const Block& b = c.m.grid.blocks[2];
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 2);
  EXPECT_EQ(b.jstart, 2);
  EXPECT_EQ(b.jend, 2);
  EXPECT_EQ(c.m.grid.blocks[1].jend, 3);
  EXPECT_EQ(c.m.Xgrid(2, 2), 5.0);
  EXPECT_EQ(c.m.Zgrid(2, 1, TestMaxK), 8.0);
  EXPECT_EQ(c.m.Xgrid(3, 3), 121.0);  // beyond the second file: kept
}

// The largest grid the G 1 of 6 x 5 lines allows: i up to MaxI - 2 = 4 and
// j up to MaxJ - 2 = 3.
TEST(KoosurfReader, GridReachingMaxIMinusTwoIsAccepted) {
  KoosurfCase c;
  std::string text;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j)
      text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(10 * i) + " " +
              std::to_string(10 * j) + " -1 1\n";
  c.dir.write("koosurf", text);
  ASSERT_EQ(c.read(), std::nullopt) << c.m.log.contents();
  EXPECT_EQ(c.m.grid.blocks[1].iend, 4);
  EXPECT_EQ(c.m.grid.blocks[1].jend, 3);
  EXPECT_EQ(c.m.Xgrid(4, 3), 40.0);
  EXPECT_EQ(c.m.Ygrid(4, 3), 30.0);
}

// What the koosurf writer leaves in "koosurf.1" reads back into the same
// grid points and block ranges.
TEST(KoosurfReader, ReadsBackWhatTheWriterWrote) {
  KoosurfCase source;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      source.m.Xgrid(i, j) = 12.5 * i - 0.25 * j;
      source.m.Ygrid(i, j) = 3.0 * j + 0.5 * i;
      source.m.Zgrid(i, j, 1) = -0.125 * i * j;
      source.m.Zgrid(i, j, TestMaxK) = 1.0 + 0.0625 * j;
    }
  source.m.grid.NoBlocks = 1;
  source.m.grid.blocks[1].istart = 2;
  source.m.grid.blocks[1].iend = 4;
  source.m.grid.blocks[1].jstart = 2;
  source.m.grid.blocks[1].jend = 3;
  ASSERT_EQ(writeKoosurf(source.m), 0);

  KoosurfCase target;
  target.dir.write("koosurf", source.dir.read("koosurf.1"));
  ASSERT_EQ(target.read(), std::nullopt) << target.m.log.contents();
  const Block& b = target.m.grid.blocks[1];
  EXPECT_EQ(b.iend, 4);
  EXPECT_EQ(b.jend, 3);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(target.m.Xgrid(i, j), 12.5 * i - 0.25 * j);
      EXPECT_EQ(target.m.Ygrid(i, j), 3.0 * j + 0.5 * i);
      EXPECT_EQ(target.m.Zgrid(i, j, 1), -0.125 * i * j);
      EXPECT_EQ(target.m.Zgrid(i, j, TestMaxK), 1.0 + 0.0625 * j);
    }
}

struct FailureCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no "koosurf"
  const char* logTail;
  std::function<void(Model&)> before = nullptr;
};

std::string line(long i, long j) { return std::to_string(i) + " " + std::to_string(j) + " 1.0 2.0 -1.0 1.0\n"; }

// Points i = 1..ni, j = 1..nj in the writer's order (i outer).
std::string grid(int ni, int nj) {
  std::string s;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) s += line(i, j);
  return s;
}

TEST(KoosurfReader, RefusedFilesChangeNothingAndExitWithMinusFour) {
  // G 1 of 6 x 5 lines: largest i 4, largest j 3.
  const FailureCase cases[] = {
      {"missing file", std::nullopt, "Error, can not open koosurf file\n"},
      {"i beyond G 1 (MaxI - 1)", grid(3, 3) + line(5, 1),
       "Error, increase the G 1 values in control file and try again\n"
       "The two first integers on G 1 data set should be at least 7 5\n"},
      {"j beyond G 1", grid(3, 4),
       "Error, increase the G 1 values in control file and try again\n"
       "The two first integers on G 1 data set should be at least 5 6\n"},
      {"i too large for an integer", grid(2, 2) + line(99999999999L, 1),
       "Error, increase the G 1 values in control file and try again\n"
       "The two first integers on G 1 data set should be at least 100000000001 4\n"},
      {"i of 0", line(1, 1) + line(0, 1) + grid(2, 2),
       "Error in koosurf file: record 2 is grid point 0 1, outside the block\n"
       "The grid indices i and j must be at least 1\n"},
      // j = 0 on a later i line would still land inside the table of given
      // points and inside the structured arrays: only the index test refuses it
      {"j of 0", grid(2, 2) + line(2, 0),
       "Error in koosurf file: record 5 is grid point 2 0, outside the block\n"
       "The grid indices i and j must be at least 1\n"},
      {"negative j", grid(2, 2) + line(2, -3),
       "Error in koosurf file: record 5 is grid point 2 -3, outside the block\n"
       "The grid indices i and j must be at least 1\n"},
      {"value that is not a number", line(1, 1) + line(1, 2) + "1 3 1.0 nan -1.0 1.0\n" + grid(2, 3),
       "Error in koosurf file: record 3, grid point 1 3, holds a value that is not a number\n"},
      {"infinite level", grid(2, 2) + "2 3 1.0 2.0 -inf 1.0\n",
       "Error in koosurf file: record 5, grid point 2 3, holds a value that is not a number\n"},
      {"last point missing", grid(3, 3).substr(0, grid(3, 3).size() - line(3, 3).size()),
       "Error in koosurf file: grid point 3 3 is missing\n"
       "The block needs the grid points i = 1 to 3, j = 1 to 3, 9 in all; the file gives 8 of them\n"},
      {"file cut inside the last record", grid(3, 3).substr(0, grid(3, 3).size() - line(3, 3).size()) + "3 3 1.0 2.0",
       "Error in koosurf file: grid point 3 3 is missing\n"
       "The block needs the grid points i = 1 to 3, j = 1 to 3, 9 in all; the file gives 8 of them\n"
       "Reading stopped at record 9, which does not hold six numbers\n"},
      {"bad number inside the file", line(1, 1) + line(1, 2) + line(1, 3) + line(2, 1) + "2 2 1.0 2,0 -1.0 1.0\n" +
                                         line(2, 3),
       "Error in koosurf file: grid point 2 2 is missing\n"
       "The block needs the grid points i = 1 to 2, j = 1 to 3, 6 in all; the file gives 4 of them\n"
       "Reading stopped at record 5, which does not hold six numbers\n"},
      {"duplicates hiding a missing point", grid(2, 2) + line(2, 2) + line(3, 2) + line(3, 2),
       "Error in koosurf file: grid point 3 1 is missing\n"
       "The block needs the grid points i = 1 to 3, j = 1 to 2, 6 in all; the file gives 5 of them\n"},
      {"empty file", std::string(""), "Error in koosurf file: 0 grid points give no cell, i and j must both reach 2\n"},
      {"one grid line", grid(1, 3), "Error in koosurf file: 3 grid points give no cell, i and j must both reach 2\n"},
      {"unreadable first record", "abc\n" + grid(2, 2),
       "Error in koosurf file: 0 grid points give no cell, i and j must both reach 2\n"
       "Reading stopped at record 1, which does not hold six numbers\n"},
      {"block table full", grid(2, 2), "Error, no room for a new block for the koosurf file\n",
       [](Model& m) { m.grid.NoBlocks = BlockTable::MaxBlockNumber; }},
  };
  for (const FailureCase& f : cases) {
    SCOPED_TRACE(f.name);
    KoosurfCase c;
    if (f.file) c.dir.write("koosurf", *f.file);
    c.m.view.SelectedBlock = 5;
    if (f.before) f.before(c.m);
    const int blocksBefore = c.m.grid.NoBlocks;
    EXPECT_EQ(c.read(), -4);
    EXPECT_TRUE(c.logEndsWith(f.logTail)) << c.m.log.contents();
    EXPECT_EQ(c.m.grid.NoBlocks, blocksBefore);
    EXPECT_EQ(c.m.view.SelectedBlock, 5);
    for (int i = 0; i <= TestMaxI + 1; ++i)
      for (int j = 0; j <= TestMaxJ + 1; ++j) {
        EXPECT_EQ(c.m.Xgrid(i, j), 0.0);
        EXPECT_EQ(c.m.Zgrid(i, j, 1), 0.0);
      }
  }
}

}  // namespace
}  // namespace nivra
