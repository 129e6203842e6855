// Cell, surface and point building kernels. Every grid builder fills the
// build record for one hexahedral cell and calls addCell or
// addCellFromNeighbours, which hand out surface and point numbers in
// creation order; linkCellAcrossEdge stitches the free lateral faces of the
// top cells of two blocks whose grid lines meet, finding the partner face
// among the free sides sorted by place (FreeSides).
//
// The kernels are constant time per cell and allocate nothing. Before they
// write anything they make sure the cell, its new surfaces and its new
// points all fit below the capacities of F 65 (slot 0 belongs to nothing),
// so a full grid is refused rather than written past the arrays.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "grid/cells.h"
#include "model/grid_algorithms.h"
#include "model/grid_places.h"
#include "model/invariant.h"
#include "model/model.h"

namespace nivra {

namespace {

// A vertical edge lower than this (m) has no height.
constexpr double FlatEdge = 1e-8;

// Corners of each side in ascending corner number (the point order of addCell).
constexpr int SideCornerAscending[7][4] = {
    {0, 0, 0, 0}, {1, 2, 5, 6}, {2, 3, 6, 7}, {3, 4, 7, 8}, {1, 4, 5, 8}, {1, 2, 3, 4}, {5, 6, 7, 8},
};

// The numbers below the capacity of F 65 that the arrays also hold.
int withinCapacity(int capacity, int slots) { return std::min(std::max(capacity, 0), slots); }

// The mesh view the kernels address the arrays through (made once after the
// allocation; the counts grow in m.grid while a generation builds), with
// the cell, surface and point numbers that stay below the capacities.
struct BuildArrays {
  const MeshView& mesh;
  int cells, surfaces, points;

  explicit BuildArrays(Model& m)
      : mesh(m.mesh),
        cells(withinCapacity(m.ctl.MaxCeller, m.mesh.cellSlots)),
        surfaces(withinCapacity(m.ctl.MaxFlater, m.mesh.surfaceSlots)),
        points(withinCapacity(m.ctl.MaxPoints, m.mesh.pointSlots)) {
    NV_ASSERT(meshViewAddressesArrays(m), "the mesh view is refreshed after the arrays are allocated");
  }

