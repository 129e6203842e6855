// Contour lines of the map: lines lie where linear interpolation of the
// grid-point values puts the level, closed lines close, flat fields draw
// nothing, and the bed letters pin the shown level to the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/platform/recording_canvas.h"
#include "gui/views/contour_trace.h"
#include "gui/views/map_view.h"
#include "model/grid_joins.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "cases/example_case.h"
#include "support/box_channel.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

constexpr double Spacing = 10.0;  // m between grid lines
constexpr double Scale = 2.0;     // pixels per metre

// One block of columns i = 1..ni, j = 1..nj on a square grid; grid point
// (i, j) lies at (10 i, 10 j) m and the bed level z there is field(x, y).
// Drawn at 2 pixels per metre from the origin: X = 20 i, Y = -20 j.
struct ContourBlock {
  test::CaseDir dir;
  Model m{dir.path()};
  MapTransform t{0.0, 0.0, Scale, 0.0, 0.0, 1000.0, 1000.0};
  int ni, nj;

  template <class Field>
  ContourBlock(int ni_, int nj_, Field field) : ni(ni_), nj(nj_) {
    const int si = ni + 2, sj = nj + 2, cells = ni * nj + 1, points = si * sj + 1;
    EXPECT_TRUE(m.Xgrid.allocate(si, sj) && m.Ygrid.allocate(si, sj) && m.Zgrid.allocate(si, sj, 3));
    EXPECT_TRUE(m.ContourValue.allocate(si, sj) && m.ContourFlag.allocate(si, sj, 3));
    EXPECT_TRUE(m.Px.allocate(points) && m.Py.allocate(points));
    for (Array<int>* a : {&m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4}) EXPECT_TRUE(a->allocate(cells));
    for (int i = 0; i < si; ++i)
      for (int j = 0; j < sj; ++j) {
        const double x = Spacing * i, y = Spacing * j;
        m.Xgrid(i, j) = x, m.Ygrid(i, j) = y;
        m.Px[point(i, j)] = x, m.Py[point(i, j)] = y;
        m.Zgrid(i, j, 1) = field(x, y);
      }
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const int c = (i - 1) * nj + j;
        m.Zgrid(i, j, 0) = c;
        m.Cpoint1[c] = point(i - 1, j - 1), m.Cpoint2[c] = point(i, j - 1);
        m.Cpoint3[c] = point(i, j), m.Cpoint4[c] = point(i - 1, j);
      }
    m.grid.NoBlocks = 1;
    Block& b = m.grid.blocks[1];
    b.istart = 1, b.iend = ni, b.jstart = 1, b.jend = nj, b.cellstart = 1, b.cellend = ni * nj;
    m.view.PlotVariable = 'z';
    m.ctl.ContourCount = 0;
  }
  int point(int i, int j) const { return i * (nj + 2) + j + 1; }

  // The drawn lines: each is a plain tail, after its Bezier part if any.
  std::vector<std::vector<Point>> lines() {
    RecordingCanvas c;
    drawContourLines(m, c, makeMapPens(1), t);
    EXPECT_TRUE(c.lines.empty());  // no straight pieces outside the clipboard picture
    std::vector<std::vector<Point>> out;
    for (size_t k = 0; k < c.shapes.size(); ++k) {
      const auto& s = c.shapes[k];
      if (s.kind != RecordingCanvas::Shape::Polyline) continue;
      std::vector<Point> p;
      if (k > 0 && c.shapes[k - 1].kind == RecordingCanvas::Shape::Bezier) {
        p = c.shapes[k - 1].points;
        p.pop_back();  // the tail starts at the curve's last point
      }
      p.insert(p.end(), s.points.begin(), s.points.end());
      out.push_back(p);
    }
    return out;
  }
};

