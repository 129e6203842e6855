// Accelerators of the two-dimensional surface equation, which holds one
// value per water column in the coefficients of the column's bottom cell.
//
// AlgMGSurf: a multigrid pass over the coarse levels. Level 1 takes a copy
// of the equation of every column (an imposed column becomes a free one with
// no source); each coarser level merges up to four cells of the level below:
// the sources and centre coefficients are summed (imposed children left
// out), the couplings inside the group taken out of the centre, the
// outward couplings halved for a group of two or more, and the value starts
// at the mean of the children. The levels are smoothed from the coarsest
// down, each handing its values to its children, and the columns' values go
// back into the bottom cells: a starting field for the surface solver's own
// sweeps. With F 343 = 3 every ancestor of the reference column that has a
// west coupling and none to the east is tied to the reference value.
//
// lineSumsI: an additive correction constant along each grid line i of
// block 1, from the equation summed over the line:
//   D = Σ (Cap - Can - Cas),  E = Σ Cae,  W = Σ Caw,  R = Σ residual,
//   D x_i = E x_(i+1) + W x_(i-1) + R,
// with the line before the first taken equal to it and none beyond the last.
#include <algorithm>

#include "grid/structured_grid.h"
#include "solvers/line_arrays.h"
#include "solvers/multigrid_hierarchy.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

using multigrid::Couplings;
using multigrid::guardedCentre;
using multigrid::Levels;

constexpr int SurfaceCoarseSweeps = 6;       // per coarse level on the way down
constexpr int FewestCoarsestCells = 10;      // a coarsest level with fewer is left out
constexpr double PivotGuard = 1e-30;
constexpr int ReferenceTie = 3;              // F 343: ties the coarse levels to the reference column

// Level 1: the equation of every column's bottom cell.
void copyColumns(Model& m, const Levels& h) {
  multigrid::forEachColumn(m, h, [&](int c, int b, int) {
    const Couplings a{m.Caw[b], m.Cae[b], m.Cas[b], m.Can[b]};
    multigrid::setCouplings(m, c, a);
    m.Csource[c] = m.Csource[b];
    m.Cap[c] = m.Cap[b];
    m.Cf[c] = m.Cf[b];
    if (m.Cap[c] > FixedCellLimit) {
      m.Csource[c] = 0.0;
      m.Cap[c] = a.sum();
    }
    m.Cap[c] = guardedCentre(m.Cap[c]);
  });
}

// Levels 2..L-1: the merged equation of every group and the mean of its
// children's values.
void mergeGroups(Model& m, const Levels& h, int L) {
  multigrid::forEachGroup(m, h, 2, L - 1, [&](int c, const int* child) {
    double source = 0.0, centre = 0.0, value = 0.0;
    int n = 0;
    for (int k = 1; k <= 4; ++k) {
      const int x = child[k];
      if (x <= 0) continue;
      if (m.Cap[x] < FixedCellLimit) {
        source += m.Csource[x];
        centre += m.Cap[x];
      }
      if (m.Cap[x] > 1e-14) {
        value += m.Cf[x];
        ++n;
      }
    }
    Couplings a = multigrid::childCouplings(m, child);
    // The couplings between the children stay inside the group.
    centre -= m.Caw[child[4]] + m.Caw[child[3]] + m.Can[child[1]] + m.Can[child[4]] + m.Cae[child[1]] +
              m.Cae[child[2]] + m.Cas[child[2]] + m.Cas[child[3]];
    centre = std::max(centre, multigrid::SmallestCentre);
    const double w = n >= 2 ? 0.5 : 1.0;
    const double T = a.sum();
    a = {w * a.w, w * a.e, w * a.s, w * a.n};
    multigrid::setCouplings(m, c, a);
    m.Cap[c] = guardedCentre(centre - T + w * T);
    m.Csource[c] = source;
    m.Cf[c] = n > 0 ? value / n : 0.0;
  });
}

