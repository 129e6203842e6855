// The suspended-sediment concentration of one size in the bed layer alone:
// the cells without a cell below, coupled only to their four lateral
// neighbours; the cells above keep their values. Five sweeps always.
//
//   F 164 31, 33   Jacobi between Cf and CworkSolve over partitions of whole
//                  water columns: each half-step writes one array and reads
//                  the other, so the bits do not depend on the partitions
//   any other      symmetric Gauss-Seidel in place: in pieces of a region
//                  when there is more than one, else on the calling thread
#include <algorithm>

#include "model/model.h"
#include "solvers/point_passes.h"
#include "solvers/size_equation.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

using stencil::horizontalSum;
using stencil::Plain;
using stencil::Shared;
using stencil::Stencil;

constexpr int BedLayerSweeps = 5;

// New value of bed cell c from the lateral neighbours in x.
template <class A>
double bedValue(const Stencil& q, int c, const double* x) {
  return horizontalSum<A, false>(q, c, x) / q.ap[c];
}

// One pass in place over the bed cells of r.
template <class A>
void bedPass(const Stencil& q, CellRange r, bool forward) {
  double* f = q.phi;
  const int* below = q.b;
  if (forward) {
    for (int c = r.first; c <= r.last; ++c)
      if (below[c] == 0) A::store(f + c, bedValue<A>(q, c, f));
  } else {
    for (int c = r.last; c >= r.first; --c)
      if (below[c] == 0) A::store(f + c, bedValue<A>(q, c, f));
  }
}

void partitionedJacobi(const Stencil& q, double* w, const Pieces& parts) {
  double* f = q.phi;
  const int* below = q.b;
  forEachPiece(parts, [&](int, CellRange r) {
    if (!r.empty()) std::copy(f + r.first, f + r.last + 1, w + r.first);
  });
  for (int sweep = 0; sweep < BedLayerSweeps; ++sweep) {
    forEachPiece(parts, [&](int, CellRange r) {
      for (int c = r.first; c <= r.last; ++c)
        if (below[c] == 0) w[c] = bedValue<Plain>(q, c, f);
    });
    forEachPiece(parts, [&](int, CellRange r) {
      for (int c = r.last; c >= r.first; --c)
        if (below[c] == 0) f[c] = bedValue<Plain>(q, c, w);
    });
  }
}

void inPlaceSweeps(const Stencil& q, int first, int last, int pieces) {
  if (pieces <= 1) {
    for (int sweep = 0; sweep < BedLayerSweeps; ++sweep) {
      bedPass<Plain>(q, {first, last}, true);
      bedPass<Plain>(q, {first, last}, false);
    }
    return;
  }
  const Pieces shares = Pieces::even(first, last, pieces);
  for (int sweep = 0; sweep < BedLayerSweeps; ++sweep) {
    forEachPiece(shares, [&](int, CellRange r) { bedPass<Shared>(q, r, true); });
    forEachPiece(shares, [&](int, CellRange r) { bedPass<Shared>(q, r, false); });
  }
}

}  // namespace

void solver2bed(Model& m, int s) {
  if (!stencil::sizeRowsReady(m, "solver2bed", s, false)) return;
  const int first = std::max(m.grid.FirstCell, 1), last = m.grid.LastCell;
  if (!stencil::rangeInArrays(m, "solver2bed", first, last, m.CworkSolve.size())) return;
  const Stencil q = stencil::sizeStencil(m, s, false);
  const int pieces = stencil::concentrationPieces(m);
  if (m.ctl.SolverVariant == 31 || m.ctl.SolverVariant == 33) {
    double* w = m.CworkSolve.data();
    q.phi[0] = w[0] = 0.0;  // a missing neighbour reads element 0
    if (first <= last) partitionedJacobi(q, w, Pieces::columnAligned(m.mesh, first, last, pieces));
    return;
  }
  if (first <= last) inPlaceSweeps(q, first, last, pieces);
}

}  // namespace nivra
