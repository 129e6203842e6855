// No output follows a symbolic link out of the case folder: real
// nivra2-batch runs with the log, the residual log and the control file as
// links to files outside. (Input a run cannot take, and the user's files
// it leaves alone, are the table of failed_run_test.cpp.) And the walk over
// the data sets that name a discharge group, a sediment size or a
// water-quality component: one that names what the case lacks is refused
// before anything is computed, or told on the terminal. And the letters of
// F 2 that make the grid again after U read it, in one pass or two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bed_weighing.h"
#include "example_case.h"
#include "support/control_fixture.h"
#include "support/joined_reach.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;
using test::Ended;

// "boogie", "reslog" (F 293) and "control" as symbolic links to files
// outside the case folder: the run writes through none of them, the files
// outside stay as they were and a dangling link makes no file appear. A
// log or residual log it cannot open ends the run with its code; a control
// read through a link is only read.
TEST(InputRefusal, NoOutputFollowsASymbolicLinkOutOfTheFolder) {
  struct Link {
    const char* name;  // the link in the case folder
    bool dangling;     // its target does not exist
    const char* control;
    int code;
    const char* err;
  } links[] = {
      {"boogie", false, "F 2 X\n", 253, "nivra2-batch: stopped with code 253: cannot open file 'boogie'\n"},
      {"reslog", false, "F 2 X\nF 293 1\n", 252,
       "nivra2-batch: stopped with code 252: Error, cannot open file 'reslog'\n"},
      {"control", true, nullptr, 252, "nivra2-batch: stopped with code 252: Error, cannot open file 'control'\n"},
      {"control", false, nullptr, 0, ""},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(std::string(l.name) + (l.dangling ? " (dangling)" : ""));
    CaseDir outside, dir;
    const std::string victim = l.control ? "the user's own file\n" : "F 2 X\n";
    if (!l.dangling) outside.write("victim", victim);
    if (l.control) dir.write("control", l.control);
    fs::create_symlink(outside / "victim", dir / l.name);
    const Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, l.code) << r.err;
    EXPECT_EQ(r.err, l.err);
    if (l.dangling)
      EXPECT_FALSE(fs::exists(outside / "victim"));
    else
      EXPECT_EQ(outside.read("victim"), victim);
    EXPECT_TRUE(fs::is_symlink(dir / l.name));
  }
}

// The data sets that name a size or a component, read on a case of one
// sediment size (G 1) and, where the row adds F 50 2, two components: a
// name the case has is taken without a word, one it lacks is refused with
// 1 and a message naming the data set, or told naming it (the values of a
// size beyond G 1 are kept in tables the computation never reads).
TEST(InputRefusal, DataSetsNamingASizeOrComponentTheCaseLacksAreRefusedOrTold) {
  enum Outcome { Taken, Refused, Told };
  struct Row {
    const char* what;
    std::string dataSets;
    Outcome outcome;
    std::string said;  // a piece of the log
  };
  const Row rows[] = {
      {"M of the case's size", "M 1 1 0.1\n", Taken, ""},
      {"M of a size beyond G 1", "M 1 2 0.1\n", Refused, "Error for M 1 2 data set"},
      {"M of entry 0 without components", "M 1 0 0.1\n", Told,
       "Warning: M 1 0 of control names entry 0, which is no water-quality component of F 50 (the case has 0) and "
       "no sediment size of G 1 (the case has 1); it is not used"},
      {"M of component 0", "F 50 2\nM 1 0 0.1\n", Taken, ""},
      {"M of component 0 given before F 50", "M 3 0 0.1\nF 50 2\n", Taken, ""},
      {"M of neither", "F 50 2\nM 1 2 0.1\n", Refused, "Error for M 1 2 data set"},
      {"M of group 10", "M 10 1 0.1\n", Refused, "Error for M 10 data set"},
      {"Q of a component beyond F 50", "F 50 2\nQ 0 2 oxygen\n", Refused, "Input error for Q 0 in control"},
      {"I of a size beyond G 1", "I 2 0.1\n", Refused, "Input error for I in control"},
      {"S of the case's size", "S 1 0.001 0.01\n", Taken, ""},
      {"S of a size beyond G 1", "S 1 0.001 0.01\nS 2 0.0005 0.005\n", Told,
       "Warning: S 2 of control gives a diameter and a fall velocity to sediment size 2, and G 1 gives the case 1 "
       "sizes; it is not used"},
      {"N of a size beyond G 1", "N 0 1 1\nN 0 3 0.5\n", Told,
       "Warning: N 0 3 of control gives a fraction to sediment size 3"},
      {"G 31 of a size beyond G 1", "G 31 4 0.5\n", Told,
       "Warning: G 31 4 of control gives an inflow concentration factor to sediment size 4"},
      {"F 131 of a size beyond G 1", "F 131 2 5\n", Told,
       "Warning: F 131 2 of control gives a cohesion to sediment size 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const test::ControlRead r = test::readControl("G 1 10 10 5 1\n" + row.dataSets);
    EXPECT_EQ(r.exited, row.outcome == Refused) << r.log;
    if (row.outcome == Refused) {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.model->log.lastFatal().message.find(row.said), std::string::npos) << r.log;
    } else if (row.outcome == Told) {
      EXPECT_NE(r.log.find(row.said), std::string::npos) << r.log;
    } else {
      EXPECT_EQ(r.log.find(" of control gives "), std::string::npos) << r.log;
    }
  }
}

