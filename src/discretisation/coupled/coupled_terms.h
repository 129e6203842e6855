#pragma once
// What the kernels of the coupled fast solver share (internal to the
// discretisation): the rows of the five-row tables and the cells one call
// assembles.
#include <algorithm>

#include "discretisation/walls/wall_law_terms.h"
#include "solvers/solvers.h"

namespace nivra::coupled {

// The row of each variable in the five-row tables.
enum Row : int { U = 0, V = 1, W = 2, K = 3, Eps = 4 };

// FirstCell..LastCell held to the cells the tables and the flow, geometry
// and wall arrays all have (empty without the tables).
inline WallRange cells(const Model& m, const CoupledTables& t) {
  WallRange r = wallRange(m, m.grid.FirstCell, m.grid.LastCell);
  r.last = std::min(r.last, t.cellEnd - 1);
  return r;
}

}  // namespace nivra::coupled
