#pragma once
// The bed under the water: the geodata points and the bed levels
// interpolated from them, the bed roughness, the reference cells a grid
// names, and the bed lowered under the largest k residual (F 395).

namespace nivra {

struct Model;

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
// What "boogie" is told when no geodata point could be read, before what
// is therefore not done.
inline constexpr const char* NoGeodataMessage =
    "Error: no geodata point could be read from the files geodata, geodatk or geodatm; ";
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

}  // namespace nivra
