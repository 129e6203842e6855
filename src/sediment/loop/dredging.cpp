// Prescribed dredging. The file "bagger" lists operations: a time window
// (T), a level kept for reference (L), rectangles of grid columns (N) and
// target bed levels at their grid points (K). Inside its window an
// operation lowers the planned bed change of every column whose bed lies
// above the mean target of its corners, growing from nothing at the start
// of the window to the whole difference at its end, and logs the dredged
// volume of the step in "bag_res".
//
// The whole file is read and checked before "bag_res" is begun: a time, a
// level or a target level that is no number (nan, inf), or a target level
// far beyond any bed, is refused with the message of its data set, so a
// refused file dredges nothing and leaves "bag_res" as it was. A grid point
// of an area without a K data set keeps the target 0 m; "bag_res", "boogie"
// and stderr say so once per operation, and an operation without a K data
// set for any of its points is refused.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/run_file.h"
#include "model/text_file.h"
#include "sediment/loop/side_models.h"

namespace nivra {

namespace {

// Characters (and so data sets) read from "bagger" at most.
constexpr long MostBaggerCharacters = 10000000;
// A target level (m) farther than this from the datum is no bed level; its
// volumes would not be numbers either.
constexpr double MostTargetLevel = 1e6;

struct BaggerReading {
  std::vector<DredgeOperation> ops;
  int kSets = 0;
  // The grid points (i, j) of the K data sets of each operation.
  std::vector<std::vector<std::pair<int, int>>> kPoints;
  long long records = 0;  // data sets of every letter
};

DredgeOperation& currentOperation(BaggerReading& r) { return r.ops.back(); }

void readT(TextFile& in, BaggerReading& r, Log& log) {
  const int n = static_cast<int>(r.ops.size()) + 1;
  double t0 = 0.0, t1 = 0.0;
  if (in.scan("%lf %lf", &t0, &t1) != 2 || !std::isfinite(t0) || !std::isfinite(t1) || !(t1 >= t0) ||
      n > SideModelState::MostDredgeOperations)
    fatal(log, -5, "Error for T data set no. %d in bagger file\n", n);
  DredgeOperation op;
  op.tStart = t0, op.tEnd = t1;
  r.ops.push_back(op);
  r.kPoints.emplace_back();
}

void readL(TextFile& in, BaggerReading& r, Log& log) {
  double level = 0.0;
  if (in.scan("%lf", &level) != 1 || !std::isfinite(level) || r.ops.empty())
    fatal(log, -4, "Error for L data set no. %d in bagger file\n", static_cast<int>(r.ops.size()));
  currentOperation(r).level = level;
}

// Whether the area of grid lines i1..i2, j1..j2 holds a column of the grid
// (the columns i1 + 1 .. i2, j1 + 1 .. j2 that dredging lowers).
bool areaHoldsColumn(const Model& m, int i1, int i2, int j1, int j2) {
  const long long rows = static_cast<long long>(m.BcellIJ.rows()), cols = static_cast<long long>(m.BcellIJ.cols());
  for (int i = i1 + 1; i <= i2 && i < rows; ++i)
    for (int j = j1 + 1; j <= j2 && j < cols; ++j)
      if (m.BcellIJ(i, j) > 0) return true;
  return false;
}

void readN(const Model& m, TextFile& in, BaggerReading& r, Log& log) {
  const int n = static_cast<int>(r.ops.size());
  const int a = r.ops.empty() ? 1 : currentOperation(r).areaCount + 1;
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  const long letterAt = in.offset() - 1;
  const bool read = in.scan("%d %d %d %d", &i1, &i2, &j1, &j2) == 4;
  if (!read || r.ops.empty() || a > DredgeOperation::MostAreas || i1 < 2 || j1 < 2 || i2 < i1 || j2 < j1 ||
      i2 > m.ctl.MaxI || j2 > m.ctl.MaxJ)
    fatal(log, -5, "Error for dredging no. %d, N data set no. %d, in bagger file\n", n, a);
  in.onTheGrid(areaHoldsColumn(m, i1, i2, j1, j2), "column", letterAt);
  DredgeOperation& op = currentOperation(r);
  op.areas[op.areaCount++] = {i1, i2, j1, j2};
}

// A target level at a grid point of the operation's last area; only the
// first F 386 operations have a table of levels.
void readK(Model& m, TextFile& in, BaggerReading& r, Log& log) {
  const int n = static_cast<int>(r.ops.size());
  const int a = r.ops.empty() ? 0 : currentOperation(r).areaCount;
  int i = 0, j = 0;
  double unused1 = 0.0, unused2 = 0.0, level = 0.0;
  const bool read = in.scan("%d %d %lf %lf %lf\n", &i, &j, &unused1, &unused2, &level) == 5;
  const bool levelOk = std::isfinite(level) && std::abs(level) <= MostTargetLevel;
  bool inside = read && levelOk && a > 0 && n <= m.ctl.DredgingMode && !m.DredgeIJ.null();
  if (inside) {
    const auto& area = currentOperation(r).areas[a - 1];
    inside = i >= area[0] && i <= area[1] && j >= area[2] && j <= area[3];
  }
  if (!inside)
    fatal(log, -6, "Error for K data set in bagger file: Dredging no. %d, area no. %d, i=%d, j=%d, level=%lf\n", n,
          a, i, j, level);
  m.DredgeIJ(n - 1, i, j) = level;
  r.kPoints.back().emplace_back(i, j);
  ++r.kSets;
}

BaggerReading readBagger(Model& m, TextFile& in) {
  BaggerReading r;
  r.ops.reserve(SideModelState::MostDredgeOperations);
  for (long read = 0; read < MostBaggerCharacters; ++read) {
    const int ch = in.get();
    if (ch == EOF) break;
    switch (ch) {
      case 'T': readT(in, r, m.log); break;
      case 'L': readL(in, r, m.log); break;
      case 'N': readN(m, in, r, m.log); break;
      case 'K': readK(m, in, r, m.log); break;
      default: in.skipped(); continue;
    }
    ++r.records;
  }
  in.recordsRead(r.records);
  return r;
}

void appendBagRes(Model& m, const std::string& line, int code) {
  if (!writeRunFile(m.path("bag_res"), "a", line)) fatal(m.log, code, "Could not open 'bag_res' file\n");
}

// The grid points of the areas of operation n that no K data set gave a
// target level (each point once, however many areas hold it).
int pointsWithoutLevel(const Model& m, const BaggerReading& r, int n) {
  const int ni = m.ctl.MaxI + 1, nj = m.ctl.MaxJ + 1;
  std::vector<char> open(static_cast<size_t>(ni) * static_cast<size_t>(nj), 0);
  const auto at = [&](int i, int j) -> char& { return open[static_cast<size_t>(i) * nj + static_cast<size_t>(j)]; };
  const DredgeOperation& op = r.ops[static_cast<size_t>(n)];
  for (int a = 0; a < op.areaCount; ++a)
    for (int i = op.areas[a][0]; i <= op.areas[a][1]; ++i)
      for (int j = op.areas[a][2]; j <= op.areas[a][3]; ++j) at(i, j) = 1;
  for (const auto& [i, j] : r.kPoints[static_cast<size_t>(n)]) at(i, j) = 0;
  return static_cast<int>(std::count(open.begin(), open.end(), 1));
}

// The grid points of a dredged operation's areas are its records on the
// grid: a point without a K data set keeps the target 0 m, so some of them
// are a warning per operation, on stderr too, and an operation that gives
// none of its points a level (its K records forgotten, or those of another
// file) stops the run with 1 before anything is dredged.
std::string missingLevelWarnings(Model& m, const BaggerReading& r) {
  std::string text;
  const int dredged = std::min(static_cast<int>(r.ops.size()), m.ctl.DredgingMode);
  for (int n = 0; n < dredged; ++n) {
    const int missing = pointsWithoutLevel(m, r, n);
    if (missing == 0) continue;
    if (r.kPoints[static_cast<size_t>(n)].empty())
      fatal(m.log, 1,
            "Error in bagger file: dredging no. %d gives none of the %d grid points of its areas a K data set; they "
            "would be dredged to the level 0 m\n",
            n + 1, missing);
    appendf(text,
            "Warning in bagger file: dredging no. %d has %d grid points of its areas without a K data set; they are "
            "dredged to the level 0 m\n",
            n + 1, missing);
  }
  return text;
}

// Weight of the full depth difference at time t of the window: the share
// of the window gone by, 1 when less than a time step is left.
double windowWeight(const DredgeOperation& op, double t, double dt) {
  if (op.tEnd - t < dt) return 1.0;
  return std::min((t - op.tStart) / (op.tEnd + 1e-20 - op.tStart), 1.0);
}

double meanOfCorners(const Model& m, int plane, int i, int j, bool target) {
  const auto at = [&](int ii, int jj) { return target ? m.DredgeIJ(plane, ii, jj) : m.Zgrid(ii, jj, 1); };
  return 0.25 * (at(i - 1, j - 1) + at(i, j - 1) + at(i - 1, j) + at(i, j));
}

// Lowers the columns of one operation by f times their height above the
// target; returns the dredged volume (m3, zero or negative).
double dredgeOperation(Model& m, int n, double f) {
  const DredgeOperation& op = m.side.DredgeOps[n];
  double volume = 0.0;
  for (int a = 0; a < op.areaCount; ++a) {
    const auto& area = op.areas[a];
    for (int i = area[0] + 1; i <= area[1]; ++i)
      for (int j = area[2] + 1; j <= area[3]; ++j) {
        const int b = m.BcellIJ(i, j);
        if (b <= 0) continue;
        const double dz = std::min(meanOfCorners(m, n, i, j, true) - meanOfCorners(m, n, i, j, false), 0.0);
        m.Bedmove[b] += f * dz;
        volume += m.Barea[b] * f * dz;
      }
  }
  return volume;
}

}  // namespace

void readDredgingPlan(Model& m) {
  std::unique_ptr<TextFile> in = TextFile::open(m.path("bagger"), m.log);
  if (!in) fatal(m.log, -8, "Could not open 'baggger' file\n");
  BaggerReading r = readBagger(m, *in);
  in.reset();
  const std::string warnings = missingLevelWarnings(m, r);
  if (!writeRunFile(m.path("bag_res"), "w", "Time [sec], Volume [m3]\n\n" + warnings))
    fatal(m.log, -9, "Could not open 'bag_res' file\n");
  if (!warnings.empty()) m.log.warning(warnings);
  appendBagRes(m,
               cformat("Have read %d T data sets and %d K data sets from bagger file\n",
                       static_cast<int>(r.ops.size()), r.kSets),
               -9);
  m.side.DredgeOps = std::move(r.ops);
  m.side.DredgeLastOperation = static_cast<int>(m.side.DredgeOps.size()) - 1;
}

int dredgeBed(Model& m) {
  if (m.side.DredgeLastOperation == -1) readDredgingPlan(m);
  if (m.DredgeIJ.null()) return 0;
  const double t = m.flow.stime;
  // Operations beyond the first F 386 have no target levels: skipped.
  const int last = std::min(m.side.DredgeLastOperation, m.ctl.DredgingMode - 1);
  for (int n = 0; n <= last; ++n) {
    const DredgeOperation& op = m.side.DredgeOps[n];
    if (!(op.tStart < t && t < op.tEnd)) continue;
    const double volume = dredgeOperation(m, n, windowWeight(op, t, m.ctl.TimeStep));
    appendBagRes(m, cformat("%lf, %lf\n", t, volume), -10);
  }
  return 0;
}

}  // namespace nivra
