// On the real widget the colour of every drawn square's side is the class of
// its cell's value, and the keys choose the map and its vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <QImage>
#include <QtTest/QTest>
#include <set>
#include <utility>

#include "gui/app/window_app.h"
#include "gui/platform/recording_canvas.h"
#include "gui/qt/main_window.h"
#include "gui/views/map_view.h"
#include "gui/window_fixture.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

// Nine by six columns of one cell, 1 m square, the speed rising from west
// to east: Cxvel = 0.2 + 0.1 x at the cell centre.
struct SquaresWindow {
  test::BoxChannel channel{test::boxShape(9, 6, 1, 1.0, 1.0, 1.0)};
  Model& m = channel.m;
  ScriptedModalRunner modal;
  WindowApp app{m, modal};
  MainWindow frame{app};
  SquaresWindow() {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.2 + 0.1 * m.Cxcenter[c], m.Cyvel[c] = 0.0;
    m.view.ViewMode = 1;
    m.view.PlotVariable = 'u';
    m.ctl.SquaresOrContour = 1;
    m.view.LegendMode = 1;
    // away from the scale bar and title at the bottom left
    m.view.MapOffsetX = 0.25, m.view.MapOffsetY = 0.3;
    m.view.MapZoom = 0.6;
    frame.resize(900, 700);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
};

TEST(MapSquares, EachDrawnSquareHasTheColourOfItsCellsClass) {
  SquaresWindow w;
  Model& m = w.m;
  w.frame.view()->repaint();
  const QImage image = w.frame.view()->grab().toImage();
  const MapTransform t = mapTransform(m);
  const int height = static_cast<int>(m.view.DrawHeight);
  ASSERT_EQ(height, w.frame.view()->height());
  // the block's columns are 2..10 by 2..7: stride max(8, 5) / 3 = 2 from
  // grid line 1; positions with a column: i = 3, 5, 7, 9 and j = 3, 5, 7
  std::vector<std::pair<int, int>> drawn;
  for (int i = 1; i <= 10; i += 2)
    for (int j = 1; j <= 7; j += 2)
      if (m.Zgrid(i, j, 0) > 0) drawn.push_back({i, j});
  ASSERT_EQ(drawn.size(), 12u);
  double lo = 1e20, hi = -1e20;
  for (auto [i, j] : drawn) {
    const double v = m.Cxvel[static_cast<int>(m.Zgrid(i, j, 0))];
    lo = std::min(lo, v), hi = std::max(hi, v);
  }
  const Rgb classes[7] = {colours::Navy,     colours::Blue, colours::Cyan,   colours::Green,
                          colours::LightRed, colours::Red,  colours::DarkRed};
  std::set<int> seen;
  for (auto [i, j] : drawn) {
    const double v = m.Cxvel[static_cast<int>(m.Zgrid(i, j, 0))];
    const int cls = static_cast<int>(std::trunc((v - lo) / (hi - lo) * 6.5));
    seen.insert(cls);
    const Point a = *t(m.Xgrid(i - 1, j - 1), m.Ygrid(i - 1, j - 1)), b = *t(m.Xgrid(i, j - 1), m.Ygrid(i, j - 1));
    const QColor pixel = image.pixelColor((a.x + b.x) / 2, a.y + height);
    EXPECT_EQ((Rgb{pixel.red(), pixel.green(), pixel.blue()}), classes[cls]) << i << "," << j;
  }
  EXPECT_EQ(seen.size(), 4u);  // four columns of squares, four classes
  // the legend rows show the block's values in the class colours
  for (int n = 0; n < 7; ++n) {
    const QColor row = image.pixelColor(30, -120 - 15 * n + height);
    EXPECT_EQ((Rgb{row.red(), row.green(), row.blue()}), classes[n]) << n;
    EXPECT_NEAR(m.ctl.ContourValues[n], lo + (hi - lo) * (0.05 + 0.15 * n), 1e-12);
  }
}

TEST(MapSquares, KeysChooseTheMapAndItsVectors) {
  SquaresWindow w;
  Model& m = w.m;
  m.view.ViewMode = 3;
  m.view.PlotVariable = 'g';
  m.flags.ControlFileRead = 1;
  QTest::keyClick(&w.frame, Qt::Key_M, Qt::ControlModifier);  // View > Map
  QTest::keyClick(&w.frame, Qt::Key_V, Qt::AltModifier);      // Variable > Velocity vectors
  EXPECT_EQ(m.view.ViewMode, 1);
  EXPECT_EQ(m.view.PlotVariable, 'V');
  w.frame.view()->repaint();
  const QImage image = w.frame.view()->grab().toImage();
  // every cell's arrow starts in green at the mean of its corners
  const MapTransform t = mapTransform(m);
  const int height = static_cast<int>(m.view.DrawHeight);
  int arrows = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const auto q = cellCorners(m, t, c);
    ASSERT_TRUE(q.has_value());
    long long x = 0, y = 0;
    for (const Point& p : *q) x += p.x, y += p.y;
    const QColor pixel = image.pixelColor(static_cast<int>(x / 4), static_cast<int>(y / 4) + height);
    arrows += Rgb{pixel.red(), pixel.green(), pixel.blue()} == colours::Green;
  }
  EXPECT_EQ(arrows, m.grid.NoCells);
}

}  // namespace
}  // namespace nivra::gui
