// The Tecplot finite-element export of a large grid: a flat channel of
// 200 x 250 columns with 20 cells each (one million cells, about 1.1
// million points). Each point record carries the mean velocity of the
// cells around the point; a bed-level record (z) also looks up the
// structured grid points nearest to every point, a record of k averages k
// over the cells around it like the velocity.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "channel_case.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"

namespace {

using nivra::Model;
using nivra::bench::ChannelCase;

// Argument: the G 24 record: 0 none, 1 bed level (z), 2 turbulent k (k).
void BM_tecplotFE(benchmark::State& state) {
  ChannelCase c(200, 250, 20, 1);
  Model& m = *c.m;
  if (nivra::Unstructure(m) != 1) {
    state.SkipWithError("no grid");
    return;
  }
  nivra::metric(m);
  nivra::rebuildColumnTables(m, nivra::PausePoints::Pass);
  const char letters[] = {0, 'z', 'k'};
  const char letter = letters[state.range(0)];
  m.ctl.NoOutputVars = letter ? 1 : 0;
  m.ctl.OutputVar[0] = {0, 0, 0, letter};
  for (auto _ : state) nivra::writeTecplotFE(m, 0);
  state.counters["points"] = m.grid.NoPoints;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(m.grid.NoPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(c.dir / "tecplfe.dat")) / 1e6;
}
BENCHMARK(BM_tecplotFE)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
