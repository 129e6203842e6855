// The equations of one inner iteration of the fast coupled driver: U, V, W,
// k and epsilon assembled together on the neighbour coefficients of the U
// equation into the five-row tables and solved by one point iteration over
// the five variables; then the pressure correction of the same iteration.
#include <algorithm>
#include <array>

#include "discretisation/convection/convection.h"
#include "discretisation/coupled/coupled.h"
#include "discretisation/equation/coefficient_set.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/pressure/pressure.h"
#include "discretisation/turbulence/turbulence.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/transient.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr int Rows = CoupledRows;
constexpr double SmallestEpsilon = 1e-16;  // epsilon is kept above it after the solve

// The flow arrays of the rows, in row order (U, V, W, k, epsilon).
std::array<Array<double>*, Rows> flowRows(Model& m) { return {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Ckinen, &m.Cepsilon}; }
std::array<Array<double>*, Rows> oldRows(Model& m) {
  return {&m.Cxvel_old, &m.Cyvel_old, &m.Czvel_old, &m.Ckinen_old, &m.Cepsilon_old};
}

// The last cell of cells 1..last that every table and flow array holds.
int tableEnd(Model& m, const CoupledTables& t, int last) {
  int end = std::min(last, t.cellEnd - 1);
  for (Array<double>* a : flowRows(m)) end = std::min(end, static_cast<int>(a->size()) - 1);
  return end;
}

// The values of the flow arrays into the tables (into = true) or back.
void copyValues(Model& m, const CoupledTables& t, bool into) {
  const int last = tableEnd(m, t, m.grid.NoCells);
  const auto rows = flowRows(m);
  for (int r = 0; r < Rows; ++r) {
    double* flow = rows[r]->data();
    double* table = t.value[r];
    if (into)
      std::copy(flow + 1, flow + last + 1, table + 1);
    else
      std::copy(table + 1, table + last + 1, flow + 1);
  }
}

// The storage of a time step: 1000 V / dt on every centre coefficient, the
// same times the old value on its source.
void storageTerms(Model& m, const CoupledTables& t, int first, int last) {
  const auto old = oldRows(m);
  for (Array<double>* a : old)
    if (a->null()) return;  // a steady set of arrays: nothing to store
  for (int c = first; c <= last; ++c) {
    const double f = WaterDensity * m.Cvol[c] / m.ctl.TimeStep;
    for (int r = 0; r < Rows; ++r) {
      t.centre[r][c] += f;
      t.source[r][c] += f * (*old[r])[c];
    }
  }
}

// Neighbour sums and under-relaxation of every row; then the centre
// coefficients become their inverses and the U row's goes to CinvAp.
void centresAndRelaxation(Model& m, const CoupledTables& t, int first, int last) {
  const bool second = secondNeighbourStencil(m);
  const EquationState& e = m.eq;
  const double factor[Rows] = {e.VelocityRelax, e.VelocityRelax, e.VelocityRelax, e.KinEnergyRelax, e.EpsilonRelax};
  for (int c = first; c <= last; ++c) {
    const double around = neighbourCoefficientSum(m, c, second);
    for (int r = 0; r < Rows; ++r) {
      double& ap = t.centre[r][c];
      ap += around;
      const double a = factor[r];
      // A factor of 0 holds the variable where it stands.
      ap = a > 0.0 ? ap / a : ImposedCoefficient;
      t.source[r][c] += (a > 0.0 ? 1.0 - a : 1.0) * ap * t.value[r][c];
    }
  }
  for (int r = 0; r < Rows; ++r)
    for (int c = first; c <= last; ++c) t.centre[r][c] = 1.0 / t.centre[r][c];
  const int lastInverse = std::min(last, static_cast<int>(m.CinvAp.size()) - 1);
  for (int c = first; c <= lastInverse; ++c) m.CinvAp[c] = t.centre[0][c];  // row 0: U
}

void clearRows(const CoupledTables& t, int first, int last) {
  for (int r = 0; r < Rows; ++r) {
    std::fill(t.centre[r] + first, t.centre[r] + last + 1, 0.0);
    std::fill(t.source[r] + first, t.source[r] + last + 1, 0.0);
  }
}

// k and epsilon of the range kept above their floors.
void clipTurbulence(Model& m, int first, int last) {
  for (int c = first; c <= last; ++c) {
    m.Ckinen[c] = std::max(m.Ckinen[c], m.ctl.MinKinEnergy);
    m.Cepsilon[c] = std::max(m.Cepsilon[c], SmallestEpsilon);
  }
}

}  // namespace

int coupledFlowEquations(Model& m) {
  const CoupledTables t = coupledTables(m);
  if (tableEnd(m, t, m.grid.NoCells) < m.grid.NoCells) {
    m.log.write("The coupled solver's tables hold fewer cells than the grid (F 170 was 0 when the arrays were made)\n");
    return -1;
  }
  GridTopology& g = m.grid;
  m.eq.Equation = 1;
  EddyViscosity(m, g.FirstCell, g.LastCell);
  DiffusionCoefficients(m, g.FirstSurface, g.LastSurface);
  const int first = std::max(g.FirstCell, 1), last = std::min(g.LastCell, g.NoCells);
  copyValues(m, t, true);
  clearRows(t, first, last);
  TurbulenceSourcesFast(m);
  const int model = m.ctl.TurbulenceModel;
  if (model < 4 || model > 7) kEpsWallConditionsFast(m);
  PressureGradientSourcesFast(m);
  GroupInflowSourcesFast(m);
  if (isTransient(m.ctl)) storageTerms(m, t, first, last);
  centresAndRelaxation(m, t, first, last);
  ResidualsFast(m);
  solver(m);
  copyValues(m, t, false);
  clipTurbulence(m, first, last);
  return StepDone;
}

int fastPressureCorrection(Model& m, int inner) {
  GridTopology& g = m.grid;
  const ControlVars& c = m.ctl;
  const int first = g.FirstCell, last = g.LastCell;
  int result = StepDone;
  pressure_coeff(m);
  pressure_fluxes(m);
  if (g.NoNestedElements > 0) result = std::min(result, nestedBlockInterfaces(m));
  for (int k = first; k <= last; ++k) {
    const double sum = neighbourCoefficientSum(m, k, false);
    m.Cap[k] = sum < 1e-30 ? 1.0 : sum;
  }
  isolatedCellTerms(m, first, last);
  m.eq.MaxResidual[4] = 0.0;
  Residual(m, first, last);
  for (int k = first; k <= last; ++k) m.Cf[k] = m.CworkSolve[k] = 0.0;
  result = std::min(result, accelerateCorrection(m, inner, true));
  solver(m);
  if (c.F93Given == 1) supercriticalColumns(m);
  pauseBeforeCorrections(m);
  correctVelocities(m, inner, g.FirstSurface, g.LastSurface, first, last);
  limitPressureAndVertical(m);
  pauseAfterCorrections(m);
  if (c.F69Value4 > 0) verticalFluxFromContinuity(m);
  blendNestedPartners(m);
  continuityStatistics(m);
  return result;
}

}  // namespace nivra
