// The straight reach computed to convergence with the block correction of
// the pressure correction (K 5 = 1 for equation 4) before every solve: the
// discharge through every cross-section, on one thread and on four, the
// same as without it, in fewer outer iterations (the correction carries
// the pressure along the whole reach at once).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

constexpr const char* PressureBlockCorrection = "K 5 0 0 0 1 0 0\n";

class BlockCorrectedReach : public ::testing::TestWithParam<int> {};

TEST_P(BlockCorrectedReach, CarriesTheDischargeThroughEveryCrossSection) {
  const auto r = computeReach(GetParam(), PressureBlockCorrection);
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  ASSERT_EQ(r->m->ctl.MultigridEq[4], 1);
  for (int i = 3; i <= Reach::PointsI; ++i)
    EXPECT_NEAR(sectionDischarge(*r->m, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
}

INSTANTIATE_TEST_SUITE_P(Threads, BlockCorrectedReach, ::testing::Values(0, 4),
                         [](const auto& info) { return "F206_" + std::to_string(info.param); });

TEST(BlockCorrectedReachIterations, FewerOuterIterationsToTheSameFlow) {
  const auto plain = computeReach(0);
  const auto corrected = computeReach(0, PressureBlockCorrection);
  ASSERT_NE(plain->log.find("Solution converged"), std::string::npos);
  ASSERT_NE(corrected->log.find("Solution converged"), std::string::npos);
  for (int i = 3; i <= Reach::PointsI; ++i)
    EXPECT_NEAR(sectionDischarge(*corrected->m, i), sectionDischarge(*plain->m, i), 1e-3 * Reach::Discharge) << i;
  const int with = corrected->m->flow.Iter, without = plain->m->flow.Iter;
  std::printf("outer iterations to convergence: %d with the block correction of the pressure, %d without\n", with,
              without);
  RecordProperty("iterations_with_block_correction", with);
  RecordProperty("iterations_without", without);
  EXPECT_LT(with, without);
}

}  // namespace
}  // namespace nivra
