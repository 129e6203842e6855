// Wet and dry post steps of the grid generator.
//
// After the cells of the blocks are built, the shoreline (the boundary
// between wet and dry cell columns) runs along grid lines in steps. These
// steps move the plan positions of the corner points of the columns at that
// boundary so that the grid follows the line where the water is d0 deep,
// pull in the outer corners of the wet area, and put the corners of inflow
// faces back on the grid line. They create no cells, surfaces or points.
//
// A corner of a column is moved at the bottom cell's corner point and at
// the point above that corner in every cell of the column; the cells of a
// column share these points, so the whole vertical edge moves. Every cell,
// point and grid-point number computed here is checked against the arrays:
// one outside them reads as "none" and is never written.
#include <algorithm>
#include <climits>
#include <cmath>

#include "grid/generation.h"
#include "model/model.h"

namespace nivra {

namespace {

// ---- safe access to the arrays ----

using enum MeshView::Direction;

// Neighbour of cell c on side d; 0 for none or for a number outside the arrays.
int linkOf(const MeshView& v, int d, int c) {
  if (!v.isCell(c)) return 0;
  const int n = v.nbr[d][c];
  return v.isCell(n) ? n : 0;
}

// ---- grid points and the threshold ----

double gridX(const Model& m, int i, int j) { return m.Xgrid(i, j); }
double gridY(const Model& m, int i, int j) { return m.Ygrid(i, j); }

// Grid points whose corner numbers the edge and corner tables use.
struct Corners {
  int i[5], j[5];
  Corners(int ci, int cj) {
    for (int K = 1; K <= 4; ++K) {
      i[K] = ci + ColumnCornerDi[K];
      j[K] = cj + ColumnCornerDj[K];
    }
  }
};

double edgeLength(const Model& m, const Corners& g, int K, int L) {
  const double dx = gridX(m, g.i[L], g.j[L]) - gridX(m, g.i[K], g.j[K]);
  const double dy = gridY(m, g.i[L], g.j[L]) - gridY(m, g.i[K], g.j[K]);
  return std::sqrt(dx * dx + dy * dy);
}

// Moves corner K of the column the fraction f of the way from its grid
// point toward the grid point of corner L.
void moveToward(Model& m, const ShorelineColumn& col, int K, int L, double f) {
  const Corners g(col.i, col.j);
  const double x = (1.0 - f) * gridX(m, g.i[K], g.j[K]) + f * gridX(m, g.i[L], g.j[L]);
  const double y = (1.0 - f) * gridY(m, g.i[K], g.j[K]) + f * gridY(m, g.i[L], g.j[L]);
  moveColumnCorner(m, col, K, x, y);
}

// Shift fraction of a dry corner K toward a wet corner L.
double shiftFraction(const Model& m, const ShorelineColumn& col, int K, int L, double d0) {
  return std::min(m.ctl.ShorelineShiftLimit, (d0 - col.d[K]) / (col.d[L] - col.d[K]));
}

// Lowers (limit above) or raises the lower corner-K point of every cell of
// the column toward z.
template <class Rule>
void adjustLowerCorner(Model& m, const ShorelineColumn& col, int K, Rule rule) {
  int c = col.bottom;
  for (int steps = 0; c != 0 && steps < col.cells; ++steps, c = cellAbove(m, c))
    if (const int p = cornerPoint(m, c, K); p > 0) m.Pz[p] = rule(m.Pz[p]);
}

// ---- fitShorelineCorners ----

// A move of a dry corner along a grid edge toward a wet corner, allowed when
// one side of the column is open, the side along the edge has a neighbour,
// and the diagonal neighbour at the moved corner is missing.
struct EdgeMove {
  int moved, toward;  // corners
  int openSide;       // direction code of the side without neighbour
  int wetSide;        // direction code of the side with a neighbour
  int diagonal;       // corner whose diagonal neighbour must be missing
  int limitCorner;    // F 235 = 15: the moved corner's lower points stay below this corner of the bottom cell
};
constexpr EdgeMove EdgeMoves[8] = {
    {1, 4, 1, 4, 1, 8}, {2, 3, 1, 2, 2, 7}, {4, 1, 3, 4, 4, 5}, {3, 2, 3, 2, 3, 6},
    {1, 2, 4, 1, 1, 6}, {4, 3, 4, 3, 4, 7}, {2, 1, 2, 1, 2, 5}, {3, 4, 2, 3, 3, 8},
};

void edgeMoves(Model& m, const ShorelineColumn& col, double d0) {
  const bool limitLevels = m.ctl.SpecialTreatment == 15;
  for (const EdgeMove& e : EdgeMoves) {
    if (!(col.d[e.moved] < d0 && d0 < col.d[e.toward])) continue;
    if (col.side[e.openSide] != 0 || col.side[e.wetSide] == 0 || col.diagonal[e.diagonal] != 0) continue;
    const int limitPoint = cornerPoint(m, col.bottom, e.limitCorner);
    const double limit = limitPoint > 0 ? m.Pz[limitPoint] : 0.0;
    moveToward(m, col, e.moved, e.toward, shiftFraction(m, col, e.moved, e.toward, d0));
    if (limitLevels && limitPoint > 0)
      adjustLowerCorner(m, col, e.moved, [limit](double z) { return std::min(z, limit); });
  }
}

// Sides meeting at each corner (direction codes), the two grid-edge
// neighbours A and B of each corner, and the corner a dry corner moves to
// when both are wet and their edges are equally long.
constexpr int CornerSides[5][2] = {{0, 0}, {1, 4}, {1, 2}, {3, 2}, {3, 4}};
constexpr int EdgeNeighbours[5][2] = {{0, 0}, {4, 2}, {1, 3}, {2, 4}, {3, 1}};
constexpr int EqualEdgeTarget[5] = {0, 4, 3, 4, 1};

// Whether the column is open around corner K: no neighbour on either side
// that meets there and no diagonal neighbour there.
bool openCorner(const ShorelineColumn& col, int K) {
  return col.side[CornerSides[K][0]] == 0 && col.side[CornerSides[K][1]] == 0 && col.diagonal[K] == 0;
}

// The column of a block whose corner K is the block's own corner.
bool blockCornerColumn(const Block& b, const ShorelineColumn& col, int K) {
  const int i = K == 1 || K == 4 ? b.istart : b.iend;
  const int j = K == 1 || K == 2 ? b.jstart : b.jend;
  return col.i == i && col.j == j;
}

void cornerMoves(Model& m, const ShorelineColumn& col, const Block& b, double d0) {
  const Corners g(col.i, col.j);
  for (int K = 1; K <= 4; ++K) {
    if (!openCorner(col, K)) continue;
    const int A = EdgeNeighbours[K][0], B = EdgeNeighbours[K][1];
    const double dK = col.d[K], dA = col.d[A], dB = col.d[B];
    int target = 0;
    if (dK < d0) {
      if (dA > d0 && dB < d0)
        target = A;
      else if (dB > d0 && dA < d0)
        target = B;
      else if (dA > d0 && dB > d0) {
        const double lA = edgeLength(m, g, K, A), lB = edgeLength(m, g, K, B);
        target = lA < lB ? A : lB < lA ? B : EqualEdgeTarget[K];
      }
    }
    if (target != 0) {
      moveToward(m, col, K, target, shiftFraction(m, col, K, target, d0));
    } else if (m.ctl.ShorelineSmoothing == 4 && !blockCornerColumn(b, col, K)) {
      // Between grid points 2 (SE) and 4 (NW) of the column.
      const double x = 0.5 * (gridX(m, g.i[2], g.j[2]) + gridX(m, g.i[4], g.j[4]));
      const double y = 0.5 * (gridY(m, g.i[2], g.j[2]) + gridY(m, g.i[4], g.j[4]));
      moveColumnCorner(m, col, K, x, y);
    }
  }
}

// F 159 value 5 = 6: a shallow side of the column with a neighbour across it
// that is open at one end and closed at the other folds the open corner onto
// the closed one, so the column becomes a triangle in plan.
struct MergeSide {
  int across;                 // the side (direction code)
  int end[2];                 // its two corners
  int endSide[2];             // the perpendicular side at each end
};
constexpr MergeSide MergeSides[4] = {
    {4, {1, 4}, {1, 3}},  // west: corner 1 at the south end, 4 at the north end
    {2, {2, 3}, {1, 3}},  // east
    {1, {1, 2}, {4, 2}},  // south: corner 1 at the west end, 2 at the east end
    {3, {3, 4}, {2, 4}},  // north: corner 3 at the east end, 4 at the west end
};

void mergeCorners(Model& m, const ShorelineColumn& col) {
  const double shallow = m.ctl.MinDepth;
  for (const MergeSide& s : MergeSides) {
    const int a = s.end[0], b = s.end[1];
    if (!(col.d[a] < shallow && col.d[b] < shallow) || col.side[s.across] == 0) continue;
    auto open = [&](int q) { return col.side[s.endSide[q]] == 0 && col.diagonal[s.end[q]] == 0; };
    auto closed = [&](int q) { return col.side[s.endSide[q]] != 0 && col.diagonal[s.end[q]] != 0; };
    int from = 0, onto = 0;
    if (open(0) && closed(1)) {
      from = a;
      onto = b;
    } else if (closed(0) && open(1)) {
      from = b;
      onto = a;
    }
    if (from == 0) continue;
    const int p = cornerPoint(m, col.bottom, onto);
    if (p > 0) moveColumnCorner(m, col, from, m.Px[p], m.Py[p]);
  }
}

// F 159 value 5 = 7: a wet corner without diagonal neighbour next to an open
// side whose other corner is dry has its levels raised to at least the bed
// of that dry corner.
struct RaiseRule {
  int openSide;  // direction code of the side without neighbour
  int dry;       // the corner that must be dry, whose bed level is the floor
};
constexpr RaiseRule RaiseRules[5][2] = {
    {{0, 0}, {0, 0}}, {{1, 4}, {4, 2}}, {{1, 3}, {2, 1}}, {{3, 2}, {2, 4}}, {{3, 1}, {4, 3}},
};

void raiseLevels(Model& m, const ShorelineColumn& col, double d0) {
  for (int K = 1; K <= 4; ++K) {
    if (col.diagonal[K] != 0 || !(col.d[K] > d0)) continue;
    for (const RaiseRule& r : RaiseRules[K]) {
      if (col.side[r.openSide] != 0 || !(col.d[r.dry] < d0)) continue;
      const int p = cornerPoint(m, col.bottom, r.dry);
      if (p == 0) continue;
      const double floor = m.Pz[p];
      adjustLowerCorner(m, col, K, [floor](double z) { return std::max(z, floor); });
    }
  }
}

// Blocks the post steps work on: the generated ones, never past the table.
int lastBlock(const Model& m) { return std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); }

}  // namespace

