// The water-level equations of F 36 = 4 and 8 (and 7 in the closed pool) on small channels, checked by
// arithmetic done here: the couplings and sources of two columns, the
// limiting depth of supercritical flow, the bounded pressure slope, and
// the closed pool whose sources cancel and whose solution with one column
// held at the reference level brings every column to that level.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/free_surface/surface_columns.h"
#include "level_channel.h"
#include "model/not_available.h"
#include "solvers/solvers.h"

namespace nivra {
namespace {

// The level equation of F 36 = 4, 7 or 8 with its boundary terms, as the
// surface dispatch assembles it.
int assemble(Model& m, int F36) {
  if (F36 == 4) return levelCoefficientsOption4(m);
  if (F36 == 8) return levelCoefficientsOption8(m);
  const int r = levelCoefficientsOption7(m);
  return r != 0 ? r : waterLevelBoundaryTerms(m);
}

// A closed pool of x by y columns with an uneven surface and pressure
// field, at rest, every neighbour weighted 1 (F 278 = 9).
struct Pool : test::LevelChannel {
  Pool(int x, int y, int F36, int cells = 1) : LevelChannel(x, y, cells) {
    m.ctl.FreeSurfaceAlgorithm = F36;
    m.ctl.F278Option = 9;
    for (int j = 1; j <= y; ++j)
      for (int i = 1; i <= x; ++i) {
        const int b = column(i, j);
        setLevel(b, 1.0 + 0.1 * i - 0.07 * j * j);
        for (int c : cellsUp(m.mesh, b)) m.Pres[c] = 500.0 * i * j + 37.0 * c;
      }
  }
  double sourceSum() const {
    double s = 0.0;
    for (int j = 1; j <= shape.columnsY; ++j)
      for (int i = 1; i <= shape.columnsX; ++i) s += m.Csource[column(i, j)];
    return s;
  }
};

class ClosedPools : public ::testing::TestWithParam<int> {};

TEST_P(ClosedPools, SourcesCancelAndCouplingsAreSymmetric) {
  const int F36 = GetParam();
  Pool t(3, 3, F36, 2);
  ASSERT_EQ(assemble(t.m, F36), 0);
  EXPECT_NEAR(t.sourceSum(), 0.0, 1e-12);
  const MeshView& v = t.m.mesh;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      const int b = t.column(i, j);
      if (const int e = v.nbr[MeshView::East][b]) {
        EXPECT_NEAR(t.m.Cae[b], t.m.Caw[e], 1e-14) << i << j;
      }
      if (const int n = v.nbr[MeshView::North][b]) {
        EXPECT_NEAR(t.m.Can[b], t.m.Cas[n], 1e-14) << i << j;
      }
      if (F36 != 4 && i < 3 && j < 3) {
        EXPECT_NEAR(t.m.Caee[b], t.m.Caww[t.column(i + 1, j + 1)], 1e-14);
      }
      double sides = t.m.Cae[b] + t.m.Caw[b] + t.m.Can[b] + t.m.Cas[b];
      if (F36 != 4) sides += t.m.Caee[b] + t.m.Caww[b] + t.m.Cass[b] + t.m.Cann[b];
      EXPECT_NEAR(t.m.Cap[b], sides, 1e-12);
      // The upper cells keep the small centre and no source.
      EXPECT_EQ(t.m.Cap[t.m.Ccellt[b]], 0.0001);
      EXPECT_EQ(t.m.Csource[t.m.Ccellt[b]], 0.0);
    }
}

TEST_P(ClosedPools, OneSolveBringsEveryColumnToTheReferenceLevel) {
  // With symmetric weights the new levels (level + change) are harmonic;
  // held at ZRef in the reference column and closed elsewhere, they are
  // ZRef everywhere (the top pressures even, so the heads are the levels).
  const int F36 = GetParam();
  Pool t(4, 3, F36);
  for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Pres[c] = 0.0;
  t.m.ctl.iPres = 3;  // column (2, 2)
  t.m.ctl.jPres = 3;
  t.m.flow.ZRef = 1.05;
  t.m.ctl.F345Value = 1e-15;
  t.m.ctl.F239Value1 = 200;
  ASSERT_EQ(assemble(t.m, F36), 0);
  ASSERT_EQ(Solve2DSurfaceField(t.m, F36 == 4 ? 4 : 8), 0);
  t.expectSolvedLevels(1.05);
}

INSTANTIATE_TEST_SUITE_P(SurfaceLevels, ClosedPools, ::testing::Values(4, 7, 8));

TEST(LevelEquations, SolveIntoTheSolutionsOwnArray) {
  // Cf left pointing at k by the last three-dimensional equation: the
  // level equations neither clear nor fill k.
  for (int F36 : {4, 7, 8, 9}) {
    test::LevelChannel t(2, 1);
    t.m.ctl.FreeSurfaceAlgorithm = F36;
    for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Ckinen[c] = 0.01;
    t.m.Cf = t.m.Ckinen.data();
    ASSERT_EQ(F36 == 9 ? levelCoefficientsOption9(t.m) : assemble(t.m, F36), 0);
    EXPECT_EQ(t.m.Cf, t.m.CfStorage.data()) << F36;
    for (int c = 1; c <= t.m.grid.NoCells; ++c) EXPECT_EQ(t.m.Ckinen[c], 0.01) << F36;
  }
}

// ---- F 36 = 4 ----

TEST(LevelCoefficientsOption4, TwoColumnsPullTowardsEachOtherByTheInverseDistance) {
  test::LevelChannel t(2, 1);
  t.m.ctl.F278Option = 9;
  const int w = t.column(1), e = t.column(2);
  t.setLevel(e, 1.2);
  ASSERT_EQ(levelCoefficientsOption4(t.m), 0);
  EXPECT_NEAR(t.m.Cae[w], 1.0, 1e-15);  // weight 1 over 1 m
  EXPECT_NEAR(t.m.Caw[e], 1.0, 1e-15);
  EXPECT_NEAR(t.m.Csource[w], 0.2, 1e-12);
  EXPECT_NEAR(t.m.Csource[e], -0.2, 1e-12);
  EXPECT_NEAR(t.m.Cap[w], 1.0, 1e-15);
  EXPECT_EQ(t.m.Can[w] + t.m.Cas[w] + t.m.Caw[w], 0.0);
}

// Two columns 1 m deep with a supercritical flow of 5 m/s to the east: the
// east column sees its west neighbour upstream (a = -1) and takes at least
// hc - h as head difference towards it, weighted Fr x 1 by the default
// rule; the west column's downstream neighbour has no weight.
struct Supercritical : test::LevelChannel {
  Supercritical() : LevelChannel(2, 1) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = U;
  }
  static constexpr double U = 5.0, H = 0.5, h = 1.0;
  double Fr() const { return U / std::sqrt(9.81 * h); }
  double eastSource() {
    EXPECT_EQ(levelCoefficientsOption4(m), 0);
    EXPECT_EQ(m.Csource[column(1)], 0.0);
    EXPECT_LT(m.Cap[column(1)], 1e-19);
    return m.Csource[column(2)];
  }
};

