// The display commands: each command from a starting state to the display
// state it leaves and whether it asks for a repaint; the profile choice
// written to control.new and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/app/window_app.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

using Setup = std::function<void(Model&)>;
using Check = std::function<void(const Model&)>;

// One row of a table: setup prepares the model and may be null, the commands run in order in one
// window, check looks at the final state, and repaint tells whether at least one repaint is
// expected.
struct Case {
  const char* name;
  Setup setup;
  std::vector<int> commands;
  Check check;
  bool repaint;
};

// Each row gets a fresh window, so nothing carries over from the row before. ControlFileRead is
// set before setup runs, which lets a setup put it back to 0.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WindowFixture w;
    w.m->flags.ControlFileRead = 1;
    if (c.setup) c.setup(*w.m);
    // A command must report itself as handled even where it is expected to change nothing.
    for (int id : c.commands) EXPECT_TRUE(w.app->dispatch(id)) << id;
    c.check(*w.m);
    // This distinguishes some repaint from none; the number of repaints isn't checked here.
    EXPECT_EQ(w.host.repaints > 0, c.repaint);
  }
}

// The default letter 'g' is also the one a new window starts with, so rows without a setup can
// expect 'g' for "unchanged" as well.
Setup mode(int viewMode, char letter = 'g') {
  return [viewMode, letter](Model& m) {
    m.view.ViewMode = viewMode;
    m.view.PlotVariable = letter;
  };
}

TEST(DisplayCommands, ViewModesActOnlyOnceTheControlFileIsReadAndNoFilesAreRead) {
  auto noControl = [](Model& m) { m.flags.ControlFileRead = 0; };
  auto reading = [](Model& m) { m.flags.ReadingFiles = 1; };
  auto modeIs = [](int v, int direction) {
    return [v, direction](const Model& m) {
      EXPECT_EQ(m.view.ViewMode, v);
      EXPECT_EQ(m.ctl.ProfileDirection, direction);
    };
  };
  // A refused command leaves the view as it was and asks for no repaint. The row for the text view
  // starts from mode 1, since a window already in mode 3 would show no change.
  runCases({
      {"map before the control file", noControl, {32771}, modeIs(3, 2), false},
      {"grid editor while files are read", reading, {32773}, modeIs(3, 2), false},
      {"text always",
       [](Model& m) {
         m.flags.ControlFileRead = 0;
         m.view.ViewMode = 1;
       },
       {32851},
       modeIs(3, 2),
       true},
      {"update only repaints", noControl, {32852}, modeIs(3, 2), true},
      {"map", nullptr, {32771}, modeIs(1, 2), true},
      {"profile I", nullptr, {32772}, modeIs(2, 0), true},
      {"profile J", nullptr, {32833}, modeIs(2, 1), true},
      {"contour profile I", nullptr, {32937}, modeIs(7, 0), true},
      {"contour profile J", nullptr, {32938}, modeIs(7, 1), true},
      {"discharge editor", nullptr, {32834}, modeIs(5, 2), true},
      {"roughness editor", nullptr, {32948}, modeIs(9, 2), true},
  });
}

Check letterIs(char v) {
  return [v](const Model& m) { EXPECT_EQ(m.view.PlotVariable, v); };
}

