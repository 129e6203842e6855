// The straight reach with the fast coupled driver (F 170 = 1): U, V, W, k
// and epsilon solved together converge to the flow of the default driver,
// the same discharge through every cross-section and the same velocity
// profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

// The largest difference of U between two runs over the cells, relative
// to the largest U of the first.
double profileDifference(const Model& a, const Model& b) {
  double largest = 0.0, diff = 0.0;
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    largest = std::max(largest, std::fabs(a.Cxvel[c]));
    diff = std::max(diff, std::fabs(b.Cxvel[c] - a.Cxvel[c]));
  }
  return diff / largest;
}

// A run of the reach and the seconds it took.
std::pair<std::unique_ptr<test::ReachRun>, double> timedReach(const std::string& extra) {
  const auto start = std::chrono::steady_clock::now();
  auto r = computeReach(0, extra);
  return {std::move(r), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// The fast driver's turbulence sources use the fixed constants C1 = 1.44 x
// 1.3 on the viscosity of the velocity equations and C2 = 1.92, where the
// default driver takes C1 from F 275 (1.44 by default): the default driver
// given the same constants solves the same turbulence model.
const char* const FastTurbulenceConstants = "F 275 1.872 1.92\n";

TEST(FastDriverChannel, ConvergesToTheFlowOfTheDefaultDriver) {
  const auto [base, baseSeconds] = timedReach("");
  const auto same = computeReach(0, FastTurbulenceConstants);
  const auto [r, seconds] = timedReach("F 170 1\n");
  for (const test::ReachRun* run : {base.get(), same.get(), r.get()}) {
    ASSERT_EQ(run->code, 0) << run->log;
    ASSERT_NE(run->log.find("Solution converged\n"), std::string::npos) << run->log;
    EXPECT_EQ(run->log.find("not available"), std::string::npos) << run->log;
  }
  const Model &a = *base->m, &s = *same->m, &b = *r->m;
  ASSERT_EQ(a.grid.NoCells, b.grid.NoCells);
  ASSERT_EQ(s.grid.NoCells, b.grid.NoCells);
  std::printf("F 170 = 1: %d outer iterations, %.2f s; default driver: %d, %.2f s\n", b.flow.Iter, seconds,
              a.flow.Iter, baseSeconds);
  std::printf("largest U difference: %.2f %% of the largest U from the default driver, %.3f %% with F 275 1.872\n",
              100.0 * profileDifference(a, b), 100.0 * profileDifference(s, b));
  EXPECT_EQ(b.flags.ErrorBreak.load(), 0);
  EXPECT_EQ(b.flags.WaterFlowActive.load(), 0);
  EXPECT_EQ(b.StatusText.get().rfind(" ZE-Vuve fast 1", 0), 0u) << b.StatusText.get();
  for (int i = 3; i <= Reach::PointsI; ++i) {
    EXPECT_NEAR(sectionDischarge(b, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
    EXPECT_NEAR(sectionDischarge(b, i), sectionDischarge(a, i), 1e-3 * Reach::Discharge) << "cross-section " << i;
  }
  EXPECT_LT(profileDifference(s, b), 0.01);
  // With its own constants the default driver's profile differs only
  // where no wall law fixes k and epsilon, by a few per cent.
  EXPECT_LT(profileDifference(a, b), 0.05);
}

}  // namespace
}  // namespace nivra
