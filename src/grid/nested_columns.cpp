// Nested blocks and the columns of the grid beneath them.
//
// A nested block (level 1, or 2 inside a nested block) lies over part of a
// block one nesting level lower, its parent level. linkNestedColumns links
// every water column of a nested block to the nearest wet column of the
// parent level (Bcolmark) and every grid point of a level-0 or level-1
// block to the nearest grid point of the next finer level (ColumnPairIJ);
// the bed-change and groundwater code read both. setNestedSurfaceLevels
// gives the grid points of the nested blocks the water level of the grid
// beneath them, then smooths it, so that the finer grid regenerates under
// the same surface as its parent.
//
// Nearness counts only within the search radius of the block searched: the
// larger of the plan half sizes of the lowest cell of its centre column
// and the side of that column's plan area.
#include <algorithm>
#include <cmath>

#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

bool isCell(const Model& m, int c) { return c > 0 && c <= m.grid.NoCells && m.mesh.isCell(c); }

// Column number of position (i, j), 0 outside the tables or where none is.
int columnAt(const Model& m, int i, int j) {
  if (i < 0 || j < 0 || static_cast<size_t>(i) >= m.BcellIJ.rows() || static_cast<size_t>(j) >= m.BcellIJ.cols())
    return 0;
  const int b = m.BcellIJ(i, j);
  return b > 0 && static_cast<size_t>(b) < m.Bcolmark.size() ? b : 0;
}

double planDistance(const Model& m, int i, int j, int i2, int j2) {
  return std::hypot(m.Xgrid(i2, j2) - m.Xgrid(i, j), m.Ygrid(i2, j2) - m.Ygrid(i, j));
}

// The lowest cell of the centre column of block B (integer division), 0
// when that column is dry.
int centreCell(const Model& m, const Block& B) {
  const int c = bottomCell(m, (B.istart + B.iend) / 2, (B.jstart + B.jend) / 2);
  return isCell(m, c) ? c : 0;
}

// Search radius of block B: the larger of the plan half sizes of the
// lowest cell of its centre column and the side of that column's area.
double searchRadius(const Model& m, const Block& B) {
  const int c = centreCell(m, B);
  const double halfSizes = c > 0 ? m.Cidist[c] + m.Cjdist[c] : 0.0;
  const double area = m.m_armap.null() ? 0.0 : m.m_armap((B.istart + B.iend) / 2, (B.jstart + B.jend) / 2);
  return std::max(halfSizes, std::sqrt(std::max(area, 0.0)));
}

// Every column of a nested block: the wet column of each parent-level
// block nearest to its grid point (i, j), within that block's radius; a
// later parent-level block with such a column overrides an earlier one.
void linkColumnsToParents(Model& m) {
  const GridState& g = m.grid;
  for (int bn : ordinaryBlocks(g)) {
    const Block& B = g.blocks[bn];
    if (B.level <= 0) continue;
    for (int i = B.istart; i <= B.iend; ++i)
      for (int j = B.jstart; j <= B.jend; ++j) {
        const int own = columnAt(m, i, j);
        if (own == 0) continue;
        for (int pn : ordinaryBlocks(g)) {
          const Block& P = g.blocks[pn];
          if (P.level != B.level - 1) continue;
          const double radius = searchRadius(m, P);
          int parent = 0;
          double best = radius;
          for (int i2 = P.istart; i2 <= P.iend; ++i2)
            for (int j2 = P.jstart; j2 <= P.jend; ++j2) {
              if (bottomCell(m, i2, j2) < 1) continue;
              const double d = planDistance(m, i, j, i2, j2);
              if (d < best) best = d, parent = columnAt(m, i2, j2);
            }
          if (parent > 0) m.Bcolmark[own] = parent;
        }
      }
  }
}

