// The bed concentration of the transport formulas by letter, against the
// formulas worked out here: the transport rate of the column divided by
// the water that carries it, the column integral K of speed times the
// Rouse profile, or the bottom cell's own flux where there is one cell.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "bed_grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "sediment/sediment.h"
#include "sediment/transport/bed_concentration.h"

namespace nivra {
namespace {

constexpr double Sr = 2.65, Delta = Sr - 1.0;
constexpr double D = 0.0005, W = 0.07;  // grain diameter (m) and fall velocity (m/s)

double shields(double R) {
  if (R > 500.0) return 0.0624927;
  if (R < 0.2) return 0.6;
  const double l = std::log10(R);
  return std::pow(10.0, ((0.54283631 - 0.084544063 * l) * l - 0.92539586) * l - 0.99863612);
}

// The flow of one column: cell speeds from the bed up, cells of height 2 dz.
struct Flow {
  std::vector<double> u;
  double dz;
  double h() const { return 2.0 * dz * u.size(); }
  double U() const {
    double s = 0.0;
    for (double x : u) s += x;
    return s / u.size();
  }
};

// Transport of the letter turned into a bed concentration, by hand.
double expected(char letter, const Flow& f, double tau0, double d = D) {
  const double h = f.h(), U = f.U();
  const double tau = tau0 + 1e-20, S = tau / (9810.0 * h + 1e-20), us = std::sqrt(0.001 * tau);
  const double tauc = shields(d * us / 1e-6) * 9810.0 * Delta * d + 1e-20;
  const double a = f.dz, Z = W / (0.4 * us);
  double K = 0.0;
  for (size_t k = 0; k < f.u.size(); ++k) {
    const double z = (2 * k + 1) * f.dz;
    K += 2.0 * f.dz * f.u[k] * (k == 0 ? 1.0 : std::pow((h - z) / z * a / (h - a), Z));
  }
  const double theta = tau / (9810.0 * d * Delta);
  switch (letter) {
    case 'A': {
      const double Dgr = d * std::pow(9.81 * Delta, 0.33333) * std::pow(1e-6, -0.666666);
      double n = 0.0, A = 0.17, m = 1.5, C = 0.025;
      if (Dgr <= 60.0) {
        const double l = std::log10(Dgr);
        n = 1.0 - 0.56 * l, A = 0.23 / std::sqrt(Dgr) + 0.14, m = 9.66 / Dgr + 1.34;
        C = std::pow(10.0, (2.86 - l) * l - 3.53);
      }
      if (Dgr < 1.0) n = 1.0;
      const double Fgr = std::pow(us, n) / std::sqrt(9.81 * d * Delta) *
                         std::pow(U / (std::sqrt(32.0) * std::log10(10.0 * h / d)), 1.0 - n);
      const double X = Fgr / A - 1.0;
      if (X < 0.0) return 0.0;
      return d * 1e6 * Sr * C * std::pow(X, m) * std::pow(U / us, n) / h / (1000.0 * Sr) / K;
    }
    case 'E':
      return 490.5 * U * U * Sr * std::sqrt(d / (9.81 * Delta)) * std::pow(theta, 1.5) / 9.81 / (1000.0 * Sr) / K;
    case 'I': {
      const double Wg = 9.81 * Delta * d * d * d, r = 3.6e-11 / Wg;
      return 40000.0 * Sr * std::pow(theta, 3) * std::sqrt(Wg) * (std::sqrt(r + 0.66667) - std::sqrt(r)) / 9.81 /
             (1000.0 * Sr) / (2.0 * f.dz * f.u[0]);
    }
    case 'M': return tau < tauc ? 0.0 : Sr / Delta * 0.02578 * std::pow(tau - tauc, 1.5) / (1000.0 * Sr) / K;
    case 'S': {
      const double Y = std::pow(3.28 * U * std::pow(S, 0.57) / std::pow(3.28 * W, 0.32), 0.0075);
      return std::pow(10.0, ((109503.9 * Y - 326309.6) * Y + 324214.7) * Y - 107404.5) / (1000.0 * Sr) / K;
    }
    case 'Y': {
      const double R = d * us / 1e-6;
      const double Vc = R < 70.0 ? (2.5 / (std::log(R) - 0.06) + 0.66) * W : 2.5 * W;
      if (U <= Vc) return 0.0;
      return std::pow(10.0, 7.234 - 0.694 * std::log10(W * d / 1e-6) - 0.771 * std::log10(us / W) +
                                std::log10((U - Vc) * S / W)) /
             (1000.0 * Sr) / K;
    }
  }
  return -1.0;
}

// One column with the flow f and letter `letter`, no cap.
struct FormulaColumn : test::BedGrid {
  FormulaColumn(char letter, const Flow& f, double tau, double d = D, double cap = 1e9)
      : BedGrid(1, 1, static_cast<int>(f.u.size()), f.h(), [&](Model& m) {
          m.ctl.SedimentFormula = letter;
          m.ctl.SedDiameter[1] = d;
          m.ctl.SedFallVelocity[1] = W;
          m.ctl.F256Value = cap;
        }) {
    for (size_t k = 0; k < f.u.size(); ++k) m.Cxvel[cell(1, static_cast<int>(k) + 1)] = f.u[k];
    setShear(1, tau);
  }
};

const Flow Profile{{0.6, 0.9, 1.05, 1.15}, 0.25};

TEST(TransportFormulas, EveryLetterAtThreeShearStressesOnAColumn) {
  for (char letter : {'A', 'E', 'I', 'M', 'S', 'Y'})
    for (double tau : {1.0, 3.0, 6.0}) {
      SCOPED_TRACE(testing::Message() << "letter " << letter << ", tau = " << tau);
      FormulaColumn g(letter, Profile, tau);
      ASSERT_EQ(sedimentFormulas(g.m), 0);
      const double want = expected(letter, Profile, tau);
      ASSERT_GT(want, 0.0);
      EXPECT_NEAR(g.m.Bconc(1, 1), want, 1e-9 * want);
      EXPECT_DOUBLE_EQ(g.m.BedD90[1], D);
    }
}

TEST(TransportFormulas, OneCellColumnUsesItsOwnFlux) {
  const Flow one{{0.8}, 0.5};
  for (char letter : {'A', 'E', 'I', 'M', 'S', 'Y'}) {
    FormulaColumn g(letter, one, 3.0);
    ASSERT_EQ(sedimentFormulas(g.m), 0);
    const double want = expected(letter, one, 3.0);
    EXPECT_NEAR(g.m.Bconc(1, 1), want, 1e-9 * want) << letter;
  }
  // K = Kb = 2 dz |u| for Engelund-Hansen by hand.
  FormulaColumn g('E', one, 3.0);
  ASSERT_EQ(sedimentFormulas(g.m), 0);
  const double theta = 3.0 / (9810.0 * D * Delta);
  EXPECT_NEAR(g.m.Bconc(1, 1),
              490.5 * 0.64 * Sr * std::sqrt(D / (9.81 * Delta)) * std::pow(theta, 1.5) / 9.81 / (1000.0 * Sr) / 0.8,
              1e-9 * g.m.Bconc(1, 1));
}

TEST(TransportFormulas, BelowTheThresholdAndTheCriticalVelocity) {
  FormulaColumn m('M', Profile, 0.1);
  ASSERT_EQ(sedimentFormulas(m.m), 0);
  EXPECT_EQ(m.m.Bconc(1, 1), 0.0);
  FormulaColumn a('A', Flow{{0.05, 0.06}, 0.5}, 0.1);
  ASSERT_EQ(sedimentFormulas(a.m), 0);
  EXPECT_EQ(a.m.Bconc(1, 1), 0.0);
  // Slower than 2.5 w on average: no Yang-type transport.
  FormulaColumn y('Y', Flow{{0.05, 0.06}, 0.5}, 2.0);
  ASSERT_EQ(sedimentFormulas(y.m), 0);
  EXPECT_EQ(y.m.Bconc(1, 1), 0.0);
}

// The grain size whose dimensionless diameter is exactly 60.
double diameterOfDgr60() {
  const double p = std::pow(9.81 * Delta, 0.33333) * std::pow(1e-6, -0.666666);
  double d = 60.0 / p;
  for (int k = 0; k < 64 && d * p != 60.0; ++k) d = std::nextafter(d, d * p < 60.0 ? 1.0 : 0.0);
  EXPECT_EQ(d * p, 60.0);
  return d;
}

TEST(TransportFormulas, AckersWhiteAtAndJustAboveDgr60) {
  const double d60 = diameterOfDgr60();
  for (double d : {d60, d60 * (1.0 + 1e-9)}) {
    FormulaColumn g('A', Profile, 30.0, d);
    ASSERT_EQ(sedimentFormulas(g.m), 0);
    const double want = expected('A', Profile, 30.0, d);
    EXPECT_NEAR(g.m.Bconc(1, 1), want, 1e-9 * want) << d;
  }
  // The two branches really differ there.
  EXPECT_NE(expected('A', Profile, 30.0, d60), expected('A', Profile, 30.0, d60 * (1.0 + 1e-9)));
}

TEST(TransportFormulas, WarningsOfAckersWhiteAndEngelundHansen) {
  // Grains of 10 micrometres (Dgr 0.25): computed on with n = 1, capped.
  FormulaColumn a('A', Profile, 3.0, 1e-5, 0.1);
  ASSERT_EQ(sedimentFormulas(a.m), 0);
  EXPECT_NE(a.log().find("Ackers/White formula not valid for this situation\n"), std::string::npos);
  EXPECT_EQ(a.m.Bconc(1, 1), std::min(expected('A', Profile, 3.0, 1e-5), 0.1));
  // A shear far beyond the grains' weight: the value is reported before
  // the cap of 0.1.
  const Flow fast{{2.0, 2.0}, 0.5};
  FormulaColumn e('E', fast, 5000.0, D, 0.1);
  ASSERT_EQ(sedimentFormulas(e.m), 0);
  const double big = expected('E', fast, 5000.0);
  ASSERT_GT(big, 2.65);
  EXPECT_EQ(e.m.Bconc(1, 1), 0.1);
  const std::string log = e.log();
  char line[100];
  std::snprintf(line, sizeof line, "Error Engelund Bconc(1,1) = %e\n", big);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("  engelund,konc,eqshear = "), std::string::npos);
  EXPECT_NE(log.find("  velocity,slope,partfroude = "), std::string::npos);
}

TEST(TransportFormulas, EinsteinStopsUnderABedCellAtRest) {
  // At rest everywhere: nothing moves and the run goes on.
  FormulaColumn still('I', Flow{{0.0, 0.0}, 0.5}, 3.0);
  ASSERT_EQ(sedimentFormulas(still.m), 0);
  EXPECT_EQ(still.m.Bconc(1, 1), 0.0);
  // A bottom cell at rest under moving water ends the process with 1.
  FormulaColumn g('I', Flow{{0.0, 1.0}, 0.5}, 3.0);
  EXPECT_EXIT(
      {
        try {
          sedimentFormulas(g.m);
        } catch (const FatalExit& e) {
          std::_Exit(e.code);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_NE(g.log().find("Einsteins formula not valid for this situation"), std::string::npos);
}

TEST(TransportFormulas, DuneHeightAndRoughness) {
  struct Case {
    int f103;
    double layer, want;  // want < 0: the formula's dune roughness
  };
  // Layers of 0.1 mm each are thinner than the grains: F 16 (0.05) or
  // 3 x their thickness.
  for (const Case k : {Case{0, 0.0001, 0.05}, Case{1, 0.0001, 0.05}, Case{0, 0.5, -1.0}}) {
    FormulaColumn g('M', Profile, 3.0);
    g.m.ctl.BedroughMode = 3;
    g.m.ctl.F103Option = k.f103;
    g.m.ctl.Roughness = 0.05;
    g.m.BSedDistrib(0, 0, 1) = g.m.BSedDistrib(1, 0, 1) = k.layer;
    ASSERT_EQ(sedimentFormulas(g.m), 0);
    const double tauc = shields(D * std::sqrt(0.003) / 1e-6) * 9810.0 * Delta * D + 1e-20;
    const double T = (3.0 + 1e-20 - tauc) / tauc, h = Profile.h();
    const double dune = std::min(0.11 * h * std::pow(D / h, 0.3) * (1.0 - std::exp(-0.5 * T)) * (25.0 - T), k.layer);
    EXPECT_NEAR(g.m.Bformheight[1], dune, 1e-12);
    const double want = k.want >= 0 ? k.want : 3.0 * D + 1.1 * dune * (1.0 - std::exp(-25.0 * dune / (7.3 * h)));
    EXPECT_NEAR(g.m.Broughness[1], want, 1e-12) << "F 103 = " << k.f103 << ", layer " << k.layer;
  }
}

}  // namespace
}  // namespace nivra
