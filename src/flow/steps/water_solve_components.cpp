// The transport equations of the water-quality components in one inner
// iteration of WaterSolve. From the first call on they cover the whole
// grid. The face coefficients come from the flow of this iteration (built
// once for all components); each component gets its sources from the
// water-quality subsystem and, in a time-dependent run, its storage term,
// and is solved twice. Components are neither under-relaxed nor measured
// by a residual.
#include <algorithm>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/turbulence/turbulence.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/transient.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

void wholeGridRange(Model& m) {
  GridTopology& g = m.grid;
  g.FirstCell = 1;
  g.LastCell = g.NoCells;
  g.FirstSurface = 1;
  g.LastSurface = g.NoSurfaces;
}

// A nested cell carries the flow of its partner in the parent grid.
void flowFromNestedPartners(Model& m) {
  if (m.grid.NoNestedElements <= 0 || m.Cnest.null()) return;
  Array<double>* fields[] = {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Ckinen, &m.Cepsilon, &m.Pres, &m.Cgamma};
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int d = m.Cnest[c];
    if (d == 0) continue;
    for (Array<double>* f : fields)
      if (!f->null()) (*f)[c] = (*f)[d];
  }
}

// The storage term of a time step: 1000 V / dt on the centre, the same
// times the value of the previous time level on the source.
void storageTerm(Model& m, const double* old) {
  const double dt = m.ctl.TimeStep;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double a = WaterDensity * m.Cvol[c] / dt;
    m.Cap[c] += a;
    m.Csource[c] += a * old[c];
  }
}

int missingComponentArray(Model& m, int b) {
  m.log.write("Water-quality component %d has no concentration array\n", b + 1);
  return -1;
}

// Component b: assembly and two solver calls. Negative when a step this
// build lacks was asked for.
int solveComponent(Model& m, int b) {
  const int n = m.grid.NoCells;
  clearCentreAndSource(m, 1, n);
  // The stencil of the sum is still that of the equation before this one.
  addNeighbourSum(m, 1, n, NestedLists::Add);
  if (!selectEquation(m, FirstQualityEquation + b)) return missingComponentArray(m, b);
  int result = 0;
  if (m.grid.NoNestedElements > 0) result = std::min(result, nestedBlockInterfaces(m));
  result = std::min(result, m.services.componentSources(m));
  if (result < 0) return result;
  if (isTransient(m.ctl) && m.Cf_old) storageTerm(m, m.Cf_old);
  solver(m);
  solver(m);
  return 0;
}

}  // namespace

int waterSolveComponents(Model& m, const InnerIteration&) {
  wholeGridRange(m);
  flowFromNestedPartners(m);
  m.eq.Equation = FirstQualityEquation;
  EddyViscosity(m, 1, m.grid.NoCells);
  int result = RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface);
  if (result >= 0) DiffusionCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface);
  for (int b = 0; result >= 0 && b < m.ctl.NoComponents; ++b) result = solveComponent(m, b);
  return result < 0 ? result : StepDone;
}

}  // namespace nivra
