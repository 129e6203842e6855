#pragma once
// Shared pieces of the grid-file tests: a model that reads a grid file with
// the control values of another, the outcome of a call that may end the
// run, and a flat copy of everything a grid read stores.
#include <memory>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra::test {

// The channel of the grid-file tests: 4 x 3 columns of 2 cells, 2.5 m by
// 1 m, the bed falling 0.1 m per grid line in x, the water at 1.5 m; six
// decimals hold the plan positions and levels of its grid points exactly.
BoxChannelShape gridFileChannel();

// How a call ended: its result, or the exit code of the run it ended.
struct Outcome {
  bool exited = false;
  int code = 0;  // the exit code when exited, else the result
};

template <class Fn>
Outcome outcomeOf(Fn fn) {
  int result = 0;
  const std::optional<int> code = exitCode([&] { result = fn(); });
  return code ? Outcome{true, *code} : Outcome{false, result};
}

// A model in its own case folder with the control values of another
// (G 1, F 65 and the rest), its structured arrays made and the services
// of this build wired; the unstructured arrays are left to the reader.
struct ReadingCase {
  explicit ReadingCase(const ControlVars& ctl);
  CaseDir dir;
  std::unique_ptr<Model> model;
  Model& m;
  Outcome read();
};

// Every value a grid read stores (counts, points, cells, surfaces, blocks,
// connections, groups, sources, structured coordinates and levels, nested
// elements), flattened, to show that a refused file changed nothing.
std::vector<double> gridState(const Model& m);

// A text of these lines, each ended by a line end (the inverse of lines()).
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace nivra::test
