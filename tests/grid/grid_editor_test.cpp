// The grid editor's kernels on a block of 5 x 5 cell columns with a fixed
// point inside: what each kernel moves, to where (linear interpolation
// worked out here, the mean of the diagonal neighbours, a circle through
// three points), and what it leaves exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

constexpr int Lines = 10;  // grid lines 0..10 in i and j

// x, y and bed level of a grid point.
struct Place {
  double x, y, z;
};

// Block 1: cell columns 2..6 by 2..6, grid points 1..6 by 1..6, on the
// sheared lattice x = 10 i + 2 j, y = i + 5 j with the bed 100 - i - 2 j.
// Every point but the block's corners is moved off the lattice by a few
// decimetres. Fixed: the interior point (4, 4) and the point (4, 1) of the
// south line; the point (1, 4) of the west line is joined to (8, 8).
struct EditorCase : test::SizedModel {
  EditorCase() : SizedModel({.maxI = Lines, .maxJ = Lines, .maxK = 5}, test::Arrays::Structured) {
    EXPECT_EQ(appendBlock(m, 2, 6, 2, 6, 0), 1);
    for (int i = 0; i <= Lines; ++i)
      for (int j = 0; j <= Lines; ++j) {
        const bool corner = (i == 1 || i == 6) && (j == 1 || j == 6);
        const Place l = lattice(i, j);
        set(i, j, corner ? l : Place{l.x + 0.3 * std::sin(1.7 * i + 0.9 * j), l.y + 0.2 * std::cos(0.8 * i - 1.3 * j),
                                     l.z + 0.1 * std::sin(1.0 * i * j)});
      }
    fix(4, 4);
    fix(4, 1);
    EXPECT_GE(addConnection(m, Connection{1, 8, 4, 8}), 0);
    before = all();
  }
  static Place lattice(int i, int j) { return {10.0 * i + 2.0 * j, 1.0 * i + 5.0 * j, 100.0 - i - 2.0 * j}; }
  void set(int i, int j, const Place& p) {
    m.Xgrid(i, j) = p.x;
    m.Ygrid(i, j) = p.y;
    m.Zgrid(i, j, 1) = p.z;
  }
  Place at(int i, int j) const { return {m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1)}; }
  std::vector<Place> all() const {
    std::vector<Place> v;
    for (int i = 0; i <= Lines; ++i)
      for (int j = 0; j <= Lines; ++j) v.push_back(at(i, j));
    return v;
  }
  Place was(int i, int j) const { return before[i * (Lines + 1) + j]; }
  void fix(int i, int j) {
    const int n = ++m.ctl.NoMovePoints;
    m.ctl.NoMovePointI[n] = i;
    m.ctl.NoMovePointJ[n] = j;
  }
  // The place at the fraction t of the way from A to B, before the kernel.
  Place between(int ia, int ja, int ib, int jb, double t) const {
    const Place a = was(ia, ja), b = was(ib, jb);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  void expectAt(int i, int j, const Place& p, double tolerance = 1e-12) const {
    EXPECT_NEAR(m.Xgrid(i, j), p.x, tolerance) << i << " " << j;
    EXPECT_NEAR(m.Ygrid(i, j), p.y, tolerance) << i << " " << j;
    EXPECT_NEAR(m.Zgrid(i, j, 1), p.z, tolerance) << i << " " << j;
  }
  // Every grid point for which `moves` does not hold has its three values
  // exactly as before.
  void expectOthersUnchanged(const std::function<bool(int, int)>& moves) const {
    for (int i = 0; i <= Lines; ++i)
      for (int j = 0; j <= Lines; ++j) {
        if (moves(i, j)) continue;
        EXPECT_EQ(m.Xgrid(i, j), was(i, j).x) << i << " " << j;
        EXPECT_EQ(m.Ygrid(i, j), was(i, j).y) << i << " " << j;
        EXPECT_EQ(m.Zgrid(i, j, 1), was(i, j).z) << i << " " << j;
      }
  }

  std::vector<Place> before;
};

