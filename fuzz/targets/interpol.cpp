// The measuring points "interpol", read by the first interpolation to them
// on a small channel, which then writes their column records.
#include "fuzz_case.h"
#include "model/model.h"
#include "results/results.h"

NIVRA_READER_TARGET("interpol", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\nF 48 2\n", [](nivra::Model& m) {
  if (!nivra::fuzz::makeChannelGrid(m, 6, 4)) return;
  nivra::writeInterres(m, 0);
})
