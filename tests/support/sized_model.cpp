#include "support/sized_model.h"

#include <gtest/gtest.h>

#include "runcontrol/runcontrol.h"

namespace nivra::test {

SizedModel::SizedModel(const ModelSizes& sizes, Arrays arrays, const std::function<void(Model&)>& setup)
    : model(std::make_unique<Model>(dir.path())), m(*model) {
  ControlVars& c = m.ctl;
  c.MaxI = sizes.maxI;
  c.MaxJ = sizes.maxJ;
  c.MaxK = sizes.maxK;
  if (sizes.cells > 0) c.MaxCeller = sizes.cells;
  if (sizes.surfaces > 0) c.MaxFlater = sizes.surfaces;
  if (sizes.points > 0) c.MaxPoints = sizes.points;
  if (setup) setup(m);
  // The control variables are in place, as after the control reader: the
  // window reads them from here on.
  m.flags.ControlFileRead = 1;
  if (arrays == Arrays::None) return;
  EXPECT_EQ(allocateStructuredArrays(m), 0);
  if (arrays == Arrays::All) {
    EXPECT_GT(allocateUnstructuredArrays(m), 0.0);
  }
}

}  // namespace nivra::test
