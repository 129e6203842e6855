// The second pass over the control file for the block data sets B, and the
// companion files "cyclic", "inflow" and "inspace".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/control_second_pass.h"
#include "support/control_fixture.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::readControl;

using test::repeat;

// Reads the companion files of a case whose control variables the test sets
// by hand.
struct Companions {
  test::CaseDir dir;
  std::unique_ptr<Model> model = std::make_unique<Model>(dir.path());
  ControlVars& c = model->ctl;
  bool exited = false;
  int code = 0;
  std::string log;

  void run() {
    ASSERT_TRUE(model->log.create());
    try {
      readCompanionFiles(*model);
    } catch (const FatalExit& e) {
      exited = true;
      code = e.code;
    }
    log = dir.read("boogie");
  }
  bool logEndsWith(const std::string& tail) const {
    return log.size() >= tail.size() && log.compare(log.size() - tail.size(), tail.size(), tail) == 0;
  }
};

struct FileCase {
  std::string file;                       // text of the companion file
  std::function<void(ControlVars&)> set;  // control variables before the read
  std::string tail;                       // how "boogie" must end
  int code;
};

void expectFileFailures(const std::string& name, const std::vector<FileCase>& cases) {
  for (const FileCase& fc : cases) {
    SCOPED_TRACE(name + ":\n" + fc.file.substr(0, 200));
    Companions k;
    if (fc.set) fc.set(k.c);
    k.dir.write(name, fc.file);
    k.run();
    EXPECT_TRUE(k.exited);
    EXPECT_EQ(k.code, fc.code);
    EXPECT_TRUE(k.logEndsWith(fc.tail)) << k.log;
  }
}

// ---- B data sets ----

TEST(CompanionFiles, BlockDataSetsAreStoredInOrder) {
  auto r = readControl("G 1 10 12 5 1\nB 0 7 7 7 7\nB 3 2 4 5 9\nB 19 10 10 12 12\n");
  ASSERT_FALSE(r.exited) << r.log;
  const ControlVars& c = r.model->ctl;
  ASSERT_EQ(c.BDataSetLast, 2);
  // Block 0 stands for the whole grid.
  EXPECT_EQ(c.BDataSet[0].block, 0);
  EXPECT_EQ(c.BDataSet[0].istart, 2);
  EXPECT_EQ(c.BDataSet[0].iend, 10);
  EXPECT_EQ(c.BDataSet[0].jstart, 2);
  EXPECT_EQ(c.BDataSet[0].jend, 12);
  EXPECT_EQ(c.BDataSet[1].block, 3);
  EXPECT_EQ(c.BDataSet[1].istart, 2);
  EXPECT_EQ(c.BDataSet[1].iend, 4);
  EXPECT_EQ(c.BDataSet[1].jstart, 5);
  EXPECT_EQ(c.BDataSet[1].jend, 9);
  EXPECT_EQ(c.BDataSet[2].block, 19);
}

TEST(CompanionFiles, BlockDataSetsRefuseBadBlocksRangesAndOverflow) {
  const std::string grid = "G 1 10 12 5 1\n";
  for (const std::string& text : {
           grid + "B 20 2 3 2 3\n",
           grid + "B -1 2 3 2 3\n",
           grid + "B 3 5 4 2 9\n",     // istart above iend
           grid + "B 3 2 4 9 5\n",     // jstart above jend
           grid + "B 3 11 11 2 3\n",   // istart above MaxI
           grid + "B 3 1 1 2 3\n",     // iend below 2
           grid + "B 3 2 3 13 13\n",   // jstart above MaxJ
           grid + "B 3 2 3 1 1\n",     // jend below 2
           grid + "B 3\n",             // a block without its ranges
           grid + repeat("B 1 2 3 2 3\n", 21),  // the table holds 20
       }) {
    SCOPED_TRACE(text.substr(0, 100));
    auto r = readControl(text);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith("Input error for B in control")) << r.log;
  }
  auto r = readControl(grid + repeat("B 1 2 3 2 3\n", 20));
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.BDataSetLast, 19);
}

