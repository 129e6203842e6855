// Correction of the face fluxes of block 1 cross-section by cross-section:
// the east fluxes of each section scaled so that the section carries the
// inflow discharge, the east and west totals balanced, and a mode switched
// off leaving every flux as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/boundaries/boundaries.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// 6 x 3 columns of 3 cells; every face flux a different value.
struct Sections {
  std::unique_ptr<test::BoxChannel> box = std::make_unique<test::BoxChannel>(test::boxShape(6, 3, 3, 1.0, 1.0, 1.0));
  Model& m = box->m;
  const Block& b = m.grid.blocks[1];

  Sections(int mode, double factor) {
    m.ctl.F360Value1 = mode;
    m.ctl.F360Value2 = factor;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 10.0 + (s * 37) % 11;
  }
  // The total flux through side d of the cells of cross-section i.
  double total(int i, int d) const {
    double sum = 0.0;
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) sum += m.Fflux[m.mesh.surf[d][c]];
    return sum;
  }
  std::vector<double> fluxes() const { return {m.Fflux.data(), m.Fflux.data() + m.grid.NoSurfaces + 1}; }
  void correct() { ASSERT_EQ(CorrectCrossSectionFlux(m), 0); }
};

constexpr int East = MeshView::East, West = MeshView::West;

TEST(CrossSectionFlux, ScalesEverySectionToTheDischarge) {
  Sections s(1, 1.1);
  const double Q = 900.0;  // l/s, far above what any section carries
  s.m.flow.groups[1].discharge = Q;
  const double lastSection = s.total(s.b.iend, East);
  s.correct();
  for (int i = s.b.istart; i < s.b.iend; ++i) EXPECT_NEAR(s.total(i, East), Q, 1e-9 * Q) << "section " << i;
  EXPECT_EQ(s.total(s.b.iend, East), lastSection);  // the sections end before the last line
}

TEST(CrossSectionFlux, LeavesASectionWithinTheBandAlone) {
  Sections s(1, 1.1);
  const int i = s.b.istart + 1;
  s.m.flow.groups[1].discharge = 1.05 * s.total(i, East);
  const double before = s.total(i, East);
  s.correct();
  EXPECT_EQ(s.total(i, East), before);
}

// The east fluxes of section i multiplied by growth(i): with a growth that
// falls along the channel each section's west total (the east total of the
// section before) exceeds its east total, and each section raises its east
// fluxes to it in turn, so every section ends balanced. With a growth that
// rises, each section raises its west fluxes, which are the east fluxes of
// the section before: only the last section stays balanced.
TEST(CrossSectionFlux, BalancesEastAndWestTotals) {
  for (bool falling : {true, false}) {
    Sections s(3, 1.0 + 1e-9);
    for (int i = s.b.istart; i <= s.b.iend; ++i)
      for (int j = s.b.jstart; j <= s.b.jend; ++j)
        for (int c : cellsUp(s.m.mesh, bottomCell(s.m, i, j)))
          s.m.Fflux[s.m.mesh.surf[East][c]] *= falling ? 1.0 / (1.0 + 0.1 * i) : 1.0 + 0.1 * i;
    s.correct();
    const int first = s.b.istart + 1, last = s.b.iend - 2;
    ASSERT_LT(first, last);
    for (int i = falling ? first : last; i <= last; ++i)
      EXPECT_NEAR(s.total(i, West), s.total(i, East), 1e-9 * s.total(i, East)) << falling << " section " << i;
    if (!falling) {
      EXPECT_GT(s.total(first, East), s.total(first, West) * 1.01);
    }
  }
}

TEST(CrossSectionFlux, SwitchedOffOrUnknownModesChangeNothing) {
  for (int mode : {0, 6, 99}) {
    Sections s(mode, 0.5);
    s.m.flow.groups[1].discharge = 900.0;
    const std::vector<double> before = s.fluxes();
    s.correct();
    EXPECT_EQ(s.fluxes(), before) << mode;
  }
}

TEST(CrossSectionFlux, ASectionWithoutFluxIsNotDividedBy) {
  Sections s(1, 1.1);
  s.m.flow.groups[1].discharge = 900.0;
  for (int sf = 1; sf <= s.m.grid.NoSurfaces; ++sf) s.m.Fflux[sf] = 0.0;
  s.correct();
  for (int sf = 1; sf <= s.m.grid.NoSurfaces; ++sf) ASSERT_EQ(s.m.Fflux[sf], 0.0);
}

}  // namespace
}  // namespace nivra