  bool isCell(int c) const { return c > 0 && c < cells; }
  bool isSurface(int s) const { return s > 0 && s < surfaces; }
  // z of a point; NaN for a number outside the arrays, so no test on it holds.
  double z(int p) const { return p >= 0 && p < points ? mesh.pz[p] : std::numeric_limits<double>::quiet_NaN(); }
};

// Whether `added` more entries fit after `count` below `slots`.
bool fits(int count, int added, int slots) { return count >= 0 && static_cast<long long>(count) + added < slots; }

// The record may name only existing surfaces and cells that fit the
// arrays; a neighbour number beyond them is a grid too large for F 65.
CellBuild checkRecord(const GridTopology& t, const BuildArrays& a) {
  for (int d = 1; d <= 6; ++d) {
    if (t.BuildSurface[d] < 0 || t.BuildSurface[d] >= a.surfaces || t.BuildNeighbour[d] < 0)
      return CellBuild::BadRecord;
    if (t.BuildNeighbour[d] >= a.cells) return CellBuild::NoRoom;
  }
  return CellBuild::Added;
}

// Corners of the sides whose surface is reused, read through the face
// table; a later side overwrites what an earlier one set.
void readReusedCorners(const GridTopology& t, const BuildArrays& a, int c[9]) {
  for (int d = 1; d <= 6; ++d) {
    const int s = t.BuildSurface[d];
    if (s > 0)
      for (int q = 0; q < 4; ++q) c[FaceCorner[d][q]] = a.mesh.fpoint[q + 1][s];
  }
}

bool flatEdge(const GridTopology& t, int e) { return t.BuildCornerZ[e + 4] - t.BuildCornerZ[e] < FlatEdge; }

int newPoint(GridTopology& t, BuildArrays& a, int corner) {
  const int p = ++t.NoPoints;
  a.mesh.px[p] = t.BuildCornerX[corner];
  a.mesh.py[p] = t.BuildCornerY[corner];
  a.mesh.pz[p] = t.BuildCornerZ[corner];
  return p;
}

// A new surface on side d of the cell, with the cells of the face table.
int newSurface(GridTopology& t, BuildArrays& a, int cell, int d) {
  const int s = ++t.NoSurfaces;
  a.mesh.fcell1[s] = CellIsFcell1[d] ? cell : 0;
  a.mesh.fcell2[s] = CellIsFcell1[d] ? 0 : cell;
  a.mesh.surf[d][cell] = s;
  return s;
}

void setFacePoints(BuildArrays& a, int s, int d, const int c[9]) {
  for (int q = 0; q < 4; ++q) a.mesh.fpoint[q + 1][s] = c[FaceCorner[d][q]];
}

void storeCell(const GridTopology& t, BuildArrays& a, int cell, const int c[9]) {
  for (int q = 1; q <= 8; ++q) a.mesh.corner[q][cell] = c[q];
  for (int d = 1; d <= 6; ++d) a.mesh.nbr[d][cell] = t.BuildNeighbour[d];
}

// Links cell m on side sm and cell c on side sc (opposite sides of the same
// place): each names the other as neighbour, and each surface has the cell
// on its south or west side as Fcell1.
void linkPair(BuildArrays& a, int mc, int sm, int c, int sc) {
  a.mesh.nbr[sm][mc] = c;
  a.mesh.nbr[sc][c] = mc;
  auto orient = [&](int owner, int side, int other) {
    const int s = a.mesh.surf[side][owner];
    NV_ASSERT(a.isSurface(s), "a cell the kernels built has a surface on every side");
    if (!a.isSurface(s)) return;
    const bool eastOrNorth = side == 2 || side == 3;
    a.mesh.fcell1[s] = eastOrNorth ? owner : other;
    a.mesh.fcell2[s] = eastOrNorth ? other : owner;
  };
  orient(mc, sm, c);
  orient(c, sc, mc);
}

// Records the surface pair of the link (south or west cell's surface first).
void recordPair(Model& m, const BuildArrays& a, int n, int mc, int sm, int c, int sc) {
  NV_ASSERT(n >= 1 && static_cast<size_t>(n) < m.ExtraSurface.rows(),
            "the pair count was checked against the extra-surface table");
  if (n < 1 || static_cast<size_t>(n) >= m.ExtraSurface.rows()) return;
  const int sM = a.mesh.surf[sm][mc], sC = a.mesh.surf[sc][c];
  const bool mIsNorthOrEast = sm == 2 || sm == 3;
  m.ExtraSurface(n, 0) = mIsNorthOrEast ? sM : sC;
  m.ExtraSurface(n, 1) = mIsNorthOrEast ? sC : sM;
}

// The next cell down the column; 0 at the bed or for a link outside the arrays.
int below(const BuildArrays& a, int c) {
  const int b = a.mesh.nbr[MeshView::Bottom][c];
  return a.isCell(b) ? b : 0;
}

}  // namespace

namespace {

// addCell, with the corner points given (`preset`, entries 1..8) or made
// from the record (nullptr).
CellBuild addCellWith(Model& m, int cell, const int* preset) {
  BuildArrays a(m);
  GridTopology& t = m.grid;
  if (!a.isCell(cell)) return CellBuild::NoRoom;
  if (CellBuild r = checkRecord(t, a); r != CellBuild::Added) return r;

  int c[9] = {};
  if (preset)
    for (int q = 1; q <= 8; ++q) {
      if (preset[q] < 1 || preset[q] > t.NoPoints || preset[q] >= a.points) return CellBuild::BadRecord;
      c[q] = preset[q];
    }
  readReusedCorners(t, a, c);
  if (!preset && m.ctl.MergeFlatCorners > 0)
    for (int e = 1; e <= 4; ++e)
      if (flatEdge(t, e)) c[e + 4] = c[e];  // also when still unset: the upper corner then gets its own point

  int newSurfaces = 0, newPoints = 0;
  for (int d = 1; d <= 6; ++d) newSurfaces += t.BuildSurface[d] == 0;
  for (int q = 1; q <= 8; ++q) newPoints += c[q] == 0;
  if (!fits(t.NoSurfaces, newSurfaces, a.surfaces) || !fits(t.NoPoints, newPoints, a.points))
    return CellBuild::NoRoom;

  for (int d = 1; d <= 6; ++d) {
    int s = t.BuildSurface[d];
    if (s > 0) {
      a.mesh.surf[d][cell] = s;
      if (a.mesh.fcell1[s] == 0)
        a.mesh.fcell1[s] = cell;
      else
        a.mesh.fcell2[s] = cell;
    } else {
      s = newSurface(t, a, cell, d);
      for (int q : SideCornerAscending[d])
        if (c[q] == 0) c[q] = newPoint(t, a, q);
      setFacePoints(a, s, d, c);
    }
  }
  storeCell(t, a, cell, c);
  return CellBuild::Added;
}

}  // namespace

CellBuild addCell(Model& m, int cell) { return addCellWith(m, cell, nullptr); }

CellBuild addCellOnPoints(Model& m, int cell, const std::array<int, 9>& corners) {
  return addCellWith(m, cell, corners.data());
}

CellBuild addCellFromNeighbours(Model& m, int cell, int i, int j, int k) {
  BuildArrays a(m);
  GridTopology& t = m.grid;
  if (!a.isCell(cell)) return CellBuild::NoRoom;
  if (CellBuild r = checkRecord(t, a); r != CellBuild::Added) return r;
  const Array3<int>& ijk = m.CellIJK;
  const int ni = static_cast<int>(ijk.extent(0)), nj = static_cast<int>(ijk.extent(1)),
            nk = static_cast<int>(ijk.extent(2));
  if (i < 1 || j < 1 || k < 1 || i >= ni || j >= nj || k + 1 >= nk) return CellBuild::BadRecord;
  auto builtCell = [&](int ii, int jj, int kk) { return a.isCell(ijk(ii, jj, kk)) ? ijk(ii, jj, kk) : 0; };
  // The lowest cell of column (ii, jj) from level k up to MaxK, 0 = none.
  auto lowestFrom = [&](int ii, int jj) {
    const int top = std::min(m.ctl.MaxK, nk - 1);
    for (int kk = k; kk <= top; ++kk)
      if (ijk(ii, jj, kk) != 0) return builtCell(ii, jj, kk);
    return 0;
  };
  const auto& Z = t.BuildCornerZ;
  const auto& S = t.BuildSurface;

  int c[9] = {};
  readReusedCorners(t, a, c);
  if (m.ctl.MergeFlatCorners > 0)
    for (int e = 1; e <= 4; ++e)
      if (c[e] != 0 && flatEdge(t, e)) c[e + 4] = c[e];

  // The bottom corners of the next cell up in the west and south columns lie
  // at this cell's top level, where the two columns' levels agree (they
  // need not where the columns hold different numbers of cells).
  auto atCorner = [&](int p, int q) { return std::abs(a.z(p) - Z[q]) < FlatEdge; };
  if (S[4] == 0) {
    const int X = builtCell(i - 1, j, k + 1);
    if (X != 0 && c[5] == 0 && c[8] == 0 && atCorner(a.mesh.corner[2][X], 5) && atCorner(a.mesh.corner[3][X], 8)) {
      c[5] = a.mesh.corner[2][X];
      c[8] = a.mesh.corner[3][X];
    }
  }
  if (S[1] == 0) {
    const int Y = builtCell(i, j - 1, k + 1);
    if (Y != 0 && c[5] == 0 && c[6] == 0 && atCorner(a.mesh.corner[4][Y], 5) && atCorner(a.mesh.corner[3][Y], 6)) {
      c[5] = a.mesh.corner[4][Y];
      c[6] = a.mesh.corner[3][Y];
    }
  }

  // Grid algorithm 2: a bed that steps down next to a lower neighbouring
  // column shares that column's points, and the bottom face is made first.
  bool bottomFirst = false;
  if (sharesPointsWithLowerColumns(m.ctl.GridAlgorithm)) {
    if (S[1] == 0) {
      if (const int Y = lowestFrom(i, j - 1); Y != 0) {
        if (c[1] == 0 && a.z(a.mesh.corner[4][Y]) - Z[1] < FlatEdge) c[1] = c[5] = a.mesh.corner[4][Y];
        if (c[2] == 0 && a.z(a.mesh.corner[3][Y]) - Z[2] < FlatEdge) c[2] = c[6] = a.mesh.corner[3][Y];
      }
    }
    if (S[4] == 0) {
      if (const int X = lowestFrom(i - 1, j); X != 0) {
        if (c[1] == 0 && a.z(a.mesh.corner[2][X]) - Z[1] < FlatEdge) c[1] = c[5] = a.mesh.corner[2][X];
        if (c[4] == 0 && a.z(a.mesh.corner[3][X]) - Z[4] < FlatEdge) c[4] = c[8] = a.mesh.corner[3][X];
      }
    }
    bottomFirst = ijk(i, j, k - 1) == 0;
  }

  int newSurfaces = 0, newPoints = 0;
  for (int d = 1; d <= 6; ++d) newSurfaces += S[d] == 0 || (bottomFirst && d == 5);
  for (int e = 1; e <= 4; ++e) {
    newPoints += c[e] == 0;
    newPoints += c[e + 4] == 0 && !(bottomFirst && flatEdge(t, e));
  }
  if (!fits(t.NoSurfaces, newSurfaces, a.surfaces) || !fits(t.NoPoints, newPoints, a.points))
    return CellBuild::NoRoom;

  if (bottomFirst) {
    const int s = newSurface(t, a, cell, 5);
    t.BuildSurface[5] = s;
    for (int q = 1; q <= 4; ++q)
      if (c[q] == 0) c[q] = newPoint(t, a, q);
    setFacePoints(a, s, 5, c);
    for (int e = 1; e <= 4; ++e)
      if (flatEdge(t, e)) c[e + 4] = c[e];  // whatever F 299 says
  }

  for (int d = 1; d <= 6; ++d) {
    int s = S[d];
    if (s > 0) {
      a.mesh.surf[d][cell] = s;
      if (d == 5)
        a.mesh.fcell2[s] = cell;
      else if (d == 6)
        a.mesh.fcell1[s] = cell;
      else if (a.mesh.fcell1[s] == 0)
        a.mesh.fcell1[s] = cell;
      else
        a.mesh.fcell2[s] = cell;
    } else {
      s = newSurface(t, a, cell, d);
      for (int q : FaceCorner[d])
        if (c[q] == 0) c[q] = newPoint(t, a, q);
      setFacePoints(a, s, d, c);
    }
  }
  storeCell(t, a, cell, c);
  return CellBuild::Added;
}

int matchEdges(const Model& m, double xA, double xB, double xP, double xQ, double yA, double yB, double yP,
               double yQ) {
  return sameEdgePlace(m.ctl.EdgeMatchTolerance, xA, xB, xP, xQ, yA, yB, yP, yQ);
}

namespace {

// The lateral sides of the top cells FirstCell..LastCell whose bottom edge
// runs between points of the arrays, sorted by the smaller x of the edge:
// an edge on the place of another has its smaller x within the tolerance
// of the other's, so a side's partner is sought among the few sides near
// it and not among all cells. Whether a side is still free is read when it
// is asked, as the links made meanwhile leave it.
class FreeSides {
 public:
  FreeSides(const Model& m, const BuildArrays& a) : a_(a), tol_(m.ctl.EdgeMatchTolerance) {
    const GridTopology& t = m.grid;
    const MeshView& v = a.mesh;
    const int first = std::max(t.FirstCell, 1), last = std::min(t.LastCell, a.cells - 1);
    for (int c = first; c <= last; ++c) {
      if (v.nbr[MeshView::Top][c] != 0) continue;
      for (int s = 1; s <= 4; ++s) {
        const int p = v.corner[SideEdgeCorner[s][0]][c], q = v.corner[SideEdgeCorner[s][1]][c];
        if (p < 0 || q < 0 || p >= a.points || q >= a.points) continue;
        // a point off the plan lies on no place (and would break the order)
        if (const double x = std::min(v.px[p], v.px[q]); !std::isnan(x)) sides_.push_back({x, c, s, p, q});
      }
    }
    std::sort(sides_.begin(), sides_.end(), [](const Side& l, const Side& r) { return l.x < r.x; });
  }