TEST(CompanionFiles, NoBlockDataSetHidesInTitlesRunLettersOrWords) {
  for (const char* text : {"T B 1 2 3 2 3\n", "F 2 B      B\n", "F 7 B 1 2 3 2 3\n",
                           "Bank 1 2 3 2 3, Bed level\n",
                           // a title runs to its line end, past its 68th character too
                           "T Flow in the reach below the old weir at the mill, measured in May at low water, "
                           "variant B 2\n"}) {
    SCOPED_TRACE(text);
    auto r = readControl(text);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(r.model->ctl.BDataSetLast, -1);
  }
  // F 2 holds run letters and blanks only: the numbers of a B data set on
  // its line end the read there, naming the first of them.
  auto r = readControl("F 2 B 1 2 3 2 3\n");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.log.find("'1' at position 3"), std::string::npos) << r.log;
}

// A B data set past the second pass's cycle limit would go unread: the run
// stops with 1 rather than compute without its block.
TEST(CompanionFiles, SecondPassStopsTheRunWhenABlockDataSetLiesPastItsLimit) {
  const std::string error =
      "Error: stopped looking for B data sets in the control file after 10000 cycles; "
      "the B data sets after this point are not read\n";
  auto lost = readControl("B 1 2 3 2 3\n" + std::string(10000, ' ') + "B 2 2 3 2 3\n");
  ASSERT_TRUE(lost.exited) << lost.log;
  EXPECT_EQ(lost.code, 1);
  EXPECT_TRUE(lost.logEndsWith(error)) << lost.log;

  // A long file without B data sets behind the limit loses nothing.
  auto quiet = readControl("B 1 2 3 2 3\n" + std::string(12000, ' ') + "F 20 1\n");
  ASSERT_FALSE(quiet.exited) << quiet.log;
  EXPECT_EQ(quiet.log.find("stopped looking"), std::string::npos);
}

// ---- "cyclic" ----

TEST(CompanionFiles, CyclicStopsAtALevelOutOfOrder) {
  Companions k;
  k.c.F174Option = 1;
  k.c.MaxK = 5;
  k.dir.write("cyclic", "1 0.1 0.2 0.3\n2 1.1 1.2 1.3\n4 2.1 2.2 2.3\n5 3.1 3.2 3.3\n");
  k.run();
  ASSERT_FALSE(k.exited) << k.log;
  // The profile ends at the line of another level, and the run says where.
  EXPECT_EQ(k.log,
            "Warning: cyclic after 2 records, reading stopped at line 3, at '4 2.1 2.2 2.3'\n"
            "Have read 4 points from cyclic file\nHave not used inflow file\n");
  EXPECT_EQ(k.c.CyclicProfileRead, 1);
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork[1], 0.1);
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork2[2], 1.2);
  // The third line's values are stored before its level is found wrong.
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork3[3], 2.3);
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork[4], 0.0);
}

// A profile that gives fewer levels than the grid has (or than the profile
// holds) warns, one that gives more warns where reading stopped, and an
// empty one stops the run.
// A level whose values are no numbers stops the run on its line.
TEST(CompanionFiles, CyclicRefusesAValueThatIsNoNumber) {
  const auto five = [](ControlVars& c) {
    c.F174Option = 1;
    c.MaxK = 5;
  };
  expectFileFailures(
      "cyclic",
      {
          {"1 0.1 0.2 0.3\n2 1.1 1.2 1.3\n3 2.1 2.2 2.3\n4 3.1 3.2 nan\n5 4.1 4.2 4.3\n", five,
           "Error in reading cyclic file: line 4 holds a value that is not a number\n", 1},
          {"\n\n1 inf 0.2 0.3\n", five, "Error in reading cyclic file: line 3 holds a value that is not a number\n", 1},
      });
}

