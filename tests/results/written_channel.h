#pragma once
// A channel on which every writer of a file the run leaves for a later run
// or for viewing has its quantities to write.
#include "model/model.h"
#include "support/box_channel.h"
#include "support/control_fixture.h"

namespace nivra::test {

// A channel of 3 x 2 columns of 2 cells with a flow, two sizes in two bed
// layers and two water-quality components: every writer below has its
// quantities.
struct WrittenChannel : BoxChannel {
  WrittenChannel()
      : BoxChannel(dumpShape([](ControlVars& c) {
          c.NoSizes = 2;
          c.NoComponents = 2;
          c.TransientSediment = 1;
          c.NoLayers = 2;
          c.TimeStep = 10.0;
        })) {
    fillDistinctValues(m);
    storeTitle(m.ctl, TitleOfNumberWords);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      for (int k = 0; k < m.ctl.NoComponents; ++k) m.Cquality(k, c) = 0.5 * (k + 1) + 0.01 * c;
      m.Cconc(1, c) = 1e-3 * c;
      m.Cconc(2, c) = 1e-4 * c;
    }
    for (int b = 1; b <= m.grid.NoColumns; ++b) {
      m.Broughness[b] = 0.05;
      for (int l = 0; l < m.ctl.NoLayers; ++l) {
        m.BSedDistrib(l, 0, b) = 0.1 * (l + 1);
        m.BSedDistrib(l, 1, b) = 0.25;
        m.BSedDistrib(l, 2, b) = 0.75;
      }
    }
  }
};

}  // namespace nivra::test
