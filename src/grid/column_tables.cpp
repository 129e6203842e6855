// Column tables: the water columns of the grid, the cells above one
// structured (i, j) position of a block, walked from the bottom cell up.
//
// The columns are numbered once, block by block, i outer and j inner, wet
// or dry, and the numbering is kept for every later grid of the same blocks
// (the transfer of the flow field to a new grid relies on it). Every call
// rebuilds what the new grid changes: the bottom cell, cell count and depth
// of each column and the column of each cell. On the way the tables of the
// previous grid are kept for the transfer, the flow field is moved to the
// new cells, and the boundary surfaces of the discharge groups are found
// anew, between the pause points 5 and 6 at which the user can hold a
// running computation.
#include <algorithm>

#include "grid/columns.h"
#include "grid/geometry.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/pause_point.h"

namespace nivra {

namespace {

// Holds the thread at a numbered pause point with its text in the message
// line, while the user keeps the pause flag at that point.
void pauseAt(Model& m, PausePoints pauses, int point, const char* text) {
  if (pauses == PausePoints::Wait) pausePoint(m, point, text);
}

// Blocks whose cell columns count (skipped and coarse level blocks do not).
bool hasColumns(const Block& b) { return b.skip == 0 && b.coarse == 0; }

// The tables exist once the unstructured arrays are made.
bool tablesExist(const Model& m) {
  return !m.BcellIJ.null() && !m.Bkooi.null() && !m.Bkooj.null() && !m.Barea.null() && !m.Bcellt.null() &&
         !m.Bnocells.null() && !m.Bdepth.null() && !m.Bcellt_old.null() && !m.Bnocells_old.null() &&
         !m.Bdepth_old.null() && !m.Cbedcell.null() && !m.m_armap.null() && !m.Zgrid.null();
}

// Slots of the per-column arrays.
size_t columnSlots(const Model& m) {
  return std::min({m.Bkooi.size(), m.Bkooj.size(), m.Barea.size(), m.Bcellt.size(), m.Bnocells.size(),
                   m.Bdepth.size(), m.Bcellt_old.size(), m.Bnocells_old.size(), m.Bdepth_old.size()});
}

// Every block with columns must lie on the structured arrays, and the
// columns must fit the per-column arrays; otherwise the run ends here
// rather than write outside them.
void checkBlocksFitTables(Model& m) {
  const GridState& g = m.grid;
  const long long ni = static_cast<long long>(std::min({m.BcellIJ.rows(), m.m_armap.rows(), m.Zgrid.extent(0)}));
  const long long nj = static_cast<long long>(std::min({m.BcellIJ.cols(), m.m_armap.cols(), m.Zgrid.extent(1)}));
  if (g.NoBlocks >= BlockTable::MaxBlocks)
    fatal(m.log, -1, "Error in column tables: %d blocks, at most %d can be used\n\n", g.NoBlocks,
          BlockTable::MaxBlockNumber);
  long long columns = 0;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (!hasColumns(blk) || blk.iend < blk.istart || blk.jend < blk.jstart) continue;
    if (blk.istart < 0 || blk.jstart < 0 || blk.iend >= ni || blk.jend >= nj)
      fatal(m.log, -1, "Error in column tables: block %d lies outside the grid of the G 1 data set\n\n", b);
    columns += (blk.iend - blk.istart + 1LL) * (blk.jend - blk.jstart + 1LL);
  }
  if (columns >= static_cast<long long>(columnSlots(m)))
    fatal(m.log, -1, "Error in column tables: %lld columns, the arrays hold %lld\n\n", columns,
          static_cast<long long>(columnSlots(m)) - 1);
}

// The bottom cell of the cell column (i, j) held in Zgrid level 0.
int bottomCellAt(const Model& m, int i, int j) {
  const double cell = m.Zgrid(i, j, 0);
  return cell >= 1.0 && cell < 2147483647.0 ? static_cast<int>(cell) : 0;
}

// Whether a block that holds columns covers (i, j) with its columns
// grown by `corners` grid lines towards the lower indices (1: its grid
// points, istart - 1 .. iend).
bool blockCovers(const Model& m, int i, int j, int corners) {
  const GridState& g = m.grid;
  for (int b = 1; b <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
    const Block& blk = g.blocks[b];
    if (hasColumns(blk) && i >= blk.istart - corners && i <= blk.iend && j >= blk.jstart - corners && j <= blk.jend)
      return true;
  }
  return false;
}

}  // namespace

