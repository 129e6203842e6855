// Blocks and the structured grid: making, sizing and dropping blocks, the
// connections that join grid points of different blocks, and small helpers
// on the grid-point columns (depth, bottom cell, fixed levels).
//
// Every operation that writes a block or a connection checks the table's
// room first, and nothing is written into the structured arrays outside the
// grid lines 0..MaxI and 0..MaxJ that G 1 gave: a refused operation changes
// nothing, returns a negative code and says why in the message line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "grid/initial_bed.h"
#include "grid/structured_grid.h"
#include "model/grid_joins.h"
#include "model/model.h"

namespace nivra {

namespace {

void refuse(Model& m, const char* format, int a = 0, int b = 0) {
  char text[MessageLine::Capacity];
  std::snprintf(text, sizeof text, format, a, b);
  m.WarningText.set(text);
}

int refuseBeyondGrid(Model& m) {
  m.WarningText.set(" Error, increase the G 1 values in control file and try again ");
  return BlockBeyondGrid;
}

// The largest grid line in i and j that the structured arrays hold and G 1
// allows (-1 while the arrays are not allocated: no point is inside).
struct GridLimit {
  int i = -1, j = -1;
};

GridLimit gridLimit(const Model& m) {
  if (m.Xgrid.null()) return {};
  return {std::min(m.ctl.MaxI, static_cast<int>(m.Xgrid.rows()) - 2),
          std::min(m.ctl.MaxJ, static_cast<int>(m.Xgrid.cols()) - 2)};
}

bool pointWithinGrid(const Model& m, int i, int j) {
  const GridLimit g = gridLimit(m);
  return i >= 0 && j >= 0 && i <= g.i && j <= g.j;
}

}  // namespace

// ---- blocks ----

bool blockWithinGrid(const Model& m, const Block& b) {
  return b.istart >= 1 && b.jstart >= 1 && b.iend <= m.ctl.MaxI && b.jend <= m.ctl.MaxJ;
}

int appendBlock(Model& m, int istart, int iend, int jstart, int jend, int level) {
  BlockTable& t = m.grid;
  const int b = t.NoBlocks + 1;
  if (b < 1 || b > BlockTable::MaxBlockNumber) {
    refuse(m, " Error: no room for more than %d blocks ", BlockTable::MaxBlockNumber);
    return BlockTableFull;
  }
  Block made = t.blocks[b];
  setCreationValues(made, istart, iend, jstart, jend, level, m.ctl.MaxK);
  if (!blockWithinGrid(m, made)) return refuseBeyondGrid(m);
  t.blocks[b] = made;
  t.NoBlocks = b;
  return b;
}

int sizeBlock(Model& m, int b, int linesI, int linesJ, int level) {
  BlockTable& t = m.grid;
  if (b == t.NoBlocks + 1 && b > BlockTable::MaxBlockNumber) {
    refuse(m, " Error: no room for more than %d blocks ", BlockTable::MaxBlockNumber);
    return BlockTableFull;
  }
  // A new block follows the last one; any other number must be a block.
  if (b < 1 || b > t.NoBlocks + 1 || b > BlockTable::MaxBlockNumber) {
    refuse(m, " Error: there is no block %d to size ", b);
    return NoSuchBlock;
  }
  // Blocks lie side by side in j: a block starts one grid line after the
  // last line of the block before it.
  const int previousEnd = b == 1 ? 0 : t.blocks[b - 1].jend;
  Block sized = t.blocks[b];
  setCreationValues(sized, 2, linesI, previousEnd + 2, previousEnd + linesJ, level, m.ctl.MaxK);
  if (!blockWithinGrid(m, sized)) return refuseBeyondGrid(m);
  t.blocks[b] = sized;
  t.NoBlocks = std::max(t.NoBlocks, b);
  return b;
}

void deleteLastBlock(Model& m) {
  if (m.grid.NoBlocks > 0) --m.grid.NoBlocks;
}

void setInitialBed(Model& m, int b) {
  if (b < 1 || b > std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber) || m.BedIJ.null() || m.Zgrid.null() ||
      m.Zgrid.extent(2) < 2)
    return;
  const Block& blk = m.grid.blocks[b];
  const int lastI = std::min({blk.iend, static_cast<int>(m.BedIJ.extent(1)) - 1, static_cast<int>(m.Zgrid.extent(0)) - 1});
  const int lastJ = std::min({blk.jend, static_cast<int>(m.BedIJ.extent(2)) - 1, static_cast<int>(m.Zgrid.extent(1)) - 1});
  for (int i = std::max(blk.istart - 1, 0); i <= lastI; ++i)
    for (int j = std::max(blk.jstart - 1, 0); j <= lastJ; ++j) m.BedIJ(0, i, j) = m.Zgrid(i, j, 1);
}

