// A grid point dragged on the real view widget of the grid editor moves by
// the mouse's displacement over the scale; the 5-pixel pick.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "grid/structured_grid.h"
#include "gui/app/editor_mouse.h"
#include "gui/commands/editor_messages.h"
#include "gui/editor_fixture.h"
#include "gui/qt/main_window.h"

namespace nivra::gui {
namespace {

using test::EditorWindow;

struct ShownEditor : EditorWindow {
  MainWindow frame{*app};
  ShownEditor() {
    EXPECT_EQ(appendBlock(m, 2, 8, 2, 8, 0), 1);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.view()->repaint();
  }
  QWidget* view() { return frame.view(); }
  QPoint at(int i, int j) {
    const Point p = pixelOf(i, j);
    return {p.x, p.y};
  }
};

TEST(EditorMouse, ADragOnTheViewMovesThePointAndThePointsJoinedToIt) {
  ShownEditor e;
  e.m.grid.connections[0] = {5, 9, 5, 9};   // (5, 5) joined to (9, 9)
  e.m.grid.connections[1] = {12, 5, 12, 5}; // (12, 12) joined to (5, 5)
  e.m.grid.NoConnections = 2;
  const double scale = e.m.view.PlotScale;
  ASSERT_GT(scale, 0.0);
  const double x55 = e.m.Xgrid(5, 5), y55 = e.m.Ygrid(5, 5);
  const QPoint p = e.at(5, 5);
  QTest::mousePress(e.view(), Qt::LeftButton, {}, p);
  EXPECT_EQ(e.m.view.DragActive, 1);
  EXPECT_EQ(e.m.view.PickedI, 5);
  EXPECT_EQ(e.m.view.PickedJ, 5);
  QTest::mouseRelease(e.view(), Qt::LeftButton, {}, p + QPoint(40, -20));
  // 40 pixels right and 20 up, within one pixel's length.
  EXPECT_NEAR(e.m.Xgrid(5, 5) - x55, 40 / scale, 1 / scale);
  EXPECT_NEAR(e.m.Ygrid(5, 5) - y55, 20 / scale, 1 / scale);
  for (auto [i, j] : {std::pair{9, 9}, {12, 12}}) {
    EXPECT_NEAR(e.m.Xgrid(i, j) - 10.0 * i, 40 / scale, 1 / scale) << i;
    EXPECT_NEAR(e.m.Ygrid(i, j) - 5.0 * j, 20 / scale, 1 / scale) << i;
  }
  EXPECT_EQ(e.m.Xgrid(6, 6), 60.0);  // a point not joined stays
}

TEST(EditorMouse, APressPicksAPointWithinFourPixelsAndNotAtFive) {
  ShownEditor e;
  const QPoint p = e.at(7, 3);
  for (QPoint off : {QPoint(4, 0), QPoint(0, -4), QPoint(-4, 4)}) {
    e.m.view.DragActive = 0;
    e.m.view.PickedI = e.m.view.PickedJ = 0;
    QTest::mousePress(e.view(), Qt::LeftButton, {}, p + off);
    QTest::mouseRelease(e.view(), Qt::LeftButton, {}, p + off);
    EXPECT_EQ(e.m.view.DragActive, 1) << off.x() << "," << off.y();
    EXPECT_EQ(e.m.view.PickedI, 7);
    EXPECT_EQ(e.m.view.PickedJ, 3);
  }
  EXPECT_EQ(e.m.Xgrid(7, 3), 70.0);  // a release where the press was moves nothing
  for (QPoint off : {QPoint(5, 0), QPoint(0, 5), QPoint(-5, 0)}) {
    const QPoint q = e.at(7, 3) + off;
    QTest::mousePress(e.view(), Qt::LeftButton, {}, q);
    EXPECT_FALSE(e.m.view.DragActive == 1 && e.m.view.PickedI == 7 && e.m.view.PickedJ == 3)
        << off.x() << "," << off.y();
    QTest::mouseRelease(e.view(), Qt::LeftButton, {}, q);
  }
}

}  // namespace
}  // namespace nivra::gui
