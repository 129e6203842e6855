// The second pressure correction of F 171 = 3 (a PISO-like step in
// WaterSolve's inner iteration). Before the ordinary correction the
// velocities of the momentum step are kept in the pseudo-velocity arrays;
// after it those arrays hold the change the correction made (with the
// opposite sign), the first correction goes into the pressure, and a
// second correction equation is solved on the continuity defect of the
// corrected face fluxes and applied to fluxes, velocities and pressure.
// The velocity correction leaves the pressure to this step when F 171 is
// 2 or more.
#include <algorithm>

#include "discretisation/convection/convection.h"
#include "discretisation/pressure/pressure.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/not_available.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

bool pseudoArrays(const Model& m) {
  return !m.Cxvel_pseudo.null() && !m.Cyvel_pseudo.null() && !m.Czvel_pseudo.null();
}

void addPressureCorrection(Model& m) {
  const double alpha = m.eq.PressureRelax;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) m.Pres[c] += alpha * m.Cf[c];
}

}  // namespace

int keepVelocitiesBeforeCorrection(Model& m, const InnerIteration&) {
  if (!pseudoArrays(m)) return 0;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  for (int e = 1; e <= 3; ++e) {
    const Array<double>& u = e == 1 ? m.Cxvel : e == 2 ? m.Cyvel : m.Czvel;
    std::copy(u.data() + first, u.data() + last + 1, pseudoVelocity(m, e).data() + first);
  }
  return 0;
}

int secondPressureCorrection(Model& m, const InnerIteration& inner) {
  if (!pseudoArrays(m)) return 0;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  StepOutcome out;
  for (int e = 1; e <= 3; ++e) {
    const double* u = (e == 1 ? m.Cxvel : e == 2 ? m.Cyvel : m.Czvel).data();
    double* kept = pseudoVelocity(m, e).data();
    for (int c = first; c <= last; ++c) kept[c] -= u[c];
  }
  m.Cf = inner.Cf;
  m.Cf_old = inner.Cf_old;
  addPressureCorrection(m);
  m.eq.Equation = 1;
  DiffusionCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface);
  m.eq.Equation = 4;
  for (int c = first; c <= last; ++c) {
    m.Csource[c] = netFaceInflow(m, c);
    m.Cf[c] = 0.0;
  }
  pressure_coeff(m);
  pressure_fluxes(m);
  out.keep(accelerateCorrection(m, inner.number, true));
  solver(m);
  correctVelocities(m, inner.number, m.grid.FirstSurface, m.grid.LastSurface, first, last);
  limitPressureAndVertical(m);
  addPressureCorrection(m);
  return out.result;
}

}  // namespace nivra
