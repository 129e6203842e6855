// The faces next to a boundary on one side take their velocity from the
// quadratic through the two cells and the cell behind the inner one: on a
// uniform grid that is exact for a linear field, so the flux is the field
// at the face centre times the face vector, and a uniform field keeps its
// own value (the weights add up to one).
#include <gtest/gtest.h>

#include <cmath>

#include "flow/flow.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

double u(double x, double y, double z) { return 0.3 + 0.5 * x - 0.2 * y + 0.7 * z; }
double v(double x, double y, double z) { return -0.1 + 0.25 * x + 0.4 * y - 0.3 * z; }
double w(double x, double y, double z) { return 0.05 - 0.02 * x + 0.01 * y + 0.2 * z; }

TEST(PseudoVelocityFaces, OneSidedFacesCarryALinearFieldExactly) {
  test::BoxChannel box;
  Model& m = box.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double x = m.Cxcenter[c], y = m.Cycenter[c], z = m.Czcenter[c];
    m.Cxvel[c] = u(x, y, z), m.Cyvel[c] = v(x, y, z), m.Czvel[c] = w(x, y, z);
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = -7.0;  // a value no face computes
  m.grid.FirstSurface = 1, m.grid.LastSurface = m.grid.NoSurfaces;
  boundaryFaceFluxes(m);
  int oneSided = 0, kept = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    const bool faceBetweenCells = c1 > 0 && c2 > 0;
    if (!faceBetweenCells || (m.Fcell1back[s] > 0) == (m.Fcell2back[s] > 0)) {
      EXPECT_EQ(m.Fflux[s], -7.0) << "surface " << s;
      ++kept;
      continue;
    }
    ++oneSided;
    const double x = 0.5 * (m.Cxcenter[c1] + m.Cxcenter[c2]), y = 0.5 * (m.Cycenter[c1] + m.Cycenter[c2]),
                 z = 0.5 * (m.Czcenter[c1] + m.Czcenter[c2]);
    const double expected = 1000.0 * (u(x, y, z) * m.Fareax[s] + v(x, y, z) * m.Fareay[s] + w(x, y, z) * m.Fareaz[s]);
    EXPECT_NEAR(m.Fflux[s], expected, 1e-9 * (1.0 + std::fabs(expected))) << "surface " << s;
  }
  EXPECT_GT(oneSided, 0);
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace nivra
