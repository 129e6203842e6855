// Real workers driven by the window's commands on a computed reach: one
// computation at a time, the pause points with F3, F4 and Go, and the
// exports a running worker writes at its next iteration check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "flow/drivers/drivers.h"
#include "gui/app/command_ids.h"
#include "gui/app/kept_computation.h"
#include "gui/app/window_app.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "runcontrol/runcontrol.h"
#include "support/recording_services.h"
#include "support/reach_case.h"
#include "support/wait_until.h"

namespace nivra::gui {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// A reach with its grid and groups read (letters YHU), then a window on it
// whose water flow counts its runs and the inner iterations it enters.
struct LiveReach {
  std::unique_ptr<test::ReachRun> r = std::make_unique<test::ReachRun>();
  Model& m;
  ScriptedModalRunner modal;
  std::unique_ptr<WindowApp> app;
  std::atomic<int> runs{0}, inner{0};
  struct Host : ViewHost {
    void requestRepaint() override { ++repaints; }
    void repaintNow() override { ++repaints; }
    void postAfterPaint(std::function<void()>) override {}
    int repaints = 0;
  } host;

  LiveReach(const std::string& koosurf, const std::string& control) : m(prepare(koosurf, control)) {
    m.flags.NoWindow = 0;
    m.exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
    m.services.WaterSolve = [this](Model& model) {
      ++runs;
      WaterSolveSteps steps = waterSolveSteps();
      steps.pressureCorrection = [this, pc = steps.pressureCorrection](Model& mm, const InnerIteration& it) {
        ++inner;
        return pc(mm, it);
      };
      return WaterSolve(model, steps);
    };
    app = std::make_unique<WindowApp>(m, modal);
    app->setHost(&host);
  }
  ~LiveReach() {
    // the worker must be gone before its model
    m.flags.PauseFlag = 0;
    EXPECT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, 120s));
  }
  Model& prepare(const std::string& koosurf, const std::string& control) {
    r->dir.write("koosurf", koosurf);
    test::runCase(*r, control);
    EXPECT_EQ(r->code, 0) << r->log;
    return *r->m;
  }
  // The worker waits at `point`. Asked of the worker's own flag, not of the
  // message line: a command refused meanwhile writes its reason there.
  bool waitsAt(int point) {
    return waitUntil([&] { return m.flags.PauseFlag.load() == point && workerWaits(m); });
  }
  bool finished() {
    return waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, 120s);
  }
};

std::string reach() { return test::reachControl("YHU", 1); }

// The start run of the letters halts on a fault while the window is open
// (a dry reference column met by letter W): the window tells the fault and
// the ways on; Go lets the run go on, Stop ends the run there (it has no
// case to go back to) and the window goes on, its Compute commands free.
TEST(LiveComputation, AHaltOfTheStartRunIsToldWithItsWaysOn) {
  for (const int way : {cmd::Go, cmd::Stop}) {
    SCOPED_TRACE(way == cmd::Go ? "Go" : "Stop");
    test::CaseDir dir;
    dir.write("control", "F 2 W\n");
    Model m(dir.path());
    m.grid.NoCells = 1;  // as after a grid was made: the recording doubles make none
    m.flags.NoWindow = 0;
    std::vector<int> exits;
    m.exitProcess = [&exits](int code) { exits.push_back(code); };
    constexpr const char* Dry = "Error 1 in Surface update, reference cell 9 19 is dry";
    test::RecordingServices rec;
    rec.onCall = [Dry](const std::string& name, Model& mm) {
      if (name == "WaterSolve") haltOnFault(mm, 11, "PauseFlag = 11", std::string(Dry) + "\n");
    };
    m.services = rec.services();
    ScriptedModalRunner modal;
    WindowApp app(m, modal);
    ASSERT_TRUE(startInitialRunThread(m));
    ASSERT_TRUE(waitUntil([&] {
      app.serve();
      return !modal.messages.empty();
    }));
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].text, std::string(Dry) + "\n\n" + StartRunHaltWaysOn);
    EXPECT_EQ(m.flags.FaultHalted.load(), 1);
    modal.messages.clear();
    app.command(way);
    ASSERT_TRUE(waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, 120s));
    app.serve();
    EXPECT_TRUE(exits.empty());  // the window goes on either way
    EXPECT_EQ(m.flags.FaultHalted.load(), 0);
    EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
    // Stop ends the run inside the halted WaterSolve, so its double never
    // comes back to book the call; Go lets it return.
    EXPECT_EQ(rec.calls(), way == cmd::Go ? (std::vector<std::string>{"ComputeRange", "WaterSolve"})
                                          : (std::vector<std::string>{"ComputeRange"}));
    if (way == cmd::Stop) {
      ASSERT_EQ(modal.messages.size(), 1u);
      EXPECT_EQ(modal.messages[0].text.rfind("Compute > Stop: the start run", 0), 0u) << modal.messages[0].text;
      EXPECT_EQ(m.flags.InitialRunFinished.load(), 0);
      EXPECT_EQ(m.flags.WaterFlowActive.load(), 0);
      EXPECT_TRUE(m.log.lastFatal().message.empty());  // a later end will not name it
    } else {
      EXPECT_TRUE(modal.messages.empty());
    }
  }
}

