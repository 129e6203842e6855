// The sediment stage of a time step: which steps run in which order for
// each transport variant, number of sizes and bed-change driver; the cap
// on unstable concentrations; the group discharges of the time series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discretisation/equation/equation.h"
#include "model/model.h"
#include "model/not_available.h"
#include "sediment/loop/time_loop.h"
#include "sediment/sediment.h"
#include "support/timei_series.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using Calls = std::vector<std::string>;

// Every step of the table records its name (with its argument) and does nothing.
SedimentSteps recordingSteps(Calls& calls) {
  SedimentSteps t;
  const auto step = [&calls](const char* name) {
    return [&calls, name](Model&) {
      calls.push_back(name);
      return 0;
    };
  };
  const auto sizeStep = [&calls](const char* name) {
    return [&calls, name](Model&, int s) {
      calls.push_back(std::string(name) + "(" + std::to_string(s) + ")");
      return 0;
    };
  };
  const auto layerStep = [&calls](const char* name) {
    return [&calls, name](Model&, double) {
      calls.push_back(name);
      return 0;
    };
  };
  t.EddyViscosity = step("EddyViscosity");
  t.scaleInflowByWettedArea = step("scaleInflowByWettedArea");
  t.StratifiedFaceCoefficients = step("StratifiedFaceCoefficients");
  t.sedimentFaceCoefficients = step("sedimentFaceCoefficients");
  t.RhieChowFluxes = step("RhieChowFluxes");
  t.horizontalFaceCoefficients = step("horizontalFaceCoefficients");
  t.inflowConcOneSize = step("inflowConcOneSize");
  t.inflowConcSizes = sizeStep("inflowConcSizes");
  t.addBedCellOutflow = sizeStep("addBedCellOutflow");
  t.nestedBlockInterfaces = step("nestedBlockInterfaces");
  t.concRijn = step("concRijn");
  t.sedimentFormulas = step("sedimentFormulas");
  t.sedimentIterTSC = step("sedimentIterTSC");
  t.sedimentIterTSCOneSize = step("sedimentIterTSCOneSize");
  t.bedConcIter = step("bedConcIter");
  t.bedConcIterOneSize = step("bedConcIterOneSize");
  t.sedimentIterFractions = step("sedimentIterFractions");
  t.checkBedSteps = step("checkBedSteps");
  t.TSC1 = layerStep("TSC1");
  t.morphology1_fractions = layerStep("morphology1_fractions");
  t.morphology2_fractions = layerStep("morphology2_fractions");
  t.morphology3_fractions = layerStep("morphology3_fractions");
  t.dredgeBed = step("dredgeBed");
  t.bedchange = step("bedchange");
  t.bedchangeTimed = step("bedchangeTimed");
  t.bedchangeSimple = step("bedchangeSimple");
  t.bedchangeRegrid = sizeStep("bedchangeRegrid");
  t.writeUnstrucStep = step("writeUnstrucStep");
  t.accumulateBedMove = step("accumulateBedMove");
  t.writeAlldata = step("writeAlldata");
  t.writeParaView3D = step("writeParaView3D");
  t.writeTimeo = step("writeTimeo");
  t.adaptTimeStep = step("adaptTimeStep");
  t.regridAfterSlide = step("regridAfterSlide");
  t.computeSlideBlockFlow = step("computeSlideBlockFlow");
  t.computeColumnAverages = step("computeColumnAverages");
  t.writeResultFiles = step("writeResultFiles");
  t.braidingIndex = step("braidingIndex");
  t.duneModel = step("duneModel");
  t.writeCon2res = step("writeCon2res");
  t.readCohesion = step("readCohesion");
  t.rebuildColumnTables = step("rebuildColumnTables");
  return t;
}

// A channel of 3 x 2 columns of 2 cells with the sediment arrays of the
// transport variant and the number of sizes, a 10 s time step.
struct StageChannel : test::BoxChannel {
  StageChannel(int variant, int sizes, int cohesionMode = 0)
      : BoxChannel(test::boxShape(3, 2, 2, 2.0, 1.0, 1.0, [variant, sizes, cohesionMode](ControlVars& c) {
          c.TransientSediment = variant;
          c.NoSizes = sizes;
          c.TimeStep = 10.0;
          c.CohesionMode = cohesionMode;
          for (int s = 1; s <= sizes; ++s) c.SedDiameter[s] = 0.001 / s;
        })) {
    m.flow.Iter = 1;
    startMassBalance(m);
  }
  Calls stage() {
    Calls calls;
    SedimentSteps steps = recordingSteps(calls);
    SedimentRun run;
    run.stimeBeforeFlow = m.flow.stime;
    EXPECT_EQ(sedimentStage(m, steps, run), StageDone) << log();
    return calls;
  }
};

