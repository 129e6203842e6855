// Which steps WaterSolve runs, and when: the set-up, the equations of an
// inner iteration with the variants of F 171, the work around them, the
// periodic files and the free surface after the inner loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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

using Names = std::vector<std::string>;
using Call = test::RecordingSteps::Call;

// One outer iteration unless a test says otherwise.
struct Frame : test::WaterSolveFrame {
  Frame() : WaterSolveFrame(1) {}
};

// The calls before the first inner iteration.
Names setUpCalls(const test::RecordingSteps& steps) {
  // Stops at the first call that carries an inner number instead of filtering on 0, because later
  // calls can carry 0 as well: ModifyGrid runs inside the inner loop and is still recorded with
  // inner 0.
  Names n;
  for (const Call& c : steps.calls) {
    if (c.inner > 0) break;
    n.push_back(c.name);
  }
  return n;
}

// The calls of outer iteration `iter`, inner iteration `inner`.
Names innerCalls(const test::RecordingSteps& steps, int iter, int inner) {
  // Passing 0 for `inner` selects the calls recorded without an inner number, which is how the
  // tests below look at work done ahead of an inner loop.
  Names n;
  for (const Call& c : steps.calls)
    if (c.iter == iter && c.inner == inner) n.push_back(c.name);
  return n;
}

// (Iter, inner) of every call of `name`.
std::vector<std::pair<int, int>> when(const test::RecordingSteps& steps, const std::string& name) {
  // Keeps call order and duplicates, so two calls under the same numbers give two equal pairs.
  std::vector<std::pair<int, int>> w;
  for (const Call& c : steps.calls)
    if (c.name == name) w.emplace_back(c.iter, c.inner);
  return w;
}

// ---- set-up ----

struct SetUpCase {
  const char* name;
  // The cases fill these members by position, so a new member belongs after `expected` or every
  // row below has to be adapted.
  int haveFlowField = 0, transientSediment = 0, surface = 0, noColumns = 0, multigrid = 0, iter = 0;
  Names expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }

class SetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(SetUp, RunsTheStepsItNeeds) {
  const SetUpCase& sc = GetParam();
  Frame f;
  Model& m = f.m;
  m.flow.HaveFlowField = sc.haveFlowField;
  m.ctl.TransientSediment = sc.transientSediment;
  m.ctl.FreeSurfaceAlgorithm = sc.surface;
  m.ctl.K2Value2 = 0;  // no surface update after the inner loop
  m.grid.NoColumns = sc.noColumns;
  m.ctl.MgLevelsRequested = sc.multigrid;
  m.grid.NoBlocks = 1;
  // Matters for the column tables: surface 1 without columns at Iter 0 expects a rebuild, while
  // the sediment loop at Iter 3 with surface 12 and no columns expects none.
  m.flow.Iter = sc.iter;
  EXPECT_EQ(f.run(), 0);
  // Compares the whole list, so an extra step, a missing one or a changed order fails alike.
  EXPECT_EQ(setUpCalls(f.steps), sc.expected);
  // Holds whether the case began with a field or without one. A later run on the same model then
  // counts as ExistingField and leaves out RhieChowFluxes.
  EXPECT_EQ(m.flow.HaveFlowField, 1);
}

// Neighbouring rows differ in few inputs to isolate one rule. FirstRun and ExistingField differ
// only in the flow field, which decides on RhieChowFluxes. The position of rebuildColumnTables
// matters too: surface 1 needs it between metric and InitFlow, surface 4 only after ComputeRange.
INSTANTIATE_TEST_SUITE_P(
    Runs, SetUp,
    ::testing::Values(
        SetUpCase{"FirstRun", 0, 0, 0, 0, 0, 0, {"metric", "InitFlow", "ComputeRange", "RhieChowFluxes"}},
        SetUpCase{"ExistingField", 1, 0, 0, 0, 0, 0, {"metric", "InitFlow", "ComputeRange"}},
        SetUpCase{"SedimentLoopOwnsTheRange", 1, 1, 0, 0, 0, 0, {"metric", "InitFlow"}},
        SetUpCase{"ColumnWiseSurfaceNeedsColumns", 1, 0, 1, 0, 0, 0,
                  {"metric", "rebuildColumnTables", "InitFlow", "ComputeRange"}},
        SetUpCase{"ColumnsExist", 1, 0, 12, 5, 0, 0, {"metric", "InitFlow", "ComputeRange"}},
        SetUpCase{"SedimentLoopAfterItsFirstStep", 1, 1, 12, 0, 0, 3, {"metric", "InitFlow"}},
        SetUpCase{"SurfaceComputationNeedsColumns", 1, 0, 4, 0, 0, 0,
                  {"metric", "InitFlow", "ComputeRange", "rebuildColumnTables"}},
        SetUpCase{"CoarseLevels", 1, 0, 0, 0, 2, 0, {"metric", "InitFlow", "ComputeRange", "SetupMultigrid"}}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return std::string(info.param.name); });

