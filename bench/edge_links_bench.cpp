// The generation's search for the faces of joined blocks: every free
// lateral side of a top cell seeks a free side of another top cell on the
// same edge (linkFreeSidesAcrossEdges), as each generation of a grid with
// connections does. On a flat channel of N x N/4 columns of 5 cells in one
// block every side of its banks, inflow and outflow seeks and finds none,
// which is the whole search and no link. The sides are sought among the free
// sides sorted by place; a scan of all cells for each side grew with the
// number of cells times the sides of the rim (N = 400: 492 ms a search then,
// against 15 ms sorted, one thread).
//   nivra-bench --benchmark_filter=BM_linkFreeSides
#include <benchmark/benchmark.h>

#include "channel_case.h"
#include "grid/cells.h"
#include "grid/grid.h"
#include "model/model.h"

namespace {

using nivra::Model;
using nivra::bench::ChannelCase;

// Argument: N, the columns along the channel.
void BM_linkFreeSides(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ChannelCase c(n, n / 4, 5, 1);
  Model& m = *c.m;
  if (nivra::Unstructure(m) != 1) {
    state.SkipWithError("no grid");
    return;
  }
  const int extra = m.grid.NoExtraSurfaces;
  for (auto _ : state) {
    nivra::linkFreeSidesAcrossEdges(m, m.grid.FirstCell, m.grid.LastCell);
    benchmark::ClobberMemory();
  }
  if (m.grid.NoExtraSurfaces != extra) state.SkipWithError("a side of the one block was linked");
  state.counters["cells"] = m.grid.NoCells;
}
BENCHMARK(BM_linkFreeSides)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
