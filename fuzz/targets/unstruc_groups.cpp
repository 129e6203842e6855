// The grid file "unstruc" read with automatic inflow and outflow groups
// along block 1 (F 314) and their discharges (F 237).
#include "fuzz_case.h"
#include "results/results.h"
#include "wiring/wiring.h"

NIVRA_READER_TARGET("unstruc", "G 1 12 12 5 1\nF 65 400 800 600 20 20\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\n",
                    [](nivra::Model& m) {
                      nivra::wireServices(m);
                      nivra::ReadUnstructure(m);
                    })
