// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "model/not_available.h"

namespace nivra {

int morphology_tsc(Model& m) { return notAvailable(m, "morphology_tsc"); }
int slideMovement(Model& m) { return notAvailable(m, "slideMovement"); }
int computeGroundwater(Model& m) { return notAvailable(m, "computeGroundwater"); }
int elasticStress(Model& m) { return notAvailable(m, "elasticStress"); }
int computeSlideLocation(Model& m) { return notAvailable(m, "computeSlideLocation"); }
int limitTimeStepForBlock(Model& m) { return notAvailable(m, "limitTimeStepForBlock"); }

}  // namespace nivra