bool interior(int i, int j) { return i >= 2 && i <= 5 && j >= 2 && j <= 5; }
bool onBoundary(int i, int j) {
  return i >= 1 && i <= 6 && j >= 1 && j <= 6 && !interior(i, j);
}
bool isFixed(int i, int j) { return (i == 4 && j == 4) || (i == 4 && j == 1); }

// ---- the block kernels, one row each ----

struct KernelRow {
  const char* name;
  void (*kernel)(Model&);
  bool (*moves)(int i, int j);                     // the points the kernel may move
  void (*expect)(const EditorCase& t, int i, int j);  // where a moved point must be
};

// Boundary lines, piecewise linear between their anchors: the block's
// corners, the fixed point (4, 1) on the south line and the connection
// point (1, 4) on the west line.
void boundaryPlace(const EditorCase& t, int i, int j) {
  if (j == 1) {
    if (i < 4)
      t.expectAt(i, j, t.between(1, 1, 4, 1, (i - 1) / 3.0));
    else
      t.expectAt(i, j, t.between(4, 1, 6, 1, (i - 4) / 2.0));
  } else if (j == 6) {
    t.expectAt(i, j, t.between(1, 6, 6, 6, (i - 1) / 5.0));
  } else if (i == 1) {
    if (j < 4)
      t.expectAt(i, j, t.between(1, 1, 1, 4, (j - 1) / 3.0));
    else
      t.expectAt(i, j, t.between(1, 4, 1, 6, (j - 4) / 2.0));
  } else {
    t.expectAt(i, j, t.between(6, 1, 6, 6, (j - 1) / 5.0));
  }
}

// Each j line linear in i between the block's first and last i lines.
void acrossI(const EditorCase& t, int i, int j) { t.expectAt(i, j, t.between(1, j, 6, j, (i - 1) / 5.0)); }

// Each interior i line linear in j between its ends and the fixed point (4, 4).
void alongJ(const EditorCase& t, int i, int j) {
  if (i != 4)
    t.expectAt(i, j, t.between(i, 1, i, 6, (j - 1) / 5.0));
  else if (j < 4)
    t.expectAt(i, j, t.between(4, 1, 4, 4, (j - 1) / 3.0));
  else
    t.expectAt(i, j, t.between(4, 4, 4, 6, (j - 4) / 2.0));
}

// Converged: each point at the mean of its four diagonal neighbours, bed unchanged.
void diagonalMean(const EditorCase& t, int i, int j) {
  const Model& m = t.m;
  EXPECT_NEAR(m.Xgrid(i, j), (m.Xgrid(i - 1, j - 1) + m.Xgrid(i - 1, j + 1) + m.Xgrid(i + 1, j + 1) + m.Xgrid(i + 1, j - 1)) / 4,
              1e-9);
  EXPECT_NEAR(m.Ygrid(i, j), (m.Ygrid(i - 1, j - 1) + m.Ygrid(i - 1, j + 1) + m.Ygrid(i + 1, j + 1) + m.Ygrid(i + 1, j - 1)) / 4,
              1e-9);
  EXPECT_EQ(m.Zgrid(i, j, 1), t.was(i, j).z);
}

// Moved within the block's range of x and y (and of 0), bed unchanged,
// and without attraction records no control function.
void ellipticPlace(const EditorCase& t, int i, int j) {
  const Model& m = t.m;
  double hi = 0.0, lo = 10000.0;
  for (int pi = 1; pi <= 6; ++pi)
    for (int pj = 1; pj <= 6; ++pj) {
      hi = std::max({hi, t.was(pi, pj).x, t.was(pi, pj).y});
      lo = std::min({lo, t.was(pi, pj).x, t.was(pi, pj).y});
    }
  EXPECT_NE(m.Xgrid(i, j), t.was(i, j).x) << i << " " << j;
  for (const double v : {m.Xgrid(i, j), m.Ygrid(i, j)}) {
    EXPECT_GE(v, lo);
    EXPECT_LE(v, hi);
  }
  EXPECT_EQ(m.Zgrid(i, j, 1), t.was(i, j).z);
  EXPECT_EQ(m.EllipticX(i, j), 0.0);
  EXPECT_EQ(m.EllipticY(i, j), 0.0);
}