// ---- shared with the triangle step ----

bool gridPointInside(const Model& m, int i, int j) {
  if (i < 0 || j < 0) return false;
  const size_t ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
  return ui < m.Xgrid.rows() && uj < m.Xgrid.cols() && ui < m.Ygrid.rows() && uj < m.Ygrid.cols() &&
         ui < m.Zgrid.extent(0) && uj < m.Zgrid.extent(1) && static_cast<size_t>(m.ctl.MaxK) < m.Zgrid.extent(2) &&
         ui < m.NoLevelsIJ.rows() && uj < m.NoLevelsIJ.cols();
}

void forEachShorelineColumn(const Model& m, int inset,
                            const std::function<void(const Block&, const ShorelineColumn&)>& visit) {
  const int blocks = lastBlock(m);
  for (int b = 1; b <= blocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.skip == 1) continue;
    for (int j = blk.jstart + inset; j <= blk.jend - inset; ++j)
      for (int i = blk.istart + inset; i <= blk.iend - inset; ++i) {
        ShorelineColumn col;
        if (shorelineColumn(m, i, j, col)) visit(blk, col);
      }
  }
}

double shorelineDepth(const Model& m) {
  switch (m.ctl.ShorelineSmoothing) {
    case 1:
    case 4: return m.ctl.MinDepth;
    case 3: return m.ctl.MinDepth2;
    default: return 0.5 * m.ctl.MinDepth;
  }
}