// The M data sets give discharge groups of the grid an inflow concentration:
// one of a group the grid lacks (the examples have groups 1 and 2, from
// F 314) stops the letter that would take it in before it computes, naming
// the data set and the groups the grid has; nothing is written over.
TEST(InputRefusal, AnMDataSetOfAGroupTheGridLacksStopsItsLetter) {
  struct Row {
    const char* example;
    const char* from;
    const char* to;
    const char* letters;  // F 2: the grid with its groups, then the letter
    const char* said;
  };
  const Row rows[] = {
      {"sediment", "M 1 1 0.001", "M 3 1 0.001", "YHUSX",
       "Error: M 3 1 of control gives discharge group 3 an inflow concentration, and the grid has no group 3 (its "
       "groups: 1, 2); nothing would flow in with it\n"},
      {"waterquality", "M 1 1 10.0", "M 4 1 10.0", "YHUCX", "Error: M 4 1 of control gives discharge group 4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.example);
    CaseDir dir;
    test::copyExample(row.example, dir);
    const std::string control =
        test::withF2(test::replaced(test::exampleFile(row.example, "control"), row.from, row.to), row.letters);
    ASSERT_NE(control, "");
    dir.write("control", control);
    const Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("result")) << "a letter after the refusal wrote the results";
  }
}

// The other data sets that give a discharge group a value: of a group the
// grid lacks they give nothing, and once U has read the grid and its groups
// the terminal is told, naming each; the run goes on.
TEST(InputRefusal, DataSetsOfGroupsTheGridLacksAreToldOnceTheGroupsAreRead) {
  CaseDir dir;
  test::copyExample("sediment", dir);
  dir.write("control", test::withF2(test::exampleFile("sediment", "control"), "YHUX") +
                           "F 237 3 10\nF 263 4 1\nG 12 5 1.0\nF 237 2 10\n");
  const Ended r = test::runBatch(dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  const char* said[] = {
      "Warning: F 237 3 of control gives discharge group 3 a discharge, and the grid has no group 3 (its groups: 1, "
      "2); it is not used\n",
      "Warning: F 263 4 of control gives discharge group 4 a boundary condition",
      "Warning: G 12 5 of control gives discharge group 5 inflow concentration fractions",
  };
  for (const char* piece : said) EXPECT_NE(r.err.find(piece), std::string::npos) << piece << "\n" << r.err;
  EXPECT_EQ(test::occurrences(r.err, "Warning: "), 3u) << r.err;  // groups 1 and 2 are the grid's
}

// What the terminal is told is not used leaves the run as it is without
// it: the sediment example (10 steps) with one such data set added writes
// every file as the run without it does, the log aside, and the terminal
// names the data set. A group that takes no water (group 3, which the grid
// lacks, and the outflow group 2 for an inflow concentration) and a size
// beyond the one of G 1 are given values no computation may read.
TEST(InputRefusal, DataSetsToldAsNotUsedLeaveEveryFileAsTheRunWithoutThem) {
  struct Row {
    const char* dataSet;
    const char* told;
  };
  const Row rows[] = {
      {"F 237 3 0.001", "Warning: F 237 3 of control gives discharge group 3 a discharge"},
      {"F 263 3 1", "Warning: F 263 3 of control gives discharge group 3 a boundary condition"},
      {"G 12 3 1.0", "Warning: G 12 3 of control gives discharge group 3 inflow concentration fractions"},
      {"M 2 1 0.001",
       "Warning: M 2 1 of control gives discharge group 2 an inflow concentration, and group 2 takes no inflow (an "
       "outflow group); nothing flows in with it, and it is not used\n"},
      {"M 1 0 0.1", "Warning: M 1 0 of control names entry 0"},
      {"S 2 0.0001 0.01", "Warning: S 2 of control gives a diameter and a fall velocity to sediment size 2"},
      {"N 0 2 0.5", "Warning: N 0 2 of control gives a fraction to sediment size 2"},
      {"G 31 2 0.5", "Warning: G 31 2 of control gives an inflow concentration factor to sediment size 2"},
      {"F 131 2 5", "Warning: F 131 2 of control gives a cohesion to sediment size 2"},
  };
  const std::string control = test::replaced(test::exampleFile("sediment", "control"), "K 1 60 5", "K 1 10 5");
  ASSERT_NE(control, "");
  const auto run = [&control](const std::string& dataSet, CaseDir& dir) {
    test::copyExample("sediment", dir);
    dir.write("control", control + dataSet);
    return test::runBatch(dir.path());
  };
  CaseDir without;
  const Ended plain = run("", without);
  ASSERT_EQ(plain.code, 0) << plain.err;
  const auto files = test::folderFiles(without.path());
  ASSERT_TRUE(files.count("bedres.t") && files.count("result")) << "the run wrote no bed or flow";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dataSet);
    CaseDir dir;
    const Ended r = run(std::string(row.dataSet) + "\n", dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::occurrences(r.err, row.told), 1u) << r.err;
    const auto written = test::folderFiles(dir.path());
    for (const auto& [name, text] : files) {
      if (name == "control") continue;
      const auto it = written.find(name);
      EXPECT_TRUE(it != written.end() && it->second == text) << name << " differs from the run without the data set";
    }
    EXPECT_EQ(written.size(), files.size());
  }
}

