#pragma once
// The files a later run starts from: the result file of the flow field, the
// bed-result file and the state files of the transported quantities, with
// their readers; and the one rule that names every output file.
#include <string>

#include "model/replacing_file.h"

namespace nivra {

struct Model;

// ---- state files of the transported quantities ----
// (state_files.cpp, state_file_reader.cpp)
// Plain text for the next run to start from: "compres" the water-quality
// components of every cell, "con2res" the suspended sediment of every cell
// (the total, then each size), "fracres" the thickness and size fractions
// of the bed layers of every grid column. The writers write under a
// temporary name and put the file in place when complete; the names follow
// the output-name rule (numbered compres.NNN, con2res.NNN with P 9).

// Writes "compres": 0, also without components (F 50 = 0: nothing to
// write, nothing written). A file that cannot be written ends the run with -3 (cannotWrite).
int writeCompres(Model& m);
// Writes "con2res.new" after forming the total of every cell, the sum over
// the sizes (kept in Cconc row 0; a file that cannot be written leaves it as
// it was): 0; a file that cannot be written ends the run with -3.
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
// The three files are read whole and their shapes checked against the case
// before any of them is stored. A line holding another count of values
// than a cell or record of this case has (F 50; the total and the sizes;
// i, j and the bed layers), or a compres or con2res of more cell lines
// than the grid has cells, ends the run with 1;
// a con2res of another cell or size count on its first line with -1 (three
// lines in "boogie"); a fracres layer whose fractions sum outside
// 0.999..1.001, or a fracres record outside the grid, with -3; all are
// refused before anything is stored. A file that ends early, or holds a word or
// a value that is no finite number where a number belongs, keeps the values
// before it and warns (Log::warning) how many cells or records it gave.
// Result: 0; 2 when there is no "fracres"; -2, nothing of the three stored,
// when one of them is there but gives no cell or record at all (an empty
// file, decimal commas, a header line; said in "boogie"). Sets FracresRead
// once a fracres was stored.
int readCompresCon2resFracres(Model& m);
// The same; `told` gets a line for each file that is missing, ends early
// or gives no record (the message line or the line "boogie" got).
int readCompresCon2resFracres(Model& m, std::string& told);

// ---- output names, the result file and the bed-result file ----
// (output_names.cpp, result_files.cpp, result_reader.cpp,
// bed_result_reader.cpp)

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
// The chooser of names a file of the family takes when it writes a numbered
// series (ReplacingFile: a file of the series that appeared meanwhile is
// never replaced, the next free name is taken); none for a plain name.
NextName nextOutputName(const Model& m, OutputFamily family, const OutputNameParts& parts = {});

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
// before anything is stored; a text file must hold every cell of its
// size record and the grid (one cut short in its cells is refused). 0
// when the flow field was read; 1 when there is no result file (a warning
// in "boogie"), -1 when it is refused (the reason in "boogie"), the flow
// field as it was either way. A refused bed-result or binary file ends
// the run (-3, -4); those two and a refused "bedres" end before the
// file is stored (a "bedres" read before keeps its
// grid). A "bedres" of the case's levels must give the case's cells and
// columns on line 2 (refused before storing); one of other levels the cells and
// columns of the grid made from them (a plain fatal end, -3, the levels
// stored).
int readres(Model& m);
// The same; `told` says why a text result file was not read (missing, or
// refused with the reason "boogie" got).
int readres(Model& m, std::string& told);

}  // namespace nivra
