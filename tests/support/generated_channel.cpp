/*
 * Sets up a channel over a chosen bed and works out its water volume in two independent ways. The
 * constructor only fills in the grid points; generate must run before cellVolume, which adds up
 * the generated cells. waterVolume needs nothing but the plan points and levels, so a test can
 * compare the two.
 */
#include "support/generated_channel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "grid/grid.h"
#include "runcontrol/runcontrol.h"

namespace nivra::test {

std::function<double(double, double)> atGridPoint(const PointLevels& level, double dx, double dy) {
  return [=](double x, double y) {
    // Rounds instead of truncating, since a quotient such as 0.3 / 0.1 falls just below 3 and
    // would pick point 2.
    return level(static_cast<int>(std::lround(x / dx)), static_cast<int>(std::lround(y / dy)));
  };
}

Channel::Channel(int ni_, int nj_, int maxK, double dx_, double dy_, const std::function<double(double, double)>& bed,
                 double surface, double maxDepth, int moreRows)
    : SizedModel({.maxI = ni_ + 2, .maxJ = nj_ + 3 + moreRows, .maxK = maxK, .cells = 6000, .surfaces = 20000,
                  .points = 8000},
                 Arrays::Structured,
                 [&](Model& m) {
                   m.ctl.MinDepth = 0.05;
                   m.ctl.MinDepth2 = 0.1;
                   m.ctl.MaxDepthGiven = maxDepth;
                   m.log.create();
                 }),
      ni(ni_),
      nj(nj_),
      dx(dx_),
      dy(dy_) {
  EXPECT_GT(appendBlock(m, 2, ni, 2, nj, 0), 0);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      m.Xgrid(i, j) = dx * i;
      m.Ygrid(i, j) = dy * j;
      m.Zgrid(i, j, 1) = bed(dx * i, dy * j);
      m.Zgrid(i, j, maxK) = surface;
    }
}

void Channel::generate() {
  // A failed ASSERT returns from generate, so metric does not run on a failed grid, but the
  // calling test goes on.
  ASSERT_EQ(Unstructure(m), 1) << log();
  ASSERT_EQ(metric(m), 0) << log();
}

double Channel::depth(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1); }

double Channel::planArea(int i, int j) const {
  // The corners run counter-clockwise, which makes the area positive: with dx = 2 and dy = 1 the
  // terms are -2, 4, 4 and -2, so the area is 2.
  const int pi[4] = {i - 1, i, i, i - 1}, pj[4] = {j - 1, j - 1, j, j};
  double twice = 0.0;
  for (int q = 0; q < 4; ++q) {
    const int r = (q + 1) % 4;
    twice += m.Xgrid(pi[q], pj[q]) * m.Ygrid(pi[r], pj[r]) - m.Xgrid(pi[r], pj[r]) * m.Ygrid(pi[q], pj[q]);
  }
  return 0.5 * twice;
}

double Channel::columnDepth(int i, int j) const {
  // A corner whose bed lies above the surface counts with its negative depth.
  return 0.25 * (depth(i - 1, j - 1) + depth(i, j - 1) + depth(i, j) + depth(i - 1, j));
}

double Channel::waterVolume() const {
  double v = 0.0;
  for (int i = 2; i <= ni; ++i)
    for (int j = 2; j <= nj; ++j) v += planArea(i, j) * columnDepth(i, j);
  return v;
}

double Channel::cellVolume() const {
  double v = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) v += m.Cvol[c];
  return v;
}

}  // namespace nivra::test
