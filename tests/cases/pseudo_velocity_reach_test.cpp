// The pressure from pseudo-velocities (F 171 = 2, 4, 5) on the converged
// straight reach: a flow that conserves mass with its pressure is a fixed
// point of the pass, and the velocities of F 171 = 5 taken from it keep
// that flow and measure its continuity defect as the pressure step does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/flow.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// The converged reach of the default sequence with the arrays of the pass.
struct ConvergedReach {
  ConvergedReach() : run(test::computeReach(0)), m(*run->m) {
    const long long n = static_cast<long long>(m.Cxvel.size());
    for (Array<double>* a : {&m.Cxvel_pseudo, &m.Cyvel_pseudo, &m.Czvel_pseudo}) EXPECT_TRUE(a->allocate(n));
    correction.assign(static_cast<size_t>(n), 0.0);
    inner.number = 1;
    inner.Cf = inner.Cf_old = correction.data();
    m.Cf = m.Cf_old = correction.data();
  }
  std::unique_ptr<test::ReachRun> run;
  Model& m;
  std::vector<double> correction;
  InnerIteration inner;
};

TEST(PseudoVelocityPass, ConvergedFlowIsAFixedPoint) {
  ConvergedReach r;
  Model& m = r.m;
  ASSERT_NE(r.run->log.find("Solution converged"), std::string::npos) << r.run->log;
  const int n = m.grid.NoCells;
  const std::vector<double> before(m.Pres.data(), m.Pres.data() + n + 1);
  ASSERT_EQ(pseudoVelocityPressurePass(m, r.inner), 0) << r.run->dir.read("boogie");
  // The pressure is fixed up to a constant: compare after taking out the mean change.
  double shift = 0.0, lowest = before[1], highest = before[1];
  for (int c = 1; c <= n; ++c) {
    shift += m.Pres[c] - before[c];
    lowest = std::min(lowest, before[c]), highest = std::max(highest, before[c]);
  }
  shift /= n;
  const double range = highest - lowest;
  ASSERT_GT(range, 0.0);
  for (int c = 1; c <= n; ++c) EXPECT_NEAR(m.Pres[c] - before[c], shift, 1e-3 * range) << "cell " << c;
  // The pass solved for the pressure, not into the correction.
  EXPECT_EQ(m.Cf, r.correction.data());
}

TEST(PseudoVelocityPass, VelocitiesOfF171Value5KeepTheConvergedFlow) {
  ConvergedReach r;
  Model& m = r.m;
  const int n = m.grid.NoCells;
  const std::vector<double> u(m.Cxvel.data(), m.Cxvel.data() + n + 1);
  double largest = 0.0;
  for (int c = 1; c <= n; ++c) largest = std::max(largest, std::fabs(u[c]));
  ASSERT_EQ(pseudoVelocityPressurePass(m, r.inner), 0);
  ASSERT_EQ(velocitiesFromPseudoVelocities(m, r.inner), 0);
  for (int c = 1; c <= n; ++c) EXPECT_NEAR(m.Cxvel[c], u[c], 1e-3 * largest) << "cell " << c;
  // The discharge the groups bring in and take out is no defect: the
  // continuity residual is that of a converged flow (limit 0.001), not
  // the whole discharge of the inflow and the outflow cells (about 2).
  EXPECT_LT(m.eq.MaxResidual[4], 1e-3);
  for (int i = 3; i <= test::Reach::PointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i), test::Reach::Discharge, 1e-3 * test::Reach::Discharge) << i;
}

}  // namespace
}  // namespace nivra