int cornerPoint(const Model& m, int c, int K) {
  const MeshView& v = m.mesh;
  if (K < 1 || K > 8 || !v.isCell(c)) return 0;
  const int p = v.corner[K][c];
  return v.isPoint(p) ? p : 0;
}

int cellAbove(const Model& m, int c) { return linkOf(m.mesh, Top, c); }

bool shorelineColumn(const Model& m, int i, int j, ShorelineColumn& col) {
  col = ShorelineColumn{};
  if (i < 1 || j < 1 || !gridPointInside(m, i, j) || !gridPointInside(m, i - 1, j - 1)) return false;
  if (static_cast<size_t>(i) >= m.NoCellsIJ.rows() || static_cast<size_t>(j) >= m.NoCellsIJ.cols()) return false;
  const int n = m.NoCellsIJ(i, j);
  const double first = m.Zgrid(i, j, 0);
  const MeshView& v = m.mesh;
  if (n < 1 || !(first >= 1.0 && first < v.cellSlots)) return false;

  col.i = i;
  col.j = j;
  col.cells = n;
  col.bottom = static_cast<int>(first);
  col.top = col.bottom;
  for (int steps = 0, up = cellAbove(m, col.top); up != 0 && steps < n; ++steps, up = cellAbove(m, up)) col.top = up;
  const int reference = m.ctl.SurfaceLevelFlag == 1 && n > 1 ? col.top : col.bottom;
  for (int side = South; side <= West; ++side) col.side[side] = linkOf(v, side, reference);

  // Diagonal neighbours, through the west or east neighbour first.
  const int s = col.side[1], e = col.side[2], nn = col.side[3], w = col.side[4];
  auto either = [](int a, int b) { return a != 0 ? a : b; };
  col.diagonal[1] = either(linkOf(v, South, w), linkOf(v, West, s));
  col.diagonal[2] = either(linkOf(v, South, e), linkOf(v, East, s));
  col.diagonal[3] = either(linkOf(v, North, e), linkOf(v, East, nn));
  col.diagonal[4] = either(linkOf(v, North, w), linkOf(v, West, nn));

  const int MaxK = m.ctl.MaxK;
  for (int K = 1; K <= 4; ++K) {
    const int pi = i + ColumnCornerDi[K], pj = j + ColumnCornerDj[K];
    col.d[K] = m.Zgrid(pi, pj, MaxK) - m.Zgrid(pi, pj, 1);
  }
  return true;
}

