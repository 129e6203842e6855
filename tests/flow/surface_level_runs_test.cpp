// Whole moves of the water surface through the level equations: a flat
// pool at rest below its reference level rises towards it, monotonically,
// move by move, with the grid regenerated under every new surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "level_channel.h"

namespace nivra {
namespace {

struct PoolCase {
  const char* name;
  int F36;
  int F323;  // 1: the surface dispatch's equations, 0: the surface computation's own
};

class PoolRises : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolRises, TowardsItsReferenceLevelMonotonically) {
  // 4 x 3 columns of two cells, water at 1 m; the reference column (the
  // first) held at 1.2 m; every neighbour weighted 1 (F 278 = 9, a pool
  // at rest has no flow direction); on either route.
  test::LevelChannel t(4, 3, 2, 1.0);
  Model& m = t.m;
  m.ctl.FreeSurfaceAlgorithm = GetParam().F36;
  m.ctl.F323Option = GetParam().F323;
  m.ctl.F278Option = 9;
  m.ctl.iPres = 2;
  m.ctl.jPres = 2;
  m.flow.ZRef = 1.2;
  const int K = m.ctl.MaxK;
  auto forPoints = [&](auto&& f) {
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 4; ++j) f(i, j);
  };
  double gapBefore = 0.2;
  for (int move = 1; move <= 12; ++move) {
    std::vector<double> before;
    forPoints([&](int i, int j) { before.push_back(m.Zgrid(i, j, K)); });
    ASSERT_EQ(surfaceComputation(m), 0) << t.log();
    ASSERT_EQ(m.flags.GridUpdated, 1);
    size_t n = 0;
    double gap = 0.0;
    forPoints([&](int i, int j) {
      const double z = m.Zgrid(i, j, K);
      EXPECT_GE(z, before[n++] - 1e-12) << move << " " << i << " " << j;
      EXPECT_LE(z, 1.2 + 1e-12) << move << " " << i << " " << j;
      gap = std::max(gap, 1.2 - z);
    });
    // Each move solves every column to the reference level and takes the
    // relaxed share (G 6, 0.1) of that change.
    EXPECT_NEAR(gap / gapBefore, 0.9, 1e-3) << move;
    gapBefore = gap;
  }
}

INSTANTIATE_TEST_SUITE_P(SurfaceLevels, PoolRises, ::testing::Values(PoolCase{"F36_4", 4, 1}, PoolCase{"F36_8", 8, 1}, PoolCase{"Own_F36_4", 4, 0},
                                           PoolCase{"Own_F36_8", 8, 0}, PoolCase{"Own_F36_7", 7, 0}),
                         [](const ::testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivra
