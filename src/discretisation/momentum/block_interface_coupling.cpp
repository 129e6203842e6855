// Coupling of nested blocks with the coarser grid they lie in: through the
// parent cell of each nested cell (sources before the solve, relaxation of
// the parents toward their children after it), and through the nested
// elements, whose receiving cells take the inflow-weighted interpolation of
// four donor cells and whose fluxes are balanced in the pressure correction.
#include <algorithm>
#include <cmath>

#include "discretisation/momentum/momentum.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// Calls f(child, parent) for every cell of the nested blocks whose level is
// above `minLevel` that has a parent cell.
template <class F>
void forChildren(Model& m, int minLevel, F f) {
  if (m.Cnest.null()) return;
  const GridState& g = m.grid;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& B = g.blocks[b];
    if (B.level <= minLevel) continue;
    for (int c = B.cellstart; c <= B.cellend && c > 0; ++c)
      if (m.Cnest[c] > 0) f(c, m.Cnest[c]);
  }
}

// Calls f(c) for every cell of blocks first..last whose level is below `level`.
template <class F>
void forCellsBelowLevel(Model& m, int last, int level, F f) {
  const GridState& g = m.grid;
  for (int b = 1; b <= last; ++b) {
    const Block& B = g.blocks[b];
    if (B.level >= level) continue;
    for (int c = B.cellstart; c <= B.cellend && c > 0; ++c) f(c);
  }
}

// Mode 18: coarse cells that donate to nested elements are pulled toward
// the mean of the cells they feed.
void donorMeanSources(Model& m, double w) {
  const int last = m.grid.NoBlocks - 1, level = m.grid.BlockFieldMax;
  forCellsBelowLevel(m, last, level, [&](int c) { m.LineSumA[c] = m.LineSumB[c] = 0.0; });
  for (int e = 1; e <= m.grid.NoNestedElements; ++e) {
    const int d = m.NestDonorCell(e, 0), c = m.NestCell[e];
    if (m.NestWeight(e, 0) < -Tiny && d >= 1 && c >= 1) m.LineSumA[d] += m.Cf[c], m.LineSumB[d] += 1.0;
  }
  forCellsBelowLevel(m, last, level, [&](int c) {
    if (m.LineSumB[c] > 0.5) m.Csource[c] += (m.LineSumA[c] / m.LineSumB[c] - m.Cf[c]) * w * m.Cap[c];
  });
}

// Mode 19: the sources of the level-2 children replace the parent's source
// on the volume they cover.
void childSourcesReplaceParents(Model& m) {
  const int last = m.grid.NoBlocks - 1;
  forCellsBelowLevel(m, last, 1, [&](int c) { m.LineSumA[c] = m.LineSumB[c] = 0.0; });
  forChildren(m, 1, [&](int c, int p) { m.LineSumA[p] += m.Csource[c], m.LineSumB[p] += m.Cvol[c]; });
  forCellsBelowLevel(m, last, 1, [&](int c) {
    m.Csource[c] = m.Csource[c] + m.LineSumA[c] - m.Csource[c] * m.LineSumB[c] / m.Cvol[c];
  });
}

// Velocity of cell c dotted with vector (x, y, z).
double velocityDot(const Model& m, int c, double x, double y, double z) {
  return m.Cxvel[c] * x + m.Cyvel[c] * y + m.Czvel[c] * z;
}

// Flux (m3/s) of velocity (u, v, w) through the face s of an element,
// positive into the nested block.
double elementFlux(const Model& m, int s, double u, double v, double w) {
  const double q = u * m.Fareax[s] + v * m.Fareay[s] + w * m.Fareaz[s];
  return m.mesh.fcell2[s] != 0 ? q : -q;
}

// Donor weights and element fluxes from the present velocities; the weights
// end as inflow mass fluxes (kg/s), zero for an element with outflow.
void elementWeightsAndFluxes(Model& m) {
  for (int e = 1; e <= m.grid.NoNestedElements; ++e) {
    double w[4], sum = 0.0;
    for (int k = 0; k < 4; ++k) {
      const int d = m.NestDonorCell(e, k);
      w[k] = std::fabs(velocityDot(m, d, m.NestVector(e, k, 0), m.NestVector(e, k, 1), m.NestVector(e, k, 2)));
      sum += w[k];
    }
    double u = 0.0, v = 0.0, z = 0.0;
    for (int k = 0; k < 4; ++k) {
      const int d = m.NestDonorCell(e, k);
      w[k] /= sum + Tiny;
      u += w[k] * m.Cxvel[d], v += w[k] * m.Cyvel[d], z += w[k] * m.Czvel[d];
    }
    const double q = elementFlux(m, m.NestInt2[e], u, v, z);
    m.NestFlux[e] = q;
    for (int k = 0; k < 4; ++k) m.NestWeight(e, k) = w[k] * WaterDensity * std::max(0.0, q);
  }
}

// The element flux of block b's element after mixing in the receiving
// cell's own flux qc; false when the option leaves the block's elements
// alone.
bool mixedFlux(const Model& m, int level, double& flux, double qc) {
  const int option = m.ctl.F280Option;
  if (option == 0 || level == 1) flux = (flux + qc) / 2;
  else if (option == 1) flux = flux > 0 ? flux : qc < 0 ? qc : (flux + qc) / 2;
  else if (option == 2) flux = qc < 0 ? qc : flux > 0 ? flux : (flux + qc) / 2;
  else if (option == 3) flux = qc > 0 ? (flux + qc) / 2 : flux;
  else return false;
  return true;
}

