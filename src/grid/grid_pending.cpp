// Services of this subsystem that this build does not have yet.
#include "grid/grid.h"
#include "model/not_available.h"

namespace nivra {

int metric(Model& m) { return notAvailable(m, "metric"); }
int rebuildColumnTables(Model& m) { return notAvailable(m, "rebuildColumnTables"); }

}  // namespace nivra
