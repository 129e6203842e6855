// The groundwater start levels "wlinit" (F 262), read onto the grid of a
// small channel whose columns are given a groundwater level.
#include <memory>

#include "fuzz_case.h"
#include "model/model.h"
#include "model/text_file.h"
#include "sediment/slides/slides.h"

NIVRA_READER_TARGET("wlinit", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\n", [](nivra::Model& m) {
  if (!nivra::fuzz::makeChannelGrid(m, 6, 4)) return;
  if (m.Bgroundwater.null() && !m.Bgroundwater.allocate(m.grid.NoColumns + 1LL)) return;
  std::unique_ptr<nivra::TextFile> in = nivra::TextFile::open(m.path("wlinit"), m.log);
  if (in) nivra::readWlinitRecords(m, *in);
})
