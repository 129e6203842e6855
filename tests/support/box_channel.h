#pragma once
// A straight rectangular channel made by the program's own grid generator:
// one block of columns on a regular plan grid (grid point (i, j) at
// x = dx (i - 1), y = dy (j - 1)), a sloping or flat bed, a flat
// water surface, the geometry and the column tables computed. The fixture
// the solver and discretisation tests assemble their equations on.
#include <functional>

#include "support/sized_model.h"

namespace nivra::test {

struct BoxChannelShape {
  int columnsX = 6;         // cell columns along x (the flow direction)
  int columnsY = 4;         // cell columns across
  int cellsPerColumn = 3;   // cells in each water column (every column has the full depth)
  double dx = 1.0, dy = 1.0;
  double bedLevel = 0.0;    // bed at x = 0
  double bedSlope = 0.0;    // bed drop per metre of x
  double waterLevel = 1.0;  // flat water surface
  int capacityFactor = 2;   // array capacities as multiples of what the grid needs
  // Sets control variables that decide which arrays exist (F 137, a
  // transient time step, water-quality components ...) before allocation.
  std::function<void(Model&)> beforeAllocation;
};

struct BoxChannel : SizedModel {
  explicit BoxChannel(const BoxChannelShape& shape = {});
  BoxChannelShape shape;
};

}  // namespace nivra::test
