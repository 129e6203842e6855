// Relaxation of the face fluxes of triangular cells toward one through-flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "discretisation/discretisation.h"
#include "model/mesh_view.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

using D = MeshView::Direction;

// A 3 x 3 plan of one-cell columns; the middle cell has all four
// neighbours, and every face gets a distinct flux.
struct TriangleBox {
  TriangleBox() : b(test::boxShape(3, 3, 1, 1.0, 1.0, 1.0)), m(b.m) {
    for (int x = 1; x <= m.grid.NoCells; ++x)
      if (v().nbr[D::East][x] && v().nbr[D::West][x] && v().nbr[D::North][x] && v().nbr[D::South][x]) c = x;
    reset(0);
  }
  // Distinct fluxes on every face, no flux on face 0, `code` on the middle cell.
  void reset(int code) {
    for (int x = 0; x <= m.grid.NoCells; ++x) m.Ctrekant[x] = 0;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.37 * s - 2.0;
    m.Fflux[0] = 0.0;
    m.Ctrekant[c] = code;
  }
  const MeshView& v() const { return m.mesh; }
  // Face `side` of the cell itself (owner 0) or of its neighbour on `owner`.
  int face(int owner, int side) const { return v().surf[side][owner ? v().nbr[owner][c] : c]; }
  double& F(int owner, int side) { return m.Fflux[face(owner, side)]; }
  test::RangedBox b;
  Model& m;
  int c = 0;
};

struct Face {
  int owner, side, sign;
};

// Each group as the grid set-up describes it: the faces, the sign with which
// each carries the through-flow, and how many of them (from the first) make
// the mean; the test forms the mean and targets itself.
struct GroupCase {
  int code;
  double factor;
  int inMean;
  std::vector<Face> faces;
};

const std::vector<GroupCase>& groupCases() {
  static const std::vector<GroupCase> cases = {
      {1, 0.5, 2, {{0, D::North, +1}, {0, D::East, -1}}},
      {2, 0.5, 2, {{0, D::North, +1}, {0, D::West, +1}}},
      {3, 0.5, 2, {{0, D::South, +1}, {0, D::West, -1}}},
      {4, 0.5, 2, {{0, D::South, +1}, {0, D::East, +1}}},
      {5, 0.3333, 3, {{0, D::North, +1}, {0, D::East, -1}, {D::East, D::North, -1}}},
      {7, 0.3333, 3, {{0, D::West, +1}, {0, D::North, +1}, {D::North, D::West, -1}}},
      {9, 0.3333, 3, {{0, D::South, +1}, {0, D::West, -1}, {D::West, D::South, -1}}},
      {11, 0.3333, 3, {{0, D::East, +1}, {0, D::South, +1}, {D::South, D::East, -1}}},
      {13, 0.5, 2, {{D::North, D::East, +1}, {D::East, D::North, -1}, {0, D::North, +1}, {0, D::East, -1}}},
      {16, 0.5, 2, {{D::West, D::North, +1}, {D::North, D::West, +1}, {0, D::North, -1}, {0, D::West, -1}}},
      {19, 0.5, 2, {{D::South, D::West, +1}, {D::West, D::South, -1}, {0, D::South, +1}, {0, D::West, -1}}},
      {22, 0.5, 2, {{D::East, D::South, +1}, {D::South, D::East, +1}, {0, D::East, -1}, {0, D::South, -1}}},
  };
  return cases;
}

TEST(PairedFaceFluxes, EveryGroupRelaxesTowardItsThroughFlow) {
  TriangleBox t;
  for (double alpha : {0.0, 0.8, 1.0}) {
    for (const GroupCase& g : groupCases()) {
      SCOPED_TRACE(testing::Message() << "code " << g.code << " alpha " << alpha);
      t.reset(g.code);
      t.m.ctl.F244Value2 = alpha, t.m.ctl.SpecialTreatment = 9, t.m.ctl.SolverVariant = 0;
      std::vector<double> before(t.m.grid.NoSurfaces + 1);
      for (int s = 0; s <= t.m.grid.NoSurfaces; ++s) before[s] = t.m.Fflux[s];
      double sum = 0.0;
      for (int i = 0; i < g.inMean; ++i) sum += g.faces[i].sign * t.F(g.faces[i].owner, g.faces[i].side);
      const double mean = g.factor * sum;
      EXPECT_EQ(averagePairedFaceFluxes(t.m, 1, t.m.grid.NoCells), 0);
      std::vector<int> group;
      for (const Face& f : g.faces) {
        const int s = t.face(f.owner, f.side);
        group.push_back(s);
        EXPECT_NEAR(t.m.Fflux[s], alpha * f.sign * mean + (1 - alpha) * before[s], 1e-12) << "face " << s;
      }
      // With alpha 1 the group is consistent: every face carries +-m.
      if (alpha == 1.0) {
        for (const Face& f : g.faces) EXPECT_NEAR(f.sign * t.F(f.owner, f.side), mean, 1e-12);
      }
      // No other face moves, and face 0 stays without flux.
      for (int s = 0; s <= t.m.grid.NoSurfaces; ++s) {
        const bool inGroup = std::find(group.begin(), group.end(), s) != group.end();
        if (!inGroup) {
          EXPECT_EQ(t.m.Fflux[s], before[s]) << s;
        }
      }
    }
  }
}