// Every size of G 1 needs its diameter: the sediment run refuses a size
// without its S data set at its start, naming it, as letter I does, where
// it computed the size as a grain of diameter 0.
TEST(InputRefusal, ASizeWithoutItsDiameterStopsTheSedimentRunNamingItsSDataSet) {
  struct Row {
    const char* what;
    const char* sizes;  // in place of the example's S 1
    const char* said;
  };
  const Row rows[] = {
      {"size 2 without S", "S 1 0.0002 0.02",
       "Error: the sediment transport is computed for every sediment size of G 1, and the control file gives no "
       "diameter for size 2 (S 2)\n"},
      {"size 2 of diameter 0", "S 1 0.0002 0.02\nS 2 0 0.01", "gives no diameter for size 2 (S 2)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string control = test::exampleFile("sediment", "control");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"G 1 45 10 11 1", "G 1 45 10 11 2"},
                                   {"N 0 1 1.0", "N 0 1 0.6\nN 0 2 0.4"},
                                   {"M 1 1 0.001", "M 1 1 0.0004\nM 1 2 0.0006"},
                                   {"S 1 0.0002 0.02", row.sizes}})
      control = test::replaced(control, from, to);
    ASSERT_NE(control, "");
    CaseDir dir;
    test::copyExample("sediment", dir);
    dir.write("control", control);
    const Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("bedres.t") || dir.exists("result")) << "the sediment run computed";
  }
}

// The folder a clear-water run starts in: the sediment example's files,
// and for letters that begin by reading the grid (U) the grid file of
// another run before them.
enum class Folder {
  Example,       // the grid F 2 YHX wrote into it
  WindowMoved,   // the grid F 2 YHX wrote under the refined window F 130 15 18 4 4, the control's moved to 30 38
  JoinedAcross,  // the reach in two blocks joined across at i = 5: unstruc with its groups, koomin numbered as
                 // the blocks (makeJoinedGrid), the example's koosurf beside them, no F 314
};

// A clear-water run of the sediment example: its exit code and stderr, its
// log, the cells of the grid file its folder holds at the end, and the
// files of the folder (but the log) before and after the run.
struct ClearWater {
  int code = -1;
  std::string err, log;
  int gridFileCells = 0;
  std::map<std::string, std::string> before, after;
};

