#pragma once
// Results at places the user names: the measuring points of "interpol"
// with their line sections, the time series "timeo", and the bed
// roughness from the measured bed points.
#include <span>

namespace nivra {

struct Model;
class TextFile;

// ---- measuring points, line sections and the time series ----
// (interpolated_points.cpp, line_sections.cpp, timeo_writer.cpp)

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

// Run letter K: the bed roughness of every column of block 1 from the bed
// points over it (read first when none are loaded): their mean distance
// from the plane of the column's bed face times F 295, columns without
// points smoothed in from their neighbours; written as "bedrough.new" and
// kept in Croughness, RoughnessIJ and Broughness. 0 when there are no bed
// points; 1 otherwise. A file that cannot be written ends the run with -3
// (cannotWrite).
int writeBedroughNew(Model& m);

}  // namespace nivra
