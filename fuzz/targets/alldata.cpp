// The model-state snapshot "alldata" of letter B: read, checked whole against
// the capacities of F 65, the sizes and layers of the control file and its
// own counts, stored and the model completed (with the services of this
// build, so the flow read gets its face fluxes).
#include "fuzz_case.h"
#include "results/results.h"
#include "wiring/wiring.h"

NIVRA_READER_TARGET("alldata", "G 1 12 12 5 2\nF 65 400 800 600 20 20\nF 134 2\n", [](nivra::Model& m) {
  nivra::wireServices(m);
  nivra::readAlldata(m);
})