TEST(DisplayCommands, LettersAndTheirConditions) {
  // Both conditions of the stress letters: the mode and an allocated array. A row below sets the
  // mode alone and expects a refusal.
  auto withStresses = [](Model& m) {
    m.ctl.StressMode = 1;
    m.Cstress.allocate(13, 4);
  };
  // Unmet conditions come in two kinds, and the last column keeps them apart: some commands do
  // nothing at all, others leave the letter but still repaint.
  runCases({
      {"Froude in the text view does nothing", mode(3), {32952}, letterIs('g'), false},
      {"Froude in the map", mode(1), {32952}, letterIs('F'), true},
      {"vertical number of cells in the text view", mode(3), {32945}, letterIs('i'), true},
      {"surface and bed vectors only in the map", mode(2), {32935}, letterIs('g'), false},
      {"vegetation needs F 115", mode(1), {32954}, letterIs('g'), false},
      {"vegetation",
       [](Model& m) {
         // mode(1) returns a setup, which is called at once so that this row can add its own
         // condition to it.
         mode(1)(m);
         m.ctl.VegetationMode = 1;
       },
       {32954},
       letterIs('P'),
       true},
      {"residual letters need norm 1", [](Model& m) { m.ctl.ResidualNorm = 2; }, {32965}, letterIs('g'), false},
      {"residual pressure", nullptr, {32965}, letterIs('R'), true},
      {"water quality item 10",
       nullptr,
       {32866},
       [](const Model& m) {
         // Menu items count from 1 and the stored component from 0, so item 10 gives 9.
         EXPECT_EQ(m.view.PlotVariable, 'q');
         EXPECT_EQ(m.view.WqComponent, 9);
       },
       true},
      {"D50 for the picture and the result writers",
       nullptr,
       {32871},
       [](const Model& m) {
         EXPECT_EQ(m.view.PlotVariable, 'a');
         EXPECT_EQ(m.view.SieveFraction, 0.5);
         EXPECT_EQ(m.ctl.ResultSieveFraction, 0.5);
       },
       true},
      {"bed thickness outside the map does nothing", mode(3), {32936}, letterIs('g'), false},
      {"bed solid fraction needs its array", nullptr, {33043}, letterIs('g'), false},
      {"cohesion without F 385 only repaints", nullptr, {33115}, letterIs('g'), true},
      {"groundwater with F 262 1 only repaints",
       [](Model& m) { m.ctl.GroundwaterMode = 1; },
       {33103},
       letterIs('g'),
       true},
      {"groundwater", [](Model& m) { m.ctl.GroundwaterMode = 2; }, {33103}, letterIs('G'), true},
      {"debug information without arrays only repaints", nullptr, {33015}, letterIs('g'), true},
      {"debug information from Cdebug", [](Model& m) { m.Cdebug.allocate(4); }, {33015}, letterIs('G'), true},
      {"debug information prefers Bdefect",
       [](Model& m) {
         // Both arrays are present, so the letter shows which is looked at first: 'Q' for Bdefect,
         // against 'G' with Cdebug alone.
         m.Cdebug.allocate(4);
         m.Bdefect.allocate(4);
       },
       {33015},
       letterIs('Q'),
       true},
      {"stresses need their array", [](Model& m) { m.ctl.StressMode = 1; }, {33039}, letterIs('g'), false},
      {"angle of repose with F 274 1 only repaints",
       [](Model& m) { m.ctl.BedAngleMode = 1; },
       {33076},
       letterIs('g'),
       true},
      {"angle of repose limiter",
       [](Model& m) { m.ctl.BedAngleMode = 2; },
       {33076},
       [](const Model& m) {
         EXPECT_EQ(m.view.PlotVariable, 'S');
         EXPECT_EQ(m.view.AngleOfReposeKind, 3);
       },
       true},
      {"stress rows are stored Sxx Syy Szz Txy Txz Tyx",
       withStresses,
       {33039},
       [](const Model& m) {
         EXPECT_EQ(m.view.PlotVariable, 'T');
         EXPECT_EQ(m.view.StressComponent, 1);
       },
       true},
  });
  // the menu's order Sxx, Txy, Txz, Syy, Szz, Tyx against the stored rows
  const int ids[] = {33036, 33037, 33038, 33039, 33040, 33041};
  // Entry k is the stored row for ids[k]. The second menu entry, Txy (33037), is row 3, because
  // the three normal stresses are stored first; Syy (33039) is row 1.
  const int rows[] = {0, 3, 4, 1, 2, 5};
  for (int k = 0; k < 6; ++k) {
    // A new window for each id, so a row left by the previous command can't pass for the expected
    // one.
    test::WindowFixture w;
    w.m->ctl.StressMode = 1;
    w.m->Cstress.allocate(13, 4);
    w.app->dispatch(ids[k]);
    EXPECT_EQ(w.m->view.StressComponent, rows[k]) << ids[k];
  }
}

