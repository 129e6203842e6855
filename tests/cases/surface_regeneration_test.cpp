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

// Where a shallower column loses cells the numbers of every later cell
// shift: a steady run's field must move with its columns, not stay with
// the numbers. Each cell is marked with its column before the move; after
// it every cell of a column holds that column's mark, 1/Ap included, and
// the run is still steady (no old-value arrays left behind).
TEST(SurfaceRegeneration, WhenColumnsChangeTheirCellsASteadyRunMovesItsFieldWithThem) {
  const auto r = test::computeReach(0);
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  ASSERT_TRUE(m.Cxvel_old.null()) << "the reach was to be a steady run";
  const int cells = m.grid.NoCells;
  auto markColumns = [&] {
    for (int b = 1; b <= m.grid.NoColumns; ++b)
      for (int c = m.Bcellt[b]; c < m.Bcellt[b] + m.Bnocells[b]; ++c) m.Cxvel[c] = m.Pres[c] = m.CinvAp[c] = b;
  };
  markColumns();
  // Lower the water of the upstream half of the reach to a tenth of its depth.
  const int half = m.ctl.MaxI / 2, top = m.ctl.MaxK;
  for (int i = 1; i <= half; ++i)
    for (int j = 1; j <= m.ctl.MaxJ; ++j)
      m.Zgrid(i, j, top) = m.Zgrid(i, j, 1) + 0.1 * (m.Zgrid(i, j, top) - m.Zgrid(i, j, 1));

  const RegenerationResult g = regenerateGrid(m, GridChange::WaterSurface);
  ASSERT_EQ(g.status, Regenerated::Complete) << r->dir.read("boogie");
  ASSERT_LT(m.grid.NoCells, cells) << "the shallow columns were to lose cells";
  for (int b = 1; b <= m.grid.NoColumns; ++b)
    for (int c = m.Bcellt[b]; c < m.Bcellt[b] + m.Bnocells[b]; ++c) {
      ASSERT_EQ(m.Cxvel[c], b) << "cell " << c << " of column " << b;
      ASSERT_EQ(m.Pres[c], b) << "cell " << c << " of column " << b;
      ASSERT_EQ(m.CinvAp[c], b) << "cell " << c << " of column " << b;
    }
  EXPECT_TRUE(m.Cxvel_old.null());
  EXPECT_TRUE(m.Cwork3e4.null());
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_TRUE(std::isfinite(m.Fflux[s])) << "surface " << s;
}

}  // namespace
}  // namespace nivra
