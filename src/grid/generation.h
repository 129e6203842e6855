#pragma once
// Generation of the unstructured grid from the blocks: the generator and
// its algorithms, the wet and dry post steps along the shoreline, the
// depth-averaged column layer and the non-matching interface of blocks 1
// and 2.
#include <functional>

#include "model/blocks.h"

namespace nivra {

struct Model;

int Unstructure(Model& m);

// ---- unstructured grid generation (unstructure.cpp, main_algorithm.cpp, dry_columns.cpp) ----
// Unstructure (declared above) rebuilds cells, surfaces and points from the
// blocks by the algorithm of F 64, or by the nested loop of F 137 (the
// arrays of its neighbour lists must then exist): 1 for a grid (also one
// without cells), -1 when the arrays cannot be had, -max(NoCells,
// NoSurfaces, NoPoints) when a capacity of F 65 is reached (the plan grid
// is saved to the koosurf files and the fixed points to "control.new"), -46
// when the nested-block elements do not fit. A sediment block of a slide or groundwater run
// that does not fit the arrays ends the run with -1; a slide or groundwater
// run on a river of several blocks ends it with 1 before anything changes
// (model/extra_block_river.h). A block whose grid points leave the grid lines
// of G 1 ends the run with -44 before any grid line is read.

// How the building of one block ended.
enum class BlockBuild {
  Done,  // every cell of the block is built
  Full,  // a capacity of F 65 is reached: the generation stops
};

// The main algorithm (F 64 = 8, 11, 13, 38, 100 and above) for block b:
// level and cell counts, wet/dry rules, numbering, then every cell with
// its corner levels and neighbours. The caller sets the block's start
// ranges before and its end ranges after.
BlockBuild generateMainAlgorithmBlock(Model& m, int b);
// The sediment block under block b of a slide or groundwater run, as block
// b + 1 beyond it in j (shift D = jend - jstart + 3): per column one layer
// cell from the non-erodible level up to the slide level and the cells of
// the slide body above it up to block b's bed. 0 when built, else the
// negative result of the capacity stop.
int buildExtraBlock(Model& m, int b);
// The filled form of that block (F 289 value 2): placed behind whatever was
// generated last, each column filled from the non-erodible level to block
// b's bed with the levels and cells of the main algorithm, no layer cell;
// the slide levels (the mean of the columns around each grid point that
// held cells, at most the bed) are only kept for the slide computation.
// 0 when built, else the negative result of the capacity stop.
int buildExtraBlockAlt(Model& m, int b);
// F 130: appends a block with three times finer grid lines over the cell
// columns i1..i2, j1..j2 (and one ring around them), blocks that rectangle
// out and joins the new block to its border by twelve connections; its
// grid points take the bed, the water surface and the bed's lower limits
// (refinedBlockTakesBedLimits) of the grid they divide. Made once: later
// generations keep the block it made.
void refineBlockRegion(Model& m);
// The non-erodible level (row 3 of BedIJ) and, in a slide run, the slide
// level (row 5) of the refined block's grid points from the grid it
// divides, as the block took its bed: when the block is made (after U read
// them, F 2 UY) and when they are read after it was made. Nothing without
// a refined block.
void refinedBlockTakesBedLimits(Model& m);
// Ends the run (exit code 1, the reason in "boogie") unless the window of
// F 130 with its ring lies inside one block with a column of that block on
// every side, where the window's edge opens onto the river, and unless the
// grid would also hold the extra block of the slide block (F 236 2 and
// above) or of the groundwater (F 262), which takes the window's place in
// the block table (the grid written would name cells it does not hold).
void requireWindowInsideBlock(Model& m);
// The capacity stop of the generator: plan grid and fixed points saved,
// the message logged; -max(NoCells, NoSurfaces, NoPoints).
int capacityOverflow(Model& m);
// Whether the counts have reached MaxCeller - 1, MaxFlater - 1 or
// MaxPoints - 1 (tested after every cell).
bool unstructuredArraysFull(const Model& m);
// Level count of every grid point i1-1..i2, j1-1..j2 from its depth d: 1
// below MinDepth, 2 below MinDepth2, else trunc(min((d factor /
// divisor)^F87 (MaxK-2), MaxK-2)) + 2; the cell map CellIJK of those points
// is cleared. (A depth law relative to a largest depth D divides by D, so
// a point of that depth gets exactly the top count.)
void levelsPerColumn(Model& m, int i1, int i2, int j1, int j2, double factor, double divisor = 1.0);
// Cell count of every cell column i1..i2, j1..j2: the largest level count
// of its four corners minus 1; 0 when outblocked, and under F 64 = 13 for a
// column dry in the previous grid whose mean depth is below F 162.
void cellsPerColumn(Model& m, int i1, int i2, int j1, int j2);
// Level limiting of dry and nearly dry grid points for the block of cell
// columns i0..i1, j0..j1 (F 383, F 159 values 2 and 4, F 183, F 64 = 114);
// points beyond the structured arrays count as dry and are never written.
void cleanDryColumns(Model& m, int i0, int i1, int j0, int j1);
// The wet/dry rules of the cell columns i1..i2, j1..j2 (F 64 = 111 to 113,
// F 380, F 159 values 1, 2 and 4): emptied columns and lowered beds.
void columnWetDryHelper(Model& m, int i1, int i2, int j1, int j2);
// F 425: marks the grid points of block 1 and smooths the water surface at
// the points between wet and dry columns.
void setBlockPointFlags(Model& m);
// One point per place (point_merge.cpp): within each generated block, the
// points of one grid point whose coordinates are the same bits become the
// one with the lowest number, in every cell and face corner; the point
// arrays and the blocks' point ranges are closed up in their order and the
// mesh view is made anew. Geometry and links do not change. Unstructure
// runs it after the wet/dry post steps unless MergeCoincidentPoints is
// off. The number of points removed.
int mergeCoincidentPoints(Model& m);

// ---- wet and dry post steps (wet_dry_post.cpp, shoreline_triangles.cpp) ----
// After the cells are built the shoreline runs along grid lines in steps;
// these steps move the plan positions (and in some options the levels) of
// the corner points of the columns at the wet/dry boundary. They create no
// cells, surfaces or points; a cell, point or grid-point number outside the
// arrays counts as none and is never written.

// Grid point of corner K (1 SW, 2 SE, 3 NE, 4 NW) of cell column (i, j):
// (i + ColumnCornerDi[K], j + ColumnCornerDj[K]).
inline constexpr int ColumnCornerDi[5] = {0, -1, 0, 0, -1};
inline constexpr int ColumnCornerDj[5] = {0, -1, -1, 0, 0};
// The cell column beyond lateral side d (MeshView::South .. MeshView::West)
// of cell column (i, j): (i + SideDi[d], j + SideDj[d]).
inline constexpr int SideDi[5] = {0, 0, 1, 0, -1};
inline constexpr int SideDj[5] = {0, -1, 0, 1, 0};

// The depth d0 the shoreline is fitted to: MinDepth for F 102 = 1 or 4,
// MinDepth2 for 3, half of MinDepth for any other value.
double shorelineDepth(const Model& m);
// Moves the dry corners of the shoreline columns along the grid edges to
// where the depth is d0 (at most the fraction F 89 of an edge): edge moves,
// then corner moves at open corners (F 102 = 4: to the middle of the
// column); F 159 value 5 = 6 folds shallow corners, = 7 raises the levels of
// wet corners beside dry ones; F 102 = 2 first lifts the water surface to
// MinDepth above the bed; F 235 = 15 keeps moved corners below their
// neighbours' surface.
void fitShorelineCorners(Model& m);
// Pulls one open corner of each column at a corner of the wet area into
// the column (a fixed blend of its four grid points); the outermost row and
// column of each block stay. F 245 value 3 = 1 also lifts that corner to
// the water level.
void smoothBlockCorners(Model& m);
// Puts the west corners of block 1's first columns back on their grid
// points where an inflow polyline point lies on the middle of that edge.
void snapInflowEdgePoints(Model& m);
// Cuts the corner that a column at a convex corner of the wet area pokes
// into the dry land, gives single-cell columns their triangle code
// Ctrekant (1..4 the cut corner, 5..24 pairs and triples) and applies the
// level options of F 235 (14..17), F 245 and F 391.
void setTrekantCells(Model& m);

// One cell column as the post steps see it.
struct ShorelineColumn {
  int i = 0, j = 0;        // the column
  int cells = 0;           // NoCellsIJ
  int bottom = 0, top = 0; // its lowest and its top cell
  int side[5] = {};        // neighbours of the reference cell by direction code 1 s, 2 e, 3 n, 4 w (0 none)
  int diagonal[5] = {};    // diagonal neighbours at corners 1 SW, 2 SE, 3 NE, 4 NW
  double d[5] = {};        // water depth at corners 1..4
};
// Column (i, j) of the last generation: false when it has no cells, or it,
// its corner grid points or its bottom cell lie outside the arrays. The
// reference cell is the top cell when F 64 asks for surface reference
// cells and the column has more than one cell, else the bottom cell.
bool shorelineColumn(const Model& m, int i, int j, ShorelineColumn& col);
// Calls visit(block, column) for every column with cells (shorelineColumn)
// of every generated block that is not skipped, block by block, j outer and
// i inner, leaving out the `inset` outermost rows and columns of cell
// columns of each block. A column is read just before its visit, so it
// sees what the visits before it moved.
void forEachShorelineColumn(const Model& m, int inset,
                            const std::function<void(const Block&, const ShorelineColumn&)>& visit);
// Whether grid point (i, j) lies in the structured arrays.
bool gridPointInside(const Model& m, int i, int j);
// The point of corner K (1..8) of cell c; 0 when either lies outside the arrays.
int cornerPoint(const Model& m, int c, int K);
// The cell above c; 0 at the top or outside the arrays.
int cellAbove(const Model& m, int c);
// Moves corner K (1..4) of the column to (x, y): the bottom cell's corner
// point and the point above corner K of every cell of the column.
void moveColumnCorner(Model& m, const ShorelineColumn& col, int K, double x, double y);
// Lifts corner K of the column to the water level there: the bottom cell
// reaches from at most d0 below the top cell's surface point up to it, the
// cells above have no height at that corner.
void pullCornerToSurface(Model& m, const ShorelineColumn& col, int K, double d0);

// ---- depth-averaged column cell layer (column_layer.cpp) ----
// One extra block (skip 1) behind all others with one cell per column from
// bed to surface, replacing the layer block of the previous generation; on
// return FirstCell..LastCell is the layer. Full when a capacity of F 65 is
// reached (logged; the block record is half set and NoBlocks not raised).
// Every wet column of every block, corners from its bottom and top cells.
BlockBuild addColumnCellLayer(Model& m);
// Every column of block 1, wet or dry, corners from the structured grid;
// Zgrid(i, j, 0) of block 1 then names the layer cell.
BlockBuild addColumnCellLayerFirstBlock(Model& m);
// The three-dimensional columns and their layer cells, paired in the order
// the generator numbers both (block by block, j outer, i inner): f(layer,
// top) for every cell without a cell above (Ccellt 0) of the blocks before
// the layer (1..NoBlocks - 1 with level and skip 0), cell by cell, the
// layer cells counted from `firstLayerCell`. The pairing stops before it
// would pass `lastLayerCell` or the cell arrays. Returns the pairs visited.
int forEachLayerColumn(const Model& m, int firstLayerCell, int lastLayerCell, const std::function<void(int, int)>& f);
// The number of such top cells: the layer cells the columns need.
int layerColumnCount(const Model& m);

// ---- the non-matching interface of blocks 1 and 2 (block_interface.cpp) ----
// Side A is linked through the east faces of its cells, side B through the
// west faces. F 348 1: A is the last column (iend) of block 1, B the first
// column (istart) of block 2; F 348 2: A is the first column of block 2, B
// the last column of block 1. Other F 348 values, or fewer than two blocks:
// no interface, and the routines do nothing.

// After the cells are built (Unstructure, F 348 > 0): every cell of either
// side, its top cell and the cell of a one-cell column included, is joined
// to the cell across nearest to it: in the row whose arc position along the
// line is nearest (the first of equally near rows), the cell whose face on
// the interface lies nearest in level (the lowest of equally near ones).
// Its neighbour on that side and the other cell of its face there name
// that cell; the faces stay the cells' own. A face across from a dry column
// stays a wall. The links need not be mutual.
void linkInterfaceBlocks(Model& m);
// The cells of either side whose link does not meet the cell across one
// to one: that cell links back to it through a face whose corners lie on
// its own face's, and the corners of the column's edge on the interface
// are joined to the points across (copies whose levels move as one). None
// where the blocks are joined there at points whose cell edges meet one
// to one (Connect points), so that the links name the cells the join
// makes neighbours; 0 too without an interface.
int interfaceCellsApart(const Model& m);
// Whether the link of cell c on side `side` (2 east, 4 west) is such a link
// across the interface, from one of the two blocks into the other (the
// consistency checks then ask that the face name the cell across rather
// than that the link be mutual).
bool linksAcrossInterface(const Model& m, int c, int side);
// After the face fluxes: scales the fluxes of each side by the mean of the
// two side totals over that side's total, so both carry the same. A side
// whose total is 0 is left as it is.
void equaliseInterfaceFluxes(Model& m);

}  // namespace nivra
