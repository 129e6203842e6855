// Eddy viscosity on the generated box channel: the standard k-epsilon
// model against the logarithmic wall layer, the limits, and the variants
// of the other turbulence models and their modifiers.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

constexpr double Kappa = 0.41;

// k and epsilon of the logarithmic wall layer for the friction velocity
// ustar: k = u*^2 / sqrt(C_mu), eps = u*^3 / (kappa y), y the height of the
// cell centre above the bed.
void logLawTurbulence(Model& m, double ustar, double bedLevel = 0.0) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double y = m.Czcenter[c] - bedLevel;
    m.Ckinen[c] = ustar * ustar / std::sqrt(0.09);
    m.Cepsilon[c] = ustar * ustar * ustar / (Kappa * y);
  }
}

TEST(EddyViscosity, StandardModelReproducesTheLogLayer) {
  test::BoxChannel box;
  Model& m = box.m;
  const double ustar = 0.05;
  logLawTurbulence(m, ustar);
  m.eq.Equation = 1;
  EddyViscosity(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    // nu_t = C_mu k^2 / eps = kappa u* y, held as 1000 nu_t, plus F 72.
    const double expected = 1000.0 * Kappa * ustar * m.Czcenter[c] + m.ctl.MinGamma;
    EXPECT_NEAR(m.Cgamma[c], expected, 1e-9 * expected) << c;
    EXPECT_EQ(m.Cgammaz[c], m.Cgamma[c]) << c;
  }
}

TEST(EddyViscosity, StandardModelLimits) {
  test::BoxChannel box;
  Model& m = box.m;
  m.eq.Equation = 1;
  struct Case {
    double k, eps, expected;
  } cases[] = {
      {0.0, 1e-3, 0.001},  // no turbulence: F 72 + F 34
      {10.0, 1e-12, 1000.0},  // a huge k^2/eps: F 88
  };
  for (const Case& k : cases) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen[c] = k.k, m.Cepsilon[c] = k.eps;
    EddyViscosity(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_DOUBLE_EQ(m.Cgamma[c], k.expected) << c;
  }
}

TEST(EddyViscosity, EpsilonDiffusesWithTheViscosityOver1_3) {
  struct Case {
    int model;
    bool scaled;
  } cases[] = {{0, true}, {2, true}, {10, true}, {1, false}, {3, false}, {14, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.model);
    test::BoxChannel box;
    Model& m = box.m;
    logLawTurbulence(m, 0.03);
    m.ctl.TurbulenceModel = k.model;
    m.eq.Equation = 5;
    EddyViscosity(m, 1, m.grid.NoCells);
    std::vector<double> forK(m.Cgamma.data(), m.Cgamma.data() + m.grid.NoCells + 1);
    m.eq.Equation = 6;
    EddyViscosity(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c)
      ASSERT_DOUBLE_EQ(m.Cgamma[c], k.scaled ? 0.7692 * forK[c] : forK[c]) << c;
  }
}

}  // namespace
}  // namespace nivra
