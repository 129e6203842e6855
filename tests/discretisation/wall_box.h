#pragma once
// A generated box channel of cube cells for the wall-law tests: every cell
// has the half size y in all three directions, so each wall of a cell lies
// at the distance y from its centre. The side walls and the bed are walls
// (F 70 = 0), the water surface is not.
#include <functional>

#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

struct WallBox {
  // `controls` as in BoxChannelShape (control values that decide which
  // arrays exist).
  WallBox(int columnsX, int columnsY, int cellsPerColumn, double y,
          std::function<void(ControlVars&)> controls = {});
  BoxChannel box;
  Model& m;
  double y;
  // The cell of column (i, j), 0-based from the south-west corner, at level
  // k (0 = bed cell).
  int cellAt(int i, int j, int k) const;
  // F 16 and the roughness of every cell.
  void setRoughness(double ks);
  // Velocity and k of every cell.
  void setFlow(double U, double V, double W, double k);
  // Cap and Csource of every cell.
  void fill(double cap, double source);
  // The force (N) the terms of cell c put on a velocity component u of the
  // cell: Cap u - Csource (the friction when the cell held only wall terms).
  double force(int c, double u) const { return m.Cap[c] * u - m.Csource[c]; }
};

}  // namespace nivra::test
