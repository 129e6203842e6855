// The water-level equation of F 36 = 7 on channels of two and three
// columns, checked by hand-worked arithmetic: the plain weights of the
// defaults, the tent of F 246 #2 around critical flow, the limiting depth
// of F 246 #3, the pressure forms of F 233, the nearly dry columns of
// F 283 and the time term of F 405.
#include <gtest/gtest.h>

#include <cmath>

#include "level_channel.h"
#include "model/not_available.h"

namespace nivra {
namespace {

// Columns along x, 1 m deep, flowing east at u; Froude numbers given per
// column (Bfroude, as the column averages leave them).
struct Equation7 : test::LevelChannel {
  explicit Equation7(int x = 2, double u = 1.0, const std::function<void(ControlVars&)>& more = {})
      : LevelChannel(x, 1, 1, 1.0, more) {
    m.ctl.FreeSurfaceAlgorithm = 7;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = u;
  }
  void froude(int x, double Fr) { m.Bfroude[m.Cbedcell[column(x)]] = Fr; }
  double cap(int x) const { return m.Cap[column(x)]; }
  double source(int x) const { return m.Csource[column(x)]; }
  void assemble() { ASSERT_EQ(levelCoefficientsOption7(m), 0); }
};

TEST(LevelCoefficientsOption7, DefaultsGiveThePlainWeightsAndTopCellHeads) {
  Equation7 t;
  t.froude(1, 0.5);
  t.froude(2, 0.5);
  t.setLevel(t.column(2), 1.2);
  t.m.Pres[t.column(1)] = 981.0;  // 0.1 m more head in the west column
  t.assemble();
  // West column, its neighbour downstream (cos 1) under subcritical flow:
  // q = 1 doubled by 4 - 4 b below b = 0.75, plus 0.03.
  const double f = 2.0 + 0.03;
  const double hd = 0.2 + 981.0 * 0.000101937;
  EXPECT_NEAR(t.m.Cae[t.column(1)], f, 1e-12);
  EXPECT_NEAR(t.source(1), hd * f, 1e-12);
  EXPECT_NEAR(t.cap(1), f, 1e-12);
  // East column: its neighbour upstream under subcritical flow weighs 0.
  EXPECT_EQ(t.m.Caw[t.column(2)], 0.0);
  EXPECT_LT(t.cap(2), 1e-19);
}

TEST(LevelCoefficientsOption7, TheCriticalTentAddsHalfTheCosineSumAtFroudeOne) {
  // The middle of three columns has two neighbours along the flow (S = 2):
  // F 246 #2 = 1 adds S / 2 = 1 at Fr = 1, nothing at 0.9 and 1.1.
  for (double Fr : {1.0, 0.9, 1.1}) {
    Equation7 plain(3), tent(3);
    for (Equation7* t : {&plain, &tent})
      for (int x = 1; x <= 3; ++x) t->froude(x, Fr);
    tent.m.ctl.F246Value2 = 1;
    plain.assemble();
    tent.assemble();
    EXPECT_NEAR(tent.cap(2) - plain.cap(2), Fr == 1.0 ? 1.0 : 0.0, 1e-12) << Fr;
  }
}

TEST(LevelCoefficientsOption7, AColumnBesideASupercriticalOneTakesItsFroudeNumber) {
  // F 246 #3 = -5: the subcritical west column (0.5) takes its neighbour's
  // 1.5, so its limiting depth is 1.5 X (X = 1 m) and the head floor of
  // F 246 #1 = 2 is 0.5 m; F 283 #1 = 1 adds that Froude number to the
  // centre for the lower neighbour downstream.
  Equation7 t;
  t.froude(1, 0.5);
  t.froude(2, 1.5);
  t.m.ctl.F278Option = 9;  // weights 1
  t.m.ctl.F246Value3 = -5;
  t.m.ctl.F246Value1 = 2;
  t.m.ctl.F283Option = 1;
  t.setLevel(t.column(2), 0.9);
  t.assemble();
  EXPECT_NEAR(t.source(1), 0.5, 1e-12);
  EXPECT_NEAR(t.cap(1), 1.0 + 1.5, 1e-12);
}

TEST(LevelCoefficientsOption7, TheMeanColumnPressuresAndTheTopCorners) {
  // F 233 = 7: 0.5 m more mean head in the west column and the east edge
  // of the east column 0.3 m low: towards the east the head is the head
  // difference plus the lowest corner there minus the highest one here
  // (0.5 + 0.7 - 1), towards the west its mirror. F 233 = 6: the head
  // difference plus the level difference.
  for (int option : {7, 6}) {
    Equation7 t(2, 1.0, [option](ControlVars& c) { c.F233Option = option; });
    t.m.ctl.F278Option = 9;
    const int e = t.column(2);
    t.m.Pz[t.m.Cpoint6[e]] = 0.7;
    t.m.Pz[t.m.Cpoint7[e]] = 0.7;
    Array<double>& BmeanPressure = t.m.Bwork5ac;
    BmeanPressure[t.m.Cbedcell[t.column(1)]] = 4905.0;
    const double dp = 4905.0 * 0.000101937;
    t.assemble();
    const double east = option == 7 ? dp + 0.7 - 1.0 : dp;
    const double west = option == 7 ? -dp - 0.7 + 1.0 : -dp;
    EXPECT_NEAR(t.source(1), east, 1e-12) << option;
    EXPECT_NEAR(t.source(2), west, 1e-12) << option;
  }
}

TEST(LevelCoefficientsOption7, ANearlyDryColumnTakesTheMeanOfItsNeighbours) {
  Equation7 t(3);
  t.m.ctl.F283Option = 2;
  t.m.ctl.F278Option = 9;
  // Column 3 (grid points 3..4 in i, 1..2 in j) 1 cm deep at its two
  // outer corners, which column 2 does not share.
  for (int j = 1; j <= 2; ++j) t.m.Zgrid(4, j, t.m.ctl.MaxK) = t.m.Zgrid(4, j, 1) + 0.01;
  t.setLevel(t.column(2), 1.3);
  t.assemble();
  const int b = t.column(3);
  EXPECT_EQ(t.m.Caw[b], 1.0);
  EXPECT_EQ(t.cap(3), 1.0);
  EXPECT_EQ(t.source(3), 0.0);
  EXPECT_NE(t.source(2), 0.0);  // the wet column keeps its head differences
}

TEST(LevelCoefficientsOption7, F352ZeroesTheWeightIntoSupercriticalFlow) {
  Equation7 t;
  t.froude(1, 0.5);
  t.froude(2, 1.5);
  t.m.ctl.F352Value2 = 1;
  t.assemble();
  EXPECT_EQ(t.m.Cae[t.column(1)], 0.0);
  t.m.ctl.F352Value2 = 0;
  t.assemble();
  EXPECT_GT(t.m.Cae[t.column(1)], 0.0);
}

TEST(LevelCoefficientsOption7, F405HoldsTheChangeBackByTheTimeStep) {
  Equation7 plain, held;
  held.m.ctl.F405Option = 2;
  held.m.ctl.TimeStep = 4.0;
  plain.assemble();
  held.assemble();
  for (int x = 1; x <= 2; ++x) EXPECT_NEAR(held.cap(x) - plain.cap(x), 0.5, 1e-12);
}

TEST(LevelCoefficientsOption7, AStillPairHasNoDirection) {
  // Summed velocity zero: the cosine is 0, not a number divided by zero.
  Equation7 t(2, 0.0);
  t.m.ctl.F278Option = 6;  // 1 for a cosine of at least -0.1
  t.assemble();
  EXPECT_EQ(t.m.Cae[t.column(1)], 1.0);
  EXPECT_EQ(t.m.Caw[t.column(2)], 1.0);
}

}  // namespace
}  // namespace nivra
