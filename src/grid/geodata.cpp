// The geodata points: the two-pass reader of "geodata", "geodatk" and
// "geodatm" (or the partition file "geodata.mpi%d"), the removal of points
// inside a triangle, and the plan point-in-cell test of the roughness writer.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "grid/bed.h"
#include "model/array_allocator.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/run_file.h"
#include "model/text_file.h"
#include "runcontrol/geodata_records.h"

namespace nivra {

namespace {

// The log of the bed interpolation, "boogie.bed", held open for one operation.
class BedLog {
 public:
  // The file may fail to open and leaves f_ null, so a caller must test ok() before the first
  // printf, which hands f_ on untested.
  BedLog(const Model& m, const char* mode) : f_(openRunFile(m.path(BedLogName), mode)) {}
  ~BedLog() {
    if (f_) std::fclose(f_);
  }
  // The object owns the open file; a copy would close the same handle a second time in its
  // destructor.
  BedLog(const BedLog&) = delete;
  BedLog& operator=(const BedLog&) = delete;
  bool ok() const { return f_ != nullptr; }
  // The format check counts the implicit object as argument 1, so the format string is 2 and the
  // first value 3.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    CLocaleScope cLocale;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(f_, format, ap);
    va_end(ap);
  }

 private:
  FILE* f_;
};

using Format = GeodataFormat;
using Record = GeodataRecord;

// Creates the four point arrays afresh; the bytes of those that could not be
// had (0.0 when all could). After a failure all four are null.
double allocatePointArrays(Model& m, long long count) {
  GeodataState& g = m.geo;
  g.GeodataX = Array<double>{};
  g.GeodataY = Array<double>{};
  g.GeodataZ = Array<double>{};
  g.GeodataFlag = Array<int>{};
  const long long n = count + GeodataState::SparePoints;
  ArrayAllocator alloc(m);
  double failed = 0.0;
  // A failed array does not stop the others from being tried, so the sum covers all that is
  // missing: with n = 1000, failing on Y and the flags gives 8000 + 4000 = 12000 bytes.
  if (!alloc.make(g.GeodataX, n)) failed += static_cast<double>(n) * 8.0;
  if (!alloc.make(g.GeodataY, n)) failed += static_cast<double>(n) * 8.0;
  if (!alloc.make(g.GeodataZ, n)) failed += static_cast<double>(n) * 8.0;
  if (!alloc.make(g.GeodataFlag, n)) failed += static_cast<double>(n) * 4.0;
  if (failed > 0.0) {
    g.GeodataX = Array<double>{};
    g.GeodataY = Array<double>{};
    g.GeodataZ = Array<double>{};
    g.GeodataFlag = Array<int>{};
  }
  return failed;
}

}  // namespace

// Returns 0.0 on success, -1.0 without a log, -2.0 without a data file, and otherwise the positive
// number of bytes that could not be had. The first two failures return before the points already
// held are touched.
double readGeodata(Model& m) {
  GeodataState& g = m.geo;
  std::unique_ptr<TextFile> in;
  Format format = Format::Geodata;
  std::string partition;
  if (m.ctl.MpiBlocks > 0) {
    char name[64];
    std::snprintf(name, sizeof name, "geodata.mpi%d", m.ctl.MpiBlocks);
    partition = name;
  }
  BedLog log(m, "w");
  if (!log.ok()) return -1.0;
  if (!partition.empty()) {
    in = TextFile::open(m.path(partition), m.log);
    if (!in) {
      log.printf("Could not open file geodata\n");
      return -2.0;
    }
  } else {
    // The first name that opens wins and fixes the record format for both passes; a partition file
    // is read in the geodata format.
    if ((in = TextFile::open(m.path("geodata"), m.log))) {
      format = Format::Geodata;
    } else if ((in = TextFile::open(m.path("geodatk"), m.log))) {
      format = Format::Geodatk;
    } else if ((in = TextFile::open(m.path("geodatm"), m.log))) {
      format = Format::Geodatm;
    } else {
      log.printf("Could not open file geodata/geodatak/geodatm\n");
      return -2.0;
    }
  }

  // First pass: count the point records.
  g.NoGeodataPoints = 0;
  GeodataScanner scan(*in, format, m);
  const GeodataCount counted = passGeodataPoints(scan);
  // The arrays hold the points and the spare room with int point numbers.
  const long long maxPoints = 2147483647LL - GeodataState::SparePoints;
  // Clamped so that count plus the spare room still fits an int, which is the type of the stored
  // point total.
  const long long count = counted.points < maxPoints ? counted.points : maxPoints;
  log.printf("Number of points in geodata file: %d\n", static_cast<int>(count));
  if (count == 0) {
    log.printf("\nProbable error in geodata file. Last read charachter: %c\n", scan.lastChar);
    log.printf("Last read %d number of floating points.\n", scan.lastCount);
  } else if (counted.end == Record::Incomplete) {
    log.printf("Warning, incomplete record after point %d in geodata file: the rest is not read\n",
               static_cast<int>(count));
  } else if (counted.end == Record::Limit) {
    log.printf("Warning, geodata file longer than %lld %s: the rest is not read\n", g.GeodataReadLimit,
               format == Format::Geodata ? "characters" : "records");
  }
  // Where reading stopped goes on stderr too; a file of no point stops the run.
  in->recordsRead(counted.points);

  const double failed = allocatePointArrays(m, count);
  if (failed > 0.0) {
    // Nothing is stored: the points stay unloaded.
    log.printf("Could not allocate memory for %d geodata points: %.0lf bytes missing\n",
               static_cast<int>(count), failed);
    m.WarningText.set("could not allocate geodata arrays ");
    return failed;
  }

  // Second pass over the same bytes: store the points counted, no more.
  scan.rewind();
  // Cleared before the pass so that a window from an earlier read does not outlive its file; of
  // several window records read here, the last decides.
  g.GeodataSFlag = 0;
  long long stored = 0;
  bool numberWarned = false;
  while (stored < count) {
    const Record r = scan.next();
    if (r == Record::Window) {
      if (scan.sCount == 4) {
        for (int q = 0; q < 4; ++q) g.GeodataS[q] = scan.s[q];
        // The window is valid only when its first pair does not exceed its second: 0 0 10 5 sets
        // the flag, 10 0 0 5 clears it.
        g.GeodataSFlag = (g.GeodataS[0] > g.GeodataS[2] || g.GeodataS[1] > g.GeodataS[3]) ? 0 : 1;
      } else {
        g.GeodataSFlag = 0;
      }
      continue;
    }
    if (r != Record::Point) break;
    // Numbers are expected to start at 0, since stored is the count before this point. A mismatch
    // is reported once and does not affect where the point goes.
    if (format == Format::Geodatk && scan.number != stored && !numberWarned) {
      log.printf("Warning, point number %ld in geodatk file where %d was expected: points are kept in file order\n",
                 scan.number, static_cast<int>(stored));
      numberWarned = true;
    }
    g.GeodataX[stored] = scan.x;
    g.GeodataY[stored] = scan.y;
    g.GeodataZ[stored] = scan.z;
    g.GeodataFlag[stored] = 0;
    if (format == Format::Geodata && std::fabs(scan.x) > 1e12) log.printf("xg = %le\n", scan.x);
    ++stored;
  }
  g.NoGeodataPoints = static_cast<int>(stored);
  log.printf("Number of points read from geodata file: %ld\n", static_cast<long>(stored));
  return 0.0;
}

