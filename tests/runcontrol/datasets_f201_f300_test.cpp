// Control data sets F 201 to F 300, K and P: values, ranges, messages, exit
// codes and side effects (threads, the residual log, derived moduli, the
// per-group tables, lists and records).
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// The whole expected content of reslog after a read. The tests compare the complete file with it,
// newline included, so a leftover line or a second header makes them fail.
constexpr const char* ReslogHeader = "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n";

using test::repeat;

// ---- failures: the log's last text and the exit code ----

struct Failure {
  // Complete text of the control file for one read. It may hold several data sets, as in the row
  // whose second P 17 is the bad one.
  std::string control;
  // Exit code the read has to end with. In the table below only the P 17 and P 18 rows use -99;
  // the other rows use 1.
  int code;
  // Matched against the end of the log, not searched for inside it. A missing or additional
  // newline therefore fails the row, and so does any text logged after the message.
  std::string tail;
};

// Each row is read on its own because the first bad data set ends the read. A control text with
// two faults could only show the first of them.
TEST(DataSetsF201to300, FailuresEndWithTheirMessageAndCode) {
  // Several rows sit one step past a value that is accepted elsewhere in these tests: 5 for F 297
  // against 4, -2 for P 16 against -1, a count of 1000 for P 18 against 999, and 1000 P 17 records
  // against 999. When a limit changes, the row and its accepted counterpart have to move together.
  // The number in the P 17 and P 18 messages is the position of the bad record or list entry,
  // counted from 1.
  const Failure cases[] = {
      // Line-end rule of the plain message: none for F 201..204, 206, 209,
      // 210, 218..233 and 270, one for the others.
      {"F 201 6 4 1\n", 1, "Error for F 201 in control"},
      {"F 204\n", 1, "Error for F 204 in control"},
      {"F 206\n", 1, "Error for F 206 in control"},
      {"F 208\n", 1, "Error for F 208 in control\n"},
      {"F 209\n", 1, "Error for F 209 in control"},
      {"F 210\n", 1, "Error for F 210 in control"},
      {"F 212 -1\n", 1, "Error for F 212 in control\n"},
      {"F 217 -1 0 0\n", 1, "Error for F 217 in control\n"},
      {"F 218\n", 1, "Error for F 218 in control"},
      {"F 233\n", 1, "Error for F 233 in control"},
      {"F 234\n", 1, "Error for F 234 in control\n"},
      {"F 270 1 0.005 30\n", 1, "Error for F 270 in control"},
      {"F 270 1 30\n", 1, "Error for F 270 in control"},
      {"F 299 -1\n", 1, "Error for F 299 in control\n"},
      // Ranges.
      {"F 202 0 -0.1\n", 1, "Error for F 202 in control"},
      {"F 244 0.5 1.5\n", 1, "Error for F 244 in control\n"},
      {"F 265 0.9995\n", 1, "Error for F 265 in control\n"},
      {"F 292 0 0\n", 1, "Error for F 292 in control\n"},
      {"F 297 5\n", 1, "Error for F 297 in control\n"},
      {"F 298 0 3e20 1\n", 1, "Error for F 298 in control\n"},
      // Own messages.
      {"F 205 1 0.5\n", 1,
       "Error for F 205 in control\nTwo parameters are needed, one integer and one float\n"
       "The float should be larger than 1.0\n"},
      {"F 205 1\n", 1,
       "Error for F 205 in control\nTwo parameters are needed, one integer and one float\n"
       "The float should be larger than 1.0\n"},
      {"F 238 -1 0\n", 1, "Error for F 238 in control\nYou have to give in two numbers: an integer and a float\n\n"},
      {"F 246 1 2 3\n", 1, "Error for F 246 in control, not correct number of parameters\n"},
      {"F 256\n", 1, "Error for F 256 in control\nHave not read any floating point number\n"},
      {"F 256 -1\n", 1, "Error for F 256 in control\n"},
      {"F 269 -1 1\n", 1, "Error for F 269 in control\nThe data set needs two integers. Default F 269 1 1\n"},
      {"F 273 0\n", 1, "Error for 2nd parameter on F 273 data set in control file\n"},
      {"F 273 -1 1.0\n", 1, "Error for F 273 in control\n"},
      {"F 287 6 3.0 2.0\n", 1, "Error for F 287 6 in control\n"},
      {"F 287 6 1.0\n", 1, "Error for F 287 6 in control\n"},
      {"F 289 1 2\n", 1, "Error for F 289 in control\nThere should be four integers on the data set. Now there is 2\n"},
      {"F 289 1 2 -3 4\n", 1, "Error for F 289 in control\n"},
      // F 242 tells a missing value from a bad one.
      {"F 242 0\n", 1, "Error for F 242 in control\nInvalid number on data set: 0\n"},
      {"F 242\n", 1, "Error for F 242 in control\nHave not read any integer\n"},
      // Discharge groups 1..9.
      {"F 237 3 0.0\n", 1, "Error for F 237, group 3: discharge is too low\n"},
      {"F 237 10 5.0\n", 1, "Error for F 237 in control\n"},
      {"F 237 0 5.0\n", 1, "Error for F 237 in control\n"},
      {"F 237 2 -1.0\n", 1, "Error for F 237 in control\n"},
      {"F 263 10 1\n", 1, "Error for F 263 in control\n"},
      {"F 263 2 -1\n", 1, "Error for F 263 in control\n"},
      {"F 263 2\n", 1, "Error for F 263 in control\n"},
      // Elastic constants: a Poisson ratio of 0.5 has no finite Lame parameter.
      {"F 247 1e6 0.5\n", 1, "Error for F 247 in control\n"},
      {"F 247 1e6 -0.1\n", 1, "Error for F 247 in control\n"},
      {"F 247 5e4 0.3\n", 1, "Error for F 247 in control\n"},
      {"F 247 1e6\n", 1, "Error for F 247 in control\n"},
      // K data sets.
      {"K 2 0 2\n", 1, "Input error for K 2 in control"},
      {"K 3 0.8 0.8 6 0.2 0.5 0.5\n", 1, "Input error for K 3 in control"},
      {"K 3 0.8 0.8 0.8 0.2 0.5\n", 1, "Input error for K 3 in control"},
      {"K 4 1 1 1 201\n", 1, "Input error for K 4 in control"},
      {"K 5 21\n", 1, "Input error for K 5 in control"},
      {"K 6 0 0 0 0 0 101\n", 1, "Input error for K 6 in control"},
      // P data sets.
      {"P 3 2 2 0 1\n", 1, "Input error for P 3 in control"},
      {"P 3 2 302 2 1\n", 1, "Input error for P 3 in control"},
      {"P 3 2 2 2 2\n", 1, "Input error for P 3 in control"},
      {"P 6 2.0 1.0\n", 1, "Input error for P 6 in control"},
      {"P 6 2.0\n", 1, "Input error for P 6 in control"},
      {"P 12 1 51\n", 1, "Error 1 reading P 12 data set\n"},
      {"P 12 0 1 5\n", 1, "Error 1 reading P 12 data set\n"},
      {"P 12 1 2 5 0\n", 1, "Error 2 reading P 12 data set\n"},
      {"P 12 1 2 5\n", 1, "Error 2 reading P 12 data set\n"},
      {"P 13 1 1 10001\n", 1, "Error 2 reading P 13 data set\n"},
      {"P 14 -1\n", 1, "Error reading P 14 data set\n"},
      {"P 15\n", 1, "Error reading P 15 data set\n"},
      {"P 16 -2 1 1 1\n", 1, "Error reading P 16 data set\n"},
      {"P 16 0 302 1 1\n", 1, "Error reading P 16 data set\n"},
      {"P 16 0 1 1 302\n", 1, "Error reading P 16 data set\n"},
      {"P 17 3 2 1 1 2 1\n", -99, "Error for reading P 17 data set no. 1\n\n"},
      {"P 17 1 2 3 4 5 6\nP 17 1 2 3 5 4 6\n", -99, "Error for reading P 17 data set no. 2\n\n"},
      {"P 17 1 2 3 4 5\n", -99, "Error for reading P 17 data set no. 1\n\n"},
      {repeat("P 17 1 2 3 4 5 6\n", 1000), -99, "Error for reading P 17 data set no. 1000\n\n"},
      {"P 18 0\n", -99, "Error for P 18 data set in control file\n\n"},
      {"P 18\n", -99, "Error for P 18 data set in control file\n\n"},
      {"P 18 1000 5\n", -99, "Error for P 18 data set in control file\n\n"},
      {"P 18 2 5 0\n", -99, "Error for number 2 on P 18 data set in control file\n\n"},
      {"P 18 3 5 297 298\n", -99, "Error for number 3 on P 18 data set in control file\n\n"},
      {"P 18 2 5\n", -99, "Error for number 2 on P 18 data set in control file\n\n"},
  };
  // The loop uses EXPECT, not ASSERT, so one failing row does not hide the rows after it. The
  // control text is streamed into each message because the line number is the same for all rows.
  for (const Failure& f : cases) {
    auto r = readControl(f.control);
    EXPECT_TRUE(r.exited) << f.control;
    EXPECT_EQ(r.code, f.code) << f.control;
    // The log is printed in full on a mismatch, since a wrong line end cannot be seen from the
    // control text alone.
    EXPECT_TRUE(r.logEndsWith(f.tail)) << f.control << "--- log:\n" << r.log;
  }
}

