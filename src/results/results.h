#pragma once
// Result files and exports: grid and model-state readers and writers.
#include <functional>
#include <string>

namespace nivra {

struct Model;

int ReadUnstructure(Model& m);
int readAlldata(Model& m);
int readKoosurf(Model& m);
int readCompresCon2resFracres(Model& m);
int writeKoosurfMpi(Model& m);
int writeCompres(Model& m);
int writeCon2res(Model& m);
int writeUnstruc(Model& m);
int writeAlldata(Model& m);
int writeBedroughNew(Model& m);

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

// Writers of later pieces that the dispatcher reaches; until they are
// built each says "not available in this build" in "boogie" and fails.
int writeTecplot2D(Model& m, int mode, int level);
int writeTecplotFE(Model& m, int mode);
int writeParaView3D(Model& m, int mode);
int writeParaBed2D(Model& m, int block);
int writeParaView2D(Model& m, int mode, int level);
int writeFracresNew(Model& m, int mode);
// Interpolation to the points of "interpol": reported as missing only when
// the case has points or cross sections for it (an "interpol" file, or P 18);
// otherwise it has nothing to write.
int writeInterres(Model& m, int mode);

// Appends one line of the values the "timei" O records ask for to "timeo":
// the time, then one item per entry of the record in force (the last whose
// time has been reached, else the first). 0; a "timeo" that cannot be
// opened ends the run with -3.
int writeTimeo(Model& m);

}  // namespace nivra
