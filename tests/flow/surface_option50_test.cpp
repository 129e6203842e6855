// Surface option 50 and the column helpers of the free surface: the
// Froude-dependent level coefficients and the level change each column
// accumulates from the flow into its top cell, the direction weight of a
// column at a grid point, the transfer of the column changes to the grid
// points, the smoothing of the surface and the column averages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

constexpr double G = 9.81;

// ---- the neighbour weight of a column side ----

// A side with 10 l/s entering (upstream) and one with 10 l/s leaving
// (downstream), across Froude numbers: 5 % of the flow on every side, the
// downstream side weighted in slow flow, the upstream side in fast flow,
// fading linearly to nothing at Fr = 1 (where the downstream side takes its
// full weight again).
TEST(LevelNeighbourCoefficient, FollowsTheFroudeNumber) {
  struct Row {
    double Fr, upstream, downstream;
  } rows[] = {
      {0.3, 0.5, 10.0},  {0.5, 0.5, 10.0},   {0.75, 0.5, 0.5 + 9.5 * 0.5}, {0.99, 0.5, 0.5 + 9.5 * 0.02},
      {1.0, 0.5, 10.0},  {1.01, 0.5 + 9.5 * 0.02, 0.5}, {1.25, 0.5 + 9.5 * 0.5, 0.5},
      {1.5, 10.0, 0.5},  {2.0, 10.0, 0.5},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(levelNeighbourCoefficient(10.0, r.Fr), r.upstream, 1e-12) << "Fr " << r.Fr;
    EXPECT_NEAR(levelNeighbourCoefficient(-10.0, r.Fr), r.downstream, 1e-12) << "Fr " << r.Fr;
  }
  EXPECT_EQ(levelNeighbourCoefficient(0.0, 0.3), 0.0);
  EXPECT_EQ(levelNeighbourCoefficient(0.0, 2.0), 0.0);
}

// ---- the level coefficients of a channel in through-flow ----

// Three columns of two 2 m x 1 m x 0.5 m cells (1 m deep) with the same
// flow Q (l/s) through every cross-section face. The Froude number of a
// column is its mean velocity: 2 faces of 0.5 m2 carry 2 Q on each side,
// u = 0.001 Q / 0.5, Fr = u / sqrt(g 1 m). Q is chosen for Fr = 1.25.
struct ThroughFlow : BoxChannel {
  static constexpr double dt = 10.0;
  double Q = 1.25 * std::sqrt(G * 1.0) * 0.5 / 0.001;
  ThroughFlow()
      : BoxChannel(boxShape(3, 1, 2, 2.0, 1.0, 1.0, [](ControlVars& c) { c.FreeSurfaceAlgorithm = 50; })) {
    m.ctl.TimeStep = dt;
    const MeshView& v = m.mesh;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      for (int d : {MeshView::West, MeshView::East})
        if (v.isSurface(v.surf[d][c])) m.Fflux[v.surf[d][c]] = Q;
  }
  int bottom(int i) const { return bottomCell(m, i, 2); }
  int top(int i) const { return columnTop(m.mesh, bottom(i)); }
};

TEST(FroudeLevelCoeff, WeightsTheUpstreamSideOfASupercriticalColumn) {
  ThroughFlow ch;
  Model& m = ch.m;
  const int c = ch.bottom(3);  // the middle column
  ASSERT_GT(c, 0);
  ASSERT_NEAR(m.Farea[m.mesh.surf[MeshView::West][c]], 0.5, 1e-9);
  ASSERT_EQ(froudeLevelCoeff(m), 0);
  const double side = 2.0 * ch.Q;  // both cells of the column
  // Fr = 1.25: the upstream (west) side 5 % + 95 % x (2 Fr - 2) = 0.5 of the flow.
  EXPECT_NEAR(m.Caw[c], side * (0.05 + 0.95 * 0.5), 1e-7 * side);
  EXPECT_NEAR(m.Cae[c], side * 0.05, 1e-7 * side);
  EXPECT_NEAR(m.Cas[c], 0.0, 1e-12);
  EXPECT_NEAR(m.Can[c], 0.0, 1e-12);
  const double storage = 1000.0 * 2.0 * 1.0 / ThroughFlow::dt;  // bed area 2 m2, depth 1 m
  EXPECT_NEAR(m.Cap[c], m.Caw[c] + m.Cae[c] + storage, 1e-7 * m.Cap[c]);
}

