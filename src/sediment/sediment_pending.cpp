// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "sediment/bed_change.h"
#include "model/not_available.h"

namespace nivra {



// Steps of the sediment stage that later work builds.
int bedchange(Model& m) { return notAvailable(m, "bedchange"); }
int bedchangeTimed(Model& m) { return notAvailable(m, "bedchangeTimed"); }
int bedchangeSimple(Model& m) { return notAvailable(m, "bedchangeSimple"); }
int bedchangeRegrid(Model& m, int) { return notAvailable(m, "bedchangeRegrid"); }

int finishBedChange(Model& m, const BedChangeEnd&) { return notAvailable(m, "finishBedChange"); }

int sandSlide(Model& m) { return notAvailable(m, "sandSlide"); }

int bankStability(Model& m) { return notAvailable(m, "bankStability"); }

}  // namespace nivra
