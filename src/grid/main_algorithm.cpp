// The main grid algorithm: every water column gets as many cells as its
// depth deserves (F 64 = 8, 11, 13, 38 and 100 and above; 11 is the default).
//
// First half, per block: a level count for every grid point from its depth
// (levelsPerColumn), the dry-point corrections (cleanDryColumns), a cell
// count for every cell column from its four corners (cellsPerColumn), the
// wet/dry column rules (columnWetDryHelper), outblocked areas, and the
// numbering of the cells column by column.
//
// Second half: the corner levels and neighbours of every cell. A corner
// with L levels divides its depth into L - 1 equal parts counted from the
// surface; cells a shallower corner does not have are squeezed to zero
// height there, so columns with different cell counts meet without gaps,
// and the lowest cells of neighbouring columns are always joined.
#include <algorithm>
#include <cmath>

#include "grid/cells.h"
#include "grid/column_cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/grid_algorithms.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

void levelsPerColumn(Model& m, int i1, int i2, int j1, int j2, double factor, double divisor) {
  if (m.CellIJK.null() || m.NoLevelsIJ.null() || m.Zgrid.null()) return;
  const ControlVars& c = m.ctl;
  const int MaxK = c.MaxK;
  const int top = MaxK - 2;
  for (int j = j1 - 1; j <= j2; ++j)
    for (int i = i1 - 1; i <= i2; ++i) {
      for (int k = 1; k <= MaxK; ++k) m.CellIJK(i, j, k) = 0;
      const double d = m.Zgrid(i, j, MaxK) - m.Zgrid(i, j, 1);
      int levels;
      if (d < c.MinDepth) {
        levels = 1;
      } else if (d < c.MinDepth2) {
        levels = 2;
      } else {
        // A negative depth (possible when the thresholds are negative)
        // counts as no depth rather than as a power of a negative number.
        const double x = std::pow(std::max(d * factor / divisor, 0.0), c.LevelExponent) * top;
        levels = static_cast<int>(std::trunc(std::min(x, static_cast<double>(top)))) + 2;
      }
      m.NoLevelsIJ(i, j) = levels;
    }
}

void cellsPerColumn(Model& m, int i1, int i2, int j1, int j2) {
  if (m.NoCellsIJ.null() || m.NoLevelsIJ.null() || m.Zgrid.null() || m.OldBottomCellIJ.null() ||
      m.OutblockedIJ.null())
    return;
  const ControlVars& c = m.ctl;
  const int MaxK = c.MaxK;
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) {
      int largest = 0;
      double depthSum = 0.0;
      for (int q = 1; q <= 4; ++q) {
        const int pi = i + ColumnCornerDi[q], pj = j + ColumnCornerDj[q];
        largest = std::max(largest, m.NoLevelsIJ(pi, pj));
        depthSum += m.Zgrid(pi, pj, MaxK) - m.Zgrid(pi, pj, 1);
      }
      int n = largest - 1;
      // Under F 64 13 a column dry in the previous grid waits for enough water.
      if (dryColumnsWaitForWetting(c.GridAlgorithm) && m.OldBottomCellIJ(i, j) == 0 &&
          0.25 * depthSum < c.WettingDepth)
        n = 0;
      if (m.OutblockedIJ(i, j) == 1) n = 0;
      m.NoCellsIJ(i, j) = std::max(n, 0);
    }
}

