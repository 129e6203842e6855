// Blocks brought in from surface-grid files by the Blocks menu: an ordinary
// block from "koosurf" (or the partition's "koosurf.mpiN"), a nested block
// from "koosurf.nes" or "koosurf.ne2" that may be moved, scaled and turned
// onto the grid, and the start of a new block at the seam that the
// neighbouring partition left in "koordina.mpiN.m".
//
// A new block lies beside the one made before it in the structured index
// space: a record (i, j) of its file lands at (i, j + shift), the shift
// being the last column jend of the block before it (0 for block 1). Every
// file is read whole and checked before anything changes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "grid/initial_bed.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "model/text_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/koosurf_records.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The j shift of the next block: the last column of the block before it.
long nextBlockShift(const Model& m) {
  const int n = m.grid.NoBlocks;
  return n >= 1 && n <= BlockTable::MaxBlockNumber ? m.grid.blocks[n].jend : 0;
}

// Appends the block of cells 2..largest i by 2 + shift..largest j + shift;
// a full block table refuses the file.
int appendImportedBlock(Model& m, const KoosurfSource& src, long largestI, long largestJ, long shift, int level) {
  if (m.grid.NoBlocks >= BlockTable::MaxBlockNumber)
    fatal(m.log, src.exitCode, "Error, no room for a new block for the %s file\n", src.name.c_str());
  const int b = appendBlock(m, 2, static_cast<int>(largestI), static_cast<int>(2 + shift),
                            static_cast<int>(largestJ + shift), level);
  if (b < 0) fatal(m.log, src.exitCode, "Error, the block of the %s file does not fit the grid\n", src.name.c_str());
  return b;
}

// ---- nested-block files ----

// Header codes and the modes they set.
constexpr long HeaderNoPoints = 999997;     // mode 7: the block stays empty
constexpr long HeaderOwnLevels = 999998;    // mode 8: each point its own water level
constexpr long HeaderCommonLevel = 999999;  // mode 9: every point the header's water level
// Exit code of a header that fails its checks.
constexpr int BadHeader = -9999999;

// The eleven values of a header record.
struct NestedHeader {
  int iFrom = 0, iTo = 0, jFrom = 0, jTo = 0;  // outblocked area (j in the file's numbering)
  int refI = 0, refJ = 0;                      // reference grid point of the block
  double x0 = 0.0, y0 = 0.0;                   // where the reference point is moved to
  double scale = 1.0;                          // about the moved reference point
  double angle = 0.0;                          // degrees, clockwise
  double level = 0.0;                          // water level of every point in mode 9
};

struct NestedFile {
  KoosurfPoints pts;
  int mode = 0;  // 0 no header, else 7, 8 or 9 from the last header
  NestedHeader header;
};

// Reads the rest of header record `record`; a header that is incomplete or
// inconsistent ends the run.
NestedHeader readHeader(Model& m, TextFile& f, const KoosurfSource& src, long record, long code) {
  NestedHeader h;
  const int n = f.scan(" %d %d %d %d %d %d %lf %lf %lf %lf %lf", &h.iFrom, &h.iTo, &h.jFrom, &h.jTo, &h.refI,
                       &h.refJ, &h.x0, &h.y0, &h.scale, &h.angle, &h.level);
  const bool finite =
      std::isfinite(h.x0) && std::isfinite(h.y0) && std::isfinite(h.scale) && std::isfinite(h.angle) && std::isfinite(h.level);
  if (n == 11 && finite && h.iTo >= h.iFrom && h.jTo >= h.jFrom && h.scale >= 0.0) return h;
  fatal(m.log, BadHeader,
        "Error in %s file: header record %ld (%ld) is incomplete or inconsistent\n"
        "It needs six integers and five numbers, the last i and j of the area not below the first ones "
        "and a scale factor not below 0\n",
        src.name.c_str(), record, code);
}

