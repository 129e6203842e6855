#pragma once
// The records of a geodata file, read by one scanner: "geodata" (E x y z
// records, S windows, Z at the end; F 225 scales and shifts every value),
// "geodatk" (n,x,y,z,) and "geodatm" (x,y,z). The bed interpolation reads
// the file with it (grid/geodata.cpp, two passes over the same bytes), and
// so does every reader that takes "geodata" once more (the vertical range
// of the grid without W 1, the level table of F 212 12): each meets the
// same points and ends on the one record count (TextFile::recordsRead), so
// a file taken in part is told whichever reader took it.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "model/model.h"
#include "model/text_file.h"

namespace nivra {

enum class GeodataFormat { Geodata, Geodatk, Geodatm };

// What one step of a pass found.
enum class GeodataRecord {
  Point,       // a complete point record
  Window,      // an S record (geodata format only)
  End,         // Z, end of file
  Incomplete,  // a record that did not give all its values, or a value that is no number
  Limit,       // the read limit was reached with text left
};

// Reads the records of a geodata file in order. Both passes use the same
// scanner on the same bytes, so the second pass meets exactly the records
// the first one counted.
class GeodataScanner {
 public:
  GeodataScanner(TextFile& in, GeodataFormat format, const Model& m)
      : in_(in), format_(format), limit_(m.geo.GeodataReadLimit),
        factor_(m.ctl.F225Value1), offset_(m.ctl.F225Value2) {}

  // Point records give x, y, z (F 225 applied for the geodata format) and,
  // for "geodatk", the point number; S records fill s[0..3] and sCount.
  GeodataRecord next() {
    if (format_ == GeodataFormat::Geodata) return nextGeodata();
    if (used_ >= limit_) return textLeft() ? GeodataRecord::Limit : GeodataRecord::End;
    ++used_;
    int n;
    if (format_ == GeodataFormat::Geodatk) {
      n = in_.scan("%ld,%lf,%lf,%lf,\n", &number, &x, &y, &z);
    } else {
      n = in_.scan("%lf,%lf,%lf\n", &x, &y, &z);
    }
    lastChar = n;  // these formats report the scan result as the last "character"
    lastCount = n;
    if (n == EOF) return GeodataRecord::End;
    const int wanted = format_ == GeodataFormat::Geodatk ? 4 : 3;
    if (n != wanted) return GeodataRecord::Incomplete;
    return finite() ? GeodataRecord::Point : refused();
  }

  void rewind() {
    in_.rewind();
    used_ = 0;
    lastChar = EOF;
    lastCount = -1;
  }

  long number = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int sCount = 0;
  int lastChar = EOF;  // last character read (or scan result), for the diagnostics
  int lastCount = -1;  // values of the last point scan, -1 when none was made

 private:
  GeodataRecord nextGeodata() {
    for (;;) {
      if (used_ >= limit_) return textLeft() ? GeodataRecord::Limit : GeodataRecord::End;
      const int c = in_.get();
      ++used_;
      lastChar = c;
      if (c == EOF || c == 'Z') return GeodataRecord::End;
      if (c == 'E') {
        const long letterAt = in_.offset() - 1;
        const int n = in_.scan(" %lf %lf %lf", &x, &y, &z);
        lastCount = n;
        if (n != 3) {
          in_.recordRefused(letterAt);
          return GeodataRecord::Incomplete;
        }
        x = x * factor_ + offset_;
        y = y * factor_ + offset_;
        z = z * factor_ + offset_;
        return finite() ? GeodataRecord::Point : refused(letterAt);
      }
      if (c == 'S') {
        sCount = in_.scan("%lf %lf %lf %lf\n", &s[0], &s[1], &s[2], &s[3]);
        return GeodataRecord::Window;
      }
      // every other character stands between records, and is told
      in_.skipped();
    }
  }
  // A record whose values read whole but are no numbers (nan, inf), from
  // byte `at` (-1: the start of its scan).
  GeodataRecord refused(long at = -1) {
    in_.recordRefused(at);
    return GeodataRecord::Incomplete;
  }
  // Whether anything but white space follows (the limit cut the file short).
  bool textLeft() {
    int c;
    do {
      c = in_.get();
    } while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    in_.unget(c);
    return true;
  }
  bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  TextFile& in_;
  GeodataFormat format_;
  long long limit_;
  double factor_, offset_;
  long long used_ = 0;  // characters (geodata) or records (geodatk, geodatm)
};

// What a whole pass over the records found.
struct GeodataCount {
  long long points = 0;
  GeodataRecord end = GeodataRecord::End;  // what ended the pass
};

// A pass over the records from where `scan` stands: each point to `take`
// (when given), S windows stepped over.
GeodataCount passGeodataPoints(GeodataScanner& scan,
                               const std::function<void(const GeodataScanner&)>& take = {});

// Every point of "geodata" (F 225 applied) to `take` in one pass, ended on
// the record count: reading that stopped is told on stderr, a file of no
// point stops the run with 1. The number of points; -1 without the file.
long long scanGeodataPoints(Model& m, const std::function<void(double x, double y, double z)>& take);

// The geodata file in the case folder that the bed interpolation takes
// its points from, for its messages: "geodata.mpiP" in a partition run
// (F 308), else the first of "geodata", "geodatk" and "geodatm" there;
// empty when there is none.
std::string geodataFileName(const Model& m);

}  // namespace nivra
