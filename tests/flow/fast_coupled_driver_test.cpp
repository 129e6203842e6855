// The frame of the fast coupled driver on the straight reach: its stops
// (divergence, also of a field that is not a number, and continuity), the surface of F 36 = 6 that ends the call, a
// transient run that never stops on convergence, the surface rule without
// inner iterations, and the write requests it leaves pending.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "flow/flow.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// The driver's steps with a count of the face-flux updates (one per inner
// iteration after the set-up) and of the surface computations, which move
// nothing here.
struct CountedSteps {
  int fluxes = 0, surfaces = 0, results = 0;
  WaterSolveSteps steps = waterSolveSteps();
  CountedSteps() {
    const FlowStep fluxStep = steps.RhieChowFluxes;
    steps.RhieChowFluxes = [this, fluxStep](Model& m) {
      ++fluxes;
      return fluxStep(m);
    };
    steps.surfaceComputation = [this](Model&) {
      ++surfaces;
      return 0;
    };
    steps.writeResultFiles = [this](Model&) {
      ++results;
      return 0;
    };
  }
};

struct Stop {
  const char* name;
  void (*set)(Model&);
  const char* line;  // the stop's line in "boogie"
  const char* text;  // the message line
};

TEST(FastCoupledDriver, StopsOnDivergenceAndOnAContinuityError) {
  const Stop stops[] = {
      {"residual above F 301", [](Model& m) { m.ctl.F301Value = 1e-12; }, "Solution diverged\n",
       "Solution diverged  "},
      // One cell's velocity lost: the coupled residuals of the first inner
      // iteration are not numbers, which no comparison with F 301 would see.
      {"residual not a number",
       [](Model& m) { m.Cxvel[m.grid.NoCells / 2] = std::numeric_limits<double>::quiet_NaN(); },
       "Solution diverged\n", "Solution diverged  "},
      // The smallest continuity scale the residuals accept: the rounding
      // defect of the field (about 1e-12 l/s) counts; the residual it
      // gives stays below the divergence limit.
      {"continuity",
       [](Model& m) {
         m.eq.ResidualRef[4] = 1e-10;
         m.ctl.F301Value = 1e300;
       },
       "Error in continuity\n",
       "Error in continuity  "},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    const auto r = test::reachWithoutFlow("F 170 1\n");
    ASSERT_EQ(r->code, 0) << r->log;
    Model& m = *r->m;
    CountedSteps counted;
    const FlowStep init = counted.steps.InitFlow;
    const auto set = s.set;
    counted.steps.InitFlow = [init, set](Model& x) {
      const int result = init(x);
      set(x);
      return result;
    };
    m.flags.WaterFlowActive = 1;
    EXPECT_EQ(WaterSolveFast(m, counted.steps), 0);
    const std::string log = r->dir.read("boogie");
    EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
    EXPECT_EQ(m.flags.FlowFailed.load(), 1);  // a divergence or a continuity error
    EXPECT_EQ(m.FlowFailure.get() + "\n", s.line);  // what the terminal is told
    EXPECT_EQ(m.flags.WaterFlowActive.load(), 0);
    EXPECT_EQ(m.flow.Iter, 1);
    EXPECT_EQ(m.WarningText.get(), s.text);
    EXPECT_NE(log.find(s.line), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
    EXPECT_EQ(counted.results, 0);  // only convergence writes results
  }
}

TEST(FastCoupledDriver, DivergesOnlyAboveF301) {
  const auto r = test::reachWithoutFlow("F 170 1\n");
  Model& m = *r->m;
  CountedSteps counted;
  m.ctl.iterGlobalMax = 2;
  m.ctl.F301Value = 0.0;  // every residual of the run is above it but an all-zero one
  EXPECT_EQ(WaterSolveFast(m, counted.steps), 0);
  EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
  const auto q = test::reachWithoutFlow("F 170 1\n");
  Model& n = *q->m;
  CountedSteps again;
  n.ctl.iterGlobalMax = 2;
  n.ctl.F301Value = 1e300;
  EXPECT_EQ(WaterSolveFast(n, again.steps), 0);
  EXPECT_EQ(n.flags.ErrorBreak.load(), 0);
  EXPECT_EQ(n.flow.Iter, 2);
  EXPECT_EQ(n.flags.WaterFlowActive.load(), 0);
}

TEST(FastCoupledDriver, TheSurfaceOfAlgorithmSixEndsTheCallInTheLastInnerIteration) {
  const auto r = test::reachWithoutFlow("F 170 1\nF 33 1e-20 3\n");
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  m.ctl.FreeSurfaceAlgorithm = 6;
  CountedSteps counted;
  m.flags.WaterFlowActive = 1;
  EXPECT_EQ(WaterSolveFast(m, counted.steps), 0);
  EXPECT_EQ(counted.surfaces, 1);
  EXPECT_EQ(m.flow.Iter, 1);
  EXPECT_EQ(counted.fluxes, 1 + 3);  // the set-up's, then one per inner iteration
  EXPECT_EQ(m.flags.WaterFlowActive.load(), 1);  // left as it was
  EXPECT_EQ(m.flags.ErrorBreak.load(), 0);
  EXPECT_EQ(r->dir.read("boogie").find("Iter: 1,"), std::string::npos);  // no residual line: the call ended before
}

TEST(FastCoupledDriver, ATransientRunLeavesItsInnerLoopBelowF54AndNeverConverges) {
  struct Case {
    double f54;
    int fluxesPerStep;  // inner iterations of every time step
  } cases[] = {{1e9, 1}, {0.0, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.f54);
    const auto r = test::reachWithoutFlow("F 170 1\nF 33 1.0 3\n");
    ASSERT_EQ(r->code, 0) << r->log;
    Model& m = *r->m;
    m.ctl.iterGlobalMax = 4;
    m.ctl.F54Value = k.f54;
    CountedSteps counted;
    EXPECT_EQ(WaterSolveFast(m, counted.steps), 0);
    const std::string log = r->dir.read("boogie");
    EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
    EXPECT_EQ(m.flags.ErrorBreak.load(), 0);
    EXPECT_EQ(m.flow.Iter, 4);
    EXPECT_DOUBLE_EQ(m.flow.stime, 4.0);
    EXPECT_EQ(counted.fluxes, 1 + 4 * k.fluxesPerStep);
  }
}

TEST(FastCoupledDriver, WithoutInnerIterationsOnlyTheSurfaceRuleActs) {
  const auto r = test::reachWithoutFlow("F 170 1\nF 33 1e-20 0\n");
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  m.ctl.iterGlobalMax = 3;
  m.ctl.FreeSurfaceAlgorithm = 2;
  CountedSteps counted;
  EXPECT_EQ(WaterSolveFast(m, counted.steps), 0);
  EXPECT_EQ(counted.surfaces, 3);  // the residual of 10000 before any inner iteration allows it
  EXPECT_EQ(counted.fluxes, 1);
  EXPECT_EQ(m.flow.Iter, 3);
  EXPECT_EQ(r->dir.read("boogie").find("Iter: "), std::string::npos);
}

TEST(FastCoupledDriver, LeavesAWriteRequestPendingAndShowsItsStatus) {
  const auto r = test::reachWithoutFlow("F 170 1\n");
  Model& m = *r->m;
  m.ctl.iterGlobalMax = 2;
  m.flags.WriteRequest = 3;
  CountedSteps counted;
  EXPECT_EQ(WaterSolveFast(m, counted.steps), 0);
  EXPECT_EQ(m.flags.WriteRequest.load(), 3);
  EXPECT_EQ(m.StatusText.get(), " ZE-Vuve fast 1          ");
  EXPECT_EQ(m.WarningText.get().rfind("2 ResMax: ", 0), 0u) << m.WarningText.get();
  const std::string log = r->dir.read("boogie");
  EXPECT_NE(log.find("Iter: 2, Resid: "), std::string::npos) << log;
  EXPECT_NE(log.find("Cont: "), std::string::npos) << log;
}

}  // namespace
}  // namespace nivra
