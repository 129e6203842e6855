// The message line of a run without a window on the terminal: each text the
// computation shows is written once, in order, and the writing stops when
// the initial run has ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

TEST(BatchProgress, EachNewMessageLineOnceUntilTheRunEnds) {
  test::CaseDir dir;
  Model m(dir.path());
  // The follower writes through its own stream (flushed after each line);
  // the test reads the file by name.
  std::FILE* out = std::fopen((dir / "progress").c_str(), "w");
  ASSERT_NE(out, nullptr);
  auto contents = [&] { return dir.read("progress"); };
  m.flags.InitialRunEnded = 0;
  m.WarningText.set("1 ResMax: 9.99e-01 for eq: 1");
  std::thread follower([&] { followInitialRun(m, out, std::chrono::milliseconds(1)); });
  auto printed = [&](const char* line) {
    return test::waitUntil([&] { return contents().find(line) != std::string::npos; });
  };
  EXPECT_TRUE(printed("1 ResMax: 9.99e-01 for eq: 1\n"));
  m.WarningText.set("2 ResMax: 4.98e-01 for eq: 4");
  EXPECT_TRUE(printed("2 ResMax: 4.98e-01 for eq: 4\n"));
  m.flags.InitialRunEnded = 1;
  follower.join();
  m.WarningText.set("not shown");
  EXPECT_EQ(contents(), "1 ResMax: 9.99e-01 for eq: 1\n2 ResMax: 4.98e-01 for eq: 4\n");
  std::fclose(out);
}

}  // namespace
}  // namespace nivra