TEST(MapContours, ALinearFieldGivesStraightLinesWhereInterpolationPutsTheLevels) {
  // bed level 0.3 m per metre eastward, from 0 at x = 0
  ContourBlock g(10, 5, [](double x, double) { return 0.3 * x; });
  const auto lines = g.lines();
  // automatic values over the columns' points i = 1..10: 3 to 30 m
  const double lo = 3.0, hi = 30.0;
  const double shares[7] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
  ASSERT_EQ(lines.size(), 7u);
  for (int n = 0; n < 7; ++n) {
    const double level = lo + (hi - lo) * shares[n];
    EXPECT_DOUBLE_EQ(g.m.ctl.ContourValues[size_t(n)], level);
    const double x = level / 0.3 * Scale;  // pixel column where the field equals the level
    const auto& p = lines[size_t(n)];
    ASSERT_GE(p.size(), 2u);
    for (const Point& q : p) EXPECT_NEAR(q.x, x, 1.0) << "level " << level;
    // from the south edge (y = 0) to the north edge (y = 50 m)
    EXPECT_NEAR(p.front().y, 0, 1) << level;
    EXPECT_NEAR(p.back().y, -5 * Spacing * Scale, 1) << level;
  }
}

TEST(MapContours, AHillGivesOneClosedLinePerLevelOnItsCircle) {
  const double cx = 100.0, cy = 100.0;
  ContourBlock g(20, 20, [&](double x, double y) { return -std::hypot(x - cx, y - cy); });
  g.m.ctl.ContourCount = 2;
  g.m.ctl.ContourValues[0] = -45.0, g.m.ctl.ContourValues[1] = -72.0;
  const auto lines = g.lines();
  ASSERT_EQ(lines.size(), 2u);
  for (int n = 0; n < 2; ++n) {
    const auto& p = lines[size_t(n)];
    const double r = -g.m.ctl.ContourValues[size_t(n)] * Scale;
    ASSERT_GT(p.size(), 8u);
    EXPECT_EQ(p.front(), p.back());
    // chords of a circle with 10 m spacing stray inside it by < 0.3 m; truncation adds a pixel
    for (const Point& q : p) EXPECT_NEAR(std::hypot(q.x - cx * Scale, -q.y - cy * Scale), r, 1.5);
  }
}

TEST(MapContours, AUniformFieldDrawsNoLine) {
  ContourBlock g(6, 4, [](double, double) { return 2.5; });
  EXPECT_TRUE(g.lines().empty());
}

TEST(MapContours, EightValuesOrALineStyleDrawBlackAndTheClipboardDrawsStraight) {
  ContourBlock g(10, 5, [](double x, double) { return x; });
  g.m.ctl.ContourCount = 8;
  for (int n = 0; n < 8; ++n) g.m.ctl.ContourValues[size_t(n)] = 15.0 + 10.0 * n;
  RecordingCanvas c;
  drawContourLines(g.m, c, makeMapPens(1), g.t);
  ASSERT_FALSE(c.shapes.empty());
  for (const auto& s : c.shapes) EXPECT_EQ(s.pen.colour, colours::Black);
  g.m.ctl.ContourCount = 2;
  g.m.view.MetafileDrawing = 1;
  RecordingCanvas straight;
  drawContourLines(g.m, straight, makeMapPens(1), g.t);
  EXPECT_FALSE(straight.lines.empty());
  for (const auto& s : straight.shapes) EXPECT_EQ(s.kind, RecordingCanvas::Shape::Polyline);
  EXPECT_EQ(straight.lines.front().pen, contourPen(0, 2, 0, 1));
}

// Eight by four columns of three cells, 10 m square, the pressure rising
// eastward and by 1000 per cell up the column: p = 0.1 x + 1000 n at the
// centre of the n-th cell from the bed.
struct LayeredChannel {
  test::BoxChannel channel{test::boxShape(8, 4, 3, 10.0, 10.0, 1.0)};
  Model& m = channel.m;
  MapTransform t{0.0, 0.0, Scale, 0.0, 0.0, 1000.0, 1000.0};
  LayeredChannel() {
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      int n = 1;
      for (int below = m.mesh.nbr[MeshView::Bottom][c]; below != 0; below = m.mesh.nbr[MeshView::Bottom][below]) ++n;
      m.Pres[c] = 0.1 * m.Cxcenter[c] + 1000.0 * n;
    }
    m.view.PlotVariable = 'p';
  }
  // The tails of the lines drawn for the given values.
  std::vector<RecordingCanvas::Shape> tails(const std::vector<double>& values) {
    m.ctl.ContourCount = static_cast<int>(values.size());
    std::copy(values.begin(), values.end(), m.ctl.ContourValues.begin());
    RecordingCanvas c;
    drawContourLines(m, c, makeMapPens(1), t);
    std::vector<RecordingCanvas::Shape> out;
    for (const auto& s : c.shapes)
      if (s.kind == RecordingCanvas::Shape::Polyline) out.push_back(s);
    return out;
  }
};

