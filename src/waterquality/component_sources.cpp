// The sources of one water-quality component: point loads through the
// surface-source areas, the inflow concentrations of the discharge groups,
// and the reactions of its Q records, added to the assembled equation in
// a fixed order of passes (top cells, bed cells, all cells, the kinetics,
// then the remaining reactions). A later pass sees what an earlier one
// added.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "model/equation_state.h"
#include "model/physics.h"
#include "model/transient.h"
#include "waterquality/quality_terms.h"
#include "waterquality/waterquality.h"

namespace nivra {

using namespace quality;

namespace {

// Calls fn(record) for every record of component c, in the order of the
// control file.
template <class Fn>
void forRecords(const Model& m, int c, Fn&& fn) {
  for (int k = 0; k < m.ctl.NoQRecords; ++k) {
    const WaterQualityRecord& r = m.ctl.QRecord[static_cast<size_t>(k)];
    if (r.component == c) fn(Reaction{r});
  }
}

// The same for the records of one type.
template <class Fn>
void forRecordsOfType(const Model& m, int c, int type, Fn&& fn) {
  forRecords(m, c, [&](const Reaction& q) {
    if (q.r.type == type) fn(q);
  });
}

// ---- pass 1: point loads of the surface-source areas ----
// An area's value is shared among its cells by top-face area. A steady run
// takes it as a rate; a time-stepping run releases it as an amount during
// the first time step.
void pointLoads(Model& m, int c) {
  const double dt = m.ctl.TimeStep;
  if (isTransient(m.ctl) && !(std::fabs(m.flow.stime - dt) < 0.5 * dt)) return;
  const QualityCell q{m, c};
  for (const SurfaceSource& a : m.SurfaceSources) {
    if (a.noCells < 1 || a.component != c) continue;
    const int n = std::min(a.noCells, SurfaceSource::MaxCells);
    double S = 0.0;
    for (int k = 0; k < n; ++k)
      if (m.mesh.isCell(a.cells[k])) S += q.At(a.cells[k]);
    const double release = isTransient(m.ctl) ? dt * S : S;
    for (int k = 0; k < n; ++k) {
      const int i = a.cells[k];
      if (m.mesh.isCell(i)) m.Csource[i] += q.At(i) * a.value / (release + NoDivisionByZero);
    }
  }
}

// ---- passes 2 and 3: inflow concentrations of the inflow groups ----
// Every surface of the group brings its share of the discharge at the
// concentration v into the cell behind it.
void groupInflow(Model& m, const DischargeGroup& g, double v) {
  const double q = g.discharge / (g.area + NoDivisionByZero);
  const int n = std::min<int>(g.surfaces, static_cast<int>(g.surfaceList.size()) - 1);
  for (int k = 1; k <= n; ++k) {
    const int s = g.surfaceList[static_cast<size_t>(k)];
    if (!m.mesh.isSurface(s)) continue;
    const int j = m.Fcell1[s] != 0 ? m.Fcell1[s] : m.Fcell2[s];
    if (!m.mesh.isCell(j)) continue;
    m.Cap[j] += m.Farea[s] * q;
    m.Csource[j] += v * q * m.Farea[s];
  }
}

bool carriesWater(const DischargeGroup& g) { return g.surfaces >= 1 && g.inflow == 1; }

void groupConcentrations(Model& m, int c) {
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = m.flow.groups[static_cast<size_t>(k)];
    if (carriesWater(g) && g.component == c) groupInflow(m, g, g.concentration);
  }
}

// A group that carries component c itself and is named for it by an M data
// set brings it in twice: the cell behind takes twice the water, at the
// mean of the two concentrations. Said once per group and component.
void tellDoubleInflow(Model& m, int k, int c) {
  unsigned& told = m.flow.DoubleInflowTold[static_cast<size_t>(k)];
  const unsigned bit = 1u << c;
  if (told & bit) return;
  told |= bit;
  m.log.tryWrite(
      "Warning: discharge group %d carries water-quality component %d and the data set M %d %d gives it too: "
      "both count, so the inflow concentration is the mean of the two\n",
      k, c, k, c);
}

void mConcentrations(Model& m, int c) {
  if (m.ctl.NoMDataSets < 1 || c >= ControlsLetters::MEntries) return;
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = m.flow.groups[static_cast<size_t>(k)];
    if (!carriesWater(g) || m.ctl.mGiven(k, c) < 0) continue;
    if (g.component == c) tellDoubleInflow(m, k, c);
    groupInflow(m, g, mDataSetValue(m, k, c));
  }
}

