// The check at the end of an inner iteration: when a run converges, is
// flushed, diverges or stops on a continuity error or for debugging, the
// exports it serves for the window, and the lines of the log and the
// residual log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A small channel whose writers only record that they were called.
struct Check {
  // The controls go in with the shape, before the model exists, because the choice of a transient
  // run decides whether the old-time fields are allocated. The shape gives 3 x 2 columns of 3
  // cells, 18 cells in one metre of water.
  explicit Check(std::function<void(ControlVars&)> controls = {})
      : box(test::boxShape(3, 2, 3, 1.0, 1.0, 1.0, std::move(controls))), m(box.m) {
    m.grid.FirstCell = 1;
    m.grid.LastCell = m.grid.NoCells;
    m.flow.FlagPrint = 0;
    // The outer iteration number 12 reappears at the head of the status and residual lines that
    // the tests expect.
    m.flow.Iter = 12;
    m.eq.ResidualRef[4] = 1000.0;
    m.flags.WaterFlowActive = 1;
    // The writers capture this and m refers into box, so a Check has to stay where it was
    // constructed; a copy would still record into the first object.
    m.services.writeResultFiles = [this](Model& mm) {
      writes.push_back("results:" + mm.ResultLabel);
      return 0;
    };
    m.services.writeUnstruc = [this](Model&) {
      writes.push_back("unstruc");
      return 0;
    };
    m.services.writeRequestedExport = [this](Model&, int request) {
      writes.push_back("export " + std::to_string(request));
      return 0;
    };
  }
  // Entry 0 is left alone, as the equations are counted from 1 to 6.
  void residuals(double all) {
    for (int k = 1; k <= 6; ++k) m.eq.MaxResidual[k] = all;
  }
  int run(int inner = 1) { return CheckWaterIteration(m, inner); }
  std::string log() const { return m.log.contents(); }

  // Declared before m, because members are initialised in declaration order and m binds to box.m.
  test::BoxChannel box;
  Model& m;
  std::vector<std::string> writes;
};

// ---- the decision of one call ----

struct Decision {
  // Becomes the suffix of the gtest name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Runs after the residuals are set to 0.01, so a case states just its difference from a run that
  // goes on.
  std::function<void(Model&)> setUp;
  // 1 ends the run, 0 lets it go on.
  int result;
  const char* status;  // the message line after the call (prefix)
  bool failed;         // ErrorBreak set
};

class Decisions : public testing::TestWithParam<Decision> {};

TEST_P(Decisions, StopOrGoOn) {
  const Decision& d = GetParam();
  Check c;
  // 0.01 lies above the convergence limit of 0.001 and far below the divergence limit of 1e10, so
  // an untouched model neither converges nor diverges.
  c.residuals(0.01);
  d.setUp(c.m);
  EXPECT_EQ(c.run(), d.result);
  // A prefix is enough because a run that goes on appends its largest residual and the equation
  // number to the line.
  EXPECT_TRUE(c.m.WarningText.get().starts_with(d.status)) << c.m.WarningText.get();
  EXPECT_EQ(c.m.flags.ErrorBreak.load(), d.failed ? 1 : 0);
  // A divergence and a continuity error mark the run as failed; the debug
  // stop, asked for by the user, does not.
  const std::string status = d.status;
  // The conditional operator binds more loosely than ||, so either of the two statuses expects 1.
  EXPECT_EQ(c.m.flags.FlowFailed.load(), status == "Solution diverged  " || status == "Error in continuity  " ? 1 : 0);
  // The active flag is cleared whenever the run ends, convergence included.
  EXPECT_EQ(c.m.flags.WaterFlowActive.load(), d.result == 1 ? 0 : 1);
  // Only a converged run says so, and only it writes its results with the label.
  const bool converged = std::string(d.status) == "Solution converged  ";
  EXPECT_EQ(contains(c.log(), "Solution converged\n"), converged);
  // Writes are left unchecked for the other outcomes, since a divergence also writes through its
  // report.
  if (converged) {
    EXPECT_EQ(c.writes, std::vector<std::string>{"results:Written from watersolver due to convergence"});
  }
}

