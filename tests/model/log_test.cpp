// The log "boogie": message groups appended whole, the appends that end the
// run when the log cannot be opened and the ones for places that must go on.
#include "model/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/message_line.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

constexpr const char* CannotOpen = "cannot open file 'boogie' ";

struct LogCase {
  test::CaseDir dir;
  MessageLine warning;
  Log log{dir / Log::FileName, warning};
  LogCase() { EXPECT_TRUE(log.create()); }
  // The log's place taken by a folder: it can no longer be opened.
  void block() {
    std::filesystem::remove(log.path());
    std::filesystem::create_directory(log.path());
  }
};

TEST(Log, GroupsAreAppendedInOrder) {
  LogCase c;
  c.log.write("Number of threads: %d (F 206)\n", 4);
  std::string group;
  appendf(group, "Pres = %lf, Pres_old = %lf\n", 1.5, -0.25);
  appendf(group, "Iter %d\n", 12);
  c.log.text(group);
  EXPECT_TRUE(c.log.tryWrite("Error, increase 5th integer on F 65 data set, now at: %d\n", 7));
  EXPECT_TRUE(c.log.tryText("hint\n", IfUnopened::Drop));
  EXPECT_EQ(c.log.contents(),
            "Number of threads: 4 (F 206)\n"
            "Pres = 1.500000, Pres_old = -0.250000\nIter 12\n"
            "Error, increase 5th integer on F 65 data set, now at: 7\n"
            "hint\n");
  EXPECT_EQ(c.warning.get(), "");
}

// A warning is given once a run, in the log and on the echo stream; a new
// run (create) gives it again.
TEST(Log, EachWarningIsGivenOnceARunAndEchoed) {
  LogCase c;
  std::FILE* echo = std::tmpfile();
  ASSERT_NE(echo, nullptr);
  const std::string w = "Warning: cannot read '0,5' as a number for M in control; 0 is used\n";
  c.log.warning(w);
  c.log.write("Iter 1\n");
  c.log.echoWarnings(echo);
  c.log.warning("Warning: another\n");
  c.log.warning(w);
  c.log.warning("Warning: another\n");
  EXPECT_EQ(c.log.contents(), w + "Iter 1\nWarning: another\n");
  ASSERT_TRUE(c.log.create());
  c.log.warning(w);
  EXPECT_EQ(c.log.contents(), w);
  std::rewind(echo);
  std::string echoed;
  for (int ch = std::fgetc(echo); ch != EOF; ch = std::fgetc(echo)) echoed += static_cast<char>(ch);
  std::fclose(echo);
  EXPECT_EQ(echoed, "Warning: another\n" + w);
}

TEST(Log, EmptyTextOnlyTellsWhetherTheLogOpens) {
  LogCase c;
  c.log.write("first\n");
  EXPECT_TRUE(c.log.tryText(""));
  EXPECT_EQ(c.log.contents(), "first\n");
  c.block();
  EXPECT_FALSE(c.log.tryText(""));
  EXPECT_EQ(c.warning.get(), CannotOpen);
}

TEST(Log, LogThatCannotBeOpened) {
  // The plain appends end the run (-3); the non-throwing ones go on, and
  // say so on the message line unless their lines were only hints.
  struct Case {
    const char* name;
    bool (*append)(Log&);
    const char* warning;
  };
  const Case cases[] = {
      {"tryWrite", [](Log& l) { return l.tryWrite("Error: %d\n", 1); }, CannotOpen},
      {"tryText tells", [](Log& l) { return l.tryText("Error\n"); }, CannotOpen},
      {"tryText drops", [](Log& l) { return l.tryText("hint\n", IfUnopened::Drop); }, "before"},
  };
  for (const Case& k : cases) {
    LogCase c;
    c.block();
    c.warning.set("before");
    EXPECT_FALSE(k.append(c.log)) << k.name;
    EXPECT_EQ(c.warning.get(), k.warning) << k.name;
  }
  LogCase c;
  c.block();
  for (auto stop : {+[](Log& l) { l.write("Error: %d\n", 1); }, +[](Log& l) { l.text("Error\n"); },
                    +[](Log& l) { fatal(l, 5, "Error: %d\n", 1); }}) {
    c.warning.set("before");
    try {
      stop(c.log);
      ADD_FAILURE() << "no exit";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, -3);
    }
    EXPECT_EQ(c.warning.get(), CannotOpen);
  }
}

