// The discharge editor: its picture (group sides by pen, surface-source
// crosses, grid-line and reference labels, state texts), CDischarg and
// CSurfDis as exchange tables, and the Side discharge and Surface source
// commands with what they store.
#include "gui/views/discharge_editor_view.h"

#include <gtest/gtest.h>

#include <optional>

#include "editor_fixture.h"
#include "gui/dialogs/flow_dialogs.h"
#include "gui/platform/recording_canvas.h"
#include "model/model.h"

namespace nivra::gui {
namespace {

using Answer = ScriptedModalRunner::Answer;
constexpr Rgb Magenta{255, 0, 255};

// Two top cells side by side, 10 m by 5 m (points 1..4 and 5..8 counter-
// clockwise from the south-west), five boundary surfaces between listed
// points, and a block of columns 2..14 by 2..4 on the lattice, one missing.
struct DischargePage : test::EditorWindow {
  // Each array gets one element more than its count, since cells, points and surfaces are numbered
  // from 1 and index 0 stays unused. The checks are EXPECT because a fatal assertion can't be used
  // in a constructor.
  DischargePage() {
    for (Array<int>* a : {&m.Ccellt, &m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4}) EXPECT_TRUE(a->allocate(3));
    EXPECT_TRUE(m.Px.allocate(9) && m.Py.allocate(9) && m.Fpoint1.allocate(6) && m.Fpoint3.allocate(6) &&
                m.Farea.allocate(6));
    // Points 2 and 5 share the place (10, 0), and points 3 and 8 share (10, 5): the cells touch,
    // but each has its own four corner numbers.
    const double x[8] = {0, 10, 10, 0, 10, 20, 20, 10}, y[8] = {0, 0, 5, 5, 0, 0, 5, 5};
    for (int p = 1; p <= 8; ++p) m.Px[p] = x[p - 1], m.Py[p] = y[p - 1];
    Array<int>* corners[4] = {&m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4};
    // Cell c owns points 4(c - 1) + 1 to 4c. For c = 2 and k = 2 the third corner is 4 + 2 + 1 =
    // 7, at (20, 5).
    for (int c = 1; c <= 2; ++c)
      for (int k = 0; k < 4; ++k) (*corners[k])[c] = 4 * (c - 1) + k + 1;
    m.grid.NoCells = 2;
    // Row 0 is a filler, so that row s belongs to surface s. The order of the two points matters,
    // because penOf compares start with start and end with end.
    const int ends[6][2] = {{0, 0}, {1, 2}, {5, 6}, {6, 7}, {2, 3}, {7, 8}};
    for (int s = 1; s <= 5; ++s) m.Fpoint1[s] = ends[s][0], m.Fpoint3[s] = ends[s][1], m.Farea[s] = 1.0;
    m.Farea[3] = 1e-15;  // too small to be drawn
    m.grid.NoBlocks = 1;
    Block& b = m.grid.blocks[1];
    b = {};
    b.istart = b.jstart = 2;
    b.iend = 14;
    b.jend = 4;
    // A Zgrid value of 1 makes a column present and 0 makes it missing: 13 times 3 gives 39
    // columns, and taking out (14, 4) leaves 38.
    for (int i = 2; i <= 14; ++i)
      for (int j = 2; j <= 4; ++j) m.Zgrid(i, j, 0) = 1;
    m.Zgrid(14, 4, 0) = 0;
    m.view.ViewMode = 5;
  }
  // List entry 0 is unused and the count leaves it out: {2, 3} becomes the list 0, 2, 3 with
  // surfaces = 2.
  void group(int g, int inflow, std::vector<int> surfaces) {
    DischargeGroup& d = m.flow.groups[g];
    d.inflow = inflow;
    d.surfaces = static_cast<int>(surfaces.size());
    d.surfaceList.assign(1, 0);
    d.surfaceList.insert(d.surfaceList.end(), surfaces.begin(), surfaces.end());
  }
  // Works from the scale and origin that painting leaves in the view, so call it after paint.
  Point at(int p) const { return *planTransform(m.view, 0.0, 0.0).logical(m.Px[p], m.Py[p]); }
  // Finds a line by its two end positions and returns the pen of the first match in drawing order.
  // Direction counts: a side drawn from 2 to 1 isn't found as (1, 2). No match gives nullopt,
  // which tells that a side was left out.
  std::optional<Pen> penOf(const RecordingCanvas& c, int from, int to) const {
    for (const auto& l : c.lines)
      if (l.from == at(from) && l.to == at(to)) return l.pen;
    return std::nullopt;
  }
};

// The pen depends on whether the group is current and on its inflow flag. The current group is
// blue with inflow 1 and green with 0; other groups are magenta with 1 and cyan with 0. Surface 2
// is in group 3 with inflow 0, so it is green while 3 is current and cyan otherwise.
TEST(DischargeEditor, EachListedSideHasThePenOfItsGroupAndTheSourcesAreCrossedInRed) {
  DischargePage e;
  e.group(0, 1, {1});
  e.group(3, 0, {2, 3});
  e.group(9, 0, {4});
  e.group(5, 1, {5});
  // The cross is the two diagonals of source cell 2, from point 5 to 7 and from 6 to 8.
  e.m.SurfaceSources[2].noCells = 1;
  e.m.SurfaceSources[2].cells[0] = 2;
  const Pen magenta{Magenta, 2}, cyan{colours::Cyan, 2}, blue{colours::Blue, 2}, green{colours::Green, 2};
  struct Case {
    int current;
    Pen s1, s2, s4, s5;
  };
  for (const Case& c : {Case{3, magenta, green, cyan, magenta}, Case{5, magenta, cyan, cyan, blue},
                        Case{0, blue, cyan, cyan, magenta}, Case{9, magenta, cyan, green, magenta}}) {
    e.m.view.SideDischargeGroup = c.current;
    const RecordingCanvas canvas = e.paint();
    EXPECT_EQ(e.m.view.PlotScale, 600.0 / (10.0 + 1e-5));
    EXPECT_EQ(e.penOf(canvas, 1, 2), c.s1) << c.current;
    EXPECT_EQ(e.penOf(canvas, 5, 6), c.s2) << c.current;
    EXPECT_EQ(e.penOf(canvas, 2, 3), c.s4) << c.current;
    EXPECT_EQ(e.penOf(canvas, 7, 8), c.s5) << c.current;
    EXPECT_FALSE(e.penOf(canvas, 6, 7).has_value());  // Farea 1e-15
    EXPECT_EQ(e.penOf(canvas, 5, 7), (Pen{colours::Red, 2}));
    EXPECT_EQ(e.penOf(canvas, 6, 8), (Pen{colours::Red, 2}));
    // Four sides and two strokes of the cross; surface 3 adds none.
    EXPECT_EQ(canvas.lines.size(), 6u);
    EXPECT_EQ(canvas.shapes.size(), 38u);  // the block's columns, one missing
  }
}

// Texts are compared by index, so the drawing order is part of the expectation: six grid-line
// labels, two state texts, two reference labels.
TEST(DischargeEditor, LabelsAndStateTextsStandWhereTheirFormatsPutThem) {
  DischargePage e;
  Model& m = e.m;
  m.view.LegendMode = 1;
  m.ctl.RefCellGroup = 2, m.ctl.iPres = 3, m.ctl.jPres = 3;
  m.ctl.RefCell1 = 1, m.ctl.RefI2 = 5, m.ctl.RefJ2 = 2;
  m.view.EditorMode = 101;
  m.view.SideDischargeGroup = 4;
  m.editor.PickedSideSurface = 77;
  e.group(4, 1, {1, 2});
  RecordingCanvas canvas = e.paint();
  const PlanTransform t = planTransform(m.view, 0.0, 0.0);
  auto label = [&](int i, int j) {
    const Point p = *t.logical(m.Xgrid(i, j), m.Ygrid(i, j));
    return std::tuple{p.x - 15, p.y - 6, "[" + std::to_string(i) + "," + std::to_string(j) + "] "};
  };
  // i = 2 and 12 on the first and last j lines; j = 2 on the first and last i
  // lines; (14, 4) has no column
  std::vector<std::tuple<int, int, std::string>> expected = {label(2, 1), label(2, 4), label(12, 1), label(12, 4),
                                                             label(1, 2), label(14, 2)};
  // A reference label belongs to a cell: its anchor is the mean of the corners (i, j) and (i - 1,
  // j - 1), with the same offset as the grid-line labels.
  auto centre = [&](int i, int j, const std::string& text) {
    const Point a = *t.logical(m.Xgrid(i, j), m.Ygrid(i, j)), b = *t.logical(m.Xgrid(i - 1, j - 1), m.Ygrid(i - 1, j - 1));
    return std::tuple{(a.x + b.x) / 2 - 15, (a.y + b.y) / 2 - 6, text};
  };
  expected.push_back({10, -30, "Surf:     77 Group: 4 No:      2"});
  expected.push_back({10, -50, "Add mode,     77"});
  expected.push_back(centre(3, 3, "G 6: 2 [3,3] "));
  expected.push_back(centre(5, 2, "G 6: 1 [5,2] "));
  ASSERT_EQ(canvas.texts.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    const auto& [x, y, text] = expected[k];
    EXPECT_EQ(canvas.texts[k].x, x) << k;
    EXPECT_EQ(canvas.texts[k].y, y) << k;
    EXPECT_EQ(canvas.texts[k].text, text) << k;
  }
  // The first reference label selects magenta and the second is drawn in whatever colour is
  // current. It is therefore magenta here, but not below, where RefCellGroup = 0 leaves the first
  // one out.
  EXPECT_EQ(canvas.texts.end()[-2].colour, Magenta);
  EXPECT_EQ(canvas.texts.end()[-1].colour, Magenta);  // the colour then current

  m.view.LegendMode = 0;
  m.ctl.RefCellGroup = 0;
  m.view.EditorMode = 103;
  m.view.SurfaceSourceComponent = 0;
  canvas = e.paint();
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[0].text, "Surface, Group:      0, No:   0, Surf:      0 ");
  EXPECT_NE(canvas.texts[1].colour, Magenta);  // the reference label alone keeps the default colour
  // The text now shows the count 2 and the cell at index noCells - 1, here cells[1] = 2.
  m.SurfaceSources[0].noCells = 2;
  m.SurfaceSources[0].cells[1] = 2;
  canvas = e.paint();
  EXPECT_EQ(canvas.texts[0].text, "Surface, Group:      0, No:   2, Surf:      2 ");
}

// With no cells to give an extent, the origin goes to 1e20 and the scale divides by 1 + 1e-5. The
// two state texts still appear, since they stand at fixed positions.
TEST(DischargeEditor, WithoutCellsTheModelIsOutOfSightButTheTextsAreDrawn) {
  test::EditorWindow e;
  e.m.view.ViewMode = 5;
  e.m.view.EditorMode = 101;
  const RecordingCanvas canvas = e.paint();
  EXPECT_EQ(e.m.view.PlotOriginX, 1e20);
  EXPECT_EQ(e.m.view.PlotOriginY, 1e20);
  EXPECT_EQ(e.m.view.PlotScale, 600.0 / (1.0 + 1e-5));
  EXPECT_EQ(canvas.texts.size(), 2u);
}

// ---- the dialogs as tables ----

TEST(DischargeDialogs, CDischargShowsCubicMetresKeepsLitresAndRefusesOutOfRange) {
  // Record and dialog differ by a factor of 1000: 5000 is shown as 5, and 5 is stored as 5000. The
  // second constructor argument fills the group number in control 1008.
  DischargeGroup record;
  record.discharge = 5000.0;
  record.inflow = 1;
  record.zeroGradient = 5;  // shown unticked: a check box is ticked exactly by 1
  record.levelFrom = 2;
  record.levelTo = 7;
  CDischarg d(record, 3);
  const auto shown = loadControls(d);
  EXPECT_EQ(shown.at(1011), "5");
  EXPECT_EQ(shown.at(1006), "1");
  EXPECT_EQ(shown.at(1007), "0");
  EXPECT_EQ(shown.at(1008), "3");
  EXPECT_EQ(shown.at(1009), "2");
  EXPECT_EQ(shown.at(1010), "7");
  struct Case {
    std::map<int, std::string> typed;
    int control;
    std::string text;
  };
  const std::string between = "Please enter a number between 1e-20 and 10000000.";
  // Both limits are themselves accepted: 1e7 and 1e-20 pass, while 0 and 1e8 don't. With 1008 and
  // 1011 both wrong, 1011 is reported, so checking doesn't follow the order of the ids.
  const Case cases[] = {{{{1011, "0"}}, 1011, between},
                        {{{1011, "1e8"}}, 1011, between},
                        {{{1011, "-2"}}, 1011, between},
                        {{{1011, "abc"}}, 1011, "Please enter a number."},
                        {{{1008, "x"}, {1011, "abc"}}, 1011, "Please enter a number."},  // the first failing control
                        {{{1008, "-1"}}, 1008, "Please enter a positive integer."},
                        {{{1010, "1.5"}}, 1010, "Please enter a positive integer."},
                        {{{1011, "1e7"}}, 0, ""},
                        {{{1011, "1e-20"}}, 0, ""}};
  for (const Case& c : cases) {
    std::map<int, std::string> controls = shown;
    for (const auto& [id, text] : c.typed) controls[id] = text;
    const DataExchange dx = saveControls(d, controls);
    EXPECT_EQ(dx.failedControl(), c.control) << c.typed.begin()->second;
    EXPECT_EQ(dx.refusalText(), c.text) << c.typed.begin()->second;
  }
  // The accepted rows wrote into the same dialog, the last one 1e-20. This full set of texts
  // replaces that before store is called.
  std::map<int, std::string> controls = shown;
  controls[1011] = "5";
  controls[1007] = "1";
  controls[1006] = "0";
  ASSERT_FALSE(saveControls(d, controls).failed());
  DischargeGroup stored;
  d.store(stored);
  EXPECT_EQ(stored.discharge, 5000.0);
  EXPECT_EQ(stored.inflow, 0);
  EXPECT_EQ(stored.zeroGradient, 1);
  EXPECT_EQ(stored.levelFrom, 2);
  EXPECT_EQ(stored.levelTo, 7);
}

TEST(DischargeDialogs, CSurfDisOpensEmptyAndTakesZeroToTenBillion) {
  CSurfDis d;
  const auto shown = loadControls(d);
  EXPECT_EQ(shown.at(1013), "0");
  EXPECT_EQ(shown.at(1012), "0");
  const std::string between = "Please enter a number between 0 and 10000000000.";
  const std::pair<std::string, std::string> cases[] = {{"0", ""}, {"1e10", ""}, {"-1", between}, {"2e10", between}};
  for (const auto& [typed, refusal] : cases) {
    auto controls = shown;
    controls[1012] = typed;
    EXPECT_EQ(saveControls(d, controls).refusalText(), refusal) << typed;
  }
}

// ---- the commands ----

TEST(DischargeCommands, AGroupWithADischargeIsChosenWithoutTheDialog) {
  test::EditorWindow e;
  Model& m = e.m;
  m.flow.groups[6].discharge = 0.5;
  m.view.EditorMode = 0;
  e.app->command(32845);  // Group no. 6
  EXPECT_EQ(m.view.SideDischargeGroup, 6);
  EXPECT_EQ(m.view.EditorMode, 0);
  EXPECT_TRUE(e.modal.fieldDialogs.empty());
}

TEST(DischargeCommands, TheDialogOfGroupTwoStoresIntoTheGroupNumberEntered) {
  test::EditorWindow e;
  Model& m = e.m;
  m.flow.groups[2].discharge = -300.0;  // an outflow: the dialog opens
  m.flow.groups[2].levelTo = 9;
  // The first answer presses OK with nothing typed, so -0.3 stays in 1011 and is refused. One
  // dialog therefore uses up two answers.
  e.modal.answers = {Answer{{}, true}, Answer{{{1011, "2.5"}, {1008, "4"}, {1009, "3"}}, true}};
  e.app->command(32841);  // Group no. 2
  ASSERT_EQ(e.modal.fieldDialogs.size(), 1u);
  const auto& run = e.modal.fieldDialogs[0];
  EXPECT_EQ(run.caption, "Discharge specification");
  EXPECT_EQ(run.loaded.at(1011), "-0.3");
  EXPECT_EQ(run.loaded.at(1008), "2");
  ASSERT_EQ(run.refusals.size(), 1u);  // the negative discharge is refused until a positive one is typed
  EXPECT_EQ(run.refusals[0].first, 1011);
  EXPECT_EQ(m.view.SideDischargeGroup, 4);
  EXPECT_EQ(m.view.EditorMode, 101);
  EXPECT_EQ(m.flow.groups[4].discharge, 2500.0);
  EXPECT_EQ(m.flow.groups[4].levelFrom, 3);
  // This level wasn't typed: the 9 was loaded from group 2 and goes with the other values into
  // group 4.
  EXPECT_EQ(m.flow.groups[4].levelTo, 9);
  EXPECT_EQ(m.flow.groups[2].discharge, -300.0);
}

TEST(DischargeCommands, AGroupNumberAboveNineStoresNothingAndCancelStillEntersTheSideState) {
  test::EditorWindow e;
  Model& m = e.m;
  const DischargeGroup before = m.flow.groups[1];
  e.modal.answers = {Answer{{{1011, "5"}, {1008, "10"}}, true}};
  e.app->command(32840);  // Group no. 1
  ASSERT_EQ(e.modal.messages.size(), 1u);  // told, not silent
  EXPECT_EQ(e.modal.messages[0].text,
            "Group no. 10: the window keeps discharges for groups 0 to 9 only; nothing was stored");
  e.modal.messages.clear();
  // The group picked by the command stays current although 10 was typed.
  EXPECT_EQ(m.view.SideDischargeGroup, 1);
  EXPECT_EQ(m.flow.groups[1].discharge, before.discharge);
  EXPECT_EQ(m.view.EditorMode, 101);
  m.view.EditorMode = 0;
  e.modal.answers = {Answer{{}, false}};
  e.app->command(32926);  // Group no. 9
  EXPECT_EQ(m.view.SideDischargeGroup, 9);
  EXPECT_EQ(m.view.EditorMode, 101);
  EXPECT_EQ(m.flow.groups[9].discharge, 0.0);
  m.view.EditorMode = 0;
  e.modal.answers = {Answer{{{1011, "5"}, {1008, "0"}}, true}};
  e.app->command(32837);  // Values: group 0 is a record too, and the mode stays
  EXPECT_EQ(m.view.SideDischargeGroup, 0);
  EXPECT_EQ(m.flow.groups[0].discharge, 5000.0);
  EXPECT_EQ(m.view.EditorMode, 0);
}

TEST(DischargeCommands, RemovingSidesEntersTheSideStateFromBelowAndNeverGoesNegative) {
  test::EditorWindow e;
  Model& m = e.m;
  DischargeGroup& g = m.flow.groups[2];
  m.view.SideDischargeGroup = 2;
  g.surfaces = 3;
  g.xyno = 1;
  struct Case {
    int mode, id, surfaces, xyno, modeAfter;
  };
  // Columns are the mode before, the command, then surfaces, xyno and mode after. The rows share
  // one record, so their order matters: surfaces go from 3 to 2 to 1, stay at 1 in modes 103 and
  // 303, then reach 0 and stop.
  const Case cases[] = {{0, 32839, 2, 0, 101},     {101, 32839, 1, 0, 101}, {103, 32839, 1, 0, 103},
                        {303, 32839, 1, 0, 303},   {101, 32839, 0, 0, 101}, {101, 32839, 0, 0, 101},
                        {103, 33004, 0, 0, 103}};
  for (const Case& c : cases) {
    m.view.EditorMode = c.mode;
    e.app->command(c.id);
    EXPECT_EQ(g.surfaces, c.surfaces) << c.mode;
    EXPECT_EQ(g.xyno, c.xyno) << c.mode;
    EXPECT_EQ(m.view.EditorMode, c.modeAfter);
  }
  g.surfaces = 5, g.xyno = 4;
  m.view.EditorMode = 10;
  e.app->command(33004);
  EXPECT_EQ(g.surfaces, 0);
  EXPECT_EQ(g.xyno, 0);
  EXPECT_EQ(m.view.EditorMode, 101);
  // These three enter mode 101 even from 303, where removing a side is refused.
  for (auto [id, step] : {std::pair{32838, 0}, {32980, 10}, {33005, 100}}) {
    m.view.EditorMode = 303;
    e.app->command(id);
    EXPECT_EQ(m.view.EditorMode, 101);
    EXPECT_EQ(m.view.AreaSeriesStep, step);
  }
}

TEST(DischargeCommands, SurfaceSourceValuesGoToAreaZeroAndItsLastCellCanBeRemoved) {
  test::EditorWindow e;
  Model& m = e.m;
  SurfaceSource& s = m.SurfaceSources[0];
  s.noCells = 1;
  e.modal.answers = {Answer{{{1013, "3"}, {1012, "2.5"}}, true}};
  e.app->command(32848);
  EXPECT_EQ(m.view.EditorMode, 103);
  EXPECT_EQ(s.value, 2.5);
  EXPECT_EQ(s.component, 3);
  e.modal.answers = {Answer{{{1012, "7"}}, false}};
  e.app->command(32848);
  EXPECT_EQ(s.value, 2.5);
  m.view.EditorMode = 101;
  e.app->command(32850);
  EXPECT_EQ(s.noCells, 1);  // only in the surface-source state
  e.app->command(32849);
  EXPECT_EQ(m.view.EditorMode, 103);
  // The second press finds the area empty and must leave the count at 0, not -1.
  e.app->command(32850);
  e.app->command(32850);
  EXPECT_EQ(s.noCells, 0);
}

// The records are set so that a command that acted would show: there is a side and a cell to
// remove, and both dialogs have valid values waiting. The editor mode isn't checked.
TEST(DischargeCommands, WhileAComputationHoldsTheSlotNoRecordChanges) {
  test::EditorWindow e;
  Model& m = e.m;
  m.flags.ComputeSlot = 1;
  m.view.SideDischargeGroup = 1;
  m.flow.groups[1].surfaces = 2;
  m.SurfaceSources[0].noCells = 1;
  m.view.EditorMode = 101;
  e.app->command(32839);
  e.modal.answers = {Answer{{{1011, "5"}}, true}};
  e.app->command(32837);
  e.app->command(32849);
  e.app->command(32850);
  e.modal.answers = {Answer{{{1012, "5"}}, true}};
  e.app->command(32848);
  EXPECT_EQ(m.flow.groups[1].surfaces, 2);
  EXPECT_EQ(m.flow.groups[1].discharge, 0.0);
  EXPECT_EQ(m.SurfaceSources[0].noCells, 1);
  EXPECT_EQ(m.SurfaceSources[0].value, 0.0);
  m.flags.ComputeSlot = 0;
}

}  // namespace
}  // namespace nivra::gui
