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
//
// WaterSolve runs the same step in its own form (PressureForm::WaterSolve)
// with what the main driver adds: the cross-section flux correction, the
// slide block's bed faces and cells, the F 36 = 6 and 50 surface hooks,
// the pressure-weighted coefficients of F 171 = 1, the corner-cell rule of
// F 184 = 4, the storage terms of F 419, the neighbour floor of F 373 and
// the smoothing of triangular cells of F 235 = 6.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/coefficient_set.h"
#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/pressure/pressure.h"
#include "discretisation/slide/slide.h"
#include "flow/boundaries/boundaries.h"
#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "model/relaxation.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr int FluxSwitch = 3;        // G 50 element of the face fluxes
constexpr int CorrectionSwitch = 4;  // ... of the corrections
constexpr int AssemblySwitch = 7;    // ... of the assembly

void stamp(Model& m, int k) { m.flow.OmpTime[k] = omp_get_wtime(); }


// One call of the step: which form, and what the driver knows of the inner iteration.
struct PressureCall {
  Model& m;
  int inner;
  bool driver;        // WaterSolve's form
  double resMaxPrev;  // the driver's largest residual of the previous inner iteration
  StepOutcome out;

  bool lastInner() const { return inner == m.ctl.InnerIterations; }
  // The surface hooks of F 36 = 6 and 50 act in the last inner iteration
  // of a run that has not blown up.
  bool surfaceHook() const { return driver && resMaxPrev < 1e6 && m.ctl.K2Value2 == 1 && lastInner(); }
};

bool topCellsFixed(const Model& m) { return m.ctl.FreeSurfaceAlgorithm >= 13 && m.ctl.FreeSurfaceAlgorithm <= 19; }

// ---- fluxes, coefficients and defects ----

void faceFluxes(Model& m, StepOutcome& out) {
  if (serialRegion(m, FluxSwitch)) {
    out.keep(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface));
    return;
  }
  forEachPiece(Pieces::surfaces(m), [&](int, CellRange r) { RhieChowFaceFluxes(m, r.first, r.last); });
  RhieChowGridSteps(m);
}

// A sliding block rests on its bed: nothing flows through the top face of
// the bottom cell of any column.
void closeSlideBedFaces(Model& m) {
  const int* down = m.mesh.nbr[MeshView::Bottom];
  const int* top = m.mesh.surf[MeshView::Top];
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    if (down[c] == 0) m.Fflux[top[c]] = 0.0;
}

// The driver's additions after the face fluxes. False when the F 36 = 6
// surface update has ended the run.
bool afterFaceFluxes(PressureCall& call) {
  Model& m = call.m;
  const ControlVars& c = m.ctl;
  if (c.F360Value1 > 0) call.out.keep(CorrectCrossSectionFlux(m));
  if (m.flow.SlideBlockActive == 1) closeSlideBedFaces(m);
  stamp(m, 11);
  const double iter = m.flow.Iter;
  if (c.FreeSurfaceAlgorithm == 6 && call.surfaceHook() && iter != 0 &&
      (c.TransientSediment == 0 || isMultiple(iter, c.SurfaceUpdateInterval))) {
    call.out.keep(surfaceComputation(m));
    return false;
  }
  return true;
}

// Neighbour coefficients and defects. With F 171 = 1 (WaterSolve) the
// coefficients are built with the 1/Cap the momentum step saved for it.
void coefficientsAndDefects(PressureCall& call) {
  Model& m = call.m;
  const bool swapInverse = call.driver && m.ctl.F171Option == 1;
  if (swapInverse) std::swap(m.CinvAp, m.CinvAp2);
  if (m.ctl.FreeSurfaceAlgorithm == 50 && call.surfaceHook()) {
    pressure_fluxes(m);
    call.out.keep(froudeLevelCoeff(m));
  }
  pressure_coeff(m);
  pressure_fluxes(m);
  if (swapInverse) std::swap(m.CinvAp, m.CinvAp2);
}

// F 235 = 7: triangular cells of the whole grid count half their defect.
void halveTriangularDefects(Model& m) {
  if (m.ctl.SpecialTreatment != 7 || m.Ctrekant.null()) return;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ctrekant[c] != 0) m.Csource[c] *= 0.5;
}

// ---- centre coefficient, residual and start value ----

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
      if (up[k] == 0) m.Cap[k] += WaterWeight * m.Fareaz[bed[k]] / pressureRelaxOfK3(c);
  }
}

