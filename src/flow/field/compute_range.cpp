// The computation range of the water-flow equations: the cells and surfaces
// every driver solves on.
#include <algorithm>

#include "flow/field/field.h"
#include "model/model.h"

namespace nivra {

namespace {

// The span of the blocks that G 25 gives a pass number above 0, from the
// first cell and surface of the lowest to the last of the highest (blocks
// between selected ones lie inside it). With no block selected the range
// stays FirstCell = NoCells, LastCell = 1 (empty once there are two cells).
// G 25 entries beyond the last block select nothing: such a block has no
// cells, and taking its empty record would pull the range down to cell 0.
void selectedBlocks(Model& m) {
  GridState& g = m.grid;
  const ControlVars& c = m.ctl;
  g.FirstCell = g.NoCells;
  g.LastCell = 1;
  g.FirstSurface = g.NoSurfaces;
  g.LastSurface = 1;
  const int n = std::min(c.NoBlocksInFile, g.NoBlocks);
  for (int b = 1; b <= n; ++b) {
    if (c.BlocksInFile[b] <= 0) continue;
    const Block& blk = g.blocks[b];
    g.FirstCell = std::min(g.FirstCell, blk.cellstart);
    g.LastCell = std::max(g.LastCell, blk.cellend);
    g.FirstSurface = std::min(g.FirstSurface, blk.surfstart);
    g.LastSurface = std::max(g.LastSurface, blk.surfend);
  }
}

}  // namespace

int ComputeRange(Model& m) {
  const ControlVars& c = m.ctl;
  GridState& g = m.grid;
  if (c.GridLevels > 0) return 0;  // the grid-level driver sets its own ranges
  const int n = c.NoBlocksInFile;
  const bool extraLast = g.NoBlocks >= 1 && g.blocks[g.NoBlocks].extra > 0;
  if (extraLast && (n > 0 || c.TransientSediment != 0)) {
    // Everything but the extra block of a slide or groundwater run.
    const Block& before = g.blocks[g.NoBlocks - 1];
    g.FirstCell = 1;
    g.LastCell = before.cellend;
    g.FirstSurface = 1;
    g.LastSurface = before.surfend;
  } else if (n > 0) {
    selectedBlocks(m);
  } else {
    g.FirstCell = 1;
    g.LastCell = g.NoCells;
    g.FirstSurface = 1;
    g.LastSurface = g.NoSurfaces;
  }
  return 0;
}

}  // namespace nivra
