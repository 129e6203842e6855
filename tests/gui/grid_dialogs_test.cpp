// The grid-editing dialogs as exchange tables, without a dialog shown: the
// values they propose, the standard refusals with the failing control, and
// what their commands store after OK; the attraction records written back
// by File > Write control.new and read again by the control reader.
#include "gui/dialogs/grid_dialogs.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "gui/app/command_ids.h"
#include "gui/commands/editor_messages.h"
#include "support/control_fixture.h"

namespace nivra::gui {
namespace {

using test::EditorWindow;
using Answer = ScriptedModalRunner::Answer;

// Checks the grid-editing dialogs in two ways. Some tests build a dialog on a bare model, load its
// controls, type over them and read the refusal from the exchange; the others queue scripted
// answers in an EditorWindow, send a command number and compare the model afterwards. The picked
// point, the editor mode and the counts are set first, because the proposed values and the
// refusals depend on them. The last test goes through a file: the edited records are written to
// control.new and read into a second model.
struct Refusal {
  std::map<int, std::string> typed;
  int control;  // 0: accepted
  // Compared as a whole; empty where the case is accepted.
  std::string text;
};

// Each case types over the controls as the dialog first showed them.
void expectExchanges(Dialog& d, const std::vector<Refusal>& cases) {
  // Loaded once, ahead of the cases: they all save into the same dialog, and a load inside the
  // loop could show what an accepted case had stored.
  const std::map<int, std::string> shown = loadControls(d);
  for (const Refusal& c : cases) {
    std::map<int, std::string> controls = shown;
    for (const auto& [id, text] : c.typed) controls[id] = text;
    const DataExchange dx = saveControls(d, controls);
    // Only a label for failures, but it needs at least one typed control, since begin() of an
    // empty map must not be dereferenced.
    const std::string name = c.typed.begin()->second;
    EXPECT_EQ(dx.failedControl(), c.control) << name;
    EXPECT_EQ(dx.refusalText(), c.text) << name;
  }
}

TEST(GridDialogs, TheGridLineCountsLieBetweenTwoAndTheGridSizeLessTwo) {
  Model m(std::filesystem::temp_directory_path());
  // The limit 298 in the messages below is 300 - 2, so the default size is asserted before
  // anything rests on it.
  ASSERT_EQ(m.ctl.MaxI, 300);
  // A size unlike MaxI shows that each direction has its own limit: 40 - 2 = 38 for j.
  m.ctl.MaxJ = 40;
  m.view.GridDialogBlock = 12;
  Cgridline d(m);
  const auto shown = loadControls(d);
  EXPECT_EQ(shown.at(1003), "12");
  EXPECT_EQ(shown.at(1000), "6");
  EXPECT_EQ(shown.at(1001), "4");
  const std::string i = "Please enter an integer between 2 and 298.", j = "Please enter an integer between 2 and 38.";
  // A text fails in one of two steps: "abc", "-3" and "12x" cannot be read as an unsigned integer,
  // while "299" and "1" can be read but lie outside 2 to 298 and get the range message.
  expectExchanges(d, {{{{1000, "298"}}, 0, ""},
                      {{{1000, " 2 "}}, 0, ""},
                      {{{1000, "299"}}, 1000, i},
                      {{{1000, "1"}}, 1000, i},
                      {{{1000, "abc"}}, 1000, "Please enter a positive integer."},
                      {{{1000, "-3"}}, 1000, "Please enter a positive integer."},
                      {{{1000, "12x"}}, 1000, "Please enter a positive integer."},
                      {{{1001, "39"}}, 1001, j},
                      {{{1000, "0"}, {1001, "99"}}, 1000, i}});  // the first failing control is reported
}

TEST(GridDialogs, LevelsAreShownWithFifteenDigitsAndReadBackWithinAMillionMetres) {
  Model m(std::filesystem::temp_directory_path());
  m.view.NewPointLevel = 1.0 / 3;
  CLevel third(m);
  EXPECT_EQ(loadControls(third).at(1005), "0.333333333333333");
  const std::string range = "Please enter a number between -1000000 and 1000000.";
  // Both bounds are accepted, exponents may be typed, and an empty control is no number rather
  // than a zero.
  expectExchanges(third, {{{{1005, "-1000000"}}, 0, ""},
                          {{{1005, "2.5e3"}}, 0, ""},
                          {{{1005, "1000000.5"}}, 1005, range},
                          {{{1005, "x"}}, 1005, "Please enter a number."},
                          {{{1005, ""}}, 1005, "Please enter a number."}});
  // In a surface-point state the level of the last surface point is proposed.
  m.view.EditorMode = 31;
  // The points count from 1, so with a count of 3 the last one is entry 3, not entry 2.
  m.view.SurfacePointCount = 3;
  m.editor.SurfacePoints[3].level = 12.25;
  CLevel surface(m);
  EXPECT_EQ(loadControls(surface).at(1005), "12.25");
}

TEST(GridDialogs, AnAttractionOutsideTheGridIsRefused) {
  Model m(std::filesystem::temp_directory_path());
  m.view.PickedI = 5;
  m.view.PickedJ = 7;
  CAttract d(m);
  // The upper limit is the grid size itself, 300, not two less as for the line counts. The numbers
  // are read with a sign, so "-1" gets the range message. Zero passes here; a point that was not
  // picked is dealt with after the OK.
  expectExchanges(d, {{{{1008, "300"}}, 0, ""},
                      {{{1008, "301"}}, 1008, "Please enter an integer between 0 and 300."},
                      {{{1009, "-1"}}, 1009, "Please enter an integer between 0 and 300."},
                      {{{1008, "1.5"}}, 1008, "Please enter an integer."},
                      {{{1011, "one"}}, 1011, "Please enter a number."}});
}

// An attraction command at the picked point (i, j), answered with `typed`.
void attract(EditorWindow& e, int command, int i, int j, std::map<int, std::string> typed = {}) {
  e.m.view.PickedI = i;
  e.m.view.PickedJ = j;
  // Assigned rather than appended, so no answer left from an earlier command can reach this
  // dialog.
  e.modal.answers = {Answer{std::move(typed), true}};
  e.app->command(command);
}

std::array<int, 3> record(const Model& m, int k) {
  // The list counts from 1. The coefficients are not part of the result and are compared
  // separately where they matter.
  const AttractionRecord& a = m.ctl.AttractionList[k];
  return {a.i, a.j, a.type};
}

TEST(GridDialogs, AttractionRecordsAreFoundByTheNumbersTheirTypeUses) {
  EditorWindow e;
  // A cross-section (type 2) is found by i alone, a long profile (type 3) by j alone, and a point
  // (type 0) by both. So (5, 12) replaces the cross-section (5, 7), and (8, 7) replaces the
  // profile (3, 7), but the points (5, 7) and (5, 9) are two records.
  constexpr int CrossSectionI = 32885, LongProfileJ = 32886, PointI = 32909;
  attract(e, CrossSectionI, 5, 7);
  ASSERT_EQ(e.m.ctl.AttractionCount, 1);
  EXPECT_EQ(record(e.m, 1), (std::array{5, 7, 2}));
  EXPECT_EQ(e.m.ctl.AttractionList[1].c1, 1.0);
  EXPECT_EQ(e.modal.fieldDialogs[0].loaded.at(1013), "No.  1");
  EXPECT_EQ(e.modal.fieldDialogs[0].loaded.at(1015), " ");
  attract(e, CrossSectionI, 5, 12, {{1011, "2.5"}});  // the same cross-section: overwritten
  EXPECT_EQ(e.modal.fieldDialogs[1].loaded.at(1013), "No.  1");
  EXPECT_EQ(e.m.ctl.AttractionCount, 1);
  EXPECT_EQ(record(e.m, 1), (std::array{5, 12, 2}));
  EXPECT_EQ(e.m.ctl.AttractionList[1].c1, 2.5);
  attract(e, CrossSectionI, 5, 3);
  EXPECT_EQ(e.modal.fieldDialogs[2].loaded.at(1011), "2.5");  // the stored coefficient proposed
  attract(e, PointI, 5, 7);
  attract(e, PointI, 5, 9);
  // One cross-section and two points: the point at (5, 7) does not match the cross-section with
  // the same i, as the type differs.
  EXPECT_EQ(e.m.ctl.AttractionCount, 3);
  attract(e, LongProfileJ, 3, 7);
  attract(e, LongProfileJ, 8, 7);
  EXPECT_EQ(e.m.ctl.AttractionCount, 4);
  EXPECT_EQ(record(e.m, 4), (std::array{8, 7, 3}));
  // The search uses the numbers as they stand after the OK. The dialog proposes (5, 9), which
  // exists, but the typed 6 makes it (6, 9), which does not, so a fifth record is added and the
  // old one stays.
  attract(e, PointI, 5, 9, {{1008, "6"}});  // a changed number is looked for and stored
  EXPECT_EQ(e.m.ctl.AttractionCount, 5);
  EXPECT_EQ(record(e.m, 5), (std::array{6, 9, 0}));
}

TEST(GridDialogs, AnAttractionIsStoredOnlyAfterOkWithAPointPickedAndRoom) {
  EditorWindow e;
  // Repaints are counted from here, whatever the setup has already caused.
  const int repaints = e.host.repaints;
  e.modal.answers = {Answer{{}, false}};
  e.m.view.PickedI = 5;
  e.app->command(32909);  // cancelled
  // The dialog accepts 0 and 0, as both lie in its range; the record is held back after the OK,
  // and without a message.
  attract(e, 32909, 0, 0);  // no point picked
  EXPECT_EQ(e.m.ctl.AttractionCount, 0);
  EXPECT_EQ(e.host.repaints, repaints + 2);  // repainted all the same
  // Only the count is raised. (5, 7) has not been stored in this test, so the command needs a new
  // record and finds no room.
  e.m.ctl.AttractionCount = ControlVars::AttractionMax;
  attract(e, 32909, 5, 7);
  EXPECT_EQ(e.m.ctl.AttractionCount, ControlVars::AttractionMax);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text, editor_text::NoRoomAttraction);
}

TEST(GridDialogs, GiveCoordinatesShowsAndStoresThePickedPoint) {
  EditorWindow e;
  // A value typed with no point picked must go nowhere, even though the dialog ends with OK.
  e.modal.answers = {Answer{{{1000, "1"}}, true}};
  e.app->command(32801);  // nothing picked
  const auto& none = e.modal.fieldDialogs[0].loaded;
  EXPECT_EQ((std::array{none.at(1000), none.at(1002), none.at(1003), none.at(1007)}),
            (std::array<std::string, 4>{"0", "0", "0", ""}));
  EXPECT_EQ(e.m.Xgrid(1, 0), 10.0);
  e.m.view.PickedI = 3;
  e.m.view.PickedJ = 4;
  e.m.Zgrid(3, 4, 1) = 0.1;
  // The refused first answer leaves its 31.5 in control 1000. The second answer retypes only 1002
  // and 1003, and still 31.5 is stored as x below.
  e.modal.answers = {Answer{{{1000, "31.5"}, {1002, "x"}}, true}, Answer{{{1002, "-2"}, {1003, "7"}}, true}};
  e.app->command(32801);
  const auto& run = e.modal.fieldDialogs[1];
  EXPECT_EQ(run.loaded.at(1007), "point (3,4)");
  EXPECT_EQ(run.loaded.at(1000), "30");
  EXPECT_EQ(run.loaded.at(1003), "0.1");
  ASSERT_EQ(run.refusals.size(), 1u);  // the first OK was refused, the dialog stayed
  EXPECT_EQ(run.refusals[0], (std::pair<int, std::string>{1002, "Please enter a number."}));
  EXPECT_EQ((std::array{e.m.Xgrid(3, 4), e.m.Ygrid(3, 4), e.m.Zgrid(3, 4, 1)}), (std::array{31.5, -2.0, 7.0}));
}

TEST(GridDialogs, AFullSurfacePointListRefusesTheCommandBeforeItsDialog) {
  EditorWindow e;
  e.modal.answers = {Answer{{{1005, "4.5"}}, true}};
  e.app->command(32981);
  EXPECT_EQ(e.m.view.SurfacePointCount, 1);
  EXPECT_EQ(e.m.editor.SurfacePoints[1].level, 4.5);
  // After the OK the point is counted and has its level, while mode 30 still waits for its place
  // on the picture.
  EXPECT_EQ(e.m.view.EditorMode, 30);
  // With the count at its limit the second command opens no dialog, so the number of dialogs run
  // stays at 1.
  e.m.view.SurfacePointCount = EditorRecords::MaxSurfacePoints;
  e.app->command(32981);
  EXPECT_EQ(e.modal.fieldDialogs.size(), 1u);
  ASSERT_EQ(e.modal.messages.size(), 1u);
  EXPECT_EQ(e.modal.messages[0].text, editor_text::NoRoomSurfacePoints);
}

TEST(GridDialogs, ControlNewKeepsTheEditedFixedPointsAndAttractions) {
  EditorWindow e;
  attract(e, 32885, 5, 7, {{1011, "0.5"}, {1012, "1.25"}});
  attract(e, 32909, 19, 3);
  e.m.view.EditorMode = 1;
  // Painting stores the plot scale and origin in the view, which tie pixels to grid points, so it
  // comes before the clicks.
  e.paint();
  for (auto [i, j] : {std::pair{4, 6}, {10, 10}}) e.click(e.pixelOf(i, j));
  ASSERT_EQ(e.m.ctl.NoMovePoints, 2);
  e.app->command(cmd::WriteControlNew);
  // The file is read into a model of its own, so the values compared below can only have come
  // through the text.
  const test::ControlRead back = test::readControl(e.dir.read("control.new"));
  ASSERT_FALSE(back.exited) << back.log;
  const ControlVars& c = back.model->ctl;
  ASSERT_EQ(c.NoMovePoints, 2);
  EXPECT_EQ((std::array{c.NoMovePointI[1], c.NoMovePointJ[1], c.NoMovePointI[2], c.NoMovePointJ[2]}),
            (std::array{4, 6, 10, 10}));
  ASSERT_EQ(c.AttractionCount, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(record(*back.model, k), record(e.m, k)) << k;
    // 0.5 and 1.25 are exact in binary and short in decimal, so plain equality can hold after the
    // way through text.
    EXPECT_EQ(c.AttractionList[k].c1, e.m.ctl.AttractionList[k].c1);
    EXPECT_EQ(c.AttractionList[k].c2, e.m.ctl.AttractionList[k].c2);
  }
}

}  // namespace
}  // namespace nivra::gui
