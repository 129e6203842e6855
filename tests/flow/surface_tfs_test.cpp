// The column-wise free-surface update: a still pool keeps its levels, a
// column with a known inflow rises by the volume over its area shared out
// to its corners, the upwind corner weights follow the Froude number, and
// the columns of a slide zone lose the zone's mean change.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "model/fatal.h"
#include "grid/grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "groups_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

// A pool of nx by ny columns of two 2 m x 1 m x 0.5 m cells (1 m deep),
// water at rest with the hydrostatic pressure of its surface at 1 m. The
// grid is not regenerated (a sediment run's own loop would do it).
struct TfsPool : BoxChannel {
  TfsPool(int nx, int ny, int algorithm, int corners, int base = 0, int slideMode = 0)
      : BoxChannel(boxShape(nx, ny, 2, 2.0, 1.0, 1.0, [=](ControlVars& c) {
          c.FreeSurfaceAlgorithm = algorithm;
          c.F179Value1 = corners;
          c.F179Value2 = base;
          c.SlideMode = slideMode;
        })) {
    m.ctl.TimeStep = 10.0;
    m.ctl.TransientSediment = 1;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 9810.0 * (1.0 - m.Czcenter[c]);
  }
  double Z(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK); }
  int top(int i, int j) const { return columnTop(m.mesh, bottomCell(m, i, j)); }
};

TEST(SurfaceTfs, StillPoolKeepsItsLevels) {
  for (int algorithm : {1, 11, 14, 16})
    for (int corners : {0, 1, 2}) {
      TfsPool p(3, 2, algorithm, corners, 2);
      ASSERT_EQ(surface_tfs(p.m, 1), 0);
      const Block& b = p.m.grid.blocks[1];
      for (int i = b.istart - 1; i <= b.iend; ++i)
        for (int j = b.jstart - 1; j <= b.jend; ++j)
          EXPECT_NEAR(p.Z(i, j), 1.0, 1e-12) << "F 36 = " << algorithm << ", F 179 = " << corners << " at " << i
                                             << ", " << j;
    }
}

// Q l/s into the top cell of column (2, 2) through its west face over dt
// raise the column by dt 0.001 Q / A, A its plan area: a quarter to each
// corner, doubled on each side without a neighbour.
TEST(SurfaceTfs, InflowRaisesAColumnByTheVolumeOverTheArea) {
  const double Q = 10.0, dt = 10.0, A = 2.0;
  const double dz = dt * 0.001 * Q / A;  // 0.05 m, below a tenth of the depth
  struct Row {
    int nx, ny;
    double ne, se, nw, sw;  // the corners' share of dz
  } rows[] = {
      {1, 1, 1.0, 1.0, 1.0, 1.0},    // alone: every side open, each corner the whole change
      {2, 2, 0.25, 0.5, 0.5, 1.0},   // at the south-west corner of the block
  };
  for (const Row& r : rows) {
    TfsPool p(r.nx, r.ny, 16, 0);
    Model& m = p.m;
    const int t = p.top(2, 2);
    const int west = m.mesh.surf[MeshView::West][t];
    ASSERT_TRUE(m.mesh.isSurface(west));
    ASSERT_NEAR(m.Fareaz[m.mesh.surf[MeshView::Top][t]], A, 1e-9);
    m.Fflux[west] = Q;
    ASSERT_EQ(surface_tfs(m, 1), 0);
    EXPECT_NEAR(p.Z(2, 2), 1.0 + r.ne * dz, 1e-12) << r.nx;
    EXPECT_NEAR(p.Z(2, 1), 1.0 + r.se * dz, 1e-12) << r.nx;
    EXPECT_NEAR(p.Z(1, 2), 1.0 + r.nw * dz, 1e-12) << r.nx;
    EXPECT_NEAR(p.Z(1, 1), 1.0 + r.sw * dz, 1e-12) << r.nx;
  }
  // The lone column: its mean level rises by the volume over its area.
  TfsPool p(1, 1, 16, 0);
  p.m.Fflux[p.m.mesh.surf[MeshView::West][p.top(2, 2)]] = Q;
  ASSERT_EQ(surface_tfs(p.m, 1), 0);
  const double rise = 0.25 * (p.Z(1, 1) + p.Z(1, 2) + p.Z(2, 1) + p.Z(2, 2)) - 1.0;
  EXPECT_NEAR(rise * A, dt * 0.001 * Q, 1e-12);
}

