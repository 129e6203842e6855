// MbFlowNew's frame with recording doubles in place of its steps: the
// order of the step routines in every inner iteration, the variant paths
// of WaterSolve it does not take, its own running sums, the surface rule,
// and what its ends restore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/flow.h"
#include "model/model.h"
#include "recording_steps.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using Names = std::vector<std::string>;

struct StepFrame : test::WaterSolveFrame {
  explicit StepFrame(int outer = 2) : WaterSolveFrame(outer) {}
  int runStepDriver() { return MbFlowNew(m, steps.table); }
};

// ---- the steps and their order ----

TEST(MbFlowNew, EveryInnerIterationIsTheThreeStepsAndTheCheck) {
  StepFrame f(1);
  f.m.ctl.InnerIterations = 2;
  EXPECT_EQ(f.runStepDriver(), 0) << f.log();
  const Names inner = {"velocityEquations", "pressureCorrection", "turbulenceEquations", "CheckWaterIteration"};
  Names expected = {"metric", "rebuildColumnTables", "InitFlow", "ComputeRange", "RhieChowFluxes"};
  for (int k = 0; k < 2; ++k) expected.insert(expected.end(), inner.begin(), inner.end());
  EXPECT_EQ(f.steps.names(), expected);
  EXPECT_EQ(f.m.StatusText.get(), " ZE-Vuve new 2     ");
}

// The options that add steps to WaterSolve's inner and outer iterations
// leave this driver's sequence as it is.
TEST(MbFlowNew, TakesNoneOfTheVariantPathsOfTheDefaultDriver) {
  for (const int variant : {2, 3, 5}) {
    StepFrame f(2);
    ControlVars& c = f.m.ctl;
    c.F171Option = variant;
    c.NoComponents = 1;
    c.F289Value1 = 5;           // groundwater and slide location
    c.F395Option = 1;           // grid modification
    c.F395Value2 = -1.0;
    c.NumberedCon2res = 1;      // component files
    c.F335Limit = -1.0;         // time limit
    c.InnerIterations = 12;
    f.m.ctl.TimeStep = 1.0;
    // A time step that never converges makes all its inner iterations.
    f.steps.hook = [](const test::RecordingSteps::Call& call, Model& mm) {
      if (call.name == "velocityEquations") mm.eq.MaxResidual[1] = 1.0;
      return StepDone;
    };
    EXPECT_EQ(f.runStepDriver(), 0) << f.log();
    for (const char* absent : {"pseudoVelocityPass", "pseudoVelocityUpdate", "keepVelocitiesBeforeCorrection",
                               "secondPressureCorrection", "componentEquations", "computeGroundwater",
                               "computeSlideLocation", "ModifyGrid", "writeCompres"})
      EXPECT_EQ(f.steps.count(absent), 0) << absent << " with F 171 = " << variant;
    EXPECT_EQ(f.steps.count("velocityEquations"), 24);
    EXPECT_EQ(f.steps.count("pressureCorrection"), 24);
    EXPECT_EQ(f.m.flow.Iter, 2);  // no end when stime passes F 335
  }
}

TEST(MbFlowNew, TurbulenceModelsFourToSevenHaveNoTurbulenceStep) {
  for (const int model : {3, 4, 5, 7, 8}) {
    StepFrame f(2);
    f.m.ctl.TurbulenceModel = model;
    f.runStepDriver();
    EXPECT_EQ(f.steps.count("turbulenceEquations"), model >= 4 && model <= 7 ? 0 : 2) << model;
    EXPECT_EQ(f.steps.count("pressureCorrection"), 2) << model;
  }
}

// The slide state is updated without a slide block being computed (which
// WaterSolve waits for), from the second inner iteration on and in the
// first of outer iteration 1.
TEST(MbFlowNew, SlideStateOfF289WithoutASlideBlock) {
  StepFrame f(2);
  f.m.ctl.SlideMode = 2;
  f.m.ctl.F289Value1 = 1;
  f.m.ctl.InnerIterations = 2;
  f.runStepDriver();
  std::vector<std::pair<int, int>> calls;
  for (const auto& c : f.steps.calls)
    if (c.name == "updateSlideState1") calls.push_back({c.iter, c.block});
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {2, 1}}));
}

