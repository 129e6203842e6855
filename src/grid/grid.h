#pragma once
// Grid generation and geometry: blocks, unstructured grid, geometry, bed levels.
#include "model/model.h"

namespace nivra {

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
// The lowest cell of cell column (i, j) after a generation (0 = no cells).
int bottomCell(const Model& m, int i, int j);
// Level k (MaxK-kend..MaxK) of every grid point of a fixed-level block:
// kend cells evenly spaced between zhigh - thickness and zhigh.
double fixedBlockLevel(const Block& b, int k, int MaxK);
// Writes those levels into Zgrid at every grid point of block b; 0 when done.
int setFixedBlockLevels(Model& m, int b);
// Plan area m_armap of every cell column of every block that is not a
// coarse level block (skipped blocks included).
void computeBlockCellAreas(Model& m);

// ---- cell, surface and point building kernels (cell_kernels.cpp) ----
// The only code that turns one hexahedral cell of the build record
// (m.grid.BuildCornerX..BuildSurface) into cell, surface and point entries.
// Face table: the corners of each side, by direction code, in the order of
// the surface's Fpoint1..Fpoint4. A new surface on the south, west or bottom
// side has the cell as Fcell2, one on the east, north or top side as Fcell1.
inline constexpr int FaceCorner[7][4] = {
    {0, 0, 0, 0},  // (no side 0)
    {1, 5, 6, 2},  // 1 south: Csurfs
    {2, 3, 7, 6},  // 2 east: Csurfe
    {4, 8, 7, 3},  // 3 north: Csurfn
    {1, 4, 8, 5},  // 4 west: Csurfw
    {1, 2, 3, 4},  // 5 bottom: Csurfb
    {5, 6, 7, 8},  // 6 top: Csurft
};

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
// the face table (36 numbered tests). Logs "Error %d in grid for cell %d";
// when the log cannot be opened the lines are dropped.
std::vector<GridCheckError> checkCellNeighbours(Model& m);

// ---- unstructured grid generation (unstructure.cpp, main_algorithm.cpp, dry_columns.cpp) ----
// Unstructure (declared above) rebuilds cells, surfaces and points from the
// blocks by the algorithm of F 64: 1 for a grid (also one without cells),
// -1 when the arrays cannot be had, -max(NoCells, NoSurfaces, NoPoints) when
// a capacity of F 65 is reached (the plan grid is saved to the koosurf files
// and the fixed points to "control.new"), -46 when the nested-block elements
// do not fit, and the negative result of notAvailable for a grid builder
// this build lacks. A block whose grid points leave the grid lines of G 1
// ends the run with -44 before any grid line is read.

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
// Whether the counts have reached MaxCeller - 1, MaxFlater - 1 or
// MaxPoints - 1 (tested after every cell).
bool unstructuredArraysFull(const Model& m);
// Level count of every grid point i1-1..i2, j1-1..j2 from its depth d: 1
// below MinDepth, 2 below MinDepth2, else trunc(min((d factor)^F87 (MaxK-2),
// MaxK-2)) + 2; the cell map CellIJK of those points is cleared.
void levelsPerColumn(Model& m, int i1, int i2, int j1, int j2, double factor);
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

}  // namespace nivra
