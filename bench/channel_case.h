#pragma once
// A flat channel case in a temporary case folder of its own, with its
// services wired, its structured arrays and one block, ready for the grid
// generator; removed with its folder at the end. The benchmark thread
// stands for a compute worker: it takes the team size of F 206.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace nivra::bench {

struct ChannelCase {
  std::filesystem::path dir;
  std::unique_ptr<Model> m;

  // A block of ni x nj cell columns, `cells` cells deep, F 206 `threads`.
  ChannelCase(int ni, int nj, int cells, int threads) {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("nivra-bench-channel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    m = std::make_unique<Model>(dir);
    ControlVars& c = m->ctl;
    c.MaxI = ni + 2;
    c.MaxJ = nj + 3;
    c.MaxK = cells + 2;  // a column as deep as the deepest gets MaxK - 2 cells
    c.MinDepth = 0.05;
    c.MinDepth2 = 0.1;
    c.NoThreads = threads;
    wireServices(*m);
    applyTeamSize(*m);  // the benchmark thread stands for a worker
    const long long columns = static_cast<long long>(ni) * nj;
    c.MaxCeller = static_cast<int>(columns * cells + 10);
    c.MaxPoints = static_cast<int>((ni + 1LL) * (nj + 1LL) * (cells + 1) + 10);
    c.MaxFlater = static_cast<int>(((ni + 1LL) * nj + ni * (nj + 1LL)) * cells + columns * (cells + 1) + 10);
    m->log.create();
    allocateStructuredArrays(*m);
    appendBlock(*m, 2, ni + 1, 2, nj + 1, 0);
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

}  // namespace nivra::bench
