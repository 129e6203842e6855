#include "model/replacing_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/own_names.h"
#include "model/write_failure.h"
#include "support/control_fixture.h"
#include "support/fatal_exit.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Names in the folder other than the ones given.
int otherFiles(const test::CaseDir& dir, const std::string& except) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().filename() != except;
  return n;
}

TEST(ReplacingFile, TheTargetChangesOnlyWhenTheWholeFileIsCommitted) {
  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  dir.write("result", "old contents\n");
  {
    ReplacingFile f(m, "result");
    ASSERT_TRUE(f);
    std::fputs("new contents\n", f.get());
    EXPECT_EQ(dir.read("result"), "old contents\n");  // still the old file while writing
    EXPECT_EQ(otherFiles(dir, "result"), 1);           // the temporary beside it
    EXPECT_TRUE(f.commit().whole());
  }
  EXPECT_EQ(dir.read("result"), "new contents\n");
  EXPECT_EQ(otherFiles(dir, "result"), 0);
}

TEST(ReplacingFile, AnAbandonedWriteLeavesTheTargetAndNoTemporary) {
  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  dir.write("result", "old contents\n");
  {
    ReplacingFile f(m, "result");
    std::fputs("half a fi", f.get());
  }
  EXPECT_EQ(dir.read("result"), "old contents\n");
  EXPECT_EQ(otherFiles(dir, "result"), 0);
}

TEST(ReplacingFile, ATargetThatCannotBeReplacedIsReported) {
  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  std::filesystem::create_directory(dir / "result");
  dir.write("result/inside", "x");
  EXPECT_EQ(replaceFile(m, "result", "text\n").failed, "result");
  EXPECT_EQ(otherFiles(dir, "result"), 0);
  EXPECT_FALSE(replaceFile(*std::make_unique<Model>(dir / "no-such-folder"), "result", "text\n").whole());
  EXPECT_TRUE(replaceFile(m, "habitat", "text\n").whole());
  EXPECT_EQ(dir.read("habitat"), "text\n");
}

// A numbered series "alldata.N": the first name that no file has.
NextName firstFree(const test::CaseDir& dir) {
  return [&dir] {
    int n = 0;
    while (dir.exists("alldata." + std::to_string(n))) ++n;
    return OwnName::made("alldata." + std::to_string(n));
  };
}

// A file of a numbered series never replaces one that another writer put
// under its name while it was written: it takes the next free name. Only
// when the series offers no other name (it is full) is a file replaced.
TEST(ReplacingFile, ANumberedFileTakesTheNextFreeNameInsteadOfReplacing) {
  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  ReplacingFile f(m, "alldata.0", firstFree(dir));
  ASSERT_TRUE(f);
  std::fputs("mine\n", f.get());
  dir.write("alldata.0", "theirs 0\n");  // written meanwhile by another writer
  dir.write("alldata.1", "theirs 1\n");
  ASSERT_TRUE(f.commit().whole());
  EXPECT_EQ(f.target(), dir / "alldata.2");
  EXPECT_EQ(dir.read("alldata.0"), "theirs 0\n");
  EXPECT_EQ(dir.read("alldata.1"), "theirs 1\n");
  EXPECT_EQ(dir.read("alldata.2"), "mine\n");
  EXPECT_EQ(otherFiles(dir, "alldata.0"), 2);  // alldata.1, alldata.2, no temporary

  // A full series offers the taken name again: that file is replaced.
  EXPECT_TRUE(replaceFile(m, "alldata.1", "last\n", [] { return OwnName("alldata.1"); }).whole());
  EXPECT_EQ(dir.read("alldata.1"), "last\n");
  // Without a chooser a file is replaced as ever.
  EXPECT_TRUE(replaceFile(m, "alldata.0", "plain\n").whole());
  EXPECT_EQ(dir.read("alldata.0"), "plain\n");
}

