#pragma once
// The water columns as the two-dimensional level equations see them:
// the walk over their columns, the eight neighbour columns of a bottom
// cell, the top-face level, and the column assemblies, holds and solve
// that the dispatch's equations and the surface computation's own share.
// Internal to the surface files of the water flow.
#include <algorithm>
#include <initializer_list>

#include "flow/free_surface/surface_corners.h"
#include "grid/structured_grid.h"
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

// ---- the column quantities and assemblies both routes share ----

// Which version of a level equation: the surface dispatch's (F 323 > 0)
// or surfaceComputation's own (F 323 = 0), which differ in their weights.
enum class LevelRoute { Dispatch, Own };

// The flow of a column from its bottom cell b up: H the sum of the half
// heights, U the depth-weighted root-mean-square horizontal speed.
struct ColumnFlow {
  double H = 0.0, U = 0.0;
};
ColumnFlow columnFlow(const Model& m, int b);
// The sum of the half heights of the column of bottom cell b.
double halfDepth(const Model& m, int b);
// Inverse length of the horizontal velocity of cell c (a still cell gives a
// large finite value, so its cosines are 0).
double inverseSpeed(const Model& m, int c);
// The depth a supercritical column (Fr > 1, bottom cell b) may not fall
// below: the critical depth on a nearly flat bed (bed normal above 0.9),
// else the normal depth of a Strickler law on the bed-slope angle; 0 for
// subcritical flow and for a bed normal of exactly 0.9.
double columnLimitingDepth(const Model& m, int b, const ColumnFlow& f, double Fr);
// One column (bottom cell b) of the five-point equation of F 36 = 4: on
// the dispatch route weights falling with the distance, added to what an
// earlier visit left; on the own route plain weights (scaled by the
// distances under F 422), the column assembled afresh.
void assembleColumn4(Model& m, int b, LevelRoute route);
// One column (bottom cell b) of the nine-point equation of F 36 = 8,
// assembled afresh: weights growing with the distance on the dispatch
// route, falling with it on the own route.
void assembleColumn8(Model& m, int b, LevelRoute route);
// One column (bottom cell b at grid point i, j) of the nine-point equation
// of F 36 = 7 (and 9 on the own route, whose neighbour coefficients stay 0).
void assembleColumn7(Model& m, int i, int j, int b, LevelRoute route);
// F 405: every column's centre gains F 405 / TimeStep, holding the change
// back in proportion to the time step.
void addLevelTimeTerm(Model& m);

// Holds bottom cell b at the change that brings its column's top face to
// level z, or at z itself when `asLevel` (nothing for a cell outside the grid).
void holdColumnAtLevel(Model& m, int b, double z, bool asLevel);
// The same for every boundary cell of discharge group k that is a bottom cell.
void holdGroupAtLevel(Model& m, int k, double z, bool asLevel);
// Cf := 0 over first..last, the assembled level equation solved with
// stencil `code`, reported at `location` when `report`, and Cf[0] := 0.
int solveLevelChanges(Model& m, int first, int last, int code, bool report, int location);
// The end of F 36 = 7 once the level changes are solved: surfaceUpdate
// (F 282 = 0) or surfaceAlgorithm7Finish, then F 229's step and F 271's
// copy of the changes.
void applyLevelChanges7(Model& m);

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