// A column takes the flow into its top cell as a rise of its level,
// 0.001 dt F / area, and keeps adding it up; a downward flow lowers it.
TEST(FroudeLevelCoeff, AccumulatesTheFlowIntoTheTopCell) {
  ThroughFlow ch;
  Model& m = ch.m;
  const MeshView& v = m.mesh;
  const double F[] = {0.0, 0.0, 40.0, -20.0, 0.0};  // by column i = 2..4
  for (int i = 2; i <= 4; ++i) m.Fflux[v.surf[MeshView::Bottom][ch.top(i)]] = F[i];
  ASSERT_EQ(froudeLevelCoeff(m), 0);
  ASSERT_EQ(froudeLevelCoeff(m), 0);
  for (int i = 2; i <= 4; ++i) {
    const int b = m.Cbedcell[ch.bottom(i)];
    EXPECT_NEAR(m.Bwork5a0[b], 2.0 * 0.001 * ThroughFlow::dt * F[i] / 2.0, 1e-15) << "column " << i;
  }
  EXPECT_EQ(m.Bwork5a0[0], 0.0);
}

// Cells of a second block get neither coefficients nor level changes.
TEST(FroudeLevelCoeff, LeavesCellsOutsideTheFirstBlock) {
  ThroughFlow ch;
  Model& m = ch.m;
  const int c = ch.bottom(4);
  m.grid.blocks[1].cellend = ch.bottom(3) + 1;  // block 1 ends after the middle column
  m.Caw[c] = -7.0;
  m.Fflux[m.mesh.surf[MeshView::Bottom][ch.top(4)]] = 40.0;
  ASSERT_EQ(froudeLevelCoeff(m), 0);
  EXPECT_EQ(m.Caw[c], -7.0);
  EXPECT_EQ(m.Bwork5a0[m.Cbedcell[c]], 0.0);
}

// ---- the direction weight of a column at a grid point ----

TEST(FlowAngleWeight, TurnsFromUpstreamToDownstreamPointsWithTheFroudeNumber) {
  BoxChannel ch(boxShape(2, 2, 2, 2.0, 1.0, 1.0));
  Model& m = ch.m;
  const int c = bottomCell(m, 2, 2), i = 2, j = 2;
  const double dx = m.Xgrid(i, j) - m.Cxcenter[c], dy = m.Ygrid(i, j) - m.Cycenter[c];
  struct Row {
    const char* point;
    double u, v, w;  // velocity of the cell, and the weight at Fr below 0.5
  } rows[] = {{"downstream", dx, dy, 0.0}, {"upstream", -dx, -dy, 1.0}, {"beside", -dy, dx, 0.5}};
  for (const Row& r : rows) {
    m.Cxvel[c] = r.u, m.Cyvel[c] = r.v;
    for (double Fr : {0.2, 0.5, 1.0, 1.5, 3.0}) {
      m.Bfroude[m.Cbedcell[c]] = Fr;
      const double expected = Fr <= 0.5 ? r.w : Fr >= 1.5 ? 1.0 - r.w : r.w + (Fr - 0.5) * (1.0 - 2.0 * r.w);
      EXPECT_NEAR(flowAngleWeight(m, c, i, j), expected, 1e-9) << r.point << " Fr " << Fr;
    }
    m.Bfroude[m.Cbedcell[c]] = 1.0;
    EXPECT_NEAR(flowAngleWeight(m, c, i, j), 0.5, 1e-9) << r.point;
  }
}

// ---- the transfer of the column changes to the grid points ----

// Four columns (2 x 2) with their own accumulated changes.
struct FourColumns : BoxChannel {
  explicit FourColumns(int mode)
      : BoxChannel(boxShape(2, 2, 2, 2.0, 1.0, 1.0, [mode](ControlVars& c) {
          c.FreeSurfaceAlgorithm = 50;
          c.SurfaceOption50Param = mode;
        })) {
    setChange(2, 2, 0.1), setChange(2, 3, 0.2), setChange(3, 3, 0.3), setChange(3, 2, 0.4);
  }
  void setChange(int i, int j, double dz) { m.Bwork5a0[m.Cbedcell[bottomCell(m, i, j)]] = dz; }
  double level(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK); }
  // The transfer alone: a sediment run stops before the regeneration.
  void transferOnly() {
    m.ctl.TransientSediment = 1;
    ASSERT_EQ(updateSurfaceOption50(m), 0);
  }
};

