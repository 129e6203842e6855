// How the window program says why it stops: a fatal error goes to the
// terminal, and once the window is up to the message dialog as well (from
// a worker through the window thread), each with the code the shell then
// sees;
// the Compute commands whose input cannot start a run refuse with the
// run's message and leave the window running.
#include "gui/app/program_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "flow/drivers/drivers.h"
#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "model/fatal.h"
#include "model/log.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/reach_case.h"
#include "support/wait_until.h"
#include "window_fixture.h"
#include "wiring/wiring.h"

namespace nivra::gui {
namespace {

// A program end whose terminal is a temporary file and whose process end
// only records the code.
struct RecordedEnd {
  explicit RecordedEnd(Model& m) : terminal(std::tmpfile()), end(m, [this](int c) { code = c; }, terminal) {
    m.exitProcess = [this](int c) { end.end(c); };
  }
  ~RecordedEnd() { std::fclose(terminal); }
  std::string printed() const {
    std::string s;
    std::rewind(terminal);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, terminal)) > 0) s.append(buf, n);
    return s;
  }
  FILE* terminal;
  std::atomic<int> code{-999};
  ProgramEnd end;
};

// The initial run of `control` on its worker, no window open.
struct StartWithoutWindow {
  test::CaseDir dir;
  Model m{dir.path()};
  RecordedEnd ends{m};
  explicit StartWithoutWindow(const std::string& control) {
    dir.write("control", control);
    wireServices(m);
    EXPECT_TRUE(startInitialRunThread(m));
    EXPECT_TRUE(test::waitUntil([&] { return m.flags.InitialRunEnded.load() == 1; }));
    // the worker's last touch of the model: it frees the compute slot
    EXPECT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
  }
};

TEST(ProgramEnd, AFatalErrorAtStartIsPrintedOnTheTerminalWithItsCode) {
  struct Case {
    const char* control;
    int code;
    const char* message;  // the start of the printed message
  };
  const std::string reach = test::reachControl("YHUW", 1);
  for (const Case& c : {Case{"T bad\nG 1 10 20 11 1\nW 1 500\n", 1, "Error for W 1 in control"},
                        Case{reach.c_str(), -4, "Error, can not open koosurf file"}}) {
    SCOPED_TRACE(c.control);
    StartWithoutWindow s(c.control);
    EXPECT_EQ(s.ends.code, c.code);
    const std::string printed = s.ends.printed();
    // the code as the shell sees it, as nivra2-batch prints it
    const std::string head = "nivra2: stopped with code " + std::to_string((c.code % 256 + 256) % 256) + ": ";
    ASSERT_EQ(printed.rfind(head, 0), 0u) << printed;
    EXPECT_EQ(printed.substr(head.size(), std::strlen(c.message)), c.message) << printed;
    // the message is the log's last words
    const std::string said = printed.substr(head.size(), printed.size() - head.size() - 1);
    EXPECT_FALSE(said.empty());
    EXPECT_NE(s.dir.read("boogie").find(said.substr(0, said.find('\n'))), std::string::npos) << said;
  }
}

TEST(ProgramEnd, AWorkersFatalErrorWaitsForTheWindowThreadToShowIt) {
  test::CaseDir dir;
  Model m(dir.path());
  RecordedEnd ends(m);
  ScriptedModalRunner modal;
  ends.end.windowOpened(modal);
  std::thread worker([&] {
    try {
      fatal(m.log, -7, "Error in control file: remove F 37\n");
    } catch (const FatalExit& e) {
      m.exitProcess(e.code);
    }
  });
  EXPECT_TRUE(test::waitUntil([&] {
    ends.end.serve();
    return ends.code.load() != -999;
  }));
  worker.join();  // let go once the window thread has ended the program
  EXPECT_EQ(ends.code, -7);
  ASSERT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(modal.messages[0].caption, MessageCaption);
  EXPECT_EQ(modal.messages[0].text, "Error in control file: remove F 37\nNIVRA 2 stops (code 249)");
  // the terminal hears it too, as before the window was up
  EXPECT_EQ(ends.printed(), "nivra2: stopped with code 249: Error in control file: remove F 37\n");
}

// A message dialog that leaves its text in a file: what a process showed
// before it ended.
struct DialogToFile : ScriptedModalRunner {
  explicit DialogToFile(std::filesystem::path file) : file(std::move(file)) {}
  void showMessage(const std::string& caption, const std::string& text) override {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "%s\n%s", caption.c_str(), text.c_str());
    std::fclose(f);
  }
  std::filesystem::path file;
};

