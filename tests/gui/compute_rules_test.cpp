// The window's Compute commands follow the rules of the run letters they
// compute as (Waterflow W, Sediments S, Waterquality C): each asks its
// letter's row what it lacks (the grid of cells, a data set, the driver, a
// flow field), refuses with the reason the initial run stops the letter
// with, and the window goes on with its case. A flow field the window holds
// is one a letter of the initial run, Compute > Waterflow, File > Read
// result or File > Read alldata gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/command_ids.h"
#include "gui/app/menu_bar.h"
#include "gui/app/window_app.h"
#include "gui/commands/file_commands.h"
#include "model/stop_reason.h"
#include "model/text_file.h"
#include "runcontrol/runcontrol.h"
#include "support/reach_case.h"
#include "support/recording_services.h"
#include "support/wait_until.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

// The reason as the dialog shows it: the letter's stop without its line end.
std::string shown(const std::string& reason) {
  std::string text = reason;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A window on recording services (each computing one counts a step), set up
// by `prepare`; the command, then its worker to its end, the window looking
// in after it.
struct RulesWindow {
  test::WindowFixture w{false};
  test::RecordingServices services;
  Model& m = *w.m;
  explicit RulesWindow(const std::function<void(Model&)>& prepare) {
    m.services = services.services();
    prepare(m);
  }
  void choose(int id) {
    w.app->command(id);
    EXPECT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }));
    w.app->serve();
  }
  bool started() { return !services.calls().empty(); }
};

// Cases on which every letter the Compute commands compute as can start:
// cells, a flow field given, a component, and (for the sediments) a bed
// grading, F 37 and a time step, which a water flow refuses.
void readyForFlow(Model& m) {
  m.grid.NoBlocks = 1;
  m.grid.NoCells = 1;
  m.flags.FlowGiven = 1;
  m.ctl.NoComponents = 1;
}
void readyForSediments(Model& m) {
  readyForFlow(m);
  m.ctl.NoNDataSets = 1;
  m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
  m.ctl.TransientSediment = 1;
  m.ctl.TimeStep = 1.0;
}

// Every item of the Compute menu that starts a computation computes as a
// run letter whose row names what it computes, and asks that row before a
// worker starts: on a case without cells it tells the letter's reason,
// exactly, and calls nothing. A Compute command added without a letter, or
// that starts its worker without asking the row, fails here.
TEST(ComputeRules, EveryComputeCommandAsksTheRowOfTheLetterItComputesAs) {
  std::string letters;
  for (const int id : commandsIn(startMenuBar().menu(menu_slot::Compute).items)) {
    SCOPED_TRACE(id);
    bool starts = false;
    for (void (*ready)(Model&) : {readyForFlow, readyForSediments}) {
      RulesWindow r(ready);
      r.choose(id);
      starts = starts || r.started();
      EXPECT_EQ(r.w.exits.load(), 0);
    }
    const char letter = computeCommandLetter(id);
    if (!starts) {
      EXPECT_EQ(letter, 0) << "a command that computes as a letter started on neither case";
      continue;
    }
    ASSERT_NE(letter, 0) << "a command that starts a computation computes as no letter";
    ASSERT_NE(letterComputes(letter), nullptr) << "letter " << letter << " computes nothing in its row";
    letters += letter;

    RulesWindow bare([](Model&) {});
    const std::string reason = letterRefusal(bare.m, letter);
    ASSERT_FALSE(reason.empty()) << "letter " << letter << " starts without cells";
    bare.choose(id);
    EXPECT_FALSE(bare.started());
    ASSERT_EQ(bare.w.modal.messages.size(), 1u);
    EXPECT_EQ(bare.w.modal.messages[0].text, shown(reason));
    EXPECT_EQ(bare.w.exits.load(), 0);
  }
  EXPECT_EQ(letters, "WSC");
}

// A refusal of a Compute command: the case spoilt from one that starts,
// a piece of the letter's reason, and the case mended, on which the same
// window computes.
struct Refusal {
  const char* what;
  int id;
  void (*spoil)(Model&);
  const char* reason;
  void (*mend)(Model&);
};

