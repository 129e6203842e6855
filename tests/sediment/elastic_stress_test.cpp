// Elastic stresses of the bed under its own weight: a flat block held at
// its bed carries the weight of what lies above each cell, stays put
// sideways, and the differences across a cell measure a gradient times its
// volume.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "model/model.h"
#include "sediment/loop/side_models.h"
#include "sediment/sediment.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// A block of 3 x 3 columns of `cells` cells from the bed at 0 to its top
// at 3 m, with the stress table.
struct ElasticBlock : test::BoxChannel {
  explicit ElasticBlock(int iterations, int cells = 6, double nu = 0.4)
      : BoxChannel(test::boxShape(3, 3, cells, 1.0, 1.0, 3.0, [iterations, nu](ControlVars& c) {
          c.StressMode = 1;
          c.iterGlobalMax = iterations;
          c.PoissonRatio = nu;
        })) {
    m.flags.NoWindow = 1;
  }
  bool inside(int c) const { return m.Ccellt[c] > 0 && m.Ccellb[c] > 0; }
};

// Every cell inside the block carries the weight of the block above its
// centre, 9810 N/m3 x depth, and nothing moves sideways.
TEST(ElasticStress, FlatBlockCarriesItsOwnWeight) {
  ElasticBlock b(600);
  ASSERT_EQ(elasticStress(b.m), 0);
  int checked = 0;
  for (int c = 1; c <= b.m.grid.NoCells; ++c) {
    EXPECT_NEAR(b.m.Cxvel[c], 0.0, 1e-12) << c;
    EXPECT_NEAR(b.m.Cyvel[c], 0.0, 1e-12) << c;
    EXPECT_LT(b.m.Czvel[c], 0.0) << c;  // the block settles
    if (!b.inside(c)) continue;
    const double depth = 3.0 - b.m.Czcenter[c];
    EXPECT_NEAR(b.m.Cstress(2, c), -9810.0 * depth, 0.01 * 9810.0 * depth) << c;
    ++checked;
  }
  EXPECT_EQ(checked, 9 * 4);
  EXPECT_EQ(b.m.StatusText.get(), "Iter 599");
  // The settlement grows from the bed upwards.
  const int bottom = b.m.Bcellt[1];
  EXPECT_LT(b.m.Czvel[b.m.Ccellt[bottom]], b.m.Czvel[bottom]);
}

// Without outer iterations the block stays at rest from whatever it held.
TEST(ElasticStress, NoIterationsLeaveTheBlockAtRest) {
  ElasticBlock b(0);
  for (int c = 1; c <= b.m.grid.NoCells; ++c) {
    b.m.Cxvel[c] = b.m.Cyvel[c] = b.m.Czvel[c] = 1.0;
    for (int row = 0; row < 3; ++row) b.m.Cstress(row, c) = 5.0;
  }
  b.m.StatusText.set("before");
  ASSERT_EQ(elasticStress(b.m), 0);
  for (int c = 1; c <= b.m.grid.NoCells; ++c) {
    EXPECT_EQ(b.m.Cxvel[c], 0.0);
    EXPECT_EQ(b.m.Czvel[c], 0.0);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(b.m.Cstress(row, c), 0.0);
  }
  EXPECT_EQ(b.m.StatusText.get(), "before");
}

// nu = 0: no lateral coupling, yet every value stays finite, also the
// ratios at the free top where the vertical stress vanishes.
TEST(ElasticStress, ZeroPoissonRatioStaysFinite) {
  ElasticBlock b(30, 3, 0.0);
  ASSERT_EQ(elasticStress(b.m), 0);
  EXPECT_EQ(b.m.ctl.LameLambda, 0.0);
  EXPECT_DOUBLE_EQ(b.m.sed.StressScale, b.m.ctl.YoungsModulus);
  for (int c = 1; c <= b.m.grid.NoCells; ++c) {
    for (int row = 0; row <= 6; ++row) EXPECT_TRUE(std::isfinite(b.m.Cstress(row, c))) << row << " " << c;
    EXPECT_TRUE(std::isfinite(b.m.Cdebug[c])) << c;
    EXPECT_TRUE(std::isfinite(b.m.Czvel[c])) << c;
  }
}

TEST(ElasticStress, RatioClasses) {
  const struct {
    double r;
    int mark;
  } cases[] = {{0.5, 0}, {0.9, 1}, {1.0, 1}, {1.1, 1}, {1.2, 2}};
  for (const auto& c : cases) EXPECT_EQ(stressRatioClass(c.r), c.mark) << c.r;
}

// A linear field 2 x + 3 y + 5 z: across an inner cell the area-weighted
// difference is the gradient times the cell volume; the unit-normal one
// the plain difference over one cell; a top cell differs one-sidedly.
TEST(ElasticStress, CellDifferencesOfALinearField) {
  ElasticBlock b(0, 4);
  Model& m = b.m;
  std::vector<double> f(m.Cxcenter.size(), 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) f[c] = 2.0 * m.Cxcenter[c] + 3.0 * m.Cycenter[c] + 5.0 * m.Czcenter[c];
  int inner = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const bool middle = m.Ccelle[c] > 0 && m.Ccellw[c] > 0 && m.Ccelln[c] > 0 && m.Ccells[c] > 0;
    if (!middle) continue;
    const double h = 2.0 * m.Ckdist[c];
    if (b.inside(c)) {
      ++inner;
      EXPECT_NEAR(cellGradient(m, f.data(), 1, c), 2.0 * m.Cvol[c], 1e-9) << c;
      EXPECT_NEAR(cellGradient(m, f.data(), 2, c), 3.0 * m.Cvol[c], 1e-9) << c;
      EXPECT_NEAR(cellGradient(m, f.data(), 3, c), 5.0 * m.Cvol[c], 1e-9) << c;
      EXPECT_NEAR(cellDifference(m, f.data(), 3, c), 5.0 * h, 1e-9) << c;
      EXPECT_NEAR(cellDifference(m, f.data(), 1, c), 2.0, 1e-9) << c;
      EXPECT_NEAR(cellDifference(m, f.data(), 2, c), 3.0, 1e-9) << c;
    } else if (m.Ccellt[c] == 0) {
      // f[c] - f[b]: the full spacing between the centres, not halved.
      EXPECT_NEAR(cellDifference(m, f.data(), 3, c), 5.0 * h, 1e-9) << c;
    }
    EXPECT_EQ(cellGradient(m, f.data(), 4, c), 0.0);
  }
  EXPECT_EQ(inner, 2);
}

}  // namespace
}  // namespace nivra
