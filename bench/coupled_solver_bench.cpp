// One sweep of the coupled solver's five variables (U, V, W, k, epsilon on
// one set of neighbour coefficients) on a channel of 200 000 cells (100 x
// 100 columns of 20): the multi-variable Gauss-Seidel, which loads each
// cell's neighbour numbers and coefficients once for the five variables,
// beside five sweeps of the single-variable symmetric Gauss-Seidel on the
// same coefficients, one variable after the other. Serial, as the coupled
// solver runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "channel_case.h"
#include "model/model.h"
#include "solvers/solvers.h"

namespace {

using nivra::CoupledRows;
using nivra::Model;
using nivra::bench::ChannelCase;

constexpr int Equation = 1;

// The channel with a diagonally dominant equation per row: neighbour
// coefficients 1 where there is a neighbour, centre coefficient their sum
// plus 0.1 (plus 0.1 per row), source the row number plus 1.
ChannelCase& channel() {
  static std::unique_ptr<ChannelCase> c;
  if (c) return *c;
  c = std::make_unique<ChannelCase>(100, 100, 20, 0);
  Model& m = *c->m;
  m.ctl.FastSolver = 1;  // the five-row tables are made with the unstructured arrays
  nivra::Unstructure(m);
  nivra::metric(m);
  nivra::refreshMeshView(m);
  const nivra::MeshView& g = m.mesh;
  const nivra::CoupledTables t = nivra::coupledTables(m);
  double* a[7] = {nullptr, m.Cas.data(), m.Cae.data(), m.Can.data(), m.Caw.data(), m.Cab.data(), m.Cat.data()};
  for (int cell = 1; cell <= m.grid.NoCells; ++cell) {
    double sum = 0.0;
    for (int d = 1; d <= 6; ++d) sum += a[d][cell] = g.nbr[d][cell] > 0 ? 1.0 : 0.0;
    for (int r = 0; r < CoupledRows; ++r) {
      t.centre[r][cell] = 1.0 / (sum + 0.1 * (r + 1));
      t.source[r][cell] = r + 1.0;
    }
  }
  m.eq.Equation = Equation;
  m.grid.FirstCell = 1;
  m.grid.LastCell = m.grid.NoCells;
  return *c;
}

void cellCounters(benchmark::State& state, const Model& m) {
  state.counters["cells"] = m.grid.NoCells;
  state.counters["cells/s"] =
      benchmark::Counter(m.grid.NoCells, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_multiVariableSweep(benchmark::State& state) {
  Model& m = *channel().m;
  nivra::MultiVariableGaussSeidel(m, 1, m.grid.NoCells, 1);  // pages touched before timing
  for (auto _ : state) {
    nivra::MultiVariableGaussSeidel(m, 1, m.grid.NoCells, 1);
    benchmark::DoNotOptimize(m.CapFast(4, m.grid.NoCells));
  }
  cellCounters(state, m);
}
BENCHMARK(BM_multiVariableSweep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Five sweeps of the single-variable solver, one per variable array (the
// flow arrays U, V, W, k, epsilon), on the equation in hand: the centre
// coefficient and source of row 0 for all five, which spares this form the
// traffic of four rows of them.
void BM_fiveSingleVariableSweeps(benchmark::State& state) {
  Model& m = *channel().m;
  const nivra::CoupledTables t = nivra::coupledTables(m);
  const int n = m.grid.NoCells;
  for (int c = 1; c <= n; ++c) m.Cap[c] = 1.0 / t.centre[0][c], m.Csource[c] = t.source[0][c];
  double* variables[CoupledRows] = {m.Cxvel.data(), m.Cyvel.data(), m.Czvel.data(), m.Ckinen.data(),
                                    m.Cepsilon.data()};
  auto sweepAll = [&] {
    for (double* v : variables) {
      m.Cf = v;
      nivra::SymmetricGaussSeidel(m, 1, n, 1);
    }
  };
  sweepAll();
  for (auto _ : state) {
    sweepAll();
    benchmark::DoNotOptimize(m.Cepsilon[n]);
  }
  cellCounters(state, m);
}
BENCHMARK(BM_fiveSingleVariableSweeps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
