#pragma once
// The block table of the structured multi-block grid and the connections
// that join grid points of different blocks.
//
// A block is a rectangle of cell columns in the structured index space: its
// cells are (i, j) with i = istart..iend and j = jstart..jend, its grid
// points run from istart-1 to iend and from jstart-1 to jend. All blocks
// share the structured arrays (Xgrid, Ygrid, Zgrid, ...) of the model.
#include <array>
#include <cmath>

#include "model/index_range.h"

namespace nivra {

// ---- one block ----
// A default Block is the record the control-file reader lays down before it
// reads: every field 0 except `visible`.
struct Block {
  int istart = 0, iend = 0;          // range of cell indices i
  int jstart = 0, jend = 0;          // range of cell indices j (jend must stay below MaxJ)
  int bedstart = 0, bedend = 0;      // first and last column of the block (column tables)
  int level = 0;                     // nesting: 0 ordinary, 1 nested, 2 nested in a nested block
  int skip = 0;                      // 1 = left out of grid generation and most loops
  int kstart = 0;                    // 1 = columns follow bed to surface; else a fixed-level block
  int kend = 0;                      // cells per column of a fixed-level block
  int coarse = 0;                    // non-zero for coarse level blocks (grid sequencing, multigrid)
  int active = 0;                    // 1 while the block belongs to the current computation pass
  int visible = 1;                   // 1 = drawn by the user interface
  int extra = 0;                     // 1 = the extra last block of a slide or groundwater run
  int option1 = 0, option2 = 0, option3 = 0;  // stored with the block in the grid files
  int cellstart = 0, cellend = 0;    // first and last cell, written by the generator
  int surfstart = 0, surfend = 0;    // first and last surface generated for the block
  int pointstart = 0, pointend = 0;  // first and last point generated for the block
  double thickness = 0.0;            // vertical extent of a fixed-level block (m)
  double zhigh = 0.0;                // top level of a fixed-level block (m)
};

// The values a block gets when the grid editor or a koosurf import makes it:
// the given cell ranges, columns from bed to surface with MaxK levels, the
// nesting level, the file options (1, 0, 1 for an ordinary block, 0 for a
// nested one), visible, and no fixed-level extent. The other fields (ranges
// of the generator and the column tables, skip, coarse, active, extra) are
// not touched.
inline void setCreationValues(Block& b, int istart, int iend, int jstart, int jend, int level, int MaxK) {
  b.istart = istart;
  b.iend = iend;
  b.jstart = jstart;
  b.jend = jend;
  b.kstart = 1;
  b.kend = MaxK;
  b.level = level;
  const int ordinary = level == 0 ? 1 : 0;
  b.option1 = ordinary;
  b.option2 = 0;
  b.option3 = ordinary;
  b.visible = 1;
  b.thickness = 0.0;
  b.zhigh = 0.0;
}

// Loops over ordinary blocks leave out skipped blocks and coarse level blocks.
inline bool isOrdinaryBlock(const Block& b) { return b.skip != 1 && b.coarse == 0; }
// A block whose columns have a fixed number of evenly spaced cells.
inline bool isFixedLevelBlock(const Block& b) { return b.kstart != 1; }

// ---- multigrid level records ----
// The coarse levels of the multigrid solvers live in the block records after
// the last grid block: level L in record NoBlocks + L, marked by skip 2 and
// coarse L + 1 (so every loop over blocks 1..NoBlocks leaves them out), its
// coarse cells numbered after the grid's cells.
inline constexpr int MultigridLevelSkip = 2;

// MultigridLevels for a grid whose largest block spans `extent` grid lines
// plus 2: trunc(ln extent) + 3, the logarithm taken in single precision as
// the program always did (an extent below 1 counts as 1).
inline int multigridLevelsFor(int extent) {
  return static_cast<int>(std::log(static_cast<float>(extent < 1 ? 1 : extent))) + 3;
}

// Whether record b is the level-1 record of the multigrid hierarchy.
inline bool isMultigridLevel1(const Block& b) { return b.skip > 0 && b.coarse == 2; }

// ---- block connections ----
// Joins grid point (i1, j1) to grid point (i2, j2) (note the field order).
struct Connection {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
};

// ---- the table ----
struct BlockTable {
  static constexpr int MaxBlocks = 100;       // records 0..99; record 0 holds no block
  static constexpr int MaxBlockNumber = MaxBlocks - 1;  // blocks are numbered 1..99
  static constexpr int MaxConnections = 200;  // connection records 0..199

  std::array<Block, MaxBlocks> blocks{};
  int NoBlocks = 0;         // blocks 1..NoBlocks
  int BlockFieldMax = 0;    // largest `level` over the blocks, set by the generator
  int RefinedBlock = 0;     // the block of three times finer grid lines of F 130, 0 for none
  int ExtraBlockBuilt = 0;  // 1 once the sediment block of a slide or groundwater run has been built
  int SavedNoBlocks = 0;    // block count at the end of the last generation (grid-file headers)

  std::array<Connection, MaxConnections> connections{};
  int NoConnections = 0;    // connection records 0..NoConnections-1
};

// ---- walks over the blocks ----
// The numbers of the ordinary blocks (isOrdinaryBlock) among 1..NoBlocks, in
// order, never past the last record of the table. Use it as a range:
//   for (int b : ordinaryBlocks(m.grid)) { const Block& B = m.grid.blocks[b]; ... }
inline auto ordinaryBlocks(const BlockTable& t) {
  const int last = t.NoBlocks < BlockTable::MaxBlockNumber ? t.NoBlocks : BlockTable::MaxBlockNumber;
  return IndexRange(1, last, [&t](int b) { return isOrdinaryBlock(t.blocks[b]); });
}

// The extra block of a slide or groundwater run is a copy of block `src`
// laid beyond it in j, two grid lines apart: its cell ranges.
struct BlockPlace {
  int istart = 0, iend = 0, jstart = 0, jend = 0;
};
inline BlockPlace extraBlockPlace(const Block& src) {
  return {src.istart, src.iend, src.jend + 3, 2 * src.jend - src.jstart + 3};
}
// Whether block b is the extra block of a run that has one (`extraRun`:
// F 236 2 or more, or a groundwater run): marked so, or, in a table read
// back from a grid file (which keeps no mark), a block after block 1 in
// the extra block's place beside it.
inline bool isExtraBlock(const BlockTable& t, int b, bool extraRun) {
  if (b < 1 || b >= BlockTable::MaxBlocks) return false;
  const Block& k = t.blocks[b];
  if (k.extra == 1) return true;
  if (!extraRun || b < 2) return false;
  const BlockPlace p = extraBlockPlace(t.blocks[1]);
  return k.istart == p.istart && k.iend == p.iend && k.jstart == p.jstart && k.jend == p.jend;
}

// The last block marked extra (Block.extra = 1): the block in which sand
// slides move and groundwater flows; 0 when the grid has none.
inline int lastExtraBlock(const BlockTable& t) {
  for (int k = t.NoBlocks < BlockTable::MaxBlockNumber ? t.NoBlocks : BlockTable::MaxBlockNumber; k >= 1; --k)
    if (t.blocks[k].extra == 1) return k;
  return 0;
}

}  // namespace nivra
