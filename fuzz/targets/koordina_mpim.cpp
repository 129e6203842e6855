// The seam of a neighbouring partition "koordina.mpi2.m", fixed into the
// grid for the editor.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("koordina.mpi2.m", "G 1 12 12 5 1\nF 65 400 800 600 2 2\nF 308 2\n",
                    [](nivra::Model& m) { nivra::readKoordinaMpiM(m); })
