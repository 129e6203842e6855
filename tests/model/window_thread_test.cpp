// The window thread's mark: a pause point met there does not wait and a
// fault halt met there throws its text; other threads are not marked.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/model.h"
#include "model/pause_point.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

TEST(WindowThread, TheMarkHoldsForItsOuterScopeOnThisThreadOnly) {
  EXPECT_FALSE(onWindowThread());
  {
    WindowThreadScope outer;
    {
      WindowThreadScope inner;
      EXPECT_TRUE(onWindowThread());
    }
    EXPECT_TRUE(onWindowThread());  // the inner scope leaves the mark to the outer one
    bool otherMarked = true;
    std::thread([&] { otherMarked = onWindowThread(); }).join();
    EXPECT_FALSE(otherMarked);
  }
  EXPECT_FALSE(onWindowThread());
}

TEST(WindowThread, APausePointDoesNotWaitAndAFaultHaltThrowsItsText) {
  test::CaseDir dir;
  Model m(dir.path());
  m.flags.PauseFlag = 3;
  WindowThreadScope window;
  pausePoint(m, 3, "PauseFlag = 3");  // returns at once
  EXPECT_EQ(m.flags.PauseFlag.load(), 3);
  try {
    haltOnFault(m, 10073, "Error, negative depth", "Error, negative depth\n");
    ADD_FAILURE() << "the halt returned";
  } catch (const FaultHalt& halt) {
    EXPECT_EQ(halt.text, "Error, negative depth");
  }
  EXPECT_EQ(m.WarningText.get(), "Error, negative depth");
  EXPECT_EQ(m.flags.PauseFlag.load(), 3);  // no halt stored for a worker to meet
}

}  // namespace
}  // namespace nivra