// The names of the files that two takes of a folder do not hold alike
// (changed, appeared or gone), " "-separated; "" when none.
std::string filesChanged(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, text] : after)
    if (auto it = before.find(name); it == before.end() || it->second != text) names += " " + name;
  for (const auto& [name, text] : before)
    if (!after.count(name)) names += " " + name;
  return names;
}

// The example's control in clear water, four steps, for the folder.
std::string clearWaterControl(Folder folder) {
  std::string control = test::replaced(
      test::replaced(test::exampleFile("sediment", "control"), "M 1 1 0.001", "M 1 1 0"), "K 1 60 5", "K 1 4 5");
  if (folder == Folder::WindowMoved) control = test::replaced(control, "G 1 45 10 ", "G 1 45 20 ");
  if (folder == Folder::JoinedAcross)
    control = test::withoutLines(test::replaced(control, "G 1 45 10 ", "G 1 45 16 "), "F 314 ");
  EXPECT_NE(control, "");
  return control;
}

// Lays the folder's files into `dir`; "" or what failed.
std::string layFolder(Folder folder, const CaseDir& dir, const std::string& control, bool gridFirst) {
  test::copyExample("sediment", dir);
  if (folder == Folder::JoinedAcross) {
    const fs::path example = fs::path(NIVRA_SOURCE_DIR) / "examples" / "sediment";
    return test::makeJoinedGrid(example, dir, test::Cut::Across, {}, 1);
  }
  if (!gridFirst) return "";
  const std::string window = folder == Folder::WindowMoved ? "F 130 15 18 4 4\n" : "";
  dir.write("control", test::withF2(control, "YHX") + window);
  const Ended r = test::runBatch(dir.path());
  return r.code == 0 ? "" : "F 2 YHX: " + r.err;
}

// The run with the letters given in the folder.
ClearWater clearWaterRun(const std::string& letters, const std::string& extra = "", Folder folder = Folder::Example) {
  CaseDir dir;
  const std::string control = clearWaterControl(folder);
  const std::string failed = layFolder(folder, dir, control, letters.starts_with('U'));
  EXPECT_EQ(failed, "");
  const std::string window = folder == Folder::WindowMoved ? "F 130 30 38 4 4\n" : "";
  dir.write("control", test::withF2(control, letters) + extra + window);
  ClearWater run;
  // the log, the control and its echo control.new, which every run writes, left out
  run.before = test::folderFiles(dir.path(), {"boogie", "control", "control.new"});
  const Ended r = test::runBatch(dir.path());
  run.code = r.code, run.err = r.err, run.log = dir.read("boogie");
  run.after = test::folderFiles(dir.path(), {"boogie", "control", "control.new"});
  std::sscanf(dir.read("unstruc").c_str(), "%*d %d", &run.gridFileCells);
  return run;
}

// The sand a continuity table of a sediment run has not accounted for:
// what came in, less what went out, what the water holds more than the
// `held` it held at the run's start, and what the bed took.
double unaccounted(const test::SizeBalance& b, double held) { return b.in - b.out - (b.susp - held) - b.change; }

// The water of the example's reach, 200 m long, 20 m wide and 1.5 m deep
// (m3): every sediment pass computes on a grid that holds it once.
constexpr double ReachWater = 200.0 * 20.0 * 1.5;

// Whether a run logged `passes` "Volume of geometry" lines, one a
// sediment pass, each of the reach's water.
bool eachPassHoldsTheReachOnce(const std::string& log, size_t passes) {
  const std::string key = "Volume of geometry: ";
  size_t found = 0;
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1), ++found)
    if (std::fabs(std::strtod(log.c_str() + at + key.size(), nullptr) - ReachWater) > 1e-6 * ReachWater)
      return false;
  return found == passes;
}