class BlockKernel : public ::testing::TestWithParam<KernelRow> {};

TEST_P(BlockKernel, MovesItsPointsAndNothingElse) {
  const KernelRow& row = GetParam();
  EditorCase t;
  row.kernel(t.m);
  for (int i = 0; i <= Lines; ++i)
    for (int j = 0; j <= Lines; ++j)
      if (row.moves(i, j)) row.expect(t, i, j);
  t.expectOthersUnchanged(row.moves);
  EXPECT_EQ(t.m.ctl.NoMovePoints, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, BlockKernel,
    ::testing::Values(
        KernelRow{"Boundary", interpolateBlockGrid,
                  [](int i, int j) { return onBoundary(i, j) && !isFixed(i, j) && !(i == 1 && j == 4) &&
                                            !((i == 1 || i == 6) && (j == 1 || j == 6)); },
                  boundaryPlace},
        KernelRow{"TransfiniteJOverwritesTheFixedPoint", transfiniteJ, interior, acrossI},
        KernelRow{"TransfiniteIKeepsTheFixedPoint", transfiniteI,
                  [](int i, int j) { return interior(i, j) && !isFixed(i, j); }, alongJ},
        KernelRow{"Smooth", smoothBlock, [](int i, int j) { return interior(i, j) && !isFixed(i, j); }, diagonalMean},
        KernelRow{"Elliptic", ellipticBlockGrid, [](int i, int j) { return interior(i, j) && !isFixed(i, j); },
                  ellipticPlace}),
    [](const ::testing::TestParamInfo<KernelRow>& info) { return std::string(info.param.name); });

// ---- selection and partitions ----

using Kernel = void (*)(Model&);
const Kernel BlockKernels[] = {ellipticBlockGrid, interpolateBlockGrid, transfiniteJ, transfiniteI, smoothBlock};

// With all blocks selected every block kernel works on block 1 and selects
// it; a selection that names no block changes nothing.
TEST(EditorSelection, AllBlocksMeansBlockOneAndNoBlockMeansNothing) {
  for (const Kernel kernel : BlockKernels) {
    EditorCase one, all, none;
    kernel(one.m);
    all.m.view.SelectedBlock = 0;
    kernel(all.m);
    EXPECT_EQ(all.m.view.SelectedBlock, 1);
    for (int i = 0; i <= Lines; ++i)
      for (int j = 0; j <= Lines; ++j) {
        EXPECT_EQ(all.m.Xgrid(i, j), one.m.Xgrid(i, j));
        EXPECT_EQ(all.m.Ygrid(i, j), one.m.Ygrid(i, j));
        EXPECT_EQ(all.m.Zgrid(i, j, 1), one.m.Zgrid(i, j, 1));
      }
    none.m.view.SelectedBlock = 2;
    kernel(none.m);
    none.expectOthersUnchanged([](int, int) { return false; });
  }
}

// A partition (F 308 2) keeps its seam, the grid line i = istart, and the
// line before it under every block kernel; the kernels still work on the
// rest of the block. With F 308 1 the boundary interpolation leaves only
// the line i = istart - 1 alone.
TEST(EditorPartition, TheSeamStays) {
  for (const Kernel kernel : BlockKernels) {
    EditorCase t;
    t.m.ctl.MpiBlocks = 2;
    kernel(t.m);
    t.expectOthersUnchanged([](int i, int j) { return i >= 3 && i <= 6 && j >= 1 && j <= 6; });
    bool moved = false;
    for (int i = 3; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) moved = moved || t.m.Xgrid(i, j) != t.was(i, j).x;
    EXPECT_TRUE(moved);
  }
  EditorCase t;
  t.m.ctl.MpiBlocks = 1;
  interpolateBlockGrid(t.m);
  t.expectOthersUnchanged([](int i, int j) { return i >= 2 && onBoundary(i, j); });
  t.expectAt(2, 6, t.between(1, 6, 6, 6, 0.2));
  t.expectAt(6, 3, t.between(6, 1, 6, 6, 0.4));
}

// ---- elliptic generation ----

// The lattice is a solution of the elliptic equations without control
// functions: it stays. Moved off it, the interior relaxes towards it.
TEST(EllipticGrid, RelaxesTowardsTheLattice) {
  EditorCase t;
  Model& m = t.m;
  m.ctl.NoMovePoints = 0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) t.set(i, j, EditorCase::lattice(i, j));
  ellipticBlockGrid(m);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) t.expectAt(i, j, EditorCase::lattice(i, j), 1e-9);

  auto offLattice = [&] {
    double largest = 0.0;
    for (int i = 2; i <= 5; ++i)
      for (int j = 2; j <= 5; ++j)
        largest = std::max({largest, std::abs(m.Xgrid(i, j) - EditorCase::lattice(i, j).x),
                            std::abs(m.Ygrid(i, j) - EditorCase::lattice(i, j).y)});
    return largest;
  };
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 5; ++j) {
      m.Xgrid(i, j) += 2.0 * std::sin(1.0 * i * j);
      m.Ygrid(i, j) += 1.5 * std::cos(1.0 * i + j);
    }
  const double off = offLattice();
  ellipticBlockGrid(m);
  EXPECT_LT(offLattice(), 0.2 * off);
}

