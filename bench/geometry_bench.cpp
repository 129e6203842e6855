// Grid regeneration of a large channel: generating the cells, computing
// their geometry and rebuilding the column tables, as every bed or surface
// move does. A flat channel of 200 x 250 columns with 20 cells each holds
// one million cells and about three million surfaces. The cell and surface
// loops of the geometry run on the OpenMP team of F 206; generation and
// column tables are serial.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace {

using nivra::Model;

struct ChannelCase {
  std::filesystem::path dir;
  std::unique_ptr<Model> m;

  // A block of ni x nj cell columns, `cells` cells deep, F 206 `threads`.
  ChannelCase(int ni, int nj, int cells, int threads) {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("nivra-bench-geometry-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    m = std::make_unique<Model>(dir);
    nivra::ControlVars& c = m->ctl;
    c.MaxI = ni + 2;
    c.MaxJ = nj + 3;
    c.MaxK = cells + 2;  // a column as deep as the deepest gets MaxK - 2 cells
    c.MinDepth = 0.05;
    c.MinDepth2 = 0.1;
    c.NoThreads = threads;
    nivra::wireServices(*m);
    nivra::applyTeamSize(*m);  // the benchmark thread stands for a worker
    const long long columns = static_cast<long long>(ni) * nj;
    c.MaxCeller = static_cast<int>(columns * cells + 10);
    c.MaxPoints = static_cast<int>((ni + 1LL) * (nj + 1LL) * (cells + 1) + 10);
    c.MaxFlater = static_cast<int>(((ni + 1LL) * nj + ni * (nj + 1LL)) * cells + columns * (cells + 1) + 10);
    m->log.create();
    nivra::allocateStructuredArrays(*m);
    nivra::appendBlock(*m, 2, ni + 1, 2, nj + 1, 0);
    for (int i = 1; i <= ni + 1; ++i)
      for (int j = 1; j <= nj + 1; ++j) {
        m->Xgrid(i, j) = 2.0 * i;
        m->Ygrid(i, j) = 1.5 * j;
        m->Zgrid(i, j, 1) = 7.0;
        m->Zgrid(i, j, c.MaxK) = 10.0;
      }
  }
  ~ChannelCase() {
    m.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Arguments: OpenMP threads (F 206).
void BM_regenerateChannel(benchmark::State& state) {
  ChannelCase c(200, 250, 20, static_cast<int>(state.range(0)));
  Model& m = *c.m;
  // One round before timing: the zero pages of the arrays are handed out
  // on their first write.
  nivra::Unstructure(m);
  nivra::metric(m);
  nivra::rebuildColumnTables(m, nivra::PausePoints::Pass);
  for (auto _ : state) {
    if (nivra::Unstructure(m) != 1) {
      state.SkipWithError("no grid");
      break;
    }
    nivra::metric(m);
    nivra::rebuildColumnTables(m, nivra::PausePoints::Pass);
    benchmark::DoNotOptimize(m.Cvol[m.grid.NoCells]);
  }
  state.counters["cells"] = m.grid.NoCells;
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(m.grid.NoCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_regenerateChannel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The geometry alone, on the same grid.
void BM_metricChannel(benchmark::State& state) {
  ChannelCase c(200, 250, 20, static_cast<int>(state.range(0)));
  Model& m = *c.m;
  nivra::Unstructure(m);
  nivra::metric(m);
  for (auto _ : state) {
    nivra::metric(m);
    benchmark::DoNotOptimize(m.Cvol[m.grid.NoCells]);
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(m.grid.NoCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_metricChannel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