// Comparisons of size with NaN are false, so neither a search for the largest residual nor a test
// against a limit notices it by itself.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    IterationCheck, Decisions,
    testing::Values(
        Decision{"GoesOn", [](Model&) {}, 0, "12 ResMax: 1.00e-02 for eq: 1", false},
        Decision{"SteadyConverges", [](Model& m) { m.eq.MaxResidual.fill(1e-4); }, 1, "Solution converged  ", false},
        Decision{"AllZeroConverges", [](Model& m) { m.eq.MaxResidual.fill(0.0); }, 1, "Solution converged  ", false},
        Decision{"LimitItselfDoesNotConverge", [](Model& m) { m.eq.MaxResidual.fill(0.001); }, 0, "12 ResMax", false},
        Decision{"TransientWithoutConvergenceFlag",
                 [](Model& m) {
                   // 1e-9 would converge in a steady run, so the time step alone holds this one
                   // back.
                   m.eq.MaxResidual.fill(1e-9);
                   m.ctl.TimeStep = 1.0;
                 },
                 0, "12 ResMax", false},
        Decision{"TransientWithConvergenceFlag",
                 [](Model& m) {
                   m.eq.MaxResidual.fill(1e-9);
                   m.ctl.TimeStep = 1.0;
                   // The same transient run converges once this option is set.
                   m.ctl.F221Option = 1;
                 },
                 1, "Solution converged  ", false},
        Decision{"PartitionedNeverConverges",
                 [](Model& m) {
                   // The time step stays steady here, so the two blocks are what rules convergence
                   // out.
                   m.eq.MaxResidual.fill(1e-9);
                   m.ctl.MpiBlocks = 2;
                 },
                 0, "12 ResMax", false},
        Decision{"NotANumberDiverges",
                 [](Model& m) {
                   // The other equations are below the convergence limit, so a check that skipped
                   // the NaN would report a false convergence.
                   m.eq.MaxResidual.fill(1e-9);
                   m.eq.MaxResidual[3] = NaN;
                 },
                 1, "Solution diverged  ", true},
        Decision{"NotANumberDivergesWithFlushesLeft",
                 [](Model& m) {
                   // Three flushes are still available, yet a NaN ends the run at once, where a
                   // rising finite residual would be flushed first.
                   m.eq.MaxResidual.fill(0.0);
                   m.eq.MaxResidual[4] = NaN;
                   m.ctl.F219Option = 3;
                 },
                 1, "Solution diverged  ", true},
        Decision{"InfiniteDiverges", [](Model& m) { m.eq.MaxResidual[6] = Inf; }, 1, "Solution diverged  ", true},
        Decision{"AboveLimitDiverges", [](Model& m) { m.eq.MaxResidual[2] = 2e10; }, 1, "Solution diverged  ", true},
        Decision{"AtLimitGoesOn", [](Model& m) { m.eq.MaxResidual[2] = 1e10; }, 0, "12 ResMax", false},
        // The last equation, epsilon, counts like the others.
        Decision{"EpsilonAboveLimitDiverges", [](Model& m) { m.eq.MaxResidual[6] = 2e10; }, 1, "Solution diverged  ",
                 true},
        Decision{"ContinuityStops", [](Model& m) { m.eq.ContinuityDefect = -0.01; }, 1, "Error in continuity  ", true},
        Decision{"ContinuityWithFreeSurface",
                 [](Model& m) {
                   // The defect is the one that stops the run in ContinuityStops, so the free
                   // surface setting makes the difference.
                   m.eq.ContinuityDefect = -0.01;
                   m.ctl.FreeSurfaceAlgorithm = 1;
                 },
                 0, "12 ResMax", false},
        Decision{"ContinuityStopSwitchedOff",
                 [](Model& m) {
                   // 5.0 is far beyond the limit, which lies somewhere between the 0.0009 that
                   // passes and the 0.01 that stops.
                   m.eq.ContinuityDefect = 5.0;
                   m.ctl.F85Option = 1;
                 },
                 0, "12 ResMax", false},
        Decision{"ContinuityWithinLimit", [](Model& m) { m.eq.ContinuityDefect = 0.0009; }, 0, "12 ResMax", false},
        Decision{"ConvergedIgnoresContinuity",
                 [](Model& m) {
                   // Convergence takes precedence over the continuity check, so even a defect of
                   // 500 does not matter.
                   m.eq.MaxResidual.fill(1e-5);
                   m.eq.ContinuityDefect = 500.0;
                 },
                 1, "Solution converged  ", false},
        Decision{"DebugStop", [](Model& m) { m.ctl.PressureDebugMode = 99; }, 1, "Stopped for debug info    ", true}),
    [](const testing::TestParamInfo<Decision>& i) { return std::string(i.param.name); });

