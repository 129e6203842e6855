// Coarse multigrid levels: the hierarchy the algebraic multigrid solvers of
// the cell and surface equations work on. The coarse cells have no arrays
// of their own: they are numbered after the last cell of the grid and kept
// in the spare tail of every per-cell array, with their horizontal links in
// the ordinary neighbour arrays, their parent and children in MgCellMap and
// one block record per level after the last grid block.
//
//   level 1       one cell per water column: MgCellMap 1 the lowest cell,
//                 2 the top cell of the column (its cells are consecutive)
//   level L >= 2  one cell per 2 x 2 group of level L-1 cells, anchored every
//                 2^(L-1) grid lines from the block's start: MgCellMap 1 the
//                 south-west, 2 north-west, 3 north-east, 4 south-east child
//
// MgCellMap entry 0 of every cell of a column, and of every coarse cell
// below the coarsest level, names its parent. CellIJK is cleared; layer L
// then holds the level-L cell anchored at (i, j). Coarse cells have no cell
// above or below them.
#include <algorithm>
#include <cmath>

#include "grid/coarse_levels.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

constexpr int MapWidth = 5;  // parent and four children

// The blocks whose columns form level 1: in the computation, not left out,
// not the extra block of a slide or groundwater run.
bool takesPart(const Block& b) { return b.skip == 0 && b.active == 1 && b.extra == 0; }

[[noreturn]] void cellCapacityError(Model& m) {
  fatal(m.log, -1,
        "Error: Number of cells in the unstructured arrays are too small\n"
        "when using the multi-grid solver, as it needs extra arrays. \n"
        "Increase the array sizes on the F 65 data set.\n"
        "Current value that needs increase: %d\n",
        m.ctl.MaxCeller);
}

// The arrays the hierarchy is written into; a model made without them (F 168
// was 0 when the arrays were allocated) cannot hold one.
void checkArrays(Model& m) {
  if (!m.MgCellMap.null() && m.MgCellMap.cols() >= static_cast<size_t>(MapWidth) && m.CellIJK.extent(2) >= 2 &&
      !m.C2Dlayer.null())
    return;
  fatal(m.log, 1,
        "Error: the multigrid levels need the cell maps MgCellMap and CellIJK, which are made when F 168 "
        "is above 0 as the arrays are allocated\n");
}

// A block that reaches the last grid line in j leaves no room for the
// level tables.
void checkBlockExtents(Model& m) {
  const GridState& g = m.grid;
  for (int b = 1; b <= g.NoBlocks; ++b)
    if (g.blocks[b].jend >= m.ctl.MaxJ)
      fatal(m.log, -44, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
  if (g.NoBlocks + 1 >= BlockTable::MaxBlocks)
    fatal(m.log, -44,
          "Error in allocation of blocks: no block record is left for the multigrid levels after block %d\n\n",
          g.NoBlocks);
}

// trunc(ln extent) + 3 from the largest block that takes part, held to the
// records left in the block table and the layers of CellIJK (levels
// 1..MultigridLevels - 1 are built).
int levelCount(const Model& m) {
  const GridState& g = m.grid;
  int extent = 0;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& k = g.blocks[b];
    if (takesPart(k)) extent = std::max({extent, k.iend - k.istart + 2, k.jend - k.jstart + 2});
  }
  const int inTable = BlockTable::MaxBlocks - g.NoBlocks;
  return std::min({multigridLevelsFor(extent), inTable, static_cast<int>(m.CellIJK.extent(2))});
}

class Hierarchy {
 public:
  explicit Hierarchy(Model& m)
      : m_(m),
        v_(m.mesh),
        map_(m.MgCellMap),
        n_(m.grid.NoCells),
        capacity_(std::min({m.ctl.MaxCeller, v_.cellSlots, static_cast<int>(map_.rows()), slotsOf(m.C2Dlayer)})),
        ni_(static_cast<int>(m.CellIJK.extent(0))),
        nj_(static_cast<int>(m.CellIJK.extent(1))) {}

  int last() const { return n_; }

  // The level-L cell anchored at (i, j); 0 outside the map.
  int at(int i, int j, int L) const {
    return i >= 0 && j >= 0 && i < ni_ && j < nj_ ? m_.CellIJK(i, j, L) : 0;
  }

