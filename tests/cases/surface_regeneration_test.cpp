// The grid regenerated under a water surface that did not move must leave
// a converged flow as it was: the same cells, the same field and the same
// face fluxes, pressure-smoothing term included. A free-surface run
// regenerates its grid every few outer iterations, and a regeneration that
// disturbs the fluxes of a converged flow keeps it from ever converging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/model.h"
#include "support/reach_case.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

std::vector<double> cellsOf(const Array<double>& a, int cells) { return {a.data() + 1, a.data() + 1 + cells}; }

TEST(SurfaceRegeneration, UnderTheSameSurfaceAConvergedFlowKeepsItsFieldAndFaceFluxes) {
  const auto r = test::computeReach(0);
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  Model& m = *r->m;
  const int cells = m.grid.NoCells, surfaces = m.grid.NoSurfaces;
  const std::vector<double> flux(m.Fflux.data() + 1, m.Fflux.data() + 1 + surfaces);
  const std::vector<double> invAp = cellsOf(m.CinvAp, cells), u = cellsOf(m.Cxvel, cells),
                            p = cellsOf(m.Pres, cells), k = cellsOf(m.Ckinen, cells);
  double largest = 0.0;
  for (double f : flux) largest = std::max(largest, std::fabs(f));
  ASSERT_GT(largest, 0.0);

  const RegenerationResult g = regenerateGrid(m, GridChange::WaterSurface);
  ASSERT_EQ(g.status, Regenerated::Complete) << r->dir.read("boogie");
  ASSERT_EQ(m.grid.NoCells, cells);
  ASSERT_EQ(m.grid.NoSurfaces, surfaces);

  // A steady run keeps every value with its cell number, 1/Ap with them.
  EXPECT_EQ(cellsOf(m.CinvAp, cells), invAp);
  EXPECT_EQ(cellsOf(m.Cxvel, cells), u);
  EXPECT_EQ(cellsOf(m.Pres, cells), p);
  EXPECT_EQ(cellsOf(m.Ckinen, cells), k);
  // The fluxes of the converged run are the corrected ones of its last
  // pressure step, and the levels are read back from the grid file's six
  // decimals; recomputed, they stay within 1e-4 of the largest flux
  // (without the smoothing term they differ by per cent).
  for (int s = 1; s <= surfaces; ++s)
    ASSERT_NEAR(m.Fflux[s], flux[s - 1], 1e-4 * largest) << "surface " << s;
}

}  // namespace
}  // namespace nivra
