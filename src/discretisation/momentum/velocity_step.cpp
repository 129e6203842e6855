// The momentum step of one inner iteration of SIMPLE: the equations of U,
// V and W assembled and solved over the computation range with the present
// pressure, leaving 1/Cap of the U equation in CinvAp for the pressure
// correction that follows.
//
// Set-up, once for the three equations (with the U equation's settings):
// eddy viscosity, neighbour coefficients cleared, face fluxes anew after
// the first step, face coefficients. Then per equation: coefficients
// rebuilt when its K 6 differs from the previous one, Cap and Csource
// assembled (wall laws, pressure gradient, momentum sources, transient
// terms, neighbour sum, relaxation), CinvAp from the U equation, residual,
// acceleration (K 5), solver, blends after the solve.
//
// Serial and parallel forms. With F 206 pieces the set-up (unless G 50
// element 1 is 1) and the assembly (unless element 2 is set) run in
// OpenMP regions over pieces of the range; cell pieces hold whole water
// columns, because the wall laws and the eddy viscosity write along
// columns and the thin-bed averaging of CinvAp (F 327) reads a whole
// column. The forms differ where the parallel one keeps every piece to its
// own cells:
//
//   point                      serial form                         parallel form
//   transient terms (F 74)     before the neighbour sum for F 74   always before the neighbour sum
//                              0, after the relaxation otherwise
//   pressure gradient, F 236   block 1 with F 114 = 5, block 2     every piece with the F 114 given
//                              with F 114 = 6
//   thin-bed CinvAp (F 327)    not done                            done
//   residual                   Residual, accumulated after zeroing sum of the pieces' Residual2
//
// Both forms add the list coefficients of nested sides (F 137) to Cap once.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/coefficient_set.h"
#include "discretisation/equation/equation.h"
#include "discretisation/equation/face_kernels.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/turbulence/turbulence.h"
#include "discretisation/walls/walls.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/region_failure.h"
#include "model/transient.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr int SetUpSwitch = 1;     // G 50 element of the set-up and the coefficient rebuild
constexpr int AssemblySwitch = 2;  // G 50 element of the assembly of each equation


void stamp(Model& m, int k) { m.flow.OmpTime[k] = omp_get_wtime(); }

int stencilOption(const Model& m, int e) {
  const auto& t = m.ctl.SecondNeighbourStencil;
  return e >= 0 && e < static_cast<int>(t.size()) ? t[e] : 0;
}
int accelerationOption(const Model& m, int e) {
  const auto& t = m.ctl.MultigridEq;
  return e >= 0 && e < static_cast<int>(t.size()) ? t[e] : 0;
}

// Old values exist only in a transient run; a null alias is a steady one.
bool transientWithOldValues(const Model& m) { return isTransient(m.ctl) && m.Cf_old; }

// ---- set-up ----

void setUp(Model& m, StepOutcome& out) {
  const ControlVars& c = m.ctl;
  const GridTopology& g = m.grid;
  const bool pieces = !serialRegion(m, SetUpSwitch);
  auto cellSteps = [&m](int first, int last) {
    EddyViscosity(m, first, last);
    clearNeighbourCoefficients(m, first, last);
    if (m.ctl.F223Option > 0) ResetCoefficients(m, first, last);
  };
  if (pieces)
    forEachPiece(Pieces::cells(m), [&](int, CellRange r) { cellSteps(r.first, r.last); });
  else
    cellSteps(g.FirstCell, g.LastCell);

  if (m.flow.VelocitiesSolved == 1) {
    if (pieces) {
      forEachPiece(Pieces::surfaces(m), [&](int, CellRange r) { RhieChowFaceFluxes(m, r.first, r.last); });
      RhieChowGridSteps(m);
    } else {
      out.keep(RhieChowFluxes(m, g.FirstSurface, g.LastSurface));
    }
  }
  if (c.SpecialTreatment >= 8 && c.SpecialTreatment <= 23) out.keep(averagePairedFaceFluxes(m, g.FirstCell, g.LastCell));

  if (stencilOption(m, 1) == 1) {
    if (pieces)
      souFaceCoefficientsInPieces(m, g.FirstSurface, g.LastSurface);
    else
      souFaceCoefficients(m, g.FirstSurface, g.LastSurface);
  } else if (pieces) {
    DiffusionCoefficientsInPieces(m, g.FirstSurface, g.LastSurface);
  } else {
    DiffusionCoefficients(m, g.FirstSurface, g.LastSurface);
  }
  stamp(m, 4);
  if (c.F223Option == 1) CheckCoefficients(m);
}

