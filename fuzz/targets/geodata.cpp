// The bed points "geodata", read as the bed interpolation reads them.
#include "fuzz_case.h"
#include "grid/grid.h"

NIVRA_READER_TARGET("geodata", "G 1 10 10 5 1\nW 1 50 1 10\n", [](nivra::Model& m) { nivra::readGeodata(m); })
