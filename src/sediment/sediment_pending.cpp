// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "model/not_available.h"

namespace nivra {

int morphology_tsc(Model& m) { return notAvailable(m, "morphology_tsc"); }
int slideMovement(Model& m) { return notAvailable(m, "slideMovement"); }
int computeGroundwater(Model& m) { return notAvailable(m, "computeGroundwater"); }
int concRijn(Model& m) { return notAvailable(m, "concRijn"); }
int inflowConcOneSize(Model& m) { return notAvailable(m, "inflowConcOneSize"); }
int inflowConcSizes(Model& m, int) { return notAvailable(m, "inflowConcSizes"); }
int addBedCellOutflow(Model& m, int) { return notAvailable(m, "addBedCellOutflow"); }
int sedimentFormulas(Model& m) { return notAvailable(m, "sedimentFormulas"); }
int elasticStress(Model& m) { return notAvailable(m, "elasticStress"); }
int computeSlideLocation(Model& m) { return notAvailable(m, "computeSlideLocation"); }
int limitTimeStepForBlock(Model& m) { return notAvailable(m, "limitTimeStepForBlock"); }

}  // namespace nivra