// The neighbour coefficients of this equation's
// scheme when it differs from the previous equation's (the second-order
// scheme serially).
void rebuildCoefficients(Model& m) {
  const GridTopology& g = m.grid;
  if (stencilOption(m, m.eq.Equation) == 1 || serialRegion(m, SetUpSwitch))
    DiffusionCoefficients(m, g.FirstSurface, g.LastSurface);
  else
    DiffusionCoefficientsInPieces(m, g.FirstSurface, g.LastSurface);
}

// ---- assembly steps of cells first..last ----

// Zeroed Cap and Csource, wall laws and the pressure gradient (the
// driver's own when it gives one).
void wallAndPressureTerms(Model& m, int first, int last, const VelocityStepAdditions& add) {
  clearCentreAndSource(m, first, last);
  WallLaws(m, first, last);
  if (add.pressureTerms)
    add.pressureTerms(m, first, last);
  else
    PressureGradientSource(m, first, last);
}

// Serial form with a slide (F 236): the pressure gradient of block 1 with
// F 114 = 5 and of block 2 with F 114 = 6, F 114 given back afterwards.
void slidePressureTerms(Model& m) {
  KeepPressureGradientMode keep(m.ctl.PressureGradientMode);
  const int blocks[2] = {1, 2}, modes[2] = {5, 6};
  for (int k = 0; k < 2; ++k) {
    if (blocks[k] > m.grid.NoBlocks) continue;
    const Block& b = m.grid.blocks[blocks[k]];
    m.ctl.PressureGradientMode = modes[k];
    PressureGradientSource(m, b.cellstart, b.cellend);
  }
}

// F 171 = 1: the pressure correction is built with the inverse of the U
// centre coefficient less the neighbour sum, the part of Cap that the
// sources, wall laws and time derivative give. Alone that part is 0 in every
// inner cell of a steady run, so the inverse is formed as in SIMPLEC,
// α / (Cap before the sum + (1 - α) x the sum) = 1 / (relaxed Cap - the
// sum): the same where the neighbours weigh nothing, finite everywhere.
// Before the neighbour sum is added, Cap is kept in CinvAp2 ...
bool keepsInverseBeforeSum(const Model& m) {
  return m.ctl.F171Option == 1 && m.eq.Equation == 1 && !m.CinvAp2.null();
}
void keepInverseBeforeSum(Model& m, int first, int last) {
  if (!keepsInverseBeforeSum(m)) return;
  for (int c = first; c <= last; ++c) m.CinvAp2[c] = m.Cap[c];
}
// ... and after the sum, before the relaxation, forms the inverse.
void inverseWithoutNeighbourSum(Model& m, int first, int last) {
  if (!keepsInverseBeforeSum(m)) return;
  const double alpha = m.eq.VelocityRelax;
  for (int c = first; c <= last; ++c) {
    const double before = m.CinvAp2[c];
    const double denominator = before + (1.0 - alpha) * (m.Cap[c] - before);
    m.CinvAp2[c] = denominator > 0.0 ? alpha / denominator : 0.0;
  }
}

// CinvAp = 1 / Cap of the U equation. Returns the
// lowest cell whose Cap lies outside [1e-30, 1e20] or is no number (the
// cells from it on keep their CinvAp), 0 when every cell is sound.
int inverseCentreCoefficients(Model& m, int first, int last) {
  for (int c = first; c <= last; ++c) {
    const double ap = m.Cap[c];
    if (!(ap >= 1e-30 && ap <= 1e20)) return c;
    m.CinvAp[c] = 1.0 / ap;
  }
  return 0;
}