void clearCorrection(Model& m, int first, int last) {
  for (int k = first; k <= last; ++k) m.Cf[k] = 0.0;
}

// F 184 = 4: a cell of one layer (no cell above or below) at a corner of
// the wet area takes at least a tenth of the centre coefficient of each of
// its two neighbours along the sides that are there.
void cornerCellRule(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  const int *e = v.nbr[MeshView::East], *w = v.nbr[MeshView::West];
  const int *n = v.nbr[MeshView::North], *s = v.nbr[MeshView::South];
  double* ap = m.Cap.data();
  for (int c = first; c <= last; ++c) {
    if (v.nbr[MeshView::Top][c] != 0 || v.nbr[MeshView::Bottom][c] != 0) continue;
    if (e[c] == 0 && s[c] == 0) ap[c] = std::max({ap[c], 0.1 * ap[n[c]], 0.1 * ap[w[c]]});
    if (e[c] == 0 && n[c] == 0) ap[c] = std::max({ap[c], 0.1 * ap[w[c]], 0.1 * ap[s[c]]});
    if (w[c] == 0 && s[c] == 0) ap[c] = std::max({ap[c], 0.1 * ap[e[c]], 0.1 * ap[n[c]]});
    if (w[c] == 0 && n[c] == 0) ap[c] = std::max({ap[c], 0.1 * ap[e[c]], 0.1 * ap[s[c]]});
  }
}

// The extra block of a slide run is the last block; while it is computed
// its cells count only when the range reaches into it.
const Block* activeExtraBlock(const Model& m) {
  const Block& last = m.grid.blocks[m.grid.NoBlocks];
  return m.grid.NoBlocks >= 1 && last.extra == 1 && m.grid.LastCell > last.cellstart ? &last : nullptr;
}

// F 419: the storage of the water surface in the continuity equation,
// A / (g dt) with A the top-face area: 1 in every cell, 2 in every top
// cell, 3 spread over the cells of each column.
void surfaceStorageTerms(Model& m, int first, int last) {
  const int mode = m.ctl.F419Option;
  if (mode < 1 || mode > 3) return;
  const int* up = m.mesh.nbr[MeshView::Top];
  const int* top = m.mesh.surf[MeshView::Top];
  const double g_dt = Gravity * m.ctl.TimeStep;
  for (int c = first; c <= last; ++c) {
    const double a = m.Farea[top[c]] / g_dt;
    if (mode == 1) m.Cap[c] += a;
    if (mode == 2 && up[c] == 0) m.Cap[c] += a;
    if (mode != 3 || up[c] != 0) continue;
    int n = 0;
    for ([[maybe_unused]] int k : cellsDown(m.mesh, c)) ++n;
    for (int k : cellsDown(m.mesh, c)) m.Cap[k] += a / n;
  }
}

// What WaterSolve adds to the serial assembly after the constant terms.
void driverAssemblyTerms(Model& m, int first, int last) {
  if (m.ctl.F184Option == 4) cornerCellRule(m, first, last);
  if (topCellsFixed(m)) fixTopCellPressure(m, first, last);
  if (const Block* slide = m.flow.SlideBlockActive == 1 ? activeExtraBlock(m) : nullptr)
    fixTopCellPressure(m, slide->cellstart, slide->cellend);
  freeSurfaceTerms(m, first, last);
  if (m.ctl.FreeSurfaceAlgorithm > 0) surfaceStorageTerms(m, first, last);
}

void assembleSerial(const PressureCall& call) {
  Model& m = call.m;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  const int f316 = m.ctl.F316Option;
  const double extra = f316 == 4 ? 1e-6 : f316 == 5 ? 0.001 : f316 == 6 ? 1.0 : 0.0;
  for (int k = first; k <= last; ++k) m.Cap[k] = std::max(neighbourCoefficientSum(m, k, false), 1e-10) + extra;
  if (call.driver) {
    driverAssemblyTerms(m, first, last);
  } else {
    if (topCellsFixed(m)) fixTopCellPressure(m, first, last);
    freeSurfaceTerms(m, first, last);
  }
  isolatedCellTerms(m, first, last);
  m.eq.MaxResidual[4] = 0.0;
  Residual(m, first, last);
  clearCorrection(m, first, last);
}

