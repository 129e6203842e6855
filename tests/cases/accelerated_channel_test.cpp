// The straight reach computed to convergence with an acceleration of the
// pressure correction (K 5 of equation 4) before every solve: the block
// correction (K 5 = 1) and the algebraic multigrid (K 5 = 10 with F 168
// levels). On one thread and on four the discharge through every
// cross-section is the same as without it, reached in fewer outer
// iterations (the acceleration carries the pressure along the whole reach
// at once).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

struct Acceleration {
  const char* name;      // in test names
  const char* label;     // in the lines printed
  const char* controls;  // data-set lines
  int K5;                // K 5 of the pressure correction
};
void PrintTo(const Acceleration& a, std::ostream* os) { *os << a.name; }

const Acceleration accelerations[] = {
    {"block_correction", "block correction", "K 5 0 0 0 1 0 0\n", 1},
    {"multigrid", "multigrid", "F 168 2\nK 5 0 0 0 10 0 0\n", 10},
};

class AcceleratedReach : public ::testing::TestWithParam<std::tuple<Acceleration, int>> {};

TEST_P(AcceleratedReach, CarriesTheDischargeThroughEveryCrossSection) {
  const auto& [a, threads] = GetParam();
  const auto r = computeReach(threads, a.controls);
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  ASSERT_EQ(r->m->ctl.MultigridEq[4], a.K5);
  for (int i = 3; i <= Reach::PointsI; ++i)
    EXPECT_NEAR(sectionDischarge(*r->m, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
}

INSTANTIATE_TEST_SUITE_P(Threads, AcceleratedReach,
                         ::testing::Combine(::testing::ValuesIn(accelerations), ::testing::Values(0, 4)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_F206_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(AcceleratedReachIterations, FewerOuterIterationsToTheSameFlow) {
  const auto plain = computeReach(0);
  ASSERT_NE(plain->log.find("Solution converged"), std::string::npos);
  const int without = plain->m->flow.Iter;
  RecordProperty("iterations_without", without);
  for (const Acceleration& a : accelerations) {
    SCOPED_TRACE(a.name);
    const auto accelerated = computeReach(0, a.controls);
    ASSERT_NE(accelerated->log.find("Solution converged"), std::string::npos) << accelerated->log;
    for (int i = 3; i <= Reach::PointsI; ++i)
      EXPECT_NEAR(sectionDischarge(*accelerated->m, i), sectionDischarge(*plain->m, i), 1e-3 * Reach::Discharge)
          << i;
    const int with = accelerated->m->flow.Iter;
    std::printf("outer iterations to convergence: %d with the %s of the pressure, %d without\n", with, a.label,
                without);
    RecordProperty(std::string("iterations_with_") + a.name, with);
    EXPECT_LT(with, without);
  }
}

}  // namespace
}  // namespace nivra
