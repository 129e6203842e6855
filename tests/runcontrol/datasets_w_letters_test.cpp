// The W data sets and the single-letter data sets H, I, L, M, N, Q, S, T of
// the control file: what they store, what they refuse and what they log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// One control file that must be refused, together with what the run then leaves behind. The tables
// below fill it by position, so the order of the fields matters: text, end of the log, exit code.
struct FailCase {
  std::string control;  // the control file
  std::string tail;     // how "boogie" must end
  int code;             // exit code
};

// Each case gets its own readControl call, so no data set carries over into the next one. The
// checks are EXPECT and not ASSERT, so a failing case does not hide the cases after it. Only the
// end of the log is compared, so warnings written before the final error do not disturb a case.
void expectFailures(const std::vector<FailCase>& cases) {
  for (const FailCase& fc : cases) {
    // The trace is cut to 200 characters because some cases repeat a data set up to 20000 times.
    SCOPED_TRACE(fc.control.substr(0, 200));
    auto r = readControl(fc.control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, fc.code);
    // Shows at most the last 300 characters: a log of 1000 starts at 700. The size test keeps the
    // unsigned subtraction from wrapping on a shorter log, where substr would throw.
    EXPECT_TRUE(r.logEndsWith(fc.tail)) << "log ends:\n" << r.log.substr(r.log.size() > 300 ? r.log.size() - 300 : 0);
  }
}

// Checks only that the run does not exit. Stored values are not looked at here, so tests that care
// about them call readControl themselves.
void expectAccepted(const std::vector<std::string>& controls) {
  for (const std::string& text : controls) {
    SCOPED_TRACE(text.substr(0, 200));
    auto r = readControl(text);
    EXPECT_FALSE(r.exited) << r.log;
  }
}

using test::repeat;

// ---- everything read back ----