void setBlockPointFlags(Model& m) {
  if (m.grid.NoBlocks < 1 || m.BlockPointFlags.null() || m.NoCellsIJ.null() || m.Zgrid.null()) return;
  const Block& b = m.grid.blocks[1];
  const ControlVars& c = m.ctl;
  const int MaxK = c.MaxK;
  const int ni = static_cast<int>(m.BlockPointFlags.rows()), nj = static_cast<int>(m.BlockPointFlags.cols());
  auto inside = [&](int i, int j) { return i >= 0 && j >= 0 && i < ni && j < nj; };
  auto flag = [&](int i, int j) -> int& { return m.BlockPointFlags(i, j); };
  auto hasCells = [&](int i, int j) { return inside(i, j) && m.NoCellsIJ(i, j) > 0; };
  // The bottom cell of a column in the present column tables (0 = dry).
  auto bottomInTables = [&](int i, int j) {
    if (m.BcellIJ.null() || m.Bcellt.null()) return 0;
    const int col = m.BcellIJ(i, j);
    return col > 0 && static_cast<size_t>(col) < m.Bcellt.size() ? m.Bcellt[col] : 0;
  };

  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i)
      if (inside(i, j)) flag(i, j) = 1;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      if (bottomInTables(i, j) != 0) continue;
      const int mark = c.F425Option == 1 && m.NoCellsIJ(i, j) > 0 ? 2 : 0;
      for (int q = 1; q <= 4; ++q) flag(i + ColumnCornerDi[q], j + ColumnCornerDj[q]) = mark;
    }
  if (c.F425Option == 2 && b.istart < b.iend)
    for (int j = b.jstart; j <= b.jend - 1; ++j)
      for (int i = b.istart; i <= b.iend - 1; ++i) {
        if (hasCells(i, j) != hasCells(i + 1, j)) {
          flag(i, j) = 2;
          flag(i, j - 1) = 2;
        }
        if (hasCells(i, j) != hasCells(i, j + 1)) {
          flag(i, j) = 2;
          flag(i - 1, j) = 2;
        }
      }

  // Marked points take half of the mean surface of their wet neighbours.
  auto smooth = [&](int i, int j) {
    if (flag(i, j) != 2) return;
    static constexpr int di[4] = {-1, 1, 0, 0}, dj[4] = {0, 0, -1, 1};
    double sum = 0.0;
    int count = 0;
    for (int q = 0; q < 4; ++q) {
      const int ii = i + di[q], jj = j + dj[q];
      if (inside(ii, jj) && flag(ii, jj) > 0) {
        sum += m.Zgrid(ii, jj, MaxK);
        ++count;
      }
    }
    if (count == 0) return;
    const double level = 0.5 * (sum / count + m.Zgrid(i, j, MaxK));
    m.Zgrid(i, j, MaxK) = level;
    m.Zgrid(i, j, MaxK + 1) = level;
  };
  for (int pass = 0; pass < 10; ++pass) {
    for (int j = b.jstart; j <= b.jend - 1; ++j)
      for (int i = b.istart; i <= b.iend - 1; ++i) smooth(i, j);
    for (int j = b.jend - 1; j >= b.jstart; --j)
      for (int i = b.istart; i <= b.iend - 1; ++i) smooth(i, j);
  }
}

void markSteepPoints(Model& m, const Block& b, double steepness) {
  auto bed = [&](int i, int j) { return m.Zgrid(i, j, 1); };
  auto slope = [&](int i0, int j0, int i1, int j1) {
    const double dx = m.Xgrid(i1, j1) - m.Xgrid(i0, j0), dy = m.Ygrid(i1, j1) - m.Ygrid(i0, j0);
    return (bed(i1, j1) - bed(i0, j0)) / std::sqrt(dx * dx + Tiny + dy * dy);
  };
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      const double si = slope(i - 1, j, i, j);
      if (si > steepness) m.ColumnFlag3(i, j) = 1;
      if (si < -steepness) m.ColumnFlag3(i - 1, j) = 1;
      const double sj = slope(i, j - 1, i, j);
      if (sj > steepness) m.ColumnFlag3(i, j) = 1;
      if (sj < -steepness) m.ColumnFlag3(i, j - 1) = 1;
    }
}

MainColumnRules::MainColumnRules(Model& m, const MainCornerOptions& o) : m_(m), o_(o), MaxK_(m.ctl.MaxK) {}

double MainColumnRules::depth(int i, int j) const { return m_.Zgrid(i, j, MaxK_) - m_.Zgrid(i, j, 1); }

int MainColumnRules::lowestLevel(int n) const { return MaxK_ - n + 1; }

int MainColumnRules::cornerCuts(int i, int j, int cut[5]) const {
  for (int q = 0; q <= 4; ++q) cut[q] = 0;
  double x[5], y[5], z[5];
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + ColumnCornerDi[q], pj = j + ColumnCornerDj[q];
    x[q] = m_.Xgrid(pi, pj);
    y[q] = m_.Ygrid(pi, pj);
    z[q] = m_.Zgrid(pi, pj, 1);
  }
  // Normal of the bed plane spanned by the diagonals 1-3 and 4-2.
  const double ax = x[3] - x[1], ay = y[3] - y[1], az = z[3] - z[1];
  const double bx = x[2] - x[4], by = y[2] - y[4], bz = z[2] - z[4];
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz) + Tiny;
  if (std::abs(nz) / length >= 0.93969 || std::abs(nz) < Tiny) return 0;  // bed slope under 20 degrees
  // The plane through the lowest corner bed; ties keep the first of the
  // corners (i-1, j), (i, j), (i, j-1), (i-1, j-1).
  static constexpr int order[4] = {4, 3, 2, 1};
  int low = order[0];
  for (int q : order)
    if (z[q] < z[low]) low = q;
  int largest = 0;
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + ColumnCornerDi[q], pj = j + ColumnCornerDj[q];
    const int L = m_.NoLevelsIJ(pi, pj);
    const double d = depth(pi, pj);
    if (L < 2 || !(d > 0.0)) continue;
    const double plane = z[low] - (nx * (x[q] - x[low]) + ny * (y[q] - y[low])) / nz;
    const double h = std::max(z[q] - plane, 0.0);
    const double cells = std::min(std::trunc(h / (d / (L - 1))), static_cast<double>(MaxK_));
    cut[q] = static_cast<int>(cells);
    largest = std::max(largest, cut[q]);
  }
  return largest;
}

