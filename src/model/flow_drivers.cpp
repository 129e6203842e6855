#include "model/flow_drivers.h"

#include "model/control_vars.h"

namespace nivra {

FlowDriver waterFlowDriver(const ControlVars& c) {
  if (c.FastSolver > 0) return FlowDriver::Fast;
  if (c.GridLevels > 0) return FlowDriver::GridLevels;
  if (c.Hydrostatic == 0 && c.GridLevels == 0) return FlowDriver::WaterSolve;
  if (c.Hydrostatic == 1) return FlowDriver::Hydrostatic2d;
  return FlowDriver::None;
}

FlowDriver sedimentPassDriver(const ControlVars& c) {
  if (c.UseMbFlowNew == 1) return FlowDriver::MbFlowNew;
  if (c.FastSolver >= 1) return FlowDriver::Fast;
  if (c.Hydrostatic == 0) {
    if (c.GridLevels == 0) return FlowDriver::WaterSolve;
    return c.GridLevels > 0 ? FlowDriver::GridLevels : FlowDriver::None;
  }
  if (c.GridLevels >= 1) return FlowDriver::GridLevels;
  switch (c.Hydrostatic) {
    case 1: return FlowDriver::Hydrostatic2d;
    case 2: return FlowDriver::GroupAreas;
    case 3: return FlowDriver::DepthAveraged;
    case 4: return FlowDriver::DepthAveragedThenWaterSolve;
    default: return FlowDriver::None;
  }
}

bool setsUpThroughWaterSolve(FlowDriver d) {
  switch (d) {
    case FlowDriver::WaterSolve:
    case FlowDriver::GridLevels:
    case FlowDriver::DepthAveragedThenWaterSolve: return true;
    case FlowDriver::Fast:
    case FlowDriver::MbFlowNew:
    case FlowDriver::Hydrostatic2d:
    case FlowDriver::DepthAveraged:
    case FlowDriver::GroupAreas:
    case FlowDriver::None: return false;
  }
  return false;
}

StartFault gridOnlyLetterFault(const ControlVars& c) {
  if (c.RunLetter != 'Q') return {};
  return {-5,
          "Error: The F 1 Q data set in the control file is only used when generating\n"
          "the grid. It is not used when running the program\n\n"};
}

StartFault driverStartFault(const ControlVars& c, FlowDriver d) {
  return setsUpThroughWaterSolve(d) ? gridOnlyLetterFault(c) : StartFault{};
}

}  // namespace nivra
