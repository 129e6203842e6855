// The cohesion file "cohesion" (F 385 mode 2) with three bed layers, read
// onto the grid of a small channel.
#include "fuzz_case.h"
#include "model/model.h"
#include "sediment/sediment.h"

NIVRA_READER_TARGET("cohesion", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\nF 134 3\nF 385 2 50.0\n", [](nivra::Model& m) {
  if (!nivra::fuzz::makeChannelGrid(m, 6, 4)) return;
  nivra::readCohesion(m);
})
