// The Compute menu's workers: one computation at a time,
// pause points and the F 37 refusal.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <omp.h>

#include "model/fatal.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/sediment_inflow_source.h"
#include "runcontrol/runcontrol.h"
#include "sediment/loop/input_gap.h"
#include "support/fatal_exit.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// F 1 Q ends every flow that sets up its run through WaterSolve (-5): the
// check the window asks before Compute > Waterflow and Sediments start
// their workers must name each such driver, the grid-levels driver of
// F 152 among them, and no other. Compute > Waterflow without a driver of
// its own (F 68 3 and 4, which letters W and S compute) ends at its start
// with 1 whatever F 1 says.
TEST(Workers, F1QIsAStartFaultOfEveryFlowThroughWaterSolve) {
  struct Case {
    int fast, levels, hydrostatic, mbFlowNew;
    int waterflow, sediments;  // the codes of the two start checks
  };
  const Case cases[] = {
      {0, 0, 0, 0, -5, -5},  // WaterSolve (F 152 0)
      {0, 2, 0, 0, -5, -5},  // WaterSolveGridLevels (F 152 2)
      {0, 2, 1, 0, -5, -5},  // F 152 before the hydrostatic choice
      {1, 0, 0, 0, 0, 0},    // WaterSolveFast
      {1, 2, 0, 0, 0, 0},
      {0, 0, 1, 0, 0, 1},    // MbFlow2DHystat: the sediment run refuses every depth-averaged driver
      {0, 0, 3, 0, 1, 1},    // MbFlow2D alone, which the menu does not run
      {0, 0, 4, 0, 1, 1},    // MbFlow2D, then WaterSolve: the sediment run refuses it whatever the letter
      {0, 0, 0, 1, -5, -5},  // F 328: the menu runs WaterSolve, the sediment pass MbFlowNew, both through its frame
      {0, 0, 3, 1, 1, -5},   // the menu does not ask F 328
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fast << " " << c.levels << " " << c.hydrostatic << " " << c.mbFlowNew);
    test::CaseDir dir;
    Model m(dir.path());
    test::RecordingServices rec;
    m.services = rec.services();
    m.ctl.FastSolver = c.fast;
    m.ctl.GridLevels = c.levels;
    m.ctl.Hydrostatic = c.hydrostatic;
    m.ctl.UseMbFlowNew = c.mbFlowNew;
    m.ctl.RunLetter = 'Q';
    EXPECT_EQ(waterFlowStartFault(m).code, c.waterflow);
    // what a sediment run needs besides: a bed grading, F 37, a time step
    m.ctl.NoNDataSets = 1;
    m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
    m.ctl.TransientSediment = 1;
    m.ctl.TimeStep = 1.0;
    EXPECT_EQ(sedimentStartFault(m).code, c.sediments);
    m.ctl.RunLetter = 'N';
    EXPECT_EQ(sedimentStartFault(m).code, c.sediments == -5 ? 0 : c.sediments);
    m.ctl.TransientSediment = 0;
    EXPECT_EQ(waterFlowStartFault(m).code, c.waterflow == -5 ? 0 : c.waterflow);
  }
}

