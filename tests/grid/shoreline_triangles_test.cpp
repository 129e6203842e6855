// Triangular cells at the shoreline: the corner a column pokes into the dry
// land is folded onto a neighbouring corner or pulled along the diagonal,
// single-cell columns get their triangle codes, neighbouring codes are
// paired, and the level options of F 235 act on the shoreline corners.
// Expected positions and levels come from the plan grid and the depths set here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/grid_fixture.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using test::expectConsistent;
using test::setDirectionCodes;

// Grid points 1..3 x 1..3 on x = dx (i - 1) (dx 10 m unless given),
// y = 5 (j - 1), the water
// surface at 10 m: four cell columns W (2, 2), E (3, 2), NW (2, 3) and
// NE (3, 3), cells numbered 1, 2, 3, 4 when each has one cell. The
// generator runs without post steps; the tests call the triangle step.
struct TriangleGrid : test::SizedModel {
  static constexpr double Surface = 10.0;
  static constexpr double d0 = 0.05;  // MinDepth under F 102 = 1

  double dx;

  explicit TriangleGrid(const std::map<std::pair<int, int>, double>& depth, double dxGiven = 10.0)
      : SizedModel({.maxI = 5, .maxJ = 6, .maxK = 5, .cells = 500, .surfaces = 1000, .points = 500},
                   test::Arrays::Structured,
                   [](Model& m) {
                     m.ctl.MinDepth = d0;
                     m.ctl.MinDepth2 = 0.1;  // 0.05..0.1 m deep: two levels, one cell
                     m.ctl.LevelExponent = 1.0;
                     m.ctl.MaxDepthGiven = 0.2;
                     m.ctl.F159Mode = 0;
                   }),
        dx(dxGiven) {
    EXPECT_EQ(appendBlock(m, 2, 3, 2, 3, 0), 1);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        m.Xgrid(i, j) = x(i);
        m.Ygrid(i, j) = y(j);
        m.Zgrid(i, j, m.ctl.MaxK) = Surface;
        const auto d = depth.find({i, j});
        m.Zgrid(i, j, 1) = Surface - (d == depth.end() ? 0.0 : d->second);
      }
    // The steps are called on the grid as the generator has it when they
    // run: before the points that share a place are merged.
    m.grid.MergeCoincidentPoints = false;
    EXPECT_EQ(Unstructure(m), 1);
    m.ctl.ShorelineSmoothing = 1;
  }

  double x(int i) const { return dx * (i - 1); }
  static double y(int j) { return 5.0 * (j - 1); }
  int cell(int i, int j) const { return static_cast<int>(m.Zgrid(i, j, 0)); }
};

// How a cut corner ends up.
struct Cut {
  enum Kind { Stay, Fold, Diagonal } kind;
  int to;      // Fold: the corner folded onto; Diagonal: the opposite corner
  double f;    // Diagonal: the share of the corner's own position
};

// The plan position corner K of the one-cell column (i, j) should have,
// from the grid points of its corners.
void expectedCut(const TriangleGrid& g, int i, int j, int K, const Cut& cut, double& x, double& y) {
  auto gx = [&](int q) { return g.x(i + ColumnCornerDi[q]); };
  auto gy = [&](int q) { return TriangleGrid::y(j + ColumnCornerDj[q]); };
  x = gx(K);
  y = gy(K);
  if (cut.kind == Cut::Fold) {
    x = gx(cut.to);
    y = gy(cut.to);
  } else if (cut.kind == Cut::Diagonal) {
    x = cut.f * gx(K) + (1.0 - cut.f) * gx(cut.to);
    y = cut.f * gy(K) + (1.0 - cut.f) * gy(cut.to);
  }
}

// ---- corner cuts and codes ----