// Reads the whole file: header records set the mode, point records give
// the grid points. Reading ends at a record that cannot be read whole.
NestedFile readNestedFile(Model& m, TextFile& f, const KoosurfSource& src) {
  NestedFile nf;
  KoosurfPoint p;
  for (long record = 1; record <= MaxKoosurfRecords; ++record) {
    long lead = 0;
    const int got = f.scan("%ld", &lead);
    if (got != 1) {
      nf.pts.unreadable = got != EOF;
      break;
    }
    if (lead == HeaderNoPoints || lead == HeaderOwnLevels || lead == HeaderCommonLevel) {
      nf.header = readHeader(m, f, src, record, lead);
      nf.mode = static_cast<int>(lead - 999990);
      continue;
    }
    double extra = 0.0;
    const int n = nf.mode == 7 ? f.scan(" %ld %lf %lf %lf %lf %lf", &p.j, &p.x, &p.y, &p.bed, &p.surface, &extra)
                               : f.scan(" %ld %lf %lf %lf %lf", &p.j, &p.x, &p.y, &p.bed, &p.surface);
    if (n != (nf.mode == 7 ? 6 : 5)) {
      nf.pts.unreadable = true;
      break;
    }
    p.i = lead;
    checkKoosurfPoint(m, src, record, p);
    nf.pts.points.push_back(p);
    nf.pts.largestI = std::max(nf.pts.largestI, p.i);
    nf.pts.largestJ = std::max(nf.pts.largestJ, p.j);
  }
  return nf;
}

// What a nested import must pass before anything changes.
void checkNestedFile(Model& m, const NestedFile& nf, const KoosurfSource& src, long shift) {
  requireKoosurfFitsG1(m, src, nf.pts.largestI, nf.pts.largestJ + shift,
                       "Error, increase G 1 values in control file and try again\n");
  if (nf.mode == 7) return;  // no point is stored
  requireKoosurfCells(m, src, nf.pts);
  requireCompleteKoosurf(m, src, nf.pts);
  if (nf.mode == 0) return;
  const NestedHeader& h = nf.header;
  const long refJ = h.refJ + shift;
  if (h.refI < 0 || h.refI > m.ctl.MaxI + 1 || refJ < 0 || refJ > m.ctl.MaxJ + 1)
    fatal(m.log, src.exitCode, "Error in %s file: the reference grid point %d %ld lies outside the grid\n",
          src.name.c_str(), h.refI, refJ);
  if (h.iFrom >= 1 && m.ctl.NoOutblocked >= ControlsG::MaxOutblocked)
    fatal(m.log, 1, "Input error for outblocked areas (G 13 in control)\nData sets must not exceed 499\n");
}

// Moves the reference point of the block to (x0, y0), scales the block by
// s about it and turns it clockwise by the header's angle.
void placeNestedBlock(Model& m, const NestedHeader& h, long largestI, long largestJ, long shift) {
  const double xr = m.Xgrid(static_cast<size_t>(h.refI), static_cast<size_t>(h.refJ + shift));
  const double yr = m.Ygrid(static_cast<size_t>(h.refI), static_cast<size_t>(h.refJ + shift));
  const double theta = h.angle * (PiFourteenDigits / 180.0);
  for (long i = 1; i <= largestI; ++i)
    for (long j = shift + 1; j <= shift + largestJ; ++j) {
      double& x = m.Xgrid(static_cast<size_t>(i), static_cast<size_t>(j));
      double& y = m.Ygrid(static_cast<size_t>(i), static_cast<size_t>(j));
      const double sx = (x + (h.x0 - xr) - h.x0) * h.scale;
      const double sy = (y + (h.y0 - yr) - h.y0) * h.scale;
      const double r = std::sqrt(sx * sx + sy * sy);
      // Azimuth clockwise from the y axis.
      double phi = std::acos(sy / (r + 1e-30));
      if (sx < 0.0) phi = 2.0 * PiFourteenDigits - phi;
      x = h.x0 + r * std::sin(phi + theta);
      y = h.y0 + r * std::cos(phi + theta);
    }
}

// The outblocked area of the header: a G 13 line for the user's control
// file in `controlName`, and a G 13 record of this run when its first i is
// at least 1.
void recordOutblocked(Model& m, NestedHeader h, long shift, const std::string& controlName) {
  h.jFrom += static_cast<int>(shift);
  h.jTo += static_cast<int>(shift);
  const int MaxK = m.ctl.MaxK;
  const std::string line = cformat("Add new data set for outblocking to control file: G 13 1 %d %d %d %d 2 %d\n",
                                   h.iFrom, h.iTo, h.jFrom, h.jTo, MaxK);
  if (!appendFile(m.path(controlName), line)) cannotWrite(m, controlName);
  if (h.iFrom < 1) return;
  OutblockedRec& r = m.ctl.Outblocked[static_cast<size_t>(++m.ctl.NoOutblocked)];
  r = OutblockedRec{.type = 1, .istart = h.iFrom, .iend = h.iTo, .jstart = h.jFrom, .jend = h.jTo, .kstart = 2, .kend = MaxK};
}

