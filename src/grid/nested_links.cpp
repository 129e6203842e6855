// Links between nested blocks and the coarser grid they lie on, made anew
// by the geometry after every change of the grid.
//
//   donors   every nested element (a face on the edge of a nested block)
//            takes its values from four cells of block 1 outside it: the
//            top cells nearest in plan on the outer side of the face, each
//            then moved down its column to the level of the face; the
//            unit vectors from the face centre to them become the weights
//            of the flow code;
//   parents  every cell of a nested block is linked (Cnest) to the nearest
//            cell of the grid one nesting level lower: by a search over
//            the cells of the parent blocks before the column tables
//            exist, afterwards through the parent column that the column
//            links (Bcolmark) name.
//
// Only cells of the parent level are ever linked: the blocks of the coarse
// grid levels and skipped blocks are no parents, nor is the last block.
#include <algorithm>
#include <cmath>

#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

constexpr double Far = 1e30;  // the distance of no candidate

bool isCell(const Model& m, int c) { return c > 0 && c <= m.grid.NoCells && m.mesh.isCell(c); }

// The cells of a block that lie in the grid.
struct CellRange {
  int first, last;
};
CellRange cellsOf(const Model& m, const Block& b) {
  return {std::max(b.cellstart, 1), std::min(b.cellend, m.grid.NoCells)};
}

// ---- donors of the nested elements ----

struct Point3 {
  double x, y, z;
};

Point3 faceCentre(const Model& m, int f) {
  const MeshView& v = m.mesh;
  Point3 p{0.0, 0.0, 0.0};
  for (int q = 1; q <= 4; ++q) {
    const int point = v.fpoint[q][f];
    p.x += 0.25 * v.px[point], p.y += 0.25 * v.py[point], p.z += 0.25 * v.pz[point];
  }
  return p;
}

// The cell of the column of c, walked down from c, whose centre lies
// nearest to level z; the first of equally near cells.
int nearestDownColumn(const Model& m, int c, double z) {
  int best = c;
  for (int x : cellsDown(m.mesh, c))
    if (std::abs(m.Czcenter[x] - z) < std::abs(m.Czcenter[best] - z)) best = x;
  return best;
}

// Donors 0..3 of element e on face f of centre p: the top cells of block 1
// nearest in plan on the outer side of the face (away from the nested
// cell), each in its column moved to the level of the face.
void sideDonors(Model& m, int e, int f, const Point3& p) {
  const MeshView& v = m.mesh;
  const CellRange r = cellsOf(m, m.grid.blocks[1]);
  const double outward = v.fcell1[f] == 0 ? -1.0 : 1.0;
  for (int k = 0; k < 4; ++k) {
    double best = Far;
    for (int c = r.first; c <= r.last; ++c) {
      if (!isTopCell(v, c)) continue;
      bool taken = false;
      for (int l = 0; l < k; ++l) taken = taken || m.NestDonorCell(e, l) == c;
      if (taken) continue;
      const double dx = m.Cxcenter[c] - p.x, dy = m.Cycenter[c] - p.y;
      const double side = outward * (m.Fvec_x[f] * dx + m.Fvec_y[f] * dy);
      const double d2 = dx * dx + dy * dy;
      if (side > 0.0 && d2 < best) {
        best = d2;
        m.NestDonorCell(e, k) = c;
      }
    }
  }
  for (int k = 0; k < 4; ++k)
    if (m.NestDonorCell(e, k) > 0) m.NestDonorCell(e, k) = nearestDownColumn(m, m.NestDonorCell(e, k), p.z);
}

// A top face with F 241: one donor, the cell of block 1 nearest in three
// dimensions among those whose centre lies above the face.
void topDonor(Model& m, int e, const Point3& p) {
  const CellRange r = cellsOf(m, m.grid.blocks[1]);
  double best = Far;
  for (int c = r.first; c <= r.last; ++c) {
    if (!(m.Czcenter[c] > p.z)) continue;
    const double dx = m.Cxcenter[c] - p.x, dy = m.Cycenter[c] - p.y, dz = m.Czcenter[c] - p.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) {
      best = d2;
      m.NestDonorCell(e, 0) = c;
    }
  }
}

