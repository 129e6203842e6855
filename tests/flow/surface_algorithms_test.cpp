// Water-level algorithms of their own: the continuity-driven level change
// of F 36 = 5 and 6 and the finishing steps of F 36 = 7.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/equation_state.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

double level(const Model& m, int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK); }

// Three by three columns of two 0.5 m cells (1 m deep) on 1 m squares;
// the flow q (l/s) through each of the two faces between the middle column
// (3, 3) and the one south of it (3, 2), positive northwards.
struct NorthFlow : BoxChannel {
  static constexpr double dt = 10.0;
  int south, middle;  // bottom cells of (3, 2) and (3, 3)
  explicit NorthFlow(double q) : BoxChannel(boxShape(3, 3, 2, 1.0, 1.0, 1.0)) {
    m.ctl.TimeStep = dt;
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    south = bottomCell(m, 3, 2), middle = bottomCell(m, 3, 3);
    for (int c : cellsUp(m.mesh, middle)) m.Fflux[m.Csurfs[c]] = q;
  }
};

// Inflow through the south side couples the column to its southern
// neighbour (two faces of 2 l/s over the side height 2 x 1 m: 2), the
// centre keeps dt x bed area, the source is the top cell's net inflow; the
// neighbour the water leaves adds 2 to its centre. Reversed, the roles swap:
// outflow through the south side costs the centre what it costs through the
// north side.
TEST(SurfaceAlgorithm56, UpwindCoefficientsOfTheColumnSides) {
  for (double q : {2.0, -2.0}) {
    NorthFlow f(q);
    Model& m = f.m;
    surfaceAlgorithm56(m);
    const int in = q > 0 ? f.middle : f.south, out = q > 0 ? f.south : f.middle;
    EXPECT_NEAR(q > 0 ? m.Cas[in] : m.Can[in], 2.0, 1e-12) << q;
    EXPECT_NEAR(m.Cap[in], NorthFlow::dt * 1.0, 1e-9) << q;
    EXPECT_NEAR(m.Cap[out], NorthFlow::dt * 1.0 + 2.0, 1e-9) << q;
    EXPECT_EQ(m.Cas[out] + m.Can[out] + m.Cae[out] + m.Caw[out], 0.0);
    EXPECT_NEAR(m.Csource[in], 0.001 * std::fabs(q), 1e-15) << q;
    EXPECT_NEAR(m.Csource[out], -0.001 * std::fabs(q), 1e-15) << q;
    EXPECT_EQ(m.Cap[m.Ccellt[in]], 1e20);  // cells above the bottom carry nothing
  }
}

// The solved change of the two columns (a lower-triangular pair: the
// southern one alone, the middle one with its upwind neighbour) reaches the
// grid points as the mean over their columns; a point of other columns only
// keeps its level. The equation number of the caller is left as it was.
TEST(SurfaceAlgorithm56, MovesThePointsByTheMeanChangeOfTheirColumns) {
  NorthFlow f(2.0);
  Model& m = f.m;
  m.eq.Equation = 1;
  surfaceAlgorithm56(m);
  const double south = -0.002 / (NorthFlow::dt + 2.0);
  const double middle = (0.002 + 2.0 * south) / NorthFlow::dt;
  EXPECT_NEAR(m.Cf[f.south], south, 1e-12);
  EXPECT_NEAR(m.Cf[f.middle], middle, 1e-12);
  EXPECT_NEAR(level(m, 2, 2), 1.0 + (south + middle) / 4, 1e-12);  // corners (2..3, 2..3)
  EXPECT_NEAR(level(m, 3, 1), 1.0 + south / 2, 1e-12);             // corners (3, 2), (4, 2)
  EXPECT_NEAR(level(m, 1, 1), 1.0, 1e-15);
  EXPECT_EQ(m.Zgrid(2, 2, m.ctl.MaxK + 1), level(m, 2, 2));
  EXPECT_EQ(m.eq.Equation, 1);
}

// A still pool keeps its levels.
TEST(SurfaceAlgorithm56, StillPoolKeepsItsLevels) {
  NorthFlow f(0.0);
  surfaceAlgorithm56(f.m);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(level(f.m, i, j), 1.0);
}

// ---- F 36 = 7 finishing steps ----

// Still water: every column weighs alike and a point moves by the relaxed
// plain mean; a column whose flow points at the point takes nearly all the
// weight.
TEST(SurfaceAlgorithm7Finish, WeightsTheColumnsWhoseFlowPointsAtThePoint) {
  BoxChannel ch(boxShape(2, 2, 2, 1.0, 1.0, 1.0));
  Model& m = ch.m;
  m.ctl.RefLevel = 0.5;  // the relaxation of the level changes
  const int cells[] = {bottomCell(m, 2, 2), bottomCell(m, 2, 3), bottomCell(m, 3, 3), bottomCell(m, 3, 2)};
  const double change[] = {0.1, 0.2, 0.3, 0.4};
  for (int k = 0; k < 4; ++k) m.Cf[cells[k]] = change[k];
  surfaceAlgorithm7Finish(m);
  EXPECT_NEAR(level(m, 2, 2), 1.0 + 0.5 * 0.25, 1e-9);  // the 1e-20 guard against 4e-10 of weight
  EXPECT_NEAR(level(m, 1, 1), 1.0 + 0.5 * 0.1, 1e-9);

  BoxChannel flowing(boxShape(2, 2, 2, 1.0, 1.0, 1.0));
  Model& n = flowing.m;
  n.ctl.RefLevel = 0.5;
  for (int k = 0; k < 4; ++k) n.Cf[bottomCell(n, k < 2 ? 2 : 3, k == 0 || k == 3 ? 2 : 3)] = change[k];
  const int c = bottomCell(n, 3, 3);  // its centre lies north-east of point (2, 2)
  n.Cxvel[c] = n.Xgrid(2, 2) - n.Cxcenter[c], n.Cyvel[c] = n.Ygrid(2, 2) - n.Cycenter[c];
  surfaceAlgorithm7Finish(n);
  EXPECT_NEAR(level(n, 2, 2), 1.0 + 0.5 * 0.3, 1e-9);
}

// F 229 = 1 on a channel of five by three columns whose column (5, 3) is
// missing: the inner column (4, 3) loses its water through the open east
// side, whose two points are raised to the column's top less the friction
// loss over half the cell; a point above that is never lowered, and the
// columns on the block's first and last lines are not visited.
TEST(SurfaceAlgorithm7Step, RaisesTheOpenOutflowSideOfInnerColumns) {
  BoxChannel ch(boxShape(5, 3, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.F229Option = 1; }));
  Model& m = ch.m;
  m.ctl.TimeStep = 1.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 1.0, m.Cyvel[c] = 0.0;
  m.Zgrid(5, 3, 0) = 0.0;  // no column at (5, 3)
  const int K = m.ctl.MaxK;
  m.Zgrid(4, 3, K) = 0.8;   // east side of (4, 3): raised
  m.Zgrid(4, 2, K) = 1.5;   //   above the top: kept
  m.Zgrid(6, 3, K) = 0.8;   // last line of the block: not visited
  surfaceAlgorithm7Step(m);
  const double h = 0.5, M = m.ctl.StricklerCoefficient;  // top cell height, Strickler
  const double Kf = M * std::pow(h, 0.666667), loss = 0.5 / (Kf * Kf);
  EXPECT_NEAR(level(m, 4, 3), 1.0 - loss, 1e-9);
  EXPECT_EQ(level(m, 4, 2), 1.5);
  EXPECT_EQ(level(m, 6, 3), 0.8);
}

}  // namespace
}  // namespace nivra
