// The generated box channel the solver tests work on: its cell count and
// water volume come from its shape.
#include <gtest/gtest.h>

#include "support/box_channel.h"

namespace nivra {
namespace {

TEST(BoxChannel, HoldsTheCellsAndWaterOfItsShape) {
  test::BoxChannelShape s;
  s.columnsX = 5, s.columnsY = 3, s.cellsPerColumn = 3, s.dx = 2.0, s.dy = 1.5, s.waterLevel = 1.2;
  test::BoxChannel box(s);
  const Model& m = box.m;
  ASSERT_EQ(m.grid.NoCells, 5 * 3 * 3) << box.log();
  double volume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) volume += m.Cvol[c];
  EXPECT_NEAR(volume, 5 * 2.0 * 3 * 1.5 * 1.2, 1e-9);
  EXPECT_EQ(m.grid.NoColumns, 5 * 3);
}

}  // namespace
}  // namespace nivra