  // The next coarse cell of level L at (i, j), with no parent, children or
  // links yet; the run ends when it would pass the cell arrays.
  int newCell(int i, int j, int L) {
    if (++n_ >= capacity_) cellCapacityError(m_);
    const int n = n_;
    for (int k = 0; k < MapWidth; ++k) map_(n, k) = 0;
    for (int d = MeshView::South; d <= MeshView::Top; ++d) v_.nbr[d][n] = 0;
    // A coarse cell has its regular neighbours only, whatever lists a grid
    // cell of that number had before the grid changed.
    for (Array<int>* count : {&m_.CnoEast, &m_.CnoWest, &m_.CnoSouth, &m_.CnoNorth})
      if (static_cast<size_t>(n) < count->size()) (*count)[n] = 0;
    m_.C2Dlayer[n] = 1;
    m_.CellIJK(i, j, L) = n;
    return n;
  }

  // Level 1: a cell for each water column; in a slide run that marks its
  // cells (F 236 6 and above) the column starts at its lowest marked cell,
  // and a column without one gets none.
  void columns(const Block& b) {
    const bool marked = m_.ctl.SlideMode >= 6 && !m_.Cmark.null();
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) {
        int c = bottomCell(m_, i, j);
        if (c > m_.grid.NoCells) c = 0;
        if (marked) {
          const int bottom = c;
          c = 0;
          for (int x : cellsUp(v_, bottom))
            if (m_.Cmark[x] >= 2) {
              c = x;
              break;
            }
        }
        if (c <= 0) continue;
        const int n = newCell(i, j, 1);
        map_(n, 1) = c;
        // Every cell of the column names the column's cell, the top one too.
        for (int x : cellsUp(v_, c)) {
          if (x > m_.grid.NoCells) break;
          map_(x, 0) = n;
          c = x;
        }
        map_(n, 2) = c;
      }
  }

  // The horizontal links of level 1 inside a block, from the structured
  // positions of the columns.
  void columnLinks(const Block& b) {
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) {
        const int n = at(i, j, 1);
        if (n <= 0) continue;
        v_.nbr[MeshView::East][n] = at(i + 1, j, 1);
        v_.nbr[MeshView::West][n] = at(i - 1, j, 1);
        v_.nbr[MeshView::South][n] = at(i, j - 1, 1);
        v_.nbr[MeshView::North][n] = at(i, j + 1, 1);
      }
  }

  // Across the border of a block: a column cell with no neighbour on a side
  // whose lowest cell has a fine neighbour there links to that neighbour's
  // column.
  void borderLinks(const Block& b) {
    const int columns = slotsOf(m_.Bkooi, m_.Bkooj);
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) {
        const int n = at(i, j, 1);
        if (n <= 0) continue;
        const int bed = map_(n, 1);
        for (int d = MeshView::South; d <= MeshView::West; ++d) {
          const int g = v_.nbr[d][bed];
          if (v_.nbr[d][n] != 0 || g <= 0 || g > m_.grid.NoCells) continue;
          const int col = m_.Cbedcell[g];
          if (col > 0 && col < columns) v_.nbr[d][n] = at(m_.Bkooi[col], m_.Bkooj[col], 1);
        }
      }
  }

  // Level L >= 2 over one block: 2 x 2 groups of level L-1 cells spaced f
  // grid lines apart, each linked west and south to the cell of the group
  // beside it when two of their children lie side by side.
  void groups(const Block& b, int L, int f) {
    const int h = f / 2;
    int* east = v_.nbr[MeshView::East];
    int* west = v_.nbr[MeshView::West];
    int* north = v_.nbr[MeshView::North];
    int* south = v_.nbr[MeshView::South];
    for (int j = b.jstart; j <= b.jend; j += f)
      for (int i = b.istart; i <= b.iend; i += f) {
        const bool up = j + h <= b.jend, right = i + h <= b.iend;
        const int child[5] = {0, at(i, j, L - 1), up ? at(i, j + h, L - 1) : 0,
                              up && right ? at(i + h, j + h, L - 1) : 0, right ? at(i + h, j, L - 1) : 0};
        if (child[1] + child[2] + child[3] + child[4] <= 0) continue;
        const int n = newCell(i, j, L);
        for (int k = 1; k <= 4; ++k) {
          map_(n, k) = child[k];
          if (child[k] > 0) map_(child[k], 0) = n;
        }
        const int w = i - f >= 1 ? at(i - f, j, L) : 0;
        if (w > 0 && ((child[1] > 0 && map_(w, 4) > 0) || (child[2] > 0 && map_(w, 3) > 0))) {
          west[n] = w;
          east[w] = n;
        }
        const int s = j - f >= 1 ? at(i, j - f, L) : 0;
        if (s > 0 && ((child[1] > 0 && map_(s, 2) > 0) || (child[4] > 0 && map_(s, 3) > 0))) {
          south[n] = s;
          north[s] = n;
        }
      }
  }

  // Takes the cells of level record r out of the hierarchy: their children
  // lose their parent.
  void drop(const Block& r) {
    for (int n = r.cellstart; n <= r.cellend; ++n)
      for (int k = 1; k <= 4; ++k)
        if (map_(n, k) > 0) map_(map_(n, k), 0) = 0;
  }

  // Blocks that meet along non-matching grid lines: the coarse cells of the
  // two columns of every extra interface surface, and their ancestors level
  // by level, are linked on the sides the surface joins.
  void interfaceLinks(int levels) {
    const GridTopology& t = m_.grid;
    const int extra = std::min(t.NoExtraSurfaces, static_cast<int>(m_.ExtraSurface.rows()) - 1);
    const int* below = v_.nbr[MeshView::Bottom];
    for (int e = 1; e <= extra; ++e) {
      const int s = m_.ExtraSurface(e, 0);
      if (!isInteriorFace(v_, s)) continue;
      int a = v_.fcell1[s], b = v_.fcell2[s];
      if (a > t.NoCells || b > t.NoCells || (below[a] != 0 && below[b] != 0)) continue;
      const int da = v_.ftype1[s], db = v_.ftype2[s];
      for (int L = 1; L <= levels; ++L) {
        a = map_(a, 0);
        b = map_(b, 0);
        if (a <= 0 || b <= 0) break;
        if (da >= MeshView::South && da <= MeshView::West) v_.nbr[da][a] = b;
        if (db >= MeshView::South && db <= MeshView::West) v_.nbr[db][b] = a;
      }
    }
  }

 private:
  Model& m_;
  const MeshView& v_;
  Array2<int>& map_;
  int n_;
  const int capacity_;
  const int ni_, nj_;
};

