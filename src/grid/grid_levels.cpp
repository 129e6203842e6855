// Coarse grid levels for grid sequencing (F 152): the water flow is solved
// on a sequence of grids from coarse to fine and back. After the
// three-dimensional grid of the ordinary blocks (level 1) come, one block
// each:
//
//   level 2      one cell per wet column, from its bed to its surface;
//   level L > 2  one cell per square of 2 x 2 cells of level L - 1.
//
// A level cell is made on the corner points of the cells it covers (no
// point is created) and knows them through MgCellMap: entry 0 of every
// cell is its parent on the next coarser level, entries 1..4 of a level
// cell its children (a level-2 cell: the bottom and, with more levels, the
// top cell of its column). CellIJK(i, j, L - 1) names the level-L cell
// whose first child column is (i, j).
//
// The levels follow the grid of the last generation: every call replaces
// the blocks, cells and surfaces an earlier call (or a column layer) put
// behind it, so two calls after one generation give the same levels.
#include <algorithm>
#include <array>

#include "grid/cells.h"
#include "grid/coarse_levels.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

constexpr const char* CellsFull =
    "Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.\n"
    " \t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n";
constexpr const char* SurfacesFullLevel2 =
    "Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n"
    " \t\t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n";
constexpr const char* SurfacesFullCoarser =
    "Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n"
    " \t\t\t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n";

// Order in which a level cell makes its surfaces: east, west, south, north.
constexpr int LateralOrder[4] = {MeshView::East, MeshView::West, MeshView::South, MeshView::North};

class LevelBuilder {
 public:
  explicit LevelBuilder(Model& m)
      : m_(m),
        g_(m.grid),
        v_(m.mesh),
        cells_(std::min({m.ctl.MaxCeller, m.mesh.cellSlots, static_cast<int>(m.MgCellMap.rows()),
                         static_cast<int>(m.C2Dlayer.size())})),
        surfaces_(std::min(m.ctl.MaxFlater, m.mesh.surfaceSlots)),
        mapEntries_(static_cast<int>(m.MgCellMap.cols())),
        levelPlanes_(static_cast<int>(m.CellIJK.extent(2))) {}

  bool usable() const { return mapEntries_ >= 2 && cells_ > 0 && surfaces_ > 0; }
  // Appends level L; false when the arrays are full (the level is incomplete).
  bool level(int L);

 private:
  int& levelCell(int i, int j, int L) { return m_.CellIJK(i, j, L - 1); }
  // The level-L cell of block b at (i, j), 0 outside the block or the map.
  int cellIn(const Block& b, int i, int j, int L) {
    if (i < b.istart || i > b.iend || j < b.jstart || j > b.jend) return 0;
    return levelCell(i, j, L);
  }
  // A new level cell with no links yet; false when the cells are full.
  bool newCell(int& N);
  bool numberLevel2(const Block& b);
  bool numberCoarser(const Block& b, int L);
  bool buildCell(int N, const std::array<int, 9>& corner, const std::array<int, 7>& nb, int L);
  bool full(const char* format) {
    m_.log.tryWrite(format, g_.NoPoints, g_.NoSurfaces, g_.NoCells);
    return false;
  }

  Model& m_;
  GridState& g_;
  const MeshView& v_;
  int cells_;        // level cells must stay below this number
  int surfaces_;     // and their surfaces below this one
  int mapEntries_;   // entries per cell of MgCellMap (2 or 5)
  int levelPlanes_;  // planes of CellIJK
};

bool LevelBuilder::newCell(int& N) {
  N = ++g_.NoCells;
  if (g_.NoCells > m_.ctl.MaxCeller - 3 || g_.NoCells >= cells_) return full(CellsFull);
  for (int d = 1; d <= 6; ++d) v_.surf[d][N] = v_.nbr[d][N] = 0;
  for (int e = 0; e < mapEntries_; ++e) m_.MgCellMap(N, e) = 0;
  m_.C2Dlayer[N] = 0;
  return true;
}

// Level 2: one cell per wet column; every cell of the column names it.
bool LevelBuilder::numberLevel2(const Block& b) {
  const int top = m_.ctl.GridLevels > 2 && mapEntries_ > 4 ? 4 : 0;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      const int bottom = bottomCell(m_, i, j);
      if (!v_.isCell(bottom)) continue;
      int N;
      if (!newCell(N)) return false;
      levelCell(i, j, 2) = N;
      m_.MgCellMap(N, 1) = bottom;
      int c = bottom;
      for (int x : cellsUp(v_, bottom)) {
        if (x >= N) break;  // the level cells are numbered after the grid's
        m_.MgCellMap(x, 0) = N;
        c = x;
      }
      if (top) m_.MgCellMap(N, top) = c;
    }
  return true;
}

// Level L > 2: one cell per square of four level-(L-1) cells of the block,
// squares starting every t = 2^(L-2) grid lines from the block's start.
bool LevelBuilder::numberCoarser(const Block& b, int L) {
  const int t = 1 << (L - 2), h = t / 2;
  for (int i = b.istart; i <= b.iend; i += t)
    for (int j = b.jstart; j <= b.jend; j += t) {
      const int child[5] = {0, cellIn(b, i, j, L - 1), cellIn(b, i, j + h, L - 1), cellIn(b, i + h, j + h, L - 1),
                            cellIn(b, i + h, j, L - 1)};
      if (!child[1] || !child[2] || !child[3] || !child[4]) continue;
      int N;
      if (!newCell(N)) return false;
      levelCell(i, j, L) = N;
      for (int e = 1; e <= 4; ++e) {
        m_.MgCellMap(N, e) = child[e];
        m_.MgCellMap(child[e], 0) = N;
      }
    }
  return true;
}