// The cell on one lateral side of the cell at `place` of column a: the
// lowest cells are always joined, a deeper column's extra cells above its
// lowest one face a wall, the cells above them are joined level by level.
int MainColumnRules::joined(const CellColumn& a, int /*side*/, int place, const CellColumn& b) const {
  const int k = a.level(place);
  const int e = a.n - b.n;
  int p;
  if (e == 0 || (place > 1 && (e < 1 || place > e + 1)))
    p = k - b.kLow + 1;  // the same level
  else if (place == 1)
    p = 1;
  else
    p = 0;
  if (o_.mode == 4) {
    const int C = m_.ColumnFlag3(a.i, a.j), Cb = m_.ColumnFlag3(b.i, b.j);
    if (place == C + 1 || (place <= C && place <= Cb))
      p = std::min(Cb + 1, b.n);
    else if (place > Cb && place <= C)
      p = 0;
  }
  return p;
}

bool MainColumnRules::closed(const CellColumn& a, int side, const CellColumn& b) const {
  const ControlVars& c = m_.ctl;
  const int wallMode = c.WetDryColumnMode;
  const bool shallowWalls = wallMode == 9 || wallMode == 10 || wallMode == 13;
  if (!shallowWalls && !(o_.singleCellWalls && a.n == 1 && b.n == 1)) return false;
  // The two grid points of the side, by the corners of column a.
  double d[2];
  for (int p = 0; p < 2; ++p) {
    const int q = SideEdgeCorner[side][p];
    d[p] = depth(a.i + ColumnCornerDi[q], a.j + ColumnCornerDj[q]);
  }
  // Shallow walls (F 159 value 2 = 9, 10, 13): both points too shallow.
  if (shallowWalls) {
    const double wallDepth = wallMode == 9 ? c.MinDepth : wallMode == 10 ? 0.0 : c.MinDepth2;
    if (d[0] < wallDepth && d[1] < wallDepth) return true;
  }
  // F 64 12: two single-cell columns with too little water between them.
  return o_.singleCellWalls && a.n == 1 && b.n == 1 && std::max(d[0], 0.0) + std::max(d[1], 0.0) < c.F86Value;
}

CornerLevels MainColumnRules::levels(const CellColumn& c, int q, int place) const {
  const int pi = c.i + ColumnCornerDi[q], pj = c.j + ColumnCornerDj[q];
  const int L = m_.NoLevelsIJ(pi, pj);
  const double b = m_.Zgrid(pi, pj, 1), s = m_.Zgrid(pi, pj, MaxK_);
  const int k = c.level(place);
  const double parts = L - 1 + 1e-10;
  double tBottom = (MaxK_ + 1 - k) / parts, tTop = (MaxK_ - k) / parts;
  const bool marked = m_.ColumnFlag3(pi, pj) != 0;
  // Steep points of F 64 7: the spacing of the levels goes on below the bed.
  if (o_.steepPointsGoBelowBed && marked) {
    auto below = [&](double t) {
      if (t < 1e-10 || b > s) t = 0.0;
      return b * t + (1.0 - t) * s;
    };
    return {below(tBottom), below(tTop)};
  }
  // The highest level below the surface a corner has, `lowest` parts above
  // the bed, written as the levels are: a squeezed cell then meets the
  // level of the lowest cell with the same bits, not 1e-10 of a part away.
  int lowest = 1;
  if (o_.thickLowestCells && marked) lowest = std::clamp(m_.ColumnWork3(pi, pj), 1, std::max(L - 1, 1));
  const double cap = (L - 1 - lowest) / parts;
  if (place > 1) tBottom = std::min(tBottom, cap);
  tTop = std::min(tTop, cap);
  double B = b;
  if (o_.mode == 2)
    B = std::min(b, s - m_.ctl.MinColumnDepth);
  else if (o_.mode == 3 && marked)
    B = std::min(b, s - m_.ctl.MinDepth2);
  CornerLevels z{depthLevel(tBottom, B, b, s), depthLevel(tTop, B, b, s)};
  if (o_.mode == 4) {
    int cut[5];
    cornerCuts(c.i, c.j, cut);
    if (cut[q] > 0 && place <= cut[q]) {
      const double step = L < 2 ? 0.0 : std::max(s - b, 0.0) / L;
      z.bottom -= (cut[q] + 1 - place) * step;
      z.top -= (cut[q] - place) * step;
    }
  }
  return z;
}

