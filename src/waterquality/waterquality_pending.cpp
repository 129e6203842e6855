// Services of this subsystem that this build does not have yet.
#include "waterquality/waterquality.h"
#include "model/not_available.h"

namespace nivra {

int solveComponentsStep(Model& m) { return notAvailable(m, "solveComponentsStep"); }

}  // namespace nivra