TEST(LevelCoefficientsOption4, UpstreamOfSupercriticalFlowTheCriticalDepthLimitsTheHead) {
  Supercritical t;
  ASSERT_NEAR(t.m.Fvec_z[t.m.Csurfb[t.column(2)]], 1.0, 1e-12);  // flat bed
  const double hc = std::pow(Supercritical::U * Supercritical::h / std::sqrt(9.81), 2.0 / 3.0);
  EXPECT_NEAR(t.eastSource(), (hc - Supercritical::h) * t.Fr(), 1e-6);
}

TEST(LevelCoefficientsOption4, OnASteepBedTheNormalDepthLimitsTheHead) {
  // The west column lies 1 m lower: the head difference -1 is raised to
  // hn - h with the normal depth hn of the Strickler law on the bed slope;
  // a bed normal of exactly 0.9 gives no limiting depth (-h, so -1 stays).
  Supercritical t;
  const int b = t.column(2);
  t.setLevel(t.column(1), 0.0);
  t.m.Fvec_z[t.m.Csurfb[b]] = 0.8;
  t.m.Croughness[b] = 0.001;
  const double strickler = 26.0 / std::pow(0.001, 1.0 / 6.0);
  const double hn = std::pow(Supercritical::U * Supercritical::h / (strickler * std::sqrt(std::acos(0.8))), 0.6);
  ASSERT_GT(hn - Supercritical::h, -1.0);
  EXPECT_NEAR(t.eastSource(), (hn - Supercritical::h) * t.Fr(), 1e-9);
  t.m.Fvec_z[t.m.Csurfb[b]] = 0.9;
  EXPECT_NEAR(t.eastSource(), -1.0 * t.Fr(), 1e-9);
}

