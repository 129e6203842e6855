#pragma once
// An example case in the real window, as a user meets it: its files in a
// fresh folder, its control file with a test's data sets, the initial run
// done in this process (as the window program's worker does it), then the
// window on it, with the edits a user makes through it (a painted column,
// a dragged grid point, discharges) and the files written after them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "gui/commands/file_commands.h"
#include "gui/commands/flow_editor_commands.h"
#include "gui/qt/main_window.h"
#include "gui/qt/menu_choice.h"
#include "gui/views/grid_editor_view.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"
#include "wiring/wiring.h"

namespace nivra::gui::example_window {


namespace fs = std::filesystem;
using Answer = ScriptedModalRunner::Answer;

// The menu items the rows use.
constexpr int ViewMap = 32771, ViewGridEditor = 32773, ViewDischargeEditor = 32834, ViewRoughnessEditor = 32948;
constexpr int GroupNo1 = 32840, DischargeValues = 32837, RoughnessSet = 32949, RoughnessOneCell = 33065;
constexpr int AddBlockFromKoosurf = 33020, GenerateBedLevels = 32944, Generate3dGrid = 32792;

inline std::string exampleFile(const std::string& example, const std::string& name) {
  std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/examples/" + example + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example's control file with `lines`: a data set whose letter and
// first number the example has takes that line's place, any other is
// added.
inline std::string controlWith(const std::string& example, const std::vector<std::string>& lines) {
  std::string out;
  std::vector<std::string> added = lines;
  std::istringstream in(exampleFile(example, "control"));
  auto key = [](const std::string& line) { return line.substr(0, line.find(' ', 2)); };
  for (std::string line; std::getline(in, line);) {
    for (auto it = added.begin(); it != added.end(); ++it)
      if (key(*it) == key(line)) {
        line = *it;
        added.erase(it);
        break;
      }
    out += line + "\n";
  }
  for (const std::string& line : added) out += line + "\n";
  return out;
}

// A surface grid of 5 x 4 points 6 m apart in x and 4 m in y beside the
// channel (north of it), bed 9 m, water `water`; `sameXAsFirstLine`: grid
// line i = 2 lies on line i = 1, so its cells have no volume.
inline std::string addedKoosurf(double water, bool sameXAsFirstLine = false) {
  std::string s;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int atI = sameXAsFirstLine && i == 2 ? 1 : i;
      s += cformat("%d %d %lf %lf %lf %lf\n", i, j, 20.0 + 6.0 * (atI - 1), 80.0 + 4.0 * (j - 1), 9.0, water);
    }
  return s;
}

// The discharges of the channel example's two groups (m3/s) that the
// edits set.
inline const std::vector<std::pair<int, double>> ChannelDischarges = {{1, 170.0}, {2, 170.0}};

// The edits a user makes before the row's action, and where.
struct Edits {
  int paintI = 20, paintJ = 5;  // the column painted 7 cm
  int pointI = 30, pointJ = 6;   // the grid point dragged
  std::vector<std::pair<int, double>> discharges;  // group, m3/s
};

// An example in the real window: its files in a fresh folder, its control
// file with the row's data sets, the initial run done in this process (as
// the window program's worker does it), then the window on it.
struct ExampleWindow {
  std::unique_ptr<test::ReachRun> r = std::make_unique<test::ReachRun>();
  Model* model = nullptr;
  ScriptedModalRunner modal;
  std::vector<int> exits;
  std::unique_ptr<WindowApp> app;
  std::unique_ptr<MainWindow> frame;
  // where the dragged point went, and the roughness painted
  double movedX = 0.0, movedY = 0.0;

