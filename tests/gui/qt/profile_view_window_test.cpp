// The profile of a sloping channel on the pixels of the real window: the
// bed and the surface lines on the rows the vertical transform gives.
#include <gtest/gtest.h>

#include <QImage>
#include <QtTest/QTest>
#include <cmath>

#include "gui/app/window_app.h"
#include "gui/platform/modal_runner.h"
#include "gui/qt/main_window.h"
#include "gui/sloping_channel.h"

namespace nivra::gui {
namespace {

using test::bedLevel;
using test::Dy;
using test::Expected;
using test::SlopingChannel;
using test::Surface;

// Puts a sloping channel in the real window, grabs the painted view and looks for pure red and
// pure blue pixels at columns 3, 7 and 11. The expected rows come from the same vertical scale,
// worked out apart from the view by Expected.
TEST(ProfileView, WindowShowsTheRedBedAndTheBlueSurfaceOnTheirRows) {
  SlopingChannel ch;
  ScriptedModalRunner modal;
  WindowApp app(ch.m, modal);
  MainWindow frame(app);
  frame.resize(900, 700);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  ch.m.view.ViewMode = 2;
  frame.view()->repaint();
  const QImage image = frame.view()->grab().toImage();
  const int W = frame.view()->width(), H = frame.view()->height();
  const Expected e(W, 100.0, bedLevel(0, 120.0));
  auto colourNear = [&](int x, int y, QRgb colour) {
    // One row of slack either way absorbs rounding; rows outside the image are skipped before the
    // pixel is read.
    for (int row = y - 1; row <= y + 1; ++row)
      if (row >= 0 && row < image.height() && image.pixel(x, row) == colour) return true;
    return false;
  };
  for (int j = 3; j <= 11; j += 4) {
    const int xp = e.x(j - 2), xn = e.x(j - 1), x = xp + (xn - xp) / 4;
    if (xn >= W) continue;
    const double yp = e.y(bedLevel(0, Dy * (j - 1))), yn = e.y(bedLevel(0, Dy * j));
    // The bed is a straight line between two column points, so its row a quarter of the way along
    // is interpolated. Adding H turns a logical y, negative above the bottom edge, into an image
    // row.
    const int bedRow = static_cast<int>(std::lround(yp + (yn - yp) * (x - xp) / (xn - xp))) + H;
    EXPECT_TRUE(colourNear(x, bedRow, qRgb(255, 0, 0))) << "bed of column " << j << " at row " << bedRow;
    EXPECT_TRUE(colourNear(x, e.y(Surface) + H, qRgb(0, 0, 255))) << "surface of column " << j;
  }
}

}  // namespace
}  // namespace nivra::gui