const Refusal Refusals[] = {
    {"Waterflow without cells", cmd::ComputeWaterflow, [](Model& m) { m.grid.NoCells = 0; },
     "Error: the grid has no cells, the water flow cannot be computed.\nWas the grid generated (letter Y) or read "
     "(letter U)?",
     [](Model& m) { m.grid.NoCells = 1; }},
    {"Waterflow with F 68 2", cmd::ComputeWaterflow, [](Model& m) { m.ctl.Hydrostatic = 2; },
     "Error: letter W computes no water flow with F 68 2: letter S computes the sediment transport with it",
     [](Model& m) { m.ctl.Hydrostatic = 0; }},
    {"Waterflow with F 68 4", cmd::ComputeWaterflow, [](Model& m) { m.ctl.Hydrostatic = 4; },
     "Error: letter W computes no water flow with F 68 4: no letter computes a water flow with it",
     [](Model& m) { m.ctl.Hydrostatic = 1; }},
    {"Waterflow with F 68 3", cmd::ComputeWaterflow, [](Model& m) { m.ctl.Hydrostatic = 3; },
     "Error: Compute > Waterflow has no water-flow driver for these control values",
     [](Model& m) { m.ctl.Hydrostatic = 0; }},
    {"Waterflow with F 68 5", cmd::ComputeWaterflow, [](Model& m) { m.ctl.Hydrostatic = 5; },
     "Error: letter W computes no water flow with F 68 5: no letter computes a water flow with it",
     [](Model& m) { m.ctl.Hydrostatic = 1; }},
    {"Sediments without cells", cmd::ComputeSediments, [](Model& m) { m.grid.NoCells = 0; },
     "Error: the grid has no cells, the sediment transport cannot be computed.",
     [](Model& m) { m.grid.NoCells = 1; }},
    {"Sediments with F 68 2 on no flow", cmd::ComputeSediments,
     [](Model& m) {
       m.flags.FlowGiven = 0;
       m.ctl.Hydrostatic = 2;
     },
     "Error: letter S of F 2 computes the sediment transport on a flow field, and no letter of this run gave one, "
     "nor does the sediment computation compute one with F 68 2; compute it with W or L, or read it with R (the "
     "result file) or B (alldata), before S",
     [](Model& m) { m.flags.FlowGiven = 1; }},
    {"Sediments with F 33 of no inner iteration on no flow", cmd::ComputeSediments,
     [](Model& m) {
       m.flags.FlowGiven = 0;
       m.ctl.InnerIterations = 0;
     },
     "nor does the sediment computation compute one with F 33 0 inner iterations",
     [](Model& m) { m.ctl.InnerIterations = 1; }},  // computes the flow of its time steps itself
    // File > Read unstruc of a window's grid keeps its columns, not the window.
    {"Sediments on a refined window's grid read from unstruc", cmd::ComputeSediments,
     [](Model& m) { m.ctl.ModifyGridParams = {15, 18, 4, 4}; },
     "Error for F 130 in control: the refined window is made by letter Y",
     [](Model& m) {  // the window as Generate > 3D Grid makes it
       m.grid.NoBlocks = 2;
       m.grid.RefinedBlock = 2;
       m.grid.blocks[2].level = 2;
     }},
    {"Waterquality without cells", cmd::ComputeWaterquality, [](Model& m) { m.grid.NoCells = 0; },
     "Error: the grid has no cells, the water quality cannot be computed.", [](Model& m) { m.grid.NoCells = 1; }},
    {"Waterquality without a component", cmd::ComputeWaterquality, [](Model& m) { m.ctl.NoComponents = 0; },
     "Error: letter C of F 2 computes the water-quality components of F 50, and the control file gives none",
     [](Model& m) { m.ctl.NoComponents = 1; }},
    {"Waterflow without a block", cmd::ComputeWaterflow, [](Model& m) { m.grid.NoBlocks = 0; },
     "Error: there is no block to compute on", [](Model& m) { m.grid.NoBlocks = 1; }},
    {"Sediments without a block", cmd::ComputeSediments, [](Model& m) { m.grid.NoBlocks = 0; },
     "Error: there is no block to compute on", [](Model& m) { m.grid.NoBlocks = 1; }},
    {"Waterquality without a block", cmd::ComputeWaterquality, [](Model& m) { m.grid.NoBlocks = 0; },
     "Error: there is no block to compute on", [](Model& m) { m.grid.NoBlocks = 1; }},
    {"Waterquality on no flow", cmd::ComputeWaterquality, [](Model& m) { m.flags.FlowGiven = 0; },
     "Error: letter C of F 2 computes the water quality on a flow field, and no letter of this run gave one; "
     "compute it with W or L, or read it with R (the result file) or B (alldata), before C",
     [](Model& m) { m.flags.FlowGiven = 1; }},
};

// Each refusal: the dialog tells the letter's reason (the initial run's stop
// of the letter, letterRefusal) at once, no worker starts and nothing is
// called, the window does not end and its case is as it was; mended, the
// same window computes.
TEST(ComputeRules, ARefusedComputeTellsTheLettersReasonAndTheWindowGoesOn) {
  for (const Refusal& row : Refusals) {
    SCOPED_TRACE(row.what);
    const bool sediments = row.id == cmd::ComputeSediments;
    RulesWindow r(sediments ? readyForSediments : readyForFlow);
    Model& m = r.m;
    row.spoil(m);
    const std::string reason = computeRefusal(m, row.id);
    const int cells = m.grid.NoCells, given = m.flags.FlowGiven.load();
    r.choose(row.id);
    EXPECT_FALSE(r.started());
    EXPECT_EQ(m.flags.ComputeSlot.load(), 0);
    ASSERT_EQ(r.w.modal.messages.size(), 1u);
    EXPECT_EQ(r.w.modal.messages[0].text, shown(reason));
    EXPECT_NE(r.w.modal.messages[0].text.find(row.reason), std::string::npos) << r.w.modal.messages[0].text;
    EXPECT_EQ(r.w.exits.load(), 0);
    EXPECT_TRUE(m.log.lastFatal().message.empty());
    EXPECT_EQ(m.grid.NoCells, cells);
    EXPECT_EQ(m.flags.FlowGiven.load(), given);

    row.mend(m);
    r.w.modal.messages.clear();
    r.choose(row.id);
    EXPECT_TRUE(r.started()) << (r.w.modal.messages.empty() ? "" : r.w.modal.messages[0].text);
    EXPECT_EQ(r.w.exits.load(), 0);
  }
}

