// The pressure-correction step on three cells in a row, a closed box of
// water: the fluxes from the velocities, the defects of the three cells,
// the correction that removes them and the statistics the iteration check
// reads, all worked out here by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/flow.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// The face between cells a and b.
int faceBetween(const Model& m, int a, int b) {
  for (int s = 1; s <= m.grid.NoSurfaces; ++s)
    if ((m.Fcell1[s] == a && m.Fcell2[s] == b) || (m.Fcell1[s] == b && m.Fcell2[s] == a)) return s;
  return 0;
}

// Net inflow of cell c through all of its faces (kg/s).
double netInflow(const Model& m, int c) {
  double in = 0.0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (m.Fcell1[s] == c) in -= m.Fflux[s];
    if (m.Fcell2[s] == c) in += m.Fflux[s];
  }
  return in;
}

struct ThreeCells {
  test::BoxChannel box{test::BoxChannelShape{.columnsX = 3, .columnsY = 1, .cellsPerColumn = 1}};
  Model& m = box.m;
  ThreeCells() {
    GridTopology& g = m.grid;
    EXPECT_EQ(g.NoCells, 3);
    g.FirstCell = 1, g.LastCell = 3, g.FirstSurface = 1, g.LastSurface = g.NoSurfaces;
    m.eq.ResidualRef[4] = 1.0;
    m.ctl.SolverSweeps[4] = 200;  // the chain solved to round-off
    for (int c = 1; c <= 3; ++c) m.Pres[c] = 0.0, m.CinvAp[c] = 1e-3;
  }
};

TEST(PressureStep, ThreeCellsInARowLoseTheirDefects) {
  ThreeCells t;
  Model& m = t.m;
  // Cells 1, 2, 3 along x, 1 m x 1 m x 1 m: faces of 1 m2. With a flat
  // pressure a face carries 1000 x area x the mean velocity of its cells.
  const double u[4] = {0.0, 0.3, 0.1, -0.2};
  for (int c = 1; c <= 3; ++c) m.Cxvel[c] = u[c], m.Cyvel[c] = 0.0, m.Czvel[c] = 0.0;
  const double F12 = 1000.0 * 0.5 * (u[1] + u[2]);  // 200 kg/s from cell 1 into 2
  const double F23 = 1000.0 * 0.5 * (u[2] + u[3]);  // -50 kg/s: from cell 3 into 2
  const double defect[4] = {0.0, -F12, F12 - F23, F23};  // -200, 250, -50

  ASSERT_EQ(SimplePressure(m, 1), 0);

  // The statistics are those of the defects before the correction.
  EXPECT_NEAR(m.eq.ContinuityDefect, 0.0, 1e-9);  // a closed box holds its water
  EXPECT_NEAR(m.eq.DefMax, 250.0, 1e-9);
  EXPECT_EQ(m.eq.DefectCell, 2);
  for (int c = 1; c <= 3; ++c) EXPECT_NEAR(m.Csource[c], defect[c], 1e-9) << c;
  // The correction is tied to the last cell, which ends at -0.001.
  EXPECT_NEAR(m.Cf[3], -0.001, 1e-9);
  // The corrected fluxes carry nothing between the cells any more, and no
  // cell gains or loses water.
  EXPECT_NEAR(m.Fflux[faceBetween(m, 1, 2)], 0.0, 1e-6);
  EXPECT_NEAR(m.Fflux[faceBetween(m, 2, 3)], 0.0, 1e-6);
  for (int c = 1; c <= 3; ++c) EXPECT_NEAR(netInflow(m, c), 0.0, 1e-6) << c;
  EXPECT_EQ(m.eq.Equation, 4);
}

}  // namespace
}  // namespace nivra