// ---- pass 4: fluxes through the water surface ----
void topCell(Model& m, const QualityCell& q, int i) {
  const double D = WaterDensity * q.At(i);
  forRecords(m, q.c, [&](const Reaction& r) {
    double& s = m.Csource[i];
    switch (r.r.type) {
      case 1001: s += r.p(1) * D; break;
      case 1002: s += r.p(1) * D * (r.p(2) - q.C(i)); break;  // towards the saturation value p2
      case 1003: s += r.p(1) * D * q.of(r.i(1), i) * q.of(r.i(2), i); break;
      case 1004: s += std::max(r.p(1) * q.of(r.i(1), i) * q.of(r.i(2), i), q.of(r.i(2), i)) * D; break;
      case 1012: s += r.p(1) * D * q.of(r.i(1), i); break;
      default: break;
    }
  });
}

// ---- pass 5: sources at the bed (per volume of the bed cell) ----
void bedCell(Model& m, const QualityCell& q, int i) {
  const double D = WaterDensity * q.V(i);
  forRecords(m, q.c, [&](const Reaction& r) {
    double& s = m.Csource[i];
    switch (r.r.type) {
      case 2001: s += r.p(1) * D; break;
      case 2002: s += r.p(1) * D * q.of(r.i(1), i); break;
      case 2003: s += r.p(1) * D * q.of(r.i(1), i) * q.of(r.i(2), i); break;
      case 2004: s += std::max(r.p(1) * q.of(r.i(1), i) * q.of(r.i(2), i), q.of(r.i(2), i)) * D; break;
      default: break;
    }
  });
}

// ---- pass 6: reactions in every cell ----
// E = (1 - |p1|)^(N dt - 1): the factor of the zero- and first-order types.
double decayFactor(const Model& m, double p1) {
  return std::pow(1.0 - std::fabs(p1), m.ctl.InnerIterations * m.ctl.TimeStep - 1.0);
}

void anyCell(Model& m, const QualityCell& q, int i) {
  const double D = WaterDensity * q.V(i);
  forRecords(m, q.c, [&](const Reaction& r) {
    double& s = m.Csource[i];
    const double p1 = r.p(1);
    switch (r.r.type) {
      case 1: s += p1 * D * decayFactor(m, p1); break;
      case 2: s += p1 * D * q.of(r.i(1), i) * decayFactor(m, p1); break;
      case 3: s += p1 * D * q.of(r.i(1), i) * q.of(r.i(2), i); break;
      case 4: s += std::max(p1 * q.of(r.i(1), i) * q.of(r.i(2), i), q.of(r.i(2), i)) * D; break;
      case 120: s += p1 * D * q.C(i) * monod(q.of(r.i(1), i), r.p(2)); break;
      case 230:
        s += p1 * D * q.C(i) * std::min(monod(q.of(r.i(1), i), r.p(2)), monod(q.of(r.i(2), i), r.p(3)));
        break;
      case 340:
        s += p1 * D * q.C(i) *
             std::min({monod(q.of(r.i(1), i), r.p(2)), monod(q.of(r.i(2), i), r.p(3)),
                       monod(q.of(r.i(3), i), r.p(4))});
        break;
      default: break;  // 5 and the types of the other passes
    }
  });
}

template <class Fn>
void overCells(Model& m, Fn&& fn) {
  for (int i = 1; i <= m.grid.NoCells; ++i) fn(i);
}