TEST(CompanionFiles, CyclicReadsUpToMaxKLevels) {
  struct Case {
    std::string file;
    int maxK;
    const char* line;
    int flag;
    const char* told;  // the warning, or the stop's reason
  };
  for (const Case& cs : {
           Case{"1 0.5 0.5 0.5\n", 5, "Have read 1 points from cyclic file\n", 0,
                "Warning: cyclic after 1 records, reading stopped at the end of the file; 5 records were expected\n"},
           Case{"1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n", 3, "Have read 3 points from cyclic file\n", 1,
                "Warning: cyclic after 3 records, reading stopped at line 4, at '4 4 4 4'\n"},
           Case{"", 5, nullptr, 0, "Error: no record can be read from cyclic; the file holds no record\n"},
           // More levels than the profile holds, but the file gives only three.
           Case{"1 1 1 1\n2 2 2 2\n3 3 3 3\n", 600, "Have read 3 points from cyclic file\n", 1,
                "Warning: cyclic after 3 records, reading stopped at the end of the file; 499 records were "
                "expected\n"},
       }) {
    SCOPED_TRACE(cs.told);
    Companions k;
    k.c.F174Option = 2;
    k.c.MaxK = cs.maxK;
    k.dir.write("cyclic", cs.file);
    k.run();
    EXPECT_NE(k.log.find(cs.told), std::string::npos) << k.log;
    if (!cs.line) {
      EXPECT_TRUE(k.exited);
      EXPECT_EQ(k.code, 1);
      continue;
    }
    ASSERT_FALSE(k.exited) << k.log;
    EXPECT_NE(k.log.find(cs.line), std::string::npos) << k.log;
    EXPECT_EQ(k.c.CyclicProfileRead, cs.flag);
  }
  // Level 4 of a three-level grid stays unread.
  Companions k;
  k.c.F174Option = 1;
  k.c.MaxK = 3;
  k.dir.write("cyclic", "1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n");
  k.run();
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork[3], 3.0);
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork[4], 0.0);
}

TEST(CompanionFiles, CyclicIsReadOnlyWithF174AndNoProfileYet) {
  const std::string file = "1 1 1 1\n2 2 2 2\n";
  {
    Companions k;  // F 174 not given
    k.dir.write("cyclic", file);
    k.run();
    EXPECT_EQ(k.log.find("cyclic"), std::string::npos) << k.log;
    EXPECT_DOUBLE_EQ(k.c.BoundaryWork[1], 0.0);
  }
  {
    Companions k;  // a profile is already there
    k.c.F174Option = 1;
    k.c.CyclicProfileRead = 1;
    k.dir.write("cyclic", file);
    k.run();
    EXPECT_EQ(k.log.find("cyclic"), std::string::npos) << k.log;
  }
  {
    Companions k;  // asked for but missing
    k.c.F174Option = 1;
    k.run();
    ASSERT_FALSE(k.exited);
    EXPECT_EQ(k.log, "Have not used cyclic file\nHave not used inflow file\n");
  }
}

