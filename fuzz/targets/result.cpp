// The text result file "result" of a restart (run letter R), read onto the
// grid of a small channel.
#include "fuzz_case.h"
#include "results/results.h"

NIVRA_READER_TARGET("result", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\n", [](nivra::Model& m) {
  if (nivra::fuzz::makeChannelGrid(m, 6, 4)) nivra::readres(m);
})
