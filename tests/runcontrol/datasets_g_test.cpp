// Control data sets G: grid sizes, level distributions, the record tables
// with their capacities, the block and variable lists and the parallel
// switches, read through the real control-file reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "runcontrol/control_reader.h"
#include "support/control_fixture.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::readControl;

using test::repeat;

// One control text and how its read ends: exit code 0 means the read
// completes (then `tail`, when given, is a warning the log must contain);
// otherwise the read ends with that code and "boogie" ends with `tail`.
struct Case {
  // Given to SCOPED_TRACE, so it tells which row failed; keep the names distinct.
  const char* name;
  std::string control;
  int code;
  std::string tail;
  // Runs after the read, whether it completed or failed, so it can also show what a failing data
  // set had stored. nullptr leaves the function empty, and the runner then skips it.
  std::function<void(const ControlVars&)> check;
};

// Reads each row through readControl and holds the outcome against the row. A failing ASSERT
// leaves this function, not the calling test, and the later rows are not run; the tests below
// therefore have nothing after the call that depends on it.
void runCases(const std::vector<Case>& cases) {
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto r = readControl(tc.control);
    // 0 stands for a completed read, not for an exit code: a read that ended with code 0 would
    // still count as exited and fail here.
    if (tc.code == 0) {
      ASSERT_FALSE(r.exited) << "exit " << r.code << "\n" << r.log;
      if (!tc.tail.empty()) {
        EXPECT_NE(r.log.find(tc.tail), std::string::npos) << r.log;
      }
    } else {
      ASSERT_TRUE(r.exited) << r.log;
      EXPECT_EQ(r.code, tc.code);
      // Prints no more than the last 200 characters. The size test is needed because the
      // subtraction is unsigned: for a log of 150 characters it would wrap to a huge start and
      // make substr throw. With 500 characters the output starts at 300.
      EXPECT_TRUE(r.logEndsWith(tc.tail)) << "log ends:\n" << r.log.substr(r.log.size() > 200 ? r.log.size() - 200 : 0);
    }
    if (tc.check) tc.check(r.model->ctl);
  }
}

