// The grid points of the 3-D exports: their structured positions, the
// points that stand for points on block interfaces, and the cells whose
// mean gives a point its value.
#include "results/exports/export_points.h"

#include <algorithm>

#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

void setPointIndexes(Model& m) {
  const MeshView& v = m.mesh;
  const int slots = pointSlots(m);
  static constexpr int Di[9] = {0, -1, 0, 0, -1, -1, 0, 0, -1};
  static constexpr int Dj[9] = {0, -1, -1, 0, 0, -1, -1, 0, 0};
  for (int i = 2; i <= m.ctl.MaxI; ++i)
    for (int j = 2; j <= m.ctl.MaxJ; ++j) {
      for (int c : cellsUp(v, bottomCell(m, i, j)))
        for (int K = 1; K <= 8; ++K) {
          const int p = v.corner[K][c];
          if (p <= 0 || p >= slots) continue;
          m.Pi[p] = i + Di[K];
          m.Pj[p] = j + Dj[K];
        }
    }
}

void setRepresentatives(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  const int slots = pointSlots(m);
  for (int p = std::max(first, 1); p <= std::min(last, slots - 1); ++p) m.Plevel[p] = p;
  const int pairs = std::min<long long>(m.grid.NoExtraSurfaces, static_cast<long long>(m.ExtraSurface.rows()) - 1);
  for (int e = 1; e <= pairs; ++e) {
    const int a = m.ExtraSurface(e, 0), b = m.ExtraSurface(e, 1);
    if (!v.isSurface(a) || !v.isSurface(b)) continue;
    for (int k = 1; k <= 4; ++k) {
      const int pa = v.fpoint[k][a], pb = v.fpoint[k][b];
      if (pa > 0 && pa < slots && pb > 0) m.Plevel[pa] = pb;
    }
  }
}

namespace {

// The neighbour of cell c on side d; 0 for no cell.
int across(const MeshView& v, int c, int d) { return v.isCell(c) && v.nbr[d] ? v.nbr[d][c] : 0; }

// Two steps through the neighbour links, first d1 then d2.
int twoSteps(const MeshView& v, int c, int d1, int d2) { return across(v, across(v, c, d1), d2); }

}  // namespace

int aroundBottomCell(const Model& m, int i, int j, int di, int dj, ColumnBottoms how) {
  const int n = bottomCell(m, i, j);
  if (n != 0 || how == ColumnBottoms::GridTable || m.grid.NoBlocks <= 1) return n;
  // The diagonally opposite column around the grid point, and the two ways
  // from its bottom cell to this column's: first the one, then the other.
  using D = MeshView::Direction;
  const MeshView& v = m.mesh;
  const int e = bottomCell(m, i + 1 - 2 * di, j + 1 - 2 * dj);
  if (di == 1 && dj == 1) return twoSteps(v, e, D::North, D::East);
  int d1 = 0, d2 = 0;  // the first way is the j step, then the i step
  if (di == 0 && dj == 0) d1 = D::South, d2 = D::West;
  if (di == 0 && dj == 1) d1 = D::North, d2 = D::West;
  if (di == 1 && dj == 0) d1 = D::South, d2 = D::East;
  const int found = twoSteps(v, e, d1, d2);
  return found != 0 ? found : twoSteps(v, e, d2, d1);
}

PointCells gatherPointCells(const Model& m, int first, int last, ColumnBottoms how) {
  const int slots = pointSlots(m);
  const int points = std::max(last - first + 1, 0);
  PointCells pc;
  pc.firstPoint = first;
  pc.first.assign(static_cast<size_t>(points) + 1, 0);
  for (int k = 0; k < points; ++k) {
    const int p = first + k;
    int count = 0;
    if (p > 0 && p < slots) forCountedCells(m, p, how, [&](int) { ++count; });
    pc.first[k + 1] = pc.first[k] + count;
  }
  pc.cells.resize(static_cast<size_t>(pc.first[points]));
  for (int k = 0; k < points; ++k) {
    const int p = first + k;
    int e = pc.first[k];
    if (p > 0 && p < slots) forCountedCells(m, p, how, [&](int c) { pc.cells[e++] = c; });
  }
  return pc;
}

}  // namespace nivra
