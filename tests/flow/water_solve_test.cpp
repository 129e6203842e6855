// WaterSolve's outer and inner iterations with recording doubles in place
// of its steps: how many iterations run, which outer iterations print, how
// time advances, and every way the run ends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/not_available.h"
#include "recording_steps.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Three outer iterations unless a test says otherwise.
struct Frame : test::WaterSolveFrame {
  Frame() : WaterSolveFrame(3) {}
};

// Inner iterations made in each outer iteration 1..Iter, from the calls of the velocity step.
std::vector<int> innerPerOuter(const test::RecordingSteps& steps, int outer) {
  std::vector<int> n(outer, 0);
  for (const auto& c : steps.calls)
    if (c.name == "velocityEquations" && c.iter >= 1 && c.iter <= outer) ++n[c.iter - 1];
  return n;
}

// ---- inner iterations per outer iteration ----

struct CountCase {
  const char* name;
  double timeStep;
  int innerIterations;
  int mpiBlocks;
  int convergedFrom;  // inner iteration from which the residual lies below F 54 (0: never)
  int outer;
  std::vector<int> expected;  // inner iterations of each outer iteration
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class InnerCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(InnerCounting, InnerIterationsOfEachOuterIteration) {
  const CountCase& cc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.TimeStep = cc.timeStep;
  m.ctl.InnerIterations = cc.innerIterations;
  m.ctl.MpiBlocks = cc.mpiBlocks;
  m.ctl.iterGlobalMax = cc.outer;
  // The velocity step leaves a residual above or below F 54 (0.002).
  f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations")
      mm.eq.MaxResidual[1] = cc.convergedFrom > 0 && c.inner >= cc.convergedFrom ? 0.001 : 1.0;
    return StepDone;
  };
  EXPECT_EQ(f.run(), 0) << f.log();

  EXPECT_EQ(innerPerOuter(f.steps, cc.outer), cc.expected);
  int sum = 0;
  for (int k : cc.expected) sum += k;
  EXPECT_EQ(m.flow.LastInnerIterations, cc.expected.back());
  EXPECT_EQ(m.flow.InnerIterationSum, sum);
  EXPECT_EQ(m.flow.OuterIterationCount, cc.outer);
  EXPECT_EQ(m.flow.Iter, cc.outer);
  // A steady run never moves the time; a transient one a step per outer iteration.
  EXPECT_DOUBLE_EQ(m.flow.stime, cc.timeStep > 1e-8 ? cc.outer * cc.timeStep : 0.0);
  // The iteration check ends every inner iteration.
  EXPECT_EQ(f.steps.count("CheckWaterIteration"), sum);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InnerCounting,
    ::testing::Values(CountCase{"SteadyOneInnerEach", 1e-20, 1, 0, 0, 4, {1, 1, 1, 1}},
                      CountCase{"SteadyNeverLeavesEarly", 1e-20, 3, 0, 1, 3, {3, 3, 3}},
                      CountCase{"TransientLeavesAfterTheSecond", 0.5, 5, 0, 2, 3, {2, 2, 2}},
                      CountCase{"PartitionedRunMakesThemAll", 0.5, 5, 1, 2, 3, {5, 5, 5}},
                      CountCase{"TransientNotConverged", 0.5, 4, 0, 0, 2, {4, 4}},
                      CountCase{"NoInnerIterations", 0.5, 0, 0, 0, 3, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(WaterSolve, WithoutInnerIterationsTheOuterWorkGoesOn) {
  Frame f;
  Model& m = f.m;
  m.ctl.InnerIterations = 0;
  m.ctl.TimeStep = 2.0;
  m.ctl.FreeSurfaceAlgorithm = 1;
  m.ctl.ResultInterval = 1;
  EXPECT_EQ(f.run(), 0);
  EXPECT_DOUBLE_EQ(m.flow.stime, 6.0);
  EXPECT_EQ(f.steps.count("surface_tfs"), 3);
  EXPECT_EQ(f.steps.count("writeResultFiles"), 3);
  EXPECT_EQ(m.flow.LastInnerIterations, 0);
  // ResMaxPrev keeps its start value of 10000 without inner iterations.
  EXPECT_DOUBLE_EQ(m.flow.ResMaxSum, 3 * 10000.0);
}

// ---- the print rule ----

struct PrintCase {
  char runLetter;
  int printInterval;
  std::vector<std::pair<int, int>> flags;  // (Iter, FlagPrint)
};

class PrintRule : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintRule, FlagPrintOfEachOuterIteration) {
  const PrintCase& pc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 120;
  m.ctl.RunLetter = pc.runLetter;
  m.ctl.PrintInterval = pc.printInterval;
  std::map<int, int> seen;
  f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "CheckWaterIteration") seen[mm.flow.Iter] = mm.flow.FlagPrint;
    return StepDone;
  };
  f.run();
  ASSERT_EQ(seen.size(), 120u);
  for (auto [iter, flag] : pc.flags) EXPECT_EQ(seen[iter], flag) << "Iter " << iter;
}