// F 327 = 1: every column of the range standing on a bed cell that is thin
// against its bed face gets the mean CinvAp of its cells in all of them.
void averageThinBedColumns(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  const int* below = v.nbr[MeshView::Bottom];
  const int* bed = v.surf[MeshView::Bottom];
  for (int c = first; c <= last; ++c) {
    if (below[c] != 0 || !(m.Ckdist[c] / std::sqrt(std::fabs(m.Fareaz[bed[c]])) < 0.01)) continue;
    double sum = 0.0;
    int n = 0;
    for (int x : cellsUp(v, c)) {
      if (x > last) break;
      sum += m.CinvAp[x], ++n;
    }
    const double mean = sum / n;
    for (int x : cellsUp(v, c)) {
      if (x > last) break;
      m.CinvAp[x] = mean;
    }
  }
}

// The lowest of the cells reported by the pieces; INT_MAX for none.
void lowerTo(std::atomic<int>& lowest, int c) {
  int now = lowest.load(std::memory_order_relaxed);
  while (c < now && !lowest.compare_exchange_weak(now, c, std::memory_order_relaxed)) {
  }
}

// The end of a centre coefficient out of range: the stencil of the cell
// and the end of the computation.
void capFault(Model& m, int c) {
  m.regionFailure.take();  // the fault comes first, as in the serial form
  DumpCapError(m, c);
}

// ---- one equation assembled: sources, boundaries, relaxation ----

void assembleSerial(Model& m, StepOutcome& out, const VelocityStepAdditions& add) {
  const ControlVars& c = m.ctl;
  const int e = m.eq.Equation;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  clearCentreAndSource(m, first, last);
  WallLaws(m, first, last);
  if (add.pressureTerms)
    add.pressureTerms(m, first, last);
  else if (c.SlideMode != 0)
    slidePressureTerms(m);
  else
    PressureGradientSource(m, first, last);
  out.keep(MomentumSourcesAndBCs(m));
  selectEquation(m, e);
  if (c.TransientScheme == 0 && transientWithOldValues(m)) TransientTerms(m, first, last);
  keepInverseBeforeSum(m, first, last);
  addNeighbourSum(m, first, last, NestedLists::Add);
  inverseWithoutNeighbourSum(m, first, last);
  if (c.F382Option > 0) limitCoeffFewNeighbours(m, first, last);
  relaxVelocityEquation(m, first, last);
  if (c.TransientScheme != 0 && transientWithOldValues(m)) TransientTerms(m, first, last);
  if (e == 1)
    if (const int bad = inverseCentreCoefficients(m, first, last)) DumpCapError(m, bad);
  m.eq.MaxResidual[e] = 0.0;
  Residual(m, first, last);
}

// The part of the parallel body before the limit of F 382 ...
void beforeLimit(Model& m, const CellRange& r, bool withTransient) {
  if (withTransient) TransientTerms(m, r.first, r.last);
  keepInverseBeforeSum(m, r.first, r.last);
  addNeighbourSum(m, r.first, r.last, NestedLists::Add);
  inverseWithoutNeighbourSum(m, r.first, r.last);
}

// ... and after it: relaxation, CinvAp of U and the piece's residual. A
// centre coefficient out of range is reported in `lowestFault`; that piece
// measures no residual.
double afterLimit(Model& m, const CellRange& r, std::atomic<int>& lowestFault) {
  relaxVelocityEquation(m, r.first, r.last);
  if (m.eq.Equation == 1) {
    if (const int bad = inverseCentreCoefficients(m, r.first, r.last)) {
      lowerTo(lowestFault, bad);
      return 0.0;
    }
    if (m.ctl.F327Option == 1) averageThinBedColumns(m, r.first, r.last);
  }
  return Residual2(m, r.first, r.last);
}

void assembleParallel(Model& m, StepOutcome& out, const VelocityStepAdditions& add) {
  const ControlVars& c = m.ctl;
  const int e = m.eq.Equation;
  const Pieces pieces = Pieces::cells(m);
  forEachPiece(pieces, [&](int, CellRange r) { wallAndPressureTerms(m, r.first, r.last, add); });
  out.keep(MomentumSourcesAndBCs(m));
  stamp(m, 7);
  selectEquation(m, e);
  const bool withTransient = transientWithOldValues(m);
  std::atomic<int> lowestFault{INT_MAX};
  double residual;
  if (c.F382Option > 0) {
    // The limit reads the centre coefficients of neighbouring pieces: it
    // runs between two regions, on the whole range, as in the serial form.
    forEachPiece(pieces, [&](int, CellRange r) { beforeLimit(m, r, withTransient); });
    limitCoeffFewNeighbours(m, m.grid.FirstCell, m.grid.LastCell);
    residual = sumOverPieces(pieces, [&](int, CellRange r) { return afterLimit(m, r, lowestFault); });
  } else {
    residual = sumOverPieces(pieces, [&](int, CellRange r) {
      beforeLimit(m, r, withTransient);
      return afterLimit(m, r, lowestFault);
    });
  }
  if (const int bad = lowestFault.load(); bad != INT_MAX) capFault(m, bad);
  raiseRegionFailure(m);
  m.eq.MaxResidual[e] = residual;
}