void moveColumnCorner(Model& m, const ShorelineColumn& col, int K, double x, double y) {
  if (K < 1 || K > 4) return;
  if (const int p = cornerPoint(m, col.bottom, K); p > 0) {
    m.Px[p] = x;
    m.Py[p] = y;
  }
  int c = col.bottom;
  for (int steps = 0; c != 0 && steps < col.cells; ++steps, c = cellAbove(m, c))
    if (const int p = cornerPoint(m, c, K + 4); p > 0) {
      m.Px[p] = x;
      m.Py[p] = y;
    }
}

void pullCornerToSurface(Model& m, const ShorelineColumn& col, int K, double d0) {
  if (K < 1 || K > 4) return;
  const int topPoint = cornerPoint(m, col.top, K + 4);
  if (topPoint == 0) return;
  const double zTop = m.Pz[topPoint];
  if (const int p = cornerPoint(m, col.bottom, K + 4); p > 0) m.Pz[p] = zTop;
  if (const int p = cornerPoint(m, col.bottom, K); p > 0) m.Pz[p] = std::max(m.Pz[p], zTop - d0);
  // The cells above the bottom cell have no height at that corner.
  int c = cellAbove(m, col.bottom);
  for (int steps = 1; c != 0 && steps < col.cells; ++steps, c = cellAbove(m, c))
    for (int q : {K, K + 4})
      if (const int p = cornerPoint(m, c, q); p > 0) m.Pz[p] = zTop;
}