TEST(CompanionFiles, CyclicRefusesLevelsBeyondItsProfile) {
  std::string file;
  for (int k = 1; k <= 500; ++k) file += std::to_string(k) + " 1 2 3\n";
  expectFileFailures("cyclic",
                     {{file, [](ControlVars& c) { c.F174Option = 1; c.MaxK = 600; },
                       "Error in reading cyclic file: the profile holds at most 499 levels, G 1 gives 600\n", -2}});
  Companions k;
  k.c.F174Option = 1;
  k.c.MaxK = 499;
  k.dir.write("cyclic", file);
  k.run();
  ASSERT_FALSE(k.exited) << k.log;
  EXPECT_NE(k.log.find("Have read 499 points from cyclic file\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(k.c.BoundaryWork3[499], 3.0);
}

// ---- "inflow" ----

TEST(CompanionFiles, InflowFillsFiveTablesAndReportsTheirExtent) {
  Companions k;
  k.dir.write("inflow", "D 0 0 1 2 3 4 5\nD 12 3 6 7 8 9 10\n  D 499 49 -1 -2 -3 -4 -5");
  k.run();
  ASSERT_FALSE(k.exited) << k.log;
  EXPECT_NE(k.log.find("Have read 3 points in a 499 x 49 array from inflow file\n"), std::string::npos) << k.log;
  EXPECT_DOUBLE_EQ(k.c.InflowD1[0], 1.0);
  EXPECT_DOUBLE_EQ(k.c.InflowD5[0], 5.0);
  EXPECT_DOUBLE_EQ(k.c.InflowD1[12 * 51 + 3], 6.0);
  EXPECT_DOUBLE_EQ(k.c.InflowD3[12 * 51 + 3], 8.0);
  EXPECT_DOUBLE_EQ(k.c.InflowD4[499 * 51 + 49], -4.0);
  EXPECT_EQ(k.c.InflowFileRead, 1);  // more than one point: a profile

  Companions two;
  two.dir.write("inflow", "D 0 0 1 2 3 4 5\nD 12 3 6 7 8 9 10\n");
  two.run();
  EXPECT_NE(two.log.find("Have read 2 points in a 12 x 3 array from inflow file\n"), std::string::npos)
      << two.log;

  Companions one;
  one.dir.write("inflow", "D 0 0 1 2 3 4 5\n");
  one.run();
  EXPECT_EQ(one.c.InflowFileRead, 0);  // a single point is no profile

  Companions none;
  none.run();
  EXPECT_EQ(none.log, "Have not used inflow file\n");
  EXPECT_EQ(none.c.InflowFileRead, 0);
}

TEST(CompanionFiles, InflowRefusesBadEntries) {
  const std::string fiveReals = " 1 2 3 4 5\n";
  expectFileFailures(
      "inflow",
      {
          {"\nD 0 0" + fiveReals, nullptr, "Error in reading inflow file, the D data set has to be used\n", -8},
          {"D 0 0" + fiveReals + "E 1 1" + fiveReals, nullptr,
           "Error in reading inflow file, the D data set has to be used\n", -8},
          {"D 500 0" + fiveReals, nullptr, "Error in reading inflow file, too large indexes in inflow file: 500 0\n",
           -2},
          {"D 0 50" + fiveReals, nullptr, "Error in reading inflow file, too large indexes in inflow file: 0 50\n", -2},
          {"D -1 0" + fiveReals, nullptr, "Error in reading inflow file, too large indexes in inflow file: -1 0\n",
           -2},
          {"D 0 -3" + fiveReals, nullptr, "Error in reading inflow file, too large indexes in inflow file: 0 -3\n",
           -2},
          {"D 3 7 1 2 3 4\n", nullptr,
           "Error in reading inflow file for line: 3 7\nNote that five floating point numbers must be given\n", -3},
          // A value that is no number would reach the inflow faces.
          {"D 3 7 1 2 nan 4 5\n", nullptr, "Error in reading inflow file for line: 3 7\nValue 3 is not a number\n", -3},
          {"D 0 0" + fiveReals + "D 0 1 1 2 3 4 -inf\n", nullptr,
           "Error in reading inflow file for line: 0 1\nValue 5 is not a number\n", -3},
      });
}

// ---- "inspace" ----

TEST(CompanionFiles, InspaceConstantConcentrationsPerSize) {
  Companions k;
  k.c.NoSizes = 2;
  k.c.NoTimeoRequests = 3;
  k.c.TimeoRequest[2].letter[4] = 'u';
  k.c.TimeoRequest[2].col3[4] = 7;
  k.dir.write("inspace",
              "A 2\n"
              "B 1 1 2 3 4 5 6 7 8 9 10\n"
              "note: sizes coarse to fine\n"
              "B 2 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0\n");
  k.run();
  ASSERT_FALSE(k.exited) << k.log;
  EXPECT_TRUE(k.logEndsWith("Inspace file read: \n")) << k.log;
  EXPECT_EQ(k.c.InspaceMode, 2);
  EXPECT_DOUBLE_EQ(k.c.InspaceSizeValues[1 * 20 + 1], 1.0);
  EXPECT_DOUBLE_EQ(k.c.InspaceSizeValues[1 * 20 + 10], 10.0);
  EXPECT_DOUBLE_EQ(k.c.InspaceSizeValues[2 * 20 + 5], 0.5);
  EXPECT_DOUBLE_EQ(k.c.InspaceSizeValues[2 * 20 + 11], 0.0);
  // The output requests of "timei" are cleared before the file is read.
  EXPECT_EQ(k.c.NoTimeoRequests, 0);
  EXPECT_EQ(k.c.TimeoRequest[2].letter[4], ' ');
  EXPECT_EQ(k.c.TimeoRequest[2].col3[4], 0);

  Companions none;
  none.run();
  EXPECT_EQ(none.log.find("Inspace"), std::string::npos);
}

// A header line or a byte-order mark before the A record is stepped over
// (and told as text no record takes): the file is used as without it. A
// header may begin with the letter of a record (B, T, C) or hold one in
// its words; such a letter begins no record, for no number follows it.
TEST(CompanionFiles, InspaceUnderAHeaderIsUsed) {
  const std::string records = "A 1\nB 1 1 2 3 4 5 6 7 8 9 10\n";
  const struct {
    std::string before;
    bool header;  // told as skipped text
  } cases[] = {
      {"concentrations per size and point\n", true},
      {"\xEF\xBB\xBF", false},
      {"\xEF\xBB\xBFsizes and points\n\n", true},
      {"The sand of the reach, per size\n", true},
      {"Background concentrations\n", true},
      {"Concentrations at ten points\n", true},
      {"\xEF\xBB\xBFTen points, Both sizes, Coarse first\n", true},
      {"sizes: T C B\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Companions k;
    k.c.NoSizes = 1;
    k.dir.write("inspace", c.before + records);
    k.run();
    EXPECT_FALSE(k.exited) << k.log;
    if (k.exited) continue;
    EXPECT_EQ(k.c.InspaceMode, 1);
    EXPECT_DOUBLE_EQ(k.c.InspaceSizeValues[1 * 20 + 10], 10.0);
    EXPECT_EQ(k.log.find("no A record"), std::string::npos) << k.log;
    EXPECT_EQ(k.log.find("text that is no record skipped at line 1") != std::string::npos, c.header) << k.log;
  }
}

TEST(CompanionFiles, InspaceTimeStepsCountAndOrder) {
  // A file without its A reads every record, the first one too; it is said
  // to be used for nothing.
  Companions first;
  first.c.F294Option = 1;
  first.dir.write("inspace", "T 0\nT 5\n");
  first.run();
  ASSERT_FALSE(first.exited) << first.log;
  EXPECT_EQ(first.c.NoInspaceTimes, 2);
  EXPECT_NE(first.log.find("Warning: inspace gives no A record"), std::string::npos) << first.log;

  // F 294 1 leaves room for three time steps; each C belongs to the T
  // before it.
  const std::string file = "\nT 0\nC 1 1 2 3 4 5 6 7 8 9 10\nT 3600\nT 3600\nC 2 11 12 13 14 15 16 17 18 19 20\n";
  Companions three;
  three.c.F294Option = 1;
  three.c.NoSizes = 2;
  ASSERT_TRUE(three.model->InspaceIndex.allocate(3, 20, 20));
  ASSERT_TRUE(three.model->InspaceTimes.allocate(3));
  three.dir.write("inspace", file);
  three.run();
  ASSERT_FALSE(three.exited) << three.log;
  EXPECT_EQ(three.c.NoInspaceTimes, 3);
  EXPECT_TRUE(three.logEndsWith("Inspace file read: \n"));
  const Model& m = *three.model;
  EXPECT_DOUBLE_EQ(m.InspaceTimes[0], 0.0);
  EXPECT_DOUBLE_EQ(m.InspaceTimes[1], 3600.0);
  EXPECT_DOUBLE_EQ(m.InspaceTimes[2], 3600.0);
  EXPECT_DOUBLE_EQ(m.InspaceIndex(0, 1, 1), 1.0);
  EXPECT_DOUBLE_EQ(m.InspaceIndex(0, 1, 10), 10.0);
  EXPECT_DOUBLE_EQ(m.InspaceIndex(2, 2, 1), 11.0);
  EXPECT_DOUBLE_EQ(m.InspaceIndex(2, 2, 10), 20.0);
  EXPECT_DOUBLE_EQ(m.InspaceIndex(1, 2, 1), 0.0);

  // Without the tables the records are still read and tested.
  Companions bare;
  bare.c.F294Option = 1;
  bare.c.NoSizes = 2;
  bare.dir.write("inspace", file);
  bare.run();
  ASSERT_FALSE(bare.exited) << bare.log;
  EXPECT_EQ(bare.c.NoInspaceTimes, 3);
}

TEST(CompanionFiles, InspaceRefusesBadRecords) {
  auto f294 = [](int v, int sizes) { return [v, sizes](ControlVars& c) { c.F294Option = v; c.NoSizes = sizes; }; };
  const std::string ten = " 1 2 3 4 5 6 7 8 9 10\n";
  const std::string cSize = "Error in reading the inspace file, not correct first integer on the C data set\n";
  const std::string cData = "Error in reading the inspace file, not enough data on the C data set\n";
  expectFileFailures(
      "inspace",
      {
          {"A 0\n", f294(0, 1), "Error in reading the inspace file, the A data set has to be used with an integer\n",
           -8},
          {"A x\n", f294(0, 1), "Error in reading the inspace file, the A data set has to be used with an integer\n",
           -8},
          {"A 1\nB 1" + ten, f294(1, 1),
           "Error in inspace file or F 294 data set: The B data set in the inspace\n"
           "file can not be used with the F 294 data set in the control file\n",
           -12},
          {"A 1\nB 3" + ten, f294(0, 2),
           "Error in reading the inspace file, not correct first integer on the B data set\n", -8},
          {"A 1\nB 0" + ten, f294(0, 2),
           "Error in reading the inspace file, not correct first integer on the B data set\n", -8},
          // The most sizes G 1 accepts, and one size more.
          {"A 1\nB " + std::to_string(MaxSizes + 1) + ten, f294(0, MaxSizes),
           "Error in reading the inspace file, not correct first integer on the B data set\n", -8},
          {"A 1\nB 1 1 2 3 4 5 6 7 8 9\n", f294(0, 1),
           "Error in reading the inspace file, not enough data on the B data set\n", -8},
          {"\nT 0\n", f294(0, 1),
           "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n", -9},
          {"\nC 1" + ten, f294(0, 1),
           "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n", -9},
          {"\nT 0\nT 3600\nT 1800\n", f294(2, 1),
           "Error in reading inspace file, time steps has to increase for time step 2\n", -11},
          {"\nT 0\nT 1\nT 2\nT 3\n", f294(1, 1), "Error in reading inspace file, increase F 294 integer\n", -10},
          // A C before the first T has no time step to belong to.
          {"\nC 1" + ten, f294(1, 1), cSize + "for time step 0.000000\n\n", -8},
          {"\nT 3600\nC 3" + ten, f294(1, 2), cSize + "for time step 3600.000000\n\n", -8},
          {"\nT 3600\nC " + std::to_string(MaxSizes + 1) + ten, f294(1, MaxSizes), cSize + "for time step 3600.000000\n\n", -8},
          {"\nT 0\nT 3600\nC 1 1 2 3 4 5\n", f294(1, 1),
           cData + "for time step 3600.000000, size no: 1, point no: 6\n\n", -8},
      });
}

}  // namespace
}  // namespace nivra
