// A number a user types is used as typed or the run says so. Each row is an
// example case with one value typed the way a European keyboard or a
// spreadsheet gives it (a decimal comma) in a data set or an input file,
// run through nivra2-batch: the value that runs into the text is taken as
// far as it reads, and the warning names the text, where it stands and
// what is used instead, once in "boogie" and once on stderr. A file read
// record by record says where its reading stopped; one of which no record
// can be read stops the run with 1 and leaves the files of the earlier
// good run as they were.
//
// The rows keep the examples' data sets but compute little: the warnings
// come from reading, so most rows only generate the grid (letter Y), the
// bedrough row reads the grid back (U reads bedrough with it) and the
// time-series row computes two sediment steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "example_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;

using test::copyExample;
using test::occurrences;
using test::replaced;
using test::withF2;
using test::withoutLines;

using Edit = std::function<std::string(const std::string& control)>;  // the control file after the edit

struct Row {
  const char* name;
  const char* example;
  const char* letters;  // F 2 of the run
  Edit control;
  std::map<std::string, std::string> files;  // written beside it
  int code;
  std::vector<std::string> warnings;  // each once in "boogie" and once on stderr
};

// Runs a row; its warnings and code are checked by the caller.
test::Ended runRow(const Row& row, const CaseDir& dir) {
  copyExample(row.example, dir);
  const std::string control = row.control(withF2(dir.read("control"), row.letters));
  EXPECT_FALSE(control.empty()) << "the row's edit finds nothing to edit";
  dir.write("control", control);
  for (const auto& [name, text] : row.files) dir.write(name, text);
  return test::runBatch(dir.path());
}

Edit changed(std::string from, std::string to) {
  return [from, to](const std::string& c) { return replaced(c, from, to); };
}
Edit appended(std::string text) {
  return [text](const std::string& c) { return c + text; };
}

