#pragma once
// The extra block of a slide or groundwater run (F 236 2 and above, F 262
// 1 and above) holds the soil under the river: a copy of block 1's plan
// grid, laid in record 2 beside it. The generation drops the extra block
// of the previous grid (the last block) and builds the new one under
// block 1, so the river it lies under is one block. Under a river of
// several blocks the extra block would be written over block 2 and the
// blocks after it dropped: the grid would keep block 1's cells alone. The
// generation (letter Y, Generate > 3D Grid) refuses such a river before
// it changes anything.
#include <string>

#include "model/blocks.h"
#include "model/c_locale.h"
#include "model/control_vars.h"

namespace nivra {

inline bool extraBlockRun(const ControlVars& c) { return c.SlideMode >= 2 || c.GroundwaterMode >= 1; }

// Whether blocks a and b hold the same cell columns.
inline bool sameColumns(const Block& a, const Block& b) {
  return a.istart == b.istart && a.iend == b.iend && a.jstart == b.jstart && a.jend == b.jend;
}

// The river's blocks: the ordinary blocks but the extra block of a slide
// or groundwater run (also one read back from a grid file, found by its
// place) and a block on block 1's columns (letter Y reads "koosurf" over
// a grid of one block read by U), which adds no river.
inline int riverBlockCount(const BlockTable& t, bool extraRun) {
  int n = 0;
  for (int b : ordinaryBlocks(t))
    if (!isExtraBlock(t, b, extraRun) && (b == 1 || !sameColumns(t.blocks[b], t.blocks[1]))) ++n;
  return n;
}

// The reason (for exit code 1) when a slide or groundwater run would lay
// its extra block under a river of more than one block; "" otherwise.
inline std::string extraBlockRiverFault(const ControlVars& c, const BlockTable& t) {
  const int river = extraBlockRun(c) ? riverBlockCount(t, true) : 0;
  if (river <= 1) return "";
  const bool slide = c.SlideMode >= 2;
  return cformat("Error for %s in control: the %s block (%s) is laid under a river of one block, and the blocks "
                 "hold a river of %d blocks: the grid would lay it over block 2 and keep block 1's cells alone. Compute "
                 "%s on a river of one block, or leave out %s\n",
                 slide ? "F 236" : "F 262", slide ? "slide" : "groundwater", slide ? "F 236 2 and above" : "F 262",
                 river, slide ? "the slide block" : "the groundwater", slide ? "F 236" : "F 262");
}

}  // namespace nivra