TEST(IterationCheck, LargestResidualKeepsTheLowerEquationOnATie) {
  Check c;
  // Equations 2 and 4 share 0.4 and the first one found is kept; a search that also replaced on
  // equality would report equation 4.
  c.m.eq.MaxResidual = {0.0, 0.1, 0.4, 0.2, 0.4, 1e-91, 0.3};
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.WarningText.get(), "12 ResMax: 4.00e-01 for eq: 2");
  EXPECT_EQ(c.m.eq.MaxResidual[5], 0.0);  // negligible residuals become exactly 0
  EXPECT_DOUBLE_EQ(c.m.flow.ResMax, 0.4);
}

// A finite epsilon residual above the other five is the one reported.
TEST(IterationCheck, LargestResidualInEpsilonIsReported) {
  Check c;
  // Equation 2 holds the largest of the first five, so a search ending at equation 5 would report
  // 4.00e-01 for eq: 2.
  c.m.eq.MaxResidual = {0.0, 0.1, 0.4, 0.2, 0.3, 0.05, 0.75};
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.WarningText.get(), "12 ResMax: 7.50e-01 for eq: 6");
  EXPECT_DOUBLE_EQ(c.m.flow.ResMax, 0.75);
}

TEST(IterationCheck, ContinuityErrorNamesTheSignedDefect) {
  Check c;
  c.residuals(0.01);
  // The sign survives into the message: -2.5 is logged as -2.500000, not as its magnitude.
  c.m.eq.ContinuityDefect = -2.5;
  EXPECT_EQ(c.run(), 1);
  EXPECT_TRUE(contains(c.log(), "Error in continuity, WaterSolve. Defect = -2.500000 l/s\n"));
}

// A run whose flow fails in one pass and again in a later one (F 20, a W
// after it) tells the terminal its first failure.
TEST(IterationCheck, TheFirstFlowFailureOfTheRunIsKept) {
  Check c;
  c.residuals(0.01);
  c.m.eq.ContinuityDefect = -2.5;
  ASSERT_EQ(c.run(), 1);
  // With the defect cleared, the second call fails by divergence instead, which gives it a
  // different message from the first.
  c.m.eq.ContinuityDefect = 0.0;
  c.m.eq.MaxResidual[2] = 2e10;
  // The first failure cleared this flag, so it is raised again as a new pass would need it.
  c.m.flags.WaterFlowActive = 1;
  ASSERT_EQ(c.run(), 1);
  EXPECT_TRUE(contains(c.log(), "Solution diverged after 1 inner and 12 outer iterations\n")) << c.log();
  EXPECT_EQ(c.m.flags.FlowFailed.load(), 1);
  // The log holds the later divergence as well, but this text must not be overwritten by it.
  EXPECT_EQ(c.m.FlowFailure.get(), "Error in continuity, WaterSolve. Defect = -2.500000 l/s");
}

TEST(IterationCheck, LogThatCannotBeOpenedEndsTheRun) {
  Check c;
  c.residuals(0.01);
  // The file has to go first, since create_directory cannot replace it. A folder of that name then
  // makes opening the log fail whatever permissions the user has.
  std::filesystem::remove(c.box.dir / "boogie");
  std::filesystem::create_directory(c.box.dir / "boogie");
  EXPECT_EQ(test::exitCodeOf([&] { c.run(); }), -3);
  EXPECT_EQ(c.m.WarningText.get(), "cannot open file 'boogie' ");
}

// ---- flushes ----

