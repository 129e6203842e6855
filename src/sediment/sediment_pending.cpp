// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "sediment/bed_change.h"
#include "model/not_available.h"

namespace nivra {

// Steps of the bed change that later work builds.
int bedAdjust(Model& m) { return notAvailable(m, "bedAdjust"); }

int blockEdgeBedChange(Model& m) { return notAvailable(m, "blockEdgeBedChange"); }

}  // namespace nivra
