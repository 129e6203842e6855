// The horizontal momentum equations of the two-dimensional drivers: U and
// then V assembled and solved over the computation range, either on the
// depth-averaged layer (one cell per water column, the wall, pressure and
// boundary terms of each three-dimensional column summed into its layer
// cell) or in every cell of the three-dimensional blocks with the pressure
// the layer gave them (the hydrostatic pass). W is not solved here.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/walls/walls.h"
#include "flow/boundaries/boundaries.h"
#include "flow/field/field.h"
#include "flow/steps/steps.h"
#include "grid/generation.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "model/transient.h"
#include "solvers/solvers.h"
#include "model/stop_reason.h"

namespace nivra {

namespace {

constexpr double SmallestCentreCoefficient = 1e-30;

// The cells of the three-dimensional blocks (blocks before the layer with
// level and skip 0).
template <class F>
void forThreeDimensionalCells(const Model& m, F&& f) {
  const int cells = std::min(m.grid.NoCells, static_cast<int>(m.Cap.size()) - 1);
  for (int b = 1; b <= m.grid.NoBlocks - 1; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.level != 0 || blk.skip != 0) continue;
    for (int c = std::max(blk.cellstart, 1); c <= std::min(blk.cellend, cells); ++c) f(c);
  }
}

// Mode 2: the layer cell of each column takes the terms of its column's
// cells (the boundary terms of the discharge groups) besides its own.
void sumColumnsIntoLayer(Model& m) {
  forEachLayerColumn(m, m.grid.FirstCell, m.grid.LastCell, [&m](int layer, int top) {
    double cap = 0.0, source = 0.0;
    for (int x : cellsDown(m.mesh, top)) cap += m.Cap[x], source += m.Csource[x];
    m.Cap[layer] += cap;
    m.Csource[layer] += source;
  });
}

// The rotation source: U is driven by V and V by -U.
void rotationSource(Model& m, int e) {
  const double f = m.ctl.MomentumSourceCoeff;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    const double drive = e == 1 ? m.Cyvel[c] : -m.Cxvel[c];
    m.Csource[c] += f * WaterDensity * drive * m.Cvol[c];
  }
}

// ---- density gradient of a temperature layering ----

// The density level integral of one side of a cell: the relative density
// times the half height of the side's neighbour of the cell and of the
// cell above it (none at the top).
struct LevelIntegral {
  const Model& m;
  double of(int cell) const { return cell > 0 ? 0.001 * waterDensity(m.Cquality(0, cell)) * m.Ckdist[cell] : 0.0; }
  // The side's neighbour of c and of the cell above c; exists when c has one.
  double operator()(const int* side, int c, int above) const {
    const int n = side ? side[c] : c;
    return of(n) + (above > 0 ? of(side ? side[above] : above) : 0.0);
  }
};

// The growth of a running lateral gradient between the sides lo and hi.
double gradientStep(bool hasLo, bool hasHi, double Slo, double Sc, double Shi) {
  if (hasLo && hasHi) return 0.5 * (Shi - Slo);
  if (hasLo) return Sc - Slo;
  if (hasHi) return Shi - Sc;
  return 0.0;
}

// f(cell, term) down the column of top cell `top`: the density-gradient
// force of equation e (1 U with the x components of the side faces' area
// vectors, 2 V with the y components).
template <class F>
void densityTermsOfColumn(const Model& m, int e, int top, F&& f) {
  const MeshView& v = m.mesh;
  const int *w = v.nbr[MeshView::West], *ea = v.nbr[MeshView::East];
  const int *s = v.nbr[MeshView::South], *n = v.nbr[MeshView::North];
  const double* A = e == 1 ? m.Fareax.data() : m.Fareay.data();
  const LevelIntegral S{m};
  double Gx = 0.0, Gy = 0.0;
  int above = 0;
  for (int c : cellsDown(v, top)) {
    const double Sc = S(nullptr, c, above);
    Gx += gradientStep(w[c] > 0, ea[c] > 0, S(w, c, above), Sc, S(ea, c, above));
    Gy += gradientStep(s[c] > 0, n[c] > 0, S(s, c, above), Sc, S(n, c, above));
    const double Ax = A[v.surf[MeshView::West][c]] + A[v.surf[MeshView::East][c]];
    const double Ay = A[v.surf[MeshView::South][c]] + A[v.surf[MeshView::North][c]];
    f(c, -HalfWaterWeight * (Ax * Gx + Ay * Gy));
    above = c;
  }
}

void densityGradient(Model& m, int e, int mode) {
  if (m.Cquality.null()) return;
  if (mode == 3) {
    for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
      if (isTopCell(m.mesh, c)) densityTermsOfColumn(m, e, c, [&m](int x, double t) { m.Csource[x] += t; });
    return;
  }
  forEachLayerColumn(m, m.grid.FirstCell, m.grid.LastCell, [&](int layer, int top) {
    double sum = 0.0;
    densityTermsOfColumn(m, e, top, [&sum](int, double t) { sum += t; });
    m.Csource[layer] += sum;
  });
}

