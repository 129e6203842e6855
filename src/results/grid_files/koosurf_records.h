#pragma once
// The checked reading of surface-grid records ("koosurf" and its partition
// and nested forms), shared by the reader of run letter Y and the block
// imports (not part of the subsystem's interface).
//
// A record is one grid point "i j x y bed surface": the structured grid
// indices, the plan coordinates and the bed and water-surface levels (m).
// A file is read whole before anything changes: the grid indices must be
// at least 1, every value a finite number, and a block's every grid point
// 1..largest i by 1..largest j must be given. A refusal appends its reason
// to "boogie" and ends the run with the exit code of the import.
#include <string>
#include <vector>

namespace nivra {

struct Model;
class TextFile;

// One grid point of a file. The indices are long integers, so an index too
// large for the grid is seen as such instead of wrapping round.
struct KoosurfPoint {
  long i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, surface = 0.0;
};

// The most records read from one file.
inline constexpr long MaxKoosurfRecords = 10'000'000;

// The name a refusal gives the file and the exit code it ends the run with.
struct KoosurfSource {
  std::string name;  // "koosurf", "koosurf.mpi2", "koosurf.nes", ...
  int exitCode;      // -4 for the plain imports, -5 for the nested ones
};

// The grid points of a file as they were read.
struct KoosurfPoints {
  std::vector<KoosurfPoint> points;  // in file order
  long largestI = 0, largestJ = 0;   // 0 when there are none
  bool unreadable = false;           // the data ended at a record that is not a whole record
};

// Checks one grid point as it is read: indices of at least 1 and finite
// values; `record` is its number in the file for the message.
void checkKoosurfPoint(Model& m, const KoosurfSource& src, long record, const KoosurfPoint& p);
// Reads plain records "%d %d %lf %lf %lf %lf" up to the first one that is
// not six numbers (or MaxKoosurfRecords), each checked.
KoosurfPoints readKoosurfPoints(Model& m, TextFile& f, const KoosurfSource& src);
// Refuses a set of points that does not reach i = 2 and j = 2 (no cell).
void requireKoosurfCells(Model& m, const KoosurfSource& src, const KoosurfPoints& s);
// Refuses a set of points that leaves out a grid point of its block. A grid
// point given twice keeps its later record, with a warning in "boogie"
// that names both records.
void requireCompleteKoosurf(Model& m, const KoosurfSource& src, const KoosurfPoints& s);
// Refuses a block whose cells reach past G 1 (largest i above MaxI - 2 or
// the shifted largest j above MaxJ - 2) with the two G 1 lines; `wording`
// is the first of them.
void requireKoosurfFitsG1(Model& m, const KoosurfSource& src, long largestI, long shiftedJ, const char* wording);
// Whether the structured arrays exist and reach the grid lines and levels
// of G 1.
bool koosurfArraysFitG1(const Model& m);
// Stores every point at (i, j + shift): plan position, bed and water level.
void storeKoosurfPoints(Model& m, const KoosurfPoints& s, long shift);

}  // namespace nivra
