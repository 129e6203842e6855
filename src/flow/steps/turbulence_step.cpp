// The k-epsilon step of one SIMPLE inner iteration: the transport equation
// of the turbulent kinetic energy k (equation 5, Ckinen) or of its
// dissipation epsilon (equation 6, Cepsilon) assembled and solved over the
// computation range.
//
// In order: eddy viscosity from the present k and epsilon, neighbour
// coefficients, Cap and Csource cleared, production and dissipation, wall
// laws, face coefficients; the boundary conditions of the discharge groups,
// vegetation, nested blocks, the wall damping of F 96 and wind; the time
// derivative, the neighbour sum and the under-relaxation; the residual;
// acceleration (K 5); the solve; the block-interface relaxation and the
// floor.
//
// Two forms share this file: the stand-alone step of the drivers built from
// separate steps (SimpleTurbulence) and WaterSolve's own k then epsilon.
// They differ in:
//
//   point                          stand-alone                  WaterSolve
//   under-relaxation factor        K 3 of the equation          the working factor (KinEnergyRelax,
//                                                               EpsilonRelax, lowered by a flush)
//   coefficient phase serial by    G 50 element 5               element 5 (k), 6 (epsilon)
//   face coefficients, parallel    power law in pieces; with    k: turbulence form (coefficient1), in
//   form                           G 50 element 0 set the       pieces unless element 0 is set;
//                                  turbulence form, serially    epsilon: power law in pieces
//   relaxation                     every cell                   epsilon: only cells below 1e20 (the
//                                                               wall values stay imposed)
//   block interfaces (F 261)       3: relaxation after k and    13: sources in k (serial assembly);
//                                  epsilon                      3: relaxation after k
//   acceleration (K 5)             10                           10, then 1, 2, 3 (block correction)
//   column solver (F 186 = 1)      no                           epsilon
//   floor after the solve          k at MinKinEnergy            k at MinKinEnergy, epsilon at 1e-16
//   watched-cell dump (F 218)      no                           after each solve
//   stamps (OmpTime)               19..25 k, 28..33 epsilon     18, 19..25 k, 26 epsilon
//
// The serial form of the coefficient phase always builds the face
// coefficients by the power law (the second-order scheme with K 6 = 1, as
// "power law" means throughout this file). With F 206 pieces the coefficient phase
// and the assembly run in OpenMP regions over column-aligned cell pieces
// (the eddy viscosity and the wall laws write along water columns), the
// face coefficients over surface pieces.
//
// Two points where both forms keep to the sound side:
// - Cap and Csource are cleared before the production and dissipation, so
//   a turbulence model whose sources add nothing (F 24 = 2) starts from
//   zero instead of from the equation solved before it.
// - The parallel assembly, like the serial one, adds the list coefficients
//   of nested sides to Cap (once), so that a centre coefficient is never
//   smaller than the sum of its neighbours.
#include <omp.h>

#include <algorithm>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/coefficient_set.h"
#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/turbulence/turbulence.h"
#include "discretisation/walls/walls.h"
#include "flow/boundaries/boundaries.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "model/relaxation.h"
#include "model/transient.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr int KinEnergy = 5;
constexpr int Dissipation = 6;
constexpr int FaceSwitch = 0;      // G 50 element of the face coefficients of the parallel form
constexpr int AssemblySwitch = 9;  // ... of the assembly
// WaterSolve's epsilon: a cell whose Cap reaches this holds a wall value
// and is not under-relaxed.
constexpr double FixedCellCoefficient = 1e20;
constexpr double EpsilonFloor = 1e-16;


// Places of the OpenMP wall-clock table (OmpTime) a form stamps; 0: none.
// The table holds 1..33: a place beyond it is not stamped.
struct Stamps {
  int entry = 0, coefficients = 0, boundaries = 0, wind = 0, beforeSolve = 0, afterSolve = 0, end = 0;
};

void stamp(Model& m, int k) {
  auto& t = m.flow.OmpTime;
  if (k > 0 && k < static_cast<int>(t.size())) t[k] = omp_get_wtime();
}

enum class FaceScheme {
  PowerLaw,        // DiffusionCoefficients: inflow through boundary faces, time blending, nested sides, K 6
  TurbulenceForm,  // coefficient1: nothing through boundary faces
};

