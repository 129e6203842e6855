// The solver of the two-dimensional water-level equation: point
// Gauss-Seidel in place on Cf of the bottom cells, five or nine points, in
// the sweep orders of the stencil codes, with the lower bounds of the
// surface field (BpathDepthMargin) and of the cross-section profiles
// (BregionDepthMargin).
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "grid/structured_grid.h"
#include "model/not_available.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

// Stencil codes.
constexpr int FivePoint = 4;         // stop rule, multigrid start
constexpr int FivePointFloor = 43;   // the same, raised to BpathDepthMargin
constexpr int NinePoint = 8;         // F 239 #1 cycles of four sweeps
constexpr int NinePointFloor = 83;   // the same, raised to BpathDepthMargin
constexpr int FivePointLines = 42;   // three cycles along the lines j
constexpr int LineCycles = 3;        // the cycles of code 42
constexpr int MultigridBelowCycles = 10;  // F 239 #2 below it lets the multigrid pass run
constexpr int MultigridAlways = 3;   // F 343 value that lets it run whatever F 239 #2 is

// One point update of the level equation, written back at once.
class LevelSweeper {
 public:
  LevelSweeper(Model& m, bool ninePoint, bool floored)
      : m_(m),
        v_(m.mesh),
        nine_(ninePoint),
        floor_(floored && !m.BpathDepthMargin.null() ? &m.BpathDepthMargin : nullptr) {}

  // New value of bottom cell b; returns |new - old|.
  double update(int b) {
    double* f = m_.Cf;
    double sum = m_.Csource[b];
    if (nine_) {
      const NineCells n = nineCells(v_, b);
      for (int k = 1; k <= 8; ++k)
        if (n.cell[k] > 0) sum += (*ninePointCoefficient(m_, k))[b] * f[n.cell[k]];
    } else {
      sum += side(m_.Cae, MeshView::East, b) + side(m_.Caw, MeshView::West, b) + side(m_.Can, MeshView::North, b) +
             side(m_.Cas, MeshView::South, b);
    }
    double x = sum / m_.Cap[b];
    // BpathDepthMargin: the lowest value the surface field admits in the column.
    if (floor_) x = std::max(x, (*floor_)[m_.Cbedcell[b]]);
    const double change = std::fabs(x - f[b]);
    f[b] = x;
    return change;
  }

 private:
  double side(const Array<double>& a, int d, int b) const {
    const int nb = v_.nbr[d][b];
    return nb > 0 ? a[b] * m_.Cf[nb] : 0.0;
  }
  Model& m_;
  const MeshView& v_;
  bool nine_;
  const Array<double>* floor_;
};

// The bottom cells of the taking-part blocks by cell number, blocks in
// ascending order; `backward`: descending within each block.
template <class Fn>
void forEachBottomCellByNumber(const Model& m, bool backward, Fn&& fn) {
  const MeshView& v = m.mesh;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    const int first = std::max(blk.cellstart, 1), last = std::min(blk.cellend, v.cellSlots - 1);
    if (backward) {
      for (int c = last; c >= first; --c)
        if (isBottomCell(v, c)) fn(c);
    } else {
      for (int c = first; c <= last; ++c)
        if (isBottomCell(v, c)) fn(c);
    }
  }
}

// Codes 4 and 43: forward and backward sweeps by cell number until the
// mean change of a backward sweep falls below F 345, at most F 239 #2 cycles.
void pointCycles(Model& m, bool floored) {
  const ControlVars& c = m.ctl;
  const bool diagnostics = !floored && c.F369Option == 1;
  if (diagnostics) LogSurfaceAlgorithm(m, 8);
  if (c.MgLevelsRequested > 0 && (c.F239Value2 < MultigridBelowCycles || c.SurfaceFieldSolver == MultigridAlways))
    AlgMGSurf(m);
  if (diagnostics) LogSurfaceAlgorithm(m, 9);
  LevelSweeper sweep(m, false, floored);
  for (int cycle = 0; cycle < c.F239Value2; ++cycle) {
    forEachBottomCellByNumber(m, false, [&](int b) { sweep.update(b); });
    double D = 0.0;
    int N = 0;
    forEachBottomCellByNumber(m, true, [&](int b) {
      D += sweep.update(b);
      ++N;
    });
    if (D / (N + 1e-15) < c.F345Value) break;
  }
}

// One sweep over the columns of the taking-part blocks by structure, i and
// j ascending or descending.
void structuralSweep(Model& m, LevelSweeper& sweep, bool iUp, bool jUp) {
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    for (int n = 0; n <= blk.iend - blk.istart; ++n) {
      const int i = iUp ? blk.istart + n : blk.iend - n;
      for (int l = 0; l <= blk.jend - blk.jstart; ++l) {
        const int j = jUp ? blk.jstart + l : blk.jend - l;
        if (const int b = bottomCell(m, i, j); b > 0) sweep.update(b);
      }
    }
  }
}

// Codes 8 and 83: F 239 #1 cycles of the four sweep directions, no stop test.
void ninePointCycles(Model& m, bool floored) {
  LevelSweeper sweep(m, true, floored);
  for (int cycle = 0; cycle < m.ctl.F239Value1; ++cycle) {
    structuralSweep(m, sweep, true, true);
    structuralSweep(m, sweep, true, false);
    structuralSweep(m, sweep, false, true);
    structuralSweep(m, sweep, false, false);
  }
}

// Code 42: three cycles, in each block i from iend down, every line of
// columns swept up j and back.
void lineCycles(Model& m) {
  LevelSweeper sweep(m, false, false);
  for (int cycle = 0; cycle < LineCycles; ++cycle)
    for (int k = 1; k <= m.grid.NoBlocks; ++k) {
      if (!blockTakesPart(m, k)) continue;
      const Block& blk = m.grid.blocks[k];
      for (int i = blk.iend; i >= blk.istart; --i) {
        for (int j = blk.jstart; j <= blk.jend; ++j)
          if (const int b = bottomCell(m, i, j); b > 0) sweep.update(b);
        for (int j = blk.jend; j >= blk.jstart; --j)
          if (const int b = bottomCell(m, i, j); b > 0) sweep.update(b);
      }
    }
}

// F 371: no column of block 1 below the lowest level of its cross-section
// profile (BregionDepthMargin).
void raiseToSectionFloor(Model& m) {
  if (m.ctl.LevelRegions <= 0 || m.BregionDepthMargin.null() || m.grid.NoBlocks < 1) return;
  const Block& blk = m.grid.blocks[1];
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j)
      if (const int b = bottomCell(m, i, j); b > 0) m.Cf[b] = std::max(m.Cf[b], m.BregionDepthMargin[m.Cbedcell[b]]);
}

}  // namespace

int Solve2DSurfaceField(Model& m, int code) {
  switch (code) {
    case FivePoint:
    case FivePointFloor:
      pointCycles(m, code == FivePointFloor);
      break;
    case NinePoint:
    case NinePointFloor:
      if (!cornerArraysMade(m, "Solve2DSurfaceField")) return NotAvailable;
      ninePointCycles(m, code == NinePointFloor);
      break;
    case FivePointLines:
      lineCycles(m);
      break;
    default:
      break;
  }
  raiseToSectionFloor(m);
  return 0;
}

}  // namespace nivra
