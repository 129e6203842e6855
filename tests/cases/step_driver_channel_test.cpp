// The straight reach computed by the driver built from the separate step
// routines (F 328 = 1): it converges to the flow of the default driver,
// the same discharge through every cross-section and the same velocity
// profile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

TEST(StepRoutineDriverReach, ConvergesToTheFlowOfTheDefaultDriver) {
  auto start = std::chrono::steady_clock::now();
  const auto base = computeReach(0);
  const double baseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(base->code, 0) << base->log;
  ASSERT_NE(base->log.find("Solution converged"), std::string::npos) << base->log;

  start = std::chrono::steady_clock::now();
  const auto r = computeReach(0, "F 328 1\n");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model &a = *base->m, &b = *r->m;
  EXPECT_EQ(b.StatusText.get().rfind(" ZE-Vuve new ", 0), 0u) << b.StatusText.get();
  EXPECT_GT(b.flow.OuterIterationCountNew, 0);
  EXPECT_EQ(b.flow.OuterIterationCount, 0);  // the default driver's sums were not used
  std::printf("F 328 = 1: %d outer iterations, %.2f s (default driver: %d, %.2f s)\n", b.flow.Iter, seconds,
              a.flow.Iter, baseSeconds);

  test::expectSameReachFlow(a, b);
}

}  // namespace
}  // namespace nivra