// ---- parent cells ----

// The cell of the blocks one nesting level below `level` (the last block
// never, nor coarse or skipped blocks) nearest to cell c in three
// dimensions, within the search radius of c with the vertical weighted by
// w; 0 when none lies inside it.
int nearestParentCell(const Model& m, int c, int level, double w) {
  const GridState& g = m.grid;
  const double di = 2.0 * m.Cidist[c], dj = 2.0 * m.Cjdist[c], dk = 2.0 * m.Ckdist[c];
  const double r2 = di * di + dj * dj + w * dk * dk;
  double best = r2;
  int parent = 0;
  for (int b : ordinaryBlocks(g)) {
    if (b == g.NoBlocks) break;  // the last block is no parent
    const Block& B = g.blocks[b];
    if (B.level != level - 1) continue;
    const CellRange r = cellsOf(m, B);
    for (int p = r.first; p <= r.last; ++p) {
      const double dx = m.Cxcenter[p] - m.Cxcenter[c], dy = m.Cycenter[p] - m.Cycenter[c],
                   dz = m.Czcenter[p] - m.Czcenter[c];
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (d2 < best) best = d2, parent = p;
    }
  }
  return parent;
}

// Before the column tables: a search over the cells of the parent blocks,
// serial with a tenfold vertical weight (F 206 0 or F 269 value 2 = 1), else
// in parallel per nested block with the plain weight.
void searchParentCells(Model& m) {
  const GridState& g = m.grid;
  if (g.NoBlocks < 2) return;
  const bool serial = !threadsRequested(m) || m.ctl.F269Value2 == 1;
  for (int b : ordinaryBlocks(g)) {
    const Block& B = g.blocks[b];
    if (B.level <= 0) continue;
    if (!serial) {
      computeCinterpolnestBody(m, b);
      continue;
    }
    const CellRange r = cellsOf(m, B);
    for (int c = r.first; c <= r.last; ++c) m.Cnest[c] = nearestParentCell(m, c, B.level, 10.0);
  }
}

// The bottom cell of column b of the column tables, 0 when dry or none.
int bottomCellOfColumn(const Model& m, int b) {
  if (b <= 0 || static_cast<size_t>(b) >= std::min(m.Bkooi.size(), m.Bkooj.size())) return 0;
  const int c = bottomCell(m, m.Bkooi[b], m.Bkooj[b]);
  return isCell(m, c) ? c : 0;
}

// Plan distance between the centres of cells a and b; Far without b.
double planDistance(const Model& m, int a, int b) {
  if (!isCell(m, b)) return Far;
  return std::hypot(m.Cxcenter[b] - m.Cxcenter[a], m.Cycenter[b] - m.Cycenter[a]);
}

// Of the parent column p and its neighbours to the north, east and
// north-east, the one nearest in plan to the bottom cell `own` of a nested
// column: a cell of it (0 when p is dry).
int nearestParentColumn(const Model& m, int p, int own) {
  const MeshView& v = m.mesh;
  const int c0 = bottomCellOfColumn(m, p);
  if (c0 == 0) return 0;
  auto nbr = [&](int d, int c) { return isCell(m, c) ? v.nbr[d][c] : 0; };
  int northEast = nbr(East, nbr(North, c0));
  if (northEast == 0) northEast = nbr(North, nbr(East, c0));
  const int candidates[4] = {c0, nbr(North, c0), nbr(East, c0), northEast};
  int chosen = c0;
  double best = planDistance(m, own, c0);
  for (int k = 1; k < 4; ++k)
    if (const double d = planDistance(m, own, candidates[k]); d < best) best = d, chosen = candidates[k];
  return chosen;
}