// Residuals rising past the flush level: two flushes, then divergence.
TEST(IterationCheck, FlushesThenDiverges) {
  // The time step must be set before the box is built: the flush restores from the old-time
  // fields, which a steady model does not have.
  Check c([](ControlVars& v) { v.TimeStep = 1.0; });
  ASSERT_FALSE(c.m.Cxvel_old.null());
  c.m.ctl.F219Option = 2;
  // The residuals below climb from 2e9 over 3e9 to 4e9, all above this value. They have to rise,
  // because a falling residual is not flushed while flushes remain.
  c.m.ctl.F301Value = 1e9;
  const int cell = 4;
  // Of the old velocities only y is out of range: -2.0 is cut to -1.0, while 0.3 and 0.05 come
  // back unchanged.
  c.m.Cxvel_old[cell] = 0.3, c.m.Cyvel_old[cell] = -2.0, c.m.Czvel_old[cell] = 0.05;
  c.m.Ckinen_old[cell] = 0.02, c.m.Cepsilon_old[cell] = 0.003;
  // Present values far from the old ones, so a flush that left the field in place would show.
  c.m.Cxvel[cell] = 50.0, c.m.Pres[cell] = 1e6;
  // Read before the first flush, which changes both factors.
  const double relax = c.m.eq.PressureRelax, inverse = c.m.eq.VelocityRelaxInverse;

  c.residuals(1e-3);
  c.m.eq.MaxResidual[1] = 2e9;
  EXPECT_EQ(c.run(1), 0);
  EXPECT_EQ(c.m.flow.FlushCount, 1);
  EXPECT_TRUE(contains(c.log(), "Solution flushed at Iter=12, InnerIter=1, Residual=2000000000.000000, relax = "));
  EXPECT_DOUBLE_EQ(c.m.Cxvel[cell], 0.3);
  EXPECT_DOUBLE_EQ(c.m.Cyvel[cell], -1.0);  // clipped
  EXPECT_DOUBLE_EQ(c.m.Czvel[cell], 0.05);
  EXPECT_DOUBLE_EQ(c.m.Ckinen[cell], 0.02);
  EXPECT_DOUBLE_EQ(c.m.Cepsilon[cell], 0.003);
  EXPECT_EQ(c.m.Pres[cell], 0.0);
  EXPECT_DOUBLE_EQ(c.m.eq.PressureRelax, relax / 2);
  EXPECT_DOUBLE_EQ(c.m.eq.VelocityRelaxInverse, inverse * 2);

  c.m.eq.MaxResidual[1] = 3e9;
  EXPECT_EQ(c.run(2), 0);
  EXPECT_EQ(c.m.flow.FlushCount, 2);
  // The second flush leaves the relaxation alone; after it these two modes must stand at 9 and 5.
  EXPECT_EQ(c.m.ctl.WetDryColumnMode, 9);
  EXPECT_EQ(c.m.ctl.GridCheckMode, 5);
  EXPECT_DOUBLE_EQ(c.m.eq.PressureRelax, relax / 2);  // no halving by the second

  c.m.eq.MaxResidual[1] = 4e9;
  // Both flushes are spent, so the third rise ends the run, although 4e9 is below the 1e10 that
  // passes with default controls.
  EXPECT_EQ(c.run(3), 1);
  EXPECT_EQ(c.m.WarningText.get(), "Solution diverged  ");
  EXPECT_TRUE(contains(c.log(), "Solution diverged after 3 inner and 12 outer iterations\nMax residual is 4.000000e+09\n"));
}

// A steady run has no previous time step: the flush clips the field where it stands.
TEST(IterationCheck, SteadyFlushClipsThePresentField) {
  Check c;
  ASSERT_TRUE(c.m.Cxvel_old.null());
  c.m.ctl.F219Option = 1;
  const int cell = 2;
  // The horizontal limit is 1 and the vertical one 0.1, so 7.0 becomes 1.0 and -3.0 becomes -0.1.
  // The 0.5 and the turbulent energy are within range and stay.
  c.m.Cxvel[cell] = 7.0, c.m.Cyvel[cell] = 0.5, c.m.Czvel[cell] = -3.0, c.m.Ckinen[cell] = 0.04;
  c.m.Pres[cell] = 123.0;
  c.residuals(6e8);
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.flow.FlushCount, 1);
  EXPECT_EQ(c.m.Cxvel[cell], 1.0);
  EXPECT_EQ(c.m.Cyvel[cell], 0.5);
  EXPECT_EQ(c.m.Czvel[cell], -0.1);
  EXPECT_EQ(c.m.Ckinen[cell], 0.04);
  // Pressure is set to zero rather than clipped.
  EXPECT_EQ(c.m.Pres[cell], 0.0);
}