// What a fatal end leaves for a program that tells its terminal: the
// message fatal appended, the group before a fatal end that appends none,
// or the message "boogie" could not take (marked unwritten).
TEST(Log, AFatalEndKeepsItsMessage) {
  LogCase c;
  EXPECT_TRUE(c.log.lastFatal().message.empty());
  c.log.write("Number of threads: %d (F 206)\n", 1);
  EXPECT_TRUE(c.log.lastFatal().message.empty());  // an ordinary group is no fatal end
  EXPECT_THROW(fatal(c.log, -1, "Error for G %d in control\n", 1), FatalExit);
  EXPECT_EQ(c.log.lastFatal().message, "Error for G 1 in control\n");
  EXPECT_TRUE(c.log.lastFatal().written);

  c.log.write("Error in reading inflow file\n");
  EXPECT_THROW(fatalText(c.log, -8, ""), FatalExit);
  EXPECT_EQ(c.log.lastFatal().message, "Error in reading inflow file\n");
  EXPECT_TRUE(c.log.lastFatal().written);

  c.block();
  for (auto stop : {+[](Log& l) { fatal(l, 5, "Error: %d\n", 7); }, +[](Log& l) { l.write("Error: %d\n", 7); }}) {
    EXPECT_THROW(stop(c.log), FatalExit);
    EXPECT_EQ(c.log.lastFatal().message, "Error: 7\n");
    EXPECT_FALSE(c.log.lastFatal().written);
  }
}

// A new run (the window runs again in the same process) forgets the
// fatal end of the run before, also when its own log cannot be created.
TEST(Log, ANewRunForgetsTheFatalEndOfTheRunBefore) {
  for (const bool made : {true, false}) {
    SCOPED_TRACE(made ? "log made" : "log that cannot be made");
    LogCase c;
    EXPECT_THROW(fatal(c.log, -4, "Error, cannot open file 'control'\n"), FatalExit);
    ASSERT_EQ(c.log.lastFatal().message, "Error, cannot open file 'control'\n");
    if (!made) c.block();
    EXPECT_EQ(c.log.create(), made);
    EXPECT_EQ(c.log.lastFatal().message, "");
    EXPECT_TRUE(c.log.lastFatal().written);
  }
}

// An output file that cannot be written ends with its code and its line
// in the log; when "boogie" cannot take even that line, the end is the
// log's own (-3), so that the window ends as it must.
TEST(Log, AFileThatCannotBeWrittenEndsWithItsCodeUnlessTheLogCannotTakeIt) {
  LogCase c;
  for (int code : {-3, -4}) {
    try {
      fatalText(c.log, code, "cannot write file 'result' \n");
      ADD_FAILURE() << "no exit";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, code);
    }
    EXPECT_EQ(c.log.lastFatal().message, "cannot write file 'result' \n");
  }
  EXPECT_EQ(c.log.contents(), "cannot write file 'result' \ncannot write file 'result' \n");
  c.block();
  try {
    fatalText(c.log, -4, "cannot write file 'bedrough.t' \n");
    ADD_FAILURE() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -3);
  }
  EXPECT_FALSE(c.log.lastFatal().written);
}

TEST(Log, LongGroupsAreKeptWhole) {
  LogCase c;
  std::string group;
  for (int n = 0; n < 200; ++n) appendf(group, "Coordinates: x: %lf %lf %lf %lf\n", 1e6 + n, 2e6, 3e6, 4e6);
  c.log.text(group);
  c.log.write("%s|%lf\n", group.c_str(), 1e200);
  const std::string big = cformat("%lf", 1e200);
  EXPECT_GT(big.size(), 200u);  // every digit, no buffer cuts it short
  EXPECT_EQ(c.log.contents(), group + group + "|" + big + "\n");
}

}  // namespace
}  // namespace nivra