  ExampleWindow(const std::string& example, const std::vector<std::string>& control) {
    for (const char* f : {"koosurf", "koomin"})
      if (fs::exists(fs::path(NIVRA_SOURCE_DIR) / "examples" / example / f)) r->dir.write(f, exampleFile(example, f));
    test::runCase(*r, controlWith(example, control));
    EXPECT_EQ(r->code, 0) << r->log;
    open();
  }
  // The case `lay` puts in the fresh folder, its initial run done as the
  // window program's worker does it beside the window (the window's flag
  // up from the start), then the window on it.
  explicit ExampleWindow(const std::function<void(const test::CaseDir&)>& lay) {
    lay(r->dir);
    r->m = std::make_unique<Model>(r->dir.path());
    r->m->flags.NoWindow = 0;
    wireServices(*r->m);
    try {
      initialRun(*r->m);
    } catch (const FatalExit& e) {
      r->code = e.code;
    }
    r->m->flags.InitialRunEnded = 1;
    r->log = r->dir.read("boogie");
    open();
  }
  void open() {
    model = r->m.get();
    model->flags.NoWindow = 0;  // the window is there to look at a halt
    model->exitProcess = [this](int code) { exits.push_back(code); };
    app = std::make_unique<WindowApp>(*model, modal);
    frame = std::make_unique<MainWindow>(*app);
    frame->resize(800, 600);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->view()->repaint();
  }
  Model& m() { return *model; }
  void choose(int id) { chooseItem(*frame, id); }
  std::string read(const char* name) const { return r->dir.read(name); }
  // Waits, serving the window as its event loop does, until `done`.
  bool serveUntil(const std::function<bool()>& done) {
    return test::waitUntil(
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        std::chrono::minutes(2));
  }
  // The message dialogs shown so far, taken away.
  std::vector<std::string> takeTold() {
    std::vector<std::string> told;
    for (const auto& shown : modal.messages) {
      EXPECT_EQ(shown.caption, MessageCaption);
      told.push_back(shown.text);
    }
    modal.messages.clear();
    return told;
  }

