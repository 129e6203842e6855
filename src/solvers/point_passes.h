#pragma once
// The passes the point solvers are made of (internal to the solvers). Each
// takes `value(c, ...)`, the new value of cell c, so one pass serves every
// stencil and every way of dividing by the centre coefficient.
#include <omp.h>

#include "solvers/solvers.h"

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

}  // namespace nivra::stencil