TEST(DataSetsWLetters, ControlFileWithEveryDataSetReadsBack) {
  // G 1 and F 50 come first because later data sets are checked against them: G 1 gives a grid of
  // 20 by 30 by 5 with 3 sediment sizes, F 50 gives 2 components. Without F 50 even component 0 of
  // a Q data set is refused.
  auto r = readControl(
      "G 1 20 30 5 3\n"
      "F 50 2\n"
      "W 1 30 2.5 5\n"
      "W 2 3 5 5 7\n"
      "W 4 3 -1 4 2 6 3 9\n"
      "W 6 0 4\n"
      "W 6 20 30\n"
      "W 7 2 3 4 0.5 1.5\n"
      "H 2 2 1.5 3 4 2.5 5 6\n"
      "I 2 0.7\n"
      "L 3 1.5 2.5 3.5\n"
      "M 1 2 0.25\n"
      "M 9 0 1.75\n"
      "N 0 1 0.5\n"
      "N 0 2 0.3\n"
      "N 0 3 0.2\n"
      "Q 0 1 Oxygen\n"
      "Q 2 1 2 0.5\n"
      "Q 3 0 1 0 4.5\n"
      "Q 7 0 5 5\n"
      "S 1 0.002 0.1\n"
      "S 2 0.001 0.05\n"
      "S 3 0.0008 0.02\n"
      "S 4 0.0005 0.01\n"
      "T My river reach\n");
  // ASSERT stops the test here, so nothing below reads the values of a run that exited.
  ASSERT_FALSE(r.exited) << r.log;
  const ControlVars& c = r.model->ctl;

  EXPECT_DOUBLE_EQ(c.StricklerCoefficient, 30.0);
  EXPECT_DOUBLE_EQ(c.W1Value2, 2.5);
  EXPECT_DOUBLE_EQ(c.W1Value3, 5.0);

  EXPECT_EQ(c.W2Count, 3);
  // The list counts from 1, and the repeated 5 is legal: an entry may equal the one before it but
  // not be smaller.
  EXPECT_EQ(c.W2List[1], 5);
  EXPECT_EQ(c.W2List[2], 5);
  EXPECT_EQ(c.W2List[3], 7);

  // The count is asserted before entry 1 is read. The seven integers of W 4 are stored in the
  // order dir, posneg, node, start1, end1, start2, end2.
  ASSERT_EQ(c.MWallNo, 1);
  EXPECT_EQ(c.MWall[1].dir, 3);
  EXPECT_EQ(c.MWall[1].posneg, -1);
  EXPECT_EQ(c.MWall[1].node, 4);
  EXPECT_EQ(c.MWall[1].start1, 2);
  EXPECT_EQ(c.MWall[1].end1, 6);
  EXPECT_EQ(c.MWall[1].start2, 3);
  EXPECT_EQ(c.MWall[1].end2, 9);

  // Both edges are covered: index 0 is accepted, and so is the far corner 20, 30 of the grid.
  ASSERT_EQ(c.NoMovePoints, 2);
  EXPECT_EQ(c.NoMovePointI[1], 0);
  EXPECT_EQ(c.NoMovePointJ[1], 4);
  EXPECT_EQ(c.NoMovePointI[2], 20);
  EXPECT_EQ(c.NoMovePointJ[2], 30);

  ASSERT_EQ(c.AttractionCount, 1);
  EXPECT_EQ(c.AttractionList[1].type, 2);
  EXPECT_EQ(c.AttractionList[1].i, 3);
  EXPECT_EQ(c.AttractionList[1].j, 4);
  EXPECT_DOUBLE_EQ(c.AttractionList[1].c1, 0.5);
  EXPECT_DOUBLE_EQ(c.AttractionList[1].c2, 1.5);

  // The first integer of H picks the record and the second gives the number of triples. Inside the
  // record the triples count from 0, unlike the W lists.
  EXPECT_EQ(c.HRecord[2].count, 2);
  EXPECT_DOUBLE_EQ(c.HRecord[2].value[0], 1.5);
  EXPECT_EQ(c.HRecord[2].int1[0], 3);
  EXPECT_EQ(c.HRecord[2].int2[0], 4);
  EXPECT_DOUBLE_EQ(c.HRecord[2].value[1], 2.5);
  EXPECT_EQ(c.HRecord[2].int1[1], 5);
  EXPECT_EQ(c.HRecord[2].int2[1], 6);

  // The index is the size number from the data set itself, which must lie within the 3 sizes of G
  // 1.
  EXPECT_DOUBLE_EQ(c.IValues[2], 0.7);

  EXPECT_EQ(c.ContourCount, 3);
  EXPECT_DOUBLE_EQ(c.ContourValues[0], 1.5);
  EXPECT_DOUBLE_EQ(c.ContourValues[2], 3.5);

  // The M data sets are numbered in the order they are read.
  EXPECT_EQ(c.NoMDataSets, 2);
  // The two arguments are the two integers of the M data set. mInflowConc holds the value and
  // mGiven the number of the data set that gave it, counted from 0.
  EXPECT_DOUBLE_EQ(c.mInflowConc(1, 2), 0.25);
  EXPECT_EQ(c.mGiven(1, 2), 0);
  EXPECT_DOUBLE_EQ(c.mInflowConc(9, 0), 1.75);
  EXPECT_EQ(c.mGiven(9, 0), 1);
  // Since 0 is a valid data set number, an entry that no M data set gave is marked with -1.
  EXPECT_EQ(c.mGiven(1, 1), -1);

  EXPECT_EQ(c.NoNDataSets, 3);
  // Distribution 0 starts at the front of the array, so here the index is just the size number.
  EXPECT_DOUBLE_EQ(c.NFractions[1], 0.5);
  EXPECT_DOUBLE_EQ(c.NFractions[2], 0.3);
  EXPECT_DOUBLE_EQ(c.NFractions[3], 0.2);

  // The names lie in one flat character array with 40 places each, so component 1 starts at 40.
  EXPECT_STREQ(c.ComponentName.data() + 40, "Oxygen");
  // Four Q lines leave two records: Q 0 stores a component name and takes no record, and Q 7 is
  // passed over without an error.
  ASSERT_EQ(c.NoQRecords, 2);  // type 7 is no record type
  EXPECT_EQ(c.QRecord[0].type, 2);
  EXPECT_EQ(c.QRecord[0].component, 1);
  EXPECT_EQ(c.QRecord[0].ints[0], 2);  // type 2 may name NoComponents itself
  EXPECT_DOUBLE_EQ(c.QRecord[0].reals[0], 0.5);
  EXPECT_EQ(c.QRecord[1].type, 3);
  EXPECT_EQ(c.QRecord[1].component, 0);
  EXPECT_EQ(c.QRecord[1].ints[0], 1);
  EXPECT_EQ(c.QRecord[1].ints[1], 0);
  EXPECT_DOUBLE_EQ(c.QRecord[1].reals[0], 4.5);

  EXPECT_DOUBLE_EQ(c.SedDiameter[1], 0.002);
  EXPECT_DOUBLE_EQ(c.SedFallVelocity[1], 0.1);
  EXPECT_DOUBLE_EQ(c.SedDiameter[2], 0.001);
  // G 1 gave 3 sizes, so this is the value from S 4.
  EXPECT_DOUBLE_EQ(c.SedDiameter[4], 0.0005);  // size NoSizes + 1 is accepted

  // The title keeps the blank after the letter and gets one after the text.
  EXPECT_EQ(c.Title[0], '\0');
  // Position 0 is a null character, so the title has to be read from position 1; read from the
  // start it would look empty.
  EXPECT_STREQ(c.Title.data() + 1, " My river reach ");
  EXPECT_NE(r.log.find(" My river reach \n\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Warning, the values on the I data set in the control file are not used in NIVRA 2\n"
                       "Use the timei file or the M data set instead\n\n"),
            std::string::npos);
}