// Tests point n, counted from 0, against the three edges by the sign of a cross product. It needs
// anticlockwise corners and corner 4 equal to corner 1, both ensured by delGeodataValues. Points
// on an edge count as inside.
int pointInTriangle(const Model& m, int n) {
  const GeodataState& g = m.geo;
  if (n < 0 || n >= g.capacity()) return 0;
  const double xp = g.GeodataX[n], yp = g.GeodataY[n];
  const auto& x = g.GeodataBox.x;
  const auto& y = g.GeodataBox.y;
  for (int k = 1; k <= 3; ++k) {
    // For corners (0,0), (4,0), (0,4), point (1,1) gives 4, 8 and 4 and is inside; point (5,1)
    // gives -8 at the second edge and is rejected.
    if ((x[k + 1] - x[k]) * (yp - y[k]) - (y[k + 1] - y[k]) * (xp - x[k]) < 0.0) return 0;
  }
  return 1;
}

// Only marks points: the arrays keep their order and length, and marks from earlier triangles
// stay, so repeated calls add up until readGeodata stores the points afresh.
int delGeodataValues(Model& m) {
  GeodataState& g = m.geo;
  auto& x = g.GeodataBox.x;
  auto& y = g.GeodataBox.y;
  // Twice the signed area: negative means clockwise corners, for which the edge test would fail,
  // so nothing is marked.
  if ((x[2] - x[1]) * (y[3] - y[1]) - (x[3] - x[1]) * (y[2] - y[1]) < 0.0) return -1;
  x[4] = x[1];
  y[4] = y[1];
  long long n = g.NoGeodataPoints;
  if (n > g.capacity()) n = g.capacity();
  if (n > static_cast<long long>(g.GeodataFlag.size())) n = static_cast<long long>(g.GeodataFlag.size());
  int* flag = g.GeodataFlag.data();
  const Model& cm = m;
#pragma omp parallel for schedule(static)
  // The closing corner must be set before the team starts. Each pass writes just its own flag and
  // reads shared data, so no locking is needed.
  for (long long k = 0; k < n; ++k) {
    if (pointInTriangle(cm, static_cast<int>(k))) flag[k] = 1;
  }
  return 0;
}

// Plan test against corners 1 to 4 of cell c, which must run anticlockwise; an invalid point, cell
// or corner number gives 0.
int pointInCell(const Model& m, int n, int c) {
  const GeodataState& g = m.geo;
  if (n < 0 || n >= g.NoGeodataPoints || n >= g.capacity()) return 0;
  if (c < 1 || static_cast<size_t>(c) >= m.Cpoint4.size()) return 0;
  const int corner[5] = {m.Cpoint1[c], m.Cpoint2[c], m.Cpoint3[c], m.Cpoint4[c], m.Cpoint1[c]};
  for (int p : corner) {
    if (p < 1 || static_cast<size_t>(p) >= m.Px.size() || static_cast<size_t>(p) >= m.Py.size()) return 0;
  }
  const double xp = g.GeodataX[n], yp = g.GeodataY[n];
  for (int k = 0; k < 4; ++k) {
    const double xk = m.Px[corner[k]], yk = m.Py[corner[k]];
    const double xn = m.Px[corner[k + 1]], yn = m.Py[corner[k + 1]];
    // Unlike pointInTriangle, an edge point is outside: in the unit square, (1, 0.5) gives 0 at
    // the second edge. The negated comparison also rejects coordinates that are not numbers.
    if (!((yp - yk) * (xn - xk) - (xp - xk) * (yn - yk) > 0.0)) return 0;
  }
  return 1;
}

}  // namespace nivra
