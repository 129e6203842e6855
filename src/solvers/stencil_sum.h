#pragma once
// The neighbour sum of the cell equation as the point solvers and the
// residual monitors form it (internal to the solvers):
//
//   R(c) = Cae φ[E] + Caw φ[W] + Can φ[N] + Cas φ[S] + Cat φ[T] + Cab φ[B] + Csource
//          (+ Caee φ[EE] + Caww φ[WW] + Cann φ[NN] + Cass φ[SS] + Catt φ[TT] + Cabb φ[BB])
//
// with φ the variable behind Cf; on a nested grid the four horizontal sides
// may instead list several neighbours. A missing neighbour is cell 0, whose
// coefficient is 0. The update of a point solver is φ[c] = R(c) / Cap[c].
//
// The variable is read and written through an access policy: plain for a
// serial pass, one relaxed atomic 64-bit access per element where other
// threads of a region update the same array during the pass.
#include <algorithm>

#include "model/model.h"
#include "model/relaxed.h"

namespace nivra::stencil {

// ---- access to the variable ----
struct Plain {
  static double load(const double* p) { return *p; }
  static void store(double* p, double v) { *p = v; }
};
struct Shared {
  static double load(const double* p) { return relaxedLoad(*p); }
  static void store(double* p, double v) { relaxedStore(*p, v); }
};

// ---- one horizontal side of a nested grid ----
struct NestedSide {
  const int* count = nullptr;        // CnoEast ..: listed neighbours, 0 = the regular one, below 0 none
  const int* list = nullptr;         // CeastList ..: row per cell, element 0 the first listed cell
  const double* coef = nullptr;      // CaeList ..: row per cell, element k for cell first + k
  const double* coef2 = nullptr;     // CaeList2 ..: the cell beyond first + k (13-point only)
  int listWidth = 0, coefWidth = 0, coef2Width = 0;  // row lengths
  const int* regular = nullptr;      // Ccelle ..: the regular neighbour, and beyond a listed one
  const double* a = nullptr;         // Cae ..
  const double* aa = nullptr;        // Caee .. (13-point only)
};

// ---- the equation as raw arrays ----
struct Stencil {
  const int *e, *w, *n, *s, *t, *b;                   // neighbour cells
  const double *ae, *aw, *an, *as, *at, *ab;          // their coefficients
  const double *aee, *aww, *ann, *ass, *att, *abb;    // second neighbours (null for 7 points)
  const double* ap;
  const double* source;
  double* phi;                                        // the variable behind Cf
  bool second = false;                                // 13-point stencil
  bool nested = false;                                // nested-grid sides (F 137 not 0)
  NestedSide side[4];                                 // east, west, south, north
};

// The current equation of the model; the mesh view must be fresh.
Stencil makeStencil(Model& m);
// The range a solver is about to write, checked at its entry in every
// build: cells first..last lie in the cell tables of the mesh view and in
// `workLength`, the length of the solver's own cell array (CworkSolve,
// LineSumA, Cap); an empty range (first > last) always does. A range
// beyond them ends the computation with 1, the solver and the range named
// in "boogie"; false, and the caller leaves at once.
bool rangeInArrays(Model& m, const char* solver, int first, int last, size_t workLength);
// Points the stencil at the second-neighbour coefficients and switches the
// 13-point sum on; false, and nothing changed, when those arrays were not
// made.
bool useSecondNeighbours(Stencil& q, Model& m);

// ---- the stencil of one cell, loaded once ----
// A cell's neighbour numbers and coefficients in registers, so that several
// variables on the same coefficients (the coupled solver) read them once.
struct Neighbours {
  int e, w, n, s, t, b;
  double ae, aw, an, as, at, ab;
};
// The neighbours' neighbours in the same direction (13-point stencil).
struct SecondNeighbours {
  int ee, ww, nn, ss, tt, bb;
  double aee, aww, ann, ass, att, abb;
};
inline Neighbours neighboursOf(const Stencil& q, int c) {
  return {q.e[c], q.w[c], q.n[c], q.s[c], q.t[c], q.b[c], q.ae[c], q.aw[c], q.an[c], q.as[c], q.at[c], q.ab[c]};
}
inline SecondNeighbours secondNeighboursOf(const Stencil& q, int c) {
  return {q.e[q.e[c]], q.w[q.w[c]], q.n[q.n[c]], q.s[q.s[c]], q.t[q.t[c]], q.b[q.b[c]],
          q.aee[c],    q.aww[c],    q.ann[c],    q.ass[c],    q.att[c],    q.abb[c]};
}
template <bool Second>
inline SecondNeighbours secondNeighboursIf(const Stencil& q, int c) {
  if constexpr (Second) return secondNeighboursOf(q, c);
  return SecondNeighbours{};
}

// R(c) from the cell's loaded stencil and its source: the six neighbour
// terms Cae φ[E] + Caw φ[W] + Can φ[N] + Cas φ[S] + Cat φ[T] + Cab φ[B], the
// source, then (Second) the six second-neighbour terms Caee φ[EE] + ... +
// Cabb φ[BB]; the values of the four horizontal neighbours from h, of the
// top ones from t and of the bottom ones from b (a second neighbour from
// the array of the first one in its direction). The one form of the regular
// sum of every point solver and residual of a cell equation.
template <class A, bool Second>
inline double stencilSum(const Neighbours& k, const SecondNeighbours& k2, const double* h, const double* t,
                         const double* b, double source) {
  double r = k.ae * A::load(h + k.e) + k.aw * A::load(h + k.w) + k.an * A::load(h + k.n) + k.as * A::load(h + k.s) +
             k.at * A::load(t + k.t) + k.ab * A::load(b + k.b) + source;
  if constexpr (Second)
    r += k2.aee * A::load(h + k2.ee) + k2.aww * A::load(h + k2.ww) + k2.ann * A::load(h + k2.nn) +
         k2.ass * A::load(h + k2.ss) + k2.att * A::load(t + k2.tt) + k2.abb * A::load(b + k2.bb);
  return r;
}

// The same with every value from f.
template <class A, bool Second>
inline double stencilSum(const Neighbours& k, const SecondNeighbours& k2, const double* f, double source) {
  return stencilSum<A, Second>(k, k2, f, f, f, source);
}

// 7-point sum, or 13-point when Second, of the equation in hand with the
// values split by direction as stencilSum takes them. The column-coupled
// solvers read the directions from different iterates; every other update
// reads all from one array.
template <class A, bool Second>
inline double splitSum(const Stencil& q, int c, const double* h, const double* t, const double* b) {
  return stencilSum<A, Second>(neighboursOf(q, c), secondNeighboursIf<Second>(q, c), h, t, b, q.source[c]);
}

// The sum with every value from x.
template <class A, bool Second>
inline double sumFrom(const Stencil& q, int c, const double* x) {
  return splitSum<A, Second>(q, c, x, x, x);
}

// The sum with every value from the variable itself.
template <class A, bool Second>
inline double regularSum(const Stencil& q, int c) {
  return sumFrom<A, Second>(q, c, q.phi);
}

// The horizontal sum of a two-dimensional level (one value per water column
// or group of columns): the four sides, with Second their second
// neighbours, then the source; the vertical coefficients are not read.
template <class A, bool Second>
inline double horizontalSum(const Stencil& q, int c, const double* x) {
  double r = q.ae[c] * A::load(x + q.e[c]) + q.aw[c] * A::load(x + q.w[c]) + q.an[c] * A::load(x + q.n[c]) +
             q.as[c] * A::load(x + q.s[c]);
  if constexpr (Second)
    r += q.aee[c] * A::load(x + q.e[q.e[c]]) + q.aww[c] * A::load(x + q.w[q.w[c]]) +
         q.ann[c] * A::load(x + q.n[q.n[c]]) + q.ass[c] * A::load(x + q.s[q.s[c]]);
  return r + q.source[c];
}

// The term of one horizontal side of a nested grid.
template <class A>
inline double nestedSideTerm(const NestedSide& d, const double* f, int c, bool second) {
  const int m = d.count[c];
  if (m < 0) return 0.0;
  if (m == 0) {
    const int x = d.regular[c];
    double r = d.a[c] * A::load(f + x);
    if (second && d.aa) r += d.aa[c] * A::load(f + d.regular[x]);
    return r;
  }
  // A count longer than the rows is held to them rather than read past them.
  const int k1 = std::min({m, d.coefWidth, second && d.coef2 ? d.coef2Width : m});
  if (d.listWidth < 1) return 0.0;
  const int first = d.list[static_cast<long long>(c) * d.listWidth];
  const double* a = d.coef + static_cast<long long>(c) * d.coefWidth;
  double r = 0.0;
  for (int k = 0; k < k1; ++k) r += a[k] * A::load(f + first + k);
  if (second && d.coef2) {
    const double* a2 = d.coef2 + static_cast<long long>(c) * d.coef2Width;
    for (int k = 0; k < k1; ++k) r += a2[k] * A::load(f + d.regular[first + k]);
  }
  return r;
}

// The nested sum: top, bottom and source, then east, west, south, north.
// No vertical second neighbours on a nested grid.
template <class A>
inline double nestedSum(const Stencil& q, int c) {
  const double* f = q.phi;
  double r = q.at[c] * A::load(f + q.t[c]) + q.ab[c] * A::load(f + q.b[c]) + q.source[c];
  for (const NestedSide& d : q.side) r += nestedSideTerm<A>(d, f, c, q.second);
  return r;
}

// The nested sum of a two-dimensional level: the source, then east, west,
// south, north; no vertical terms.
template <class A>
inline double horizontalNestedSum(const Stencil& q, int c) {
  double r = q.source[c];
  for (const NestedSide& d : q.side) r += nestedSideTerm<A>(d, q.phi, c, q.second);
  return r;
}

// `sweeps` forward and backward passes over first..last (one of each on a
// nested grid), every update stored at once.
template <class A>
void gaussSeidelPasses(const Stencil& q, int first, int last, int sweeps);

}  // namespace nivra::stencil