INSTANTIATE_TEST_SUITE_P(
    Iterations, PrintRule,
    ::testing::Values(
        // 0 prints: below 10, the tens below 100, the multiples of F 53, the last iteration.
        PrintCase{'N', 100, {{1, 0}, {9, 0}, {10, 0}, {11, 1}, {20, 0}, {99, 1}, {100, 0}, {110, 1}, {119, 1}, {120, 0}}},
        PrintCase{'N', 25, {{25, 0}, {50, 0}, {75, 0}, {100, 0}, {105, 1}, {110, 1}}},
        PrintCase{'N', 55, {{55, 0}, {110, 0}, {100, 1}, {101, 1}}},
        // A zero interval gives no multiple.
        PrintCase{'N', 0, {{9, 0}, {50, 0}, {100, 1}, {111, 1}, {120, 0}}},
        // F 1 E and D print every outer iteration.
        PrintCase{'E', 100, {{11, 0}, {57, 0}, {119, 0}}}, PrintCase{'D', 100, {{11, 0}, {101, 0}}}));

TEST(WaterSolve, InTheSedimentLoopTheCallerOwnsIterTimeAndPrinting) {
  Frame f;
  Model& m = f.m;
  m.ctl.TransientSediment = 1;
  m.ctl.TimeStep = 2.0;
  m.flow.Iter = 42;
  m.flow.stime = 10.0;
  m.flow.FlagPrint = 1;
  m.ctl.RunLetter = 'E';
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(f.steps.count("CheckWaterIteration"), 1);  // one outer iteration
  EXPECT_EQ(m.flow.Iter, 42);
  EXPECT_DOUBLE_EQ(m.flow.stime, 12.0);
  EXPECT_EQ(m.flow.FlagPrint, 1);
  EXPECT_EQ(f.steps.count("ComputeRange"), 0);  // the caller's range
}

// ---- the number of outer iterations ----

struct OuterCase {
  int gridLevels, transientSediment, iterGlobalMax;
  int outer;      // outer iterations made
  bool setsIter;  // whether the run sets Iter
};

class OuterCounting : public ::testing::TestWithParam<OuterCase> {};

