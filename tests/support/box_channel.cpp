#include "support/box_channel.h"

#include <gtest/gtest.h>

#include "grid/grid.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace nivra::test {

BoxChannel::BoxChannel(const BoxChannelShape& s)
    : model(std::make_unique<Model>(dir.path())), m(*model), shape(s) {
  wireServices(m);
  const int ni = s.columnsX + 1, nj = s.columnsY + 1;  // grid points
  const int levels = s.cellsPerColumn + 2;  // the generator makes MaxK - 2 cells at full depth
  const int cells = s.columnsX * s.columnsY * s.cellsPerColumn;
  m.ctl.MaxI = ni + 2;
  m.ctl.MaxJ = nj + 3;
  m.ctl.MaxK = levels;
  m.ctl.MinDepth = 0.05;
  m.ctl.MinDepth2 = 0.1;
  m.ctl.MaxCeller = s.capacityFactor * cells + 10;
  m.ctl.MaxFlater = s.capacityFactor * 4 * cells + 10;
  m.ctl.MaxPoints = s.capacityFactor * 2 * ni * nj * levels + 10;
  m.log.create();
  if (s.beforeAllocation) s.beforeAllocation(m);
  EXPECT_EQ(allocateStructuredArrays(m), 0);
  EXPECT_GT(allocateUnstructuredArrays(m), 0.0);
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

std::string BoxChannel::log() const { return dir.exists("boogie") ? dir.read("boogie") : std::string(); }

}  // namespace nivra::test
