// The flow drivers the control values choose, for Compute > Waterflow and
// for the passes of a sediment run, and the one answer to whether a driver
// sets up through WaterSolve's frame: those drivers, and only those, refuse
// F 1 Q at their start.
#include "model/flow_drivers.h"

#include <gtest/gtest.h>

#include <string>

#include "model/control_vars.h"

namespace nivra {
namespace {

TEST(FlowDrivers, TheControlValuesChooseTheDriverAndOnlyWaterSolvesFrameRefusesF1Q) {
  struct Row {
    const char* what;
    void (*set)(ControlVars&);
    FlowDriver waterFlow, sedimentPass;
  };
  const Row rows[] = {
      {"defaults", [](ControlVars&) {}, FlowDriver::WaterSolve, FlowDriver::WaterSolve},
      {"F 152 2", [](ControlVars& c) { c.GridLevels = 2; }, FlowDriver::GridLevels, FlowDriver::GridLevels},
      {"F 170 1", [](ControlVars& c) { c.FastSolver = 1; }, FlowDriver::Fast, FlowDriver::Fast},
      {"F 328 1", [](ControlVars& c) { c.UseMbFlowNew = 1; }, FlowDriver::WaterSolve, FlowDriver::MbFlowNew},
      {"F 68 1", [](ControlVars& c) { c.Hydrostatic = 1; }, FlowDriver::Hydrostatic2d, FlowDriver::Hydrostatic2d},
      {"F 68 2", [](ControlVars& c) { c.Hydrostatic = 2; }, FlowDriver::None, FlowDriver::GroupAreas},
      {"F 68 3", [](ControlVars& c) { c.Hydrostatic = 3; }, FlowDriver::None, FlowDriver::DepthAveraged},
      {"F 68 4", [](ControlVars& c) { c.Hydrostatic = 4; }, FlowDriver::None,
       FlowDriver::DepthAveragedThenWaterSolve},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ControlVars c;
    row.set(c);
    EXPECT_EQ(waterFlowDriver(c), row.waterFlow);
    EXPECT_EQ(sedimentPassDriver(c), row.sedimentPass);
    c.RunLetter = 'Q';
    for (FlowDriver d : {row.waterFlow, row.sedimentPass}) {
      const bool throughWaterSolve = d == FlowDriver::WaterSolve || d == FlowDriver::GridLevels ||
                                     d == FlowDriver::DepthAveragedThenWaterSolve;
      EXPECT_EQ(setsUpThroughWaterSolve(d), throughWaterSolve);
      EXPECT_EQ(driverStartFault(c, d).code, throughWaterSolve ? -5 : 0);
    }
  }
  ControlVars c;
  EXPECT_EQ(driverStartFault(c, FlowDriver::WaterSolve).code, 0);  // no F 1 Q
  c.RunLetter = 'Q';
  EXPECT_EQ(std::string(gridOnlyLetterFault(c).message),
            "Error: The F 1 Q data set in the control file is only used when generating\n"
            "the grid. It is not used when running the program\n\n");
}

}  // namespace
}  // namespace nivra
