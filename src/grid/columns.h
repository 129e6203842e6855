#pragma once
// The water columns of a generated grid: the column tables, the flow field
// carried to a regenerated grid, the newly wet columns, and values read
// along a column.

#include <string>

namespace nivra {

struct Model;
struct BlockTable;

int rebuildColumnTables(Model& m);
// The columns the column tables number for the blocks: one per grid cell
// of every block that is neither skipped nor coarse.
long long columnCount(const BlockTable& t);
// Whether the grid has the cell column (i, j), wet or dry: a block that the
// column tables number (neither skipped nor a coarse level) covers it. The
// rule every reader asks of a file whose records name columns by i and j.
bool hasColumn(const Model& m, int i, int j);
// Whether the grid has the grid point (i, j): a corner of one of its
// columns (istart - 1 .. iend, jstart - 1 .. jend of such a block).
bool hasGridPoint(const Model& m, int i, int j);
// Why the column tables do not number the columns the blocks have now: a
// block added, deleted or sized since the grid was generated, whose
// columns have no line in the tables or the lines of others (a bed file
// of them would not read back, a computation would compute on a grid of
// other blocks); "" when they do, or when no columns are numbered yet.
std::string columnsOfOtherBlocks(const Model& m);

// ---- column tables and grid regeneration (column_tables.cpp, regeneration.cpp) ----
// Whether the column tables hold the thread at pause points 5 and 6: a
// computation waits there while the user keeps PauseFlag at the point; a
// call on the window thread, which alone could release it, passes.
enum class PausePoints { Wait, Pass };
// rebuildColumnTables (declared above) waits at the pause points. Numbers
// the columns when the tables number none or not those of every block
// (NoColumns is 0, or columnsOfOtherBlocks: a block added, deleted or
// sized since; block by block, i outer, j inner; wet
// or dry; BcellIJ, Bkooi, Bkooj, Barea, bedstart, bedend), else gives
// every block record its run (bedstart, bedend) in them again; keeps the
// previous Bcellt, Bnocells, Bdepth when a new grid was generated; walks
// every column up from its bottom cell for Bcellt, Bnocells, Bdepth (twice
// the sum of Ckdist) and Cbedcell; moves the flow field to the new cells
// (transient runs) and finds the discharge-group surfaces anew; keeps
// Czcenter or Ckdist for the next transfer (F 147 value 2). A block outside
// the arrays ends the run with -1. Result: 0, or the negative result of a
// step this build lacks (transfer, boundary interpolation, ...).
int rebuildColumnTables(Model& m, PausePoints pauses);
// The column tables of the grid as generated, without moving the flow
// field or finding the discharge groups: numbered as rebuildColumnTables
// numbers them (every block's columns), each column walked up from its
// bottom cell. Nothing before the arrays exist; a block outside the arrays
// ends the run with -1 (checkColumnTablesFit).
void tableColumns(Model& m);
// The check of rebuildColumnTables that refuses a grid, on its own: every
// block with columns on the structured arrays and the columns within the
// per-column arrays, else the run ends with -1 and "Error in column
// tables: ...". Changes nothing; nothing to check before the arrays exist.
void checkColumnTablesFit(Model& m);
// Moves velocities, pressure, k, epsilon, 1/Ap and concentrations from the
// old cells to the new ones, column by column, once per generation
// (GridRegenerated); then fills the newly wet columns, scales the
// concentrations to the totals the sediment loop recorded (none recorded:
// left unscaled), applies the slide-block rules of F 236 and F 339, keeps
// the new field and column tables as the old ones and holds at pause point
// 40 while asked. F 147 value 2 chooses how a column whose cell count
// changed is filled: 0 by level, 1 by index ratio, 2 by relative position
// with the column's sediment mass kept. Old or new cell ranges that leave
// the arrays are left alone. Always 0 (transfer.cpp).
int extrapolateToNewGrid(Model& m);

// ---- newly wet columns (newly_wet_columns.cpp) ----
// Columns with cells now that had none in the old grid, filled from their
// wet neighbours in up to F 147 value 1 passes: the bottom cell takes the
// mean pressure, 1/Ap, k and epsilon (the last two times F 147 values 5 and
// 6) and F 147 value 4 times the summed velocities; the cells above take
// the bottom cell's values and no sediment. Called by the transfer.
// From the new values of the bottom cell's neighbours (F 147 value 3 = 2);
// a column starts from rest, and passes end after one that filled nothing.
void extrapolateInactiveColumns(Model& m);
// From the old bottom cells of the structured neighbours that were wet
// before (other values of F 147 value 3; with 1 also neighbours filled in
// an earlier pass); a column without a counted neighbour keeps its values.
void extrapolateInactiveColumnsTransient(Model& m);
// With the run letter D, reports to "boogie" the newly wet columns left
// without a pressure and steep pressure jumps next to them; changes nothing.
void extrapolatePressure(Model& m);

// The regeneration sequence (generator, metric, column tables, face fluxes,
// multigrid) calls up into the flow and the discretisation, so it lives in
// the wiring layer (wiring/wiring.h); a subsystem reaches it as
// m.services.regenerateGrid.

// ---- column value helpers (column_values.cpp) ----
// The value of the cell field f at the height of cell c, read in the column
// of cell x: linear between the two cells of that column around the height,
// extrapolated from its two end cells beyond them.
double columnValueAtLevel(const Model& m, const double* f, int c, int x);
// The same for the pressure, which falls linearly to 0 at the water
// surface above the top cell of x's column and stays 0 higher up.
double columnPressureAtLevel(const Model& m, int c, int x);
// The gradient of f at cell c in x (dir 1), y (2) or the vertical (3); 0
// for any other dir. Horizontal differences are taken at c's height in the
// neighbouring columns.
double columnGradient(const Model& m, const double* f, int dir, int c);

}  // namespace nivra
