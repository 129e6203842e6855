// The mass balance of a sediment run and its reports: a closed box keeps
// its sediment, the advice lines come at their thresholds, and the time
// loop advances the simulated time once per step whoever advances it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "sediment/loop/time_loop.h"
#include "sediment/sediment.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

constexpr double SedimentMassPerVolume = 2650.0;  // kg/m3 of solids at the default relative density 2.65

// A box of 3 x 2 columns of 2 cells, 2 m by 1 m, 1 m of water: 12 m3 in 12
// cells; two sizes, 0.5 m of bed in two layers of half each size.
struct ClosedBox : test::BoxChannel {
  explicit ClosedBox(int sizes = 2)
      : BoxChannel(test::boxShape(3, 2, 2, 2.0, 1.0, 1.0, [sizes](ControlVars& c) {
          c.TransientSediment = 1;
          c.NoSizes = sizes;
          c.TimeStep = 10.0;
          c.RunLetter = 'E';
        })) {
    for (int b = 1; b <= m.grid.NoColumns; ++b)
      for (int l = 0; l <= 1; ++l) {
        m.BSedDistrib(l, 0, b) = 0.25;
        for (int s = 1; s <= sizes; ++s) m.BSedDistrib(l, s, b) = 1.0 / sizes;
      }
    for (int c = 1; c <= m.grid.NoCells; ++c)
      for (int s = 1; s <= sizes; ++s) m.Cconc(s, c) = 0.001 * s;
    m.flow.Iter = 1;
    selectBlockRanges(m, 1);  // the whole grid, as the loop starts
    startMassBalance(m);
    startBedMass(m);
  }
  // The rows of the continuity table, split into words.
  std::vector<std::vector<std::string>> tableRows() const {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(log());
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
      if (line.rfind("Size  Inflow", 0) == 0) {
        inTable = true;
        rows.clear();
        continue;
      }
      if (!inTable || line.rfind("  ", 0) != 0) {
        inTable = false;
        continue;
      }
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      rows.push_back(w);
    }
    return rows;
  }
};

SedimentSteps doNothing() {
  SedimentSteps t;
  const auto none = [](Model&) { return 0; };
  const auto sized = [](Model&, int) { return 0; };
  const auto layered = [](Model&, double) { return 0; };
  for (SedimentSteps::Step* s :
       {&t.EddyViscosity, &t.scaleInflowByWettedArea, &t.StratifiedFaceCoefficients, &t.sedimentFaceCoefficients,
        &t.RhieChowFluxes, &t.horizontalFaceCoefficients, &t.inflowConcOneSize, &t.nestedBlockInterfaces, &t.concRijn,
        &t.sedimentFormulas, &t.sedimentIterTSC, &t.sedimentIterTSCOneSize, &t.bedConcIter, &t.bedConcIterOneSize,
        &t.sedimentIterFractions, &t.checkBedSteps, &t.dredgeBed, &t.bedchange, &t.bedchangeTimed, &t.bedchangeSimple,
        &t.writeUnstrucStep, &t.accumulateBedMove, &t.writeAlldata, &t.writeParaView3D, &t.writeTimeo,
        &t.adaptTimeStep, &t.regridAfterSlide, &t.computeSlideBlockFlow, &t.computeColumnAverages,
        &t.writeResultFiles, &t.braidingIndex, &t.duneModel, &t.writeCon2res, &t.readCohesion,
        &t.rebuildColumnTables})
    *s = none;
  for (SedimentSteps::SizeStep* s : {&t.inflowConcSizes, &t.addBedCellOutflow, &t.bedchangeRegrid}) *s = sized;
  for (SedimentSteps::LayerStep* s :
       {&t.TSC1, &t.morphology1_fractions, &t.morphology2_fractions, &t.morphology3_fractions})
    *s = layered;
  return t;
}