TEST(DisplayCommands, SizesAndLayersStayInTheirRanges) {
  auto sizes = [](int noSizes, int plotSize) {
    return [noSizes, plotSize](Model& m) {
      m.ctl.NoSizes = noSizes;
      m.ctl.PlotSize = plotSize;
    };
  };
  auto sizeIs = [](int s) { return [s](const Model& m) { EXPECT_EQ(m.ctl.PlotSize, s); }; };
  auto layers = [](int noLayers, int layer) {
    return [noLayers, layer](Model& m) {
      m.ctl.NoLayers = noLayers;
      m.view.PlotBedLayer = layer;
    };
  };
  auto layerIs = [](int l) { return [l](const Model& m) { EXPECT_EQ(m.view.PlotBedLayer, l); }; };
  // A size is limited by NoSizes and by 50: size 10 of 3 gives 3, and size 50 of 60 gives 50. Size
  // 0 stands for the sum, and decreasing stops there. Layers count from 0 at the lowest to
  // NoLayers - 1 at the top: top-1 of five layers is 5 - 1 - 1 = 3, and top-3 of one layer would
  // be -3 and is held at 0.
  runCases({
      {"size 10 of 3 sizes", sizes(3, 1), {32882}, sizeIs(3), true},
      {"size 50 of 60 sizes", sizes(60, 1), {33091}, sizeIs(50), true},
      {"size 19", sizes(60, 1), {33085}, sizeIs(19), true},
      {"increase from the last size", sizes(3, 3), {33092}, sizeIs(3), true},
      {"increase stops at 50", sizes(60, 50), {33092}, sizeIs(50), true},
      {"decrease from the sum", sizes(3, 0), {33093}, sizeIs(0), true},
      {"sum", sizes(3, 2), {32927}, sizeIs(0), true},
      {"size 1 even without sizes", sizes(0, 0), {32874}, sizeIs(1), true},
      {"top of one layer", layers(1, 0), {33045}, layerIs(0), true},
      {"top-3 of one layer", layers(1, 0), {33048}, layerIs(0), true},
      {"top-1 of five layers", layers(5, 0), {33046}, layerIs(3), true},
      {"one up at the top", layers(3, 2), {33050}, layerIs(2), true},
      {"one down at the lowest", layers(3, 0), {33049}, layerIs(0), true},
      {"lowest", layers(3, 2), {33063}, layerIs(0), true},
  });
}

TEST(DisplayCommands, LevelAndProfileSteps) {
  // With three bed layers, layer 2 is the top one. The rows therefore start where a step up in
  // layers must stop, while the level can still move.
  auto level = [](int maxK, int plotLevel, char letter = 'u') {
    return [=](Model& m) {
      mode(1, letter)(m);
      m.ctl.MaxK = maxK;
      m.ctl.PlotLevel = plotLevel;
      m.ctl.NoLayers = 3;
      m.view.PlotBedLayer = 2;
    };
  };
  // Both numbers are checked, so that a step in the level is seen to leave the layer alone, and
  // the reverse.
  auto at = [](int plotLevel, int layer) {
    return [=](const Model& m) {
      EXPECT_EQ(m.ctl.PlotLevel, plotLevel);
      EXPECT_EQ(m.view.PlotBedLayer, layer);
    };
  };
  // A row of three cells 1 - 2 - 3 from west to east.
  auto row = [](int direction, int index) {
    // Entry 0 is unused, and a neighbour of 0 means an edge. Cell 3 has no east neighbour, cell 1
    // no west one, and none of the cells has a north or south neighbour.
    return [=](Model& m) {
      mode(2)(m);
      m.ctl.ProfileDirection = direction;
      m.ctl.ProfileIndex = index;
      for (Array<int>* a : {&m.Ccelle, &m.Ccellw, &m.Ccelln, &m.Ccells}) a->allocate(4);
      m.Ccelle[1] = 2, m.Ccelle[2] = 3, m.Ccellw[2] = 1, m.Ccellw[3] = 2;
    };
  };
  auto index = [](int i) { return [i](const Model& m) { EXPECT_EQ(m.ctl.ProfileIndex, i); }; };
  // The same two keys step different things. In the map they change the level, or the bed layer
  // when the letter is 'L' or 'a'; in a profile they follow the neighbour arrays, east and west
  // for J, north for F12 in I. A step with nowhere to go keeps the old value but still repaints.
  runCases({
      {"F12 up a level", level(5, 2), {32922}, at(3, 2), true},
      {"F12 at MaxK", level(5, 5), {32922}, at(5, 2), true},
      {"F11 at level 1", level(5, 1), {32923}, at(1, 2), true},
      {"F12 with letter L at the top layer", level(5, 2, 'L'), {32922}, at(2, 2), true},
      {"F11 with letter a steps the layer", level(5, 2, 'a'), {32923}, at(2, 1), true},
      {"F12 in a J profile goes east", row(1, 1), {32922}, index(2), true},
      {"F12 at the east edge stays", row(1, 3), {32922}, index(3), true},
      {"F11 in a J profile goes west", row(1, 3), {32923, 32923}, index(1), true},
      {"an I profile goes north, where there is no cell", row(0, 2), {32922}, index(2), true},
      {"the text view steps nothing", mode(3), {32922}, at(2, 1), true},
  });
}

