// Production and dissipation of k and epsilon on the generated box channel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// Linear shear u = G z over the channel, uniform k and epsilon and a
// viscosity of 2 in every cell.
void shearFlow(Model& m, double G, double k = 0.01, double eps = 0.002) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = G * m.Czcenter[c];
    m.Cyvel[c] = m.Czvel[c] = 0.0;
    m.Ckinen[c] = k;
    m.Cepsilon[c] = eps;
    m.Cgamma[c] = 2.0;
    m.Csource[c] = m.Cap[c] = -7.0;  // overwritten, never added to
  }
}

bool hasWallFace(const Model& m, int c) {
  for (int d = 1; d <= 6; ++d)
    if (m.Fflagflow[test::surfaceOf(m, c, d)] == -1) return true;
  return false;
}

TEST(TurbulenceSources, LinearShearProducesTheSquareOfItsRate) {
  test::BoxChannelShape s;
  s.cellsPerColumn = 4;
  test::BoxChannel box(s);
  Model& m = box.m;
  const double G = 0.8;
  shearFlow(m, G);
  m.eq.Equation = 5;
  turbulenceSources(m, 1, m.grid.NoCells);
  int interior = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (test::interiorCell(m, c)) {
      ++interior;
      // P = nu_t (du/dz)^2 per unit mass; Csource = Cgamma Vol G^2.
      EXPECT_NEAR(m.Csource[c] / (m.Cgamma[c] * m.Cvol[c]), G * G, 1e-12) << c;
    }
    // The dissipation rho eps Vol, linearised in k.
    EXPECT_NEAR(m.Cap[c], 1000.0 * m.Cvol[c] * m.Cepsilon[c] / m.Ckinen[c], 1e-9) << c;
  }
  EXPECT_EQ(interior, 4 * 2 * 2);
}

// A stretching flow u = a x, w = -a z, without shear: the production is
// nu_t 2 (du/dx^2 + dw/dz^2) = 4 a^2 per unit eddy viscosity.
TEST(TurbulenceSources, StretchingFlowProducesFromTheNormalStrains) {
  test::BoxChannelShape s;
  s.cellsPerColumn = 4;
  test::BoxChannel box(s);
  Model& m = box.m;
  const double a = 0.6;
  shearFlow(m, 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = a * m.Cxcenter[c];
    m.Czvel[c] = -a * m.Czcenter[c];
  }
  m.eq.Equation = 5;
  turbulenceSources(m, 1, m.grid.NoCells);
  int interior = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (!test::interiorCell(m, c)) continue;
    ++interior;
    EXPECT_NEAR(m.Csource[c] / (m.Cgamma[c] * m.Cvol[c]), 4.0 * a * a, 1e-12) << c;
  }
  EXPECT_EQ(interior, 4 * 2 * 2);
}

TEST(TurbulenceSources, UniformFlowAndWallCellsProduceNothing) {
  test::BoxChannel box;
  Model& m = box.m;
  shearFlow(m, 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.7, m.Cyvel[c] = -0.3;
  m.eq.Equation = 5;
  turbulenceSources(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Csource[c], 0.0, 1e-12) << c;
  // A cell with a wall face gets nothing even in shear.
  shearFlow(m, 1.0);
  turbulenceSources(m, 1, m.grid.NoCells);
  int walled = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (!hasWallFace(m, c)) continue;
    ++walled;
    ASSERT_EQ(m.Csource[c], 0.0) << c;
  }
  EXPECT_EQ(walled, m.grid.NoCells - 4 * 2 * 2);  // all but the upper two layers of the inner columns
}

TEST(TurbulenceSources, EpsilonEquationOfTheStandardModel) {
  test::BoxChannelShape s;
  s.cellsPerColumn = 4;
  test::BoxChannel box(s);
  Model& m = box.m;
  const double G = 0.5, k = 0.02, eps = 0.004;
  shearFlow(m, G, k, eps);
  m.eq.Equation = 6;
  turbulenceSources(m, 1, m.grid.NoCells);
  const double r = eps / (k + 1e-20);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (test::interiorCell(m, c)) {
      EXPECT_NEAR(m.Csource[c], 1.44 * 1.3 * r * m.Cgamma[c] * m.Cvol[c] * G * G, 1e-12) << c;
    } else if (hasWallFace(m, c)) {
      EXPECT_EQ(m.Csource[c], 0.0) << c;
    }
    EXPECT_NEAR(m.Cap[c], 1.92 * 1000.0 * r * m.Cvol[c], 1e-9) << c;
  }
}