TEST(IterationCheck, CoarseLevelsFlushToRest) {
  Check c;
  c.m.ctl.F219Option = 1;
  // With more than one level requested the field is reset instead of clipped: the 2.0 below goes
  // to 0.0, not to the limit of 1.0.
  c.m.ctl.MgLevelsRequested = 2;
  c.m.Cxvel[3] = 2.0;
  c.residuals(6e8);
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.Cxvel[3], 0.0);
  EXPECT_EQ(c.m.Ckinen[3], 1e-4);
}

// Above the divergence limit but not rising while flushes remain: neither.
TEST(IterationCheck, NotRisingWithFlushesLeftGoesOn) {
  Check c;
  c.m.ctl.F219Option = 1;
  // ResMax still holds the previous iteration's value when the check starts. Going from 5e10 to
  // 2e10 is a fall, so no flush is used, and the old value moves to ResMaxOld.
  c.m.flow.ResMax = 5e10;
  c.residuals(2e10);
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.flow.FlushCount, 0);
  EXPECT_DOUBLE_EQ(c.m.flow.ResMaxOld, 5e10);
}

// ---- write requests of the window ----

// Every export of the list (ExportRequest) is served, one past its end
// and beyond are dropped, none and a negative value left alone.
TEST(IterationCheck, ServesOneWriteRequest) {
  struct Case {
    int request;
    std::vector<std::string> writes;
    // Value of the request after the call: a served or dropped one is reset to 0, a negative one
    // stays.
    int after;
  };
  std::vector<Case> cases;
  const int end = static_cast<int>(ExportRequest::End);
  for (int r = static_cast<int>(ExportRequest::Result); r < end; ++r)
    cases.push_back({r, {"export " + std::to_string(r)}, 0});
  // Guards the loop above: an export added to the enumeration changes the count and fails here
  // until the test is looked at again.
  EXPECT_EQ(cases.size(), 5u);  // result, the two Tecplot and the two ParaView files
  for (const Case& k : {Case{end, {}, 0}, {end + 1, {}, 0}, {0, {}, 0}, {-1, {}, -1}}) cases.push_back(k);
  for (const Case& k : cases) {
    // A new Check for each request, because the list of writes would otherwise carry over.
    Check c;
    c.residuals(0.01);
    c.m.flags.WriteRequest = k.request;
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(c.writes, k.writes) << k.request;
    EXPECT_EQ(c.m.flags.WriteRequest.load(), k.after) << k.request;
  }
}

// Request 1 through the program's wiring writes the result file as the
// menu would, with the result files of the run.
TEST(IterationCheck, WiredRequestWritesTheResultFile) {
  Check c;
  // The recording writers create no files, so the real ones must take their place before the
  // folder can be examined.
  c.m.services.writeRequestedExport = realServices().writeRequestedExport;
  c.m.services.writeResultFiles = realServices().writeResultFiles;
  c.residuals(0.01);
  c.m.flags.WriteRequest = 1;
  EXPECT_EQ(c.run(), 0);
  EXPECT_TRUE(c.box.dir.exists("result"));
  EXPECT_EQ(c.m.flags.WriteRequest.load(), 0);
}

TEST(IterationCheck, RequestStoredDuringAnExportStaysPending) {
  Check c;
  c.residuals(0.01);
  c.m.flags.WriteRequest = 2;
  // The writer stores a new request while the old one is being served, as the window may do. A
  // check that reset the flag after the export returned would wipe out the 4.
  c.m.services.writeRequestedExport = [](Model& m, int) {
    m.flags.WriteRequest = 4;
    return 0;
  };
  c.run();
  EXPECT_EQ(c.m.flags.WriteRequest.load(), 4);
}

// ---- the residual lines ----

TEST(IterationCheck, ResidualLineAndResidualLog) {
  Check c;
  c.m.ctl.F293Option = 1;
  // The two logs format differently: 1e-7 rounds to 0.000000 in the fixed notation of reslog but
  // shows as 1.00e-07 in the main log, while 1e-91 is zero in both because it is cleared first.
  c.m.eq.MaxResidual = {0.0, 1e-91, 0.5, 2.25e-3, 1234.5, 1e-7, 3.0};
  c.run();
  EXPECT_EQ(c.box.dir.read("reslog"), "12 0.000000 0.500000 0.002250 1234.500000 0.000000 3.000000\n");
  EXPECT_TRUE(contains(c.log(), "Iter: 12, Resid: 0.00e+00 5.00e-01 2.25e-03 1.23e+03 1.00e-07 3.00e+00\n"));
}

