// The point solver of the coupled fast driver: symmetric Gauss-Seidel of
// U, V, W, k and epsilon at once on their shared neighbour coefficients.
// Each cell loads its neighbour numbers and coefficients once per pass and
// updates its five variables with them, each with its own source and
// inverse centre coefficient; the variables meet only through what the
// driver assembles between calls. Also the residuals of the five rows.
#include <algorithm>
#include <cmath>

#include "model/region_failure.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

using stencil::Neighbours;
using stencil::Plain;
using stencil::SecondNeighbours;
using stencil::Stencil;

// Below it an inverse centre coefficient belongs to a fixed cell (a_P of
// 1e30) or to a row nothing was assembled in.
constexpr double SmallestInverse = 1e-14;

// The five variables of cell c, in row order, each stored at once.
template <bool Second>
inline void updateCell(const Stencil& q, const CoupledTables& t, int c) {
  const Neighbours k = stencil::neighboursOf(q, c);
  const SecondNeighbours k2 = stencil::secondNeighboursIf<Second>(q, c);
  for (int r = 0; r < CoupledRows; ++r) {
    double* f = t.value[r];
    f[c] = stencil::stencilSum<Plain, Second>(k, k2, f, t.source[r][c]) * t.centre[r][c];
  }
}

template <bool Second>
void coupledPasses(const Stencil& q, const CoupledTables& t, int first, int last, int sweeps) {
  for (int s = 0; s < sweeps; ++s) {
    for (int c = first; c <= last; ++c) updateCell<Second>(q, t, c);
    for (int c = last; c >= first; --c) updateCell<Second>(q, t, c);
  }
}

template <bool Second>
void residualWalk(const Stencil& q, const CoupledTables& t, int first, int last, double* const out[CoupledRows],
                  double sums[CoupledRows]) {
  for (int c = first; c <= last; ++c) {
    const Neighbours k = stencil::neighboursOf(q, c);
    const SecondNeighbours k2 = stencil::secondNeighboursIf<Second>(q, c);
    for (int r = 0; r < CoupledRows; ++r) {
      const double inverse = t.centre[r][c];
      if (!(inverse > SmallestInverse)) continue;
      const double* f = t.value[r];
      const double R = stencil::stencilSum<Plain, Second>(k, k2, f, t.source[r][c]) * inverse - f[c];
      if (out[r]) out[r][c] = R;
      sums[r] += std::fabs(R);
    }
  }
}

// first..last held to cell 1 and to the cells the tables and the mesh have.
CellRange tableRange(const Model& m, const CoupledTables& t, int first, int last) {
  return {std::max(first, 1), std::min({last, t.cellEnd - 1, m.mesh.cellSlots - 1})};
}

}  // namespace

CoupledTables coupledTables(Model& m) {
  CoupledTables t;
  const Array2<double>* tables[3] = {&m.CapFast, &m.CfFast, &m.Csource_size};
  size_t cells = static_cast<size_t>(m.mesh.cellSlots);
  for (const Array2<double>* a : tables) {
    if (a->null() || a->rows() < static_cast<size_t>(CoupledRows)) return t;
    cells = std::min(cells, a->cols());
  }
  for (int r = 0; r < CoupledRows; ++r) {
    t.value[r] = m.CapFast.row(r);
    t.centre[r] = m.CfFast.row(r);
    t.source[r] = m.Csource_size.row(r);
  }
  t.cellEnd = static_cast<int>(cells);
  return t;
}

void MultiVariableGaussSeidel(Model& m, int first, int last, int sweeps) {
  const CoupledTables t = coupledTables(m);
  if (t.cellEnd == 0) {
    endComputation(m, Failure{1, "MultiVariableGaussSeidel: the coupled tables were not made (F 170 was 0 when "
                                 "the arrays were made)\n"});
    return;
  }
  const CellRange range = tableRange(m, t, first, last);
  if (range.empty() || sweeps < 1) return;
  Stencil q = stencil::makeStencil(m);
  // A nested grid takes the second neighbours too (never its side lists).
  if (m.ctl.NestedGrids != 0 && !q.second) stencil::useSecondNeighbours(q, m);
  if (q.second)
    coupledPasses<true>(q, t, range.first, range.last, sweeps);
  else
    coupledPasses<false>(q, t, range.first, range.last, sweeps);
}

void coupledResiduals(Model& m, int first, int last, bool second, Array<double>* const residualOut[CoupledRows],
                      double sums[CoupledRows]) {
  std::fill(sums, sums + CoupledRows, 0.0);
  const CoupledTables t = coupledTables(m);
  const CellRange range = tableRange(m, t, first, last);
  if (range.empty()) return;
  double* out[CoupledRows] = {};
  for (int r = 0; r < CoupledRows; ++r) {
    Array<double>* a = residualOut[r];
    if (a && a->size() > static_cast<size_t>(range.last)) out[r] = a->data();
  }
  Stencil q = stencil::makeStencil(m);
  q.second = false;
  if (second) stencil::useSecondNeighbours(q, m);
  if (q.second)
    residualWalk<true>(q, t, range.first, range.last, out, sums);
  else
    residualWalk<false>(q, t, range.first, range.last, out, sums);
}

}  // namespace nivra