// The flow along the south-west to north-east diagonal (a > 0): slow flow
// weighs the upstream corner (south-west), fast flow and Fr = 1 the
// downstream one; across the other diagonal (b > 0, towards south-east)
// the north-west and south-east corners in turn. The base weight is shared
// by all four.
TEST(SurfaceTfs, CornerWeightsFollowTheFroudeNumber) {
  struct Row {
    double a, b, Fr, w0;
    TfsCornerWeights w;
  } rows[] = {
      {2.0, 0.0, 0.5, 0.0, {0.0, 0.0, 0.0, 1.0}},
      {2.0, 0.0, 1.0, 0.0, {1.0, 0.0, 0.0, 0.0}},
      {2.0, 0.0, 1.5, 0.0, {1.0, 0.0, 0.0, 0.0}},
      {0.0, 3.0, 0.5, 0.0, {0.0, 0.0, 1.0, 0.0}},
      {0.0, 3.0, 1.5, 0.0, {0.0, 1.0, 0.0, 0.0}},
      {2.0, 0.0, 0.5, 1.0, {1.0 / 6, 1.0 / 6, 1.0 / 6, 3.0 / 6}},
      {-2.0, 1.0, 2.0, 1.0, {1.0 / 7, 2.0 / 7, 1.0 / 7, 3.0 / 7}},
      {0.0, 0.0, 0.0, 0.0, {0.0, 0.0, 0.0, 0.0}},  // still water without a base weight moves no corner
  };
  for (const Row& r : rows) {
    const TfsCornerWeights w = tfsUpwindWeights(r.a, r.b, r.Fr, r.w0);
    EXPECT_NEAR(w.ne, r.w.ne, 1e-12) << r.a << " " << r.b << " Fr " << r.Fr;
    EXPECT_NEAR(w.se, r.w.se, 1e-12) << r.a << " " << r.b << " Fr " << r.Fr;
    EXPECT_NEAR(w.nw, r.w.nw, 1e-12) << r.a << " " << r.b << " Fr " << r.Fr;
    EXPECT_NEAR(w.sw, r.w.sw, 1e-12) << r.a << " " << r.b << " Fr " << r.Fr;
  }
  const double Fr = 0.44;
  EXPECT_NEAR(tfsBaseWeight(1, Fr), 1.0 / (Fr + 0.0001), 1e-12);
  EXPECT_EQ(tfsBaseWeight(2, Fr), 1.0);
  EXPECT_NEAR(tfsBaseWeight(3, Fr), 1.0 / std::pow(Fr + 0.0001, 2), 1e-12);
  EXPECT_NEAR(tfsBaseWeight(4, Fr), 1.0 / std::sqrt(Fr + 0.0001), 1e-12);
  EXPECT_EQ(tfsBaseWeight(0, Fr), 0.0);
}

