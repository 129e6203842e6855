// The OpenFOAM volume fraction "alpha1" read onto the grid of a small
// channel, with F 354 naming a column whose level is logged.
#include "fuzz_case.h"
#include "model/model.h"
#include "results/results.h"

NIVRA_READER_TARGET("alpha1", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\nF 354 3 3\n", [](nivra::Model& m) {
  if (!nivra::fuzz::makeChannelGrid(m, 6, 4)) return;
  nivra::readAlpha1(m);
})
