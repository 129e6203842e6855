// Z-level grids (F 64 = 0, 30, 1, 31): the vertical levels are the fixed
// heights of G 3, the same in every column, the water surface the highest
// of them; the bed cuts the stack.
//
// G 3 here holds absolute levels (m), rising with k; level MaxK is the
// water surface, whatever the surface levels of the grid points were.
//
//   snapped (0, 30)  every grid point's bed moves onto the first G 3 level
//                    at or below it (the lowest level when it lies below
//                    them all), and every cell of a column is a full flat
//                    layer between two G 3 levels;
//   cut (1, 31)      the true bed stays; the levels below it are pulled up
//                    onto it, so the lowest cell of a column is cut by the
//                    bed, and steep columns lose cells at their bottom.
//
// Fixed-level blocks get their own evenly spaced levels instead.
#include <algorithm>
#include <cmath>

#include "grid/column_cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

// The G 3 levels of every grid point of a bed-following block, with their
// level counts.
void zLevelsOfPoints(Model& m, const Block& b, bool snapped) {
  const int MaxK = m.ctl.MaxK;
  const auto& zd = m.ctl.zdistrib;
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      const double bed = m.Zgrid(i, j, 1);
      // The levels from the surface down, up to and with the first one
      // below the bed: kb, or 0 when none lies below it.
      const int lowestWritten = snapped ? 1 : 2;
      const double tolerance = snapped ? 1e-8 : 1e-6;
      int levels = 0, kb = 0;
      for (int k = MaxK; k >= lowestWritten; --k) {
        m.Zgrid(i, j, k) = zd[k];
        ++levels;
        if (zd[k] < bed + tolerance) {
          kb = k;
          break;
        }
      }
      if (snapped) {
        // Level 1 overwrites the bed, so the levels end there at the latest:
        // the bed moves onto level kb.
        if (kb == 0) kb = 1;
        for (int k = 1; k <= kb; ++k) m.Zgrid(i, j, k) = zd[kb];
      } else {
        // The levels below the bed are pulled up onto it; without any, the
        // point's cells reach no lower than level 2.
        for (int k = 2; k <= kb; ++k) m.Zgrid(i, j, k) = bed;
      }
      m.NoLevelsIJ(i, j) = levels;
    }
}

// Plan area of column (i, j): half the cross product of its diagonals.
double planArea(const Model& m, int i, int j) {
  const double d1x = m.Xgrid(i, j) - m.Xgrid(i - 1, j - 1), d1y = m.Ygrid(i, j) - m.Ygrid(i - 1, j - 1);
  const double d2x = m.Xgrid(i - 1, j) - m.Xgrid(i, j - 1), d2y = m.Ygrid(i - 1, j) - m.Ygrid(i, j - 1);
  return 0.5 * std::abs(d1x * d2y - d1y * d2x);
}

int largestCornerLevels(const Model& m, int i, int j) {
  int largest = 0;
  for (int q = 1; q <= 4; ++q)
    largest = std::max(largest, m.NoLevelsIJ(i + ColumnCornerDi[q], j + ColumnCornerDj[q]));
  return largest;
}

// Snapped grids: every cell of a column is a flat layer. Its corner levels
// at each k are lowered to the lowest of the four, column by column, so
// the corners shared with later columns carry the lowered levels on.
void flattenLayers(Model& m, const Block& b) {
  const int MaxK = m.ctl.MaxK;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      const int n = m.NoCellsIJ(i, j);
      if (n <= 0) continue;
      for (int k = MaxK; k >= MaxK - n; --k) {
        double lowest = m.Zgrid(i + ColumnCornerDi[1], j + ColumnCornerDj[1], k);
        for (int q = 2; q <= 4; ++q) lowest = std::min(lowest, m.Zgrid(i + ColumnCornerDi[q], j + ColumnCornerDj[q], k));
        for (int q = 1; q <= 4; ++q) m.Zgrid(i + ColumnCornerDi[q], j + ColumnCornerDj[q], k) = lowest;
      }
    }
}

// Cell counts of a bed-following block: the largest corner count less one,
// outblocked areas emptied and layers flattened (snapped), or steep
// columns thinned by the length of their plan area (cut).
void zLevelCellCounts(Model& m, const Block& b, bool snapped) {
  const int MaxK = m.ctl.MaxK;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      int n = std::clamp(largestCornerLevels(m, i, j) - 1, 0, MaxK - 1);
      if (!snapped) n -= steepReduction(m, i, j, std::sqrt(planArea(m, i, j)));
      m.NoCellsIJ(i, j) = std::max(n, 0);
    }
  if (snapped) {
    clearOutblockedColumns(m, b);
    flattenLayers(m, b);
  }
}

// The snapped beds of the block's grid points: the bed is the G 3 level a
// point's level count reaches down to. Flat layers of a deeper column may
// have lowered level 1 at a shared point; that level belongs to the cells
// only, so the next generation starts from the same beds.
void keepSnappedBeds(Model& m, const Block& b) {
  const int MaxK = m.ctl.MaxK;
  const auto& zd = m.ctl.zdistrib;
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      const int L = m.NoLevelsIJ(i, j);
      if (L >= 1 && L <= MaxK) m.Zgrid(i, j, 1) = zd[MaxK - L + 1];
    }
}

// A fixed-level block: kend + 1 levels at every grid point and kend cells
// in every column; none when its levels cannot be set.
void fixedLevelCounts(Model& m, int bn) {
  const Block& b = m.grid.blocks[bn];
  const bool levels = setFixedBlockLevels(m, bn) == 0;
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) m.NoLevelsIJ(i, j) = levels ? b.kend + 1 : 0;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) m.NoCellsIJ(i, j) = levels ? b.kend : 0;
}

}  // namespace

BlockBuild generateZLevelBlock(Model& m, int bn, bool snapped) {
  const Block& b = m.grid.blocks[bn];
  const bool fixed = isFixedLevelBlock(b);
  if (fixed) {
    fixedLevelCounts(m, bn);
  } else {
    zLevelsOfPoints(m, b, snapped);
    zLevelCellCounts(m, b, snapped);
  }
  const LevelTableRules rules(m, snapped);
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i)
      for (int k = 1; k <= m.ctl.MaxK; ++k) m.CellIJK(i, j, k) = 0;
  numberColumns(m, b, rules, false);
  const BlockBuild built = buildColumnCells(m, b, rules);
  if (snapped && !fixed) keepSnappedBeds(m, b);
  return built;
}

}  // namespace nivra