TEST(SedimentStage, RunsTheStepsOfTheTransportVariantAndNumberOfSizes) {
  const Calls head1{"EddyViscosity", "StratifiedFaceCoefficients"};
  const Calls headN{"EddyViscosity", "sedimentFaceCoefficients"};
  struct Case {
    int variant, sizes;
    Calls middle;  // after the face coefficients, up to the bed change
  } cases[] = {
      {1, 1, {"inflowConcOneSize", "addBedCellOutflow(1)", "concRijn", "sedimentIterTSCOneSize", "morphology1_fractions"}},
      {1, 2,
       {"inflowConcSizes(1)", "addBedCellOutflow(1)", "inflowConcSizes(2)", "addBedCellOutflow(2)", "concRijn",
        "sedimentIterTSC", "morphology1_fractions"}},
      {2, 1, {"inflowConcOneSize", "concRijn", "bedConcIterOneSize", "morphology2_fractions"}},
      {2, 2, {"inflowConcSizes(1)", "inflowConcSizes(2)", "concRijn", "bedConcIter", "morphology2_fractions"}},
      {3, 1, {"inflowConcSizes(1)", "concRijn", "sedimentIterFractions", "morphology3_fractions"}},
      {3, 2, {"inflowConcSizes(1)", "inflowConcSizes(2)", "concRijn", "sedimentIterFractions", "morphology3_fractions"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F 37 " + std::to_string(c.variant) + ", sizes " + std::to_string(c.sizes));
    StageChannel t(c.variant, c.sizes);
    Calls expected = c.variant < 3 && c.sizes == 1 ? head1 : headN;
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    expected.push_back("bedchange");
    EXPECT_EQ(t.stage(), expected);
  }
}

TEST(SedimentStage, TheBedChangeDriverOfF255AndNoneWithoutFlow) {
  struct Case {
    int f255, hydrostatic, iter;
    const char* driver;  // "" none: the step without grid movement
  } cases[] = {
      {0, 0, 1, "bedchange"},         {1, 0, 1, "bedchangeTimed"},     {3, 0, 1, "bedchangeSimple"},
      {4, 0, 1, "bedchangeRegrid(0)"}, {4, 0, 2, "bedchangeRegrid(1)"}, {2, 0, 1, ""},
      {0, 2, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F 255 " + std::to_string(c.f255) + ", F 68 " + std::to_string(c.hydrostatic));
    StageChannel t(1, 1);
    t.m.ctl.F255Option = c.f255;
    t.m.ctl.Hydrostatic = c.hydrostatic;
    t.m.flow.Iter = c.iter;
    const int b = t.m.BcellIJ(3, 2);
    t.m.Bedmove[b] = 0.04;
    const Calls calls = t.stage();
    EXPECT_EQ(calls.back(), *c.driver ? c.driver : "morphology1_fractions");
    // Without a driver the bed move shows as bed-level change at the corners,
    // each by the column's plan area over that of the columns sharing it (all
    // alike here): a quarter at an inner point, a half on the channel's edge;
    // and the time goes on by one step.
    const bool none = *c.driver == 0;
    EXPECT_DOUBLE_EQ(t.m.BedIJ(1, 3, 2), none ? 0.01 : 0.0);
    EXPECT_DOUBLE_EQ(t.m.BedIJ(1, 2, 1), none ? 0.02 : 0.0);
    EXPECT_DOUBLE_EQ(t.m.flow.stime, none ? 10.0 : 0.0);
  }
}

TEST(SedimentStage, OptionalStepsComeInTheirPlaces) {
  StageChannel t(1, 2);
  t.m.ctl.F413Option = 1;       // fluxes scaled to the inflow
  t.m.ctl.F84Option = 10;       // bottom velocities deflected
  t.m.ctl.F414Option = 1;       // bed steps
  t.m.ctl.DredgingMode = 1;
  t.m.ctl.F404Mode = 1;
  t.m.ctl.SedimentFormula = 'E';
  EXPECT_EQ(t.stage(), (Calls{"EddyViscosity", "scaleInflowByWettedArea", "sedimentFaceCoefficients",
                              "RhieChowFluxes", "horizontalFaceCoefficients", "inflowConcSizes(1)",
                              "addBedCellOutflow(1)", "inflowConcSizes(2)", "addBedCellOutflow(2)", "sedimentFormulas",
                              "sedimentIterTSC", "checkBedSteps", "morphology1_fractions", "dredgeBed", "bedchange",
                              "accumulateBedMove"}));
}

// The sediment a zero-gradient outflow (F 252 0.9) takes out in a step:
// group 3 leaves through the two east faces (0.5 m2 each) of the south-east
// column, whose cells flow out at 0.5 and 1.5 m/s. Of 300 l/s each face
// carries 90 % by its outward flux (0.25 and 0.75 of 1 m3/s) and 10 % by
// its area: 82.5 and 217.5 l/s, together the discharge. Size 1 has the same
// concentration in both cells, so it leaves as Q C; size 2 has three times
// as much in the faster cell.
TEST(SedimentStage, AZeroGradientOutflowBooksEachFaceByItsOutwardFlux) {
  StageChannel t(1, 2);
  Model& m = t.m;
  m.ctl.SedDensity = 2.65;
  m.ctl.F252Value = 0.9;
  const double Q = 300.0, dt = 10.0, C1 = 0.002, C2low = 0.001, C2high = 0.003;
  for (int g = 1; g <= 9; ++g) m.flow.groups[g].surfaces = 0;
  DischargeGroup& group = m.flow.groups[3];
  group.inflow = 0;
  group.zeroGradient = 1;
  group.discharge = Q;
  group.area = 1.0;
  int low = 0, high = 0;  // the cells of the two faces
  for (int f = 1; f <= m.grid.NoSurfaces; ++f) {
    const int c = m.Fcell1[f];
    if (m.Ftype1[f] != MeshView::East || m.Ftype2[f] != 0 || m.Cycenter[c] > 1.0) continue;
    ASSERT_TRUE(group.appendSurface(f));
    ASSERT_NEAR(m.Farea[f], 0.5, 1e-9);
    (m.Ccellb[c] == 0 ? low : high) = c;
  }
  ASSERT_EQ(group.surfaces, 2);
  ASSERT_TRUE(low > 0 && high > 0);
  m.Cxvel[low] = 0.5, m.Cxvel[high] = 1.5;
  m.Cconc(1, low) = m.Cconc(1, high) = C1;
  m.Cconc(2, low) = C2low, m.Cconc(2, high) = C2high;
  const double before = m.sed.SedOutflowMass;
  t.stage();
  const double waterLow = 0.9 * 0.25 * Q + 0.1 * 0.5 * Q, waterHigh = 0.9 * 0.75 * Q + 0.1 * 0.5 * Q;
  ASSERT_DOUBLE_EQ(waterLow + waterHigh, Q);
  const double size1 = Q * dt * 2.65 * C1, size2 = (waterLow * C2low + waterHigh * C2high) * dt * 2.65;
  // The faces' areas hold 0.5 m2 to 1e-10.
  EXPECT_NEAR(m.sed.SizeOutflowMass[1], size1, 1e-9 * size1);
  EXPECT_NEAR(m.sed.SizeOutflowMass[2], size2, 1e-9 * size2);
  EXPECT_NEAR(m.sed.SedOutflowMass - before, size1 + size2, 1e-9 * (size1 + size2));
}

TEST(SedimentStage, AConcentrationAboveOneHalfIsLoggedAndCutBeforeTheIterations) {
  StageChannel t(1, 1);
  Model& m = t.m;
  m.Cconc(1, 5) = 0.7;
  double seen = -1.0;
  Calls calls;
  SedimentSteps steps = recordingSteps(calls);
  steps.sedimentIterTSCOneSize = [&seen](Model& mm) {
    seen = mm.Cconc(1, 5);
    return 0;
  };
  SedimentRun run;
  EXPECT_EQ(sedimentStage(m, steps, run), StageDone);
  EXPECT_DOUBLE_EQ(seen, 0.5);
  EXPECT_NE(t.log().find("Warning for unstability in TSC method: \n High sediment concentrationsconc(1,5)=7.000000e-01\n"),
            std::string::npos)
      << t.log();
  EXPECT_DOUBLE_EQ(m.Cconc(0, 5), 0.5);  // the total of the sizes
}

// F 369: a concentration below 0 halts the run for a look; without a
// window nobody can give Go, so the run ends with exit code 1.
TEST(SedimentStage, ANegativeConcentrationHaltsAtPoint41) {
  StageChannel t(1, 1);
  t.m.ctl.F369Option = 1;
  t.m.flags.NoWindow = 1;
  Calls calls;
  SedimentSteps steps = recordingSteps(calls);
  steps.sedimentIterTSCOneSize = [](Model& mm) {
    mm.Cconc(1, 3) = -0.25;
    return 0;
  };
  SedimentRun run;
  EXPECT_EQ(test::exitCodeOf([&] { sedimentStage(t.m, steps, run); }), 1);
  EXPECT_NE(t.log().find("Bug found in sediment concentration, size 1, Cell 3, Iter = 1\nConcentration = -0.250000, "
                         "shear = "),
            std::string::npos)
      << t.log();
  EXPECT_EQ(calls.back(), "concRijn");  // no fraction update after it
}

TEST(SedimentStage, AStepThisBuildLacksEndsTheStageWithItsResult) {
  StageChannel t(1, 1);
  Calls calls;
  SedimentSteps steps = recordingSteps(calls);
  // A step this build lacks answers as a pending one does.
  steps.sedimentIterTSCOneSize = [](Model& m) { return notAvailable(m, "sedimentIterTSCOneSize"); };
  SedimentRun run;
  EXPECT_LT(sedimentStage(t.m, steps, run), 0);
  EXPECT_NE(t.log().find("sedimentIterTSCOneSize: not available in this build\n"), std::string::npos);
  EXPECT_EQ(calls.back(), "concRijn");  // nothing after it ran
}

// Cohesion mode 5: the cohesion of the top layer falls linearly from the
// F 385 value at the lowest bed level reached to 0 at F 94 value 1 above it.
TEST(SedimentStage, CohesionMode5FallsWithTheHeightAboveTheLowestBed) {
  struct Case {
    double lowest;     // lowest bed level reached before the step (the bed is at 0)
    double cohesion;   // of the top layer after it
    double newLowest;
  } cases[] = {{-0.02, (0.05 - 0.02) * 10.0 / 0.05, -0.02}, {0.5, 10.0, 0.0}, {-0.1, 0.0, -0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lowest);
    StageChannel t(1, 1, 5);
    Model& m = t.m;
    m.ctl.F385Value2 = 10.0;
    ASSERT_DOUBLE_EQ(m.ctl.MinDepth, 0.05);  // F 94 value 1
    const int b = m.BcellIJ(3, 2);
    m.BlowestBedLevel[b] = c.lowest;
    t.stage();
    EXPECT_NEAR(m.Bcohesion(1, b), c.cohesion, 1e-12);
    EXPECT_DOUBLE_EQ(m.BlowestBedLevel[b], c.newLowest);
  }
}

TEST(GroupDischarges, InterpolateTheTimeSeriesAndHoldASingleRecord) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> records;  // time (s), group 1 discharge (m3/s)
    double stime;
    double expected;  // l/s
  } cases[] = {
      {"before the first: extrapolated from records 0 and 1", {{100, 2}, {200, 4}}, 50, 1000.0 * (2 * 1.5 + 4 * -0.5)},
      {"between", {{100, 2}, {200, 4}, {300, 8}}, 250, 6000.0},
      {"after the last: the last record", {{100, 2}, {200, 4}}, 500, 4000.0},
      {"a single record holds", {{100, 3}}, 500, 3000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageChannel t(1, 1);
    Model& m = t.m;
    const int n = static_cast<int>(c.records.size());
    ASSERT_TRUE(m.TimeiTime.allocate(n + 1));
    ASSERT_TRUE(m.TimeiDischarge.allocate(n + 1, 10));
    for (int r = 0; r < n; ++r) m.TimeiTime[r] = c.records[r].first, m.TimeiDischarge(r, 1) = c.records[r].second;
    test::markSeries(m, n, {TimeiQuantity::GroupDischarges});
    m.flow.stime = c.stime;
    groupDischarges(m);
    EXPECT_NEAR(m.flow.GroupDischarge[1], c.expected, 1e-6 * std::abs(c.expected) + 1e-9);
  }
}

TEST(GroupDischarges, WithoutTimeSeriesTheGroupsOwn) {
  StageChannel t(1, 1);
  t.m.flow.groups[1].discharge = 1234.0;
  t.m.flow.groups[5].discharge = 55.0;  // group 5 has no surfaces: still set without time series
  groupDischarges(t.m);
  EXPECT_DOUBLE_EQ(t.m.flow.GroupDischarge[1], 1234.0);
  EXPECT_DOUBLE_EQ(t.m.flow.GroupDischarge[5], 55.0);
}

}  // namespace
}  // namespace nivra
