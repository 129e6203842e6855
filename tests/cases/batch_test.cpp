// nivra2-batch run on case folders, as an engineer runs it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "runcontrol/runcontrol.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::runBatch;
using test::shellCode;

// The whole line of `text` that starts at `at`, without its end.
std::string lineAt(const std::string& text, size_t at) { return text.substr(at, text.find('\n', at) - at); }

// The control file made for a first start asks for no run letter: the run
// ends 1 and says so, as for any control file without one.
TEST(Batch, FirstStartInAnEmptyFolderCreatesTheControlFile) {
  CaseDir dir;
  EXPECT_EQ(runBatch(dir.path()).code, 1);
  EXPECT_EQ(dir.read("control"), "no values given\n");
  const std::string log = dir.read("boogie");
  EXPECT_EQ(log.rfind("NIVRA 2 2019 output file.\nIn kread \n\n", 0), 0u);
  EXPECT_NE(log.find("Error: no run letter in F 2 of control"), std::string::npos) << log;
  dir.write("control", "F 20 2\nF 2 X\n");
  EXPECT_EQ(runBatch(dir.path()).code, 0);
  EXPECT_EQ(dir.read("control"), "F 20 2\nF 2 X\n");  // an existing file is never changed
}

// Slips of an editor or a hand in the control file: a tab after F 2 or
// among the letters, a decimal comma. The letters run, and "boogie" says
// which number was used. (A byte among the letters that is no run letter
// ends the read: the control text tests.)
TEST(Batch, SlipsInTheControlFileAreSaidAndTheLettersRun) {
  struct Case {
    const char* name;
    std::string f2;  // the F 2 line
    std::string extra;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"a tab after the number", "F 2\tYHX\n", "", {}},
      // Both groups at 1 m3/s: the inflow written "1,5" meets the outflow.
      {"a tab among the letters and a decimal comma", "F 2 YH\tUWX\n", "F 237 1 1,5\nF 237 2 1\nK 1 20 5\n",
       {"Warning: cannot read '1,5' as a number for F 237 in control; 1 is used (line 9)\n",
        "Group 1, surfaces 27, xyno 3, discharge 1000.000000 l/s", "Iter: 20,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    std::string control = test::reachControl("@", 0, c.extra);
    control.replace(control.find("F 2 @\n"), 6, c.f2);
    dir.write("control", control);
    EXPECT_EQ(runBatch(dir.path()).code, 0) << dir.read("boogie");
    EXPECT_TRUE(dir.exists("unstruc"));  // letter H after the slip
    const std::string log = dir.read("boogie");
    for (const std::string& piece : c.said) EXPECT_NE(log.find(piece), std::string::npos) << piece << "\n" << log;
    if (c.said.empty()) {
      EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    }
  }
}

TEST(Batch, ExitCodesReachTheShell) {
  struct Case {
    const char* name;
    const char* control;
    int code;
  } cases[] = {
      {"letter X", "F 2 X\n", 0},
      {"bad G 1", "G 1 3 300 11 1\n", 1},
      {"P 0", "P 0\n", shellCode(-1)},
      // the sediment loop on the reach (its grid from "koosurf") with the bed
      // change that moves the grid, and letter X after it: normal ends
      {"sediment loop on the reach", "G 1 10 20 11 1\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 1 5\nF 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 10 R\n", 0},
      {"letter X after the sediment loop",
       "G 1 10 20 11 1\nF 2 YHUSX\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 1 5\nF 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 10 R\n", 0},
      // the same loop without a grid (no Y or U): nothing to compute on
      {"sediment loop without a grid", "F 2 S\nF 37 1\nN 0 1 1.0\nF 33 10 1\nF 68 2\n", 1},
      // a sediment run without a grain-size distribution on the bed
      {"sediment run without N data sets", "G 1 10 20 11 1\nF 2 YS\nF 314 1 1\nF 237 1 20\nF 237 2 20\n",
       shellCode(-8)},
      // the water flow without a grid
      {"water flow without a grid", "F 2 W\n", 1},

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    dir.write("control", c.control);
    EXPECT_EQ(runBatch(dir.path()).code, c.code) << dir.read("boogie");
  }
}

// A control file that is not text is named as the user named its folder
// on the command line, not by the absolute path the program works with.
TEST(Batch, AControlThatIsNotTextIsNamedAsTheUserGaveIt) {
  CaseDir parent;
  std::filesystem::create_directory(parent / "case");
  parent.write("case/control", std::string("F 2 X\0\n", 7));
  const test::Ended r = test::runBatch("case", {.inChild = [&] {
                                          if (::chdir(parent.path().c_str()) != 0) ::_exit(125);
                                        }});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "nivra2-batch: stopped with code 1: Error: control is not a text file (case/control)\n");
}

