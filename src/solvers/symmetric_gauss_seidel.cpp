// Symmetric point Gauss-Seidel of the assembled cell equation: forward pass
// over the range, backward pass, each update divided by the centre
// coefficient and stored at once so that the next cell of the pass uses it.
#include <algorithm>

#include "model/invariant.h"
#include "model/region_failure.h"
#include "solvers/point_passes.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace stencil {

namespace {

using enum MeshView::Direction;

const double* dataOrNull(const Array<double>& a) { return a.null() ? nullptr : a.data(); }

// Flattens the lists of one side into raw pointers. A pointer has lost the table's shape, so the
// column count travels with it as the width; an absent table gives a null pointer and width 0.
NestedSide nestedSide(const Array<int>& count, const Array2<int>& list, const Array2<double>& coef,
                      const Array2<double>& coef2, const int* regular, const Array<double>& a,
                      const Array<double>& aa, bool second) {
  NestedSide d;
  d.count = count.data();
  d.list = list.null() ? nullptr : list.row(0);
  d.listWidth = list.null() ? 0 : static_cast<int>(list.cols());
  d.coef = coef.null() ? nullptr : coef.row(0);
  d.coefWidth = coef.null() ? 0 : static_cast<int>(coef.cols());
  // Null unless second neighbours are in use and the table exists; the width below follows this
  // pointer, so the two cannot disagree.
  d.coef2 = second && !coef2.null() ? coef2.row(0) : nullptr;
  d.coef2Width = d.coef2 ? static_cast<int>(coef2.cols()) : 0;
  d.regular = regular;
  d.a = a.data();
  d.aa = second ? dataOrNull(aa) : nullptr;
  return d;
}

// The side lists exist (F 137 was set when the arrays were made).
bool nestedListsExist(const Model& m) {
  return !m.CnoEast.null() && !m.CnoWest.null() && !m.CnoSouth.null() && !m.CnoNorth.null();
}

}  // namespace

// Copies no cell data: the result points into the model's arrays, so it must be built after
// selectEquation has set m.Cf and dropped once an array is remade.
Stencil makeStencil(Model& m) {
  const MeshView& g = m.mesh;
  NV_ASSERT(g.nbr[East] && g.cellSlots > 0, "the mesh view is refreshed before an equation is solved");
  Stencil q{};
  q.e = g.nbr[East], q.w = g.nbr[West], q.n = g.nbr[North];
  q.s = g.nbr[South], q.t = g.nbr[Top], q.b = g.nbr[Bottom];
  q.ae = m.Cae.data(), q.aw = m.Caw.data(), q.an = m.Can.data();
  q.as = m.Cas.data(), q.at = m.Cat.data(), q.ab = m.Cab.data();
  q.ap = m.Cap.data();
  q.source = m.Csource.data();
  q.phi = m.Cf;
  // Must run before the sides are filled, because each nestedSide call reads q.second.
  if (secondNeighbourStencil(m)) useSecondNeighbours(q, m);
  // Both the control setting and all four side lists are needed; otherwise the regular sums serve
  // every cell.
  q.nested = m.ctl.NestedGrids != 0 && nestedListsExist(m);
  if (q.nested) {
    q.side[0] = nestedSide(m.CnoEast, m.CeastList, m.CaeList, m.CaeList2, q.e, m.Cae, m.Caee, q.second);
    q.side[1] = nestedSide(m.CnoWest, m.CwestList, m.CawList, m.CawList2, q.w, m.Caw, m.Caww, q.second);
    q.side[2] = nestedSide(m.CnoSouth, m.CsouthList, m.CasList, m.CasList2, q.s, m.Cas, m.Cass, q.second);
    q.side[3] = nestedSide(m.CnoNorth, m.CnorthList, m.CanList, m.CanList2, q.n, m.Can, m.Cann, q.second);
  }
  return q;
}

// An empty range passes. Otherwise the smaller of the two lengths counts: with 101 cell slots and
// a work length of 51, last = 50 passes and 51 fails, since element 0 takes a slot.
bool rangeInArrays(Model& m, const char* solver, int first, int last, size_t workLength) {
  const long long slots = std::min<long long>(m.mesh.cellSlots, static_cast<long long>(workLength));
  return require(m, first > last || (first >= 0 && last < slots),
                 "%s: the cells %d to %d to solve lie outside the cell arrays, which hold cells 1 to %lld\n", solver,
                 first, last, slots - 1);
}

// All or nothing: if one of the six arrays is absent, q is left untouched and false is returned.
bool useSecondNeighbours(Stencil& q, Model& m) {
  if (m.Caee.null() || m.Caww.null() || m.Cann.null() || m.Cass.null() || m.Catt.null() || m.Cabb.null())
    return false;
  q.aee = m.Caee.data(), q.aww = m.Caww.data(), q.ann = m.Cann.data();
  q.ass = m.Cass.data(), q.att = m.Catt.data(), q.abb = m.Cabb.data();
  q.second = true;
  return true;
}

namespace {

// Second is a template argument, so the choice of sum is made once per call and not per cell. The
// centre coefficient must be non-zero in every cell of the range.
template <class A, bool Second>
void regularPasses(const Stencil& q, int first, int last, int sweeps) {
  symmetricPasses<A>(q.phi, first, last, sweeps, [&](int c) { return regularSum<A, Second>(q, c) / q.ap[c]; });
}

template <class A>
void nestedPasses(const Stencil& q, int first, int last) {
  // The sweep count is fixed at 1 here, whatever number the caller of gaussSeidelPasses gave.
  symmetricPasses<A>(q.phi, first, last, 1, [&](int c) { return nestedSum<A>(q, c) / q.ap[c]; });
}

}  // namespace

template <class A>
void gaussSeidelPasses(const Stencil& q, int first, int last, int sweeps) {
  first = std::max(first, 1);  // element 0 stands for no cell and is never solved
  // Tested after the raise, so a range 0 to 0 becomes 1 to 0 and nothing is solved.
  if (first > last) return;
  // Nested comes first because its sides carry their own second-neighbour pointers.
  if (q.nested)
    nestedPasses<A>(q, first, last);
  else if (q.second)
    regularPasses<A, true>(q, first, last, sweeps);
  else
    regularPasses<A, false>(q, first, last, sweeps);
}

// The template body is visible only in this source file, so another access type needs its own line
// here to link.
template void gaussSeidelPasses<Plain>(const Stencil&, int, int, int);
template void gaussSeidelPasses<Shared>(const Stencil&, int, int, int);

}  // namespace stencil

// Builds the stencil afresh on each call, so the current coefficients are used and the solution is
// written straight into m.Cf.
void SymmetricGaussSeidel(Model& m, int first, int last, int sweeps) {
  stencil::gaussSeidelPasses<stencil::Plain>(stencil::makeStencil(m), first, last, sweeps);
}

}  // namespace nivra
