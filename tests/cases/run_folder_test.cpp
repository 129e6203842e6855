// One run per case folder, and a run that stops says why on its terminal:
// nivra2-batch started as real processes, two at a time in one folder, with
// a fatal end, with a log it cannot write, and after a killed run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/folder_lock.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;
using test::shellCode;

// ---- processes ----

using test::codeOf;
using test::Ended;
using test::runBatch;

// ---- the folder as files ----

// Every entry of a folder: its kind, size, time of change and contents.
using Entry = std::tuple<int, std::uintmax_t, long long, std::string>;
std::map<std::string, Entry> folderState(const CaseDir& dir) {
  std::map<std::string, Entry> state;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    const std::string name = e.path().filename().string();
    const bool regular = S_ISREG(st.st_mode);
    state[name] = {static_cast<int>(st.st_mode), regular ? static_cast<std::uintmax_t>(st.st_size) : 0,
                   st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, regular ? dir.read(name) : ""};
  }
  return state;
}

constexpr const char* Refusal = "nivra2-batch: another run uses this folder\n";
constexpr int RefusalCode = 4;

// A second run while the folder is held: the message, its code, and not one
// file created, written or removed - "control" and "boogie" included.
TEST(RunFolder, ARunInAFolderAnotherRunHoldsIsRefusedAndTouchesNothing) {
  struct Case {
    const char* name;
    const char* control;  // nullptr: an empty folder (a first start would create "control")
    int aloneCode;        // the created "control" asks for no run letter: 1
  } cases[] = {{"empty folder", nullptr, 1}, {"case folder", "F 2 X\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir;
    if (c.control) {
      dir.write("control", c.control);
      dir.write("boogie", "the log of the run that holds the folder\n");
      dir.write("alldata.0", "a snapshot\n");
    }
    const auto before = folderState(dir);
    {
      FolderLock held;  // the run that holds the folder
      ASSERT_EQ(held.take(dir.path()), FolderLock::Outcome::Held);
      const Ended second = runBatch(dir.path());
      EXPECT_EQ(second.code, RefusalCode);
      EXPECT_EQ(second.err, Refusal);
      EXPECT_EQ(folderState(dir), before);
    }
    // Once the folder is free the run goes.
    const Ended alone = runBatch(dir.path());
    EXPECT_EQ(alone.code, c.aloneCode) << alone.err;
    if (c.aloneCode == 0) {
      EXPECT_EQ(alone.err, "");
    } else {
      EXPECT_NE(alone.err.find("no run letter in F 2"), std::string::npos) << alone.err;
    }
    EXPECT_TRUE(dir.exists("control"));
  }
}

// Two real runs in one folder. The first waits in its control-file read on
// "inspace", a pipe that the test holds open, so the second starts while
// the first surely runs. The second is refused; the first, let go, ends as
// the same run alone in a folder of its own: the same log, the same
// snapshots. A second run that the lock does not stop would wait on the
// pipe as well: it has a deadline, so that it fails instead of hanging.
TEST(RunFolder, TwoRunsInOneFolderTheSecondIsRefusedTheFirstEndsAsAlone) {
  const std::string control = test::reachControl("YHUWJJ", 0);
  CaseDir both, alone, out;
  for (const CaseDir* d : {&both, &alone}) {
    d->write("koosurf", test::reachKoosurf());
    d->write("control", control);
  }
  alone.write("inspace", "");  // what the pipe gives: nothing
  ASSERT_EQ(::mkfifo((both / "inspace").c_str(), 0644), 0);

  const pid_t first = test::startProgram({NIVRA_BATCH, both.path().string()}, out / "first");
  int pipe = -1;
  int firstEnded = 0;
  // The pipe opens for writing once the first run reads it.
  ASSERT_TRUE(test::waitUntil([&] {
    pipe = ::open((both / "inspace").c_str(), O_WRONLY | O_NONBLOCK);
    if (pipe >= 0) return true;
    firstEnded = ::waitpid(first, nullptr, WNOHANG) == first;
    return firstEnded != 0;
  }));
  ASSERT_EQ(firstEnded, 0) << out.read("first");
  const auto during = folderState(both);
  const Ended second = runBatch(both.path(), {.deadline = test::ThreadDeadline});
  EXPECT_EQ(second.code, RefusalCode);
  EXPECT_EQ(second.err, Refusal);
  EXPECT_EQ(folderState(both), during);  // "boogie" of the first run included
  ::close(pipe);
  EXPECT_EQ(codeOf(first), 0) << out.read("first");
  EXPECT_EQ(out.read("first"), "");

  const Ended single = runBatch(alone.path());
  ASSERT_EQ(single.code, 0) << single.err;
  std::vector<std::string> names, namesAlone;
  for (const auto& [name, entry] : folderState(both)) names.push_back(name);
  for (const auto& [name, entry] : folderState(alone)) namesAlone.push_back(name);
  EXPECT_EQ(names, namesAlone);
  for (const char* name : {"boogie", "alldata.0", "alldata.1", "unstruc"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(both.read(name).empty());
    EXPECT_EQ(both.read(name), alone.read(name));
  }
}

// Every end other than 0 says on stderr with what code and why: the
// message that went to "boogie", or the message line where the run stopped
// without one. A normal end says nothing.
TEST(RunFolder, AnEndOtherThanZeroSaysWhyOnStderr) {
  struct Case {
    const char* name;
    const char* control;
    int code;
    const char* err;
  } cases[] = {
      {"P 0", "P 0\n", shellCode(-1),
       "nivra2-batch: stopped with code 255: Error in boogie file: data set P 0 does not exist\n"},
      // Letter W on the reach's grid (without one it would stop for that).
      {"F 37 with letter W", "G 1 10 20 11 1\nF 2 YW\nF 37 1\nF 64 11\nN 0 1 1.0\n", shellCode(-5),
       "nivra2-batch: stopped with code 251: Error in control file. The F 37 data set should not be used\n"
       "when computing only water flow (F 2 W)\n"},
      // A broken "timei" stops the run before letter W, with the message line.
      {"a time series it cannot read", "G 1 10 20 11 1\nF 2 YW\nF 17 10\n", 1,
       "nivra2-batch: stopped with code 1: Error in 'timei' file: code 8\n"},
      {"letter X", "F 2 X\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir;
    dir.write("control", c.control);
    dir.write("koosurf", test::reachKoosurf());
    dir.write("timei", "I x\n");
    const Ended r = runBatch(dir.path());
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err) << dir.read("boogie");
  }
}

// A log that cannot be written ends the run with -3 and nothing in any
// file: stderr says so. Two ways to a log the run cannot create: a folder
// in its place, and a folder the run may not write (the test runs as root,
// who may write anywhere, so the program runs as the user nobody).
TEST(RunFolder, ALogThatCannotBeWrittenIsToldOnStderr) {
  constexpr const char* CannotWriteLog = "nivra2-batch: stopped with code 253: cannot open file 'boogie'\n";
  {
    CaseDir dir;
    dir.write("control", "F 2 X\n");
    fs::create_directory(dir / "boogie");
    const Ended r = runBatch(dir.path());
    EXPECT_EQ(r.code, shellCode(-3));
    EXPECT_EQ(r.err, CannotWriteLog);
  }
  CaseDir dir;
  dir.write("control", "F 2 X\n");
  std::vector<std::string> as;
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to run as another user";
    as = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  fs::permissions(dir.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto before = folderState(dir);
  const Ended r = runBatch(dir.path(), {.prefix = as});
  fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.code, shellCode(-3));
  EXPECT_EQ(r.err, CannotWriteLog);
  EXPECT_EQ(folderState(dir), before);
}

// What a killed run left half-written (".nivra2.<target>.<process>-<n>.tmp")
// goes at the next start, the temporary a writer ended part way left among
// it; a temporary of a process that lives stays, and so does every file
// not of that form: a user's copy named by year and month, and what an
// older build left under "<target>.<process>-<n>.tmp" (now the user's).
TEST(RunFolder, TemporariesOfADeadRunGoAtTheNextStart) {
  CaseDir dir;
  dir.write("control", "F 2 X\n");
  const pid_t dead = ::fork();
  if (dead == 0) {  // a writer that ends part way, as if killed: nothing cleans up
    const auto m = std::make_unique<Model>(dir.path());
    ReplacingFile f(*m, "koomin.bed");
    std::fputs("half a fi", f.get());
    std::fflush(f.get());
    ::_exit(0);
  }
  ASSERT_EQ(codeOf(dead), 0);
  const auto left = folderState(dir);
  ASSERT_EQ(left.size(), 2u) << "the writer left its temporary beside control";
  const std::string d = std::to_string(dead), live = std::to_string(::getpid());
  const std::vector<std::string> stale = {".nivra2.alldata.0." + d + "-13.tmp", ".nivra2.result." + d + "-4.tmp",
                                          ".nivra2.koosurf.1." + d + "-2.tmp", ".nivra2.cellvol." + d + "-0.tmp"};
  const std::vector<std::string> kept = {".nivra2.result." + live + "-4.tmp", ".nivra2.notes." + d + "-1.tmp",
                                         // the user's
                                         "result.2024-12.tmp", "notes.tmp", "backup.20231231-7.tmp",
                                         // an older build's
                                         "result." + d + "-4.tmp", "koomin.bed." + d + "-0.tmp"};
  for (const std::string& name : stale) dir.write(name, "half a fi");
  for (const std::string& name : kept) dir.write(name, "kept");
  const Ended r = runBatch(dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  for (const auto& entry : left)
    EXPECT_TRUE(entry.first == "control" || !dir.exists(entry.first)) << entry.first;
  for (const std::string& name : stale) EXPECT_FALSE(dir.exists(name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(dir.read(name), "kept") << name;
}

}  // namespace
}  // namespace nivra