TEST(SedimentContinuity, AClosedBoxWhoseBedNeitherGivesNorTakesHasNoDefect) {
  ClosedBox box;
  SedimentSteps steps = doNothing();
  SedimentRun run;
  for (int step = 1; step <= 3; ++step) {
    box.m.flow.Iter = step;
    ASSERT_EQ(sedimentStage(box.m, steps, run), StageDone);
    continuityAfterStep(box.m, run);
  }
  const auto rows = box.tableRows();
  ASSERT_EQ(rows.size(), 2u) << box.log();
  for (int s = 1; s <= 2; ++s) {
    const auto& w = rows[s - 1];
    ASSERT_EQ(w.size(), 10u);
    EXPECT_EQ(w[0], std::to_string(s));
    // suspension: concentration x water volume x 2650 kg/m3, worked by hand
    EXPECT_NEAR(std::stod(w[3]), 0.001 * s * 12.0 * SedimentMassPerVolume, 1e-3);
    EXPECT_EQ(w[6], "0") << "Defect";
    EXPECT_EQ(w[8], "0") << "Def,PST";
  }
  EXPECT_NE(box.log().find("Continuity: Bedchange 0.000000 kg, Inflow 0.000000 kg, Outflow 0.000000 kg"),
            std::string::npos);
}

TEST(SedimentContinuity, TheF78AdviceFollowsADefectAbove10kg) {
  struct Case {
    double inflow;  // kg that came in and went nowhere
    int f78;
    bool advice;
  } cases[] = {{12.0, 1, true}, {10.0, 1, false}, {12.0, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inflow);
    ClosedBox box(1);
    box.m.ctl.BedSlopeTransferMode = c.f78;
    box.m.sed.SizeInflowMass[1] = c.inflow;
    continuityAfterStep(box.m, SedimentRun{});
    const std::string advice = "Possible cause of continuity error: F 78 1. Try F 78 3 instead\n";
    EXPECT_EQ(box.log().find(advice) != std::string::npos, c.advice) << box.log();
  }
}

TEST(SedimentContinuity, TheTableIsWrittenWithLettersEAndDOnly) {
  for (char letter : {'E', 'D', 'N', 'H'}) {
    SCOPED_TRACE(letter);
    ClosedBox box;
    box.m.ctl.RunLetter = letter;
    continuityAfterStep(box.m, SedimentRun{});
    EXPECT_EQ(box.log().find("Size  Inflow (kg)") != std::string::npos, letter == 'E' || letter == 'D');
    EXPECT_EQ(box.dir.exists("bootime"), letter == 'H');
  }
}

TEST(SedimentEndSummary, AdvisesOnSurfaceUpdatesWhenMoreThanATenthFailed) {
  struct Case {
    int updates, failures;
    bool advice;
  } cases[] = {{10, 2, true}, {20, 2, false}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.updates);
    ClosedBox box;
    box.m.flow.SurfaceUpdateCount = c.updates;
    box.m.flow.SurfaceUpdateFailures = c.failures;
    endSummary(box.m);
    const std::string log = box.log();
    EXPECT_EQ(log.find("Advice for solving problem of too few surface updates: \n") != std::string::npos, c.advice);
    if (c.failures > 0) {
      EXPECT_NE(log.find("Surface update failed " + std::to_string(c.failures) + " times\n"), std::string::npos);
    }
    EXPECT_NE(log.find("Grid size: Cells: 12, Surfaces: "), std::string::npos) << log;
  }
}

// Ten steps of the loop: the time moves by one time step per step whether a
// water-flow driver advanced it or the bed change without a driver did.
TEST(SedimentTimeLoop, TimeAdvancesOnceAStepWithAndWithoutAFlowDriver) {
  for (int hydrostatic : {0, 2}) {
    SCOPED_TRACE(hydrostatic);
    ClosedBox box;
    Model& m = box.m;
    m.ctl.NoNDataSets = 1;
    m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
    m.ctl.iterGlobalMax = 10;
    m.ctl.F255Option = 2;
    m.ctl.Hydrostatic = hydrostatic;
    m.ctl.RunLetter = 'N';
    int flows = 0;
    m.services.WaterSolve = [&flows](Model& mm) {
      ++flows;
      mm.flow.stime += mm.ctl.TimeStep;
      return 0;
    };
    EXPECT_EQ(morphologyTsc(m, doNothing()), 0) << box.log();
    EXPECT_DOUBLE_EQ(m.flow.stime, 100.0);
    EXPECT_EQ(m.flow.Iter, 10);
    EXPECT_EQ(flows, hydrostatic == 0 ? 10 : 0);
  }
}

