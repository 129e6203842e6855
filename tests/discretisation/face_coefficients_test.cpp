// Power-law face coefficients on the generated box channel: conservation
// of the assembled convection, the hybrid scheme face by face, and the
// variants of the turbulence form and the per-face helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using std::numbers::pi;

// A divergence-free flux field in the closed 6 x 4 x 1 m box: a horizontal
// circulation from the stream function psi(x, y) and a vertical one in the
// x-z plane from phi(x, z), both 0 on the walls, bed and surface. The flux
// of a face is the difference of the stream function between its two
// edges, so what enters a cell leaves it.
double psi(double x, double y) { return 0.8 * std::sin(pi * x / 6.0) * std::sin(pi * y / 4.0); }
double phi(double x, double z) { return 0.3 * std::sin(pi * x / 6.0) * std::sin(pi * z); }

void divergenceFreeFluxes(Model& m) {
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c = m.Fcell1[s];
    m.Fflux[s] = 0.0;
    if (c == 0 || m.Fcell2[s] == 0) continue;
    const double xw = m.Cxcenter[c] - m.Cidist[c], xe = m.Cxcenter[c] + m.Cidist[c];
    const double ys = m.Cycenter[c] - m.Cjdist[c], yn = m.Cycenter[c] + m.Cjdist[c];
    const double zb = m.Czcenter[c] - m.Ckdist[c], zt = m.Czcenter[c] + m.Ckdist[c];
    switch (m.Ftype1[s]) {
      case 2: m.Fflux[s] = 1000.0 * ((zt - zb) * (psi(xe, yn) - psi(xe, ys)) + (yn - ys) * (phi(xe, zt) - phi(xe, zb))); break;
      case 3: m.Fflux[s] = -1000.0 * (zt - zb) * (psi(xe, yn) - psi(xw, yn)); break;
      case 6: m.Fflux[s] = -1000.0 * (yn - ys) * (phi(xe, zt) - phi(xw, zt)); break;
    }
  }
}

// Eddy viscosities that vary over the channel.
void varyingViscosity(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cgamma[c] = 0.5 + 0.1 * m.Cxcenter[c] + 0.05 * m.Cycenter[c];
    m.Cgammaz[c] = 0.2 + 0.3 * m.Czcenter[c];
  }
}

// The sum of the six neighbour coefficients of cell c (the centre
// coefficient a_P of a source-free equation).
double neighbourSum(const Model& m, int c) {
  return m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c] + m.Cat[c] + m.Cab[c];
}

// The coefficient the other cell of face s holds toward cell c.
double coefficientTowards(Model& m, int s, int c) {
  const bool first = m.Fcell1[s] == c;
  const int other = first ? m.Fcell2[s] : m.Fcell1[s];
  return sideCoefficients(m, first ? m.Ftype2[s] : m.Ftype1[s])[other];
}

// The conservative centre coefficient of cell c: everything that leaves c,
// the diffusion of each face plus its outflow, which is the coefficient
// each neighbour holds toward c.
double conservativeCentre(Model& m, int c) {
  double sum = 0.0;
  for (int d = 1; d <= 6; ++d) {
    const int s = test::surfaceOf(m, c, d);
    if (isInteriorFace(m.mesh, s)) sum += coefficientTowards(m, s, c);
  }
  return sum;
}

TEST(DiffusionCoefficients, UniformFieldIsAFixedPointOfADivergenceFreeFlow) {
  test::BoxChannel box;
  Model& m = box.m;
  divergenceFreeFluxes(m);
  varyingViscosity(m);
  m.eq.Equation = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(test::netOutflow(m, c), 0.0, 1e-9) << c;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  // Each face's pair of coefficients differs by its flux: the upwind cell
  // carries it.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    if (c1 == 0 || c2 == 0) continue;
    const double toward2 = sideCoefficients(m, m.Ftype2[s])[c2], toward1 = sideCoefficients(m, m.Ftype1[s])[c1];
    ASSERT_NEAR(toward2 - toward1, m.Fflux[s], 1e-9) << s;
  }
  // The neighbour sum is the conservative centre coefficient, so a uniform
  // field solves Cap phi = sum a_nb phi exactly.
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double Cap = neighbourSum(m, c);
    ASSERT_GT(Cap, 0.0);
    EXPECT_NEAR(Cap, conservativeCentre(m, c), 1e-9 * Cap) << c;
  }
}