TEST_P(OuterCounting, ByGridLevelsSedimentLoopAndK1) {
  const OuterCase& oc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.GridLevels = oc.gridLevels;
  m.ctl.TransientSediment = oc.transientSediment;
  m.ctl.iterGlobalMax = oc.iterGlobalMax;
  m.flow.Iter = 0;
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(f.steps.count("CheckWaterIteration"), oc.outer);
  EXPECT_EQ(m.flow.OuterIterationCount, oc.outer);
  EXPECT_EQ(m.flow.Iter, oc.setsIter ? oc.outer : 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, OuterCounting,
                         ::testing::Values(OuterCase{0, 0, 5, 5, true}, OuterCase{2, 0, 5, 300, false},
                                           OuterCase{0, 1, 5, 1, false}, OuterCase{0, -1, 5, 5, false},
                                           OuterCase{0, 0, 0, 0, true}, OuterCase{0, 0, -4, 0, true}));

// ---- ends of the run ----

TEST(WaterSolve, F335EndsATransientRunInTheOrdinaryWay) {
  Frame f;
  Model& m = f.m;
  m.ctl.TimeStep = 1.0;
  m.ctl.F335Limit = 2.5;
  m.ctl.iterGlobalMax = 100;
  m.ctl.F113Option = 7;  // a flush changed it
  m.ctl.F113Saved = 0;
  m.flags.WaterFlowActive = 1;
  // A flush of the iteration check changes the working relaxation.
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "CheckWaterIteration") mm.eq.VelocityRelax = 0.3, mm.eq.PressureRelax = 0.05;
    return StepDone;
  };
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(m.flow.Iter, 3);
  EXPECT_DOUBLE_EQ(m.flow.stime, 3.0);
  EXPECT_EQ(m.flags.WaterFlowActive, 0);
  EXPECT_EQ(m.flags.ErrorBreak, 0);
  EXPECT_EQ(m.ctl.F113Option, 0);
  EXPECT_DOUBLE_EQ(m.eq.VelocityRelax, m.ctl.RelaxCoeff[1]);
  EXPECT_DOUBLE_EQ(m.eq.VelocityRelaxInverse, 1.0 / m.ctl.RelaxCoeff[1]);
  EXPECT_DOUBLE_EQ(m.eq.PressureRelax, m.ctl.RelaxCoeff[4]);
  // The ordinary end writes no result file of its own.
  EXPECT_EQ(f.steps.count("writeResultFiles"), 0);
}

// The floor of the flow initialisation holds at every outer iteration: each
// starts from the floored K 3 factors, whatever a flush did in the one
// before, and so does the state the run leaves.
TEST(WaterSolve, EveryOuterIterationStartsFromTheFlooredK3Factors) {
  struct Case {
    const char* name;
    double given[4];     // K 3 entries 1, 4, 5, 6
    double expected[4];  // VelocityRelax, PressureRelax, KinEnergyRelax, EpsilonRelax
  } cases[] = {
      {"within range", {0.6, 0.3, 0.7, 0.4}, {0.6, 0.3, 0.7, 0.4}},
      {"zero", {0.0, 0.0, 0.0, 0.0}, {0.001, 0.001, 0.01, 0.01}},
      {"2 and above", {2.0, 3.0, 2.5, 5.0}, {0.001, 0.001, 0.01, 0.01}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Frame f;
    Model& m = f.m;
    m.ctl.RelaxCoeff[1] = k.given[0], m.ctl.RelaxCoeff[4] = k.given[1];
    m.ctl.RelaxCoeff[5] = k.given[2], m.ctl.RelaxCoeff[6] = k.given[3];
    std::vector<std::array<double, 5>> seen;  // at the velocity step of each outer iteration
    f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
      const EquationState& e = mm.eq;
      if (c.name == "velocityEquations")
        seen.push_back({e.VelocityRelax, e.VelocityRelaxInverse, e.PressureRelax, e.KinEnergyRelax, e.EpsilonRelax});
      if (c.name == "CheckWaterIteration") mm.eq.PressureRelax *= 0.5, mm.eq.VelocityRelax *= 0.5;  // a flush
      return StepDone;
    };
    EXPECT_EQ(f.run(), 0);
    const std::array<double, 5> floored = {k.expected[0], 1.0 / k.expected[0], k.expected[1], k.expected[2],
                                           k.expected[3]};
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& s : seen) EXPECT_EQ(s, floored);
    EXPECT_EQ(m.eq.PressureRelax, k.expected[1]);
    EXPECT_EQ(m.eq.VelocityRelax, k.expected[0]);
  }
}

TEST(WaterSolve, F335NeverEndsASteadyRun) {
  Frame f;
  f.m.ctl.F335Limit = 0.5;
  f.m.ctl.iterGlobalMax = 6;
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(f.m.flow.Iter, 6);
  EXPECT_EQ(f.m.flow.stime, 0.0);
}

// A step that ends the run as planned: nothing after it runs, and the
// ordinary end (relaxation, WaterFlowActive, F 113) does not happen.
struct StopCase {
  const char* step;
  std::vector<std::string> lastCalls;  // the calls of the stopping outer iteration 2
};

class PlannedStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(PlannedStops, EndTheCallAtOnce) {
  const StopCase& sc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 5;
  m.ctl.FreeSurfaceAlgorithm = 1;
  m.flags.WaterFlowActive = 1;
  m.ctl.F113Option = 7;
  f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations") mm.eq.VelocityRelax = 0.3;
    return c.name == sc.step && c.iter == 2 ? StepEndsRun : StepDone;
  };
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(f.steps.namesIn(2), sc.lastCalls);
  EXPECT_TRUE(f.steps.namesIn(3).empty());
  EXPECT_EQ(m.flow.OuterIterationCount, 1);  // no work after the inner loop of iteration 2
  EXPECT_EQ(m.eq.VelocityRelax, 0.3);
  EXPECT_EQ(m.flags.WaterFlowActive, 1);
  EXPECT_EQ(m.ctl.F113Option, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PlannedStops,
    ::testing::Values(
        StopCase{"CheckWaterIteration", {"velocityEquations", "pressureCorrection", "turbulenceEquations",
                                         "CheckWaterIteration"}},
        // The F 36 = 6 surface update inside the pressure step.
        StopCase{"pressureCorrection", {"velocityEquations", "pressureCorrection"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.step); });

// A step this build cannot do ends the run with a failure, whatever it is.
struct FailureCase {
  const char* step;
  bool reported;  // reports "not available" (else only a negative result)
  int failsIn;    // outer iteration of the failure (0: set-up)
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.step; }

class StepFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StepFailures, EndTheRunWithAFailure) {
  const FailureCase& fc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 4;
  m.ctl.FreeSurfaceAlgorithm = 1;
  m.ctl.TimeStep = 1.0;
  m.ctl.NoTimeoRequests = 1;
  m.flags.WaterFlowActive = 1;
  f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name != fc.step || c.iter != fc.failsIn) return StepDone;
    return fc.reported ? notAvailable(mm, c.name.c_str()) : -7;
  };
  const int result = f.run();
  EXPECT_EQ(result, fc.reported ? NotAvailable : -7);
  EXPECT_EQ(f.steps.calls.back().name, fc.step) << "nothing runs after the failed step";
  EXPECT_EQ(f.steps.count(fc.step), fc.failsIn == 0 ? 1 : fc.failsIn);
  EXPECT_EQ(m.flags.ErrorBreak, 1);
  EXPECT_EQ(m.flags.WaterFlowActive, 0);
  EXPECT_FALSE(m.WarningText.get().empty());
  if (fc.reported) {
    EXPECT_NE(f.log().find(std::string(fc.step) + ": not available in this build"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, StepFailures,
                         ::testing::Values(FailureCase{"metric", true, 0}, FailureCase{"RhieChowFluxes", true, 0},
                                           FailureCase{"writeTimeo", true, 2},
                                           FailureCase{"velocityEquations", true, 1},
                                           FailureCase{"turbulenceEquations", false, 2},
                                           FailureCase{"CheckWaterIteration", true, 3},
                                           FailureCase{"surface_tfs", false, 1}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.step) + (info.param.reported ? "Reported" : "Negative");
                         });

TEST(WaterSolve, AStepThatOnlyReportsAlsoFails) {
  Frame f;
  // A step that logs "not available" for a service it needs but returns 0.
  f.steps.table.velocityEquations = [](Model& m, const InnerIteration&) {
    notAvailable(m, "solver");
    return StepDone;
  };
  EXPECT_EQ(f.run(), NotAvailable);
  EXPECT_EQ(f.steps.count("CheckWaterIteration"), 0);
}

// The steps of this build on the generated channel: the run completes only
// when nothing it needs is missing; otherwise it fails and says why.
TEST(WaterSolve, ThisBuildNeverReportsSuccessWithAMissingStep) {
  test::BoxChannel box;
  Model& m = box.m;
  m.ctl.iterGlobalMax = 2;
  // The channel has no inflow to give k and epsilon their residual
  // references; without them the k equation would end the run.
  m.eq.ResidualRef[5] = m.eq.ResidualRef[6] = 1.0;
  const int result = WaterSolve(m, waterSolveSteps());
  const int missing = m.flags.ServicesMissing.load();
  EXPECT_EQ(result == 0, missing == 0) << box.log();
  if (missing > 0) {
    EXPECT_LT(result, 0);
    EXPECT_EQ(m.flags.ErrorBreak, 1);
    EXPECT_NE(box.log().find("not available in this build"), std::string::npos);
  }
  // The set-up ran on the real grid: the range is the whole channel.
  EXPECT_EQ(m.grid.FirstCell, 1);
  EXPECT_EQ(m.grid.LastCell, m.grid.NoCells);
  EXPECT_GT(m.eq.ResidualRef[4], 0.0);
}

TEST(WaterSolve, RunLetterQEndsTheProcessBeforeAnyGridWork) {
  Frame f;
  f.m.ctl.RunLetter = 'Q';
  try {
    f.run();
    FAIL() << "the run went on";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -5);
  }
  EXPECT_TRUE(f.steps.calls.empty());
  EXPECT_NE(f.log().find("Error: The F 1 Q data set in the control file is only used when generating\n"
                         "the grid. It is not used when running the program\n\n"),
            std::string::npos);
}

