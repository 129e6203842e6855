// Horizontal point iteration: the smoother of the multigrid levels, whose
// cells are water columns or groups of them, so only the four horizontal
// neighbours (and their second neighbours for the 9-point form) couple.
//
//   F 164                       K 6 not 1                                 K 6 = 1
//   27                          Jacobi, one region (5 points)             Jacobi, one region (9 points)
//   29, 30, 33, > 301 cells     Jacobi, a region per half-step (5 points) serial 9-point or nested
//   any other                   serial 5-point or nested                  serial 9-point or nested
//
// Serial: `sweeps` times a forward and a backward Gauss-Seidel pass in place;
// on a nested grid one of each, with the listed neighbours, whatever the
// count. Jacobi reads the neighbours from the other half-step's array, so a
// range must be a whole level: a neighbour outside it is read from
// CworkSolve.
#include <omp.h>

#include <algorithm>

#include "solvers/point_passes.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

using stencil::horizontalSum;
using stencil::Plain;
using stencil::Shared;
using stencil::Stencil;

constexpr int LargestSerialSpan = 300;  // last - first up to this stays serial for 29, 30 and 33

template <bool Second>
void horizontalJacobi(const Stencil& q, double* w, int first, int last, int sweeps, bool oneRegion) {
  stencil::jacobiSweeps(q.phi, w, first, last, sweeps, oneRegion,
                        [&](int c, const double* x) { return horizontalSum<Plain, Second>(q, c, x) / q.ap[c]; });
}

// Serial Gauss-Seidel. Pieces of one level may run it side by side in a
// parallel region, reading each other's border cells: A is the access.
template <class A>
void horizontalGaussSeidel(const Stencil& q, int first, int last, int sweeps) {
  double* f = q.phi;
  if (q.nested)
    stencil::symmetricPasses<A>(f, first, last, 1,
                                [&](int c) { return stencil::horizontalNestedSum<A>(q, c) / q.ap[c]; });
  else if (q.second)
    stencil::symmetricPasses<A>(f, first, last, sweeps,
                                [&](int c) { return horizontalSum<A, true>(q, c, f) / q.ap[c]; });
  else
    stencil::symmetricPasses<A>(f, first, last, sweeps,
                                [&](int c) { return horizontalSum<A, false>(q, c, f) / q.ap[c]; });
}

}  // namespace

void Gauss2D(Model& m, int first, int last, int sweeps) {
  const Stencil q = stencil::makeStencil(m);
  first = std::max(first, 1);
  if (!stencil::rangeInArrays(m, "Gauss2D", first, last, m.CworkSolve.size())) return;
  if (first > last) return;
  const int variant = m.ctl.SolverVariant;
  double* w = m.CworkSolve.data();
  if (variant == 27) {
    w[0] = 0.0;
    if (q.second)
      horizontalJacobi<true>(q, w, first, last, sweeps, true);
    else
      horizontalJacobi<false>(q, w, first, last, sweeps, true);
    return;
  }
  const bool jacobiVariant = variant == 29 || variant == 30 || variant == 33;
  if (jacobiVariant && !q.second && last - first > LargestSerialSpan) {
    w[0] = 0.0;
    horizontalJacobi<false>(q, w, first, last, sweeps, false);
    return;
  }
  if (omp_in_parallel())
    horizontalGaussSeidel<Shared>(q, first, last, sweeps);
  else
    horizontalGaussSeidel<Plain>(q, first, last, sweeps);
}

}  // namespace nivra
