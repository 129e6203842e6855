// What a join between blocks costs a sediment step: examples/sediment in
// one block, and cut into two blocks joined by connections across the flow
// at grid line i = 5 or along it at j = 3 (tests/support/joined_reach.h),
// each computed in-process for one time step. Then, per call, the moves of
// the bed that cross the join (the bed adjustment of F 144 11: every grid
// point levelled against its four neighbours along the grid lines, its
// plan area and its copies asked) and the block correction of the last
// equation. The joins are found once, when the grid is made; a call only
// looks them up. Compare the items/s (grid points per second) of the
// three: what the joined reach costs more is what the join itself costs.
// The block correction keeps where each cell's couplings go with its line
// systems in the join table, found when the grid is made; a call reads
// them (a correction on the joined reach takes about a fifth more
// instructions than on the one block: its slots hold the lines of two
// blocks):
//   nivra-bench --benchmark_filter=BM_joinedBlocks
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "model/model.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "solvers/solvers.h"
#include "support/joined_reach.h"
#include "support/reach_case.h"

namespace nivra::bench {
namespace {

using test::Cut;

std::string control() {
  return "T sand fed into a reach\nG 1 45 16 11 1\nF 2 US\nF 206 1\n"
         "F 237 1 10\nF 237 2 10\nW 1 40\nK 1 1 5\nK 5 0 0 0 1 0 0\nF 37 1\nF 33 30 100\n"
         "N 0 1 1.0\nS 1 0.0002 0.02\nM 1 1 0.001\nF 222 0\nF 48 10\n";
}

// The grid points of the blocks whose bed moves.
long long gridPoints(const Model& m) {
  long long n = 0;
  forEachMovingBlock(m, false, [&n](const Block& b) { n += (b.iend - b.istart + 2LL) * (b.jend - b.jstart + 2LL); });
  return n;
}

// The joined grid of the benchmark's argument in r's folder, and its label;
// false (the benchmark skipped) when it cannot be made.
bool joinedGrid(benchmark::State& state, test::ReachRun& r) {
  const Cut cut = static_cast<Cut>(state.range(0));
  const std::filesystem::path example = std::filesystem::path(NIVRA_SOURCE_DIR) / "examples" / "sediment";
  if (const std::string failed = test::makeJoinedGrid(example, r.dir, cut, {}, 1); !failed.empty()) {
    state.SkipWithError(failed.c_str());
    return false;
  }
  state.SetLabel(cut == Cut::None ? "one block" : cut == Cut::Across ? "joined across" : "joined along");
  return true;
}

void BM_joinedBlocks(benchmark::State& state) {
  test::ReachRun r;
  if (!joinedGrid(state, r)) return;
  test::runCase(r, control());
  if (r.code != 0 || !r.m) {
    state.SkipWithError("the reach did not compute");
    return;
  }
  Model& m = *r.m;
  m.ctl.BedAdjustMode = 11;
  m.ctl.BedAdjustValue = 1e-6;  // a touch: the bed stays as it is over the calls
  for (auto _ : state) {
    bedAdjust(m);
    BlockCorrection(m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * gridPoints(m));
}
BENCHMARK(BM_joinedBlocks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The whole sediment run of eight time steps on the three grids, the grid
// read included: what a joined run costs against one block. Each face of a
// join stands on both blocks, and the face loops compute both (the
// counters: the faces, and the pairs of a join): 45 more of 6005 faces
// across, 360 along. Beyond what those faces take, the join costs its
// table, found once per grid, and the look-ups. Under callgrind, one
// thread, the whole program: across 1.0 % more instructions than the one
// block, along 2.7 %, of which the face loops over the join's faces take
// 1.6 % and the join table with its look-ups 0.15 %:
//   valgrind --tool=callgrind nivra-bench --benchmark_filter='BM_joinedRun/1/'
void BM_joinedRun(benchmark::State& state) {
  test::ReachRun r;
  if (!joinedGrid(state, r)) return;
  std::string eightSteps = control();
  eightSteps.replace(eightSteps.find("K 1 1 5"), 7, "K 1 8 5");
  for (auto _ : state) {
    test::runCase(r, eightSteps);
    if (r.code != 0) state.SkipWithError("the reach did not compute");
  }
  // The faces of a join stand on both blocks: the face loops take them twice.
  if (r.m) state.counters["faces"] = r.m->grid.NoSurfaces, state.counters["joined faces"] = r.m->grid.NoExtraSurfaces;
}
BENCHMARK(BM_joinedRun)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivra::bench
