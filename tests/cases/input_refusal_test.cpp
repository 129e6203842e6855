// No output follows a symbolic link out of the case folder: real
// nivra2-batch runs with the log, the residual log and the control file as
// links to files outside. (Input a run cannot take, and the user's files
// it leaves alone, are the table of failed_run_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;
using test::Ended;

// "boogie", "reslog" (F 293) and "control" as symbolic links to files
// outside the case folder: the run writes through none of them, the files
// outside stay as they were and a dangling link makes no file appear. A
// log or residual log it cannot open ends the run with its code; a control
// read through a link is only read.
TEST(InputRefusal, NoOutputFollowsASymbolicLinkOutOfTheFolder) {
  struct Link {
    const char* name;  // the link in the case folder
    bool dangling;     // its target does not exist
    const char* control;
    int code;
    const char* err;
  } links[] = {
      {"boogie", false, "F 2 X\n", 253, "nivra2-batch: stopped with code 253: cannot open file 'boogie'\n"},
      {"reslog", false, "F 2 X\nF 293 1\n", 252,
       "nivra2-batch: stopped with code 252: Error, cannot open file 'reslog'\n"},
      {"control", true, nullptr, 252, "nivra2-batch: stopped with code 252: Error, cannot open file 'control'\n"},
      {"control", false, nullptr, 0, ""},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(std::string(l.name) + (l.dangling ? " (dangling)" : ""));
    CaseDir outside, dir;
    const std::string victim = l.control ? "the user's own file\n" : "F 2 X\n";
    if (!l.dangling) outside.write("victim", victim);
    if (l.control) dir.write("control", l.control);
    fs::create_symlink(outside / "victim", dir / l.name);
    const Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, l.code) << r.err;
    EXPECT_EQ(r.err, l.err);
    if (l.dangling)
      EXPECT_FALSE(fs::exists(outside / "victim"));
    else
      EXPECT_EQ(outside.read("victim"), victim);
    EXPECT_TRUE(fs::is_symlink(dir / l.name));
  }
}

}  // namespace
}  // namespace nivra
