#pragma once
// What keeps a sediment run from starting. The input gaps: a grain-size
// distribution of the bed, the F 37 scheme, a time step, a size count the
// tables hold. Then the inflowing sediment given twice (M data sets and
// "timei"), and what the flow of its passes refuses at its set-up (F 1
// Q for the passes through WaterSolve, model/flow_drivers.h).
// morphology_tsc ends the run with the first fault's message and exit
// code; the window refuses its command with the message before a worker
// starts.
#include "model/start_fault.h"

namespace nivra {

struct Model;

// The first input gap, code 0 when there is none.
StartFault sedimentInputGap(const Model& m);
// The input gaps, the sediment given twice, then the fault of the passes'
// flow: every check that ends a sediment run at its start.
StartFault sedimentStartFault(const Model& m);

}  // namespace nivra
