#pragma once
// Inside the result-file subsystem: the grid file "unstruc" as the reader
// holds it between reading and storing, and the steps that complete the
// model after a grid file was read. Not for other subsystems.
//
// The reader takes the whole file into an UnstrucGrid first and checks
// every count and every cell, surface, point, block and group number in it
// against the header and the capacities of F 65; only a file that passes
// is stored, so a refused file leaves the model as it was.
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "model/blocks.h"
#include "model/surface_source.h"

namespace nivra {

struct Model;
struct MeshView;
class TextFile;

// ---- the file as read ----
struct UnstrucHeader {
  int version = 0;  // 0 (old layout, no version number) .. 4
  int points = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, extraSurfaces = 0, nested = 0;
  int fileMaxI = 0, fileMaxJ = 0;  // G 1 when a version-2 file was written
};

// One discharge group as the file gives it.
struct UnstrucGroup {
  int inflow = 0, zeroGradient = 0, component = 0, levelFrom = 0, levelTo = 0;
  double discharge = 0.0, concentration = 0.0;
  std::vector<int> surfaceList{0};  // entries 1..n, slot 0 unused
  std::vector<double> xPoint{0.0};  // polyline points 1..n, slot 0 unused
  std::vector<double> yPoint{0.0};
};

// One column record of a version-3 or version-4 file.
struct UnstrucColumn {
  int i = 0, j = 0, cell = 0;
  double bed = 0.0, water = 0.0, x = 0.0, y = 0.0;
};

// One nested element with its four donors.
struct UnstrucNested {
  int int1 = 0, surface = 0, cell = 0, block = 0;
  double flux = 0.0;
  std::array<int, 4> donor{};
  std::array<double, 4> weight{};
  std::array<std::array<double, 3>, 4> vector{};
};

struct UnstrucGrid {
  UnstrucHeader header;
  std::vector<double> px, py, pz;                 // points 1..points
  std::vector<std::array<int, 20>> cells;         // cells 1..cells, in file order
  std::vector<std::array<int, 6>> faces;          // surfaces 1..surfaces
  std::vector<Block> blocks;                      // blocks 1..blocks
  std::vector<Connection> connections;            // records 0..connections - 1
  std::vector<std::array<int, 2>> extraSurfaces;  // extra surfaces 1..extraSurfaces
  std::array<UnstrucGroup, 10> groups;            // groups 1..9
  std::array<SurfaceSource, SurfaceSource::Areas> sources;
  std::vector<int> bottomCells;        // versions 0..2: [i][j], i = 0..MaxI + 1, j = 0..MaxJ + 1
  std::vector<UnstrucColumn> columns;  // versions 3 and 4, in file order
  std::vector<UnstrucNested> nested;   // elements 1..nested
  std::string warnings;                // log lines of the group levels, written once stored
};

// How the reading of the sections ended.
enum class UnstrucRead {
  Read,          // every section read and checked
  BlockBeyondJ,  // a block reaches the second G 1 value (logged; nothing stored)
  BlockBeyondI,  // a block reaches the first G 1 value
};

// Reads and checks the sections of a grid file named `name`. A damaged
// file ends the run with its exit code and a message that names the line.
UnstrucRead parseUnstruc(Model& m, TextFile& f, const std::string& name, UnstrucGrid& grid);

// ---- reading the sections (unstruc_reader.cpp) ----
// The model-state file "alldata" repeats the sections of the grid file and
// reads them with these same readers.

// What a value belongs to, for the messages: "cell 17", "the header",
// "block 2 at (3, 4)".
struct GridItem {
  const char* kind;
  long number = -1;    // below 0: the item has no number
  int i = -1, j = -1;  // 0 or more: the grid point it belongs to
};

// What the arrays of the model hold: the highest count of each family a
// file may bring (a count must stay below it): the F 65 value, and never
// more than the arrays hold.
struct GridCapacities {
  long long points, cells, surfaces, extraSurfaces, nested;
};
GridCapacities gridCapacities(Model& m);
// Whether every count of a file's header lies below its capacity.
inline bool headerFits(const UnstrucHeader& h, const GridCapacities& cap) {
  return h.points < cap.points && h.cells < cap.cells && h.surfaces < cap.surfaces &&
         h.extraSurfaces < cap.extraSurfaces && h.nested < cap.nested;
}

// Reads the values of one file and refuses what does not fit: a refusal
// ends the run with exit code -1 and a line naming the line of the file
// where reading stopped (nothing of the file is stored yet).
class GridFileReader {
 public:
  GridFileReader(Model& m, TextFile& f, const std::string& name) : m_(m), f_(f), name_(name) {}

  // Ends the run: `before` (lines of their own) and the line of the file.
  [[noreturn]] void refuse(const std::string& what, const std::string& before = std::string());
  // The same line in the log, for a read that returns instead.
  void report(const std::string& what);
  std::string missing(const GridItem& item, const char* field) const;

