#pragma once
// What the 3-D and plan exports (ParaView and Tecplot) share about where a
// value is shown (not part of the subsystem's interface):
//
//  - the grid points of the 3-D files: their structured position (Pi, Pj),
//    the point that stands for a point on an interface between blocks
//    (Plevel), and the cells around each point whose mean is its value;
//  - the points of the plan files: a point at the plan centre of every
//    column of a block, framed by a row of points on each block edge, with
//    the grid points that place it and the column whose values it shows;
//  - the cell of a column at a chosen level.
#include <algorithm>
#include <vector>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

// ---- grid points of the 3-D files (export_points.cpp) ----

// Points whose coordinates and working tables (Pi, Pj, Plevel) exist.
inline int pointSlots(const Model& m) { return std::min(m.mesh.pointSlots, slotsOf(m.Pi, m.Pj, m.Plevel)); }

// The structured grid-line indices (Pi, Pj) of every corner of every cell
// of the columns (i, j): corner 1 lies at (i-1, j-1), 2 at (i, j-1), 3 at
// (i, j), 4 at (i-1, j), and 5 to 8 above them. Points that no column
// reaches keep the indices they had.
void setPointIndexes(Model& m);

// Points first..last stand for themselves, then the corners of the first
// surface of every extra-surface pair stand for the corners of the second
// (a later pair overrides an earlier one). Kept in Plevel.
void setRepresentatives(Model& m, int first, int last);

// How the bottom cell of a cell column around a point is found.
enum class ColumnBottoms {
  GridTable,           // from the column table alone (Zgrid level 0)
  LinkedAcrossBlocks,  // a column missing there is reached through the neighbour
                       // links of the diagonally opposite column (with more than one block)
};

// The bottom cell of column (i, j), found as `how` says; `di`, `dj` (0 or
// 1) place the column around grid point (i - di, j - dj).
int aroundBottomCell(const Model& m, int i, int j, int di, int dj, ColumnBottoms how);

// The cells counted for point p: in each of the four columns around its
// grid point, the cells numbered from the column's bottom cell n to
// n + MaxK (the cells of a column are consecutive from its bottom cell)
// whose corner in one of the column's two slots is p's representative.
// The column north-east of the grid point counts by corners 1 and 5,
// south-west by 3 and 7, north-west by 2 and 6, south-east by 4 and 8.
template <class Visit>
void forCountedCells(const Model& m, int p, ColumnBottoms how, Visit visit) {
  struct Around {
    int di, dj, lower, upper;
  };
  static constexpr Around Columns[4] = {{1, 1, 1, 5}, {0, 0, 3, 7}, {0, 1, 2, 6}, {1, 0, 4, 8}};
  const MeshView& v = m.mesh;
  const int I = m.Pi[p], J = m.Pj[p], r = m.Plevel[p];
  if (r <= 0) return;
  const int lastCell = std::min(m.grid.NoCells, v.cellSlots - 1);
  for (const Around& a : Columns) {
    const int n = aroundBottomCell(m, I + a.di, J + a.dj, a.di, a.dj, how);
    if (n <= 0) continue;
    const int last = static_cast<int>(std::min<long long>(static_cast<long long>(n) + m.ctl.MaxK, lastCell));
    for (int c = n; c <= last; ++c)
      if (v.corner[a.lower][c] == r || v.corner[a.upper][c] == r) visit(c);
  }
}

// The counted cells of points first..last, one list after another.
struct PointCells {
  int firstPoint = 1;
  std::vector<int> first;  // the cells of point p are cells[first[k]] .. cells[first[k + 1] - 1], k = p - firstPoint
  std::vector<int> cells;

  int count(int p) const { return first[p - firstPoint + 1] - first[p - firstPoint]; }
  // The mean of a cell quantity over the cells of p; 0 when it has none.
  template <class Value>
  double average(int p, Value value) const {
    const int k = p - firstPoint;
    double sum = 0.0;
    for (int e = first[k]; e < first[k + 1]; ++e) sum += value(cells[e]);
    return sum / (first[k + 1] - first[k] + Tiny);
  }
};

// The counted cells of points first..last (none for a point without
// working tables); Pi, Pj and Plevel must be set.
PointCells gatherPointCells(const Model& m, int first, int last, ColumnBottoms how);

// ---- points of the plan files ----

// Where a plan point lies along one direction: between grid lines a and b
// (the same line on a block edge), taking the values of column c.
struct PlanLine {
  int index;  // the plan index i (or j), from start - 1 to end + 1
  int a, b;   // grid lines
  int c;      // the column of the block whose values it shows
};

inline PlanLine planLine(int index, int start, int end) {
  PlanLine l{index, index - 1, index, std::clamp(index, start, std::max(start, end))};
  if (index == start - 1)
    l.a = l.b = index;
  else if (index == end + 1)
    l.a = l.b = index - 1;
  return l;
}

// The plan lines of a block in one direction, from start - 1 to end + 1.
inline std::vector<PlanLine> planLines(int start, int end) {
  std::vector<PlanLine> lines;
  for (int index = start - 1; index <= end + 1; ++index) lines.push_back(planLine(index, start, end));
  return lines;
}

// The mean of a grid-point quantity over the four grid points of a plan point.
template <class Value>
double gridMean(const PlanLine& i, const PlanLine& j, Value value) {
  return 0.25 * (value(i.a, j.a) + value(i.b, j.a) + value(i.b, j.b) + value(i.a, j.b));
}

// The cell of column (i, j) at `level` (the bottom cell is level 1), or the
// top cell of a shallower column; 0 for a column without cells.
inline int levelCell(const Model& m, int i, int j, int level) {
  int c = 0, at = 0;
  for (int x : cellsUp(m.mesh, bottomCell(m, i, j))) {
    c = x;
    if (++at >= level) break;
  }
  return c;
}

}  // namespace nivra