// Sediment given twice, by M data sets and by the I, J or C records of the
// series, ends a sediment run at its start (-6), in the window's check as
// in the worker's; a series of discharges alone, or no M data set, does not.
TEST(Workers, SedimentGivenTwiceIsAStartFaultOfTheSedimentRun) {
  struct Case {
    const char* name;
    int mDataSets;
    unsigned given;
    int code;
  };
  const auto bit = [](TimeiQuantity q) { return static_cast<unsigned>(q); };
  const Case cases[] = {
      {"M data sets and sediment in the series", 1, bit(TimeiQuantity::SedimentInflow), -6},
      {"M data sets and discharges in the series", 1, bit(TimeiQuantity::GroupDischarges), 0},
      {"M data sets and their own series", 1, bit(TimeiQuantity::MConcentrations), 0},
      {"sediment in the series alone", 0, bit(TimeiQuantity::SedimentInflow), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CaseDir dir;
    Model m(dir.path());
    m.ctl.NoNDataSets = 1;
    m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
    m.ctl.TransientSediment = 1;
    m.ctl.TimeStep = 1.0;
    m.ctl.FastSolver = 1;  // a flow without a start fault of its own
    m.ctl.NoMDataSets = c.mDataSets;
    m.timei.TimeiGiven = c.given;
    EXPECT_EQ(sedimentStartFault(m).code, c.code);
    EXPECT_EQ(sedimentInflowGivenTwice(m).code, c.code);
  }
}

// Combinations whose sediment cannot keep its mass end a sediment run at
// its start (1), in the window's check as in the worker's:
// - the two-layer bed of F 37 1 and 2 gives a size from its top layer only;
//   with several sizes its bottom cells would also be offered the deeper
//   layers of F 134 above 2, which it never gives up (one size, two layers
//   or the stack of F 37 3 start);
// - the velocities at the bed turned down the cross slope (F 78 1 with one
//   size, F 84 10) on a flow that no step computes anew (F 68 2); F 78 3,
//   several sizes or a computed flow start;
// - the layer slide (204) over the two-layer bed of F 37 1 and 2, which
//   holds no stack for it to move (F 37 3, or the sweeps, start);
// - block 1 as the sliding block (F 236 1), whose bed the bed change leaves
//   out, the slide block's surface moving the water before each step's
//   flow (F 236 3), and the slide block's flow on a flow given (F 236 2
//   with F 68 2); the slide block under the bed (F 236 2) starts;
// - every corner of an outflow column put back on the initial bed
//   (F 222 3); F 222 0, 1 and 2 start;
// - the sand slides or the bed adjustments (F 144) on a grid whose bed
//   levels stay put (F 255 2, F 68 2), which would compute neither; either
//   alone, or both on a moving grid, start.
TEST(Workers, CombinationsThatCannotKeepTheSedimentMassAreStartFaults) {
  struct Case {
    int mode, sizes, layers, transfer, bedLoad, hydrostatic, slideBlock, edge;
    const char* named;  // in the message; nullptr: the run starts
    int sandSlide = 0;  // F 270 value 1
    int driver = 0;     // F 255 value 1
    int adjust = 0;     // F 144 value 1
  };
  const Case cases[] = {
      {1, 2, 3, 0, 0, 0, 0, 1, "F 134"}, {2, 3, 5, 0, 0, 0, 0, 1, "F 134"}, {1, 2, 2, 0, 0, 0, 0, 1, nullptr},
      {2, 1, 5, 0, 0, 0, 0, 1, nullptr}, {3, 2, 5, 0, 0, 0, 0, 1, nullptr},  {3, 3, 3, 0, 0, 0, 0, 1, nullptr},
      {2, 1, 2, 1, 0, 2, 0, 1, "F 78"},  {3, 1, 2, 1, 0, 2, 0, 1, "F 78"},   {1, 2, 2, 0, 10, 2, 0, 1, "F 78"},
      {2, 1, 2, 3, 0, 2, 0, 1, nullptr}, {2, 2, 2, 1, 0, 2, 0, 1, nullptr},  {2, 1, 2, 1, 0, 0, 0, 1, nullptr},
      {1, 1, 2, 0, 0, 0, 1, 1, "F 236 1"}, {3, 2, 5, 0, 0, 0, 3, 1, "F 236 3"}, {1, 1, 2, 0, 0, 0, 2, 1, nullptr},
      {1, 1, 2, 0, 0, 2, 2, 1, "F 68 2"},  {3, 2, 5, 0, 0, 0, 0, 3, "F 222 3"}, {3, 2, 5, 0, 0, 0, 0, 2, nullptr},
      {1, 1, 2, 0, 0, 0, 0, 0, nullptr},
      {1, 1, 2, 0, 0, 0, 0, 1, "F 270 204", 204}, {2, 2, 2, 0, 0, 0, 0, 1, "F 270 204", 204},
      {3, 1, 2, 0, 0, 0, 0, 1, nullptr, 204},     {1, 1, 2, 0, 0, 0, 0, 1, nullptr, 5},
      {1, 2, 2, 0, 0, 0, 0, 1, nullptr, 200},
      {1, 1, 2, 0, 0, 0, 0, 1, "F 255 2", 5, 2},  {3, 2, 5, 0, 0, 0, 0, 1, "F 255 2", 200, 2},
      {1, 1, 2, 0, 0, 0, 0, 1, "F 144", 0, 2, 1}, {2, 1, 2, 0, 0, 2, 0, 1, "F 68 2", 1},
      {1, 1, 2, 0, 0, 0, 0, 1, nullptr, 0, 2},    {1, 1, 2, 0, 0, 0, 0, 1, nullptr, 5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F 37 " << c.mode << ", " << c.sizes << " sizes, F 134 " << c.layers
                                    << ", F 78 " << c.transfer << ", F 84 " << c.bedLoad << ", F 68 " << c.hydrostatic
                                    << ", F 236 " << c.slideBlock << ", F 222 " << c.edge << ", F 270 " << c.sandSlide
                                    << ", F 255 " << c.driver << ", F 144 " << c.adjust);
    test::CaseDir dir;
    Model m(dir.path());
    m.ctl.NoNDataSets = 1;
    m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
    m.ctl.TimeStep = 1.0;
    m.ctl.FastSolver = 1;  // a flow without a start fault of its own
    m.ctl.TransientSediment = c.mode;
    m.ctl.NoSizes = c.sizes;
    m.ctl.NoLayers = c.layers;
    m.ctl.BedSlopeTransferMode = c.transfer;
    m.ctl.F84Option = c.bedLoad;
    m.ctl.Hydrostatic = c.hydrostatic;
    m.ctl.SandSlideMode = c.sandSlide;
    m.ctl.SlideMode = c.slideBlock;
    if (c.slideBlock == 2) m.grid.NoBlocks = 2, m.grid.blocks[2].extra = 1;  // the slide block letter Y makes
    m.ctl.F222Option = c.edge;
    m.ctl.F255Option = c.driver;
    m.ctl.BedAdjustMode = c.adjust;
    const StartFault f = sedimentStartFault(m);
    EXPECT_EQ(f.code, c.named ? 1 : 0) << f.message;
    if (c.named) {
      EXPECT_NE(std::string(f.message).find(c.named), std::string::npos) << f.message;
    }
  }
  // F 236 2 on a grid that holds no slide block (one read by letter U).
  test::CaseDir dir;
  Model m(dir.path());
  m.ctl.NoNDataSets = 1, m.ctl.TimeStep = 1.0, m.ctl.FastSolver = 1, m.ctl.TransientSediment = 1;
  m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
  m.ctl.NoSizes = 1, m.ctl.NoLayers = 2, m.ctl.F222Option = 1, m.ctl.SlideMode = 2;
  m.grid.NoBlocks = 1;
  const StartFault f = sedimentStartFault(m);
  EXPECT_EQ(f.code, 1);
  EXPECT_NE(std::string(f.message).find("F 236 2 computes the slide block that letter Y makes"), std::string::npos)
      << f.message;
}

// Compute > Waterflow with no driver of its own (F 68 2 to 5; F 68 3 is
// letter W's) ends at its start with its reason, computes nothing and gives
// no flow; the window refuses the command with the same reason.
TEST(Workers, NoMatchingDriverEndsAtTheStartAndComputesNothing) {
  for (const int hydrostatic : {2, 3, 4, 5}) {
    SCOPED_TRACE(hydrostatic);
    test::CaseDir dir;
    Model m(dir.path());
    m.ctl.Hydrostatic = hydrostatic;
    test::RecordingServices rec;
    m.services = rec.services();
    EXPECT_EQ(test::exitCodeOf([&m] { waterFlowThread(m); }), 1);
    EXPECT_NE(dir.read("boogie").find("Compute > Waterflow has no water-flow driver"), std::string::npos);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(m.flags.FlowGiven.load(), 0);
    EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
  }
}

TEST(Workers, TwoWaterflowStartsInARowRunOneDriver) {
  test::CaseDir dir;
  Model m(dir.path());
  test::RecordingServices rec;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  rec.onCall = [released](const std::string& name, Model&) {
    if (name == "WaterSolve") released.wait();
  };
  m.services = rec.services();
  startWaterFlowThread(m);
  startWaterFlowThread(m);  // before the first worker set ComputeRunning
  ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeRunning.load() == 1; }));
  startWaterFlowThread(m);  // while the driver runs
  startSedimentThread(m);
  startWaterQualityThread(m);
  release.set_value();
  ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
  EXPECT_EQ(rec.calls(), std::vector<std::string>{"WaterSolve"});
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
  EXPECT_FALSE(m.WarningText.get().empty());  // the refused commands say so
}

