// The water-level equations of the surface computation's own route (F 323
// = 0) on small channels, checked by arithmetic done here: closed pools
// whose sources cancel and whose couplings are symmetric, one solve that
// brings every column to the reference level, the weights that set this
// route apart from the dispatch's, and F 36 = 9, whose solved changes are
// added to the levels rather than taken as levels.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/free_surface/surface_columns.h"
#include "flow/free_surface/water_level_equations.h"
#include "level_channel.h"

namespace nivra {
namespace {

int ownEquation(Model& m, int F36, int R) {
  m.ctl.FreeSurfaceAlgorithm = F36;
  if (F36 == 4) return ownLevelEquation4(m, R);
  if (F36 == 8) return ownLevelEquation8(m, R);
  return ownLevelEquation7or9(m, R);
}

// A closed pool of x by y columns with an uneven surface and pressure
// field, at rest, every neighbour weighted 1 (F 278 = 9).
struct Pool : test::LevelChannel {
  Pool(int x, int y, int cells = 1) : LevelChannel(x, y, cells) {
    m.ctl.F278Option = 9;
    for (int j = 1; j <= y; ++j)
      for (int i = 1; i <= x; ++i) {
        const int b = column(i, j);
        setLevel(b, 1.0 + 0.1 * i - 0.07 * j * j);
        for (int c : cellsUp(m.mesh, b)) m.Pres[c] = 500.0 * i * j + 37.0 * c;
      }
  }
};

class OwnClosedPools : public ::testing::TestWithParam<int> {};

TEST_P(OwnClosedPools, SourcesCancelAndCouplingsAreSymmetric) {
  const int F36 = GetParam();
  Pool t(3, 3, 2);
  ASSERT_EQ(ownEquation(t.m, F36, 0), 0) << t.log();  // no reference column held
  const Model& m = t.m;
  const MeshView& v = m.mesh;
  double sources = 0.0;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      const int b = t.column(i, j);
      sources += m.Csource[b];
      if (const int e = v.nbr[MeshView::East][b]) {
        EXPECT_NEAR(m.Cae[b], m.Caw[e], 1e-14) << i << j;
      }
      if (const int n = v.nbr[MeshView::North][b]) {
        EXPECT_NEAR(m.Can[b], m.Cas[n], 1e-14) << i << j;
      }
      if (F36 != 4 && i < 3 && j < 3) {
        EXPECT_NEAR(m.Caee[b], m.Caww[t.column(i + 1, j + 1)], 1e-14);
      }
      double sides = m.Cae[b] + m.Caw[b] + m.Can[b] + m.Cas[b];
      if (F36 != 4) sides += m.Caee[b] + m.Caww[b] + m.Cass[b] + m.Cann[b];
      EXPECT_NEAR(m.Cap[b], sides, 1e-12);
      EXPECT_GT(m.Cap[b], 0.5);
      EXPECT_EQ(m.Cap[m.Ccellt[b]], 0.0001);  // the upper cells keep the small centre
      EXPECT_EQ(m.Csource[m.Ccellt[b]], 0.0);
    }
  EXPECT_NEAR(sources, 0.0, 1e-12);
}

TEST_P(OwnClosedPools, OneSolveBringsEveryColumnToTheReferenceLevel) {
  // Symmetric weights make the new levels (level + change) harmonic: held
  // at ZRef in the reference column and closed elsewhere, they are ZRef
  // everywhere (even top pressures, so the heads are the levels).
  const int F36 = GetParam();
  Pool t(4, 3);
  for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Pres[c] = 0.0;
  t.m.flow.ZRef = 1.05;
  t.m.ctl.F345Value = 1e-15;
  t.m.ctl.F239Value1 = 200;
  const int R = t.column(2, 2);
  ASSERT_EQ(ownEquation(t.m, F36, R), 0) << t.log();
  t.expectSolvedLevels(1.05);
}

INSTANTIATE_TEST_SUITE_P(SurfaceLevels, OwnClosedPools, ::testing::Values(4, 7, 8));

// ---- what sets the own route apart ----

TEST(OwnLevelEquation4, PlainWeightsThatF422ScalesByTheDistances) {
  // 3 x 3 columns 1 m apart, every weight 1: the own route does not divide
  // by the distance; F 422 multiplies each weight by the summed distances
  // over the distance to that neighbour (2 at a corner, 3 along an edge).
  for (int f422 : {0, 1}) {
    Pool t(3, 3);
    t.m.ctl.F422Option = f422;
    ASSERT_EQ(ownEquation(t.m, 4, 0), 0);
    const int corner = t.column(1, 1), edge = t.column(2, 1), middle = t.column(2, 2);
    const double w = f422 == 1 ? 1.0 : 0.0;
    EXPECT_NEAR(t.m.Cae[corner], 1.0 + w, 1e-12);
    EXPECT_NEAR(t.m.Can[corner], 1.0 + w, 1e-12);
    EXPECT_NEAR(t.m.Caw[edge], 1.0 + 2.0 * w, 1e-12);
    EXPECT_NEAR(t.m.Cas[middle], 1.0 + 3.0 * w, 1e-12);
    EXPECT_NEAR(t.m.Cap[middle], 4.0 * (1.0 + 3.0 * w), 1e-12);
  }
}

// Two columns 1 m deep with a supercritical flow of 5 m/s to the east and
// equal levels: the east column sees its west neighbour upstream (a = -1),
// weighted Fr x 1 by the default rule. The limiting depth raises the head
// difference 0 to hc - h only when F 246 #1 asks for it.
TEST(OwnLevelEquation4, TheLimitingDepthOnlyWhereF246Asks) {
  const double U = 5.0, h = 1.0, Fr = U / std::sqrt(9.81 * h);
  const double hc = std::pow(U * h / std::sqrt(9.81), 2.0 / 3.0);
  ASSERT_GT(hc, h);
  for (int floor : {0, 1, 2}) {
    test::LevelChannel t(2, 1);
    for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Cxvel[c] = U;
    t.m.ctl.F246Value1 = floor;
    ASSERT_EQ(ownEquation(t.m, 4, 0), 0);
    EXPECT_NEAR(t.m.Caw[t.column(2)], Fr, 1e-9);
    EXPECT_NEAR(t.m.Csource[t.column(2)], floor == 0 ? 0.0 : (hc - h) * Fr, 1e-6) << floor;
    // downstream of supercritical flow the default rule gives no weight
    EXPECT_EQ(t.m.Csource[t.column(1)], 0.0);
  }
}

TEST(OwnLevelEquation8, CoefficientsFallWithTheDistance) {
  test::LevelChannel t(2, 2);
  t.m.ctl.F278Option = 9;
  ASSERT_EQ(ownEquation(t.m, 8, 0), 0);
  const int sw = t.column(1, 1);
  EXPECT_NEAR(t.m.Cae[sw], 1.0, 1e-9);
  EXPECT_NEAR(t.m.Can[sw], 1.0, 1e-9);
  EXPECT_NEAR(t.m.Caee[sw], 1.0 / std::sqrt(2.0), 1e-9);  // north-east
  EXPECT_NEAR(t.m.Cap[sw], 2.0 + 1.0 / std::sqrt(2.0), 1e-9);
}

TEST(OwnLevelEquation8, RefusedWithoutTheCornerArrays) {
  test::LevelChannel t(2, 1, 1, 1.0, [](ControlVars& c) { c.FreeSurfaceAlgorithm = 4; });
  EXPECT_LT(ownEquation(t.m, 8, 0), 0);
  EXPECT_LT(ownEquation(t.m, 7, 0), 0);
  EXPECT_NE(t.log().find("the corner coefficients"), std::string::npos) << t.log();
}

// Columns along x, 1 m deep, flowing east at u, Froude numbers per column.
struct Own7 : test::LevelChannel {
  explicit Own7(int x = 2, double u = 1.0) : LevelChannel(x, 1) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = u;
  }
  void froude(int x, double Fr) { m.Bfroude[m.Cbedcell[column(x)]] = Fr; }
  int assemble(int F36 = 7) { return ownEquation(m, F36, 0); }
};

