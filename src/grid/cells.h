#pragma once
// The cells, surfaces and points of the unstructured grid: the kernels that
// build them from the build record, and the checks of their links.
#include <array>
#include <string>
#include <vector>

namespace nivra {

struct Model;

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
// reverse order, 0 not (x and y each closer than EdgeMatchTolerance, F 191:
// sameEdgePlace, the place rule the join table of the blocks uses too).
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
// across its bottom edge as linkCellAcrossEdge does; the partners are
// sought among the top cells' sides sorted by place once for the call.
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

}  // namespace nivra
