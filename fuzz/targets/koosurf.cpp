// The surface grid "koosurf" of letter Y, read and turned into cells.
#include "fuzz_case.h"
#include "grid/grid.h"
#include "results/results.h"

NIVRA_READER_TARGET("koosurf", "G 1 12 12 5 1\nF 65 400 800 600 2 2\n", [](nivra::Model& m) {
  nivra::readKoosurf(m);
  nivra::Unstructure(m);
})
