/*
 * Checks grids through their cell-to-surface table. setDirectionCodes supplies what
 * expectConsistent needs before its two checks, and firstOpenCell sums the vectors from
 * outwardArea.
 */
#include "model/model.h"
#include "support/grid_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "grid/grid.h"

namespace nivra::test {

void setDirectionCodes(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int d = 1; d <= 6; ++d) {
      // A surface between two cells gets both codes: 2 in Ftype1 from the cell west of it, 4 in
      // Ftype2 from the cell east of it.
      const int s = m.mesh.surf[d][c];
      (d == 2 || d == 3 || d == 6 ? m.Ftype1 : m.Ftype2)[s] = d;
    }
}

void expectConsistent(Model& m) {
  setDirectionCodes(m);
  m.grid.FirstCell = 1;
  m.grid.LastCell = m.grid.NoCells;
  m.grid.FirstSurface = 1;
  m.grid.LastSurface = m.grid.NoSurfaces;
  EXPECT_TRUE(checkCellNeighbours(m).empty());
  EXPECT_TRUE(checkCellSurfaces(m).empty());
}

std::array<double, 3> outwardArea(const Model& m, int side, int c) {
  const int s = m.mesh.surf[side][c];
  const double sign = side == 2 || side == 3 || side == 6 ? 1.0 : -1.0;
  return {sign * m.Fareax[s], sign * m.Fareay[s], sign * m.Fareaz[s]};
}

int firstOpenCell(const Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    std::array<double, 3> sum{};
    double size = 0.0;
    for (int side = 1; side <= 6; ++side) {
      const auto a = outwardArea(m, side, c);
      for (int d = 0; d < 3; ++d) sum[d] += a[d];
      size += std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    }
    // Written as a negated "less than" so that a NaN area, or a cell whose faces all have zero
    // size, is reported as open too.
    if (!(std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]) < 1e-12 * size)) return c;
  }
  return 0;
}

}  // namespace nivra::test
