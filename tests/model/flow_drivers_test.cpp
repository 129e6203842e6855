// The flow drivers the control values choose on each road of a water-flow
// computation (Compute > Waterflow, letter W, a sediment pass), and the
// table every road reads: one row per driver, its services run in order.
#include "model/flow_drivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/control_vars.h"
#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using D = FlowDriver;

TEST(FlowDrivers, TheControlValuesChooseTheDriverOfEachRoad) {
  struct Row {
    int fast, levels, hydrostatic, mbFlowNew;
    D menu, letterW, sedimentPass;
  };
  const Row rows[] = {
      {0, 0, 0, 0, D::WaterSolve, D::WaterSolve, D::WaterSolve},
      {1, 1, 1, 0, D::Fast, D::Fast, D::Fast},
      {1, 0, 0, 0, D::Fast, D::Fast, D::Fast},
      {0, 2, 0, 0, D::GridLevels, D::GridLevels, D::GridLevels},
      {0, 1, 1, 0, D::GridLevels, D::GridLevels, D::GridLevels},  // F 152 before F 68
      {0, 0, 1, 0, D::Hydrostatic2d, D::Hydrostatic2d, D::Hydrostatic2d},
      {0, -1, 1, 0, D::Hydrostatic2d, D::Hydrostatic2d, D::Hydrostatic2d},
      {0, 0, 2, 0, D::None, D::None, D::GroupAreas},
      {0, 0, 3, 0, D::None, D::DepthAveraged, D::DepthAveraged},
      {0, 0, 4, 0, D::None, D::None, D::DepthAveragedThenWaterSolve},
      {0, 0, 5, 0, D::None, D::None, D::None},
      {0, -1, 0, 0, D::None, D::None, D::None},
      {0, 0, 0, 1, D::WaterSolve, D::MbFlowNew, D::MbFlowNew},  // the menu does not ask F 328
      {1, 0, 0, 1, D::Fast, D::MbFlowNew, D::MbFlowNew},
      {0, 0, 3, 1, D::None, D::MbFlowNew, D::MbFlowNew},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "F 170 " << row.fast << ", F 152 " << row.levels << ", F 68 "
                                    << row.hydrostatic << ", F 328 " << row.mbFlowNew);
    ControlVars c;
    c.FastSolver = row.fast;
    c.GridLevels = row.levels;
    c.Hydrostatic = row.hydrostatic;
    c.UseMbFlowNew = row.mbFlowNew;
    EXPECT_EQ(chooseFlowDriver(c, FlowRoad::WaterFlowMenu), row.menu);
    EXPECT_EQ(chooseFlowDriver(c, FlowRoad::LetterW), row.letterW);
    EXPECT_EQ(chooseFlowDriver(c, FlowRoad::SedimentPass), row.sedimentPass);
  }
}

// Every driver's row runs the services it names, in order, and answers
// with the last one's result: each flow service is a double that records
// which one it is.
TEST(FlowDrivers, ADriverRunsTheServicesOfItsRow) {
  using Member = ServiceFn Services::*;
  const Member flowServices[] = {&Services::WaterSolve, &Services::WaterSolveGridLevels, &Services::WaterSolveFast,
                                 &Services::MbFlowNew,  &Services::MbFlow2DHystat,       &Services::MbFlow2D};
  test::CaseDir dir;
  Model m(dir.path());
  std::vector<Member> calls;
  int result = 0;
  for (Member s : flowServices)
    m.services.*s = [&calls, &result, s](Model&) {
      calls.push_back(s);
      return ++result;
    };
  for (const FlowDriverRow& row : flowDriverRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(&flowDriverRow(row.driver), &row);
    calls.clear();
    result = 0;
    std::vector<Member> expected;
    for (Member s : {row.first, row.then})
      if (s) expected.push_back(s);
    EXPECT_EQ(runFlowDriver(m, row.driver), static_cast<int>(expected.size()));
    EXPECT_EQ(calls, expected);
  }
}

TEST(FlowDrivers, OnlyADriverThroughWaterSolvesFrameRefusesF1QAtItsStart) {
  ControlVars c;
  for (const FlowDriverRow& row : flowDriverRows()) EXPECT_EQ(driverStartFault(c, row.driver).code, 0) << row.name;
  c.RunLetter = 'Q';
  for (const FlowDriverRow& row : flowDriverRows())
    EXPECT_EQ(driverStartFault(c, row.driver).code, row.throughWaterSolve ? -5 : 0) << row.name;
  EXPECT_EQ(std::string(gridOnlyLetterFault(c).message),
            "Error: The F 1 Q data set in the control file is only used when generating\n"
            "the grid. It is not used when running the program\n\n");
}

// A partitioned grid (F 308): refused by the drivers that would compute one
// partition's files through WaterSolve's frame as the whole river; F 1 Q,
// which that frame refuses first, keeps its code.
TEST(FlowDrivers, ADriverThroughWaterSolvesFrameRefusesAPartitionedGrid) {
  ControlVars c;
  c.MpiBlocks = 2;
  for (const FlowDriverRow& row : flowDriverRows()) {
    EXPECT_EQ(driverStartFault(c, row.driver).code, row.throughWaterSolve ? 1 : 0) << row.name;
    EXPECT_EQ(partitionFault(c, row.driver).code, row.throughWaterSolve ? 1 : 0) << row.name;
  }
  c.RunLetter = 'Q';
  for (const FlowDriverRow& row : flowDriverRows())
    EXPECT_EQ(driverStartFault(c, row.driver).code, row.throughWaterSolve ? -5 : 0) << row.name;
}

}  // namespace
}  // namespace nivra