// A name made at run time is checked against the cleaner's list when it is
// made: one off the list is refused, and nothing of it is written, neither
// the file nor a temporary the next start would not know. A chooser that
// offers such a name fails the commit the same way.
TEST(ReplacingFile, ANameOffTheCleanersListWritesNothing) {
  for (const std::string own :
       {"koomin.bed", "koomin.mpi3.bed", "koordina.mpi12.m", "result.0007", "parc2_17_00003.vtk"})
    EXPECT_FALSE(OwnName::made(own).refused()) << own;
  for (const std::string other :
       {"notes", "koomin.mpi.bed", "result.2024-12", "result.0007.tmp", "koordina.mpi-1.m", ""})
    EXPECT_TRUE(OwnName::made(other).refused()) << other;

  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  EXPECT_FALSE(ReplacingFile(m, OwnName::made(std::string("notes"))));
  EXPECT_FALSE(replaceFile(m, OwnName::made(std::string("koomin.mpi.bed")), "text\n").whole());
  {
    ReplacingFile f(m, "alldata.0", [] { return OwnName::made(std::string("alldata.x")); });
    ASSERT_TRUE(f);
    dir.write("alldata.0", "theirs\n");
    EXPECT_FALSE(f.commit().whole());
  }
  EXPECT_EQ(dir.read("alldata.0"), "theirs\n");
  EXPECT_EQ(otherFiles(dir, "alldata.0"), 0);
}

// The system's pid_max as its file holds it.
std::string pidMax() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  long n = 0;
  in >> n;
  return std::to_string(n > 0 ? n : 4194304);
}

