// Control data sets F 1 to F 100: special reads, side effects, ranges,
// failure texts and exit codes, and a control file that sets them all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// Feeds control texts through readControl and checks what each read leaves in the ControlVars of
// the returned model. EdgeCases runs a table of small texts, built by accepted and failing, each
// with a read of its own, so no row sees values set by another. EveryDataSetReadsBack makes a
// single read of one long text, so there the order of the data sets decides what a shared variable
// holds at the end. Both tests compare fixed-length character fields through blanks and chars,
// because such fields are filled up with blanks and hold the line end as an ordinary character.
std::string blanks(size_t n) { return std::string(n, ' '); }
// Takes the length from the caller and does not stop at a null character, so a wrong byte inside
// the field shows up in the comparison. The caller must keep p and the n characters after it
// inside the array.
std::string chars(const char* p, size_t n) { return std::string(p, n); }

// A control text and what the read must leave: either the variables checked
// by `check`, or a failure with its exit code and the end of "boogie".
struct Case {
  // Goes into SCOPED_TRACE. The rows share the same expectation lines, so this name is what tells
  // a failing row from the others.
  const char* name;
  std::string control;
  // Also called after a failed read when the row gives one, to see which values were stored before
  // the exit. An empty function is skipped.
  std::function<void(const ControlVars&)> check;  // accepted read
  // Compared only when logTail is not empty. The F 7 rows expect -1, the other failing rows 1.
  int code = 0;                                   // failed read: exit code ...
  // Doubles as the switch between the two kinds of row: an empty text means that the read must
  // succeed, so a failing row needs a text here.
  std::string logTail;                            // ... and the end of the log
  std::vector<std::pair<std::string, std::string>> files = {};
};

// Leaves code at 0 and logTail empty, and the empty logTail is what makes the loop expect a
// successful read.
Case accepted(const char* name, std::string control, std::function<void(const ControlVars&)> check) {
  return {name, std::move(control), std::move(check)};
}
// The check comes last in the parameters so that rows can leave it out, but third in the braces,
// because the aggregate is filled in the order of the members of Case.
Case failing(const char* name, std::string control, int code, std::string tail,
             std::function<void(const ControlVars&)> check = nullptr) {
  return {name, std::move(control), std::move(check), code, std::move(tail)};
}

