#pragma once
// The water columns as the two-dimensional level equations see them:
// the walk over their columns, the eight
// neighbour columns of a bottom cell and the top-face level. Internal to
// the surface files of the water flow.
#include <algorithm>
#include <initializer_list>

#include "flow/surface_corners.h"
#include "grid/grid.h"
#include "model/model.h"

namespace nivra {

// Calls fn(i, j, b) for every column with a bottom cell b of the taking-part
// blocks, block by block, i outer and j inner. `fromBefore`: the walk
// starts one grid line before istart and jstart (the columns of a
// neighbouring block there are met once per block that reaches them).
template <class Fn>
void forEachLevelColumn(const Model& m, bool fromBefore, Fn&& fn) {
  const int back = fromBefore ? 1 : 0;
  for (int k = 1; k <= m.grid.NoBlocks && k < static_cast<int>(m.grid.blocks.size()); ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart - back; i <= blk.iend; ++i)
      for (int j = blk.jstart - back; j <= blk.jend; ++j)
        if (const int b = bottomCell(m, i, j); b > 0) fn(i, j, b);
  }
}

// Level of the top face of cell c.
inline double topFaceLevel(const Model& m, int c) { return m.Czcenter[c] + m.Ckdist[c]; }

// The neighbour columns of bottom cell b by their bottom-level cells, in
// the order of the nine-point equations: 0 b itself, 1 north, 2 north-west,
// 3 west, 4 south-west, 5 south, 6 south-east, 7 east, 8 north-east (0 =
// none). A corner is reached through the north or south neighbour first,
// through the west or east one when that gives none.
struct NineCells {
  int cell[9] = {};
};
inline NineCells nineCells(const MeshView& v, int b) {
  const int *N = v.nbr[MeshView::North], *S = v.nbr[MeshView::South];
  const int *E = v.nbr[MeshView::East], *W = v.nbr[MeshView::West];
  const int n = N[b], w = W[b], s = S[b], e = E[b];
  auto corner = [](const int* first, int via1, const int* second, int via2) {
    const int c = via1 > 0 ? first[via1] : 0;
    return c > 0 ? c : (via2 > 0 ? second[via2] : 0);
  };
  NineCells r;
  r.cell[0] = b;
  r.cell[1] = n;
  r.cell[2] = corner(W, n, N, w);
  r.cell[3] = w;
  r.cell[4] = corner(W, s, S, w);
  r.cell[5] = s;
  r.cell[6] = corner(E, s, S, e);
  r.cell[7] = e;
  r.cell[8] = corner(E, n, N, e);
  return r;
}

// The coefficient arrays of the nine-point layout, k = 1..8 as in NineCells.
inline Array<double>* ninePointCoefficient(Model& m, int k) {
  Array<double>* const table[9] = {nullptr, &m.Can, &m.Cann, &m.Caw, &m.Caww, &m.Cas, &m.Cass, &m.Cae, &m.Caee};
  return table[k];
}

// Whether the corner coefficient arrays exist; says in "boogie" that the
// routine `who` cannot run when they do not.
bool cornerArraysMade(Model& m, const char* who);

// Points Cf at its own array, clears it and the given arrays over
// FirstCell..LastCell (as far as they reach) and gives Cap the value
// `centre` there.
void clearLevelEquation(Model& m, std::initializer_list<Array<double>*> arrays, double centre);
// The start of the nine-point equations: Ckdist[0] := 0, every coefficient
// array, the source and Cf cleared over FirstCell..LastCell with Cap
// 0.0001, and the spare level Zgrid(iPres, jPres, MaxK + 1) of the
// reference column set to ZRef.
void clearNinePointEquation(Model& m);

}  // namespace nivra