TEST(DisplayCommands, PanAndZoomPerView) {
  // A tolerance is needed because the values are products of decimal factors. Opposite commands
  // don't cancel: 1.3 x 0.8 = 1.04 for PgUp and PgDn, and 0.9975 for the Alt pair.
  auto near = [](double a, double b) { EXPECT_NEAR(a, b, 1e-12); };
  runCases({
      {"PgUp then PgDn in the map",
       mode(1),
       {32777, 32778},
       [&](const Model& m) {
         near(m.view.MapZoom, 1.3 * 0.8);
         // about the centre: 0.5 - (0.5 - 0) 1.3 = -0.15, then 0.5 - 0.65 x 0.8
         near(m.view.MapOffsetX, -0.02);
         near(m.view.MapOffsetY, -0.02);
         // The letter is 'g' here, so the zoom leaves the vectors alone; with 'V' the same PgUp
         // takes them to 1.3.
         near(m.view.VectorScale, 1.0);
       },
       true},
      {"Alt+PgUp then Alt+PgDn in the grid editor",
       mode(4),
       {32964, 32962},
       [&](const Model& m) { near(m.view.GridEditorZoom, 0.9975); },
       true},
      {"Alt+PgUp then Alt+PgDn in the map",
       mode(1),
       {32964, 32962},
       [&](const Model& m) { near(m.view.MapZoom, 0.9975); },
       true},
      {"PgUp with vectors scales them too",
       mode(1, 'V'),
       {32777},
       [&](const Model& m) { near(m.view.VectorScale, 1.3); },
       true},
      {"PgUp in the discharge editor",
       mode(5),
       {32777},
       [&](const Model& m) { near(m.view.DischargeEditorZoom, 1.2); },
       true},
      {"up then down is not back",
       mode(1),
       {32781, 32782, 32784, 32783},
       [&](const Model& m) {
         // The step out is 0.2 and the step back 0.18, so 0.02 remains on both axes.
         near(m.view.MapOffsetY, 0.2 - 0.18);
         near(m.view.MapOffsetX, 0.2 - 0.18);
       },
       true},
      {"fine moves",
       mode(9),
       {32957, 32956},
       [&](const Model& m) {
         near(m.view.RoughnessEditorOffsetY, 0.02);
         near(m.view.RoughnessEditorOffsetX, -0.02);
       },
       true},
      {"profile enlarge, then back keeps the vertical scale",
       mode(2),
       {32777, 32802},
       [&](const Model& m) {
         // The way back resets the horizontal scale to 1 and leaves the vertical one at the 1.2
         // that the enlargement gave it.
         near(m.view.ProfileHScale, 1.0);
         near(m.view.ProfileVScale, 1.2);
       },
       true},
      {"thin and higher in the contour profile",
       mode(7),
       {32779, 32940},
       [&](const Model& m) {
         near(m.view.ProfileHScale, 0.7);
         near(m.view.ProfileVScale, 1.3);
       },
       true},
      {"thick in the map changes nothing but repaints",
       mode(1),
       {32780},
       [&](const Model& m) { near(m.view.ProfileHScale, 1.0); },
       true},
      {"home in the discharge editor keeps y",
       [](Model& m) {
         mode(5)(m);
         // Both offsets start away from 0, so the check can tell that x was reset and y was not.
         m.view.DischargeEditorOffsetX = 0.3;
         m.view.DischargeEditorOffsetY = 0.4;
       },
       {32932},
       [&](const Model& m) {
         near(m.view.DischargeEditorOffsetX, 0.0);
         near(m.view.DischargeEditorOffsetY, 0.4);
       },
       true},
      {"back in the roughness editor changes nothing",
       [](Model& m) {
         mode(9)(m);
         m.view.RoughnessEditorZoom = 2.0;
       },
       {32802},
       [&](const Model& m) { near(m.view.RoughnessEditorZoom, 2.0); },
       true},
      {"F8 then F7 on vectors",
       mode(1, 'V'),
       {32854, 32855},
       [&](const Model& m) { near(m.view.VectorScale, 1.3 * 0.6); },
       true},
      {"F8 on u in the profile: its curve and the one scaled with it",
       mode(2, 'u'),
       {32854},
       [&](const Model& m) {
         // Entry 2 doubles for 'u' and entry 7 goes with it; entry 0 shows that an unrelated curve
         // stays at 1. The factor is 2 here, where F8 on vectors uses 1.3.
         near(m.view.ProfileVariableScale[2], 2.0);
         near(m.view.ProfileVariableScale[7], 2.0);
         near(m.view.ProfileVariableScale[0], 1.0);
       },
       true},
      {"F7 on q in the profile",
       mode(2, 'q'),
       {32855},
       [&](const Model& m) { near(m.view.ProfileVariableScale[8], 0.6); },
       true},
      {"F7 on q in the map changes no curve",
       mode(1, 'q'),
       {32855},
       [&](const Model& m) { near(m.view.ProfileVariableScale[8], 1.0); },
       true},
  });
}