// Averaged over the upper MaxK - PlotLevel + 1 cells: two cells (n = 3, 2)
// give 2500 + 0.1 x; four cells are more than any column holds, so every
// weight is 0, every corner value is not a number and nothing is drawn.
TEST(MapContours, TheUpperAverageMeansTheTopCellsOfFullColumnsOnly) {
  LayeredChannel g;
  g.m.ctl.P8Option = 1;
  g.m.ctl.PlotLevel = g.m.ctl.MaxK - 1;
  const auto lines = g.tails({2500.0 + 0.1 * 33.0});
  ASSERT_EQ(lines.size(), 1u);
  for (const Point& q : lines[0].points) EXPECT_NEAR(q.x, 33.0 * Scale, 1.0);
  g.m.ctl.PlotLevel = g.m.ctl.MaxK - 3;
  EXPECT_TRUE(g.tails({2500.0 + 0.1 * 33.0, 2000.0 + 0.1 * 33.0}).empty());
  EXPECT_TRUE(std::isnan(g.m.ContourValue(4, 3)));
}

// The generator's columns have MaxK - 2 cells, so level MaxK - 1 walks
// from the top one cell down: n = 2.
TEST(MapContours, CellLettersAreMeanedOverTheFourColumnsAtTheShownLevel) {
  LayeredChannel channel;
  Model& m = channel.m;
  m.ctl.PlotLevel = m.ctl.MaxK - 1;
  m.ctl.P8Option = 0;
  m.ctl.ContourCount = 3;
  // equal cells: the value at an inner grid point is the mean of the four
  // cells around it, linear in x, so the levels cross at x = 23, 41, 57 m
  const double xs[3] = {23.0, 41.0, 57.0};
  for (int n = 0; n < 3; ++n) m.ctl.ContourValues[size_t(n)] = 2000.0 + 0.1 * xs[n];
  const MapTransform t{0.0, 0.0, Scale, 0.0, 0.0, 1000.0, 1000.0};
  RecordingCanvas c;
  drawContourLines(m, c, makeMapPens(1), t);
  std::vector<const RecordingCanvas::Shape*> tails;
  for (const auto& s : c.shapes)
    if (s.kind == RecordingCanvas::Shape::Polyline) tails.push_back(&s);
  ASSERT_EQ(tails.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(tails[size_t(n)]->pen, contourPen(n, 3, 0, 1));
    for (const Point& q : tails[size_t(n)]->points) EXPECT_NEAR(q.x, xs[n] * Scale, 1.0) << xs[n];
  }
  EXPECT_EQ(m.ctl.PlotLevel, m.ctl.MaxK - 1);  // a water letter keeps the level
}

// examples/sediment's grid (G 1 made room for the window's grid lines)
// with the refined window of F 130 15 18 4 4, made by the generation alone
// (letter Y). Each cell's pressure is the number of its block, so a corner
// value tells which block's columns it was taken from: 1 for the river's,
// 2 for the window's.
std::unique_ptr<test::ReachRun> windowGrid() {
  auto r = std::make_unique<test::ReachRun>();
  test::copyExample("sediment", r->dir);
  std::string control = test::exampleFile("sediment", "control");
  control = test::withF2(test::replaced(control, "G 1 45 10 11 1", "G 1 45 20 11 1"), "Y");
  EXPECT_FALSE(control.empty());
  test::runCase(*r, control + "F 130 15 18 4 4\n");
  EXPECT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    for (int c = b.cellstart; c <= b.cellend && c < m.mesh.cellSlots; ++c) m.Pres[c] = k;
  }
  m.view.PlotVariable = 'p';
  m.view.SelectedBlock = 0;
  m.ctl.P8Option = 0;
  m.ctl.ContourCount = 1;
  m.ctl.ContourValues[0] = 1.5;
  return r;
}

// Whether a column of the block stands on grid point (i, j): it is a corner
// of one of the block's cells.
bool cornerOfBlockColumn(const Model& m, const Block& b, int i, int j) {
  for (int ci = i; ci <= i + 1; ++ci)
    for (int cj = j; cj <= j + 1; ++cj)
      if (ci >= b.istart && ci <= b.iend && cj >= b.jstart && cj <= b.jend && columnAt(m, ci, cj) != 0) return true;
  return false;
}

