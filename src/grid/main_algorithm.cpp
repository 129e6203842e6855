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

#include "grid/grid.h"
#include "model/grid_algorithms.h"
#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

namespace {

// Grid points of the corners 1..4 of cell column (i, j) relative to (i, j):
// (i-1, j-1), (i, j-1), (i, j), (i-1, j); corners 5..8 lie above them.
constexpr int CornerDi[5] = {0, -1, 0, 0, -1};
constexpr int CornerDj[5] = {0, -1, -1, 0, 0};

// A fraction of the depth counted from the surface, with its snaps.
double levelAt(double t, double B, double bed, double surface) {
  if (t > 0.99999)
    t = 1.0;
  else if (t < 1e-10)
    t = 0.0;
  if (bed > surface) t = 0.0;
  return B * t + (1.0 - t) * surface;
}

}  // namespace

void levelsPerColumn(Model& m, int i1, int i2, int j1, int j2, double factor) {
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
        const double x = std::pow(std::max(d * factor, 0.0), c.LevelExponent) * top;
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
        const int pi = i + CornerDi[q], pj = j + CornerDj[q];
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
      for (int q = 1; q <= 4; ++q) flag(i + CornerDi[q], j + CornerDj[q]) = mark;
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

namespace {

// Builds the cells of one block after they are numbered.
class BlockCells {
 public:
  BlockCells(Model& m, const Block& b) : m_(m), c_(m.ctl), b_(b), MaxK_(m.ctl.MaxK), mode_(m.ctl.GridCheckMode) {}

  void setSlopeMarks();
  void computeCutCounts();
  BlockBuild build();

 private:
  double bed(int i, int j) const { return m_.Zgrid(i, j, 1); }
  double surface(int i, int j) const { return m_.Zgrid(i, j, MaxK_); }
  double depth(int i, int j) const { return surface(i, j) - bed(i, j); }
  // Corner cuts of column (i, j) on a steep bed (F 159 value 5 = 4); the
  // column's count is the largest of them.
  int cornerCuts(int i, int j, int cut[5]) const;
  int neighbour(int i, int j, int ii, int jj, bool blockEdge, int n, int k, int place) const;
  void cornerLevels(int i, int j, int k, int place, const int cut[5]);

  Model& m_;
  const ControlVars& c_;
  const Block& b_;
  const int MaxK_;
  const int mode_;  // F 159 value 5
};

void BlockCells::setSlopeMarks() {
  auto slope = [&](int i0, int j0, int i1, int j1) {
    const double dx = m_.Xgrid(i1, j1) - m_.Xgrid(i0, j0), dy = m_.Ygrid(i1, j1) - m_.Ygrid(i0, j0);
    return (bed(i1, j1) - bed(i0, j0)) / std::sqrt(dx * dx + 1e-20 + dy * dy);
  };
  for (int j = b_.jstart; j <= b_.jend; ++j)
    for (int i = b_.istart; i <= b_.iend; ++i) {
      const double si = slope(i - 1, j, i, j);
      if (si > 0.37) m_.ColumnFlag3(i, j) = 1;
      if (si < -0.37) m_.ColumnFlag3(i - 1, j) = 1;
      const double sj = slope(i, j - 1, i, j);
      if (sj > 0.37) m_.ColumnFlag3(i, j) = 1;
      if (sj < -0.37) m_.ColumnFlag3(i, j - 1) = 1;
    }
}

int BlockCells::cornerCuts(int i, int j, int cut[5]) const {
  for (int q = 0; q <= 4; ++q) cut[q] = 0;
  double x[5], y[5], z[5];
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + CornerDi[q], pj = j + CornerDj[q];
    x[q] = m_.Xgrid(pi, pj);
    y[q] = m_.Ygrid(pi, pj);
    z[q] = bed(pi, pj);
  }
  // Normal of the bed plane spanned by the diagonals 1-3 and 4-2.
  const double ax = x[3] - x[1], ay = y[3] - y[1], az = z[3] - z[1];
  const double bx = x[2] - x[4], by = y[2] - y[4], bz = z[2] - z[4];
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz) + 1e-20;
  if (std::abs(nz) / length >= 0.93969 || std::abs(nz) < 1e-20) return 0;  // bed slope under 20 degrees
  // The plane through the lowest corner bed; ties keep the first of the
  // corners (i-1, j), (i, j), (i, j-1), (i-1, j-1).
  static constexpr int order[4] = {4, 3, 2, 1};
  int low = order[0];
  for (int q : order)
    if (z[q] < z[low]) low = q;
  int largest = 0;
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + CornerDi[q], pj = j + CornerDj[q];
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

// The cut counts of all columns are known before any cell is built, so
// that two neighbouring columns see each other's counts.
void BlockCells::computeCutCounts() {
  int cut[5];
  for (int j = b_.jstart; j <= b_.jend; ++j)
    for (int i = b_.istart; i <= b_.iend; ++i)
      m_.ColumnFlag3(i, j) = m_.NoCellsIJ(i, j) > 0 ? cornerCuts(i, j, cut) : 0;
}

// The neighbour cell on one lateral side of the cell at level k (its place
// in the column counted from 1 at the bottom) of column (i, j) with n cells;
// (ii, jj) is the column beyond that side.
int BlockCells::neighbour(int i, int j, int ii, int jj, bool blockEdge, int n, int k, int place) const {
  if (blockEdge) return 0;
  const int nb = m_.NoCellsIJ(ii, jj);
  if (nb <= 0) return 0;
  const int e = n - nb;
  int cell;
  if (e == 0)
    cell = m_.CellIJK(ii, jj, k);
  else if (place == 1)
    cell = m_.CellIJK(ii, jj, MaxK_ - nb + 1);  // the lowest cells are always joined
  else if (e < 1 || place > e + 1)
    cell = m_.CellIJK(ii, jj, k);
  else
    cell = 0;  // the deeper column's extra cells face a wall
  if (mode_ == 4) {
    const int C = m_.ColumnFlag3(i, j), Cb = m_.ColumnFlag3(ii, jj);
    const int atCut = m_.CellIJK(ii, jj, MaxK_ - nb + std::min(Cb + 1, nb));
    if (place == C + 1 || (place <= C && place <= Cb))
      cell = atCut;
    else if (place > Cb && place <= C)
      cell = 0;
  }
  return cell;
}

void BlockCells::cornerLevels(int i, int j, int k, int place, const int cut[5]) {
  auto& Z = m_.grid.BuildCornerZ;
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + CornerDi[q], pj = j + CornerDj[q];
    const int L = m_.NoLevelsIJ(pi, pj);
    const double b = bed(pi, pj), s = surface(pi, pj);
    const double parts = L - 1 + 1e-10;
    // The highest level below the surface a corner has, L - 2 parts down,
    // written as the levels are: a squeezed cell then meets the level of
    // the lowest cell with the same bits, not 1e-10 of a part away.
    const double cap = (L - 2) / parts;
    double tBottom = (MaxK_ + 1 - k) / parts;
    if (place > 1) tBottom = std::min(tBottom, cap);
    const double tTop = std::min((MaxK_ - k) / parts, cap);
    double B = b;
    if (mode_ == 2)
      B = std::min(b, s - c_.MinColumnDepth);
    else if (mode_ == 3 && m_.ColumnFlag3(pi, pj) != 0)
      B = std::min(b, s - c_.MinDepth2);
    double zb = levelAt(tBottom, B, b, s), zt = levelAt(tTop, B, b, s);
    if (mode_ == 4 && cut[q] > 0 && place <= cut[q]) {
      const double step = L < 2 ? 0.0 : std::max(s - b, 0.0) / L;
      zb -= (cut[q] + 1 - place) * step;
      zt -= (cut[q] - place) * step;
    }
    Z[q] = zb;
    Z[q + 4] = zt;
  }
}