TEST(WaterSolve, PartitionedRunWarnsAndWritesItsResultsAtTheEnd) {
  Frame f;
  Model& m = f.m;
  m.ctl.MpiBlocks = 2;
  m.ctl.F316Option = 8;
  m.flags.WaterFlowActive = 1;
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "CheckWaterIteration") mm.eq.VelocityRelax = 0.3;
    return StepDone;
  };
  EXPECT_EQ(f.run(), 0);
  EXPECT_NE(f.log().find("Error for F 308 data set in the control file. The data set should not be \n"
                         "used when computing the water flow in a NIVRA version that is not MPI enabled\n\n"),
            std::string::npos);
  const std::vector<std::string> names = f.steps.names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "capColumnPressure");
  EXPECT_EQ(names.back(), "writeResultFiles");
  // No resets at this end.
  EXPECT_EQ(m.eq.VelocityRelax, 0.3);
  EXPECT_EQ(m.flags.WaterFlowActive, 1);
}

// ---- residuals and running sums ----

TEST(WaterSolve, LargestResidualIgnoresTinyNegativeAndNaNValues) {
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 1;
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "turbulenceEquations")
      mm.eq.MaxResidual = {0.0, std::numeric_limits<double>::quiet_NaN(), 1e-95, -3.0, 0.2, 0.05, 0.1};
    return StepDone;
  };
  f.run();
  EXPECT_DOUBLE_EQ(m.flow.ResMaxSum, 0.2);
  EXPECT_EQ(m.eq.MaxResidual[2], 0.0);
  EXPECT_EQ(m.eq.MaxResidual[3], 0.0);
  EXPECT_TRUE(std::isnan(m.eq.MaxResidual[1]));
}

TEST(WaterSolve, AverageLineOfF1D) {
  Frame f;
  Model& m = f.m;
  m.ctl.RunLetter = 'D';
  m.ctl.iterGlobalMax = 2;
  m.ctl.InnerIterations = 2;
  // Residuals 0.5 and then 0.25 in every outer iteration: the latest counts.
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations") mm.eq.MaxResidual[1] = c.inner == 1 ? 0.5 : 0.25;
    return StepDone;
  };
  f.run();
  EXPECT_DOUBLE_EQ(m.flow.ResMaxSum, 0.5);
  const std::string line = "Average max residual: 0.250000, Average number of inner iterations: 2.000000\n";
  const std::string log = f.log();
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + 1), std::string::npos) << "one line per printing outer iteration";
}

