#pragma once
// The coarse levels of a grid: the grid levels of grid sequencing and the
// multigrid levels of the solvers.

namespace nivra {

struct Model;

// ---- coarse grid levels for grid sequencing (grid_levels.cpp) ----
// After a generation with F 152 >= 2: the levels 2..F 152 as blocks behind
// the ordinary ones (Block.coarse = the level), level 2 one cell per wet
// column, every further level one cell per 2 x 2 cells of the level before,
// all on the points of the grid; MgCellMap links every cell to its parent
// and every level cell to its children; CellIJK(i, j, L - 1) names the
// level-L cell of the square starting at column (i, j). Replaces the
// blocks, cells and surfaces behind the generated grid (older levels, a
// column layer). When the cells or surfaces of F 65 run out the message is
// logged and the level in hand stays incomplete. On return FirstCell..
// LastCell is the last level built.
void buildGridLevels(Model& m);

// ---- coarse multigrid levels (multigrid_levels.cpp) ----
// Builds the hierarchy of the multigrid solvers anew from the present grid
// (F 168 above 0; the drivers call it at the start of a run and after every
// regeneration): coarse cells NoCells + 1 on, level 1 one per water column
// of the blocks with skip 0, active 1 and extra 0, each further level one
// per 2 x 2 group of the level below; level L in block record NoBlocks + L
// (skip 2, coarse L + 1), its cells linked to their horizontal neighbours of
// the same level (across block borders too, and across non-matching block
// interfaces through the extra surfaces), MgCellMap holding parents and
// children, CellIJK layer L the level-L cell anchored at (i, j).
// MultigridLevels = trunc(ln(largest block extent + 2)) + 3, held to the
// block records and CellIJK layers there are; levels 1..MultigridLevels - 1
// are built, and a coarsest level of one cell is dropped. Ends the run with
// -1 when the coarse cells would pass MaxCeller (F 65), with -44 when a
// block reaches the last grid line in j (G 1) or no block record is left,
// with 1 when the cell maps were not made. Returns 0.
int SetupMultigrid(Model& m);

}  // namespace nivra
