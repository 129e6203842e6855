// The pressure-correction step of one SIMPLE inner iteration over the
// computation range, for the drivers built from separate steps: face fluxes
// from the velocities just solved, the continuity equation of the pressure
// correction p' (the array behind Cf) assembled, measured and solved, the
// corrections of pressure, velocities and fluxes, and the continuity
// statistics the iteration check reads. Pause points 3 and 4 lie before and
// after the corrections.
//
// With F 206 pieces the fluxes (unless G 50 element 3 is 1), the assembly
// (element 7) and the corrections (element 4) run in OpenMP regions. The
// parallel assembly has only the centre coefficient (a cell without
// neighbour coefficients gets 1, not 1e-10), the top-cell terms and the
// residual of the pieces, which leaves out the net group discharge; the
// terms of F 316, F 296 and F 104 are serial only (the control reader
// refuses them with F 206 above 0).
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "discretisation/coefficient_set.h"
#include "discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/flow_internal.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr int FluxSwitch = 3;        // G 50 element of the face fluxes
constexpr int CorrectionSwitch = 4;  // ... of the corrections
constexpr int AssemblySwitch = 7;    // ... of the assembly

void stamp(Model& m, int k) { m.flow.OmpTime[k] = omp_get_wtime(); }

// The first step that could not be done (one this build lacks).
struct Outcome {
  int result = 0;
  void keep(int step) {
    if (step < 0 && result == 0) result = step;
  }
};

Pieces cellPieces(const Model& m) {
  return Pieces::columnAligned(m.mesh, m.grid.FirstCell, m.grid.LastCell, m.ctl.NoThreads);
}
Pieces surfacePieces(const Model& m) {
  return Pieces::even(m.grid.FirstSurface, m.grid.LastSurface, m.ctl.NoThreads);
}

bool topCellsFixed(const Model& m) { return m.ctl.FreeSurfaceAlgorithm >= 13 && m.ctl.FreeSurfaceAlgorithm <= 19; }

// ---- steps 2 to 5: fluxes, coefficients and defects ----

void faceFluxes(Model& m, Outcome& out) {
  if (serialRegion(m, FluxSwitch)) {
    out.keep(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface));
    return;
  }
  forEachPiece(surfacePieces(m), [&](int, CellRange r) { RhieChowFaceFluxes(m, r.first, r.last); });
  RhieChowGridSteps(m);
}

// F 235 = 7: triangular cells of the whole grid count half their defect.
void halveTriangularDefects(Model& m) {
  if (m.ctl.SpecialTreatment != 7 || m.Ctrekant.null()) return;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ctrekant[c] != 0) m.Csource[c] *= 0.5;
}

// ---- step 6: centre coefficient, residual and start value ----

// The free-surface terms of F 296 (serial form, F 36 above 0). Modes 2 and
// 3 need the column depth table of the surface computation, which this
// build does not hold: they add nothing.
void freeSurfaceTerms(Model& m, int first, int last) {
  const ControlVars& c = m.ctl;
  if (c.FreeSurfaceAlgorithm <= 0) return;
  if (c.F296Option == 1)
    for (int k = first; k <= last; ++k) m.Csource[k] *= 0.5;
  if (c.F296Option == 4) {
    const int* up = m.mesh.nbr[MeshView::Top];
    const int* bed = m.mesh.surf[MeshView::Bottom];
    for (int k = first; k <= last; ++k)
      if (up[k] == 0) m.Cap[k] += 9810.0 * m.Fareaz[bed[k]] / c.RelaxCoeff[4];
  }
}

// F 104: a cell with at most one lateral neighbour and none above or below
// is held by a term proportional to its volume.
void isolatedCellTerms(Model& m, int first, int last) {
  const double f = m.ctl.F104Option;
  if (f == 0.0) return;
  const MeshView& v = m.mesh;
  for (int k = first; k <= last; ++k) {
    if (v.nbr[MeshView::Top][k] != 0 || v.nbr[MeshView::Bottom][k] != 0) continue;
    int lateral = 0;
    for (int d : {MeshView::East, MeshView::South, MeshView::North, MeshView::West}) lateral += v.nbr[d][k] > 0;
    if (lateral <= 1) m.Cap[k] += f * m.Cvol[k];
  }
}