TEST(DataSetsF1to100, EdgeCases) {
  const std::vector<Case> cases = {
      // F 2: the blank after the number and the line end are part of the string.
      accepted("F2 run choice", "F 2 WS\n",
               [](const ControlVars& c) {
                 // Blank, W, S and line end are 4 characters, and 16 blanks fill the field to 20.
                 EXPECT_EQ(chars(c.RunChoice.data(), 20), " WS\n" + blanks(16));
               }),
      // F 7: letters into positions 1 to 8, position 0 untouched.
      accepted("F7 letters E and B", "F 7 EB\n",
               [](const ControlVars& c) {
                 EXPECT_EQ(c.AllOutflowCorrection, 1);
                 EXPECT_EQ(c.F182Value1, 1);
                 // The letters start at position 1, so the array read from its beginning looks
                 // like an empty C string. That is why the comparisons below start at data() + 1.
                 EXPECT_EQ(c.F7Letters[0], '\0');
                 EXPECT_EQ(chars(c.F7Letters.data() + 1, 8), " EB\n" + blanks(4));
               }),
      accepted("F7 before F2", "F 7 EB\nF 2 WS\n",
               [](const ControlVars& c) {
                 // Same values as in the two rows above, now from one text: F 7 must stop at its
                 // line end, or the F 2 line would be taken for more letters.
                 EXPECT_EQ(c.AllOutflowCorrection, 1);
                 EXPECT_EQ(c.F182Value1, 1);
                 EXPECT_EQ(chars(c.F7Letters.data() + 1, 8), " EB\n" + blanks(4));
                 EXPECT_EQ(chars(c.RunChoice.data(), 20), " WS\n" + blanks(16));
               }),
      accepted("F7 ends at the line end, F16 read after it", "F 7 N\nF 16 0.05\n",
               [](const ControlVars& c) {
                 EXPECT_EQ(c.F7FlagN, 1);
                 // Only blank, N and line end are stored, 3 characters, and 5 blanks fill up the 8
                 // positions. Nothing of the F 16 line may appear here.
                 EXPECT_EQ(chars(c.F7Letters.data() + 1, 8), " N\n" + blanks(5));
                 // The single number of F 16 goes into both roughness variables.
                 EXPECT_EQ(c.Roughness, 0.05);
                 EXPECT_EQ(c.WallRoughness, 0.05);
                 EXPECT_EQ(c.AllOutflowCorrection, 0);
               }),
      accepted("F7 A and C clear their flags, P then G", "F 7 ACPG\n",
               [](const ControlVars& c) {
                 // For these two letters the expected value is 0, while N, V, I, Z and X are
                 // expected to give 1 in the long text below.
                 EXPECT_EQ(c.F7FlagA, 0);
                 EXPECT_EQ(c.F7FlagC, 0);
                 // G alone also gives 2 in EveryDataSetReadsBack, so the P before it leaves no
                 // trace in the result.
                 EXPECT_EQ(c.F7PlotGrid, 2);
               }),
      // A data-set letter among the F 7 letters means the blanks are missing.
      failing("F7 meets the next data set", "F 7 N  F 16 0.05\n", -1,
              "Error for F 7 data set in control file\nUse 10 spaces after the letters on the F 7 data set\n"),
      failing("F7 letter S", "F 7 S\n", -1,
              "Error for F 7 data set in control file\nUse 10 spaces after the letters on the F 7 data set\n"),
      // F 5: the angle becomes its sine; without F 5 the default is no sine.
      accepted("F5 angle to sine", "F 5 30\n", [](const ControlVars& c) { EXPECT_NEAR(c.F5Value, 0.5, 1e-12); }),
      accepted("F5 absent keeps 1", "F 3 2\n", [](const ControlVars& c) { EXPECT_EQ(c.F5Value, 1.0); }),
      // F 10: only the formula letters are accepted.
      failing("F10 lower-case r", "F 10 r\n", 1, "Error for F 10 in control"),
      accepted("F10 Y", "F 10 Y\n", [](const ControlVars& c) { EXPECT_EQ(c.SedimentFormula, 'Y'); }),
      // F 65: the count is tested after the low-capacity test; values read stay.
      failing("F65 two values", "F 65 40000 60000\n", 1, "Error for F 65 in control: Have only read 2 numbers.",
              [](const ControlVars& c) {
                // Values are stored as they are read, before the count is tested. The two given
                // numbers are therefore in place after the failure, while MaxPoints was not
                // reached and still holds 50000.
                EXPECT_EQ(c.MaxCeller, 40000);
                EXPECT_EQ(c.MaxFlater, 60000);
                EXPECT_EQ(c.MaxPoints, 50000);
              }),
      failing("F65 four values", "F 65 40000 60000 50000 100\n", 1,
              "Error for F 65 in control: Have only read 4 numbers.",
              [](const ControlVars& c) { EXPECT_EQ(c.MaxNestedElements, 100); }),
      failing("F65 too few points", "F 65 40000 60000 3 0 0\n", 1, "Error for F 65 in control: too low numbers"),
      failing("F65 low value before a short count", "F 65 0 60000\n", 1, "Error for F 65 in control: too low numbers"),
      // A capacity beyond an int is refused, never wrapped (99999999999 would wrap to 1215752191).
      failing("F65 beyond an int", "F 65 99999999999 60000 50000 2 2\n", 1,
              "Error for F 65 in control: the capacity 99999999999 is beyond the range of an int "
              "(-2147483648 to 2147483647)",
              [](const ControlVars& c) { EXPECT_EQ(c.MaxCeller, 50000); }),
      failing("F65 one past the largest int", "F 65 40000 60000 50000 2 2147483648\n", 1,
              "Error for F 65 in control: the capacity 2147483648 is beyond the range of an int "
              "(-2147483648 to 2147483647)"),
      failing("F65 below the smallest int", "F 65 40000 60000 50000 -2147483649 2\n", 1,
              "Error for F 65 in control: the capacity -2147483649 is beyond the range of an int "
              "(-2147483648 to 2147483647)"),
      accepted("F65 the largest int", "F 65 2147483647 2147483647 2147483647 2 2\n",
               [](const ControlVars& c) { EXPECT_EQ(c.MaxCeller, 2147483647); }),
      accepted("F65 nested and extra raised to 2", "F 65 1 6 6 0 -4\n",
               [](const ControlVars& c) {
                 // A first value of 1 passes the low-capacity test, and so does 6 for the next
                 // two. The row with 3 points above is refused by that same test.
                 EXPECT_EQ(c.MaxCeller, 1);
                 EXPECT_EQ(c.MaxFlater, 6);
                 EXPECT_EQ(c.MaxPoints, 6);
                 // The last two values are raised instead of refused: 0 and -4 both become 2.
                 EXPECT_EQ(c.MaxNestedElements, 2);
                 EXPECT_EQ(c.MaxExtraSurfaces, 2);
               }),
      // F 86 and F 94 share the depths; the later one wins.
      accepted("F86 then F94", "F 86 0.4\nF 94 0.05 0.2\n",
               [](const ControlVars& c) {
                 // F 94 gives both depths itself and copies its second value into F86Value, so
                 // nothing of the 0.4 from F 86 is left.
                 EXPECT_DOUBLE_EQ(c.MinDepth, 0.05);
                 EXPECT_DOUBLE_EQ(c.MinDepth2, 0.2);
                 EXPECT_DOUBLE_EQ(c.F86Value, 0.2);
               }),
      accepted("F94 then F86", "F 94 0.05 0.2\nF 86 0.4\n",
               [](const ControlVars& c) {
                 // F 86 gives one number and derives the other depth from it: 0.4 goes into
                 // MinDepth2 and a quarter of it, 0.1, into MinDepth. Both values of the earlier F
                 // 94 are replaced.
                 EXPECT_DOUBLE_EQ(c.MinDepth, 0.25 * 0.4);
                 EXPECT_DOUBLE_EQ(c.MinDepth2, 0.4);
                 EXPECT_DOUBLE_EQ(c.F86Value, 0.4);
               }),
      failing("F33 one value", "F 33 0.5\n", 1, "Two numbers are required on F 33 data set\n"),
      failing("F33 negative iterations", "F 33 0.5 -1\n", 1, "Error for F 33 in control"),
      // F 56 204 depends on an F 37 3 read before it.
      failing("F56 204 without F37", "F 56 204 30\n", 1,
              "Error for F 56/F 37 data sets: F 56 204 should only be used with F 37 3\n\n"),
      failing("F56 204 before F37", "F 56 204 30\nF 37 3\n", 1,
              "Error for F 56/F 37 data sets: F 56 204 should only be used with F 37 3\n\n"),
      accepted("F56 204 after F37 3", "F 37 3\nF 56 204 30\n",
               [](const ControlVars& c) {
                 // The condition is tested while F 56 is being read. The same two lines in the
                 // other order fail in the row above, because the 3 of F 37 is not stored yet.
                 EXPECT_EQ(c.SandSlideMode, 204);
                 EXPECT_EQ(c.ReposeAngle, 30.0);
               }),
      failing("F56 one value", "F 56 3\n", 1, "Error for F 56 in control"),
      // F 64 and the surface reference cell.
      accepted("F64 11", "F 64 11\n", [](const ControlVars& c) { EXPECT_EQ(c.SurfaceLevelFlag, 0); }),
      accepted("F64 120", "F 64 120\n", [](const ControlVars& c) { EXPECT_EQ(c.SurfaceLevelFlag, 0); }),
      accepted("F64 14", "F 64 14\n", [](const ControlVars& c) { EXPECT_EQ(c.SurfaceLevelFlag, 1); }),
      failing("F64 without a value", "F 64 none\n", 1, "Error for F 64 in control"),
      // Side effects of F 36, F 63, F 67 and F 95.
      accepted("F36 11", "F 36 11\n",
               [](const ControlVars& c) {
                 // The three F 36 rows cover three outcomes: 11 sets both options, 18 sets only
                 // F181Option, and 19 leaves both at 0.
                 EXPECT_EQ(c.F181Option, 1);
                 EXPECT_EQ(c.F157Option, 30);
               }),
      accepted("F36 18", "F 36 18\n",
               [](const ControlVars& c) {
                 EXPECT_EQ(c.F181Option, 1);
                 EXPECT_EQ(c.F157Option, 0);
               }),
      accepted("F36 19", "F 36 19\n",
               [](const ControlVars& c) {
                 EXPECT_EQ(c.F181Option, 0);
                 EXPECT_EQ(c.F157Option, 0);
               }),
      accepted("F63 1", "F 63 1\n",
               [](const ControlVars& c) {
                 // Entry 7 is checked to show where the change begins: F 63 1 sets entries 8 and 9
                 // and leaves the one before them at 0.
                 EXPECT_EQ(c.SecondNeighbourStencil[7], 0);
                 EXPECT_EQ(c.SecondNeighbourStencil[8], 1);
                 EXPECT_EQ(c.SecondNeighbourStencil[9], 1);
               }),
      accepted("F67 1 names the temperature", "F 67 1\n",
               [](const ControlVars& c) {
                 // EXPECT_STREQ compares up to the null character, so the blanks that fill up the
                 // name are part of what is tested.
                 EXPECT_STREQ(c.componentName(0), "Temperature        ");
                 // The count is only raised to make room for the temperature. In the next row F 50
                 // has already given 4, and F 67 must not lower it to 1.
                 EXPECT_EQ(c.NoComponents, 1);
               }),
      accepted("F67 1 keeps more components", "F 50 4\nF 67 1\n",
               [](const ControlVars& c) { EXPECT_EQ(c.NoComponents, 4); }),
      accepted("F95 sets the wall law when F92 is 0", "F 95 1 1\n",
               [](const ControlVars& c) { EXPECT_EQ(c.F92Option, 2); }),
      accepted("F95 keeps a given F92", "F 92 5\nF 95 1 1\n",
               [](const ControlVars& c) { EXPECT_EQ(c.F92Option, 5); }),
      // F 30 tests each flag as it is read; the values before stay stored.
      failing("F30 third flag too large", "F 30 1 2 7 1 1 1\n", 1, "Error for F 30 in control",
              [](const ControlVars& c) {
                // The text is 1 2 7 1 1 1. The first two flags are stored, the 7 ends the read,
                // and the fourth flag is never reached, so entry 3 stays 0 although the text gives
                // 1 for it.
                EXPECT_EQ(c.BedConcFlag[0], 1);
                EXPECT_EQ(c.BedConcFlag[1], 2);
                EXPECT_EQ(c.BedConcFlag[3], 0);
              }),
      // F 52: the wind factors together at most 2, and all three required.
      accepted("F52 factors add to 2", "F 52 5 1.5 -0.5\n",
               [](const ControlVars& c) { EXPECT_EQ(c.WindParams[2], -0.5); }),
      failing("F52 factors above 2", "F 52 5 1.5 -0.6\n", 1, "Error for F 52 in control"),
      failing("F52 two values", "F 52 5 1\n", 1, "Error for F 52 in control"),
      // Defaults are never tested: F 17's default lies below its own range.
      accepted("F17 default outside its range", "F 3 2\n",
               [](const ControlVars& c) { EXPECT_EQ(c.TimeStep, 1e-20); }),
      failing("F17 below its range", "F 17 1e-11\n", 1, "Error for F 17 in control"),
      // Strict and closed bounds.
      failing("F12 zero", "F 12 0\n", 1, "Error for F 12 in control"),
      accepted("F12 five", "F 12 5\n", [](const ControlVars& c) { EXPECT_EQ(c.F12Factor, 5.0); }),
      failing("F80 magnitude above 2", "F 80 -2.1 0\n", 1, "Error for F 80 in control"),
      // The reference column lies in G 1's grid (bounds as G 1 stands when F 91 is read).
      accepted("F91 at the corner of G 1's grid", "G 1 45 20 11 1\nF 91 45 20\n",
               [](const ControlVars& c) { EXPECT_EQ(c.iPres * 100 + c.jPres, 4520); }),
      failing("F91 beyond G 1's grid in i", "G 1 45 20 11 1\nF 91 46 9\n", 1, "Error for F 91 in control"),
      failing("F91 beyond G 1's grid in j", "G 1 45 20 11 1\nF 91 41 21\n", 1, "Error for F 91 in control"),
      // The default message has no line end, from the first ranged data set to the last.
      failing("F8 message", "F 8 1.5\n", 1, "Error for F 8 in control"),
      failing("F24 message", "F 24 21\n", 1, "Error for F 24 in control"),
      failing("F61 message", "F 61\n", 1, "Error for F 61 in control"),
      failing("F99 message", "F 99 0\n", 1, "Error for F 99 in control"),
      // F 29 and F 100 are not performed: their values are only text.
      accepted("F29 and F100 skipped", "F 29 -5\nF 100 -7\nF 99 3\n",
               [](const ControlVars& c) { EXPECT_EQ(c.F99Option, 3); }),
  };

  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each row starts from a new model, so a value checked here comes from this row's text or from
    // the defaults.
    auto r = readControl(k.control);
    if (k.logTail.empty()) {
      // An ASSERT leaves the whole test function, so the rows after a read that ended the wrong
      // way are not run. The log is printed to show which data set stopped the read.
      ASSERT_FALSE(r.exited) << r.log;
    } else {
      ASSERT_TRUE(r.exited) << r.log;
      EXPECT_EQ(r.code, k.code);
      // Only the end of the log is compared, so notes written earlier do not matter. A missing or
      // extra line end does: a text given without one must be the very last thing in the log.
      EXPECT_TRUE(r.logEndsWith(k.logTail)) << r.log;
    }
    // Runs after failed reads too, which relies on readControl handing back the model as it stood
    // at the exit.
    if (k.check) k.check(r.model->ctl);
  }
}