TEST(Workers, TheInitialRunHoldsTheComputeSlot) {
  test::CaseDir dir;
  dir.write("control", "F 2 W\n");
  Model m(dir.path());
  m.grid.NoCells = 1;  // as after a grid was made: the recording doubles make none
  test::RecordingServices rec;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  rec.onCall = [released](const std::string&, Model&) { released.wait(); };
  m.services = rec.services();
  startInitialRunThread(m);
  ASSERT_TRUE(waitUntil([&] { return m.flags.ControlFileRead.load() == 1; }));
  startWaterQualityThread(m);  // ComputeRunning is 0 here, the slot is not free
  release.set_value();
  ASSERT_TRUE(waitUntil([&] { return m.flags.InitialRunEnded.load() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"ComputeRange", "WaterSolve"}));
}

// Counts the unstructured arrays that exist.
int unstructuredArraysMade(Model& m) {
  int made = 0;
  forEachUnstructuredArray(m, [&](const char*, auto& a) { made += a.null() ? 0 : 1; });
  return made;
}

TEST(Workers, ASecondInitialRunWhileAComputationRunsIsRefusedAndFreesNothing) {
  test::CaseDir dir;
  dir.write("control", "F 2 W\n");
  Model m(dir.path());
  m.grid.NoCells = 1;  // as after a grid was made: the recording doubles make none
  test::RecordingServices rec;
  m.services = rec.services();
  ASSERT_EQ(initialRun(m), InitialRunEnd::Finished);  // the arrays exist
  const int made = unstructuredArraysMade(m);
  ASSERT_GT(made, 0);
  const double* cells = m.Cxvel.data();

  // A water-flow worker holds the compute slot inside its driver.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> driverEntered{0};
  rec.onCall = [&, released](const std::string& name, Model&) {
    if (name != "WaterSolve") return;
    driverEntered = 1;
    released.wait();
  };
  startWaterFlowThread(m);
  ASSERT_TRUE(waitUntil([&] { return driverEntered.load() == 1; }));

  EXPECT_FALSE(startInitialRunThread(m));
  EXPECT_EQ(m.WarningText.get(), " A computation is running, command refused ");
  EXPECT_EQ(unstructuredArraysMade(m), made);
  EXPECT_EQ(m.Cxvel.data(), cells);
  EXPECT_EQ(m.flags.ControlFileRead.load(), 1);   // no flag was cleared either
  EXPECT_EQ(m.flags.ArraysReady.load(), 1);
  EXPECT_EQ(m.flags.ComputeRunning.load(), 1);

  release.set_value();
  ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
  EXPECT_EQ(unstructuredArraysMade(m), made);
  // The first run's letter W, then the worker's driver; no second run.
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"ComputeRange", "WaterSolve", "WaterSolve"}));
}

