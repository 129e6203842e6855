// Reading a large grid file: the "unstruc" of a flat channel of 160 x 300
// columns with 10 cells each (480,000 cells, about 1.5 million surfaces),
// written by the program itself, taken into memory and parsed section by
// section with its checks, as letter U does before it stores the grid.
// Nearly every byte of the file is a number read by TextFile::scan, so the
// time per number is the number reader's.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "channel_case.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"

namespace {

using nivra::Model;
using nivra::bench::ChannelCase;

void BM_readUnstruc(benchmark::State& state) {
  ChannelCase c(160, 300, 10, 1);
  Model& m = *c.m;
  if (nivra::Unstructure(m) != 1 || nivra::writeUnstruc(m) < 0) {
    state.SkipWithError("no grid file");
    return;
  }
  const std::filesystem::path file = c.dir / "unstruc";
  for (auto _ : state) {
    std::unique_ptr<nivra::TextFile> f = nivra::TextFile::open(file, m.log);
    nivra::UnstrucGrid g;
    if (!f || nivra::parseUnstruc(m, *f, "unstruc", g) != nivra::UnstrucRead::Read) {
      state.SkipWithError("the grid file does not read back");
      return;
    }
    benchmark::DoNotOptimize(g.px.data());
  }
  state.counters["cells"] = m.grid.NoCells;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_readUnstruc)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
