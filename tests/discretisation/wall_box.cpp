/*
 * Builds a box grid of equal cubes, finds its cells by position, and writes uniform roughness,
 * flow and equation terms straight into the model arrays that the wall laws read and change.
 */
#include "wall_box.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nivra::test {

namespace {

BoxChannelShape cubes(int columnsX, int columnsY, int cellsPerColumn, double y,
                      std::function<void(ControlVars&)> controls) {
  // Widths are per column but the last length is the whole depth: y = 0.25 with 3 cells gives 0.5,
  // 0.5 and 1.5.
  return boxShape(columnsX, columnsY, cellsPerColumn, 2.0 * y, 2.0 * y, 2.0 * y * cellsPerColumn,
                  std::move(controls));
}

}  // namespace

WallBox::WallBox(int columnsX, int columnsY, int cellsPerColumn, double y_,
                 std::function<void(ControlVars&)> controls)
    : box(cubes(columnsX, columnsY, cellsPerColumn, y_, std::move(controls))), m(box.m), y(y_) {
  EXPECT_EQ(m.grid.NoCells, columnsX * columnsY * cellsPerColumn) << box.log();
}

int WallBox::cellAt(int i, int j, int k) const {
  // Centres lie at odd multiples of y: with y = 0.25, index 2 is at 1.25.
  const double x = (2 * i + 1) * y, yy = (2 * j + 1) * y, z = (2 * k + 1) * y;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (std::fabs(m.Cxcenter[c] - x) < 1e-6 * y && std::fabs(m.Cycenter[c] - yy) < 1e-6 * y &&
        std::fabs(m.Czcenter[c] - z) < 1e-6 * y)
      return c;
  ADD_FAILURE() << "no cell at " << i << " " << j << " " << k;
  // Cells count from 1, so 0 matches none; the failure above does not stop the test.
  return 0;
}

void WallBox::setRoughness(double ks) {
  m.ctl.Roughness = ks;
  for (int c = 0; c <= m.grid.NoCells; ++c) m.Croughness[c] = ks;
}

void WallBox::setFlow(double U, double V, double W, double k) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = U, m.Cyvel[c] = V, m.Czvel[c] = W, m.Ckinen[c] = k;
}

// Refill before each run to be compared, as cells without a wall keep their old terms.
void WallBox::fill(double cap, double source) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = cap, m.Csource[c] = source;
}

}  // namespace nivra::test