int addNestedBlock(Model& m, const char* fileName, const char* controlName, int level) {
  const KoosurfSource src{fileName, -5};
  std::unique_ptr<TextFile> f = TextFile::open(m.path(src.name), m.log);
  if (!f) return 0;
  if (!koosurfArraysFitG1(m)) fatal(m.log, src.exitCode, "Error, no grid arrays to read the %s file into\n", fileName);
  const NestedFile nf = readNestedFile(m, *f, src);
  const long shift = nextBlockShift(m);
  checkNestedFile(m, nf, src, shift);

  const int b = appendImportedBlock(m, src, nf.pts.largestI, nf.pts.largestJ, shift, level);
  if (nf.mode != 7) {
    KoosurfPoints pts = nf.pts;
    if (nf.mode == 9)
      for (KoosurfPoint& p : pts.points) p.surface = nf.header.level;
    storeKoosurfPoints(m, pts, shift);
  }
  if (nf.mode != 7) setInitialBed(m, b);
  if (nf.mode == 8 || nf.mode == 9) {
    placeNestedBlock(m, nf.header, nf.pts.largestI, nf.pts.largestJ, shift);
    recordOutblocked(m, nf.header, shift, controlName);
  }
  m.view.SelectedBlock = 0;
  return b;
}

// ---- the partition seam ----

// A seam record "i j x y bed surface".
struct SeamRecord {
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, surface = 0.0;
};
constexpr long MaxSeamRecords = 100'000;

// Whether a seam record lands inside the structured arrays with finite values.
bool seamRecordFits(const Model& m, const SeamRecord& r) {
  return r.i >= 0 && r.i <= m.ctl.MaxI + 1 && r.j >= 0 && r.j <= m.ctl.MaxJ + 1 && std::isfinite(r.x) &&
         std::isfinite(r.y) && std::isfinite(r.bed) && std::isfinite(r.surface);
}

// Reads the seam records up to the first that is not six numbers (at most
// MaxSeamRecords); false, with the reason in the message line and "boogie",
// when one lies outside the grid.
bool readSeam(Model& m, TextFile& f, const std::string& name, std::vector<SeamRecord>& seam) {
  SeamRecord r;
  while (static_cast<long>(seam.size()) < MaxSeamRecords &&
         f.scan("%d %d %lf %lf %lf %lf\n", &r.i, &r.j, &r.x, &r.y, &r.bed, &r.surface) == 6) {
    if (!seamRecordFits(m, r)) {
      const std::string text = cformat("Error in %s file: record %zu, grid point %d %d, lies outside the grid or "
                                       "holds a value that is not a number; the seam is not read",
                                       name.c_str(), seam.size() + 1, r.i, r.j);
      m.WarningText.set(text);
      m.log.text(text + "\n");
      return false;
    }
    seam.push_back(r);
  }
  if (seam.empty()) {
    // A seam file of no record would leave the block without its corners
    // in silence; the window goes on, as for a faulty record.
    const std::string text = "Error in " + name + " file: no record can be read; the seam is not read";
    m.WarningText.set(text);
    m.log.warning(text + "\n");
    return false;
  }
  f.recordsRead(static_cast<long long>(seam.size()));
  return true;
}

