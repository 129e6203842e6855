// The grid file "unstruc" of letter U: read, checked whole, stored and the
// model completed, as the initial run reads it (with the services of this
// build, so the discharge groups of the file are searched in its grid).
#include "fuzz_case.h"
#include "results/results.h"
#include "wiring/wiring.h"

NIVRA_READER_TARGET("unstruc", "G 1 12 12 5 1\nF 65 400 800 600 20 20\n", [](nivra::Model& m) {
  nivra::wireServices(m);
  nivra::ReadUnstructure(m);
})