// A reach whose water lies below its bed everywhere gives a grid without
// cells: nothing to compute, an error, never a converged flow.
TEST(Batch, WaterFlowOnAGridWithoutCellsIsAnError) {
  CaseDir dir;
  std::string koosurf;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      koosurf += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(10 * i) + " " +
                 std::to_string(5 * j) + " 8.0 7.0\n";
  dir.write("koosurf", koosurf);
  // Letter Y refuses the grid of no cells before W; without a grid letter
  // the initial run refuses W with the reason the flow driver gives.
  const std::pair<const char*, const char*> cases[] = {
      {"G 1 10 10 11 1\nF 2 YW\n", "Error: the grid generated from the koosurf file has no cells"},
      {"G 1 10 10 11 1\nF 2 W\n", "Error: the grid has no cells, the water flow cannot be computed."},
  };
  for (const auto& [control, reason] : cases) {
    SCOPED_TRACE(control);
    dir.write("control", control);
    EXPECT_EQ(runBatch(dir.path()).code, 1);
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
  }
}

// A run whose water flow diverges, or stops on a continuity error, goes on
// with its letters (their files help find the cause), but a script running
// many cases must not take it for a good one: exit code 1, and on stderr
// the failure's own first line in "boogie". A converged run and a run that
// stops at its iteration limit end with 0 and tell nothing.
TEST(Batch, AFailedWaterFlowEndsTheRunWithExitCode1AfterTheRemainingLetters) {
  struct Case {
    const char* name;
    const char* extra;  // data sets after the reach's own
    int code;
    const char* end;    // the driver's last word in "boogie", none at the iteration limit
  } cases[] = {
      {"converged", "", 0, "Solution converged\n"},
      {"iteration limit", "K 1 5 5\n", 0, nullptr},
      // Over-relaxed by almost two: every update overshoots, the residuals grow.
      {"diverged", "K 3 1.99 1.99 1.99 1.99 1.99 1.99\n", 1, "Solution diverged after "},
      // Under the fixed surface the outflow takes a tenth less than the
      // inflow brings (1.35 of 1.5 m3/s): the water cannot be conserved.
      {"continuity error", "F 237 2 1.35\n", 1, "Error in continuity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    // After W the bed interpolation (V) from four bed points writes its
    // log, then X ends the run.
    dir.write("geodata", "E -100 -100 7\nE 1000 -100 7\nE -100 1000 7\nE 1000 1000 7\n");
    dir.write("control", test::reachControl("YHUWVX", 0, c.extra));
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, c.code);
    const std::string log = dir.read("boogie");
    EXPECT_TRUE(dir.exists(BedLogName)) << "the letter after W was not performed\n" << log;
    for (const char* word : {"Solution converged\n", "Solution diverged", "Error in continuity"})
      EXPECT_EQ(log.find(word) != std::string::npos, c.end && std::string(c.end).starts_with(word)) << log;
    if (c.code == 0) {
      EXPECT_EQ(r.err, "");
    } else if (const size_t failure = log.find(c.end); failure != std::string::npos) {
      EXPECT_EQ(r.err, "nivra2-batch: stopped with code 1: the water flow diverged or lost continuity, see 'boogie': " +
                           lineAt(log, failure) + "\n");
    }
    if (std::string(c.name) == "diverged") {
      // Within a few iterations.
      int inner = 0, outer = 0;
      const size_t at = log.find(c.end);
      ASSERT_NE(at, std::string::npos) << log;
      ASSERT_EQ(std::sscanf(log.c_str() + at, "Solution diverged after %d inner and %d outer iterations", &inner,
                            &outer), 2);
      EXPECT_LE(outer, 5);
    } else if (!c.end) {
      EXPECT_NE(log.find("Iter: 5, "), std::string::npos) << log;
    }
  }
}

// The run state keeps the divergence to the end of the run; reading the
// control file starts a new run without it.
TEST(Batch, TheDivergenceIsKeptInTheRunStateUntilANewRunStarts) {
  test::ReachRun r;
  r.dir.write("koosurf", test::reachKoosurf());
  test::runCase(r, test::reachControl("YHUW", 0, "K 3 1.99 1.99 1.99 1.99 1.99 1.99\n"));
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(r.m->flags.FlowFailed.load(), 1) << r.log;
  EXPECT_EQ(r.m->WarningText.get(), " Initial run finished       ");  // the letters went on to the end
  kread(*r.m);
  EXPECT_EQ(r.m->flags.FlowFailed.load(), 0);
}

TEST(Batch, UnreadableControlFileEndsWithMinusFour) {
  CaseDir dir;
  std::filesystem::create_directory(dir / "control");
  EXPECT_EQ(runBatch(dir.path()).code, shellCode(-4));
  EXPECT_EQ(dir.read("boogie"), "Error, cannot open file 'control'\n");
}

TEST(Batch, MissingCaseFolderIsRefused) {
  CaseDir dir;
  EXPECT_EQ(runBatch(dir / "no-such-folder").code, 2);
}

}  // namespace
}  // namespace nivra
