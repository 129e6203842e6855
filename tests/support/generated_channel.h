#pragma once
// A channel made by the program's own grid generator from a bed of the
// test's choosing: one block of ni x nj grid points (cell columns 2..ni by
// 2..nj) on a plan grid of dx by dy, grid point (i, j) at (dx i, dy j), a
// flat water surface, depth thresholds 0.05 and 0.1 m and room for 6000
// cells. The water it holds is worked out from the bed and surface levels.
#include <functional>

#include "support/sized_model.h"

namespace nivra::test {

// Levels given by grid point (i, j).
using PointLevels = std::function<double(int, int)>;
// The level at plan position (x, y) of the grid point (i, j) = (x / dx, y / dy).
std::function<double(double, double)> atGridPoint(const PointLevels& level, double dx, double dy);

struct Channel : SizedModel {
  int ni, nj;
  double dx, dy;

  // The bed level at plan position (x, y); maxDepth is F 209; the grid
  // lines reach moreRows rows beyond the block for blocks of the test's own.
  Channel(int ni, int nj, int maxK, double dx, double dy, const std::function<double(double, double)>& bed,
          double surface, double maxDepth = -1.0, int moreRows = 0);

  // The grid and its geometry.
  void generate();
  double depth(int i, int j) const;
  // Plan area of cell column (i, j) from its corner grid points (shoelace).
  double planArea(int i, int j) const;
  // Mean depth of the four corner grid points of cell column (i, j).
  double columnDepth(int i, int j) const;
  // The water held by the channel, from its bed and surface levels.
  double waterVolume() const;
  double cellVolume() const;
};

}  // namespace nivra::test