// Appends the seam points to the fixed points of the grid editor, each
// once, up to the capacity of the list (one line in "boogie" when full).
void fixSeamPoints(Model& m, const std::vector<SeamRecord>& seam) {
  ControlVars& c = m.ctl;
  const size_t nj = static_cast<size_t>(c.MaxJ) + 2;
  std::vector<unsigned char> held((static_cast<size_t>(c.MaxI) + 2) * nj, 0);
  auto at = [&](int i, int j) -> unsigned char& { return held[static_cast<size_t>(i) * nj + static_cast<size_t>(j)]; };
  for (int n = 1; n <= c.NoMovePoints && n <= ControlsLetters::MovePointsMax; ++n) {
    const int i = c.NoMovePointI[static_cast<size_t>(n)], j = c.NoMovePointJ[static_cast<size_t>(n)];
    if (i >= 0 && i <= c.MaxI + 1 && j >= 0 && j <= c.MaxJ + 1) at(i, j) = 1;
  }
  for (const SeamRecord& r : seam) {
    if (at(r.i, r.j)) continue;
    if (c.NoMovePoints >= ControlsLetters::MovePointsMax) {
      m.log.write("Warning: the fixed-point list is full (%d points); the later seam points of the partition are not fixed\n",
                  ControlsLetters::MovePointsMax);
      return;
    }
    ++c.NoMovePoints;
    c.NoMovePointI[static_cast<size_t>(c.NoMovePoints)] = r.i;
    c.NoMovePointJ[static_cast<size_t>(c.NoMovePoints)] = r.j;
    at(r.i, r.j) = 1;
  }
}

}  // namespace

std::string koosurfBlockFile(const Model& m) {
  const int P = m.ctl.MpiBlocks;
  return P != 0 ? "koosurf.mpi" + std::to_string(P) : std::string("koosurf");
}

int addBlockFromKoosurf(Model& m) {
  const KoosurfSource src{koosurfBlockFile(m), -4};
  std::unique_ptr<TextFile> f = TextFile::open(m.path(src.name), m.log);
  if (!f) return 0;
  if (!koosurfArraysFitG1(m))
    fatal(m.log, src.exitCode, "Error, no grid arrays to read the %s file into\n", src.name.c_str());
  const KoosurfPoints s = readKoosurfPoints(m, *f, src);
  const long shift = nextBlockShift(m);
  requireKoosurfFitsG1(m, src, s.largestI, s.largestJ + shift,
                       "Error, increase the G 1 values in control file and try again\n");
  requireKoosurfCells(m, src, s);
  requireCompleteKoosurf(m, src, s);

  const int b = appendImportedBlock(m, src, s.largestI, s.largestJ, shift, 0);
  storeKoosurfPoints(m, s, shift);
  setInitialBed(m, b);
  m.view.SelectedBlock = b;
  return b;
}

int addNestedBlockFromKoosurf(Model& m) { return addNestedBlock(m, NestedKoosurfFile, "control.nes", 1); }
int addNestedBlock2FromKoosurf(Model& m) { return addNestedBlock(m, NestedKoosurf2File, "control.ne2", 2); }

SeamStart readKoordinaMpiM(Model& m) {
  SeamStart start;
  if (m.ctl.MpiBlocks < 2) {
    start.EditorMode = 10;
    return start;
  }
  start.EditorMode = 12;
  const std::string name = "koordina.mpi" + std::to_string(m.ctl.MpiBlocks) + ".m";
  std::unique_ptr<TextFile> f = TextFile::open(m.path(name), m.log);
  if (!f) {
    m.WarningText.set("You need to use a " + name + " file");
    return start;
  }
  if (!koosurfArraysFitG1(m)) {
    m.WarningText.set("No grid arrays to read the " + name + " file into");
    return start;
  }
  std::vector<SeamRecord> seam;
  if (!readSeam(m, *f, name, seam)) return start;
  int largestJ = 0;
  const int MaxK = m.ctl.MaxK;
  for (const SeamRecord& s : seam) {
    m.Xgrid(s.i, s.j) = s.x;
    m.Ygrid(s.i, s.j) = s.y;
    m.Zgrid(s.i, s.j, 1) = s.bed;
    m.Zgrid(s.i, s.j, MaxK) = s.surface;
    largestJ = std::max(largestJ, s.j);
  }
  fixSeamPoints(m, seam);
  start.cornersSet = true;
  start.BlockCorners[0][0] = m.Xgrid(1, 1);
  start.BlockCorners[0][1] = m.Ygrid(1, 1);
  start.BlockCorners[1][0] = m.Xgrid(1, static_cast<size_t>(largestJ));
  start.BlockCorners[1][1] = m.Ygrid(1, static_cast<size_t>(largestJ));
  return start;
}

}  // namespace nivra
