/*
 * Lays a flat one-block channel on an existing model, stopping with false at the first step that
 * fails.
 */
#include "support/channel_grid.h"

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"

namespace nivra::test {

bool makeChannelGrid(Model& m, int columnsX, int columnsY) {
  const int ni = columnsX + 1, nj = columnsY + 1;
  // The limits are tested before anything is allocated or written: 3 columns along x need MaxI of
  // at least 5.
  if (ni + 1 > m.ctl.MaxI || nj + 1 > m.ctl.MaxJ || allocateUnstructuredArrays(m) < 0.0) return false;
  if (appendBlock(m, 2, ni, 2, nj, 0) < 0) return false;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      m.Xgrid(i, j) = i - 1.0;
      m.Ygrid(i, j) = j - 1.0;
      m.Zgrid(i, j, 1) = 0.0;
      m.Zgrid(i, j, m.ctl.MaxK) = 1.0;
    }
  if (Unstructure(m) != 1 || metric(m) != 0) return false;
  rebuildColumnTables(m);
  refreshMeshView(m);
  return true;
}

}  // namespace nivra::test
