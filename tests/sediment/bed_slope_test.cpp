// The bed slope and the river bend in the bed concentration: the slope
// factor of the critical shear on flat and steep beds, and the bend
// quantities of a neighbourhood whose velocity turns between bed and
// surface by a known angle.
#include <gtest/gtest.h>

#include <cmath>

#include "bed_grid.h"
#include "model/model.h"
#include "model/plan_vector.h"
#include "sediment/sediment.h"
#include "sediment/transport/bed_concentration.h"

namespace nivra {
namespace {

constexpr double Pi = 3.141592652;

TEST(PlanVector, CosineOfTwoPlanVectors) {
  EXPECT_NEAR(vectorCosine(1, 0, 0, 2), 0.0, 1e-15);
  EXPECT_NEAR(vectorCosine(1, 1, 2, 2), 1.0, 1e-12);
  EXPECT_NEAR(vectorCosine(3, 0, -1, std::sqrt(3.0)), -0.5, 1e-12);
  EXPECT_EQ(vectorCosine(0, 0, 1, 0), 0.0);
}

TEST(SlopeAngle, InclinationAlongAndAcrossAPlane) {
  const double beta = 0.3;
  // A plane falling towards +x: steep along x, level along y.
  EXPECT_NEAR(slopeAngle(std::sin(beta), 0.0, std::cos(beta), 0.0, 1.0), beta, 1e-12);
  EXPECT_NEAR(slopeAngle(std::sin(beta), 0.0, std::cos(beta), 1.0, 0.0), 0.0, 1e-12);
  EXPECT_NEAR(slopeAngle(0.0, 0.0, 1.0, 0.3, 0.7), 0.0, 1e-12);
}

// The slope factor of column (1, 1) of a single column, or of column
// (2, 1) of a row of three whose third column is dry (wall count 1).
double slope(int option, double beta, double u, double v, bool besideDry, double limit = 0.2,
             double layer = 0.5) {
  test::BedGrid g(besideDry ? 3 : 1, 1, 2, 1.0, [&](Model& m) {
    m.ctl.F182Value1 = option;
    m.ctl.BedSlopeParams[2] = limit;
  });
  if (besideDry) g.makeDry(3, 1);
  const int b = besideDry ? 2 : 1;
  g.m.BSedDistrib(0, 0, b) = g.m.BSedDistrib(1, 0, b) = layer;
  g.tiltBed(b, beta);
  g.setVelocity(b, u, v);
  const int w = wallCount(g.m, 1, b);
  EXPECT_EQ(w, besideDry ? 1 : 0);
  return slopeFactor(g.m, b, g.m.Bcellt[b], w);
}

TEST(SlopeFactor, FlatBed) {
  for (int option : {0, 1, 3, 7, 9, -1}) EXPECT_DOUBLE_EQ(slope(option, 0.0, 1.0, 0.0, false), 1.0) << option;
  EXPECT_NEAR(slope(5, 0.0, 1.0, 0.0, false), 0.954, 1e-12);
  EXPECT_NEAR(slope(5, 0.0, 1.0, 0.0, false, 0.97), 0.97, 1e-12);
}

TEST(SlopeFactor, SteepBeds) {
  const double beta = 55.0 * Pi / 180.0;
  // Flow down the fall line: K = F 109 value 2 = 0.78, K tan(beta) > 1.
  EXPECT_DOUBLE_EQ(slope(7, beta, 1.0, 0.0, false), 0.2);
  // The same formula with a milder bed.
  const double mild = 0.2, K = 0.78;
  EXPECT_NEAR(slope(7, mild, 1.0, 0.0, false), std::cos(mild) * std::sqrt(1.0 - K * std::tan(mild)), 1e-12);
  EXPECT_NEAR(slope(3, mild, 1.0, 0.0, false), std::cos(mild) - K * std::sin(mild), 1e-12);
  // Flow across the fall line: K = (1.23 + 0.78) / 2 and the radicand
  // falls below 0.01, so S = 0.1 (with no lower limit).
  for (int option : {1, 3}) EXPECT_NEAR(slope(option, beta, 0.0, 1.0, false, 0.0), 0.1, 1e-12) << option;
  // Up the slope: K = 1.23.
  const double Ku = 1.23;
  EXPECT_NEAR(slope(3, mild, -1.0, 0.0, false),
              Ku * std::sin(mild) + std::sqrt(std::cos(mild) * std::cos(mild) * (1.0 - Ku * Ku * std::tan(mild) *
                                                                                           std::tan(mild)) +
                                              Ku * Ku * std::sin(mild) * std::sin(mild)),
              1e-12);
  // Along and across the flow.
  const double phiR = std::atan(1.0 / K);
  EXPECT_NEAR(slope(5, mild, 1.0, 0.0, false), 0.954 * std::pow(1.0 - mild / phiR, 0.745), 1e-12);
}

TEST(SlopeFactor, ThinBedAndEvenValuesAwayFromDryColumns) {
  const double beta = 0.2;
  for (int option = 1; option <= 8; ++option) {
    EXPECT_DOUBLE_EQ(slope(option, beta, 1.0, 0.0, true, 0.2, 0.0004), 1.0) << "thin bed, F 182 = " << option;
    if (option % 2 == 0) {
      EXPECT_DOUBLE_EQ(slope(option, beta, 1.0, 0.0, false), 1.0) << "no wall, F 182 = " << option;
      EXPECT_DOUBLE_EQ(slope(option, beta, 1.0, 0.0, true), slope(option - 1, beta, 1.0, 0.0, true))
          << "beside a dry column, F 182 = " << option;
      EXPECT_NE(slope(option, beta, 1.0, 0.0, true), 1.0);
    }
  }
}

// F 274 = 2: F 182 = 1 takes the column's own coefficients for the
// column at hand, and the control values of F 109 stay as read.
TEST(SlopeFactor, ColumnCoefficientsLeaveTheControlValues) {
  const double beta = 0.2;
  test::BedGrid g(1, 1, 2, 1.0, [](Model& m) {
    m.ctl.F182Value1 = 1;
    m.ctl.BedAngleMode = 2;
    m.ctl.F84Option = 4;
  });
  g.tiltBed(1, beta);
  g.setVelocity(1, 1.0, 0.0);
  g.setShear(1, 3.0);
  g.m.BShieldsUp[1] = 2.0, g.m.BSandslide[1] = 0.5, g.m.BLimiter[1] = 0.3;
  const double K = 0.5;
  EXPECT_NEAR(slopeFactor(g.m, 1, g.m.Bcellt[1], 0), std::cos(beta) - K * std::sin(beta), 1e-12);
  ASSERT_EQ(concRijn(g.m), 0);
  EXPECT_EQ(g.m.ctl.BedSlopeParams[0], 1.23);
  EXPECT_EQ(g.m.ctl.BedSlopeParams[1], 0.78);
  EXPECT_EQ(g.m.ctl.BedSlopeParams[2], 0.2);
}

// ---- bend ----

// Three by three columns of two cells, the one north of the centre dry.
// The bed velocity is turned by gamma against the surface velocity (1, 0).
struct Bend : test::BedGrid {
  Bend(double gamma, const std::function<void(Model&)>& setup, int levels = 2)
      : BedGrid(3, 3, levels, 1.0, setup) {
    makeDry(2, 3);
    for (int b = 1; b <= 9; ++b) {
      setVelocity(b, 1.0, 0.0);
      m.Cxvel[cell(b, 1)] = std::cos(gamma);
      m.Cyvel[cell(b, 1)] = -std::sin(gamma);
    }
  }
  int centre() const { return column(2, 2); }
  BendQuantities quantities() {
    const int b = centre();
    return bendQuantities(m, m.Bcellt[b], wallCount(m, 1, b), h);
  }
};

TEST(BendQuantities, ABendOfKnownTurning) {
  const double gamma = 0.2;
  // Offsets from the seven neighbours sum to (0, 1); the velocity sum is
  // 8 x the mean of bed and surface velocity.
  const double Ux = 4.0 * (std::cos(gamma) + 1.0), Uy = -4.0 * std::sin(gamma);
  const double sigma = Ux / std::hypot(Ux, Uy);
  const double mu = gamma / 30.0 * sigma;
  const double V = 8.0 / 7.0;  // every cell's mean speed is 1
  const double tan10 = std::tan(10.0 * Pi / 180.0), tan20 = std::tan(20.0 * Pi / 180.0);
  const double cellVolume = 0.5, F26 = 0.5, dt = 10.0;
  auto setup = [&](int f214, int f216) {
    return [=](Model& m) {
      m.ctl.F214Value1 = f214, m.ctl.F214Value3 = 0.5, m.ctl.F214Value4 = 0.3, m.ctl.F214Value5 = 0.2;
      m.ctl.F215Value1 = 1, m.ctl.F215Value2 = 2.0;
      m.ctl.F216Value1 = f216, m.ctl.F216Value2 = -10.0;
      m.ctl.F217Value1 = 1, m.ctl.F217Value2 = 1e-3, m.ctl.F217Value3 = -20.0;
      m.ctl.TimeStep = dt;
    };
  };
  {
    Bend g(gamma, setup(1, 2));
    const BendQuantities q = g.quantities();
    EXPECT_NEAR(q.Fb, (0.3 * V * V + 1.0) * 1.5 * (std::fabs(std::sin(gamma)) * 2.0 + 1.0), 1e-9);
    EXPECT_NEAR(q.Mb, 0.2 * V + 1.0, 1e-9);
    EXPECT_NEAR(q.Ab, (tan10 * 0.5 / F26 * mu + 1e-3 * dt * tan20 / F26) / cellVolume, 1e-9);
  }
  {
    // Mode 2 scales G and V by mu; F 216 = 5 scales the F 217 term instead.
    Bend g(gamma, setup(2, 5));
    const BendQuantities q = g.quantities();
    const double G = mu, Vm = V * mu;
    EXPECT_NEAR(q.Fb, (0.3 * Vm * Vm + 1.0) * (0.5 * G + 1.0) * (std::fabs(std::sin(gamma)) * 2.0 + 1.0), 1e-9);
    EXPECT_NEAR(q.Mb, 0.2 * Vm + 1.0, 1e-9);
    EXPECT_NEAR(q.Ab, (tan10 * 0.5 / F26 + 1e-3 * dt * tan20 / F26 * mu) / cellVolume, 1e-9);
  }
  {
    // Turning the other way round this side of the bend: no effect.
    Bend g(-gamma, setup(1, 2));
    const BendQuantities q = g.quantities();
    EXPECT_EQ(q.Fb, 1.0);
    EXPECT_EQ(q.Mb, 1.0);
    EXPECT_EQ(q.Ab, 0.0);
  }
  {
    // One cell deep everywhere: no turning to see.
    Bend g(gamma, setup(1, 2), 1);
    EXPECT_EQ(g.quantities().Fb, 1.0);
  }
}

TEST(BendQuantities, NoNeighboursAndNoWallGiveNoEffect) {
  auto setup = [](Model& m) { m.ctl.F214Value1 = 1, m.ctl.F214Value5 = 1.0, m.ctl.F216Value1 = 1; };
  test::BedGrid lone(1, 2, 2, 1.0, setup);
  lone.makeDry(1, 2);
  lone.setVelocity(1, 1.0, 0.0);
  lone.m.Cyvel[lone.cell(1, 1)] = -0.3;
  EXPECT_EQ(bendQuantities(lone.m, lone.cell(1, 1), 1, 1.0).Mb, 1.0);
  Bend open(0.2, setup);
  EXPECT_EQ(bendQuantities(open.m, open.cell(open.column(2, 1), 1), 0, 1.0).Mb, 1.0);
}

// In the bed concentration: the effective shear times Fb, the
// concentration times Mb plus Ab, and Ab even below the threshold.
TEST(BendQuantities, ActInTheBedConcentration) {
  auto setup = [](Model& m) {
    m.ctl.F84Option = 4;
    m.ctl.F214Value1 = 1, m.ctl.F214Value3 = 0.5, m.ctl.F214Value4 = 0.3, m.ctl.F214Value5 = 0.2;
    m.ctl.F216Value1 = 1, m.ctl.F216Value2 = -10.0;
  };
  for (double tau : {0.05, 1.0}) {
    Bend g(0.2, setup);
    const int b = g.centre();
    g.setShear(b, tau);
    const BendQuantities q = g.quantities();
    ASSERT_GT(q.Ab, 0.0);
    ASSERT_EQ(concRijn(g.m), 0);
    const double tauc = (shieldsCurve(0, std::sqrt(tau * 0.001) * 0.001 / 1e-6) * 9810.0 * 1.65 * 0.001 + 1e-20);
    const double N = tau * q.Fb - tauc;
    const double c = N > 1e-6 ? 0.053 * N / tauc : 0.0;
    EXPECT_NEAR(g.m.Bconc(1, b), std::min(c * q.Mb + q.Ab, 0.1), 1e-12) << "tau " << tau;
  }
}

}  // namespace
}  // namespace nivra
