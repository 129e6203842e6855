// The measured profiles "verify" that the map view draws.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("verify", "G 1 10 10 5 1\n", [](nivra::Model& m) { nivra::readVerifyFile(m); })
