// The bed-layer composition "fracres" in the many-layer layout (F 37 3,
// three bed layers), with its records along the lower block edges, read
// onto the columns of a small channel with two sizes.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("fracres",
                    "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 37 3\nF 134 3\nF 64 11\nN 0 1 0.5\nN 0 2 0.5\n",
                    [](nivra::Model& m) {
                      if (nivra::fuzz::makeChannelGrid(m, 6, 4)) nivra::readCompresCon2resFracres(m);
                    })
