#pragma once
// The files that hold a grid: the grid file "unstruc" and its companions,
// the surface grids "koosurf" with their partitions and block imports, and
// the model-state snapshot "alldata".
#include <string>

namespace nivra {

struct Model;

// The model-state snapshot (alldata_reader.cpp, alldata_writer.cpp): the
// grid in the sections of the grid file, the flow field and the
// suspended-sediment concentrations of every cell, the bed levels, bed cell
// and bed-layer stack of every column, the simulated time; version 4 (F 404)
// adds the accumulated bed movement.
// Reads "alldata" whole and checks it against the capacities of F 65, the
// counts of its header and the sizes and layers of the control file before
// any of it is stored; a refused file ends the run (-5: the F 65 lines or
// the size and layer lines; -55: version 4 without F 404; -1: a line naming
// the record where reading stopped) and leaves the model as it was. 0 when
// read, 1 when there is no "alldata" (AlldataMissing logged, nothing
// changed). A refusal comes before anything is stored.
int readAlldata(Model& m);
inline constexpr const char* AlldataMissing = "Error, have not been able to open alldata file\n";
int readKoosurf(Model& m);

// ---- surface-grid partitions and block imports ----
// (koosurf_partitions.cpp, block_import.cpp)
// Surface-grid records "i j x y bed surface" as the koosurf writer leaves
// them; an import reads its file whole and checks it (grid indices of at
// least 1, finite values, every grid point of the block given, the block
// inside G 1) before the block table or the grid change.

// Run letter A: divides block 1 along i into F 308 partitions and writes
// "koosurf.mpi1" .. "koosurf.mpiP" (G 27 gives where each partition ends,
// else equal parts); neighbouring files share two grid lines. 0 when
// written; a file that cannot be written ends the run with -3
// (cannotWrite; the later ones are not written). F 308
// of 0 ends the run with -123, bounds that fall or leave block 1 with 1.
int writeKoosurfMpi(Model& m);
// Blocks > Add block from koosurf: "koosurf" ("koosurf.mpiN" with F 308 =
// N) as a new ordinary block beside the last one (its j shifted by that
// block's jend), selected. The block number, 0 when there is no file
// (nothing changed); a refused file ends the run with -4.
int addBlockFromKoosurf(Model& m);
// The surface-grid file Blocks > Add block from koosurf reads: "koosurf",
// or "koosurf.mpiN" with F 308 = N.
std::string koosurfBlockFile(const Model& m);
// The files of the two nested imports below.
inline constexpr const char* NestedKoosurfFile = "koosurf.nes";
inline constexpr const char* NestedKoosurf2File = "koosurf.ne2";
// Blocks > Add nested block from koosurf (level 1, "koosurf.nes") and
// Add nested block l.2 (level 2, "koosurf.ne2"): header records 999997
// (an empty block), 999998 (points with their own water levels) and
// 999999 (one water level for all) move, scale and turn the block onto the
// grid and add its outblocked area to G 13 and as a line to "control.nes"
// ("control.ne2"). Selects all blocks (0). The block number, 0 when there
// is no file; a refused file ends the run with -5 (a bad header with
// -9999999, a full G 13 list with 1).
int addNestedBlockFromKoosurf(Model& m);
int addNestedBlock2FromKoosurf(Model& m);
// How the grid editor starts a new block (Blocks > Add block).
struct SeamStart {
  int EditorMode = 10;               // 10 draw the block, 12 continue from the partition seam
  bool cornersSet = false;           // whether the seam gave the first two corners
  double BlockCorners[2][2] = {};    // corners 0 and 1: (x, y) of grid points (1, 1) and (1, largest j)
};
// Without partitions (F 308 below 2) the user draws the block (mode 10).
// Otherwise reads the seam "koordina.mpiN.m" of the neighbouring partition
// into the grid, fixes its points for the editor and starts the block from
// it (mode 12). A missing file says "You need to use a ... file" in the
// message line; a record outside the grid refuses the file (message line
// and "boogie"), nothing stored.
SeamStart readKoordinaMpiM(Model& m);
// Writes the next free "alldata.N". 0 when written; -3 when the model does
// not fit its arrays (logged, nothing written); a file that cannot be
// created ends the run with -3 ("cannot open file '...' " in the message
// line).
int writeAlldata(Model& m);

// ---- the grid file "unstruc" and its companions ----
// (unstruc_writer.cpp, unstruc_reader.cpp, unstruc_store.cpp,
// grid_completion.cpp, companion_inputs.cpp)
// The unstructured grid as the generator built it, so a run can start from
// it without generating. Plain text, values separated by white space,
// integers "%d", reals "%lf"; cells, surfaces, points, blocks and groups
// numbered from 1, 0 for none. Sections in file order:
//   header       version and counts (cells, surfaces, blocks, connections,
//                extra surfaces, nested elements, points; version 2 then
//                MaxI, MaxJ of G 1); the old layout (version 0) has no
//                version and begins with its point count (above 10)
//   points       x y z                                  (not in version 4)
//   cells        corners 1..8, surfaces and neighbours by direction code
//                1 s, 2 e, 3 n, 4 w, 5 b, 6 t           (not in version 4)
//   surfaces     corners 1..4, the two cells            (not in version 4)
//   blocks       istart iend jstart jend level kstart kend, the three
//                options, the cell, surface and point ranges, skip,
//                vertical extent and top level of a fixed-level block
//   connections  i1 j1 i2 j2;   extra surfaces: two surface numbers
//   groups 1..9  inflow, zero gradient, component, levels from and to,
//                surface count, polyline count (not in version 0),
//                discharge (l/s), concentration; the surface list; the
//                polyline points
//   sources 0..9 component, cell count, value, the cells
//   columns      versions 0..2: the bottom cell of every column (i, j),
//                rows i = 1..MaxI + 1; versions 3, 4: per block and grid
//                point, bottom cell, bed and water level, x, y
//   nested       per element four integers and its flux, then four donors
//                (cell, weight, vector)                 (not in version 4)
// Version 1 is the snapshot of a sediment run, 2..4 the file of F 297.

// Writes "unstruc" in the F 297 version with the counts the generator
// saved ("unstruc.dbg" with F 257 2 or more, "unstruc.dry" when a version
// below 3 meets block columns without cells, "unstruc.mpi%d" with F 308),
// then "koomin.bed", "koordina.t" (".mpi%d" forms with F 308), with F 308
// "koordina.mpi%d.m" for the next partition, "koordina.si1" and, with more
// blocks, "koordina.si2". Returns the number of dry columns (versions
// below 3, logged), -1 when the blocks leave the arrays (the block
// companions are not written), -4 when the grid does not fit its arrays
// (logged, nothing written). A file that cannot be written ends the run
// with -3 (cannotWrite; the later files are not written). Each point's
// coordinates are written to GridPointDecimals decimals
// (model/grid_fingerprint.h, which weighs a grid to them).
int writeUnstruc(Model& m);
// Writes the grid as it is now, version 1, to the first free "unstruc.%d",
// when the outer iteration is a multiple of the first F 101 value (at
// every call when that value is 0). A file that cannot be written ends
// the run with -3.
void writeUnstrucStep(Model& m);
// Reads "unstruc" ("unstruc.mpi%d" in a partition run without letter A)
// and completes the model: the groups as the control file sets them,
// G 13, the geometry, the reference cells, the F 314 groups, "koordina",
// the partition seam, the non-erodible level ("koomink", "koomin" or
// F 41, F 42, F 375), roughness, a new grid for version 4 or F 112 1, the
// column tables, the time-series cells, flags, "bedangle" (F 274).
// The whole file is checked before any of it is stored. Returns 0; 1 when
// there is no such file; -1 when the model arrays cannot be made; -54 or
// -55 when a block reaches the second or first G 1 value; -58 when a
// point of "koomink" or "koomin" does not match the grid (its levels are
// not stored); -1 when no grid could be generated. A damaged file ends
// the run with -1 and the line where reading stopped, a grid larger than
// the F 65 capacities with -5, G 25 naming more blocks than the file, or
// a version-2 file of another G 1, with 1.
int ReadUnstructure(Model& m);

// Angle terms of the bed-slope and sand-slide computations per column from
// "bedangle" (records "i j a1 a2 v a4", angles in degrees), after the
// defaults of F 109 and the angle of repose; then F 274 becomes 2.
void readBedangle(Model& m);

}  // namespace nivra