// The temporaries of a process that has ended go, the one a writer killed
// part way left among them; those of a living one (this test) stay, as does
// every file not of the temporaries' own form ".nivra2.<name>.<pid>-<n>.tmp":
// a user's file named by year and month, the temporaries an older build left
// under "<name>.<pid>-<n>.tmp" (now the user's), a name off the cleaner's
// list, and a number no process can have (the system's pid_max).
TEST(ReplacingFile, StaleTemporariesOfEndedProcessesAreRemoved) {
  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  const pid_t ended = ::fork();
  if (ended == 0) {  // a writer that ends part way, as if killed: nothing cleans up
    ReplacingFile f(m, "koomin.mpi2.bed");
    std::fputs("half a fi", f.get());
    std::fflush(f.get());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(ended, &status, 0), ended);
  ASSERT_EQ(otherFiles(dir, ""), 1) << "the killed writer left its temporary";
  const std::string e = std::to_string(ended), live = std::to_string(::getpid());
  const std::vector<std::string> stale = {".nivra2.alldata.0." + e + "-13.tmp", ".nivra2.result." + e + "-4.tmp",
                                          ".nivra2.paru3_00012.vtk." + e + "-2.tmp",
                                          ".nivra2.con2res.mpi3.new." + e + "-0.tmp"};
  const std::vector<std::string> kept = {
      ".nivra2.result." + live + "-4.tmp",
      // the user's, named like temporaries
      "result.2024-12.tmp", "backup.20231231-7.tmp", "notes.tmp", "data.123456789-0.tmp", "notes." + e + "-1.tmp",
      // an older build's temporaries
      "result." + e + "-4.tmp", "alldata.0." + e + "-13.tmp",
      // near the form, but not of it
      ".nivra2.notes." + e + "-1.tmp", "nivra2.result." + e + "-4.tmp", ".nivra2.result.12a-4.tmp",
      ".nivra2.result." + e + "-.tmp", ".nivra2." + e + "-1.tmp", ".nivra2.result." + e + "-4.tmp.old",
      ".nivra2.tmp", ".nivra2..tmp", ".nivra2.result." + pidMax() + "-1.tmp"};
  for (const std::string& name : stale) dir.write(name, "half");
  for (const std::string& name : kept) dir.write(name, "kept");
  std::filesystem::create_directory(dir / (".nivra2.result." + e + "-1.tmp"));
  EXPECT_EQ(removeStaleTemporaries(dir.path()), static_cast<int>(stale.size()) + 1);
  for (const std::string& name : stale) EXPECT_FALSE(dir.exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(dir.exists(name)) << name;
  EXPECT_TRUE(dir.exists(".nivra2.result." + e + "-1.tmp"));
  EXPECT_EQ(otherFiles(dir, ""), static_cast<int>(kept.size()) + 1);  // the writer's temporary gone
  EXPECT_EQ(removeStaleTemporaries(dir / "no-such-folder"), 0);
}

// The one place every file written whole is put in place asks whether it
// holds a value that is not a number, for every name the program writes:
// a file that does is never put in place, the user's file of that name
// keeps what it held, and the run ends with 1 naming the file, the value
// and where it stands. A writer of a new file writes through a
// ReplacingFile of a name on this list, so it has the check.
TEST(ReplacingFile, AFileHoldingAValueThatIsNotANumberIsNeverPutInPlace) {
  for (std::string_view pattern : OwnOutputNames) {
    std::string name;
    for (char ch : pattern) name += ch == '#' ? std::string("7") : std::string(1, ch);
    SCOPED_TRACE(name);
    test::CaseDir dir;
    const auto model = std::make_unique<Model>(dir.path());
    Model& m = *model;
    dir.write(name, "the user's file\n");
    const int code = test::exitCodeOf([&] {
      ReplacingFile f(m, OwnName::made(name));
      ASSERT_TRUE(f);
      std::fputs("SCALARS depth float\nLOOKUP_TABLE default\n1.5 2.5\n-nan\n", f.get());
      commitOrEnd(m, f, name);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(dir.read(name), "the user's file\n");
    EXPECT_EQ(otherFiles(dir, name), 1);  // the log, no temporary
    EXPECT_EQ(m.log.lastFatal().message,
              "Error: '" + name + "' would hold a value that is not a number: -nan, value 1 of line 4 \"-nan\", "
              "value 3 under \"SCALARS depth float\"; the run stops and '" + name + "' keeps what it held\n");
  }
}

// What a writer prints for a value that is not a number, in any column,
// and the words and numbers that only look like one.
TEST(ReplacingFile, ValuesThatAreNotNumbersAsTheWritersPrintThem) {
  struct Case {
    const char* text;
    bool refused;
    const char* where;  // the message from the value on; "" when written
  };
  const Case cases[] = {
      {"C 17 1.0e+00 nan 2.0\n", true, "nan, value 3 of line 1 \"C 17 1.0e+00 nan 2.0\""},
      {" i u v\nC 1 0.5 0.5\nC 2 -inf 0.5\n", true,
       "-inf, value 2 of line 3 \"C 2 -inf 0.5\", value 5 under \" i u v\""},
      {"1 2 3\n4,INF\n", true, "INF, value 2 of line 2 \"4,INF\""},
      {"x=+nan;\n", true, "+nan, value 1 of line 1 \"x=+nan;\""},
      {"-infinity", true, "-infinity, value 1 of line 1 \"-infinity\""},
      {"T Nan river at the Inflow, nano sand, information\n1e+308 -1.5e-300 .5 -0\n", false, ""},
      {"NaN Inf nAn nanometre inf2 2inf\n", false, ""},
      {"", false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    test::CaseDir dir;
    const auto model = std::make_unique<Model>(dir.path());
    Model& m = *model;
    dir.write("habitat", "before\n");
    const int code = test::exitCodeOf([&] { replaceOrEnd(m, "habitat", k.text); });
    EXPECT_EQ(code, k.refused ? 1 : 0);
    EXPECT_EQ(dir.read("habitat"), k.refused ? std::string("before\n") : std::string(k.text));
    if (k.refused) {
      EXPECT_NE(m.log.lastFatal().message.find(std::string("not a number: ") + k.where + "; the run stops"),
                std::string::npos)
          << m.log.lastFatal().message;
    }
  }
}

// Only the values of a file are asked, never the user's title it prints in
// its head, however the writer places it (first or second line, alone, glued
// to a word, in quotes, after comment lines that hold numbers), for every
// name the program writes: the file is put in place. A value that is not a
// number below the head is refused, also where it merely reads like the
// title, and so is a file that does not print the title but holds its words
// as values.
TEST(ReplacingFile, TheTitleIsTextAndOnlyTheValuesAreAsked) {
  const std::string title = test::TitleOfNumberWords;
  const std::string t = title + " ";  // as the writers print it (titleText)
  struct Case {
    std::string text;
    std::string refused;  // the message from the value on; empty when put in place
  };
  const Case cases[] = {
      {t + " 0.000000 seconds\nResults, iter = 3\n i u v\nC 1 0.5 -1.5e-03\n", ""},
      {"# vtk DataFile Version 2.0\nNIVRA 2 " + t + " 0.000000 seconds\nASCII\nPOINTS 2 float\n1 2 3\n4 5 6\n",
        ""},
      {t + "\n  i  j  depth\n1 1 0.5\n", ""},
      {"TITLE = \"FE_" + t + " 0.000000 sec. \"\nZONE N=2\n1.0 2.0\n", ""},
      {"/* Inlet area_x: 12.500000 m2 */\n/* OpenFOAM U file from NIVRA 2 " + t + " */\n\ninternalField uniform 0;\n",
        ""},
      {"T" + title + "\nF 2 YHUWX        run choice\n", ""},
      {t + " 0.000000 seconds\nC 1 0.5 nan\n", "nan, value 3 of line 2 \"C 1 0.5 nan\""},
      {"NIVRA 2 " + t + "\n1.5\n" + t + "\n", "nan, value 1 of line 3 \"" + t + "\""},
      {"1 2 3\n" + t + "\n", "nan, value 1 of line 2 \"" + t + "\""},
  };
  for (std::string_view pattern : OwnOutputNames) {
    std::string name;
    for (char ch : pattern) name += ch == '#' ? std::string("7") : std::string(1, ch);
    test::CaseDir dir;
    const auto model = std::make_unique<Model>(dir.path());
    Model& m = *model;
    test::storeTitle(m.ctl, title);
    for (const Case& k : cases) {
      SCOPED_TRACE(name + ": " + k.text);
      dir.write(name, "the user's file\n");
      const int code = test::exitCodeOf([&] { replaceOrEnd(m, OwnName::made(name), k.text); });
      const bool refused = !k.refused.empty();
      EXPECT_EQ(code, refused ? 1 : 0);
      EXPECT_EQ(dir.read(name), refused ? std::string("the user's file\n") : k.text);
      if (refused) {
        EXPECT_NE(m.log.lastFatal().message.find("not a number: " + k.refused + "; the run stops"), std::string::npos)
            << m.log.lastFatal().message;
      }
    }
  }
}

// A file of 8-byte numbers is read as such: the place of the first that
// is no finite number.
TEST(ReplacingFile, AFileOfEightByteNumbersIsReadAsNumbers) {
  test::CaseDir dir;
  const auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  dir.write("resultb", "before");
  const double good[] = {1.0, -2.5e300, 0.0};
  {
    ReplacingFile f(m, "resultb", {}, FileContent::Doubles);
    std::fwrite(good, sizeof(double), 3, f.get());
    EXPECT_TRUE(f.commit().whole());
  }
  EXPECT_EQ(dir.read("resultb").size(), sizeof good);
  const double bad[] = {1.0, 2.0, std::numeric_limits<double>::infinity(), 0.0};
  const int code = test::exitCodeOf([&] {
    ReplacingFile f(m, "resultb", {}, FileContent::Doubles);
    std::fwrite(bad, sizeof(double), 4, f.get());
    commitOrEnd(m, f, "resultb");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(dir.read("resultb").size(), sizeof good);
  EXPECT_NE(m.log.lastFatal().message.find("not a number: inf, number 3 of the file"), std::string::npos);
}

// Appending creates a missing file and adds to the end of an existing one;
// a file that cannot be opened is reported.
TEST(AppendFile, CreatesThenAppends) {
  test::CaseDir dir;
  EXPECT_TRUE(appendFile(dir / "log", "first\n"));
  EXPECT_TRUE(appendFile(dir / "log", "second\n"));
  EXPECT_EQ(dir.read("log"), "first\nsecond\n");
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(appendFile(dir / "folder", "text\n"));
  EXPECT_FALSE(appendFile(dir / "no-such-folder" / "log", "text\n"));
}

}  // namespace
}  // namespace nivra