// Pins down that a failed read leaves partial results: values are stored one by one while the line
// is read, not checked as a set and then stored.
TEST(DataSetsF201to300, PerEquationValuesAreTestedAsTheyAreRead) {
  // The third value fails: the first two are stored, the fourth never read.
  auto r = readControl("K 3 0.7 0.6 6 0.3 0.4 0.4\n");
  // The model is still readable after a failed read, and the checks below depend on that.
  ASSERT_TRUE(r.exited);
  const auto& c = r.model->ctl;
  EXPECT_DOUBLE_EQ(c.RelaxCoeff[1], 0.7);
  EXPECT_DOUBLE_EQ(c.RelaxCoeff[2], 0.6);
  // The line offers 0.3 for equation 4, so finding the default 0.2 shows that reading stopped at
  // the bad third value, 6.
  EXPECT_DOUBLE_EQ(c.RelaxCoeff[4], 0.2);

  // K 4 to K 6 need not give all six: missing values keep their defaults.
  r = readControl("K 4 2 3\n");
  // Giving too few values is accepted here, while K 3 with five values is a failure in the table
  // above. The two rules differ on purpose of the data set, so a shared reader must keep them
  // apart.
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.SolverSweeps[1], 2);
  EXPECT_EQ(r.model->ctl.SolverSweeps[2], 3);
  // Equation 4 is among the six that K 4 can set but was not given, so it keeps its default of 5.
  // Index 8 lies beyond those six and must stay untouched as well.
  EXPECT_EQ(r.model->ctl.SolverSweeps[4], 5);
  EXPECT_EQ(r.model->ctl.SolverSweeps[8], 1);
}