TEST(LiveComputation, WaterflowGivenTwiceInARowStartsOneComputation) {
  LiveReach w(test::reachKoosurf(), reach());
  w.app->dispatch(cmd::PauseBeforeSimpleCorrections);  // hold the first run so the second command meets it
  w.app->dispatch(cmd::ComputeWaterflow);
  w.app->dispatch(cmd::ComputeWaterflow);
  ASSERT_TRUE(w.waitsAt(3));
  w.app->dispatch(cmd::ComputeWaterflow);
  w.app->dispatch(cmd::ComputeWaterquality);  // refused as well while the water flow runs
  w.app->dispatch(cmd::Go);
  ASSERT_TRUE(w.finished());
  EXPECT_EQ(w.runs, 1);
  EXPECT_EQ(w.r->dir.read("boogie").find("solveComponents"), std::string::npos);
}

TEST(LiveComputation, F3LetsOneInnerIterationRunAndGoReleasesTheRun) {
  LiveReach w(test::reachKoosurf(), reach());
  w.app->dispatch(cmd::PauseBeforeSimpleCorrections);
  w.app->dispatch(cmd::ComputeWaterflow);
  ASSERT_TRUE(w.waitsAt(3));
  EXPECT_EQ(w.m.WarningText.get(), "PauseFlag = 3");
  for (int press = 0; press < 2; ++press) {
    const int n = w.inner;
    const int repaints = w.host.repaints;
    w.app->dispatch(cmd::PauseOneInnerLoop);
    EXPECT_EQ(w.host.repaints, repaints + 1);
    ASSERT_TRUE(waitUntil([&] { return w.inner.load() == n + 1; }));
    ASSERT_TRUE(w.waitsAt(3));
    EXPECT_FALSE(waitUntil([&] { return w.inner.load() > n + 1; }, 300ms)) << "ran on past point 3";
  }
  w.app->dispatch(cmd::Go);
  EXPECT_EQ(w.m.WarningText.get(), " Go ");
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 0);
  ASSERT_TRUE(w.finished());
  EXPECT_GT(w.inner.load(), 10);
}

TEST(LiveComputation, F4OnAFreeSurfaceRunStopsBeforeTheNextGridGeneration) {
  const std::string koosurf = test::straightKoosurf({21, 5, 10.0, 5.0, 10.0, 10.0 - 0.001 * 210 + 1.5, 0.001, 0.0});
  const std::string control =
      "T free surface\nG 1 25 10 11 1\nF 2 YHU\nF 314 1 1\nF 237 1 24\nF 237 2 24\nW 1 40\nK 1 200 5\n"
      "K 5 0 0 0 1 0 0\nF 36 2\nF 91 21 3\nG 6 0 0 0 0.5 1\nF 206 1\n";
  LiveReach w(koosurf, control);
  w.app->dispatch(cmd::PauseBeforeSimpleCorrections);
  w.app->dispatch(cmd::ComputeWaterflow);
  ASSERT_TRUE(w.waitsAt(3));
  const int iter = w.m.flow.Iter;
  w.app->dispatch(cmd::PauseOneOuterLoop);
  ASSERT_TRUE(w.waitsAt(1)) << w.m.WarningText.get() << " " << w.m.flags.PauseFlag.load();
  EXPECT_GT(w.m.flow.Iter, iter);
  w.app->dispatch(cmd::Go);
  ASSERT_TRUE(w.finished());
}

// VTK's legacy reader (Debian's python3-vtk9 under /usr/bin/python3):
// the number of cells it read, or -1 when it could not read the file.
int vtkCells(const std::filesystem::path& file) {
  const std::string script =
      "import vtk,sys\nr=vtk.vtkUnstructuredGridReader()\nr.SetFileName(sys.argv[1])\nr.Update()\n"
      "g=r.GetOutput()\nprint(g.GetNumberOfCells() if g else -1)\n";
  const std::string command = "/usr/bin/python3 -c '" + script + "' " + file.string() + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  int cells = -1;
  if (std::fscanf(p, "%d", &cells) != 1) cells = -1;
  pclose(p);
  return cells;
}