TEST(WaterSolveSetUp, ClearsTheRunCountersAndTheSlideMarks) {
  Frame f;
  Model& m = f.m;
  // Leftovers of an earlier run. All values are nonzero, so the zeros expected below can only come
  // from the clearing.
  m.flow.FlushCount = 3;
  m.eq.ContinuityDefect = 5.0;
  m.eq.DefectCell = 9;
  ASSERT_TRUE(m.Cmark.allocate(6));
  ASSERT_TRUE(m.Cdebug.allocate(6));
  for (int c = 0; c < 6; ++c) m.Cmark[c] = 1, m.Cdebug[c] = 2.0;
  // Narrows the range to cells 2 to 4 of the indices 0 to 5. The marks have to be cleared after
  // this step, since only then are the bounds known.
  f.steps.table.ComputeRange = [](Model& mm) {
    mm.grid.FirstCell = 2, mm.grid.LastCell = 4;
    return StepDone;
  };
  // The counters are checked inside the first equation step, because they must be zero before any
  // equation runs and later steps may change them again.
  f.steps.table.velocityEquations = [](Model& mm, const InnerIteration&) {
    EXPECT_EQ(mm.flow.FlushCount, 0);
    EXPECT_EQ(mm.eq.ContinuityDefect, 0.0);
    EXPECT_EQ(mm.eq.DefectCell, 0);
    return StepDone;
  };
  f.run();
  // Cells 1 and 5 lie just outside the range and keep their marks, which catches a loop that runs
  // one cell too far at either end.
  EXPECT_EQ(m.Cmark[1], 1);
  for (int c = 2; c <= 4; ++c) {
    EXPECT_EQ(m.Cmark[c], 0);
    EXPECT_EQ(m.Cdebug[c], 0.0);
  }
  EXPECT_EQ(m.Cmark[5], 1);
  // Elapsed time differs from run to run, so only its sign can be tested.
  EXPECT_GT(m.flow.OmpTime[1], 0.0);
}

// ---- the equations of one inner iteration ----

struct EquationCase {
  const char* name;
  int f171 = 0, turbulenceModel = 0, components = 0, slideBlock = 0;
  char runLetter = 'N';
  Names expected;
};

void PrintTo(const EquationCase& c, std::ostream* os) { *os << c.name; }

class InnerEquations : public ::testing::TestWithParam<EquationCase> {};

TEST_P(InnerEquations, StepsOfOneInnerIteration) {
  const EquationCase& ec = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.F171Option = ec.f171;
  m.ctl.TurbulenceModel = ec.turbulenceModel;
  m.ctl.NoComponents = ec.components;
  m.flow.SlideBlockActive = ec.slideBlock;
  m.ctl.RunLetter = ec.runLetter;
  EXPECT_EQ(f.run(), 0);
  // Set-up calls are recorded under outer iteration 0, so this list holds just the work of
  // iteration 1.
  EXPECT_EQ(f.steps.namesIn(1), ec.expected);
}

const char* const Check = "CheckWaterIteration";