// ---- one equation after its solve: acceleration and blends ----

void accelerate(Model& m, int n, StepOutcome& out) {
  const bool first = n == 1, veryFirst = n == 1 && m.flow.Iter == 1;
  const bool multigrid = m.ctl.MgLevelsRequested > 0;
  switch (accelerationOption(m, m.eq.Equation)) {
    case 10: if (multigrid) out.keep(AlgMGSolve(m)); break;
    case 11: if (multigrid && first) out.keep(AlgMGSolve(m)); break;
    case 12: if (multigrid && veryFirst) out.keep(AlgMGSolve(m)); break;
    case 1: out.keep(BlockCorrection(m)); break;
    case 2: if (first) out.keep(BlockCorrection(m)); break;
    case 3: if (veryFirst) out.keep(BlockCorrection(m)); break;
    default: break;
  }
}

// Blends of the new velocities with the old ones (transient runs only):
// triangular cells by F 235 = 10, flat bed cells by F 291 value 1.
void postSolveBlends(Model& m) {
  const ControlVars& c = m.ctl;
  double* f = m.Cf;
  const double* old = m.Cf_old;
  if (!old) return;
  const int first = std::max(m.grid.FirstCell, 1), last = m.grid.LastCell;
  if (c.SpecialTreatment == 10 && !m.Ctrekant.null()) {
    const double w = c.F244Value;
    for (int k = first; k <= last; ++k)
      if (m.Ctrekant[k] > 0) f[k] = (1.0 - w) * f[k] + w * old[k];
  }
  if (c.F291Value1 != 1 && c.F291Value1 != 2) return;
  for (int k = first; k <= last; ++k) {
    if (!(kernels::flatBedRatio(m, k) > 1.1)) continue;
    if (c.F291Value1 == 1)
      f[k] = 0.5 * (f[k] + old[k]);
    else if (kernels::aloneInColumn(m, k))
      f[k] = 0.2 * f[k] + 0.8 * old[k];
  }
}

void solveEquation(Model& m, int e, int n, StepOutcome& out, const VelocityStepAdditions& add) {
  const ControlVars& c = m.ctl;
  if (!selectEquation(m, e)) return;
  const int previous = stencilOption(m, e == 1 ? 1 : e - 1);
  if (stencilOption(m, e) != previous) rebuildCoefficients(m);
  stamp(m, 5);
  if (serialRegion(m, AssemblySwitch))
    assembleSerial(m, out, add);
  else
    assembleParallel(m, out, add);
  if (c.BlockCouplingMode >= 11 && c.BlockCouplingMode <= 19) out.keep(blockInterfaceSources(m));
  stamp(m, 8);
  m.flow.VelocitiesSolved = 1;
  if (m.flow.Iter == c.BugtrapIter + 1 && c.BugtrapCell != 0 && n < 3) Bugtrap(m, n);
  accelerate(m, n, out);
  stamp(m, 9);
  solver(m);
  postSolveBlends(m);
  if (c.BlockCouplingMode >= 1 && c.BlockCouplingMode <= 9) out.keep(blockInterfaceRelax(m));
  if (add.afterSolve) add.afterSolve(m);
}

}  // namespace

int SimpleVelocities(Model& m, int inner, const VelocityStepAdditions& additions) {
  StepOutcome out;
  if (!selectEquation(m, 1)) return -1;  // no velocity arrays: nothing to solve
  setUp(m, out);
  const int lastEquation = m.ctl.F69Value4 != 0 ? 2 : 3;
  for (int e = 1; e <= lastEquation; ++e) solveEquation(m, e, inner, out, additions);
  return out.result;
}

}  // namespace nivra
