// Level routines of the free surface that this build does not have yet:
// algorithm 10.
// Each says so in "boogie" and fails, so a run that asks for one stops
// plainly instead of moving the surface some other way.
#include "flow/flow_internal.h"
#include "model/not_available.h"

namespace nivra {

int surfaceAlgorithm10(Model& m, double) { return notAvailable(m, "surfaceAlgorithm10"); }

}  // namespace nivra
