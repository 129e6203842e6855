// The control-file reader's frame: syntax, log start, defaults, failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "model/fatal.h"
#include "model/model.h"
#include "model/stop_reason.h"
#include "runcontrol/runcontrol.h"
#include "support/control_fixture.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::readControl;

TEST(ControlFrame, EmptyFileKeepsDefaultsAndStartsTheLog) {
  auto r = readControl("no values given\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.log.rfind("NIVRA 2 2019 output file.\nIn kread \n\n", 0), 0u) << r.log;
  EXPECT_NE(r.log.find("TurbulenceModel = 0 (F 24)\n"), std::string::npos);
  EXPECT_NE(r.log.find("Number of threads: 0 (F 206)\n"), std::string::npos);
  EXPECT_EQ(r.model->ctl.MaxI, 300);
  EXPECT_EQ(r.model->ctl.RunPasses, 1);
  EXPECT_EQ(r.model->WarningText.get(), " Have read data file    ");
}

}  // namespace
}  // namespace nivra

namespace nivra {
namespace {

using test::readControl;

TEST(ControlFrame, ScannerSkipsUnknownNumbersAndReadsTheLastDataSet) {
  struct Case {
    const char* name;
    const char* text;
    int passes;
  } cases[] = {
      {"F above 425 is skipped", "F 500 7\nF 20 2\n", 2},
      {"values of a skipped data set are text", "F 999 F 20 4\n", 4},
      {"no line end after the last data set", "F 20 5", 5},
      {"the last occurrence wins", "F 20 2\nF 20 6\n", 6},
      {"lower-case words are text", "free text with f 20 9\nF 20 3\n", 3},
      {"a letter without a number is text", "From here on\nF 20 7\n", 7},
      {"Windows line ends", "G 1 10 10 11 1\r\nF 20 8\r\n", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = readControl(c.text);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(r.model->ctl.RunPasses, c.passes);
  }
}

// A value that is no number stops the data set's reading and the variable
// keeps its value; when the text stands on the data set's own line the log
// names the data set and the text. Text on a later line is the next thing
// in the file, not a value the data set was given.
TEST(ControlFrame, AValueThatIsNoNumberKeepsItsValueAndIsNamedOnItsOwnLine) {
  struct Case {
    const char* name;
    const char* text;
    double strickler;     // W 1 value 1 afterwards (50 by default)
    double w1Value2;      // W 1 value 2 (1 by default)
    int passes;           // F 20 (1 by default)
    const char* warning;  // the warning line, or nullptr for none
  } cases[] = {
      {"a word", "W 1 abc\n", 50.0, 1.0, 1,
       "Warning: cannot read 'abc' as a number for W 1 in control; the value is left as it was (line 1)\n"},
      {"a letter for a digit", "W 1 4O\n", 4.0, 1.0, 1,
       "Warning: cannot read 'O' as a number for W 1 in control; the value is left as it was (line 1)\n"},
      {"the text is scanned on", "F 20 x3 F 20 2\n", 50.0, 1.0, 2,
       "Warning: cannot read 'x3' as a number for F 20 in control; the value is left as it was (line 1)\n"},
      {"a hand-read data set", "G 1 10 10 11 1\nG 2 3 5 x\n", 50.0, 1.0, 1,
       "Warning: cannot read 'x' as a number for G 2 in control; the value is left as it was (line 2)\n"},
      {"a fraction of N", "N 0 1 abc\n", 50.0, 1.0, 1,
       "Warning: cannot read 'abc' as a number for N in control; the value is left as it was (line 1)\n"},
      {"the rest on the next line", "W 1 30\nabc F 20 3\n", 30.0, 1.0, 3, nullptr},
      {"fewer values, then the next data set", "W 1 30 2.5\nF 20 3\n", 30.0, 2.5, 3, nullptr},
      {"text after all values", "F 20 2 passes\n", 50.0, 1.0, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = readControl(c.text);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(r.model->ctl.StricklerCoefficient, c.strickler);
    EXPECT_EQ(r.model->ctl.W1Value2, c.w1Value2);
    EXPECT_EQ(r.model->ctl.RunPasses, c.passes);
    EXPECT_EQ(r.log.find("Warning: cannot read") != std::string::npos, c.warning != nullptr) << r.log;
    if (c.warning) {
      EXPECT_NE(r.log.find(c.warning), std::string::npos) << r.log;
    }
  }
}

TEST(ControlFrame, PDataSetBelowOneStopsTheRead) {
  auto r = readControl("P 0 5\n");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, -1);
  EXPECT_TRUE(r.logEndsWith("Error in boogie file: data set P 0 does not exist\n\n")) << r.log;
  for (const char* skipped : {"P 1 F 20 4\n", "P 19 F 20 4\n"}) {
    auto s = readControl(skipped);
    ASSERT_FALSE(s.exited) << s.log;
    EXPECT_EQ(s.model->ctl.RunPasses, 4);
  }
}

// Data sets past the cycle limit would go unread: the run stops with 1.
// White space past the limit loses nothing, and within the limit nothing is
// said.
TEST(ControlFrame, CycleLimitStopsTheRunWhenTextIsLeft) {
  const char* error =
      "Error: stopped reading the control file after 30000 cycles; the data sets after this point are not read\n";
  for (const char* after : {"\nF 20 4\n", "\nnote\n"}) {
    auto r = readControl(std::string(30000, '.') + after);
    ASSERT_TRUE(r.exited) << after;
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith(error)) << r.log;
  }
  auto blanks = readControl(std::string(30000, '.') + "\n  \n\n");
  ASSERT_FALSE(blanks.exited) << blanks.log;
  auto within = readControl(std::string(29000, '.') + "\nF 20 4\n");
  ASSERT_FALSE(within.exited) << within.log;
  EXPECT_EQ(within.model->ctl.RunPasses, 4);
  EXPECT_EQ(within.log.find("stopped"), std::string::npos);
}

TEST(ControlFrame, UnreadableControlEndsWithMinusFourAndOneLogLine) {
  test::CaseDir dir;
  std::filesystem::create_directory(dir / "control");
  Model m(dir.path());
  try {
    kread(m);
    FAIL() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -4);
  }
  EXPECT_EQ(dir.read("boogie"), "Error, cannot open file 'control'\n");
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'control' ");
}

// "control" is read twice: the data sets, then the blocks. Taken away
// between the two, the second opening ends the run as the first does.
// Without W 1 the reader opens "geodata" between the passes; here that is a
// pipe, so the test holds the reader there while it removes "control".
TEST(ControlFrame, AControlTakenAwayBetweenTheTwoReadsEndsAsAtTheFirst) {
  test::CaseDir dir;
  dir.write("control", "F 20 1\n");
  ASSERT_EQ(::mkfifo((dir / "geodata").c_str(), 0644), 0);
  Model m(dir.path());
  int code = 0, held = -1;
  std::thread reader([&] {
    code = test::exitCodeOf([&] { kread(m); });
    // A read end kept open, so that the test's open of the pipe returns
    // even had the reader ended before it came to the pipe.
    held = ::open((dir / "geodata").c_str(), O_RDONLY | O_NONBLOCK);
  });
  // Returns once the reader has the pipe open: it has read "control" once.
  const int pipe = ::open((dir / "geodata").c_str(), O_WRONLY);
  std::filesystem::remove(dir / "control");
  if (pipe >= 0) {  // "geodata" gives one point and ends
    const std::string point = "E 0 0 1\n";
    EXPECT_EQ(::write(pipe, point.data(), point.size()), static_cast<ssize_t>(point.size()));
    ::close(pipe);
  }
  reader.join();
  if (held >= 0) ::close(held);
  ASSERT_GE(pipe, 0);
  EXPECT_EQ(code, -4);
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'control' ");
  EXPECT_EQ(stopReason(m), "Error, cannot open file 'control'");
  const std::string log = dir.read("boogie");
  EXPECT_EQ(log.rfind("NIVRA 2 2019 output file.\n", 0), 0u) << log;  // the first read was done
  EXPECT_TRUE(log.ends_with("Error, cannot open file 'control'\n")) << log;
}

// The window runs again with the same model: a run whose "boogie" cannot
// be made is told that, not the reason the run before it ended with.
TEST(ControlFrame, ALogThatCannotBeMadeIsTheReasonOfTheNextRun) {
  test::CaseDir dir;
  std::filesystem::create_directory(dir / "control");
  Model m(dir.path());
  EXPECT_EQ(test::exitCodeOf([&] { kread(m); }), -4);
  ASSERT_EQ(stopReason(m), "Error, cannot open file 'control'");
  std::filesystem::remove(dir / "boogie");
  std::filesystem::create_directory(dir / "boogie");
  EXPECT_EQ(test::exitCodeOf([&] { kread(m); }), -3);
  EXPECT_EQ(stopReason(m), "cannot open file 'boogie'");
}

TEST(ControlFrame, VerticalRangeComesFromGeodataWithoutW1) {
  auto r = readControl("F 20 1\n", {{"geodata", "E 0 0 100.0\nE 5 5 120.0\nE 2 3 110\n"}});
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_DOUBLE_EQ(r.model->ctl.W1Value3, 121.0);
  for (int k = 1; k <= 11; ++k) EXPECT_NEAR(r.model->ctl.zdistrib[k], 100.0 + 2.0 * (k - 1), 1e-12) << k;
  // The points the bed interpolation takes, no other: past a window (S)
  // and text between the records (told), scaled and shifted by F 225, up
  // to the end record.
  auto taken = readControl("F 225 2 1\n", {{"geodata", "S 0 0 10 10\nE 0 0 50\nsurveyed 2024\nE 5 5 60\nZ\n"}});
  ASSERT_FALSE(taken.exited) << taken.log;
  EXPECT_DOUBLE_EQ(taken.model->ctl.W1Value3, 2.0 * 60 + 1 + 1.0);
  EXPECT_DOUBLE_EQ(taken.model->ctl.zdistrib[1], 2.0 * 50 + 1);
  EXPECT_NE(taken.log.find("geodata after 2 records, text that is no record skipped at line 3"), std::string::npos)
      << taken.log;
  // A geodata file without points would leave the defaults in silence:
  // the run stops, naming the file.
  auto none = readControl("F 20 1\n", {{"geodata", "nothing here\n"}});
  EXPECT_TRUE(none.exited);
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.log.find("Error: no record can be read from geodata"), std::string::npos) << none.log;
}

