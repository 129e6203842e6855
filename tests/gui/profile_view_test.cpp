// The profile of a sloping channel along its middle J line: the bed and
// surface lines at the rows the vertical transform gives for the levels
// of the grid, the scale bars worked out by hand, the letters that draw
// nothing and a scale that never shrinks.
#include "gui/views/profile_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>

#include "gui/app/window_app.h"
#include "gui/platform/modal_runner.h"
#include "gui/platform/recording_canvas.h"
#include "sloping_channel.h"
#include "support/generated_channel.h"

namespace nivra::gui {
namespace {

using Line = RecordingCanvas::Line;
using test::bedLevel;
using test::Dy;
using test::Expected;
using test::SlopingChannel;
using test::Surface;

bool hasLine(const RecordingCanvas& c, Point a, Point b, Rgb colour) {
  for (const Line& l : c.lines)
    if (l.from == a && l.to == b && l.pen.colour == colour) return true;
  return false;
}

TEST(ProfileView, BedAndSurfaceOfASlopingChannelStandAtTheTransformedLevels) {
  SlopingChannel ch;
  const RecordingCanvas c = ch.draw();
  EXPECT_EQ(c.origin, (Point{0, -600}));
  EXPECT_EQ(ch.m.ctl.ProfileIndex, ch.middleCell());  // a bottom cell stays where it is
  const Expected e(800.0, 100.0, bedLevel(0, 120.0));
  // column j spans the grid points j - 1..j of grid line i = 2 (corner 1 and 4)
  for (int j = 2; j <= 12; ++j) {
    const int xp = e.x(j - 2), xn = e.x(j - 1);
    const int yp = e.y(bedLevel(0, Dy * (j - 1))), yn = e.y(bedLevel(0, Dy * j));
    EXPECT_TRUE(hasLine(c, {xp, yp}, {xn, yn}, colours::Red)) << "bed of column " << j;
    EXPECT_TRUE(hasLine(c, {xn, e.y(Surface)}, {xp, e.y(Surface)}, colours::Blue)) << "surface of column " << j;
  }
  // the closed ends of the channel, cell by cell from the bed to the surface
  for (const auto& [x, bed] : {std::pair{0, bedLevel(0, Dy)}, std::pair{e.x(11), bedLevel(0, 12 * Dy)}}) {
    int low = 1 << 30, high = -(1 << 30), segments = 0;
    for (const Line& l : c.lines)
      if (l.pen.colour == colours::Red && l.from.x == x && l.to.x == x && l.from.y != l.to.y) {
        low = std::min({low, l.from.y, l.to.y}), high = std::max({high, l.from.y, l.to.y});
        ++segments;
      }
    EXPECT_EQ(segments, cellsAbove(ch.m.mesh, ch.middleCell())) << x;  // one per cell
    EXPECT_EQ(high, e.y(bed)) << x;
    EXPECT_EQ(low, e.y(Surface)) << x;
  }
}

TEST(ProfileView, ScaleBarsHaveTheirNiceLengthsAndTexts) {
  SlopingChannel ch;
  const RecordingCanvas c = ch.draw();
  // 0.3 x 600 / 8 = 22.5 m gives 20 m; 0.15 x 600 / 160 = 0.5625 m gives 0.5 m
  ASSERT_GE(c.texts.size(), 2u);
  EXPECT_EQ(c.texts[0].text, "  20.0 m");
  EXPECT_EQ(c.texts[1].text, "  0.50 m");
  EXPECT_EQ(c.texts[0].x, 20);
  EXPECT_EQ(c.texts[0].y, -50);
  EXPECT_EQ(c.texts[1].y, -90);
  ASSERT_GE(c.lines.size(), 4u);
  EXPECT_EQ(c.lines[0].to, (Point{10 + 160, -30}));
  EXPECT_EQ(c.lines[1].to, (Point{170, -35}));
  EXPECT_EQ(c.lines[2].to, (Point{10, -30 - 80}));
  EXPECT_EQ(c.lines[3].to, (Point{15, -110}));
}

TEST(ProfileView, AfterALargerGridASmallerOneIsDrawnAtTheLargerScale) {
  SlopingChannel ch;
  ch.draw();
  EXPECT_DOUBLE_EQ(ch.m.view.ProfileExtentMax, 100.0);
  ch.m.grid.blocks[1].jend = 7;  // half the channel
  ch.generate();
  ch.m.ctl.ProfileIndex = ch.middleCell();
  const RecordingCanvas c = ch.draw();
  EXPECT_DOUBLE_EQ(ch.m.view.ProfileExtentMax, 100.0);
  ASSERT_GE(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].text, "  20.0 m");
  const Expected e(800.0, 100.0, bedLevel(0, 70.0));
  EXPECT_TRUE(hasLine(c, {e.x(5), e.y(bedLevel(0, 6 * Dy))}, {e.x(6), e.y(bedLevel(0, 7 * Dy))}, colours::Red));

