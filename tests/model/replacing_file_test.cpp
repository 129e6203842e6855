#include "model/replacing_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  dir.write("out", "old contents\n");
  {
    ReplacingFile f(dir / "out");
    ASSERT_TRUE(f);
    std::fputs("new contents\n", f.get());
    EXPECT_EQ(dir.read("out"), "old contents\n");  // still the old file while writing
    EXPECT_EQ(otherFiles(dir, "out"), 1);           // the temporary beside it
    EXPECT_TRUE(f.commit());
  }
  EXPECT_EQ(dir.read("out"), "new contents\n");
  EXPECT_EQ(otherFiles(dir, "out"), 0);
}

TEST(ReplacingFile, AnAbandonedWriteLeavesTheTargetAndNoTemporary) {
  test::CaseDir dir;
  dir.write("out", "old contents\n");
  {
    ReplacingFile f(dir / "out");
    std::fputs("half a fi", f.get());
  }
  EXPECT_EQ(dir.read("out"), "old contents\n");
  EXPECT_EQ(otherFiles(dir, "out"), 0);
}

TEST(ReplacingFile, ATargetThatCannotBeReplacedIsReported) {
  test::CaseDir dir;
  std::filesystem::create_directory(dir / "out");
  dir.write("out/inside", "x");
  EXPECT_FALSE(replaceFile(dir / "out", "text\n"));
  EXPECT_EQ(otherFiles(dir, "out"), 0);
  EXPECT_FALSE(replaceFile(dir / "no-such-folder" / "out", "text\n"));
  EXPECT_TRUE(replaceFile(dir / "other", "text\n"));
  EXPECT_EQ(dir.read("other"), "text\n");
}

// A numbered series "snap.N": the first name that no file has.
NextName firstFree(const test::CaseDir& dir) {
  return [&dir] {
    int n = 0;
    while (dir.exists("snap." + std::to_string(n))) ++n;
    return dir / ("snap." + std::to_string(n));
  };
}

// A file of a numbered series never replaces one that another writer put
// under its name while it was written: it takes the next free name. Only
// when the series offers no other name (it is full) is a file replaced.
TEST(ReplacingFile, ANumberedFileTakesTheNextFreeNameInsteadOfReplacing) {
  test::CaseDir dir;
  ReplacingFile f(dir / "snap.0", firstFree(dir));
  ASSERT_TRUE(f);
  std::fputs("mine\n", f.get());
  dir.write("snap.0", "theirs 0\n");  // written meanwhile by another writer
  dir.write("snap.1", "theirs 1\n");
  ASSERT_TRUE(f.commit());
  EXPECT_EQ(f.target(), dir / "snap.2");
  EXPECT_EQ(dir.read("snap.0"), "theirs 0\n");
  EXPECT_EQ(dir.read("snap.1"), "theirs 1\n");
  EXPECT_EQ(dir.read("snap.2"), "mine\n");
  EXPECT_EQ(otherFiles(dir, "snap.0"), 2);  // snap.1, snap.2, no temporary

  // A full series offers the taken name again: that file is replaced.
  EXPECT_TRUE(replaceFile(dir / "snap.1", "last\n", [&dir] { return dir / "snap.1"; }));
  EXPECT_EQ(dir.read("snap.1"), "last\n");
  // Without a chooser a file is replaced as ever.
  EXPECT_TRUE(replaceFile(dir / "snap.0", "plain\n"));
  EXPECT_EQ(dir.read("snap.0"), "plain\n");
}

// The system's pid_max as its file holds it.
std::string pidMax() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  long n = 0;
  in >> n;
  return std::to_string(n > 0 ? n : 4194304);
}

// The temporaries of a process that has ended go; those of a living one
// (this test) stay, as does every name that is not of our temporaries: a
// file of the user's named like a temporary stays whether or not its
// number is the id of a living process, and so does one whose number is no
// process id at all.
TEST(ReplacingFile, StaleTemporariesOfEndedProcessesAreRemoved) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(ended, &status, 0), ended);
  const std::string e = std::to_string(ended), live = std::to_string(::getpid());
  test::CaseDir dir;
  const std::vector<std::string> stale = {"alldata.0." + e + "-13.tmp", "result." + e + "-4.tmp",
                                          "paru3_00012.vtk." + e + "-2.tmp", "con2res.mpi3.new." + e + "-0.tmp"};
  const std::vector<std::string> kept = {
      "result." + live + "-4.tmp", "notes.tmp", "result.12a-4.tmp", "result." + e + "-.tmp", "." + e + "-1.tmp",
      "result." + e + "-4.tmp.old",
      // the user's: names like temporaries, of ended and living processes
      "backup.20231231-7.tmp", "notes.2024-1.tmp", "data.123456789-0.tmp", "backup." + e + "-7.tmp",
      "notes." + live + "-1.tmp", "resulting." + e + "-1.tmp", "alldata.x." + e + "-1.tmp",
      // own names with a number no process can have: a date, or the system's
      // pid_max (pids stay below it)
      "result.20240101-1.tmp", "result." + pidMax() + "-1.tmp"};
  for (const std::string& name : stale) dir.write(name, "half");
  for (const std::string& name : kept) dir.write(name, "kept");
  std::filesystem::create_directory(dir / ("folder." + e + "-1.tmp"));
  EXPECT_EQ(removeStaleTemporaries(dir.path()), static_cast<int>(stale.size()));
  for (const std::string& name : stale) EXPECT_FALSE(dir.exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(dir.exists(name)) << name;
  EXPECT_TRUE(dir.exists("folder." + e + "-1.tmp"));
  EXPECT_EQ(removeStaleTemporaries(dir / "no-such-folder"), 0);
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