// F 171 values 0 and 1 expect the same calls, so these rows cannot tell the two apart. Value 3
// keeps the velocities before the first correction, value 4 drops the pressure correction, and
// value 5 replaces the velocity equations by an update from the pass. Turbulence is left out for
// model 5 and for an active slide block, even with model 0.
INSTANTIATE_TEST_SUITE_P(
    Variants, InnerEquations,
    ::testing::Values(
        EquationCase{"Simple", 0, 0, 0, 0, 'N', {"velocityEquations", "pressureCorrection", "turbulenceEquations", Check}},
        EquationCase{"RelaxedInverse", 1, 0, 0, 0, 'N',
                     {"velocityEquations", "pressureCorrection", "turbulenceEquations", Check}},
        EquationCase{"PseudoVelocityPass", 2, 0, 0, 0, 'N',
                     {"pseudoVelocityPass", "velocityEquations", "pressureCorrection", "turbulenceEquations", Check}},
        EquationCase{"SecondCorrection", 3, 0, 0, 0, 'N',
                     {"velocityEquations", "keepVelocitiesBeforeCorrection", "pressureCorrection",
                      "secondPressureCorrection", "turbulenceEquations", Check}},
        EquationCase{"NoPressureCorrection", 4, 0, 0, 0, 'N',
                     {"pseudoVelocityPass", "velocityEquations", "turbulenceEquations", Check}},
        EquationCase{"VelocitiesFromThePass", 5, 0, 0, 0, 'N',
                     {"pseudoVelocityPass", "pseudoVelocityUpdate", "turbulenceEquations", Check}},
        EquationCase{"NoTurbulenceEquations", 0, 5, 0, 0, 'N', {"velocityEquations", "pressureCorrection", Check}},
        EquationCase{"TurbulenceModel8", 0, 8, 0, 0, 'N',
                     {"velocityEquations", "pressureCorrection", "turbulenceEquations", Check}},
        EquationCase{"SlideBlockWithoutTurbulence", 0, 0, 0, 1, 'N', {"velocityEquations", "pressureCorrection", Check}},
        EquationCase{"Components", 0, 0, 2, 0, 'N',
                     {"velocityEquations", "pressureCorrection", "turbulenceEquations", "componentEquations", Check}},
        EquationCase{"NeighbourCheckOfF1A", 0, 0, 0, 0, 'A',
                     {"checkCellNeighbours", "velocityEquations", "pressureCorrection", "turbulenceEquations",
                      Check}}),
    [](const ::testing::TestParamInfo<EquationCase>& info) { return std::string(info.param.name); });

TEST(WaterSolveInner, StatusLineShowsTheInnerIteration) {
  Frame f;
  f.m.ctl.InnerIterations = 12;
  f.run();
  // The text is compared with its padding blanks. It still shows 12 after the run, the number of
  // the last inner iteration.
  EXPECT_EQ(f.m.StatusText.get(), " ZE-Vuve  12           ");
  EXPECT_GT(f.m.flow.OmpTime[2], 0.0);
}

TEST(WaterSolveInner, AfterARegenerationTheGridWorkComesFirst) {
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 3;
  // Raises the flag once, in the last step of outer iteration 1, so the grid work can appear no
  // earlier than iteration 2. Without the test on the iteration the flag would return each time
  // and iteration 3 would not stay empty.
  f.steps.hook = [](const Call& c, Model& mm) {
    if (c.name == "CheckWaterIteration" && c.iter == 1) mm.flags.GridUpdated = 1;
    return StepDone;
  };
  f.run();
  // Unlike the set-up with an existing field, this path also sets the boundary conditions and
  // recomputes the face fluxes, and it does so before the first inner iteration.
  EXPECT_EQ(innerCalls(f.steps, 2, 0), (Names{"metric", "InitFlow", "setBoundaryConditions", "RhieChowFluxes"}));
  EXPECT_TRUE(innerCalls(f.steps, 3, 0).empty());
  // The flag has to be consumed by the work it asks for, or the grid work would repeat in every
  // later outer iteration.
  EXPECT_EQ(m.flags.GridUpdated, 0);
  EXPECT_EQ(m.eq.Equation, 1);
}

struct SlideCase {
  int rule;          // F 289 value 1
  int extraBlock2;   // Block 2 is the extra block
  int calls;         // slide-state updates in two outer iterations of two inner iterations
  int block;
};

