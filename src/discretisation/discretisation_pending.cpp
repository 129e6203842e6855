// Services of this subsystem that this build does not have yet.
#include "discretisation/discretisation.h"
#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

int nestedBlockInterfaces(Model& m) { return notAvailable(m, "nestedBlockInterfaces"); }
int blockInterfaceSources(Model& m) { return notAvailable(m, "blockInterfaceSources"); }
int blockInterfaceRelax(Model& m) { return notAvailable(m, "blockInterfaceRelax"); }

}  // namespace nivra
