// The coarse levels as the multigrid solvers read them: finding the levels
// of the present grid, the couplings of a coarse cell from its children,
// and the two smoothing moves both multigrid solvers share (the descent
// from the coarsest level and the smoothing of the columns).
#include "solvers/multigrid_hierarchy.h"

#include <algorithm>

#include "model/openmp_team.h"
#include "model/region_failure.h"

namespace nivra::multigrid {

namespace {

constexpr int SolverSwitch = 8;        // G 50 element of the solvers' regions
constexpr int LastSerialVariant = 26;  // F 164 above it: the smoother may fork teams of its own

}  // namespace

Levels findLevels(const Model& m) {
  const GridState& g = m.grid;
  const int slots = std::min({m.mesh.cellSlots, slotsOf(m.Cap, m.Cae, m.Caw, m.Can, m.Cas, m.Csource),
                              m.MgCellMap.null() ? 0 : static_cast<int>(m.MgCellMap.rows())});
  if (m.MgCellMap.cols() < 5) return {};
  for (int r = 1; r < BlockTable::MaxBlocks; ++r) {
    if (!isMultigridLevel1(g.blocks[r])) continue;
    Levels h{r, g.MultigridLevels};
    if (g.blocks[r].cellstart != g.NoCells + 1 || h.count < 2 || r + h.count - 2 >= BlockTable::MaxBlocks) return {};
    for (int L = 1; L < h.count; ++L)
      if (h.cells(m, L).last >= slots) return {};
    return h;
  }
  return {};
}

Couplings childCouplings(const Model& m, const int* child) {
  Couplings a;
  a.w = m.Caw[child[1]] + m.Caw[child[2]];
  a.s = m.Cas[child[1]] + m.Cas[child[4]];
  a.n = m.Can[child[2]] + m.Can[child[3]];
  a.e = m.Cae[child[3]] + m.Cae[child[4]];
  return a;
}

void setCouplings(Model& m, int c, const Couplings& a) {
  m.Caw[c] = a.w;
  m.Cae[c] = a.e;
  m.Cas[c] = a.s;
  m.Can[c] = a.n;
  // The coarse slots may hold second-neighbour coefficients of the cells
  // they were before the grid changed.
  if (secondNeighbourStencil(m)) m.Caee[c] = m.Caww[c] = m.Cann[c] = m.Cass[c] = 0.0;
}

void descend(Model& m, const Levels& h, int coarsest, int sweeps) {
  for (int L = coarsest; L >= 2; --L) {
    if (h.record(m, L).coarse <= 2) continue;
    const CellRange r = h.cells(m, L);
    Gauss2D(m, r.first, r.last, sweeps);
    double* f = m.Cf;
    for (int c = r.first; c <= r.last; ++c) {
      const int* child = m.MgCellMap.row(c);
      for (int k = 1; k <= 4; ++k)
        if (child[k] > 0) f[child[k]] = f[c];
    }
  }
}

void smoothColumns(Model& m, const Levels& h, int sweeps) {
  const CellRange r = h.cells(m, 1);
  if (serialRegion(m, SolverSwitch) || m.ctl.SolverVariant > LastSerialVariant) {
    Gauss2D(m, r.first, r.last, sweeps);
    return;
  }
  const Pieces pieces = Pieces::even(r.first, r.last, teamSize(m));
  forEachPiece(pieces, [&](int, CellRange p) { Gauss2D(m, p.first, p.last, sweeps); });
  raiseRegionFailure(m);  // a piece outside the arrays, found by Gauss2D
}

}  // namespace nivra::multigrid