class SlideState : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideState, OfTheSlideBlock) {
  const SlideCase& sc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 2;
  m.ctl.InnerIterations = 2;
  m.flow.SlideBlockActive = 1;
  m.ctl.SlideMode = 2;
  m.ctl.F289Value1 = sc.rule;
  m.grid.blocks[2].extra = sc.extraBlock2;
  f.run();
  // The rule number is part of the step name, so rule 3 must call updateSlideState3 and no other
  // variant.
  const std::string name = "updateSlideState" + std::to_string(sc.rule);
  int calls = 0;
  // rfind with position 0 is a prefix test. It also catches the variant of a wrong rule, which
  // then fails the name check instead of going unnoticed.
  for (const Call& c : f.steps.calls)
    if (c.name.rfind("updateSlideState", 0) == 0) {
      ++calls;
      EXPECT_EQ(c.name, name);
      EXPECT_EQ(c.block, sc.block);
    }
  // With two outer iterations of two inner ones, 3 calls are 2 in the first outer iteration and 1
  // in the second.
  EXPECT_EQ(calls, sc.calls);
  // In the first outer iteration from its first inner iteration, later from the second.
  if (sc.calls == 3) {
    Names n = innerCalls(f.steps, 2, 0);
    EXPECT_EQ(n, Names{name});
  }
}

// Without the extra block the slide block is 1, with it 2. Rule 4 expects no call, so its block
// number 0 is not compared.
INSTANTIATE_TEST_SUITE_P(Rules, SlideState,
                         ::testing::Values(SlideCase{0, 0, 3, 1}, SlideCase{1, 1, 3, 2}, SlideCase{2, 0, 3, 1},
                                           SlideCase{3, 1, 3, 2}, SlideCase{4, 0, 0, 0}));

TEST(WaterSolveOuter, GroundwaterAndSlideStepOfF289Equal5) {
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 2;
  m.ctl.F289Value1 = 5;
  m.ctl.GroundwaterMode = 2;
  m.ctl.F336Option = 1;
  f.run();
  for (int iter = 1; iter <= 2; ++iter) {
    Names n = f.steps.namesIn(iter);
    // Guards the `begin() + 4` below, which would run past the end of a shorter list.
    ASSERT_GE(n.size(), 4u);
    EXPECT_EQ(Names(n.begin(), n.begin() + 4),
              (Names{"computeGroundwater", "computeSlideLocation", "limitTimeStepForBlock", "velocityEquations"}));
  }
  // Without groundwater (F 262 not 2) and without the time-step limit.
  Frame g;
  // F 289 = 5 alone is enough for the slide location; the other two steps each need an option of
  // their own.
  g.m.ctl.F289Value1 = 5;
  g.run();
  EXPECT_EQ(g.steps.count("computeGroundwater"), 0);
  EXPECT_EQ(g.steps.count("computeSlideLocation"), 1);
  EXPECT_EQ(g.steps.count("limitTimeStepForBlock"), 0);
}

TEST(WaterSolveOuter, PieceSizesOfTheParallelLoops) {
  Frame f;
  Model& m = f.m;
  m.ctl.NoThreads = 3;
  f.steps.table.ComputeRange = [](Model& mm) {
    // Both ranges include their ends: 10 cells and 20 surfaces. The piece sizes derive from them,
    // so they must be computed after this step has run.
    mm.grid.FirstCell = 1, mm.grid.LastCell = 10, mm.grid.FirstSurface = 5, mm.grid.LastSurface = 24;
    return StepDone;
  };
  f.run();
  // Whole-number division by the 3 threads drops the remainder: 10 / 3 gives 3 and 20 / 3 gives 6.
  EXPECT_EQ(m.flow.CellPieceSize, 3);
  EXPECT_EQ(m.flow.SurfacePieceSize, 6);
}