// Every grid point of a level-0 or level-1 block whose centre column is
// wet: the nearest grid point of the blocks one level finer, within the
// block's radius (the first of equally near points).
void pairPointsWithFinerLevel(Model& m) {
  const GridState& g = m.grid;
  Array3<int>& pair = m.ColumnPairIJ;
  auto inside = [&](int i, int j) {
    return i >= 0 && j >= 0 && static_cast<size_t>(i) < pair.extent(0) && static_cast<size_t>(j) < pair.extent(1);
  };
  for (int bn = 1; bn <= g.NoBlocks; ++bn) {
    const Block& B = g.blocks[bn];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j)
        if (inside(i, j)) pair(i, j, 0) = pair(i, j, 1) = 0;
  }
  for (int bn : ordinaryBlocks(g)) {
    const Block& B = g.blocks[bn];
    if ((B.level != 0 && B.level != 1) || centreCell(m, B) == 0) continue;
    const double radius = searchRadius(m, B);
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j) {
        if (!inside(i, j)) continue;
        int pi = 0, pj = 0;
        double best = radius;
        for (int qn : ordinaryBlocks(g)) {
          const Block& Q = g.blocks[qn];
          if (Q.level != B.level + 1) continue;
          for (int i2 = Q.istart - 1; i2 <= Q.iend; ++i2)
            for (int j2 = Q.jstart - 1; j2 <= Q.jend; ++j2)
              if (const double d = planDistance(m, i, j, i2, j2); d < best) best = d, pi = i2, pj = j2;
        }
        pair(i, j, 0) = pi;
        pair(i, j, 1) = pj;
      }
  }
}

// The parent column for grid point (i, j) of nested block B: that of the
// cell column at or next to the point, else of the columns one further in
// i, one back in i, one further in j, one back in j; 0 when none has one.
int parentColumnNear(const Model& m, const Block& B, int i, int j) {
  const int i0 = std::max(i, B.istart), j0 = std::max(j, B.jstart);
  const int tries[5][2] = {{i0, j0}, {i0 + 1, j0}, {i0 - 1, j0}, {i0, j0 + 1}, {i0, j0 - 1}};
  for (const auto& t : tries)
    if (const int b = columnAt(m, t[0], t[1]); b > 0 && m.Bcolmark[b] > 0) return m.Bcolmark[b];
  return 0;
}

// The level of the top of column b's top cell; false when b is dry.
bool columnSurface(const Model& m, int b, double& level) {
  if (b <= 0 || static_cast<size_t>(b) >= m.Bcellt.size()) return false;
  const int bottom = m.Bcellt[b];
  if (!isCell(m, bottom)) return false;
  const int c = columnTop(m.mesh, bottom);
  level = m.Czcenter[c] + m.Ckdist[c];
  return true;
}

// One pass of z <- z / 2 + (the four neighbours' sum) / 8 over the inner
// grid points of B, in place, forward or backward in i and j.
void smoothSurface(Model& m, const Block& B, bool forward) {
  const int K = m.ctl.MaxK;
  auto z = [&](int i, int j) -> double& { return m.Zgrid(i, j, K); };
  auto point = [&](int i, int j) {
    z(i, j) = 0.5 * z(i, j) + 0.125 * (z(i - 1, j) + z(i, j - 1) + z(i + 1, j) + z(i, j + 1));
  };
  if (forward) {
    for (int i = B.istart; i <= B.iend - 1; ++i)
      for (int j = B.jstart; j <= B.jend - 1; ++j) point(i, j);
  } else {
    for (int i = B.iend - 1; i >= B.istart; --i)
      for (int j = B.jend - 1; j >= B.jstart; --j) point(i, j);
  }
}

// The column tables that the links read and write.
bool tablesExist(const Model& m) {
  return m.grid.NoColumns > 0 && !m.Bcolmark.null() && !m.BcellIJ.null() && !m.Bcellt.null();
}

}  // namespace

void linkNestedColumns(Model& m) {
  if (!tablesExist(m)) return;
  const int columns = std::min(m.grid.NoColumns, static_cast<int>(m.Bcolmark.size()) - 1);
  std::fill(m.Bcolmark.data() + 1, m.Bcolmark.data() + 1 + columns, 0);
  linkColumnsToParents(m);
  if (!m.ColumnPairIJ.null() && m.ColumnPairIJ.extent(2) >= 2) pairPointsWithFinerLevel(m);
}

void setNestedSurfaceLevels(Model& m) {
  if (!m.Bcolmark.null()) m.Bcolmark[0] = 0;
  if (m.ctl.NestedSurfaceMode == 5) linkNestedColumns(m);
  const GridState& g = m.grid;
  if (g.NoBlocks < 2 || !tablesExist(m)) return;
  const int K = m.ctl.MaxK;
  for (int bn : ordinaryBlocks(g)) {
    const Block& B = g.blocks[bn];
    if (bn < 2 || B.level <= 0) continue;  // from block 2 on
    for (int j = B.jstart - 1; j <= B.jend; ++j)
      for (int i = B.istart - 1; i <= B.iend; ++i) {
        double level;
        if (columnSurface(m, parentColumnNear(m, B, i, j), level)) m.Zgrid(i, j, K) = level;
      }
    smoothSurface(m, B, true);
    smoothSurface(m, B, false);
  }
}

}  // namespace nivra
