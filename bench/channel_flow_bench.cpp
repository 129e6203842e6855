// The steady flow of a straight river reach computed in-process as
// nivra2-batch computes a case: the grid from "koosurf" (Y), written and read
// back with an inflow and an outflow group (H, U), then WaterSolve with the
// k-epsilon model and a fixed water surface (W). The reach is the example
// case's (5 m by 4 m columns, 2 m deep, bed slope 1 per mille, Strickler 40,
// 3 m2/s per metre of width) on a larger grid.
//
// BM_channelOuterIteration: seconds per outer iteration of about a million
// cells (250 x 100 grid points, 40 levels: 249 x 99 columns of 38 cells) on
// 1, 2, 4 and 8 threads (F 206 and the OpenMP team), a fixed number of outer
// iterations per call (K 1) from the flow of one first outer iteration. Run
// it with BM_triad (bench/solver_sweep_bench.cpp) to set its "GB/s" beside
// the memory bandwidth of the same run:
//   nivra-bench --benchmark_filter='BM_channel|BM_triad'
// BM_channelConvergence: the outer iterations and the seconds a reach takes
// to converge, with each acceleration of the pressure correction before its
// point solver: none (the default), the block correction (K 5 = 1) or the
// algebraic multigrid (K 5 = 10, F 168 = 2); on 25 k cells (81 x 32 points,
// 12 levels: 80 x 31 columns of 10 cells) or 250 k (250 x 100 points, 12
// levels: 249 x 99 columns of 10 cells).
//
// Bytes per cell and outer iteration (steady flow, one inner iteration):
// what each step must stream through memory once per cell, 8 bytes a
// double and 4 an int, counting a surface array as 3 values per cell (each
// cell owns about one west, one south and one bottom face):
// - the three velocity equations, each: coefficients from the face fluxes,
//   areas and eddy viscosity (reads 3 fluxes, 3 x 4 face geometry doubles,
//   6 neighbour numbers, the cell's volume and viscosity, the velocity and
//   the pressure gradient's pressures: 3*8 + 12*8 + 6*4 + 3*8 = 168) and
//   writes Cap, the six neighbour coefficients and the source (64); one
//   solver sweep of 208 (bench/solver_sweep_bench.cpp): 440 each, 1320.
// - the pressure correction: the same coefficient pass on the inverse
//   centre coefficients of the three velocities (reads 3 fluxes, 12 face
//   geometry, 6 neighbours, 3 CinvAp, 3 velocities: 3*8+12*8+6*4+6*8 = 192,
//   writes 8 coefficients and the defect, 72), 15 sweeps of 208 (K 4 five,
//   three times for the pressure) and the correction of the pressure, the
//   three velocities and the three fluxes (reads 6 + 6 neighbours,
//   writes 7: 12*8 + 6*4 + 7*8 = 176): 264 + 3120 + 176 = 3560.
// - k and epsilon, each: the coefficient pass of a velocity (232) plus the
//   production from the velocity gradient (reads 3 velocities, writes the
//   source: 32) and one sweep (208): 472 each, 944.
// - the eddy viscosity from k and epsilon (reads 2, writes 1: 24) and the
//   residual and convergence checks (read the 6 variables, 48): 72.
// Together 5896 bytes per cell.
#include <benchmark/benchmark.h>

#include <omp.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "model/fatal.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "support/reach_case.h"

