// The equilibrium concentration at the bed by the van Rijn family, against
// the formulas worked out here from the shear, the grain size and the flow
// of a column: reference concentration, bed load, Wu, linear stage,
// Meyer-Peter and Mueller, Engelund-Hansen and the sand-clay mixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bed_grid.h"
#include "model/model.h"
#include "sediment/sediment.h"
#include "sediment/transport/bed_concentration.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

constexpr double Sr = 2.65, Delta = Sr - 1.0;

// The van Rijn Shields curve as a function of the grain Reynolds number.
double shields(double R) {
  if (R > 500.0) return 0.0624927;
  if (R < 0.2) return 0.6;
  const double l = std::log10(R);
  return std::pow(10.0, ((0.54283631 - 0.084544063 * l) * l - 0.92539586) * l - 0.99863612);
}

double criticalShear(double tau, double d) {
  return shields(std::sqrt(tau * 0.001) * d / 1e-6) * 9810.0 * Delta * d;
}

double dstar(double d) { return std::pow(Delta * 9.81e12, 0.3333) * d; }

// A column of five cells over a 1 m depth moving at 1 m/s: a = dz = 0.1 m.
struct Column {
  double h = 1.0, dz = 0.1, u = 1.0;
};

// F 84 = option for one size d at bed shear tau, cap 0.1, no slope or bend.
double expected(int option, double tau, double d, const Column& k) {
  const double tauc = criticalShear(tau, d) + 1e-20;
  const double N = tau - tauc;
  const double eh = 50.0 * std::pow(tau / (Delta * d * 9810.0), 1.5) * std::sqrt(d / (9.81 * Delta)) * k.u /
                    (2000.0 * k.dz);
  if (option == 6) return std::min(eh, 0.1);  // the formula needs no stage
  if (N <= 1e-6) return 0.0;
  const double T = N / tauc;
  const double ref = 0.015 * d * std::pow(T, 1.5) / (k.dz * std::pow(dstar(d), 0.3));
  const double load =
      0.053 * std::sqrt(9.81 * Delta) * std::pow(d, 1.5) * std::pow(T, 2.1) / (2.0 * k.dz * std::pow(dstar(d), 0.3) * k.u);
  double c = 0.0;
  switch (option) {
    case 0: c = ref; break;
    case 1: c = load; break;
    case 2: c = ref + load; break;
    case 3: c = 0.0053 * std::pow(T, 2.2) * std::sqrt(9.81 * Delta * d * d * d) / (2.0 * k.dz * k.u); break;
    case 4: c = 0.053 * T; break;
    case 5: c = std::pow(N, 1.5) / (std::pow(Delta / Sr, 0.666667) * 24.525) / (1000.0 * Sr) / (2.0 * k.dz * k.u); break;
    case 7: c = 0.015 * std::max(d, 0.001) * std::pow(T, 1.5) / (k.dz * std::pow(dstar(d), 0.3)); break;
    case 8:
    case 9: c = eh; break;
  }
  return std::min(c, 0.1);
}

TEST(ConcRijn, EveryFormulaAtThreeShearStressesForOneSize) {
  for (int option = 0; option <= 9; ++option)
    for (double tau : {0.3, 1.5, 4.0}) {
      SCOPED_TRACE(testing::Message() << "F 84 = " << option << ", tau = " << tau);
      test::BedGrid g(1, 1, 5, 1.0, [option](Model& m) { m.ctl.F84Option = option; });
      g.setVelocity(1, 1.0, 0.0);
      g.setShear(1, tau);
      ASSERT_EQ(concRijn(g.m), 0);
      const double want = expected(option, tau, 0.001, Column{});
      EXPECT_NEAR(g.m.Bconc(1, 1), want, 1e-9 * want + 1e-15);
      EXPECT_LE(g.m.Bconc(1, 1), 0.1);
      EXPECT_DOUBLE_EQ(g.m.BedD90[1], 0.001);
    }
}

