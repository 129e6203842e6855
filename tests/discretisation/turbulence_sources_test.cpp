// Production and dissipation of k and epsilon on the generated box channel.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace nivra
