// One transport step of the water-quality components inside a water-flow
// computation: the face fluxes and coefficients follow the flow of the
// present outer iteration, and each component is assembled over the
// driver's cell range and solved once (two solver calls). The driver keeps
// the old values of a time step and advances the time.
#include "discretisation/convection/convection.h"
#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/turbulence/turbulence.h"
#include "model/equation_state.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/transient.h"
#include "solvers/solvers.h"
#include "waterquality/waterquality.h"

namespace nivra {

namespace {


// The storage term of a time step: 1000 V / dt on the centre, times the
// value of the step before on the source.
void addStorage(Model& m, const double* old) {
  const GridTopology& g = m.grid;
  for (int i = g.FirstCell; i <= g.LastCell; ++i) {
    const double d = WaterDensity * m.Cvol[i] / m.ctl.TimeStep;
    m.Cap[i] += d;
    m.Csource[i] += d * old[i];
  }
}

// Component c: the centre coefficients of the range, the storage term, the
// nested interfaces, the sources, then two solver passes. The sources add
// over every cell, so every cell starts from zero; cells outside the range
// would otherwise keep what earlier calls added.
int assembleAndSolve(Model& m, int c, const EquationSolver& solve) {
  const GridTopology& g = m.grid;
  if (!selectEquation(m, FirstQualityEquation + c)) {
    m.log.write("Water-quality component %d has no concentration array\n", c + 1);
    return -1;
  }
  clearCentreAndSource(m, 1, g.NoCells);
  addNeighbourSum(m, g.FirstCell, g.LastCell, NestedLists::Add);
  if (isTransient(m.ctl) && m.Cf_old) addStorage(m, m.Cf_old);
  if (g.NoNestedElements > 0) nestedBlockInterfaces(m);
  if (const int r = componentSources(m); r < 0) return r;
  solve(m);
  solve(m);
  return 0;
}

}  // namespace

int solveComponentsStepWith(Model& m, const EquationSolver& solve) {
  const GridTopology& g = m.grid;
  m.eq.Equation = FirstQualityEquation;
  EddyViscosity(m, g.FirstCell, g.LastCell);
  if (const int r = RhieChowFluxes(m, g.FirstSurface, g.LastSurface); r < 0) return r;
  DiffusionCoefficients(m, g.FirstSurface, g.LastSurface);
  if (m.flow.Iter <= 1) m.timei.IrradianceAbsentTold = m.timei.WeatherAbsentTold = 0;
  for (int c = 0; c < m.ctl.NoComponents; ++c)
    if (const int r = assembleAndSolve(m, c, solve); r < 0) return r;
  return 0;
}

int solveComponentsStep(Model& m) { return solveComponentsStepWith(m, solver); }

}  // namespace nivra
