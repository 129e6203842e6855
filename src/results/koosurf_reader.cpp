// Reading a surface grid from "koosurf" as a new block (run letter Y).
//
// A koosurf file holds one record per grid point, "i j x y bed surface":
// the structured grid indices, the plan coordinates and the bed and water-
// surface levels (m), as the koosurf writer leaves them. The block it makes
// has its cells at i = 2..largest i and j = 2..largest j, so its grid points
// run from 1 to the largest i and j read, and every one of them must be in
// the file.
//
// The whole file is checked before anything changes: a record that does not
// hold six numbers ends the data, and a grid point outside the block, a
// value that is no finite number, a grid larger than G 1 allows or a grid
// point missing from the block end the run with exit code -4 and the reason
// in "boogie". Only then is the block appended and are the points stored,
// so the structured arrays are never written outside the block.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "grid/structured_grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/results.h"

namespace nivra {

namespace {

constexpr const char* KoosurfName = "koosurf";
// The most records read from one file.
constexpr long MaxRecords = 10'000'000;
// Exit code of every refused koosurf file.
constexpr int KoosurfError = -4;


// One grid point of the file. The indices are read as long integers, so an
// index too large for the grid is seen as such instead of wrapping round.
struct Record {
  long i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, surface = 0.0;
};

// Reads the next record; the scan result: 6 for a whole record, EOF at the
// end of the data, anything else for a record that is not six numbers.
int readRecord(TextFile& f, Record& r) {
  return f.scan("%ld %ld %lf %lf %lf %lf\n", &r.i, &r.j, &r.x, &r.y, &r.bed, &r.surface);
}

// Grid point p + 2 without overflow, for the advice on G 1.
long plusTwo(long p) { return p > LONG_MAX - 2 ? LONG_MAX : p + 2; }

// What the first pass found.
struct Survey {
  long records = 0;         // whole records read, at most MaxRecords
  long largestI = 0;        // largest i and j read (0 when none)
  long largestJ = 0;
  bool unreadable = false;  // the data ended at a record that is not six numbers
};

// First pass: counts the records up to the first one that is not six
// numbers (or MaxRecords), keeps the largest i and j, and refuses a grid
// point outside the block or a value that is no finite number.
Survey survey(Model& m, TextFile& f) {
  Survey s;
  Record r;
  while (s.records < MaxRecords) {
    const int n = readRecord(f, r);
    if (n != 6) {
      s.unreadable = n != EOF;
      break;
    }
    ++s.records;
    // The block's grid points start at 1 in i and j (its cells at 2).
    if (r.i < 1 || r.j < 1)
      fatal(m.log, KoosurfError,
            "Error in koosurf file: record %ld is grid point %ld %ld, outside the block\n"
            "The grid indices i and j must be at least 1\n",
            s.records, r.i, r.j);
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.bed) || !std::isfinite(r.surface))
      fatal(m.log, KoosurfError, "Error in koosurf file: record %ld, grid point %ld %ld, holds a value that is not a number\n",
            s.records, r.i, r.j);
    s.largestI = std::max(s.largestI, r.i);
    s.largestJ = std::max(s.largestJ, r.j);
  }
  return s;
}

// Second pass: every grid point 1..largest i by 1..largest j must be given;
// otherwise the block would keep stale coordinates and levels there.
void checkComplete(Model& m, TextFile& f, const Survey& s) {
  const long ni = s.largestI, nj = s.largestJ;
  std::vector<unsigned char> given(static_cast<size_t>(ni * nj), 0);
  long long distinct = 0;
  Record r;
  for (long n = 0; n < s.records && readRecord(f, r) == 6; ++n) {
    unsigned char& g = given[static_cast<size_t>((r.i - 1) * nj + (r.j - 1))];
    if (!g) ++distinct;
    g = 1;
  }
  if (distinct == static_cast<long long>(ni) * nj) return;

  long missingI = 0, missingJ = 0;
  for (long i = 1; i <= ni && missingI == 0; ++i)
    for (long j = 1; j <= nj; ++j)
      if (!given[static_cast<size_t>((i - 1) * nj + (j - 1))]) {
        missingI = i;
        missingJ = j;
        break;
      }
  char stop[120] = "";
  if (s.unreadable)
    std::snprintf(stop, sizeof stop, "Reading stopped at record %ld, which does not hold six numbers\n",
                  s.records + 1);
  fatal(m.log, KoosurfError,
        "Error in koosurf file: grid point %ld %ld is missing\n"
        "The block needs the grid points i = 1 to %ld, j = 1 to %ld, %lld in all; the file gives %lld of them\n"
        "%s",
        missingI, missingJ, ni, nj, static_cast<long long>(ni) * nj, distinct, stop);
}