void clearCorrection(Model& m, int first, int last) {
  for (int k = first; k <= last; ++k) m.Cf[k] = 0.0;
}

void assembleSerial(Model& m) {
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  const int f316 = m.ctl.F316Option;
  const double extra = f316 == 4 ? 1e-6 : f316 == 5 ? 0.001 : f316 == 6 ? 1.0 : 0.0;
  for (int k = first; k <= last; ++k) m.Cap[k] = std::max(neighbourCoefficientSum(m, k, false), 1e-10) + extra;
  if (topCellsFixed(m)) fixTopCellPressure(m, first, last);
  freeSurfaceTerms(m, first, last);
  isolatedCellTerms(m, first, last);
  m.eq.MaxResidual[4] = 0.0;
  Residual(m, first, last);
  clearCorrection(m, first, last);
}

// One piece of the parallel assembly; its normalised residual.
double assemblePiece(Model& m, CellRange r) {
  for (int k = r.first; k <= r.last; ++k) {
    const double sum = neighbourCoefficientSum(m, k, false);
    m.Cap[k] = std::max(sum < 1e-30 ? 1.0 : sum, 1e-10);
  }
  if (topCellsFixed(m)) fixTopCellPressure(m, r.first, r.last);
  const double residual = Residual2(m, r.first, r.last);
  clearCorrection(m, r.first, r.last);
  return residual;
}

void assemble(Model& m) {
  if (serialRegion(m, AssemblySwitch)) return assembleSerial(m);
  const double residual = sumOverPieces(cellPieces(m), [&](int, CellRange r) { return assemblePiece(m, r); });
  raiseRegionFailure(m);
  m.eq.MaxResidual[4] = residual;
}

// ---- steps 7 to 11: acceleration, solve and reference ----

void accelerate(Model& m, int inner, Outcome& out) {
  const bool firstInner = inner == 1, veryFirst = inner == 1 && m.flow.Iter == 1;
  const bool multigrid = m.ctl.MgLevelsRequested > 0;
  int k = m.ctl.MultigridEq[4];
  if (k == 10 || k == 11 || k == 12) {
    const bool run = multigrid && (k == 10 || (k == 11 && firstInner) || (k == 12 && veryFirst));
    if (!run && k != 10) return;  // 11 and 12 outside their iteration: no acceleration at all
    if (run) out.keep(AlgMGSolve(m));
    k = m.ctl.MultigridEq[4];
  }
  if (k == 1 || (k == 2 && firstInner) || (k == 3 && veryFirst)) out.keep(BlockCorrection(m));
}

// The last cell of the grid is the reference: every cell of the range loses
// its correction (as it stands when the cell is reached) and 0.001 more, so
// the reference itself ends at -0.001 and the cells after it are shifted by that.
void shiftToReference(Model& m) {
  const int ref = m.grid.NoCells;
  for (int k = m.grid.FirstCell; k <= m.grid.LastCell; ++k) m.Cf[k] = m.Cf[k] - 0.001 - m.Cf[ref];
}

// ---- steps 15 to 22: corrections and what follows them ----

void corrections(Model& m, int inner) {
  const GridTopology& g = m.grid;
  if (serialRegion(m, CorrectionSwitch)) {
    correctVelocities(m, inner, g.FirstSurface, g.LastSurface, g.FirstCell, g.LastCell);
    return;
  }
  const Pieces cells = cellPieces(m), surfaces = surfacePieces(m);
  correctionBeforePieces(m);
  forEachPiece(cells, [&](int k, CellRange r) {
    const CellRange s = surfaces[k];
    correctionPiece(m, s.first, s.last, r.first, r.last);
  });
  raiseRegionFailure(m);
  correctionAfterPieces(m, inner, g.FirstCell, g.LastCell);
}