// With the column tables: every cell of each wet column of a nested block
// takes the cell of the parent column chosen for it whose centre lies
// nearest in level (the lowest of equally near cells).
void linkThroughColumns(Model& m) {
  const GridState& g = m.grid;
  const MeshView& v = m.mesh;
  const int columns = std::min({g.NoColumns, static_cast<int>(m.Bcolmark.size()) - 1,
                                static_cast<int>(m.Bcellt.size()) - 1});
  for (int bn : ordinaryBlocks(g)) {
    const Block& B = g.blocks[bn];
    if (B.level <= 0) continue;
    for (int b = std::max(B.bedstart, 1); b <= std::min(B.bedend, columns); ++b) {
      const int own = m.Bcellt[b];
      if (!isCell(m, own) || m.Bcolmark[b] <= 0) continue;
      const int chosen = nearestParentColumn(m, m.Bcolmark[b], own);
      if (chosen == 0) continue;
      // The parent column from its bottom cell up.
      const int parent = columnBottom(v, chosen);
      for (int c : cellsUp(v, own)) {
        int best = parent;
        for (int p : cellsUp(v, parent))
          if (std::abs(m.Czcenter[p] - m.Czcenter[c]) < std::abs(m.Czcenter[best] - m.Czcenter[c])) best = p;
        m.Cnest[c] = best;
      }
    }
  }
}

}  // namespace

void nestedElementDonors(Model& m) {
  const GridState& g = m.grid;
  if (g.NoBlocks < 1 || m.NestDonorCell.null() || m.NestVector.null() || m.NestInt2.null()) return;
  const int elements = std::min<long long>(
      g.NoNestedElements, static_cast<long long>(std::min({m.NestDonorCell.rows(), m.NestVector.extent(0),
                                                            m.NestInt2.size()})) - 1);
  const bool topDonors = m.ctl.F241Option >= 1;
  for (int e = 1; e <= elements; ++e) {
    // The donors are found anew: a cell of an earlier grid never stays.
    for (int k = 0; k < 4; ++k) m.NestDonorCell(e, k) = 0;
    const int f = m.NestInt2[e];
    if (!m.mesh.isSurface(f) || f > g.NoSurfaces) continue;
    const Point3 p = faceCentre(m, f);
    if (topDonors && m.mesh.ftype1[f] == Top)
      topDonor(m, e, p);
    else
      sideDonors(m, e, f, p);
    for (int k = 0; k < 4; ++k) {
      const int d = m.NestDonorCell(e, k);
      double x = 0.0, y = 0.0, z = 0.0;
      if (d > 0) {
        x = m.Cxcenter[d] - p.x, y = m.Cycenter[d] - p.y, z = m.Czcenter[d] - p.z;
        const double length = std::sqrt(x * x + y * y + z * z + Tiny);
        x /= length, y /= length, z /= length;
      }
      m.NestVector(e, k, 0) = x, m.NestVector(e, k, 1) = y, m.NestVector(e, k, 2) = z;
    }
  }
}

void computeCinterpolnest(Model& m) {
  if (m.Cnest.null()) return;
  // Without the parent column of every nested column (the column tables,
  // or Bcolmark, which F 261 and F 238 ask for) the cells are searched.
  if (m.grid.NoColumns < 1 || m.Bcolmark.null() || m.Bcellt.null() || m.Bkooi.null() || m.Bkooj.null())
    searchParentCells(m);
  else
    linkThroughColumns(m);
}

void computeCinterpolnestBody(Model& m, int block) {
  if (m.Cnest.null() || block < 1 || block > m.grid.NoBlocks) return;
  const Block& B = m.grid.blocks[block];
  const CellRange r = cellsOf(m, B);
  int* nest = m.Cnest.data();
  const int level = B.level;
#pragma omp parallel for schedule(static, 1)
  for (int c = r.first; c <= r.last; ++c) nest[c] = nearestParentCell(m, c, level, 1.0);
}

}  // namespace nivra