TEST(ControlFrame, DefaultGridSpansThePlanAndTheVerticalRange) {
  auto r = readControl("G 1 5 4 3 1\n", {{"geodata", "E 0 0 0\nE 1 1 9\n"}});
  ASSERT_FALSE(r.exited) << r.log;
  const Model& m = *r.model;
  EXPECT_DOUBLE_EQ(m.Xgrid(6, 5), 6.0);
  EXPECT_DOUBLE_EQ(m.Ygrid(6, 5), 5.0);
  // Three levels from 0 to the top 10 (largest z + 1), the border level repeats the top.
  EXPECT_DOUBLE_EQ(m.Zgrid(2, 3, 1), 0.0);
  EXPECT_DOUBLE_EQ(m.Zgrid(2, 3, 2), 5.0);
  EXPECT_DOUBLE_EQ(m.Zgrid(2, 3, 3), 10.0);
  EXPECT_DOUBLE_EQ(m.Zgrid(2, 3, 4), 10.0);
  EXPECT_DOUBLE_EQ(m.BedIJ(3, 2, 3), -10.0);
}

TEST(ControlFrame, FractionSumOfTheDefaultDistributionIsOne) {
  auto r = readControl("G 1 10 10 11 3\n");
  EXPECT_FALSE(r.exited) << r.log;
  auto none = readControl("G 1 10 10 11 0\n");  // no sediment sizes at all
  EXPECT_FALSE(none.exited) << none.log;
}

}  // namespace
}  // namespace nivra

