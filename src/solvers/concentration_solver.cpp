// The suspended-sediment concentration of one size, solved with the size's
// own equation: the lateral coefficients come from the flow and are shared
// by every size, the vertical ones differ because the fall velocity does.
//
//   F 253 = 1      serial, the bed cells exchanging sediment with bed layer 1
//   F 164 31, 33   column-coupled over partitions of whole water columns
//   F 164 21..29   serial symmetric Gauss-Seidel
//   any other      in place, each pass a region over the pieces
//
// Every form makes five forward and backward sweeps whatever K 4 says.
#include <algorithm>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "solvers/point_passes.h"
#include "solvers/size_equation.h"
#include "solvers/solvers.h"

namespace nivra {

namespace stencil {

namespace {

bool rowHolds(const Array2<double>& table, int s, int last) {
  return s >= 1 && static_cast<size_t>(s) < table.rows() && static_cast<size_t>(last) < table.cols();
}

}  // namespace

Stencil sizeStencil(Model& m, int s, bool vertical) {
  Stencil q = makeStencil(m);
  q.second = false;
  q.nested = false;
  q.ap = m.Cap_size.row(s);
  q.source = m.Csource_size.row(s);
  q.at = vertical ? m.Cat_size.row(s) : nullptr;
  q.ab = vertical ? m.Cab_size.row(s) : nullptr;
  return q;
}

bool sizeRowsReady(Model& m, const char* solverName, int s, bool vertical) {
  const int last = std::max(m.grid.LastCell, 0);
  bool ready = rowHolds(m.Cap_size, s, last) && rowHolds(m.Csource_size, s, last);
  if (vertical) ready = ready && rowHolds(m.Cat_size, s, last) && rowHolds(m.Cab_size, s, last);
  if (ready) return true;
  const int sizes = std::max(static_cast<int>(std::min(m.Cap_size.rows(), m.Csource_size.rows())) - 1, 0);
  endComputation(m, Failure{1, cformat("%s: size %d has no row in the per-size coefficient tables, which hold %d "
                                       "sizes; they are made for more than one size (G 1) or for F 37 = 3\n",
                                       solverName, s, sizes)});
  return false;
}

int concentrationPieces(const Model& m) { return serialConcentrationSolver(m) ? 1 : teamSize(m); }

}  // namespace stencil

namespace {

using stencil::Plain;
using stencil::Shared;
using stencil::Stencil;
using stencil::sumFrom;

constexpr int ConcentrationSweeps = 5;

// ---- the exchange of a bed cell with bed layer 1 (F 253 = 1) ----
// Pickup is the equilibrium pickup 1000 A f Bconc w, limited to what layer 1
// holds for one time step (scaled by F 26) plus what settles onto it.
struct BedExchange {
  const double* thickness;  // of layer 1, per column (m)
  const double* fraction;   // of the size in layer 1, per column
  const double* bedConc;    // equilibrium concentration at the bed, per column
  const double* area;       // plan area of the column (m2)
  double* kept;             // Bsizework1 of the size: the exchange of the last backward sweep
  const int* column;        // Cbedcell
  int columns;              // columns every table above holds
  double fall;              // fall velocity of the size (m/s)
  double perStep;           // F 26 / time step

