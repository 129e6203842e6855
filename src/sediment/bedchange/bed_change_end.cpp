// The sequence every bed-change driver ends its step with, once the corner
// points of the columns have their new bed levels: nested points take the
// level of the point they coincide with, the block edges and the sand
// slides follow, and every F 99 steps the grid is generated anew on the
// moved bed. The regeneration keeps the flow field (1/Ap with it) and each
// size's suspended volume, so the water holds the same sediment on the new
// cells; what the suspension still gains or loses on the way is booked.
//
// Before anything is written or generated from the moved bed, every level
// and coordinate of the grid points must be a number: a bed level that is
// none would give cells without volume and faces that meet nothing, and
// the run would end far from its cause. The run stops at the step that
// made it, naming the quantity and the column.
#include <algorithm>
#include <array>
#include <cmath>

#include "grid/cells.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

void stamp(Model& m, const BedChangeEnd& how, int k) {
  if (how.stamps) m.sed.SedTime[k] = wallClockSeconds();
}

bool insidePoints(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1);
}

// Point (i, j) takes the bed level (and the bed-change record) of (i2, j2):
// its record is its twin's, not a change of its own.
void copyPoint(Model& m, int i, int j, int i2, int j2, bool record) {
  if (!insidePoints(m, i, j) || !insidePoints(m, i2, j2)) return;
  setBedLevel(m, i, j, m.Zgrid(i2, j2, 1), Booking::Unbooked);
  if (record) m.BedIJ(1, i, j) = m.BedIJ(1, i2, j2);
}

// The default driver: the points of the blocks of nesting level 0 and 1
// that coincide with a point of the finer level (ColumnPairIJ).
void nestedPointsByPairs(Model& m) {
  const Array3<int>& pair = m.ColumnPairIJ;
  if (pair.null() || pair.extent(2) < 2 || m.grid.NoNestedElements <= 1) return;
  for (int k = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); k >= 1; --k) {
    const Block& blk = m.grid.blocks[k];
    if (blk.level >= 2) continue;
    for (int i = std::max(blk.istart - 1, 0); i <= blk.iend; ++i)
      for (int j = std::max(blk.jstart - 1, 0); j <= blk.jend; ++j) {
        if (static_cast<size_t>(i) >= pair.extent(0) || static_cast<size_t>(j) >= pair.extent(1)) continue;
        if (pair(i, j, 0) > 0) copyPoint(m, i, j, pair(i, j, 0), pair(i, j, 1), true);
      }
  }
}

// The other drivers: the NE point of a linked column (Bcolmark) is a copy.
void nestedPointsByColumns(Model& m, bool record) {
  if (m.Bcolmark.null() || m.grid.NoNestedElements <= 1 || m.grid.NoColumns <= 0) return;
  const int last = std::min<int>(m.grid.NoColumns, static_cast<int>(m.Bcolmark.size()) - 1);
  for (int b = 1; b <= last; ++b) {
    const int b2 = m.Bcolmark[b];
    if (b2 > 0 && b2 <= last) copyPoint(m, m.Bkooi[b2], m.Bkooj[b2], m.Bkooi[b], m.Bkooj[b], record);
  }
}

// ---- the levels the new grid is made from ----

struct PointQuantity {
  const char* name;
  double (*at)(const Model& m, int i, int j);
};
constexpr std::array<PointQuantity, 5> GridPointQuantities{{
    {"bed level", [](const Model& m, int i, int j) { return m.Zgrid(i, j, 1); }},
    {"bed-level change", [](const Model& m, int i, int j) { return m.BedIJ.null() ? 0.0 : m.BedIJ(1, i, j); }},
    {"water level", [](const Model& m, int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK); }},
    {"x coordinate", [](const Model& m, int i, int j) { return m.Xgrid(i, j); }},
    {"y coordinate", [](const Model& m, int i, int j) { return m.Ygrid(i, j); }},
}};

}  // namespace

// The first faulty column is named in block order, i outer, j inner.
void requireGridPointsAreNumbers(Model& m) {
  for (int k : ordinaryBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    for (int i = std::max(blk.istart, 1); i <= blk.iend; ++i)
      for (int j = std::max(blk.jstart, 1); j <= blk.jend; ++j) {
        if (!insidePoints(m, i, j)) continue;
        for (const PointQuantity& q : GridPointQuantities)
          for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}}) {
            const double v = q.at(m, a, e);
            if (!std::isfinite(v))
              fatal(m.log, 1, "Error: the %s of column i=%d, j=%d is %s after time step %d\n", q.name, i, j,
                    std::isnan(v) ? "not a number" : "infinite", m.flow.Iter);
          }
      }
  }
}