// What one form does differently (see the table above).
struct Form {
  int equation = KinEnergy;
  int inner = 0;                  // inner iteration (WaterSolve), for K 5 and the dump
  double alpha = 1.0;             // under-relaxation factor
  int coefficientSwitch = 5;      // G 50 element that makes the coefficient phase serial
  FaceScheme piecesScheme = FaceScheme::PowerLaw;        // face coefficients in surface pieces
  bool faceSwitch = true;         // G 50 element 0 set: instead `switchedScheme` over the whole range
  FaceScheme switchedScheme = FaceScheme::TurbulenceForm;
  bool relaxFixedCells = true;    // false: cells with Cap >= 1e20 keep their coefficients
  bool interfaceSources = false;  // F 261 = 13 in the serial assembly
  bool interfaceRelax = true;     // F 261 = 3 after the solve
  bool blockCorrection = false;   // K 5 entries 1, 2, 3
  bool columnSolver = false;      // F 186 = 1 solves by columns
  bool epsilonFloor = false;      // epsilon at least 1e-16 after the solve
  bool watchedCell = false;       // the F 218 dump after the solve
  Stamps stamps;
};

Form standAloneForm(const Model& m, int e) {
  Form f;
  f.equation = e;
  f.alpha = relaxationOfK3(m.ctl, e);
  if (e == KinEnergy)
    f.stamps = {19, 20, 21, 22, 23, 24, 25};
  else
    f.stamps = {28, 29, 30, 31, 32, 33, 34};  // the end of epsilon lies beyond the table
  return f;
}

Form waterSolveForm(const Model& m, int e, int inner) {
  Form f;
  f.equation = e;
  f.inner = inner;
  f.blockCorrection = true;
  f.watchedCell = true;
  if (e == KinEnergy) {
    f.alpha = m.eq.KinEnergyRelax;
    f.piecesScheme = FaceScheme::TurbulenceForm;
    f.interfaceSources = true;
    f.stamps = {19, 20, 21, 22, 23, 24, 25};
    return f;
  }
  f.alpha = m.eq.EpsilonRelax;
  f.coefficientSwitch = 6;
  f.faceSwitch = false;
  f.relaxFixedCells = false;
  f.interfaceRelax = false;
  f.columnSolver = true;
  f.epsilonFloor = true;
  f.stamps.end = 26;
  return f;
}

// Element 0 stands for a missing cell or surface: it must add nothing.
void clearMissing(Array<double>& a) {
  if (!a.null()) a[0] = 0.0;
}

// ---- coefficients ----

void cellCoefficients(Model& m, int first, int last) {
  EddyViscosity(m, first, last);
  clearNeighbourCoefficients(m, first, last);
  clearCentreAndSource(m, first, last);
  turbulenceSources(m, first, last);
  WallLaws(m, first, last);
}

// The turbulence form over surface pieces; its faults are logged after the region.
void turbulenceFormInPieces(Model& m) {
  const int lowest = lowestOverPieces(
      Pieces::surfaces(m), [&m](int, CellRange r) { return coefficient1Faces(m, r.first, r.last); });
  reportCoefficient1Faults(m, lowest, m.grid.LastSurface);
}

void parallelFaceCoefficients(Model& m, const Form& f) {
  const int first = m.grid.FirstSurface, last = m.grid.LastSurface;
  if (f.faceSwitch && serialRegion(m, FaceSwitch)) {
    if (f.switchedScheme == FaceScheme::TurbulenceForm)
      coefficient1(m, first, last);
    else
      DiffusionCoefficients(m, first, last);
    return;
  }
  if (f.piecesScheme == FaceScheme::TurbulenceForm)
    turbulenceFormInPieces(m);
  else
    DiffusionCoefficientsInPieces(m, first, last);
}

void coefficients(Model& m, const Form& f) {
  const GridTopology& g = m.grid;
  const bool serial = serialRegion(m, f.coefficientSwitch);
  if (serial) {
    cellCoefficients(m, g.FirstCell, g.LastCell);
  } else {
    forEachPiece(Pieces::cells(m), [&m](int, CellRange r) { cellCoefficients(m, r.first, r.last); });
    raiseRegionFailure(m);
  }
  clearMissing(m.Cidist), clearMissing(m.Cjdist), clearMissing(m.Fflux);
  if (serial)
    DiffusionCoefficients(m, g.FirstSurface, g.LastSurface);
  else
    parallelFaceCoefficients(m, f);
}

// ---- boundary conditions and further terms ----

// F 96 = 1: cells the grid generator marked at a wall are damped in
// proportion to their volume.
void wallDamping(Model& m) {
  if (m.Cwallflag.null()) return;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    if (m.Cwallflag[c] == 1) m.Cap[c] += WaterDensity * m.Cvol[c];
}

void boundaryTerms(Model& m, const Form& f, StepOutcome& out) {
  const ControlVars& c = m.ctl;
  out.keep(m.services.setBoundaryConditions(m));
  stamp(m, f.stamps.boundaries);
  if (c.VegetationMode > 0) out.keep(m.services.ReadVegdata(m));
  if (m.grid.NoNestedElements > 0) out.keep(nestedBlockInterfaces(m));
  if (c.F96Option == 1) wallDamping(m);
  if (c.WindParams[0] > 1e-10) out.keep(m.services.WindDrag(m, f.equation));
  stamp(m, f.stamps.wind);
}