TEST(UpdateSurfaceOption50, PlainMeanOfTheColumnsAroundEachPoint) {
  FourColumns f(1);
  f.transferOnly();
  const Model& m = f.m;
  EXPECT_NEAR(f.level(2, 2), 1.0 + 0.25, 1e-12);         // all four columns
  EXPECT_NEAR(f.level(1, 1), 1.0 + 0.1, 1e-12);          // the corner: its one column
  EXPECT_NEAR(f.level(2, 1), 1.0 + (0.1 + 0.4) / 2, 1e-12);  // an edge: two columns
  EXPECT_NEAR(f.level(3, 3), 1.0 + 0.3, 1e-12);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.Zgrid(i, j, m.ctl.MaxK + 1), f.level(i, j));
}

// Still water: every column weighs 0.5 at every point, so a point moves by
// the weighted mean divided once more by the number of columns.
TEST(UpdateSurfaceOption50, DirectionWeightedMeanStillDividesByTheColumns) {
  FourColumns f(2);
  f.transferOnly();
  EXPECT_NEAR(f.level(2, 2), 1.0 + 0.25 / 4, 1e-12);
  EXPECT_NEAR(f.level(2, 1), 1.0 + (0.1 + 0.4) / 2 / 2, 1e-12);
}

// A corner point whose only column flows straight towards it in slow flow
// (the point lies downstream of the centre, Fr = 1 / sqrt(g 1 m) = 0.32)
// gets that column's weight 0: the point keeps its level (no 0/0).
TEST(UpdateSurfaceOption50, PointWithoutWeightKeepsItsLevel) {
  FourColumns f(2);
  Model& m = f.m;
  const int c = bottomCell(m, 2, 2);
  m.Cxcenter[c] = m.Xgrid(1, 1) + 1.0, m.Cycenter[c] = m.Ygrid(1, 1);
  for (int x : cellsUp(m.mesh, c)) m.Cxvel[x] = -1.0, m.Cyvel[x] = 0.0;
  f.transferOnly();
  EXPECT_EQ(f.level(1, 1), 1.0);
  EXPECT_TRUE(std::isfinite(f.level(2, 2)));
}

TEST(UpdateSurfaceOption50, ModeThreeMovesNoPoint) {
  FourColumns f(3);
  f.transferOnly();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(f.level(i, j), 1.0);
}

// Outside a sediment run the grid is regenerated under the new surface: the
// columns are 1.25 m deep in the middle, the accumulators start again from
// 0 and the drivers are told.
TEST(UpdateSurfaceOption50, RegeneratesTheGridUnderTheNewSurface) {
  FourColumns f(1);
  Model& m = f.m;
  const double before = m.grid.NoCells;
  m.flags.GridUpdated = 0;
  ASSERT_EQ(updateSurfaceOption50(m), 0) << f.log();
  EXPECT_EQ(m.flags.GridUpdated, 1);
  EXPECT_EQ(m.grid.NoCells, before);
  double volume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) volume += m.Cvol[c];
  // The water over the 4 x 2 m2 plan: the mean of the corner depths of each column.
  double expected = 0.0;
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j)
      expected += 2.0 * 0.25 * (f.level(i, j) + f.level(i - 1, j) + f.level(i, j - 1) + f.level(i - 1, j - 1));
  EXPECT_NEAR(volume, expected, 1e-9);
  for (int b = 1; b <= m.grid.NoColumns; ++b) EXPECT_EQ(m.Bwork5a0[b], 0.0);
}

// ---- smoothing of the surface ----

// Three by three columns, flat at 1 m with a spike of 2 m at grid point
// (2, 2), smoothed in place point by point.
struct Spike : BoxChannel {
  explicit Spike(int mode, double alpha)
      : BoxChannel(boxShape(3, 3, 2, 1.0, 1.0, 1.0, [mode, alpha](ControlVars& c) {
          c.F154Value1 = mode;
          c.F154Value2 = alpha;
        })) {
    m.Zgrid(2, 2, m.ctl.MaxK) = 2.0;
  }
  double Z(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK); }
  double W(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK + 1); }
};

