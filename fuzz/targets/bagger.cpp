// The dredging file "bagger" (F 386 with two level tables), read onto the
// grid of a small channel as the first dredging step of a sediment run
// reads it.
#include "fuzz_case.h"
#include "model/model.h"
#include "sediment/loop/side_models.h"

NIVRA_READER_TARGET("bagger", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\nF 386 2\n", [](nivra::Model& m) {
  if (!nivra::fuzz::makeChannelGrid(m, 6, 4)) return;
  nivra::readDredgingPlan(m);
})