// The situations the format is known for, and the capacity of every table:
// a data set that would go past its table is refused before it stores.
TEST(DataSetsG, EdgeCasesAndTableCapacities) {
  // One valid record of eight integers and four reals, repeated below 19 and 20 times to fill the
  // table and to go one past it.
  const std::string g7 = "G 7 1 2 3 4 5 6 7 8 0.1 0.2 0.3 0.4\n";
  // Positions in the messages follow each data set's own counting. G 24 counts variables from 0,
  // so the second one is "no. 1". G 26 includes its leading count, so a bad third value is
  // reported after "4 integer". G 50 counts from 0, so the third switch is "no. 2".
  const std::vector<Case> cases = {
      {"no G 1 keeps the default grid", "no values given\n", 0, "",
       [](const ControlVars& c) {
         // This is the grid for rows that give no G 1, so index limits in such rows follow from
         // 300, 300 and 11.
         EXPECT_EQ(c.MaxI, 300);
         EXPECT_EQ(c.MaxJ, 300);
         EXPECT_EQ(c.MaxK, 11);
         EXPECT_EQ(c.NoSizes, 1);
         // The default levels are spread evenly from 0 to 1: level 1 is 0.0, level 2 is 0.1 and
         // level 11 is 1.0.
         for (int k = 1; k <= 11; ++k) EXPECT_DOUBLE_EQ(c.zdistrib[k], (k - 1) * 0.1);
         EXPECT_EQ(c.G26List[1], 1);
         EXPECT_EQ(c.G26List[98], 1);
         EXPECT_DOUBLE_EQ(c.InflowConcFactor[0], 1.0);
         EXPECT_DOUBLE_EQ(c.InflowConcFactor[MaxSizes], 1.0);
       }},
      {"G 1 with an i size of 3", "G 1 3 300 11 1\n", 1, "Input error for G 1 in control", nullptr},
      {"G 1 at its smallest, no sediment sizes", "G 1 4 4 2 0\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_EQ(c.MaxI, 4);
         EXPECT_EQ(c.MaxJ, 4);
         EXPECT_EQ(c.MaxK, 2);
         EXPECT_EQ(c.NoSizes, 0);
       }},
      {"G 3 falling at the third level", "G 1 10 10 4 1\nG 3 0 0.5 0.4 1\n", 1, "Input error for G 3 in control",
       [](const ControlVars& c) {
         // Each level is stored first and then compared with the one before: 0.4 is already in
         // place when it is found to be below 0.5, and reading stops there.
         EXPECT_DOUBLE_EQ(c.zdistrib[2], 0.5);  // values before the failure stay
         EXPECT_DOUBLE_EQ(c.zdistrib[3], 0.4);
         EXPECT_DOUBLE_EQ(c.zdistrib[4], 0.3);  // not read: the default
       }},
      {"G 3 with two equal levels", "G 1 10 10 4 1\nG 3 0 0.5 0.5 1\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_DOUBLE_EQ(c.zdistrib[1], 0.0);
         // Equal neighbours pass: the levels may stand still but not fall.
         EXPECT_DOUBLE_EQ(c.zdistrib[2], 0.5);
         EXPECT_DOUBLE_EQ(c.zdistrib[3], 0.5);
         EXPECT_DOUBLE_EQ(c.zdistrib[4], 1.0);
       }},
      {"G 3 with a negative first level", "G 1 10 10 4 1\nG 3 -0.1 0.5 0.6 1\n", 1,
       "Input error for G 3 in control", nullptr},
      {"G 3 one level short", "G 1 10 10 4 1\nG 3 0 0.5 0.6\n", 1, "Input error for G 3 in control", nullptr},
      {"G 3 before the G 1 that changes the level count",
       "G 3 0 1 2 3 4 5 6 7 8 9 10 11 12\nG 1 10 10 13 1\n", 0, "",
       [](const ControlVars& c) {
         // G 3 reads as many levels as MaxK holds at that moment, still 11, so it takes 0 to 10.
         // The later G 1 raises MaxK to 13 but does not spread the levels anew, which leaves
         // entries 12 and 13 at 0.0. A file that changes the level count needs G 1 before G 3.
         EXPECT_EQ(c.MaxK, 13);
         for (int k = 1; k <= 11; ++k) EXPECT_DOUBLE_EQ(c.zdistrib[k], k - 1);
         EXPECT_DOUBLE_EQ(c.zdistrib[12], 0.0);  // "11 12" were scanned as text
         EXPECT_DOUBLE_EQ(c.zdistrib[13], 0.0);
       }},
      {"G 30 falling", "G 1 10 10 3 1\nG 30 0.2 0.4 0.3\n", 1, "Input error for G 30 in control", nullptr},
      {"G 3 with more levels than the list holds", "G 1 10 10 1000 1\nG 3 0 0.5 1\n", 1,
       "Input error for G 3 in control\nNumber of levels must not exceed 999\n",
       [](const ControlVars& c) {
         // G 1 accepts 1000 levels; the refusal comes from G 3, before its first value is stored.
         // Entry 2 therefore still has its default 0.1 and not the 0.5 of the file.
         EXPECT_DOUBLE_EQ(c.zdistrib[1], 0.0);
         EXPECT_DOUBLE_EQ(c.zdistrib[2], 0.1);  // nothing stored
       }},
      {"G 30 with more levels than the list holds", "G 1 10 10 1200 1\nG 30 0 0.5 1\n", 1,
       "Input error for G 30 in control\nNumber of levels must not exceed 999\n", nullptr},
      {"19 G 7 records", repeat(g7, 19), 0, "",
       [](const ControlVars& c) {
         // Records are counted from 1, so the 19th is G7Record[19] and the table needs 20 places.
         EXPECT_EQ(c.NoG7Records, 19);
         EXPECT_EQ(c.G7Record[19].int1, 1);
         EXPECT_EQ(c.G7Record[19].int8, 8);
         EXPECT_DOUBLE_EQ(c.G7Record[19].real4, 0.4);
       }},
      {"the 20th G 7 record", repeat(g7, 20), 1, "Input error for G 7 in control\nData sets must not exceed 19\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoG7Records, 19); }},
      {"the 500th G 13 record", repeat("G 13 0 2 3 2 3 2 3\n", 500), 1,
       "Input error for G 13 in control\nData sets must not exceed 499\n",
       [](const ControlVars& c) {
         EXPECT_EQ(c.NoOutblocked, 499);
         EXPECT_EQ(c.Outblocked[499].kend, 3);
       }},
      {"G 24 with U and Z", "G 24 2 U 1 0 Z 250 3 0\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_EQ(c.NoOutputVars, 2);
         EXPECT_EQ(c.OutputVar[0].letter, 'U');
         EXPECT_EQ(c.OutputVar[0].int1, 1);
         EXPECT_EQ(c.OutputVar[0].int2, 0);
         EXPECT_EQ(c.OutputVar[1].letter, 'Z');
         // Z carries an extra integer right after its letter, ahead of the usual two: 250 goes to
         // int3, then 3 to int1 and 0 to int2. U has no such integer, so its numbers go straight
         // to int1 and int2.
         EXPECT_EQ(c.OutputVar[1].int1, 3);
         EXPECT_EQ(c.OutputVar[1].int2, 0);
         EXPECT_EQ(c.OutputVar[1].int3, 250);
       }},
      {"G 24 Z with the extra integer 50", "G 24 1 Z 50 3 0\n", 1,
       "Error for G 24 data set. The Z variable needs an extra integer\n\n", nullptr},
      {"G 24 second variable above MaxK", "G 24 2 U 1 0 V 12 0\n", 1, "Error in G 24 data set, variable no. 1\n",
       nullptr},
      {"G 24 without its count", "G 24 none\n", 1, "The G 24 data set has to include a positive integer first\n",
       nullptr},
      {"G 24 with 300 variables", "G 24 300\n", 1, "Too many points in G 24 data set\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoOutputVars, 0); }},
      {"G 24 N without F 37 3 only warns", "G 24 1 N 1 1\n", 0,
       "Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n",
       [](const ControlVars& c) { EXPECT_EQ(c.OutputVar[0].letter, 'N'); }},
      {"G 26 count 0", "G 26 0 1\n", 1, "Error first integer on G 26 data set\n", nullptr},
      {"G 26 count 91", "G 26 91 1\n", 1, "Error first integer on G 26 data set\n",
       [](const ControlVars& c) { EXPECT_EQ(c.G26Count, 0); }},
      {"G 26 third value 11", "G 26 3 1 0 11\n", 1, "Error after reading 4 integer in the G 26 data set\n",
       [](const ControlVars& c) { EXPECT_EQ(c.G26List[2], 0); }},
      {"G 27 before F 308", "G 27 1 2\nF 308 2\n", -1,
       "Error for G 27 data set in control file. The F 308 data set\n"
       "must be present in the control file and have an integer above 1\n\n",
       nullptr},
      {"G 50 third switch 3", "G 50 1 1 3 0 0 0 0 0 0 2\n", 0,
       "Error for G 50 data set in control file\nInteger no. 2 = 3\n",
       [](const ControlVars& c) {
         // A row with code 0 and a text: the 3 is reported but does not end the read. The number
         // in the message is the index used here, 2.
         EXPECT_EQ(c.OpenMPSwitch[1], 1);
         EXPECT_EQ(c.OpenMPSwitch[2], 3);  // stored anyway
         EXPECT_EQ(c.OpenMPSwitch[9], 2);  // reading went on
       }},
      {"G 62 with five values", "G 62 0 0 1 2 0.1\n", 1,
       "Input error for G 62 in control. Have you provided 6 parameters?\n", nullptr},
      {"the same five values as G 6", "G 6 0 0 1 2 0.1\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_EQ(c.RefCell2, 1);
         EXPECT_DOUBLE_EQ(c.RefLevel, 2.0);
         EXPECT_DOUBLE_EQ(c.RefRelax, 0.1);
       }},
      {"G 6 with four values keeps the residual limit", "G 6 1 0 1 2\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_DOUBLE_EQ(c.RefLevel, 2.0);
         EXPECT_DOUBLE_EQ(c.RefRelax, 0.01);
       }},
      {"G 8 and G 63 are text", "G 8 5 6 7 8\nG 63 9 10 11 12\n", 0, "",
       [](const ControlVars& c) {
         // Shows that the numbers after G 8 and G 63 are passed over and do not end up in nearby
         // data sets such as G 7, G 9 or G 62.
         EXPECT_EQ(c.MaxI, 300);
         EXPECT_EQ(c.G9Option, 0);
         EXPECT_EQ(c.NoG7Records, 0);
         EXPECT_EQ(c.RefCellGroup, 0);
       }},
      // Sizes: G 4 and G 5 hold a value for every size G 1 accepts.
      {"G 5 with the most sizes", "G 1 10 10 4 " + std::to_string(MaxSizes) + "\nG 5 1 2 1 2 1 2 " +
                                       repeat("0.5 ", MaxSizes - 1) + "1.9\n",
       0, "",
       [](const ControlVars& c) {
         // After six indexes G 5 reads one value per size. The last one differs from the rest, so
         // finding 1.9 at index MaxSizes shows that the count is right and that the list has room
         // for it.
         EXPECT_DOUBLE_EQ(c.G5SizeValues[1], 0.5);
         EXPECT_DOUBLE_EQ(c.G5SizeValues[MaxSizes], 1.9);
       }},
      {"G 1 with more sizes than it accepts", "G 1 10 10 4 " + std::to_string(MaxSizes + 1) + "\n", 1,
       "Input error for G 1 in control", nullptr},
      // G 31: every size G 1 accepts has a factor.
      {"G 31 of the largest size", "G 31 " + std::to_string(MaxSizes) + " 0.5\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_DOUBLE_EQ(c.InflowConcFactor[MaxSizes], 0.5);
         EXPECT_DOUBLE_EQ(c.InflowConcFactor[MaxSizes - 1], 1.0);
       }},
      {"G 31 beyond the largest size", "G 31 " + std::to_string(MaxSizes + 1) + " 0.5\n", 1,
       "Input error for G 31 in control - first parameter", nullptr},
      {"G 31 size 0", "G 31 0 0.5\n", 1, "Input error for G 31 in control - first parameter", nullptr},
      {"G 31 negative factor", "G 31 3 -0.5\n", 1, "Input error for G 31 in control - second parameter", nullptr},
      // Record tables one past their capacity.
      {"the 21st G 28 zone", repeat("G 28 2 3 2 3 1 1 1\n", 21), -1,
       "Error for G 28 in the control file, 21 occurrence\nData sets must not exceed 20\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoOutflowZones, 20); }},
      {"a failing G 28 zone is not counted", "G 28 2 3 2 3 1 1 1\nG 28 3 2 2 3 1 1 1\n", -1,
       "Error for G 28 in the control file, 2 occurrence\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoOutflowZones, 1); }},
      {"G 40 with 50 pairs", "G 40 50 " + repeat("1 2 ", 50) + "\n", 1, "Input error for G 40 in control",
       [](const ControlVars& c) {
         EXPECT_EQ(c.G40Value, 0);
         EXPECT_DOUBLE_EQ(c.G40Pairs[0], 0.0);
       }},
      {"G 40 with 49 pairs", "G 40 49 " + repeat("1 2 ", 48) + "3 4\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_EQ(c.G40Value, 49);
         // 49 pairs are 98 numbers in a flat list counted from 0, so the last pair, number 48,
         // lies at 2 * 48 = 96 and at 97.
         EXPECT_DOUBLE_EQ(c.G40Pairs[96], 3.0);
         EXPECT_DOUBLE_EQ(c.G40Pairs[97], 4.0);
       }},
      {"G 41 with 50 pairs", "G 41 1 50 " + repeat("1 2 ", 50) + "\n", 1, "Input error for G 41 in control",
       [](const ControlVars& c) { EXPECT_EQ(c.NoG41Records, 0); }},
      {"the 11th G 41 record", repeat("G 41 1 1 0.5 0.6\n", 11), 1,
       "Input error for G 41 in control - too many data sets",
       [](const ControlVars& c) { EXPECT_EQ(c.NoG41Records, 10); }},
      {"the 20th G 18 record", repeat("G 18 1 2 3 4 5 6\n", 20), -2, "Increase array for G 18 and recompile\n",
       [](const ControlVars& c) {
         EXPECT_EQ(c.NoG18Records, 19);
         EXPECT_DOUBLE_EQ(c.G18Record[19].value6, 6.0);
       }},
      {"G 10 and G 11 share 19 records",
       repeat("G 10 2 3 2 3 2 3 0.5\n", 10) + repeat("G 11 2 3 2 3 2 3 0.5 0.7\n", 10), 1,
       "Input error for G 11 in control\nData sets must not exceed 19\n",
       [](const ControlVars& c) {
         // Both data sets append to one table. Ten G 10 records fill places 1 to 10, nine G 11
         // records fill 11 to 19, and the tenth G 11 is refused. Place 10 still shows the fixed
         // 2.0 of a G 10 record, place 11 the 0.7 read by G 11.
         EXPECT_EQ(c.NoG10Records, 19);
         EXPECT_DOUBLE_EQ(c.G10Record[10].value2, 2.0);
         EXPECT_DOUBLE_EQ(c.G10Record[11].value2, 0.7);
       }},
      {"the 20th G 12 record", repeat("G 12 1 1.0\n", 20), 1,
       "Input error for G 12 in control\nData sets must not exceed 19\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoG12Records, 19); }},
      {"the 30th G 14 record", repeat("G 14 1 2 2 2\n", 30), 1,
       "Input error for G 14 in control\nData sets must not exceed 29\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoG14Records, 29); }},
      {"the 20th G 22 zone", repeat("G 22 2 3 2 3 0 1 0.01\n", 20), 1,
       "Input error for G 22 in control\nNumber of data sets must not exceed 19\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoDragZones, 19); }},
      {"the 21st G 42 record", repeat("G 42 1 2\n", 21), 1, "Too many G 42 data sets\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoG42Records, 20); }},
      {"G 25 with 100 blocks", "G 25 100 1\n", 1, "Error first integer on G 25 data set\n",
       [](const ControlVars& c) { EXPECT_EQ(c.NoBlocksInFile, 0); }},
  };
  runCases(cases);
}

// Values outside their ranges end the read with the data set's own text.
TEST(DataSetsG, RefusesValuesOutsideTheirRanges) {
  // Index limits in the rows follow from this grid: MaxI + 4 = 14, so 15 fails in G 5; MaxK + 4 =
  // 8, so level 9 fails in G 4; MaxK + 1 = 5, so 6 fails in G 10 and G 14; MaxI - 2 = 8, so 9
  // fails in G 28.
  const std::string grid = "G 1 10 10 4 1\n";  // MaxI 10, MaxJ 10, MaxK 4
  // Rows without the grid line run on the default 300 by 300 by 11 grid. One row, G 2 at its
  // bounds, must pass: 10 is accepted where the row before it fails with 11.
  const std::vector<Case> cases = {
      {"G 2 first above second", "G 2 5 4 2 3\n", 1, "Input error for G 2 in control", nullptr},
      {"G 2 second above MaxI", grid + "G 2 2 11 2 3\n", 1, "Input error for G 2 in control", nullptr},
      {"G 2 at its bounds", grid + "G 2 2 10 10 10\n", 0, "",
       [](const ControlVars& c) { EXPECT_EQ(c.G2Value4, 10); }},
      {"G 4 level above MaxK + 4", grid + "G 4 1 1 9 0.5\n", 1, "Input error for G 4 in control", nullptr},
      {"G 5 first i above MaxI + 4", grid + "G 5 15 2 1 2 1 2 0.5\n", 1,
       "Input error for G 5 in control\nWrong first indexes", nullptr},
      {"G 5 second j above MaxJ + 4", grid + "G 5 1 2 1 15 1 2 0.5\n", 1,
       "Input error for G 5 in control\nWrong second indexes", nullptr},
      {"G 5 first level above second", grid + "G 5 1 2 1 2 3 2 0.5\n", 1,
       "Input error for G 5 in control\nWrong match beween indexes", nullptr},
      {"G 6 level 20", "G 6 0 0 1 20 0.1\n", 1, "Input error for G 6 in control\n", nullptr},
      {"G 6 cell above MaxCeller", "G 6 50001 0 1 1 0.1\n", 1, "Input error for G 6 in control\n", nullptr},
      {"G 62 relaxation 20", "G 62 0 0 1 2 0.5 20\n", 1,
       "Input error for one of the values on the G 62 data set in the in control file\n", nullptr},
      {"G 9 above MaxI", grid + "G 9 11\n", 1, "Error for G 9 in control", nullptr},
      {"G 10 i start 1", "G 10 1 3 2 3 2 3 0.5\n", 1, "Input error for G 10 in control", nullptr},
      {"G 10 level end above MaxK + 1", grid + "G 10 2 3 2 3 2 6 0.5\n", 1, "Input error for G 10 in control",
       nullptr},
      {"G 12 group 10", "G 12 10 0.5\n", 1, "Input error for G 12, first parameter, in control", nullptr},
      {"G 12 fraction 1.5", "G 12 1 1.5\n", 1, "Input error for G 12, concentration, in control", nullptr},
      {"G 13 type 5", "G 13 5 2 3 2 3 2 3\n", 1, "Input error for G 13 in control", nullptr},
      {"G 14 k above MaxK + 1", grid + "G 14 1 2 2 6\n", 1, "Input error for G 14 in control", nullptr},
      {"G 22 zlow above zhigh", "G 22 2 3 2 3 2 1 0.01\n", 1, "Input error for G 22 in control\n", nullptr},
      {"G 22 coefficient too small", "G 22 2 3 2 3 0 1 1e-6\n", 1, "Input error for G 22 in control\n", nullptr},
      {"G 25 block 21", "G 25 3 1 21 2\n", 1, "Error for integer no. 3 on G 25 data set\n", nullptr},
      {"G 28 coefficient 3.5", "G 28 2 3 2 3 1 1 3.5\n", -1, "Error for G 28 in the control file, 1 occurrence\n",
       nullptr},
      {"G 28 i end above MaxI - 2", grid + "G 28 2 9 2 3 1 1 1\n", -1,
       "Error for G 28 in the control file, 1 occurrence\n", nullptr},
      {"G 29 with three values", "G 29 2 3 2\n", -1, "Error for G 29 in control file\n\n", nullptr},
      {"G 29 j start 1", "G 29 2 3 1 3\n", -1, "Error for G 29 in control file\n\n", nullptr},
      {"G 41 negative first value", "G 41 -1 1 0.5 0.5\n", 1, "Input error for G 41 in control", nullptr},
  };
  runCases(cases);
}

// G 27 needs F 308 before it: one division value per partition, rising.
TEST(DataSetsG, MpiDivisionFollowsF308) {
  // The division values must not fall: 2 5 5 passes with two equal values, while 2 5 4 is refused.
  // F 308 1 gives the same text as no F 308 at all, since the count has to be above 1. The texts
  // are matched as the program writes them, spelling included.
  const std::vector<Case> cases = {
      {"three partitions", "F 308 3\nG 27 2 5 5\n", 0, "",
       [](const ControlVars& c) {
         EXPECT_EQ(c.divisionMPI[1], 2);
         EXPECT_EQ(c.divisionMPI[3], 5);
       }},
      {"one partition", "F 308 1\nG 27 2\n", -1,
       "Error for G 27 data set in control file. The F 308 data set\n"
       "must be present in the control file and have an integer above 1\n\n",
       nullptr},
      {"value 3 missing", "F 308 3\nG 27 2 5\n", -1,
       "Error for G 27 data set: only 3 integers are present.Required number of integers are 3\n\n", nullptr},
      {"falling values", "F 308 3\nG 27 2 5 4\n", -1,
       "Error in G 27 data set: integers have to be givein in rising order\n\n", nullptr},
      {"more partitions than the list holds", "F 308 1000\nG 27 1\n", -1,
       "Error for MPI parameters: recompile with increased divisionMPI array\n\n", nullptr},
  };
  runCases(cases);
}

// G 12 keeps at most 50 fractions. No data set allows more sizes today, so
// the sizes are set directly and the data set is performed by itself.
TEST(DataSetsG, G12KeepsTheFirstFiftyFractions) {
  // Declared before the model built on its path, so the directory outlives the model: locals are
  // destroyed in reverse order.
  test::CaseDir dir;
  Model m(dir.path());
  // The log has to exist first, because the data set writes its warning there and the test reads
  // it back below.
  ASSERT_TRUE(m.log.create());
  m.ctl.NoSizes = 60;
  // The text starts after "G 12", as if the reader had already taken the letter and the number:
  // first the group, 3, then sixty fractions from 0.01 to 0.60.
  std::string text = " 3";
  for (int s = 1; s <= 60; ++s) text += " " + std::to_string(s / 100.0);
  auto in = TextFile::fromText(text + "\n");
  // The reader works on the same file object that the test scans later, so the position where G 12
  // stopped can be examined.
  ControlReader r(m, *in);
  r.current = findDataSet('G', 12);
  ASSERT_NE(r.current, nullptr);
  r.current->read(r);
  EXPECT_EQ(m.ctl.NoG12Records, 1);
  EXPECT_EQ(m.ctl.G12Record[1].group, 3);
  EXPECT_DOUBLE_EQ(m.ctl.G12Record[1].fraction[1], 0.01);
  EXPECT_DOUBLE_EQ(m.ctl.G12Record[1].fraction[50], 0.50);
  // The whole log is compared, so the warning must come once and nothing else may be written.
  EXPECT_EQ(m.log.contents(),
            "Warning, only the first 50 sediment sizes\nare read on G 12 data sets\n"
            "To avvoid this, recompiliation is necessary\n\n");
  double next = 0.0;
  // Fifty fractions were used up, so the next number in the file is the 51st: 51 / 100 = 0.51.
  ASSERT_EQ(in->scan("%lf", &next), 1);  // the other ten are left to the text scan
  EXPECT_DOUBLE_EQ(next, 0.51);
}

// One control file that gives every G data set: each value reads back.
TEST(DataSetsG, EveryDataSetReadsBack) {
  // Order matters. F 308 comes before G 27, which needs it. G 1 comes before the data sets that
  // take one value per level or size: 5 levels for G 3 and G 30, 3 sizes for G 4, G 5 and G 12. G
  // 30, G 4 and G 6 follow G 3, G 5 and G 62 because they write to the same variables, and the
  // checks below expect the later values.
  auto r = readControl(
      "F 308 2\n"
      "G 1 20 30 5 3\n"
      "G 2 3 4 5 6\n"
      "G 3 0 0.2 0.5 0.7 1\n"
      "G 30 0 0.1 0.4 0.8 1.5\n"
      "G 5 1 8 2 9 1 3 1.1 1.2 1.3\n"
      "G 4 5 6 7 0.1 0.2 0.3\n"
      "G 62 5 6 7 8 0.25 2.5\n"
      "G 6 11 12 13 0.75 0.5\n"
      "G 7 1 2 3 4 5 6 7 8 1.5 2.5 3.5 4.5\n"
      "G 9 7\n"
      "G 10 2 5 3 6 2 4 1.25\n"
      "G 11 3 6 4 7 3 5 2.25 3.75\n"
      "G 12 4 0.2 0.3 0.5\n"
      "G 13 2 3 6 4 8 2 5\n"
      "G 14 6 21 31 6\n"
      "G 18 1.1 2.2 3.3 4.4 5.5 6.6\n"
      "G 22 2 10 3 12 -1.5 2.5 0.02\n"
      "G 24 2 U 1 0 Z 250 3 2\n"
      "G 25 3 1 2 0\n"
      "G 26 4 0 1 2 10\n"
      "G 27 4 9\n"
      "G 28 2 10 3 20 0.5 1.5 2.5\n"
      "G 29 2 10 3 20\n"
      "G 31 2 0.35\n"
      "G 40 2 1.5 2.5 3.5 4.5\n"
      "G 41 7 2 0.1 0.2 0.3 0.4\n"
      "G 41 8 1 0.9 1.9\n"
      "G 42 11 12\n"
      "G 50 1 2 0 1 2 0 1 2 0 1\n");
  ASSERT_FALSE(r.exited) << r.log;
  // A bad G 50 switch is reported without ending the read, so a completed read alone would not
  // show it; the log must not mention G 50 either.
  EXPECT_EQ(r.log.find("G 50"), std::string::npos) << r.log;
  const ControlVars& c = r.model->ctl;

  EXPECT_EQ(c.MaxI, 20);
  EXPECT_EQ(c.MaxJ, 30);
  EXPECT_EQ(c.MaxK, 5);
  EXPECT_EQ(c.NoSizes, 3);

  EXPECT_EQ(c.G2Value1, 3);
  EXPECT_EQ(c.G2Value2, 4);
  EXPECT_EQ(c.G2Value3, 5);
  EXPECT_EQ(c.G2Value4, 6);

  // G 30 came last and wrote the same list as G 3.
  const double levels[] = {0.0, 0.0, 0.1, 0.4, 0.8, 1.5};
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(c.zdistrib[k], levels[k]) << k;

  // G 4 came after G 5: it overwrote the first indexes and the sizes.
  EXPECT_EQ(c.G5Value1, 5);
  // G 5 stores 1 8 2 9 1 3 as values 1 to 6. G 4 then replaces values 1, 3 and 5 with 5, 6 and 7,
  // so 8, 9 and 3 remain from G 5.
  EXPECT_EQ(c.G5Value2, 8);
  EXPECT_EQ(c.G5Value3, 6);
  EXPECT_EQ(c.G5Value4, 9);
  EXPECT_EQ(c.G5Value5, 7);
  EXPECT_EQ(c.G5Value6, 3);
  EXPECT_DOUBLE_EQ(c.G5SizeValues[1], 0.1);
  EXPECT_DOUBLE_EQ(c.G5SizeValues[2], 0.2);
  EXPECT_DOUBLE_EQ(c.G5SizeValues[3], 0.3);
  EXPECT_DOUBLE_EQ(c.G5SizeValues[4], 0.0);

  // G 6 came after G 62; only the fourth G 62 value is its own.
  EXPECT_EQ(c.RefCellGroup, 11);
  EXPECT_EQ(c.RefCell1, 12);
  EXPECT_EQ(c.RefCell2, 13);
  // G 6 has no such value: its fourth number is the level, 0.75, so the 8 of G 62 is left
  // standing.
  EXPECT_EQ(c.RefGroup2, 8);
  EXPECT_DOUBLE_EQ(c.RefLevel, 0.75);
  EXPECT_DOUBLE_EQ(c.RefRelax, 0.5);

  ASSERT_EQ(c.NoG7Records, 1);
  const G7Rec& g7 = c.G7Record[1];
  EXPECT_EQ(g7.int1, 1);
  EXPECT_EQ(g7.int2, 2);
  EXPECT_EQ(g7.int3, 3);
  EXPECT_EQ(g7.int4, 4);
  EXPECT_EQ(g7.int5, 5);
  EXPECT_EQ(g7.int6, 6);
  EXPECT_EQ(g7.int7, 7);
  EXPECT_EQ(g7.int8, 8);
  EXPECT_DOUBLE_EQ(g7.real1, 1.5);
  EXPECT_DOUBLE_EQ(g7.real2, 2.5);
  EXPECT_DOUBLE_EQ(g7.real3, 3.5);
  EXPECT_DOUBLE_EQ(g7.real4, 4.5);

  EXPECT_EQ(c.G9Option, 7);

  // G 10 and G 11 fill one table in file order, which puts the G 10 record at 1 and the G 11
  // record at 2.
  ASSERT_EQ(c.NoG10Records, 2);
  const G10Rec& g10 = c.G10Record[1];
  EXPECT_EQ(g10.istart, 2);
  EXPECT_EQ(g10.iend, 5);
  EXPECT_EQ(g10.jstart, 3);
  EXPECT_EQ(g10.jend, 6);
  EXPECT_EQ(g10.kstart, 2);
  EXPECT_EQ(g10.kend, 4);
  EXPECT_DOUBLE_EQ(g10.value1, 1.25);
  EXPECT_DOUBLE_EQ(g10.value2, 2.0);  // G 10 lays down 2.0
  const G10Rec& g11 = c.G10Record[2];
  EXPECT_EQ(g11.istart, 3);
  EXPECT_EQ(g11.iend, 6);
  EXPECT_EQ(g11.jstart, 4);
  EXPECT_EQ(g11.jend, 7);
  EXPECT_EQ(g11.kstart, 3);
  EXPECT_EQ(g11.kend, 5);
  EXPECT_DOUBLE_EQ(g11.value1, 2.25);
  EXPECT_DOUBLE_EQ(g11.value2, 3.75);

  ASSERT_EQ(c.NoG12Records, 1);
  EXPECT_EQ(c.G12Record[1].group, 4);
  EXPECT_DOUBLE_EQ(c.G12Record[1].fraction[1], 0.2);
  EXPECT_DOUBLE_EQ(c.G12Record[1].fraction[2], 0.3);
  EXPECT_DOUBLE_EQ(c.G12Record[1].fraction[3], 0.5);

  ASSERT_EQ(c.NoOutblocked, 1);
  const OutblockedRec& ob = c.Outblocked[1];
  EXPECT_EQ(ob.type, 2);
  EXPECT_EQ(ob.istart, 3);
  EXPECT_EQ(ob.iend, 6);
  EXPECT_EQ(ob.jstart, 4);
  EXPECT_EQ(ob.jend, 8);
  EXPECT_EQ(ob.kstart, 2);
  EXPECT_EQ(ob.kend, 5);

  ASSERT_EQ(c.NoG14Records, 1);
  // The three indexes are each one past the grid, 20 + 1, 30 + 1 and 5 + 1, which G 14 still
  // accepts.
  EXPECT_EQ(c.G14Record[1].type, 6);
  EXPECT_EQ(c.G14Record[1].i, 21);
  EXPECT_EQ(c.G14Record[1].j, 31);
  EXPECT_EQ(c.G14Record[1].k, 6);

  ASSERT_EQ(c.NoG18Records, 1);
  const G18Rec& g18 = c.G18Record[1];
  EXPECT_DOUBLE_EQ(g18.value1, 1.1);
  EXPECT_DOUBLE_EQ(g18.value2, 2.2);
  EXPECT_DOUBLE_EQ(g18.value3, 3.3);
  EXPECT_DOUBLE_EQ(g18.value4, 4.4);
  EXPECT_DOUBLE_EQ(g18.value5, 5.5);
  EXPECT_DOUBLE_EQ(g18.value6, 6.6);

  ASSERT_EQ(c.NoDragZones, 1);
  const DragZoneRec& dz = c.DragZone[1];
  EXPECT_EQ(dz.istart, 2);
  EXPECT_EQ(dz.iend, 10);
  EXPECT_EQ(dz.jstart, 3);
  EXPECT_EQ(dz.jend, 12);
  EXPECT_DOUBLE_EQ(dz.zlow, -1.5);
  EXPECT_DOUBLE_EQ(dz.zhigh, 2.5);
  EXPECT_DOUBLE_EQ(dz.coefficient, 0.02);

  ASSERT_EQ(c.NoOutputVars, 2);
  EXPECT_EQ(c.OutputVar[0].letter, 'U');
  EXPECT_EQ(c.OutputVar[0].int1, 1);
  EXPECT_EQ(c.OutputVar[0].int2, 0);
  EXPECT_EQ(c.OutputVar[1].letter, 'Z');
  EXPECT_EQ(c.OutputVar[1].int3, 250);
  EXPECT_EQ(c.OutputVar[1].int1, 3);
  EXPECT_EQ(c.OutputVar[1].int2, 2);

  ASSERT_EQ(c.NoBlocksInFile, 3);
  EXPECT_EQ(c.BlocksInFile[1], 1);
  EXPECT_EQ(c.BlocksInFile[2], 2);
  EXPECT_EQ(c.BlocksInFile[3], 0);

  ASSERT_EQ(c.G26Count, 4);
  const int g26[] = {1, 0, 1, 2, 10, 1};  // entry 5 keeps its default
  // g26[0] is a filler because the list counts from 1. The 10 in entry 4 passes, where 11 is
  // refused in the table of edge cases.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(c.G26List[k], g26[k]) << k;

  EXPECT_EQ(c.MpiBlocks, 2);
  EXPECT_EQ(c.divisionMPI[1], 4);
  EXPECT_EQ(c.divisionMPI[2], 9);

  ASSERT_EQ(c.NoOutflowZones, 1);
  // Outflow zones are counted from 0, unlike the G 7, G 10 and G 22 records, which start at 1.
  const OutflowZoneRec& oz = c.OutflowZone[0];
  EXPECT_EQ(oz.istart, 2);
  EXPECT_EQ(oz.iend, 10);
  EXPECT_EQ(oz.jstart, 3);
  EXPECT_EQ(oz.jend, 20);
  EXPECT_DOUBLE_EQ(oz.coef1, 0.5);
  EXPECT_DOUBLE_EQ(oz.coef2, 1.5);
  EXPECT_DOUBLE_EQ(oz.coef3, 2.5);

  EXPECT_EQ(c.G29Value1, 2);
  EXPECT_EQ(c.G29Value2, 10);
  EXPECT_EQ(c.G29Value3, 3);
  EXPECT_EQ(c.G29Value4, 20);

  EXPECT_DOUBLE_EQ(c.InflowConcFactor[2], 0.35);
  EXPECT_DOUBLE_EQ(c.InflowConcFactor[1], 1.0);

  ASSERT_EQ(c.G40Value, 2);
  const double g40[] = {1.5, 2.5, 3.5, 4.5};
  // Pairs lie one after another: value v of pair p is number p * 2 + v, so pair 1, value 0 is
  // number 2, the 3.5.
  for (int p = 0; p < 2; ++p)
    for (int v = 0; v < 2; ++v) EXPECT_DOUBLE_EQ(c.g40Pair(p, v), g40[p * 2 + v]) << p << v;

  ASSERT_EQ(c.NoG41Records, 2);
  EXPECT_EQ(c.G41Value1[0], 7);
  EXPECT_EQ(c.G41PairCount[0], 2);
  EXPECT_EQ(c.G41Value1[1], 8);
  EXPECT_EQ(c.G41PairCount[1], 1);
  // The arguments are record, pair and value within the pair, counted from 0, so (0, 1, 0) is the
  // third number after the pair count of the first record, 0.3.
  EXPECT_DOUBLE_EQ(c.g41Pair(0, 0, 0), 0.1);
  EXPECT_DOUBLE_EQ(c.g41Pair(0, 0, 1), 0.2);
  EXPECT_DOUBLE_EQ(c.g41Pair(0, 1, 0), 0.3);
  EXPECT_DOUBLE_EQ(c.g41Pair(0, 1, 1), 0.4);
  EXPECT_DOUBLE_EQ(c.g41Pair(1, 0, 0), 0.9);
  EXPECT_DOUBLE_EQ(c.g41Pair(1, 0, 1), 1.9);

  ASSERT_EQ(c.NoG42Records, 1);
  EXPECT_EQ(c.g42Pair(0, 0), 11);
  EXPECT_EQ(c.g42Pair(0, 1), 12);

  const int switches[] = {1, 2, 0, 1, 2, 0, 1, 2, 0, 1};
  for (int e = 0; e < 10; ++e) EXPECT_EQ(c.OpenMPSwitch[e], switches[e]) << e;
}

}  // namespace
}  // namespace nivra