// ---- F 36 = 8 ----

struct NinePoint : test::LevelChannel {
  NinePoint(int x, int y) : LevelChannel(x, y) {
    m.ctl.FreeSurfaceAlgorithm = 8;
    m.ctl.F278Option = 9;  // every weight 1: a coefficient is the distance
  }
};

TEST(LevelCoefficientsOption8, CoefficientsGrowWithTheDistance) {
  NinePoint t(2, 2);
  ASSERT_EQ(levelCoefficientsOption8(t.m), 0);
  const int sw = t.column(1, 1);
  EXPECT_NEAR(t.m.Cae[sw], 1.0, 1e-12);
  EXPECT_NEAR(t.m.Can[sw], 1.0, 1e-12);
  EXPECT_NEAR(t.m.Caee[sw], std::sqrt(2.0), 1e-12);  // north-east
  EXPECT_EQ(t.m.Caw[sw] + t.m.Cas[sw] + t.m.Caww[sw] + t.m.Cass[sw] + t.m.Cann[sw], 0.0);
  EXPECT_NEAR(t.m.Cap[sw], 2.0 + std::sqrt(2.0), 1e-12);
  const int nw = t.column(1, 2);
  EXPECT_NEAR(t.m.Cass[nw], std::sqrt(2.0), 1e-12);  // south-east
}

TEST(LevelCoefficientsOption8, TheBoundedPressureSlopeAddsExactlyTheBoundTimesTheDistance) {
  NinePoint t(2, 1);
  const int w = t.column(1), e = t.column(2);
  t.setLevel(e, 1.2);
  t.m.Pres[w] = 98100.0;  // 10 m of head over 1 m
  t.m.ctl.F246Value4 = 2.0;
  ASSERT_EQ(levelCoefficientsOption8(t.m), 0);
  EXPECT_NEAR(t.m.Csource[w], 2.0 * 1.0 + 0.2, 1e-9);
  EXPECT_NEAR(t.m.Csource[e], -2.0 * 1.0 - 0.2, 1e-9);
}

TEST(LevelCoefficientsOption8, AnUpstreamDropIsLimitedToTheDepth) {
  NinePoint t(2, 1);
  const int w = t.column(1), e = t.column(2);
  t.setLevel(e, -2.5);  // 3.5 m below the west column, 1 m deep
  for (int c = 1; c <= t.m.grid.NoCells; ++c) t.m.Cxvel[c] = -1.0;  // flowing west
  ASSERT_EQ(levelCoefficientsOption8(t.m), 0);
  EXPECT_NEAR(t.m.Csource[w], -1.0, 1e-12);  // cos = -1: at least -h
  EXPECT_NEAR(t.m.Csource[e], 3.5, 1e-12);   // cos = +1: unbounded
}

TEST(LevelCoefficientsOption8, RefusedWithoutTheCornerArrays) {
  test::LevelChannel t(2, 1, 1, 1.0, [](ControlVars& c) { c.FreeSurfaceAlgorithm = 4; });
  EXPECT_EQ(levelCoefficientsOption8(t.m), NotAvailable);
  EXPECT_NE(t.log().find("levelCoefficientsOption8: the corner coefficients"), std::string::npos);
}

TEST(LevelCoefficientsOption8, TheReferenceColumnsSpareLevelHoldsZRef) {
  NinePoint t(2, 1);
  t.m.ctl.iPres = 2;
  t.m.ctl.jPres = 2;
  t.m.flow.ZRef = 0.9;
  ASSERT_EQ(levelCoefficientsOption8(t.m), 0);
  EXPECT_EQ(t.m.Zgrid(2, 2, t.m.ctl.MaxK + 1), 0.9);
  EXPECT_NEAR(t.m.Csource[t.column(1)] / t.m.Cap[t.column(1)], -0.1, 1e-12);
}

}  // namespace
}  // namespace nivra
