// Partitioned point iteration of the assembled cell equation: the family of
// point solvers the solver driver takes for F 164 above 20.
//
//   F 164            form
//   27               Jacobi, Cf -> CworkSolve -> Cf, one region per call, barriers between half-steps
//   28 (7 points)    block Gauss-Seidel: each thread sweeps its own share of the cells in place
//   29               Jacobi as 27, one region per half-step
//   30               column-coupled over the team's shares of the cells
//   31, 33           column-coupled over F 206 partitions of whole water columns
//   32               column-coupled over 16 partitions of whole water columns
//   any other        serial, with the reciprocals of Cap kept in CinvApSolve: the nested
//                    Jacobi form, 7-point Gauss-Seidel or 13-point Jacobi
//
// Column-coupled: a forward pass runs Gauss-Seidel up every column into
// CworkSolve (horizontal and top neighbours from Cf, bottom ones from
// CworkSolve), a backward pass runs it down into Cf (horizontal and bottom
// neighbours from CworkSolve, top ones from Cf). Whole-column partitions
// never read a value another partition writes in the same pass, so their
// result does not depend on the team; nor does Jacobi's. The parallel forms
// use the regular 7- or 13-point stencil, also on a nested grid.
#include <omp.h>

#include <algorithm>

#include "model/invariant.h"
#include "model/openmp_team.h"
#include "solvers/point_passes.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

using stencil::Plain;
using stencil::Shared;
using stencil::Stencil;
using stencil::sumFrom;

constexpr int SixteenPartitions = 16;
constexpr int SolverSwitch = 8;  // G 50 element of the solvers' regions

enum class Form { Jacobi, JacobiPerHalfStep, BlockGaussSeidel, ColumnsOverCells, ColumnsOverPartitions,
                  ColumnsOverSixteen, Serial };

Form formOf(int variant, bool second) {
  switch (variant) {
    case 27: return Form::Jacobi;
    case 28: return second ? Form::Serial : Form::BlockGaussSeidel;
    case 29: return Form::JacobiPerHalfStep;
    case 30: return Form::ColumnsOverCells;
    case 31:
    case 33: return Form::ColumnsOverPartitions;
    case 32: return Form::ColumnsOverSixteen;
    default: return Form::Serial;
  }
}

// What every form works on.
struct Work {
  Stencil q;
  double* f;    // the variable behind Cf
  double* w;    // CworkSolve
  double* inv;  // CinvApSolve
  int first, last, sweeps;
};

// ---- Jacobi (27, 29) ----

template <bool Second>
void jacobi(const Work& k, bool oneRegion) {
  const Stencil& q = k.q;
  stencil::jacobiSweeps(k.f, k.w, k.first, k.last, k.sweeps, oneRegion,
                        [&](int c, const double* x) { return sumFrom<Plain, Second>(q, c, x) / q.ap[c]; });
}

// ---- block Gauss-Seidel (28): each thread its own share, in place ----

void blockGaussSeidel(const Work& k) {
  const Stencil& q = k.q;
  double* f = k.f;
#pragma omp parallel
  {
    const Pieces shares = Pieces::even(k.first, k.last, omp_get_num_threads());
    for (int s = 0; s < k.sweeps; ++s) {
      sharePieces(shares, [&](int, CellRange r) {
        for (int c = r.first; c <= r.last; ++c) Shared::store(f + c, sumFrom<Shared, false>(q, c, f) / q.ap[c]);
      });
      sharePieces(shares, [&](int, CellRange r) {
        for (int c = r.last; c >= r.first; --c) Shared::store(f + c, sumFrom<Shared, false>(q, c, f) / q.ap[c]);
      });
    }
  }
}

// ---- column-coupled (30 to 33) ----

template <bool Second>
void columnCoupled(const Work& k, const Pieces& parts, bool downwards) {
  stencil::columnCoupledSweeps<Second>(k.q, k.w, parts, k.sweeps, downwards);
}

