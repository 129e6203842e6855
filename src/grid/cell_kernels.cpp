// Cell, surface and point building kernels. Every grid builder fills the
// build record for one hexahedral cell and calls addCell or
// addCellFromNeighbours, which hand out surface and point numbers in
// creation order; linkCellAcrossEdge stitches the free lateral faces of the
// top cells of two blocks whose grid lines meet.
//
// The kernels are constant time per cell and allocate nothing. Before they
// write anything they make sure the cell, its new surfaces and its new
// points all fit below the capacities of F 65 (slot 0 belongs to nothing),
// so a full grid is refused rather than written past the arrays.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "grid/grid.h"
#include "model/grid_algorithms.h"
#include "model/model.h"

namespace nivra {

namespace {

// A vertical edge lower than this (m) has no height.
constexpr double FlatEdge = 1e-8;

// Corners of each side in ascending corner number (the point order of addCell).
constexpr int SideCornerAscending[7][4] = {
    {0, 0, 0, 0}, {1, 2, 5, 6}, {2, 3, 6, 7}, {3, 4, 7, 8}, {1, 4, 5, 8}, {1, 2, 3, 4}, {5, 6, 7, 8},
};

// A new surface on the east, north or top side has the cell as Fcell1; one
// on the south, west or bottom side has it as Fcell2.
constexpr bool CellIsFcell1[7] = {false, false, true, true, false, false, true};

// The corners of the bottom edge of each lateral side, in the order the
// block-interface linking compares them.
constexpr int EdgeCorner[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};

// The smaller of a capacity and the lengths of the arrays held under it:
// numbers must stay below it.
template <class... A>
int slotsOf(int capacity, const A&... arrays) {
  return std::min(std::max(capacity, 0), nivra::slotsOf(arrays...));
}

// Raw views of the cell, surface and point arrays by direction code and
// corner number, with the number of usable slots of each family.
struct CellArrays {
  int* surf[7];    // Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft by code
  int* nbr[7];     // Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt by code
  int* corner[9];  // Cpoint1..Cpoint8
  int* fcell1;
  int* fcell2;
  int* fpoint[4];  // Fpoint1..Fpoint4
  double* px;
  double* py;
  double* pz;
  int cells, surfaces, points;

  explicit CellArrays(Model& m)
      : surf{nullptr, m.Csurfs.data(), m.Csurfe.data(), m.Csurfn.data(), m.Csurfw.data(), m.Csurfb.data(),
             m.Csurft.data()},
        nbr{nullptr, m.Ccells.data(), m.Ccelle.data(), m.Ccelln.data(), m.Ccellw.data(), m.Ccellb.data(),
            m.Ccellt.data()},
        corner{nullptr, m.Cpoint1.data(), m.Cpoint2.data(), m.Cpoint3.data(), m.Cpoint4.data(),
               m.Cpoint5.data(), m.Cpoint6.data(), m.Cpoint7.data(), m.Cpoint8.data()},
        fcell1(m.Fcell1.data()),
        fcell2(m.Fcell2.data()),
        fpoint{m.Fpoint1.data(), m.Fpoint2.data(), m.Fpoint3.data(), m.Fpoint4.data()},
        px(m.Px.data()),
        py(m.Py.data()),
        pz(m.Pz.data()),
        cells(slotsOf(m.ctl.MaxCeller, m.Csurfs, m.Csurfe, m.Csurfn, m.Csurfw, m.Csurfb, m.Csurft, m.Ccells,
                      m.Ccelle, m.Ccelln, m.Ccellw, m.Ccellb, m.Ccellt, m.Cpoint1, m.Cpoint2, m.Cpoint3,
                      m.Cpoint4, m.Cpoint5, m.Cpoint6, m.Cpoint7, m.Cpoint8)),
        surfaces(slotsOf(m.ctl.MaxFlater, m.Fcell1, m.Fcell2, m.Fpoint1, m.Fpoint2, m.Fpoint3, m.Fpoint4)),
        points(slotsOf(m.ctl.MaxPoints, m.Px, m.Py, m.Pz)) {}