// Attraction records: the control function P of a line attraction (type 2)
// at every point of the block, -0.2 f c1 sign(i - i0) exp(-c2 |i - i0|)
// with f = (i_end j_end) / (hi - lo)^2 from the block's range of x and y;
// it draws the i lines on both sides towards the line i0. A record of type
// 4 does nothing, and two equal records act as one of twice the strength.
TEST(EllipticGrid, AttractionRecords) {
  auto run = [](const std::vector<AttractionRecord>& records) {
    auto t = std::make_unique<EditorCase>();
    t->m.ctl.AttractionCount = static_cast<int>(records.size());
    for (size_t k = 0; k < records.size(); ++k) t->m.ctl.AttractionList[k + 1] = records[k];
    ellipticBlockGrid(t->m);
    return t;
  };
  auto same = [](const EditorCase& a, const EditorCase& b) {
    for (int i = 0; i <= Lines; ++i)
      for (int j = 0; j <= Lines; ++j)
        if (a.m.Xgrid(i, j) != b.m.Xgrid(i, j) || a.m.Ygrid(i, j) != b.m.Ygrid(i, j)) return false;
    return true;
  };
  const auto plain = run({});
  EXPECT_TRUE(same(*run({{.i = 4, .j = 4, .type = 4, .c1 = 50.0, .c2 = 0.5}}), *plain));
  const AttractionRecord point{.i = 3, .j = 4, .type = 0, .c1 = 20.0, .c2 = 0.5};
  AttractionRecord doubled = point;
  doubled.c1 = 40.0;
  const auto twice = run({point, point});
  EXPECT_FALSE(same(*twice, *plain));
  EXPECT_TRUE(same(*twice, *run({doubled})));

  const auto line = run({{.i = 4, .j = 0, .type = 2, .c1 = 3.0, .c2 = 0.7}});
  const Model& m = line->m;
  double hi = 0.0, lo = 10000.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const Place p = line->was(i, j);
      hi = std::max({hi, p.x, p.y});
      lo = std::min({lo, p.x, p.y});
    }
  const double f = 6.0 * 6.0 / ((hi - lo) * (hi - lo));
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double expected = i == 4 ? 0.0 : -0.2 * f * 3.0 * (i > 4 ? 1.0 : -1.0) * std::exp(-0.7 * std::abs(i - 4));
      EXPECT_NEAR(m.EllipticX(i, j), expected, 1e-15) << i << " " << j;
      EXPECT_EQ(m.EllipticY(i, j), 0.0);
    }
  for (int j = 2; j <= 5; ++j) {
    EXPECT_LT(m.Xgrid(5, j), plain->m.Xgrid(5, j)) << j;
    EXPECT_GT(m.Xgrid(3, j), plain->m.Xgrid(3, j)) << j;
  }
}