TEST(WaterSolveInner, GridModificationForLargeResidualsAfterTenInnerIterations) {
  Frame f;
  Model& m = f.m;
  m.ctl.InnerIterations = 12;
  m.ctl.F395Option = 1;
  m.ctl.F395Value2 = 0.5;
  f.steps.hook = [](const Call& c, Model& mm) {
    // The residual 1.0 exceeds the limit 0.5 in all 12 inner iterations, so only the iteration
    // number can hold back the first ten.
    if (c.name == "velocityEquations") mm.eq.MaxResidual[2] = 1.0;
    return StepDone;
  };
  f.run();
  // ModifyGrid is recorded without an inner number, hence the two equal pairs. The loop below
  // finds the inner iteration from the call just before each one.
  EXPECT_EQ(when(f.steps, "ModifyGrid"), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
  // Each ModifyGrid call follows the velocity step of inner iterations 11 and 12.
  int seen = 0;
  // Starts at 1 because each match looks back at call k - 1.
  for (size_t k = 1; k < f.steps.calls.size(); ++k)
    if (f.steps.calls[k].name == "ModifyGrid") {
      ++seen;
      // The first call found must follow inner iteration 11, the second inner iteration 12.
      EXPECT_EQ(f.steps.calls[k - 1].inner, 10 + seen);
    }
}

TEST(WaterSolveInner, ReferenceLevelUpdateInsideTheInnerLoop) {
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 4;
  m.ctl.InnerIterMax = 2;
  m.ctl.RefCellGroup = 1;
  m.ctl.RefRelax = 0.01;  // the residual limit of G 6 value 5
  f.steps.hook = [](const Call& c, Model& mm) {
    // 0.001 lies below the limit 0.01, so the residual does not hold the update back.
    if (c.name == "velocityEquations") mm.eq.MaxResidual[1] = 0.001;
    return StepDone;
  };
  f.run();
  EXPECT_EQ(f.steps.iters("surfaceComputation"), (std::vector<int>{2, 4}));
}

TEST(WaterSolveInner, TriangularCellStatisticsAndDump) {
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 3;
  m.ctl.InnerIterations = 2;
  m.ctl.SpecialTreatment = 1;
  m.ctl.RunLetter = 'D';
  ASSERT_TRUE(m.Ctrekant.allocate(10));
  ASSERT_TRUE(m.Cpres_res.allocate(10));
  m.Ctrekant[4] = 3, m.Ctrekant[5] = 40;  // 40 lies beyond the flag table
  m.Cpres_res[4] = 0.01, m.Cpres_res[5] = 0.01;
  // The largest defect lies in cell 4, in iteration 3 in cell 5.
  f.steps.hook = [](const Call& c, Model& mm) {
    if (c.name == "pressureCorrection") {
      mm.eq.DefectCell = c.iter == 3 ? 5 : 4;
      mm.eq.MaxResidual[4] = 0.01;
    }
    return StepDone;
  };
  f.run();
  // The flag of the cell with the largest defect picks the counter: cell 4 has flag 3, so entry 3
  // is raised once in outer iterations 1 and 2, not once per inner iteration.
  EXPECT_EQ(m.flow.NoErrorsTrekant[3], 2);  // the last inner iterations of outer iterations 1 and 2
  int total = 0;
  // The sum over the whole table shows that flag 40 of iteration 3 was counted nowhere, not even
  // in another entry.
  for (int n : m.flow.NoErrorsTrekant) total += n;
  EXPECT_EQ(total, 2);
  // The dump is independent of the counting and also comes in iteration 3, whose flag has no
  // counter.
  EXPECT_EQ(when(f.steps, "BugtrapTrekant"), (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 2}}));
}

TEST(WaterSolveInner, ComponentFileAtTheLastInnerIterationOfItsPeriod) {
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 4;
  m.ctl.InnerIterations = 2;
  m.ctl.NumberedCon2res = 2;
  f.run();
  std::vector<int> iters;
  for (size_t k = 0; k < f.steps.calls.size(); ++k)
    if (f.steps.calls[k].name == "writeCompres") {
      iters.push_back(f.steps.calls[k].iter);
      EXPECT_EQ(f.steps.calls[k - 1].inner, 2);  // right after the equations of inner iteration 2
    }
  EXPECT_EQ(iters, (std::vector<int>{2, 4}));
}

// ---- periodic files ----

struct ResultCase {
  int resultInterval, debugWriteIter, slideBlock;
  std::vector<int> iters;  // outer iterations that write the result files
};

class ResultFiles : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultFiles, WrittenAfterTheInnerLoop) {
  const ResultCase& rc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 7;
  m.ctl.ResultInterval = rc.resultInterval;
  m.ctl.DebugWriteIter = rc.debugWriteIter;
  m.flow.SlideBlockActive = rc.slideBlock;
  f.run();
  EXPECT_EQ(f.steps.iters("writeResultFiles"), rc.iters);
}

// Interval 3 writes one iteration ahead of each multiple: 2 and 5, with 8 beyond the run of 7. A
// debug start of 4 writes in the iterations after it. Where both rules hit, as in iteration 5, the
// files are written once. An active slide block suppresses them all.
INSTANTIATE_TEST_SUITE_P(P10P15, ResultFiles,
                         ::testing::Values(ResultCase{3, 0, 0, {2, 5}}, ResultCase{0, 4, 0, {5, 6, 7}},
                                           ResultCase{3, 4, 0, {2, 5, 6, 7}}, ResultCase{3, 4, 1, {}},
                                           ResultCase{0, 0, 0, {}}));

