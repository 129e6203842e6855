// The solver driver: the one entry through which every equation of the
// program is solved. It works out the sweep count and the method from the
// present settings at every call and improves the variable behind Cf in
// place; serially, or in NoThreads parallel pieces that each make all their
// sweeps on their own cells without a barrier.
#include "model/model.h"
#include "model/openmp_team.h"
#include "solvers/solvers.h"
#include "solvers/stencil_sum.h"

namespace nivra {

namespace {

constexpr int SolverSwitch = 8;        // G 50 element of the solvers' regions
constexpr int PartitionedVariant = 20; // F 164 above it: GaussN

// Entry `eq` of a per-equation table, `outside` for a number beyond it.
template <class T, size_t N>
T equationEntry(const std::array<T, N>& table, int eq, T outside) {
  return eq >= 0 && eq < static_cast<int>(N) ? table[eq] : outside;
}

// Symmetric Gauss-Seidel of FirstCell..LastCell on NoThreads pieces.
void solveInPieces(Model& m, int sweeps) {
  const Pieces pieces = Pieces::even(m.grid.FirstCell, m.grid.LastCell, teamSize(m));
  const stencil::Stencil q = stencil::makeStencil(m);
  forEachPiece(pieces, [&](int, CellRange r) {
    stencil::gaussSeidelPasses<stencil::Shared>(q, r.first, r.last, sweeps);
  });
}

}  // namespace

int solverSweeps(const Model& m) {
  const int eq = m.eq.Equation;
  const int s = equationEntry(m.ctl.SolverSweeps, eq, 1);
  return eq == PressureCorrectionEquation ? 3 * s : s;
}

bool secondNeighbourStencil(const Model& m) {
  if (equationEntry(m.ctl.SecondNeighbourStencil, m.eq.Equation, 0) != 1) return false;
  return !m.Caee.null() && !m.Caww.null() && !m.Cann.null() && !m.Cass.null() && !m.Catt.null() &&
         !m.Cabb.null();
}

SolverMethod solverMethod(const Model& m) {
  const ControlVars& c = m.ctl;
  if (c.SlideMode == 1) return SolverMethod::SerialBlock1;
  if (c.SlideMode >= 2 && m.flow.SlideBlockActive == 1 && !m.Cmark.null()) return SolverMethod::SerialSlide;
  if (c.SolverVariant > PartitionedVariant) return SolverMethod::Partitioned;
  // A negative NoThreads counts as 0; with NoThreads 0 every FastSolver
  // value but 1 takes the serial solve. The coupled iteration solves the
  // five rows of the fast driver's coupled step (equation 1) only: its
  // pressure correction and components are single equations behind Cf,
  // which the coupled iteration would leave unsolved.
  const bool coupledStep = c.FastSolver == 1 && m.eq.Equation == 1;
  if (!threadsRequested(m) && !coupledStep) return SolverMethod::Serial;
  if (c.OpenMPSwitch[SolverSwitch] == 1) return SolverMethod::Serial;
  if (!threadsRequested(m)) return SolverMethod::MultiVariable;
  return SolverMethod::Pieces;
}

void solver(Model& m) {
  const int sweeps = solverSweeps(m);
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  switch (solverMethod(m)) {
    case SolverMethod::SerialBlock1: {
      const Block& b = m.grid.blocks[1];
      if (!stencil::rangeInArrays(m, "solver", b.cellstart, b.cellend, m.Cap.size())) return;
      SymmetricGaussSeidel(m, b.cellstart, b.cellend, sweeps);
      return;
    }
    case SolverMethod::SerialSlide:
    case SolverMethod::Serial:
      if (!stencil::rangeInArrays(m, "solver", first, last, m.Cap.size())) return;
      SymmetricGaussSeidel(m, first, last, sweeps);
      return;
    case SolverMethod::Partitioned:
      GaussN(m, first, last, sweeps);
      return;
    case SolverMethod::MultiVariable:
      MultiVariableGaussSeidel(m, first, last, sweeps);
      return;
    case SolverMethod::Pieces:
      if (!stencil::rangeInArrays(m, "solver", first, last, m.Cap.size())) return;
      solveInPieces(m, sweeps);
      return;
  }
}

}  // namespace nivra