// Third pass: stores every record at its grid point.
void storePoints(Model& m, TextFile& f, const Survey& s) {
  const int MaxK = m.ctl.MaxK;
  Record r;
  for (long n = 0; n < s.records && readRecord(f, r) == 6; ++n) {
    m.Xgrid(r.i, r.j) = r.x;
    m.Ygrid(r.i, r.j) = r.y;
    m.Zgrid(r.i, r.j, 1) = r.bed;
    m.Zgrid(r.i, r.j, MaxK) = r.surface;
  }
}

// Whether the structured arrays exist and reach the grid lines and levels
// of G 1.
bool arraysFitG1(const Model& m) {
  if (m.Xgrid.null() || m.Ygrid.null() || m.Zgrid.null()) return false;
  const long rows = static_cast<long>(std::min({m.Xgrid.rows(), m.Ygrid.rows(), m.Zgrid.extent(0)}));
  const long cols = static_cast<long>(std::min({m.Xgrid.cols(), m.Ygrid.cols(), m.Zgrid.extent(1)}));
  return m.ctl.MaxI >= 0 && m.ctl.MaxJ >= 0 && m.ctl.MaxI < rows && m.ctl.MaxJ < cols && m.ctl.MaxK >= 1 &&
         static_cast<size_t>(m.ctl.MaxK) < m.Zgrid.extent(2);
}

}  // namespace

// Reads "koosurf" into block NoBlocks + 1, which becomes the selected block;
// returns its number. Every failure ends the run (FatalExit) before the
// block table or the structured arrays change.
int readKoosurf(Model& m) {
  std::unique_ptr<TextFile> f = TextFile::open(m.path(KoosurfName));
  if (!f) fatal(m.log, KoosurfError, "Error, can not open koosurf file\n");
  if (!arraysFitG1(m)) fatal(m.log, KoosurfError, "Error, no grid arrays to read the koosurf file into\n");

  const Survey s = survey(m, *f);

  // The block's cells end at the largest i and j; G 1 must leave room for
  // them and for the grid lines around them.
  if (s.largestI > m.ctl.MaxI - 2L || s.largestJ > m.ctl.MaxJ - 2L)
    fatal(m.log, KoosurfError,
          "Error, increase the G 1 values in control file and try again\n"
          "The two first integers on G 1 data set should be at least %ld %ld\n",
          plusTwo(s.largestI), plusTwo(s.largestJ));
  // At least two grid lines each way make one cell column.
  if (s.largestI < 2 || s.largestJ < 2) {
    char stop[120] = "";
    if (s.unreadable)
      std::snprintf(stop, sizeof stop, "Reading stopped at record %ld, which does not hold six numbers\n",
                    s.records + 1);
    fatal(m.log, KoosurfError,
          "Error in koosurf file: %ld grid points give no cell, i and j must both reach 2\n%s", s.records, stop);
  }

  std::rewind(f->stream());
  checkComplete(m, *f, s);

  const int b = appendBlock(m, 2, static_cast<int>(s.largestI), 2, static_cast<int>(s.largestJ), 0);
  if (b < 0) fatal(m.log, KoosurfError, "Error, no room for a new block for the koosurf file\n");
  m.view.SelectedBlock = b;

  std::rewind(f->stream());
  storePoints(m, *f, s);
  return b;
}

}  // namespace nivra
