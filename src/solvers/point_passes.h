#pragma once
// The passes the point solvers are made of (internal to the solvers). Each
// takes `value(c, ...)`, the new value of cell c, so one pass serves every
// stencil and every way of dividing by the centre coefficient.
#include <omp.h>

#include <algorithm>

#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra::stencil {

// ---- Gauss-Seidel in place ----
// `passes` times a forward pass over first..last and a backward pass, each
// new value stored at once: f[c] = value(c). A is the access to f (Shared
// where other threads sweep the same array).
template <class A, class Value>
void symmetricPasses(double* f, int first, int last, int passes, Value&& value) {
  for (int s = 0; s < passes; ++s) {
    for (int c = first; c <= last; ++c) A::store(f + c, value(c));
    for (int c = last; c >= first; --c) A::store(f + c, value(c));
  }
}

// ---- Jacobi ----
// `sweeps` double steps over first..last: w[c] = value(c, f) for every cell,
// then f[c] = value(c, w). Within a half-step a thread writes only its own
// cells of one array and reads only the other, so the result does not
// depend on the team. `oneRegion`: the team is forked once and the
// half-steps end at barriers; otherwise every half-step is a region of its
// own.
template <class Value>
void jacobiSweeps(double* f, double* w, int first, int last, int sweeps, bool oneRegion, Value&& value) {
  auto half = [&](const double* from, double* to, CellRange r) {
    for (int c = r.first; c <= r.last; ++c) to[c] = value(c, from);
  };
  if (oneRegion) {
#pragma omp parallel
    {
      const Pieces shares = Pieces::even(first, last, omp_get_num_threads());
      for (int s = 0; s < sweeps; ++s) {
        sharePieces(shares, [&](int, CellRange r) { half(f, w, r); });
        sharePieces(shares, [&](int, CellRange r) { half(w, f, r); });
      }
    }
    return;
  }
  const Pieces shares = Pieces::even(first, last, omp_get_max_threads());
  for (int s = 0; s < sweeps; ++s) {
    forEachPiece(shares, [&](int, CellRange r) { half(f, w, r); });
    forEachPiece(shares, [&](int, CellRange r) { half(w, f, r); });
  }
}

// ---- column-coupled ----
// A forward pass runs Gauss-Seidel up every column into w (horizontal and
// top neighbours from the variable, bottom ones from w), a backward pass
// runs it down into the variable (horizontal and bottom neighbours from w,
// top ones from the variable). Shared access: a share of the cells may
// split a column, and a range that does not start at a bottom cell splits
// one even in whole-column partitions.

template <bool Second>
void columnUp(const Stencil& q, double* w, CellRange r) {
  const double* f = q.phi;
  for (int c = r.first; c <= r.last; ++c) Shared::store(w + c, splitSum<Shared, Second>(q, c, f, f, w) / q.ap[c]);
}

template <bool Second>
void columnDown(const Stencil& q, const double* w, CellRange r) {
  double* f = q.phi;
  for (int c = r.last; c >= r.first; --c) Shared::store(f + c, splitSum<Shared, Second>(q, c, w, f, w) / q.ap[c]);
}

// The copy of the variable into w over the parts, then `sweeps` forward and
// backward passes, one region each; `downwards` takes the parts of the
// backward pass from the last to the first. Parts of whole columns never
// read a value another part writes in the same pass, so their result does
// not depend on the team.
template <bool Second>
void columnCoupledSweeps(const Stencil& q, double* w, const Pieces& parts, int sweeps, bool downwards) {
  const double* f = q.phi;
  forEachPiece(parts, [&](int, CellRange r) {
    if (!r.empty()) std::copy(f + r.first, f + r.last + 1, w + r.first);
  });
  for (int s = 0; s < sweeps; ++s) {
    forEachPiece(parts, [&](int, CellRange r) { columnUp<Second>(q, w, r); });
    if (downwards)
      forEachPieceDownwards(parts, [&](int, CellRange r) { columnDown<Second>(q, w, r); });
    else
      forEachPiece(parts, [&](int, CellRange r) { columnDown<Second>(q, w, r); });
  }
}

}  // namespace nivra::stencil
