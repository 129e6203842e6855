// The equation coefficient set: which arrays an equation solves, and the
// range steps every assembly shares (clearing, neighbour sum, relaxation).
#include <algorithm>

#include "discretisation/equation/coefficient_set.h"
#include "discretisation/equation/equation.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

double* dataOrNull(Array<double>& a) { return a.null() ? nullptr : a.data(); }

// Row `r` of a per-row table, null when the table or the row is missing.
double* rowOrNull(Array2<double>& t, int r) {
  return !t.null() && r >= 0 && static_cast<size_t>(r) < t.rows() ? t.row(r) : nullptr;
}

// The arrays one equation works on. A null `f` means the equation cannot be solved; a null `old`
// or `older` only means that time level is absent.
struct Aliases {
  double* f = nullptr;
  double* old = nullptr;
  double* older = nullptr;
};

// `row` matters only to the sediment equation; a quality equation finds its row from its own
// number. Only the velocities can have an older level, and only while SecondOldLevel is above 0.
Aliases aliasesOf(Model& m, int equation, int row) {
  const bool olderLevel = m.ctl.SecondOldLevel > 0;
  switch (equation) {
    case 1: return {dataOrNull(m.Cxvel), dataOrNull(m.Cxvel_old), olderLevel ? dataOrNull(m.Cwork3ec) : nullptr};
    case 2: return {dataOrNull(m.Cyvel), dataOrNull(m.Cyvel_old), olderLevel ? dataOrNull(m.Cwork3f0) : nullptr};
    case 3: return {dataOrNull(m.Czvel), dataOrNull(m.Czvel_old), olderLevel ? dataOrNull(m.Cwork3f4) : nullptr};
    case PressureCorrectionEquation: return {dataOrNull(m.CfStorage), nullptr, nullptr};
    case 5: return {dataOrNull(m.Ckinen), dataOrNull(m.Ckinen_old), nullptr};
    case 6: return {dataOrNull(m.Cepsilon), dataOrNull(m.Cepsilon_old), nullptr};
    case SedimentEquation: return {rowOrNull(m.Cconc, row), rowOrNull(m.Cconc_old, row), nullptr};
    default:
      // Numbers below the quality range that have no case of their own end here with a null `f`,
      // which selectEquation turns into false. From there up, FirstQualityEquation + 2 takes row 2
      // of the quality tables.
      if (equation < FirstQualityEquation) return {};
      return {rowOrNull(m.Cquality, equation - FirstQualityEquation),
              rowOrNull(m.Cquality_old, equation - FirstQualityEquation), nullptr};
  }
}

// The list coefficients of one nested side of cell c.
double listSum(const Array<int>& count, const Array2<double>& coef, int c) {
  if (coef.null()) return 0.0;
  // The count is held to the table's columns, so a cell that lists more neighbours than the table
  // is wide sums only the stored ones.
  const int n = std::min(count[c], static_cast<int>(coef.cols()));
  double s = 0.0;
  for (int k = 0; k < n; ++k) s += coef(c, k);
  return s;
}

bool nestedListsExist(const Model& m) {
  return !m.CnoEast.null() && !m.CnoWest.null() && !m.CnoNorth.null() && !m.CnoSouth.null();
}

}  // namespace

// On false nothing in the model has changed and the previous equation stays selected, so a caller
// must test the result before assembling.
bool selectEquation(Model& m, int equation, int row) {
  const Aliases a = aliasesOf(m, equation, row);
  if (!a.f) return false;
  m.eq.Equation = equation;
  m.Cf = a.f;
  m.Cf_old = a.old;
  m.eq.CurrentOlderValues = a.older;
  return true;
}

void clearNeighbourCoefficients(Model& m, int first, int last) {
  const bool second = secondNeighbourStencil(m);
  for (int d = 1; d <= 6; ++d) {
    double* a = sideCoefficients(m, d).data();
    for (int c = first; c <= last; ++c) a[c] = 0.0;
    if (!second) continue;
    double* aa = secondSideCoefficients(m, d).data();
    for (int c = first; c <= last; ++c) aa[c] = 0.0;
  }
}

void clearCentreAndSource(Model& m, int first, int last) {
  for (int c = first; c <= last; ++c) {
    m.Cap[c] = 0.0;
    m.Csource[c] = 0.0;
  }
}

// Adds to Cap instead of setting it, which keeps what sources and walls put there. Run it once per
// assembly, before relaxation: a second call would count the neighbours twice.
void addNeighbourSum(Model& m, int first, int last, NestedLists lists) {
  const bool second = secondNeighbourStencil(m);
  const bool nested = lists == NestedLists::Add && m.ctl.NestedGrids > 0 && nestedListsExist(m);
  for (int c = first; c <= last; ++c) {
    double s = neighbourCoefficientSum(m, c, second);
    if (nested)
      s += listSum(m.CnoEast, m.CaeList, c) + listSum(m.CnoWest, m.CawList, c) +
           listSum(m.CnoNorth, m.CanList, c) + listSum(m.CnoSouth, m.CasList, c);
    m.Cap[c] += s;
  }
}

double relaxationFactor(const Model& m) {
  const int eq = m.eq.Equation;
  if (eq >= 1 && eq <= 3) return m.eq.VelocityRelax;
  if (eq == PressureCorrectionEquation) return m.eq.PressureRelax;
  if (eq == 5) return m.eq.KinEnergyRelax;
  if (eq == 6) return m.eq.EpsilonRelax;
  const auto& t = m.ctl.RelaxCoeff;
  // An equation outside the table gets 1.0, which leaves Cap and Csource as they are.
  return eq >= 0 && eq < static_cast<int>(t.size()) ? t[eq] : 1.0;
}

// With alpha 0.8, Cap 4 and a present value of 2, Cap becomes 5 and Csource gains 0.2 * 5 * 2 = 2.
// The extra 1 * 2 on the left equals that gain, so a converged value is not shifted.
void relaxEquation(Model& m, int first, int last, double alpha) {
  const double* f = m.Cf;
  for (int c = first; c <= last; ++c) relaxCell(m, c, alpha, f[c]);
}

// VelocityRelaxInverse must match VelocityRelax, since Cap uses the first and Csource the second.
void relaxVelocityEquation(Model& m, int first, int last) {
  const double alpha = m.eq.VelocityRelax, inverse = m.eq.VelocityRelaxInverse;
  const double* f = m.Cf;
  for (int c = first; c <= last; ++c) relaxCellByInverse(m, c, alpha, inverse, f[c]);
}

}  // namespace nivra