namespace nivra {
namespace {

using test::readControl;

struct FrameFailure {
  const char* name;
  const char* control;
  const char* tail;  // what "boogie" ends with
  int code;
};

TEST(ControlFrame, ChecksAcrossDataSetsEndTheReadWithTheirMessage) {
  // A refused combination of data sets ends with 1 like the other control
  // errors, so a script never takes it for success.
  const FrameFailure cases[] = {
      {"a data set's own check", "F 24 21\n", "Error for F 24 in control", 1},
      {"F 37 without N data sets",
       "G 1 10 10 11 2\nF 37 1\n",
       "For sediment computations (F 37) it is necessary to specify N data sets\n"
       "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n",
       1},
      {"F 7 E with threads", "F 7 E        \nF 206 2\n",
       "The combination F 206 > 0 and F 7 E will give inconsistent results in the\npressure-correction function\n\n", 1},
      {"F 168 with F 36 13", "F 168 2\nF 36 13\n",
       "The combination of values on the F 168 and F 36 data sets in the control file \n"
       "will not work. It is recommended to set the F 168 data set to zero when using \n"
       "your choise of F 36 data set.\n\n",
       1},
      {"F 296 with threads", "F 296 1\nF 206 2\n", "Error in control file: F 296 data set only works for F 206 0\n\n", 1},
      {"F 419 with F 328", "F 419 1\nF 328 1\n",
       "Error in control file: F 419 data set only works with F 206 = 0 and F 328 = 0\n\n", 1},
      {"F 104 with threads", "F 104 1\nF 206 2\n", "Error in control file: F 104 data set only works with F 206 = 0\n\n",
       1},
      {"F 316 with threads", "F 316 1\nF 206 2\n", "Error in control file: F 316 only works with F 206 = 0\n\n", 1},
      {"F 373 without threads", "F 373 1\n",
       "Error in control file: F 373 data set will only work with F 206 > 0 and F 328 = 0\n\n", 1},
      {"F 37 with F 64 0", "F 37 1\nF 64 0\n",
       "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n"
       "Often F 64 11 is used in combination with F 37\n",
       -1},
      {"fractions not summing to one", "G 1 10 10 11 2\nN 0 1 0.5\nN 0 2 0.3\n",
       "Error, N - data sets : Sum of fractions = 8.000000e-01\nNumber of N data sets read: 2\n\n", -4},
      {"structured arrays too large", "G 1 2000000000 2000000000 11 1\n", "Could not allocate enough memory", -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = readControl(c.control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.logEndsWith(c.tail)) << r.log;
  }
}

TEST(ControlFrame, CombinationsThatWorkAndWarnings) {
  // With a "fracres" file the N data sets are not needed; one size needs none.
  EXPECT_FALSE(readControl("G 1 10 10 11 2\nF 37 1\n", {{"fracres", "x\n"}}).exited);
  EXPECT_FALSE(readControl("F 37 1\n").exited);
  EXPECT_FALSE(readControl("F 373 1\nF 206 2\n").exited);
  EXPECT_FALSE(readControl("F 168 2\nF 36 13\nF 357 -1 1e30\n").exited);
  auto r = readControl("F 36 9\nF 14 0.5\nF 23 0.1\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_NE(r.log.find("Using F 36 9 in the control file should only be done in combination with F 323 1\n\n"),
            std::string::npos);
  EXPECT_NE(r.log.find("Warning: using artificial viscosity of 5.000000e-01\n"), std::string::npos);
  EXPECT_NE(r.log.find("Using accellertated deposition routine\n"), std::string::npos);
}

TEST(ControlFrame, TitleIsLoggedFromItsSecondCharacter) {
  auto r = readControl("T straight channel\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_NE(r.log.find("straight channel \n\n"), std::string::npos) << r.log;
}

// A byte is a byte: only the end of the file ends the read. A 0xFF in a
// note (a Latin-1 letter) hides no data set behind it, a UTF-8 title stays
// whole, and a UTF-8 byte-order mark is stepped over.
TEST(ControlFrame, EveryByteIsReadUpToTheEndOfTheFile) {
  auto latin1 = readControl("note: Gew\xE4sser \xFF\nF 20 4\nB 1 2 3 2 3\n");
  ASSERT_FALSE(latin1.exited) << latin1.log;
  EXPECT_EQ(latin1.model->ctl.RunPasses, 4);
  EXPECT_EQ(latin1.model->ctl.BDataSetLast, 0);

  auto title = readControl("T Flu\xC3\x9F am Hang\nF 20 4\n");
  ASSERT_FALSE(title.exited) << title.log;
  EXPECT_STREQ(title.model->ctl.Title.data() + 1, " Flu\xC3\x9F am Hang ");  // from the blank after T
  EXPECT_NE(title.log.find("Flu\xC3\x9F am Hang \n\n"), std::string::npos) << title.log;

  auto marked = readControl("\xEF\xBB\xBF" "F 20 4\nB 1 2 3 2 3\n");
  ASSERT_FALSE(marked.exited) << marked.log;
  EXPECT_EQ(marked.model->ctl.RunPasses, 4);
  EXPECT_EQ(marked.model->ctl.BDataSetLast, 0);
}

// A file saved as UTF-16 or UTF-32 ("Unicode"), or holding zero bytes, is no
// control file the reader can take: exit 1 before any data set is read.
TEST(ControlFrame, ControlThatIsNotTextIsRefused) {
  using namespace std::string_literals;
  const std::string refused[] = {
      "\xFF\xFE" "F\0 \0" "2\0 \0" "U\0\n\0"s,          // UTF-16, little-endian
      "\xFE\xFF" "\0F\0 \0" "2\0 \0U\0\n"s,             // UTF-16, big-endian
      "\xFF\xFE\0\0" "F\0\0\0\n\0\0\0"s,              // UTF-32, little-endian
      "\0\0\xFE\xFF" "\0\0\0F\0\0\0\n"s,              // UTF-32, big-endian
      "F\0 \0" "2\0 \0U\0\n\0"s,                       // UTF-16 without its mark
      "F 20 4\nnote\0\n"s,                                // one zero byte
      "\xFF\xFE" "F 20 4\n"s,                               // the mark alone is enough
  };
  for (const std::string& text : refused) {
    auto r = readControl(text);
    ASSERT_TRUE(r.exited) << r.log;
    EXPECT_EQ(r.code, 1);
    // The file as the user named it: the run is in the case folder.
    const std::string error = "Error: control is not a text file (control)\n";
    EXPECT_TRUE(r.logEndsWith(error)) << r.log;
    EXPECT_EQ(r.model->ctl.RunPasses, 1);  // the default: nothing read
  }
}

}  // namespace
}  // namespace nivra
