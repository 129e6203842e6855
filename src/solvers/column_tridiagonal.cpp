// Column tridiagonal solves: the cells below and above a cell are taken
// implicitly by the Thomas algorithm, the four horizontal neighbours
// explicitly at their present values,
//
//   Cap φ(c) - Cab φ(below) - Cat φ(above) = d(c),
//   d(c) = Can φ(N) + Cas φ(S) + Cae φ(E) + Caw φ(W) + Csource.
//
// TdmaColumns runs one line through the whole range in cell-number order
// (the cells of a column are numbered upwards from the bed, so the line is
// the columns one after the other, joined where a column's bed cell and the
// previous column's surface cell have coefficients between them); all d(c)
// use the values from before the call. TdmaPerColumn solves each water
// column of five cells or more by itself, the columns one after the other,
// so a column sees the new values of the columns solved before it.
// Elimination factors P go to LineSumA, elimination terms Q to LineSumB.
#include <algorithm>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "solvers/line_arrays.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

constexpr double PivotGuard = Tiny;
constexpr int FewestColumnCells = 5;

double lateralSum(const Model& m, int c) {
  const MeshView& v = m.mesh;
  const double* f = m.Cf;
  return m.Can[c] * f[v.nbr[MeshView::North][c]] + m.Cas[c] * f[v.nbr[MeshView::South][c]] +
         m.Cae[c] * f[v.nbr[MeshView::East][c]] + m.Caw[c] * f[v.nbr[MeshView::West][c]] + m.Csource[c];
}

// One column c0..top, the cells consecutive: forward elimination, then
// back substitution from the surface cell down.
void solveColumn(Model& m, double* P, double* Q, int c0, int top) {
  P[c0 - 1] = Q[c0 - 1] = 0.0;
  for (int c = c0; c <= top; ++c) {
    const double den = m.Cap[c] - m.Cab[c] * P[c - 1] - PivotGuard;
    P[c] = m.Cat[c] / den;
    Q[c] = (lateralSum(m, c) + m.Cab[c] * Q[c - 1]) / den;
  }
  double* f = m.Cf;
  f[top] = Q[top];
  for (int c = top - 1; c >= c0; --c) f[c] = P[c] * f[c + 1] + Q[c];
}

}  // namespace

// The line work arrays exist only when F 186, F 261 = 18 or F 343 = 2 asked
// for them at allocation; without them the solve cannot be made.
bool lineArraysReady(Model& m, const char* name) {
  if (!m.LineSumA.null() && !m.LineSumB.null()) return true;
  endComputation(m, Failure{1, cformat("%s: the line work arrays LineSumA and LineSumB were not made; they are "
                                       "made when F 186 is above 0, F 261 is 18 or F 343 is 2 as the arrays are "
                                       "allocated\n", name)});
  return false;
}

int TdmaColumns(Model& m) {
  if (!lineArraysReady(m, "TdmaColumns")) return 1;
  const bool wholeGrid = secondNeighbourStencil(m);
  const int first = wholeGrid ? 1 : std::max(m.grid.FirstCell, 1);
  const int last = wholeGrid ? m.grid.NoCells : m.grid.LastCell;
  if (first > last) return 0;
  if (!stencil::rangeInArrays(m, "TdmaColumns", first, last, m.LineSumA.size())) return 1;
  double* P = m.LineSumA.data();
  double* Q = m.LineSumB.data();
  P[first - 1] = Q[first - 1] = 0.0;
  for (int c = first; c <= last; ++c) {
    const double den = m.Cap[c] - P[c - 1] * m.Cab[c] + PivotGuard;
    P[c] = m.Cat[c] / den;
    Q[c] = (lateralSum(m, c) + m.Cab[c] * Q[c - 1]) / den;
  }
  // The last cell couples to the one numbered after it (none past the arrays).
  double* f = m.Cf;
  double above = last + 1 < m.mesh.cellSlots ? f[last + 1] : 0.0;
  for (int c = last; c >= first; --c) above = f[c] = P[c] * above + Q[c];
  return 0;
}

int TdmaPerColumn(Model& m) {
  if (!lineArraysReady(m, "TdmaPerColumn")) return 1;
  double* P = m.LineSumA.data();
  double* Q = m.LineSumB.data();
  const GridState& g = m.grid;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& k = g.blocks[b];
    if (k.coarse != 0 || k.iend < k.istart) continue;
    for (int i = k.iend; i >= k.istart; --i)
      for (int j = k.jstart; j <= k.jend; ++j) {
        const int c0 = bottomCell(m, i, j);
        if (c0 <= 0) continue;
        const int top = columnTop(m.mesh, c0);
        if (top - c0 + 1 >= FewestColumnCells) solveColumn(m, P, Q, c0, top);
      }
  }
  return 0;
}

}  // namespace nivra