// Three sizes of 4, 1 and 0.2 mm with 15, 45 and 40 %: walking up from the
// finest, the midpoint of the middle size lies at 0.625 and that of the
// coarsest at 0.925, so d50 lies between the finest and the middle size and
// d90 between the middle and the coarsest.
struct ThreeSizes {
  static constexpr double d[4] = {0, 0.004, 0.001, 0.0002};
  static constexpr double f[4] = {0, 0.15, 0.45, 0.40};
  static double d50() {
    const double r = (0.625 - 0.5) / ((0.40 + 0.45) / 2);
    return r * d[3] + (1.0 - r) * d[2];
  }
  static double d90() {
    const double r = (0.925 - 0.9) / ((0.45 + 0.15) / 2);
    return r * d[2] + (1.0 - r) * d[1];
  }
};

TEST(ConcRijn, ThreeSizesWithHiding) {
  struct Case {
    int hiding;
    double exponent;
  };
  for (const Case k : {Case{0, 0.0}, Case{2, 0.5}, Case{4, 0.8}}) {
    SCOPED_TRACE(testing::Message() << "F 169 = " << k.hiding);
    test::BedGrid g(1, 1, 5, 1.0, [&k](Model& m) {
      m.ctl.NoSizes = 3;
      for (int s = 1; s <= 3; ++s) m.ctl.SedDiameter[s] = ThreeSizes::d[s], m.ctl.SedFallVelocity[s] = 0.05;
      m.ctl.F169Option = k.hiding;
      m.ctl.F169Value = k.exponent;
      m.ctl.F256Value = 1.0;
    });
    g.setFractions(1, {0.15, 0.45, 0.40});
    g.setVelocity(1, 1.0, 0.0);
    const double tau = 4.0;
    g.setShear(1, tau);
    ASSERT_EQ(concRijn(g.m), 0);
    EXPECT_NEAR(g.m.BedD90[1], ThreeSizes::d90(), 1e-15);
    for (int s = 1; s <= 3; ++s) {
      const double d = ThreeSizes::d[s];
      double H = 1.0;
      if (k.hiding == 2) H = std::pow(d / ThreeSizes::d50(), k.exponent);
      if (k.hiding == 4) {
        double up = 0.0, down = 0.0;
        for (int j = 1; j <= 3; ++j) {
          up += ThreeSizes::f[j] * d / (d + ThreeSizes::d[j]);
          down += ThreeSizes::f[j] * ThreeSizes::d[j] / (d + ThreeSizes::d[j]);
        }
        H = std::pow(up / down, k.exponent);
      }
      const double tauc = (criticalShear(tau, d) + 1e-20) * H;
      const double T = (tau - tauc) / tauc;
      const double want = T > 0 ? 0.015 * d * std::pow(T, 1.5) / (0.1 * std::pow(dstar(d), 0.3)) : 0.0;
      EXPECT_NEAR(g.m.Bconc(s, 1), want, 1e-9 * want + 1e-15) << "size " << s;
    }
  }
}

TEST(ConcRijn, ShieldsCurveAtItsBranchPoints) {
  EXPECT_DOUBLE_EQ(shieldsCurve(0, 500.0), shields(500.0));
  EXPECT_NEAR(shieldsCurve(0, 500.0), 0.0624927, 1e-6);  // the fit meets its constant
  EXPECT_DOUBLE_EQ(shieldsCurve(0, 500.1), 0.0624927);
  EXPECT_NEAR(shieldsCurve(0, 0.2), 0.876, 0.001);
  EXPECT_DOUBLE_EQ(shieldsCurve(0, 0.1999), 0.6);
  // Curves 1..3 and the fallback of an unknown curve to curve 0.
  const double e = 1.0 - 0.699 * std::exp(-0.015 * 50.0);
  EXPECT_DOUBLE_EQ(shieldsCurve(1, 50.0), 0.03 * e + 0.075 / 50.5);
  EXPECT_DOUBLE_EQ(shieldsCurve(2, 50.0), 0.075 * e + 0.028 / 51.2);
  EXPECT_DOUBLE_EQ(shieldsCurve(3, 50.0), 0.0475 * e + 0.188 / 51.0);
  EXPECT_DOUBLE_EQ(shieldsCurve(3, 1e9), shieldsCurve(3, 100000.0));
  EXPECT_DOUBLE_EQ(shieldsCurve(4, 50.0), shieldsCurve(0, 50.0));
}

