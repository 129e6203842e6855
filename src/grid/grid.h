#pragma once
// Grid generation and geometry: blocks, unstructured grid, geometry, bed levels.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/blocks.h"

namespace nivra {

struct Model;

int Unstructure(Model& m);
int metric(Model& m);
int rebuildColumnTables(Model& m);

// ---- geodata points and bed interpolation (geodata.cpp, bed_interpolation.cpp) ----
// The log of the geodata reader and the bed interpolation.
inline constexpr const char* BedLogName = "boogie.bed";
// Reads "geodata" (else "geodatk", else "geodatm"; with F 308 the partition
// file "geodata.mpi%d") into m.geo in two passes, logging to "boogie.bed".
// 0.0 after a read; -1.0 when "boogie.bed" cannot be created and -2.0 when no
// file can be opened (the points held before stay); otherwise the bytes of
// the point arrays that could not be allocated (then nothing is stored and
// NoGeodataPoints is 0). A record that is incomplete or holds a value that is
// no number ends the data; the points before it are kept and the log says so.
double readGeodata(Model& m);
// Bed level Zgrid(i, j, 1) of every grid point of the bed-following blocks
// from the nearest geodata point in each plan quadrant (F 47, F 129, F 1 D);
// reads the geodata first when none are loaded. Always 0.
int bedinter(Model& m);
// Marks (GeodataFlag 1) the geodata points inside or on the edges of the
// removal triangle GeodataBox; -1 with nothing marked when its corners run
// clockwise, else 0.
int delGeodataValues(Model& m);
// 1 when geodata point n lies inside the triangle GeodataBox (corners 1..4,
// corner 4 = corner 1) or on its edges, else 0.
int pointInTriangle(const Model& m, int n);
// 1 when geodata point n lies strictly inside the plan quadrilateral of the
// corner points Cpoint1..Cpoint4 of cell c (a point on an edge is outside),
// else 0; also 0 for a point, cell or corner outside the arrays.
int pointInCell(const Model& m, int n, int c);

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

// ---- reference cells and bed roughness (reference_cells.cpp, bed_roughness.cpp) ----
// Run by the grid-file and model-state readers once a grid is in place.
// With F 36 2 or more: the first reference cell of G 6 / G 62
// (RefCellGroup) becomes the lowest cell of its column and gives iPres,
// jPres when F 91 gave none; without that cell, the polyline of the group
// RefCell2 locates the column on a side of a block. With F 36 2..10 the
// second cell (RefCell1) gives RefI2, RefJ2. Logs the four indexes, then
// checks that each cell lies behind a surface of its group (RefCell2,
// RefGroup2). A cell that is in no column, or that names no cell of the
// grid, ends the run with -1; a cell outside its group with -4; a log that
// cannot be opened with -3. A partitioned run (F 308 without letter A)
// neither searches nor checks.
void findReferenceCellIndexes(Model& m);
// Bed roughness RoughnessIJ of the columns 2..MaxI, 2..MaxJ: the F 16
// roughness, (26 / M)^6 with the Strickler coefficient M when F 16 is
// negative (kept as it is, and logged, when M gives no finite value),
// raised to at least 1e-5; then the records "B i j ks" of "bedrough"
// ("bedrough.mpi%d" in a partitioned run) for the columns 0 < i < MaxI,
// 0 < j < MaxJ. A missing file leaves "have not used <name> file " in the
// message line and ends the run with -5 under F 90 = 1.
void readBedrough(Model& m);
// The roughness (m) that F 16 stands for: a negative value asks for the
// roughness of the Strickler coefficient M of W 1, (26 / M)^6; the result is
// raised to at least 1e-5. A coefficient that gives no finite roughness
// (M = 0) leaves the given value (then raised), and `kept` says so.
double controlRoughness(double roughness, double strickler, bool* kept = nullptr);
// Stores that roughness back into F 16 (`Roughness`), so a negative F 16 is
// converted once; the log says so when M gives no finite roughness.
void setGlobalRoughness(Model& m);
// F 395: lowers the bed corners of the bottom cell of FirstCell..LastCell
// with the largest k residual (above 0) to at least F 395 value 3 below
// the water surface, with value 1 above 1 also the outer bed corners of
// the neighbouring columns, then recomputes the geometry (its result).
// Logged with run letter D. Nothing without column tables or residuals.
int ModifyGrid(Model& m);

// ---- cell, surface and point building kernels (cell_kernels.cpp) ----
// The only code that turns one hexahedral cell of the build record
// (m.grid.BuildCornerX..BuildSurface) into cell, surface and point entries.
// Face table: the corners of each side, by direction code, in the order of
// the surface's Fpoint1..Fpoint4. A new surface on the south, west or bottom
// side has the cell as Fcell2, one on the east, north or top side as Fcell1.
// The kernels write through the model's mesh view (current since the
// arrays were allocated) and raise the counts in m.grid.
inline constexpr int FaceCorner[7][4] = {
    {0, 0, 0, 0},  // (no side 0)
    {1, 5, 6, 2},  // 1 south: Csurfs
    {2, 3, 7, 6},  // 2 east: Csurfe
    {4, 8, 7, 3},  // 3 north: Csurfn
    {1, 4, 8, 5},  // 4 west: Csurfw
    {1, 2, 3, 4},  // 5 bottom: Csurfb
    {5, 6, 7, 8},  // 6 top: Csurft
};
// Whether a cell is Fcell1 of its surface on side d (east, north and top)
// rather than Fcell2 (south, west and bottom).
inline constexpr bool CellIsFcell1[7] = {false, false, true, true, false, false, true};
// The two corners of the bottom edge of lateral side d (1..4), in the order
// the side runs anticlockwise around the cell seen from above: its grid
// points in plan.
inline constexpr int SideEdgeCorner[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};

// What a cell kernel did with the cell of the build record. A refused cell
// leaves every array, count and the build record as they were; the grid
// generator turns NoRoom into its "Unstructured arrays are too small" stop.
enum class CellBuild {
  Added,      // the cell, its new surfaces and its new points are in the arrays
  NoRoom,     // refused: the cell number is not in 1..MaxCeller-1, or the new
              // surfaces or points would pass MaxFlater-1 or MaxPoints-1
  BadRecord,  // refused: a surface or neighbour named in the record, or the
              // structured position (i, j, k), lies outside the arrays
};

// Adds cell `cell` (numbered by the caller): reuses the surfaces the record
// names, creates the other sides and the corner points no reused surface
// supplies; points are created in ascending corner number per side.
[[nodiscard]] CellBuild addCell(Model& m, int cell);
// The same for the cell at level k of column (i, j) of CellIJK; also takes
// corner points from the next cell up in the west and south columns and,
// with grid algorithm 2, from the lowest cells of those columns and from a
// bottom surface it creates itself. Points are created in Fpoint order.
[[nodiscard]] CellBuild addCellFromNeighbours(Model& m, int cell, int i, int j, int k);
// The same for a cell whose eight corners are points made beforehand
// (corners[1..8]; entry 0 unused): no point is created. BadRecord when a
// corner is not a point of the grid.
[[nodiscard]] CellBuild addCellOnPoints(Model& m, int cell, const std::array<int, 9>& corners);
// Whether horizontal edge A-B coincides with P-Q: 1 in the same order, 2 in
// reverse order, 0 not (x and y each closer than EdgeMatchTolerance, F 191).
int matchEdges(const Model& m, double xA, double xB, double xP, double xQ, double yA, double yB, double yP,
               double yQ);
// Links the free lateral side `side` (1..4) of top cell `cell`, whose bottom
// edge runs from pointA to pointB, to the first top cell of
// FirstCell..LastCell with a free side on the same edge, then down both
// columns, recording each surface pair in ExtraSurface. 1 linked, 0 no
// partner (or a side, cell or point outside the arrays), -47 when the
// extra-surface capacity of F 65 is reached (logged).
int linkCellAcrossEdge(Model& m, int pointA, int pointB, int cell, int side);
// Connected blocks: links every free lateral side of the top cells
// first..last (those that lie in the arrays), in cell and side order,
// across its bottom edge with linkCellAcrossEdge.
void linkFreeSidesAcrossEdges(Model& m, int first, int last);

// ---- grid consistency checks (grid_checks.cpp) ----
// Which kind of link a check found wrong.
enum class GridLink {
  Neighbour,      // a neighbour cell does not name the cell back
  SurfaceCell,    // Fcell1 or Fcell2 of a cell's surface is not the cell
  SurfaceCorner,  // a Fpoint of a cell's surface is not the cell's corner of the face table
  DirectionCode,  // Ftype1 or Ftype2 of a cell's surface is not the side's code
  SurfaceSide,    // the cell a surface names has another surface on that side
};

// One mismatch. A cell, surface or point number that lies outside the
// arrays reads as -1, so a link into nowhere always fails its test.
struct GridCheckError {
  GridLink link;
  int test;          // test number 1..36 of checkCellNeighbours, 0 for checkCellSurfaces
  int cell;          // the cell checked (SurfaceSide: the cell the surface names)
  int side;          // direction code 1..6 of the side examined
  int surface;       // the surface read, 0 for a neighbour link
  int slot;          // which Fcell or Ftype (1, 2) or Fpoint (1..4); 0 for a neighbour link
  int found;         // the value found
  int expected;      // the value the builders' conventions ask for
  std::string line;  // the line logged for it
};

// Checks FirstCell..LastCell and FirstSurface..LastSurface: the cells of the
// cells' surfaces (skipped when F 159 value 5 is 5 or 6), their direction
// codes, and that every surface is the surface of the cells it names on
// that side. Logs each error and the checked ranges to "boogie"; exits -3
// when the log cannot be opened.
std::vector<GridCheckError> checkCellSurfaces(Model& m);
// Checks FirstCell..LastCell: neighbours name the cell back (or 0), the
// cell's surfaces name the cell, and their corners are the cell's corners of
// the face table (36 numbered tests). A link across the non-matching block
// interface (linksAcrossInterface) is not mutual by design: tests 3 and 4
// ask there that the cell's face on that side name the neighbour. Logs "Error %d in grid for cell %d";
// when the log cannot be opened the lines are dropped.
std::vector<GridCheckError> checkCellNeighbours(Model& m);

// ---- unstructured grid generation (unstructure.cpp, main_algorithm.cpp, dry_columns.cpp) ----
// Unstructure (declared above) rebuilds cells, surfaces and points from the
// blocks by the algorithm of F 64, or by the nested loop of F 137 (the
// arrays of its neighbour lists must then exist): 1 for a grid (also one
// without cells), -1 when the arrays cannot be had, -max(NoCells,
// NoSurfaces, NoPoints) when a capacity of F 65 is reached (the plan grid
// is saved to the koosurf files and the fixed points to "control.new"), -46
// when the nested-block elements do not fit. A sediment block of a slide or groundwater run
// that does not fit the arrays ends the run with -1. A block whose grid points leave the grid lines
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
// out and joins the new block to its border by twelve connections. Made
// once: later generations keep the block it made.
void refineBlockRegion(Model& m);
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

// ---- cell and face geometry (geometry.cpp) ----
// metric (declared above) recomputes from the points and links of the grid:
// per cell the mean edge vectors Cdxdi..Cdzdk, the half sizes Cidist,
// Cjdist, Ckdist, the centre, Careax, Careay, Careaz and Cvol; per surface
// Farea, the area vector and unit normal, Fdz, the side codes Ftype1/2 with
// their back cells and half sizes, Fflagflow (F 70, F 193) and Fsign; then
// the options of F 235, F 137, F 230, the extra surface pairs, F 308,
// F 159 value 5, the nested elements, the discharge-group surfaces (no
// walls; with F 174 or an "inflow" file the level of each inflow
// surface's cell from the bed), the donors of the nested elements and the
// parent cells of nested blocks, and F 212. A cell of no volume (or
// with corners 1 to 4 running clockwise) or with leaning side edges ends
// the run with -1 after "alldata" is written; a cell upside down is logged
// and waits at pause point 10073 when asked. A grid bigger than its arrays
// ends the run with -1. Result: 0.

// ---- nested blocks and their parent level (nested_links.cpp, nested_columns.cpp) ----
// A nested block (level 1, or 2 inside a nested block) lies over part of
// a block one nesting level lower, its parent level. Every link below
// points into the parent level only: blocks of the coarse grid levels and
// skipped blocks are never linked.

// Step of metric (NoNestedElements > 1, F 126 below 1): the four donor
// cells of every nested element and the unit vectors from its face centre
// to them. Donors are found anew each time: the top cells of block 1
// nearest in plan on the outer side of the face, each moved down its
// column to the cell nearest the face's level; with F 241 a top face has
// one donor, the cell of block 1 nearest in three dimensions above it. A
// slot with no such cell holds 0 and a zero vector.
void nestedElementDonors(Model& m);
// Cnest of every cell of a nested block: the nearest cell of the parent
// level. Before the column tables exist (or without Bcolmark) by a search
// over the parent blocks' cells within the cell's search radius (serial
// with a tenfold vertical weight when F 206 is 0 or F 269 value 2 is 1,
// else one parallel loop per nested block); with them through the parent
// column (Bcolmark) or its north, east or north-east neighbour, whichever
// lies nearest in plan, the cell nearest in level. Cells without a parent
// keep what they hold (metric clears Cnest first).
void computeCinterpolnest(Model& m);
// The parallel search of one nested block (plain vertical weight).
void computeCinterpolnestBody(Model& m, int block);
// With the column tables: Bcolmark of every column of a nested block, the
// nearest wet column of the parent level within the radius of its block;
// ColumnPairIJ of every grid point of a level-0 or level-1 block whose
// centre column is wet, the nearest grid point of the next finer level.
// Nothing before the columns are numbered.
void linkNestedColumns(Model& m);
// After a grid file is read or the surface moved (F 238 3 or 5; with 5 the
// links are made first): the grid points of every nested block take the
// level of the top of the parent column linked to the cell column at or
// next to them, then their inner points are smoothed, forward and back.
// Fewer than two blocks: nothing changes.
void setNestedSurfaceLevels(Model& m);

// ---- column tables and grid regeneration (column_tables.cpp, regeneration.cpp) ----
// Whether the column tables hold the thread at pause points 5 and 6: a
// computation waits there while the user keeps PauseFlag at the point; a
// call on the window thread, which alone could release it, passes.
enum class PausePoints { Wait, Pass };
// rebuildColumnTables (declared above) waits at the pause points. Numbers
// the columns when NoColumns is 0 (block by block, i outer, j inner; wet
// or dry; BcellIJ, Bkooi, Bkooj, Barea, bedstart, bedend); keeps the
// previous Bcellt, Bnocells, Bdepth when a new grid was generated; walks
// every column up from its bottom cell for Bcellt, Bnocells, Bdepth (twice
// the sum of Ckdist) and Cbedcell; moves the flow field to the new cells
// (transient runs) and finds the discharge-group surfaces anew; keeps
// Czcenter or Ckdist for the next transfer (F 147 value 2). A block outside
// the arrays ends the run with -1. Result: 0, or the negative result of a
// step this build lacks (transfer, boundary interpolation, ...).
int rebuildColumnTables(Model& m, PausePoints pauses);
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
