// Bed interpolation: every grid point of one block scans all geodata points
// for the nearest one of each quadrant, so the cost grows with grid points
// times geodata points; the split over grid lines among the OpenMP team is
// the only acceleration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "runcontrol/runcontrol.h"

namespace {

using nivra::Model;

// A case folder of its own (bedinter appends to its "boogie.bed").
struct BenchCase {
  std::filesystem::path dir;
  std::unique_ptr<Model> m;

  BenchCase(int side, int points, int threads) {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("nivra-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    m = std::make_unique<Model>(dir);
    m->ctl.MaxI = side + 1;
    m->ctl.MaxJ = side + 2;
    m->ctl.MaxK = 3;
    m->ctl.F47Value2 = 1e10;  // no search window
    m->ctl.NoThreads = threads;
    nivra::applyTeamSize(*m);  // the benchmark thread stands for a worker
    nivra::allocateStructuredArrays(*m);
    // One block whose grid points are i, j = 1..side on a 5 m grid.
    nivra::setCreationValues(m->grid.blocks[1], 2, side, 2, side, 0, m->ctl.MaxK);
    m->grid.NoBlocks = 1;
    for (int i = 1; i <= side; ++i) {
      for (int j = 1; j <= side; ++j) {
        m->Xgrid(i, j) = 5.0 * i;
        m->Ygrid(i, j) = 5.0 * j;
      }
    }
    // Scattered bed points over the same area: a sloping, rippled bed.
    nivra::GeodataState& g = m->geo;
    const long long n = points + nivra::GeodataState::SparePoints;
    g.GeodataX.allocate(n);
    g.GeodataY.allocate(n);
    g.GeodataZ.allocate(n);
    g.GeodataFlag.allocate(n);
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> pos(0.0, 5.0 * (side + 1));
    for (int k = 0; k < points; ++k) {
      const double x = pos(rng), y = pos(rng);
      g.GeodataX[k] = x;
      g.GeodataY[k] = y;
      g.GeodataZ[k] = 100.0 - 0.01 * x + 0.2 * std::sin(0.3 * y);
    }
    g.NoGeodataPoints = points;
  }
  ~BenchCase() {
    m.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Arguments: grid points per side, geodata points, OpenMP threads (F 206).
void BM_bedinter(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int points = static_cast<int>(state.range(1));
  BenchCase c(side, points, static_cast<int>(state.range(2)));
  for (auto _ : state) {
    nivra::bedinter(*c.m);
    benchmark::DoNotOptimize(c.m->Zgrid(side / 2, side / 2, 1));
  }
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(side) * side * points,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_bedinter)
    ->Args({50, 10000, 1})
    ->Args({200, 100000, 1})
    ->Args({200, 100000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
