// The pressure from pseudo-velocities (F 171 = 2, 4 and 5), at the start
// of an inner iteration of WaterSolve, always on one thread.
//
// The momentum equations are assembled without their pressure gradient;
// the pseudo-velocity of a cell is what its equation gives from the
// neighbours' velocities and the sources alone, (sum a_nb u_nb + b) / a_P,
// with 1/a_P of the U equation for all three components. An equation for
// the pressure itself, on the coefficients a of the pressure correction,
// makes the face fluxes conserve mass: the flux of a face is the
// Rhie-Chow flux of the velocities u~ = pseudo-velocity - gradient of the
// pressure / a_P, less the part a (P2 - P1) that the pressure difference
// across the face drives. Those are the very fluxes the rest of the
// iteration conserves, so a converged flow is a fixed point of the pass
// and the variants converge to the flow of the ordinary sequence. F 171 =
// 5 then takes the velocities straight from the pseudo-velocities and the
// new pressure gradient instead of solving the momentum equations.
#include <algorithm>
#include <utility>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/coefficient_set.h"
#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/pressure/pressure.h"
#include "discretisation/turbulence/turbulence.h"
#include "discretisation/walls/walls.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "model/transient.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

int stencilEntry(const Model& m, int e) {
  const auto& t = m.ctl.SecondNeighbourStencil;
  return e >= 0 && e < static_cast<int>(t.size()) ? t[e] : 0;
}

// The velocity components the pass works on: U and V, and W unless F 69
// value 4 leaves the vertical velocity to continuity.
int lastComponent(const Model& m) { return m.ctl.F69Value4 != 0 ? 2 : 3; }

// Pseudo-velocity of component e (the equation's coefficients in hand):
// the neighbour sum of the velocities with the source, times 1/a_P of U.
void pseudoVelocities(Model& m, int e) {
  stencil::Stencil q = stencil::makeStencil(m);
  const bool second = stencilEntry(m, e) == 1 && stencil::useSecondNeighbours(q, m);
  double* out = pseudoVelocity(m, e).data();
  const double* inv = m.CinvAp.data();
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    out[c] = (second ? stencil::regularSum<stencil::Plain, true>(q, c)
                     : stencil::regularSum<stencil::Plain, false>(q, c)) *
             inv[c];
}

// The momentum equation of component e without its pressure gradient.
void assembleComponent(Model& m, int e, StepOutcome& out) {
  const ControlVars& c = m.ctl;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  selectEquation(m, e);
  if (stencilEntry(m, e) != stencilEntry(m, e == 1 ? 1 : e - 1))
    DiffusionCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface);
  clearCentreAndSource(m, first, last);
  WallLaws(m, first, last);
  out.keep(MomentumSourcesAndBCs(m, MomentumTerms::PseudoVelocity));
  selectEquation(m, e);
  if (c.TransientScheme == 0 && isTransient(c) && m.Cf_old) TransientTerms(m, first, last);
  addNeighbourSum(m, first, last, NestedLists::Add);
  relaxVelocityEquation(m, first, last);
  if (e == 1)
    for (int k = first; k <= last; ++k) {
      const double ap = m.Cap[k];
      if (!(ap >= 1e-30 && ap <= 1e20)) return DumpCapError(m, k);
      m.CinvAp[k] = 1.0 / ap;
    }
  if (c.TransientScheme != 0 && isTransient(c) && m.Cf_old) TransientTerms(m, first, last);
  pseudoVelocities(m, e);
}

// The velocity of a face next to a boundary on one side, from its two cells
// and the cell behind the inner one: the quadratic through the three cell
// centres, evaluated at the face (weights 3/4, 3/8 and -1/8, which add up
// to one, so a uniform field gives its own value).
double quadraticFaceValue(const double* u, int inner, int outer, int behind) {
  return 0.75 * u[inner] + 0.375 * u[outer] - 0.125 * u[behind];
}

}  // namespace

void boundaryFaceFluxes(Model& m) {
  const MeshView& mesh = m.mesh;
  const double *u = m.Cxvel.data(), *v = m.Cyvel.data(), *w = m.Czvel.data();
  for (int s = m.grid.FirstSurface; s <= m.grid.LastSurface; ++s) {
    if (!isInteriorFace(mesh, s)) continue;
    const int c1 = mesh.fcell1[s], c2 = mesh.fcell2[s];
    const int b1 = std::max(m.Fcell1back[s], 0), b2 = std::max(m.Fcell2back[s], 0);
    if ((b1 > 0) == (b2 > 0)) continue;
    const int inner = b1 > 0 ? c1 : c2, outer = b1 > 0 ? c2 : c1, behind = b1 > 0 ? b1 : b2;
    m.Fflux[s] = WaterDensity * (quadraticFaceValue(u, inner, outer, behind) * m.Fareax[s] +
                                 quadraticFaceValue(v, inner, outer, behind) * m.Fareay[s] +
                                 quadraticFaceValue(w, inner, outer, behind) * m.Fareaz[s]);
  }
}

