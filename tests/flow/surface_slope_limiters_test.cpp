// Slope limiters of the column-wise surface update: the clamp to the mean of
// the neighbours leaves a uniform slope alone and cuts a spike to the mean
// plus a tenth of the span; the drop limit only ever lowers a point; the
// friction cap leaves points at supercritical columns alone; the upstream
// rise limit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

// Six by four columns of 1 m x 1 m, 1 m deep, in still water; grid point
// (i, j) at x = i - 1, y = j - 1.
struct Pool : BoxChannel {
  explicit Pool(int variant, int rise = 0)
      : BoxChannel(boxShape(6, 4, 2, 1.0, 1.0, 1.0, [variant, rise](ControlVars& c) {
          c.F178Option = variant;
          c.F361Value1 = rise;
        })) {}
  const Block& b() const { return m.grid.blocks[1]; }
  double& Z(int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK); }
  // Every grid point of the block at level(i, j), the spare level as well.
  void setSurface(const std::function<double(int, int)>& level) {
    for (int i = b().istart - 1; i <= b().iend; ++i)
      for (int j = b().jstart - 1; j <= b().jend; ++j)
        Z(i, j) = m.Zgrid(i, j, m.ctl.MaxK + 1) = level(i, j);
  }
  double distance(int i1, int j1, int i2, int j2) const {
    return std::hypot(m.Xgrid(i1, j1) - m.Xgrid(i2, j2), m.Ygrid(i1, j1) - m.Ygrid(i2, j2));
  }
};

double uniformSlope(int i, int) { return 1.0 - 0.01 * i; }

TEST(TfsSurfaceSlopes, ClampsLeaveAUniformSlopeAlone) {
  for (int variant : {3, 4, 6}) {
    Pool p(variant);
    p.setSurface(uniformSlope);
    tfsSurfaceSlopes(p.m, 1);
    for (int i = p.b().istart - 1; i <= p.b().iend; ++i)
      for (int j = p.b().jstart - 1; j <= p.b().jend; ++j)
        EXPECT_NEAR(p.Z(i, j), uniformSlope(i, j), 1e-12) << "variant " << variant << " at " << i << ", " << j;
  }
}

TEST(TfsSurfaceSlopes, MeanClampCutsASpikeToATenthOfTheSpan) {
  Pool p(3);
  p.setSurface(uniformSlope);
  const int i0 = 4, j0 = 3;
  p.Z(i0, j0) += 0.3;  // the neighbours see half of it: within their own margin of 0.2 m
  tfsSurfaceSlopes(p.m, 1);
  const double mean = 0.5 * (uniformSlope(i0 - 1, j0) + uniformSlope(i0 + 1, j0));
  const double span = p.distance(i0 - 1, j0, i0 + 1, j0);
  ASSERT_NEAR(span, 2.0, 1e-12);
  EXPECT_NEAR(p.Z(i0, j0), mean + 0.1 * span, 1e-12);
  EXPECT_NEAR(p.Z(i0 - 1, j0), uniformSlope(i0 - 1, j0), 1e-12);
  EXPECT_NEAR(p.Z(i0 + 1, j0), uniformSlope(i0 + 1, j0), 1e-12);
  // A dip is lifted to the mean minus the same margin.
  p.setSurface(uniformSlope);
  p.Z(i0, j0) -= 0.3;
  tfsSurfaceSlopes(p.m, 1);
  EXPECT_NEAR(p.Z(i0, j0), mean - 0.1 * span, 1e-12);
}

// In still water the friction loss is nil and every drop along i is
// subcritical: each point upstream of a drop comes down to the level its
// downstream neighbour had; rises stay.
TEST(TfsSurfaceSlopes, DropLimitNeverRaisesAPoint) {
  Pool p(2);
  const auto wavy = [](int i, int j) { return 1.0 + 0.05 * std::sin(1.3 * i + 0.7 * j); };
  p.setSurface(wavy);
  tfsSurfaceSlopes(p.m, 1);
  int lowered = 0;
  for (int j = p.b().jstart - 1; j <= p.b().jend; ++j) {
    for (int i = p.b().istart - 1; i < p.b().iend; ++i) {
      const double before = wavy(i, j), downstream = wavy(i + 1, j);
      EXPECT_LE(p.Z(i, j), before) << i << ", " << j;
      if (downstream < before) {
        EXPECT_NEAR(p.Z(i, j), downstream, 1e-12) << i << ", " << j;
        ++lowered;
      } else {
        EXPECT_EQ(p.Z(i, j), before) << i << ", " << j;
      }
    }
    EXPECT_EQ(p.Z(p.b().iend, j), wavy(p.b().iend, j));  // the last line has no downstream point
  }
  EXPECT_GT(lowered, 0);
}

// A column in fast flow (Froude number 1 or more) keeps the friction cap
// away from its four corners; in still water the cap is the level of the
// top cells' upper faces, here 1 m.
TEST(TfsSurfaceSlopes, FrictionCapSparesSupercriticalColumns) {
  Pool p(1);
  p.setSurface([](int, int) { return 1.2; });
  for (int i = p.b().istart - 1; i <= p.b().iend; ++i)
    for (int j = p.b().jstart - 1; j <= p.b().jend; ++j) p.m.Zgrid(i, j, p.m.ctl.MaxK + 1) = 1.2;
  const int fi = 4, fj = 3;  // the fast column
  Model& m = p.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Bfroude[m.Cbedcell[c]] = 0.5;
  m.Bfroude[m.Cbedcell[bottomCell(m, fi, fj)]] = 1.0;
  tfsSurfaceSlopes(m, 1);
  for (int i = p.b().istart - 1; i <= p.b().iend; ++i)
    for (int j = p.b().jstart - 1; j <= p.b().jend; ++j) {
      const bool corner = (i == fi || i == fi - 1) && (j == fj || j == fj - 1);
      EXPECT_NEAR(p.Z(i, j), corner ? 1.2 : 1.0, 1e-9) << i << ", " << j;
    }
}

// F 361 = 1 with a rise of 0: no point above its upstream neighbour (the
// last line is left out).
TEST(TfsSurfaceSlopes, UpstreamRiseLimit) {
  Pool p(0, 1);
  const auto rising = [](int i, int) { return 1.0 + 0.01 * i; };
  p.setSurface(rising);
  tfsSurfaceSlopes(p.m, 1);
  for (int j = p.b().jstart - 1; j <= p.b().jend; ++j) {
    for (int i = p.b().istart; i < p.b().iend; ++i) EXPECT_NEAR(p.Z(i, j), rising(p.b().istart - 1, j), 1e-12);
    EXPECT_EQ(p.Z(p.b().iend, j), rising(p.b().iend, j));
  }
}

}  // namespace
}  // namespace nivra