bool hasColumn(const Model& m, int i, int j) { return blockCovers(m, i, j, 0); }
bool hasGridPoint(const Model& m, int i, int j) { return blockCovers(m, i, j, 1); }

namespace {

// The columns the numbering gives a block: its cells, for a block with columns.
long long columnsOfBlock(const Block& blk) {
  if (!hasColumns(blk)) return 0;
  return std::max(blk.iend - blk.istart + 1LL, 0LL) * std::max(blk.jend - blk.jstart + 1LL, 0LL);
}

}  // namespace

long long columnCount(const BlockTable& t) {
  long long total = 0;
  for (int b = 1; b <= t.NoBlocks; ++b) total += columnsOfBlock(t.blocks[b]);
  return total;
}

std::string columnsOfOtherBlocks(const Model& m) {
  const GridState& g = m.grid;
  if (g.NoColumns == 0) return "";
  if (const long long have = columnCount(g); have != g.NoColumns)
    return cformat("the blocks have %lld columns, the grid %d", have, g.NoColumns);
  // The numbering gave each block a run of columns from its first corner
  // cell to its last (BcellIJ): a block sized or moved since has other
  // corners, which the run does not number or numbers at another length.
  auto numberAt = [&](int i, int j) {
    const bool inside = i >= 0 && j >= 0 && static_cast<size_t>(i) < m.BcellIJ.rows() &&
                        static_cast<size_t>(j) < m.BcellIJ.cols();
    return inside ? m.BcellIJ(i, j) : 0;
  };
  for (int b = 1; b <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
    const Block& blk = g.blocks[b];
    if (!hasColumns(blk) || blk.iend < blk.istart || blk.jend < blk.jstart) continue;
    const long long cells = (blk.iend - blk.istart + 1LL) * (blk.jend - blk.jstart + 1LL);
    const int first = numberAt(blk.istart, blk.jstart), last = numberAt(blk.iend, blk.jend);
    if (first >= 1 && last - first + 1LL == cells) continue;
    return cformat("block %d spans cells i %d to %d, j %d to %d, which the grid's columns were not made for", b,
                   blk.istart, blk.iend, blk.jstart, blk.jend);
  }
  return "";
}

namespace {

// The run of columns (bedstart .. bedend) every block takes in the
// numbering: block by block, a block with columns the next numbers, one
// per cell, any other block the empty run after the columns before it.
void numberBlockRuns(GridState& g) {
  long long n = 0;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    Block& blk = g.blocks[b];
    blk.bedstart = static_cast<int>(n + 1);
    n += columnsOfBlock(blk);
    blk.bedend = static_cast<int>(n);
  }
}

// Numbers the columns of every block with columns, block by block,
// i outer and j inner; each starts dry.
void numberColumns(Model& m) {
  GridState& g = m.grid;
  g.NoColumns = static_cast<int>(columnCount(g));
  std::fill(m.BcellIJ.row(0), m.BcellIJ.row(0) + m.BcellIJ.rows() * m.BcellIJ.cols(), 0);
  numberBlockRuns(g);
  int n = 0;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (hasColumns(blk))
      for (int i = blk.istart; i <= blk.iend; ++i)
        for (int j = blk.jstart; j <= blk.jend; ++j) {
          ++n;
          m.BcellIJ(i, j) = n;
          m.Barea[n] = m.m_armap(i, j);
          m.Bkooi[n] = i;
          m.Bkooj[n] = j;
          m.Bnocells[n] = 0;
          m.Bcellt[n] = 0;
          m.Bdepth[n] = 0.0;
        }
  }
  m.Cbedcell[0] = 0;
  if (static_cast<size_t>(n) < m.BgroupFlow.size()) std::fill(m.BgroupFlow.data() + 1, m.BgroupFlow.data() + n + 1, 0.0);
  if (static_cast<size_t>(n) < m.SlideColumnMap.size())
    std::fill(m.SlideColumnMap.data() + 1, m.SlideColumnMap.data() + n + 1, 0);
}