// W's corner 1 (grid point (1, 1)) and E's corner 2 ((3, 1)) point into the
// dry land; the wet points are (2, 2) and (2, 3). W meets the pattern "no
// south, no west" (cut corner 1, diagonal target 3, fold onto 2 or 4), E the
// pattern "no south, a west, no east" (cut corner 2, target 4, fold onto 1
// or 3). The edges along j are 5 m, along i dx.
TEST(ShorelineTriangles, ConvexShorelineCornersAreCutAndCoded) {
  struct Case {
    const char* name;
    double dx;                       // length of the edges along i
    double d11, d21, d12, d31, d32;  // depths of the dry points
    int st;                          // F 235
    int f245v2;                      // F 245 value 2
    Cut w, e;                        // how W's corner 1 and E's corner 2 end up
    std::array<int, 4> codes;        // Ctrekant of W, E, NW, NE
  } cases[] = {
      // d1 < 0: folded onto the nearer corner, 4 (5 m against 10 m). E's
      // corner is not above the water: f = 0.9 max(0.5, min(0, 0) / d0).
      {"a corner above the water folds", 10.0, -0.1, 0.0, 0.0, 0.0, 0.0, 5, 0,
       {Cut::Fold, 4, 0}, {Cut::Diagonal, 4, 0.9 * 0.5}, {5, 6, 0, 0}},
      // f = 0.9 max(0.5, 0.02 / 0.05) = 0.45 for both.
      {"a shallow corner is pulled along the diagonal", 10.0, 0.01, 0.02, 0.02, 0.0, 0.0, 5, 0,
       {Cut::Diagonal, 3, 0.45}, {Cut::Diagonal, 4, 0.45}, {5, 6, 0, 0}},
      // f = 0.9 max(0.5, 0.04 / 0.05) = 0.72 for both.
      {"deeper neighbours pull less", 10.0, 0.01, 0.04, 0.04, 0.0, 0.04, 5, 0,
       {Cut::Diagonal, 3, 0.72}, {Cut::Diagonal, 4, 0.72}, {5, 6, 0, 0}},
      // F 245 value 2 folds every cut corner; E's nearer neighbour is 3 (5 m).
      {"F 245 value 2 folds", 10.0, 0.01, 0.02, 0.02, 0.0, 0.0, 5, 1,
       {Cut::Fold, 4, 0}, {Cut::Fold, 3, 0}, {5, 6, 0, 0}},
      {"F 235 = 29 leaves single-cell columns alone", 10.0, -0.1, 0.0, 0.0, 0.0, 0.0, 29, 0,
       {Cut::Stay, 0, 0}, {Cut::Stay, 0, 0}, {0, 0, 0, 0}},
      {"F 235 = 0 cuts without codes", 10.0, -0.1, 0.0, 0.0, 0.0, 0.0, 0, 0,
       {Cut::Fold, 4, 0}, {Cut::Diagonal, 4, 0.45}, {0, 0, 0, 0}},
      // Equal edges on a square: the fold goes to corner 4; with shorter
      // edges along i to corner 2. E's corner folds onto 3 (5 m against dx).
      {"a square folds onto corner 4", 5.0, -0.1, 0.0, 0.0, 0.0, 0.0, 5, 1,
       {Cut::Fold, 4, 0}, {Cut::Fold, 3, 0}, {5, 6, 0, 0}},
      {"a shorter edge along i folds onto corner 2", 4.0, -0.1, 0.0, 0.0, 0.0, 0.0, 5, 1,
       {Cut::Fold, 2, 0}, {Cut::Fold, 1, 0}, {5, 6, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TriangleGrid g({{{1, 1}, k.d11}, {{2, 1}, k.d21}, {{1, 2}, k.d12}, {{3, 1}, k.d31}, {{3, 2}, k.d32},
                    {{2, 2}, 0.08}, {{2, 3}, 0.08}},
                   k.dx);
    Model& m = g.m;
    const std::pair<int, int> columns[] = {{2, 2}, {3, 2}, {2, 3}, {3, 3}};
    for (auto [i, j] : columns) ASSERT_EQ(m.NoCellsIJ(i, j), 1) << g.log();
    m.ctl.SpecialTreatment = k.st;
    m.ctl.F245Value2 = k.f245v2;
    setTrekantCells(m);

    const int cells[4] = {g.cell(2, 2), g.cell(3, 2), g.cell(2, 3), g.cell(3, 3)};
    for (int q = 0; q < 4; ++q) EXPECT_EQ(m.Ctrekant[cells[q]], k.codes[q]) << "column " << q;

    // Every corner of every cell: the two cut corners where the case says,
    // every other one on its grid point.
    const int ci[4] = {2, 3, 2, 3}, cj[4] = {2, 2, 3, 3};
    for (int q = 0; q < 4; ++q)
      for (int corner = 1; corner <= 8; ++corner) {
        const int K = (corner - 1) % 4 + 1;
        const int i = ci[q] + ColumnCornerDi[K], j = cj[q] + ColumnCornerDj[K];
        double x = g.x(i), y = TriangleGrid::y(j);
        if (i == 1 && j == 1) expectedCut(g, 2, 2, 1, k.w, x, y);
        if (i == 3 && j == 1) expectedCut(g, 3, 2, 2, k.e, x, y);
        const int p = m.mesh.corner[corner][cells[q]];
        SCOPED_TRACE(::testing::Message() << "column " << q << " corner " << corner);
        EXPECT_NEAR(m.Px[p], x, 1e-9);
        EXPECT_NEAR(m.Py[p], y, 1e-9);
      }
    expectConsistent(m);
  }
}

// ---- pairs and triples ----

TEST(ShorelineTriangles, NeighbouringCodesArePairedInCellOrder) {
  // All four columns wet, one cell each: cells 1 (W), 2 (E) east of it,
  // 3 (NW) north of it, 4 (NE). F 235 = 29 leaves the columns uncut and
  // uncoded, so only the pairing acts on the codes set here.
  struct Case {
    const char* name;
    std::array<int, 4> before, after;  // Ctrekant of cells 1..4
  } cases[] = {
      {"1 west of 2", {1, 2, 0, 0}, {5, 6, 0, 0}},
      {"1 west of 2, 4 north of 1", {1, 2, 4, 0}, {13, 14, 24, 0}},
      {"1 with 4 north of it", {1, 0, 4, 0}, {12, 0, 11, 0}},
      {"1 with 4 north of it and 3 east of that", {1, 0, 4, 3}, {23, 0, 22, 21}},
      {"3 with 2 south and 4 west of it", {0, 2, 4, 3}, {0, 18, 20, 19}},
      {"3 with 2 south of it", {0, 2, 0, 3}, {0, 7, 0, 8}},
      {"3 with 4 west of it", {0, 0, 4, 3}, {0, 0, 10, 9}},
      {"lone codes stay", {0, 2, 0, 0}, {0, 2, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TriangleGrid g({{{1, 1}, 0.08}, {{2, 1}, 0.08}, {{3, 1}, 0.08}, {{1, 2}, 0.08}, {{2, 2}, 0.08},
                    {{3, 2}, 0.08}, {{1, 3}, 0.08}, {{2, 3}, 0.08}, {{3, 3}, 0.08}});
    Model& m = g.m;
    ASSERT_EQ(m.grid.NoCells, 4);
    ASSERT_EQ(m.Ccelle[1], 2);
    ASSERT_EQ(m.Ccelln[1], 3);
    ASSERT_EQ(m.Ccelle[3], 4);
    m.ctl.SpecialTreatment = 29;
    for (int c = 1; c <= 4; ++c) m.Ctrekant[c] = k.before[c - 1];
    setTrekantCells(m);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(m.Ctrekant[c], k.after[c - 1]) << "cell " << c;
  }
}

// ---- level options ----

TEST(ShorelineTriangles, LevelOptionsLowerTheShorelineCorners) {
  // The layout of the first case above (W code 1, E code 2). Levels are
  // compared point by point with those before the step.
  struct Case {
    const char* name;
    int st;
    double d23;         // depth of (2, 3)
    double roughness;   // Croughness of every cell
    // Expected lower level of the bottom-cell points at grid points, by
    // (i, j); every other point keeps its level.
    std::function<std::map<std::pair<int, int>, double>()> levels;
  } cases[] = {
      // Beside the cut corner at most the surface minus d0, opposite it
      // minus 2 d0; E (code 2) does the same around its corner 2.
      {"F 235 = 14", 14, 0.08, 0.0,
       [] {
         const double s = TriangleGrid::Surface, d0 = TriangleGrid::d0;
         return std::map<std::pair<int, int>, double>{
             {{2, 1}, s - d0}, {{1, 2}, s - d0}, {{3, 2}, s - d0}, {{2, 2}, std::min(s - 0.08, s - 2 * d0)}};
       }},
      // Roughness 1 m against 0.08 m of water: the deepest corner (2, 2) of
      // every column goes 0.2 x 1 m below the surface.
      {"F 235 = 16", 16, 0.08, 1.0,
       [] { return std::map<std::pair<int, int>, double>{{{2, 2}, TriangleGrid::Surface - 0.2 * 1.0}}; }},
      // W has a corner above the water: its wet corner 3 at (2, 2) moves
      // toward the mean depth outside it, 0.2 m at (2, 3) (the only outside
      // point with two levels) over 1.5, fully at the bottom cell.
      {"F 235 = 17", 17, 0.2, 0.0,
       [] {
         const double mean = 0.2 / (1 + 0.5);
         return std::map<std::pair<int, int>, double>{
             {{2, 2}, TriangleGrid::Surface - 0.08 + std::min(0.08 - mean, 0.0)}};
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TriangleGrid g({{{1, 1}, -0.1}, {{2, 2}, 0.08}, {{2, 3}, k.d23}});
    Model& m = g.m;
    ASSERT_EQ(m.NoCellsIJ(2, 2), 1) << g.log();
    ASSERT_EQ(m.NoCellsIJ(3, 2), 1);
    m.ctl.SpecialTreatment = k.st;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Croughness[c] = k.roughness;
    std::vector<double> before(m.Pz.data(), m.Pz.data() + m.grid.NoPoints + 1);
    setTrekantCells(m);

    std::map<int, double> expected;  // point -> level
    for (const auto& [ij, z] : k.levels()) {
      const auto [i, j] = ij;
      // The bottom-cell point at grid point (i, j), found through W or E.
      const int col = i <= 2 ? g.cell(2, 2) : g.cell(3, 2);
      const int ci = i <= 2 ? 2 : 3;
      for (int K = 1; K <= 4; ++K)
        if (ci + ColumnCornerDi[K] == i && 2 + ColumnCornerDj[K] == j) expected[m.mesh.corner[K][col]] = z;
    }
    ASSERT_EQ(expected.size(), k.levels().size());
    for (int p = 1; p <= m.grid.NoPoints; ++p) {
      const auto e = expected.find(p);
      EXPECT_NEAR(m.Pz[p], e == expected.end() ? before[p] : e->second, 1e-12) << "point " << p;
    }
    expectConsistent(m);
  }
}

// ---- through the generator ----

TEST(ShorelineTriangles, GeneratorRunsTheTriangleStepAfterTheShorelineFit) {
  // F 102 = 1 and F 235 = 5 in the generator: W and E get their pair codes;
  // a grid algorithm without post steps (F 64 = 8) leaves them uncoded.
  for (int algorithm : {11, 8}) {
    SCOPED_TRACE(algorithm);
    TriangleGrid g({{{1, 1}, -0.1}, {{2, 2}, 0.08}, {{2, 3}, 0.08}});
    Model& m = g.m;
    m.ctl.SpecialTreatment = 5;
    m.ctl.GridAlgorithm = algorithm;
    ASSERT_EQ(Unstructure(m), 1);
    const bool post = algorithm == 11;
    EXPECT_EQ(m.Ctrekant[g.cell(2, 2)], post ? 5 : 0);
    EXPECT_EQ(m.Ctrekant[g.cell(3, 2)], post ? 6 : 0);
    expectConsistent(m);
  }
}

}  // namespace
}  // namespace nivra