// All points of a new block still at one place: every candidate is no
// number and becomes the lower end of the range, the place itself.
TEST(EllipticGrid, BlockAtOnePlaceStaysThere) {
  EditorCase t;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) t.set(i, j, {40.0, 40.0, 3.0});
  ellipticBlockGrid(t.m);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) t.expectAt(i, j, {40.0, 40.0, 3.0}, 0.0);
}

// ---- a line of fixed points ----

struct LineRow {
  const char* name;
  std::pair<int, int> a, b;                 // the last two fixed points, in order
  std::vector<std::pair<int, int>> filled;  // the points filled and appended, in order
};

class FixedPointLine : public ::testing::TestWithParam<LineRow> {};

TEST_P(FixedPointLine, FillsAndFixesThePointsBetween) {
  const LineRow& row = GetParam();
  EditorCase t;
  Model& m = t.m;
  t.fix(row.a.first, row.a.second);
  t.fix(row.b.first, row.b.second);
  const int fixedBefore = m.ctl.NoMovePoints;
  noMovePointLine(m);

  ASSERT_EQ(m.ctl.NoMovePoints, fixedBefore + static_cast<int>(row.filled.size()));
  const auto [lo, hi] = std::minmax(row.a, row.b);
  for (size_t k = 0; k < row.filled.size(); ++k) {
    const auto [i, j] = row.filled[k];
    EXPECT_EQ(m.ctl.NoMovePointI[fixedBefore + 1 + k], i);
    EXPECT_EQ(m.ctl.NoMovePointJ[fixedBefore + 1 + k], j);
    const double t0 = lo.second == hi.second ? double(i - lo.first) / (hi.first - lo.first)
                                             : double(j - lo.second) / (hi.second - lo.second);
    t.expectAt(i, j, t.between(lo.first, lo.second, hi.first, hi.second, t0));
  }
  t.expectOthersUnchanged([&](int i, int j) {
    return std::find(row.filled.begin(), row.filled.end(), std::pair{i, j}) != row.filled.end();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Editor, FixedPointLine,
    ::testing::Values(LineRow{"AlongI", {3, 7}, {8, 7}, {{4, 7}, {5, 7}, {6, 7}, {7, 7}}},
                      LineRow{"AlongIFromTheOtherEnd", {8, 7}, {3, 7}, {{4, 7}, {5, 7}, {6, 7}, {7, 7}}},
                      LineRow{"AlongJ", {9, 2}, {9, 5}, {{9, 3}, {9, 4}}},
                      LineRow{"AdjacentPointsAddNothing", {5, 7}, {6, 7}, {}},
                      LineRow{"NoCommonLine", {3, 7}, {8, 8}, {}}),
    [](const ::testing::TestParamInfo<LineRow>& info) { return std::string(info.param.name); });

// One fixed point is not a line; a line that would pass the 19999 fixed
// points changes nothing and says so.
TEST(FixedPointLine, TooFewOrTooManyPoints) {
  EditorCase t;
  Model& m = t.m;
  m.ctl.NoMovePoints = 1;
  noMovePointLine(m);
  EXPECT_EQ(m.ctl.NoMovePoints, 1);

  m.ctl.NoMovePoints = ControlVars::MovePointsMax - 2;
  t.fix(3, 7);
  t.fix(8, 7);
  noMovePointLine(m);
  EXPECT_EQ(m.ctl.NoMovePoints, ControlVars::MovePointsMax);
  EXPECT_NE(m.WarningText.get().find("fixed points"), std::string::npos);
  t.expectOthersUnchanged([](int, int) { return false; });
}

// ---- a circular arc ----

// The last three fixed points on the i line 8, placed on the circle of
// radius 10 around (60, 30) at the angles (degrees) of P3 (j 1), P2 (j 4)
// and P1 (j 7). The points j 2, 3, 5, 6 go to the angles `expected`; an
// empty list means nothing moves.
struct ArcRow {
  const char* name;
  double p3, p2, p1;
  std::vector<double> expected;
};

class CircleSector : public ::testing::TestWithParam<ArcRow> {};

TEST_P(CircleSector, PlacesTheLineOnTheArcThroughThreePoints) {
  const ArcRow& row = GetParam();
  EditorCase t;
  Model& m = t.m;
  auto onCircle = [](double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return std::pair{60.0 + 10.0 * std::cos(a), 30.0 + 10.0 * std::sin(a)};
  };
  for (const auto& [j, degrees] : {std::pair{1, row.p3}, std::pair{4, row.p2}, std::pair{7, row.p1}}) {
    const auto [x, y] = onCircle(degrees);
    m.Xgrid(8, j) = x;
    m.Ygrid(8, j) = y;
    t.fix(8, j);
  }
  t.before = t.all();
  circleSectorGrid(m);

  const int moved[] = {2, 3, 5, 6};
  for (size_t k = 0; k < row.expected.size(); ++k) {
    const auto [x, y] = onCircle(row.expected[k]);
    EXPECT_NEAR(m.Xgrid(8, moved[k]), x, 1e-9) << moved[k];
    EXPECT_NEAR(m.Ygrid(8, moved[k]), y, 1e-9) << moved[k];
  }
  t.expectOthersUnchanged([&](int i, int j) {
    return !row.expected.empty() && i == 8 && std::find(std::begin(moved), std::end(moved), j) != std::end(moved);
  });
  EXPECT_EQ(m.Zgrid(8, 2, 1), t.was(8, 2).z);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, CircleSector,
    ::testing::Values(ArcRow{"Anticlockwise", -60.0, 10.0, 60.0, {-40.0, -20.0, 20.0, 40.0}},
                      ArcRow{"ClockwiseRoundTheMiddlePoint", -60.0, 180.0, 60.0, {-100.0, -140.0, -220.0, -260.0}},
                      ArcRow{"MoreThanHalfACircle", 200.0, 0.0, 160.0,
                             {200.0 + 320.0 / 6, 200.0 + 320.0 / 3, 200.0 + 320.0 * 2 / 3, 200.0 + 320.0 * 5 / 6}}),
    [](const ::testing::TestParamInfo<ArcRow>& info) { return std::string(info.param.name); });

// Fewer than three fixed points, the last three on one j line, or on one
// straight i line: nothing moves.
TEST(CircleSector, NothingWithoutAnArcOnOneILine) {
  for (const auto& points : std::vector<std::vector<std::pair<int, int>>>{
           {{8, 1}, {8, 7}}, {{1, 8}, {4, 8}, {7, 8}}, {{8, 1}, {8, 4}, {8, 7}}}) {
    EditorCase t;
    Model& m = t.m;
    m.ctl.NoMovePoints = 0;
    for (const auto& [i, j] : points) t.fix(i, j);
    // The points of the i line 8 on the lattice: one straight line.
    for (int j = 0; j <= Lines; ++j) t.set(8, j, EditorCase::lattice(8, j));
    t.before = t.all();
    circleSectorGrid(m);
    t.expectOthersUnchanged([](int, int) { return false; });
  }
}

}  // namespace
}  // namespace nivra