TEST(TypedNumbers, AValueThatRunsIntoTextIsNamedInTheLogAndOnStderr) {
  const Row rows[] = {
      {"M inflow concentration", "sediment", "Y", changed("M 1 1 0.001", "M 1 1 0,001"), {}, 0,
       {"Warning: cannot read '0,001' as a number for M in control; 0 is used (line 15)\n"}},
      {"S fall velocity", "sediment", "Y", changed("S 1 0.0002 0.02", "S 1 0.0002 0,02"), {}, 0,
       {"Warning: cannot read '0,02' as a number for S in control; 0 is used (line 14)\n"}},
      {"Q growth rate", "waterquality", "Y", changed("Q 1 0 0.002", "Q 1 0 0,002"), {}, 0,
       {"Warning: cannot read '0,002' as a number for Q in control; 0 is used (line 13)\n"}},
      {"Q decay rate", "waterquality", "Y", changed("Q 2 1 1 -0.0005", "Q 2 1 1 -0,0005"), {}, 0,
       {"Warning: cannot read '-0,0005' as a number for Q in control; -0 is used (line 14)\n"}},
      {"M inflow value", "waterquality", "Y", changed("M 1 1 10.0", "M 1 1 10,5"), {}, 0,
       {"Warning: cannot read '10,5' as a number for M in control; 10 is used (line 15)\n"}},
      {"G 28 stage-discharge exponent", "channel", "Y",
       appended("F 36 9\nF 323 1\nF 91 41 9\nG 6 0 0 0 0.5 1\nG 28 41 41 2 16 -3.5 3 1,5\n"), {}, 0,
       {"Warning: cannot read '1,5' as a number for G 28 in control; 1 is used (line 15)\n"}},
      // Each faulty line of a data set is said, named by its line.
      {"two M lines", "waterquality", "Y", changed("M 1 1 10.0", "M 1 1 10,5\nM 1 1 10,5"), {}, 0,
       {"Warning: cannot read '10,5' as a number for M in control; 10 is used (line 15)\n",
        "Warning: cannot read '10,5' as a number for M in control; 10 is used (line 16)\n"}},
      // An exponent letter without its exponent.
      {"M exponent without digits", "sediment", "Y", changed("M 1 1 0.001", "M 1 1 1e"), {}, 0,
       {"Warning: cannot read '1e' as a number for M in control; 1 is used (line 15)\n"}},
      // The example's inflow concentration from the time series instead of
      // M; two time steps of the sediment computation read it.
      {"timei I record",
       "sediment",
       "YHUS",
       [](const std::string& c) { return replaced(withoutLines(c, "M "), "F 33 30 100", "F 33 30 2"); },
       {{"timei", "I 0 10 10 0 0 0.001\nI 100000 10 10 0 0 0,001\n"}},
       0,
       {"Warning: cannot read '0,001' as a number for line 2 in timei; 0 is used\n"}},
      // The first record's roughness reads as 0, no roughness height: not
      // one record can be read, and F 90 1 stops the run.
      {"bedrough of decimal commas",
       "channel",
       "YHU",
       appended("F 90 1\n"),
       {{"bedrough", "B 2 2 0,05\nB 2 3 0,05\nB 3 2 0,05\n"}},
       1,
       {"Warning: cannot read '0,05' as a number for line 1 in bedrough; 0 is used\n"}},
      // The bytes of a terminal's escape sequences are shown, not sent to it.
      {"bedrough with escape sequences",
       "channel",
       "YHU",
       appended("F 90 1\n"),
       {{"bedrough", "B 2 2 0.05\n\x1b[2J\x1b[31mB 2 3 0.05\n"}},
       0,
       {"Warning: bedrough after 1 records, reading stopped at line 2, at '\\x1B[2J\\x1B[31mB 2 3 0.05'\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CaseDir dir;
    const test::Ended r = runRow(row, dir);
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.code, row.code) << r.err;
    for (const std::string& w : row.warnings) {
      EXPECT_EQ(occurrences(log, w), 1u) << w << "in boogie:\n" << log;
      EXPECT_EQ(occurrences(r.err, w), 1u) << w << "on stderr:\n" << r.err;
    }
    // No other warning, but the one a sediment run gives at its end when
    // some steps' concentrations did not converge.
    const size_t unconverged = occurrences(r.err, "Warning: the sediment concentrations of ");
    EXPECT_EQ(occurrences(r.err, "Warning: ") - unconverged, row.warnings.size()) << r.err;
  }
}

// A point file of which no record can be read (a koomin saved with decimal
// commas, or one whose first level is no number) stops the run with 1,
// naming where reading stopped: the record that stopped it. Every file of
// the earlier good run stays as it was.
TEST(TypedNumbers, APointFileOfWhichNoRecordReadsStopsTheRunAndChangesNothing) {
  struct PointRow {
    const char* name;
    std::function<std::string(std::string)> edit;  // the koomin after the edit
    const char* reason;
    const char* warning;  // on stderr besides the reason ("": none)
  };
  const PointRow rows[] = {
      {"decimal commas",
       [](std::string k) {
         for (size_t at = k.find(".000000"); at != std::string::npos; at = k.find(".000000", at)) k[at] = ',';
         return k;
       },
       "Error: no record can be read from koomin; reading stopped at line 1, at '1 1 0,000000 0,000000 9,000000'",
       "Warning: cannot read '0,000000' as a number for line 1 in koomin; 0 is used\n"},
      {"a level that is no number", [](std::string k) { return replaced(k, "9.000000", "nan"); },
       "Error: no record can be read from koomin; reading stopped at line 1, at '1 1 0.000000 0.000000 nan'", ""},
  };
  CaseDir dir;
  copyExample("sediment", dir);
  const std::string control = withF2(dir.read("control"), "YHUX");
  ASSERT_FALSE(control.empty());
  dir.write("control", control);
  ASSERT_EQ(test::runBatch(dir.path()).code, 0) << dir.read("boogie");
  const std::string koomin = dir.read("koomin");
  for (const PointRow& row : rows) {
    SCOPED_TRACE(row.name);
    dir.write("koomin", row.edit(koomin));
    const std::map<std::string, std::string> before = test::folderFiles(dir.path());

    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(occurrences(r.err, "nivra2-batch: stopped with code 1: " + std::string(row.reason)), 1u) << r.err;
    EXPECT_EQ(occurrences(dir.read("boogie"), row.reason), 1u);
    if (*row.warning) {
      EXPECT_EQ(occurrences(r.err, row.warning), 1u) << r.err;
    }
    EXPECT_EQ(occurrences(r.err, "Warning: "), *row.warning ? 1u : 0u) << r.err;
    EXPECT_TRUE(test::folderFiles(dir.path()) == before) << "a file of the good run was changed";
  }
}

}  // namespace
}  // namespace nivra