// Partitions of 31 and 33: one per F 206 thread (one at most for fewer than
// two, or when G 50 makes the solvers serial). The bounds are worked out
// from the count, so any count has room.
int partitionCount(const Model& m) {
  if (m.ctl.OpenMPSwitch[SolverSwitch] == 1) return 1;
  return teamSize(m);
}

// ---- serial forms: N(c) times the stored reciprocal ----

// One Jacobi step over the range in the given direction: CworkSolve from
// Cf, then copied back.
template <class Sum>
void serialJacobiStep(const Work& k, bool ascending, Sum&& sum) {
  if (ascending)
    for (int c = k.first; c <= k.last; ++c) k.w[c] = sum(c) * k.inv[c];
  else
    for (int c = k.last; c >= k.first; --c) k.w[c] = sum(c) * k.inv[c];
  std::copy(k.w + k.first, k.w + k.last + 1, k.f + k.first);
}

void serialForms(const Work& k) {
  const Stencil& q = k.q;
  for (int c = k.first; c <= k.last; ++c) k.inv[c] = 1.0 / q.ap[c];
  if (q.nested) {
    // One step up and one down, whatever the sweep count.
    auto nested = [&](int c) { return stencil::nestedSum<Plain>(q, c); };
    serialJacobiStep(k, true, nested);
    serialJacobiStep(k, false, nested);
  } else if (q.second) {
    auto thirteen = [&](int c) { return sumFrom<Plain, true>(q, c, k.f); };
    for (int s = 0; s < k.sweeps; ++s) {
      serialJacobiStep(k, true, thirteen);
      serialJacobiStep(k, false, thirteen);
    }
  } else {
    stencil::symmetricPasses<Plain>(k.f, k.first, k.last, k.sweeps,
                                    [&](int c) { return sumFrom<Plain, false>(q, c, k.f) * k.inv[c]; });
  }
}

template <bool Second>
void parallelForm(Model& m, const Work& k, Form form) {
  switch (form) {
    case Form::Jacobi: return jacobi<Second>(k, true);
    case Form::JacobiPerHalfStep: return jacobi<Second>(k, false);
    case Form::ColumnsOverCells:
      return columnCoupled<Second>(k, Pieces::even(k.first, k.last, omp_get_max_threads()), false);
    case Form::ColumnsOverPartitions:
      return columnCoupled<Second>(k, Pieces::columnAligned(m.mesh, k.first, k.last, partitionCount(m)), false);
    case Form::ColumnsOverSixteen:
      return columnCoupled<Second>(k, Pieces::columnAlignedSpread(m.mesh, k.first, k.last, SixteenPartitions),
                                   true);
    default: return;
  }
}

}  // namespace

void GaussN(Model& m, int first, int last, int sweeps) {
  const Stencil q = stencil::makeStencil(m);
  const Form form = formOf(m.ctl.SolverVariant, q.second);
  Work k{q, m.Cf, m.CworkSolve.data(), m.CinvApSolve.data(), std::max(first, 1), last, sweeps};
  NV_ASSERT(k.w && k.inv, "CworkSolve and CinvApSolve are made with the coefficient arrays");
  if (!stencil::rangeInArrays(m, "GaussN", k.first, k.last, m.CworkSolve.size())) return;
  // A missing neighbour reads element 0.
  if (form == Form::Jacobi || form == Form::JacobiPerHalfStep) k.w[0] = 0.0;
  if (form == Form::ColumnsOverCells || form == Form::ColumnsOverPartitions || form == Form::ColumnsOverSixteen)
    k.f[0] = k.w[0] = 0.0;
  if (k.first > k.last) return;
  if (form == Form::Serial) return serialForms(k);
  if (form == Form::BlockGaussSeidel) return blockGaussSeidel(k);
  if (q.second)
    parallelForm<true>(m, k, form);
  else
    parallelForm<false>(m, k, form);
}

}  // namespace nivra
