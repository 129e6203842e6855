// Checked reading of surface-grid records, shared by the koosurf reader
// and the block imports.
#include "results/grid_files/koosurf_records.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"

namespace nivra {

namespace {

// Grid points given twice that are named one by one in "boogie".
constexpr long long MaxRepeatsListed = 20;

// Grid point p + 2 without overflow, for the advice on G 1.
long plusTwo(long p) { return p > LONG_MAX - 2 ? LONG_MAX : p + 2; }

// The line that says where the data ended early ("" when it did not).
std::string stopLine(const KoosurfPoints& s) {
  if (!s.unreadable) return "";
  char stop[120];
  std::snprintf(stop, sizeof stop, "Reading stopped at record %zu, which does not hold six numbers\n",
                s.points.size() + 1);
  return stop;
}

}  // namespace

void checkKoosurfPoint(Model& m, const KoosurfSource& src, long record, const KoosurfPoint& p) {
  const char* name = src.name.c_str();
  // A block's grid points start at 1 in i and j (its cells at 2).
  if (p.i < 1 || p.j < 1)
    fatal(m.log, src.exitCode,
          "Error in %s file: record %ld is grid point %ld %ld, outside the block\n"
          "The grid indices i and j must be at least 1\n",
          name, record, p.i, p.j);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.bed) || !std::isfinite(p.surface))
    fatal(m.log, src.exitCode, "Error in %s file: record %ld, grid point %ld %ld, holds a value that is not a number\n",
          name, record, p.i, p.j);
}

KoosurfPoints readKoosurfPoints(Model& m, TextFile& f, const KoosurfSource& src) {
  KoosurfPoints s;
  KoosurfPoint p;
  while (static_cast<long>(s.points.size()) < MaxKoosurfRecords) {
    const int n = f.scan("%ld %ld %lf %lf %lf %lf\n", &p.i, &p.j, &p.x, &p.y, &p.bed, &p.surface);
    if (n != 6) {
      s.unreadable = n != EOF;
      break;
    }
    checkKoosurfPoint(m, src, static_cast<long>(s.points.size()) + 1, p);
    s.points.push_back(p);
    s.largestI = std::max(s.largestI, p.i);
    s.largestJ = std::max(s.largestJ, p.j);
  }
  return s;
}

void requireKoosurfCells(Model& m, const KoosurfSource& src, const KoosurfPoints& s) {
  // At least two grid lines each way make one cell column.
  if (s.largestI >= 2 && s.largestJ >= 2) return;
  fatal(m.log, src.exitCode, "Error in %s file: %zu grid points give no cell, i and j must both reach 2\n%s",
        src.name.c_str(), s.points.size(), stopLine(s).c_str());
}

void requireCompleteKoosurf(Model& m, const KoosurfSource& src, const KoosurfPoints& s) {
  const long ni = s.largestI, nj = s.largestJ;
  // The last record (1 for the first) that gave each grid point; 0: none.
  std::vector<long> given(static_cast<size_t>(ni * nj), 0);
  long long distinct = 0, repeated = 0;
  for (size_t r = 0; r < s.points.size(); ++r) {
    const KoosurfPoint& p = s.points[r];
    long& g = given[static_cast<size_t>((p.i - 1) * nj + (p.j - 1))];
    const long record = static_cast<long>(r) + 1;
    // A user may append corrections: the later record is stored, and said.
    if (g && ++repeated <= MaxRepeatsListed)
      m.log.write("Warning: %s grid point %ld %ld is given twice (records %ld and %ld); the later one is used\n",
                  src.name.c_str(), p.i, p.j, g, record);
    if (!g) ++distinct;
    g = record;
  }
  if (repeated > MaxRepeatsListed)
    m.log.write("Warning: %lld more grid points of the %s file are given twice; the later records are used\n",
                repeated - MaxRepeatsListed, src.name.c_str());
  if (distinct == static_cast<long long>(ni) * nj) return;

  long missingI = 0, missingJ = 0;
  for (long i = 1; i <= ni && missingI == 0; ++i)
    for (long j = 1; j <= nj; ++j)
      if (!given[static_cast<size_t>((i - 1) * nj + (j - 1))]) {
        missingI = i;
        missingJ = j;
        break;
      }
  fatal(m.log, src.exitCode,
        "Error in %s file: grid point %ld %ld is missing\n"
        "The block needs the grid points i = 1 to %ld, j = 1 to %ld, %lld in all; the file gives %lld of them\n"
        "%s",
        src.name.c_str(), missingI, missingJ, ni, nj, static_cast<long long>(ni) * nj, distinct,
        stopLine(s).c_str());
}

void requireKoosurfFitsG1(Model& m, const KoosurfSource& src, long largestI, long shiftedJ, const char* wording) {
  // The block's cells end at the largest i and j; G 1 must leave room for
  // them and for the grid lines around them.
  if (largestI <= m.ctl.MaxI - 2L && shiftedJ <= m.ctl.MaxJ - 2L) return;
  fatal(m.log, src.exitCode, "%sThe two first integers on G 1 data set should be at least %ld %ld\n", wording,
        plusTwo(largestI), plusTwo(shiftedJ));
}

bool koosurfArraysFitG1(const Model& m) {
  if (m.Xgrid.null() || m.Ygrid.null() || m.Zgrid.null()) return false;
  const long rows = static_cast<long>(std::min({m.Xgrid.rows(), m.Ygrid.rows(), m.Zgrid.extent(0)}));
  const long cols = static_cast<long>(std::min({m.Xgrid.cols(), m.Ygrid.cols(), m.Zgrid.extent(1)}));
  return m.ctl.MaxI >= 0 && m.ctl.MaxJ >= 0 && m.ctl.MaxI < rows && m.ctl.MaxJ < cols && m.ctl.MaxK >= 1 &&
         static_cast<size_t>(m.ctl.MaxK) < m.Zgrid.extent(2);
}

void storeKoosurfPoints(Model& m, const KoosurfPoints& s, long shift) {
  const int MaxK = m.ctl.MaxK;
  for (const KoosurfPoint& p : s.points) {
    const size_t i = static_cast<size_t>(p.i), j = static_cast<size_t>(p.j + shift);
    m.Xgrid(i, j) = p.x;
    m.Ygrid(i, j) = p.y;
    m.Zgrid(i, j, 1) = p.bed;
    m.Zgrid(i, j, MaxK) = p.surface;
  }
}

}  // namespace nivra
