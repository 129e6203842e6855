// Residual monitors of the flow equations (U, V, W, continuity, k,
// epsilon): how far the present values behind Cf are from satisfying the
// assembled equation, measured before the solve. With F 153 = 1 the signed
// residual of every cell is kept for the multigrid and the maps; otherwise
// cells with a large residual are reported to "boogie", with the stencil
// around them when F 1 is E. The sum over the range, divided by the
// equation's reference, goes into the residual record.
//
// Branches, first that holds:
//   A  continuity, F 153 = 1    Cpres_res = Csource, sum |Csource| (Residual: less PressureFluxDefect)
//   B  continuity, other F 153  r = |Csource|, reported above the threshold
//   C  other, F 153 = 1         per-cell d / Cap, regular stencil even on a nested grid
//   D  other, regular grid      r = |d|, reported above the threshold or above 10000
//   E  other, nested grid       r = |d| with the nested sides, never reported
// with d = R(c) - Cap φ; branches C to E leave out fixed cells (Cap >= 1e15).
#include <algorithm>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

using enum MeshView::Direction;
using stencil::Plain;
using stencil::Stencil;

constexpr double ReportBound = 10000.0;       // a regular-grid cell above it is always reported
constexpr double SmallestThreshold = 0.01;
constexpr double SmallestReference = 1e-10;   // below it the reference was never set

enum class Branch { SourceStored, SourceReported, Stored, Reported, Nested };

Branch branchOf(const Model& m) {
  const bool store = m.ctl.ResidualNorm == 1;
  if (m.eq.Equation == PressureCorrectionEquation) return store ? Branch::SourceStored : Branch::SourceReported;
  if (store) return Branch::Stored;
  return m.ctl.NestedGrids == 0 ? Branch::Reported : Branch::Nested;
}

// The per-cell residual array of equation eq, null when it was not made.
double* residualArray(Model& m, int eq) {
  Array<double>* t[7] = {nullptr, &m.Cxvel_res, &m.Cyvel_res, &m.Czvel_res,
                         &m.Cpres_res, &m.Ckinen_res, &m.Cepsilon_res};
  return t[eq]->null() ? nullptr : t[eq]->data();
}

double threshold(const Model& m, int eq) {
  return std::max(m.ctl.ResidualLimit * m.eq.ResidualRef[eq] / static_cast<double>(m.grid.NoCells),
                  SmallestThreshold);
}

// ---- the report of one cell ----

// Seven values of a per-cell array: the cell, then W, E, N, S, B, T.
struct Around {
  int c, w, e, n, s, b, t;
};

void line7(std::string& g, const char* name, const Array<double>& a, const Around& x) {
  appendf(g, "%s: %lg %lg %lg %lg %lg %lg %lg\n", name, a[x.c], a[x.w], a[x.e], a[x.n], a[x.s], a[x.b], a[x.t]);
}
void line5(std::string& g, const char* name, const Array<double>& a, const Around& x) {
  appendf(g, "%s: %lg %lg %lg %lg %lg\n", name, a[x.c], a[x.w], a[x.e], a[x.n], a[x.s]);
}

// The "Eps-data" line of cell c (its own surfaces).
void epsData(std::string& g, const Model& m, const char* which, int c, const char* end) {
  const MeshView& v = m.mesh;
  const int* f = m.Fflagflow.data();
  appendf(g, "Eps-data %s: %d %d %d %d %d %d %lg %lg %lg %lg\n%s", which, f[v.surf[West][c]], f[v.surf[East][c]],
               f[v.surf[North][c]], f[v.surf[South][c]], f[v.surf[Top][c]], f[v.surf[Bottom][c]], m.Cidist[c],
               m.Cjdist[c], m.Ckdist[c], m.Cconc(0, c), end);
}

// The stencil dump (F 1 = E) of cell c; `continuity` for branch B, `second`
// for the 13-point stencil.
void stencilDump(std::string& g, const Model& m, int c, bool continuity, bool second) {
  const MeshView& v = m.mesh;
  const Around x{c, v.nbr[West][c], v.nbr[East][c], v.nbr[North][c], v.nbr[South][c], v.nbr[Bottom][c], v.nbr[Top][c]};
  const int sw = v.surf[West][c], se = v.surf[East][c], sn = v.surf[North][c], ss = v.surf[South][c];
  const int sb = v.surf[Bottom][c], st = v.surf[Top][c];
  appendf(g, "Source, ap, anb = %lg %lg %lg %lg %lg %lg %lg %lg\n", m.Csource[c], m.Cap[c], m.Caw[c],
               m.Cae[c], m.Can[c], m.Cas[c], m.Cat[c], m.Cab[c]);
  if (second)
    appendf(g, "anbb = %lg %lg %lg %lg %lg %lg\n", m.Caww[c], m.Caee[c], m.Cann[c], m.Cass[c], m.Catt[c],
                 m.Cabb[c]);
  appendf(g, "Vol, Ckdist, areas: %lg %lg %lg %lg %lg %lg\n", m.Cvol[c], m.Ckdist[c], m.Farea[sw], m.Farea[se],
               m.Farea[sn], m.Farea[ss]);
  if (continuity)
    line5(g, "InvAp", m.CinvAp, x);
  else
    line7(g, "InvAp", m.CinvAp, x);
  appendf(g, "Fluxes: %lg %lg %lg %lg %lg %lg\n", m.Fflux[sw], m.Fflux[se], m.Fflux[sn], m.Fflux[ss],
               m.Fflux[sb], m.Fflux[st]);
  if (!continuity) {
    line7(g, "X-velocities", m.Cxvel, x);
    line7(g, "Y-velocities", m.Cyvel, x);
    line7(g, "Z-velocities", m.Czvel, x);
    line7(g, "kinen", m.Ckinen, x);
    line7(g, "epsilon", m.Cepsilon, x);
    if (second) {
      const double* e = m.Cepsilon.data();
      appendf(g, "epsilon,nbb: %lg %lg %lg %lg %lg %lg\n", e[v.nbr[West][x.w]], e[v.nbr[East][x.e]],
                   e[v.nbr[North][x.n]], e[v.nbr[South][x.s]], e[v.nbr[Bottom][x.b]], e[v.nbr[Top][x.t]]);
    }
    line7(g, "gamma", m.Cgamma, x);
    line7(g, "Pressure", m.Pres, x);
  } else {
    line5(g, "X-velocities", m.Cxvel, x);
    line5(g, "Y-velocities", m.Cyvel, x);
    line5(g, "Z-velocities", m.Czvel, x);
    line5(g, "kinen", m.Ckinen, x);
    line5(g, "epsilon", m.Cepsilon, x);
    line5(g, "gamma", m.Cgamma, x);
  }
  appendf(g, "TurbDensFlag: %d, TurbulenceModel %d, MinGamma %lg, ArtEddyVisc %lg\n", m.ctl.TurbDensFlag,
               m.ctl.TurbulenceModel, m.ctl.MinGamma, m.ctl.ArtEddyVisc);
  epsData(g, m, "central", c, "");
  epsData(g, m, "west", x.w, "");
  epsData(g, m, "east", x.e, "");
  epsData(g, m, "north", x.n, "");
  epsData(g, m, "south", x.s, "\n");
}

