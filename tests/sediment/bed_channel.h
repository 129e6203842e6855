#pragma once
// A channel made by the grid generator for the bed adjustments and the
// region water levels: one block of cell columns 2..ni by 2..nj on a plan
// grid of 1 m x 1 m (grid point (i, j) at x = i, y = j), the bed given per
// grid point, a flat water surface, then the geometry, the column tables
// and the mesh view as a regeneration leaves them. The block takes part in
// the bed operations (active), and the initial bed (BedIJ row 0) holds the
// bed the grid was made on.
#include <functional>

#include "grid/columns.h"
#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "support/generated_channel.h"

namespace nivra::test {

struct BedChannel : Channel {
  static constexpr int Levels = 4;  // MaxK

  BedChannel(int ni, int nj, const PointLevels& bed, double surface,
             const std::function<void(ControlVars&)>& controls = {})
      : Channel(ni, nj, Levels, 1.0, 1.0, atGridPoint(bed, 1.0, 1.0), surface) {
    if (controls) controls(m.ctl);
    generate();
    rebuildColumnTables(m);
    refreshMeshView(m);
    m.grid.blocks[1].active = 1;
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) m.BedIJ(0, i, j) = m.Zgrid(i, j, 1);
  }

  const Block& block() const { return m.grid.blocks[1]; }
  double bed(int i, int j) const { return m.Zgrid(i, j, 1); }
  int cell(int i, int j) const { return bottomCell(m, i, j); }
  int column(int i, int j) const { return m.BcellIJ(i, j); }
  // The same plan velocity in every cell of column (i, j).
  void setVelocity(int i, int j, double u, double v) {
    for (int c : cellsUp(m.mesh, cell(i, j))) m.Cxvel[c] = u, m.Cyvel[c] = v;
  }
};

}  // namespace nivra::test