TEST(SmoothSurfaceLevels, FactorZeroKeepsTheSurfaceAndCopiesIt) {
  Spike s(1, 0.0);
  smoothSurfaceLevels(s.m);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(s.Z(i, j), i == 2 && j == 2 ? 2.0 : 1.0);
      EXPECT_EQ(s.W(i, j), s.Z(i, j));
    }
}

// Factor 1: the spike takes the mean of its (flat) neighbours and is gone;
// every later point sees flat neighbours too.
TEST(SmoothSurfaceLevels, FactorOneFlattensASpike) {
  Spike s(1, 1.0);
  smoothSurfaceLevels(s.m);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(s.Z(i, j), 1.0, 1e-15) << i << ", " << j;
}

// Factor 0.5, worked by hand in the loop order (i outer, j inner, new
// values used at once): (2, 2) = 0.5 x 2 + 0.5 x 1 = 1.5; (2, 3) = 0.5 x 1
// + 0.5 x (1 + 1.5 + 1 + 1) / 4; (3, 2) = 0.5 + 0.5 x (1.5 + 1 + 1 + 1) / 4.
TEST(SmoothSurfaceLevels, HalfFactorInLoopOrder) {
  Spike s(1, 0.5);
  smoothSurfaceLevels(s.m);
  EXPECT_NEAR(s.Z(2, 2), 1.5, 1e-15);
  EXPECT_NEAR(s.Z(2, 3), 0.5 + 0.125 * 4.5, 1e-15);
  EXPECT_NEAR(s.Z(3, 2), 0.5 + 0.125 * 4.5, 1e-15);
}

// Modes 3 and 4 smooth what the copy above the surface holds (here the
// flat surface of the set-up), not the surface itself.
TEST(SmoothSurfaceLevels, WetModesSmoothTheCopy) {
  Spike s(3, 1.0);
  Model& m = s.m;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m.Zgrid(i, j, m.ctl.MaxK + 1) = 1.0;
  m.Zgrid(3, 3, m.ctl.MaxK + 1) = 3.0;
  smoothSurfaceLevels(m);
  // In the loop order, from the copy (flat but 3 m at (3, 3)), not from
  // the 2 m spike of the surface: (2, 2) sees only flat neighbours, (2, 3)
  // and (3, 2) see the copy's spike, (3, 3) their new values.
  EXPECT_NEAR(s.Z(2, 2), 1.0, 1e-15);
  EXPECT_NEAR(s.Z(2, 3), 1.5, 1e-15);
  EXPECT_NEAR(s.Z(3, 2), 1.5, 1e-15);
  EXPECT_NEAR(s.Z(3, 3), 1.25, 1e-15);
  EXPECT_EQ(s.Z(1, 2), 1.0);           // mode 3 leaves the edges
}

// ---- column averages ----

TEST(ComputeColumnAverages, DepthSpeedAndFroudeNumberOfAColumn) {
  BoxChannel ch(boxShape(2, 1, 2, 1.0, 1.0, 1.0));
  Model& m = ch.m;
  const int c = bottomCell(m, 2, 2);
  const int b = m.Cbedcell[c];
  m.Cxvel[c] = 1.0, m.Cyvel[c] = 0.0;
  m.Cxvel[m.Ccellt[c]] = 0.0, m.Cyvel[m.Ccellt[c]] = 3.0;
  computeColumnAverages(m, b, b);
  EXPECT_NEAR(m.Bdepth[b], 1.0, 1e-12);
  const double U = std::sqrt((1.0 + 9.0) / 2.0);  // root-mean-square over equal cells
  EXPECT_NEAR(m.Bfroude[b], U / std::sqrt(G * 1.0), 1e-9);
  EXPECT_NEAR(m.Bdebug[b], 0.0, 1e-15);  // a plane bed has no warp
  // A column without cells: no depth, no Froude number.
  m.Bcellt[b] = 0;
  computeColumnAverages(m, b, b);
  EXPECT_NEAR(m.Bdepth[b], 2e-20, 1e-30);
  EXPECT_EQ(m.Bfroude[b], 0.0);
}

}  // namespace
}  // namespace nivra
