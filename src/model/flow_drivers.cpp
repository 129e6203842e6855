#include "model/flow_drivers.h"

#include "model/control_vars.h"
#include "model/model.h"

namespace nivra {

namespace {

using D = FlowDriver;
using S = Services;

// driver, name, services, through WaterSolve's frame, menu, letter W, sediment pass
constexpr FlowDriverRow Rows[] = {
    {D::WaterSolve, "WaterSolve", &S::WaterSolve, nullptr, true, true, true, true},
    {D::GridLevels, "WaterSolveGridLevels", &S::WaterSolveGridLevels, nullptr, true, true, true, true},
    {D::Fast, "WaterSolveFast", &S::WaterSolveFast, nullptr, false, true, true, true},
    {D::MbFlowNew, "MbFlowNew", &S::MbFlowNew, nullptr, true, false, true, true},
    {D::Hydrostatic2d, "MbFlow2DHystat", &S::MbFlow2DHystat, nullptr, false, true, true, true},
    {D::DepthAveraged, "MbFlow2D", &S::MbFlow2D, nullptr, false, false, true, true},
    {D::DepthAveragedThenWaterSolve, "MbFlow2D, then WaterSolve", &S::MbFlow2D, &S::WaterSolve, true, false, false,
     true},
    {D::GroupAreas, "the areas of the discharge groups", nullptr, nullptr, false, false, false, true},
    {D::None, "no driver", nullptr, nullptr, false, true, true, true},
};

constexpr bool rowsInEnumOrder() {
  int k = 0;
  for (const FlowDriverRow& r : Rows)
    if (static_cast<int>(r.driver) != k++) return false;
  return static_cast<int>(D::None) == k - 1;
}
static_assert(rowsInEnumOrder(), "one row per driver, in the order of FlowDriver");

// The driver the control values name, before the road has its say.
FlowDriver namedDriver(const ControlVars& c, bool asksF328) {
  if (asksF328 && c.UseMbFlowNew == 1) return D::MbFlowNew;
  if (c.FastSolver > 0) return D::Fast;
  if (c.GridLevels > 0) return D::GridLevels;
  switch (c.Hydrostatic) {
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

const FlowDriverRow& flowDriverRow(FlowDriver d) { return Rows[static_cast<int>(d)]; }

FlowDriver chooseFlowDriver(const ControlVars& c, FlowRoad road) {
  const FlowDriver d = namedDriver(c, road != FlowRoad::WaterFlowMenu);
  return runs(flowDriverRow(d), road) ? d : D::None;
}

int runFlowDriver(Model& m, FlowDriver d) {
  const FlowDriverRow& r = flowDriverRow(d);
  int result = 0;
  if (r.first) result = (m.services.*r.first)(m);
  if (r.then) result = (m.services.*r.then)(m);
  return result;
}

StartFault gridOnlyLetterFault(const ControlVars& c) {
  if (c.RunLetter != 'Q') return {};
  return {-5,
          "Error: The F 1 Q data set in the control file is only used when generating\n"
          "the grid. It is not used when running the program\n\n"};
}

StartFault driverStartFault(const ControlVars& c, FlowDriver d) {
  return flowDriverRow(d).throughWaterSolve ? gridOnlyLetterFault(c) : StartFault{};
}

}  // namespace nivra