// F 343 = 3: the reference column takes its imposed value, and each of its
// ancestors on the levels in use that couples west but not east gets an
// east coupling to it. The link stays until the levels are built anew.
void tieToReference(Model& m, const Levels& h, int levels) {
  const int r = bottomCell(m, m.ctl.iPres, m.ctl.jPres);
  if (r <= 0 || r > m.grid.NoCells || !(m.Cap[r] > 0.0)) return;
  m.Cf[r] = m.Csource[r] / m.Cap[r];
  m.CworkSolve[r] = m.Cf[r];  // the Jacobi smoothers read the neighbour from there
  int* east = m.mesh.nbr[MeshView::East];
  int p = r;
  for (int L = 1; L < levels; ++L) {
    const Block& b = h.record(m, L);
    if (b.active != 0 || b.cellend <= 0) continue;
    p = m.MgCellMap(p, 0);
    if (p <= 0) return;
    if (m.Caw[p] > 0.0 && m.Cae[p] < multigrid::SmallestCentre) {
      m.Cae[p] = m.Caw[p];
      m.Cap[p] += m.Caw[p];
      east[p] = r;
    }
  }
}

// The levels in use: at most F 168, and a coarsest level of fewer than ten
// cells left out (twice at most).
int levelsInUse(const Model& m, const Levels& h) {
  int L = std::min(h.count, m.ctl.MgLevelsRequested);
  for (int k = 0; k < 2 && L >= 2; ++k)
    if (h.cells(m, L - 1).size() < FewestCoarsestCells) --L;
  return L;
}

}  // namespace

int AlgMGSurf(Model& m) {
  m.Caw[0] = m.Cae[0] = m.Can[0] = m.Cas[0] = 0.0;
  const Levels h = multigrid::findLevels(m);
  if (!h.exist()) return 0;
  const int L = levelsInUse(m, h);
  if (L < 2) return 0;
  copyColumns(m, h);
  mergeGroups(m, h, L);
  if (m.ctl.SurfaceFieldSolver == ReferenceTie) tieToReference(m, h, L);
  if (m.ctl.MgLevelsRequested > 1) multigrid::descend(m, h, L - 1, SurfaceCoarseSweeps);
  multigrid::smoothColumns(m, h, 1);
  multigrid::forEachColumn(m, h, [&](int c, int bottom, int) { m.Cf[bottom] = m.Cf[c]; });
  return 0;
}

int lineSumsI(Model& m) {
  if (!lineArraysReady(m, "lineSumsI")) return 1;
  if (m.grid.NoBlocks < 1) return 0;
  const Block& b = m.grid.blocks[1];
  if (b.iend < b.istart || b.istart < 0 || static_cast<size_t>(b.iend) + 1 >= m.LineSumA.size()) return 0;
  const MeshView& v = m.mesh;
  const int *N = v.nbr[MeshView::North], *S = v.nbr[MeshView::South];
  const int *E = v.nbr[MeshView::East], *W = v.nbr[MeshView::West];
  double* A = m.LineSumA.data();
  double* B = m.LineSumB.data();
  double* f = m.Cf;
  A[b.istart] = 1.0;
  B[b.istart] = 0.0;
  for (int i = b.istart; i <= b.iend; ++i) {
    double d = 0.0, e = 0.0, w = 0.0, r = 0.0;
    for (int j = b.jstart; j <= b.jend; ++j) {
      const int c = bottomCell(m, i, j);
      if (c <= 0) continue;
      d += m.Cap[c] - m.Can[c] - m.Cas[c];
      e += m.Cae[c];
      w += m.Caw[c];
      r += m.Can[c] * f[N[c]] + m.Csource[c] + m.Cas[c] * f[S[c]] + m.Cae[c] * f[E[c]] + m.Caw[c] * f[W[c]] -
           m.Cap[c] * f[c];
    }
    const double den = d - w * A[i] - PivotGuard;
    A[i + 1] = e / den;
    B[i + 1] = (r + w * B[i]) / den;
  }
  double x = 0.0;
  for (int i = b.iend; i >= b.istart; --i) {
    x = A[i + 1] * x + B[i + 1];
    for (int j = b.jstart; j <= b.jend; ++j)
      if (const int c = bottomCell(m, i, j); c > 0) f[c] += x;
  }
  return 0;
}

}  // namespace nivra