// The same geodata is read with and without W 1. With it the given 5 stays; without it W1Value3
// becomes 121, one above the highest geodata level of 120.
TEST(DataSetsWLetters, W1SuppressesTheVerticalRangeFromGeodata) {
  const char* geodata = "E 1 1 100\nE 2 2 120\nE 3 3 110\n";
  auto with = readControl("W 1 30 1 5\n", {{"geodata", geodata}});
  ASSERT_FALSE(with.exited) << with.log;
  EXPECT_DOUBLE_EQ(with.model->ctl.W1Value3, 5.0);
  EXPECT_DOUBLE_EQ(with.model->ctl.zdistrib[2], 0.1);

  auto without = readControl("F 20 1\n", {{"geodata", geodata}});
  ASSERT_FALSE(without.exited) << without.log;
  EXPECT_DOUBLE_EQ(without.model->ctl.W1Value3, 121.0);
}

TEST(DataSetsWLetters, UnhandledWNumbersAreText) {
  // W 3 and W 5 are no data sets; their values are scanned as text.
  auto r = readControl("W 3 0.5 1 2\nW 5 7 7\nW 8 1\n");
  ASSERT_FALSE(r.exited) << r.log;
  // 50 is the value that stands when no W 1 is read, so none of the three lines was taken for one.
  EXPECT_DOUBLE_EQ(r.model->ctl.StricklerCoefficient, 50.0);
  EXPECT_EQ(r.model->ctl.W2Count, 0);
}

// ---- W failures ----

TEST(DataSetsWLetters, W1AndW2RefuseOutOfRangeValues) {
  // The values sit just outside what the accepted list below allows: 10001 against 10000 for the
  // third W 1 value, for example. A W 2 count of 304 is refused although only one entry follows
  // it.
  expectFailures({
      {"W 1 0.5 1 5\n", "Error for W 1 in control", 1},
      {"W 1 200 1 5\n", "Error for W 1 in control", 1},
      {"W 1 30 0 5\n", "Error for W 1 in control", 1},
      {"W 1 30 1 10001\n", "Error for W 1 in control", 1},
      {"W 2 4 3 5 4 2\n", "Error for W 2 in control", 1},    // 4 after 5
      {"W 2 2 0 3\n", "Error for W 2 in control", 1},        // below 1
      {"G 1 10 10 5 1\nW 2 1 11\n", "Error for W 2 in control", 1},
      {"W 2 304 1\n", "Error for W 2 in control", 1},        // the list holds 303
  });
  // The edges that must pass: 1 and 180 for the first W 1 value, a tiny but positive second value,
  // a negative third one, equal neighbours in W 2 and an entry equal to the grid limit of 10.
  expectAccepted({"W 1 1 1e-10 -5\n", "W 1 180 1e15 10000\n", "W 2 4 3 5 5 7\n", "G 1 10 10 5 1\nW 2 1 10\n"});
}