// ---- the centre coefficient ----

// The neighbour sum with the stencil of the U equation, for V as well: the
// face coefficients were formed once, for equation 1.
void neighbourSumOfTheUStencil(Model& m) {
  const int e = m.eq.Equation;
  m.eq.Equation = 1;
  addNeighbourSum(m, m.grid.FirstCell, m.grid.LastCell, NestedLists::Add);
  m.eq.Equation = e;
}

// A centre coefficient of U that is too small (or no number) stops the run:
// the cell, its neighbours and its column go to the log.
void reportCentreCoefficient(Model& m, int c) {
  const MeshView& v = m.mesh;
  std::string t = cformat("Error 4, Cap(%d) = %e\n", c, m.Cap[c]);
  t += cformat("Velocities: %e %e %e\n", m.Cxvel[c], m.Cyvel[c], m.Czvel[c]);
  t += cformat("Volume = %e\n", m.Cvol[c]);
  t += cformat("Neighbour indexes: %d %d %d %d %d %d\n", v.nbr[MeshView::Top][c], v.nbr[MeshView::Bottom][c],
               v.nbr[MeshView::East][c], v.nbr[MeshView::North][c], v.nbr[MeshView::West][c],
               v.nbr[MeshView::South][c]);
  const int bottom = columnBottom(v, c), top = columnTop(v, c);
  t += cformat("Bed level: %e", m.Czcenter[bottom] - m.Ckdist[bottom]);
  if (const int col = m.Cbedcell[bottom]; col > 0)
    t += cformat("b = %d, i = %d, j = %d\n", col, valueAt(m.Bkooi, col), valueAt(m.Bkooj, col));
  t += cformat("Water level: %e", m.Czcenter[top] + m.Ckdist[top]);
  m.log.text(t);
  const std::string why = cformat("Error, Cap(%d) = %e\n", c, m.Cap[c]);
  m.WarningText.set(why);
  errorBreak(m, why);
}

// The lowest cell of the range whose centre coefficient is below the
// smallest sound value or no number; 0 when all are sound.
int faultyCentreCoefficient(const Model& m) {
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    if (!(m.Cap[c] >= SmallestCentreCoefficient)) return c;
  return 0;
}

// Nested cells take the F 66 share of their parent cell's value.
void blendWithParentCells(Model& m) {
  const double w = m.ctl.F66Blend;
  if (m.grid.NoNestedElements <= 0 || !(w > 1e-8) || m.Cnest.null()) return;
  const int last = std::min(m.grid.NoCells, static_cast<int>(m.Cnest.size()) - 1);
  for (int c = 1; c <= last; ++c)
    if (const int p = m.Cnest[c]; p != 0) m.Cf[c] = w * m.Cf[p] + (1.0 - w) * m.Cf[c];
}

// The depth-averaged equation in hand, assembled: wall laws, pressure
// gradient, boundaries, sources, relaxation and the transient terms.
int assemble(Model& m, int e, int mode, StepOutcome& out) {
  const ControlVars& c = m.ctl;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  clearCentreAndSource(m, first, last);
  WallLaws(m, first, last);
  PressureGradientSource(m, first, last);
  if (mode == 2) forThreeDimensionalCells(m, [&m](int x) { m.Cap[x] = m.Csource[x] = 0.0; });
  out.keep(setBoundaryConditions(m));
  selectEquation(m, e);
  if (mode == 2) sumColumnsIntoLayer(m);
  if (c.MomentumSourceGiven == 1) rotationSource(m, e);
  if (c.WindParams[0] > 1e-10) out.keep(WindDrag(m, e));
  if (c.TemperatureComponent == 1 && c.StratificationFactor > 0.0) densityGradient(m, e, mode);
  if (c.TransientScheme == 1 && isTransient(m.ctl)) TransientTerms(m, first, last);
  neighbourSumOfTheUStencil(m);
  relaxVelocityEquation(m, first, last);
  if (c.TransientScheme != 1 && isTransient(m.ctl)) TransientTerms(m, first, last);
  return out.result;
}

}  // namespace

int SolveVelocities2D(Model& m, int mode) {
  StepOutcome out;
  for (int e = 1; e <= 2; ++e) {
    if (!selectEquation(m, e)) return -1;  // no velocity arrays
    assemble(m, e, mode, out);
    if (e == 1) {
      if (const int bad = faultyCentreCoefficient(m)) {
        reportCentreCoefficient(m, bad);
        return out.result;
      }
      for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) m.CinvAp[c] = 1.0 / m.Cap[c];
    }
    m.eq.MaxResidual[e] = 0.0;
    Residual(m, m.grid.FirstCell, m.grid.LastCell);
    solver(m);
    blendWithParentCells(m);
  }
  m.eq.Equation = 2;
  return out.result;
}

}  // namespace nivra
