// Pause points of the water flow on a worker thread: the user's pause
// values 3 and 4, the step requests for one inner (100) and one outer (101)
// loop, Go, the halt on a fault, and a run without a window, where no pause
// point waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "model/model.h"
#include "model/pause_point.h"
#include "support/fatal_exit.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// A model in its own case folder and a worker that runs a few inner
// iterations of pause points 3 and 4, counting where it has got to.
struct PauseWorker {
  test::CaseDir dir;
  std::unique_ptr<Model> model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  std::atomic<int> atPoint3{0};  // times point 3 was passed
  std::atomic<int> atPoint4{0};  // times point 4 was passed
  std::atomic<bool> done{false};
  std::thread worker;

  void start(int innerIterations) {
    worker = std::thread([this, innerIterations] {
      for (int i = 0; i < innerIterations; ++i) {
        pauseBeforeCorrections(m);
        ++atPoint3;
        pauseAfterCorrections(m);
        ++atPoint4;
      }
      done = true;
    });
  }
  // The worker stays where it is: nothing changes for a short while.
  bool holds(int three, int four) {
    return !waitUntil([&] { return atPoint3.load() != three || atPoint4.load() != four || done.load(); }, 30ms);
  }
  ~PauseWorker() {
    pauseGo(m);
    if (worker.joinable()) worker.join();
  }
};

TEST(PausePoints, Point3HoldsTheWorkerWithItsTextUntilGo) {
  PauseWorker w;
  requestPause(w.m, 3);
  w.start(2);
  ASSERT_TRUE(waitUntil([&] { return w.m.WarningText.get() == "PauseFlag = 3"; }));
  EXPECT_TRUE(w.holds(0, 0));
  pauseGo(w.m);
  ASSERT_TRUE(waitUntil([&] { return w.done.load(); }));
  EXPECT_EQ(w.atPoint4.load(), 2);
  EXPECT_EQ(w.m.WarningText.get(), " Go ");
  EXPECT_EQ(w.m.flags.PauseFlag.load(), PauseGo);
}

TEST(PausePoints, StoringFourAtPointThreeMovesTheHaltToPointFour) {
  PauseWorker w;
  requestPause(w.m, 3);
  w.start(2);
  ASSERT_TRUE(waitUntil([&] { return w.m.WarningText.get() == "PauseFlag = 3"; }));
  requestPause(w.m, 4);
  // The corrections of the same inner iteration are done, then point 4 holds.
  ASSERT_TRUE(waitUntil([&] { return w.m.WarningText.get() == "PauseFlag = 4"; }));
  EXPECT_TRUE(w.holds(1, 0));
  pauseGo(w.m);
  ASSERT_TRUE(waitUntil([&] { return w.done.load(); }));
}

TEST(PausePoints, OneInnerLoopRunsToPointThreeOfTheNextIteration) {
  PauseWorker w;
  requestPause(w.m, PauseOneInnerLoop);
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 100);
  w.start(3);
  // Point 3 turned 100 into 3 and let the worker on; it halts at point 3
  // of the second inner iteration.
  ASSERT_TRUE(waitUntil([&] { return w.atPoint4.load() == 1; }));
  EXPECT_TRUE(w.holds(1, 1));
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 3);
  EXPECT_EQ(w.m.WarningText.get(), "PauseFlag = 3");
  // Another inner loop: one more iteration, then the halt again.
  requestPause(w.m, PauseOneInnerLoop);
  ASSERT_TRUE(waitUntil([&] { return w.atPoint4.load() == 2; }));
  EXPECT_TRUE(w.holds(2, 2));
  pauseGo(w.m);
  ASSERT_TRUE(waitUntil([&] { return w.done.load(); }));
  EXPECT_EQ(w.atPoint3.load(), 3);
}