CellBuild MainColumnRules::build(Model& m, int cell, const CellColumn& c, int place) const {
  return o_.fromNeighbours ? addCellFromNeighbours(m, cell, c.i, c.j, c.level(place)) : addCell(m, cell);
}

void MainColumnRules::prepare(const Block& b) {
  if (o_.mode == 3) markSteepPoints(m_, b, 0.37);
  // The cut counts of all columns are known before any cell is built, so
  // that two neighbouring columns see each other's counts.
  if (o_.mode == 4) {
    int cut[5];
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i)
        m_.ColumnFlag3(i, j) = m_.NoCellsIJ(i, j) > 0 ? cornerCuts(i, j, cut) : 0;
  }
}

BlockBuild generateMainAlgorithmBlock(Model& m, int blockNumber) {
  ControlVars& c = m.ctl;
  GridTopology& t = m.grid;
  Block& b = m.grid.blocks[blockNumber];
  const int MaxK = c.MaxK;

  if (c.MinColumnDepth < 0.0) c.MinColumnDepth = c.MinDepth;

  // Nested blocks may get a common water surface or bed level.
  if (b.level > 0 && (c.NestedSurfaceMode == 1 || c.NestedSurfaceMode == 2)) {
    const int k = c.NestedSurfaceMode == 1 ? MaxK : 1;
    for (int j = b.jstart - 1; j <= b.jend; ++j)
      for (int i = b.istart - 1; i <= b.iend; ++i) m.Zgrid(i, j, k) = c.NestedLevelValue;
  }

  const double factor = (b.level > 0 ? 1.0 : c.DepthScale) / (1e-10 + t.MaxDepth);
  if (c.F425Option > 0) {
    levelsPerColumn(m, b.istart, b.iend, b.jstart, b.jend, factor);
    cleanDryColumns(m, b.istart, b.iend, b.jstart, b.jend);
    setBlockPointFlags(m);
  }
  levelsPerColumn(m, b.istart, b.iend, b.jstart, b.jend, factor);
  cleanDryColumns(m, b.istart, b.iend, b.jstart, b.jend);
  cellsPerColumn(m, b.istart, b.iend, b.jstart, b.jend);
  columnWetDryHelper(m, b.istart, b.iend, b.jstart, b.jend);
  if (c.F394Option > 0 && blockNumber == 1) markGroupSurfaceColumns(m);
  clearOutblockedColumns(m, b);

  // Block 1 keeps a cell wherever the region water level stands (F 371).
  if (c.LevelRegions > 50 && t.NoColumns > 0 && blockNumber == 1 && !m.BregionLevel.null() && !m.BcellIJ.null())
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) {
        const int col = m.BcellIJ(i, j);
        if (col > 0 && col <= t.NoColumns && static_cast<size_t>(col) < m.BregionLevel.size() &&
            m.BregionLevel[col] > -10.0)
          m.NoCellsIJ(i, j) = std::max(m.NoCellsIJ(i, j), 1);
      }

  // Numbering: column by column, the cells of a column consecutive from the
  // lowest up, the top cell always at level MaxK.
  MainColumnRules rules(m, {.mode = c.GridCheckMode});
  numberColumns(m, b, rules, c.F165Option != 0);
  rules.prepare(b);
  return buildColumnCells(m, b, rules);
}

bool unstructuredArraysFull(const Model& m) {
  const GridTopology& t = m.grid;
  const ControlVars& c = m.ctl;
  return t.NoPoints >= c.MaxPoints - 1 || t.NoSurfaces >= c.MaxFlater - 1 || t.NoCells >= c.MaxCeller - 1;
}

}  // namespace nivra
