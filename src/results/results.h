#pragma once
// Result files and exports: grid and model-state readers and writers.
#include <functional>
#include <span>
#include <string>

namespace nivra {

struct Model;
class TextFile;
struct OutputVarRec;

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
// read, 1 when there is no "alldata" (logged, nothing changed).
int readAlldata(Model& m);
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
// written; 1 when a file could not be written ("cannot open file '...' "
// in the message line and "boogie"; the later ones are not written). F 308
// of 0 ends the run with -123, bounds that fall or leave block 1 with 1.
int writeKoosurfMpi(Model& m);
// Blocks > Add block from koosurf: "koosurf" ("koosurf.mpiN" with F 308 =
// N) as a new ordinary block beside the last one (its j shifted by that
// block's jend), selected. The block number, 0 when there is no file
// (nothing changed); a refused file ends the run with -4.
int addBlockFromKoosurf(Model& m);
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
// Run letter K: the bed roughness of every column of block 1 from the bed
// points over it (read first when none are loaded): their mean distance
// from the plane of the column's bed face times F 295, columns without
// points smoothed in from their neighbours; written as "bedrough.new" and
// kept in Croughness, RoughnessIJ and Broughness. 0 when there are no bed
// points; 1 otherwise, also when the file could not be written ("have not
// used 'bedrough.new' file " in the message line).
int writeBedroughNew(Model& m);

// ---- state files of the transported quantities ----
// (state_files.cpp, state_file_reader.cpp)
// Plain text for the next run to start from: "compres" the water-quality
// components of every cell, "con2res" the suspended sediment of every cell
// (the total, then each size), "fracres" the thickness and size fractions
// of the bed layers of every grid column. The writers write under a
// temporary name and put the file in place when complete; the names follow
// the output-name rule (numbered compres.NNN, con2res.NNN with P 9).

// Writes "compres": -1 without components (F 50 = 0; nothing written), 1
// when the file cannot be written ("cannot open file 'compres' " in the
// message line), else 0.
int writeCompres(Model& m);
// Writes "con2res.new" after forming the total of every cell, the sum over
// the sizes (kept in Cconc row 0; a file that cannot be written leaves it as
// it was): 1 when the file cannot be written, else 0.
int writeCon2res(Model& m);
// Writes "fracres.new" (numbered fracres_NNNNN.new with P 10 or P 15): one
// record per grid column of each block, i outer, j inner, "i j" and the
// bed layers of its column, in the layout F 37 and F 134 choose (the
// many-layer one also along the lower block edges); `mode` is not used.
// 0; a file that cannot be written ends the run with -3 and leaves no file
// behind.
int writeFracresNew(Model& m, int mode);
// Reads "compres" (with components), "con2res" (with F 37 above 0) into the
// concentrations and their old values, and "fracres" (without F 306) into
// the bed layers; a missing file is said in the message line and skipped.
// Each file is read whole before it is stored. A con2res of another cell or
// size count ends the run with -1 (three lines in "boogie"); a fracres layer
// whose fractions sum outside 0.999..1.001, or a fracres record outside the
// grid, with -3 (nothing stored). A file that ends early, or holds a word or
// a value that is no finite number where a number belongs, keeps the values
// before it and says in "boogie" how many cells or records it gave. Result:
// 0; 2 when there is no "fracres". Sets FracresRead once a fracres was
// stored.
int readCompresCon2resFracres(Model& m);

// ---- result files, the result-writer dispatcher and time series ----
// (output_names.cpp, result_files.cpp, result_reader.cpp,
// bed_result_reader.cpp, result_dispatch.cpp, dispatch_files.cpp,
// timeo_writer.cpp)

// Every output file of a family is named by one rule: its plain name, or
// with the family's series switch on the lowest free counter of its
// numbered pattern; a partition run (F 308 = P) uses the partition form
// where the family has one. The directory is the only record of a series.
enum class OutputFamily {
  TextResult,          // "result"
  BinaryResult,        // "resultb" (F 48 = 15)
  ResultCopy,          // "result.csh" (F 257 = 2), never numbered
  BedResult,           // "bedres.t"
  Profile,             // "boogie.spe" profiles (F 329 value 15 = 2)
  DiagnosticSpe,       // the other "boogie.spe" outputs, never numbered
  Habitat,             // "habitat", never numbered
  BedPoints,           // "beddata.sim", never numbered
  Outline,             // "vadrum", never numbered
  CellPoints,          // "VorkePkt.dat"
  Interres,            // "interres"
  Interres14,          // "interres14"
  LineVelocities,      // "ParaView2c.vtk"
  LineConcentrations,  // "ParaView2cc.vtk"
  CrossSection,        // "ParaCross_B_I.vtk"
  TecplotFE,           // "tecplfe.dat"
  TecplotPlan,         // "tecplot2.dat", level 0
  TecplotPlanNested,   // "tecplot2.dat", nested level L
  ParaView3D,          // "ParaView3U.vtk"
  ParaView2D,          // "ParaView2.vtk", level 0
  ParaView2DNested,    // "ParaView2_nL.vtk", nested level L
  ParaBed,             // "ParaBed2D.vtk"
  Fracres,             // "fracres.new"
  Compres,             // "compres"
  Con2res,             // "con2res.new"
  Alldata,             // "alldata.N", always numbered
  GridSnapshot,        // "unstruc.N", always numbered
};
// What a name may carry besides the counter and the partition.
struct OutputNameParts {
  int mode = 0;   // 1 from the dispatcher: numbers the families that let it
  int level = 0;  // nesting level L of a nested plan file
  int block = 0;  // block B of a cross section
  int line = 0;   // grid line I of a cross section
};
// Whether the family writes a numbered series in the present case.
bool outputNumbered(const Model& m, OutputFamily family, int mode = 0);
// The name (in the case folder) the next file of the family gets: probes
// the counters from 0 upwards for the first name that cannot be opened for
// reading; at counter 999998 the probing stops and that name is reused.
std::string outputFileName(const Model& m, OutputFamily family, const OutputNameParts& parts = {});

// The result file of the flow field (text, binary with F 48 = 15, or the
// copy "result.csh" with F 257 = 2), under the name of its family. `mode`
// is not used. 0 when written; a file that cannot be written ends the run
// with -3 ("cannot open file '...' " in the message line).
int writeResult(Model& m, int mode);
// The bed-result file "bedres.t" (numbered bedres.NNNN): the levels of the
// grid points of every block and the roughness and bed layers of every
// column. 0 when written, or when there are no columns or column arrays to
// write (nothing written); a file that cannot be written ends the run with -3.
int writeBedResult(Model& m);
// Reads "bedres" when present (the grid is then made anew from its levels),
// then "result" (or "resultb" with F 48 = 15). Every record is checked
// before anything is stored. 0 when the flow field was read; -1 when the
// result file is missing or refused (the reason in "boogie", the flow field
// as it was). A refused bed-result or binary file ends the run (-3, -4).
int readres(Model& m);

// The writers the dispatcher calls, in its order. The table is a seam:
// tests put recording doubles in, later pieces their writers.
using ResultWriter = std::function<int(Model&, int mode)>;
using LevelWriter = std::function<int(Model&, int mode, int level)>;
using DispatchStep = std::function<int(Model&)>;
// What a diagnostic step of the dispatcher returns when its file cannot be
// opened: the dispatch ends there.
inline constexpr int DispatchEnds = 1;
struct ResultWriters {
  ResultWriter writeResult;        // F 329 value 1
  LevelWriter writeTecplot2D;      // values 3 and 4
  ResultWriter writeTecplotFE;     // value 5
  ResultWriter writeParaView3D;    // value 6
  ResultWriter writeParaBed2D;     // value 6, after the 3-D file (gets block 1)
  LevelWriter writeParaView2D;     // values 7 and 8
  ResultWriter writeFracresNew;    // value 16
  DispatchStep writeCellPoints;    // value 9: "VorkePkt.dat"
  DispatchStep writeBedPoints;     // value 10: "beddata.sim"
  ResultWriter writeInterres;      // every dispatch
  DispatchStep writeOutline;       // value 12: "vadrum"
  DispatchStep writeBedResult;     // value 2
  DispatchStep writeHabitat;       // value 13: "habitat"
  DispatchStep writeSlopingArea;   // value 14: "boogie.spe"
  DispatchStep writeDischargeCheck;  // value 15 = 1: "boogie.spe"
  DispatchStep writeProfiles;      // value 15 = 2: "boogie.spe" or its series
  DispatchStep appendProfiles;     // value 15 = 3: appended to "boogie.spe"
};
// The writers of this build.
ResultWriters resultWriters();
// The one way a computation writes its results: the files that F 329 and
// F 48 ask for, with ResultWriting 1 while it runs. 0 when every file asked
// for was written; the first negative result of a writer that could not
// (a writer this build lacks says so in "boogie"); the dispatch goes on to
// the end either way, except past a diagnostic file that cannot be opened.
int writeResultFiles(Model& m, const ResultWriters& writers);
int writeResultFiles(Model& m);

// The small files of the dispatcher (dispatch_files.cpp), each 0 when
// written. The cell-point file ends the run with -3 when it cannot be
// written; "beddata.sim" and "vadrum" are then left out; the habitat and
// "boogie.spe" outputs return DispatchEnds.
int writeCellPoints(Model& m);
int writeBedPoints(Model& m);
int writeOutline(Model& m);
int writeHabitat(Model& m);
int writeSlopingArea(Model& m);
int writeDischargeCheck(Model& m);
int writeProfiles(Model& m);
int appendProfiles(Model& m);

// ---- output variables of the exchange files and the ParaView files ----
// (output_values.cpp, paraview_export.cpp, paraview_plan_export.cpp,
// paraview_bed_export.cpp)
// An output variable (a G 24 record) is a letter, the same letters as the
// plot variables of the views, refined by a layer (int1, from 1), a size or
// component (int2) and, for Z only, a choice of field (int3).

// Makes `var` the variable in hand: OutputVarIndex1 its layer counted from
// 0 (int1 - 1, at least 0), OutputVarIndex2 its size or component. The
// exports call it before they evaluate a record and leave it set, for the
// views' own per-layer and per-size pictures.
void selectOutputVariable(Model& m, const OutputVarRec& var);
// The value of the variable's letter in cell c, with the layer and size in
// hand (OutputVarIndex1, OutputVarIndex2); letter q takes the component
// var.int2, Z the choice var.int3, a the sieve fraction given (F 265 as it
// stood when the export began). Column quantities (depth sums, depth
// averages, the Froude and Reynolds numbers) run over c's water column.
// 0 for letters without a cell value and for anything outside the arrays
// (a layer, size or component beyond those of the run, a null array).
double cellOutputValue(const Model& m, const OutputVarRec& var, int c, double sieveFraction);
// The value of a grid-point letter at structured grid point (i, j): z bed
// level, y depth, v water level, t sediment thickness above the
// non-erodible level, s bed movement, X averaged bed movement, M slide
// elevation change; 0 for other letters and outside the grid.
double gridOutputValue(const Model& m, char letter, int i, int j);

// The whole three-dimensional grid as one legacy VTK file (ASCII,
// unstructured grid of hexahedra): the points, the cells, the velocity at
// every point and one scalar field per G 24 record, cell values averaged
// over the cells touching each point. "ParaView3U.vtk" (numbered paru3_NNNNN
// with P 10, P 15 or print times of "timei"; ".mpi" forms with F 308).
// Uses the point tables Pi, Pj (structured indices) and Plevel (the point
// that stands for a point on an interface between blocks) as working
// tables. `mode` is not used. 0 when written; a file that cannot be
// written ends the run with -3 and leaves no file behind.
int writeParaView3D(Model& m, int mode);

// A plan view of one grid block as a legacy VTK file (ASCII, a structured
// grid of one layer of points): a point at the plan centre of every column
// of the block, framed by a row of points on each block edge (edge points
// show the nearest column of the block), one field per G 24 record (or,
// without any, the letter and size the views show) and the velocity of
// each point's own column. Column and bed letters come from the column,
// grid-point letters from the grid points around the plan point, the
// others from the cell at the level the map view shows (P 3), so the
// depth-averaged letters from the whole column. The block is block 1, or
// with F 268 = 1 the last nested block. `mode` (1 from the dispatcher) and
// `level` (0 the main file, above 0 a nesting level) choose the name only:
// "ParaView2.vtk" (numbered pav2_NNNNN with P 10 or mode 1) or
// "ParaView2_nL.vtk" (numbered pav2_nL_NNNNN with P 10); ".mpi" forms with
// F 308. Sets entry 0 of the velocity arrays to 0. 0 when written; a file
// that cannot be written ends the run with -3 and leaves no file behind.
int writeParaView2D(Model& m, int mode, int level);
// The bed-layer stack of the columns along the middle grid line of block
// `block` as a legacy VTK polygon file "ParaBed2D.vtk" (numbered
// pab2_NNNNN with P 10): one rectangle per layer in the vertical plane of
// the line, standing on the non-erodible level, with the fraction of every
// size, the median and the dominant grain diameter of each layer. A block
// number outside the table gives a file without rectangles. With F 404 = 5
// it also appends a continuity record of every column of the block to
// "bedtest" (made with its header by the first call of the process). 0 when
// written; -1 when "bedtest" could not be written (said in the message line
// and "boogie"); a ParaView file that cannot be written ends the run with
// -3 and leaves no file behind.
int writeParaBed2D(Model& m, int block);

// A plan view of one grid block as a Tecplot ASCII data file of one
// ordered zone (POINT packing) on the plan points of the depth-averaged
// ParaView file: coordinates, a height, the horizontal velocity and one
// value per G 24 record, each taken at the vertical level of its first
// integer (grid-point letters as the mean of the four grid points). The
// height and velocity are those of the level the map view shows (P 3; the
// water level with P 3 above the top cells). The block is block 1, or the
// block F 268 numbers (2 or more) when it has cells; the title carries the
// write label (ResultLabel). `level` chooses the name only: "tecplot2.dat"
// (numbered tec2_NNNNN, or tec2_nL_NNNNN for a level above 0, with P 10 or
// P 15; ".mpi" forms with F 308); `mode` is not used. 0 when written; a file
// that cannot be written ends the run with -3 and leaves no file behind.
int writeTecplot2D(Model& m, int mode, int level);
// The three-dimensional grid as a Tecplot ASCII data file of one zone of
// bricks (FEPOINT packing): per grid point its coordinates, the mean
// horizontal velocity of the cells around it, 1 for the points of nested
// blocks, and one value per G 24 record (cell letters averaged over the
// cells around the point with the layer the views chose, OutputVarIndex1;
// grid-point letters s, t, v, y, z from the nearest structured grid point
// or between the two nearest); then the eight corners of every cell. The
// zone is the whole grid, or with F 268 = 1 the ordinary blocks and with
// F 268 = 2 the nested blocks (an empty zone, said in "boogie", when there
// are none). "tecplfe.dat" (numbered tec3_NNNNN with P 10 or P 15;
// "tecplfe.mpiP.dat" with F 308). Uses Pi, Pj and Plevel as the 3-D ParaView
// file does; leaves OutputVarIndex2 at the last record's size. `mode` is
// not used. 0 when written; a file that cannot be written ends the run with
// -3 and leaves no file behind.
int writeTecplotFE(Model& m, int mode);
// One cross section of the three-dimensional result, the cells of grid
// line I of block B, as a legacy VTK polygon file in the vertical plane of
// the line: a quadrilateral per cell (distance along the line, elevation),
// the velocity across the section with the vertical velocity, and one cell
// field per G 24 record. "ParaCross_B_I.vtk" (numbered parcB_I_NNNNN with
// P 10, P 15 or print times; ".mpi" forms with F 308). Sets the message
// line to "have written ParaCross file  ". 0 when written; a file that
// cannot be written ends the run with -3 and leaves no file behind.
int writeParaCross(Model& m, int B, int I);
// The results at the measuring points of "interpol" (read on the first
// call; nothing at all when there is no such file): "interres" (numbered
// interres.NNN with P 10, P 15 or a positive mode) in the record form F 48,
// F 309 and F 329 value 11 choose, then the line output of F 48 = 12, 14,
// 16 or 20 and the cross sections of the P 18 grid lines (block 1, and
// block 2 when it is the extra block). 0; a file that cannot be written
// ends the run with -3 and leaves no file behind.
int writeInterres(Model& m, int mode);

// Appends one line of the values the "timei" O records ask for to "timeo":
// the time, then one item per entry of the record in force (the last whose
// time has been reached, else the first). 0; a "timeo" that cannot be
// opened ends the run with -3.
int writeTimeo(Model& m);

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
// below 3, logged), -1 when a companion could not be written (the later
// ones are not), -4 when the grid file could not be written whole.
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
// ---- the OpenFOAM export (openfoam_export.cpp, alpha1_reader.cpp) ----
// Writes the OpenFOAM mesh dictionary "blockMeshDict" (one hex block per
// cell; patches atmosphere, inletWater, outlet, bottomWall, back and front
// of the cells lacking a neighbour on that side; back and front empty with
// F 298 value 1 = 1), the starting fields "alpha.water", "U" (the group-1
// discharge over the inlet and lower-outlet areas of block 1 below the
// levels of F 298, the areas as comments; an area of no size gives 0 and a
// warning), "k", "epsilon", "nut", "p_rgh" and the cell-centre levels
// "levels". 0; a file that cannot be written ends the run with -3.
int writeOpenFoamCase(Model& m);
// Reads the volume fraction of every cell from "alpha1" into Cconc row 0
// and gives every column of block 1 the level where it passes 0.5 (a dry
// column its bed level) in Zgrid level MaxK + 1. With F 354 naming a
// column it logs "water level alpha1(i,j): level" and stops; otherwise the
// grid points of block 1 take the mean of the columns around them as their
// water level. 0; a missing file ends the run with -88, a missing or other
// cell count with -89, a value that cannot be read, is no number or is no
// volume fraction (outside 0..1 beyond round-off) with -90.
int readAlpha1(Model& m);
// File > Write OpenFOAM files: readAlpha1 when the first value of F 354 is
// positive, otherwise writeOpenFoamCase.
int writeOpenFoamFiles(Model& m);

// ---- the STL geometry export (stl_export.cpp) ----
// File > Write geometry STL files: "weir.stl" from "weir.txt" when there is
// one, otherwise the grid as "nivrabed.stl" (the bed as a slab closed by a
// base 1 m below the lowest point and walls where the bed has no
// neighbour), "nivrasrf.stl" (the water surface), "nivrawal.stl" (the side
// walls) and "nivravol.stl" (the closed water body, facing out). 0 when
// written; -3 when a file could not be written ("cannot open file '...' "
// in the message line; the export stops, the files before it complete);
// -1 without a grid.
int writeStlFiles(Model& m);
// The closed solid "weir.stl" of the ring of lower and upper corner points
// in "weir.txt" (at most 499): its sides and two caps fanned from the mean
// of each ring. 1 when there is no "weir.txt" (nothing written), 0 when
// written, -3 when "weir.stl" could not be written.
int writeWeirStl(Model& m);

// Angle terms of the bed-slope and sand-slide computations per column from
// "bedangle" (records "i j a1 a2 v a4", angles in degrees), after the
// defaults of F 109 and the angle of repose; then F 274 becomes 2.
void readBedangle(Model& m);

// ---- measuring points, line sections and the small point files ----
// (interpolated_points.cpp, line_sections.cpp, point_files.cpp)

// Reads the measuring points of "interpol" (M x y starts a point, C ends a
// line at the point before it; at most 10 000 points, 300 000 characters;
// a point without both numbers ends the list) and says how many in
// "boogie". No file: a warning in "boogie" and InterpolCount -2.
void readInterpol(Model& m);
// The same from a text already open (tests, fuzzing).
void readInterpolText(Model& m, TextFile& file);
// The value of a cell field at elevation z in the column of cell c: linear
// between the centres of the two cells around z (found through the column
// links), extrapolated beyond the top and bottom centres once the walk has
// started, the cell's own value at its centre and for a lone cell.
double interpolateInColumn(const Model& m, std::span<const double> field, int c, double z);

// "VorkePkt.dat" (never numbered): one line of eleven values per cell, as
// the dispatcher's cell-point file. A file that cannot be written ends the
// run with -4 ("cannot open file 'VorkePtk.dat' ").
void writeVorkePkt(Model& m);
// The column roughness of the roughness editor as "bedrough.t", B records
// of the blocks up to the first skipped one, columns without roughness
// left out; nothing while the column roughness does not exist. A file that
// cannot be written ends the run with -4.
void writeBedroughT(Model& m);
// The bed points as "geodata.new": the S window when it was read, E
// records (every point scaled by F 363, or every F 356-th point not
// deleted), the Z end line. Without loaded points, or when the file cannot
// be written, a text in the message line and nothing written.
void writeGeodataNew(Model& m);
// The measured profiles of "verify" (P x y n with n lines of three values,
// Q x y a b) into m.pointFiles.verify; nothing when there is no file, the
// records before a faulty one when it is damaged.
void readVerifyFile(Model& m);
// The same from a text already open (tests, fuzzing).
void readVerifyText(Model& m, TextFile& file);

}  // namespace nivra
