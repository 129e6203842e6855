// The straight reach with higher-order convection of the velocities: the
// second-order upwind scheme (K 6 = 1, coefficients with second
// neighbours) and bounded deferred correction (K 6 = 10..19, sources)
// converge and carry the discharge through every cross-section; the
// correction with psi = 1 arrives where the implicit second-order scheme
// does. Each run records its outer iterations ("OuterIterations").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::sectionDischarge;

struct Scheme {
  const char* name;
  const char* k6;  // the K 6 line for U, V, W ("" for the default upwind)
  int threads;     // F 206
};

// Test names and ctest lines show the scheme's name.
void PrintTo(const Scheme& s, std::ostream* os) { *os << s.name; }

class ConvectionScheme : public ::testing::TestWithParam<Scheme> {};

TEST_P(ConvectionScheme, ConvergesAndCarriesTheDischarge) {
  const Scheme& k = GetParam();
  const auto r = computeReach(k.threads, k.k6);
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model& m = *r->m;
  RecordProperty("OuterIterations", m.flow.Iter);
  for (int i = 3; i <= Reach::PointsI; ++i)
    EXPECT_NEAR(sectionDischarge(m, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_GT(m.Cxvel[c], 0.0) << c;  // downstream everywhere
}

INSTANTIATE_TEST_SUITE_P(Reach, ConvectionScheme,
                         ::testing::Values(Scheme{"upwind", "", 0},
                                           Scheme{"second_order_upwind", "K 6 1 1 1 0 0 0\n", 0},
                                           Scheme{"second_order_upwind_in_pieces", "K 6 1 1 1 0 0 0\n", 4},
                                           Scheme{"van_Leer", "K 6 14 14 14 0 0 0\n", 0},
                                           Scheme{"minmod", "K 6 16 16 16 0 0 0\n", 0},
                                           Scheme{"QUICK", "K 6 10 10 10 0 0 0\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest difference of U between two converged reaches.
double largestDifference(const Model& a, const Model& b) {
  double d = 0.0;
  for (int c = 1; c <= a.grid.NoCells; ++c) d = std::max(d, std::fabs(a.Cxvel[c] - b.Cxvel[c]));
  return d;
}

TEST(ConvectionSchemes, CorrectionWithPsiOneArrivesAtTheSecondOrderSolution) {
  // Both carry 1.5 phi[U] - 0.5 phi[UU] through the interior faces, one in
  // the coefficients, one in the sources; only the boundary faces differ.
  // A constant eddy viscosity keeps the comparison to the convection: with
  // k-epsilon the schemes differ by less than the convergence limit moves U.
  const std::string constantViscosity = "F 24 4\n";
  const auto implicit = computeReach(0, constantViscosity + "K 6 1 1 1 0 0 0\n");
  const auto deferred = computeReach(0, constantViscosity + "K 6 17 17 17 0 0 0\n");
  const auto upwind = computeReach(0, constantViscosity);
  for (const auto* r : {&implicit, &deferred, &upwind}) ASSERT_NE((*r)->log.find("Solution converged"), std::string::npos);
  const double schemes = largestDifference(*upwind->m, *implicit->m);
  EXPECT_GT(schemes, 0.0);
  EXPECT_LT(largestDifference(*deferred->m, *implicit->m), 0.25 * schemes);
}

}  // namespace
}  // namespace nivra
