// Steps of the variants of F 64 that build on the main algorithm's corners:
// the slope steps of 9 and the shoreline shift of 10. (The steep points of
// 7 are the slope marks of main_algorithm.cpp with a threshold of 2.)
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/column_cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// Middle of the grid-line segment between grid points (i1, j1) and (i2, j2).
struct Middle {
  double x, y;
};
Middle middle(const Model& m, int i1, int j1, int i2, int j2) {
  return {0.5 * (m.Xgrid(i1, j1) + m.Xgrid(i2, j2)), 0.5 * (m.Ygrid(i1, j1) + m.Ygrid(i2, j2))};
}

// Whether a count step e across a grid line with the bed slope `slope`
// is marked by the rules of F 232: a fall of more than value 1 cells on a
// slope above value 3, or a rise of more than value 1 on a slope below it.
bool markedStep(const F232Rules& r, int e, double slope) {
  return (e < -r.threshold && slope > r.levelThreshold) || (e > r.threshold && slope < r.levelThreshold);
}

// Counts a marked line at grid point (i, j): ColumnFlag3 the number of
// marked lines meeting there, ColumnWork3 the smallest step among them.
void markPoint(Model& m, int i, int j, int e) {
  const int size = std::abs(e);
  int& count = m.ColumnFlag3(i, j);
  int& smallest = m.ColumnWork3(i, j);
  smallest = count == 0 ? size : std::min(smallest, size);
  ++count;
}

}  // namespace

void markSlopeSteps(Model& m, const Block& b) {
  if (m.ColumnWork1.null() || m.ColumnWork2.null() || m.ColumnWork3.null()) return;
  const F232Rules& rules = m.ctl.F232Values;
  auto bed = [&](int i, int j) { return m.Zgrid(i, j, 1); };
  auto distance = [](Middle a, Middle c) { return std::hypot(a.x - c.x, a.y - c.y) + Tiny; };
  // Lines between the columns (i, j) and (i + 1, j): the segment from grid
  // point (i, j - 1) to (i, j).
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend - 1; ++i) {
      const int e = m.NoCellsIJ(i + 1, j) - m.NoCellsIJ(i, j);
      const double rise = 0.25 * (bed(i + 1, j) + bed(i + 1, j - 1) - bed(i - 1, j) - bed(i - 1, j - 1));
      const double slope = rise / distance(middle(m, i + 1, j - 1, i + 1, j), middle(m, i - 1, j - 1, i - 1, j));
      if (!markedStep(rules, e, slope)) continue;
      m.ColumnWork1(i, j) = e;
      markPoint(m, i, j - 1, e);
      markPoint(m, i, j, e);
    }
  // Lines between the columns (i, j) and (i, j + 1): the segment from grid
  // point (i - 1, j) to (i, j).
  for (int j = b.jstart; j <= b.jend - 1; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      const int e = m.NoCellsIJ(i, j + 1) - m.NoCellsIJ(i, j);
      const double rise = 0.25 * (bed(i, j + 1) + bed(i - 1, j + 1) - bed(i, j - 1) - bed(i - 1, j - 1));
      const double slope = rise / distance(middle(m, i - 1, j + 1, i, j + 1), middle(m, i - 1, j - 1, i, j - 1));
      if (!markedStep(rules, e, slope)) continue;
      m.ColumnWork2(i, j) = e;
      markPoint(m, i - 1, j, e);
      markPoint(m, i, j, e);
    }
}

// A dry corner of the lowest cell of a shoreline column moves along its
// grid edge in j towards the wet end, to where the depth interpolated
// along the edge is zero, by at most the fraction F 89 of the edge: when
// the cell has no neighbour across the edge's far side (south for corners
// 1 and 2, north for 4 and 3), has one along the edge (west for 1 and 4,
// east for 2 and 3), and the column diagonally beyond the corner has no
// cells. Every level of a dry corner lies at its surface, so the whole
// corner moves: the point of every cell of the column there, and of the
// neighbouring column along the edge, which shares it.
void shiftShorelineCorners(Model& m, const Block& b) {
  const double limit = m.ctl.ShorelineShiftLimit;
  // Per corner K: the other end of its edge in j, the side across and the
  // side along the edge, and the neighbour's corner at the same grid point.
  struct CornerRule {
    int other, across, along, neighbourCorner;
  };
  static constexpr CornerRule rule[5] = {
      {0, 0, 0, 0},
      {4, MeshView::South, MeshView::West, 2},
      {3, MeshView::South, MeshView::East, 1},
      {2, MeshView::North, MeshView::East, 4},
      {1, MeshView::North, MeshView::West, 3},
  };
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      ShorelineColumn col;
      if (!shorelineColumn(m, i, j, col)) continue;
      const int low = col.bottom;
      for (int K = 1; K <= 4; ++K) {
        const CornerRule& r = rule[K];
        const int pi = i + ColumnCornerDi[K], pj = j + ColumnCornerDj[K];
        const int qi = i + ColumnCornerDi[r.other], qj = j + ColumnCornerDj[r.other];
        const double dp = pointDepth(m, pi, pj), dq = pointDepth(m, qi, qj);
        const int di = ColumnCornerDi[K] == 0 ? 1 : -1, dj = ColumnCornerDj[K] == 0 ? 1 : -1;
        const int along = m.mesh.nbr[r.along][low];
        if (!(dp < 0.0) || !(dq > 0.0) || m.mesh.nbr[r.across][low] != 0 || along == 0 ||
            m.NoCellsIJ(i + di, j + dj) != 0)
          continue;
        const double f = std::min(dp / (dp - dq), limit);
        const double x = m.Xgrid(pi, pj) + f * (m.Xgrid(qi, qj) - m.Xgrid(pi, pj));
        const double y = m.Ygrid(pi, pj) + f * (m.Ygrid(qi, qj) - m.Ygrid(pi, pj));
        moveColumnCorner(m, col, K, x, y);
        ShorelineColumn beside;
        if (shorelineColumn(m, i + (r.along == MeshView::East ? 1 : -1), j, beside))
          moveColumnCorner(m, beside, r.neighbourCorner, x, y);
      }
    }
}

}  // namespace nivra
