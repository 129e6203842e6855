// The grid regeneration sequence: what every mover of the bed or the water
// surface runs once the new levels are in Zgrid.
//
//   1. keep the present flow field, 1/Ap included, in the old-value arrays
//      (a transient run's own; a steady run borrows them for a surface
//      move);
//   2. generate the grid under the new levels (and, after a bed change in a
//      grid-sequencing run, its coarse levels);
//   3. compute the geometry of the new cells;
//   4. rebuild the column tables, which move the kept field onto the new
//      cells between pause points 5 and 6 and find the boundary surfaces of
//      the discharge groups anew;
//   5. compute the face fluxes of the new surfaces;
//   6. after a surface move, rebuild the multigrid levels.
//
// A surface move and a bed change both keep 1/Ap with the rest of the
// field, moved by the transfer. Without it the face fluxes lose their
// pressure-smoothing term at every regeneration: the fluxes of a converged
// field jump by a few per cent, k and epsilon follow, and a steady run whose
// surface moves every few outer iterations never reaches its convergence
// limit (a sediment run that regenerates after every bed change, F 99 = 1,
// would lose it at every time step).
//
// A new grid without cells (no water above the bed anywhere) ends the run
// with exit code 1 before anything computes on it or writes it.
//
// The result says whether all of it was done: a step that this build does
// not have yet reports "not available" in the log and leaves the sequence
// incomplete, so a caller never takes a half-made grid for a finished one.
#include <algorithm>
#include <array>
#include <optional>

#include "wiring/wiring.h"

#include "discretisation/convection/convection.h"
#include "grid/coarse_levels.h"
#include "grid/columns.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

namespace {

// The field the transfer moves to the cells of a new grid: each present
// array with the old-value array it is kept in (1/Ap in Cwork3e4).
struct KeptArray {
  Array<double>* old;
  const Array<double>* now;
};
std::array<KeptArray, 7> keptField(Model& m) {
  return {{{&m.Cxvel_old, &m.Cxvel},
           {&m.Cyvel_old, &m.Cyvel},
           {&m.Czvel_old, &m.Czvel},
           {&m.Pres_old, &m.Pres},
           {&m.Ckinen_old, &m.Ckinen},
           {&m.Cepsilon_old, &m.Cepsilon},
           {&m.Cwork3e4, &m.CinvAp}}};
}

// The present field of the computation range, for the transfer.
void keepFlowField(Model& m) {
  if (m.Cxvel_old.null()) return;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  for (const KeptArray& k : keptField(m)) copyRange(*k.old, *k.now, first, last);
}

// A steady run has no old-value arrays, and the transfer needs them to move
// the field column by column onto the cells of the new grid. Left with their
// cell numbers, the values of every column after one that gained or lost a
// cell would belong to other cells (velocities of one column in the next,
// pressures out of their level), and the run can diverge from that field.
// For a surface move a steady run borrows the arrays for the sequence and
// gives them back after the transfer, so everything else still tells a
// steady run by their absence.
class BorrowedOldValues {
 public:
  explicit BorrowedOldValues(Model& m) : m_(m) {
    if (m.Cxvel.null()) return;
    for (const KeptArray& k : keptField(m))
      if (!k.old->null()) return;  // a transient run has its own
    const long long n = static_cast<long long>(m.Cxvel.size());
    lent_ = true;
    for (const KeptArray& k : keptField(m))
      if (!k.old->allocate(n)) {  // no room: the field stays with its cell numbers
        release();
        return;
      }
  }
  ~BorrowedOldValues() { release(); }
  BorrowedOldValues(const BorrowedOldValues&) = delete;
  BorrowedOldValues& operator=(const BorrowedOldValues&) = delete;

