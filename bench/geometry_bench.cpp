// Grid regeneration of a large channel: generating the cells, computing
// their geometry and rebuilding the column tables, as every bed or surface
// move does. A flat channel of 200 x 250 columns with 20 cells each holds
// one million cells and about three million surfaces. The cell and surface
// loops of the geometry run on the OpenMP team of F 206; generation and
// column tables are serial.
#include <benchmark/benchmark.h>

#include "channel_case.h"
#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"

namespace {

using nivra::Model;
using nivra::bench::ChannelCase;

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