// In a child process: the window on an empty case whose command `id` meets
// a fatal error with `code`; the program ends as nivra2 ends it.
[[noreturn]] void windowCommandEndsTheProcess(const test::CaseDir& dir, int code) {
  Model m(dir.path());
  DialogToFile modal(dir / "dialog");
  WindowApp app(m, modal);
  ProgramEnd end(m, [](int c) { std::_Exit(c); }, std::fopen((dir / "terminal").c_str(), "w"));
  m.exitProcess = [&end](int c) { end.end(c); };
  end.windowOpened(modal);
  constexpr int Fatal = 9;  // a command number no table uses
  app.router().add(CommandTarget::Document, Fatal, [&m, code] { fatal(m.log, code, "Error in grid: block 2 has no cells\n"); });
  app.dispatch(Fatal);
  std::_Exit(100);  // not reached: the command ended the program
}

TEST(ProgramEnd, TheFatalDialogOfAWindowCommandNamesTheCodeTheProcessEndsWith) {
  for (int code : {-4, -7, 1, 253, -212}) {
    SCOPED_TRACE(code);
    test::CaseDir dir;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) windowCommandEndsTheProcess(dir, code);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int shell = WEXITSTATUS(status);
    EXPECT_EQ(shell, (code % 256 + 256) % 256);
    EXPECT_EQ(dir.read("dialog"), std::string(MessageCaption) + "\nError in grid: block 2 has no cells\nNIVRA 2 stops (code " +
                                      std::to_string(shell) + ")");
    EXPECT_EQ(dir.read("terminal"),
              "nivra2: stopped with code " + std::to_string(shell) + ": Error in grid: block 2 has no cells\n");
  }
}

TEST(ComputeRefusals, WaterflowWithoutCellsAndSedimentsWithoutTheirDataKeepTheWindow) {
  {
    test::WindowFixture w;
    w.app->dispatch(cmd::ComputeWaterflow);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    std::string expected = NoCellsForFlow;
    expected.pop_back();
    EXPECT_EQ(w.modal.messages[0].text, expected);
    EXPECT_EQ(w.m->flags.ComputeSlot.load(), 0);  // no worker started
    EXPECT_EQ(w.exits, 0);
  }
  {
    std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
    ScriptedModalRunner modal;
    WindowApp app(*r->m, modal);
    int exits = 0;
    r->m->exitProcess = [&](int) { ++exits; };
    app.dispatch(cmd::ComputeSediments);
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].text.rfind("Error in input data: it is necessary to specify the grain size", 0), 0u)
        << modal.messages[0].text;
    EXPECT_EQ(r->m->flags.ComputeSlot.load(), 0);
    EXPECT_EQ(r->m->flags.ComputeRunning.load(), 0);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(r->m->WarningText.get(), "Error in input data: it is necessary to specify the grain size distribution");
  }
}

// Compute > Waterflow on a case whose control data end the water flow at
// its start: refused in the message dialog with the run's message before a
// worker starts, the window goes on; once the data set is gone (here: its
// value reset, the window has no control editor) the same command computes
// the flow of the reach.
TEST(ComputeRefusals, WaterflowWithControlDataThatEndItsStartIsRefusedAndRunsOnceTheyAreGone) {
  struct Case {
    const char* dataSet;
    const char* told;
    void (*remove)(ControlVars&);
  };
  for (const Case& c : {Case{"F 37 1\n", "Error in control file: Remove the F 37 data set when computing the water flow only",
                             [](ControlVars& v) { v.TransientSediment = 0; }},
                        Case{"F 1 Q\n",
                             "Error: The F 1 Q data set in the control file is only used when generating\n"
                             "the grid. It is not used when running the program",
                             [](ControlVars& v) { v.RunLetter = 'N'; }}}) {
    SCOPED_TRACE(c.dataSet);
    std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow(c.dataSet);
    ASSERT_EQ(r->code, 0) << r->log;
    Model& m = *r->m;
    ScriptedModalRunner modal;
    WindowApp app(m, modal);
    std::atomic<int> exits{0};
    m.exitProcess = [&](int) { ++exits; };
    app.dispatch(cmd::ComputeWaterflow);
    EXPECT_EQ(m.flags.ComputeSlot.load(), 0);  // no worker started
    // a worker started all the same must be through before the model goes
    ASSERT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, std::chrono::minutes(2)));
    EXPECT_EQ(exits, 0);
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].text, c.told);

    c.remove(m.ctl);
    modal.messages.clear();
    app.dispatch(cmd::ComputeWaterflow);
    EXPECT_TRUE(modal.messages.empty());
    ASSERT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, std::chrono::minutes(2)));
    EXPECT_EQ(exits, 0) << m.log.contents();
    // the water of the inflow group passes every interior cross-section
    for (int i = 3; i <= test::Reach::PointsI; ++i)
      EXPECT_NEAR(test::sectionDischarge(m, i), test::Reach::Discharge, 0.005 * test::Reach::Discharge) << i;
  }
}

}  // namespace
}  // namespace nivra::gui
