// The inflow table "inflow", read whenever it is there.
#include "fuzz_case.h"

NIVRA_COMPANION_TARGET("inflow", "G 1 10 10 5 1\nF 65 2000 8000 3000 2 2\n")
