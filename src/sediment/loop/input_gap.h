#pragma once
// What the input of a sediment run lacks before it can start: a
// grain-size distribution of the bed, the F 37 scheme, a time step, a size
// count the tables hold. morphology_tsc ends the run with the first gap's
// message and exit code; the window refuses its command with the message.
#include "model/start_fault.h"

namespace nivra {

struct Model;

using SedimentInputGap = StartFault;
SedimentInputGap sedimentInputGap(const Model& m);

}  // namespace nivra