// G 25 1 2: the one block computes in pass 2; pass 1 has no block and
// computes nothing, so each step runs the driver once.
TEST(SedimentTimeLoop, APassWithoutBlocksComputesNothing) {
  ClosedBox box;
  Model& m = box.m;
  m.ctl.NoNDataSets = 1;
  m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
  m.ctl.iterGlobalMax = 3;
  m.ctl.F255Option = 2;
  m.ctl.NoBlocksInFile = 1;
  m.ctl.BlocksInFile[1] = 2;
  std::vector<int> firstCells;
  m.services.WaterSolve = [&firstCells](Model& mm) {
    firstCells.push_back(mm.grid.FirstCell);
    return 0;
  };
  EXPECT_EQ(morphologyTsc(m, doNothing()), 0) << box.log();
  EXPECT_EQ(firstCells, (std::vector<int>{1, 1, 1}));
}

// An error break of the water flow writes the results of the moment and
// ends the loop without its end sequence.
TEST(SedimentTimeLoop, AnErrorBreakOfTheFlowWritesTheResultsAndReturns) {
  ClosedBox box;
  Model& m = box.m;
  m.ctl.NoNDataSets = 1;
  m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
  m.ctl.iterGlobalMax = 5;
  m.services.WaterSolve = [](Model& mm) {
    if (mm.flow.Iter == 2) mm.flags.ErrorBreak = 1;
    return 0;
  };
  SedimentSteps steps = doNothing();
  std::vector<std::string> written;
  steps.writeResultFiles = [&written](Model& mm) {
    written.push_back(mm.ResultLabel);
    return 0;
  };
  EXPECT_EQ(morphologyTsc(m, steps), 0);
  EXPECT_EQ(written, std::vector<std::string>{"Written from morphology due to error"});
  EXPECT_NE(box.log().find("Written from morphology due to ErrorBreak 1 in a WaterSolve function\n"), std::string::npos);
  EXPECT_EQ(box.log().find("BedMoveDefAbs+Move"), std::string::npos);  // no end summary
  EXPECT_EQ(m.flow.Iter, 2);
}

TEST(SedimentTimeLoop, TheStartLinesNameTheTransportFormula) {
  struct Case {
    int f84, f111;
    const char* line;  // "" none
  } cases[] = {
      {0, 0, "Using van Rijns suspended load formula\n\n"},
      {5, 0, "Using Mayer-Peter and M\xFCllers sediment transport formula\n\n"},  // the one Latin-1 byte
      {4, 0, ""},
      {5, 1, "Using sediment transport formula in DLL\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f84);
    ClosedBox box;
    Model& m = box.m;
    m.ctl.NoNDataSets = 1;
    m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
    m.ctl.iterGlobalMax = 0;
    m.ctl.F84Option = c.f84;
    m.ctl.F111Option = c.f111;
    m.flow.groups[1].discharge = 1500.0;
    m.flow.groups[1].area = 2.5;
    EXPECT_EQ(morphologyTsc(m, doNothing()), 0);
    const std::string log = box.log();
    const size_t relaxation = log.find("Relaxation: 0.800000 0.200000 0.500000 0.500000\n");
    const size_t group = log.find("Discharge group 1: Discharge = 1500.000000, Area = 2.500000\n");
    ASSERT_NE(relaxation, std::string::npos) << log;
    ASSERT_NE(group, std::string::npos) << log;
    const std::string between = log.substr(relaxation, group - relaxation);
    EXPECT_EQ(between.substr(between.find('\n') + 1), c.line);
  }
}

TEST(SedimentTimeLoop, FiftySizesEndTheRunBeforeAnythingIsWritten) {
  ClosedBox box(1);
  Model& m = box.m;
  m.ctl.NoNDataSets = 1;
  m.ctl.SedDiameter.fill(0.0002);  // every size a grain of 0.2 mm
  m.ctl.NoSizes = MaxSedimentRunSizes + 1;
  EXPECT_EQ(test::exitCodeOf([&] { morphologyTsc(m, doNothing()); }), 1);
  // The user's reason alone, with nothing of how the program is built.
  EXPECT_NE(box.log().find("A sediment computation takes at most 49 sizes (G 1 value 4)\n"), std::string::npos);
  EXPECT_EQ(box.log().find("recompile"), std::string::npos);
  EXPECT_EQ(box.log().find("In morphology_tsc"), std::string::npos);
}

}  // namespace
}  // namespace nivra