// A grid that Y makes again after U read one is the grid U read, whether
// an earlier Y made the grid U read (F 2 YHUYSX) or U read it first
// (UYSX, and UYHUSX, which writes it into the grid file for the later
// runs): the reach's water once, its bed eroded as the grid read erodes
// it (YHUSX), the bed change weighed from the grid's levels that of the
// balance, the grid file of as many cells as the one read. Where the files
// read with U's grid do not fit the grid Y makes (the reach in two joined
// blocks: koomin names points of the two blocks; a refined window moved
// since the grid file was written: its points' bed and levels are the
// window's of the grid read), the run stops with 1 before any letter
// computes a step or writes (H before it, S in the pass before Y, F 20 2),
// the reason on the terminal and in the log, every file of the folder as
// it was. A
// second pass of the letters (F 20 2: U in the first pass only, so the
// second pass's Y makes the grid again after U) erodes on and keeps the
// sand of both passes: each table's sand since the start of its pass is
// accounted for, and the pass erodes alike whether Y or U came first
// (YHUS, USY).
TEST(InputRefusal, SedimentOnAGridMadeAgainErodesAsOnTheGridRead) {
  const ClearWater readRun = clearWaterRun("YHUSX");
  ASSERT_EQ(readRun.code, 0) << readRun.err;
  const test::SizeBalance read = test::lastBalance(readRun.log, 1);
  ASSERT_TRUE(read.found);
  EXPECT_LT(read.change, -100.0);  // kg: the clear water takes sand from the bed
  struct Row {
    const char* letters;
    Folder folder = Folder::Example;
    bool twoPasses = false;  // F 20 2
    bool refused = false;
  };
  const Row rows[] = {
      {"YHUSX"},
      {"YHUYSX"},
      {"UYSX"},
      {"UYHUSX"},
      {"UYSX", Folder::JoinedAcross, false, true},
      {"UYHUSX", Folder::JoinedAcross, false, true},
      {"USY", Folder::JoinedAcross, true, true},
      {"UYSX", Folder::WindowMoved, false, true},
  };
  for (const Row& row : rows) {
    const char* folder = row.folder == Folder::JoinedAcross  ? "two blocks joined across"
                         : row.folder == Folder::WindowMoved ? "the window moved"
                                                             : "the example";
    SCOPED_TRACE(std::string(row.letters) + (row.twoPasses ? " with F 20 2, " : ", ") + folder);
    const ClearWater run = clearWaterRun(row.letters, row.twoPasses ? "F 20 2\n" : "", row.folder);
    if (row.refused) {
      EXPECT_EQ(run.code, 1) << run.err;
      const char* words = "does not fit the files letter U read with its grid";
      EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
      EXPECT_NE(run.log.find(words), std::string::npos);
      EXPECT_EQ(run.log.find("Continuity: "), std::string::npos) << "a step computed";
      EXPECT_EQ(filesChanged(run.before, run.after), "") << "files of the folder written";
      continue;
    }
    EXPECT_EQ(run.code, 0) << run.err;
    const test::SizeBalance again = test::lastBalance(run.log, 1);
    ASSERT_TRUE(again.found);
    EXPECT_TRUE(eachPassHoldsTheReachOnce(run.log, 1)) << "a grid of other water than the reach";
    EXPECT_NEAR(again.change, read.change, 1e-3 * std::fabs(read.change));
    EXPECT_NEAR(again.out, read.out, 1e-3 * read.out);
    // "Total change in bed levels: ... qubic meters or ... kg"
    EXPECT_NEAR(test::lastLogValue(run.log, " qubic meters or "), again.change, 1e-3 * std::fabs(again.change));
    EXPECT_EQ(run.gridFileCells, readRun.gridFileCells);
  }

  std::vector<std::vector<test::SizeBalance>> passes;
  for (const char* letters : {"YHUS", "USY"}) {
    SCOPED_TRACE(letters);
    const ClearWater run = clearWaterRun(letters, "F 20 2\n");
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<test::SizeBalance> steps = test::everyBalance(run.log);
    ASSERT_EQ(steps.size(), 8u);  // one table a step, four steps a pass
    EXPECT_TRUE(eachPassHoldsTheReachOnce(run.log, 2)) << "a pass on other water than the reach";
    // Each pass's tables count from its start; the second starts with the
    // water the first left.
    const test::SizeBalance firstEnd = steps[3], secondEnd = steps[7];
    EXPECT_LT(secondEnd.change, -10.0) << "the second pass eroded nothing";
    for (const auto& [end, held] : {std::pair{firstEnd, 0.0}, std::pair{secondEnd, firstEnd.susp}}) {
      const double moved = std::fabs(end.change) + std::fabs(end.susp - held) + end.out;
      EXPECT_LT(std::fabs(unaccounted(end, held)), 0.01 * moved);
    }
    passes.push_back(steps);
  }
  for (size_t k = 0; k < passes[0].size(); ++k)
    EXPECT_NEAR(passes[1][k].change, passes[0][k].change, 1e-3 * std::fabs(passes[0][k].change) + 1e-3)
        << "step " << k + 1 << " of the two passes";
}

}  // namespace
}  // namespace nivra
