#pragma once
// Which flow driver a computation runs, as the control values choose it,
// and what the chosen driver refuses at its start. Compute > Waterflow
// chooses one driver for the run; a sediment run chooses the flow of each
// of its passes. Both choices are made here, from ControlVars alone, so the
// question "does this driver set up its run through WaterSolve's frame?"
// has one answer for the water-flow worker, the sediment worker, the
// window's Compute commands and WaterSolve itself.
#include "model/start_fault.h"

namespace nivra {

struct ControlVars;

enum class FlowDriver {
  WaterSolve,                   // the three-dimensional driver
  GridLevels,                   // WaterSolve on the levels of a multigrid (F 152)
  Fast,                         // the fast coupled driver (F 170)
  MbFlowNew,                    // the newer step driver (F 328)
  Hydrostatic2d,                // the hydrostatic depth-averaged driver (F 68 1)
  DepthAveraged,                // the depth-averaged driver (F 68 3)
  DepthAveragedThenWaterSolve,  // depth-averaged, then WaterSolve on its field (F 68 4)
  GroupAreas,                   // no flow: the areas of the discharge groups only (F 68 2)
  None                          // no driver for these values
};

// The driver of Compute > Waterflow, as F 170, F 152 and F 68 choose.
FlowDriver waterFlowDriver(const ControlVars& c);
// The water flow of a pass of the sediment run, as F 328, F 170, F 68 and
// F 152 choose.
FlowDriver sedimentPassDriver(const ControlVars& c);

// Whether the driver sets up its run through WaterSolve's frame
// (setUpRun), which refuses F 1 Q.
bool setsUpThroughWaterSolve(FlowDriver d);

// F 1 Q: a letter for the grid generation only, which WaterSolve's frame
// refuses as it sets up its run (-5); code 0 for any other letter.
StartFault gridOnlyLetterFault(const ControlVars& c);
// What the driver refuses at its start: gridOnlyLetterFault for a driver
// that sets up through WaterSolve's frame, code 0 for any other.
StartFault driverStartFault(const ControlVars& c, FlowDriver d);

}  // namespace nivra