// ---- the other models and switches ----

// Production and dissipation of one interior cell of a linear shear under
// each model: production P = Cgamma Vol G^2, r = eps / k.
TEST(TurbulenceSources, ConstantsOfEachModel) {
  const double G = 0.5, k = 0.02, eps = 0.004, gamma = 2.0;
  struct Case {
    const char* name;
    int model, equation;
    std::function<double(double vol, double P)> cap, source;
  } cases[] = {
      {"k of model 15", 15, 5, [&](double vol, double) { return 1000.0 * vol * eps / k; },
       [&](double, double P) { return P; }},
      {"k of model 16", 16, 5, [&](double vol, double) { return 90.0 * vol * eps; }, [&](double, double P) { return P; }},
      {"omega of models 15 and 16", 16, 6, [&](double vol, double) { return 72.0 * vol * eps; },
       [&](double, double P) { return 0.52 * eps * P / k; }},
      {"epsilon of the RNG model", 1, 6,
       [&](double vol, double) {
         const double eta = G * k / eps;  // strain rate times k / eps
         const double eta3 = eta * eta * eta;
         return (1.68 + 0.0845 * eta3 * (1.0 - eta / 4.38) / (1.0 + 0.012 * eta3)) * 1000.0 * eps * vol / k;
       },
       [&](double, double P) { return 1.42 * eps / k * P; }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    test::BoxChannelShape s;
    s.cellsPerColumn = 4;
    test::BoxChannel box(s);
    Model& m = box.m;
    shearFlow(m, G, k, eps);
    m.ctl.TurbulenceModel = t.model;
    m.eq.Equation = t.equation;
    turbulenceSources(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!test::interiorCell(m, c)) continue;
      const double vol = m.Cvol[c], P = gamma * vol * G * G;
      EXPECT_NEAR(m.Cap[c], t.cap(vol, P), 1e-9 * t.cap(vol, P)) << c;
      EXPECT_NEAR(m.Csource[c], t.source(vol, P), 1e-9 * t.source(vol, P)) << c;
    }
  }
}

TEST(TurbulenceSources, SwitchesOfTheProductionAndTheDissipation) {
  test::BoxChannelShape s;
  s.cellsPerColumn = 4;
  test::BoxChannel box(s);
  Model& m = box.m;
  const double G = 0.5;
  m.eq.Equation = 5;
  // Models without transport equations here write nothing.
  shearFlow(m, G);
  m.ctl.TurbulenceModel = 4;
  turbulenceSources(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_TRUE(m.Cap[c] == -7.0 && m.Csource[c] == -7.0) << c;
  // F 121: the production only.
  m.ctl.TurbulenceModel = 0;
  m.ctl.F121Option = 1;
  turbulenceSources(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Cap[c], -7.0) << c;
    if (test::interiorCell(m, c)) {
      ASSERT_NEAR(m.Csource[c], 2.0 * m.Cvol[c] * G * G, 1e-12) << c;
    }
  }
  // F 272 2: no production, but the dissipation; for epsilon the source
  // found is rescaled.
  m.ctl.F121Option = 0;
  m.ctl.F272Option = 2;
  shearFlow(m, G);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Csource[c] = 3.0;
  turbulenceSources(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Csource[c], 3.0) << c;
    ASSERT_NEAR(m.Cap[c], 1000.0 * m.Cvol[c] * 0.002 / 0.01, 1e-9) << c;
  }
  m.eq.Equation = 6;
  turbulenceSources(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Csource[c], 1.44 * 1.3 * 0.2 * 3.0, 1e-12) << c;
  // F 272 1, strain and vorticity: in a plain shear both are G^2.
  m.ctl.F272Option = 1;
  m.eq.Equation = 5;
  shearFlow(m, G);
  turbulenceSources(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (test::interiorCell(m, c)) {
      ASSERT_NEAR(m.Csource[c], 2.0 * m.Cvol[c] * G * G, 1e-12) << c;
    }
  // k = 0 with eps > 0 pins k near zero through a huge centre coefficient.
  m.Ckinen[1] = 0.0;
  turbulenceSources(m, 1, 1);
  EXPECT_NEAR(m.Cap[1], 1e23 * m.Cvol[1] * 0.002, 1e-9 * 1e23 * m.Cvol[1] * 0.002);
}

}  // namespace
}  // namespace nivra