// Every data set of F 1 to F 99 set away from its default; shared variables
// hold the value of the data set read last.
TEST(DataSetsF1to100, EveryDataSetReadsBack) {
  // The order of the lines matters. F 37 3 must stand before F 56 204, and F 22, F 17, F 51 and F
  // 86 are each partly or wholly overwritten by a later line. The literals are joined into one
  // string, so each line needs its own line end.
  const std::string control =
      "F 1 D\n"
      "F 2 WS\n"
      "F 3 2.5e-6\n"
      "F 4 0.25 12 0.02\n"
      "F 5 30\n"
      "F 6 0.02 1.2 0.4\n"
      "F 7 EBNVIAZ\n"
      "F 7 XCG\n"
      "F 8 0.3\n"
      "F 9 2.5\n"
      "F 10 E\n"
      "F 11 2.5 -0.05\n"
      "F 12 2\n"
      "F 13 1.5\n"
      "F 14 10\n"
      "F 15 3\n"
      "F 16 0.05\n"
      "F 17 1\n"
      "F 18 0.5\n"
      "F 19 2\n"
      "F 20 3\n"
      "F 21 0.5\n"
      "F 22 0.4 3\n"
      "F 23 0.5 1.5\n"
      "F 24 6\n"
      "F 25 0.45 4 0.6 0.7 3\n"
      "F 26 1.5\n"
      "F 27 1\n"
      "F 28 0 3 4 50\n"
      "F 30 1 2 3 4 5 6\n"
      "F 31 1.5 2.5\n"
      "F 32 100\n"
      "F 33 5 4\n"
      "F 34 0.01\n"
      "F 35 0.25\n"
      "F 36 11\n"
      "F 37 3\n"
      "F 38 1e6\n"
      "F 39 2\n"
      "F 40 0.5\n"
      "F 41 100\n"
      "F 42 -5\n"
      "F 47 0.1 0.2\n"
      "F 48 2\n"
      "F 50 3\n"
      "F 51 0.5\n"
      "F 52 5 0.5 -0.5\n"
      "F 53 10 20 2 3\n"
      "F 54 0.005\n"
      "F 56 204 30\n"
      "F 58 0 1 1 0 0.05 1 3 -0.00005 4 0.5\n"
      "F 60 1 2\n"
      "F 61 0.5\n"
      "F 62 1\n"
      "F 63 1\n"
      "F 64 14\n"
      "F 65 1000 2000 3000 5 7\n"
      "F 66 0.5\n"
      "F 67 1\n"
      "F 68 2\n"
      "F 69 1 2 3 4 5 6 7\n"
      "F 70 5\n"
      "F 71 1\n"
      "F 72 0.01\n"
      "F 73 2\n"
      "F 74 1\n"
      "F 75 2.5\n"
      "F 76 2 3 0.5\n"
      "F 77 0.5 2\n"
      "F 78 1 0.8\n"
      "F 79 2 2\n"
      "F 80 -1.5 0.3\n"
      "F 81 500\n"
      "F 82 -1 5 -2 4\n"
      "F 83 0.06 2 0.4 1.6\n"
      "F 84 1\n"
      "F 85 2\n"
      "F 86 0.4\n"
      "F 87 0.8\n"
      "F 88 500\n"
      "F 89 0.25\n"
      "F 90 2\n"
      "F 91 5 6\n"
      "F 92 3\n"
      "F 93 5\n"
      "F 94 0.05 0.2\n"
      "F 95 1 0.5\n"
      "F 96 1\n"
      "F 98 1\n"
      "F 99 2\n";
  // Two sediment sizes with F 37 need grain fractions: a "fracres" file
  // stands in for the N data sets.
  auto r = readControl(control, {{"fracres", "0\n"}});
  // After a failed read the data sets behind the failure would still hold defaults, and the checks
  // below would only bury the message in the log.
  ASSERT_FALSE(r.exited) << r.log;
  const ControlVars& c = r.model->ctl;

  EXPECT_EQ(c.RunLetter, 'D');
  EXPECT_EQ(chars(c.RunChoice.data(), 20), " WS\n" + blanks(16));
  // Doubles are compared exactly here and in most checks below. That holds as long as the reader
  // turns a decimal text into the same double as the compiler does.
  EXPECT_EQ(c.F3Value, 2.5e-6);
  EXPECT_EQ(c.F4Value1, 0.25);
  EXPECT_EQ(c.ConcIterations, 12);
  EXPECT_EQ(c.F4Value3, 0.02);
  // The sine of 30 degrees is computed, so it may differ from 0.5 in the last digits and needs a
  // tolerance.
  EXPECT_NEAR(c.F5Value, 0.5, 1e-12);
  EXPECT_EQ(c.RijnConcCoeff[0], 0.02);
  EXPECT_EQ(c.RijnConcCoeff[1], 1.2);
  EXPECT_EQ(c.RijnConcCoeff[2], 0.4);
  // F 7: flags of both occurrences, letters of the second.
  EXPECT_EQ(c.AllOutflowCorrection, 1);
  // The second F 7 line, XCG, holds no E, B or N. A repeated F 7 therefore adds to the flags and
  // does not reset those set before.
  EXPECT_EQ(c.F182Value1, 1);
  EXPECT_EQ(c.F7FlagN, 1);
  EXPECT_EQ(c.F7FlagV, 1);
  EXPECT_EQ(c.F7FlagI, 1);
  EXPECT_EQ(c.F7FlagA, 0);
  EXPECT_EQ(c.F7FlagZ, 1);
  EXPECT_EQ(c.F7FlagX, 1);
  EXPECT_EQ(c.F7FlagC, 0);
  EXPECT_EQ(c.F7PlotGrid, 2);
  // The first line filled all 8 positions with a blank and seven letters. The second puts in 5
  // characters and blanks, so no letter of the first may be left behind.
  EXPECT_EQ(chars(c.F7Letters.data() + 1, 8), " XCG\n" + blanks(3));
  EXPECT_EQ(c.F8Value, 0.3);
  EXPECT_EQ(c.F9Value, 2.5);
  EXPECT_EQ(c.SedimentFormula, 'E');
  EXPECT_EQ(c.SedDensity, 2.5);
  EXPECT_EQ(c.F11Value2, -0.05);
  EXPECT_EQ(c.F12Factor, 2.0);
  EXPECT_EQ(c.F13Value, 1.5);
  EXPECT_EQ(c.ArtViscosity, 10.0);
  EXPECT_EQ(c.WallLawMode, 3);
  EXPECT_EQ(c.Roughness, 0.05);
  EXPECT_EQ(c.WallRoughness, 0.05);
  EXPECT_EQ(c.SedDensityFactor, 0.5);
  EXPECT_EQ(c.F19Value, 2.0);
  EXPECT_EQ(c.RunPasses, 3);
  EXPECT_EQ(c.RhieChowRelax, 0.5);
  EXPECT_EQ(c.F22Value1, 0.45);  // F 25 after F 22
  EXPECT_EQ(c.F22Value2, 4.0);
  EXPECT_EQ(c.F23Value1, 0.5);
  EXPECT_EQ(c.F23Value2, 1.5);
  EXPECT_EQ(c.TurbulenceModel, 6);
  EXPECT_EQ(c.F25Value3, 0.6);
  EXPECT_EQ(c.F25Value4, 0.7);
  EXPECT_EQ(c.F25Value5, 3);
  EXPECT_EQ(c.F26Value, 1.5);
  EXPECT_EQ(c.F27Option, 1);
  EXPECT_EQ(c.F28Value1, 0);
  EXPECT_EQ(c.F28Value2, 3);
  EXPECT_EQ(c.F28Value3, 4);
  EXPECT_EQ(c.F28Value4, 50.0);
  // The flags 1 to 6 stand in order, so entry s must hold s + 1 and a shifted index would show.
  // The largest, 6, is accepted, while EdgeCases shows that 7 is not.
  for (int s = 0; s < 6; ++s) EXPECT_EQ(c.BedConcFlag[s], s + 1);
  EXPECT_EQ(c.F31Value1, 1.5);
  EXPECT_EQ(c.F31Value2, 2.5);
  EXPECT_EQ(c.F32Value, 100.0);
  EXPECT_EQ(c.TimeStep, 5.0);  // F 33 after F 17
  EXPECT_EQ(c.InnerIterations, 4);
  EXPECT_EQ(c.ArtEddyVisc, 0.01);
  EXPECT_EQ(c.F35Value, 0.25);
  EXPECT_EQ(c.FreeSurfaceAlgorithm, 11);
  // This text holds neither F 181 nor F 157. Both values come from F 36 11.
  EXPECT_EQ(c.F181Option, 1);
  EXPECT_EQ(c.F157Option, 30);
  EXPECT_EQ(c.TransientSediment, 3);
  EXPECT_EQ(c.ResidualLimit, 1e6);
  EXPECT_EQ(c.F39Value, 2.0);
  EXPECT_EQ(c.StratificationFactor, 0.5);
  EXPECT_EQ(c.WaterLevelF41, 100.0);
  EXPECT_EQ(c.WaterLevelF42, -5.0);
  // Both water levels keep their own value. This variable holds the number of the data set read
  // last, 42 after F 41 and F 42.
  EXPECT_EQ(c.WaterLevelSource, 42);
  EXPECT_EQ(c.F47Value1, 0.1);
  EXPECT_EQ(c.F47Value2, 0.2);
  EXPECT_EQ(c.ResultFormat, 2);
  // The 3 comes from F 50. F 67 1 follows it and must not lower the count.
  EXPECT_EQ(c.NoComponents, 3);
  EXPECT_EQ(c.MomentumSourceCoeff, -1.5);  // F 80 after F 51
  EXPECT_EQ(c.MomentumSourceGiven, 1);
  EXPECT_EQ(c.WindParams[0], 5.0);
  EXPECT_EQ(c.WindParams[1], 0.5);
  // The limit on the two factors counts sizes without signs: EdgeCases accepts 1.5 and -0.5,
  // together 2, and refuses 1.5 and -0.6, together 2.1.
  EXPECT_EQ(c.WindParams[2], -0.5);
  EXPECT_EQ(c.PrintInterval, 10);
  EXPECT_EQ(c.F53Value2, 20);
  EXPECT_EQ(c.F53Value3, 2);
  EXPECT_EQ(c.PrintOption, 3);
  EXPECT_EQ(c.F54Value, 0.005);
  EXPECT_EQ(c.SandSlideMode, 204);
  EXPECT_EQ(c.ReposeAngle, 30.0);
  EXPECT_EQ(c.F58Value1, 0);
  EXPECT_EQ(c.F58Value2, 1);
  EXPECT_EQ(c.F58Value3, 1);
  EXPECT_EQ(c.SurfaceOption50Param, 0);
  EXPECT_EQ(c.F58Value5, 0.05);
  EXPECT_EQ(c.F58Value6, 1.0);
  EXPECT_EQ(c.F58Value7, 3.0);
  EXPECT_EQ(c.F58Value8, -0.00005);
  EXPECT_EQ(c.F58Value9, 4.0);
  EXPECT_EQ(c.F58Value10, 0.5);
  EXPECT_EQ(c.F60Value1, 1);
  EXPECT_EQ(c.F60Value2, 2);
  EXPECT_EQ(c.F61Value, 0.5);
  EXPECT_EQ(c.F62Option, 1);
  EXPECT_EQ(c.F63Option, 1);
  EXPECT_EQ(c.SecondNeighbourStencil[8], 1);
  EXPECT_EQ(c.SecondNeighbourStencil[9], 1);
  EXPECT_EQ(c.GridAlgorithm, 14);
  EXPECT_EQ(c.SurfaceLevelFlag, 1);
  EXPECT_EQ(c.MaxCeller, 1000);
  EXPECT_EQ(c.MaxFlater, 2000);
  EXPECT_EQ(c.MaxPoints, 3000);
  // 5 and 7 lie above the floor of 2, so they are stored as given.
  EXPECT_EQ(c.MaxNestedElements, 5);
  EXPECT_EQ(c.MaxExtraSurfaces, 7);
  EXPECT_EQ(c.F66Blend, 0.5);
  EXPECT_EQ(c.TemperatureComponent, 1);
  EXPECT_STREQ(c.componentName(0), "Temperature        ");
  EXPECT_EQ(c.Hydrostatic, 2);
  EXPECT_EQ(c.F69Value1, 1);
  EXPECT_EQ(c.F69Value2, 2);
  EXPECT_EQ(c.F69Value3, 3);
  EXPECT_EQ(c.F69Value4, 4);
  EXPECT_EQ(c.F69Value5, 5);
  EXPECT_EQ(c.F69Value6, 6);
  EXPECT_EQ(c.F69Value7, 7);
  EXPECT_EQ(c.F70Option, 5);
  EXPECT_EQ(c.TurbDensFlag, 1);
  EXPECT_EQ(c.MinGamma, 0.01);
  EXPECT_EQ(c.WindOption, 2);
  EXPECT_EQ(c.TransientScheme, 1);
  EXPECT_EQ(c.F75Value, 2.5);
  EXPECT_EQ(c.F75Given, 1);
  EXPECT_EQ(c.FaceCoeffFactor, 2.0);
  EXPECT_EQ(c.FaceCoeffFactor2, 3.0);
  EXPECT_EQ(c.StratificationExponent, 0.5);
  EXPECT_EQ(c.Diffusivity, 0.5);
  EXPECT_EQ(c.Diffusivity2, 2.0);
  EXPECT_EQ(c.BedSlopeTransferMode, 1);
  EXPECT_EQ(c.BedSlopeTransferCoeff, 0.8);
  EXPECT_EQ(c.F79Value1, 2);
  // Two sizes together with F 37 3 are the reason for the fracres file handed to readControl
  // above.
  EXPECT_EQ(c.NoSizes, 2);
  EXPECT_EQ(c.F80Value2, 0.3);
  EXPECT_EQ(c.TimeiRecordsMax, 500);
  EXPECT_EQ(c.F82Value1, -1.0);
  EXPECT_EQ(c.F82Value2, 5.0);
  EXPECT_EQ(c.F82Value3, -2.0);
  EXPECT_EQ(c.F82Value4, 4.0);
  EXPECT_EQ(c.RijnBedloadCoeff[0], 0.06);
  EXPECT_EQ(c.RijnBedloadCoeff[1], 2.0);
  EXPECT_EQ(c.RijnBedloadCoeff[2], 0.4);
  EXPECT_EQ(c.RijnBedloadCoeff[3], 1.6);
  EXPECT_EQ(c.F84Option, 1);
  EXPECT_EQ(c.F85Option, 2);
  EXPECT_EQ(c.F86Value, 0.2);  // F 94 after F 86
  EXPECT_EQ(c.LevelExponent, 0.8);
  EXPECT_EQ(c.MaxEddyViscosity, 500.0);
  EXPECT_EQ(c.ShorelineShiftLimit, 0.25);
  EXPECT_EQ(c.BedroughMode, 2);
  EXPECT_EQ(c.iPres, 5);
  EXPECT_EQ(c.jPres, 6);
  // F 95 comes after F 92 and would set 2 if F92Option were still 0. The 3 given by F 92 must
  // stay.
  EXPECT_EQ(c.F92Option, 3);
  EXPECT_EQ(c.F93Value, 5.0);
  EXPECT_EQ(c.F93Given, 1);
  // F 86 0.4 alone would have left 0.1 and 0.4 in the two depths. F 94, read later, replaces both.
  EXPECT_EQ(c.MinDepth, 0.05);
  EXPECT_EQ(c.MinDepth2, 0.2);
  EXPECT_EQ(c.F95Value1, 1.0);
  EXPECT_EQ(c.F95Value2, 0.5);
  EXPECT_EQ(c.F96Option, 1);
  EXPECT_EQ(c.F98Option, 1);
  EXPECT_EQ(c.F99Option, 2);

  // Notes of single data sets go to the log as they are read.
  EXPECT_NE(r.log.find("Using SOU scheme for sediment calculations\n"), std::string::npos) << r.log;
}

}  // namespace
}  // namespace nivra