// ---- block connections ----

int addConnection(Model& m, const Connection& c) {
  BlockTable& t = m.grid;
  if (t.NoConnections < 0 || t.NoConnections >= BlockTable::MaxConnections) {
    refuse(m, " Error: no room for more than %d block connections ", BlockTable::MaxConnections);
    return ConnectionTableFull;
  }
  t.connections[t.NoConnections] = c;
  return t.NoConnections++;
}

int connectPoints(Model& m, int i1, int j1, int i2, int j2) {
  if (!pointWithinGrid(m, i1, j1) || !pointWithinGrid(m, i2, j2)) {
    const bool first = !pointWithinGrid(m, i1, j1);
    refuse(m, " Error: grid point %d %d is outside the grid ", first ? i1 : i2, first ? j1 : j2);
    return PointBeyondGrid;
  }
  const int index = addConnection(m, Connection{.i1 = i1, .i2 = i2, .j1 = j1, .j2 = j2});
  if (index < 0) return index;
  m.Xgrid(i1, j1) = m.Xgrid(i2, j2);
  m.Ygrid(i1, j1) = m.Ygrid(i2, j2);
  return index;
}

void deleteLastConnection(Model& m) {
  if (m.grid.NoConnections > 0) --m.grid.NoConnections;
}

bool isConnectionPoint(const Model& m, int i, int j) {
  const int n = std::clamp(m.grid.NoConnections, 0, BlockTable::MaxConnections);
  for (int c = 0; c < n; ++c) {
    const Connection& k = m.grid.connections[c];
    if ((k.i1 == i && k.j1 == j) || (k.i2 == i && k.j2 == j)) return true;
  }
  return false;
}

namespace {

// A block of the river whose border the connections join: ordinary, of
// the first nesting level, neither a coarse level nor an extra block (the
// refined window of F 130 meets its block by a rule of its own).
bool joinsRiver(const Block& b) { return isOrdinaryBlock(b) && b.level == 0 && b.extra == 0; }

// The first block of the river that holds grid point p on its border, 0
// for none.
int borderBlockOf(const Model& m, JoinPoint p) {
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  for (int k = 1; k <= blocks; ++k)
    if (joinsRiver(m.grid.blocks[k]) && onBlockBorder(m.grid.blocks[k], p.i, p.j)) return k;
  return 0;
}

// Calls fn(other) for every point that a connection joins to point p.
template <class Fn>
void forJoinedPoints(const Model& m, JoinPoint p, Fn&& fn) {
  const int n = std::clamp(m.grid.NoConnections, 0, BlockTable::MaxConnections);
  for (int c = 0; c < n; ++c) {
    const Connection& k = m.grid.connections[c];
    if (k.i1 == p.i && k.j1 == p.j) fn(JoinPoint{k.i2, k.j2});
    if (k.i2 == p.i && k.j2 == p.j) fn(JoinPoint{k.i1, k.j1});
  }
}

bool neighbours(JoinPoint a, JoinPoint b) { return std::abs(a.i - b.i) + std::abs(a.j - b.j) == 1; }

// The misfit of the cell edge from p to q on the border of block k: both
// ends joined to points of one other block that are no cell edge of it.
JoinMisfit edgeMisfit(const Model& m, int k, JoinPoint p, JoinPoint q) {
  JoinMisfit found;
  forJoinedPoints(m, p, [&](JoinPoint pp) {
    const int other = borderBlockOf(m, pp);
    if (other == 0 || other == k || found.block) return;
    bool meets = false, joined = false;
    JoinPoint qq{};
    forJoinedPoints(m, q, [&](JoinPoint x) {
      if (borderBlockOf(m, x) != other) return;
      joined = true;
      if (neighbours(pp, x) && onBlockBorder(m.grid.blocks[other], x.i, x.j)) meets = true;
      else qq = x;
    });
    if (joined && !meets) found = {k, p, q, other, pp, qq};
  });
  return found;
}

}  // namespace

