// The water-quality components on a fixed flow: the convection-diffusion
// coefficients are built once from the face fluxes and the eddy viscosity
// there are, and every component is then solved with its sources, in one
// steady computation or in time steps from zero concentrations. There is no
// convergence test: S time steps x N inner iterations x the components,
// each assembled and solved twice.
#include <algorithm>
#include <cstdio>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/turbulence/turbulence.h"
#include "flow/boundaries/boundaries.h"
#include "flow/field/field.h"
#include "grid/geometry.h"
#include "model/equation_state.h"
#include "model/model.h"
#include "model/write_failure.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "solvers/solvers.h"
#include "waterquality/waterquality.h"

namespace nivra {

namespace {

// A time step above this makes the run time-stepping.
constexpr double TransientLimit = 1e-8;

bool transient(const Model& m) { return m.ctl.TimeStep > TransientLimit; }

// A computation range no water-flow run has set yet is the whole grid.
void rangeWhenUnset(Model& m) {
  GridTopology& g = m.grid;
  if (g.FirstCell >= 1 && g.FirstSurface >= 1) return;
  g.FirstCell = 1;
  g.LastCell = g.NoCells;
  g.FirstSurface = 1;
  g.LastSurface = g.NoSurfaces;
}

// The log line, the geometry, the flow to carry the
// components and the neighbour coefficients that serve them all.
int prepareFlow(Model& m) {
  m.log.write("Started components\n");
  if (const int r = metric(m); r < 0) return r;
  if (const int r = InitFlow(m); r < 0) return r;
  rangeWhenUnset(m);
  GridTopology& g = m.grid;
  if (m.flow.HaveFlowField == 0) {
    if (const int r = setBoundaryConditions(m); r < 0) return r;
    if (const int r = RhieChowFluxes(m, g.FirstSurface, g.LastSurface); r < 0) return r;
  }
  m.flow.HaveFlowField = 1;
  m.eq.Equation = FirstQualityEquation;
  EddyViscosity(m, g.FirstCell, g.LastCell);
  m.flow.stime = 0.0;
  DiffusionCoefficients(m, g.FirstSurface, g.LastSurface);
  // Nothing crosses the water surface by convection or diffusion.
  for (int i = 1; i <= g.NoCells; ++i)
    if (m.Ccellt[i] == 0) m.Cat[i] = 0.0;
  return 0;
}

// A time-stepping computation starts from zero concentrations.
void zeroComponents(Model& m) {
  for (int c = 0; c < m.ctl.NoComponents && static_cast<size_t>(c) < m.Cquality.rows(); ++c)
    std::fill_n(m.Cquality.row(static_cast<size_t>(c)) + 1, m.grid.NoCells, 0.0);
}

// This computation writes no time-series records; "timeo" is left empty.
void emptyTimeo(Model& m) { replaceOrEnd(m, "timeo", ""); }

// Start of a time step: the old values and the time.
void beginTimeStep(Model& m) {
  const size_t cells = static_cast<size_t>(m.grid.NoCells) + 1;
  for (int c = 0; c < m.ctl.NoComponents && static_cast<size_t>(c) < m.Cquality_old.rows(); ++c)
    std::copy_n(m.Cquality.row(static_cast<size_t>(c)), cells, m.Cquality_old.row(static_cast<size_t>(c)));
  m.flow.stime += m.ctl.TimeStep;
}

// The centre coefficient of every cell as the sum of its neighbours, and
// the storage term of a time step (1000 V / dt on the centre, times the old
// value on the source). Built afresh for every component, so what the
// sources of one add never reaches another.
void centreAndStorage(Model& m, int c) {
  const int n = m.grid.NoCells;
  clearCentreAndSource(m, 1, n);
  addNeighbourSum(m, 1, n, NestedLists::Add);
  if (!transient(m) || m.Cquality_old.null()) return;
  const double* old = m.Cquality_old.row(static_cast<size_t>(c));
  for (int i = 1; i <= n; ++i) {
    const double d = WaterDensity * m.Cvol[i] / m.ctl.TimeStep;
    m.Cap[i] += d;
    m.Csource[i] += d * old[i];
  }
}

// Solves component c in inner iteration n of time step s.
int solveComponent(Model& m, int s, int n, int c, const EquationSolver& solve) {
  char text[64];
  std::snprintf(text, sizeof text, "Loop0 %d %d %d", s, n, c);
  m.WarningText.set(text);
  double* const previousCf = m.Cf;
  double* const previousOld = m.Cf_old;
  if (!selectEquation(m, FirstQualityEquation + c)) {
    m.log.write("Water-quality component %d has no concentration array\n", c + 1);
    return -1;
  }
  centreAndStorage(m, c);
  const int result = componentSources(m);
  if (result >= 0) {
    if (m.grid.NoNestedElements > 0) nestedBlockInterfaces(m);
    solve(m);
    solve(m);
  }
  m.Cf = previousCf;
  m.Cf_old = previousOld;
  return std::min(result, 0);
}

int timeSteps(Model& m, const EquationSolver& solve) {
  const int steps = m.ctl.TimeStep < TransientLimit ? 1 : m.ctl.iterGlobalMax;
  for (int s = 0; s < steps; ++s) {
    if (transient(m)) beginTimeStep(m);
    for (int n = 0; n < m.ctl.InnerIterations; ++n)
      for (int c = 0; c < m.ctl.NoComponents; ++c)
        if (const int r = solveComponent(m, s, n, c, solve); r < 0) return r;
    m.flags.noteStepComputed();  // the time step's components are solved
  }
  return 0;
}

}  // namespace

StartFault waterQualityStartFault(const Model& m) {
  // Time steps need the values of the step before; their array is made
  // only when the control file asked for time steps.
  if (!transient(m) || m.ctl.NoComponents <= 0 || !m.Cquality_old.null()) return {};
  return {-1,
          "Water-quality components: time steps given, but no array for the values of the step before;\n"
          "give the time step on F 17 or F 33 of the control file\n"};
}

int solveComponentsWith(Model& m, const EquationSolver& solve) {
  m.timei.IrradianceAbsentTold = m.timei.WeatherAbsentTold = 0;
  if (const StartFault fault = waterQualityStartFault(m); fault.code != 0) {
    m.log.text(fault.message);
    return fault.code;
  }
  if (const int r = prepareFlow(m); r < 0) return r;
  if (transient(m)) zeroComponents(m);
  if (m.grid.NoNestedElements > 0) nestedBlockInterfaces(m);
  if (transient(m) && m.ctl.NoTimeoRequests >= 1) emptyTimeo(m);
  return timeSteps(m, solve);
}

int solveComponents(Model& m) { return solveComponentsWith(m, solver); }

}  // namespace nivra