// The refined window is joined to the river along the border of the
// rectangle of columns it replaces: every point of the window that a window
// column stands on and that lies where a point of that border lies (found
// here by place) takes the river's corner value there, so the lines meet
// across the seam; the window's points away from its rim keep their own.
// The generation makes the window the last block; a block after it (as the
// extra block of a slide run, here one without columns over the river's
// grid lines) changes nothing.
TEST(MapContours, ARefinedWindowTakesItsSeamValuesFromTheRiversPointsThere) {
  for (const bool blockAfter : {false, true}) {
    const auto r = windowGrid();
    Model& m = *r->m;
    const int n = m.grid.RefinedBlock;
    ASSERT_TRUE(n > 1 && n == m.grid.NoBlocks);
    if (blockAfter) {
      Block& after = m.grid.blocks[++m.grid.NoBlocks];
      after = m.grid.blocks[1];
      after.extra = 1, after.cellstart = 1, after.cellend = 0;
      findGridJoins(m);
    }
    const Block& w = m.grid.blocks[n];
    const Block& river = m.grid.blocks[1];
    // the rectangle's border points in the river: columns i 14..19, j 3..5 replaced
    const int i0 = 15 - 2, i1 = 18 + 1, j0 = 4 - 2, j1 = 4 + 1;
    RecordingCanvas c;
    drawContourLines(m, c, makeMapPens(1), MapTransform{0.0, 0.0, Scale, 0.0, 0.0, 1000.0, 1000.0});
    int inside = 0;
    std::set<std::pair<int, int>> met;  // the border points a window point meets
    for (int i = w.istart - 1; i <= w.iend; ++i)
      for (int j = w.jstart - 1; j <= w.jend; ++j) {
        if (!cornerOfBlockColumn(m, w, i, j)) continue;
        const double v = m.ContourValue(size_t(i), size_t(j));
        bool onSeam = false;
        for (int pi = i0; pi <= i1; ++pi)
          for (int pj = j0; pj <= j1; ++pj) {
            const bool border = pi == i0 || pi == i1 || pj == j0 || pj == j1;
            if (!border || std::fabs(m.Xgrid(pi, pj) - m.Xgrid(i, j)) > 1e-6 ||
                std::fabs(m.Ygrid(pi, pj) - m.Ygrid(i, j)) > 1e-6)
              continue;
            onSeam = true;
            met.insert({pi, pj});
            EXPECT_TRUE(cornerOfBlockColumn(m, river, pi, pj)) << pi << ", " << pj;
            EXPECT_EQ(v, m.ContourValue(size_t(pi), size_t(pj))) << blockAfter << " window " << i << ", " << j;
            EXPECT_LT(v, 2.0) << "a value of the river's columns, not the window's own";
          }
        const bool awayFromRim = i > w.istart && i < w.iend - 1 && j > w.jstart && j < w.jend - 1;
        if (!onSeam && awayFromRim) {
          ++inside;
          EXPECT_EQ(v, 2.0) << blockAfter << " window " << i << ", " << j;
        }
      }
    // the seam is closed: every point of the rectangle's border is met
    EXPECT_EQ(met.size(), size_t(2 * ((i1 - i0) + (j1 - j0)))) << blockAfter;
    EXPECT_GT(inside, 0) << blockAfter;
  }
}

TEST(MapContours, BedLettersShowTheBedLevel) {
  struct Case {
    char letter;
    int p8;
    int level;
  };
  const Case cases[] = {{'m', 0, 1}, {'F', 0, 1}, {'r', 0, 1}, {'h', 0, 1},
                        {'m', 1, 3}, {'k', 0, 3}, {'z', 0, 3}};
  for (const Case& k : cases) {
    ContourBlock g(4, 3, [](double x, double) { return x; });
    g.m.view.PlotVariable = k.letter;
    g.m.ctl.P8Option = k.p8;
    g.m.ctl.PlotLevel = 3;
    g.lines();
    EXPECT_EQ(g.m.ctl.PlotLevel, k.level) << k.letter << " P8 " << k.p8;
  }
}

}  // namespace
}  // namespace nivra::gui
