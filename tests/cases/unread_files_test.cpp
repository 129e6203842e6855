// A file a run reads is used as given or the run says so, on stderr too.
// Each row is an example case with one input file as users have given it
// (under a header line, empty, of text, cut short, with a value that is no
// number in its middle) or a control file with an integer beyond its type,
// run through nivra2-batch: the run stops with 1 naming the file and where
// its reading stopped, or warns on stderr naming it and goes on. The rows
// compute little: most read the file while the grid is made or read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::occurrences;
using test::withF2;

struct Row {
  const char* name;
  const char* example;
  const char* letters;                                     // F 2 of the run
  std::string extra;                                       // data sets added to the control file
  std::vector<std::pair<std::string, std::string>> files;  // written beside it
  int code;
  std::string told;    // on stderr and in "boogie", once each
  std::string logged;  // in "boogie" besides ("": nothing asked)
};

// A short sediment run: two steps of the example.
const char* const TwoSteps = "F 33 30 2\n";

// 120 bed points over the channel example's reach, record 100 of them `at100`.
std::string geodata(const std::string& at100) {
  std::string text;
  for (int n = 1; n <= 120; ++n) {
    const int i = (n - 1) % 12, j = (n - 1) / 12;
    text += n == 100 ? at100 : "E " + std::to_string(5 + 17 * i) + " " + std::to_string(3 + 6 * j) + " 10.0\n";
  }
  return text;
}

std::string cyclicLevels(int levels) {
  std::string text;
  for (int k = 1; k <= levels; ++k) text += std::to_string(k) + " 1.0 0.01 0.001\n";
  return text;
}

TEST(UnreadFiles, AFileReadInPartOrNotAtAllIsToldOnStderr) {
  const std::string goodCohesion = "2 2 0 0\n2 3 0 0\n";
  const Row rows[] = {
      {"cohesion under a header line", "sediment", "YHUS", std::string(TwoSteps) + "F 385 2 50.0\n",
       {{"cohesion", "i j layer1 layer0\n" + goodCohesion}}, 1,
       "Error: no record can be read from cohesion; reading stopped at line 1, at 'i j layer1 layer0'\n"},
      {"cohesion with a blank line inside", "sediment", "YHUS", std::string(TwoSteps) + "F 385 2 50.0\n",
       {{"cohesion", "2 2 0 0\n\n2 3 0 0\n3 2 0 0\n"}}, 0, "", "Cohesion file: 3 lines used\n"},
      {"vegdata empty", "channel", "YHUW", "K 1 2 5\nF 115 1\n", {{"vegdata", ""}}, 1,
       "Error: no record can be read from vegdata; the file holds no record\n"},
      {"vegdata of text", "channel", "YHUW", "K 1 2 5\nF 115 1\n", {{"vegdata", "plants of the reach\n"}}, 1,
       "Error: no record can be read from vegdata; no record found at line 1, at 'plants of the reach'\n"},
      {"vegdata in lower case", "channel", "YHUW", "K 1 2 5\nF 115 1\n",
       {{"vegdata", "u 1 4 1\nv 2 2 0 0.4 0.5 0.9 1 2 3 4\n"}}, 1,
       "Error: no record can be read from vegdata; no record found at line 1, at 'u 1 4 1'\n"},
      {"bagger empty", "sediment", "YHUS", std::string(TwoSteps) + "F 386 1\n", {{"bagger", ""}}, 1,
       "Error: no record can be read from bagger; the file holds no record\n"},
      {"bagger of text", "sediment", "YHUS", std::string(TwoSteps) + "F 386 1\n",
       {{"bagger", "dredging of the reach\n"}}, 1,
       "Error: no record can be read from bagger; no record found at line 1, at 'dredging of the reach'\n"},
      {"timei empty in a transient run", "sediment", "YHUS", std::string(TwoSteps) + "F 17 10\n", {{"timei", ""}},
       1, "Error: no record can be read from timei; the file holds no record\n"},
      {"timei of text in a transient run", "sediment", "YHUS", std::string(TwoSteps) + "F 17 10\n",
       {{"timei", "discharges of the reach\n"}}, 1,
       "Error: no record can be read from timei; no record found at line 1, at 'discharges of the reach'\n"},
      {"bedrough of 0 bytes", "channel", "YHU", "F 90 1\n", {{"bedrough", ""}}, 1,
       "Error: no record can be read from bedrough; the file holds no record\n"},
      {"geodata with nan in record 100", "channel", "YHUVX", "", {{"geodata", geodata("E 10 10 nan\n")}}, 0,
       "Warning: geodata after 99 records, reading stopped at line 100, at 'E 10 10 nan'\n"},
      {"cyclic under a header line", "channel", "Y", "F 174 1\n",
       {{"cyclic", "level u k epsilon\n" + cyclicLevels(11)}}, 1,
       "Error: no record can be read from cyclic; reading stopped at line 1, at 'level u k epsilon'\n"},
      {"cyclic cut after level 5", "channel", "Y", "F 174 1\n", {{"cyclic", cyclicLevels(5)}}, 0,
       "Warning: cyclic after 5 records, reading stopped at the end of the file; 11 records were expected\n"},
      {"letter O without compres", "waterquality", "YHUO", "", {}, 0,
       "Warning: none of the state files compres, fracres is there; nothing is read, and the run goes on from the "
       "state it has\n"},
      {"letter O with neither con2res nor fracres", "sediment", "YHUO", "", {}, 0,
       "Warning: none of the state files con2res, fracres is there; nothing is read, and the run goes on from the "
       "state it has\n"},
      {"K 1 beyond an int", "sediment", "Y", "K 1 4294967299 5\n", {}, 0,
       "Warning: cannot read '4294967299' as a number for K 1 in control; the value is left as it was (line 19)\n"},
      {"G 1 beyond an int", "channel", "Y", "G 1 4294967341 20 11 1\n", {}, 0,
       "Warning: cannot read '4294967341' as a number for G 1 in control; the value is left as it was (line 11)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CaseDir dir;
    test::copyExample(row.example, dir);
    const std::string control = withF2(dir.read("control"), row.letters);
    ASSERT_FALSE(control.empty());
    dir.write("control", control + row.extra);
    for (const auto& [name, text] : row.files) dir.write(name, text);
    const test::Ended r = test::runBatch(dir.path());
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.code, row.code) << r.err;
    if (!row.told.empty()) {
      EXPECT_EQ(occurrences(r.err, row.told), 1u) << r.err;
      EXPECT_EQ(occurrences(log, row.told), 1u) << log;
    }
    if (!row.logged.empty()) {
      EXPECT_EQ(occurrences(log, row.logged), 1u) << log;
    }
  }
}

}  // namespace
}  // namespace nivra
