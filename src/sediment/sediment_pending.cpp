// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "model/not_available.h"

namespace nivra {

int elasticStress(Model& m) { return notAvailable(m, "elasticStress"); }


// Steps of the sediment stage that later work builds.
int sedimentIterTSC(Model& m) { return notAvailable(m, "sedimentIterTSC"); }
int sedimentIterTSCOneSize(Model& m) { return notAvailable(m, "sedimentIterTSCOneSize"); }
int bedConcIter(Model& m) { return notAvailable(m, "bedConcIter"); }
int bedConcIterOneSize(Model& m) { return notAvailable(m, "bedConcIterOneSize"); }
int sedimentIterFractions(Model& m) { return notAvailable(m, "sedimentIterFractions"); }
int TSC1(Model& m, double) { return notAvailable(m, "TSC1"); }
int morphology1_fractions(Model& m, double) { return notAvailable(m, "morphology1_fractions"); }
int morphology2_fractions(Model& m, double) { return notAvailable(m, "morphology2_fractions"); }
int morphology3_fractions(Model& m, double) { return notAvailable(m, "morphology3_fractions"); }
int bedchange(Model& m) { return notAvailable(m, "bedchange"); }
int bedchangeTimed(Model& m) { return notAvailable(m, "bedchangeTimed"); }
int bedchangeSimple(Model& m) { return notAvailable(m, "bedchangeSimple"); }
int bedchangeRegrid(Model& m, int) { return notAvailable(m, "bedchangeRegrid"); }
int dredgeBed(Model& m) { return notAvailable(m, "dredgeBed"); }
int duneModel(Model& m) { return notAvailable(m, "duneModel"); }
int braidingIndex(Model& m) { return notAvailable(m, "braidingIndex"); }

}  // namespace nivra