  bool isCell(int c) const { return c > 0 && c < cells; }
  bool isSurface(int s) const { return s > 0 && s < surfaces; }
  // z of a point; NaN for a number outside the arrays, so no test on it holds.
  double z(int p) const { return p >= 0 && p < points ? pz[p] : std::numeric_limits<double>::quiet_NaN(); }
};

// Whether `added` more entries fit after `count` below `slots`.
bool fits(int count, int added, int slots) { return count >= 0 && static_cast<long long>(count) + added < slots; }

// The record may name only existing surfaces and cells that fit the
// arrays; a neighbour number beyond them is a grid too large for F 65.
CellBuild checkRecord(const GridTopology& t, const CellArrays& a) {
  for (int d = 1; d <= 6; ++d) {
    if (t.BuildSurface[d] < 0 || t.BuildSurface[d] >= a.surfaces || t.BuildNeighbour[d] < 0)
      return CellBuild::BadRecord;
    if (t.BuildNeighbour[d] >= a.cells) return CellBuild::NoRoom;
  }
  return CellBuild::Added;
}

// Corners of the sides whose surface is reused, read through the face
// table; a later side overwrites what an earlier one set.
void readReusedCorners(const GridTopology& t, const CellArrays& a, int c[9]) {
  for (int d = 1; d <= 6; ++d) {
    const int s = t.BuildSurface[d];
    if (s > 0)
      for (int q = 0; q < 4; ++q) c[FaceCorner[d][q]] = a.fpoint[q][s];
  }
}

bool flatEdge(const GridTopology& t, int e) { return t.BuildCornerZ[e + 4] - t.BuildCornerZ[e] < FlatEdge; }

int newPoint(GridTopology& t, CellArrays& a, int corner) {
  const int p = ++t.NoPoints;
  a.px[p] = t.BuildCornerX[corner];
  a.py[p] = t.BuildCornerY[corner];
  a.pz[p] = t.BuildCornerZ[corner];
  return p;
}

// A new surface on side d of the cell, with the cells of the face table.
int newSurface(GridTopology& t, CellArrays& a, int cell, int d) {
  const int s = ++t.NoSurfaces;
  a.fcell1[s] = CellIsFcell1[d] ? cell : 0;
  a.fcell2[s] = CellIsFcell1[d] ? 0 : cell;
  a.surf[d][cell] = s;
  return s;
}

void setFacePoints(CellArrays& a, int s, int d, const int c[9]) {
  for (int q = 0; q < 4; ++q) a.fpoint[q][s] = c[FaceCorner[d][q]];
}

void storeCell(const GridTopology& t, CellArrays& a, int cell, const int c[9]) {
  for (int q = 1; q <= 8; ++q) a.corner[q][cell] = c[q];
  for (int d = 1; d <= 6; ++d) a.nbr[d][cell] = t.BuildNeighbour[d];
}

int matchEdgesWithin(double tol, double xA, double xB, double xP, double xQ, double yA, double yB, double yP,
                     double yQ) {
  auto same = [tol](double x1, double y1, double x2, double y2) {
    return std::abs(x1 - x2) < tol && std::abs(y1 - y2) < tol;
  };
  if (same(xA, yA, xP, yP) && same(xB, yB, xQ, yQ)) return 1;
  if (same(xA, yA, xQ, yQ) && same(xB, yB, xP, yP)) return 2;
  return 0;
}

// Links cell m on side sm and cell c on side sc (opposite sides of the same
// place): each names the other as neighbour, and each surface has the cell
// on its south or west side as Fcell1.
void linkPair(CellArrays& a, int mc, int sm, int c, int sc) {
  a.nbr[sm][mc] = c;
  a.nbr[sc][c] = mc;
  auto orient = [&](int owner, int side, int other) {
    const int s = a.surf[side][owner];
    if (!a.isSurface(s)) return;
    const bool eastOrNorth = side == 2 || side == 3;
    a.fcell1[s] = eastOrNorth ? owner : other;
    a.fcell2[s] = eastOrNorth ? other : owner;
  };
  orient(mc, sm, c);
  orient(c, sc, mc);
}

// Records the surface pair of the link (south or west cell's surface first).
void recordPair(Model& m, const CellArrays& a, int n, int mc, int sm, int c, int sc) {
  if (n < 1 || static_cast<size_t>(n) >= m.ExtraSurface.rows()) return;
  const int sM = a.surf[sm][mc], sC = a.surf[sc][c];
  const bool mIsNorthOrEast = sm == 2 || sm == 3;
  m.ExtraSurface(n, 0) = mIsNorthOrEast ? sM : sC;
  m.ExtraSurface(n, 1) = mIsNorthOrEast ? sC : sM;
}

// The next cell down the column; 0 at the bed or for a link outside the arrays.
int below(const CellArrays& a, int c) {
  const int b = a.nbr[5][c];
  return a.isCell(b) ? b : 0;
}

int bottomOfColumn(const CellArrays& a, int c) {
  for (int steps = 0; below(a, c) != 0 && steps < a.cells; ++steps) c = below(a, c);
  return c;
}

}  // namespace

CellBuild addCell(Model& m, int cell) {
  CellArrays a(m);
  GridTopology& t = m.grid;
  if (!a.isCell(cell)) return CellBuild::NoRoom;
  if (CellBuild r = checkRecord(t, a); r != CellBuild::Added) return r;

  int c[9] = {};
  readReusedCorners(t, a, c);
  if (m.ctl.MergeFlatCorners > 0)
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
      a.surf[d][cell] = s;
      if (a.fcell1[s] == 0)
        a.fcell1[s] = cell;
      else
        a.fcell2[s] = cell;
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

CellBuild addCellFromNeighbours(Model& m, int cell, int i, int j, int k) {
  CellArrays a(m);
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
  // at this cell's top level.
  if (S[4] == 0) {
    const int X = builtCell(i - 1, j, k + 1);
    if (X != 0 && c[5] == 0 && c[8] == 0) {
      c[5] = a.corner[2][X];
      c[8] = a.corner[3][X];
    }
  }
  if (S[1] == 0) {
    const int Y = builtCell(i, j - 1, k + 1);
    if (Y != 0 && c[5] == 0 && c[6] == 0) {
      c[5] = a.corner[4][Y];
      c[6] = a.corner[3][Y];
    }
  }

  // Grid algorithm 2: a bed that steps down next to a lower neighbouring
  // column shares that column's points, and the bottom face is made first.
  bool bottomFirst = false;
  if (sharesPointsWithLowerColumns(m.ctl.GridAlgorithm)) {
    if (S[1] == 0) {
      if (const int Y = lowestFrom(i, j - 1); Y != 0) {
        if (c[1] == 0 && a.z(a.corner[4][Y]) - Z[1] < FlatEdge) c[1] = c[5] = a.corner[4][Y];
        if (c[2] == 0 && a.z(a.corner[3][Y]) - Z[2] < FlatEdge) c[2] = c[6] = a.corner[3][Y];
      }
    }
    if (S[4] == 0) {
      if (const int X = lowestFrom(i - 1, j); X != 0) {
        if (c[1] == 0 && a.z(a.corner[2][X]) - Z[1] < FlatEdge) c[1] = c[5] = a.corner[2][X];
        if (c[4] == 0 && a.z(a.corner[3][X]) - Z[4] < FlatEdge) c[4] = c[8] = a.corner[3][X];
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
      a.surf[d][cell] = s;
      if (d == 5)
        a.fcell2[s] = cell;
      else if (d == 6)
        a.fcell1[s] = cell;
      else if (a.fcell1[s] == 0)
        a.fcell1[s] = cell;
      else
        a.fcell2[s] = cell;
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
  return matchEdgesWithin(m.ctl.EdgeMatchTolerance, xA, xB, xP, xQ, yA, yB, yP, yQ);
}

int linkCellAcrossEdge(Model& m, int pointA, int pointB, int cell, int side) {
  CellArrays a(m);
  GridTopology& t = m.grid;
  if (side < 1 || side > 4 || !a.isCell(cell)) return 0;
  if (pointA < 0 || pointB < 0 || pointA >= a.points || pointB >= a.points) return 0;
  const double xA = a.px[pointA], yA = a.py[pointA], xB = a.px[pointB], yB = a.py[pointB];
  if (t.LastCell < t.FirstCell) return 0;

  // The first top cell of the range with a free lateral side on the same edge.
  const double tol = m.ctl.EdgeMatchTolerance;
  const int first = std::max(t.FirstCell, 1), last = std::min(t.LastCell, a.cells - 1);
  int partner = 0, sm = 0;
  for (int c = first; c <= last && partner == 0; ++c) {
    if (c == cell || a.nbr[6][c] != 0) continue;
    for (int s = 1; s <= 4; ++s) {
      if (a.nbr[s][c] != 0) continue;
      const int p = a.corner[EdgeCorner[s][0]][c], q = a.corner[EdgeCorner[s][1]][c];
      if (p < 0 || q < 0 || p >= a.points || q >= a.points) continue;
      if (matchEdgesWithin(tol, xA, xB, a.px[p], a.px[q], yA, yB, a.py[p], a.py[q]) != 0) {
        partner = c;
        sm = s;
        break;
      }
    }
  }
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
      a.nbr[sm][lastM] = 0;
      if (const int s = a.surf[sm][lastM]; a.isSurface(s)) (mOnSouthOrWest ? a.fcell1 : a.fcell2)[s] = 0;
      mc = bottomOfColumn(a, mc);
      cc = lastC;
    } else {
      a.nbr[side][lastC] = 0;
      if (const int s = a.surf[side][lastC]; a.isSurface(s)) (cOnSouthOrWest ? a.fcell1 : a.fcell2)[s] = 0;
      cc = bottomOfColumn(a, cc);
      mc = lastM;
    }
    linkPair(a, mc, sm, cc, side);
    recordPair(m, a, t.NoExtraSurfaces, mc, sm, cc, side);
  }
  return 1;
}

}  // namespace nivra