namespace {

void debugWrite(Model& m, const char* label) {
  if (m.ctl.DebugWriteIter == 0 || m.flow.Iter <= m.ctl.DebugWriteIter) return;
  m.ResultLabel = label;
  m.services.writeResultFiles(m);
}

// Sediment volume of size s in cells first..last (m3).
double suspendedVolume(const Model& m, int s, int first, int last) {
  if (m.Cconc.null()) return 0.0;
  const int hi = std::min<int>(last, static_cast<int>(std::min(m.Cvol.size(), m.Cconc.cols())) - 1);
  double v = 0.0;
  for (int c = std::max(first, 1); c <= hi; ++c) v += m.Cvol[c] * m.Cconc(s, c);
  return v;
}

// The suspended volume of all sizes over the computation range.
double suspendedVolumeInRange(const Model& m) {
  double v = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes && !m.Cconc.null() && s < static_cast<int>(m.Cconc.rows()); ++s)
    v += suspendedVolume(m, s, m.grid.FirstCell, m.grid.LastCell);
  return v;
}

// Each size's volume in the water, which the transfer restores on the new cells.
void recordSuspendedVolumes(Model& m) {
  std::vector<double>& total = m.sed.CconcTotal;
  total.assign(static_cast<size_t>(std::max(m.ctl.NoSizes, 0)) + 1, 0.0);
  for (int s = 1; s <= m.ctl.NoSizes && !m.Cconc.null() && s < static_cast<int>(m.Cconc.rows()); ++s)
    total[s] = suspendedVolume(m, s, 1, m.grid.NoCells);
}

bool regenerationDue(const Model& m) {
  const int every = std::max(m.ctl.F99Option, 1);
  return std::fabs(std::fmod(static_cast<double>(m.flow.Iter - 1), every)) < 0.001;
}

// The grid generated on the moved bed, and the flow carried over to it.
int regenerate(Model& m, const BedChangeEnd& how) {
  StepOutcome out;
  if (how.defaultDriver && m.ctl.LevelRegions > 0 && m.ctl.F371Value3 > 0) {
    out.keep(m.services.crossSectionProfile(m));
    out.keep(m.services.cornerWaterLevel(m));
  }
  recordSuspendedVolumes(m);
  stamp(m, how, 42);
  const RegenerationResult r = m.services.regenerateGrid(m, GridChange::BedLevel);
  // Going on with the old tables after the bed moved would compute on a
  // grid that no longer matches its levels: the run ends here.
  if (r.status == Regenerated::NoGrid)
    fatal(m.log, 1, "Error: the grid could not be generated on the new bed levels (result %d), the run stops.\n",
          r.grid);
  if (r.status == Regenerated::Incomplete) out.keep(NotAvailable);
  for (int k : {43, 44, 49, 52}) stamp(m, how, k);
  if (how.defaultDriver && m.flow.Iter == 1) checkCellSurfaces(m);
  debugWrite(m, "Written from bedchange, after grid update");
  return out.result;
}

}  // namespace

int finishBedChange(Model& m, const BedChangeEnd& how) {
  StepOutcome out;
  if (how.defaultDriver)
    nestedPointsByPairs(m);
  else
    nestedPointsByColumns(m, how.recordNested);
  if (m.ctl.F222Option != 0) out.keep(blockEdgeBedChange(m));
  if (m.ctl.SandSlideMode > 0 || m.ctl.F198Option > 0) out.keep(sandSlide(m));
  requireGridPointsAreNumbers(m);
  joinPartedCopies(m);
  carryWindowBedToItsBlock(m);
  debugWrite(m, "Written from bedchange, before grid update");
  const double before = suspendedVolumeInRange(m);
  stamp(m, how, 40);
  stamp(m, how, 41);
  if (regenerationDue(m)) out.keep(regenerate(m, how));
  const double after = suspendedVolumeInRange(m);
  m.sed.SuspVolumeChangeDefect += WaterDensity * m.ctl.SedDensity * (before - after);
  return out.result;
}

}  // namespace nivra