void cellPasses(Model& m, int c) {
  const QualityCell q{m, c};
  overCells(m, [&](int i) {
    if (q.top(i)) topCell(m, q, i);
  });
  overCells(m, [&](int i) {
    if (q.bed(i)) bedCell(m, q, i);
  });
  overCells(m, [&](int i) { anyCell(m, q, i); });
}

// ---- passes 8 to 13: the reactions after the kinetics ----
// 2030: erosion from the bed, 300 k taken as the bed shear stress.
void bedErosion(Model& m, const QualityCell& q, const Reaction& r) {
  overCells(m, [&](int i) {
    if (!q.bed(i)) return;
    const double excess = std::max(bedShear(m.Ckinen[i]) - r.p(1), 0.0);
    m.Csource[i] += WaterDensity * r.p(2) * q.Ab(i) * std::pow(excess, r.p(3));
  });
}

// 123: an upward transfer that saturates with C.
void saturatingTransfer(Model& m, const QualityCell& q, const Reaction& r) {
  overCells(m, [&](int i) {
    const double C = q.C(i);
    const double k = r.p(2) + C;
    const double share = k == 0.0 ? 0.0 : C / k;
    verticalTransfer(m, i, WaterDensity * r.p(1) * q.At(i) * std::max(q.of(r.i(1), i) * share, 0.0));
  });
}

// 1102: exchange through the surface towards p1, scaled by the eddy
// viscosity of the top cell.
void turbulentSurfaceExchange(Model& m, const QualityCell& q, const Reaction& r) {
  overCells(m, [&](int i) {
    if (q.top(i)) m.Csource[i] += (r.p(1) - q.C(i)) * WaterDensity * r.p(2) * m.Cgamma[i] * q.At(i);
  });
}

// 122 (as 121 of the kinetics): exp(r) - 1 of r = p1 Ca C K dt / N.
void secondOrderReaction(Model& m, const QualityCell& q, const Reaction& r) {
  overCells(m, [&](int i) {
    m.Csource[i] += secondOrderSource(m, i, r.p(1), r.p(2), q.of(r.i(1), i), q.C(i));
  });
}

// 11: an upward (p1 > 0) or downward transfer of C.
void linearTransfer(Model& m, const QualityCell& q, const Reaction& r) {
  overCells(m, [&](int i) { verticalTransfer(m, i, r.p(1) * WaterDensity * q.At(i) * std::max(q.C(i), 0.0)); });
}

void laterPasses(Model& m, int c) {
  const QualityCell q{m, c};
  forRecordsOfType(m, c, 2030, [&](const Reaction& r) { bedErosion(m, q, r); });
  forRecordsOfType(m, c, 1060, [&](const Reaction& r) { surfaceHeatBalance(m, q, r); });
  forRecordsOfType(m, c, 123, [&](const Reaction& r) { saturatingTransfer(m, q, r); });
  forRecordsOfType(m, c, 1102, [&](const Reaction& r) { turbulentSurfaceExchange(m, q, r); });
  forRecordsOfType(m, c, 122, [&](const Reaction& r) { secondOrderReaction(m, q, r); });
  forRecordsOfType(m, c, 11, [&](const Reaction& r) { linearTransfer(m, q, r); });
  BedRunning run;
  forRecordsOfType(m, c, 2149, [&](const Reaction& r) { bedExchange(m, q, r, run); });
}

}  // namespace

int componentSources(Model& m) {
  const int c = m.eq.Equation - FirstQualityEquation;
  if (c < 0 || c >= m.ctl.NoComponents || static_cast<size_t>(c) >= m.Cquality.rows()) return 0;
  pointLoads(m, c);
  groupConcentrations(m, c);
  mConcentrations(m, c);
  cellPasses(m, c);
  if (const int kinetics = waterQualityKinetics(m); kinetics < 0) return kinetics;
  laterPasses(m, c);
  return 0;
}

}  // namespace nivra
