// The time-series file "timei": its records, their result codes and
// messages, the capacity checks of its tables, repeated reads and the echo
// "timei.out".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/control_fixture.h"

namespace nivra {
namespace {

// A small grid and small capacities; "timei" records 0..20.
std::string baseControl(int sizes) {
  // A case that needs another record limit appends its own F 81 behind this one. The later data
  // set is the one in force: four H records fit here, but after `F 81 3` the same four end with
  // code 11.
  return "G 1 10 10 5 " + std::to_string(sizes) + "\nF 65 300 1800 600 2 2\nF 81 20\n";
}
// Makes the run transient, so that the time-series tables exist. With an empty control text the
// same H record is refused with code 105, while A and O records are still read.
const std::string Transient = "F 33 10 5\n";
const std::string SedimentRun = "F 37 2\nN 0 1 1\n";
const std::string Wind = "F 52 2.5 0.5 0.5\n";
// Adds one value to the record, behind the wind and the concentrations. A case that wants this and
// the component together writes both Q data sets out itself, so that F 50 is given once.
const std::string Irradiance = "F 50 1\nQ 151 0 0 1 2 3 4 5\n";
// Adds one concentration at the end of an M record, behind the irradiance if there is one. A
// record without it ends with code 14.
const std::string ComponentInflow = "F 50 1\nQ 1060 0 1 2 3 4 5 6\n";
const std::string RefCell = "G 6 1 0 0 0.001 1\n";
// An M record then carries two concentrations, in the order in which these data sets stand in the
// control file: 0.5's component at entry 0, 0.2's at entry 1.
const std::string TwoMDataSets = "M 1 0 0.5\nM 1 1 0.2\n";

// The outcome of one read, together with the model and the directory it used, so that a test can
// look at the tables and the log afterwards or read a second file into the same model.
struct TimeiRun {
  test::ControlRead r;
  // Stays at -1000 when the read ends by an exception instead of returning, so a case can tell "no
  // code at all" from code 0.
  int result = -1000;
  int stop = 0;  // the code of a fatal end of the read (a file of no record)
  Model& m() { return *r.model; }
  // Read from the directory at the time of the call, so it holds what readTimei wrote after the
  // control file had been read. Take it after the read that is to be checked.
  std::string log() const { return r.dir->read("boogie"); }
  // Reads "timei" again, as a second computation of the same process does.
  int readAgain(const std::string& timei) {
    // The model is not built anew: the tables keep the values of the earlier read, which the tests
    // of stale times and of the echo rely on. A FatalExit is not caught here, so use it only for
    // files that hold a record.
    r.dir->write("timei", timei);
    return result = readTimei(*r.model);
  }
};

// Reads the control file, allocates the arrays, makes discharge groups
// 1..inflowGroups inflow groups with boundary surfaces (group 9 an outflow
// group, never counted), lets `before` change the tables and reads `timei`
// (nullptr: no file).
TimeiRun runTimei(const std::string& control, const char* timei, int inflowGroups = 0, int sizes = 2,
                  const std::function<void(Model&)>& before = nullptr) {
  TimeiRun run;
  run.r = test::readControl(baseControl(sizes) + control);
  // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand in a
  // function that returns a TimeiRun.
  EXPECT_FALSE(run.r.exited) << run.r.log;
  Model& m = run.m();
  // Must follow the control file, whose data sets decide whether the time-series tables exist and
  // how long they are, and must precede `before`, which replaces tables made here.
  EXPECT_GT(allocateUnstructuredArrays(m), 0.0);
  // Groups count from 1 and need boundary surfaces to count as inflow groups. The argument may go
  // up to 8: a ninth would be turned into the outflow group by the lines that follow.
  for (int g = 1; g <= inflowGroups; ++g) m.flow.groups[g].surfaces = 2;
  // A group with surfaces but no inflow. If it were counted, three inflow groups of two sizes
  // would ask for 8 concentrations instead of 6, and the cases that give exactly 6 would fail.
  m.flow.groups[9].inflow = 0;
  m.flow.groups[9].surfaces = 3;
  if (before) before(m);
  // Written after the control file has been read and the tables have been changed, directly before
  // its own read. With nullptr the directory has no such file, which is a case of its own and not
  // an error.
  if (timei) run.r.dir->write("timei", timei);
  try {
    // A file in which no record was read ends the run by a FatalExit instead of a result code.
    // Catching it here lets such a case stand in the same table as the others.
    run.result = readTimei(m);
  } catch (const FatalExit& e) {
    run.stop = e.code;
  }
  return run;
}

// The index handed to `line` starts at 0, so n lines carry 0 to n - 1: 21 O records have the times
// 0 to 20. With n = 0 the text is empty.
std::string repeat(int n, const std::function<std::string(int)>& line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line(i);
  return s;
}

// Used with "%g" for short numbers such as 200.5. The buffer takes 63 characters, and snprintf
// cuts a longer text instead of writing past it.
std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// `lead` is the record's letter and its time. Group g gets the discharge g, so a value stored one
// column off shows at once. With a reference cell the record would need a tenth number, which is
// how the case "D missing reference level" is made.
std::string nineDischarges(const char* lead) { return std::string(lead) + " 1 2 3 4 5 6 7 8 9\n"; }

// One file and what its read must leave behind. The cases name the fields they set, and C++ wants
// such names in the order of declaration, so a new field must be put where the existing cases
// still keep that order. `before` acts ahead of the read although it stands behind `check`.
struct TimeiCase {
  const char* name;
  std::string control;
  std::string timei;
  // The value readTimei returns: 0 for a read without error, a positive code for a refused record,
  // and -1000 where the read ends by an exception and `stop` holds the code.
  int code;
  // Checked after errors too. An I, J, H, M or N record with a missing or refused value is not
  // counted. A D record that makes its own time record is counted before its discharges are read,
  // so one that fails there leaves the count one higher.
  int records;                                   // NoTimei afterwards
  // Makes the groups 1 to this number inflow groups. Together with `sizes` it fixes how many
  // concentrations a record must have: 3 groups of 2 sizes need 6.
  int inflowGroups = 0;
  int sizes = 2;
  const char* explanation = nullptr;             // text that follows the code line in "boogie"
  std::function<void(Model&)> check = nullptr;   // selected table values
  std::function<void(Model&)> before = nullptr;  // tables changed after their allocation
  int stop = 0;                                  // the code the read ends the run with
};

// A case depends on no other: each one reads its own control file and gets newly allocated tables.
// The last part of the test holds the checks that apply to all cases, and `check` adds the values
// that belong to one of them.
TEST(Timei, RecordsResultCodesAndTableValues) {
  const TimeiCase cases[] = {
      // ---- records read without error ----
      {.name = "two H records",
       .control = Transient,
       .timei = "H 0 1.5 2.5\nH 3600 1.6 2.6\n",
       .code = 0,
       .records = 2,
       .check = [](Model& m) {
         // An H record is a time and two levels. Records count from 0, so the line with 3600 is
         // record 1.
         EXPECT_EQ(m.TimeiTime[1], 3600.0);
         EXPECT_EQ(m.TimeiLevel1[0], 1.5);
         EXPECT_EQ(m.TimeiLevel2[1], 2.6);
         // The tables for a time step and for group discharges exist even though H fills neither.
         // gives() is what tells a consumer that their content did not come from the file.
         EXPECT_FALSE(m.timei.gives(TimeiQuantity::TimeStep));
         EXPECT_FALSE(m.timei.gives(TimeiQuantity::GroupDischarges));
       }},
      {// 5 numbers, 2 sizes x 3 inflow groups, three wind values, one irradiance
       .name = "I with sediment, wind and irradiance",
       .control = Transient + SedimentRun + Wind + Irradiance,
       .timei = "I 0 1 2 3 4  0.1 0.2 1.1 1.2 2.1 2.2  5 0.25 0.75  77\n",
       .code = 0,
       .records = 1,
       .inflowGroups = 3,
       .check = [](Model& m) {
         // The four numbers after the time are two discharges and two levels. The discharges go to
         // columns 0 and 1, whereas D, N and Q records put group g in column g and leave column 0
         // alone.
         EXPECT_EQ(m.TimeiDischarge(0, 0), 1.0);
         EXPECT_EQ(m.TimeiDischarge(0, 1), 2.0);
         EXPECT_EQ(m.TimeiLevel1[0], 3.0);
         EXPECT_EQ(m.TimeiLevel2[0], 4.0);
         // entry s + 2 g for size s of inflow group g; entry 0 stays 0
         const double conc[7] = {0.0, 0.1, 0.2, 1.1, 1.2, 2.1, 2.2};
         // Sizes count from 1 and groups from 0 here: size 2 of the third group (g = 2) is entry 2
         // + 2 * 2 = 6, which holds 2.2.
         for (int e = 0; e < 7; ++e) EXPECT_EQ(m.TimeiSedConc(0, e), conc[e]) << e;
         // The wind follows the last concentration and the irradiance comes at the end. A read
         // that took one concentration too many would use up the 5 and shift the values behind it.
         EXPECT_EQ(m.TimeiWind(0, 0), 5.0);
         EXPECT_EQ(m.TimeiWind(0, 2), 0.75);
         EXPECT_EQ(m.TimeiWqInput[0], 77.0);
       }},
      {.name = "I without F 37 reads no concentrations",
       .control = Transient,
       .timei = "I 0 1 2 3 4\nI 60 1 2 3 4\n",
       .code = 0,
       .records = 2,
       .inflowGroups = 3},
      {.name = "19 sizes of one inflow group fill entries 1..19",
       .control = Transient + SedimentRun,
       .timei = "I 0 1 2 3 4" + repeat(19, [](int s) { return " " + std::to_string(s + 1); }) + "\n",
       .code = 0,
       .records = 1,
       .inflowGroups = 1,
       .sizes = 19,
       .check = [](Model& m) { EXPECT_EQ(m.TimeiSedConc(0, 19), 19.0); }},
      {.name = "J without irradiance needs none",
       .control = Transient,
       .timei = "J 0 1 2 3 4 30\nJ 60 1 2 3 4 45\n",
       .code = 0,
       .records = 2,
       .check = [](Model& m) {
         EXPECT_EQ(m.TimeiTimeStep[1], 45.0);
         EXPECT_TRUE(m.timei.gives(TimeiQuantity::TimeStep));
       }},
      {.name = "M with wind, two M-concentrations, irradiance and component",
       .control = Transient + Wind + TwoMDataSets + "F 50 1\nQ 151 0 0 1 2 3 4 5\nQ 1060 0 1 2 3 4 5 6\n",
       .timei = "M 10 5  7 0.5 0.5  0.3 0.4  88  99\n",
       .code = 0,
       .records = 1,
       .check = [](Model& m) {
         // The numbers after the time 10 are taken in a fixed order: step 5, wind 7 0.5 0.5, the
         // two M-concentrations 0.3 0.4, irradiance 88, component 99.
         EXPECT_EQ(m.TimeiTimeStep[0], 5.0);
         EXPECT_EQ(m.TimeiWind(0, 0), 7.0);
         // M-concentrations share this table with those of I, J and C records but start at entry
         // 0, while the others start at entry 1. The number of an entry has a meaning only
         // together with the kind of record that filled it.
         EXPECT_EQ(m.TimeiSedConc(0, 0), 0.3);
         EXPECT_EQ(m.TimeiSedConc(0, 1), 0.4);
         EXPECT_EQ(m.TimeiWqInput[0], 88.0);
         EXPECT_EQ(m.TimeiCompConc[0], 99.0);
         EXPECT_TRUE(m.timei.gives(TimeiQuantity::TimeStep));
       }},
      {.name = "N with discharges and a reference level",
       .control = Transient + RefCell,
       .timei = "N 0 10 1 2 3 4 5 6 7 8 9 2.75\n",
       .code = 0,
       .records = 1,
       .check = [](Model& m) {
         // The nine discharges follow the time and the step 10. Group g has the discharge g, so
         // column and value must agree.
         for (int g = 1; g <= 9; ++g) EXPECT_EQ(m.TimeiDischarge(0, g), g);
         EXPECT_EQ(m.TimeiLevel2[0], 2.75);
         EXPECT_TRUE(m.timei.gives(TimeiQuantity::GroupDischarges));
       }},
      {.name = "D records first make the time records",
       .control = Transient,
       .timei = nineDischarges("D 0") + nineDischarges("D 600"),
       .code = 0,
       .records = 2,
       .check = [](Model& m) {
         EXPECT_EQ(m.TimeiTime[1], 600.0);
         EXPECT_EQ(m.TimeiDischarge(1, 9), 9.0);
         EXPECT_TRUE(m.timei.gives(TimeiQuantity::GroupDischarges));
       }},
      {// each D record makes the next time record, whatever lies between
       .name = "D records first with an H record between them",
       .control = Transient,
       .timei = nineDischarges("D 0") + "H 500 1 2\n" + nineDischarges("D 1000"),
       .code = 0,
       .records = 3,
       .check = [](Model& m) {
         // The H record takes row 1, so the second D record must make row 2. Had the file begun
         // with H, D records would be matched with the times already read.
         const double times[3] = {0.0, 500.0, 1000.0};
         const unsigned levels = bitOf(TimeiQuantity::Level1) | bitOf(TimeiQuantity::Level2);
         // These bits are kept for each record, while TimeiGiven gathers those of the whole file.
         // Record 1 gave levels and no discharges, and a consumer can see that here.
         const unsigned gave[3] = {bitOf(TimeiQuantity::GroupDischarges), levels, bitOf(TimeiQuantity::GroupDischarges)};
         for (int r = 0; r < 3; ++r) {
           EXPECT_EQ(m.TimeiTime[r], times[r]) << r;
           EXPECT_EQ(m.TimeiGivenBits[r], gave[r]) << r;
         }
         // The second D record belongs in row 2. A row number taken from the count of D records
         // alone would have put its values in row 1, on top of the H record.
         EXPECT_EQ(m.TimeiDischarge(2, 9), 9.0);
       }},
      {.name = "D records on I times within 0.0001 s",
       .control = Transient + RefCell,
       .timei = "I 0 1 2 3 4\nI 60 1 2 3 4\nD 0 1 1 1 1 1 1 1 1 1 5.5\nD 60.00009 2 2 2 2 2 2 2 2 2 6.5\n",
       .code = 0,
       .records = 2,
       .check = [](Model& m) {
         EXPECT_EQ(m.TimeiDischarge(1, 1), 2.0);  // replaces the I record's second discharge
         EXPECT_EQ(m.TimeiLevel2[1], 6.5);
       }},
      {.name = "Q records replace discharges of the time records",
       .control = Transient,
       .timei = "H 0 1 2\nH 60 1 2\n" + nineDischarges("Q 0") + nineDischarges("Q 60"),
       .code = 0,
       .records = 2,
       .check = [](Model& m) {
         // The second Q record belongs to the second time record and fills its group columns. It
         // makes no record of its own, so the count stays at 2.
         EXPECT_EQ(m.TimeiDischarge(1, 4), 4.0);
         EXPECT_TRUE(m.timei.gives(TimeiQuantity::GroupDischarges));
       }},
      {.name = "C records whatever F 37 is",
       .control = Transient,
       .timei = "H 0 1 2\nH 60 1 2\nC 0 0.1 0.2 0.3 0.4\nC 60 1.1 1.2 1.3 1.4\n",
       .code = 0,
       .records = 2,
       .inflowGroups = 2,
       .check = [](Model& m) {
         EXPECT_EQ(m.TimeiSedConc(1, 1), 1.1);
         EXPECT_EQ(m.TimeiSedConc(1, 4), 1.4);
       }},
      {// only an earlier time breaks the order; a repeated time is a step in the series
       .name = "H records with the same time",
       .control = Transient,
       .timei = "H 0 1 2\nH 600 1.5 2.5\nH 600 1.25 2.25\n",
       .code = 0,
       .records = 3,
       .check = [](Model& m) {
         // The repeated time gets a row of its own: the level is 1.5 in row 1 and 1.25 in row 2,
         // both at 600 s, and neither replaces the other.
         EXPECT_EQ(m.TimeiTime[2], 600.0);
         EXPECT_EQ(m.TimeiLevel1[2], 1.25);
       }},
      {.name = "lower-case text is skipped",
       .control = Transient,
       .timei = "water levels at the weir\nH 0 1 2\n",
       .code = 0,
       .records = 1},
      {.name = "a byte 0xFF is text: the records after it are read",
       .control = Transient,
       .timei = "H 0 1 2\n\xffH 60 1 2\n",
       .code = 0,
       .records = 2},
      {// F 81 1: 3000 scanner steps; 2999 blanks and the letter are 3000
       .name = "record at the last scanner step",
       .control = Transient + "F 81 1\n",
       .timei = std::string(2999, ' ') + "H 0 1 2\n",
       .code = 0,
       .records = 1},
      {.name = "record after the last scanner step",
       .control = Transient + "F 81 1\n",
       .timei = std::string(3000, ' ') + "H 0 1 2\n",
       .code = -1000,  // no code: the read ends the run, as for every file of no record read
       .records = 0,
       .stop = 1},
      // ---- O records ----
      {.name = "O record with two entries",
       .control = Transient,
       .timei = "O 3600 2\nu 120 c 1 2\nO 7200 0\n",
       .code = 0,
       .records = 0,
       .check = [](Model& m) {
         const auto& c = m.ctl;
         // O records are counted in the control variables and are no time records, so NoTimei
         // stays 0. They still count as records of the file, which is why the read does not end
         // the run. ASSERT, because the lines below look into these requests.
         ASSERT_EQ(c.NoTimeoRequests, 2);
         EXPECT_EQ(c.TimeoRequest[0].time, 3600.0);
         EXPECT_EQ(c.TimeoRequest[0].count, 2);
         EXPECT_EQ(c.TimeoRequest[0].letter[0], 'u');
         // An entry is a letter and its numbers, and entries may stand on the line after the O.
         // `u` takes one number, here 120.
         EXPECT_EQ(c.TimeoRequest[0].col1[0], 120);
         EXPECT_EQ(c.TimeoRequest[0].letter[1], 'c');
         EXPECT_EQ(c.TimeoRequest[0].col1[1], 1);
         // The second number of `c` goes to col5 and is a size number, bounded by the sizes of G
         // 1: with two sizes, `c 3 3` is refused with code 6.
         EXPECT_EQ(c.TimeoRequest[0].col5[1], 2);
         // A count of 0 is a valid request with a time and no entries, so nothing is read after
         // it.
         EXPECT_EQ(c.TimeoRequest[1].count, 0);
       }},
      {.name = "O entries h, q and Q",
       .control = Transient + "F 50 2\n",
       .timei = "O 10 3 h 4 7 q 5 1 Q 6\n",
       .code = 0,
       .records = 0,
       .check = [](Model& m) {
         // The three letters take their numbers differently: `h 4 7` has two, `q 5 1` has a number
         // and a component, `Q 6` has one.
         const auto& q = m.ctl.TimeoRequest[0];
         EXPECT_EQ(q.col1[0], 4);
         // `h` stores its first number twice, in col1 and col2, and its second in col3, so `h 4 7`
         // becomes 4, 4, 7. col5 stays 0 for it.
         EXPECT_EQ(q.col2[0], 4);
         EXPECT_EQ(q.col3[0], 7);
         EXPECT_EQ(q.col5[0], 0);
         // For `q` col5 is the component. Components count from 0, so F 50 2 allows 0 and 1, and
         // the case with component 2 ends with code 17.
         EXPECT_EQ(q.col5[1], 1);
         EXPECT_EQ(q.letter[2], 'Q');
       }},
      {.name = "O count above 25", .control = Transient, .timei = "O 10 26\n", .code = 1, .records = 0},
      {.name = "O without count", .control = Transient, .timei = "O 10\n", .code = 1, .records = 0},
      {.name = "O negative time", .control = Transient, .timei = "O -1 0\n", .code = 2, .records = 0},
      {.name = "O time going back",
       .control = Transient,
       .timei = "O 20 0\nO 10 0\n",
       .code = 3,
       .records = 0,
       .check = [](Model& m) { EXPECT_EQ(m.ctl.NoTimeoRequests, 1); }},
      {.name = "O entry with a negative number", .control = Transient, .timei = "O 10 1 u -3\n", .code = 4, .records = 0},
      {.name = "O entry without its number", .control = Transient, .timei = "O 10 1 u\n", .code = 4, .records = 0},
      {.name = "O unknown letter", .control = Transient, .timei = "O 10 1 x 3\n", .code = 5, .records = 0},
      {.name = "O size beyond NoSizes", .control = Transient, .timei = "O 10 1 c 3 3\n", .code = 6, .records = 0},
      {.name = "O h without second number", .control = Transient, .timei = "O 10 1 h 3\n", .code = 6, .records = 0},
      {.name = "O component beyond F 50", .control = Transient + "F 50 2\n", .timei = "O 10 1 q 3 2\n", .code = 17,
       .records = 0},
      {.name = "21st O record",
       .control = Transient,
       .timei = repeat(21, [](int i) { return "O " + std::to_string(i) + " 1 u 5\n"; }),
       .code = 7,
       .records = 0,
       .check = [](Model& m) {
         // Twenty requests fit. The record with the time 20 is refused with code 7 and not
         // counted, so the last one stored is number 19 with the time 19.
         EXPECT_EQ(m.ctl.NoTimeoRequests, 20);
         EXPECT_EQ(m.ctl.TimeoRequest[19].time, 19.0);
       }},
      // ---- A records ----
      {.name = "A without time", .control = Transient, .timei = "A x\n", .code = 44, .records = 0},
      // The print times are met in their order: one that is no number or
      // goes back would pass by every time after it.
      {.name = "A that is no number",
       .control = Transient,
       .timei = "A 60\nA nan\nA 120\n",
       .code = 44,
       .records = 0,
       .check = [](Model& m) { EXPECT_EQ(m.timei.NoTimeiPrintTimes, 1); }},
      {.name = "A infinite", .control = Transient, .timei = "A inf\n", .code = 44, .records = 0},
      {.name = "A going back",
       .control = Transient,
       .timei = "A 60\nA 30\n",
       .code = 44,
       .records = 0,
       .check = [](Model& m) { EXPECT_EQ(m.timei.NoTimeiPrintTimes, 1); }},
      {.name = "101 A records",
       .control = Transient,
       .timei = repeat(101, [](int i) { return "A " + std::to_string(10 * i) + "\n"; }),
       .code = 44,
       .records = 0,
       .check = [](Model& m) {
         // A hundred print times fit, 0 to 990 in steps of 10. The 101st, 1000, is refused with
         // code 44, the code that an unreadable or decreasing print time gives too.
         EXPECT_EQ(m.timei.NoTimeiPrintTimes, 100);
         EXPECT_EQ(m.timei.TimeiPrintTime[99], 990.0);
       }},
      // ---- time records ----
      {.name = "I with four numbers",
       .control = Transient,
       .timei = "I 0 1 2 3\n",
       .code = 8,
       .records = 0,
       .explanation = "Have not read five floats on the I data set, or the time is negative\n"},
      {.name = "I negative time", .control = Transient, .timei = "I -5 1 2 3 4\n", .code = 8, .records = 0},
      {.name = "capital letter in text starts a record", .control = Transient, .timei = "H 0 1 2\nInflow\n",
       .code = 8, .records = 1},
      {.name = "D without time", .control = Transient, .timei = "D x\n", .code = 8, .records = 0},
      {.name = "H times going back",
       .control = Transient,
       .timei = "H 60 1 2\nH 30 1 2\n",
       .code = 9,
       .records = 1,
       .explanation = "The times on the data set are not in increasing order\n"},
      {.name = "H negative time after a record gives the order code",
       .control = Transient,
       .timei = "H 0 1 2\nH -1 1 2\n",
       .code = 9,
       .records = 1},
      {.name = "M missing M-concentration",
       .control = Transient + TwoMDataSets,
       .timei = "M 0 5 0.3\n",
       .code = 10,
       .records = 0,
       .explanation = "Not read enough numbers on the data set\n"},
      {.name = "N with eight discharges", .control = Transient, .timei = "N 0 5 1 2 3 4 5 6 7 8\n", .code = 10,
       .records = 0},
      {.name = "H records beyond F 81",
       .control = Transient + "F 81 3\n",
       .timei = repeat(4, [](int i) { return "H " + std::to_string(i) + " 1 2\n"; }),
       .code = 11,
       .records = 4,
       .explanation = "Too many time steps given in the timei file. Use F 81 in the control file or increase "
                      "its existing valueHave read 4 data sets from timei file: \n"},
      {.name = "D records beyond F 81",
       .control = Transient + "F 81 3\n",
       .timei = repeat(4, [](int i) { return nineDischarges(("D " + std::to_string(i)).c_str()); }),
       .code = 11,
       .records = 4},
      {.name = "I missing wind",
       .control = Transient + Wind,
       .timei = "I 0 1 2 3 4 5 0.5\n",
       .code = 12,
       .records = 0,
       .explanation = "Have not read three wind parameters on the I data set\n"},
      {.name = "J negative time step", .control = Transient, .timei = "J 0 1 2 3 4 -1\n", .code = 12, .records = 0},
      {.name = "M negative time step", .control = Transient + TwoMDataSets, .timei = "M 0 -5 0.3 0.4\n", .code = 12,
       .records = 0},
      // A step of 0 s never moves the run on: refused as a negative one.
      {.name = "J time step 0", .control = Transient, .timei = "J 0 1 2 3 4 0\n", .code = 12, .records = 0},
      {.name = "M time step 0", .control = Transient + TwoMDataSets, .timei = "M 0 0 0.3 0.4\n", .code = 12,
       .records = 0},
      {.name = "N time step 0", .control = Transient, .timei = "N 0 0 1 2 3 4 5 6 7 8 9\n", .code = 12,
       .records = 0},
      {.name = "J missing irradiance",
       .control = Transient + Irradiance,
       .timei = "J 0 1 2 3 4 5\n",
       .code = 13,
       .records = 0,
       .explanation = "Have not read irradiance parameter on the I data set\n"},
      {.name = "M missing component concentration", .control = Transient + ComponentInflow, .timei = "M 0 5\n",
       .code = 14, .records = 0},
      {.name = "N missing reference level", .control = Transient + RefCell, .timei = "N 0 5 1 2 3 4 5 6 7 8 9\n",
       .code = 14, .records = 0},
      {.name = "D missing reference level", .control = Transient + RefCell, .timei = nineDischarges("D 0"),
       .code = 14, .records = 1},
      {.name = "D time off the I time",
       .control = Transient,
       .timei = "I 0 1 2 3 4\nI 60 1 2 3 4\n" + nineDischarges("D 0") + nineDischarges("D 61"),
       .code = 15,
       .records = 2,
       .explanation = "The times on the I/J and D data sets are not the same\n"},
      {.name = "Q time more than 0.0001 s off",
       .control = Transient,
       .timei = nineDischarges("D 0") + "H 60 1 2\n" + nineDischarges("Q 60.0002"),
       .code = 15,
       .records = 2},
      {// the zero-filled table holds time 0 at record 0, but no record of this read
       .name = "Q before any time record",
       .control = Transient,
       .timei = nineDischarges("Q 0"),
       .code = 15,
       .records = 0},
      {.name = "C before any time record", .control = Transient, .timei = "C 0 1 2\n", .code = 15, .records = 0,
       .inflowGroups = 1},
      {.name = "C negative time on a matching record", .control = Transient, .timei = "H 0 1 2\nC -0.00005 1 2\n",
       .code = 64, .records = 1, .inflowGroups = 1},
      {.name = "C negative time off the record", .control = Transient, .timei = "H 0 1 2\nC -1 1 2\n", .code = 15,
       .records = 1, .inflowGroups = 1},
      {.name = "C without time",
       .control = Transient,
       .timei = "H 0 1 2\nC\n",
       .code = 64,
       .records = 1,
       .explanation = "Have not read time step on the C data set\n"},
      {.name = "C missing concentrations",
       .control = Transient,
       .timei = "H 0 1 2\nC 0 1 2 3\n",
       .code = 20,
       .records = 1,
       .inflowGroups = 2,
       .explanation = "Not read enough concentration numbers on the C data set\n"},
      {.name = "Q missing discharges",
       .control = Transient,
       .timei = "H 0 1 2\nQ 0 1 2 3\n",
       .code = 30,
       .records = 1,
       .explanation = "Not read enough discharge numbers on the Q data set\n"},
      {.name = "Q without time",
       .control = Transient,
       .timei = "H 0 1 2\nQ\n",
       .code = 63,
       .records = 1,
       .explanation = "Have not read time step on the Q data set\n"},
      {.name = "H with two numbers",
       .control = Transient,
       .timei = "H 0 1\n",
       .code = 65,
       .records = 0,
       .explanation = "Have not read three numbers on the H data set\n"},
      {.name = "H negative first time", .control = Transient, .timei = "H -1 1 2\n", .code = 65, .records = 0},
      {.name = "I with 5 + 5 numbers for 2 sizes and 3 groups",
       .control = Transient + SedimentRun,
       .timei = "I 0 1 2 3 4 0.1 0.2 1.1 1.2 2.1\n",
       .code = 101,
       .records = 0,
       .inflowGroups = 3,
       .explanation = "Not read enough sediment concentrations on the I data set\n"
                      "The number of floats should be 2 * 3 (sediment sizes * number of inflow groups)\n"},
      // D records that make the time records take the time records' tests,
      // and no record takes a value that is not a number
      {.name = "D times going back",
       .control = Transient,
       .timei = nineDischarges("D 20") + nineDischarges("D 10"),
       .code = 9,
       .records = 1,
       .explanation = "The times on the data set are not in increasing order\n"},
      {.name = "D negative time", .control = Transient, .timei = nineDischarges("D -5"), .code = 8, .records = 0},
      {.name = "D time nan", .control = Transient, .timei = nineDischarges("D 0") + nineDischarges("D nan"),
       .code = 8, .records = 1},
      {.name = "D time inf", .control = Transient, .timei = nineDischarges("D inf"), .code = 8, .records = 0},
      {.name = "D discharge nan",
       .control = Transient,
       .timei = "D 0 1 2 3 nan 5 6 7 8 9\n",
       .code = 102,
       .records = 1},
      {.name = "D reference level inf",
       .control = Transient + RefCell,
       .timei = "D 0 1 2 3 4 5 6 7 8 9 inf\n",
       .code = 14,
       .records = 1},
      {.name = "H level nan", .control = Transient, .timei = "H 0 1 2\nH 60 nan 2\n", .code = 65, .records = 1},
      {.name = "I time nan", .control = Transient, .timei = "I nan 1 2 3 4\n", .code = 8, .records = 0},
      // every value of I, J and C records, and the wind, irradiance and air
      // temperature of M and N, is refused with the record's own code
      {.name = "J time step nan", .control = Transient + SedimentRun, .timei = "J 0 0 0 10 10 nan 0.001\n", .code = 8,
       .records = 0, .inflowGroups = 1},
      {.name = "I level inf", .control = Transient, .timei = "H 0 1 2\nI 60 1 2 inf 4\n", .code = 8, .records = 1},
      {.name = "J discharge nan", .control = Transient, .timei = "J 0 nan 2 3 4 5\n", .code = 8, .records = 0},
      {.name = "I sediment nan", .control = Transient + SedimentRun, .timei = "I 0 1 2 3 4 0.1 nan\n", .code = 101,
       .records = 0, .inflowGroups = 1},
      {.name = "J sediment -inf", .control = Transient + SedimentRun, .timei = "J 0 1 2 3 4 5 -inf 0.2\n",
       .code = 103, .records = 0, .inflowGroups = 1},
      {.name = "C concentration nan", .control = Transient, .timei = "H 0 1 2\nC 0 nan\n", .code = 20,
       .records = 1, .inflowGroups = 1, .sizes = 1},
      {.name = "I wind nan", .control = Transient + Wind, .timei = "I 0 1 2 3 4 5 nan 0.5\n", .code = 12,
       .records = 0},
      {.name = "I irradiance inf", .control = Transient + Irradiance, .timei = "I 0 1 2 3 4 inf\n", .code = 13,
       .records = 0},
      {.name = "M time step nan", .control = Transient, .timei = "M 0 nan\n", .code = 8, .records = 0},
      {.name = "M wind inf", .control = Transient + Wind, .timei = "M 0 5 inf 0.5 0.5\n", .code = 12, .records = 0},
      {.name = "N irradiance nan", .control = Transient + Irradiance, .timei = "N 0 5 1 2 3 4 5 6 7 8 9 nan\n",
       .code = 13, .records = 0},
      {.name = "M component nan", .control = Transient + ComponentInflow, .timei = "M 0 5 nan\n", .code = 14,
       .records = 0},
      {.name = "D with eight discharges",
       .control = Transient,
       .timei = "D 0 1 2 3 4 5 6 7 8\n",
       .code = 102,
       .records = 1,
       .explanation = "Have not read 9 discharges on the D data set\n"},
      {.name = "J missing concentrations",
       .control = Transient + SedimentRun,
       .timei = "J 0 1 2 3 4 5 0.1\n",
       .code = 103,
       .records = 0,
       .inflowGroups = 1,
       .explanation = "Not read enough sediment concentrations on the J data set\n"
                      "The number of floats should be 2 * 1 (sediment sizes * number of inflow groups)\n"},
      // ---- capacities of the tables ----
      {// the records hold every size of every inflow group: size s of the
       // g-th group (from 0) at entry s + sizes g, each its own value
       .name = "I concentrations of ten sizes and two groups",
       .control = Transient + SedimentRun,
       .timei = "I 0 1 2 3 4" + repeat(20, [](int i) { return " " + std::to_string(i + 1); }) + "\n",
       .code = 0,
       .records = 1,
       .inflowGroups = 2,
       .sizes = 10,
       .check = [](Model& m) {
         // The numbers in the file are 1 to 20, so the value equals its entry: size 3 of the
         // second group is entry 3 + 10 * 1 = 13 and holds 13.
         for (int g = 0; g < 2; ++g)
           for (int s = 1; s <= 10; ++s) EXPECT_EQ(m.TimeiSedConc(0, s + 10 * g), s + 10.0 * g) << s << " " << g;
       }},
      {// (group 9 of the fixture is an outflow group)
       .name = "C concentrations of the most sizes and eight groups without F 37",
       .control = Transient,
       .timei = "H 0 1 2\nC 0" + repeat(8 * MaxSizes, [](int i) { return " " + std::to_string(i + 1); }) + "\n",
       .code = 0,
       .records = 1,
       .inflowGroups = 8,
       .sizes = MaxSizes,
       .check = [](Model& m) {
         // Number e of the record must arrive at entry e. As entry 0 is not used, the record needs
         // 8 * MaxSizes + 1 columns, so this fails if the table is made one column too short.
         for (int e = 1; e <= 8 * MaxSizes; ++e) EXPECT_EQ(m.TimeiSedConc(0, e), e) << e;
       }},
      {// a record table narrower than the sizes of the groups refuses the
       // record before it stores a value past its end
       .name = "I concentrations beyond a narrower record",
       .control = Transient + SedimentRun,
       .timei = "I 0 1 2 3 4" + repeat(20, [](int) { return std::string(" 1"); }) + "\n",
       .code = 104,
       .records = 0,
       .inflowGroups = 2,
       .sizes = 10,
       .explanation = "Too many sediment concentrations for one time record: 10 sediment sizes * 2 inflow groups "
                      "is more than 19\n",
       .before = [](Model& m) { ASSERT_TRUE(m.TimeiSedConc.allocate(m.TimeiSedConc.rows(), 20)); }},
      {// a table shorter than F 81 allows bounds the records; the record that
       // finds no room in it is refused before anything is stored
       .name = "H record one past the shortest table",
       .control = Transient,
       .timei = repeat(4, [](int i) { return "H " + std::to_string(60 * i) + " 1 2\n"; }),
       .code = 11,
       .records = 3,
       .explanation = "Too many time steps given in the timei file. Use F 81 in the control file or increase "
                      "its existing valueHave read 3 data sets from timei file: \n",
       .check = [](Model& m) { EXPECT_EQ(m.TimeiTime[3], 0.0); },
       .before = [](Model& m) { ASSERT_TRUE(m.TimeiCompConc.allocate(3)); }},
      {.name = "time record in a steady run without tables",
       .control = "",
       .timei = "H 0 1 2\n",
       .code = 105,
       .records = 0,
       .explanation = "The time series tables do not exist: the run is not transient or the model arrays were "
                      "not allocated\n"},
      {.name = "output requests and times in a steady run",
       .control = "",
       .timei = "A 10\nO 5 1 u 3\n",
       .code = 0,
       .records = 0,
       .check = [](Model& m) {
         // Print times and output requests are kept outside the time-series tables, so a steady
         // run can read them although those tables do not exist.
         EXPECT_EQ(m.timei.NoTimeiPrintTimes, 1);
         EXPECT_EQ(m.ctl.NoTimeoRequests, 1);
       }},
  };

  // The checks below are EXPECTs, so one wrong case does not keep the later ones from running, and
  // SCOPED_TRACE puts the case's name into each failure message.
  for (const TimeiCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TimeiRun run = runTimei(tc.control, tc.timei.c_str(), tc.inflowGroups, tc.sizes, tc.before);
    Model& m = run.m();
    EXPECT_EQ(run.result, tc.code);
    EXPECT_EQ(run.stop, tc.stop);
    EXPECT_EQ(m.timei.NoTimei, tc.records);
    // Taken after the read, so it holds the control file's messages followed by those of "timei".
    const std::string log = run.log();
    // Code 0 and the -1000 of a read that ended the run both take the other branch: neither may
    // leave a result-code message in the log.
    if (tc.code > 0) {
      const std::string head = "Error in timei file: code " + std::to_string(tc.code) + "\n";
      EXPECT_NE(log.find(head), std::string::npos) << log;
      if (tc.explanation) {
        // Searching for the two texts as one string requires the explanation to come directly
        // after the code line, with nothing between them.
        EXPECT_NE(log.find(head + tc.explanation), std::string::npos) << log;
      }
      // The count is logged after every code. It is searched for as a part of the text, because
      // the explanation of code 11 has no line end and the count follows it on the same line.
      EXPECT_NE(log.find("Have read " + std::to_string(tc.records) + " data sets from timei file: \n"),
                std::string::npos);
      // Code 11 has a warning that tells the user what to change. The others name the code and end
      // with a blank, which belongs to the exact comparison below.
      const std::string warning = tc.code == 11 ? "Error in 'timei': use F 81 or increase its value"
                                                : "Error in 'timei' file: code " + std::to_string(tc.code) + " ";
      EXPECT_EQ(m.WarningText.get(), warning);
    } else {
      EXPECT_EQ(log.find("Error in timei file"), std::string::npos) << log;
    }
    // Runs after refused files as well, so a case can show what the records before the bad one
    // left in the model.
    if (tc.check) tc.check(m);
  }
}

// Each record kind tells what it filled, and a consumer takes from the
// series only that: a file of discharges leaves the concentrations, the
// wind and the levels of the control file in force.
TEST(Timei, EachRecordKindTellsTheQuantitiesItGave) {
  using Q = TimeiQuantity;
  // The enumerators serve as bit masks themselves, so the union of some quantities is their OR. An
  // empty list gives 0.
  const auto bits = [](std::initializer_list<Q> qs) {
    unsigned b = 0;
    for (Q q : qs) b |= static_cast<unsigned>(q);
    return b;
  };
  // `given` is the complete set. A quantity reported without having been read fails the case just
  // as a missing one does.
  struct Case {
    const char* name;
    std::string control, timei;
    int inflowGroups;
    unsigned given;
  };
  const Case cases[] = {
      {"H", Transient, "H 0 1.5 2.5\n", 0, bits({Q::Level1, Q::Level2})},
      {"I with sediment, wind and irradiance", Transient + SedimentRun + Wind + Irradiance,
       "I 0 1 2 3 4  0.1 0.2 1.1 1.2 2.1 2.2  5 0.25 0.75  77\n", 3,
       bits({Q::Level1, Q::Level2, Q::SedimentInflow, Q::Wind, Q::WqInput})},
      {"I without F 37", Transient, "I 0 1 2 3 4\n", 1, bits({Q::Level1, Q::Level2})},
      {"J with sediment", Transient + SedimentRun, "J 0 1 2 3 4 5 0.1 0.2\n", 1,
       bits({Q::Level1, Q::Level2, Q::SedimentInflow, Q::TimeStep})},
      {"M with wind, two M-concentrations, irradiance and component",
       Transient + Wind + TwoMDataSets + "F 50 1\nQ 151 0 0 1 2 3 4 5\nQ 1060 0 1 2 3 4 5 6\n",
       "M 10 5  7 0.5 0.5  0.3 0.4  88  99\n", 0,
       bits({Q::MConcentrations, Q::Wind, Q::WqInput, Q::CompConc, Q::TimeStep})},
      {"M without M data sets", Transient, "M 0 5\n", 0, bits({Q::TimeStep})},
      {"N with a reference level", Transient + RefCell, "N 0 10 1 2 3 4 5 6 7 8 9 2.75\n", 0,
       bits({Q::GroupDischarges, Q::Level2, Q::TimeStep})},
      {"N with an M data set", Transient + "M 1 0 0.5\n", "N 0 10 1 2 3 4 5 6 7 8 9 0.25\n", 0,
       bits({Q::GroupDischarges, Q::MConcentrations, Q::TimeStep})},
      {"D", Transient, nineDischarges("D 0"), 0, bits({Q::GroupDischarges})},
      {"Q on H records", Transient, "H 0 1 2\n" + nineDischarges("Q 0"), 0,
       bits({Q::Level1, Q::Level2, Q::GroupDischarges})},
      {"C on H records", Transient, "H 0 1 2\nC 0 0.1 0.2\n", 1, bits({Q::Level1, Q::Level2, Q::SedimentInflow})},
      {"A and O", Transient, "A 10\nO 5 1 u 3\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeiRun run = runTimei(c.control, c.timei.c_str(), c.inflowGroups);
    // ASSERT, because after a refused record the set of quantities would describe a partly read
    // file.
    ASSERT_EQ(run.result, 0) << run.log();
    // The bits gather over the whole file: the H and the Q record of one case together give both
    // levels and the discharges.
    EXPECT_EQ(run.m().timei.TimeiGiven, c.given);
    // a later read of another file tells only what that file gave
    EXPECT_EQ(run.readAgain("H 0 1 2\n"), 0);
    // Compared as a whole so that a leftover bit shows. After the N case, for instance, the time
    // step and the discharges of the first file must be gone.
    EXPECT_EQ(run.m().timei.TimeiGiven, bits({Q::Level1, Q::Level2}));
  }
}

// The M and N records hold a concentration for every M data set: ten
// components on three inflow groups are 30, and the 30th is the last value
// of the record. A record of 20 values for them is refused.
TEST(Timei, MRecordsHoldEveryMDataSet) {
  // F 50 10 allows the components 0 to 9, the range of the inner loop.
  std::string mDataSets = "F 50 10\n", values;
  for (int g = 1; g <= 3; ++g)
    for (int c = 0; c < 10; ++c) {
      // Going through the components inside the groups makes the data set of group g and component
      // c number 10 * (g - 1) + c, counted from 0. The M record takes its values in this order.
      mDataSets += "M " + std::to_string(g) + " " + std::to_string(c) + " 1\n";
      // The value 10 * g + c names its group and component: 23 is component 3 of group 2.
      values += " " + std::to_string(10 * g + c);
    }
  // No inflow groups are made here: the length of an M record follows from the M data sets, not
  // from the groups that have boundary surfaces.
  TimeiRun run = runTimei(Transient + mDataSets, ("M 0 5" + values + "\nM 60 5" + values + "\n").c_str());
  ASSERT_EQ(run.result, 0) << run.log();
  // M-concentrations start at entry 0, so 30 columns are enough for 30 values.
  EXPECT_GE(run.m().TimeiSedConc.cols(), 30u);
  // Turns the position back into group and component: k = 13 gives 10 * (1 + 1) + 3 = 23. Row 1 is
  // checked, so the second record must have begun at its own first value.
  for (int k = 0; k < 30; ++k) EXPECT_EQ(run.m().TimeiSedConc(1, k), 10 * (1 + k / 10) + k % 10) << k;
  // mGiven gives the position of an M data set in the order of the control file. Group 3 with
  // component 9 is the last of the thirty, number 29.
  EXPECT_EQ(run.m().ctl.mGiven(3, 9), 29);
  std::string twenty;
  for (int k = 0; k < 20; ++k) twenty += " 0.5";
  // The first record runs out of numbers after 20 of its 30 values and the next thing in the file
  // is the letter M, so the read stops there with code 10.
  EXPECT_EQ(run.readAgain("M 0 5" + twenty + "\nM 60 5" + twenty + "\n"), 10);
}

TEST(Timei, ErrorDumpListsTheTimeRecordsWithTheirDischarges) {
  // The third record has two of its nine discharges, so the dump has to show two complete records
  // and one that was cut short.
  TimeiRun run = runTimei(Transient, (nineDischarges("D 0") + nineDischarges("D 1.5") + "D 3 1 2\n").c_str());
  EXPECT_EQ(run.result, 102);
  EXPECT_TRUE(run.r.model->WarningText.get() == "Error in 'timei' file: code 102 ");
  // One line of the dump is the time, two blanks and the discharges of groups 1 to 9, with six
  // decimals.
  const std::string line0 = "0.000000  1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000\n";
  const std::string line1 = "1.500000  1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000\n";
  // the failing record made its time record before its discharges failed
  const std::string line2 = "3.000000  1.000000 2.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n";
  // The texts follow one another without a gap: code, explanation, count of records, then one line
  // for each record, with the failing one included.
  const std::string expected = "Error in timei file: code 102\nHave not read 9 discharges on the D data set\n"
                               "Have read 3 data sets from timei file: \n" + line0 + line1 + line2;
  const std::string log = run.log();
  // Without this check a shorter log would make the unsigned difference below wrap around, and
  // substr would throw instead of reporting a failed comparison.
  ASSERT_GE(log.size(), expected.size());
  // Compared with the end of the log, so nothing may be written behind the dump.
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
}

TEST(Timei, MissingFileIsNoError) {
  // F 1 D asks for the echo "timei.out", which lets the test see that it is written even if there
  // is no "timei".
  TimeiRun run = runTimei(Transient + "F 1 D\n", nullptr);
  // A file that is not there gives code 0 and a note in WarningText. A file that is there but
  // yields no record ends the run instead.
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.m().WarningText.get(), "have not used 'timei' file ");
  // With no records the echo consists of its heading line.
  EXPECT_EQ(run.r.dir->read("timei.out"), "Time q1 q2 q3 h1 h2 c0\n");
}

TEST(Timei, ReadingTwiceGivesTheSameCounts) {
  // Sized so that counts carried over from the first read would show: 60 print times twice would
  // be 120, more than the 100 that fit, and the first H or O of the second read would go back in
  // time.
  const std::string timei = "H 0 1 2\nH 600 1 2\n" + nineDischarges("Q 0") + nineDischarges("Q 600") +
                            repeat(60, [](int i) { return "A " + std::to_string(i) + "\n"; }) +
                            "O 100 1 u 4\nO 200 1 v 5\n";
  TimeiRun run = runTimei(Transient, timei.c_str());
  // The first pass checks the read that runTimei made, the second one the repeated read, with the
  // same expectations for both.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 2) run.readAgain(timei);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.m().timei.NoTimei, 2);
    EXPECT_EQ(run.m().timei.NoTimeiPrintTimes, 60);
    EXPECT_EQ(run.m().ctl.NoTimeoRequests, 2);
    // The Q records must find the time records of their own read again, so the discharges are
    // filled in the second pass as well.
    EXPECT_EQ(run.m().TimeiDischarge(1, 9), 9.0);
  }
}

TEST(Timei, StaleTimesOfAnEarlierReadNeverMatch) {
  // Leaves the times 0 and 600 in rows 0 and 1 of the table. The reads below go into the same
  // tables.
  TimeiRun run = runTimei(Transient, "H 0 1 2\nH 600 1 2\n", 1);
  ASSERT_EQ(run.result, 0);
  // Records 0 and 1 still hold 0 and 600 from the first read; this read has
  // filled none of them.
  EXPECT_EQ(run.readAgain(nineDischarges("Q 0")), 15);
  // A C record looks for its time in the same way. Its two values would be enough for two sizes of
  // one group, so it is the time that is refused.
  EXPECT_EQ(run.readAgain("C 0 0.5 0.5\n"), 15);
  // `D 0` finds the H record of this read. `D 600` would match row 1, but that row was filled by
  // the first read, so matching must stop at the records counted so far.
  EXPECT_EQ(run.readAgain("H 0 1 2\n" + nineDischarges("D 0") + nineDischarges("D 600")), 15);
  // The H record alone is counted: a D record behind it makes no time record, whether it finds its
  // time or not.
  EXPECT_EQ(run.m().timei.NoTimei, 1);
}

TEST(Timei, EchoListsEveryFifthRecordWithP10) {
  // Twelve I records with one inflow group of two sizes, the first record's
  // group discharges replaced by a D record.
  std::string timei;
  // Each column follows its own formula so that a mix-up shows. Record 5 is `I 3000 5 15 105 202.5
  // 0.005 0.002`: the discharges 5 and 15, two levels and two concentrations.
  for (int r = 0; r < 12; ++r)
    timei += "I " + std::to_string(600 * r) + " " + std::to_string(r) + " " + std::to_string(10 + r) + " " +
             std::to_string(100 + r) + " " + fmt("%g", 200 + r / 2.0) + " " + fmt("%g", 0.001 * r) + " 0.002\n";
  timei += nineDischarges("D 0");
  // P 10 5 picks the records 0, 5 and 10 of the twelve. One inflow group of two sizes gives the
  // two concentrations that c0 adds up.
  TimeiRun run = runTimei(Transient + SedimentRun + "F 1 D\nP 10 5\n", timei.c_str(), 1);
  ASSERT_EQ(run.result, 0) << run.log();
  // time, discharges of groups 1..3, level 1, level 2, sum of the two sizes
  const std::string expected =
      "Time q1 q2 q3 h1 h2 c0\n"
      "0.000000 1.000000 2.000000 3.000000 100.000000 200.000000 0.002000\n"
      "3000.000000 15.000000 0.000000 0.000000 105.000000 202.500000 0.007000\n"
      "6000.000000 20.000000 0.000000 0.000000 110.000000 205.000000 0.012000\n";
  EXPECT_EQ(run.r.dir->read("timei.out"), expected);

  // The echo is written also after an error, and without P 10 every record.
  // Record 0's concentrations start at 0 with each read; record 1 keeps the
  // discharges and concentrations of the first read.
  run.m().ctl.ResultInterval = 0;
  // The third H record goes back from 5 s to 1 s and gives code 9. The two before it stay counted
  // and must appear in the echo.
  EXPECT_EQ(run.readAgain("H 0 1 2\nH 5 3 4\nH 1 1 1\n"), 9);
  // H gives new times and levels but no discharges. Row 1 still has 10 + 1 = 11 from the first
  // read and the concentrations 0.001 + 0.002 = 0.003, while c0 of row 0 is 0 and no longer 0.002.
  EXPECT_EQ(run.r.dir->read("timei.out"),
            "Time q1 q2 q3 h1 h2 c0\n"
            "0.000000 1.000000 2.000000 3.000000 1.000000 2.000000 0.000000\n"
            "5.000000 11.000000 0.000000 0.000000 3.000000 4.000000 0.003000\n");
}

TEST(Timei, EchoThatCannotBeCreatedIsLogged) {
  // The steps of runTimei are written out here because the obstacle has to be put into the run's
  // directory before the read, and the `before` function is handed the model alone.
  test::ControlRead r = test::readControl(baseControl(2) + Transient + "F 1 D\n");
  ASSERT_FALSE(r.exited);
  ASSERT_GT(allocateUnstructuredArrays(*r.model), 0.0);
  // A directory that already has the name of the echo keeps a file of that name from being opened
  // for writing.
  std::filesystem::create_directory(*r.dir / "timei.out");
  r.dir->write("timei", "H 0 1 2\n");
  // A failed echo does not change the result: the records have been read and the code stays 0.
  EXPECT_EQ(readTimei(*r.model), 0);
  const std::string log = r.dir->read("boogie");
  // The message with its two line ends is 30 characters long. The length is tested first, so that
  // substr never gets a start that has wrapped around.
  EXPECT_TRUE(log.size() >= 30 && log.substr(log.size() - 30) == "Error opening timei.out file\n\n") << log;
}

}  // namespace
}  // namespace nivra