TEST(WaterSolveOuter, TimeoLinesOnceTheFirstRequestTimeIsReached) {
  Frame f;
  Model& m = f.m;
  // Old content, to show that the run starts the file afresh. The double of writeTimeo writes
  // nothing, so the file must end up empty.
  f.dir.write("timeo", "an older run\n");
  m.ctl.iterGlobalMax = 7;
  m.ctl.TimeStep = 1.0;
  m.ctl.PrintOption = 3;
  m.ctl.NoTimeoRequests = 1;
  m.ctl.TimeoRequest[0].time = 2.0;
  f.run();
  // stime reaches 2 in outer iteration 2; then every third iteration, and iteration 2.
  EXPECT_EQ(f.steps.iters("writeTimeo"), (std::vector<int>{2, 3, 6}));
  EXPECT_EQ(f.dir.read("timeo"), "");
}

TEST(WaterSolveOuter, TimeoThatCannotBeCreatedEndsTheProcess) {
  Frame f;
  // A directory under the file's name makes creating the file fail.
  std::filesystem::create_directory(f.dir / "timeo");
  f.m.ctl.NoTimeoRequests = 1;
  try {
    f.run();
    // Reached only if no FatalExit was thrown; without it a run that simply returned would pass.
    FAIL() << "the run went on";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -3);
  }
}

// ---- services of the subsystems above ----

TEST(WaterSolveServices, ComeFromTheModelsServiceTable) {
  Frame f;
  Model& m = f.m;
  // The table of this build for the services above, doubles for the rest.
  const WaterSolveSteps real = waterSolveSteps();
  WaterSolveSteps& t = f.steps.table;
  t.writeTimeo = real.writeTimeo;
  t.writeResultFiles = real.writeResultFiles;
  t.writeCompres = real.writeCompres;
  t.computeGroundwater = real.computeGroundwater;
  t.computeSlideLocation = real.computeSlideLocation;
  t.limitTimeStepForBlock = real.limitTimeStepForBlock;
  Names used;
  // The returned function holds `used` by reference, so the list must outlive the run, and `name`
  // as a plain pointer, which is fine for string literals.
  auto record = [&used](const char* name, int result) {
    return [&used, name, result](Model&) {
      used.push_back(name);
      return result;
    };
  };
  m.services.writeTimeo = record("writeTimeo", 0);
  m.services.writeResultFiles = record("writeResultFiles", 0);
  m.services.writeCompres = record("writeCompres", -1);  // a failure value: the flow goes on past it
  m.services.computeGroundwater = record("computeGroundwater", 0);
  m.services.computeSlideLocation = record("computeSlideLocation", 0);
  m.services.limitTimeStepForBlock = record("limitTimeStepForBlock", 0);
  m.ctl.TimeStep = 1.0;
  m.ctl.NoTimeoRequests = 1;
  m.ctl.F289Value1 = 5, m.ctl.GroundwaterMode = 2, m.ctl.F336Option = 1;
  m.ctl.NumberedCon2res = 1;
  m.ctl.ResultInterval = 1;
  EXPECT_EQ(f.run(), 0);
  // One outer iteration in its order: the timeo lines and the F 289 steps come first, the
  // component file follows from within the inner loop, and the result files come after it.
  EXPECT_EQ(used, (Names{"writeTimeo", "computeGroundwater", "computeSlideLocation", "limitTimeStepForBlock",
                         "writeCompres", "writeResultFiles"}));
}

TEST(WaterSolveServices, AnUnwiredServiceStopsTheRun) {
  Frame f;
  // Only this step is the real one, and its service is left unset. The run must then stop in
  // iteration 1 of 3 with the reason in the log.
  f.steps.table.writeResultFiles = waterSolveSteps().writeResultFiles;
  f.m.ctl.ResultInterval = 1;
  f.m.ctl.iterGlobalMax = 3;
  EXPECT_EQ(f.run(), NotAvailable);
  EXPECT_EQ(f.m.flow.Iter, 1);
  EXPECT_NE(f.dir.read("boogie").find("writeResultFiles: not available in this build"), std::string::npos);
}