// F 373 = 1: no lateral coefficient of a cell below a twentieth of its
// centre coefficient; the centre is then the sum of the six again.
void floorLateralCoefficients(Model& m, int c) {
  const MeshView& v = m.mesh;
  const double floor = 0.05 * m.Cap[c];
  const std::pair<int, Array<double>*> sides[] = {
      {MeshView::West, &m.Caw}, {MeshView::South, &m.Cas}, {MeshView::East, &m.Cae}, {MeshView::North, &m.Can}};
  for (auto [d, a] : sides)
    if (v.nbr[d][c] > 0) (*a)[c] = std::max((*a)[c], floor);
  m.Cap[c] = std::max(neighbourCoefficientSum(m, c, false), 1e-10);
}

// One piece of the parallel assembly; its normalised residual.
double assemblePiece(const PressureCall& call, CellRange r) {
  Model& m = call.m;
  const bool floorLateral = call.driver && m.ctl.F373Option == 1;
  for (int k = r.first; k <= r.last; ++k) {
    const double sum = neighbourCoefficientSum(m, k, false);
    m.Cap[k] = std::max(sum < 1e-30 ? 1.0 : sum, 1e-10);
    if (floorLateral) floorLateralCoefficients(m, k);
  }
  if (topCellsFixed(m)) fixTopCellPressure(m, r.first, r.last);
  const double residual = Residual2(m, r.first, r.last);
  clearCorrection(m, r.first, r.last);
  return residual;
}

void assemble(const PressureCall& call) {
  Model& m = call.m;
  if (serialRegion(m, AssemblySwitch)) return assembleSerial(call);
  const double residual = sumOverPieces(Pieces::cells(m), [&](int, CellRange r) { return assemblePiece(call, r); });
  raiseRegionFailure(m);
  m.eq.MaxResidual[4] = residual;
}

// ---- acceleration, solve and reference ----

void accelerate(PressureCall& call) {
  // While WaterSolve computes a slide block only the block correction acts.
  const bool slide = call.driver && call.m.flow.SlideBlockActive != 0;
  call.out.keep(accelerateCorrection(call.m, call.inner, !slide));
}

// F 235 = 6: the correction of every triangular cell, in cell order, is
// drawn towards its four lateral neighbours (cells already smoothed in
// this pass count with their new value).
void smoothTriangularCells(Model& m) {
  if (m.Ctrekant.null()) return;
  const MeshView& v = m.mesh;
  m.Cf[0] = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ctrekant[c] == 0) continue;
    const double around = m.Cf[v.nbr[MeshView::South][c]] + m.Cf[v.nbr[MeshView::North][c]] +
                          m.Cf[v.nbr[MeshView::East][c]] + m.Cf[v.nbr[MeshView::West][c]];
    m.Cf[c] = 0.75 * m.Cf[c] + 0.125 * around;
  }
}

// The last cell of the grid is the reference: every cell of the range loses
// its correction (as it stands when the cell is reached) and 0.001 more, so
// the reference itself ends at -0.001 and the cells after it are shifted by that.
void shiftToReference(Model& m) {
  const int ref = m.grid.NoCells;
  for (int k = m.grid.FirstCell; k <= m.grid.LastCell; ++k) m.Cf[k] = m.Cf[k] - 0.001 - m.Cf[ref];
}

// ---- corrections and what follows them ----

