// What the control-file reader makes of text that editors and hands put into
// a data set: a tab where a blank separates, a byte among the run letters of
// F 2 that is no run letter (refused), a note after them (read past), a
// number that runs into other text.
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

// F 2 holds blanks and run letters at the performed positions (0 to 9, 0
// the blank after the number) and nothing else up to its line end: the
// letters are stored as read, and reading ends after the line end.
TEST(ControlText, RunLettersAreStoredAsRead) {
  struct Case {
    const char* name;
    std::string control;
    std::string stored;  // the first characters of RunChoice; blanks after them
    int passes = 1;
  };
  const Case cases[] = {
      {"good letters", "F 2 YHUWX\n", " YHUWX\n"},
      {"letters apart", "F 2 Y H  U W\n", " Y H  U W\n"},
      {"blanks after the ninth letter", "F 2 YHUWMMMMM          \n", " YHUWMMMMM          "},
      {"a bare F 2", "F 2\n", "\n"},
      {"nothing after the number", "F 2", ""},
      // Line ends of old Macintosh files end the letters as a line feed does.
      {"a carriage return", "F 2 WS\rF 20 2\r", " WS\r", 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::ControlRead r = readControl(k.control);
    ASSERT_FALSE(r.exited) << r.log;
    const ControlVars& c = r.model->ctl;
    EXPECT_EQ(std::string(c.RunChoice.data(), c.RunChoice.size()),
              k.stored + std::string(c.RunChoice.size() - k.stored.size(), ' '));
    EXPECT_EQ(linesWith(r.log, "F 2 in control"), std::vector<std::string>{});
    EXPECT_EQ(c.RunPasses, k.passes);
  }
}

// The letters a pass performs: the run letters at positions 0 to 9.
std::string performedLetters(const ControlVars& c) {
  std::string letters;
  for (int pos = 0; pos < LettersPerPass; ++pos)
    if (isRunLetter(c.RunChoice[pos])) letters += c.RunChoice[pos];
  return letters;
}

// A note on the line of F 2 is neither performed nor refused: a word of
// lower-case letters after a blank, and whatever F 2 stores after the
// performed positions once a blank has ended the letters. After the 20
// stored bytes the line is text as any other (an older control.new wrote
// its 20 stored bytes and then "run choice" on the same line; a W there
// without a number is text). Every run letter at the performed positions
// is performed, letters apart too.
TEST(ControlText, NotesOnTheF2LineAreNeitherPerformedNorRefused) {
  struct Case {
    const char* name;
    std::string control;
    std::string performed;
  };
  const Case cases[] = {
      {"a word after the letters", "F 2 YHUW water\n", "YHUW"},
      {"a word between the letters", "F 2 W water S\n", "WS"},
      {"an older control.new", "F 2  YHUWX" + std::string(14, ' ') + "        run choice\n", "YHUWX"},
      {"letters apart", "F 2 YHU WX\n", "YHUWX"},
      {"a W without a number past the stored bytes", "F 2 YHUWX" + std::string(20, ' ') + "W\n", "YHUWX"},
      {"a note running past the ninth position", "F 2 YHUWMM running on X\n", "YHUWMM"},
      {"a note alone", "F 2 yhumx\n", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::ControlRead r = readControl(k.control);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(performedLetters(r.model->ctl), k.performed);
    EXPECT_EQ(linesWith(r.log, "F 2 in control"), std::vector<std::string>{});
  }
}

// F 2 stores 20 bytes from the one after its number; the rest of a longer
// line stays in the file and is read as any other text, so a data set
// there is performed, and a later one of the same number wins over it. Its
// letter at the last stored byte is refused (AByteOfF2ThatIsNoRunLetter...).
TEST(ControlText, ADataSetAfterTheTwentyStoredBytesOfF2IsRead) {
  struct Case {
    const char* name;
    std::string control;
    std::string performed;
    int outer, inner, passes;  // K 1 and F 20 as read
  };
  const std::string stored = "F 2 YHUWMX" + std::string(13, ' ');  // the 20 bytes after the number
  const Case cases[] = {
      {"none", "F 2 YHUWMX\n", "YHUWMX", 40000, 50000, 1},
      {"K 1 after a blank", stored + " K 1 50 5\n", "YHUWMX", 50, 5, 1},
      {"glued to the stored bytes", stored + "F 20 2\n", "YHUWMX", 40000, 50000, 2},
      {"and a later K 1", stored + " K 1 50 5\nK 1 5000 5\n", "YHUWMX", 5000, 5, 1},
      {"after a note cut at the 20th byte", "F 2 YHUW water, see below: K 1 50 5\n", "YHUW", 50, 5, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::ControlRead r = readControl(k.control);
    ASSERT_FALSE(r.exited) << r.log;
    const ControlVars& c = r.model->ctl;
    EXPECT_EQ(performedLetters(c), k.performed);
    EXPECT_EQ(c.iterGlobalMax, k.outer);
    EXPECT_EQ(c.InnerIterMax, k.inner);
    EXPECT_EQ(c.RunPasses, k.passes);
    EXPECT_EQ(linesWith(r.log, "F 2 in control"), std::vector<std::string>{});
  }
}

// A byte of F 2 glued to the letters that no run letter answers, and a
// letter past the performed positions, end the read with 1, naming the
// byte and its position: the letter meant would not be performed, and the
// run would end 0 on the results of an earlier one.
TEST(ControlText, AByteOfF2ThatIsNoRunLetterEndsTheRead) {
  struct Case {
    const char* name;
    std::string control;
    std::string said;  // the end of the log
  };
  const auto noLetter = [](const std::string& shown, int pos) {
    return "Error for F 2 in control: " + shown + " at position " + std::to_string(pos) +
           " (0 is the blank after the number) is no run letter; the run letters are A, B, C, D, E, F, G, H, I, J, "
           "K, L, M, N, O, R, S, U, V, W, X, Y\n";
  };
  const auto beyond = [](const std::string& shown, int pos) {
    return "Error for F 2 in control: " + shown + " at position " + std::to_string(pos) +
           " (0 is the blank after the number) lies beyond the 10 positions 0 to 9 whose letters a pass performs\n";
  };
  const Case cases[] = {
      {"a 0xFF byte", "F 2 YHU\xFFWX\n", noLetter("byte 0xFF", 4)},
      {"a control byte", "F 2 W\x01S\n", noLetter("byte 0x01", 2)},
      {"lower case", "F 2 YHUwX\n", noLetter("'w'", 4)},
      {"a lower-case letter glued to the letters", "F 2 URwX\n", noLetter("'w'", 3)},
      {"a capital glued to a note", "F 2 W waTer\n", noLetter("'T'", 5)},
      {"a word of a capital W", "F 2 W Water\n", noLetter("'a'", 4)},
      {"Z", "F 2 ZW\n", noLetter("'Z'", 1)},
      {"a tenth letter", "F 2 YHUWMMMMMX\n", beyond("'X'", 10)},
      {"a tenth letter after a blank", "F 2 YHUWMMMMM X\n", beyond("'X'", 11)},
      {"a byte at position 10", "F 2 YHUWMMMMMq\n", beyond("'q'", 10)},
      {"a data set's letter at the last stored byte", "F 2 YHUWMX" + std::string(12, ' ') + "K 1 50 5\n",
       beyond("'K'", 19)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::ControlRead r = readControl(k.control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith(k.said)) << r.log;
  }
}

// The walk over every byte: each run letter of the initial run's table reads
// at position 1 and is refused at position 10; every other byte but the
// blanks and line ends is refused glued to a letter, naming it, and after
// the blank at position 0 too, but for a lower-case letter: a note.
TEST(ControlText, EveryByteIsARunLetterOrRefused) {
  for (int ch = 1; ch < 256; ++ch) {
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
    SCOPED_TRACE(ch);
    const std::string byte(1, static_cast<char>(ch));
    const bool letter = isRunLetter(static_cast<char>(ch));
    EXPECT_EQ(letter, ch >= 'A' && ch <= 'Y' && ch != 'P' && ch != 'Q' && ch != 'T');
    const bool note = ch >= 'a' && ch <= 'z';
    const test::ControlRead first = readControl("F 2 " + byte + "\n");
    EXPECT_EQ(first.exited, !letter && !note) << first.log;
    if (!letter) {
      if (!note) {
        EXPECT_EQ(first.code, 1);
        EXPECT_NE(first.log.find("at position 1 (0 is the blank after the number) is no run letter"),
                  std::string::npos)
            << first.log;
      }
      const test::ControlRead glued = readControl("F 2 W" + byte + "\n");
      EXPECT_TRUE(glued.exited);
      EXPECT_EQ(glued.code, 1);
      EXPECT_NE(glued.log.find("at position 2 (0 is the blank after the number) is no run letter"), std::string::npos)
          << glued.log;
      continue;
    }
    EXPECT_EQ(first.model->ctl.RunChoice[1], static_cast<char>(ch));
    const test::ControlRead tenth = readControl("F 2 WWWWWWWWW" + byte + "\n");
    EXPECT_TRUE(tenth.exited);
    EXPECT_EQ(tenth.code, 1);
    EXPECT_NE(tenth.log.find("at position 10 (0 is the blank after the number) lies beyond"), std::string::npos)
        << tenth.log;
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