bool vtkReadable() { return std::system("/usr/bin/python3 -c 'import vtk' >/dev/null 2>&1") == 0; }

TEST(LiveComputation, AnExportDuringTheRunIsWrittenByTheWorkerAtItsNextCheck) {
  if (!vtkReadable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk (Debian's python3-vtk9)";
  LiveReach w(test::reachKoosurf(), reach());
  w.app->dispatch(cmd::PauseBeforeSimpleCorrections);
  w.app->dispatch(cmd::ComputeWaterflow);
  ASSERT_TRUE(w.waitsAt(3));
  w.app->dispatch(cmd::WriteParaView3d);
  EXPECT_EQ(w.m.flags.WriteRequest.load(), 4);
  EXPECT_FALSE(w.r->dir.exists("ParaView3U.vtk"));  // nothing written at once
  w.app->dispatch(cmd::PauseOneInnerLoop);          // one inner iteration: the check serves it
  ASSERT_TRUE(waitUntil([&] { return w.r->dir.exists("ParaView3U.vtk") && w.m.flags.WriteRequest.load() == 0; }));
  ASSERT_TRUE(w.waitsAt(3));
  EXPECT_EQ(vtkCells(w.r->dir / "ParaView3U.vtk"), w.m.grid.NoCells);
  w.app->dispatch(cmd::Go);
}

TEST(LiveComputation, OfTwoExportsBeforeACheckOnlyTheSecondIsWritten) {
  LiveReach w(test::reachKoosurf(), reach());
  w.app->dispatch(cmd::PauseBeforeSimpleCorrections);
  w.app->dispatch(cmd::ComputeWaterflow);
  ASSERT_TRUE(w.waitsAt(3));
  w.app->dispatch(cmd::WriteParaView3d);
  w.app->dispatch(cmd::WriteParaView2d);
  EXPECT_EQ(w.m.flags.WriteRequest.load(), 5);
  w.app->dispatch(cmd::Go);
  ASSERT_TRUE(w.finished());
  EXPECT_TRUE(w.r->dir.exists("ParaView2_n1.vtk"));  // the 2-D file of level 1

  EXPECT_FALSE(w.r->dir.exists("ParaView3U.vtk"));
}

// The refusals of the frame, the document and the grid editor while a
// worker computes: each in the message dialog, which the worker's progress
// line, replacing the message line within a second, cannot hide; the
// result asked of a paused computation, which comes after Go, said there
// too.
TEST(LiveComputation, WhileAComputationHoldsTheSlotGridCommandsAreRefusedInTheDialogAndTheResultDeferred) {
  LiveReach w(test::reachKoosurf(), reach());
  std::filesystem::remove(w.r->dir / "unstruc");
  const int blocks = w.m.grid.NoBlocks;
  w.app->dispatch(cmd::PauseBeforeSimpleCorrections);
  w.app->dispatch(cmd::ComputeWaterflow);
  ASSERT_TRUE(w.waitsAt(3));
  for (int id : {cmd::WriteUnstruc, 33027 /* Blocks > Delete last block */, 32794 /* Blocks > Size block */})
    w.app->dispatch(id);
  EXPECT_FALSE(w.r->dir.exists("unstruc"));
  EXPECT_EQ(w.m.grid.NoBlocks, blocks);
  EXPECT_TRUE(w.modal.fieldDialogs.empty());  // the size dialog never opened
  std::filesystem::remove(w.r->dir / "result");
  w.app->dispatch(cmd::WriteResult);
  EXPECT_EQ(w.m.flags.WriteRequest.load(), 1);
  EXPECT_FALSE(w.r->dir.exists("result"));
  w.app->dispatch(cmd::Go);
  ASSERT_TRUE(w.finished());
  EXPECT_TRUE(w.r->dir.exists("result"));
  EXPECT_NE(w.m.WarningText.get(), CommandRefused);  // the run's own lines came after
  // three refusals, then the paused computation's promise of the result
  ASSERT_EQ(w.modal.messages.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(w.modal.messages[k].caption, MessageCaption);
    EXPECT_EQ(w.modal.messages[k].text,
              k < 3 ? CommandRefused : "The computation is paused: the file is written when it goes on (Compute > Go)");
  }
}

}  // namespace
}  // namespace nivra::gui
