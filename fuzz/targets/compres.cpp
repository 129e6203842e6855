// The water-quality state "compres" of run letter O, read onto the cells of
// a small channel with two components.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("compres", "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 50 2\n", [](nivra::Model& m) {
  if (nivra::fuzz::makeChannelGrid(m, 6, 4)) nivra::readCompresCon2resFracres(m);
})
