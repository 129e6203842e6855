#pragma once
// Test doubles for the steps of WaterSolve: every step of the table records
// its name with the outer and inner iteration it ran in, then asks the
// test's hook for its result (StepDone when there is no hook). And a frame
// to run WaterSolve with them on a model without a grid.
#include <functional>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra::test {

class RecordingSteps {
 public:
  struct Call {
    std::string name;
    int iter;   // Iter when the step ran
    int inner;  // inner iteration (0 outside the inner loop)
    int block;  // block argument (0 for steps without one)
  };

  RecordingSteps();
  RecordingSteps(const RecordingSteps&) = delete;
  RecordingSteps& operator=(const RecordingSteps&) = delete;

  // The table handed to WaterSolve; a test may replace single steps.
  WaterSolveSteps table;
  std::vector<Call> calls;
  // Called by every recorded step after it recorded itself; its result is the step's.
  std::function<int(const Call&, Model&)> hook;

  // The names in the order of the calls.
  std::vector<std::string> names() const;
  // The names of the calls made in outer iteration `iter`.
  std::vector<std::string> namesIn(int iter) const;
  int count(const std::string& name) const;
  // The Iter values of the calls of `name`.
  std::vector<int> iters(const std::string& name) const;

 private:
  int record(const std::string& name, Model& m, int inner, int block);
  FlowStep step(const std::string& name);
  InnerStep innerStep(const std::string& name);
  BlockStep blockStep(const std::string& name);
};

// A model without a grid in its own case folder, with recording steps, for
// running WaterSolve's frame.
struct WaterSolveFrame {
  explicit WaterSolveFrame(int outerIterations) {
    m.log.create();
    m.ctl.iterGlobalMax = outerIterations;
  }
  int run() { return WaterSolve(m, steps.table); }
  std::string log() const { return dir.exists("boogie") ? dir.read("boogie") : std::string(); }

  CaseDir dir;
  Model m{dir.path()};
  RecordingSteps steps;
};

}  // namespace nivra::test
