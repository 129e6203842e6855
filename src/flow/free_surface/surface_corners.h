#pragma once
// The four columns around a grid point, as the level updates of the free
// surface see them. The water level of grid point (i, j) is the corner
// shared by the columns (i, j) south-west of it, (i, j+1) north-west,
// (i+1, j+1) north-east and (i+1, j) south-east; each column is named by a
// cell of it (its bottom cell as stored in Zgrid[.][.][0], 0 = none).
#include <array>

namespace nivra {

struct Model;
struct Block;

struct PointCorners {
  enum : int { SW = 0, NW = 1, NE = 2, SE = 3 };
  std::array<int, 4> cell{};  // by the order above, 0 = no column
  int n = 0;                  // columns present (set by completeCorners)
  bool none() const { return cell[SW] == 0 && cell[NW] == 0 && cell[NE] == 0 && cell[SE] == 0; }
};

// The bottom cells stored for the four columns around grid point (i, j)
// (0 for a column outside Zgrid).
PointCorners storedCorners(const Model& m, int i, int j);
// Missing columns found through the neighbour links of those present, in
// the order SW, NW, NE, SE, each from what the steps before it found
// (`passes` times over the four), then n counted. This reaches the columns
// of a neighbouring block across a block boundary.
void completeCorners(const Model& m, PointCorners& p, int passes = 1);
// Every cell replaced by the top cell of its column.
void cornersToTops(const Model& m, PointCorners& p);
// ---- boundary columns of the discharge groups ----
// The cell behind boundary surface s: Fcell1, or Fcell2 when that is 0 (0
// when there is none).
int boundaryCell(const Model& m, int s);
// The side (direction code 1..4) of that cell on which s lies (Ftype1, or
// Ftype2 when the cell is Fcell2); 0 without a cell.
int boundarySide(const Model& m, int s);
// The two grid points of side `side` (direction code) of column (i, j):
// south (i-1, j-1) and (i, j-1), east (i, j) and (i, j-1), north (i, j)
// and (i-1, j), west (i-1, j) and (i-1, j-1).
struct SidePoints {
  int i1, j1, i2, j2;
};
SidePoints sidePoints(int side, int i, int j);

// Whether block k takes part in the level algorithms: not a coarse level,
// and G 26 holds 1 for it.
bool blockTakesPart(const Model& m, int k);
// Whether the grid points istart-1..iend, jstart-1..jend of block b and the
// copy above their water level lie inside Zgrid.
bool blockPointsInZgrid(const Model& m, const Block& b);

}  // namespace nivra