  SlopingChannel small(7);  // the same grid seen first
  const RecordingCanvas fresh = small.draw();
  ASSERT_GE(fresh.texts.size(), 1u);
  EXPECT_EQ(fresh.texts[0].text, "  10.0 m");  // 0.3 x 600 / 16 = 11.25 m
}

TEST(ProfileView, LettersWithoutAProfileAndIndicesOutsideTheGridDrawNothing) {
  SlopingChannel ch;
  ch.m.view.LegendMode = 1;
  for (char letter : std::string("abfjlmrstvyzFLN")) {
    ch.m.view.PlotVariable = letter;
    const RecordingCanvas c = ch.draw();
    EXPECT_TRUE(c.lines.empty() && c.texts.empty() && c.shapes.empty()) << letter;
  }
  ch.m.view.PlotVariable = 'g';
  for (int index : {0, -3, ch.m.grid.NoCells + 1, 1 << 30}) {
    ch.m.ctl.ProfileIndex = index;
    const RecordingCanvas c = ch.draw();
    EXPECT_TRUE(c.lines.empty() && c.texts.empty() && c.shapes.empty()) << index;
  }
  ch.m.ctl.ProfileIndex = ch.middleCell();
  ch.m.ctl.P16Value1 = 40, ch.m.ctl.P16Value2 = 41, ch.m.ctl.P16Value3 = 3, ch.m.ctl.P16Value4 = 5;
  EXPECT_TRUE(ch.draw().lines.empty());
}

TEST(ProfileView, DisplayWindowFixesTheLineAndEndsItAfterItsLastGridLine) {
  SlopingChannel ch;
  // the J line of grid column i = 2 from j = 6, the window ending at j = 8;
  // the profile index the display commands moved is overridden
  ch.m.ctl.P16Value1 = 2, ch.m.ctl.P16Value2 = 4, ch.m.ctl.P16Value3 = 6, ch.m.ctl.P16Value4 = 8;
  ch.m.ctl.ProfileIndex = 1;
  const RecordingCanvas c = ch.draw();
  EXPECT_EQ(ch.m.ctl.ProfileIndex, static_cast<int>(ch.m.Zgrid(2, 6, 0)));
  const Expected e(800.0, 100.0, bedLevel(0, 120.0));
  int redLines = 0;
  for (const Line& l : c.lines) redLines += l.pen.colour == colours::Red;
  EXPECT_EQ(redLines, 3);  // the bed of j = 6, 7, 8; no closed end inside the channel
  for (int j = 6; j <= 8; ++j)
    EXPECT_TRUE(hasLine(c, {e.x(j - 6), e.y(bedLevel(0, Dy * (j - 1)))}, {e.x(j - 5), e.y(bedLevel(0, Dy * j))},
                        colours::Red))
        << j;
}

TEST(ProfileView, VectorsAlongTheLineAndTheirLegend) {
  SlopingChannel ch;
  for (int c = 1; c <= ch.m.grid.NoCells; ++c) ch.m.Cxvel[c] = 0.0, ch.m.Cyvel[c] = 1.0, ch.m.Czvel[c] = 0.0;
  ch.m.view.PlotVariable = 'V';
  ch.m.view.LegendMode = 1;
  const RecordingCanvas c = ch.draw();
  // curve unit 0.5 W / MaxI with MaxI 6; a speed of 1 m/s, the largest, is one unit long
  const double C = 0.5 * 800 / 6;
  const int length = static_cast<int>(C);
  int arrows = 0;
  for (size_t k = 0; k + 2 < c.lines.size(); ++k) {
    const Line& shaft = c.lines[k];
    if (shaft.pen.colour != colours::Green) continue;
    ++arrows;
    EXPECT_EQ(shaft.to.x - shaft.from.x, length);  // north along the J line
    EXPECT_EQ(shaft.to.y, shaft.from.y);
    // the head 3/8 of the arrow back from the tip, 1/8 of it to either side
    EXPECT_NEAR(c.lines[k + 1].to.x, shaft.to.x - 3 * length / 8.0, 1.0);
    EXPECT_NEAR(c.lines[k + 1].to.y, shaft.to.y + length / 8.0, 1.0);
    EXPECT_EQ(c.lines[k + 2].to, shaft.to);
    EXPECT_NEAR(c.lines[k + 2].from.y, shaft.to.y - length / 8.0, 1.0);
    k += 2;
  }
  EXPECT_EQ(arrows, 11 * cellsAbove(ch.m.mesh, ch.middleCell()));
  ASSERT_EQ(c.texts.size(), 3u);
  EXPECT_EQ(c.texts[2].text, "       0.9 m/s");  // 60 / C: the speed of a 60-unit arrow
  EXPECT_EQ((Point{c.texts[2].x, c.texts[2].y}), (Point{10, -180}));
  EXPECT_DOUBLE_EQ(ch.m.view.VectorPixelScale, 0.2 * 600 / (1.0 + 1e-5));
}

TEST(ProfileView, CurvesOverTheDepthOnTheFirstMaxIMinusOneColumns) {
  SlopingChannel ch;
  for (int c = 1; c <= ch.m.grid.NoCells; ++c) ch.m.Ckinen[c] = 0.01;
  ch.m.view.PlotVariable = 'k';
  const RecordingCanvas c = ch.draw();
  const Expected e(800.0, 100.0, bedLevel(0, 120.0));
  const int offset = static_cast<int>(0.5 * 800 / 6);  // the largest k is one curve unit
  const int cells = cellsAbove(ch.m.mesh, ch.middleCell());
  for (int j = 2; j <= 12; ++j) {
    const int xm = (e.x(j - 2) + e.x(j - 1)) / 2;
    int segments = 0, axis = 0;
    for (const Line& l : c.lines) {
      if (l.pen.colour != colours::Green) continue;
      segments += l.from.x == xm + offset && l.to.x == xm + offset && l.from.y != l.to.y;
      axis += l.from.x == xm && l.to.x == xm;
    }
    const bool curve = j <= 6;  // columns k = 2..MaxI
    // one segment between each two cells, and the frame down to the bed
    EXPECT_EQ(segments, curve ? cells : 0) << j;
    EXPECT_EQ(axis, curve ? 1 : 0) << j;  // the axis from the bed to the surface
  }
}

// Two sizes in suspension: the coarse one (size 1) thickest at the bed and
// thinning up to the surface, the fine one (size 2) even over the depth;
// row 0 holds their sum. The curve of the size chosen, or of the sum for
// size 0, lies at each cell's concentration over its largest in the grid,
// in curve units.
TEST(ProfileView, TheConcentrationCurveIsThatOfTheSizeChosen) {
  SlopingChannel ch;
  Model& m = ch.m;
  m.ctl.NoSizes = 2;
  ASSERT_GT(m.Cconc.cols(), static_cast<size_t>(m.grid.NoCells));
  ASSERT_TRUE(m.Cconc.allocate(3, static_cast<long long>(m.Cconc.cols())));
  auto coarse = [&](int c) { return 0.001 * (Surface - m.Czcenter[c]); };
  constexpr double Fine = 0.0005;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cconc(1, c) = coarse(c);
    m.Cconc(2, c) = Fine;
    m.Cconc(0, c) = coarse(c) + Fine;
  }
  m.view.PlotVariable = 'c';
  const Expected e(800.0, 100.0, bedLevel(0, 120.0));
  const double C = 0.5 * 800 / 6;  // the curve unit, 0.5 W / MaxI
  auto joined = [](const RecordingCanvas& c, Point a, Point b) {
    return hasLine(c, a, b, colours::Green) || hasLine(c, b, a, colours::Green);
  };
  for (const int size : {1, 2, 0}) {
    SCOPED_TRACE(size);
    m.ctl.PlotSize = size;
    auto value = [&](int c) { return size == 0 ? coarse(c) + Fine : size == 1 ? coarse(c) : Fine; };
    double largest = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) largest = std::max(largest, value(c));
    auto point = [&](int xm, int c) {
      return Point{xm + static_cast<int>(value(c) / largest * C), e.y(m.Czcenter[c])};
    };
    const RecordingCanvas canvas = ch.draw();
    for (int j = 2; j <= 6; ++j) {  // the columns with a curve
      const int xm = (e.x(j - 2) + e.x(j - 1)) / 2;
      const int bottom = static_cast<int>(m.Zgrid(3, j, 0));
      ASSERT_GE(cellsAbove(m.mesh, bottom), 2) << j;
      int below = 0;
      for (int c : cellsUp(m.mesh, bottom)) {
        if (below > 0) {
          EXPECT_TRUE(joined(canvas, point(xm, below), point(xm, c))) << "column " << j << ", cell " << c;
        }
        below = c;
      }
    }
  }
}

}  // namespace
}  // namespace nivra::gui
