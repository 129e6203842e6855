// A sediment run (letter S) on a generated reach, as an engineer starts
// it: the input faults that stop it at its start, each with its own exit
// code and message and no file of the run written, a run of no time
// steps that still writes its summary and its files, and a bed level that
// stops being a number in the middle of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "sediment/loop/time_loop.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

using test::shellCode;

// The reach of 4 x 3 columns with its groups, grid letters YHU then S (or
// the letters given), and the given sediment data sets.
std::string sedimentControl(const std::string& datasets, const std::string& letters = "YHUS") {
  return "T sediment reach\nG 1 10 20 11 1\nF 2 " + letters +
         "\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\nK 1 0 5\n" + datasets;
}

// The steady flow of the reach, as its "result" file.
const std::string& reachFlow() {
  static const std::string result = [] {
    test::ReachRun flow;
    flow.dir.write("koosurf", test::reachKoosurf());
    test::runCase(flow, test::reachControl("YHUWM", 0, ""));
    EXPECT_EQ(flow.code, 0) << flow.log;
    return flow.dir.read("result");
  }();
  return result;
}

constexpr const char* F1QRefused =
    "Error: The F 1 Q data set in the control file is only used when generating\n"
    "the grid. It is not used when running the program\n\n";

TEST(SedimentRun, InputFaultsEndTheRunAtItsStartWithTheirCodes) {
  struct Case {
    const char* name;
    const char* datasets;
    int code;
    const char* message;
  } cases[] = {
      {"no F 37", "N 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\n", -9,
       "In NIVRA 2 you have to specify a value on the F 37 data set \nin the control file to compute sediment "
       "transport\n\n"},
      {"no grain-size distribution", "F 37 1\nS 1 0.001 0.01\nF 33 10 1\n", -8,
       "Error in input data: it is necessary to specify the grain size distribution\non the bed. This is done with "
       "an N data set in the control file or with a \nfracres file read with the F 2 O option\n\n"},
      {"no time step", "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\n", -7,
       "Error in control file. To do a transient sediment computation you have\nto include a time step in the "
       "control file, for example by using the \nF 33 data set\n\n"},
      {"cohesion file missing", "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\nF 385 2 0.5\n", -20,
       "\nError: F 385 2 data set is specified in 'control' file and 'cohesion' file can not be read\n\n"},
      // a letter for the grid generation only, refused by every pass driver
      // that sets up through WaterSolve's frame, the step-routine one too
      {"F 1 Q", "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\nF 1 Q\n", -5, F1QRefused},
      {"F 1 Q with F 328 1", "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\nF 1 Q\nF 328 1\n", -5, F1QRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    dir.write("control", sedimentControl(c.datasets));
    EXPECT_EQ(test::runBatch(dir.path()).code, shellCode(c.code));
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    // the run wrote nothing of its own: no set-up, no summary, no state or
    // result file
    EXPECT_EQ(log.find("Volume of geometry"), std::string::npos) << log;
    EXPECT_EQ(log.find("Continuity: Bedchange"), std::string::npos);
    EXPECT_FALSE(dir.exists("con2res.new"));
    EXPECT_FALSE(dir.exists("result"));
  }
}

// A grid whose bed levels stay where they are (F 255 2, and the flow given
// once of F 68 2) cannot take the moves of the sand slides (F 270, F 56,
// F 198) or of the bed adjustments (F 144), which move those levels: each
// pair, on the flow read from "result", ends the run at its start with
// code 1, saying why in "boogie" and on stderr, with no file of the run
// written. Either half of a pair alone starts (and, of K 1 0, stops at
// letter S at once).
TEST(SedimentRun, MovesOfABedThatStaysPutAreRefusedAtTheStart) {
  const std::string sand = "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\n";
  const std::string reason = "keeps the grid's bed levels where they are";
  const char* fixedGrids[] = {"F 255 2\n", "F 68 2\n"};
  const char* moves[] = {"F 270 1 0.05 0.05\n", "F 270 200 0.05 0.05\n", "F 56 5 0.05\n", "F 198 1\n",
                         "F 144 1 0.5\n", "F 144 11 0.2\n"};
  struct Run {
    std::string datasets;
    bool refused;
  };
  std::vector<Run> runs;
  for (const char* fixed : fixedGrids) {
    runs.push_back({fixed, false});
    for (const char* move : moves) runs.push_back({std::string(fixed) + move, true});
  }
  for (const char* move : moves) runs.push_back({move, false});
  for (const Run& run : runs) {
    SCOPED_TRACE(run.datasets);
    test::CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    dir.write("result", reachFlow());
    dir.write("control", sedimentControl(sand + run.datasets, "YHURS"));
    const test::Ended e = test::runBatch(dir.path());
    const std::string log = dir.read("boogie");
    EXPECT_EQ(e.code, 1) << log;
    EXPECT_EQ(log.find(reason) != std::string::npos, run.refused) << log;
    EXPECT_EQ(e.err.find(reason) != std::string::npos, run.refused) << e.err;
    // the sediment run started, or wrote nothing of its own
    EXPECT_EQ(log.find("Volume of geometry") == std::string::npos, run.refused) << log;
    EXPECT_EQ(log.find("K 1 gives 0 time steps") == std::string::npos, run.refused) << log;
    EXPECT_FALSE(dir.exists("con2res.new"));
    EXPECT_EQ(dir.read("result"), reachFlow());
  }
}

// K 1 0 is a run of no time step: it starts (its header tells the volume
// of the grid) and stops there, at letter S, having written no summary and
// no state or result file over the user's.
TEST(SedimentRun, NoTimeStepsStopTheRunBeforeItWritesAnything) {
  test::ReachRun r;
  r.dir.write("koosurf", test::reachKoosurf());
  test::runCase(r, sedimentControl("F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\n"));
  ASSERT_EQ(r.code, 0) << r.log;  // stopped, not ended by a fatal exit
  EXPECT_EQ(r.m->log.lastFatal().message,
            "Error: K 1 gives 0 time steps; the sediment transport is not computed\n"
            "Error: letter S of F 2 computed no sediment transport; the run stops here and no later letter is "
            "performed\n");
  const Model& m = *r.m;
  double volume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) volume += m.Cvol[c];
  const std::string key = "Volume of geometry: ";
  const size_t at = r.log.find(key);
  ASSERT_NE(at, std::string::npos) << r.log;
  EXPECT_NEAR(std::strtod(r.log.c_str() + at + key.size(), nullptr), volume, 1e-9 * volume);
  // the water between the bed (8 m less 1 % of x) and the surface at 10 m,
  // over the 40 m x 15 m of the cell columns
  EXPECT_NEAR(volume, 40.0 * 15.0 * (10.0 - (8.0 - 0.01 * 30.0)), 1e-6);
  EXPECT_NE(r.log.find("FlagTSC = 1, Hydrostatic = 0, NoBlocks = 1, iterGlobalMax = 0\n"), std::string::npos)
      << r.log;
  for (const char* line : {"Continuity: Bedchange", "Have written con2res file", "Total change in bed levels"})
    EXPECT_EQ(r.log.find(line), std::string::npos) << line << r.log;
  EXPECT_FALSE(r.dir.exists("con2res.new"));
  EXPECT_FALSE(r.dir.exists("result"));
  EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
}

