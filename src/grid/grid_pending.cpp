// Services of this subsystem that this build does not have yet.
#include "grid/grid.h"
#include "model/not_available.h"

namespace nivra {

int ModifyGrid(Model& m) { return notAvailable(m, "ModifyGrid"); }

}  // namespace nivra
