#pragma once
// The structured grid: the blocks and the connections of their grid
// points, the plan positions and levels of the points, and the grid
// editor's kernels that shape them.
#include "model/blocks.h"

namespace nivra {

struct Model;

// ---- blocks and the structured grid (blocks.cpp, block_cell_areas.cpp) ----
// The block and connection operations return the block number or the
// connection index, or one of these codes; a refused operation changes
// nothing and leaves the reason in the message line.
inline constexpr int BlockTableFull = -1;       // no record left for another block (at most 99)
inline constexpr int NoSuchBlock = -2;          // the number names no block that can be worked on
inline constexpr int BlockBeyondGrid = -3;      // the block's grid points leave the grid lines of G 1
inline constexpr int ConnectionTableFull = -4;  // no record left for another connection (at most 200)
inline constexpr int PointBeyondGrid = -5;      // a grid point outside the grid lines of G 1
inline constexpr int BadFixedLevels = -6;       // a fixed-level block with no room for its cells

// Whether the grid points of a block, istart-1..iend and jstart-1..jend, lie
// on the grid lines 0..MaxI and 0..MaxJ.
bool blockWithinGrid(const Model& m, const Block& b);
// Appends block NoBlocks + 1 with the given cell ranges and the creation
// values (koosurf imports, block refinement, extra blocks).
int appendBlock(Model& m, int istart, int iend, int jstart, int jend, int level);
// The grid editor's sizing of block b (NoBlocks + 1 makes a new block, a
// smaller number resizes a block) from its number of grid lines in i and j:
// istart 2, iend linesI; in j the block starts one line after the block
// before it: jstart = that block's jend + 2, jend = its jend + linesJ (2 and
// linesJ for block 1).
int sizeBlock(Model& m, int b, int linesI, int linesJ, int level);
// Drops the last block; its record stays as it is.
void deleteLastBlock(Model& m);
// The record after the last block, for a block of cells the generator makes
// behind the others (the column layer, the coarse grid levels): its start
// ranges become the present counts plus one. A full block table ends the
// run with -44. endTrailingBlock counts the block in (NoBlocks) and gives
// it the present counts as its end ranges and as FirstCell..LastCell.
Block& beginTrailingBlock(Model& m);
void endTrailingBlock(Model& m, Block& b);

// Appends a connection record as it stands (grid-file readers, refinement).
int addConnection(Model& m, const Connection& c);
// The editor's join: appends the connection of (i1, j1) to (i2, j2) and
// moves point (i1, j1) onto the plan position of (i2, j2).
int connectPoints(Model& m, int i1, int j1, int i2, int j2);
// Drops the last connection.
void deleteLastConnection(Model& m);
// Whether (i, j) is one of the two points of some connection.
bool isConnectionPoint(const Model& m, int i, int j);
// A join of two blocks of the river that does not line up: the cell edge
// from p to q on the border of `block` has both ends connected to points
// pp and qq on the border of block `other` that are no cell edge of it
// (blocks with different numbers of grid lines along the join, joined at
// the points that meet). The generation links the columns whose edges
// meet, so such a join would be a wall. block 0: every join lines up.
struct JoinPoint {
  int i = 0, j = 0;
};
struct JoinMisfit {
  int block = 0;
  JoinPoint p, q;
  int other = 0;
  JoinPoint pp, qq;
};
// The first such edge, block by block.
JoinMisfit joinMisfit(const Model& m);
// Ends the run (exit code 1, the reason in "boogie" naming the points)
// when a join does not line up.
void requireJoinsThatMeet(Model& m);

// Water depth of grid point (i, j): surface level minus bed level.
double pointDepth(const Model& m, int i, int j);
// The lowest cell of cell column (i, j) after a generation (0 = no cells,
// or a column outside the structured arrays).
int bottomCell(const Model& m, int i, int j);
// F 394: after the generator has given the columns of block 1 their cell
// counts (NoCellsIJ), those not joined through columns with cells to the
// columns under the discharge groups' surfaces (the groups' column lists,
// every entry) lose their cells; F 394 forward and backward sweeps spread
// the marks (Bgroupflag). Nothing before the column lists exist.
void markGroupSurfaceColumns(Model& m);
// Level k (MaxK-kend..MaxK) of every grid point of a fixed-level block:
// kend cells evenly spaced between zhigh - thickness and zhigh.
double fixedBlockLevel(const Block& b, int k, int MaxK);
// Writes those levels into Zgrid at every grid point of block b; 0 when done.
int setFixedBlockLevels(Model& m, int b);
// Plan area m_armap of every cell column of every block that is not a
// coarse level block (skipped blocks included).
void computeBlockCellAreas(Model& m);

// ---- grid-editor kernels (grid_editor.cpp) ----
// The Generate and Blocks menus shape the plan grid (Xgrid, Ygrid) and the
// bed level (Zgrid level 1) in place; they make no cells and report no
// error. The first five work on the selected block (view.SelectedBlock; 0,
// all blocks, selects block 1), on its grid points i = a..iend, j =
// jstart-1..jend, where the first i line a is istart-1, or istart in a
// partitioned run (F 308 above 1), which keeps that seam where it is. A
// selection that names no block inside the grid changes nothing. Fixed
// points (W 6) keep their place under every kernel but transfiniteJ.
//
// Elliptic generation: the control functions EllipticX (P) and EllipticY
// (Q) of the block's points made anew from the attraction records (W 7),
// then 21 relaxed sweeps of the elliptic equations over the interior
// points, every position held within the block's range of x and y. The bed
// level stays.
void ellipticBlockGrid(Model& m);
// The block's four boundary lines (the first i line only without
// partitions) linear in the index between anchors: the line's ends, fixed
// points and connection points. The interior stays.
void interpolateBlockGrid(Model& m);
// Every interior point linear in i between the block's first and last i
// lines, fixed points too.
void transfiniteJ(Model& m);
// Every interior i line linear in j between its ends and its fixed points.
void transfiniteI(Model& m);
// 501 sweeps that put each interior point at the mean of its four diagonal
// neighbours. The bed level stays.
void smoothBlock(Model& m);
// The last two fixed points on one grid line: the points between them
// linear in the index, each then appended to the fixed points in order.
// Two points on no common line change nothing; a line that would pass the
// 19999 fixed points changes nothing and says so in the message line.
void noMovePointLine(Model& m);
// The last three fixed points on one i line, the third last (P3) with the
// smallest j and the last (P1) with the largest: the points between P3 and
// P1, but for the middle fixed point, on the circular arc through the three
// at equal angles, from P3 along the side that passes the middle point to
// P1. Three points on one straight line, or not on one i line, change
// nothing.
void circleSectorGrid(Model& m);

}  // namespace nivra