// ---- assembly ----

// Time derivative, neighbour sum and under-relaxation of cells first..last.
void assembleCells(Model& m, const Form& f, int first, int last) {
  if (isTransient(m.ctl)) TransientTerms(m, first, last);
  addNeighbourSum(m, first, last, NestedLists::Add);
  const double* phi = m.Cf;
  for (int c = first; c <= last; ++c)
    if (f.relaxFixedCells || m.Cap[c] < FixedCellCoefficient) relaxCell(m, c, f.alpha, phi[c]);
}

void assemble(Model& m, const Form& f, StepOutcome& out) {
  const int first = m.grid.FirstCell, last = m.grid.LastCell, e = f.equation;
  if (serialRegion(m, AssemblySwitch)) {
    assembleCells(m, f, first, last);
    if (f.interfaceSources && m.ctl.BlockCouplingMode == 13) out.keep(blockInterfaceSources(m));
    m.eq.MaxResidual[e] = 0.0;
    Residual(m, first, last);
    return;
  }
  const double residual = sumOverPieces(Pieces::cells(m), [&](int, CellRange r) {
    assembleCells(m, f, r.first, r.last);
    return Residual2(m, r.first, r.last);
  });
  raiseRegionFailure(m);
  m.eq.MaxResidual[e] = residual;
}

// ---- acceleration, solve and what follows it ----

void accelerate(Model& m, const Form& f, StepOutcome& out) {
  const int e = f.equation;
  int k = m.ctl.MultigridEq[e];
  if (k == 10 && m.ctl.MgLevelsRequested > 0) {
    out.keep(AlgMGSolve(m));
    k = m.ctl.MultigridEq[e];  // read again: the multigrid may have changed it
  }
  if (!f.blockCorrection) return;
  const bool first = f.inner == 1, veryFirst = first && m.flow.Iter == 1;
  if (k == 1 || (k == 2 && first) || (k == 3 && veryFirst)) out.keep(BlockCorrection(m));
}

void solve(Model& m, const Form& f, StepOutcome& out) {
  if (f.columnSolver && m.ctl.F186Option == 1)
    out.keep(TdmaColumns(m));
  else
    solver(m);
}

void floorAt(Array<double>& a, int first, int last, double floor) {
  for (int c = first; c <= last; ++c) a[c] = std::max(a[c], floor);
}

// Block-interface relaxation, the floors and the dump of the watched cell
// (it shows k as solved and epsilon as floored).
void afterSolve(Model& m, const Form& f, StepOutcome& out) {
  const int first = std::max(m.grid.FirstCell, 1), last = m.grid.LastCell;
  if (f.interfaceRelax && m.ctl.BlockCouplingMode == 3) out.keep(blockInterfaceRelax(m));
  if (f.equation == KinEnergy) {
    if (f.watchedCell) Bugtrap(m, f.inner);
    floorAt(m.Ckinen, first, last, m.ctl.MinKinEnergy);
    return;
  }
  if (f.epsilonFloor) floorAt(m.Cepsilon, first, last, EpsilonFloor);
  if (f.watchedCell) Bugtrap(m, f.inner);
}

int turbulenceEquation(Model& m, const Form& f) {
  const int e = f.equation;
  if (!selectEquation(m, e)) {
    m.log.write("k-epsilon step: no array for equation %d, nothing solved\n", e);
    return NotAvailable;
  }
  StepOutcome out;
  stamp(m, f.stamps.entry);
  clearMissing(m.Cxvel), clearMissing(m.Cyvel), clearMissing(m.Czvel);
  coefficients(m, f);
  stamp(m, f.stamps.coefficients);
  boundaryTerms(m, f, out);
  selectEquation(m, e);  // Cf at k or epsilon again, whatever the services pointed it at
  assemble(m, f, out);
  accelerate(m, f, out);
  stamp(m, f.stamps.beforeSolve);
  solve(m, f, out);
  stamp(m, f.stamps.afterSolve);
  afterSolve(m, f, out);
  stamp(m, f.stamps.end);
  return out.result;
}

}  // namespace

int SimpleTurbulence(Model& m, int equation) {
  if (equation != KinEnergy && equation != Dissipation) {
    m.log.write("SimpleTurbulence: equation %d is neither k (5) nor epsilon (6), nothing solved\n", equation);
    return -1;
  }
  return turbulenceEquation(m, standAloneForm(m, equation));
}

int waterSolveTurbulence(Model& m, const InnerIteration& inner) {
  stamp(m, 18);
  StepOutcome out;
  out.keep(turbulenceEquation(m, waterSolveForm(m, KinEnergy, inner.number)));
  out.keep(turbulenceEquation(m, waterSolveForm(m, Dissipation, inner.number)));
  return out.result;
}

}  // namespace nivra
