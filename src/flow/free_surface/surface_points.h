#pragma once
// The grid points of the free surface as the level algorithms see them
// (shared by the files of the water flow that move water levels).
//
// Grid point (i, j) is the corner shared by the four cell columns (i, j),
// (i, j+1), (i+1, j+1) and (i+1, j); Zgrid(i, j, 0) holds the bottom cell
// of column (i, j) as a number (0 = no column), Zgrid(i, j, 1) the bed
// level, Zgrid(i, j, MaxK) the water level and Zgrid(i, j, MaxK + 1) the
// water level as the last update left it. East is +i, north is +j.
#include <algorithm>
#include <cmath>

#include "flow/free_surface/surface_corners.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra::surface {

// The top-cell corners of a grid point for the pressure-based levels: with
// SurfaceLevelFlag 1 the stored cells move to the tops first and the
// completion starts from the tops, otherwise the completed corners move to
// the tops after it. Corners are completed only in a grid of more than one
// block (`passes` times). False for a point with no stored corner.
inline bool topCorners(const Model& m, int i, int j, int passes, PointCorners& k) {
  k = storedCorners(m, i, j);
  if (k.none()) return false;
  const bool topsFirst = m.ctl.SurfaceLevelFlag == 1;
  if (topsFirst) cornersToTops(m, k);
  completeCorners(m, k, m.grid.NoBlocks >= 2 ? passes : 0);  // no pass: only counted
  if (!topsFirst) cornersToTops(m, k);
  return true;
}

// Sum of a cell field over the present corners (a missing one adds 0).
template <class F>
double cornerSum(const PointCorners& k, F&& value) {
  double s = 0.0;
  for (int c : k.cell)
    if (c > 0) s += value(c);
  return s;
}

// The Froude floor of F 132: at a wet point (bed below the level z) the
// change dz is raised so that the new depth is at least the depth at which
// the Froude number of the mean corner velocity (u, v) equals `froude`.
inline double froudeFloor(double dz, double z, double bed, double u, double v, double froude) {
  if (!(froude > 0.5) || !(bed < z)) return dz;
  return std::max(dz, (u * u + v * v) / (froude * Gravity * froude) - z + bed);
}

// The slope bound of F 148 (`slope` > 0): the new level of point (i, j)
// stays within slope x distance of the present level of each neighbouring
// grid point of the block (points earlier in the loop already moved). When
// the neighbours ask for bounds that cross, the point keeps its level.
inline double slopeBound(const Model& m, const Block& b, int i, int j, double z, double dz, double slope) {
  if (!(slope > 0.0)) return dz;
  const int MaxK = m.ctl.MaxK;
  double lo = -100000.0, hi = 100000.0;
  auto neighbour = [&](int a, int c) {
    const double s = slope * std::hypot(m.Xgrid(a, c) - m.Xgrid(i, j), m.Ygrid(a, c) - m.Ygrid(i, j));
    lo = std::max(lo, m.Zgrid(a, c, MaxK) - s);
    hi = std::min(hi, m.Zgrid(a, c, MaxK) + s);
  };
  if (i >= b.istart) neighbour(i - 1, j);
  if (i < b.iend) neighbour(i + 1, j);
  if (j < b.jend) neighbour(i, j + 1);
  if (j >= b.jstart) neighbour(i, j - 1);
  if (lo > hi) return 0.0;
  dz = std::min(dz, hi - z);
  return std::max(dz, lo - z);
}

// The new water level of a grid point and its copy.
inline void setLevel(Model& m, int i, int j, double z) {
  m.Zgrid(i, j, m.ctl.MaxK) = z;
  m.Zgrid(i, j, m.ctl.MaxK + 1) = z;
}

// Calls visit(block, i, j) for every grid point of the blocks taking part,
// block by block, i outer, j inner; `inner` leaves out the first row and
// column of points (i from istart, j from jstart instead of one less). A
// block whose points leave Zgrid is passed over.
template <class Visit>
void forEachLevelPoint(const Model& m, bool inner, Visit&& visit) {
  const int first = inner ? 0 : 1;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (!blockTakesPart(m, b) || !blockPointsInZgrid(m, blk)) continue;
    for (int i = blk.istart - first; i <= blk.iend; ++i)
      for (int j = blk.jstart - first; j <= blk.jend; ++j) visit(blk, i, j);
  }
}

}  // namespace nivra::surface
