#pragma once
// A box channel for the discharge-group and boundary-condition tests: the
// groups' polylines run through the midpoints of the boundary edges of the
// channel's grid lines, and the grid can be regenerated under a reshaped
// bed or a new water level so that the groups find their surfaces anew.
#include <functional>
#include <string>
#include <vector>

#include "model/model.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra::test {

struct GroupChannel {
  explicit GroupChannel(const BoxChannelShape& shape = {});
  BoxChannel box;
  Model& m;
  int ni, nj;  // grid points 1..ni by 1..nj; cell columns 2..ni by 2..nj

  // ---- polylines ----
  // Group k's polyline through the midpoints of the edges of grid line
  // i = line (j = 2..nj), each moved by (dx, dy).
  void alongLineI(int k, int line, double dx = 0.0, double dy = 0.0);
  // The same for grid line j = line (i = 2..ni).
  void alongLineJ(int k, int line, double dx = 0.0, double dy = 0.0);

  // ---- grid ----
  // New bed levels z(x, y) at every grid point (the water level stays).
  void setBed(const std::function<double(double, double)>& z);
  // Generation, geometry, column tables (which find the group surfaces)
  // and the model's mesh view, as a grid regeneration makes them.
  void regenerate();
  // The cells of cell column (i, j), top cell first.
  std::vector<int> columnFromTop(int i, int j) const;
  // Water depth at grid point (i, j) from its bed and surface levels.
  double depth(int i, int j) const;

  std::string log() const { return box.log(); }
};

}  // namespace nivra::test
