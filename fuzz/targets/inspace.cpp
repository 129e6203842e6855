// The inflow concentrations "inspace" without F 294: constant concentrations
// per size (B records). More sizes than the table holds, so the size limit
// is reachable.
#include "fuzz_case.h"

NIVRA_COMPANION_TARGET("inspace", "G 1 10 10 5 25\nF 65 2000 8000 3000 2 2\n")
