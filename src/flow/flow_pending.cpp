// Services of this subsystem that this build does not have yet.
#include "flow/flow.h"
#include "model/not_available.h"

namespace nivra {

int ComputeRange(Model& m) { return notAvailable(m, "ComputeRange"); }
int InitFlow(Model& m) { return notAvailable(m, "InitFlow"); }
int SolveShallowWater2D(Model& m) { return notAvailable(m, "SolveShallowWater2D"); }
int MbFlowNew(Model& m) { return notAvailable(m, "MbFlowNew"); }
int WaterSolveFast(Model& m) { return notAvailable(m, "WaterSolveFast"); }
int WaterSolveGridLevels(Model& m) { return notAvailable(m, "WaterSolveGridLevels"); }
int WaterSolve(Model& m) { return notAvailable(m, "WaterSolve"); }
int MbFlow2DHystat(Model& m) { return notAvailable(m, "MbFlow2DHystat"); }
int MbFlow2D(Model& m) { return notAvailable(m, "MbFlow2D"); }
int InterpolateBoundary(Model& m) { return notAvailable(m, "InterpolateBoundary"); }
int SetupMultigrid(Model& m) { return notAvailable(m, "SetupMultigrid"); }

}  // namespace nivra
