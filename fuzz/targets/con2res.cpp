// The suspended-sediment state "con2res" of run letter O, read onto the
// cells of a small channel of a transient sediment run with two sizes.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("con2res",
                    "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 37 1\nF 64 11\nF 33 10 1\nN 0 1 0.5\nN 0 2 0.5\n",
                    [](nivra::Model& m) {
                      if (nivra::fuzz::makeChannelGrid(m, 6, 4)) nivra::readCompresCon2resFracres(m);
                    })
