// What the control-file reader makes of text that editors and hands put into
// a data set: a tab where a blank separates, a byte among the run letters of
// F 2 that is no run letter, a number that runs into other text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// The lines of the log that hold `piece`, in order.
std::vector<std::string> linesWith(const std::string& log, const std::string& piece) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(piece) != std::string::npos) out.push_back(line);
  return out;
}

// Every control variable the reader keeps, as "control.new" writes them.
std::string writtenBack(test::ControlRead& r) {
  EXPECT_EQ(writeControlNew(*r.model), 0);
  return r.dir->read("control.new");
}

// A tab separates as a blank does: each text reads exactly as the same text
// with blanks, and nothing is said of it.
TEST(ControlText, ATabReadsAsABlank) {
  struct Pair {
    const char* name;
    std::string tabbed, blanks;
  };
  const Pair pairs[] = {
      {"F 2 after the number", "F 2\tYHUWX\n", "F 2 YHUWX\n"},
      {"F 2 among the letters", "F 2 YH\tUW\n", "F 2 YH UW\n"},
      {"F 7 after the number", "F 7\tEB\nF 16 0.05\n", "F 7 EB\nF 16 0.05\n"},
      {"the title", "T\tReach\twith a weir\n", "T Reach with a weir\n"},
      {"a G 24 letter", "G 24 1\tU 3 0\n", "G 24 1 U 3 0\n"},
      {"numbers", "K 1\t500\t5\nF 237\t1\t180\n", "K 1 500 5\nF 237 1 180\n"},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    test::ControlRead tabbed = readControl(p.tabbed);
    test::ControlRead blanks = readControl(p.blanks);
    ASSERT_FALSE(tabbed.exited) << tabbed.log;
    ASSERT_FALSE(blanks.exited) << blanks.log;
    EXPECT_EQ(writtenBack(tabbed), writtenBack(blanks));
    EXPECT_EQ(linesWith(tabbed.log, "Warning"), std::vector<std::string>{});
  }
}

// The bytes of the performed positions (0 to 9, 0 the blank after the
// number) that no letter of the initial run answers are said one by one;
// the letters after them are read. Reading ends after the line end.
TEST(ControlText, RunLettersAndTheBytesBetweenThem) {
  struct Case {
    const char* name;
    std::string control;
    std::string stored;  // the first characters of RunChoice; blanks after them
    std::vector<std::string> warnings;
    int passes = 1;
  };
  const auto warning = [](const std::string& shown, int pos) {
    return "Warning: F 2 in control: " + shown + " at position " + std::to_string(pos) +
           " (0 is the blank after the number) is no run letter; it is skipped";
  };
  const Case cases[] = {
      {"good letters", "F 2 YHUWX\n", " YHUWX\n", {}},
      {"a 0xFF byte", "F 2 YHU\xFFWX\n", " YHU\xFFWX\n", {warning("byte 0xFF", 4)}},
      {"a control byte", "F 2 W\x01S\n", " W\x01S\n", {warning("byte 0x01", 2)}},
      {"lower case",
       "F 2 yhumx\n",
       " yhumx\n",
       {warning("'y'", 1), warning("'h'", 2), warning("'u'", 3), warning("'m'", 4), warning("'x'", 5)}},
      {"Z, P and T", "F 2 ZWPT\n", " ZWPT\n", {warning("'Z'", 1), warning("'P'", 3), warning("'T'", 4)}},
      {"a bare F 2", "F 2\n", "\n", {}},
      {"nothing after the number", "F 2", "", {}},
      // Position 10 is never performed, so nothing is said of it.
      {"a byte at position 10", "F 2 YHUWMMMMMq\n", " YHUWMMMMMq\n", {}},
      // Line ends of old Macintosh files end the letters as a line feed does.
      {"a carriage return", "F 2 WS\rF 20 2\r", " WS\r", {}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::ControlRead r = readControl(k.control);
    ASSERT_FALSE(r.exited) << r.log;
    const ControlVars& c = r.model->ctl;
    EXPECT_EQ(std::string(c.RunChoice.data(), c.RunChoice.size()),
              k.stored + std::string(c.RunChoice.size() - k.stored.size(), ' '));
    EXPECT_EQ(linesWith(r.log, "Warning: F 2"), k.warnings);
    EXPECT_EQ(c.RunPasses, k.passes);
  }
}

// A number that runs into other text is used as far as it reads, and the
// warning of an unreadable value names the text and the number used.
TEST(ControlText, ANumberRunningIntoTextIsUsedAndSaid) {
  struct Case {
    const char* name;
    std::string control;
    double (*value)(const ControlVars&);
    double used;
    std::vector<std::string> warnings;
  };
  const auto discharge = [](const ControlVars& c) { return c.GroupDischargeGiven[1]; };
  const auto iterations = [](const ControlVars& c) { return static_cast<double>(c.iterGlobalMax); };
  const auto inner = [](const ControlVars& c) { return static_cast<double>(c.InnerIterMax); };
  const auto roughness = [](const ControlVars& c) { return c.Roughness; };
  const auto blockEnd = [](const ControlVars& c) { return static_cast<double>(c.BDataSet[c.BDataSetLast].jend); };
  const Case cases[] = {
      {"a decimal comma", "F 237 1 180,5\n", discharge, 180.0,
       {"Warning: cannot read '180,5' as a number for F 237 in control; 180 is used (line 1)"}},
      {"a decimal comma at the end of the file", "F 237 1 180,5", discharge, 180.0,
       {"Warning: cannot read '180,5' as a number for F 237 in control; 180 is used (line 1)"}},
      {"a whole number", "F 237 1 180\n", discharge, 180.0, {}},
      {"a whole number at the end of the file", "F 237 1 180", discharge, 180.0, {}},
      // The rest of the word is the next value's text: it cannot be read either.
      {"a byte inside an integer", "K 1 50\xFF" "00 5\n", iterations, 50.0,
       {"Warning: cannot read '50\xFF" "00' as a number for K 1 in control; 50 is used (line 1)",
        "Warning: cannot read '\xFF" "00' as a number for K 1 in control; the value is left as it was (line 1)"}},
      {"the value after it keeps its default (50000)", "K 1 50\xFF" "00 5\n", inner, 50000.0,
       {"Warning: cannot read '50\xFF" "00' as a number for K 1 in control; 50 is used (line 1)",
        "Warning: cannot read '\xFF" "00' as a number for K 1 in control; the value is left as it was (line 1)"}},
      {"a letter after a real", "F 16 0.05m\n", roughness, 0.05,
       {"Warning: cannot read '0.05m' as a number for F 16 in control; 0.05 is used (line 1)"}},
      {"a letter after the last index of a B data set", "G 1 10 20 11 1\nB 1 2 5 2 8x\n", blockEnd, 8.0,
       {"Warning: cannot read '8x' as a number for B in control; 8 is used (line 2)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::ControlRead r = readControl(k.control);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(k.value(r.model->ctl), k.used);
    EXPECT_EQ(linesWith(r.log, "Warning"), k.warnings);
  }
}

}  // namespace
}  // namespace nivra