TEST(OwnLevelEquation7, TheWeightTakesTheNeighboursFroudeNumber) {
  // West column at Fr 0.9 with its east neighbour downstream at Fr 0.5:
  // the F 36 = 7 rule with the neighbour's number doubles q = 1 (4 - 4 x
  // 0.5), plus 0.03 (the column's own number would give 1.03).
  Own7 t;
  t.froude(1, 0.9);
  t.froude(2, 0.5);
  t.setLevel(t.column(2), 1.2);
  t.m.Pres[t.column(1)] = 981.0;  // 0.1 m more head in the west column
  ASSERT_EQ(t.assemble(), 0);
  const double f = 2.0 + 0.03, hd = 0.2 + 981.0 * 0.000101937;
  EXPECT_NEAR(t.m.Cae[t.column(1)], f, 1e-12);
  EXPECT_NEAR(t.m.Csource[t.column(1)], hd * f, 1e-12);
  EXPECT_NEAR(t.m.Cap[t.column(1)], f, 1e-12);
}

TEST(OwnLevelEquation7, F246Modes5And6ShapeTheNeighboursAndTheSource) {
  // Mode 5 scales the neighbours' weights by 1 - Fr (the centre keeps the
  // full sum); mode 6 takes 0.3 of the source.
  auto run = [](int mode) {
    auto t = std::make_unique<Own7>();
    t->froude(1, 0.6);
    t->froude(2, 0.5);
    t->setLevel(t->column(2), 1.2);
    t->m.ctl.F246Value2 = mode;
    EXPECT_EQ(t->assemble(), 0);
    return t;
  };
  const auto plain = run(0), five = run(5), six = run(6);
  const int w = plain->column(1);
  EXPECT_NEAR(five->m.Cae[w], 0.4 * plain->m.Cae[w], 1e-12);
  EXPECT_NEAR(five->m.Cap[w], plain->m.Cap[w], 1e-12);
  EXPECT_NEAR(five->m.Csource[w], plain->m.Csource[w], 1e-12);
  EXPECT_NEAR(six->m.Csource[w], 0.3 * plain->m.Csource[w], 1e-12);
  EXPECT_NEAR(six->m.Cap[w], plain->m.Cap[w], 1e-12);
}

