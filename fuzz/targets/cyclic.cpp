// The vertical boundary profile "cyclic", read when F 174 is above 0. The
// grid has more levels than the profile holds, so both ends of the level
// loop are reachable.
#include "fuzz_case.h"

NIVRA_COMPANION_TARGET("cyclic", "G 1 5 5 600 1\nF 65 2000 8000 3000 2 2\nF 174 1\n")
