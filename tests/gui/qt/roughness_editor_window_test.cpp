// The roughness editor on the real widget: its crosses after a brush click,
// a faulty grid met while the column tables are made, and painted roughness
// that outlives a bedrough.t that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <QImage>
#include <QtTest/QTest>
#include <set>
#include <tuple>
#include <vector>

#include "gui/app/window_app.h"
#include "gui/dialogs/flow_dialogs.h"
#include "gui/editor_fixture.h"
#include "gui/platform/recording_canvas.h"
#include "gui/qt/main_window.h"
#include "gui/views/roughness_editor_view.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::gui {
namespace {

using Answer = ScriptedModalRunner::Answer;

// Nine by six columns of one cell, 2 m square; columns i = 2..10, j = 2..7.
struct RoughnessWindow {
  test::BoxChannel channel{test::boxShape(9, 6, 1, 2.0, 2.0, 1.0)};
  Model& m = channel.m;
  ScriptedModalRunner modal;
  WindowApp app{m, modal};
  MainWindow frame{app};
  RoughnessWindow() {
    if (m.Broughness.null()) {
      EXPECT_TRUE(m.Broughness.allocate(m.grid.NoColumns + 1));
    }
    m.view.ViewMode = 9;
    m.view.RoughnessEditorZoom = 0.8;
    m.view.RoughnessEditorOffsetX = 0.1;
    m.view.RoughnessEditorOffsetY = 0.1;
    frame.resize(800, 600);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.view()->repaint();
  }
  PlanTransform transform() const {
    return planTransform(m.view, m.view.RoughnessEditorOffsetX, m.view.RoughnessEditorOffsetY);
  }
  // The client pixel of the centre of column (i, j), y from the top.
  QPoint centre(int i, int j) const {
    const PlanTransform t = transform();
    const double x = (m.Xgrid(i - 1, j - 1) + m.Xgrid(i, j)) / 2, y = (m.Ygrid(i - 1, j - 1) + m.Ygrid(i, j)) / 2;
    return {*t.x(x), static_cast<int>(m.view.DrawHeight) - *t.h(y)};
  }
  double& roughness(int i, int j) { return m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(i, j, 0))]]; }
};

// The colours within a pixel of the point, black and white left out.
std::set<std::tuple<int, int, int>> coloursNear(const QImage& image, QPoint p) {
  std::set<std::tuple<int, int, int>> seen;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const QColor c = image.pixelColor(p.x() + dx, p.y() + dy);
      const std::tuple<int, int, int> rgb{c.red(), c.green(), c.blue()};
      if (rgb != std::tuple{0, 0, 0} && rgb != std::tuple{255, 255, 255}) seen.insert(rgb);
    }
  return seen;
}

TEST(RoughnessEditor, ABrushClickPaintsItsSquareAndTheCrossesTellTheRoughnessApart) {
  RoughnessWindow w;
  Model& m = w.m;
  w.roughness(8, 6) = 0.04;
  w.roughness(9, 6) = 0.06;
  w.roughness(10, 6) = 0.05;
  w.modal.answers = {Answer{{{1046, "5"}}, true}};
  w.app.command(32949);  // Roughness > Set, 5 cm
  EXPECT_DOUBLE_EQ(m.view.RoughnessBrushValue, 0.05);
  EXPECT_EQ(m.view.EditorMode, 303);
  w.app.command(33067);  // 25 cells: half-width 3
  w.frame.view()->repaint();
  QTest::mouseClick(w.frame.view(), Qt::LeftButton, {}, w.centre(2, 4));
  EXPECT_EQ(m.view.PickedI, 2);
  EXPECT_EQ(m.view.PickedJ, 4);
  for (int i = 2; i <= 10; ++i)
    for (int j = 2; j <= 7; ++j) {
      const bool brushed = i <= 4 && j >= 2 && j <= 6;
      const bool preset = j == 6 && i >= 8;
      if (!preset) {
        EXPECT_EQ(w.roughness(i, j), brushed ? 0.05 : 0.0) << i << "," << j;
      }
    }
  w.frame.view()->repaint();
  const QImage image = w.frame.view()->grab().toImage();
  using C = std::set<std::tuple<int, int, int>>;
  EXPECT_EQ(coloursNear(image, w.centre(3, 4)), (C{{255, 0, 0}}));  // painted 5 cm: red
  EXPECT_EQ(coloursNear(image, w.centre(10, 6)), (C{{255, 0, 0}}));
  EXPECT_EQ(coloursNear(image, w.centre(8, 6)), (C{{0, 0, 255}}));   // 4 cm: blue
  EXPECT_EQ(coloursNear(image, w.centre(9, 6)), (C{{0, 255, 0}}));   // 6 cm: green
  EXPECT_EQ(coloursNear(image, w.centre(6, 4)), C{});                // not set: no cross
}

