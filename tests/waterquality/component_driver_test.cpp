// The water-quality driver on a fixed flow: its steady and time-stepping
// forms on the reach's grid (what it counts, zeroes and writes), and the
// mass of a closed basin in time steps against the recursion a surface
// flux and a decay give.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "model/equation_state.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "support/reach_case.h"
#include "waterquality/waterquality.h"

namespace nivra {
namespace {

using test::exitCodeOf;

struct DriverCase {
  const char* name;
  double dt;
  int inner, steps, components;
  // What the run must show:
  double stime;
  bool zeroed;            // the values of the run before are gone
  bool timeoEmptied;
  int solverCalls;
  const char* lastLoop;   // the message line at the end
};

class ComponentDriver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(ComponentDriver, CountsZeroesAndWritesAsItsTimeStepSays) {
  const DriverCase& k = GetParam();
  // The reach's grid and groups, no flow; arrays for time steps and two components.
  auto r = test::reachWithoutFlow("F 50 2\nF 33 10 1\n");
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  m.ctl.TimeStep = k.dt;
  m.ctl.InnerIterations = k.inner;
  m.ctl.iterGlobalMax = k.steps;
  m.ctl.NoComponents = k.components;
  m.ctl.NoTimeoRequests = 1;
  r->dir.write("timeo", "records of an earlier run\n");
  // Component 1 has no inflow and no reaction: a uniform value stays.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(1, c) = 5.0;
  m.WarningText.set("before");
  int calls = 0;
  ASSERT_EQ(solveComponentsWith(m, [&](Model&) { ++calls; }), 0) << r->dir.read("boogie");
  EXPECT_EQ(calls, k.solverCalls);
  EXPECT_EQ(m.WarningText.get(), k.lastLoop);
  EXPECT_EQ(m.flow.stime, k.stime);
  EXPECT_EQ(m.flow.HaveFlowField, 1);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cquality(1, c), k.zeroed ? 0.0 : 5.0) << c;
  EXPECT_EQ(r->dir.read("timeo"), k.timeoEmptied ? "" : "records of an earlier run\n");
  const std::string log = r->dir.read("boogie");
  EXPECT_NE(log.find("Started components\n"), std::string::npos);
  EXPECT_EQ(log.find("not available"), std::string::npos) << log;
  if (k.components > 0 && k.solverCalls > 0) {
    EXPECT_EQ(m.eq.Equation, FirstQualityEquation + k.components - 1);
  }
}

// The solver is counted, not run: values change only where the driver itself
// sets them.
INSTANTIATE_TEST_SUITE_P(
    Table, ComponentDriver,
    ::testing::Values(
        DriverCase{"steady", 1e-20, 2, 3, 2, 0.0, false, false, 1 * 2 * 2 * 2, "Loop0 0 1 1"},
        DriverCase{"time_steps", 10.0, 2, 3, 2, 30.0, true, true, 3 * 2 * 2 * 2, "Loop0 2 1 1"},
        // Counts as steady everywhere but in the number of steps.
        DriverCase{"step_of_1e_8", 1e-8, 1, 3, 2, 0.0, false, false, 3 * 1 * 2 * 2, "Loop0 2 0 1"},
        DriverCase{"no_steps", 10.0, 2, 0, 2, 0.0, true, true, 0, "before"},
        DriverCase{"no_components", 10.0, 2, 3, 0, 30.0, false, true, 0, "before"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComponentDriverFailure, TimeoThatCannotBeCreatedEndsTheRun) {
  auto r = test::reachWithoutFlow("F 50 1\nF 33 10 1\n");
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  m.ctl.iterGlobalMax = 2;
  m.ctl.NoTimeoRequests = 1;
  std::filesystem::create_directory(r->dir.path() / "timeo");
  std::filesystem::create_directory(r->dir.path() / "timeo" / "inside");
  int calls = 0;
  EXPECT_EQ(exitCodeOf([&] { solveComponentsWith(m, [&](Model&) { ++calls; }); }), -3);
  EXPECT_EQ(calls, 0);
  EXPECT_NE(r->dir.read("boogie").find("cannot write file 'timeo' \n"), std::string::npos);
}

// Time steps asked for after the arrays were made for a steady run: the
// values of the step before have no room, and the run says so rather than
// computing without a storage term.
TEST(ComponentDriverFailure, TimeStepsWithoutRoomForTheOldValuesAreRefused) {
  auto r = test::reachWithoutFlow("F 50 1\n");
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  ASSERT_TRUE(m.Cquality_old.null());
  m.ctl.TimeStep = 10.0;
  m.ctl.iterGlobalMax = 2;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = 5.0;
  int calls = 0;
  EXPECT_LT(solveComponentsWith(m, [&](Model&) { ++calls; }), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m.Cquality(0, 1), 5.0);
  EXPECT_NE(r->dir.read("boogie").find("no array for the values of the step before"), std::string::npos);
}

// ---- a closed basin in time steps ----

// One column of one cell, 4 m x 2 m and 1.5 m deep, nothing flowing in or
// out: what the sources add stays.
struct Basin : test::BoxChannel {
  static constexpr double Dt = 600.0;
  Basin()
      : BoxChannel(test::boxShape(1, 1, 1, 4.0, 2.0, 1.5, [](ControlVars& c) {
          c.NoComponents = 1;
          c.TimeStep = Dt;
        })) {}
  double volume() const { return m.Cvol[1]; }
  double top() const { return m.Farea[m.Csurft[1]]; }
};

TEST(ComponentDriverBasin, SurfaceFluxAddsTheSameMassEveryStep) {
  Basin b;
  Model& m = b.m;
  const double p1 = 0.02;  // kg/m2/s
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0].component = 0;
  m.ctl.QRecord[0].type = 1001;
  m.ctl.QRecord[0].reals[0] = p1;
  ASSERT_NEAR(b.volume(), 12.0, 1e-9);
  ASSERT_NEAR(b.top(), 8.0, 1e-9);
  for (int n = 1; n <= 5; ++n) {
    m.ctl.iterGlobalMax = n;
    ASSERT_EQ(solveComponents(m), 0) << b.log();
    EXPECT_NEAR(m.Cquality(0, 1), n * p1 * b.top() * Basin::Dt / b.volume(), 1e-12) << n;
    EXPECT_EQ(m.flow.stime, n * Basin::Dt);
  }
}

TEST(ComponentDriverBasin, ConstantRateDecayApproachesItsBalance) {
  Basin b;
  Model& m = b.m;
  const double p1 = 0.02, k = 3.0;  // surface flux (kg/m2/s) and decay (per day)
  const double K = 1.182033e-5;
  m.ctl.NoQRecords = 2;
  m.ctl.QRecord[0].component = 0;
  m.ctl.QRecord[0].type = 1001;
  m.ctl.QRecord[0].reals[0] = p1;
  // Growth at the rate -k whatever the light: both limits at -k.
  WaterQualityRecord& decay = m.ctl.QRecord[1];
  decay.component = 0;
  decay.type = 152;
  decay.reals = {0.0, 1.0, 100.0, -k, -k};
  const int steps = 400;
  m.ctl.iterGlobalMax = steps;
  ASSERT_EQ(solveComponents(m), 0) << b.log();
  const double e = std::exp(-k * K * Basin::Dt), A = b.top();
  double M = 0.0;  // C V
  for (int n = 0; n < steps; ++n) M = e * M + p1 * A * Basin::Dt;
  EXPECT_NEAR(m.Cquality(0, 1) * b.volume(), M, 1e-9 * M);
  // 400 steps of 10 min are 8.5 time constants: at the balance of flux and
  // decay of the steps, p1 A dt / (1 - e), which lies above the balance
  // p1 A / (k K) of continuous time by x / 2 for x = k K dt (here 1.1 %),
  // since the decay of a step acts on the mass at its start.
  const double x = k * K * Basin::Dt;
  EXPECT_NEAR(M, p1 * A * Basin::Dt / (1.0 - e), 1e-3 * M);
  EXPECT_NEAR(M / (p1 * A / (k * K)), 1.0 + x / 2.0, 1e-3);
  // The irradiance is not needed, but the type reads it: said once.
  const std::string log = b.log();
  EXPECT_EQ(log.find("irradiance"), log.rfind("irradiance")) << log;
}

}  // namespace
}  // namespace nivra
