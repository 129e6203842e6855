// The roughness editor: the marks against the brush value, the page
// without a roughness array or without column tables, and the Roughness
// menu with its dialog.
#include "gui/views/roughness_editor_view.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <tuple>

#include "editor_fixture.h"
#include "gui/app/window_app.h"
#include "gui/dialogs/flow_dialogs.h"
#include "gui/platform/recording_canvas.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::gui {
namespace {

using Answer = ScriptedModalRunner::Answer;

// A lattice of 20 x 20 grid lines, columns (i, j) for i, j >= 2 with bottom
// cell 20 i + j and bed column equal to the cell; two top cells with their
// first corners at (0, 0) and (200, 100) give the picture its extent.
struct Lattice : test::EditorWindow {
  Lattice() {
    EXPECT_TRUE(m.Ccellt.allocate(3) && m.Cpoint1.allocate(3) && m.Px.allocate(3) && m.Py.allocate(3));
    m.Cpoint1[1] = 1;
    m.Cpoint1[2] = 2;
    m.Px[2] = 200.0;
    m.Py[2] = 100.0;
    m.grid.NoCells = 2;
    // The highest bottom cell is 20 * 20 + 20 = 420, so 500 entries hold every cell number used as
    // an index here.
    EXPECT_TRUE(m.Broughness.allocate(500) && m.Cbedcell.allocate(500));
    for (int i = 2; i <= Lines; ++i)
      for (int j = 2; j <= Lines; ++j) m.Zgrid(i, j, 0) = 20 * i + j;
    for (int c = 1; c < 500; ++c) m.Cbedcell[c] = c;
    // A count above zero stands for column tables already made; a test that wants them missing
    // sets it back to 0.
    m.grid.NoColumns = 400;
    m.view.ViewMode = 9;
    m.grid.NoBlocks = 1;
    m.grid.blocks[1] = {};
    // The block runs from 2 to 4 both ways, which gives the 3 x 3 = 9 positions whose outlines the
    // tests count.
    m.grid.blocks[1].istart = m.grid.blocks[1].jstart = 2;
    m.grid.blocks[1].iend = m.grid.blocks[1].jend = 4;
  }
};

// Paints six columns with chosen roughnesses around a brush value of 0.1, then looks up both
// diagonals of each column among the recorded lines, by exact end points and pen.
TEST(RoughnessEditor, EachSetColumnGetsACrossOfItsClassAndEveryPositionAnOutline) {
  Lattice e;
  Model& m = e.m;
  m.view.RoughnessBrushValue = 0.1;
  struct Case {
    int i, j;
    double r;
    std::optional<Rgb> colour;
  };
  // Against the brush value, 0.0005 above is still red, 0.0015 below is blue and 0.0015 above is
  // green. 5e-9 counts as not set, just as 0 does, and 0.099, on the 0.001 edge between blue and
  // red, gets no cross.
  const Case cases[] = {{2, 2, 0.1005, colours::Red}, {2, 3, 0.0985, colours::Blue}, {2, 4, 0.1015, colours::Green},
                        {3, 2, 5e-9, std::nullopt},   {3, 3, 0.0, std::nullopt},       {3, 4, 0.099, std::nullopt}};
  for (const Case& c : cases) m.Broughness[20 * c.i + c.j] = c.r;
  m.Zgrid(4, 4, 0) = 0;  // no column: outline only
  // Entry 84 belonged to column (4, 4) before its bottom cell was zeroed. It holds the brush
  // value, so the missing cross comes from the missing column and not from a missing roughness.
  m.Broughness[20 * 4 + 4] = 0.1;
  const RecordingCanvas canvas = e.paint();
  int outlines = 0;
  for (const auto& s : canvas.shapes) outlines += s.kind == RecordingCanvas::Shape::Polygon && s.pen.colour == colours::Black;
  EXPECT_EQ(outlines, 9);
  const PlanTransform t = planTransform(m.view, 0.0, 0.0);
  auto at = [&](int i, int j) { return *t.logical(m.Xgrid(i, j), m.Ygrid(i, j)); };
  for (const Case& c : cases) {
    // Column (i, j) lies between grid lines i - 1 and i, j - 1 and j. The end points are compared
    // in drawing order, so a diagonal drawn the other way round would not be found.
    const std::pair<Point, Point> diagonals[2] = {{at(c.i - 1, c.j - 1), at(c.i, c.j)},
                                                  {at(c.i - 1, c.j), at(c.i, c.j - 1)}};
    for (const auto& [from, to] : diagonals) {
      int found = 0;
      for (const auto& l : canvas.lines)
        if (l.from == from && l.to == to) {
          ++found;
          if (c.colour) {
            EXPECT_EQ(l.pen, (Pen{*c.colour, 1})) << c.i << "," << c.j;
          }
        }
      EXPECT_EQ(found, c.colour ? 1 : 0) << c.i << "," << c.j;
    }
  }
  // The total catches stray lines that the search by diagonals would pass over.
  EXPECT_EQ(canvas.lines.size(), 6u);  // three crosses of two lines
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[0].text, "Cells: (0,0)          ");
  // The model keeps metres and the page shows centimetres: 0.1 becomes 10.
  EXPECT_EQ(canvas.texts[1].text, "Roughness: 10.000000 cm ");
  EXPECT_EQ(canvas.texts[1].y, -50);
}

