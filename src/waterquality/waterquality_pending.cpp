// Services of this subsystem that this build does not have yet.
#include "waterquality/waterquality.h"
#include "model/not_available.h"

namespace nivra {

int solveComponents(Model& m) { return notAvailable(m, "solveComponents"); }
int componentSources(Model& m) { return notAvailable(m, "componentSources"); }

}  // namespace nivra