// A column's bed move of time step 3 made not a number by the test, in
// the many-layer bed update (F 37 3) of a run whose grid moves with the
// bed, in a folder that holds the files of the same run done well: the
// run stops at that step with exit code 1, naming the bed level, the
// column and the step, and every file but the log is as the good run left
// it (no result, grid or ParaView file of the broken bed).
TEST(SedimentRun, ABedLevelThatIsNoNumberStopsTheRunAtItsStepAndChangesNoFile) {
  const std::string control =
      "T sediment reach\nG 1 10 20 11 1\nF 2 YHUSX\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 6 5\n"
      "F 37 3\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 10 R\nM 1 1 0.0005\nF 48 10\n";
  test::ReachRun good;
  good.dir.write("koosurf", test::reachKoosurf());
  test::runCase(good, control);
  ASSERT_EQ(good.code, 0) << good.log;
  const std::map<std::string, std::string> before = test::folderFiles(good.dir.path());
  ASSERT_TRUE(before.count("result") && before.count("bedres.t") && before.count("ParaView3U.vtk"));

  Model m(good.dir.path());
  m.flags.NoWindow = 1;
  wireServices(m);
  m.services.morphology_tsc = [](Model& mm) {
    SedimentSteps steps = realSedimentSteps();
    steps.morphology3_fractions = [real = steps.morphology3_fractions](Model& w, double u) {
      const int r = real(w, u);
      if (w.flow.Iter == 3) w.Bedmove[w.BcellIJ(2, 2)] = std::nan("");  // the first column of the reach
      return r;
    };
    return morphologyTsc(mm, steps);
  };
  int code = 0;
  try {
    initialRun(m);
  } catch (const FatalExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(m.flow.Iter, 3);
  const std::string log = good.dir.read("boogie");
  const std::string reason = "Error: the bed level of column i=2, j=2 is not a number after time step 3\n";
  ASSERT_GE(log.size(), reason.size());
  EXPECT_EQ(log.substr(log.size() - reason.size()), reason) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  const std::map<std::string, std::string> after = test::folderFiles(good.dir.path());
  for (const auto& [name, text] : before) {
    const auto it = after.find(name);
    EXPECT_TRUE(it != after.end() && it->second == text) << name << " was changed or removed";
  }
  for (const auto& [name, text] : after) EXPECT_TRUE(before.count(name)) << name << " was added";
}

}  // namespace
}  // namespace nivra
