// One symmetric Gauss-Seidel sweep (a forward and a backward pass) of the
// solver on a channel of one million cells (200 x 250 columns of 20), on
// 1, 2, 4 and 8 parallel pieces, beside the memory bandwidth of a triad on
// the same number of threads, measured in the same run.
//
// A sweep is memory bound. Each pass reads per cell the centre, six
// neighbour and source coefficients (8 doubles), the six neighbour numbers
// (6 ints) and the cell's value, and writes the value back: 104 bytes, so
// a sweep moves 208 bytes per cell (the neighbours' values are reused from
// cache). "GB/s" of the sweep is cells/s times that, to set beside the
// triad's (a = b + s c, 24 bytes per element).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "channel_case.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "solvers/solvers.h"

namespace {

using nivra::Model;
using nivra::bench::ChannelCase;

constexpr double BytesPerCellAndSweep = 2.0 * (8 * sizeof(double) + 6 * sizeof(int) + 2 * sizeof(double));
constexpr int Equation = 5;

// The channel with a diagonally dominant equation on every cell: neighbour
// coefficients 1 where there is a neighbour, Cap their sum plus 0.1, source
// 1. Made once for all thread counts.
ChannelCase& channel() {
  static std::unique_ptr<ChannelCase> c;
  if (c) return *c;
  c = std::make_unique<ChannelCase>(200, 250, 20, 8);
  Model& m = *c->m;
  nivra::Unstructure(m);
  nivra::metric(m);
  nivra::refreshMeshView(m);
  const nivra::MeshView& g = m.mesh;
  double* a[7] = {nullptr, m.Cas.data(), m.Cae.data(), m.Can.data(), m.Caw.data(), m.Cab.data(), m.Cat.data()};
  for (int cell = 1; cell <= m.grid.NoCells; ++cell) {
    double sum = 0.0;
    for (int d = 1; d <= 6; ++d) sum += a[d][cell] = g.nbr[d][cell] > 0 ? 1.0 : 0.0;
    m.Cap[cell] = sum + 0.1;
    m.Csource[cell] = 1.0;
  }
  m.eq.Equation = Equation;
  m.Cf = m.Ckinen.data();
  m.ctl.SolverSweeps[Equation] = 1;
  m.grid.FirstCell = 1;
  m.grid.LastCell = m.grid.NoCells;
  return *c;
}

// Arguments: pieces and threads (F 206).
void BM_solverSweep(benchmark::State& state) {
  Model& m = *channel().m;
  m.ctl.NoThreads = static_cast<int>(state.range(0));
  nivra::applyTeamSize(m);  // the benchmark thread stands for a compute worker
  nivra::solver(m);  // the pages of the value array are touched once before timing
  for (auto _ : state) {
    nivra::solver(m);
    benchmark::DoNotOptimize(m.Cf[m.grid.NoCells]);
  }
  const double cells = m.grid.NoCells;
  state.counters["cells"] = cells;
  state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/cell"] = BytesPerCellAndSweep;
  state.counters["GB/s"] = benchmark::Counter(cells * BytesPerCellAndSweep * 1e-9,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_solverSweep)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// a = b + s c over 3 arrays of M Mi doubles (M = 64: 1.5 Gbytes, beyond
// any cache), the same static shares of the team as the solver's pieces.
// Arguments: threads, M.
void BM_triad(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const long n = state.range(1) * 1024L * 1024;
  std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
  const double s = 3.0;
  double* pa = a.data();
  const double *pb = b.data(), *pc = c.data();
  for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
    for (long i = 0; i < n; ++i) pa[i] = pb[i] + s * pc[i];
    benchmark::DoNotOptimize(pa[n - 1]);
  }
  state.counters["GB/s"] =
      benchmark::Counter(3.0 * sizeof(double) * n * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_triad)->ArgsProduct({{1, 2, 4, 8}, {64}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