// Pressure correction: the element fluxes of each nested block are mixed
// with those of their receiving cells, the outflow scaled to the inflow, and
// each receiving cell's defect takes its element's flux.
void balanceElementFluxes(Model& m) {
  const GridState& g = m.grid;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const int level = g.blocks[b].level;
    if (level < 1) continue;
    double in = 0.0, out = 0.0;
    bool balanced = true;
    for (int e = 1; e <= g.NoNestedElements; ++e) {
      if (m.NestInt4[e] != b) continue;
      const int c = m.NestCell[e], s = m.NestInt2[e];
      const double qc = elementFlux(m, s, m.Cxvel[c], m.Cyvel[c], m.Czvel[c]);
      balanced = mixedFlux(m, level, m.NestFlux[e], qc) && balanced;
      if (m.NestFlux[e] > 0) in += m.NestFlux[e];
      else out -= m.NestFlux[e];
    }
    if (level > 1 && m.ctl.F280Option == 3) out = 0.001 * m.flow.GroupDischarge[1];
    const double scale = balanced ? in / (out + 1e-30) : 1.0;
    for (int e = 1; e <= g.NoNestedElements; ++e) {
      if (m.NestInt4[e] != b) continue;
      if (m.NestFlux[e] < 0) m.NestFlux[e] *= scale;
      m.Csource[m.NestCell[e]] += WaterDensity * m.NestFlux[e];
    }
  }
}

// The donor values of the equation in hand: velocity components, k, epsilon;
// null where the receiving cell only gets the implicit part.
const double* donorValues(const Model& m) {
  switch (m.eq.Equation) {
    case 1: return m.Cxvel.data();
    case 2: return m.Cyvel.data();
    case 3: return m.Czvel.data();
    case 5: return m.Ckinen.data();
    case 6: return m.Cepsilon.data();
    default: return nullptr;
  }
}

// Every receiving cell takes the inflow-weighted values of its donors as an
// implicit upwind term into (cap, source); phi null adds the implicit part only.
void interpolateIntoReceivers(Model& m, double* cap, double* source, const double* phi) {
  for (int e = 1; e <= m.grid.NoNestedElements; ++e) {
    const int c = m.NestCell[e];
    for (int k = 0; k < 4; ++k) {
      const double w = m.NestWeight(e, k);
      cap[c] += w;
      if (phi) source[c] += w * phi[m.NestDonorCell(e, k)];
    }
  }
}

void sedimentIntoReceivers(Model& m) {
  if (m.ctl.TransientSediment < 1) return;
  const int size = m.eq.Equation - 6;
  if (m.ctl.NoSizes == 1) {
    interpolateIntoReceivers(m, m.Cap.data(), m.Csource.data(), m.Cconc.row(1));
    return;
  }
  if (size < 1 || static_cast<size_t>(size) >= m.Cap_size.rows()) return;
  interpolateIntoReceivers(m, m.Cap_size.row(size), m.Csource_size.row(size), m.Cconc.row(size));
}

}  // namespace

int blockInterfaceSources(Model& m) {
  const int mode = m.ctl.BlockCouplingMode;
  const double w = m.ctl.F261Value2;
  if (!m.Cf) return 0;
  if (mode >= 11 && mode <= 15) {
    forChildren(m, 0, [&](int c, int p) {
      m.Cap[p] = m.Cap[p] / (1.0 - w);
      m.Csource[p] += w * m.Cf[c] * m.Cap[p];
    });
  } else if (mode == 16 || mode == 17) {
    forChildren(m, mode == 16 ? 0 : 1, [&](int c, int p) {
      const double a = m.Cvol[c] * m.Cap[p] / m.Cvol[p];
      m.Cap[p] += a;
      m.Csource[p] += w * a * m.Cf[c];
    });
  } else if ((mode == 18 || mode == 19) && !m.LineSumA.null() && !m.LineSumB.null()) {
    if (mode == 18) donorMeanSources(m, w);
    else childSourcesReplaceParents(m);
  }
  return 0;
}

int blockInterfaceRelax(Model& m) {
  if (!m.Cf) return 0;
  const double w = m.ctl.F261Value2;
  const int last = m.grid.NoBlocks, level = m.grid.BlockFieldMax;
  forCellsBelowLevel(m, last, level, [&](int c) { m.Cap[c] = m.Csource[c] = 0.0; });
  forChildren(m, 0, [&](int c, int p) { m.Csource[p] += m.Cf[c] * m.Cvol[c], m.Cap[p] += m.Cvol[c]; });
  forCellsBelowLevel(m, last, level, [&](int c) {
    const double r = std::max(0.0, m.Cvol[c] - m.Cap[c]);
    m.Cap[c] += r;
    m.Csource[c] += m.Cf[c] * r;
    if (m.Cap[c] > 0.0) m.Cf[c] = w * m.Csource[c] / m.Cap[c] + (1.0 - w) * m.Cf[c];
  });
  return 0;
}

int nestedBlockInterfaces(Model& m) {
  if (m.ctl.F126Option > 0 || m.NestCell.null()) return 0;
  const int eq = m.eq.Equation;
  if (eq == 1 || eq == 4 || eq == 5 || eq == 8) elementWeightsAndFluxes(m);
  if (eq == 4) balanceElementFluxes(m);
  else if (eq >= 7) sedimentIntoReceivers(m);
  else interpolateIntoReceivers(m, m.Cap.data(), m.Csource.data(), donorValues(m));
  return 0;
}

}  // namespace nivra
