#pragma once
// Steps along the grid lines across the joins of blocks: from a grid point
// to the next one, from a grid cell to the one beside it, and the walk
// over the cells of a cross-section that runs on through the blocks joined
// along it. All are look-ups in the grid's join table (model/grid_joins.h)
// through the copies of the points of the blocks in the present pass
// (`joinedCopies`), so they give what the same walk gives on one block.
// Beside them, the other face of a join between two cells, from the
// cells' links.
#include <algorithm>

#include "model/bed_level_moves.h"

namespace nivra {

// One step along the grid lines from point p of block `block`: `to` lies
// (di, dj) from `from`, both points of `block`, where `from` is p itself
// or, off p's block at a join, the copy of p in the block joined there.
// block 0: no point lies there. Where p has copies in several blocks (a
// point where three or more blocks meet) the step goes into the first that
// holds it, or into block `into` alone when it is given.
struct GridStep {
  GridPoint from, to;
  int block = 0;
};
GridStep stepAlongGrid(const Model& m, int block, GridPoint p, int di, int dj, int into = 0);

// A grid cell (i, j) of block `block` (column (i, j) lies between grid
// points i - 1 .. i and j - 1 .. j); block 0: none.
struct GridCell {
  int i = 0, j = 0, block = 0;
};
// The grid cell one step (di, dj) along the grid lines (one of them 1 or
// -1, the other 0) from cell (i, j) of block `block`: the next cell of the
// block, or beyond the block's edge at a join the cell of the block joined
// there that shares the edge (found from the copies of the edge's two
// points, as stepAlongGrid finds them). Block 0 beyond an edge no block
// is joined to.
GridCell cellBeside(const Model& m, int block, int i, int j, int di, int dj);

// ---- faces at the joins ----
// Blocks joined by connections keep a face of each block's own where they
// meet: the side of a cell on the join and the side of the cell across
// that faces it are two surfaces, both between the same two cells, where
// within a block two cells share one.

// The other surface between cell c and its neighbour on side d: the
// neighbour's own face towards c, where that is not c's face there and
// links the two cells as c's does. 0 where they share one surface, or c
// has no neighbour there.
int twinFace(const Model& m, int c, int d);

// ---- cross-sections ----
// A cross-section of the river is a grid line i of cells, j rising from
// bank to bank; where the line meets a block's edge that another block is
// joined to, it runs on through the cells of that block. A line of one
// block without joins is a whole cross-section.

// The first cell of the cross-section that runs through cell (i, j) of
// block `block`: the last one found stepping towards lower j.
GridCell firstCellOfSection(const Model& m, int block, int i, int j);

// The most cells a cross-section can hold: the grid lines j of all
// blocks. A walk takes no more steps, so joins in a ring end it.
int mostCellsOfSection(const Model& m);

// Calls fn(cell) for every cell of the cross-section through cell (i, j)
// of block `block`, from its first cell towards higher j.
template <class Fn>
void forEachCellOfSection(const Model& m, int block, int i, int j, Fn&& fn) {
  int steps = mostCellsOfSection(m);
  for (GridCell c = firstCellOfSection(m, block, i, j); c.block != 0 && steps-- > 0;
       c = cellBeside(m, c.block, c.i, c.j, 0, 1))
    fn(c);
}

// ---- the reach's cross-sections ----
// The cross-sections of a river follow one another along it, from block to
// block across the joins of their lines i. Each is named by its first cell.

// The first cell of the cross-section one step downstream (di = 1) or
// upstream (di = -1) of the one whose first cell is `first`: the section
// through the cell beside its first cell that has one along the river.
// Block 0 at the reach's end.
GridCell sectionBeside(const Model& m, GridCell first, int di);

// The first cell of the reach's first cross-section (its inflow end),
// walking upstream from the section through cell (i, j) of `block`.
GridCell firstSectionOfReach(const Model& m, int block, int i, int j);

// The most cross-sections a reach can hold: the grid lines i of all
// blocks. A walk takes no more steps, so joins in a ring end it.
int mostSectionsOfReach(const Model& m);

// Calls fn(first cell) for every cross-section of the reach that runs
// through cell (i, j) of `block`, from its first section downstream.
template <class Fn>
void forEachSectionOfReach(const Model& m, int block, int i, int j, Fn&& fn) {
  int steps = mostSectionsOfReach(m);
  for (GridCell s = firstSectionOfReach(m, block, i, j); s.block != 0 && steps-- > 0; s = sectionBeside(m, s, 1))
    fn(s);
}

}  // namespace nivra