// Bottom cell, cell count and depth of every column, and the column
// of every cell, walked up from the bottom cell.
void walkColumns(Model& m) {
  const GridState& g = m.grid;
  const int cellSlots = static_cast<int>(std::min({m.Cbedcell.size(), m.Ccellt.size(), m.Ckdist.size()}));
  const int columns = static_cast<int>(columnSlots(m));
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (!hasColumns(blk)) continue;
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        const int col = m.BcellIJ(i, j);
        if (col <= 0 || col >= columns) continue;  // a position the numbering does not know
        int c = bottomCellAt(m, i, j);
        if (c >= cellSlots) c = 0;
        m.Bcellt[col] = c;
        int count = 0;
        double halfHeights = 0.0;
        for (int x : cellsUp(m.mesh, c)) {
          if (x >= cellSlots) break;  // past the column and height arrays
          m.Cbedcell[x] = col;
          ++count;
          halfHeights += m.Ckdist[x];
        }
        m.Bnocells[col] = count;
        m.Bdepth[col] = 2.0 * halfHeights;
      }
  }
  m.Cbedcell[0] = 0;
}

// The depth-averaged layer (F 68 = 1 or above 2) has one cell per wet
// column in a block of its own that holds no columns; each layer cell,
// kept at level 1 of its column's cell map, takes the number of its water
// column.
void numberLayerCells(Model& m) {
  const int mode = m.ctl.Hydrostatic;
  if ((mode != 1 && mode <= 2) || m.C2Dlayer.null() || m.CellIJK.null() || m.CellIJK.extent(2) < 2) return;
  const int cells = static_cast<int>(std::min(m.C2Dlayer.size(), m.Cbedcell.size()));
  const GridState& g = m.grid;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (!hasColumns(blk)) continue;
    for (int i = blk.istart; i <= blk.iend && static_cast<size_t>(i) < m.CellIJK.extent(0); ++i)
      for (int j = blk.jstart; j <= blk.jend && static_cast<size_t>(j) < m.CellIJK.extent(1); ++j) {
        const int c = m.CellIJK(i, j, 1);
        if (c > 0 && c < cells && m.C2Dlayer[c] == 1) m.Cbedcell[c] = m.BcellIJ(i, j);
      }
  }
}

// The columns under the bottom-cell surfaces of the discharge
// groups (F 394), built once: while group 1 has no list. A column comes
// once per such surface. A list that would pass its capacity ends the run
// with nothing of it stored.
int groupColumnLists(Model& m) {
  if (m.ctl.F394Option <= 0 || m.flow.groups[1].noColumns != 0) return 0;
  const MeshView& v = m.mesh;
  const int cells = slotsOf(m.Cbedcell);
  // The column of the bottom cell behind surface s; 0 for any other surface.
  auto columnBehind = [&](int s) {
    if (!v.isSurface(s)) return 0;
    const int c = v.fcell1[s] != 0 ? v.fcell1[s] : v.fcell2[s];
    return c < cells && isBottomCell(v, c) ? m.Cbedcell[c] : 0;
  };
  for (int k = 1; k <= 9; ++k) {
    DischargeGroup& group = m.flow.groups[k];
    if (group.surfaces < 1) continue;
    const int listed = group.listedSurfaces();
    long long n = 0;
    for (int e = 1; e <= listed; ++e) n += columnBehind(group.surfaceList[e]) != 0;
    if (n > DischargeGroup::MaxColumns)
      fatal(m.log, -1, "Error: discharge group %d would list %lld columns, more than the %d its record holds\n", k,
            n, DischargeGroup::MaxColumns);
    group.noColumns = 0;
    for (int e = 1; e <= listed; ++e)
      if (const int b = columnBehind(group.surfaceList[e])) group.appendColumn(b);
  }
  return 0;
}