// The message tells which stage refused the wall: dir, then posneg, then the A checks (starts of
// at least 1, starts not above ends, node inside the grid), then the B checks of the ends against
// the grid, and the count of walls.
TEST(DataSetsWLetters, W4ChecksTheWallInOrder) {
  // The three grid limits differ (10, 12 and 5), so a check against the wrong direction shows up.
  // The node is held against 10 for dir 1, 12 for dir 2 and 5 for dir 3.
  const std::string grid = "G 1 10 12 5 1\n";
  const std::string head = "Input error for W 4 in control\n";
  expectFailures({
      {grid + "W 4 4 0 1 1 2 1 2\n", head + "MWall(1).dir = 4\n", 1},
      {grid + "W 4 1 2 1 1 2 1 2\n", head + "MWall(1).posneg = 2\n", 1},
      {grid + "W 4 1 0 1 0 2 1 2\n", head + "A-MWall(1)\n", 1},
      {grid + "W 4 1 0 1 3 2 1 2\n", head + "A-MWall(1)\n", 1},
      {grid + "W 4 1 0 1 1 2 3 2\n", head + "A-MWall(1)\n", 1},
      {grid + "W 4 1 0 11 1 2 1 2\n", head + "A-MWall(1).node = 11\n", 1},
      {grid + "W 4 2 0 13 1 2 1 2\n", head + "A-MWall(1).node = 13\n", 1},
      {grid + "W 4 3 0 6 1 2 1 2\n", head + "A-MWall(1).node = 6\n", 1},
      {grid + "W 4 3 0 0 1 2 1 2\n", head + "A-MWall(1).node = 0\n", 1},
      {grid + "W 4 1 0 2 1 13 1 2\n", head + "B-MWall(1)\n", 1},  // end1 against MaxJ
      {grid + "W 4 2 0 2 1 11 1 2\n", head + "B-MWall(1)\n", 1},  // end1 against MaxI
      {grid + "W 4 1 0 2 1 2 1 6\n", head + "B-MWall(1)\n", 1},   // end2 against MaxK
      {grid + "W 4 3 0 2 1 2 1 13\n", head + "B-MWall(1)\n", 1},  // end2 against MaxJ
      {grid + "W 4 1 0 2 1 2 1 2\nW 4 0 0 2 1 2 1 2\n", head + "MWall(2).dir = 0\n", 1},
      {grid + repeat("W 4 1 0 2 1 2 1 2\n", 30), head + "MWallNo = 30, too large\n", 1},
  });
  // Node and ends lie exactly on their limits for each of the three directions. The last file
  // holds 29 walls, one fewer than the number refused above.
  expectAccepted({grid + "W 4 1 0 10 1 12 1 5\n", grid + "W 4 2 1 12 1 10 1 5\n", grid + "W 4 3 -1 5 1 10 1 12\n",
                  grid + repeat("W 4 1 0 2 1 2 1 2\n", 29)});
}

TEST(DataSetsWLetters, W6AndW7RefuseBadPointsAndTooManyRecords) {
  const std::string grid = "G 1 10 12 5 1\n";
  // The number at the end of the integer errors is that of the point being read, so a bad second W
  // 6 reports 2. For W 7 the first integer may be 0 to 3, so 4 and -1 are refused.
  expectFailures({
      {grid + "W 6 11 3\n", "Integer error, for data set W 6, 1\n", 1},
      {grid + "W 6 3 -1\n", "Integer error, for data set W 6, 1\n", 1},
      {grid + "W 6 1 1\nW 6 1 13\n", "Integer error, for data set W 6, 2\n", 1},
      // One cycle of the reader per data set: 20000 of them fit its limit.
      {grid + repeat("W 6 1 1", 20000), "Error, too many W 6 data sets\n", 1},
      {grid + "W 7 4 1 1 0 0\n", "Integer error, for data set W 7, 1\n", 1},
      {grid + "W 7 -1 1 1 0 0\n", "Integer error, for data set W 7, 1\n", 1},
      {grid + "W 7 0 11 1 0 0\n", "Integer error, for data set W 7, 1\n", 1},
      {grid + "W 7 0 1 13 0 0\n", "Integer error, for data set W 7, 1\n", 1},
      {grid + repeat("W 7 0 1 1 0 0\n", 200), "Error, too many W 7 data sets\n", 1},
  });
  // The repeated text has no newline, so each W stands directly after the digit before it and
  // still starts a data set. One point from W 6 0 0 plus 19997 repeats gives the 19998 expected
  // below.
  auto r = readControl(grid + "W 6 0 0\nW 7 0 10 12 1 2\n" + repeat("W 6 10 12", 19997));
  ASSERT_FALSE(r.exited) << r.log.substr(0, 500);
  EXPECT_EQ(r.model->ctl.NoMovePoints, 19998);
  // The list counts from 1, so the last point stands at the index equal to the count.
  EXPECT_EQ(r.model->ctl.NoMovePointI[19998], 10);
  EXPECT_EQ(r.model->ctl.AttractionList[1].type, 0);
}

