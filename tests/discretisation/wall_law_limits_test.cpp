// The transitional roughness law (modes 8 and 9, and the per-face wall
// function of mode 8) is the smooth law below the roughness Reynolds number
// ks+ = u* ks / nu = 2.25 and the rough law above 90, and meets each of them
// at its limit: the friction of a wall does not jump as the flow or the
// roughness changes across the limits.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "wall_box.h"

namespace nivra {
namespace {

constexpr double Kappa = 0.4;

double smoothLaw(double yPlus) { return std::log(9.0 * yPlus) / Kappa; }
double roughLaw(double yPlus, double ksPlus) { return std::log(30.0 * yPlus / ksPlus) / Kappa; }

// The wall function of a mode at y+ and ks+ (r = y / ks = y+ / ks+).
double wallFunction(Model& m, int mode, double yPlus, double ksPlus) {
  m.ctl.WallLawMode = mode;
  return WallFunctionValue(m, yPlus, yPlus / ksPlus);
}

TEST(WallLawLimits, WallFunctionOfMode8MeetsTheSmoothAndRoughLaws) {
  Model m;
  m.ctl.WallLawCoeff1 = 0.0;  // no lower limit in the rough law of mode 0
  for (const double yPlus : {30.0, 500.0, 1e4}) {
    SCOPED_TRACE(yPlus);
    const double below = 2.25 * (1.0 - 1e-9), above = 90.0 * (1.0 + 1e-9);
    // Outside the limits: exactly the laws of modes 5 and 0.
    EXPECT_DOUBLE_EQ(wallFunction(m, 8, yPlus, below), wallFunction(m, 5, yPlus, below));
    EXPECT_DOUBLE_EQ(wallFunction(m, 8, yPlus, 1.0), smoothLaw(yPlus));
    EXPECT_NEAR(wallFunction(m, 8, yPlus, above), wallFunction(m, 0, yPlus, above), 1e-12 * smoothLaw(yPlus));
    EXPECT_NEAR(wallFunction(m, 8, yPlus, 500.0), roughLaw(yPlus, 500.0), 1e-12 * smoothLaw(yPlus));
    // At the limits the roughness function joins them (within its rounded
    // constants 5.5, 0.811 and 0.4258).
    EXPECT_NEAR(wallFunction(m, 8, yPlus, 2.25), smoothLaw(yPlus), 0.01);
    EXPECT_NEAR(wallFunction(m, 8, yPlus, 2.25), 2.5 * std::log(yPlus) + 5.5, 1e-3);
    EXPECT_NEAR(wallFunction(m, 8, yPlus, 90.0), roughLaw(yPlus, 90.0), 0.01);
  }
}

// The friction coefficient of the bed of a one-cell column (its only wall)
// for a roughness ks, with u* = 0.05 m/s and y = 0.25 m (y+ = 12500).
struct BedFriction {
  BedFriction() : b(3, 3, 1, 0.25) {
    b.setFlow(1.0, 0.0, 0.0, ustar * ustar / 0.3);
    b.m.ctl.WallLawCoeff1 = 0.0;
    b.m.eq.Equation = 1;
    c = b.cellAt(1, 1, 0);
  }
  double at(int mode, double ksPlus) {
    b.setRoughness(ksPlus * 1e-6 / ustar);
    b.m.ctl.WallLawMode = mode;
    b.fill(0.0, 0.0);
    WallLaws(b.m, 1, b.m.grid.NoCells);
    return b.m.Cap[c];
  }
  test::WallBox b;
  double ustar = 0.05;
  int c = 0;
};

TEST(WallLawLimits, TransitionalBedFrictionMeetsTheSmoothAndRoughLaws) {
  BedFriction f;
  for (const int mode : {8, 9}) {
    SCOPED_TRACE(mode);
    const double below = 2.25 * (1.0 - 1e-9), above = 90.0 * (1.0 + 1e-9);
    // Mode 5 is the smooth law, mode 0 the rough law.
    EXPECT_NEAR(f.at(mode, below), f.at(5, below), 1e-9 * f.at(5, below));
    EXPECT_NEAR(f.at(mode, above), f.at(0, above), 1e-9 * f.at(0, above));
    EXPECT_NEAR(f.at(mode, 2.25), f.at(5, below), 1e-3 * f.at(5, below));
    EXPECT_NEAR(f.at(mode, 90.0), f.at(0, above), 1e-3 * f.at(0, above));
  }
}

}  // namespace
}  // namespace nivra