// The step routines leave Cf at their own equations; the pressure
// correction solves into the array of the driver's entry, and the check
// finds it there.
TEST(MbFlowNew, PressureStepAndCheckFindTheSolveArraysOfTheEntry) {
  StepFrame f(1);
  Model& m = f.m;
  double own = 0.0, other = 0.0;
  m.Cf = &own, m.Cf_old = &own;
  std::vector<double*> atPressure, atCheck;
  f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations" || c.name == "turbulenceEquations") mm.Cf = mm.Cf_old = &other;
    if (c.name == "pressureCorrection") atPressure.push_back(mm.Cf_old == &own ? mm.Cf : nullptr);
    if (c.name == "CheckWaterIteration") atCheck.push_back(mm.Cf_old == &own ? mm.Cf : nullptr);
    return StepDone;
  };
  f.m.ctl.InnerIterations = 2;
  f.runStepDriver();
  EXPECT_EQ(atPressure, std::vector<double*>(2, &own));
  EXPECT_EQ(atCheck, std::vector<double*>(2, &own));
}

// ---- running sums ----

TEST(MbFlowNew, KeepsItsOwnRunningSums) {
  StepFrame f(2);
  Model& m = f.m;
  m.ctl.InnerIterations = 3;
  m.flow.ResMaxSum = 7.0, m.flow.InnerIterationSum = 5, m.flow.OuterIterationCount = 4;
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations") mm.eq.MaxResidual[2] = 0.1 * c.inner;
    return StepDone;
  };
  f.runStepDriver();
  EXPECT_EQ(m.flow.InnerIterationSumNew, 6);
  EXPECT_EQ(m.flow.OuterIterationCountNew, 2);
  EXPECT_DOUBLE_EQ(m.flow.ResMaxSumNew, 2 * 0.3);  // the last inner iteration's of each outer iteration
  EXPECT_EQ(m.flow.LastInnerIterations, 3);
  // WaterSolve's sums are not touched (a first field clears only this driver's).
  EXPECT_EQ(m.flow.InnerIterationSum, 5);
  EXPECT_EQ(m.flow.OuterIterationCount, 4);
  EXPECT_DOUBLE_EQ(m.flow.ResMaxSum, 7.0);
}

TEST(MbFlowNew, TransientTimeStepLeftAfterItsSecondInnerIterationCountsTwo) {
  StepFrame f(3);
  Model& m = f.m;
  m.ctl.TimeStep = 0.5;
  m.ctl.InnerIterations = 5;
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name == "velocityEquations") mm.eq.MaxResidual[1] = c.inner >= 2 ? 0.001 : 1.0;
    return StepDone;
  };
  f.runStepDriver();
  EXPECT_EQ(m.flow.InnerIterationSumNew, 6);
  EXPECT_EQ(m.flow.LastInnerIterations, 2);
  EXPECT_DOUBLE_EQ(m.flow.stime, 1.5);
}

// ---- the free surface after the inner loop ----

struct SurfaceCase {
  const char* name;
  int algorithm;    // F 36
  int inner;        // F 33 value 2
  double residual;  // largest residual of every inner iteration
  int mbCalls, mbFailures;  // surfaceComputation calls and skipped updates of MbFlowNew
  int wsCalls;              // surfaceComputation calls of WaterSolve
};