// A computation starts without an error break: one that stands from before
// (the start run's, or that of a computation before it) is not this one's,
// and a Compute that computes is whole, however the one before it ended.
TEST(ComputeRules, AnErrorBreakFromBeforeIsNotTheNextComputations) {
  RulesWindow r(readyForFlow);
  errorBreak(r.m, "Error: the flow of the start run broke off");
  r.choose(cmd::ComputeWaterflow);
  EXPECT_TRUE(r.started());
  EXPECT_TRUE(r.w.modal.messages.empty()) << r.w.modal.messages[0].text;
  EXPECT_EQ(r.m.flags.ErrorBreak.load(), 0);
  EXPECT_EQ(r.w.exits.load(), 0);
}

// The flow field a water quality computes on: one the window's own commands
// gave. Compute > Waterflow that computed gives it; one whose driver
// computed nothing is told and put back, flow-less; File > Read result and
// File > Read alldata give it when they read their file whole.
TEST(ComputeRules, TheWindowsWaterflowAndItsFlowReadersGiveTheFlowAWaterQualityNeeds) {
  struct Giver {
    const char* what;
    int id;
    void (*prepare)(Model&, test::RecordingServices&);
    bool gives;
  };
  const Giver givers[] = {
      {"Compute > Waterflow", cmd::ComputeWaterflow, [](Model&, test::RecordingServices&) {}, true},
      {"Compute > Waterflow that computed nothing", cmd::ComputeWaterflow,
       [](Model& m, test::RecordingServices&) { m.services.WaterSolve = [](Model&) { return 0; }; }, false},
  };
  for (const Giver& g : givers) {
    SCOPED_TRACE(g.what);
    RulesWindow r([](Model& m) {
      readyForFlow(m);
      m.flags.FlowGiven = 0;
    });
    g.prepare(r.m, r.services);
    r.choose(g.id);
    EXPECT_EQ(r.m.flags.FlowGiven.load(), g.gives ? 1 : 0);
    EXPECT_EQ(r.w.modal.messages.empty(), g.gives);
    r.w.modal.messages.clear();
    r.choose(cmd::ComputeWaterquality);
    const std::vector<std::string> calls = r.services.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "solveComponents"), g.gives ? 1 : 0);
    EXPECT_EQ(r.w.modal.messages.empty(), g.gives);
  }
}

// The reach in the window as a start letter left it, then the file readers:
// no flow after Y, H and U; the flow of W; a result file or an alldata read
// whole gives one, a missing result file does not.
TEST(ComputeRules, AFlowIsGivenByAStartLetterOrAResultRead) {
  const std::unique_ptr<test::ReachRun> flowing = test::computeReach(0, "F 50 1\n");
  ASSERT_EQ(flowing->code, 0) << flowing->log;
  EXPECT_EQ(flowing->m->flags.FlowGiven.load(), 1);
  EXPECT_TRUE(letterRefusal(*flowing->m, 'C').empty()) << letterRefusal(*flowing->m, 'C');

  const std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow("F 50 1\n");
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  EXPECT_EQ(m.flags.FlowGiven.load(), 0);
  ScriptedModalRunner modal;
  WindowApp app(m, modal);
  int exits = 0;
  m.exitProcess = [&](int) { ++exits; };
  app.command(cmd::ComputeWaterquality);
  ASSERT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(modal.messages[0].text, shown(letterRefusal(m, 'C')));
  EXPECT_EQ(m.flags.ComputeSlot.load(), 0);

  modal.messages.clear();
  app.command(cmd::ReadResult);  // no result file yet
  EXPECT_EQ(m.flags.FlowGiven.load(), 0);
  modal.messages.clear();
  app.command(cmd::WriteResult);
  ASSERT_TRUE(r->dir.exists("result"));
  app.command(cmd::ReadResult);
  EXPECT_TRUE(modal.messages.empty()) << modal.messages[0].text;
  EXPECT_EQ(m.flags.FlowGiven.load(), 1);
  EXPECT_TRUE(letterRefusal(m, 'C').empty()) << letterRefusal(m, 'C');

  m.flags.FlowGiven = 0;  // as before the result was read
  app.command(cmd::WriteAlldata);
  ASSERT_TRUE(r->dir.exists("alldata.0"));
  r->dir.write("alldata", r->dir.read("alldata.0"));
  app.command(cmd::ReadAlldata);
  EXPECT_TRUE(modal.messages.empty()) << modal.messages[0].text;
  EXPECT_EQ(m.flags.FlowGiven.load(), 1);
  EXPECT_EQ(exits, 0);
}

}  // namespace
}  // namespace nivra::gui
