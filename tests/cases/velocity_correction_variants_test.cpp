// The straight reach with the velocity-correction variants of F 171: the
// pressure correction from the inverse centre coefficient without the
// neighbour share (1), the pressure from pseudo-velocities before the
// ordinary sequence (2), in place of the pressure correction (4) and in
// place of the velocity equations too (5), and the second pressure
// correction (3) converge to the flow of the ordinary SIMPLE sequence, the
// same discharge through every cross-section and the same velocity profile.
// Without any pressure correction (4) the velocities need a stronger
// under-relaxation than the default 0.8 (at 0.8 that run diverges).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

// The default run, computed once for every variant.
const test::ReachRun& defaultRun() {
  static const auto r = computeReach(0);
  return *r;
}

struct Variant {
  int value;          // F 171
  const char* extra;  // further data sets
};

class VelocityCorrectionVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(VelocityCorrectionVariant, ConvergesToTheFlowOfTheDefaultSequence) {
  const test::ReachRun& base = defaultRun();
  ASSERT_NE(base.log.find("Solution converged"), std::string::npos) << base.log;
  const Variant v = GetParam();
  const auto start = std::chrono::steady_clock::now();
  const auto r = computeReach(0, "F 171 " + std::to_string(v.value) + "\n" + v.extra);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model &a = *base.m, &b = *r->m;
  std::printf("F 171 = %d: %d outer iterations, %.2f s (default: %d)\n", v.value, b.flow.Iter, seconds, a.flow.Iter);
  test::expectSameReachFlow(a, b);
}

INSTANTIATE_TEST_SUITE_P(F171, VelocityCorrectionVariant,
                         ::testing::Values(Variant{1, ""}, Variant{2, ""}, Variant{3, ""},
                                           Variant{4, "K 3 0.6 0.6 0.6 0.2 0.5 0.5\n"}, Variant{5, ""}),
                         [](const auto& info) { return "F171_" + std::to_string(info.param.value); });

}  // namespace
}  // namespace nivra
