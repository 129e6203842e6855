#pragma once
// The exports for other programs: the values of the output variables, the
// ParaView and Tecplot files, the OpenFOAM case and the STL geometry.
namespace nivra {

struct Model;
struct OutputVarRec;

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
// cell count, or a block 1 outside the arrays, with -89, a value that
// cannot be read, is no number or is no volume fraction (outside 0..1
// beyond round-off) with -90: all before anything is stored.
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
inline constexpr int NoGridForStl = -1;  // writeStlFiles without a grid
// The closed solid "weir.stl" of the ring of lower and upper corner points
// in "weir.txt" (at most 499): its sides and two caps fanned from the mean
// of each ring. 1 when there is no "weir.txt" (nothing written), 0 when
// written, -3 when "weir.stl" could not be written.
int writeWeirStl(Model& m);

}  // namespace nivra
