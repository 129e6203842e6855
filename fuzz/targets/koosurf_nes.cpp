// A nested block "koosurf.nes" with its header records, imported into the
// structured arrays of a grid of 12 x 12 points.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("koosurf.nes", "G 1 12 12 5 1\nF 65 400 800 600 2 2\n",
                    [](nivra::Model& m) { nivra::addNestedBlockFromKoosurf(m); })