  double at(int b, double C) const {
    const double available = (perStep * fraction[b] * thickness[b] + C * fall) * area[b] * WaterDensity;
    const double equilibrium = bedConc[b] * WaterDensity * fraction[b] * area[b] * fall;
    return std::min(available, equilibrium);
  }
};

// The bed tables of size s, or false (and the computation ended) when bed
// layer 1 or the size's rows are missing.
bool bedExchangeOf(Model& m, int s, BedExchange& e) {
  const Array3<double>& L = m.BSedDistrib;
  const bool ready = !L.null() && L.extent(0) > 1 && static_cast<size_t>(s) < L.extent(1) && s >= 1 &&
                     static_cast<size_t>(s) < m.ctl.SedFallVelocity.size() &&
                     static_cast<size_t>(s) < m.Bconc.rows() && static_cast<size_t>(s) < m.Bsizework1.rows() &&
                     !m.Barea.null() && !m.Cbedcell.null();
  if (!ready) {
    endComputation(m, Failure{1, cformat("solver2: the bed exchange of size %d (F 253 = 1) needs bed layer 1 and row "
                                         "%d of BSedDistrib, Bconc and Bsizework1; F 134 gives %d bed layers\n",
                                         s, s, m.ctl.NoLayers)});
    return false;
  }
  e.thickness = &L(1, 0, 0);
  e.fraction = &L(1, static_cast<size_t>(s), 0);
  e.bedConc = m.Bconc.row(s);
  e.area = m.Barea.data();
  e.kept = m.Bsizework1.row(s);
  e.column = m.Cbedcell.data();
  e.columns = static_cast<int>(std::min({L.extent(2), m.Bconc.cols(), m.Bsizework1.cols(), m.Barea.size()}));
  e.fall = m.ctl.SedFallVelocity[s];
  e.perStep = m.ctl.F26Value / m.ctl.TimeStep;
  return true;
}

// Symmetric Gauss-Seidel in place on the calling thread; each bed cell adds
// its exchange, formed with its value before the update, and the backward
// sweeps keep it.
void bedCoupledSweeps(const Stencil& q, const BedExchange& bed, int first, int last) {
  double* f = q.phi;
  auto update = [&](int c, bool keep) {
    double v = sumFrom<Plain, false>(q, c, f);
    const int b = bed.column[c];
    if (q.b[c] == 0 && b > 0 && b < bed.columns) {
      const double E = bed.at(b, f[c]);
      if (keep) bed.kept[b] = E;
      v += E;
    }
    f[c] = v / q.ap[c];
  };
  for (int pass = 0; pass < ConcentrationSweeps; ++pass) {
    for (int c = first; c <= last; ++c) update(c, false);
    for (int c = last; c >= first; --c) update(c, true);
  }
}

// Forward and backward passes in place, each a region over the pieces; a
// cell next to another piece reads a neighbour that may be changing.
void piecewisePasses(const Stencil& q, const Pieces& shares) {
  double* f = q.phi;
  for (int pass = 0; pass < ConcentrationSweeps; ++pass) {
    forEachPiece(shares, [&](int, CellRange r) {
      for (int c = r.first; c <= r.last; ++c) Shared::store(f + c, sumFrom<Shared, false>(q, c, f) / q.ap[c]);
    });
    forEachPiece(shares, [&](int, CellRange r) {
      for (int c = r.last; c >= r.first; --c) Shared::store(f + c, sumFrom<Shared, false>(q, c, f) / q.ap[c]);
    });
  }
}

bool columnPartitioned(int variant) { return variant == 31 || variant == 33; }

}  // namespace

void solver2(Model& m, int s) {
  if (!stencil::sizeRowsReady(m, "solver2", s, true)) return;
  const ControlVars& c = m.ctl;
  BedExchange bed{};
  if (c.F253Option == 1 && !bedExchangeOf(m, s, bed)) return;
  const int first = std::max(m.grid.FirstCell, 1), last = m.grid.LastCell;
  if (!stencil::rangeInArrays(m, "solver2", first, last, m.CworkSolve.size())) return;
  const Stencil q = stencil::sizeStencil(m, s, true);
  double* f = q.phi;
  if (c.F253Option == 1) {
    if (first <= last) bedCoupledSweeps(q, bed, first, last);
  } else if (columnPartitioned(c.SolverVariant)) {
    double* w = m.CworkSolve.data();
    f[0] = w[0] = 0.0;  // a missing neighbour reads element 0
    if (first > last) return;
    const Pieces parts = Pieces::columnAligned(m.mesh, first, last, stencil::concentrationPieces(m));
    stencil::columnCoupledSweeps<false>(q, w, parts, ConcentrationSweeps, false);
  } else if (c.SolverVariant >= 21 && c.SolverVariant <= 29) {
    if (first > last) return;
    stencil::symmetricPasses<Plain>(f, first, last, ConcentrationSweeps,
                                    [&](int x) { return sumFrom<Plain, false>(q, x, f) / q.ap[x]; });
  } else {
    if (first > last) return;
    piecewisePasses(q, Pieces::even(first, last, stencil::concentrationPieces(m)));
  }
}

}  // namespace nivra
