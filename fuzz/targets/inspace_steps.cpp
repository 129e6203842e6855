// The inflow concentrations "inspace" with F 294: time steps (T records) and
// concentrations per size at each step (C records), in tables for F 294 + 2
// steps.
#include "fuzz_case.h"

NIVRA_COMPANION_TARGET("inspace", "G 1 10 10 5 25\nF 65 2000 8000 3000 2 2\nF 294 2\n")