TEST(RoughnessEditor, AFaultyGridMetWhileTheColumnTablesAreMadeIsToldAndTheProgramGoesOn) {
  RoughnessWindow w;
  Model& m = w.m;
  m.grid.NoColumns = 0;
  m.grid.blocks[1].iend = 1000;  // beyond the structured arrays
  w.frame.view()->repaint();      // returns: the fault ends the tables, not the program
  QTest::qWait(20);
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text, RoughnessGridFaultText);
  EXPECT_NE(w.channel.log().find("Error in column tables"), std::string::npos) << w.channel.log();
  EXPECT_EQ(m.grid.NoColumns, 0);
  w.frame.view()->repaint();  // once per entry into the page
  QTest::qWait(20);
  EXPECT_EQ(w.modal.messages.size(), 1u);
}

// The painting is the user's unsaved work: a bedrough.t that cannot be
// written (a folder of that name in the way) is told, the window goes on
// with the painting as it was, and once the way is free the same command
// writes it.
TEST(RoughnessEditor, PaintingOutlivesABedroughFileThatCannotBeWritten) {
  RoughnessWindow w;
  Model& m = w.m;
  std::vector<int> exits;
  m.exitProcess = [&exits](int code) { exits.push_back(code); };
  w.modal.answers = {Answer{{{1046, "7"}}, true}};
  w.app.command(32949);  // Roughness > Set, 7 cm
  w.app.command(33067);  // 25 cells: columns i 2..4, j 2..6 around (2, 4)
  w.frame.view()->repaint();
  QTest::mouseClick(w.frame.view(), Qt::LeftButton, {}, w.centre(2, 4));
  ASSERT_DOUBLE_EQ(w.roughness(3, 4), 0.07);
  const std::vector<double> painted(m.Broughness.data(), m.Broughness.data() + m.Broughness.size());

  std::filesystem::create_directory(w.channel.dir / "bedrough.t");
  w.app.command(33064);  // File > Write bedrough.t
  EXPECT_TRUE(exits.empty());
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text.rfind("cannot write file 'bedrough.t'", 0), 0u) << w.modal.messages[0].text;
  EXPECT_EQ(std::vector<double>(m.Broughness.data(), m.Broughness.data() + m.Broughness.size()), painted);
  w.frame.view()->repaint();  // the window still paints the painting
  EXPECT_EQ(coloursNear(w.frame.view()->grab().toImage(), w.centre(3, 4)), (std::set<std::tuple<int, int, int>>{{255, 0, 0}}));  // the brush value: red

  std::filesystem::remove(w.channel.dir / "bedrough.t");
  w.app.command(33064);
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(w.modal.messages.size(), 1u);
  std::string expected;
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 6; ++j) expected += cformat("B %d %d %lf\n", i, j, 0.07);
  EXPECT_EQ(w.channel.dir.read("bedrough.t"), expected);
}

}  // namespace
}  // namespace nivra::gui
