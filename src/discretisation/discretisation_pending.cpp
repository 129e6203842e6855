// Services of this subsystem that this build does not have yet.
#include "discretisation/discretisation.h"
#include "model/not_available.h"

namespace nivra {

int RhieChowFluxes(Model& m, int, int) { return notAvailable(m, "RhieChowFluxes"); }

}  // namespace nivra