void corrections(Model& m, int inner) {
  const GridTopology& g = m.grid;
  if (serialRegion(m, CorrectionSwitch)) {
    correctVelocities(m, inner, g.FirstSurface, g.LastSurface, g.FirstCell, g.LastCell);
    return;
  }
  const Pieces cells = Pieces::cells(m), surfaces = Pieces::surfaces(m);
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
void linearTopPressure(Model& m, int first, int last) {
  const int* up = m.mesh.nbr[MeshView::Top];
  const int* down = m.mesh.nbr[MeshView::Bottom];
  for (int c = first; c <= last; ++c) {
    const int b = down[c];
    if (up[c] != 0 || b <= 0) continue;
    m.Pres[c] = m.Pres[b] * m.Ckdist[c] / (2.0 * m.Ckdist[c] + m.Ckdist[b]);
  }
}

// Result files for debugging on both sides of the corrections (P 15).
void debugWrite(Model& m, const char* label, int inner, StepOutcome& out) {
  const int after = m.ctl.DebugWriteIter;
  if (after == 0 || !(after < m.flow.Iter)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%s %d", label, inner);
  m.ResultLabel = text;
  out.keep(m.services.writeResultFiles(m));
}

// The steps up to the solve. False when the run ended at the surface hook.
bool assembleAndSolve(PressureCall& call) {
  Model& m = call.m;
  const ControlVars& c = m.ctl;
  m.eq.Equation = 4;
  faceFluxes(m, call.out);
  if (call.driver) {
    if (!afterFaceFluxes(call)) return false;
  } else {
    stamp(m, 11);
  }
  coefficientsAndDefects(call);
  halveTriangularDefects(m);
  stamp(m, 12);
  if (m.grid.NoNestedElements > 0) call.out.keep(nestedBlockInterfaces(m));
  stamp(m, 13);
  assemble(call);
  accelerate(call);
  stamp(m, 14);
  if (c.F258Option == 0) solver(m);
  if (call.driver && c.SpecialTreatment == 6) smoothTriangularCells(m);
  stamp(m, 15);
  return true;
}

// The corrections and what follows them.
void correctAndFinish(PressureCall& call) {
  Model& m = call.m;
  const ControlVars& c = m.ctl;
  const int inner = call.inner;
  if (c.BugtrapIter + 1 == m.flow.Iter && c.BugtrapCell != 0 && inner < 3) Bugtrap(m, inner);
  if (c.PressureDebugMode >= 1 && c.PressureDebugMode <= 99) call.out.keep(DebugPressureCorrection(m));
  if (c.F181Option == 0 && c.PressureDebugMode == 0) shiftToReference(m);
  if (c.F93Given == 1) supercriticalColumns(m);
  debugWrite(m, "Before SIMPLE-corrections", inner, call.out);
  pauseBeforeCorrections(m);
  stamp(m, 16);
  corrections(m, inner);
  limitPressureAndVertical(m);
  stamp(m, 17);
  pauseAfterCorrections(m);
  debugWrite(m, "After SIMPLE-corrections", inner, call.out);
  if (c.F69Value4 > 0) verticalFluxFromContinuity(m);
  if (topCellsFixed(m)) linearTopPressure(m, m.grid.FirstCell, m.grid.LastCell);
  const Block* extra = call.driver ? activeExtraBlock(m) : nullptr;
  if (extra && m.grid.NoBlocks >= 2) linearTopPressure(m, m.grid.blocks[2].cellstart, m.grid.blocks[2].cellend);
  const bool slide = call.driver ? m.flow.SlideBlockActive > 0 : c.SlideMode > 0;
  if (slide && c.F289Value4 > 0) zeroVelocitiesOutsideSlide(m);
  blendNestedPartners(m);
  continuityStatistics(m);
}

}  // namespace

// ---- shared with the fast coupled driver ----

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

void blendNestedPartners(Model& m) {
  const double w = m.ctl.F66Blend;
  if (m.grid.NoNestedElements <= 0 || !(w > 1e-8) || m.Cnest.null()) return;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int n = m.Cnest[c];
    if (n == 0) continue;
    for (Array<double>* x : {&m.Cxvel, &m.Cyvel, &m.Czvel}) (*x)[c] = w * (*x)[n] + (1.0 - w) * (*x)[c];
  }
}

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

int accelerateCorrection(Model& m, int inner, bool multigridAllowed) {
  StepOutcome out;
  const bool firstInner = inner == 1, veryFirst = inner == 1 && m.flow.Iter == 1;
  const bool multigrid = m.ctl.MgLevelsRequested > 0;
  int k = m.ctl.MultigridEq[4];
  if (multigridAllowed && (k == 10 || k == 11 || k == 12)) {
    const bool run = multigrid && (k == 10 || (k == 11 && firstInner) || (k == 12 && veryFirst));
    if (!run && k != 10) return out.result;  // 11 and 12 outside their iteration: no acceleration at all
    if (run) out.keep(AlgMGSolve(m));
    k = m.ctl.MultigridEq[4];
  }
  if (k == 1 || (k == 2 && firstInner) || (k == 3 && veryFirst)) out.keep(BlockCorrection(m));
  return out.result;
}

int SimplePressure(Model& m, int innerIteration) {
  PressureCall call{m, innerIteration, false, 0.0, {}};
  assembleAndSolve(call);
  correctAndFinish(call);
  return call.out.result;
}

int waterSolvePressure(Model& m, const InnerIteration& inner) {
  m.Cf = inner.Cf;
  m.Cf_old = inner.Cf_old;
  PressureCall call{m, inner.number, true, inner.ResMaxPrev, {}};
  if (!assembleAndSolve(call)) return call.out.result < 0 ? call.out.result : StepEndsRun;
  correctAndFinish(call);
  return call.out.result;
}

}  // namespace nivra
