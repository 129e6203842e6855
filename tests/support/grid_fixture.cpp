#include "model/model.h"
#include "support/grid_fixture.h"

#include <gtest/gtest.h>

#include "grid/grid.h"

namespace nivra::test {

void setDirectionCodes(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int d = 1; d <= 6; ++d) {
      const int s = sideSurfaces(m, d)[c];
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

}  // namespace nivra::test