// ---- accepted data sets and their side effects ----

TEST(DataSetsF201to300, ElasticModuliAreDerived) {
  // E = 1e6, nu = 0.25: G = E / (2 (1 + nu)) = 1e6 / 2.5, and
  // lambda = E nu / ((1 + nu)(1 - 2 nu)) = 2.5e5 / (1.25 x 0.5).
  auto r = readControl("F 247 1e6 0.25\n");
  ASSERT_FALSE(r.exited) << r.log;
  // At nu = 0.25 the two moduli are equal, so this case cannot tell them apart. The test of all
  // data sets uses nu = 0.3, where they come out near 769231 and 1153846.
  EXPECT_DOUBLE_EQ(r.model->ctl.ShearModulus, 400000.0);
  EXPECT_DOUBLE_EQ(r.model->ctl.LameLambda, 400000.0);

  // Without F 247 the moduli keep their defaults.
  r = readControl("no values given\n");
  // The default shear modulus is a value of its own, not one derived from the other defaults:
  // 6.5e7 / (2 x 1.4) would be about 2.32e7. This shows that the derivation runs only when F 247
  // is given.
  EXPECT_DOUBLE_EQ(r.model->ctl.YoungsModulus, 6.5e7);
  EXPECT_DOUBLE_EQ(r.model->ctl.PoissonRatio, 0.4);
  EXPECT_DOUBLE_EQ(r.model->ctl.ShearModulus, 6.5e7);
}

// Both data sets may be repeated, once per group, and a later line must not reset the groups set
// by earlier ones.
TEST(DataSetsF201to300, GroupValuesLandInTheirGroupOnly) {
  // The groups are given out of order, and F 263 4 0 checks that 0 counts as a given value. For F
  // 237 a zero is an error instead, as the failure table shows.
  auto r = readControl("F 237 3 2.5\nF 237 9 0.75\nF 263 4 0\nF 263 1 2\n");
  ASSERT_FALSE(r.exited) << r.log;
  const auto& c = r.model->ctl;
  // All nine groups are checked, not only those given, so a value written to a neighbouring index
  // is caught.
  for (int g = 1; g <= 9; ++g) {
    // A value of -1 marks a group that was not given. It has to differ from 0, because 0 is a
    // legal F 263 value.
    double q = g == 3 ? 2.5 : g == 9 ? 0.75 : -1.0;
    int z = g == 4 ? 0 : g == 1 ? 2 : -1;
    EXPECT_DOUBLE_EQ(c.GroupDischargeGiven[g], q) << "group " << g;
    EXPECT_EQ(c.GroupZeroGradientGiven[g], z) << "group " << g;
  }
}

// These messages are logged without ending the read, even the F 260 one, whose text starts with
// the word Error.
TEST(DataSetsF201to300, WarningsLetTheReadGoOn) {
  struct Case {
    std::string control;
    std::string expected;  // empty: the warning must not appear
    // Searched for only when expected is empty. It can then be a short prefix, as in the F 235
    // rows, so that no variant of the warning slips through.
    std::string warning;
  };
  // The condition depends on another data set: with F 37 2 ahead of it, F 260 1 stays silent, and
  // F 260 0 never needs the warning in these rows.
  const std::string f260 =
      "Error in control file. The F 260 data set will only work\nwhen the F 37 data set is set to 2 or 3\n\n";
  const std::string f261 =
      "Warning: The combination of F 206 and F 261 data sets in the control file will\ngive incorrect residuals\n";
  const std::string f291 = "Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n";
  // The rows come as pairs that warn and do not warn. For F 261, options 16 and 18 warn together
  // with F 206 1 but 17 does not, and 16 alone is silent. For F 235, option 3 warns even with no F
  // 206 in the control text, and option 21 does not.
  const Case cases[] = {
      {"F 260 1\n", f260, f260},
      {"F 37 2\nF 260 1\n", "", f260},
      {"F 260 0\n", "", f260},
      {"F 206 1\nF 261 16 0.5\n", f261, f261},
      {"F 206 1\nF 261 18 0.5\n", f261, f261},
      {"F 261 16 0.5\n", "", f261},
      {"F 206 1\nF 261 17 0.5\n", "", f261},
      {"F 235 3\n", "Warning: The F 235 3 data set will only work when\nnot used in combination with the F 206 data set\n\n",
       "Warning: The F 235"},
      {"F 235 21\n", "", "Warning: The F 235"},
      {"F 291 0 0 0\n", f291, f291},
  };
  for (const Case& c : cases) {
    // A fresh read for each row keeps a data set such as F 37 or F 206 from one row out of the
    // next, where it would change the outcome.
    auto r = readControl(c.control);
    EXPECT_FALSE(r.exited) << c.control << r.log;
    // The text is searched for anywhere in the log, not at its end, because the read goes on and
    // may log more after the warning.
    if (c.expected.empty())
      EXPECT_EQ(r.log.find(c.warning), std::string::npos) << c.control << r.log;
    else
      EXPECT_NE(r.log.find(c.expected), std::string::npos) << c.control << r.log;
  }
}

