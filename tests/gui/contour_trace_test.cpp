// Contour lines traced through a section of triangles: where the points
// lie (linear interpolation along the edges of a field given at the
// corners), which lines are found and how they end, and how a traced
// line is drawn (the Bezier split) with which pen.
#include "gui/views/contour_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gui/platform/recording_canvas.h"

namespace nivra::gui {
namespace {

using Shape = RecordingCanvas::Shape;

// A section of rectangular cells 10 pixels wide and high: node (m, L) at
// (10 m, -10 L); column m holds the rows MaxK - levels[m] + 2..MaxK.
struct Grid final : SectionGeometry {
  int M, K;
  std::vector<int> levels;
  Array2<double> value;
  Array3<int> flag;
  Grid(int M_, int K_, const std::function<int(int)>& levelsOf = {}) : M(M_), K(K_), levels(M_ + 1, K_) {
    if (levelsOf)
      for (int m = 2; m <= M; ++m) levels[m] = levelsOf(m);
    EXPECT_TRUE(value.allocate(M + 2, K + 2));
    EXPECT_TRUE(flag.allocate(M + 2, K + 2, 3));
  }
  void fill(const std::function<double(int, int)>& f) {
    for (int m = 0; m <= M + 1; ++m)
      for (int L = 0; L <= K + 1; ++L) value(m, L) = f(m, L);
  }
  bool cellCorners(int m, int j, CellCorners& k) const override {
    if (m < 2 || m > M || j > K || j < K - levels[m] + 2) return false;
    k = {{10 * (m - 1), -10 * (j - 1)}, {10 * m, -10 * (j - 1)}, {10 * (m - 1), -10 * j}, {10 * m, -10 * j}};
    return true;
  }
  // The lines of level v, each as its list of points.
  std::vector<std::vector<Point>> trace(double v, bool straight = false) {
    RecordingCanvas c;
    SectionTracer tracer(value, flag, {M, K, levels.data()}, *this);
    tracer.traceLevel(c, v, straight);
    return linesOf(c);
  }
  // Joins each drawn curve with its tail (whose first point repeats the
  // curve's last).
  static std::vector<std::vector<Point>> linesOf(const RecordingCanvas& c) {
    std::vector<std::vector<Point>> lines;
    bool curveBefore = false;
    for (const Shape& s : c.shapes) {
      if (s.kind == Shape::Bezier) {
        lines.push_back(s.points);
        curveBefore = true;
        continue;
      }
      if (curveBefore) lines.back().insert(lines.back().end(), s.points.begin() + 1, s.points.end());
      else lines.push_back(s.points);
      curveBefore = false;
    }
    return lines;
  }
};

TEST(SectionContours, FieldRisingAlongTheLineGivesOneVerticalLineFromBedToSurfaceAtTheInterpolatedPlace) {
  Grid g(5, 6);  // columns 2..5, rows 2..6: nodes 1..5 by 1..6
  g.fill([](int m, int) { return m; });
  for (double v : {2.5, 3.25, 4.75}) {
    const auto lines = g.trace(v);
    ASSERT_EQ(lines.size(), 1u) << v;
    const int x = static_cast<int>(10 * v);  // linear between the nodes 10 pixels apart
    const auto& line = lines[0];
    ASSERT_EQ(line.size(), 11u) << v;  // per cell its lower edge and its diagonal, then the surface
    EXPECT_EQ(line.front(), (Point{x, -10}));
    EXPECT_EQ(line.back(), (Point{x, -60}));
    for (size_t k = 0; k < line.size(); ++k) {
      EXPECT_NEAR(line[k].x, 10 * v, 1.0) << v << " point " << k;
      if (k > 0) {
        EXPECT_LE(line[k].y, line[k - 1].y) << v << " point " << k;
      }
    }
  }
}

TEST(SectionContours, LevelOnTheNodesOrOutsideTheRangeStartsNoLine) {
  Grid g(5, 6);
  g.fill([](int m, int) { return m; });
  for (double v : {3.0, 0.5, 7.0}) EXPECT_TRUE(g.trace(v).empty()) << v;
  g.fill([](int, int) { return 2.0; });
  EXPECT_TRUE(g.trace(2.0).empty());
}

TEST(SectionContours, HillInsideTheSectionGivesOneClosedLineNearItsCircle) {
  Grid g(8, 8);
  g.fill([](int m, int L) { return -((m - 4.5) * (m - 4.5) + (L - 4.5) * (L - 4.5)); });
  const double level = -3.0;
  const auto lines = g.trace(level);
  ASSERT_EQ(lines.size(), 1u);
  const auto& ring = lines[0];
  ASSERT_GT(ring.size(), 8u);
  EXPECT_EQ(ring.front(), ring.back());
  // the radius the level implies, within the error of linear interpolation
  for (const Point& p : ring) EXPECT_NEAR(std::hypot(p.x / 10.0 - 4.5, -p.y / 10.0 - 4.5), std::sqrt(3.0), 0.15);
}

TEST(SectionContours, LineIntoTheMissingRowsOfAShallowerColumnStopsAtTheirCommonEdge) {
  Grid g(3, 6, [](int m) { return m == 2 ? 6 : 3; });  // column 2 rows 2..6, column 3 rows 5..6
  g.fill([](int, int L) { return L; });
  const auto lines = g.trace(2.5);
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<Point> expected = {{10, -25}, {15, -25}, {20, -25}};
  EXPECT_EQ(lines[0], expected);
}

TEST(SectionContours, StartInTheTopCellOfTheLastColumnEndsTheLevel) {
  Grid g(3, 3);
  g.fill([](int, int) { return 0.0; });
  g.value(3, 3) = 1.0;  // only the top cell of the last column holds the level
  EXPECT_TRUE(g.trace(0.5).empty());
  g.fill([](int, int) { return 0.0; });
  g.value(1, 3) = 1.0;  // the corner at the left end is traced
  EXPECT_EQ(g.trace(0.5).size(), 1u);
}

TEST(SectionContours, LongLinesAreCutAt999PointsAndTheRestIsFoundAgain) {
  // Nearly level lines through long sections, rising one row now and then,
  // so that every count of points near the limit is met.
  for (int M : {499, 500, 501, 502, 600})
    for (double slope : {0.0, 0.001, 0.002}) {
      Grid g(M, 6);
      g.fill([&](int m, int L) { return L - slope * m; });
      const auto lines = g.trace(3.5);
      ASSERT_FALSE(lines.empty()) << M << " " << slope;
      size_t total = 0;
      for (const auto& line : lines) {
        EXPECT_LE(line.size(), 999u) << M << " " << slope;
        total += line.size();
      }
      EXPECT_GE(total, static_cast<size_t>(2 * (M - 1))) << M << " " << slope;
      if (M >= 501 && slope == 0.0) {
        EXPECT_EQ(lines[0].size(), 999u);
        EXPECT_EQ(lines.size(), 2u);
      }
    }
}

TEST(TracedLines, SplitIntoABezierCurveAndAPlainTail) {
  struct Case {
    int n, bezier, tailFrom;
  };
  for (const Case k : {Case{2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 4, 3}, {7, 4, 3}, {10, 7, 6}, {898, 895, 894},
                       {1000, 898, 897}}) {
    const TracedLineSplit s = splitTracedLine(k.n);
    EXPECT_EQ(s.bezierPoints, k.bezier) << k.n;
    EXPECT_EQ(s.tailFrom, k.tailFrom) << k.n;
  }
}

TEST(TracedLines, DrawnAsCurveAndTailOrAsStraightLinesIntoTheClipboardPicture) {
  std::vector<Point> p;
  for (int k = 0; k < 1000; ++k) p.push_back({k, -k});
  struct Case {
    int n;
    size_t curve;  // points of the Bezier polyline, 0 none
    int tailFirst, tailLast;
  };
  for (const Case k : {Case{1, 0, 0, 0}, {2, 0, 0, 1}, {4, 0, 0, 3}, {5, 4, 3, 4}, {7, 4, 3, 6}, {10, 7, 6, 9},
                       {1000, 898, 897, 999}}) {
    RecordingCanvas c;
    drawTracedLine(c, p.data(), k.n, false);
    if (k.n < 2) {
      EXPECT_TRUE(c.shapes.empty());
      continue;
    }
    ASSERT_EQ(c.shapes.size(), k.curve ? 2u : 1u) << k.n;
    if (k.curve) {
      EXPECT_EQ(c.shapes[0].kind, Shape::Bezier);
      EXPECT_EQ(c.shapes[0].points, std::vector<Point>(p.begin(), p.begin() + k.curve)) << k.n;
    }
    const Shape& tail = c.shapes.back();
    EXPECT_EQ(tail.kind, Shape::Polyline);
    EXPECT_EQ(tail.points, std::vector<Point>(p.begin() + k.tailFirst, p.begin() + k.tailLast + 1)) << k.n;

    RecordingCanvas straight;
    drawTracedLine(straight, p.data(), k.n, true);
    for (const auto& s : straight.shapes) EXPECT_NE(s.kind, Shape::Bezier);
    ASSERT_EQ(straight.lines.size(), k.curve ? k.curve - 1 : 0u) << k.n;
    for (size_t i = 0; i < straight.lines.size(); ++i) {
      EXPECT_EQ(straight.lines[i].from, p[i]);
      EXPECT_EQ(straight.lines[i].to, p[i + 1]);
    }
  }
}

TEST(TracedLines, LevelPensTakeTheClassColoursUnlessThereAreEightLevelsOrALineStyle) {
  struct Case {
    int level, levels, lineStyle;
    Rgb colour;
  };
  for (const Case k : {Case{0, 7, 0, colours::Navy}, {3, 7, 0, colours::Green}, {6, 7, 0, colours::DarkRed},
                       {1, 2, 0, colours::Blue}, {5, 6, 0, colours::Red}, {2, 8, 0, colours::Black},
                       {0, 10, 0, colours::Black}, {4, 7, 1, colours::Black}, {4, 7, 3, colours::Black}})
    EXPECT_EQ(contourPen(k.level, k.levels, k.lineStyle, 2), (Pen{k.colour, 2, PenStyle::Solid}))
        << k.level << " " << k.levels << " " << k.lineStyle;
}

}  // namespace
}  // namespace nivra::gui