TEST(DisplayCommands, TogglesCycle) {
  // Presses run on one window, so values lists the whole cycle, including the return to 0. The
  // last entry, 33000, is no toggle: a second press leaves 1000 in place.
  struct Cycle {
    int id;
    std::function<int(const Model&)> value;
    std::vector<int> values;  // after each press from the start
  } cycles[] = {
      {32985, [](const Model& m) { return m.view.LegendMode; }, {1, 2, 3, 0}},
      {32934, [](const Model& m) { return m.view.LineStyle; }, {1, 2, 3, 0}},
      {32984, [](const Model& m) { return m.ctl.NestedBlockView; }, {1, 2, 0}},
      {32994, [](const Model& m) { return m.view.Show1dInflowOutflow; }, {1, 0}},
      {33100, [](const Model& m) { return m.view.ShowResiduals; }, {1, 0}},
      {33071, [](const Model& m) { return m.ctl.SquaresOrContour; }, {1, 0}},
      {32986, [](const Model& m) { return m.view.LogContours; }, {1, 0}},
      {33000, [](const Model& m) { return m.ctl.GeodataInterval; }, {1000, 1000}},
  };
  for (const Cycle& c : cycles) {
    test::WindowFixture w;
    for (size_t k = 0; k < c.values.size(); ++k) {
      w.app->dispatch(c.id);
      EXPECT_EQ(c.value(*w.m), c.values[k]) << c.id << " press " << k + 1;
    }
    // Stricter than runCases: exactly one repaint for each press.
    EXPECT_EQ(w.host.repaints, static_cast<int>(c.values.size())) << c.id;
  }
}

TEST(DisplayCommands, NestedBlocksShowOneKindAtATime) {
  test::WindowFixture w;
  Model& m = *w.m;
  m.grid.NoBlocks = 3;
  // Blocks count from 1. Level 0 makes an ordinary block and level 1 a nested one. Block 3 is
  // marked coarse, which keeps it hidden even in the state that shows all the others.
  m.grid.blocks[1].level = 0;
  m.grid.blocks[2].level = 1;
  m.grid.blocks[3].coarse = 1;  // never shown
  auto visible = [&m] {
    return std::vector<int>{m.grid.blocks[1].visible, m.grid.blocks[2].visible, m.grid.blocks[3].visible};
  };
  w.app->dispatch(32984);  // 1: nested blocks
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 0}));
  w.app->dispatch(32984);  // 2: ordinary blocks
  EXPECT_EQ(visible(), (std::vector<int>{1, 0, 0}));
  w.app->dispatch(32984);  // 0: all
  EXPECT_EQ(visible(), (std::vector<int>{1, 1, 0}));
}

// F12 and F11 in the profile, then File > Write control.new: the control
// reader reads back the profile and level shown.
TEST(DisplayCommands, TheProfileShownIsWrittenToControlNew) {
  std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
  Model& m = *r->m;
  // Replaces the exit of the program, so that an attempt to leave is recorded as a failure and the
  // test process lives on.
  m.exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
  ScriptedModalRunner modal;
  WindowApp app(m, modal);
  m.flags.ControlFileRead = 1;
  app.dispatch(32771);  // map
  // The level has to be stepped while the map is shown, because in a profile the same command
  // moves the profile instead.
  app.dispatch(32922);  // level 2 -> 3
  app.dispatch(32833);  // J profile
  const int start = m.ctl.ProfileIndex;
  // The steps below need two cells to the east of the start. Without them F12 would stay put, and
  // the step back west would not end on the cell expected.
  ASSERT_GT(m.Ccelle[start], 0);
  const int east = m.Ccelle[start];
  ASSERT_GT(m.Ccelle[east], 0);
  app.dispatch(32922);
  app.dispatch(32922);
  app.dispatch(32923);  // two east, one back west
  EXPECT_EQ(m.ctl.ProfileIndex, east);
  app.dispatch(32824);  // File > Write control.new

  // The written file is given the name the reader looks for, in a directory of its own, and is
  // read into a new model. What that model holds can then have come only from the file or from its
  // defaults.
  test::CaseDir again;
  again.write("control", r->dir.read("control.new"));
  Model back(again.path());
  back.exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
  ASSERT_EQ(kread(back), 0);
  EXPECT_EQ(back.ctl.ProfileIndex, east);
  EXPECT_EQ(back.ctl.ProfileDirection, 1);
  EXPECT_EQ(back.ctl.PlotLevel, 3);
  // Compared with the model that wrote the file, as this test never sets a size itself.
  EXPECT_EQ(back.ctl.PlotSize, m.ctl.PlotSize);
}

}  // namespace
}  // namespace nivra::gui