TEST(ConcRijn, NormalDistributionWithinItsPublishedError) {
  for (double x = 0.0; x <= 6.0; x += 0.01)
    EXPECT_NEAR(normalDistribution(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 7.5e-8) << "x = " << x;
}

TEST(ConcRijn, DuneHeightVanishesAboveAMeanStageOf25) {
  for (double tau : {1.5, 300.0}) {
    SCOPED_TRACE(testing::Message() << "tau = " << tau);
    test::BedGrid g(1, 1, 5, 1.0);
    g.setVelocity(1, 1.0, 0.0);
    g.setShear(1, tau);
    ASSERT_EQ(concRijn(g.m), 0);
    const double tauc = criticalShear(tau, 0.001) + 1e-20;
    const double T = (tau - tauc) / tauc;
    const double want = T <= 25.0 ? 0.11 * 1.0 * std::pow(0.001, 0.3) * (1.0 - std::exp(-0.5 * T)) * (25.0 - T) : 0.0;
    EXPECT_NEAR(g.m.Bformheight[1], std::min(want, 0.5), 1e-12);
    if (tau > 100.0) {
      EXPECT_EQ(g.m.Bformheight[1], 0.0);
    }
    EXPECT_LE(g.m.Bconc(1, 1), 0.1);
  }
}

// F 60 = 1: the reference concentration at a = 0.01 h is carried up to the
// bottom cell's centre (0.1 m) along a Rouse profile.
TEST(ConcRijn, ReferenceLevelAndRouseTransfer) {
  test::BedGrid g(1, 1, 5, 1.0, [](Model& m) {
    m.ctl.F60Value1 = 1;
    m.ctl.SedFallVelocity[1] = 0.01;
  });
  g.setVelocity(1, 1.0, 0.0);
  const double tau = 1.5;
  g.setShear(1, tau);
  ASSERT_EQ(concRijn(g.m), 0);
  const double a = 0.01, zc = 0.1, h = 1.0, d = 0.001;
  const double tauc = criticalShear(tau, d) + 1e-20;
  const double ca = 0.015 * d * std::pow((tau - tauc) / tauc, 1.5) / (a * std::pow(dstar(d), 0.3));
  const double z = 2.5 * 0.01 / std::sqrt(tau * 0.001);
  const double q = std::pow(a / (h - a) * (h - zc) / zc, z);
  ASSERT_GT(q, 0.01);
  EXPECT_NEAR(g.m.Bconc(1, 1), ca * q, 1e-9 * ca * q);
}

TEST(ConcRijn, EveryValueStaysAtOrBelowTheCap) {
  test::BedGrid g(2, 1, 3, 1.0, [](Model& m) {
    m.ctl.F84Option = 4;
    m.ctl.F256Value = 0.02;
  });
  g.setVelocity(1, 1.0, 0.0), g.setVelocity(2, 1.0, 0.0);
  g.setShear(1, 0.7), g.setShear(2, 50.0);
  ASSERT_EQ(concRijn(g.m), 0);
  EXPECT_LT(g.m.Bconc(1, 1), 0.02);
  EXPECT_EQ(g.m.Bconc(1, 2), 0.02);
}

// A bottom cell at rest under a sheared bed gives the capped value for Wu
// and Meyer-Peter and Mueller, never inf or NaN.
TEST(ConcRijn, BedCellAtRestGivesTheCap) {
  for (int option : {1, 3, 5}) {
    test::BedGrid g(1, 1, 3, 1.0, [option](Model& m) { m.ctl.F84Option = option; });
    g.setShear(1, 4.0);
    ASSERT_EQ(concRijn(g.m), 0);
    EXPECT_EQ(g.m.Bconc(1, 1), 0.1) << "F 84 = " << option;
  }
}

TEST(ConcRijn, FractionFaultsAreReportedAndTheRunGoesOn) {
  test::BedGrid g(1, 1, 2, 1.0, [](Model& m) { m.ctl.NoSizes = 2, m.ctl.SedDiameter[2] = 0.0005; });
  g.setFractions(1, {1.2, 0.3});
  g.setVelocity(1, 1.0, 0.0);
  g.setShear(1, 2.0);
  ASSERT_EQ(concRijn(g.m), 0);
  const std::string log = g.log();
  EXPECT_NE(log.find("Error 1 in concRijn: One size fraction is above unity\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Error 2 in concRijn. Fractions do not sum up to unity but to 1.500000\n"), std::string::npos);
  EXPECT_NE(log.find("BSedDistrib[1,1] = 1.200000 0.500000 1.200000 0.500000\n"), std::string::npos);
}

// ---- the sand-clay mixture ----

TEST(Konsform, ClayFractionChoosesMudSandOrTheBlend) {
  test::CaseDir dir;
  Model m(dir.path());
  KonsformInput in{.d = 0.0004, .d50 = 0.0003, .tauc = 0.2, .tau = 3.0, .clayFraction = 0.0, .solidFraction = 0.6,
                   .fallVelocity = 0.05, .a = 0.05, .dstar = dstar(0.0004)};
  const double ratio = in.d / in.d50;
  const double xi = std::pow(std::log10(19.0) / std::log10(19.0 * ratio), 2.0);
  const double T7 = (in.tau - xi * ratio * in.tauc) / (ratio * in.tauc);
  const double cn = 0.015 * 0.001 * std::pow(T7, 1.5) / (in.a * std::pow(in.dstar, 0.3));
  const double rho = std::min(1.0 - 0.6 + 2.65 * 0.6, 1.8);
  const double tauce = (51796.8 * in.d50 + 0.029 * std::pow(rho / 1.8, 10.0) / in.d50) / 77.5;
  const double cc = (in.tau / tauce - 1.0) * 4e-6 / in.fallVelocity / 2650.0;
  ASSERT_GT(cc, 0.0);
  struct Case {
    double p, want;
  };
  for (const Case k : {Case{0.1, cc}, Case{0.08, cc}, Case{0.065, 0.5 * cc + 0.5 * cn}, Case{0.05, cn},
                       Case{0.0, cn}}) {
    in.clayFraction = k.p;
    EXPECT_NEAR(konsform(m, in), k.want, 1e-12 * std::fabs(k.want)) << "clay " << k.p;
  }
  EXPECT_FALSE(dir.exists("test"));
  // Mud too firm for the shear, sand below its threshold: nothing moves.
  in.tau = 0.05;
  in.clayFraction = 0.1;
  EXPECT_EQ(konsform(m, in), 0.0);
}

TEST(Konsform, ANegativeBlendIsReportedAndGivesZero) {
  test::CaseDir dir;
  Model m(dir.path());
  // Sand moving, mud not: the blend weights at p = 0.051 give cc a weight
  // of 0.033 and cn 0.967, both >= 0; push cn below 0 by a negative
  // reference level.
  KonsformInput in{.d = 0.0004, .d50 = 0.0003, .tauc = 0.2, .tau = 1.0, .clayFraction = 0.0, .solidFraction = 0.6,
                   .fallVelocity = 0.05, .a = -0.05, .dstar = dstar(0.0004)};
  EXPECT_EQ(konsform(m, in), 0.0);
  ASSERT_TRUE(dir.exists("test"));
  EXPECT_EQ(dir.read("test").rfind("Achtung: konsform < 0: -", 0), 0u) << dir.read("test");
  EXPECT_NE(dir.read("test").find(" size 0.000400 Fall 3 \n "), std::string::npos);
}

}  // namespace
}  // namespace nivra