  // ---- the edits, each through the window ----
  void paint(const Edits& e) {
    Model& m = this->m();
    choose(ViewRoughnessEditor);
    m.view.RoughnessEditorZoom = 0.9;
    m.view.RoughnessEditorOffsetX = 0.05;
    m.view.RoughnessEditorOffsetY = 0.05;
    modal.answers = {Answer{{{1046, "7"}}, true}};
    choose(RoughnessSet);
    choose(RoughnessOneCell);
    frame->view()->repaint();
    const PlanTransform t = planTransform(m.view, m.view.RoughnessEditorOffsetX, m.view.RoughnessEditorOffsetY);
    const int i = e.paintI, j = e.paintJ;
    const double x = (m.Xgrid(i - 1, j - 1) + m.Xgrid(i, j)) / 2, y = (m.Ygrid(i - 1, j - 1) + m.Ygrid(i, j)) / 2;
    QTest::mouseClick(frame->view(), Qt::LeftButton, {}, QPoint(*t.x(x), static_cast<int>(m.view.DrawHeight) - *t.h(y)));
    EXPECT_DOUBLE_EQ(roughness(i, j), 0.07);
  }
  void dragPoint(const Edits& e) {
    Model& m = this->m();
    choose(ViewGridEditor);
    frame->view()->repaint();
    const PlanTransform t = gridEditorTransform(m.view);
    const int i = e.pointI, j = e.pointJ;
    const QPoint at(*t.x(m.Xgrid(i, j)), static_cast<int>(m.view.DrawHeight) - *t.h(m.Ygrid(i, j)));
    const double y0 = m.Ygrid(i, j);
    QTest::mousePress(frame->view(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(frame->view(), Qt::LeftButton, {}, at + QPoint(0, -4));
    movedX = m.Xgrid(i, j);
    movedY = m.Ygrid(i, j);
    EXPECT_GT(movedY, y0);  // 4 pixels north
  }
  void setDischarges(const Edits& e) {
    choose(ViewDischargeEditor);
    for (const auto& [group, q] : e.discharges) {
      choose(GroupNo1 + group - 1);  // the dialog shows the group chosen
      modal.answers = {Answer{{{1011, cformat("%g", q)}}, true}};
      choose(DischargeValues);
    }
  }
  void edit(const Edits& e) {
    dragPoint(e);
    setDischarges(e);
    paint(e);
    choose(ViewMap);
    EXPECT_TRUE(takeTold().empty());
  }
  // The edits at their usual places with these discharges, made.
  Edits editWith(const std::vector<std::pair<int, double>>& discharges) {
    Edits e;
    e.discharges = discharges;
    edit(e);
    return e;
  }
  double roughness(int i, int j) { return m().Broughness[m().Cbedcell[static_cast<int>(m().Zgrid(i, j, 0))]]; }

  // The edits are in the model, and File > Write unstruc and Write
  // bedrough.t write them: the dragged point in the grid points of
  // "koordina.t", the painted column in "bedrough.t".
  void expectEditsKeptAndWritten(const Edits& e) {
    Model& m = this->m();
    EXPECT_DOUBLE_EQ(roughness(e.paintI, e.paintJ), 0.07);
    EXPECT_EQ(m.Xgrid(e.pointI, e.pointJ), movedX);
    EXPECT_EQ(m.Ygrid(e.pointI, e.pointJ), movedY);
    for (const auto& [group, q] : e.discharges) EXPECT_DOUBLE_EQ(groupRecord(m, group)->discharge, q * 1000.0) << group;
    for (const char* f : {"unstruc", "koordina.t", "bedrough.t"}) fs::remove(r->dir / f);
    choose(cmd::WriteUnstruc);
    choose(cmd::WriteBedroughT);
    for (const std::string& told : takeTold()) ADD_FAILURE() << "a writer told: " << told;
    ASSERT_TRUE(r->dir.exists("unstruc"));
    EXPECT_NE(read("koordina.t").find(cformat("%d %d %lf %lf ", e.pointI, e.pointJ, movedX, movedY)), std::string::npos);
    EXPECT_NE(read("bedrough.t").find(cformat("B %d %d %lf\n", e.paintI, e.paintJ, 0.07)), std::string::npos)
        << read("bedrough.t");
  }
};

// The flow and the bed held before the row, to see them back after a
// command or a computation that was not whole: the velocities and the
// pressure of every cell, the bed level of every grid point of the first
// `blocks` blocks (those the case had before; a row's action may add one).
inline std::vector<double> flowAndBedOf(const Model& m, int blocks) {
  std::vector<double> v;
  for (int c = 1; c <= m.grid.NoCells; ++c) v.insert(v.end(), {m.Cxvel[c], m.Cyvel[c], m.Czvel[c], m.Pres[c]});
  for (int b = 1; b <= blocks; ++b) {
    const Block& B = m.grid.blocks[b];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j) v.push_back(m.Zgrid(i, j, 1));
  }
  return v;
}

// File > Write result writes the bed-result file over `usersBed` without a
// word, and File > Read result reads it back (as "bedres") without one.
inline void expectBedFileWrittenAndReadBack(ExampleWindow& w, const std::string& usersBed) {
  w.choose(cmd::WriteResult);
  for (const std::string& told : w.takeTold()) ADD_FAILURE() << "File > Write result told: " << told;
  EXPECT_NE(w.read("bedres.t"), usersBed);
  fs::copy_file(w.r->dir / "bedres.t", w.r->dir / "bedres", fs::copy_options::overwrite_existing);
  w.choose(cmd::ReadResult);
  for (const std::string& told : w.takeTold()) ADD_FAILURE() << "File > Read result told: " << told;
}

// Runs Compute command `id` and waits until its worker has ended and the
// window has looked in after it.
inline void computeToItsEnd(ExampleWindow& w, int id) {
  w.choose(id);
  ASSERT_TRUE(w.serveUntil([&] { return w.m().flags.ComputeSlot.load() == 0; }));
  QTest::qWait(250);  // the window looks in ten times a second
}

}  // namespace nivra::gui::example_window
