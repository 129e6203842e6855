// The frame of the window without widgets: the exit paths, the message
// dialog, the editor guard of the paint and the commands that
// meet a pause point, a fault halt or a fatal error on the window thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "gui/app/command_ids.h"
#include "gui/app/start_up.h"
#include "gui/platform/recording_canvas.h"
#include "model/fatal.h"
#include "model/pause_point.h"
#include "support/reach_case.h"
#include "support/recording_services.h"
#include "support/wait_until.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

using test::WindowFixture;

TEST(WindowExit, OnlyTheExitPathsEndTheProgramAndAlwaysWithZero) {
  WindowFixture w;
  for (int id : {cmd::Ok, cmd::Cancel, cmd::AppExit, cmd::NoCommand1, cmd::NoCommand2, cmd::NoCommand3})
    EXPECT_TRUE(w.app->dispatch(id)) << id;
  EXPECT_EQ(w.exits, 0);  // an OK reaching the tables leaves the program running
  EXPECT_TRUE(w.modal.dialogs.empty());

  EXPECT_TRUE(w.app->dispatch(cmd::ExitNow));  // Ctrl+Shift+X
  EXPECT_EQ(w.exits, 1);
  EXPECT_EQ(w.lastExit, 0);
}

TEST(WindowExit, TheExitDialogAndItsButtons) {
  struct Case {
    const char* name;
    int command;  // File > Exit, the confirm command or the close button (0)
    std::vector<int> presses;
    int resultWriting;
    int exits;
    size_t pressesLeft;
  } cases[] = {
      {"Yes", cmd::FileExit, {cmd::Ok}, 1, 1, 0},
      {"Cancel", cmd::FileExit, {cmd::Cancel, cmd::Ok}, 0, 0, 1},
      {"1053 while results are written stays open",
       cmd::ExitConfirm,
       {cmd::ExitIfResultsNotWriting, cmd::Cancel},
       1,
       0,
       0},
      {"1053 while none are written", cmd::ExitConfirm, {cmd::ExitIfResultsNotWriting}, 0, 1, 0},
      {"close button opens the dialog", 0, {cmd::Ok}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowFixture w;
    w.m->flags.ResultWriting = c.resultWriting;
    w.modal.presses = c.presses;
    if (c.command)
      w.app->dispatch(c.command);
    else
      w.app->onCloseRequest();
    ASSERT_EQ(w.modal.dialogs.size(), 1u);
    EXPECT_EQ(w.modal.dialogs[0], ExitCaption);
    EXPECT_EQ(w.exits, c.exits);
    if (c.exits) {
      EXPECT_EQ(w.lastExit, 0);
    }
    EXPECT_EQ(w.modal.presses.size(), c.pressesLeft);
  }
}

TEST(WindowFrame, TheHelpCommandsOpenTheAboutBox) {
  WindowFixture w;
  for (int id : {cmd::AppAbout, cmd::HelpFinder, cmd::DefaultHelp, cmd::Help, cmd::ContextHelp})
    EXPECT_TRUE(w.app->dispatch(id)) << id;
  EXPECT_EQ(w.modal.dialogs, std::vector<std::string>(5, AboutCaption));
}

TEST(WindowPaint, TheEditorGuardShowsTheMapAndItsMessageAfterThePaintOnce) {
  struct Case {
    int f112, mode, version;
    bool guarded;
  } cases[] = {{1, 4, 2, true}, {1, 5, 0, true}, {1, 4, 3, false}, {0, 4, 2, false}, {1, 2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F 112 " << c.f112 << ", view " << c.mode << ", version " << c.version);
    WindowFixture w;
    w.m->flags.ControlFileRead = 1;  // the control values set here stand for a read control file
    w.m->ctl.F112Option = c.f112;
    w.m->view.ViewMode = c.mode;
    w.m->grid.UnstrucVersion = c.version;
    RecordingCanvas canvas;
    w.app->onDraw(canvas);
    // nothing shown inside the paint
    EXPECT_TRUE(w.modal.messages.empty());
    EXPECT_EQ(w.m->view.ViewMode, c.guarded ? 1 : c.mode);
    EXPECT_EQ(w.host.posted.size(), c.guarded ? 1u : 0u);
    w.host.runPosted();
    ASSERT_EQ(w.modal.messages.size(), c.guarded ? 1u : 0u);
    if (c.guarded) {
      EXPECT_EQ(w.modal.messages[0].text, EditorGuardText);
      EXPECT_EQ(w.m->WarningText.get(), EditorGuardText);
      w.app->onDraw(canvas);  // the map now: no second message
      EXPECT_TRUE(w.host.posted.empty());
    }
  }
}

TEST(WindowPaint, EveryPaintIsOnScreenScaleAndRewritesTheMenus) {
  WindowFixture w;
  int rewrites = 0;
  w.app->rewriteMenus = [&] { ++rewrites; };
  w.m->view.PrintExtent = 300.0;
  RecordingCanvas canvas;
  w.app->onDraw(canvas);
  EXPECT_EQ(w.m->view.PrintExtent, 0.0);
  EXPECT_EQ(rewrites, 1);
  // view mode 0 (before the control file is read) draws nothing
  w.m->view.ViewMode = 0;
  RecordingCanvas empty;
  w.app->onDraw(empty);
  EXPECT_TRUE(empty.texts.empty());
}

bool drew(const RecordingCanvas& c, const std::string& text) {
  return std::any_of(c.texts.begin(), c.texts.end(),
                     [&](const RecordingCanvas::Text& t) { return t.text.find(text) != std::string::npos; });
}

// The control reader lays down the control variables on the initial-run
// worker while the window paints. Here it waits in "inspace", a pipe the
// test holds open, the last file of its read: a paint then reads none of
// the control values, so the text page has the residuals and no title yet
// (the reader has laid it down already), and the component items are
// blank. Once the read is through, the title is there.
TEST(WindowPaint, WhileTheControlFileIsReadThePaintReadsNoControlValue) {
  using namespace std::chrono_literals;
  WindowFixture w;
  w.dir.write("koosurf", test::reachKoosurf());
  w.dir.write("control", test::reachControl("YHU", 0));
  ASSERT_EQ(::mkfifo((w.dir / "inspace").c_str(), 0644), 0);
  ASSERT_TRUE(startNumerics(*w.m));
  int pipe = -1;
  ASSERT_TRUE(test::waitUntil([&] { return (pipe = ::open((w.dir / "inspace").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  EXPECT_EQ(w.m->flags.ControlFileRead.load(), 0);
  EXPECT_EQ(w.m->view.ViewMode, 3);
  RecordingCanvas during;
  w.app->onDraw(during);
  EXPECT_TRUE(drew(during, "Residual x-velocity"));
  EXPECT_FALSE(drew(during, "straight reach"));
  EXPECT_FALSE(w.app->menuBar().item(32857)->enabled);
  ::close(pipe);

  ASSERT_TRUE(test::waitUntil([&] { return w.m->flags.InitialRunEnded.load() == 1; }, 120s));
  EXPECT_EQ(w.m->flags.InitialRunFinished.load(), 1) << w.m->log.contents();
  RecordingCanvas after;
  w.app->onDraw(after);
  EXPECT_TRUE(drew(after, "straight reach"));
  // the worker's last touch of the model before the fixture goes
  EXPECT_TRUE(test::waitUntil([&] { return w.m->flags.ComputeSlot.load() == 0; }, 120s));
}

// A command whose writer meets a pause point, a fault halt or a fatal
// error on the window thread.
struct CommandMeets {
  WindowFixture w{false};
  test::RecordingServices services;
  explicit CommandMeets(std::function<void(Model&)> what) {
    services.onCall = [what](const std::string& name, Model& m) {
      if (name == "writeCon2res") what(m);
    };
    w.m->services = services.services();
    w.m->grid.NoCells = 1;  // a grid of cells: the writers refuse one of none
  }
};

TEST(WindowThread, APausePointMetByACommandDoesNotWait) {
  CommandMeets c([](Model& m) {
    EXPECT_TRUE(onWindowThread());
    pausePoint(m, 3, "PauseFlag = 3");
  });
  c.w.m->flags.PauseFlag = 3;
  c.w.app->dispatch(cmd::WriteCompresCon2res);  // returns: the test would hang otherwise
  EXPECT_EQ(c.services.calls(), std::vector<std::string>{"writeCon2res"});
  EXPECT_FALSE(onWindowThread());
}

TEST(WindowThread, AFaultHaltStopsTheCommandAndShowsItsText) {
  bool after = false;
  CommandMeets c([&](Model& m) {
    haltOnFault(m, 10073, "Error, negative depth", "Error, negative depth\n");
    after = true;
  });
  c.w.app->dispatch(cmd::WriteCompresCon2res);
  EXPECT_FALSE(after);
  ASSERT_EQ(c.w.modal.messages.size(), 1u);
  EXPECT_EQ(c.w.modal.messages[0].text, "Error, negative depth");
  EXPECT_EQ(c.w.exits, 0);
}

// A fatal end met by a File command, of whatever site, is told with its
// whole reason, longer than the message line holds, and the program goes
// on; an unexpected fault still ends it with 1.
TEST(WindowThread, AFatalErrorInAFileCommandIsToldWholeAndAnInternalErrorEndsTheProgram) {
  const std::string reason = "Error in a step of the writer: " + std::string(300, 'x');
  CommandMeets c([&](Model& m) { fatalText(m.log, -7, reason + "\n"); });
  c.w.app->dispatch(cmd::WriteCompresCon2res);
  EXPECT_EQ(c.w.exits, 0);
  ASSERT_EQ(c.w.modal.messages.size(), 1u);
  EXPECT_EQ(c.w.modal.messages[0].text, reason);
  EXPECT_EQ(c.w.m->WarningText.get(), reason.substr(0, MessageLine::Capacity - 1));

  CommandMeets fault([](Model&) { throw std::runtime_error("broken"); });
  fault.w.app->dispatch(cmd::WriteCompresCon2res);  // never escapes into the event loop
  EXPECT_EQ(fault.w.exits, 1);
  EXPECT_EQ(fault.w.lastExit, 1);
}

TEST(WindowCommands, CommandsNotBuiltSaySoPlainly) {
  WindowFixture w;
  w.app->dispatch(cmd::FilePrint);
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text, "printing: not available in this build");
  EXPECT_NE(w.dir.read("boogie").find("printing: not available in this build"), std::string::npos);
}

}  // namespace
}  // namespace nivra::gui

namespace nivra::gui {
namespace {

TEST(PauseCommands, EachCommandStoresItsValueAndTheStepsRedraw) {
  struct Case {
    int command;
    int transientSediment;
    int pauseFlag;
    int repaints;
  } cases[] = {
      {cmd::PauseBeforeGridGeneration, 0, 1, 0},
      {cmd::PauseAfterGridGeneration, 0, 2, 0},
      {cmd::PauseBeforeSimpleCorrections, 0, 3, 0},
      {cmd::PauseAfterSimpleCorrections, 0, 4, 0},
      {cmd::PauseBeforeVariableInterpolation, 0, 5, 0},
      {cmd::PauseAfterVariableInterpolation, 0, 6, 0},
      {cmd::PauseOneInnerLoop, 0, 100, 1},
      {cmd::PauseOneOuterLoop, 0, 101, 1},
      {cmd::PauseOneInnerLoop, 1, 102, 1},
      {cmd::PauseOneOuterLoop, 1, 103, 1},
      {cmd::Go, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    test::WindowFixture w;
    w.m->ctl.TransientSediment = c.transientSediment;
    w.m->flags.PauseFlag = 77;
    w.m->WarningText.set("before");
    EXPECT_TRUE(w.app->dispatch(c.command));
    EXPECT_EQ(w.m->flags.PauseFlag.load(), c.pauseFlag);
    EXPECT_EQ(w.host.repaints, c.repaints);
    EXPECT_EQ(w.m->WarningText.get(), c.command == cmd::Go ? " Go " : "before");
  }
}

}  // namespace
}  // namespace nivra::gui

namespace nivra::gui {
namespace {

// The computation commands by the running flag, with recording workers'
// services: a refused start calls nothing, an accepted one its driver.
TEST(ComputeCommands, EachStartsItsWorkerOnlyWhileNoComputationRuns) {
  struct Case {
    int command;
    int computeRunning;
    const char* service;  // what the worker calls, or nullptr when refused
  } cases[] = {
      {cmd::ComputeWaterquality, 0, "solveComponents"},
      {cmd::ComputeWaterquality, 1, nullptr},
      {cmd::ComputeWaterquality, 2, nullptr},
      {cmd::ComputeWaterflow, 2, nullptr},
      {cmd::ComputeSediments, 1, nullptr},
      {cmd::ComputeSediments, 0, "morphology_tsc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " while " << c.computeRunning);
    test::WindowFixture w(false);
    test::RecordingServices services;
    w.m->services = services.services();
    w.m->flags.ComputeRunning = c.computeRunning;
    w.m->grid.NoBlocks = 1;  // a block to compute on
    if (c.command == cmd::ComputeSediments) {
      // what a sediment run needs before it starts: cells, a bed grading, F 37, a time step
      w.m->grid.NoCells = 1;
      w.m->ctl.NoNDataSets = 1;
      w.m->ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
      w.m->ctl.TransientSediment = 1;
      w.m->ctl.TimeStep = 1.0;
    }
    if (c.command == cmd::ComputeWaterquality) {
      // what letter C needs: cells, a component, a flow field given
      w.m->grid.NoCells = 1;
      w.m->ctl.NoComponents = 1;
      w.m->flags.FlowGiven = 1;
    }
    w.app->dispatch(c.command);
    if (c.service) {
      EXPECT_TRUE(test::waitUntil([&] {
        const auto calls = services.calls();
        return std::find(calls.begin(), calls.end(), c.service) != calls.end();
      }));
    }
    EXPECT_TRUE(test::waitUntil([&] { return w.m->flags.ComputeSlot.load() == 0; }));
    if (!c.service) {
      EXPECT_TRUE(services.calls().empty());
    }
  }
}

}  // namespace
}  // namespace nivra::gui