// The links, corners and surfaces of level cell N. A lateral surface is
// made once, by the first of the two cells, and named by both.
bool LevelBuilder::buildCell(int N, const std::array<int, 9>& corner, const std::array<int, 7>& nb, int L) {
  int added = 2;
  for (int d : LateralOrder) added += v_.surf[d][N] == 0;
  if (g_.NoSurfaces + added >= std::min(m_.ctl.MaxFlater - 1, surfaces_))
    return full(L == 2 ? SurfacesFullLevel2 : SurfacesFullCoarser);
  for (int q = 1; q <= 8; ++q) v_.corner[q][N] = corner[q];
  for (int d = 1; d <= 6; ++d) v_.nbr[d][N] = nb[d];
  auto surface = [&](int d, int other) {
    const int s = ++g_.NoSurfaces;
    const bool first = CellIsFcell1[d];
    v_.fcell1[s] = first ? N : other;
    v_.fcell2[s] = first ? other : N;
    for (int q = 0; q < 4; ++q) v_.fpoint[q + 1][s] = corner[FaceCorner[d][q]];
    v_.surf[d][N] = s;
    if (other != 0) v_.surf[MeshView::opposite(d)][other] = s;
  };
  for (int d : LateralOrder)
    if (v_.surf[d][N] == 0) surface(d, nb[d]);
  surface(MeshView::Bottom, 0);
  surface(MeshView::Top, 0);
  return true;
}

bool LevelBuilder::level(int L) {
  if (L - 1 >= levelPlanes_ || (L > 2 && mapEntries_ < 5)) return true;  // no room in the maps: no such level
  Block& lb = beginTrailingBlock(m_);
  // Nothing of an earlier block stays in the record. No columns of its
  // own: loops over the columns of all blocks find none in it.
  lb = Block{.istart = 1, .iend = 0, .jstart = 1, .jend = 0, .coarse = L, .cellstart = lb.cellstart,
             .surfstart = lb.surfstart, .pointstart = lb.pointstart};

  // Level blocks are coarse: the ordinary blocks are those of the grid.
  for (int b : ordinaryBlocks(g_))
    if (!(L == 2 ? numberLevel2(g_.blocks[b]) : numberCoarser(g_.blocks[b], L))) return false;
  const int t = L == 2 ? 1 : 1 << (L - 2), h = t / 2;
  for (int b : ordinaryBlocks(g_)) {
    const Block& blk = g_.blocks[b];
    const bool rowsFirst = L == 2;  // level 2 in the generator's order, the coarser ones i outer
    const int outerEnd = rowsFirst ? blk.jend : blk.iend;
    for (int o = rowsFirst ? blk.jstart : blk.istart; o <= outerEnd; o += t)
      for (int in = rowsFirst ? blk.istart : blk.jstart; in <= (rowsFirst ? blk.iend : blk.jend); in += t) {
        const int i = rowsFirst ? in : o, j = rowsFirst ? o : in;
        const int N = levelCell(i, j, L);
        if (N == 0) continue;
        std::array<int, 9> corner{};
        if (L == 2) {
          const int bottom = m_.MgCellMap(N, 1), top = columnTop(v_, bottom);
          for (int q = 1; q <= 4; ++q) {
            corner[q] = v_.corner[q][bottom];
            corner[q + 4] = v_.corner[q + 4][top];
          }
        } else {
          // Corner K from the child at that corner of the square.
          const int at[5] = {0, levelCell(i, j, L - 1), levelCell(i + h, j, L - 1), levelCell(i + h, j + h, L - 1),
                             levelCell(i, j + h, L - 1)};
          for (int q = 1; q <= 4; ++q) {
            corner[q] = v_.corner[q][at[q]];
            corner[q + 4] = v_.corner[q + 4][at[q]];
          }
        }
        const std::array<int, 7> nb = {0, cellIn(blk, i, j - t, L), cellIn(blk, i + t, j, L), cellIn(blk, i, j + t, L),
                                       cellIn(blk, i - t, j, L), 0, 0};
        if (!buildCell(N, corner, nb, L)) return false;
      }
  }

  endTrailingBlock(m_, lb);
  if (g_.NoConnections > 0) linkFreeSidesAcrossEdges(m_, g_.FirstCell, g_.LastCell);
  return true;
}

}  // namespace

void buildGridLevels(Model& m) {
  GridState& g = m.grid;
  // Back to the end of the last generation: the blocks, cells and surfaces
  // of older levels or a column layer are replaced.
  g.NoBlocks = g.SavedNoBlocks;
  g.NoSurfaces = g.SavedNoSurfaces;
  g.NoExtraSurfaces = g.SavedNoExtraSurfaces;
  g.NoConnections = g.SavedNoConnections;
  g.NoCells = g.NoCellsBase;
  if (!m.CellIJK.null())
    std::fill(&m.CellIJK(0, 0, 0), &m.CellIJK(0, 0, 0) + m.CellIJK.extent(0) * m.CellIJK.extent(1) * m.CellIJK.extent(2),
              0);
  if (m.MgCellMap.null() || m.C2Dlayer.null()) return;
  refreshMeshView(m);
  LevelBuilder levels(m);
  if (!levels.usable()) return;
  for (int L = 2; L <= m.ctl.GridLevels; ++L)
    if (!levels.level(L)) break;
  refreshMeshView(m);
}

}  // namespace nivra
