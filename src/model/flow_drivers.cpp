/*
 * Picks the flow computation that the control values ask for and runs it, with one constant table
 * as the source for both. chooseFlowDriver turns the control values and the road taken into a
 * driver, and runFlowDriver calls the one or two service functions in that driver's row. The fault
 * functions only return a code and a text, with code 0 for no objection. runFlowDriver consults
 * none of them, so a caller has to ask before it starts the driver.
 */
#include "model/flow_drivers.h"

#include <string>

#include "model/control_vars.h"
#include "model/model.h"

namespace nivra {

namespace {

using D = FlowDriver;
using S = Services;

constexpr FlowDriverRow Rows[] = {
    {.driver = D::WaterSolve,
     .name = "WaterSolve",
     .first = &S::WaterSolve,
     .throughWaterSolve = true,
     .menu = true,
     .letterW = true,
     .sedimentPass = true},
    {.driver = D::GridLevels,
     .name = "WaterSolveGridLevels",
     .first = &S::WaterSolveGridLevels,
     .throughWaterSolve = true,
     .menu = true,
     .letterW = true,
     .sedimentPass = true},
    {.driver = D::Fast,
     .name = "WaterSolveFast",
     .first = &S::WaterSolveFast,
     .menu = true,
     .letterW = true,
     .sedimentPass = true},
    {.driver = D::MbFlowNew,
     .name = "MbFlowNew",
     .first = &S::MbFlowNew,
     .throughWaterSolve = true,
     .letterW = true,
     .sedimentPass = true},
    {.driver = D::Hydrostatic2d,
     .name = "MbFlow2DHystat",
     .first = &S::MbFlow2DHystat,
     .menu = true,
     .letterW = true,
     .sedimentPass = true},
    {.driver = D::DepthAveraged, .name = "MbFlow2D", .first = &S::MbFlow2D, .letterW = true, .sedimentPass = true},
    {.driver = D::DepthAveragedThenWaterSolve,
     .name = "MbFlow2D, then WaterSolve",
     .first = &S::MbFlow2D,
     .then = &S::WaterSolve,
     .throughWaterSolve = true,
     .sedimentPass = true},
    {.driver = D::GroupAreas, .name = "the areas of the discharge groups", .sedimentPass = true},
    {.driver = D::None, .name = "no driver", .menu = true, .letterW = true, .sedimentPass = true},
};

// Counts through the rows: with nine of them k ends at 9, so None must be 8. A driver inserted
// before None without its row therefore stops the build.
constexpr bool rowsInEnumOrder() {
  int k = 0;
  for (const FlowDriverRow& r : Rows)
    if (static_cast<int>(r.driver) != k++) return false;
  return static_cast<int>(D::None) == k - 1;
}
static_assert(rowsInEnumOrder(), "one row per driver, in the order of FlowDriver");

// The driver the control values name, before the road has its say.
FlowDriver namedDriver(const ControlVars& c, bool asksF328) {
  // The order of the tests is the precedence. With UseMbFlowNew 1 and FastSolver 1, letter W gets
  // MbFlowNew, while the menu, which skips this test, gets Fast.
  if (asksF328 && c.UseMbFlowNew == 1) return D::MbFlowNew;
  if (c.FastSolver > 0) return D::Fast;
  if (c.GridLevels > 0) return D::GridLevels;
  switch (c.Hydrostatic) {
    // Positive GridLevels has already returned above, so this test only sends a negative value to
    // None.
    case 0: return c.GridLevels == 0 ? D::WaterSolve : D::None;
    case 1: return D::Hydrostatic2d;
    case 2: return D::GroupAreas;
    case 3: return D::DepthAveraged;
    case 4: return D::DepthAveragedThenWaterSolve;
    default: return D::None;
  }
}

bool runs(const FlowDriverRow& r, FlowRoad road) {
  switch (road) {
    case FlowRoad::WaterFlowMenu: return r.menu;
    case FlowRoad::LetterW: return r.letterW;
    case FlowRoad::SedimentPass: return r.sedimentPass;
  }
  return false;
}

}  // namespace

std::span<const FlowDriverRow> flowDriverRows() { return Rows; }

// The index is unchecked; it relies on the row order asserted above and on d being a declared
// driver.
const FlowDriverRow& flowDriverRow(FlowDriver d) { return Rows[static_cast<int>(d)]; }

// A driver the road does not run becomes None, with no search for another. Hydrostatic 4 gives
// None by letter W but DepthAveragedThenWaterSolve in a sediment pass.
FlowDriver chooseFlowDriver(const ControlVars& c, FlowRoad road) {
  const FlowDriver d = namedDriver(c, road != FlowRoad::WaterFlowMenu);
  return runs(flowDriverRow(d), road) ? d : D::None;
}

int runFlowDriver(Model& m, FlowDriver d) {
  const FlowDriverRow& r = flowDriverRow(d);
  int result = 0;
  if (r.first) result = (m.services.*r.first)(m);
  // Runs whatever the first function returned, and its result replaces that one.
  if (r.then) result = (m.services.*r.then)(m);
  return result;
}

StartFault gridOnlyLetterFault(const ControlVars& c) {
  if (c.RunLetter != 'Q') return {};
  return {-5,
          "Error: The F 1 Q data set in the control file is only used when generating\n"
          "the grid. It is not used when running the program\n\n"};
}

// Drivers that do not pass through WaterSolve, such as Fast, are accepted whatever MpiBlocks
// holds.
StartFault partitionFault(const ControlVars& c, FlowDriver d) {
  if (c.MpiBlocks <= 0 || !flowDriverRow(d).throughWaterSolve) return {};
  return {1,
          "Error for F 308 data set in the control file. The data set should not be \n"
          "used when computing the water flow in a NIVRA version that is not MPI enabled\n\n"};
}

namespace {

// The refusal of a depth-averaged driver in a sediment pass: what it
// computes, then the loss and the two ways that keep the sand.
std::string lostSandText(const char* computes) {
  return std::string("Error: ") + computes +
         ": its mass would be lost. Compute the sediment transport with F 68 0 (the three-dimensional flow of "
         "every time step) or F 68 2 (on the flow read with R)\n";
}

}  // namespace

StartFault sedimentPassFault(const ControlVars& c) {
  // Static, so that the c_str() pointers handed out below stay valid after the return.
  static const std::string hydrostatic = lostSandText(
      "F 68 1 computes the flow of a sediment time step on the depth-averaged layer and then the hydrostatic "
      "three-dimensional flow, and the sediment run does not carry its suspended sand through the two");
  static const std::string averaged = lostSandText(
      "F 68 3 computes the flow of a sediment time step on the depth-averaged layer, carried into the cells of "
      "each column, and the sediment run does not carry its suspended sand through it");
  static const std::string thenThreeD = lostSandText(
      "F 68 4 computes the flow of a sediment time step on the depth-averaged layer and then in three "
      "dimensions, and the sediment run does not carry its suspended sand through the two");
  // Judges the driver chosen, not Hydrostatic itself: Hydrostatic 3 with FastSolver 1 runs Fast
  // and is not refused.
  switch (chooseFlowDriver(c, FlowRoad::SedimentPass)) {
    case D::Hydrostatic2d: return {1, hydrostatic.c_str()};
    case D::DepthAveraged: return {1, averaged.c_str()};
    case D::DepthAveragedThenWaterSolve: return {1, thenThreeD.c_str()};
    default: return {};
  }
}

// The letter is checked first: WaterSolve with letter Q and MpiBlocks 2 reports -5, not 1.
StartFault driverStartFault(const ControlVars& c, FlowDriver d) {
  const StartFault q = flowDriverRow(d).throughWaterSolve ? gridOnlyLetterFault(c) : StartFault{};
  return q.code != 0 ? q : partitionFault(c, d);
}

}  // namespace nivra
