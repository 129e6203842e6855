// Services of this subsystem that this build does not have yet.
#include "discretisation/discretisation.h"
#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

int averagePairedFaceFluxes(Model& m, int, int) { return notAvailable(m, "averagePairedFaceFluxes"); }
int nestedBlockInterfaces(Model& m) { return notAvailable(m, "nestedBlockInterfaces"); }
int densityPressureSource(Model& m) { return notAvailable(m, "densityPressureSource"); }
int blockInterfaceSources(Model& m) { return notAvailable(m, "blockInterfaceSources"); }
int blockInterfaceRelax(Model& m) { return notAvailable(m, "blockInterfaceRelax"); }
int updateSlideState0(Model& m, int) { return notAvailable(m, "updateSlideState0"); }
int updateSlideState1(Model& m, int) { return notAvailable(m, "updateSlideState1"); }
int updateSlideState2(Model& m, int) { return notAvailable(m, "updateSlideState2"); }
int updateSlideState3(Model& m, int) { return notAvailable(m, "updateSlideState3"); }

}  // namespace nivra