TEST(OwnLevelEquation7, AStillPairHasNoDirectionAndNoNaN) {
  // Zero summed velocity: the cosine is 0, not 0 / 0.
  Own7 t(2, 0.0);
  t.froude(1, 0.5);
  t.froude(2, 0.5);
  t.m.ctl.F278Option = 6;  // weight 1 for a cosine of at least -0.1
  ASSERT_EQ(t.assemble(), 0);
  for (int x : {1, 2}) {
    EXPECT_TRUE(std::isfinite(t.m.Cap[t.column(x)]));
    EXPECT_TRUE(std::isfinite(t.m.Csource[t.column(x)]));
    EXPECT_NEAR(t.m.Cap[t.column(x)], 1.0, 1e-12);
  }
}

TEST(OwnLevelEquation9, EveryColumnSolvesOnItsOwnAndItsChangeIsAdded) {
  // Three columns at 1.0, 1.1 and 1.3 m, weights 1 (F 278 = 9): the middle
  // column's change is the mean head difference to its neighbours,
  // (-0.1 + 0.2) / 2 = 0.05, whatever the others solve to. The grid point
  // between columns 2 and 3 then moves by G 6 (0.1) x the mean change of
  // its corners: a change, not a new level of a few centimetres.
  Own7 t(3, 0.0);
  t.m.ctl.F278Option = 9;
  t.setLevel(t.column(2), 1.1);
  t.setLevel(t.column(3), 1.3);
  const int K = t.m.ctl.MaxK;
  const double before = t.m.Zgrid(3, 2, K);
  ASSERT_EQ(t.assemble(9), 0);
  const int mid = t.column(2);
  EXPECT_EQ(t.m.Cae[mid] + t.m.Caw[mid] + t.m.Caee[mid] + t.m.Cass[mid], 0.0);
  EXPECT_NEAR(t.m.Cap[mid], 2.0, 1e-12);
  EXPECT_NEAR(t.m.Cf[mid], 0.05, 1e-12);
  const double west = 0.1, east = -0.2;  // columns 1 and 3: one neighbour each
  EXPECT_NEAR(t.m.Cf[t.column(1)], west, 1e-12);
  EXPECT_NEAR(t.m.Cf[t.column(3)], east, 1e-12);
  // grid point (3, 2) lies between columns 2 and 3 (two corners on each side)
  EXPECT_NEAR(t.m.Zgrid(3, 2, K), before + 0.1 * (0.05 + east) / 2.0, 1e-12);
}

}  // namespace
}  // namespace nivra