TEST(IterationCheck, ResidualLinesOnlyInPrintingIterations) {
  struct Case {
    int flagPrint, inner, inners;
    double timeStep;
    int mpi;
    bool printed;
  };
  // In a steady run the lines come with the last inner iteration, so 3 of 3 prints and 2 of 3 does
  // not. A time step of 1e-20 counts as steady, and a nonzero FlagPrint silences even the last
  // one.
  for (const Case& k : std::vector<Case>{{0, 3, 3, 1e-20, 0, true},
                                         {1, 3, 3, 1e-20, 0, false},
                                         {0, 2, 3, 1e-20, 0, false},
                                         {0, 2, 3, 1.0, 0, true},     // transient below F 54
                                         {0, 2, 3, 1.0, 1, false}}) { // partitioned: last inner only
    Check c;
    c.m.ctl.F293Option = 1;
    c.m.ctl.InnerIterations = k.inners;
    c.m.ctl.TimeStep = k.timeStep;
    c.m.ctl.MpiBlocks = k.mpi;
    c.m.flow.FlagPrint = k.flagPrint;
    // Slightly above the convergence limit of 0.001, so the steady cases go on like the others.
    c.residuals(0.0015);
    c.run(k.inner);
    EXPECT_EQ(contains(c.log(), "Iter: 12, Resid:"), k.printed) << k.flagPrint << " " << k.inner;
    EXPECT_EQ(c.box.dir.exists("reslog"), k.printed);
  }
}

TEST(IterationCheck, DebugLinesNameTheDefectCell) {
  Check c;
  c.m.ctl.RunLetter = 'D';
  c.m.ctl.TimeStep = 1.0;
  c.m.timei.NoTimei = 2;
  c.m.flow.stime = 30.0;
  // The list of groups ends with the first one without discharge, which is still printed. Group 4
  // is therefore left out despite its 7.0, and NoCells follows group 2 directly.
  c.m.flow.GroupDischarge[1] = 5.0, c.m.flow.GroupDischarge[2] = 0.0, c.m.flow.GroupDischarge[3] = 0.0;
  c.m.flow.GroupDischarge[4] = 7.0;
  // Selects the cell whose values the debug lines show, hence the 2 in U,V,W(2).
  c.m.eq.DefectCell = 2;
  c.m.Cxvel[2] = 0.25;
  c.residuals(0.01);
  c.run();
  const std::string log = c.log();
  EXPECT_TRUE(contains(log, "U,V,W(2): 2.50000000e-01 "));
  EXPECT_TRUE(contains(log, "Time: 30.000000 seconds\nWater discharge (l/s), group 1: 5.000000\n"
                            "Water discharge (l/s), group 2: 0.000000\nNoCells = "));
}

TEST(IterationCheck, SummaryLines) {
  struct Case {
    int printType;
    std::string line;
  };
  // Every top cell flows at (3, 4) m/s: the mean top velocity is 5 m/s.
  for (const Case& k : std::vector<Case>{{3, "Average top velocity: 5.000000e+00\n"},
                                         {4, "Number of cells: 18, surfaces: "}}) {
    Check c;
    c.m.ctl.PrintType = k.printType;
    // A zero in Ccellt marks a cell with none above it. The lower cells keep their velocity, so an
    // average over all cells would not give 5.
    for (int i = 1; i <= c.m.grid.NoCells; ++i)
      if (c.m.Ccellt[i] == 0) c.m.Cxvel[i] = 3.0, c.m.Cyvel[i] = 4.0;
    c.residuals(0.01);
    c.run();
    EXPECT_TRUE(contains(c.log(), k.line)) << c.log();
  }
}

TEST(IterationCheck, TimingLinesForEveryStamp) {
  Check c;
  c.m.ctl.RunLetter = 'P';
  // Stamps half a second apart give 0.5 in the last column throughout, and stamp 32 reads 32 * 0.5
  // = 16. The 33rd gets no line of its own.
  for (int k = 1; k <= 33; ++k) c.m.flow.OmpTime[k] = k * 0.5;
  c.residuals(0.01);
  c.run();
  const std::string log = c.log();
  EXPECT_TRUE(contains(log, "OpenMP 1 = 0.5,         0.500000\n"));
  EXPECT_TRUE(contains(log, "OpenMP 32 = 16,         0.500000\n"));
  EXPECT_FALSE(contains(log, "OpenMP 33"));
}

