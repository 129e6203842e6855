// The ring of corner points "weir.txt" turned into the closed solid "weir.stl".
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("weir.txt", "G 1 9 8 5 1\n", [](nivra::Model& m) { nivra::writeWeirStl(m); })