  bool next(long long& v);
  bool next(double& v);
  // A value read, which must lie in lo..hi.
  int checked(long long v, const GridItem& item, const char* field, long long lo, long long hi);
  // The next integer, which must lie in lo..hi (an int when no range is given).
  int integer(const GridItem& item, const char* field, long long lo = INT_MIN, long long hi = INT_MAX);
  // The next real, which must be a finite number.
  double real(const GridItem& item, const char* field);
  // The rest of the line, read past.
  void skipLine();

  TextFile& file() { return f_; }
  const std::string& name() const { return name_; }

 private:
  std::string where(const std::string& what);
  Model& m_;
  TextFile& f_;
  const std::string& name_;
};

// The sections, each checked against the header of `grid` (which the
// caller has read). readGridCell reads the twenty integers of cell c into
// grid.cells[c] (sized by the caller).
void readGridPoints(GridFileReader& r, UnstrucGrid& grid);
// The values every column record begins with: the bottom cell (0..lastCell),
// the bed and water levels and the plan position of grid point (i, j).
UnstrucColumn readColumnRecord(GridFileReader& r, const GridItem& item, int i, int j, long long lastCell);
void readGridCell(GridFileReader& r, UnstrucGrid& grid, int c);
void readGridFaces(GridFileReader& r, UnstrucGrid& grid);
UnstrucRead readGridBlocks(Model& m, GridFileReader& r, UnstrucGrid& grid);
void readGridConnections(Model& m, GridFileReader& r, UnstrucGrid& grid);
void readGridExtraSurfaces(GridFileReader& r, UnstrucGrid& grid);
void readGridGroups(Model& m, GridFileReader& r, UnstrucGrid& grid);
void readGridSources(GridFileReader& r, UnstrucGrid& grid);
void readGridNested(GridFileReader& r, UnstrucGrid& grid);

// ---- writing the sections (unstruc_writer.cpp) ----

// What one write puts into the file: the version and the counts of the
// header (the saved counts for the grid file, the live ones for a snapshot).
struct UnstrucContents {
  int version;
  int cells, surfaces, blocks, connections, extraSurfaces, nested, points;
};
// Whether the counts and blocks to be written lie inside the arrays, so a
// writer never reads past them (version 4: no point, cell or nested lines).
bool gridContentsFit(const Model& m, const MeshView& v, const UnstrucContents& c);
void writeGridHeader(FILE* f, const Model& m, const UnstrucContents& c);
void writeGridPoints(FILE* f, const MeshView& v, const UnstrucContents& c);
// One cell line: corners 1..8, then its surfaces and its neighbours by
// direction code 1..6 (south, east, north, west, bottom, top).
void writeGridCell(FILE* f, const MeshView& v, int n);
void writeGridCells(FILE* f, const MeshView& v, const UnstrucContents& c);
void writeGridFaces(FILE* f, const MeshView& v, const UnstrucContents& c);
// Blocks, connections and extra surfaces.
void writeGridBlocks(FILE* f, const Model& m, const UnstrucContents& c);
// The nine groups: the group line, the surface list, the polyline.
void writeGridGroups(FILE* f, const Model& m);
void writeGridSources(FILE* f, const Model& m);
void writeGridNested(FILE* f, const Model& m, const UnstrucContents& c);

// ---- plan extent of the grid points the column section set ----
struct PlanExtent {
  double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
  void widen(double x, double y) {
    if (x < xmin) xmin = x;
    if (x > xmax) xmax = x;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
  }
  // The larger of the x and the y range (0 while nothing widened it).
  double largestRange() const {
    const double dx = xmax - xmin, dy = ymax - ymin;
    const double r = dx > dy ? dx : dy;
    return r > 0.0 ? r : 0.0;
  }
};

// The model arrays, made once per process, reaching the grid lines and
// levels of G 1; false (logged, "Error in array allocation" in the
// message line) when they cannot be made.
bool gridArraysReady(Model& m);

// Stores a read and checked grid in the model: counts, saved counts and
// version, points, cells, surfaces, blocks, connections, extra surfaces,
// groups, surface sources, the structured coordinates and levels of the
// column section, nested elements; the columns are numbered anew.
PlanExtent storeUnstruc(Model& m, const UnstrucGrid& grid);

// ---- completion after a read (grid_completion.cpp) ----
// The discharges (m3/s, stored in l/s) and zero-gradient flags of the
// groups that the control file gives (F 237, F 263) replace those read.
void applyGroupControlValues(Model& m);
// The steps that follow the sections, from the group overrides of the
// control file to the block field level; 0, or -58 when a koomin or
// koomink point does not match the grid.
int completeGridAfterRead(Model& m, const PlanExtent& extent);

// ---- companion inputs (companion_inputs.cpp) ----
// The name of a companion input in a partition run: "<base>.mpi%d" with
// F 308 when F 308 is not 0 and no partition split runs (no letter A),
// else the base name.
std::string partitionInputName(const Model& m, const char* base);
// Reads "koordina" into the structured coordinates and levels; false when
// there is no such file.
bool readKoordina(Model& m);
// The non-erodible level (row 3 of BedIJ) from "koomink" or "koomin", or
// from F 41, F 42, F 375 when neither exists. 0, or -58 when a point of the
// file does not match the grid (then nothing is stored).
int readNonErodibleLevels(Model& m, const PlanExtent& extent);

}  // namespace nivra