// One report group: the line, and the dump when F 1 is E; written whole.
void report(Model& m, int c, double r, bool continuity, bool second) {
  std::string g;
  appendf(g, "Large residual for f(%d,%d) : %lg, value: %lf\n", c, m.eq.Equation, r, m.Cf[c]);
  if (m.ctl.RunLetter == 'E') stencilDump(g, m, c, continuity, second);
  logGroup(m, g);
}

// ---- the walk ----

// Sum over the range of the continuity residual |Csource| (branches A, B).
double continuityWalk(Model& m, int first, int last, Branch b) {
  double* store = b == Branch::SourceStored ? residualArray(m, PressureCorrectionEquation) : nullptr;
  const double T = threshold(m, PressureCorrectionEquation);
  double sum = 0.0;
  for (int c = first; c <= last; ++c) {
    const double source = m.Csource[c];
    if (store) store[c] = source;
    const double r = std::fabs(source);
    if (b == Branch::SourceReported && r > T) report(m, c, r, true, false);
    sum += r;
  }
  return sum;
}

// Sum over the range of |R(c) - Cap φ| of the cells that are not fixed
// (branches C, D, E); `Sum` forms R(c).
template <class Sum>
double equationWalk(Model& m, const Stencil& q, int first, int last, Branch b, Sum sumOf) {
  double* store = b == Branch::Stored ? residualArray(m, m.eq.Equation) : nullptr;
  const double T = threshold(m, m.eq.Equation);
  double sum = 0.0;
  for (int c = first; c <= last; ++c) {
    const double ap = q.ap[c];
    if (ap >= FixedCellLimit) continue;
    const double d = sumOf(c) - ap * q.phi[c];
    if (store) store[c] = d / ap;
    const double r = std::fabs(d);
    if (b == Branch::Reported && (r > T || r > ReportBound)) report(m, c, r, false, q.second);
    sum += r;
  }
  return sum;
}

// The sum S of the range (before the continuity defect).
double walk(Model& m, int first, int last) {
  first = std::max(first, 1);  // element 0 stands for no cell
  const Branch b = branchOf(m);
  if (b == Branch::SourceStored || b == Branch::SourceReported) return continuityWalk(m, first, last, b);
  const Stencil q = stencil::makeStencil(m);
  if (b == Branch::Nested && q.nested)
    return equationWalk(m, q, first, last, b, [&](int c) { return stencil::nestedSum<Plain>(q, c); });
  if (q.second)
    return equationWalk(m, q, first, last, b, [&](int c) { return stencil::regularSum<Plain, true>(q, c); });
  return equationWalk(m, q, first, last, b, [&](int c) { return stencil::regularSum<Plain, false>(q, c); });
}

bool flowEquation(int eq) { return eq >= 1 && eq <= FlowEquations; }

bool referenceSet(const Model& m, int eq) { return m.eq.ResidualRef[eq] >= SmallestReference; }

}  // namespace

void Residual(Model& m, int first, int last) {
  const int eq = m.eq.Equation;
  if (!flowEquation(eq)) return;  // only the flow equations have a record
  double sum = walk(m, first, last);
  if (eq == PressureCorrectionEquation && m.ctl.ResidualNorm == 1) sum -= m.eq.PressureFluxDefect;
  if (!referenceSet(m, eq)) {
    std::string message;
    appendf(message, "Error, residual not set for Equation no. %d\n", eq);
    message += "This error often occur when inflow discharges are not set.\n\n";
    endComputation(m, Failure{1, message});
    return;
  }
  m.eq.MaxResidual[eq] += sum / m.eq.ResidualRef[eq];
}

double Residual2(Model& m, int first, int last) {
  const int eq = m.eq.Equation;
  if (!flowEquation(eq)) return 0.0;
  const double sum = walk(m, first, last);
  if (!referenceSet(m, eq)) {
    endComputation(m, Failure{1, "Error residual not set\nThis error often occurs when the inflow discharge is not set\n\n"});
    return 0.0;
  }
  return sum / m.eq.ResidualRef[eq];
}

}  // namespace nivra