TEST(Workers, InitialRunRecordsWhetherItReachedItsEnd) {
  struct Case {
    const char* control;
    int readTimei;  // result of the time-series read
    int finished;   // InitialRunFinished afterwards
  };
  const Case cases[] = {
      {"F 2 W\n", 0, 1},
      {"F 2 W\nF 17 10\n", 3, 0},  // transient run whose "timei" is broken: stops before the flow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    test::CaseDir dir;
    dir.write("control", c.control);
    Model m(dir.path());
    m.grid.NoCells = 1;  // as after a grid was made: the recording doubles make none
    test::RecordingServices rec;
    rec.setResult("readTimei", c.readTimei);
    m.services = rec.services();
    ASSERT_TRUE(startInitialRunThread(m));
    ASSERT_TRUE(waitUntil([&] { return m.flags.InitialRunEnded.load() == 1; }));
    EXPECT_EQ(m.flags.InitialRunFinished.load(), c.finished);
    ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
  }
}

TEST(Workers, EachWorkerRunsWithTheTeamOfF206) {
  const int cases[][2] = {{0, 1}, {1, 1}, {3, 3}};  // F 206, team size
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    test::CaseDir dir;
    Model m(dir.path());
    m.ctl.NoThreads = c[0];
    test::RecordingServices rec;
    std::atomic<int> team{0};
    rec.onCall = [&](const std::string&, Model&) { team = omp_get_max_threads(); };
    m.services = rec.services();
    startWaterFlowThread(m);
    ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
    EXPECT_EQ(team.load(), c[1]);
  }
}