// The driver's table reaches this check: a converged iteration ends the run.
TEST(IterationCheck, WaterSolveTableCallsTheCheck) {
  Check c;
  // Zero residuals converge, so the check returns 1, which the table has to turn into StepEndsRun.
  c.m.eq.MaxResidual.fill(0.0);
  InnerIteration inner;
  inner.number = 1;
  EXPECT_EQ(waterSolveSteps().CheckWaterIteration(c.m, inner), StepEndsRun);
  EXPECT_EQ(c.m.WarningText.get(), "Solution converged  ");
}

// ---- the divergence report ----

TEST(DivergenceReport, DescribesTheCellAndWritesThePlanView) {
  Check c;
  c.m.ctl.RunLetter = 'D';
  c.m.eq.DefectCell = 1;
  // Twice the divergence limit with no flush requested, so the report is reached through the check
  // itself.
  c.residuals(2e10);
  EXPECT_EQ(c.run(), 1);
  const std::string log = c.log();
  // Three cells in a metre of water: each a third of a metre high, at every corner.
  EXPECT_TRUE(contains(log, "Corner heights (1-4): 0.333333 0.333333 0.333333 0.333333\n\n"));
  EXPECT_TRUE(contains(log, "Debugging information: Cell height: 0.333333 meters\n"));
  EXPECT_TRUE(contains(log, "Horizontal cell distances: 1.000000 1.000000 meters\n"));
  EXPECT_TRUE(contains(log, "Bed surface vector components: "));
  EXPECT_TRUE(contains(log, "Please look at the ParaView2.vtk file to find out where the problem is\n\n"));
  EXPECT_FALSE(contains(log, "Time:"));  // steady
  // The report leaves its own output selection in the controls: this format, nine variables in the
  // order of the letters, and two more entries after them, 11 in all.
  EXPECT_EQ(c.m.ctl.ResultFormat, 91);
  const std::string letters = "yvmpsuwiz";
  ASSERT_EQ(c.m.ctl.NoOutputVars, 11);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c.m.ctl.OutputVar[i].letter, letters[i]);
  EXPECT_EQ(c.m.ctl.OutputVar[9].letter, 'R');
  EXPECT_EQ(c.m.ctl.OutputVar[10].int1, 1);
  // The single write is the plan view.
  EXPECT_EQ(c.writes.size(), 1u);  // no debug files
}

TEST(DivergenceReport, TransientDischargesUpToTheFirstDryGroup) {
  Check c;
  c.m.ctl.TimeStep = 1.0;
  // Group 2 is dry and ends the list, so group 3 is not printed even though it has a discharge.
  c.m.flow.GroupDischarge[1] = 5.0, c.m.flow.GroupDischarge[2] = 0.0, c.m.flow.GroupDischarge[3] = 3.0;
  // With debug files switched on, the grid and the results are written ahead of the plan view, and
  // the switch itself moves on to 2.
  c.m.ctl.DebugFiles = 1;
  ReportDivergence(c.m);
  const std::string log = c.log();
  EXPECT_TRUE(contains(log, "Water discharge (l/s), group 1: 5.000000\n"));
  EXPECT_FALSE(contains(log, "group 3"));
  EXPECT_EQ(c.m.ctl.DebugFiles, 2);
  EXPECT_EQ(c.writes.size(), 3u);  // grid, results, plan view
  EXPECT_EQ(c.writes[0], "unstruc");
}

TEST(DivergenceReport, ResidualFieldsOnlyWhileThereIsRoom) {
  // The two fields are added together or not at all: 294 grows to 296, while 295 stays as it is
  // rather than taking one of them.
  for (auto [defined, after] : std::vector<std::pair<int, int>>{{294, 296}, {295, 295}}) {
    Check c;
    c.m.ctl.NoOutputVars = defined;
    ReportDivergence(c.m);
    EXPECT_EQ(c.m.ctl.NoOutputVars, after);
  }
}

}  // namespace
}  // namespace nivra
