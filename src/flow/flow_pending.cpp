// Services of this subsystem that this build does not have yet.
#include "flow/flow.h"
#include "flow/flow_internal.h"
#include "model/not_available.h"

namespace nivra {

int MbFlow2DHystat(Model& m) { return notAvailable(m, "MbFlow2DHystat"); }
int MbFlow2D(Model& m) { return notAvailable(m, "MbFlow2D"); }


}  // namespace nivra