TEST(Workers, SedimentWorkerEndsAtOnceWhileASedimentRunIsMarked) {
  test::CaseDir dir;
  Model m(dir.path());
  m.flags.SedimentRunning = 1;
  test::RecordingServices rec;
  m.services = rec.services();
  sedimentThread(m);
  EXPECT_TRUE(rec.calls().empty());
  m.flags.SedimentRunning = 0;
  sedimentThread(m);
  EXPECT_EQ(rec.calls(), std::vector<std::string>{"morphology_tsc"});
  EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
}

// A transient computation whose "timei" cannot be read computes nothing
// and ends with 1 and the reader's message, so the window can tell it.
TEST(Workers, SteadyRunNeverReadsTimeiAndTransientFailureComputesNothingAndSaysWhy) {
  test::CaseDir dir;
  Model m(dir.path());
  test::RecordingServices rec;
  rec.setResult("readTimei", 3);
  m.ctl.TimeStep = 1e-8;  // steady
  m.services = rec.services();
  waterFlowThread(m);
  EXPECT_EQ(rec.calls(), std::vector<std::string>{"WaterSolve"});

  test::RecordingServices rec2;
  rec2.setResult("readTimei", 3);
  m.ctl.TimeStep = 10.0;
  m.ctl.TransientSediment = 2;  // the broken "timei" ends the worker before the F 37 test
  m.services = rec2.services();
  m.log.create();
  for (void (*worker)(Model&) : {waterFlowThread, sedimentThread, waterQualityThread}) {
    m.WarningText.set("Error in 'timei' file: code 3 ");
    try {
      worker(m);
      ADD_FAILURE() << "no end";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(m.log.lastFatal().message,
                "Error in 'timei' file: code 3; the computation does not start (\"boogie\" says why)\n");
    }
  }
  EXPECT_EQ(rec2.calls(), (std::vector<std::string>{"readTimei", "readTimei", "readTimei"}));
  EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
  EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
}

TEST(Workers, WaterflowWithF37EndsWithItsMessage) {
  test::CaseDir dir;
  Model m(dir.path());
  m.ctl.TransientSediment = 2;
  test::RecordingServices rec;
  m.services = rec.services();
  try {
    waterFlowThread(m);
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
  m.services = rec.services();
  startWaterFlowThread(m);
  ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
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
  ASSERT_TRUE(waitUntil([&] { return passed.load() == 1; }));
  EXPECT_FALSE(waitUntil([&] { return passed.load() != 1; }, 30ms));  // held at point 5
  EXPECT_EQ(passed.load(), 1);
  m.flags.PauseFlag = 0;  // Compute > Go
  worker.join();
  EXPECT_EQ(passed.load(), 2);
}

}  // namespace
}  // namespace nivra