 private:
  void release() {
    if (!lent_) return;
    for (const KeptArray& k : keptField(m_)) *k.old = Array<double>{};
    lent_ = false;
  }
  Model& m_;
  bool lent_ = false;
};

// 1/Ap of cells first..last back to 0.
void clearInverseCentreCoefficients(Model& m, int first, int last) {
  const long long hi = std::min<long long>(last, static_cast<long long>(m.CinvAp.size()) - 1);
  const long long lo = std::max(first, 1);
  if (hi >= lo) std::fill(m.CinvAp.data() + lo, m.CinvAp.data() + hi + 1, 0.0);
}

// After a regeneration 1/Ap stays with the field: the transfer moves it.
// Only where a steady run could not borrow the old-value arrays does every
// value stay with its cell number, which is right only while every column
// keeps its cells. When a column
// gained or lost cells the numbers after it shifted, and 1/Ap of other
// cells would smooth the face fluxes; it is then forgotten (the fluxes go
// without the smoothing term until the next pressure step fills it).
bool inverseCoefficientsFollowCells(const Model& m, int cellsBefore) {
  if (m.grid.NoCells != cellsBefore) return false;
  const long long columns = std::min<long long>(
      {m.grid.NoColumns, static_cast<long long>(m.Bcellt.size()) - 1, static_cast<long long>(m.Bcellt_old.size()) - 1,
       static_cast<long long>(m.Bnocells.size()) - 1, static_cast<long long>(m.Bnocells_old.size()) - 1});
  for (long long b = 1; b <= columns; ++b)
    if (m.Bcellt[b] != m.Bcellt_old[b] || m.Bnocells[b] != m.Bnocells_old[b]) return false;
  return true;
}

}  // namespace

RegenerationResult regenerateGrid(Model& m, GridChange change) {
  const int missingBefore = m.flags.ServicesMissing.load();
  bool complete = true;
  auto step = [&](int result) {
    if (result < 0) complete = false;
  };

  std::optional<BorrowedOldValues> borrowed;
  if (change == GridChange::WaterSurface) borrowed.emplace(m);
  keepFlowField(m);
  const int cellsBefore = m.grid.NoCells;

  // A slide or groundwater run carries an extra block, which its own
  // builder makes together with the grid after a surface move.
  const bool extraBlock = change == GridChange::WaterSurface && m.grid.blocks[0].extra != 0;
  int grid = 1;
  if (!extraBlock)
    grid = Unstructure(m);
  else if (buildExtraBlock(m, 1) != 0)
    fatalText(m.log, -1, "");  // the capacity stop's message is the reason
  if (grid != 1) return {Regenerated::NoGrid, grid};
  // A bed raised to the water, or a surface lowered to the bed, everywhere
  // leaves no cell: nothing after it may compute on or write that grid.
  if (m.grid.NoCells < 1)
    fatal(m.log, 1, "Error: the grid regenerated on the new %s has no cells; the run stops.\n",
          change == GridChange::BedLevel ? "bed levels" : "water surface");
  if (change == GridChange::BedLevel && m.ctl.GridLevels > 0) buildGridLevels(m);

  step(metric(m));
  step(rebuildColumnTables(m));
  const bool transferred = !m.Cxvel_old.null();
  borrowed.reset();

  const GridTopology& t = m.grid;
  if (!transferred && !inverseCoefficientsFollowCells(m, cellsBefore))
    clearInverseCentreCoefficients(m, 1, t.NoCells);
  step(RhieChowFluxes(m, t.FirstSurface, t.LastSurface));

  if (change == GridChange::WaterSurface && m.ctl.MgLevelsRequested > 0 && m.grid.NoBlocks >= 1 &&
      m.grid.blocks[m.grid.NoBlocks].skip == 0)
    step(SetupMultigrid(m));

  // Anything that reported "not available" on the way (also inside the
  // generator) leaves the sequence incomplete. The count is shared with the
  // other threads, so a report elsewhere can only make a complete sequence
  // look incomplete, never the other way round.
  if (m.flags.ServicesMissing.load() != missingBefore) complete = false;
  return {complete ? Regenerated::Complete : Regenerated::Incomplete, grid};
}

}  // namespace nivra
