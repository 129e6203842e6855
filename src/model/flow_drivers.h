#pragma once
// Which flow driver a computation runs, as the control values choose it,
// and what the chosen driver refuses at its start. Three roads run a water
// flow: Compute > Waterflow, the initial run's letter W and each pass of a
// sediment time step. One function chooses the driver for all three, and
// one table says for every driver the services it runs, whether it sets up
// its run through WaterSolve's frame (and so refuses F 1 Q there) and which
// roads run it. The workers, the window's start checks, letter W and the
// sediment loop all read them, so "what runs, and what stops it at its
// start" has one answer.
#include <span>

#include "model/services.h"
#include "model/start_fault.h"

namespace nivra {

struct ControlVars;
struct Model;

enum class FlowDriver {
  WaterSolve,                   // the three-dimensional driver
  GridLevels,                   // WaterSolve on the levels of a multigrid (F 152)
  Fast,                         // the fast coupled driver (F 170)
  MbFlowNew,                    // the driver built from the step routines (F 328)
  Hydrostatic2d,                // the hydrostatic depth-averaged driver (F 68 1)
  DepthAveraged,                // the depth-averaged driver (F 68 3)
  DepthAveragedThenWaterSolve,  // depth-averaged, then WaterSolve on its field (F 68 4)
  GroupAreas,                   // no flow: the areas of the discharge groups only (F 68 2)
  None                          // no driver for these values
};

// The roads of a water-flow computation.
enum class FlowRoad {
  WaterFlowMenu,  // Compute > Waterflow: does not ask F 328
  LetterW,        // the initial run's letter W
  SedimentPass,   // a pass of a sediment time step
};

// A driver's row of the table.
struct FlowDriverRow {
  FlowDriver driver;
  const char* name;
  ServiceFn Services::*first = nullptr;  // the service it runs; nullptr: none of the table
  ServiceFn Services::*then = nullptr;   // a second service after the first; nullptr: none
  bool throughWaterSolve = false;        // sets up its run through WaterSolve's frame (setUpRun)
  // The roads that run it.
  bool menu = false;
  bool letterW = false;
  bool sedimentPass = false;
};

// Every driver, None included, in the order of the enum.
std::span<const FlowDriverRow> flowDriverRows();
const FlowDriverRow& flowDriverRow(FlowDriver d);

// The driver `road` runs for these control values: F 328 first (not asked
// by the menu), then F 170, F 152 and F 68; None when the chosen driver is
// not one the road runs (the menu runs no depth-averaged driver but the
// hydrostatic one, letter W neither F 68 2 nor F 68 4).
FlowDriver chooseFlowDriver(const ControlVars& c, FlowRoad road);

// Runs the driver's services from m.services; the result of the last, 0
// when it has none.
int runFlowDriver(Model& m, FlowDriver d);

// F 1 Q: a letter for the grid generation only, which WaterSolve's frame
// refuses as it sets up its run (-5); code 0 for any other letter.
StartFault gridOnlyLetterFault(const ControlVars& c);
// F 308 for a driver that sets up through WaterSolve's frame: the grid's
// partitions are computed together only by a build that runs them as one
// computation. The frame writes its message and goes on; this build would
// compute the files of one partition as if they held the whole river and
// never stop as converged, so the start refuses it (1). Code 0 otherwise.
StartFault partitionFault(const ControlVars& c, FlowDriver d);
// What the sediment run refuses of the driver these values choose for its
// passes (1), code 0 otherwise: F 68 4 computes each step's flow on the
// depth-averaged layer of one cell per water column that letter Y adds,
// then in three dimensions from it, and the sediment run does not carry
// its suspended sand through the two (its balance loses all of it, and the
// steps of the depth-averaged pass are taken for the run's); on a grid read
// by U there is no layer, and the first step would stop after writing its
// results. The initial run asks it before its first letter when F 2 holds
// S, the sediment run and the window's Compute > Sediments at their start.
// F 68 1 and 3 compute the step's flow on that layer too (F 1 then in
// hydrostatic three dimensions, F 3 carried into the column's cells), and
// the sediment run loses its suspended sand there alike.
StartFault sedimentPassFault(const ControlVars& c);
// What the driver refuses at its start: gridOnlyLetterFault for a driver
// that sets up through WaterSolve's frame, then partitionFault; code 0 for
// any other.
StartFault driverStartFault(const ControlVars& c, FlowDriver d);

}  // namespace nivra