void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class SurfaceRule : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceRule, DueUpdatesByTheResidual) {
  const SurfaceCase& sc = GetParam();
  int calls[2] = {0, 0};
  for (const bool stepDriver : {true, false}) {
    StepFrame f(3);
    Model& m = f.m;
    m.ctl.FreeSurfaceAlgorithm = sc.algorithm;
    m.ctl.SurfaceUpdateInterval = 1;
    m.ctl.InnerIterations = sc.inner;
    f.steps.hook = [&](const test::RecordingSteps::Call& c, Model& mm) {
      if (c.name == "velocityEquations") mm.eq.MaxResidual[1] = sc.residual;
      return StepDone;
    };
    stepDriver ? f.runStepDriver() : f.run();
    calls[stepDriver ? 0 : 1] = f.steps.count("surfaceComputation");
    if (stepDriver) {
      EXPECT_EQ(m.flow.SurfaceUpdateFailures, sc.mbFailures);
    }
  }
  EXPECT_EQ(calls[0], sc.mbCalls);
  EXPECT_EQ(calls[1], sc.wsCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Algorithms, SurfaceRule,
    ::testing::Values(SurfaceCase{"TwoBelowTheLimit", 2, 1, 50.0, 3, 0, 3},
                      SurfaceCase{"TwoAboveTheLimit", 2, 1, 500.0, 0, 3, 0},
                      // WaterSolve moves a surface of F 36 = 3 whatever the residual.
                      SurfaceCase{"ThreeAboveTheLimit", 3, 1, 500.0, 0, 3, 3},
                      // Without inner iterations the residual stays 10000.
                      SurfaceCase{"NoInnerIterations", 2, 0, 0.0, 0, 3, 0}),
    [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

TEST(MbFlowNew, WithoutInnerIterationsTheOuterWorkGoesOn) {
  StepFrame f(3);
  Model& m = f.m;
  m.ctl.InnerIterations = 0;
  m.ctl.TimeStep = 2.0;
  m.ctl.FreeSurfaceAlgorithm = 1;
  m.ctl.ResultInterval = 1;
  EXPECT_EQ(f.runStepDriver(), 0);
  EXPECT_DOUBLE_EQ(m.flow.stime, 6.0);
  EXPECT_EQ(f.steps.count("surface_tfs"), 3);
  EXPECT_EQ(f.steps.count("writeResultFiles"), 3);
  EXPECT_EQ(f.steps.count("velocityEquations"), 0);
  EXPECT_EQ(m.flow.LastInnerIterations, 0);
  EXPECT_DOUBLE_EQ(m.flow.ResMaxSumNew, 3 * 10000.0);
}

// ---- the ends of the run ----

// A flush of the iteration check changes the working factors, F 113,
// F 159 values 2 and 5 and F 168; the ordinary end undoes what this driver
// restores, and leaves k and epsilon's factors as the flush set them.
TEST(MbFlowNew, OrdinaryEndRestoresWhatTheFlushesChanged) {
  StepFrame f(2);
  ControlVars& c = f.m.ctl;
  c.F219Option = 3;
  c.RelaxCoeff[1] = 0.6, c.RelaxCoeff[4] = 0.2, c.RelaxCoeff[5] = 0.7;
  c.F113Saved = 0;
  c.F159Derived1 = 0, c.F159Derived2 = 0;
  c.MgLevelsRequested = c.SavedMultigridLevels = 2;
  f.steps.hook = [](const test::RecordingSteps::Call& call, Model& mm) {
    if (call.name != "CheckWaterIteration") return StepDone;
    mm.eq.VelocityRelax = mm.eq.PressureRelax = mm.eq.KinEnergyRelax = 0.05;
    mm.ctl.F113Option = 7;
    mm.ctl.WetDryColumnMode = 9, mm.ctl.GridCheckMode = 5;
    mm.ctl.MgLevelsRequested = 0;
    return StepDone;
  };
  f.m.flags.WaterFlowActive = 1;
  EXPECT_EQ(f.runStepDriver(), 0);
  EXPECT_DOUBLE_EQ(f.m.eq.VelocityRelax, 0.6);
  EXPECT_DOUBLE_EQ(f.m.eq.VelocityRelaxInverse, 1.0 / 0.6);
  EXPECT_DOUBLE_EQ(f.m.eq.PressureRelax, 0.2);
  EXPECT_DOUBLE_EQ(f.m.eq.KinEnergyRelax, 0.05);
  EXPECT_EQ(c.F113Option, 0);
  EXPECT_EQ(c.WetDryColumnMode, 0);
  EXPECT_EQ(c.GridCheckMode, 0);
  EXPECT_EQ(c.MgLevelsRequested, 2);
  EXPECT_EQ(f.m.flags.WaterFlowActive, 0);
}

TEST(MbFlowNew, WithoutFlushesF159AndF168StayAsTheRunLeftThem) {
  StepFrame f(1);
  ControlVars& c = f.m.ctl;
  c.SavedMultigridLevels = 2;
  f.steps.hook = [](const test::RecordingSteps::Call& call, Model& mm) {
    if (call.name == "CheckWaterIteration") mm.ctl.WetDryColumnMode = 9, mm.ctl.MgLevelsRequested = 0;
    return StepDone;
  };
  f.runStepDriver();
  EXPECT_EQ(c.WetDryColumnMode, 9);
  EXPECT_EQ(c.MgLevelsRequested, 0);
}

// A stop of the iteration check ends the call at once: nothing of the
// work after the inner loop, no resets.
TEST(MbFlowNew, StopOfTheIterationCheckReturnsAtOnce) {
  StepFrame f(5);
  Model& m = f.m;
  m.ctl.ResultInterval = 1;
  m.ctl.FreeSurfaceAlgorithm = 1;
  m.ctl.F113Saved = 0;
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model& mm) {
    if (c.name != "CheckWaterIteration" || mm.flow.Iter != 2) return StepDone;
    mm.eq.VelocityRelax = 0.05;
    mm.ctl.F113Option = 7;
    mm.flags.WaterFlowActive = 0;
    return StepEndsRun;
  };
  EXPECT_EQ(f.runStepDriver(), 0);
  EXPECT_EQ(m.flow.Iter, 2);
  EXPECT_EQ(f.steps.namesIn(2), (Names{"velocityEquations", "pressureCorrection", "turbulenceEquations",
                                       "CheckWaterIteration"}));
  EXPECT_DOUBLE_EQ(m.eq.VelocityRelax, 0.05);
  EXPECT_EQ(m.ctl.F113Option, 7);
  EXPECT_EQ(m.flow.OuterIterationCountNew, 1);
}

TEST(MbFlowNew, PartitionedRunEndsWithResultsAndWithoutResets) {
  StepFrame f(1);
  Model& m = f.m;
  m.ctl.MpiBlocks = 1;
  m.ctl.F316Option = 8;
  m.flags.WaterFlowActive = 1;
  f.runStepDriver();
  const Names names = f.steps.names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "capColumnPressure");
  EXPECT_EQ(names.back(), "writeResultFiles");
  EXPECT_EQ(m.flags.WaterFlowActive, 1);
  EXPECT_NE(f.log().find("Error for F 308 data set in the control file."), std::string::npos);
}

TEST(MbFlowNew, RunLetterQEndsTheProcess) {
  StepFrame f(1);
  f.m.ctl.RunLetter = 'Q';
  EXPECT_EQ(test::exitCodeOf([&] { f.runStepDriver(); }), -5);
  EXPECT_NE(f.log().find("Error: The F 1 Q data set in the control file is only used when generating\n"
                         "the grid. It is not used when running the program\n\n"),
            std::string::npos);
  EXPECT_TRUE(f.steps.calls.empty());
}

// A step this build cannot do stops the run as WaterSolve's do.
TEST(MbFlowNew, AStepThatCannotBeDoneStopsTheRun) {
  StepFrame f(3);
  f.steps.hook = [](const test::RecordingSteps::Call& c, Model&) {
    return c.name == "pressureCorrection" && c.iter == 2 ? -1 : StepDone;
  };
  EXPECT_EQ(f.runStepDriver(), -1);
  EXPECT_EQ(f.m.flags.ErrorBreak, 1);
  EXPECT_EQ(f.steps.count("CheckWaterIteration"), 1);
}

}  // namespace
}  // namespace nivra