// F 36 = 13..19: the top cell's pressure on the line from the cell below to
// zero at the water surface.
void linearTopPressure(Model& m) {
  const int* up = m.mesh.nbr[MeshView::Top];
  const int* down = m.mesh.nbr[MeshView::Bottom];
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    const int b = down[c];
    if (up[c] != 0 || b <= 0) continue;
    m.Pres[c] = m.Pres[b] * m.Ckdist[c] / (2.0 * m.Ckdist[c] + m.Ckdist[b]);
  }
}

// F 66: the velocities of a nested cell blended with those of its partner
// in the parent grid, cell after cell over the whole grid.
void blendNestedPartners(Model& m) {
  const double w = m.ctl.F66Blend;
  if (m.grid.NoNestedElements <= 0 || !(w > 1e-8) || m.Cnest.null()) return;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int n = m.Cnest[c];
    if (n == 0) continue;
    for (Array<double>* x : {&m.Cxvel, &m.Cyvel, &m.Czvel}) (*x)[c] = w * (*x)[n] + (1.0 - w) * (*x)[c];
  }
}

// Result files for debugging on both sides of the corrections (P 15).
void debugWrite(Model& m, const char* label, int inner, Outcome& out) {
  const int after = m.ctl.DebugWriteIter;
  if (after == 0 || !(after < m.flow.Iter)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%s %d", label, inner);
  m.ResultLabel = text;
  out.keep(m.services.writeResultFiles(m));
}

// ---- step 23 ----

void continuityStatistics(Model& m) {
  double sum = 0.0, largest = 0.0;
  int cell = 1;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    const double d = m.Csource[c];
    sum += d;
    if (std::fabs(d) > largest) largest = std::fabs(d), cell = c;
  }
  m.eq.ContinuityDefect = sum;
  m.eq.DefMax = largest;
  m.eq.DefectCell = cell;
}

}  // namespace

int SimplePressure(Model& m, int innerIteration) {
  const ControlVars& c = m.ctl;
  Outcome out;
  m.eq.Equation = 4;
  faceFluxes(m, out);
  stamp(m, 11);
  pressure_coeff(m);
  pressure_fluxes(m);
  halveTriangularDefects(m);
  stamp(m, 12);
  if (m.grid.NoNestedElements > 0) out.keep(nestedBlockInterfaces(m));
  stamp(m, 13);
  assemble(m);
  accelerate(m, innerIteration, out);
  stamp(m, 14);
  if (c.F258Option == 0) solver(m);
  stamp(m, 15);
  if (c.BugtrapIter + 1 == m.flow.Iter && c.BugtrapCell != 0 && innerIteration < 3) Bugtrap(m, innerIteration);
  if (c.PressureDebugMode >= 1 && c.PressureDebugMode <= 99) out.keep(DebugPressureCorrection(m));
  if (c.F181Option == 0 && c.PressureDebugMode == 0) shiftToReference(m);
  if (c.F93Given == 1) supercriticalColumns(m);
  debugWrite(m, "Before SIMPLE-corrections", innerIteration, out);
  pauseBeforeCorrections(m);
  stamp(m, 16);
  corrections(m, innerIteration);
  limitPressureAndVertical(m);
  stamp(m, 17);
  pauseAfterCorrections(m);
  debugWrite(m, "After SIMPLE-corrections", innerIteration, out);
  if (c.F69Value4 > 0) verticalFluxFromContinuity(m);
  if (topCellsFixed(m)) linearTopPressure(m);
  if (c.SlideMode > 0 && c.F289Value4 > 0) out.keep(zeroVelocitiesOutsideSlide(m));
  blendNestedPartners(m);
  continuityStatistics(m);
  return out.result;
}

}  // namespace nivra