// Small cases whose point is what happens to values that are missing or not read. Many of them use
// a later data set or a second read to show the difference.
TEST(DataSetsF201to300, ValuesReadOnTheirOwn) {
  // F 218: the cell is optional and 0 when missing.
  auto r = readControl("F 218 5 7\n");
  EXPECT_EQ(r.model->ctl.BugtrapIter, 5);
  EXPECT_EQ(r.model->ctl.BugtrapCell, 7);
  // The second F 218 replaces both values. The cell falls back to 0 instead of keeping the 7 from
  // the line before.
  r = readControl("F 218 5 7\nF 218 6\n");
  EXPECT_EQ(r.model->ctl.BugtrapIter, 6);
  EXPECT_EQ(r.model->ctl.BugtrapCell, 0);

  // F 287: only option 6 reads the two reals.
  r = readControl("F 287 5 1.0 3.0\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.F287Option, 5);
  // The line offers 1.0, yet the default 0.5 remains, so option 5 did not store the reals that
  // follow it.
  EXPECT_DOUBLE_EQ(r.model->ctl.F287Value2, 0.5);
  r = readControl("F 287 6 1.0 3.0\n");
  EXPECT_DOUBLE_EQ(r.model->ctl.F287Value2, 1.0);
  EXPECT_DOUBLE_EQ(r.model->ctl.F287Value3, 3.0);

  // F 245 shares its first value with F 235 and can switch on F 383.
  r = readControl("F 235 10\nF 245 4 1 1\n");
  // F 245 comes last and replaces the 10 from F 235, so the order of the two lines in the control
  // file decides the result.
  EXPECT_EQ(r.model->ctl.SpecialTreatment, 4);
  EXPECT_EQ(r.model->ctl.F383Option, 1);
  r = readControl("F 245 4 1 0\n");
  // Compared with the read before, only the third value changed, from 1 to 0, so it is the one
  // that switches F 383.
  EXPECT_EQ(r.model->ctl.F383Option, 0);

  // P 4: the first non-blank character after the number.
  r = readControl("P 4 U\n");
  EXPECT_EQ(r.model->view.PlotVariable, 'U');

  // P 12 with a count of 0 reads no list.
  r = readControl("P 12 1 0\nF 203 4\n");
  // The F 203 line after the empty list shows that reading carries on at the right place. Had a
  // list entry been looked for, the next data set would have been disturbed.
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.P12Count, 0);
  EXPECT_EQ(r.model->ctl.F203Option, 4);

  // P 2 stops at the first value that is no number; the F that follows
  // starts its own data set and nothing else.
  r = readControl("P 2 4.0 5.0\nF 203 7\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_DOUBLE_EQ(r.model->ctl.P2Value2, 5.0);
  // Only two reals were given, so the third keeps its default of 1.0.
  EXPECT_DOUBLE_EQ(r.model->ctl.P2Value3, 1.0);
  EXPECT_EQ(r.model->ctl.F203Option, 7);

  // P 18 may fill its whole table.
  std::string full = "P 18 999";
  // Builds a count of 999 followed by 999 entries. The failure table holds the other side of the
  // limit, where a count of 1000 is refused.
  for (int i = 1; i <= 999; ++i) full += " 5";
  r = readControl(full + "\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.NoInterresLines, 999);
  // The list is counted from 1, so its last entry is at index 999 and the table needs room for
  // that index.
  EXPECT_EQ(r.model->ctl.InterresLines[999], 5);

  // P 17 fills its table up to the last record.
  r = readControl(repeat("P 17 1 2 3 4 5 6\n", 999));
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.NoP17Records, 999);
}

// ---- F 293: the residual log ----

TEST(DataSetsF201to300, EveryF293StartsTheResidualLog) {
  // The value 0 starts the log just as 1 does: the presence of the data set matters, not its
  // value.
  for (const char* control : {"F 293 0\n", "F 293 1\n"}) {
    // An old reslog is put in place first. The exact comparison below then proves that the file is
    // started anew and not appended to.
    auto r = readControl(control, {{"reslog", "an old line\n"}});
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(r.dir->read("reslog"), ReslogHeader) << control;
  }
  auto r = readControl("no values given\n");
  // A plain read must not create the file at all, so the header can only come from F 293.
  EXPECT_FALSE(r.dir->exists("reslog"));
}

TEST(DataSetsF201to300, ResidualLogThatCannotBeCreatedEndsTheRead) {
  test::CaseDir dir;
  // A directory with the name of the log makes opening it for writing fail. Unlike removed write
  // permission, this also works when the tests run as a user who may write everywhere.
  std::filesystem::create_directory(dir / "reslog");
  dir.write("control", "F 293 1\n");
  Model m(dir.path());
  // Starts at 0 so that a read which returns normally, without throwing, fails the check for -4
  // below.
  int code = 0;
  try {
    // Called directly instead of through readControl, because this case needs a directory among
    // its files and so prepares its own.
    kread(m);
  } catch (const FatalExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, -4);
  // The model still exists at this point, so the message must have reached the file without
  // waiting for the model to be destroyed.
  std::string log = dir.read("boogie");
  const std::string tail = "Error, cannot open file 'reslog'\n";
  // Guards the subtraction below: sizes are unsigned, so a log shorter than the message would wrap
  // to a huge offset and make substr throw.
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
}

// ---- F 206: the OpenMP team ----

TEST(DataSetsF201to300, ThreadCountIsLoggedAndCappedByTheRuntime) {
  // The runtime reads OMP_NUM_THREADS once per process; a fresh thread
  // starts from that process-wide setting, whatever earlier reads in this
  // process chose for their own thread.
  setenv("OMP_NUM_THREADS", "3", 1);
  struct Case {
    std::string control;
    int asked;
  };
  for (const Case& c : {Case{"F 206 64\n", 64}, Case{"F 206 1\n", 1}, Case{"F 206 -2\n", -2}}) {
    // dynamic starts at 1, the opposite of the expected 0, so the check cannot pass on the
    // starting value.
    int largest = 0, after = 0, dynamic = 1;
    test::ControlRead r;
    // The lambda writes to these locals by reference. The settings queried here belong to the
    // calling thread, so the read and all queries have to run inside the same thread.
    std::thread t([&] {
      // Has to be taken before the read, since the read changes what the same call returns
      // afterwards.
      largest = omp_get_max_threads();
      r = readControl(c.control);
      after = omp_get_max_threads();
      dynamic = omp_get_dynamic();
    });
    // The join comes before any check, so the results are complete and no longer being written
    // when they are looked at.
    t.join();
    ASSERT_FALSE(r.exited) << r.log;
    // A negative request becomes 0 and a positive one is capped. With a largest of 3, asking for
    // 64 gives 3, asking for 1 gives 1 and asking for -2 gives 0.
    int expected = c.asked < 0 ? 0 : std::min(c.asked, largest);
    EXPECT_EQ(r.model->ctl.NoThreads, expected) << c.control;
    char line[96];
    // This line reports the value as it was given, so 64 and -2 appear unchanged here; the line
    // checked next carries the adjusted number.
    std::snprintf(line, sizeof line, "Max. number of threads: %d, value F 206: %d\n", largest, c.asked);
    EXPECT_NE(r.log.find(line), std::string::npos) << c.control << r.log;
    std::snprintf(line, sizeof line, "Number of threads: %d (F 206)\n", expected);
    EXPECT_NE(r.log.find(line), std::string::npos) << c.control << r.log;
    // An OpenMP team has at least one thread, so after F 206 -2 the stored count is 0 while the
    // runtime reports 1.
    EXPECT_EQ(after, std::max(expected, 1)) << c.control;
    // With dynamic adjustment off, the runtime does not shrink the team on its own from one
    // parallel region to the next.
    EXPECT_EQ(dynamic, 0) << c.control;
  }
}

// ---- every data set of the group at once ----

TEST(DataSetsF201to300, EveryDataSetReadsBackItsValues) {
  // F 206 has its own test: a thread count above 0 cannot stand with F 296.
  const std::string control =
      "F 201 2 5 3\n"
      "F 202 1 0.05\n"
      "F 203 2\n"
      "F 204 0.7\n"
      "F 205 1 1.5\n"
      "F 208 1\n"
      "F 209 12.5\n"
      "F 210 3\n"
      "F 212 1\n"
      "F 213 2 0.25\n"
      "F 214 1 0.1 0.2 0.3 0.4\n"
      "F 215 1 0.5\n"
      "F 216 2 0.6\n"
      "F 217 3 0.7 0.8\n"
      "F 218 100 42\n"
      "F 219 1\n"
      "F 221 2\n"
      "F 222 0\n"
      "F 223 1\n"
      "F 224 50.0\n"
      "F 225 2.0 0.5\n"
      "F 226 1\n"
      "F 227 2\n"
      "F 229 1\n"
      "F 230 2\n"
      "F 231 3\n"
      "F 232 2 1 0.5\n"
      "F 233 1\n"
      "F 234 2\n"
      "F 235 10\n"
      "F 236 1 0.1 0.2 0.9\n"
      "F 237 4 12.5\n"
      "F 238 1 100.0\n"
      "F 239 60 400\n"
      "F 241 1\n"
      "F 242 50\n"
      "F 244 0.3 0.6\n"
      "F 245 21 1 1\n"
      "F 246 1 2 3 50.0\n"
      "F 247 2e6 0.3\n"
      "F 248 1\n"
      "F 249 1\n"
      "F 250 2\n"
      "F 251 1\n"
      "F 252 0.5\n"
      "F 253 1\n"
      "F 254 0.7\n"
      "F 255 1\n"
      "F 256 0.2\n"
      "F 257 2\n"
      "F 258 1\n"
      "F 259 3\n"
      "F 260 1\n"
      "F 261 1 0.4\n"
      "F 262 1 1e-5\n"
      "F 263 5 1\n"
      "F 264 1\n"
      "F 265 0.9\n"
      "F 266 1 0.5 0.1\n"
      "F 267 1\n"
      "F 268 1\n"
      "F 269 0 2\n"
      "F 270 2 30 35\n"
      "F 271 1\n"
      "F 272 1\n"
      "F 273 1 0.5\n"
      "F 274 1\n"
      "F 275 1.5 2.0\n"
      "F 276 0\n"
      "F 277 1\n"
      "F 278 2\n"
      "F 279 3\n"
      "F 280 4\n"
      "F 281 1 2.0\n"
      "F 282 5\n"
      "F 283 6\n"
      "F 284 7\n"
      "F 285 1 2\n"
      "F 287 6 1.0 3.0\n"
      "F 289 1 2 3 4\n"
      "F 290 0.1 0.2\n"
      "F 291 1 2 3\n"
      "F 292 1 0.001\n"
      "F 293 1\n"
      "F 294 2\n"
      "F 295 2.0\n"
      "F 296 1\n"
      "F 297 4\n"
      "F 298 1 1e10 2e10\n"
      "F 299 1\n"
      "K 1 500 600\n"
      "K 2 1 0\n"
      "K 3 0.7 0.6 0.5 0.3 0.4 0.45\n"
      "K 4 2 3 4 6 7 8\n"
      "K 5 1 2 3 10 11 12\n"
      "K 6 1 0 1 0 10 1\n"
      "P 2 2.0 3.0 4.0 5.0 6.0\n"
      "P 3 5 1 3 0\n"
      "P 4 U\n"
      "P 5 1\n"
      "P 6 1.0 2.0\n"
      "P 7 Z\n"
      "P 8 1\n"
      "P 9 1\n"
      "P 10 50\n"
      "P 11 2\n"
      "P 12 2 3 7 8 9\n"
      "P 13 3 2 10 20\n"
      "P 14 1.5\n"
      "P 15 10\n"
      "P 16 -1 100 2 200\n"
      "P 17 1 2 3 4 5 6\n"
      "P 17 7 8 9 10 11 12\n"
      "P 18 2 5 7\n";
  // One read takes in all the lines above, so this also catches a data set that consumes too much
  // or too little and upsets its neighbour, or one that overwrites a field belonging to another.
  auto r = readControl(control);
  ASSERT_FALSE(r.exited) << r.log;
  // Refers into the model held by r, so r must not be assigned again while c is in use, unlike in
  // the tests above.
  const ControlVars& c = r.model->ctl;

  EXPECT_EQ(c.VegdataParam1, 2);
  EXPECT_EQ(c.VegdataParam2, 5);
  EXPECT_EQ(c.VegdataSteps, 3);
  EXPECT_EQ(c.WallRoughnessMode, 1);
  EXPECT_DOUBLE_EQ(c.WallRoughness, 0.05);
  EXPECT_EQ(c.F203Option, 2);
  EXPECT_DOUBLE_EQ(c.F204Value, 0.7);
  EXPECT_EQ(c.F205Value1, 1);
  EXPECT_DOUBLE_EQ(c.F205Value2, 1.5);
  EXPECT_EQ(c.SecondOldLevel, 1);
  EXPECT_DOUBLE_EQ(c.MaxDepthGiven, 12.5);
  EXPECT_EQ(c.F210Option, 3);
  EXPECT_EQ(c.F212Option, 1);
  EXPECT_EQ(c.F213Value1, 2);
  EXPECT_DOUBLE_EQ(c.F213Value2, 0.25);
  EXPECT_EQ(c.F214Value1, 1);
  EXPECT_DOUBLE_EQ(c.F214Value2, 0.1);
  EXPECT_DOUBLE_EQ(c.F214Value3, 0.2);
  EXPECT_DOUBLE_EQ(c.F214Value4, 0.3);
  EXPECT_DOUBLE_EQ(c.F214Value5, 0.4);
  EXPECT_EQ(c.F215Value1, 1);
  EXPECT_DOUBLE_EQ(c.F215Value2, 0.5);
  EXPECT_EQ(c.F216Value1, 2);
  EXPECT_DOUBLE_EQ(c.F216Value2, 0.6);
  EXPECT_EQ(c.F217Value1, 3);
  EXPECT_DOUBLE_EQ(c.F217Value2, 0.7);
  EXPECT_DOUBLE_EQ(c.F217Value3, 0.8);
  EXPECT_EQ(c.BugtrapIter, 100);
  EXPECT_EQ(c.BugtrapCell, 42);
  EXPECT_EQ(c.F219Option, 1);
  EXPECT_EQ(c.F221Option, 2);
  EXPECT_EQ(c.F222Option, 0);
  EXPECT_EQ(c.F223Option, 1);
  EXPECT_DOUBLE_EQ(c.F224Value, 50.0);
  EXPECT_DOUBLE_EQ(c.F225Value1, 2.0);
  EXPECT_DOUBLE_EQ(c.F225Value2, 0.5);
  EXPECT_EQ(c.F226Option, 1);
  EXPECT_EQ(c.SurfaceOption50Param, 2);
  EXPECT_EQ(c.F229Option, 1);
  EXPECT_EQ(c.F230Option, 2);
  EXPECT_EQ(c.F231Option, 3);
  EXPECT_EQ(c.F232Values.threshold, 2);
  EXPECT_EQ(c.F232Values.second, 1);
  EXPECT_DOUBLE_EQ(c.F232Values.levelThreshold, 0.5);
  EXPECT_EQ(c.F233Option, 1);
  EXPECT_EQ(c.F234Option, 2);
  EXPECT_EQ(c.SpecialTreatment, 21);  // F 245 after F 235
  EXPECT_EQ(c.SlideMode, 1);
  EXPECT_DOUBLE_EQ(c.SlideParam2, 0.1);
  EXPECT_DOUBLE_EQ(c.SlideValue3, 0.2);
  EXPECT_DOUBLE_EQ(c.SlideFactor, 0.9);
  EXPECT_DOUBLE_EQ(c.GroupDischargeGiven[4], 12.5);
  EXPECT_EQ(c.NestedSurfaceMode, 1);
  EXPECT_DOUBLE_EQ(c.NestedLevelValue, 100.0);
  EXPECT_EQ(c.F239Value1, 60);
  EXPECT_EQ(c.F239Value2, 400);
  EXPECT_EQ(c.F241Option, 1);
  EXPECT_EQ(c.F242Option, 50);
  EXPECT_DOUBLE_EQ(c.F244Value, 0.3);
  EXPECT_DOUBLE_EQ(c.F244Value2, 0.6);
  EXPECT_EQ(c.F245Value2, 1);
  EXPECT_EQ(c.F245Value3, 1);
  // Set by the third value of F 245; the control text has no F 383 line.
  EXPECT_EQ(c.F383Option, 1);
  EXPECT_EQ(c.F246Value1, 1);
  EXPECT_EQ(c.F246Value2, 2);
  EXPECT_EQ(c.F246Value3, 3);
  EXPECT_DOUBLE_EQ(c.F246Value4, 50.0);
  EXPECT_DOUBLE_EQ(c.YoungsModulus, 2e6);
  EXPECT_DOUBLE_EQ(c.PoissonRatio, 0.3);
  // Computed from the same E and nu as the F 247 line: 2e6 / 2.6 and 6e5 / 0.52. The two results
  // differ, so exchanged moduli would show up here.
  EXPECT_DOUBLE_EQ(c.ShearModulus, 2e6 / 2.6);              // E / (2 (1 + nu))
  EXPECT_DOUBLE_EQ(c.LameLambda, 2e6 * 0.3 / (1.3 * 0.4));   // E nu / ((1 + nu)(1 - 2 nu))
  EXPECT_EQ(c.StressMode, 1);
  EXPECT_EQ(c.F249Option, 1);
  EXPECT_EQ(c.RefGroup2, 2);
  EXPECT_EQ(c.F251Value1, 1);
  EXPECT_DOUBLE_EQ(c.F252Value, 0.5);
  EXPECT_EQ(c.F253Option, 1);
  EXPECT_DOUBLE_EQ(c.F254Value, 0.7);
  EXPECT_EQ(c.F255Option, 1);
  EXPECT_DOUBLE_EQ(c.F256Value, 0.2);
  EXPECT_EQ(c.DebugFiles, 2);
  EXPECT_EQ(c.F258Option, 1);
  EXPECT_EQ(c.StressBoundaryMode, 3);
  // No F 37 line is present, so this read also logs the F 260 warning; the value is stored all the
  // same.
  EXPECT_EQ(c.F260Option, 1);
  EXPECT_EQ(c.BlockCouplingMode, 1);
  EXPECT_DOUBLE_EQ(c.F261Value2, 0.4);
  EXPECT_EQ(c.GroundwaterMode, 1);
  EXPECT_DOUBLE_EQ(c.F262Value2, 1e-5);
  EXPECT_EQ(c.GroupZeroGradientGiven[5], 1);
  EXPECT_EQ(c.F264Option, 1);
  EXPECT_DOUBLE_EQ(c.ResultSieveFraction, 0.9);
  EXPECT_EQ(c.F266Value1, 1);
  EXPECT_DOUBLE_EQ(c.F266Value2, 0.5);
  EXPECT_DOUBLE_EQ(c.F266Value3, 0.1);
  EXPECT_EQ(c.SquaresOrContour, 1);
  EXPECT_EQ(c.NestedBlockView, 1);
  EXPECT_EQ(c.F269Value1, 0);
  EXPECT_EQ(c.F269Value2, 2);
  EXPECT_EQ(c.SandSlideMode, 2);
  EXPECT_DOUBLE_EQ(c.F270Value2, 30.0);
  EXPECT_DOUBLE_EQ(c.ReposeAngle, 35.0);
  EXPECT_EQ(c.InflowZoneMode, 1);
  EXPECT_EQ(c.F272Option, 1);
  EXPECT_EQ(c.F273Value1, 1);
  EXPECT_DOUBLE_EQ(c.F273Value2, 0.5);
  EXPECT_EQ(c.BedAngleMode, 1);
  EXPECT_DOUBLE_EQ(c.F275Value1, 1.5);
  EXPECT_DOUBLE_EQ(c.F275Value2, 2.0);
  EXPECT_EQ(c.F276Option, 0);
  EXPECT_EQ(c.F277Option, 1);
  EXPECT_EQ(c.F278Option, 2);
  EXPECT_EQ(c.F279Option, 3);
  EXPECT_EQ(c.F280Option, 4);
  EXPECT_EQ(c.F281Value1, 1);
  EXPECT_DOUBLE_EQ(c.F281Value2, 2.0);
  EXPECT_EQ(c.F282Option, 5);
  EXPECT_EQ(c.F283Option, 6);
  EXPECT_EQ(c.F284Option, 7);
  EXPECT_EQ(c.F285Option, 1);
  EXPECT_EQ(c.F285Value2, 2);
  EXPECT_EQ(c.F287Option, 6);
  EXPECT_DOUBLE_EQ(c.F287Value2, 1.0);
  EXPECT_DOUBLE_EQ(c.F287Value3, 3.0);
  EXPECT_EQ(c.F289Value1, 1);
  EXPECT_EQ(c.F289Value2, 2);
  EXPECT_EQ(c.F289Value3, 3);
  EXPECT_EQ(c.F289Value4, 4);
  EXPECT_DOUBLE_EQ(c.F290Value1, 0.1);
  EXPECT_DOUBLE_EQ(c.F290Value2, 0.2);
  EXPECT_EQ(c.F291Value1, 1);
  EXPECT_EQ(c.F291Value2, 2);
  EXPECT_EQ(c.F291Value3, 3);
  EXPECT_EQ(c.F292Value1, 1);
  EXPECT_DOUBLE_EQ(c.F292Value2, 0.001);
  EXPECT_EQ(c.F293Option, 1);
  EXPECT_EQ(c.F294Option, 2);
  EXPECT_DOUBLE_EQ(c.F295Value, 2.0);
  EXPECT_EQ(c.F296Option, 1);
  EXPECT_EQ(c.F297Option, 4);
  EXPECT_EQ(c.F298Value1, 1);
  EXPECT_DOUBLE_EQ(c.F298Value2, 1e10);
  EXPECT_DOUBLE_EQ(c.F298Value3, 2e10);
  // This is the value of F 299, the last of the F data sets in the control text.
  EXPECT_EQ(c.MergeFlatCorners, 1);

  EXPECT_EQ(c.iterGlobalMax, 500);
  EXPECT_EQ(c.InnerIterMax, 600);
  EXPECT_EQ(c.K2Value1, 1);
  EXPECT_EQ(c.K2Value2, 0);
  // Equations are numbered from 1, so slot 0 in these four tables is filler that the loop skips.
  // The relaxation, sweep and multigrid values differ for every equation, which exposes a shift by
  // one or a swapped pair.
  const double relax[7] = {0, 0.7, 0.6, 0.5, 0.3, 0.4, 0.45};
  const int sweeps[7] = {0, 2, 3, 4, 6, 7, 8};
  const int multigrid[7] = {0, 1, 2, 3, 10, 11, 12};
  const int stencil[7] = {0, 1, 0, 1, 0, 10, 1};
  for (int eq = 1; eq <= 6; ++eq) {
    EXPECT_DOUBLE_EQ(c.RelaxCoeff[eq], relax[eq]) << "equation " << eq;
    EXPECT_EQ(c.SolverSweeps[eq], sweeps[eq]) << "equation " << eq;
    EXPECT_EQ(c.MultigridEq[eq], multigrid[eq]) << "equation " << eq;
    EXPECT_EQ(c.SecondNeighbourStencil[eq], stencil[eq]) << "equation " << eq;
  }

  EXPECT_DOUBLE_EQ(c.P2Value1, 2.0);
  EXPECT_DOUBLE_EQ(c.P2Value2, 3.0);
  EXPECT_DOUBLE_EQ(c.P2Value3, 4.0);
  EXPECT_DOUBLE_EQ(c.P2Value4, 5.0);
  EXPECT_DOUBLE_EQ(c.P2Value5, 6.0);
  EXPECT_EQ(c.ProfileIndex, 5);
  EXPECT_EQ(c.ProfileDirection, 1);
  EXPECT_EQ(c.PlotLevel, 3);
  EXPECT_EQ(c.PlotSize, 0);
  // P 4 is stored in the view part of the model, while the other data sets checked here end up in
  // ctl.
  EXPECT_EQ(r.model->view.PlotVariable, 'U');
  EXPECT_EQ(c.P5Option, 1);
  EXPECT_DOUBLE_EQ(c.P6Value1, 1.0);
  EXPECT_DOUBLE_EQ(c.P6Value2, 2.0);
  // A separate flag records that P 6 was read, apart from the two values themselves.
  EXPECT_EQ(c.P6Given, 1);
  EXPECT_EQ(c.P7Letter, 'Z');
  EXPECT_EQ(c.P8Option, 1);
  EXPECT_EQ(c.NumberedCon2res, 1);
  EXPECT_EQ(c.ResultInterval, 50);
  EXPECT_EQ(c.PrintType, 2);
  EXPECT_EQ(c.P12Value1, 2);
  // The second number of P 12 is the length of the list that follows, and the list is stored from
  // index 1. P 13 has the same layout.
  EXPECT_EQ(c.P12Count, 3);
  EXPECT_EQ(c.P12List[1], 7);
  EXPECT_EQ(c.P12List[2], 8);
  EXPECT_EQ(c.P12List[3], 9);
  EXPECT_EQ(c.P13Value1, 3);
  EXPECT_EQ(c.P13Count, 2);
  EXPECT_EQ(c.P13List[1], 10);
  EXPECT_EQ(c.P13List[2], 20);
  EXPECT_DOUBLE_EQ(c.P14Value, 1.5);
  EXPECT_EQ(c.DebugWriteIter, 10);
  EXPECT_EQ(c.P16Value1, -1);
  EXPECT_EQ(c.P16Value2, 100);
  EXPECT_EQ(c.P16Value3, 2);
  EXPECT_EQ(c.P16Value4, 200);
  // A hard check, because the loop below reads both records and has nothing valid to compare if
  // fewer were stored.
  ASSERT_EQ(c.NoP17Records, 2);
  // Each record holds the values in the order 1, 2, 4, 5, 3, 6.
  const int records[3][6] = {{}, {1, 2, 4, 5, 3, 6}, {7, 8, 10, 11, 9, 12}};
  // Records count from 1 but the values within a record from 0. The third number on the line moves
  // to the fifth place: 7 8 9 10 11 12 is kept as 7, 8, 10, 11, 9, 12.
  for (int rec = 1; rec <= 2; ++rec)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(c.p17(rec, k), records[rec][k]) << "record " << rec << " value " << k;
  EXPECT_EQ(c.NoInterresLines, 2);
  EXPECT_EQ(c.InterresLines[1], 5);
  EXPECT_EQ(c.InterresLines[2], 7);

  // Even with every other data set present, the read leaves just the header in the residual log.
  EXPECT_EQ(r.dir->read("reslog"), ReslogHeader);
}

}  // namespace
}  // namespace nivra
