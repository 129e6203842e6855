// A water-flow computation that ends itself: the solver tests run it as a
// separate process to see the exit code and the log of a fatal path. It
// makes a box channel, assembles an equation with one cell of large
// residual and runs the given step as the water-flow driver on the
// program's own compute worker, which ends the process; as it ends, the
// log "boogie" is copied into the case folder given.
//
//   solvers_probe CASE_DIR serial|pieces|cap|range
//
//   serial  Residual of the U equation, its reference not set
//   pieces  Residual2 on four pieces in a parallel region, reference not set
//   cap     the centre-coefficient dump of a cell, on four pieces
//   range   the solver asked for cells beyond the cell arrays (LastCell
//           five past their last slot), on four pieces
//
// Exit 1 is the fatal exit of the step; 0 means the step did not end the
// process; 2 a wrong call; 3 no grid; 4 the worker did not finish.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "discretisation/discretisation.h"
#include "model/region_failure.h"
#include "runcontrol/runcontrol.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"
#include "support/wait_until.h"

namespace {

using namespace nivra;

// U equation: Cap 1, no neighbours, Csource 0 but in cell 5 (residual 20000).
void assemble(Model& m) {
  selectEquation(m, 1);
  const int n = m.grid.NoCells;
  clearNeighbourCoefficients(m, 1, n);
  clearCentreAndSource(m, 1, n);
  for (int c = 1; c <= n; ++c) m.Cap[c] = 1.0;
  m.Csource[5] = 20000.0;
  m.ctl.ResidualNorm = 0;
  m.eq.ResidualRef = {};
}

int step(Model& m, const std::string& mode) {
  assemble(m);
  const int n = m.grid.NoCells;
  const Pieces pieces = Pieces::even(1, n, 4);
  if (mode == "serial") {
    m.eq.MaxResidual[1] = 0.0;
    Residual(m, 1, n);
  } else if (mode == "pieces") {
    m.eq.MaxResidual[1] = sumOverPieces(pieces, [&](int, CellRange r) { return Residual2(m, r.first, r.last); });
    raiseRegionFailure(m);
  } else if (mode == "range") {
    m.grid.FirstCell = 1;
    m.grid.LastCell = m.mesh.cellSlots + 4;
    solver(m);
  } else if (mode == "cap") {
    m.Cap[7] = 0.0;
    forEachPiece(pieces, [&](int, CellRange r) {
      for (int c = r.first; c <= r.last; ++c)
        if (m.Cap[c] < 1e-30) DumpCapError(m, c);
    });
    raiseRegionFailure(m);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[2];
  const std::filesystem::path caseDir = argv[1];
  test::BoxChannel box(test::boxShape(4, 2, 2, 1.0, 1.0, 1.0));
  Model& m = box.m;
  if (m.grid.NoCells != 16) return 3;
  m.ctl.NoThreads = 4;
  // The process ends here, from the worker: keep the log, leave no folder.
  const std::filesystem::path own = box.dir.path();
  m.exitProcess = [caseDir, own](int code) {
    std::error_code ec;
    std::filesystem::copy_file(own / "boogie", caseDir / "boogie", ec);
    std::filesystem::remove_all(own, ec);
    std::_Exit(code);
  };
  m.services.WaterSolve = [&mode](Model& model) { return step(model, mode); };
  startWaterFlowThread(m);
  // The worker ends the process; if it returns instead, its compute slot
  // is freed.
  const bool returned = test::waitUntil(
      [&m] { return m.flags.ComputeSlot.load() == 0 && m.flags.ComputeRunning.load() == 0; });
  return returned ? 0 : 4;
}
