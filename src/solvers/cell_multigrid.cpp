// Algebraic multigrid of the cell equation: before the point solver, a
// correction of the variable that is constant over each water column (and,
// level by level, over groups of 2 x 2 columns) is worked out from the
// equation summed over the columns, and put into Cf. The coarse equations
// hold only the horizontal couplings: the couplings inside a column or a
// group cancel, and the long horizontal reach of the flow is what a point
// solver is slow to carry.
//
// Pressure correction (equation 4), whose source is the continuity defect
// and whose variable starts from 0: each column cell sums the defects and
// the outward couplings of its cells (Cap = the coupling sum), each coarser
// level those of its children; the levels are smoothed from the coarsest
// down, each handing its values to its children, and every cell of a
// column takes its column's value.
//
// The other flow equations start from the residuals r / Cap the residual
// monitor keeps: a column's source is their mean times its coupling sum S,
// its centre coefficient 2 S; each coarser level takes the mean of its
// children's source / Cap times its own S (and 2 S); the column values are
// added to the cells of each column.
//
// A coarse cell whose couplings add up to less than 1e-15 (a column with no
// horizontal neighbour, or a group with none) gets the centre coefficient
// 100 rather than nothing to divide by.
#include <cmath>

#include "model/c_locale.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "solvers/multigrid_hierarchy.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

using multigrid::Couplings;
using multigrid::guardedCentre;
using multigrid::Levels;

constexpr int CoarseSweeps = 3;              // per coarse level on the way down
constexpr int ColumnSweepsOfCorrections = 1; // level 1 of the correction path
constexpr int FixedCellsLeftOut = 16;        // F 36: the defects of fixed cells stay out of their column

// The per-cell residuals / Cap of flow equation eq that the residual
// monitor keeps with F 153 = 1; null for the continuity equation and any
// other number.
const double* keptResiduals(const Model& m, int eq) {
  const Array<double>* t[7] = {nullptr, &m.Cxvel_res, &m.Cyvel_res, &m.Czvel_res,
                               nullptr, &m.Ckinen_res, &m.Cepsilon_res};
  if (eq < 1 || eq > FlowEquations || !t[eq] || t[eq]->null()) return nullptr;
  return t[eq]->data();
}

// The horizontal couplings of a column summed over its cells.
Couplings columnCouplings(const Model& m, int first, int last) {
  Couplings a;
  for (int f = first; f <= last; ++f) {
    a.w += m.Caw[f];
    a.e += m.Cae[f];
    a.s += m.Cas[f];
    a.n += m.Can[f];
  }
  return a;
}

// ---- the pressure correction ----

void restrictDefects(Model& m, const Levels& h) {
  const bool skipFixed = m.ctl.FreeSurfaceAlgorithm == FixedCellsLeftOut;
  multigrid::forEachColumn(m, h, [&](int c, int first, int last) {
    const Couplings a = columnCouplings(m, first, last);
    double defect = 0.0;
    for (int f = first; f <= last; ++f)
      if (!skipFixed || m.Cap[f] < FixedCellLimit) defect += m.Csource[f];
    multigrid::setCouplings(m, c, a);
    m.Csource[c] = defect;
    m.Cap[c] = guardedCentre(a.sum());
    m.Cf[c] = 0.0;
  });
  multigrid::forEachGroup(m, h, 2, h.count - 1, [&](int c, const int* child) {
    double defect = 0.0;
    for (int k = 1; k <= 4; ++k)
      if (child[k] > 0) defect += m.Csource[child[k]];
    const Couplings a = multigrid::childCouplings(m, child);
    multigrid::setCouplings(m, c, a);
    m.Csource[c] = defect;
    m.Cf[c] = 0.0;
    m.Cap[c] = guardedCentre(a.sum());
  });
}

void pressureCorrection(Model& m, const Levels& h) {
  restrictDefects(m, h);
  if (m.ctl.MgLevelsRequested > 1) multigrid::descend(m, h, h.count - 1, CoarseSweeps);
  multigrid::smoothColumns(m, h, m.ctl.F374Option);
  double* x = m.Cf;
  multigrid::forEachColumn(m, h, [&](int c, int first, int last) {
    for (int f = first; f <= last; ++f) x[f] = x[c];
  });
}

// ---- the other flow equations ----

// A fixed cell holds an imposed value: the residual monitor keeps nothing
// for it, and it counts as no residual.
void restrictResiduals(Model& m, const Levels& h, const double* res) {
  multigrid::forEachColumn(m, h, [&](int c, int first, int last) {
    const Couplings a = columnCouplings(m, first, last);
    double sum = 0.0;
    for (int f = first; f <= last; ++f)
      if (m.Cap[f] < FixedCellLimit) sum += res[f];
    const double S = guardedCentre(a.sum());
    multigrid::setCouplings(m, c, a);
    m.Csource[c] = sum / (last - first + 1) * S;
    m.Cf[c] = 0.0;
    m.Cap[c] = 2.0 * S;
  });
  if (m.ctl.MgLevelsRequested <= 1) return;
  multigrid::forEachGroup(m, h, 2, h.count - 1, [&](int c, const int* child) {
    double scaled = 0.0;
    int n = 0;
    for (int k = 1; k <= 4; ++k)
      if (child[k] > 0) {
        scaled += m.Csource[child[k]] / m.Cap[child[k]];
        ++n;
      }
    const Couplings a = multigrid::childCouplings(m, child);
    const double S = guardedCentre(a.sum());
    multigrid::setCouplings(m, c, a);
    m.Csource[c] = S / (n + Tiny) * scaled;
    m.Cap[c] = 2.0 * S;
    m.Cf[c] = 0.0;
  });
}

void residualCorrection(Model& m, const Levels& h, const double* res) {
  restrictResiduals(m, h, res);
  if (m.ctl.MgLevelsRequested > 1) multigrid::descend(m, h, h.count - 1, CoarseSweeps);
  const CellRange r = h.cells(m, 1);
  Gauss2D(m, r.first, r.last, ColumnSweepsOfCorrections);
  double* x = m.Cf;
  multigrid::forEachColumn(m, h, [&](int c, int first, int last) {
    for (int f = first; f <= last; ++f) x[f] += x[c];
  });
}

}  // namespace

int AlgMGSolve(Model& m) {
  m.Caw[0] = m.Cae[0] = m.Can[0] = m.Cas[0] = 0.0;  // the missing children of a coarse cell
  const Levels h = multigrid::findLevels(m);
  if (!h.exist()) return 0;
  const int eq = m.eq.Equation;
  if (eq == PressureCorrectionEquation) {
    pressureCorrection(m, h);
  } else {
    const double* res = keptResiduals(m, eq);
    if (!res || m.ctl.ResidualNorm != 1) {
      endComputation(m, Failure{1, cformat("AlgMGSolve: the multigrid of equation %d corrects the residuals that "
                                           "the residual monitor keeps for the flow equations 1 to 6 with F 153 = "
                                           "1; F 153 is %d\n",
                                           eq, m.ctl.ResidualNorm)});
      return 1;
    }
    residualCorrection(m, h, res);
  }
  if (m.ctl.F344Option == 1) return TdmaPerColumn(m);
  if (m.ctl.F344Option == 2) return TdmaColumns(m);
  return 0;
}

}  // namespace nivra
