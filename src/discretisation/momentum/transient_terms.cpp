// Time-derivative terms of the equation in hand over a cell range: the
// transient coefficient a = 1000 Vol / Δt (kg/s) goes into Cap and a times
// the old value into Csource, in one of three forms (first order, two old
// levels, theta weighting); then the optional pseudo time step, the
// triangular-cell treatments and the edge-row amplification of block 1.
// Every term changes only cells of the range, so pieces of a range may run
// in parallel.
#include <algorithm>

#include "discretisation/equation/face_kernels.h"
#include "discretisation/momentum/momentum.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using Dir = MeshView::Direction;

struct Range {
  int first, last;
};

// The time derivative, 1000 Vol / dt on the centre coefficient and the
// old value on the source. The theta form takes the old values of the six neighbours with
// the neighbour coefficients assembled so far; the face coefficients of a
// theta run are already scaled by (1 - θ), so θ / (1 - θ) restores the
// explicit share θ. At θ = 1 nothing of that share is left to restore (the
// coefficients were scaled to 0) and the factor would divide by zero: the
// explicit neighbour part is then left out.
void timeDerivative(Model& m, const Range& r, double dt) {
  const ControlVars& c = m.ctl;
  const double theta = c.F61Value;
  const double* old = m.Cf_old;
  const double* older = m.eq.CurrentOlderValues;
  const double* vol = m.Cvol.data();
  double* ap = m.Cap.data();
  double* source = m.Csource.data();
  const bool thetaForm = theta >= 1e-8 || c.SecondOldLevel < 0;
  if (!thetaForm) {
    const bool twoLevels = c.SecondOldLevel > 0 && older;
    for (int k = r.first; k <= r.last; ++k) {
      const double a = WaterDensity * vol[k] / dt;
      ap[k] += a;
      source[k] += twoLevels ? a * (2.0 * old[k] - older[k]) : a * old[k];
    }
    return;
  }
  const double factor = theta < 1.0 ? theta / (1.0 - theta) : 0.0;
  const MeshView& v = m.mesh;
  const int *E = v.nbr[Dir::East], *W = v.nbr[Dir::West], *N = v.nbr[Dir::North], *S = v.nbr[Dir::South],
            *T = v.nbr[Dir::Top], *B = v.nbr[Dir::Bottom];
  for (int k = r.first; k <= r.last; ++k) {
    const double a = WaterDensity * vol[k] / dt;
    const double explicitPart = m.Cae[k] * old[E[k]] + m.Caw[k] * old[W[k]] + m.Can[k] * old[N[k]] +
                                m.Cas[k] * old[S[k]] + m.Cat[k] * old[T[k]] + m.Cab[k] * old[B[k]];
    ap[k] += a;
    source[k] += a * old[k] + factor * explicitPart;
  }
}

// The pseudo-time coefficient b = 1000 Vol / τ of cell k.
double pseudoCoefficient(const Model& m, int k) { return WaterDensity * m.Cvol[k] / std::max(m.ctl.F292Value2, Tiny); }

// Cap += w, Csource += w φ: a pull of the cell towards the value φ.
void pull(Model& m, int k, double w, double phi) {
  m.Cap[k] += w;
  m.Csource[k] += w * phi;
}

// Every cell relaxes towards its present value.
void pseudoTimeStep(Model& m, const Range& r) {
  for (int k = r.first; k <= r.last; ++k) pull(m, k, pseudoCoefficient(m, k), m.Cf[k]);
}

int triangleCode(const Model& m, int k) {
  return m.Ctrekant.null() || static_cast<size_t>(k) >= m.Ctrekant.size() ? 0 : m.Ctrekant[k];
}

// The triangular cells of the velocity equations (U, V, W only): special
// treatment 1 takes the first-order time term a second time; 21 pulls
// them towards their present value, and with F 292 the other cells by
// the pseudo-time coefficient.
void triangularCells(Model& m, const Range& r, double dt) {
  const ControlVars& c = m.ctl;
  if (c.SpecialTreatment == 1) {
    // Triangular cells take the first-order term a second time.
    for (int k = r.first; k <= r.last; ++k)
      if (triangleCode(m, k) != 0) pull(m, k, WaterDensity * m.Cvol[k] / dt, m.Cf_old[k]);
    return;
  }
  if (c.SpecialTreatment != 21) return;
  const bool pseudo = (c.F292Value1 == 3 && m.flow.Iter > 2) || (c.F292Value1 == 4 && m.flow.SlideBlockActive == 1);
  for (int k = r.first; k <= r.last; ++k) {
    if (triangleCode(m, k) > 0)
      pull(m, k, WaterDensity * m.Cvol[k] / dt, m.Cf[k]);
    else if (pseudo)
      pull(m, k, pseudoCoefficient(m, k), m.Cf[k]);
  }
}

// Cap of the cells of the two outer rows of columns at each j side
// of block 1 times 4 (outermost rows) and 2 (the rows inside them).
void amplifyEdgeRows(Model& m, const Range& r) {
  const Block& b = m.grid.blocks[1];
  const long long ni = static_cast<long long>(m.Zgrid.extent(0)), nj = static_cast<long long>(m.Zgrid.extent(1));
  const int cells = m.mesh.cellSlots;
  const struct {
    int j;
    double factor;
  } rows[4] = {{b.jstart, 4.0}, {b.jstart + 1, 2.0}, {b.jend, 4.0}, {b.jend - 1, 2.0}};
  for (int i = b.istart; i <= b.iend; ++i)
    for (const auto& row : rows) {
      if (i < 0 || i >= ni || row.j < 0 || row.j >= nj) continue;
      const double bottom = m.Zgrid(i, row.j, 0);
      if (!(bottom > 0.0) || bottom >= cells) continue;
      for (int k : cellsUp(m.mesh, static_cast<int>(bottom)))
        if (k >= r.first && k <= r.last) m.Cap[k] *= row.factor;
    }
}

}  // namespace

void TransientTerms(Model& m, int firstCell, int lastCell) {
  const ControlVars& c = m.ctl;
  // A steady run has no old values: there is no time derivative to add.
  if (!m.Cf_old || !m.Cf || !(c.TimeStep > 0.0)) return;
  const int cells = std::min(m.mesh.cellSlots, slotsOf(m.Cap, m.Csource, m.Cvol, m.Cae, m.Caw, m.Can, m.Cas, m.Cat, m.Cab));
  const Range r{std::max(firstCell, 1), std::min(lastCell, cells - 1)};
  if (r.first > r.last) return;
  const int e = m.eq.Equation;
  timeDerivative(m, r, c.TimeStep);
  if (c.F292Value1 == 1) pseudoTimeStep(m, r);
  if (e >= 1 && e <= 3) triangularCells(m, r, c.TimeStep);
  if ((c.F415Option == 1 && e < 4) || (c.F415Option == 2 && e == 5)) amplifyEdgeRows(m, r);
}

}  // namespace nivra