// ---- single letters ----

TEST(DataSetsWLetters, HListsAndTheirLimits) {
  // H 15 is read without an error but stored nowhere, while H 14 is filled to the limit of 20
  // triples.
  auto r = readControl("H 15 3 1.0 2 3\nH 14 20" + repeat(" 1.5 2 3", 20) + "\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.HRecord[14].count, 20);
  EXPECT_EQ(r.model->ctl.HRecord[14].int2[19], 3);
  // Compares addresses to skip record 14; every other record must still be empty, which shows that
  // H 15 did not land in one of them.
  for (const HPointList& h : r.model->ctl.HRecord) {
    if (&h != &r.model->ctl.HRecord[14]) {
      EXPECT_EQ(h.count, 0);
    }
  }
  // A count of 21 is refused before any triple is read. A negative record number ends the run,
  // unlike the too large 15 above.
  expectFailures({
      {"H 2 21\n", "Input error for H 2 in control\nData points must not exceed 20\n", 1},
      {"H -1 2\n", "Input error for H -1 in control\n", 1},
  });
}

TEST(DataSetsWLetters, ILMRefuseIndexesOutsideTheirTables) {
  // With 5 sizes and 2 components the last entry an M data set may name is 5: entry 6 is refused
  // here and entry 5 accepted at the end of the test.
  const std::string sizes5 = "G 1 10 10 5 5\nF 50 2\n";
  // The three M checks have their own messages: group outside 1 to 9, entry out of range, and a
  // missing value, which gives the short message alone. The limit on the number of data sets also
  // counts repeats of the same group and entry.
  expectFailures({
      {"I 2 0.5\n", "Input error for I in control", 1},   // one sediment size
      {"I -1 0.5\n", "Input error for I in control", 1},
      {"L 21\n", "Input error for L in control", 1},      // 20 contour values
      {"M 10 1 0.5\n", "Error for M 10 data set\nFirst integer must be between 1 and 9\n", 1},
      {"M 0 1 0.5\n", "Error for M 0 data set\nFirst integer must be between 1 and 9\n", 1},
      {sizes5 + "M 1 6 0.5\n",
       "Error for M 1 6 data set\nSecond integer less than zero, or larger than what is given on F 50 data set\n", 1},
      {sizes5 + "M 1 -1 0.5\n",
       "Error for M 1 -1 data set\nSecond integer less than zero, or larger than what is given on F 50 data set\n",
       1},
      // The most sizes G 1 accepts: the entry after the last size is none.
      {"G 1 10 10 5 " + std::to_string(MaxSizes) + "\nM 1 " + std::to_string(MaxSizes + 1) + " 0.5\n",
       "Error for M 1 " + std::to_string(MaxSizes + 1) + " data set\nSecond integer less than zero, or larger than what is given on F 50 data set\n",
       1},
      {sizes5 + "M 1 0\n", "Error for M 1 0 data set\n", 1},
      // Each M data set has its column in the records of "timei": one more
      // than a data set for every group and entry is refused.
      {sizes5 + repeat("M 1 0 0.5\n", ControlsLetters::MDataSetsMax + 1),
       "Error for M 1 0 data set\nMore than " + std::to_string(ControlsLetters::MDataSetsMax) + " M data sets\n", 1},
  });
  // The upper edges: size 5 of 5, 20 contour values, and the M entries 5 and 0. Entry 0 of group 2
  // comes from the second M data set and so has number 1.
  auto r = readControl(sizes5 + "I 5 0.5\nL 20" + repeat(" 1", 20) + "\nM 1 5 0.5\nM 2 0 0.5\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_DOUBLE_EQ(r.model->ctl.IValues[5], 0.5);
  EXPECT_EQ(r.model->ctl.ContourCount, 20);
  EXPECT_DOUBLE_EQ(r.model->ctl.mInflowConc(1, 5), 0.5);
  EXPECT_EQ(r.model->ctl.mGiven(2, 0), 1);
}

TEST(DataSetsWLetters, NChecksDistributionSizeAndFractionBeforeStoring) {
  const std::string warning =
      "Input error for N data set in control file: in NIVRA 2 there is only\n"
      "one grain size distribution for the N data sets, and it has number 0.\n"
      "If you want a spatially varying grain size distribution, use the fracres file\n\n";
  // Fractions must lie between 0 and 1 and sizes start at 1; the message prints the fraction with
  // six decimals. In the N 20 and N -1 cases size and fraction are valid, so it is the
  // distribution number that is refused, and for 20 the warning comes first.
  expectFailures({
      {"N 0 " + std::to_string(MaxSizes + 1) + " 0.5\n",
       "Input error for N data set in control file, size " + std::to_string(MaxSizes + 1) + ", fraction 0.500000\n", 1},
      {"N 0 0 0.5\n", "Input error for N data set in control file, size 0, fraction 0.500000\n", 1},
      {"N 0 1 1.5\n", "Input error for N data set in control file, size 1, fraction 1.500000\n", 1},
      {"N 0 1 -0.1\n", "Input error for N data set in control file, size 1, fraction -0.100000\n", 1},
      {"N 20 1 0.5\n", warning + "Input error for N data set in control file, size 1, fraction 0.500000\n", 1},
      {"N -1 1 0.5\n", "Input error for N data set in control file, size 1, fraction 0.500000\n", 1},
  });
  // Distribution 1 warns, still stores the fraction and counts the data set.
  auto r = readControl("N 1 2 0.4\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_NE(r.log.find(warning), std::string::npos);
  // Each distribution takes 51 places, so size 2 of distribution 1 stands at 53.
  EXPECT_DOUBLE_EQ(r.model->ctl.NFractions[1 * 51 + 2], 0.4);
  EXPECT_EQ(r.model->ctl.NoNDataSets, 1);
}

TEST(DataSetsWLetters, SGivesSizesCoarsestFirst) {
  const std::string two = "G 1 10 10 5 2\n";
  // Without G 1 there is one size, so S 2 would be the last number accepted and S 3 is refused. A
  // missing third value gives the same message as one out of range.
  expectFailures({
      {"S 3 0.001 0.1\n", "Input error for S in control: incorrect first integer\n", 1},
      {"S 0 0.001 0.1\n", "Input error for S in control: incorrect first integer\n", 1},
      {"S 1 -1 0.1\n", "Input error for S in control in second or third float for i=1\n", 1},
      {"S 1 2e6 0.1\n", "Input error for S in control in second or third float for i=1\n", 1},
      {"S 1 0.001 -2e6\n", "Input error for S in control in second or third float for i=1\n", 1},
      {"S 1 0.001\n", "Input error for S in control in second or third float for i=1\n", 1},
      {two + "S 1 0.001 0.1\nS 2 0.002 0.1\n",
       "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n", 1},
  });
  // Equal diameters keep the coarsest-first order, size 3 is one past the 2 of G 1, and a negative
  // fall velocity passes.
  expectAccepted({two + "S 1 0.002 0.1\nS 2 0.002 0.1\nS 3 0.001 -0.1\n"});
  // F 260 1, read before the S data sets, lifts the coarsest-first rule: the same diameters were
  // refused above.
  auto r = readControl(two + "F 260 1\nS 1 0.001 0.1\nS 2 0.002 0.1\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_DOUBLE_EQ(r.model->ctl.SedDiameter[2], 0.002);
}

TEST(DataSetsWLetters, QChecksTypeComponentsAndRoom) {
  const std::string two = "F 50 2\n";
  // 39 characters and the closing null fill the 40 places of one component name, so one more
  // character must be refused.
  const std::string name39(39, 'a');
  // The message names only as much as was accepted for reading on: a bad type or component gives
  // just the type, while bad values give type and component. The Q 6100 case has six integers and
  // nine reals where ten are needed.
  expectFailures({
      {"Q 5 0 1.0\n", "Input error for Q 5 in control\n", 1},  // no component before F 50
      {two + "Q 5 2 1.0\n", "Input error for Q 5 in control\n", 1},
      {two + "Q 10001 0\n", "Input error for Q 10001 in control\n", 1},
      {two + "Q -1 0\n", "Input error for Q -1 in control\n", 1},
      {two + "Q 3 0 2 0 1.0\n", "Input error for Q 3 0 in control\n", 1},    // 2 = NoComponents
      {two + "Q 2 1 3 1.0\n", "Input error for Q 2 1 in control\n", 1},      // above NoComponents
      {two + "Q 1 0\n", "Input error for Q 1 0 in control\n", 1},           // its real missing
      {two + "Q 6100 1 0 1 0 1 0 1 1 2 3 4 5 6 7 8 9\n", "Input error for Q 6100 1 in control\n", 1},
      {two + "Q 0 1 " + name39 + "b\n", "Input error for Q 0 1 in control\n", 1},  // 40 characters
      {two + "Q 0 1\n", "Input error for Q 0 1 in control\n", 1},
      {two + repeat("Q 1 0 0.5\n", 201), "Input error for Q 1 0 in control\n", 1},
  });
  // Fills the table exactly: one Q 6100 and 199 Q 1 records make 200, and the Q 0 name takes no
  // room. Above, 201 records were refused.
  auto r = readControl(two + "Q 0 0 " + name39 + "\nQ 6100 1 0 1 0 1 0 1 1 2 3 4 5 6 7 8 9 10\n" +
                       repeat("Q 1 0 0.5\n", 199));
  ASSERT_FALSE(r.exited) << r.log;
  const ControlVars& c = r.model->ctl;
  EXPECT_EQ(std::string(c.ComponentName.data()), name39);
  ASSERT_EQ(c.NoQRecords, 200);
  EXPECT_EQ(c.QRecord[0].type, 6100);
  EXPECT_EQ(c.QRecord[0].ints[5], 1);
  EXPECT_DOUBLE_EQ(c.QRecord[0].reals[9], 10.0);
  EXPECT_DOUBLE_EQ(c.QRecord[199].reals[0], 0.5);
}

// The decay factor (1 - |p1|)^(N dt - 1) of types 1 and 2 is infinite or
// not a number from |p1| = 1 on, and a Monod term x / (k + x) with k < 0
// changes sign at x = -k: such records are refused.
TEST(DataSetsWLetters, QRefusesValuesItsFormulasCannotTake) {
  const std::string two = "F 50 2\n";
  // Both signs of p1 are tried. The nan case matters because each ordered comparison with nan is
  // false, so a check for |p1| >= 1 alone would let it through. In the other cases a single
  // negative Monod constant is the reason for the refusal.
  expectFailures({
      {two + "Q 1 0 1.0\n", "Input error for Q 1 0 in control\n", 1},
      {two + "Q 1 1 -1.5\n", "Input error for Q 1 1 in control\n", 1},
      {two + "Q 2 0 1 -1.0\n", "Input error for Q 2 0 in control\n", 1},
      {two + "Q 2 0 1 nan\n", "Input error for Q 2 0 in control\n", 1},
      {two + "Q 120 0 1 0.5 -0.1\n", "Input error for Q 120 0 in control\n", 1},
      {two + "Q 123 0 1 0.5 -0.1\n", "Input error for Q 123 0 in control\n", 1},
      {two + "Q 230 0 1 0 0.5 0.1 -0.1\n", "Input error for Q 230 0 in control\n", 1},
      {two + "Q 340 0 1 0 1 0.5 0.1 0.1 -0.1\n", "Input error for Q 340 0 in control\n", 1},
      {two + "Q 252 1 0 0 1 1 1 -1 1\n", "Input error for Q 252 1 in control\n", 1},
      {two + "Q 261 1 0 0 1 1 1 -1 1 1\n", "Input error for Q 261 1 in control\n", 1},
      {two + "Q 272 1 0 0 1 1 1 1 -1 0 1\n", "Input error for Q 272 1 in control\n", 1},
      {two + "Q 281 1 0 0 1 1 1 1 1 0.1 -1 1\n", "Input error for Q 281 1 in control\n", 1},
      {two + "Q 291 1 0 0 1 1 1 1 1 -1 0.1 1 1\n", "Input error for Q 291 1 in control\n", 1},
      {two + "Q 361 1 0 0 1 1 1 1 0.1 -1 1\n", "Input error for Q 361 1 in control\n", 1},
      {two + "Q 371 1 0 0 1 1 1 1 -1 0.1 1 1\n", "Input error for Q 371 1 in control\n", 1},
  });
  // At the edges: |p1| just below 1, constants of 0, light constants (not
  // Monod terms) below 0; 1002 with and without its saturation value.
  auto r = readControl(two + "Q 1 0 0.999\nQ 2 1 0 -0.999\nQ 120 0 1 0.5 0\nQ 252 1 0 0 1 -1 1 0 1\n" +
                       "Q 1002 0 1 0.5 7.5\nQ 1002 1 0 0.25\nQ 1001 0 2\n");
  ASSERT_FALSE(r.exited) << r.log;
  const ControlVars& c = r.model->ctl;
  // Each of the seven lines must give a record, in file order, so indexes 4 and 5 are the two Q
  // 1002 lines.
  ASSERT_EQ(c.NoQRecords, 7);
  EXPECT_EQ(c.QRecord[4].type, 1002);
  EXPECT_DOUBLE_EQ(c.QRecord[4].reals[0], 0.5);
  EXPECT_DOUBLE_EQ(c.QRecord[4].reals[1], 7.5);
  EXPECT_DOUBLE_EQ(c.QRecord[5].reals[0], 0.25);
  EXPECT_DOUBLE_EQ(c.QRecord[5].reals[1], 0.0);  // not given: the next line is the next data set
  // The type shows that the short Q 1002 line before did not take anything from this one.
  EXPECT_EQ(c.QRecord[6].type, 1001);
  EXPECT_DOUBLE_EQ(c.QRecord[6].reals[0], 2.0);
}

TEST(DataSetsWLetters, TitleIsOneLineOf68Characters) {
  // A title is one line: the 68 characters after the letter are kept, and
  // the data sets written on its line after them, or after a control
  // character, are text of the title, never read. The run reads the data
  // sets as it would after a short title.
  const std::string long68 = "T" + std::string(68, 'a');
  struct Case {
    const char* name;
    std::string control;
    std::string title;  // from position 1
  };
  // The blank after the letter counts among the 68 characters. The calibration title is therefore
  // cut inside the word "number", which leaves "numbe" and the blank that is added at the end.
  const Case cases[] = {
      {"W 1 after the 68th character", long68 + "b W 1 30 1 5\n", std::string(68, 'a') + " "},
      {"K 1 after the 68th character", long68 + " K 1 3\n", std::string(68, 'a') + " "},
      {"a calibration title", "T Rhine reach km 512 to 514 below the old weir, calibration run number 7, K 1 3\n",
       " Rhine reach km 512 to 514 below the old weir, calibration run numbe "},
      {"a Strickler title", "T Rhine reach km 512 to 514 below the old weir, roughness after Strickler W 1 30\n",
       " Rhine reach km 512 to 514 below the old weir, roughness after Stric "},
      {"a carriage return, then W 1", "T short\r W 1 30 1 5\n", " short "},
      {"68 characters exactly", long68 + "\n", std::string(68, 'a') + " "},
  };
  // A run with a short title supplies the expected values, so the defaults need not be written
  // here. Had W 1 30 been read from a title line, the Strickler coefficient would be 30 and differ
  // from this run.
  const auto plain = readControl("T short\n");
  ASSERT_FALSE(plain.exited) << plain.log;
  const ControlVars& expected = plain.model->ctl;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The line after the title is read as ever.
    auto r = readControl(k.control + "F 20 4\n");
    ASSERT_FALSE(r.exited) << r.log;
    const ControlVars& c = r.model->ctl;
    EXPECT_EQ(std::string(c.Title.data() + 1), k.title);
    EXPECT_EQ(c.StricklerCoefficient, expected.StricklerCoefficient);
    EXPECT_EQ(c.iterGlobalMax, expected.iterGlobalMax);
    EXPECT_EQ(c.InnerIterMax, expected.InnerIterMax);
    // The 4 comes from the F 20 line after the title.
    EXPECT_EQ(c.RunPasses, 4);
  }

  // A shorter second title replaces the first one whole.
  auto again = readControl("T a long first title\nT short\n");
  ASSERT_FALSE(again.exited) << again.log;
  // The comparison runs up to the closing null, so characters left over from the longer first
  // title would make it fail.
  EXPECT_STREQ(again.model->ctl.Title.data() + 1, " short ");

  // An empty title is one blank.
  auto empty = readControl("T\n");
  ASSERT_FALSE(empty.exited);
  EXPECT_STREQ(empty.model->ctl.Title.data() + 1, " ");
}

}  // namespace
}  // namespace nivra
