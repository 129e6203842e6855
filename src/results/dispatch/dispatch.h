#pragma once
// The result-writer dispatcher, the one operation through which the
// computations write the results of the present state, with the small
// files it writes itself and the small point files of the window's commands.
#include <cstdio>
#include <functional>

namespace nivra {

struct Model;
class TextFile;

// ---- the result-writer dispatcher (result_dispatch.cpp, dispatch_files.cpp) ----
// The writers the dispatcher calls, in its order. The table is a seam:
// tests put recording doubles in, later pieces their writers.
using ResultWriter = std::function<int(Model&, int mode)>;
using LevelWriter = std::function<int(Model&, int mode, int level)>;
using DispatchStep = std::function<int(Model&)>;
// What a diagnostic step of the dispatcher returns to end the dispatch
// there. The program's own steps never do: a file they cannot write ends
// the run (write_failure.h).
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
// The result files are one writing (model/file_set.h), put in place
// together or none of them; the diagnostics after them each by itself.
int writeResultFiles(Model& m, const ResultWriters& writers);
int writeResultFiles(Model& m);
// File > Write result, whether the window writes it at once or a
// computation is asked for it and writes it between two steps: the result
// files of the run (m.services.writeResultFiles: result, bedres.t and the
// others F 329 and F 48 ask for) and the result file itself where F 329
// leaves it out, one writing of one moment, put in place together or none
// of it. The result of the dispatch.
int writeResultSet(Model& m);

// The small files of the dispatcher (dispatch_files.cpp), each 0 when
// written; a file that cannot be written ends the run with -3
// (cannotWrite).
int writeCellPoints(Model& m);
int writeBedPoints(Model& m);
int writeOutline(Model& m);
int writeHabitat(Model& m);
int writeSlopingArea(Model& m);
int writeDischargeCheck(Model& m);
int writeProfiles(Model& m);
int appendProfiles(Model& m);

// The lines of the cell-point file, one of eleven values per cell: centre,
// velocity, pressure, k, epsilon, gamma and the concentration of row 0
// (dispatch_files.cpp).
void writeCellPointLines(const Model& m, FILE* f);

// ---- the small point files (point_files.cpp) ----
// "VorkePkt.dat" (never numbered): one line of eleven values per cell, as
// the dispatcher's cell-point file. A file that cannot be written ends the
// run with -4 ("cannot open file 'VorkePkt.dat' ").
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