void fitShorelineCorners(Model& m) {
  const ControlVars& c = m.ctl;
  const int MaxK = c.MaxK;
  const double d0 = shorelineDepth(m);
  const int blocks = lastBlock(m);

  // F 102 = 2: the water surface stands at least MinDepth above the bed.
  if (c.ShorelineSmoothing == 2)
    for (int b = 1; b <= blocks; ++b) {
      const Block& blk = m.grid.blocks[b];
      if (blk.skip == 1) continue;
      for (int j = blk.jstart; j <= blk.jend; ++j)
        for (int i = blk.istart - 1; i <= blk.iend - 1; ++i)
          if (gridPointInside(m, i, j)) m.Zgrid(i, j, MaxK) = std::max(m.Zgrid(i, j, MaxK), m.Zgrid(i, j, 1) + c.MinDepth);
    }

  forEachShorelineColumn(m, 0, [&](const Block& blk, const ShorelineColumn& col) {
    edgeMoves(m, col, d0);
    if (c.GridCheckMode == 6) mergeCorners(m, col);
    cornerMoves(m, col, blk, d0);
    if (c.GridCheckMode == 7) raiseLevels(m, col, d0);
  });
}

void smoothBlockCorners(Model& m) {
  // Weights of the grid points 1..4 for the moved corner 1..4.
  static constexpr double Weights[5][5] = {
      {0, 0, 0, 0, 0},
      {0, 0.35, 0.25, 0.15, 0.25},
      {0, 0.25, 0.35, 0.15, 0.25},
      {0, 0.15, 0.25, 0.35, 0.25},
      {0, 0.25, 0.15, 0.25, 0.35},
  };
  const double d0 = shorelineDepth(m);
  // The outermost row and column of cell columns of each block stay as they are.
  forEachShorelineColumn(m, 1, [&](const Block&, const ShorelineColumn& col) {
    const bool s = col.side[1] != 0, e = col.side[2] != 0, n = col.side[3] != 0, w = col.side[4] != 0;
    const int K = !s && !w ? 1 : !s && !e ? 2 : !n && !e ? 3 : !n && !w ? 4 : 0;
    if (K == 0) return;
    const Corners g(col.i, col.j);
    double x = 0.0, y = 0.0;
    for (int q = 1; q <= 4; ++q) {
      x += Weights[K][q] * gridX(m, g.i[q], g.j[q]);
      y += Weights[K][q] * gridY(m, g.i[q], g.j[q]);
    }
    moveColumnCorner(m, col, K, x, y);
    if (m.ctl.F245Value3 == 1) pullCornerToSurface(m, col, K, d0);
  });
}

void snapInflowEdgePoints(Model& m) {
  if (m.grid.NoBlocks < 1) return;
  const Block& blk = m.grid.blocks[1];
  const int i = blk.istart;

  // Corner K of the bottom cell and corner K + 4 of every cell of column
  // (i, j) go to grid point (pi, pj), when the column has cells.
  auto place = [&](int j, int K, int pi, int pj) {
    ShorelineColumn col;
    if (!shorelineColumn(m, i, j, col)) return;
    moveColumnCorner(m, col, K, gridX(m, pi, pj), gridY(m, pi, pj));
  };
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& group = m.flow.groups[g];
    if (group.inflow != 1 || group.xyno < 1) continue;
    // Polyline points are numbered from 1; never read past the lists.
    const long long listed = static_cast<long long>(std::min(group.xPoint.size(), group.yPoint.size())) - 1;
    const int points = static_cast<int>(std::min<long long>(group.xyno, listed));
    for (int p = 1; p <= points; ++p) {
      const double x = group.xPoint[p], y = group.yPoint[p];
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        // The west edge of the block's first column in row j runs from P to Q.
        if (j < 1 || !gridPointInside(m, i - 1, j) || !gridPointInside(m, i - 1, j - 1)) continue;
        const double xm = 0.5 * (gridX(m, i - 1, j - 1) + gridX(m, i - 1, j));
        const double ym = 0.5 * (gridY(m, i - 1, j - 1) + gridY(m, i - 1, j));
        if (!(std::abs(x - xm) + std::abs(y - ym) < 0.001)) continue;
        place(j, 1, i - 1, j - 1);
        place(j, 4, i - 1, j);
        place(j - 1, 4, i - 1, j - 1);
        place(j + 1, 1, i - 1, j);
      }
    }
  }
}

}  // namespace nivra