TEST(PairedFaceFluxes, PairKeepsItsThroughFlowAndLosesItsImbalance) {
  // A two-face group of a triangular cell: the signed through-flow
  // (F1 s1 + F2 s2) / 2 is kept exactly, and the part of the pair's net flow
  // that does not pass through (F1 s1 - F2 s2) shrinks by 1 - alpha.
  TriangleBox t;
  for (const GroupCase& g : groupCases()) {
    if (g.code > 4) continue;
    SCOPED_TRACE(g.code);
    t.reset(g.code);
    t.m.ctl.F244Value2 = 0.8;
    const Face a = g.faces[0], b = g.faces[1];
    const double through = (a.sign * t.F(0, a.side) + b.sign * t.F(0, b.side)) / 2;
    const double imbalance = a.sign * t.F(0, a.side) - b.sign * t.F(0, b.side);
    averagePairedFaceFluxes(t.m, 1, t.m.grid.NoCells);
    EXPECT_NEAR((a.sign * t.F(0, a.side) + b.sign * t.F(0, b.side)) / 2, through, 1e-12);
    EXPECT_NEAR(a.sign * t.F(0, a.side) - b.sign * t.F(0, b.side), 0.2 * imbalance, 1e-12);
  }
}

TEST(PairedFaceFluxes, WrittenOutExamples) {
  TriangleBox t;
  t.m.ctl.F244Value2 = 0.8;
  t.m.Ctrekant[t.c] = 2;  // m = (2 + 4) / 2 = 3
  t.F(0, D::North) = 2.0, t.F(0, D::West) = 4.0;
  averagePairedFaceFluxes(t.m, t.c, t.c);
  EXPECT_NEAR(t.F(0, D::North), 0.8 * 3 + 0.2 * 2, 1e-12);
  EXPECT_NEAR(t.F(0, D::West), 0.8 * 3 + 0.2 * 4, 1e-12);
  // A consistent pair of code 1 stays as it is.
  t.m.Ctrekant[t.c] = 1;
  t.F(0, D::North) = 3.0, t.F(0, D::East) = -3.0;
  averagePairedFaceFluxes(t.m, t.c, t.c);
  EXPECT_DOUBLE_EQ(t.F(0, D::North), 3.0);
  EXPECT_DOUBLE_EQ(t.F(0, D::East), -3.0);
}

TEST(PairedFaceFluxes, LargerGroupsOnlyWhenSwitchedOnAndUnknownCodesInert) {
  struct Case {
    int code, special, variant;
    bool moves;
  };
  const Case cases[] = {{5, 8, 0, false},  {5, 10, 27, false}, {5, 9, 19, true}, {2, 8, 0, true},
                        {2, 10, 27, true}, {6, 10, 0, false},   {23, 10, 0, false}};
  TriangleBox t;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.code << " " << k.special << " " << k.variant);
    t.reset(k.code);
    t.m.ctl.F244Value2 = 1.0, t.m.ctl.SpecialTreatment = k.special, t.m.ctl.SolverVariant = k.variant;
    std::vector<double> before(t.m.Fflux.data(), t.m.Fflux.data() + t.m.grid.NoSurfaces + 1);
    averagePairedFaceFluxes(t.m, 1, t.m.grid.NoCells);
    bool moved = false;
    for (int s = 0; s <= t.m.grid.NoSurfaces; ++s) moved = moved || t.m.Fflux[s] != before[s];
    EXPECT_EQ(moved, k.moves);
  }
}

TEST(PairedFaceFluxes, GroupWithMissingNeighbourIsSkipped) {
  TriangleBox t;
  t.m.ctl.F244Value2 = 1.0, t.m.ctl.SpecialTreatment = 9;
  // Code 5 reaches the east neighbour; give it to a cell on the east edge.
  int edge = 0;
  for (int x = 1; x <= t.m.grid.NoCells; ++x)
    if (!t.v().nbr[D::East][x] && t.v().nbr[D::North][x]) edge = x;
  ASSERT_GT(edge, 0);
  t.m.Ctrekant[edge] = 5;
  std::vector<double> before(t.m.Fflux.data(), t.m.Fflux.data() + t.m.grid.NoSurfaces + 1);
  averagePairedFaceFluxes(t.m, 1, t.m.grid.NoCells);
  for (int s = 0; s <= t.m.grid.NoSurfaces; ++s) EXPECT_EQ(t.m.Fflux[s], before[s]) << s;
}

}  // namespace
}  // namespace nivra