namespace {

// Adds `sign` x the velocity change of the pressure gradient, Csource /
// a_P of U, to the pseudo-velocities of every component the pass builds.
// The solve aliases and the equation number are left as they were.
void addPressureGradientVelocities(Model& m, double sign) {
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  const int equation = m.eq.Equation;
  double *cf = m.Cf, *cfOld = m.Cf_old;
  for (int e = 1; e <= lastComponent(m); ++e) {
    selectEquation(m, e);
    std::fill(m.Csource.data() + first, m.Csource.data() + last + 1, 0.0);
    PressureGradientSource(m, first, last);
    double* u = pseudoVelocity(m, e).data();
    for (int c = first; c <= last; ++c) u[c] += sign * m.Csource[c] * m.CinvAp[c];
  }
  m.eq.Equation = equation;
  m.Cf = cf;
  m.Cf_old = cfOld;
}

// The Rhie-Chow face fluxes of the velocities the momentum equations give
// with the present pressure: for the time of the fluxes the pseudo-velocity
// arrays take the velocities' place, holding u~.
void pseudoVelocityFluxes(Model& m, StepOutcome& out) {
  addPressureGradientVelocities(m, 1.0);
  std::swap(m.Cxvel, m.Cxvel_pseudo);
  std::swap(m.Cyvel, m.Cyvel_pseudo);
  std::swap(m.Czvel, m.Czvel_pseudo);
  out.keep(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface));
  std::swap(m.Cxvel, m.Cxvel_pseudo);
  std::swap(m.Cyvel, m.Cyvel_pseudo);
  std::swap(m.Czvel, m.Czvel_pseudo);
  addPressureGradientVelocities(m, -1.0);
}

// The part of each face flux that the present pressure difference drives,
// a (P1 - P2), taken out of the defect: sum over the neighbours of
// a_nb (P - P_nb) added to Csource, so the equation is one for the
// pressure itself rather than for its change.
void withoutPressureDifferences(Model& m) {
  const MeshView& v = m.mesh;
  const double* P = m.Pres.data();
  const std::pair<int, const Array<double>*> sides[] = {{MeshView::East, &m.Cae},  {MeshView::West, &m.Caw},
                                                        {MeshView::North, &m.Can}, {MeshView::South, &m.Cas},
                                                        {MeshView::Top, &m.Cat},   {MeshView::Bottom, &m.Cab}};
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    double sum = 0.0;
    for (const auto& [d, a] : sides) {
      const int n = v.nbr[d][c];
      if (n > 0) sum += (*a)[c] * (P[c] - P[n]);
    }
    m.Csource[c] += sum;
  }
}

// The equation of the pressure itself on the pressure-correction
// coefficients, solved into Pres.
void solvePressure(Model& m, const InnerIteration& inner, StepOutcome& out) {
  m.eq.Equation = 4;
  m.Cf = m.Pres.data();
  m.Cf_old = inner.Cf_old;
  pseudoVelocityFluxes(m, out);
  pressure_coeff(m);
  pressure_fluxes(m);
  withoutPressureDifferences(m);
  if (m.grid.NoNestedElements > 0) out.keep(nestedBlockInterfaces(m));
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    m.Cap[c] = std::max(neighbourCoefficientSum(m, c, false), 1e-10);
  out.keep(accelerateCorrection(m, inner.number, false));  // no multigrid for the pressure itself
  solver(m);
  m.Cf = inner.Cf;
}

}  // namespace

Array<double>& pseudoVelocity(Model& m, int component) {
  return component == 1 ? m.Cxvel_pseudo : component == 2 ? m.Cyvel_pseudo : m.Czvel_pseudo;
}

double netFaceInflow(const Model& m, int c) {
  const MeshView& v = m.mesh;
  auto flux = [&](int d) { return m.Fflux[v.surf[d][c]]; };
  return flux(MeshView::West) - flux(MeshView::East) + flux(MeshView::South) - flux(MeshView::North) +
         flux(MeshView::Bottom) - flux(MeshView::Top);
}

int pseudoVelocityPressurePass(Model& m, const InnerIteration& inner) {
  if (m.Cxvel_pseudo.null() || m.Cyvel_pseudo.null() || m.Czvel_pseudo.null() || m.CinvAp.null()) {
    m.log.write("Error: the pseudo-velocities of F 171 = %d have no arrays.\n", m.ctl.F171Option);
    return -1;
  }
  StepOutcome out;
  selectEquation(m, 1);
  EddyViscosity(m, m.grid.FirstCell, m.grid.LastCell);
  DiffusionCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface);
  for (int e = 1; e <= lastComponent(m); ++e) assembleComponent(m, e, out);
  solvePressure(m, inner, out);
  return out.result;
}

int velocitiesFromPseudoVelocities(Model& m, const InnerIteration& inner) {
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  StepOutcome out;
  for (int e = 1; e <= lastComponent(m); ++e) {
    selectEquation(m, e);
    std::fill(m.Csource.data() + first, m.Csource.data() + last + 1, 0.0);
    PressureGradientSource(m, first, last);
    double* u = m.Cf;
    const double* pseudo = pseudoVelocity(m, e).data();
    for (int c = first; c <= last; ++c) u[c] = pseudo[c] + m.Csource[c] * m.CinvAp[c];
  }
  m.eq.Equation = 4;
  m.Cf = inner.Cf;
  m.Cf_old = inner.Cf_old;
  out.keep(RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface));
  // The continuity defect as the pressure step measures it: the water the
  // discharge groups bring in and take out through the boundary counts, or
  // every boundary cell of a group would show its whole share as a defect.
  pressure_fluxes(m);
  m.eq.MaxResidual[4] = 0.0;
  Residual(m, first, last);
  return out.result;
}

}  // namespace nivra