TEST(WaterSolve, RunningSumsStartAgainOnlyWithoutAFlowField) {
  for (int haveField : {0, 1}) {
    Frame f;
    Model& m = f.m;
    m.flow.HaveFlowField = haveField;
    m.flow.ResMaxSum = 1.0, m.flow.InnerIterationSum = 6, m.flow.OuterIterationCount = 2;
    m.ctl.iterGlobalMax = 2;
    f.run();
    EXPECT_EQ(m.flow.HaveFlowField, 1);
    EXPECT_EQ(m.flow.OuterIterationCount, haveField ? 4 : 2);
    EXPECT_EQ(m.flow.InnerIterationSum, haveField ? 8 : 2);
    // The face fluxes of a first field.
    EXPECT_EQ(f.steps.count("RhieChowFluxes"), haveField ? 0 : 1);
  }
}

// ---- time levels ----

TEST(WaterSolve, EachTimeStepKeepsTheOldAndTheSecondOldLevel) {
  test::BoxChannel box;
  Model& m = box.m;
  const long long cells = static_cast<long long>(m.Cxvel.size());
  for (Array<double>* a : {&m.Cxvel_old, &m.Cyvel_old, &m.Czvel_old, &m.Ckinen_old, &m.Cepsilon_old, &m.Cwork3ec,
                           &m.Cwork3f0, &m.Cwork3f4})
    ASSERT_TRUE(a->allocate(cells));
  ASSERT_TRUE(m.Cquality.allocate(1, cells));
  ASSERT_TRUE(m.Cquality_old.allocate(1, cells));
  m.ctl.NoComponents = 1;
  m.ctl.F62Option = 1;
  m.ctl.SecondOldLevel = 1;
  m.ctl.TimeStep = 0.25;
  m.ctl.iterGlobalMax = 3;
  const int n = m.grid.NoCells;
  test::RecordingSteps steps;
  // The range leaves out the first and the last cell.
  steps.table.ComputeRange = [n](Model& mm) {
    mm.grid.FirstCell = 2, mm.grid.LastCell = n - 1;
    return StepDone;
  };
  m.Cxvel_old[1] = m.Cxvel_old[n] = -5.0;
  // Every time step adds 1 to U, 2 to k and 3 to the component.
  steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name != "velocityEquations") return StepDone;
    for (int cell = 1; cell <= mm.grid.NoCells; ++cell) {
      mm.Cxvel[cell] += 1.0;
      mm.Ckinen[cell] += 2.0;
      mm.Cquality(0, cell) += 3.0;
    }
    return StepDone;
  };
  for (int cell = 1; cell <= n; ++cell) m.Cxvel[cell] = 0.0, m.Ckinen[cell] = 0.0;
  EXPECT_EQ(WaterSolve(m, steps.table), 0);
  for (int cell = 2; cell < n; ++cell) {
    ASSERT_EQ(m.Cxvel[cell], 3.0);
    ASSERT_EQ(m.Cxvel_old[cell], 2.0);   // as the third time step began
    ASSERT_EQ(m.Cwork3ec[cell], 1.0);    // one time step before that
    ASSERT_EQ(m.Ckinen_old[cell], 4.0);
    ASSERT_EQ(m.Cquality_old(0, cell), 6.0);
  }
  EXPECT_EQ(m.Cxvel_old[1], -5.0);
  EXPECT_EQ(m.Cxvel_old[n], -5.0);
  EXPECT_DOUBLE_EQ(m.flow.stime, 0.75);
}

TEST(WaterSolve, SolveAliasesAreRestoredAfterEveryInnerIteration) {
  Frame f;
  Model& m = f.m;
  double own = 0.0, other = 0.0;
  m.Cf = &own, m.Cf_old = &own;
  std::vector<double*> seen;
  f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations") {
      mm.Cf = &other, mm.Cf_old = &other;
    } else if (c.name == "CheckWaterIteration") {
      seen.push_back(mm.Cf);
    }
    return StepDone;
  };
  // The pressure step finds the aliases of the driver's entry.
  f.steps.table.pressureCorrection = [&](Model&, const InnerIteration& inner) {
    EXPECT_EQ(inner.Cf, &own);
    EXPECT_EQ(inner.Cf_old, &own);
    return StepDone;
  };
  f.run();
  EXPECT_EQ(seen, std::vector<double*>(3, &own));
  EXPECT_EQ(m.Cf_old, &own);
}

}  // namespace
}  // namespace nivra