BlockBuild BlockCells::build() {
  GridTopology& t = m_.grid;
  const int wallMode = c_.WetDryColumnMode;
  const double wallDepth = wallMode == 9 ? c_.MinDepth : wallMode == 10 ? 0.0 : c_.MinDepth2;
  const bool shallowWalls = wallMode == 9 || wallMode == 10 || wallMode == 13;
  int cut[5] = {0, 0, 0, 0, 0};

  for (int j = b_.jstart; j <= b_.jend; ++j)
    for (int i = b_.istart; i <= b_.iend; ++i) {
      const int n = m_.NoCellsIJ(i, j);
      if (n <= 0) continue;
      for (int q = 1; q <= 4; ++q) {
        const int pi = i + CornerDi[q], pj = j + CornerDj[q];
        t.BuildCornerX[q] = t.BuildCornerX[q + 4] = m_.Xgrid(pi, pj);
        t.BuildCornerY[q] = t.BuildCornerY[q + 4] = m_.Ygrid(pi, pj);
      }
      if (mode_ == 4) cornerCuts(i, j, cut);
      // A side whose two grid points are both too shallow is a wall.
      auto shallowSide = [&](int ai, int aj, int bi, int bj) {
        return shallowWalls && depth(ai, aj) < wallDepth && depth(bi, bj) < wallDepth;
      };
      const bool wallS = shallowSide(i, j - 1, i - 1, j - 1), wallE = shallowSide(i, j, i, j - 1),
                 wallN = shallowSide(i, j, i - 1, j), wallW = shallowSide(i - 1, j - 1, i - 1, j);

      for (int k = MaxK_ - n + 1; k <= MaxK_; ++k) {
        const int place = k - (MaxK_ - n);
        const int cell = m_.CellIJK(i, j, k);
        cornerLevels(i, j, k, place, cut);
        auto& nb = t.BuildNeighbour;
        nb[1] = wallS ? 0 : neighbour(i, j, i, j - 1, j == b_.jstart, n, k, place);
        nb[2] = wallE ? 0 : neighbour(i, j, i + 1, j, i == b_.iend, n, k, place);
        nb[3] = wallN ? 0 : neighbour(i, j, i, j + 1, j == b_.jend, n, k, place);
        nb[4] = wallW ? 0 : neighbour(i, j, i - 1, j, i == b_.istart, n, k, place);
        nb[5] = m_.CellIJK(i, j, k - 1);
        nb[6] = m_.CellIJK(i, j, k + 1);

        // Faces already made by the west, south and lower neighbours; a
        // face is shared only with a neighbour that names this cell back.
        auto& S = t.BuildSurface;
        S.fill(0);
        if (const int w = nb[4]; w != 0 && i > b_.istart && m_.Ccelle[w] == cell) S[4] = m_.Csurfe[w];
        if (const int s = nb[1]; s != 0 && j > b_.jstart && m_.Ccelln[s] == cell) S[1] = m_.Csurfn[s];
        if (place > 1) S[5] = m_.Csurft[nb[5]];

        if (addCell(m_, cell) != CellBuild::Added || unstructuredArraysFull(m_)) return BlockBuild::Full;
      }
    }
  return BlockBuild::Done;
}

}  // namespace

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
  if (c.F394Option > 0) notAvailable(m, "markGroupSurfaceColumns");

  // Outblocked areas never get cells.
  const int ni = static_cast<int>(m.NoCellsIJ.rows()), nj = static_cast<int>(m.NoCellsIJ.cols());
  const int records = std::min(c.NoOutblocked, static_cast<int>(c.Outblocked.size()) - 1);
  for (int r = 1; r <= records; ++r) {
    const OutblockedRec& o = c.Outblocked[r];
    for (int i = std::max(o.istart, 0); i <= std::min(o.iend, ni - 1); ++i)
      for (int j = std::max(o.jstart, 0); j <= std::min(o.jend, nj - 1); ++j) m.NoCellsIJ(i, j) = 0;
  }
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i)
      if (m.OutblockedIJ(i, j) == 1) m.NoCellsIJ(i, j) = 0;

  // Block 1 keeps a cell wherever the region water level stands (F 371).
  if (c.LevelRegions > 50 && t.NoColumns > 0 && blockNumber == 1 && !m.Bwork5e0.null() && !m.BcellIJ.null())
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) {
        const int col = m.BcellIJ(i, j);
        if (col > 0 && col <= t.NoColumns && static_cast<size_t>(col) < m.Bwork5e0.size() &&
            m.Bwork5e0[col] > -10.0)
          m.NoCellsIJ(i, j) = std::max(m.NoCellsIJ(i, j), 1);
      }

  // Numbering: column by column, the cells of a column consecutive from the
  // lowest up, the top cell always at level MaxK.
  const bool reversed = c.F165Option != 0;
  for (int jj = b.jstart; jj <= b.jend; ++jj) {
    const int j = reversed ? b.jend + b.jstart - jj : jj;
    for (int i = b.istart; i <= b.iend; ++i) {
      const int n = m.NoCellsIJ(i, j);
      if (n <= 0) continue;
      m.Zgrid(i, j, 0) = t.NoCells + 1;
      for (int k = MaxK - n + 1; k <= MaxK; ++k) m.CellIJK(i, j, k) = ++t.NoCells;
    }
  }

  BlockCells cells(m, b);
  if (c.GridCheckMode == 3) cells.setSlopeMarks();
  if (c.GridCheckMode == 4) cells.computeCutCounts();
  return cells.build();
}

bool unstructuredArraysFull(const Model& m) {
  const GridTopology& t = m.grid;
  const ControlVars& c = m.ctl;
  return t.NoPoints >= c.MaxPoints - 1 || t.NoSurfaces >= c.MaxFlater - 1 || t.NoCells >= c.MaxCeller - 1;
}

}  // namespace nivra
