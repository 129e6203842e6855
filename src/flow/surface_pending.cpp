// Level routines of the free surface that this build does not have yet:
// algorithm 10 and the level equations of surfaceComputation's own route.
// Each says so in "boogie" and fails, so a run that asks for one stops
// plainly instead of moving the surface some other way.
#include "flow/flow_internal.h"
#include "model/not_available.h"

namespace nivra {

int surfaceAlgorithm10(Model& m, double) { return notAvailable(m, "surfaceAlgorithm10"); }
int ownLevelEquation4(Model& m, int) { return notAvailable(m, "level equation of F 36 = 4"); }
int ownLevelEquation7or9(Model& m, int) { return notAvailable(m, "level equation of F 36 = 7 and 9"); }
int ownLevelEquation8(Model& m, int) { return notAvailable(m, "level equation of F 36 = 8"); }

}  // namespace nivra
