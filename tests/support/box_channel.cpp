#include "support/box_channel.h"

#include <gtest/gtest.h>

#include "grid/grid.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace nivra::test {

namespace {

// Grid points, levels and array capacities of a channel of shape `s`: the
// generator makes MaxK - 2 cells in a column of full depth.
ModelSizes sizesOf(const BoxChannelShape& s) {
  const int ni = s.columnsX + 1, nj = s.columnsY + 1, levels = s.cellsPerColumn + 2;
  const int cells = s.columnsX * s.columnsY * s.cellsPerColumn;
  return {.maxI = ni + 2,
          .maxJ = nj + 3,
          .maxK = levels,
          .cells = s.capacityFactor * cells + 10,
          .surfaces = s.capacityFactor * 4 * cells + 10,
          .points = s.capacityFactor * 2 * ni * nj * levels + 10};
}

}  // namespace

BoxChannel::BoxChannel(const BoxChannelShape& s)
    : SizedModel(sizesOf(s), Arrays::All,
                 [&s](Model& m) {
                   wireServices(m);
                   m.ctl.MinDepth = 0.05;
                   m.ctl.MinDepth2 = 0.1;
                   m.log.create();
                   if (s.beforeAllocation) s.beforeAllocation(m);
                 }),
      shape(s) {
  const int ni = s.columnsX + 1, nj = s.columnsY + 1;  // grid points
  const int levels = m.ctl.MaxK;
  // Columns 2..ni by 2..nj between grid points 1..ni by 1..nj.
  EXPECT_GT(appendBlock(m, 2, ni, 2, nj, 0), 0);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double x = s.dx * (i - 1), y = s.dy * (j - 1);
      m.Xgrid(i, j) = x;
      m.Ygrid(i, j) = y;
      m.Zgrid(i, j, 1) = s.bedLevel - s.bedSlope * x;
      m.Zgrid(i, j, levels) = s.waterLevel;
    }
  EXPECT_EQ(Unstructure(m), 1) << log();
  EXPECT_EQ(metric(m), 0) << log();
  // The column tables are complete even while the boundary surfaces of the
  // discharge groups cannot be found yet (that service reports itself).
  rebuildColumnTables(m);
  refreshMeshView(m);
}

}  // namespace nivra::test
