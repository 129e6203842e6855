// The straight reach computed with the k-epsilon model (F 24 = 0), so that
// every inner iteration solves k and epsilon as well: the run converges,
// carries its discharge through every cross-section, keeps k and epsilon
// positive with the turbulence highest at the bed, where the shear is, and
// gives the same flow on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

const char* const KEpsilon = "F 24 0\n";

// The bed cell and the top cell of every column.
template <class Fn>
void forEachColumn(const Model& m, Fn&& fn) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ccellb[c] != 0) continue;
    int top = c;
    while (m.Ccellt[top] > 0) top = m.Ccellt[top];
    fn(c, top);
  }
}

class TurbulentReach : public ::testing::TestWithParam<int> {};

TEST_P(TurbulentReach, ConvergesWithTheTurbulenceOfAChannel) {
  const auto r = computeReach(GetParam(), KEpsilon);
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("TurbulenceModel = 0 (F 24)"), std::string::npos);
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model& m = *r->m;
  for (int i = 3; i <= Reach::PointsI; ++i)
    EXPECT_NEAR(sectionDischarge(m, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_GT(m.Ckinen[c], 0.0) << c;
    ASSERT_GT(m.Cepsilon[c], 0.0) << c;
  }
  int columns = 0;
  forEachColumn(m, [&](int bed, int top) {
    ++columns;
    if (bed == top) return;
    EXPECT_GT(m.Ckinen[bed], m.Ckinen[top]) << "column of cell " << bed;
    EXPECT_GT(m.Cepsilon[bed], m.Cepsilon[top]) << "column of cell " << bed;
  });
  EXPECT_GT(columns, 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, TurbulentReach, ::testing::Values(0, 4),
                         [](const auto& info) { return "F206_" + std::to_string(info.param); });

TEST(TurbulentReachThreads, FourThreadsGiveTheSerialFlow) {
  const auto serial = computeReach(0, KEpsilon);
  const auto four = computeReach(4, KEpsilon);
  ASSERT_EQ(serial->code, 0);
  ASSERT_EQ(four->code, 0);
  const Model &a = *serial->m, &b = *four->m;
  ASSERT_EQ(a.grid.NoCells, b.grid.NoCells);
  double largestK = 0.0, du = 0.0, dk = 0.0;
  for (int c = 1; c <= a.grid.NoCells; ++c) largestK = std::max(largestK, a.Ckinen[c]);
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    du = std::max(du, std::fabs(a.Cxvel[c] - b.Cxvel[c]));
    dk = std::max(dk, std::fabs(a.Ckinen[c] - b.Ckinen[c]) / largestK);
  }
  // Both runs stop at the convergence limit, not at the same bits.
  EXPECT_LT(du, 1e-4);
  EXPECT_LT(dk, 1e-3);
}

}  // namespace
}  // namespace nivra