namespace {

using nivra::Model;
using nivra::test::ReachRun;
using nivra::test::StraightReach;

constexpr double BytesPerCellAndOuter = 1320 + 3560 + 944 + 72;
constexpr double Depth = 2.0, Slope = 0.001, DischargePerWidth = 3.0;
constexpr int OuterPerCall = 3;

StraightReach reach(int pointsI, int pointsJ) {
  return {pointsI, pointsJ, 5.0, 4.0, 10.0, 10.0 + Depth, Slope, Slope};
}

// Accelerations of the pressure correction (K 5 of equation 4).
enum Acceleration { PointSolverAlone, BlockCorrection, Multigrid };
const char* accelerationLines(int a) {
  switch (a) {
    case BlockCorrection: return "K 5 0 0 0 1 0 0\n";
    case Multigrid: return "F 168 2\nK 5 0 0 0 10 0 0\n";
    default: return "";
  }
}

// The example's control with the grid's size (G 1) and room for its cells,
// faces and points (F 65) and, with the multigrid, for the coarse cells (a
// cell per column and half as many more), `letters`, `outer` outer
// iterations at most, `threads` threads and the acceleration (the block
// correction by default).
std::string control(const StraightReach& r, int levels, const char* letters, int outer, int threads,
                    int acceleration = BlockCorrection) {
  const long long ni = r.PointsI - 1, nj = r.PointsJ - 1, nk = levels - 2;  // cells along, across, deep
  const long long coarse = acceleration == Multigrid ? ni * nj * 3 / 2 + 100 : 0;
  const long long cells = ni * nj * nk + coarse, points = 1LL * r.PointsI * r.PointsJ * (nk + 1);
  const long long faces = ((ni + 1) * nj + ni * (nj + 1)) * nk + ni * nj * (nk + 1);
  const double q = DischargePerWidth * r.Dy * nj;
  char text[500];
  std::snprintf(text, sizeof text,
                "T straight reach, %d x %d grid points, %d levels\nG 1 %d %d %d 1\nF 65 %lld %lld %lld 10000 1000\n"
                "F 2 %s\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nW 1 40\nK 1 %d 5\n%sF 206 %d\n",
                r.PointsI, r.PointsJ, levels, r.PointsI + 4, r.PointsJ + 4, levels, cells + 10, faces + 10,
                points + 10, letters, q, q, outer, accelerationLines(acceleration), threads);
  return text;
}

// Resident memory of the process, bytes.
double residentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// A reach computed in its own folder; false (with the log) when it failed.
bool compute(ReachRun& run, const StraightReach& r, const std::string& controlText) {
  run.dir.write("koosurf", nivra::test::straightKoosurf(r));
  nivra::test::runCase(run, controlText);
  return run.code == 0 && run.log.find("Error") == std::string::npos;
}

// The large reach after its first outer iteration, made once for all thread
// counts, and the memory it took.
struct LargeReach {
  ReachRun run;
  double bytes = 0.0;
  bool ok = false;
};

LargeReach& largeReach() {
  static std::unique_ptr<LargeReach> l;
  if (l) return *l;
  const StraightReach r = reach(250, 100);
  const double before = residentBytes();
  l = std::make_unique<LargeReach>();
  l->ok = compute(l->run, r, control(r, 40, "YHUW", 1, 8));
  l->bytes = residentBytes() - before;
  return *l;
}

// Argument: threads (F 206).
void BM_channelOuterIteration(benchmark::State& state) {
  LargeReach& l = largeReach();
  if (!l.ok) {
    state.SkipWithError(l.run.log.c_str());
    return;
  }
  Model& m = *l.run.m;
  m.ctl.NoThreads = static_cast<int>(state.range(0));
  nivra::applyTeamSize(m);
  m.ctl.iterGlobalMax = OuterPerCall;
  int code = 0;
  for (auto _ : state) {
    try {
      m.services.WaterSolve(m);
    } catch (const nivra::FatalExit& e) {
      code = e.code;
      break;
    }
    benchmark::DoNotOptimize(m.Cxvel[m.grid.LastCell]);
  }
  if (code != 0) state.SkipWithError("the reach's computation ended with a fatal error");
  const double cells = m.grid.NoCells;
  state.counters["cells"] = cells;
  state.counters["s/outer"] = benchmark::Counter(OuterPerCall, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
  state.counters["bytes/cell"] = BytesPerCellAndOuter;
  state.counters["GB/s"] = benchmark::Counter(OuterPerCall * cells * BytesPerCellAndOuter * 1e-9,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["memory/cell"] = l.bytes / cells;
}
BENCHMARK(BM_channelOuterIteration)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// The outer iterations to "Solution converged" and the seconds of the
// water flow (from the start of its iterations), 4 threads. Arguments: the
// acceleration, the reach (0: 25 k cells, at most 5000 outer iterations;
// 1: 250 k cells, at most 4000).
void BM_channelConvergence(benchmark::State& state) {
  const int acceleration = static_cast<int>(state.range(0));
  const bool large = state.range(1) == 1;
  const StraightReach r = large ? reach(250, 100) : reach(81, 32);
  for (auto _ : state) {
    ReachRun run;
    const bool ok = compute(run, r, control(r, 12, "YHUW", large ? 4000 : 5000, 4, acceleration));
    const double end = omp_get_wtime();
    if (!ok) {  // the end of its log says why
      std::fprintf(stderr, "%s\n", run.log.substr(run.log.size() > 2000 ? run.log.size() - 2000 : 0).c_str());
      state.SkipWithError("the reach's computation ended with an error");
      return;
    }
    const int outer = run.m->flow.Iter;
    state.counters["cells"] = run.m->grid.NoCells;
    state.counters["outer iterations"] = outer;
    state.counters["converged"] = run.log.find("Solution converged") != std::string::npos;
    state.counters["flow s"] = end - run.m->flow.OmpTime[1];
    state.counters["s/outer"] = (end - run.m->flow.OmpTime[1]) / outer;
  }
}
BENCHMARK(BM_channelConvergence)
    ->ArgsProduct({{PointSolverAlone, BlockCorrection, Multigrid}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