TEST(PausePoints, OneOuterLoopBecomesThePointBeforeTheGridGeneration) {
  PauseWorker w;
  requestPause(w.m, PauseOneOuterLoop);
  w.start(3);
  // The inner iterations no longer halt: point 3 made the request point 1,
  // which only the grid generation waits at.
  ASSERT_TRUE(waitUntil([&] { return w.done.load(); }));
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 1);
  std::atomic<bool> generated{false};
  std::thread grid([&] {
    pausePoint(w.m, 1, "PauseFlag = 1");
    generated = true;
  });
  EXPECT_FALSE(waitUntil([&] { return generated.load(); }, 30ms));
  pauseGo(w.m);
  grid.join();
  EXPECT_TRUE(generated.load());
}

TEST(PausePoints, StepRequestsOfASedimentRunAreNotTakenByTheWaterFlow) {
  PauseWorker w;
  w.m.ctl.TransientSediment = 1;
  const struct {
    int asked, stored;
  } cases[] = {{PauseOneInnerLoop, 102}, {PauseOneOuterLoop, 103}, {3, 3}};
  for (const auto& k : cases) {
    requestPause(w.m, k.asked);
    EXPECT_EQ(w.m.flags.PauseFlag.load(), k.stored);
  }
  requestPause(w.m, PauseOneInnerLoop);
  w.start(2);
  ASSERT_TRUE(waitUntil([&] { return w.done.load(); }));  // 102: every point passes
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 102);
}

TEST(PausePoints, GoWhileNoWorkerRunsOnlyStoresZero) {
  test::CaseDir dir;
  auto m = std::make_unique<Model>(dir.path());
  requestPause(*m, 4);
  pauseGo(*m);
  EXPECT_EQ(m->flags.PauseFlag.load(), 0);
  EXPECT_EQ(m->WarningText.get(), " Go ");
}

TEST(PausePoints, AFaultHaltsTheWorkerAtItsPointUntilGo) {
  PauseWorker w;
  std::atomic<bool> after{false};
  std::thread worker([&] {
    haltOnFault(w.m, 11, "PauseFlag = 11", "the reason\n");
    after = true;
  });
  ASSERT_TRUE(waitUntil([&] { return w.m.flags.PauseFlag.load() == 11; }));
  EXPECT_FALSE(waitUntil([&] { return after.load(); }, 30ms));
  EXPECT_EQ(w.m.WarningText.get(), "PauseFlag = 11");
  pauseGo(w.m);
  worker.join();
  EXPECT_TRUE(after.load());
}

TEST(PausePoints, WithoutAWindowNoPointWaits) {
  PauseWorker w;
  w.m.flags.NoWindow = 1;
  requestPause(w.m, 3);
  w.start(2);
  ASSERT_TRUE(waitUntil([&] { return w.done.load(); }));
  EXPECT_EQ(w.atPoint4.load(), 2);
  EXPECT_NE(w.m.log.contents().find("PauseFlag = 3: no window to continue from"), std::string::npos);
}

// The reason of the end is the fault that made the run halt, not the
// missing window; the log keeps what the caller wrote, once.
TEST(PausePoints, WithoutAWindowAFaultEndsTheRunWithItsReason) {
  test::CaseDir dir;
  auto m = std::make_unique<Model>(dir.path());
  m->flags.NoWindow = 1;
  const std::string reason = "Bug found for z values in grid: (3,4), Iter = 7\n";
  m->log.text(reason + "Z levels: 1.000000 1e+30\n");
  EXPECT_EQ(test::exitCodeOf([&] { haltOnFault(*m, 40, "Bug in grid found", reason); }), 1);
  EXPECT_EQ(m->flags.PauseFlag.load(), 0);  // no halt was armed
  EXPECT_EQ(m->log.lastFatal().message, reason);
  EXPECT_EQ(m->log.contents(), reason + "Z levels: 1.000000 1e+30\n");
  EXPECT_EQ(m->WarningText.get(), "Bug in grid found");
}

}  // namespace
}  // namespace nivra
