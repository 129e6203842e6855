// The Compute menu's workers: driver choice, one computation at a time,
// pause points and the F 37 refusal.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "model/fatal.h"
#include "runcontrol/runcontrol.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct DriverCase {
  int fast, levels, hydrostatic, mbFlowNew;
  const char* menu;     // Compute > Waterflow
  const char* letterW;  // initial-run letter W
};

TEST(Workers, DriverChoiceOfTheMenuAndOfLetterW) {
  const DriverCase cases[] = {
      {0, 0, 0, 0, "WaterSolve", "WaterSolve"},
      {1, 1, 1, 0, "WaterSolveFast", "WaterSolveFast"},
      {0, 1, 1, 0, "WaterSolveGridLevels", "WaterSolveGridLevels"},
      {0, 0, 1, 0, "MbFlow2DHystat", "MbFlow2DHystat"},
      {0, 0, 2, 0, nullptr, nullptr},
      {0, 0, 3, 0, nullptr, "MbFlow2D"},
      {0, -1, 0, 0, nullptr, nullptr},
      {0, 0, 0, 1, "WaterSolve", "MbFlowNew"},  // F 328 leaves the menu's choice alone
      {1, 0, 0, 1, "WaterSolveFast", "MbFlowNew"},
  };
  test::RecordingServices rec;
  Services s = rec.services();
  auto name = [&](const ServiceFn* f) -> const char* {
    if (!f) return nullptr;
    if (f == &s.WaterSolve) return "WaterSolve";
    if (f == &s.WaterSolveFast) return "WaterSolveFast";
    if (f == &s.WaterSolveGridLevels) return "WaterSolveGridLevels";
    if (f == &s.MbFlow2DHystat) return "MbFlow2DHystat";
    if (f == &s.MbFlow2D) return "MbFlow2D";
    if (f == &s.MbFlowNew) return "MbFlowNew";
    return "?";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fast << " " << c.levels << " " << c.hydrostatic << " " << c.mbFlowNew);
    test::CaseDir dir;
    Model m(dir.path());
    m.ctl.FastSolver = c.fast;
    m.ctl.GridLevels = c.levels;
    m.ctl.Hydrostatic = c.hydrostatic;
    m.ctl.UseMbFlowNew = c.mbFlowNew;
    EXPECT_STREQ(name(chooseWaterFlowDriver(m, s)), c.menu);
    EXPECT_STREQ(name(chooseLetterWDriver(m, s)), c.letterW);
  }
}

TEST(Workers, NoMatchingDriverComputesNothingAndLeavesTheFlagAtZero) {
  test::CaseDir dir;
  Model m(dir.path());
  m.ctl.Hydrostatic = 2;
  test::RecordingServices rec;
  waterFlowThread(m, rec.services());
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
}

TEST(Workers, TwoWaterflowStartsInARowRunOneDriver) {
  test::CaseDir dir;
  Model m(dir.path());
  test::RecordingServices rec;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  rec.onCall = [released](const std::string&, Model&) { released.wait(); };
  startWaterFlowThread(m, rec.services());
  startWaterFlowThread(m, rec.services());  // before the first worker set ComputeRunning
  ASSERT_TRUE(waitFor([&] { return m.flags.ComputeRunning.load() == 1; }));
  startWaterFlowThread(m, rec.services());  // while the driver runs
  startSedimentThread(m, rec.services());
  startWaterQualityThread(m, rec.services());
  release.set_value();
  ASSERT_TRUE(waitFor([&] { return m.flags.ComputeSlot.load() == 0; }));
  EXPECT_EQ(rec.calls(), std::vector<std::string>{"WaterSolve"});
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
  EXPECT_FALSE(m.WarningText.get().empty());  // the refused commands say so
}

TEST(Workers, TheInitialRunHoldsTheComputeSlot) {
  test::CaseDir dir;
  dir.write("control", "F 2 W\n");
  Model m(dir.path());
  test::RecordingServices rec;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  rec.onCall = [released](const std::string&, Model&) { released.wait(); };
  startInitialRunThread(m, rec.services());
  ASSERT_TRUE(waitFor([&] { return m.flags.ControlFileRead.load() == 1; }));
  startWaterQualityThread(m, rec.services());  // ComputeRunning is 0 here, the slot is not free
  release.set_value();
  ASSERT_TRUE(waitFor([&] { return m.flags.InitialRunEnded.load() == 1; }));
  ASSERT_TRUE(waitFor([&] { return m.flags.ComputeSlot.load() == 0; }));
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"ComputeRange", "WaterSolve"}));
}

TEST(Workers, SedimentWorkerEndsAtOnceWhileASedimentRunIsMarked) {
  test::CaseDir dir;
  Model m(dir.path());
  m.flags.SedimentRunning = 1;
  test::RecordingServices rec;
  sedimentThread(m, rec.services());
  EXPECT_TRUE(rec.calls().empty());
  m.flags.SedimentRunning = 0;
  sedimentThread(m, rec.services());
  EXPECT_EQ(rec.calls(), std::vector<std::string>{"morphology_tsc"});
  EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
}

TEST(Workers, SteadyRunNeverReadsTimeiAndTransientFailureComputesNothing) {
  test::CaseDir dir;
  Model m(dir.path());
  test::RecordingServices rec;
  rec.setResult("readTimei", 3);
  m.ctl.TimeStep = 1e-8;  // steady
  waterFlowThread(m, rec.services());
  EXPECT_EQ(rec.calls(), std::vector<std::string>{"WaterSolve"});

  test::RecordingServices rec2;
  rec2.setResult("readTimei", 3);
  m.ctl.TimeStep = 10.0;
  m.ctl.TransientSediment = 2;  // the broken "timei" ends the worker before the F 37 test
  waterFlowThread(m, rec2.services());
  sedimentThread(m, rec2.services());
  waterQualityThread(m, rec2.services());
  EXPECT_EQ(rec2.calls(), (std::vector<std::string>{"readTimei", "readTimei", "readTimei"}));
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
}

TEST(Workers, WaterflowWithF37EndsWithItsMessage) {
  test::CaseDir dir;
  Model m(dir.path());
  m.ctl.TransientSediment = 2;
  test::RecordingServices rec;
  try {
    waterFlowThread(m, rec.services());
    FAIL() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -7);
  }
  EXPECT_EQ(dir.read("boogie"), "Error in control file: Remove the F 37 data set when computing the water flow only\n");
  EXPECT_TRUE(rec.calls().empty());
}

TEST(Workers, AFatalExitInAWorkerEndsTheProcessWithItsCode) {
  test::CaseDir dir;
  Model m(dir.path());
  std::atomic<int> code{1000};
  m.exitProcess = [&](int c) { code = c; };
  m.ctl.TransientSediment = 1;
  test::RecordingServices rec;
  startWaterFlowThread(m, rec.services());
  ASSERT_TRUE(waitFor([&] { return m.flags.ComputeSlot.load() == 0; }));
  EXPECT_EQ(code.load(), -7);
}

TEST(Workers, PausePointWaitsUntilGo) {
  test::CaseDir dir;
  Model m(dir.path());
  m.flags.PauseFlag = 5;
  std::atomic<int> passed{0};
  std::thread worker([&] {
    pausePoint(m, 6);  // another point: no wait
    passed = 1;
    pausePoint(m, 5);
    passed = 2;
  });
  ASSERT_TRUE(waitFor([&] { return passed.load() == 1; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(passed.load(), 1);
  m.flags.PauseFlag = 0;  // Compute > Go
  worker.join();
  EXPECT_EQ(passed.load(), 2);
}

}  // namespace
}  // namespace nivra
