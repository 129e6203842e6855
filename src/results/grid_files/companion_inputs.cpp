// The inputs read beside a grid file: the structured coordinates and
// levels of "koordina", the non-erodible bed level of "koomink" or
// "koomin", and the bed angles of "bedangle".
//
// Each is a list of grid-point records "i j x y ..." read with formatted
// input up to the first record that does not hold all its values; a record
// holding a value that is no number ends the list as well (and the log
// says so), so no such value reaches the grid.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/columns.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/extra_block_river.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/text_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"

namespace nivra {

namespace {

// One record: the grid point and three or four values after it.
struct PointRecord {
  long i = 0, j = 0;
  double v[4] = {};
};

// Whether the reader of a point file stores a record of grid point i, j.
using OnGrid = std::function<bool(long i, long j)>;

// Whether a record that names no place of the grid is one the program
// itself writes beside the grid, which reads back without a word.
using ArraysOwn = std::function<bool(const PointRecord&)>;

// Reads the records of i, j and `values` reals (3 or 4), at most 5 MaxI MaxJ;
// those that name no `place` of the grid (`onGrid`) are left out, and told
// by the count unless they are the arrays' own (`arraysOwn`).
std::vector<PointRecord> readPointRecords(Model& m, TextFile& f, const std::string& name, int values,
                                          const char* place, const OnGrid& onGrid, const ArraysOwn& arraysOwn = {}) {
  std::vector<PointRecord> records;
  long long read = 0;
  const long long limit = 5LL * std::max(m.ctl.MaxI, 0) * std::max(m.ctl.MaxJ, 0);
  for (long long n = 0; n < limit; ++n) {
    PointRecord r;
    const int got = values == 4 ? f.scan("%ld %ld %lf %lf %lf %lf", &r.i, &r.j, &r.v[0], &r.v[1], &r.v[2], &r.v[3])
                                : f.scan("%ld %ld %lf %lf %lf", &r.i, &r.j, &r.v[0], &r.v[1], &r.v[2]);
    if (got != 2 + values) break;
    if (!std::all_of(r.v, r.v + 4, [](double v) { return std::isfinite(v); })) {
      m.log.write("Warning: record %lld of the '%s' file holds a value that is not a number; it is read up to there\n",
                  n + 1, name.c_str());
      f.recordRefused();
      break;
    }
    ++read;
    const bool on = onGrid(r.i, r.j);
    f.onTheGrid(on || (arraysOwn && arraysOwn(r)), place);
    if (on) records.push_back(r);
  }
  f.recordsRead(read);
  return records;
}

std::vector<PointRecord> readPointFile(Model& m, const std::string& name, int values, const OnGrid& onGrid,
                                       bool* found, const ArraysOwn& arraysOwn = {}) {
  std::unique_ptr<TextFile> f = TextFile::open(m.path(name), m.log);
  *found = f != nullptr;
  return f ? readPointRecords(m, *f, name, values, "point", onGrid, arraysOwn) : std::vector<PointRecord>{};
}

// A grid point the structured arrays hold (i 0..MaxI+1, j 0..MaxJ+1).
bool inArrays(const Model& m, long i, long j) { return i >= 0 && j >= 0 && i <= m.ctl.MaxI + 1 && j <= m.ctl.MaxJ + 1; }

// A grid point of the grid (hasGridPoint), which the arrays hold.
bool onGridPoint(const Model& m, long i, long j) {
  return inArrays(m, i, j) && hasGridPoint(m, static_cast<int>(i), static_cast<int>(j));
}

// A koordina record of a point the arrays hold that gives the plan
// position, bed and surface the arrays hold there, to the six decimals
// koordina.t keeps: koordina.t lists every point of the arrays (i, j = 1
// .. Max - 1), those beyond the grid with the arrays' own values, and
// reads back as koordina without a word. A record of another grid at such
// a point gives other values.
bool arraysOwnLevels(const Model& m, const PointRecord& r) {
  if (!inArrays(m, r.i, r.j)) return false;
  const double own[4] = {m.Xgrid(r.i, r.j), m.Ygrid(r.i, r.j), m.Zgrid(r.i, r.j, 1), m.Zgrid(r.i, r.j, m.ctl.MaxK)};
  for (int v = 0; v < 4; ++v)
    if (cformat("%lf", own[v]) != cformat("%lf", r.v[v])) return false;
  return true;
}

// ---- non-erodible level ----

struct LevelFile {
  std::string name;  // "koomink", "koomin" or "koomin.mpi%d"
  bool fine;         // koomink: any grid point of the grid (hasGridPoint), plan tolerance from the grid's extent
};

// Checks every record of the file before any is stored: -58 for a point off
// the grid, the end of the run for a koomin index beyond G 1, else 0.
int checkLevelRecords(Model& m, const LevelFile& file, const std::vector<PointRecord>& records,
                      const PlanExtent& extent) {
  const ControlVars& c = m.ctl;
  const double tolerance = file.fine ? 1e-5 * extent.largestRange() : 0.01;
  const char* kind = file.fine ? "koomink" : "koomin";
  for (const PointRecord& r : records) {
    if (r.i < 0 || r.j < 0) continue;
    if (file.fine && (r.i > c.MaxI + 1 || r.j > c.MaxJ + 1)) continue;
    if (!file.fine && (r.i > c.MaxI - 2 || r.j > c.MaxJ - 2))
      fatal(m.log, -1,
            "Error reading koomin file.\n"
            "One of the indexes (%ld,%ld) in the koomin file is larger\n"
            "than the G 1 data set values in the control file\n\n",
            r.i, r.j);
    if (!file.fine && c.F399Option != 0) continue;
    const double x = m.Xgrid(r.i, r.j), y = m.Ygrid(r.i, r.j);
    if (std::abs(r.v[0] - x) > tolerance || std::abs(r.v[1] - y) > tolerance) {
      m.log.write(
          "Error in %s file for point (%ld,%ld)\n"
          "X-values: grid: %lf, koomin: %lf\n"
          "Y-values: grid: %lf, koomin: %lf\n",
          kind, r.i, r.j, x, r.v[0], y, r.v[1]);
      return -58;
    }
  }
  return 0;
}

// Stores the checked levels in row 3 of BedIJ, never above the bed unless
// F 249 allows it; in a slide run row 5 gets the level + 0.1.
void storeLevelRecords(Model& m, const LevelFile& file, const std::vector<PointRecord>& records) {
  const ControlVars& c = m.ctl;
  const char* kind = file.fine ? "koomink" : "koomin";
  const bool row5 = c.SlideMode > 0 && m.BedIJ.extent(0) > 5;
  std::string warnings;
  for (const PointRecord& r : records) {
    if (r.i < 0 || r.j < 0 || r.i > c.MaxI + 1 || r.j > c.MaxJ + 1) continue;
    double level = r.v[2];
    const double bed = m.Zgrid(r.i, r.j, 1);
    if (level > bed) {
      appendf(warnings, "Warning, %s levels above koordina levels at grid line intersection (%ld,%ld).\n", kind, r.i,
              r.j);
      if (c.F249Option == 0) {
        appendf(warnings, "Lowering %s level from %lf m. to %lf m. at this point.\n", kind, level, bed);
        level = bed;
      }
    }
    m.BedIJ(3, r.i, r.j) = level;
    if (row5) m.BedIJ(5, r.i, r.j) = level + 0.1;
  }
  if (!warnings.empty()) m.log.text(warnings);
}

// Without a level file: the level from F 41 (a depth below the bed), F 42
// (a level) or F 375 (a depth below the bed, shallower towards the banks of
// block 1), whichever the control file gave last; else 10 m below the bed.
void deriveLevels(Model& m) {
  const ControlVars& c = m.ctl;
  const int MaxI = c.MaxI, MaxJ = c.MaxJ;
  auto bed = [&](int i, int j) { return m.Zgrid(i, j, 1); };
  if (c.WaterLevelSource == 375) {
    if (m.grid.NoBlocks >= 1 && MaxJ >= 2) {
      const Block& b = m.grid.blocks[1];
      const double dx = std::abs(m.Xgrid(1, MaxJ / 2 - 1) - m.Xgrid(1, MaxJ / 2));
      for (int i = b.istart - 1; i <= b.iend; ++i)
        for (int j = b.jstart - 1; j <= b.jend; ++j) {
          const int fromBank = std::min(b.jend - j, j + 1 - b.jstart);
          m.BedIJ(3, i, j) = bed(i, j) - std::min(c.WaterLevelF41, 0.2 * std::sqrt(2.0) * dx * fromBank);
        }
    }
  } else {
    for (int i = 1; i <= MaxI; ++i)
      for (int j = 1; j <= MaxJ; ++j)
        m.BedIJ(3, i, j) = c.WaterLevelSource == 41   ? bed(i, j) - c.WaterLevelF41
                           : c.WaterLevelSource == 42 ? c.WaterLevelF42
                                                      : bed(i, j) - 10.0;
  }
  if (c.SlideMode > 0 && m.BedIJ.extent(0) > 5)
    for (int i = 1; i <= MaxI; ++i)
      for (int j = 1; j <= MaxJ; ++j) m.BedIJ(5, i, j) = std::max(m.BedIJ(3, i, j), 0.1);
}

// The grid points of the ordinary blocks (i = istart - 1 .. iend, j =
// jstart - 1 .. jend) that no record of the level file gives; a refined
// window's points take theirs from the points under them. The points of
// the extra block of a slide or groundwater run (a copy of a block that the
// program lays beyond the grid) are counted apart: the grid the file was
// written for has none of them.
struct PointsLeftOut {
  long long onGrid = 0;   // of the grid the file can name
  long long inExtra = 0;  // of the extra block
  long long all() const { return onGrid + inExtra; }
};

PointsLeftOut pointsLeftOut(const Model& m, const std::vector<PointRecord>& records) {
  const long long rows = m.ctl.MaxI + 2LL, cols = m.ctl.MaxJ + 2LL;
  std::vector<char> given(static_cast<size_t>(rows * cols), 0);
  const auto at = [&](long i, long j) -> char& { return given[static_cast<size_t>(i * cols + j)]; };
  for (const PointRecord& r : records)
    if (inArrays(m, r.i, r.j)) at(r.i, r.j) = 1;
  PointsLeftOut left;
  const bool extraRun = extraBlockRun(m.ctl);
  for (int b : ordinaryBlocks(m.grid)) {
    const Block& B = m.grid.blocks[b];
    if (b == m.grid.RefinedBlock) continue;
    long long& count = isExtraBlock(m.grid, b, extraRun) ? left.inExtra : left.onGrid;
    for (long i = B.istart - 1; i <= B.iend; ++i)
      for (long j = B.jstart - 1; j <= B.jend; ++j)
        if (inArrays(m, i, j) && !at(i, j)) {
          at(i, j) = 1;  // a point two blocks share is left out once
          ++count;
        }
  }
  return left;
}

}  // namespace

std::string partitionInputName(const Model& m, const char* base) {
  return m.ctl.MpiBlocks != 0 && m.flags.MpiPartitionRun != 1 ? cformat("%s.mpi%d", base, m.ctl.MpiBlocks)
                                                              : std::string(base);
}

bool readKoordina(Model& m) {
  const std::string name = partitionInputName(m, "koordina");
  bool found = false;
  const std::vector<PointRecord> records = readPointFile(
      m, name, 4, [&](long i, long j) { return onGridPoint(m, i, j); }, &found,
      [&](const PointRecord& r) { return arraysOwnLevels(m, r); });
  const int MaxK = m.ctl.MaxK;
  for (const PointRecord& r : records) {
    m.Xgrid(r.i, r.j) = r.v[0];
    m.Ygrid(r.i, r.j) = r.v[1];
    m.Zgrid(r.i, r.j, 1) = m.BedIJ(0, r.i, r.j) = r.v[2];
    m.Zgrid(r.i, r.j, MaxK) = m.Zgrid(r.i, r.j, MaxK + 1) = r.v[3];
  }
  return found;
}

namespace {

// What the levels were taken from, for a grid made again after this one
// (model/grid_ties.h): the records as checked and stored, and the rule of
// the points they leave out.
void keepLevelsTaken(Model& m, const LevelFile* file, const std::vector<PointRecord>& records,
                     const PlanExtent& extent) {
  const ControlVars& c = m.ctl;
  LevelsTaken& t = m.gridTies.levels;
  t = {};
  t.rule = c.WaterLevelSource;
  t.lowered = c.F249Option == 0;
  if (file == nullptr) return;
  t.file = file->name;
  t.placesChecked = file->fine || c.F399Option == 0;
  t.tolerance = file->fine ? 1e-5 * extent.largestRange() : 0.01;
  t.records.reserve(records.size());
  for (const PointRecord& r : records)
    if (r.i >= 0 && r.j >= 0 && r.i <= c.MaxI + 1 && r.j <= c.MaxJ + 1)
      t.records.push_back({static_cast<int>(r.i), static_cast<int>(r.j), r.v[0], r.v[1], r.v[2]});
}

}  // namespace

int readNonErodibleLevels(Model& m, const PlanExtent& extent) {
  bool found = false;
  LevelFile file{"koomink", true};
  std::vector<PointRecord> records =
      readPointFile(m, file.name, 4, [&](long i, long j) { return onGridPoint(m, i, j); }, &found);
  if (!found) {
    // An index beyond G 1 is the check's (checkLevelRecords), which stops the run.
    file = {partitionInputName(m, "koomin"), false};
    records = readPointFile(m, file.name, 3, [](long i, long j) { return i >= 0 && j >= 0; }, &found);
  }
  if (!found) {
    m.WarningText.set(cformat("Have not used %s file", file.name.c_str()));
    deriveLevels(m);
    keepLevelsTaken(m, nullptr, records, extent);
    return 0;
  }
  // A level file that gives no level at all (an empty one) has stopped the
  // run in the count of its records (readPointRecords).
  if (const int result = checkLevelRecords(m, file, records, extent); result != 0) return result;
  // The points the file leaves out take the level they take without it.
  // The extra block's points take the same, without a word.
  if (const PointsLeftOut left = pointsLeftOut(m, records); left.all() > 0) {
    deriveLevels(m);
    if (left.onGrid > 0)
      m.log.warning(cformat("Warning: %s gives no level for %lld grid points; they take the level of a run without "
                            "the file (10 m below the bed, or what F 41, F 42 or F 375 gives)\n",
                            file.name.c_str(), left.onGrid));
  }
  storeLevelRecords(m, file, records);
  keepLevelsTaken(m, &file, records, extent);
  // A refined window (F 130) divides the grid the file gives: its points
  // take their levels from the points under them, as they took their bed.
  refinedBlockTakesBedLimits(m);
  return 0;
}

void readBedangle(Model& m) {
  std::unique_ptr<TextFile> f = TextFile::open(m.path("bedangle"), m.log);
  if (!f) {
    m.WarningText.set("have not used 'bedangle' file ");
    return;
  }
  if (m.grid.NoColumns == 0) rebuildColumnTables(m);
  ControlVars& c = m.ctl;
  const int MaxI = c.MaxI, MaxJ = c.MaxJ;
  const bool arrays = !m.BShieldsUp.null() && !m.BSandslide.null() && !m.BLimiter.null() && !m.BShieldsDown.null() &&
                      !m.Cbedcell.null();
  const long long columns = slotsOf(m.BShieldsUp, m.BSandslide, m.BLimiter, m.BShieldsDown);
  // The column of the bottom cell at (i, j); 0 for none.
  auto column = [&](int i, int j) {
    const int cell = bottomCell(m, i, j);
    const int b = cell > 0 && static_cast<size_t>(cell) < m.Cbedcell.size() ? m.Cbedcell[cell] : 0;
    return arrays && b > 0 && b < columns ? b : 0;
  };
  for (int i = 2; i <= MaxI; ++i)
    for (int j = 2; j <= MaxJ; ++j)
      if (const int b = column(i, j)) {
        m.BShieldsUp[b] = c.BedSlopeParams[0];
        m.BSandslide[b] = c.BedSlopeParams[1];
        m.BLimiter[b] = c.BedSlopeParams[2];
        m.BShieldsDown[b] = c.ReposeAngle;
      }
  int applied = 0;
  // A record names a column of the grid when a block holds it (hasColumn),
  // wet or dry; a dry column takes no angles.
  const auto inside = [&](long i, long j) {
    return i > 0 && i < MaxI && j > 0 && j < MaxJ && hasColumn(m, static_cast<int>(i), static_cast<int>(j));
  };
  for (const PointRecord& r : readPointRecords(m, *f, "bedangle", 4, "column", inside)) {
    ++applied;
    if (const int b = column(static_cast<int>(r.i), static_cast<int>(r.j))) {
      m.BShieldsUp[b] = 1.0 / std::tan(r.v[0] * RadiansPerDegree);
      m.BSandslide[b] = 1.0 / std::tan(r.v[1] * RadiansPerDegree);
      m.BLimiter[b] = r.v[2];
      m.BShieldsDown[b] = std::tan(r.v[3] * RadiansPerDegree);
    }
  }
  m.log.write("Have read %d bed angle data sets bedangle file\n", applied);
  c.BedAngleMode = 2;
}

}  // namespace nivra
