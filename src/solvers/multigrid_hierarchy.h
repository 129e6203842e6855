#pragma once
// The hierarchy of coarse levels as the multigrid solvers of the cell and
// surface equations read it (internal to the solvers). SetupMultigrid
// builds it: level 1 one cell per water column, each further level one per
// 2 x 2 group of the level below, level L in the block record after level
// L-1, the coarse cells numbered after the grid's cells and held in the
// tail of the ordinary cell arrays (coefficients, Cf, neighbour links).
//
//   MgCellMap(c, 0)     parent of c on the next coarser level
//   MgCellMap(c, 1..2)  level 1: the lowest and the top cell of the column
//   MgCellMap(c, 1..4)  level >= 2: the south-west, north-west, north-east
//                       and south-east child, 0 = none
#include "model/model.h"
#include "solvers/solvers.h"

namespace nivra::multigrid {

// A coarse centre coefficient whose couplings add up to less than this has
// nothing to hold it: it gets VanishedCentre instead, so no level divides by
// a vanishing centre coefficient.
inline constexpr double SmallestCentre = 1e-15;
inline constexpr double VanishedCentre = 100.0;
inline double guardedCentre(double sum) { return sum >= SmallestCentre ? sum : VanishedCentre; }

// The levels the block records describe for the present grid.
struct Levels {
  int first = 0;   // block record of level 1; 0 when there is no hierarchy
  int count = 0;   // MultigridLevels: levels 1..count - 1 exist

  bool exist() const { return first > 0; }
  // The cells of level L (1..count - 1).
  CellRange cells(const Model& m, int L) const {
    const Block& b = m.grid.blocks[first + L - 1];
    return {b.cellstart, b.cellend};
  }
  const Block& record(const Model& m, int L) const { return m.grid.blocks[first + L - 1]; }
};

// The hierarchy of the present grid: the first block record that is the
// level-1 record of SetupMultigrid, with level 1 starting right after the
// grid's last cell and every level inside the arrays. A hierarchy left from
// another grid (numbered over cells of this one) counts as none.
Levels findLevels(const Model& m);

// f(c, first, last) for every cell c of level 1 in rising order, first..last
// the grid cells of its water column.
template <class F>
void forEachColumn(const Model& m, const Levels& h, F&& f) {
  const CellRange r = h.cells(m, 1);
  for (int c = r.first; c <= r.last; ++c) f(c, m.MgCellMap(c, 1), m.MgCellMap(c, 2));
}

// f(c, children) for every cell c of levels from..to (each level in rising
// cell order), `children` its MgCellMap row (entries 1..4).
template <class F>
void forEachGroup(const Model& m, const Levels& h, int from, int to, F&& f) {
  for (int L = from; L <= to; ++L) {
    const CellRange r = h.cells(m, L);
    for (int c = r.first; c <= r.last; ++c) f(c, m.MgCellMap.row(c));
  }
}

// The four outward couplings of a coarse cell from its children: west from
// the south-west and north-west child, south from south-west and
// south-east, north from north-west and north-east, east from north-east
// and south-east (a missing child is cell 0, whose couplings are 0).
struct Couplings {
  double w = 0.0, e = 0.0, s = 0.0, n = 0.0;
  double sum() const { return w + e + s + n; }
};
Couplings childCouplings(const Model& m, const int* child);
// Stores them as the cell's Caw, Cae, Cas, Can, and clears its
// second-neighbour coefficients where the 13-point stencil would read them.
void setCouplings(Model& m, int c, const Couplings& a);

// From the coarsest level `coarsest` down to level 2: `sweeps` sweeps of
// the horizontal point iteration over the level, then every cell's value
// handed to its children (replacing theirs).
void descend(Model& m, const Levels& h, int coarsest, int sweeps);

// `sweeps` sweeps of the horizontal point iteration over level 1: in F 206
// pieces side by side when the solvers may run in parallel (F 206 above 0,
// G 50 element 8 not 1) and F 164 is at most 26, else over the whole level.
void smoothColumns(Model& m, const Levels& h, int sweeps);

}  // namespace nivra::multigrid