  // The first top cell, in cell order, other than `cell` with a free side
  // on the place of edge A-B (its first such side): {cell, side}, {0, 0}
  // for none.
  std::pair<int, int> partner(int cell, double xA, double yA, double xB, double yB) const {
    const MeshView& v = a_.mesh;
    std::pair<int, int> best{0, 0};
    const auto [near, nearEnd] = nearInX(sides_, std::min(xA, xB), tol_);
    for (auto e = near; e != nearEnd; ++e) {
      if (e->cell == cell || v.nbr[e->side][e->cell] != 0) continue;
      if (best.first != 0 && std::pair{e->cell, e->side} > best) continue;
      if (sameEdgePlace(tol_, xA, xB, v.px[e->p], v.px[e->q], yA, yB, v.py[e->p], v.py[e->q]) != 0)
        best = {e->cell, e->side};
    }
    return best;
  }

 private:
  struct Side {
    double x;  // the smaller x of the side's bottom edge
    int cell, side, p, q;
  };
  const BuildArrays& a_;
  double tol_;
  std::vector<Side> sides_;
};

// Links the free lateral side `side` of top cell `cell`, whose bottom edge
// runs from pointA to pointB, to its partner among `sides`.
int linkAcrossEdge(Model& m, BuildArrays& a, const FreeSides& sides, int pointA, int pointB, int cell,
                   int side) {
  const MeshView& v = a.mesh;
  GridTopology& t = m.grid;
  if (side < 1 || side > 4 || !a.isCell(cell)) return 0;
  if (pointA < 0 || pointB < 0 || pointA >= a.points || pointB >= a.points) return 0;
  if (t.LastCell < t.FirstCell) return 0;
  const auto [partner, sm] = sides.partner(cell, v.px[pointA], v.py[pointA], v.px[pointB], v.py[pointB]);
  if (partner == 0) return 0;
  // Link the pair and every pair below it while both columns have cells.
  const long long extraSlots = std::min<long long>(m.ctl.MaxExtraSurfaces, m.ExtraSurface.rows());
  int mc = partner, cc = cell, lastM = 0, lastC = 0;
  for (int steps = 0; mc != 0 && cc != 0 && steps < a.cells; ++steps) {
    linkPair(a, mc, sm, cc, side);
    if (++t.NoExtraSurfaces >= extraSlots) {
      m.log.tryWrite("Error, increase 5th integer on F 65 data set, now at: %d\n", t.NoExtraSurfaces);
      return -47;
    }
    recordPair(m, a, t.NoExtraSurfaces, mc, sm, cc, side);
    lastM = mc;
    lastC = cc;
    mc = below(a, mc);
    cc = below(a, cc);
  }

  // Columns of different depth: the bottom cells are linked instead of the
  // last pair, and the deeper column keeps a wall between them.
  if (columnCountsMayDiffer(m.ctl.GridAlgorithm) && (mc == 0) != (cc == 0)) {
    const bool mOnSouthOrWest = sm == 1 || sm == 4;
    const bool cOnSouthOrWest = side == 1 || side == 4;
    if (cc == 0) {
      v.nbr[sm][lastM] = 0;
      if (const int s = v.surf[sm][lastM]; a.isSurface(s)) (mOnSouthOrWest ? v.fcell1 : v.fcell2)[s] = 0;
      mc = columnBottom(v, mc);
      cc = lastC;
    } else {
      v.nbr[side][lastC] = 0;
      if (const int s = v.surf[side][lastC]; a.isSurface(s)) (cOnSouthOrWest ? v.fcell1 : v.fcell2)[s] = 0;
      cc = columnBottom(v, cc);
      mc = lastM;
    }
    linkPair(a, mc, sm, cc, side);
    recordPair(m, a, t.NoExtraSurfaces, mc, sm, cc, side);
  }
  return 1;
}

}  // namespace

int linkCellAcrossEdge(Model& m, int pointA, int pointB, int cell, int side) {
  BuildArrays a(m);
  return linkAcrossEdge(m, a, FreeSides(m, a), pointA, pointB, cell, side);
}

void linkFreeSidesAcrossEdges(Model& m, int first, int last) {
  BuildArrays a(m);
  const MeshView& v = a.mesh;
  const FreeSides sides(m, a);
  last = std::min(last, a.cells - 1);
  for (int c = std::max(first, 1); c <= last; ++c) {
    if (v.nbr[MeshView::Top][c] != 0) continue;
    for (int side = 1; side <= 4; ++side)
      if (v.nbr[side][c] == 0)
        linkAcrossEdge(m, a, sides, v.corner[SideEdgeCorner[side][0]][c], v.corner[SideEdgeCorner[side][1]][c], c,
                       side);
  }
}

}  // namespace nivra
