// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "sediment/bed_change.h"
#include "model/not_available.h"

namespace nivra {



// Steps of the sediment stage that later work builds.
int bedchange(Model& m) { return notAvailable(m, "bedchange"); }

int finishBedChange(Model& m, const BedChangeEnd&) { return notAvailable(m, "finishBedChange"); }

int bedAdjust(Model& m) { return notAvailable(m, "bedAdjust"); }

int blockEdgeBedChange(Model& m) { return notAvailable(m, "blockEdgeBedChange"); }



}  // namespace nivra