TEST(RoughnessEditor, WithoutTheArrayTheMessageComesOnceAfterThePaintAndAgainOnTheNextEntry) {
  test::EditorWindow e;
  Model& m = e.m;
  m.Broughness = {};
  m.view.ViewMode = 9;
  // The paint only posts the message, and runPosted delivers it. The first round goes from 0
  // messages to 1; the second paints the same page again and stays at 1.
  for (int paint = 0; paint < 2; ++paint) {
    const RecordingCanvas canvas = e.paint();
    EXPECT_TRUE(canvas.shapes.empty() && canvas.lines.empty() && canvas.texts.empty());
    EXPECT_EQ(e.modal.messages.size(), static_cast<size_t>(paint));  // not inside the paint
    e.host.runPosted();
    ASSERT_EQ(e.modal.messages.size(), 1u);
  }
  EXPECT_EQ(e.modal.messages[0].text, RoughnessMissingText);
  EXPECT_EQ(m.WarningText.get(), RoughnessMissingText);
  EXPECT_EQ(m.view.ViewMode, 9);
  // A paint in another mode counts as leaving the page, so coming back posts the message a second
  // time.
  m.view.ViewMode = 1;
  e.paint();
  m.view.ViewMode = 9;
  e.paint();
  e.host.runPosted();
  EXPECT_EQ(e.modal.messages.size(), 2u);
}

TEST(RoughnessEditor, WithoutColumnTablesAPausedOrBusyModelGetsTheGridAlone) {
  for (int busy : {0, 1}) {
    Lattice e;
    Model& m = e.m;
    m.grid.NoColumns = 0;
    // Column (2, 2) has a roughness, so the empty list of lines below is not for want of one:
    // without tables no cross is drawn.
    m.Broughness[20 * 2 + 2] = 0.1;
    if (busy)
      m.flags.ComputeSlot = 1;
    else
      m.flags.PauseFlag = 5;
    const RecordingCanvas canvas = e.paint();  // returns: nothing waits at the pause point
    EXPECT_EQ(m.grid.NoColumns, 0);
    EXPECT_EQ(canvas.shapes.size(), 9u);
    EXPECT_TRUE(canvas.lines.empty());
    EXPECT_EQ(canvas.texts.size(), 2u);
  }
}

TEST(RoughnessEditor, TheBrushCommandsSetTheHalfWidthAlone) {
  test::EditorWindow e;
  Model& m = e.m;
  m.view.EditorMode = 101;
  // A half-width n reaches n - 1 columns to each side of the picked one: 3 gives 5 x 5 = 25 cells,
  // 1 the picked cell alone. Size 1 comes last, so it has to replace the 7 before it.
  const std::pair<int, int> sizes[] = {{33066, 2}, {33067, 3}, {33068, 4}, {33069, 5}, {33070, 7}, {33065, 1}};
  for (auto [id, size] : sizes) {
    const int repaints = e.host.repaints;
    e.app->command(id);
    EXPECT_EQ(m.view.RoughnessBrushSize, size) << id;
    EXPECT_EQ(e.host.repaints, repaints);
  }
  // Choosing a size leaves the editor mode as it was; it is an accepted Set that switches to 303.
  EXPECT_EQ(m.view.EditorMode, 101);
}

TEST(RoughnessEditor, SetShowsCentimetresRefusesOutOfRangeAndCancelKeepsEverything) {
  test::EditorWindow e;
  Model& m = e.m;
  m.view.RoughnessBrushValue = 0.035;
  m.view.EditorMode = 0;
  // One dialog takes all four answers: each refused OK leaves it open for the next, until Cancel
  // ends it. That is why a single run is recorded, with three refusals.
  e.modal.answers = {Answer{{{1046, "abc"}}, true}, Answer{{{1046, "100001"}}, true}, Answer{{{1046, "-1"}}, true},
                     Answer{{}, false}};
  e.app->command(32949);
  ASSERT_EQ(e.modal.fieldDialogs.size(), 1u);
  const auto& run = e.modal.fieldDialogs[0];
  EXPECT_EQ(run.caption, "Give roughness in cm");
  EXPECT_EQ(run.loaded.at(1046), "3.5");
  const std::string between = "Please enter a number between 0 and 100000.";
  const std::vector<std::pair<int, std::string>> refusals = {
      {1046, "Please enter a number."}, {1046, between}, {1046, between}};
  EXPECT_EQ(run.refusals, refusals);
  EXPECT_EQ(m.view.RoughnessBrushValue, 0.035);
  EXPECT_EQ(m.view.EditorMode, 0);
  e.modal.answers = {Answer{{{1046, "100000"}}, true}};
  e.app->command(32949);
  // The upper bound itself is accepted, and 100000 cm is stored as 1000 m.
  EXPECT_DOUBLE_EQ(m.view.RoughnessBrushValue, 1000.0);
  EXPECT_EQ(m.view.EditorMode, 303);
}

}  // namespace
}  // namespace nivra::gui