// Clears layers 0..max(levels, MaxK) + 1 of CellIJK (as far as it reaches).
void clearCellMap(Model& m, int levels) {
  Array3<int>& map = m.CellIJK;
  const int layers = std::min(std::max(levels, m.ctl.MaxK) + 2, static_cast<int>(map.extent(2)));
  for (size_t i = 0; i < map.extent(0); ++i)
    for (size_t j = 0; j < map.extent(1); ++j)
      for (int k = 0; k < layers; ++k) map(i, j, k) = 0;
}

}  // namespace

int SetupMultigrid(Model& m) {
  checkArrays(m);
  checkBlockExtents(m);
  GridState& g = m.grid;
  int levels = levelCount(m);
  clearCellMap(m, levels);
  Hierarchy h(m);

  Block& first = g.blocks[g.NoBlocks + 1];
  first = Block{};
  first.cellstart = g.NoCells + 1;
  first.surfstart = g.NoSurfaces + 1;
  first.pointstart = g.NoPoints;
  first.skip = MultigridLevelSkip;
  first.coarse = 2;
  for (int b = 1; b <= g.NoBlocks; ++b)
    if (takesPart(g.blocks[b])) h.columns(g.blocks[b]);
  first.cellend = h.last();
  first.surfend = g.NoSurfaces;
  first.pointend = g.NoPoints;
  for (int b = 1; b <= g.NoBlocks; ++b)
    if (takesPart(g.blocks[b])) h.columnLinks(g.blocks[b]);
  if (g.NoBlocks > 1 && !m.Bkooi.null() && !m.Cbedcell.null())
    for (int b = 1; b <= g.NoBlocks; ++b)
      if (g.blocks[b].skip == 0 && g.blocks[b].active == 1) h.borderLinks(g.blocks[b]);

  for (int L = 2; L < levels; ++L) {
    Block& r = g.blocks[g.NoBlocks + L];
    r = Block{};
    r.cellstart = h.last() + 1;
    const int f = static_cast<int>(std::pow(2.0f, static_cast<float>(L - 1)));
    for (int b = 1; b <= g.NoBlocks; ++b)
      if (takesPart(g.blocks[b])) h.groups(g.blocks[b], L, f);
    r.cellend = h.last();
    r.skip = MultigridLevelSkip;
    r.coarse = L + 1;
  }
  // A coarsest level of a single cell carries no information of its own.
  if (levels > 2) {
    Block& last = g.blocks[g.NoBlocks + levels - 1];
    if (last.cellend == last.cellstart) {
      h.drop(last);
      last.skip = last.coarse = 0;
      --levels;
    }
  }
  g.MultigridLevels = levels;
  h.interfaceLinks(levels);
  return 0;
}

}  // namespace nivra