TEST(DiffusionCoefficients, AFieldWithADefectDriftsByDefectOverCap) {
  test::BoxChannel box;
  Model& m = box.m;
  // Uniform flow through the closed box: the cells at the walls have a
  // continuity defect.
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = 0.4, m.Cyvel[c] = 0.1, m.Czvel[c] = 0.0, m.Pres[c] = 0.0, m.CinvAp[c] = 1e-3;
  }
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  varyingViscosity(m);
  m.eq.Equation = 1;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  int withDefect = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double defect = test::netOutflow(m, c);
    const double rowSum = neighbourSum(m, c), Cap = conservativeCentre(m, c);
    EXPECT_NEAR(Cap - rowSum, defect, 1e-9) << c;
    // One point update of the uniform field phi = 1 with the conservative
    // centre coefficient.
    const double phi = rowSum / Cap;
    EXPECT_NEAR(phi - 1.0, -defect / Cap, 1e-12) << c;
    withDefect += std::fabs(defect) > 1.0;
  }
  EXPECT_GT(withDefect, 10);
}

TEST(DiffusionCoefficients, HybridSchemeFaceByFace) {
  test::BoxChannel box;
  Model& m = box.m;
  varyingViscosity(m);
  m.eq.Equation = 1;
  // Give every face a flux; the bed-side faces get multiples of their
  // diffusion so the power law is tried at its points.
  const double peclets[] = {0.0, 0.5, -3.0, 10.0, -25.0};
  int vertical = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    if (c1 == 0 || c2 == 0) {
      m.Fflux[s] = 0.0;
      continue;
    }
    const double d1 = m.Fdist1[s], d2 = m.Fdist2[s];
    const bool bedSide = m.Ftype2[s] == 5;
    const double* G = bedSide ? m.Cgammaz.data() : m.Cgamma.data();
    const double D = m.Farea[s] * (d2 * G[c1] + d1 * G[c2]) / ((d1 + d2) * (d1 + d2));
    m.Fflux[s] = bedSide ? peclets[vertical++ % 5] * D : 40.0 * std::sin(s);
  }
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  vertical = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    if (c1 == 0 || c2 == 0) continue;
    const double F = m.Fflux[s], d1 = m.Fdist1[s], d2 = m.Fdist2[s];
    const bool bedSide = m.Ftype2[s] == 5;
    const double* G = bedSide ? m.Cgammaz.data() : m.Cgamma.data();
    const double D = m.Farea[s] * (d2 * G[c1] + d1 * G[c2]) / ((d1 + d2) * (d1 + d2));
    double part = D;  // lateral faces: full diffusion (F 76 = 1)
    if (bedSide) {
      // Power law: D at no flow, (1 - Pe/10)^5 D below a Peclet number of 10, nothing above.
      const double Pe = std::fabs(peclets[vertical++ % 5]);
      part = Pe >= 10.0 ? 0.0 : D * std::pow(1.0 - 0.1 * Pe, 5);
    }
    ASSERT_NEAR(sideCoefficients(m, m.Ftype1[s])[c1], part + std::max(-F, 0.0), 1e-9) << s;
    ASSERT_NEAR(sideCoefficients(m, m.Ftype2[s])[c2], part + std::max(F, 0.0), 1e-9) << s;
  }
}

TEST(WaterDensity, FollowsTheLawOfFreshWater) {
  auto law = [](double T) { return 999.9726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(T - 4.029325), 1.894816)); };
  EXPECT_DOUBLE_EQ(waterDensity(4.029325), 999.9726);  // the maximum
  EXPECT_NEAR(waterDensity(20.0), law(20.0), 1e-12);
  EXPECT_NEAR(waterDensity(20.0), 998.2, 0.1);  // tables give 998.21
  EXPECT_NEAR(waterDensity(0.0), law(0.0), 1e-12);
  EXPECT_NEAR(relativeDensityDifference(20.0, 10.0), (law(20.0) - law(10.0)) / 1000.0, 1e-15);
  EXPECT_LT(relativeDensityDifference(20.0, 10.0), 0.0);  // warm water is lighter
}

}  // namespace
}  // namespace nivra