JoinMisfit joinMisfit(const Model& m) {
  if (m.grid.NoConnections <= 0) return {};
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  for (int k = 1; k <= blocks; ++k) {
    const Block& b = m.grid.blocks[k];
    if (!joinsRiver(b)) continue;
    JoinMisfit f;
    // The four borders, edge by edge.
    for (int i = b.istart; i <= b.iend && !f.block; ++i)
      for (int j : {b.jstart - 1, b.jend})
        if (!f.block) f = edgeMisfit(m, k, {i - 1, j}, {i, j});
    for (int j = b.jstart; j <= b.jend && !f.block; ++j)
      for (int i : {b.istart - 1, b.iend})
        if (!f.block) f = edgeMisfit(m, k, {i, j - 1}, {i, j});
    if (f.block) return f;
  }
  return {};
}

void requireJoinsThatMeet(Model& m) {
  const JoinMisfit f = joinMisfit(m);
  if (!f.block) return;
  fatal(m.log, 1,
        "Error: the join of blocks %d and %d does not line up: the cell edge from grid point (%d, %d) to (%d, %d) "
        "of block %d is joined to the grid points (%d, %d) and (%d, %d) of block %d, which are no cell edge of it, "
        "so no face of the join would carry water (a wall). Connect only points whose cell edges meet one to one, "
        "with as many grid lines along the join in both blocks\n",
        f.block, f.other, f.p.i, f.p.j, f.q.i, f.q.j, f.block, f.pp.i, f.pp.j, f.qq.i, f.qq.j, f.other);
}

Block& beginTrailingBlock(Model& m) {
  GridState& g = m.grid;
  const int number = g.NoBlocks + 1;
  if (number > BlockTable::MaxBlockNumber)
    fatal(m.log, -44, "Error in allocation of blocks: %d blocks, at most %d can be used\n\n", number,
          BlockTable::MaxBlockNumber);
  Block& b = g.blocks[number];
  b.cellstart = g.NoCells + 1;
  b.surfstart = g.NoSurfaces + 1;
  b.pointstart = g.NoPoints + 1;
  return b;
}

void endTrailingBlock(Model& m, Block& b) {
  GridState& g = m.grid;
  g.NoBlocks = static_cast<int>(&b - g.blocks.data());
  b.cellend = g.NoCells;
  b.surfend = g.NoSurfaces;
  b.pointend = g.NoPoints;
  g.FirstCell = b.cellstart;
  g.LastCell = g.NoCells;
}

// ---- grid-point columns ----

double pointDepth(const Model& m, int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1); }

int bottomCell(const Model& m, int i, int j) {
  if (m.Zgrid.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= m.Zgrid.extent(0) ||
      static_cast<size_t>(j) >= m.Zgrid.extent(1))
    return 0;
  const double cell = m.Zgrid(i, j, 0);
  return cell >= 1.0 && cell < 2147483647.0 ? static_cast<int>(cell) : 0;
}

double fixedBlockLevel(const Block& b, int k, int MaxK) {
  return b.zhigh - (MaxK - k) * b.thickness / b.kend;
}

int setFixedBlockLevels(Model& m, int b) {
  if (b < 1 || b > BlockTable::MaxBlockNumber) {
    refuse(m, " Error: there is no block %d ", b);
    return NoSuchBlock;
  }
  const Block& blk = m.grid.blocks[b];
  const int MaxK = m.ctl.MaxK;
  // kend cells need the levels MaxK-kend..MaxK, all above the bottom-cell
  // entry at k = 0.
  if (blk.kend < 1 || blk.kend > MaxK - 1) {
    refuse(m, " Error: block %d has %d cells per column, at most MaxK - 1 ", b, blk.kend);
    return BadFixedLevels;
  }
  if (m.Zgrid.null() || !pointWithinGrid(m, blk.istart - 1, blk.jstart - 1) ||
      !pointWithinGrid(m, blk.iend, blk.jend))
    return refuseBeyondGrid(m);
  for (int i = blk.istart - 1; i <= blk.iend; ++i)
    for (int j = blk.jstart - 1; j <= blk.jend; ++j)
      for (int k = MaxK - blk.kend; k <= MaxK; ++k) m.Zgrid(i, j, k) = fixedBlockLevel(blk, k, MaxK);
  return 0;
}

}  // namespace nivra