// F 403: an increment is held to a tenth of the water depth at its corner.
TEST(SurfaceTfs, IncrementsHeldToATenthOfTheDepth) {
  TfsPool p(1, 1, 16, 0);
  p.m.Fflux[p.m.mesh.surf[MeshView::West][p.top(2, 2)]] = 100.0;  // 0.5 m asked for
  ASSERT_EQ(surface_tfs(p.m, 1), 0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(p.Z(i, j), 1.1, 1e-12);
}

// The edges of the discharge groups extrapolated from the levels inside
// with the friction slope of Strickler's formula: an inflow group (west)
// from four lines in, rising upstream; an outflow group (east) from the
// first line in, falling downstream. A column without depth gives no slope
// rather than a division by nothing.
TEST(SurfaceTfs, GroupEdgesFollowTheFrictionSlope) {
  test::GroupChannel ch;  // 6 x 4 columns of 1 m x 1 m, 1 m deep
  Model& m = ch.m;
  DischargeGroup& in = m.flow.groups[1];
  DischargeGroup& out = m.flow.groups[2];
  out.inflow = 0;
  in.discharge = out.discharge = 2000.0;
  ch.alongLineI(1, 1);
  ch.alongLineI(2, ch.ni);
  ch.regenerate();
  ASSERT_GT(in.surfaces, 0);
  ASSERT_GT(out.surfaces, 0);
  m.ctl.FreeSurfaceAlgorithm = 19;  // no level change in the columns
  m.ctl.TransientSediment = 1;
  const int K = m.ctl.MaxK;
  auto level = [](int i) { return 1.0 - 0.01 * i; };
  for (int i = 1; i <= ch.ni; ++i)
    for (int j = 1; j <= ch.nj; ++j) m.Zgrid(i, j, K) = level(i);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 1.0;
  // The last column at the outflow has no depth.
  for (int c : ch.columnFromTop(ch.ni, ch.nj)) m.Ckdist[c] = 0.0;
  ASSERT_EQ(surface_tfs(m, 1), 0);

  const double M = m.ctl.StricklerCoefficient, dx = 1.0;
  const double d = 1.0 / (std::pow(1.0, 1.333) * M * M) * dx;  // 1 m/s at 1 m depth over one cell
  for (int j = 1; j < ch.nj - 1; ++j) EXPECT_NEAR(m.Zgrid(ch.ni, j, K), level(ch.ni - 1) - d, 1e-12) << j;
  EXPECT_NEAR(m.Zgrid(ch.ni, ch.nj, K), level(ch.ni - 1), 1e-12);  // the dry column's outer corner
  const double inflow = 0.5 * (level(2) + d) + 0.3 * (level(3) + 2 * d) + 0.15 * (level(4) + 3 * d) +
                        0.05 * (level(5) + 4 * d);
  for (int j = 1; j <= ch.nj; ++j) EXPECT_NEAR(m.Zgrid(1, j, K), inflow, 1e-12) << j;
}

// ---- the slide zones of F 236 = 3 ----

// The pool of 3 x 2 columns (i = 2..4, j = 2..3) as the extra slide block,
// F 36 = 17 with F 254 = 1 (the continuity estimate alone, dt 0.001 N / A,
// A = 2 m2), equal quarters at the corners. Each column gets its own
// inflow from below into its top cell: q l/s raise it by 10 x 0.001 q / 2.
struct SlidePool : TfsPool {
  explicit SlidePool(int slideMode = 3) : TfsPool(3, 2, 17, 0, 0, slideMode) {
    m.grid.blocks[1].extra = 1;
    m.ctl.F254Value = 1.0;  // as F 236 = 3 sets it, for the run without zones too
    inflow(2, 2, 10.0);  // 0.05 m
    inflow(3, 2, 6.0);   // 0.03 m
    inflow(4, 3, 8.0);   // 0.04 m
    inflow(2, 3, 2.0);   // 0.01 m, in no zone
    // Zone 7: columns (2, 2) and (3, 2), counted as 4 by the slide set-up;
    // zone 9: column (4, 3) alone.
    zone(2, 2, 7), zone(3, 2, 7), zone(4, 3, 9);
    m.BVal[0] = 9, m.BVal[1] = 7, m.BVal[2] = 0;
    m.SlideCenter[0] = 1, m.SlideCenter[1] = 4;
  }
  void inflow(int i, int j, double q) { m.Fflux[m.mesh.surf[MeshView::Bottom][top(i, j)]] = q; }
  void zone(int i, int j, int z) { m.SlideColumnMap[m.BcellIJ(i, j)] = z; }
};

TEST(SurfaceTfs, SlideZoneMeanIsTheSumOverTheCountOfItsColumns) {
  SlidePool p;
  p.m.SlideZoneMeanChange[5] = 3.0;  // left from an earlier call
  tfsBlockSurface(p.m);
  EXPECT_NEAR(p.m.SlideZoneMeanChange[0], 0.04 / 1, 1e-12);           // zone 9
  EXPECT_NEAR(p.m.SlideZoneMeanChange[1], (0.05 + 0.03) / 4, 1e-12);  // zone 7
  EXPECT_EQ(p.m.SlideZoneMeanChange[5], 0.0);
}

// Each column of a zone loses the zone's mean change: zone 9's only column
// stays put, zone 7's columns keep 0.03 and 0.01 m, the column in no zone
// its 0.01 m. Corner (1, 1) has only column (2, 2), doubled on its south
// and west sides; corner (2, 1) half of (2, 2) and half of (3, 2); corner
// (4, 3) only column (4, 3), doubled on its north and east sides.
TEST(SurfaceTfs, ColumnsOfASlideZoneLoseTheZoneMean) {
  struct Row {
    int slideMode;
    double z11, z21, z43;
  } rows[] = {
      {3, 1.0 + 0.03, 1.0 + 0.5 * 0.03 + 0.5 * 0.01, 1.0},
      {2, 1.0 + 0.05, 1.0 + 0.5 * 0.05 + 0.5 * 0.03, 1.0 + 0.04},  // no zones
  };
  for (const Row& r : rows) {
    SlidePool p(r.slideMode);
    ASSERT_EQ(surface_tfs(p.m, 1), 0);
    EXPECT_NEAR(p.Z(1, 1), r.z11, 1e-12) << "F 236 = " << r.slideMode;
    EXPECT_NEAR(p.Z(2, 1), r.z21, 1e-12) << "F 236 = " << r.slideMode;
    EXPECT_NEAR(p.Z(4, 3), r.z43, 1e-12) << "F 236 = " << r.slideMode;
    EXPECT_NEAR(p.Z(1, 3), 1.0 + 0.01, 1e-12) << "F 236 = " << r.slideMode;  // the column in no zone
  }
}

// Nothing listed: no zone means are touched. A listed zone that the slide
// set-up gave no columns has no mean change rather than a division by 0.
TEST(SurfaceTfs, SlideZonesWithoutEntriesOrColumns) {
  SlidePool p;
  p.m.BVal[0] = 0;
  p.m.SlideZoneMeanChange[1] = 5.0;
  tfsBlockSurface(p.m);
  EXPECT_EQ(p.m.SlideZoneMeanChange[1], 5.0);
  SlidePool q;
  q.m.SlideCenter[1] = 0;
  tfsBlockSurface(q.m);
  EXPECT_EQ(q.m.SlideZoneMeanChange[1], 0.0);
  EXPECT_NEAR(q.m.SlideZoneMeanChange[0], 0.04, 1e-12);
}

// Zones listed on a grid without an extra slide block end the run with
// code -99 and say why in "boogie".
TEST(SurfaceTfs, SlideZonesWithoutASlideBlockEndTheRun) {
  SlidePool p;
  p.m.grid.blocks[1].extra = 0;
  try {
    tfsBlockSurface(p.m);
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -99);
  }
  EXPECT_NE(p.m.log.contents().find("2 zones are listed, but the grid has no extra slide block"), std::string::npos)
      << p.m.log.contents();
}

}  // namespace
}  // namespace nivra
