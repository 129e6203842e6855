// Every flow driver of the table in a real run on the reach. A working run
// of each ends 0 and writes its result: every driver counts the steps it
// computes, or its letter would stop the run as having computed nothing.
// And what each refuses at its start is asked of the run, not of the
// table: with F 1 Q (a letter for the grid generation only) the drivers
// that set up their run through WaterSolve's frame end there with -5, and
// every other driver computes. The window's and the workers' start checks
// read the table; a row that said otherwise would let a run start that
// ends after its set-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_case.h"
#include "model/fatal.h"
#include "model/flow_drivers.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Data sets that choose a driver, and the same as values; every driver is
// chosen by one of them on each road that runs it.
struct Choice {
  const char* datasets;
  void (*set)(ControlVars&);
};
const Choice Choices[] = {
    {"", [](ControlVars&) {}},
    {"F 152 2\n", [](ControlVars& c) { c.GridLevels = 2; }},
    {"F 170 1\n", [](ControlVars& c) { c.FastSolver = 1; }},
    {"F 328 1\n", [](ControlVars& c) { c.UseMbFlowNew = 1; }},
    {"F 68 1\n", [](ControlVars& c) { c.Hydrostatic = 1; }},
    {"F 68 2\n", [](ControlVars& c) { c.Hydrostatic = 2; }},
    {"F 68 3\n", [](ControlVars& c) { c.Hydrostatic = 3; }},
    {"F 68 4\n", [](ControlVars& c) { c.Hydrostatic = 4; }},
    {"F 68 5\n", [](ControlVars& c) { c.Hydrostatic = 5; }},
};

const Choice* choiceOf(FlowDriver d, FlowRoad road) {
  for (const Choice& choice : Choices) {
    ControlVars c;
    choice.set(c);
    if (chooseFlowDriver(c, road) == d) return &choice;
  }
  return nullptr;
}

// The reach generated twice (YHUY, so that a depth-averaged layer is made
// when F 68 asks for one) with the data sets, no flow computed yet.
std::unique_ptr<test::ReachRun> reachFor(const std::string& datasets) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  test::runCase(*r, test::reachControl("YHUY", 0, datasets));
  return r;
}

// The control file of an example, edited: its first `from` replaced by
// `to`, F 2 giving `letters`, and `added` at the end; "" when it has no
// `from` or no F 2.
std::string exampleControl(const std::string& example, const std::string& from, const std::string& to,
                           const std::string& letters, const std::string& added) {
  const std::string control = test::withF2(test::replaced(test::exampleFile(example, "control"), from, to), letters);
  return control.empty() ? "" : control + added;
}

// A run of letters W (or L) and M of nivra2-batch with each driver that
// computes a water flow: it ends 0, and M writes the result. The letters
// that compute beside the flow and count their steps as the drivers do
// (the elastic stresses N, the slide block D, the groundwater G) run on
// the examples: each ends 0, having computed.
TEST(FlowDriverRuns, AWorkingRunOfEveryDriverEndsWholeAndWritesItsResult) {
  struct Run {
    std::string name, koosurf, control;
    const char* example = nullptr;  // the example folder the run starts from
    bool writesResult = true;       // letter M is among its letters
  };
  std::vector<Run> runs;
  for (const FlowDriverRow& row : flowDriverRows()) {
    if (!row.letterW || row.driver == FlowDriver::None) continue;
    const Choice* choice = choiceOf(row.driver, FlowRoad::LetterW);
    ASSERT_NE(choice, nullptr) << row.name << ": no data set of the test chooses it for letter W";
    runs.push_back({row.name, test::reachKoosurf(),
                    test::reachControl("YHUYWMX", 0, std::string(choice->datasets) + "K 1 5 5\n")});
  }
  // The explicit depth-averaged solver of letter L on a strip of 20 cells.
  runs.push_back({"SolveShallowWater2D", test::straightKoosurf({21, 2, 0.5, 0.5, 0.0, 0.22, 0.0, 0.0}),
                  "T shallow strip\nG 1 25 5 11 1\nF 311 1\nF 33 0.1 1\nK 1 20\nF 2 YLMX\n"});
  // The elastic stresses of the bed under its own weight on the channel,
  // in 20 iterations.
  runs.push_back({.name = "N: the elastic stresses",
                  .control = exampleControl("channel", "K 1 5000 5", "K 1 20 5", "YHUNX", "F 248 1\nF 247 1e7 0.3\n"),
                  .example = "channel",
                  .writesResult = false});
  // The slide block and the groundwater under it, on the sediment reach
  // generated again with the block (F 236 2) once the groups are read.
  const std::string slideBlock = "F 236 2 0 0 0.8\n";
  runs.push_back({.name = "D: the slide block",
                  .control = exampleControl("sediment", "G 1 45 10 11 1", "G 1 45 30 11 2", "YHUYDX", slideBlock),
                  .example = "sediment",
                  .writesResult = false});
  runs.push_back({.name = "G: the groundwater",
                  .control = exampleControl("sediment", "G 1 45 10 11 1", "G 1 45 30 11 2", "YHUYGX",
                                            slideBlock + "F 262 1 5.3e-06\n"),
                  .example = "sediment",
                  .writesResult = false});
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    ASSERT_FALSE(run.control.empty()) << "the example's control file lacks the line the run edits";
    test::CaseDir dir;
    if (run.example) test::copyExample(run.example, dir);
    if (!run.koosurf.empty()) dir.write("koosurf", run.koosurf);
    dir.write("control", run.control);
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 0) << r.err << dir.read("boogie");
    if (run.writesResult) {
      EXPECT_TRUE(dir.exists("result")) << dir.read("boogie");
    }
  }
}

TEST(FlowDriverRuns, ADriverRefusesF1QAtItsStartExactlyWhenItsStartCheckSaysSo) {
  for (const FlowDriverRow& row : flowDriverRows()) {
    SCOPED_TRACE(row.name);
    const Choice* choice = choiceOf(row.driver, FlowRoad::SedimentPass);
    ASSERT_NE(choice, nullptr) << "no data set of the test chooses this driver";
    const auto run = reachFor(choice->datasets);
    ASSERT_EQ(run->code, 0) << run->log;
    Model& m = *run->m;
    ASSERT_EQ(chooseFlowDriver(m.ctl, FlowRoad::SedimentPass), row.driver);
    m.ctl.iterGlobalMax = 2;
    m.ctl.RunLetter = 'Q';
    const int refused = driverStartFault(m.ctl, row.driver).code;
    const int steps = m.flags.stepsComputed(Computed::WaterFlow);
    int code = 0;
    try {
      runFlowDriver(m, row.driver);
    } catch (const FatalExit& e) {
      code = e.code;
    }
    const std::string log = run->dir.read("boogie");
    if (refused != 0) {
      EXPECT_EQ(code, refused) << log;
      EXPECT_NE(log.find(gridOnlyLetterFault(m.ctl).message), std::string::npos) << log;
      // F 68 4 refuses as its WaterSolve sets up, after the depth-averaged pass
      if (!row.then) {
        EXPECT_EQ(m.flags.stepsComputed(Computed::WaterFlow), steps) << "computed before it refused";
      }
    } else {
      EXPECT_EQ(log.find(gridOnlyLetterFault(m.ctl).message), std::string::npos) << log;
      if (row.first) {
        EXPECT_GT(m.flags.stepsComputed(Computed::WaterFlow), steps) << log;
      }
    }
  }
}

}  // namespace
}  // namespace nivra