// ---- the free surface after the inner loop ----

struct SurfaceCase {
  // The defaults describe a case in which nothing blocks the update: residual 0.1 below the limit
  // 100, K 2 on, and an interval of 2 that fits three times into six iterations. An empty list
  // expects no call at all.
  const char* name;
  int algorithm;            // F 36
  int k2 = 1;               // K 2 value 2
  int slideMode = 0;
  double residual = 0.1;    // largest residual of every inner iteration
  double limit = 100.0;     // F 224
  double continuity = 0.0;  // MaxResidual[4] when F 224 is negative
  int interval = 2;         // F 105
  int switchTo = 0;         // F 36 after the surface computation (0: unchanged)
  std::vector<int> tfs, computation, option50;  // outer iterations of each call
  int failures = 0;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class FreeSurface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(FreeSurface, MovesByTheAlgorithmOfF36) {
  const SurfaceCase& sc = GetParam();
  Frame f;
  Model& m = f.m;
  m.ctl.iterGlobalMax = 6;
  m.ctl.FreeSurfaceAlgorithm = sc.algorithm;
  m.ctl.K2Value2 = sc.k2;
  m.ctl.SlideMode = sc.slideMode;
  m.ctl.F224Value = sc.limit;
  m.ctl.SurfaceUpdateInterval = sc.interval;
  f.steps.hook = [&](const Call& c, Model& mm) {
    if (c.name == "velocityEquations") {
      mm.eq.MaxResidual[1] = sc.residual;
      mm.eq.MaxResidual[4] = sc.continuity;
    }
    // Changes the algorithm in the middle of an outer iteration, so the driver has to read F 36
    // again after the surface computation.
    if (c.name == "surfaceComputation" && sc.switchTo) mm.ctl.FreeSurfaceAlgorithm = sc.switchTo;
    if (c.name == "surface_tfs") {
      EXPECT_EQ(c.block, 1);
    }
    return StepDone;
  };
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(f.steps.iters("surface_tfs"), sc.tfs);
  EXPECT_EQ(f.steps.iters("surfaceComputation"), sc.computation);
  EXPECT_EQ(f.steps.iters("updateSurfaceOption50"), sc.option50);
  EXPECT_EQ(m.flow.SurfaceUpdateFailures, sc.failures);
}

// Each case starts from fresh defaults, so nothing set for the case before it carries over.
SurfaceCase surface(const char* name, int algorithm) {
  SurfaceCase s;
  s.name = name;
  s.algorithm = algorithm;
  return s;
}

std::vector<SurfaceCase> surfaceCases() {
  const std::vector<int> all{1, 2, 3, 4, 5, 6}, even{2, 4, 6}, none{};
  std::vector<SurfaceCase> v;
  SurfaceCase s = surface("ColumnWise", 1);
  s.tfs = all;
  v.push_back(s);
  s = surface("ColumnWise15", 15);
  s.tfs = all;
  v.push_back(s);
  s = surface("ColumnWiseNeedsK2", 1);
  s.k2 = 0;
  v.push_back(s);
  s = surface("ColumnWiseNotWithSlides", 12);
  s.slideMode = 2;
  v.push_back(s);
  s = surface("EveryF105Iterations", 2);
  s.computation = even;
  v.push_back(s);
  s = surface("ZeroIntervalNever", 2);
  s.interval = 0;
  v.push_back(s);
  // The update is due in iterations 2, 4 and 6, but 500 exceeds the limit 100, so each is skipped
  // and counted: 3 failures. Algorithm 3 below ignores the same residual.
  s = surface("SkippedWhileTheResidualIsHigh", 4);
  s.residual = 500.0;
  s.failures = 3;
  v.push_back(s);
  s = surface("Algorithm3Always", 3);
  s.residual = 500.0;
  s.computation = even;
  v.push_back(s);
  // With a negative limit the residual 500 no longer counts and the continuity residual decides:
  // 1e-4 passes here, 0.01 in the next case does not.
  s = surface("NegativeLimitAsksForContinuity", 5);
  s.residual = 500.0, s.limit = -1.0, s.continuity = 1e-4;
  s.computation = even;
  v.push_back(s);
  s = surface("NegativeLimitContinuityTooHigh", 5);
  s.residual = 500.0, s.limit = -1.0, s.continuity = 0.01;
  s.failures = 3;
  v.push_back(s);
  s = surface("Algorithm6MovesInThePressureStep", 6);
  v.push_back(s);
  s = surface("Option50WhateverK2", 50);
  s.k2 = 0, s.interval = 3;
  s.option50 = {3, 6};
  v.push_back(s);
  // The surface computation switches to the column-wise update, which then
  // follows in the same outer iteration and on.
  s = surface("SwitchedToColumnWise", 7);
  // Iteration 1 moves nothing, since algorithm 7 is not column-wise and the interval is 2. The
  // computation of iteration 2 makes the switch, so it runs once and surface_tfs takes over from
  // there.
  s.switchTo = 1;
  s.computation = {2};
  s.tfs = {2, 3, 4, 5, 6};
  v.push_back(s);
  s = surface("NoSurfaceAlgorithm", 0);
  v.push_back(s);
  return v;
}

INSTANTIATE_TEST_SUITE_P(F36, FreeSurface, ::testing::ValuesIn(surfaceCases()),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

TEST(WaterSolveSurface, NoSurfaceComputationWhileTheSlideBlockIsComputed) {
  Frame f;
  f.m.ctl.iterGlobalMax = 4;
  f.m.ctl.FreeSurfaceAlgorithm = 2;
  f.m.flow.SlideBlockActive = 1;
  f.run();
  EXPECT_EQ(f.steps.count("surfaceComputation"), 0);
  // Leaving the update out for the slide block is not a failure, unlike leaving it out for a high
  // residual.
  EXPECT_EQ(f.m.flow.SurfaceUpdateFailures, 0);
}

// ---- top-pressure samples of F 143 ----

TEST(WaterSolveSurface, TopPressureSamplesOfEveryColumn) {
  test::BoxChannel box;  // columns i = 2..7, j = 2..5, three cells each, water at 1.0
  Model& m = box.m;
  const long long ni = static_cast<long long>(m.Zgrid.extent(0)), nj = static_cast<long long>(m.Zgrid.extent(1));
  for (Array2<double>* a : {&m.PresTopSum, &m.PresTopSumXY, &m.PresTopSumX, &m.PresTopSumXX})
    ASSERT_TRUE(a->allocate(ni, nj));
  ASSERT_TRUE(m.PresTopN.allocate(ni, nj));
  // A "pressure" equal to the level of the cell centre: the top cell's is
  // half a cell (1/6 m) below the water surface.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = m.Czcenter[c];
  const double top = 1.0 - 1.0 / 6.0;
  m.grid.NoBlocks = 2;
  // Covers the same columns as block 1, so if it were sampled too, every count below would be 6
  // instead of 3.
  m.grid.blocks[2] = m.grid.blocks[1];
  m.grid.blocks[2].coarse = 2;  // a coarse level block samples nothing
  // A start other than 0 shows that the numbering goes on from an earlier run: three outer
  // iterations give samples 5, 6 and 7.
  m.flow.PresTopIter = 4;
  m.ctl.F143Option = 1;
  m.ctl.iterGlobalMax = 3;
  test::RecordingSteps steps;
  EXPECT_EQ(WaterSolve(m, steps.table), 0);
  // Samples 5, 6 and 7 of every column.
  EXPECT_EQ(m.flow.PresTopIter, 7);
  for (int i = 2; i <= 7; ++i)
    for (int j = 2; j <= 5; ++j) {
      // X is the sample number and the other factor the pressure. The pressure stays constant
      // because the steps are doubles, so the sum of products is (5 + 6 + 7) * top = 18 * top.
      EXPECT_EQ(m.PresTopN(i, j), 3);
      EXPECT_DOUBLE_EQ(m.PresTopSumX(i, j), 5 + 6 + 7);
      EXPECT_DOUBLE_EQ(m.PresTopSumXX(i, j), 25 + 36 + 49);
      EXPECT_NEAR(m.PresTopSum(i, j), 3 * top, 1e-9);
      EXPECT_NEAR(m.PresTopSumXY(i, j), 18 * top, 1e-9);
    }
  // Outside the block's columns nothing is sampled.
  EXPECT_EQ(m.PresTopN(1, 2), 0);
  EXPECT_EQ(m.PresTopN(8, 2), 0);
}

}  // namespace
}  // namespace nivra
