// Services of this subsystem that this build does not have yet.
#include "sediment/sediment.h"
#include "model/not_available.h"

namespace nivra {



// Steps of the sediment stage that later work builds.
int bedchange(Model& m) { return notAvailable(m, "bedchange"); }
int bedchangeTimed(Model& m) { return notAvailable(m, "bedchangeTimed"); }
int bedchangeSimple(Model& m) { return notAvailable(m, "bedchangeSimple"); }
int bedchangeRegrid(Model& m, int) { return notAvailable(m, "bedchangeRegrid"); }

}  // namespace nivra