// Copies cells 1..cells of one cell array into another, as far as both reach.
void copyCells(Array<double>& to, const Array<double>& from, int cells) {
  const long long n = std::min<long long>({cells, static_cast<long long>(to.size()) - 1,
                                           static_cast<long long>(from.size()) - 1});
  if (n > 0) std::copy(from.data() + 1, from.data() + 1 + n, to.data() + 1);
}

}  // namespace

void checkColumnTablesFit(Model& m) {
  if (tablesExist(m)) checkBlocksFitTables(m);
}

namespace {

// Numbers the columns when the tables number none, or not the columns the
// blocks have now (a block added from a surface-grid file, deleted or
// sized after they were made: columnsOfOtherBlocks); true when it did.
// Tables that number the blocks' columns keep their lines, and every block
// record takes its run in them again: a record put back from before the
// numbering (the koosurf block of a grid made again) holds none, and the
// walks over a block's columns (bed concentrations, eddy viscosity, bed
// figures) would find no column of it.
bool numberColumnsOfEveryBlock(Model& m) {
  if (m.grid.NoColumns != 0 && columnsOfOtherBlocks(m).empty()) {
    numberBlockRuns(m.grid);
    return false;
  }
  numberColumns(m);
  return true;
}

// Bottom cell, cell count and depth of every column, the column of every
// cell and of every cell of the depth-averaged layer; the nested links of
// columns numbered anew.
void walkEveryColumn(Model& m, bool numberedNow) {
  std::fill(m.Cbedcell.data(), m.Cbedcell.data() + m.Cbedcell.size(), 0);
  walkColumns(m);
  numberLayerCells(m);
  if (numberedNow && !m.Bcolmark.null() && m.grid.NoNestedElements > 1) linkNestedColumns(m);
}

}  // namespace

void tableColumns(Model& m) {
  if (!tablesExist(m)) return;
  checkBlocksFitTables(m);
  walkEveryColumn(m, numberColumnsOfEveryBlock(m));
}

int rebuildColumnTables(Model& m) { return rebuildColumnTables(m, PausePoints::Wait); }

int rebuildColumnTables(Model& m, PausePoints pauses) {
  GridState& g = m.grid;
  StepOutcome out;

  pauseAt(m, pauses, 5, "PauseFlag = 5, before interpolation");
  const bool tables = tablesExist(m);
  if (tables) {
    checkBlocksFitTables(m);
    const bool numberedNow = numberColumnsOfEveryBlock(m);
    const int columns = std::min(g.NoColumns, static_cast<int>(columnSlots(m)) - 1);
    // The tables of the grid before this generation, for the transfer.
    if (g.BoundaryInterpolationNeeded == 1)
      for (int b = 1; b <= columns; ++b) {
        m.Bcellt_old[b] = m.Bcellt[b];
        m.Bnocells_old[b] = m.Bnocells[b];
        m.Bdepth_old[b] = m.Bdepth[b];
      }
    walkEveryColumn(m, numberedNow);
    if (!m.Bwork5a0.null())
      std::fill(m.Bwork5a0.data() + 1, m.Bwork5a0.data() + std::min<size_t>(columns + 1, m.Bwork5a0.size()), 0.0);
    // The flow field moves to the new cells (transient runs keep the old
    // values), and the discharge groups find their boundary surfaces anew.
    if (g.BoundaryInterpolationNeeded == 1 && !m.Cxvel_old.null()) out.keep(extrapolateToNewGrid(m));
    out.keep(m.services.InterpolateBoundary(m));
    out.keep(groupColumnLists(m));
  }
  pauseAt(m, pauses, 6, "PauseFlag = 6, after interpolation");

  // The levels or half heights of this grid, for the next transfer.
  if (m.ctl.ExtrapolateMode == 0)
    copyCells(m.Cwork3e8, m.Czcenter, g.NoCells);
  else if (m.ctl.ExtrapolateMode == 2)
    copyCells(m.Cwork404, m.Ckdist, g.NoCells);
  return out.result;
}

}  // namespace nivra
