// A grid made again from koosurf after letter U read the grid file (Y
// after U) on the output of an earlier run whose case the user changed
// since: the run computes what the same letters in the order that needs no
// check compute on the same folder (Y first, its grid written and read
// back), or stops at its start with every file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bed_weighing.h"
#include "model/c_locale.h"
#include "example_case.h"
#include "support/joined_reach.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;
using test::Ended;

// The files the answer of a run is in.
const std::vector<std::string> SedimentAnswer = {"result", "bedres.t", "con2res.new"};
const std::vector<std::string> FlowAnswer = {"result", "bedres.t", "ParaView3U.vtk"};

// The files of a folder a run must leave as they were when it stops at its
// start: all but the log, the control and its echo, which every run writes.
std::map<std::string, std::string> caseFiles(const fs::path& dir) {
  return test::folderFiles(dir, {"boogie", "control", "control.new"});
}

struct Outcome {
  int code = -1;
  std::string err;
  std::map<std::string, std::string> before, after;
};

// `letters` (and `extra` data sets) on a copy of `folder`.
Outcome runOnCopy(const CaseDir& folder, const std::string& letters, const std::string& extra = "") {
  CaseDir dir;
  fs::copy(folder.path(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  dir.write("control", test::withF2(folder.read("control"), letters) + extra);
  Outcome o;
  o.before = caseFiles(dir.path());
  const Ended r = test::runBatch(dir.path());
  o.code = r.code, o.err = r.err;
  o.after = caseFiles(dir.path());
  return o;
}

// A line of a file, edited: the first line starting with `lead` becomes
// `line`.
void editLine(const CaseDir& dir, const std::string& name, const std::string& lead, const std::string& line) {
  const std::string text = dir.read(name);
  const size_t at = text.find("\n" + lead);
  ASSERT_NE(at, std::string::npos) << lead;
  const size_t end = text.find('\n', at + 1);
  dir.write(name, text.substr(0, at + 1) + line + text.substr(end));
}

// A change the user makes to the case between the first run and the one
// on its output: the control of the first run (`first`, from the
// example's), and the edit of the folder after it.
using ControlEdit = std::function<std::string(const std::string&)>;
using FolderEdit = std::function<void(const CaseDir&)>;
struct Change {
  const char* what;
  ControlEdit first;
  FolderEdit after;
};

ControlEdit replacing(const std::string& from, const std::string& to) {
  return [=](const std::string& control) { return test::replaced(control, from, to); };
}

// The control's edit after the first run.
FolderEdit inControl(const ControlEdit& edit) {
  return [=](const CaseDir& d) {
    const std::string control = edit(d.read("control"));
    ASSERT_NE(control, "");
    d.write("control", control);
  };
}

// A point of koosurf, edited after the first run.
FolderEdit koosurfPoint(const std::string& lead, const std::string& line) {
  return [=](const CaseDir& d) { editLine(d, "koosurf", lead, line); };
}

// The form and the Y-first form that needs no check, and whether the
// form computes (its answer byte for byte that form's) or stops at its
// start (exit 1, every file as it was, the reason told).
struct Form {
  const char* letters;
  const char* yFirst;
  bool computes;
};

void expectAsItsYFirstForm(const CaseDir& folder, const Form& f, const std::vector<std::string>& answer) {
  SCOPED_TRACE(f.letters);
  const Outcome run = runOnCopy(folder, f.letters);
  if (!f.computes) {
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("does not fit the files letter U read with its grid"), std::string::npos) << run.err;
    EXPECT_TRUE(run.after == run.before) << "a file of the folder was written";
    return;
  }
  const Outcome oracle = runOnCopy(folder, f.yFirst);
  ASSERT_EQ(oracle.code, 0) << oracle.err;
  ASSERT_EQ(run.code, 0) << run.err;
  for (const std::string& name : answer) {
    ASSERT_TRUE(run.after.count(name)) << name;
    EXPECT_TRUE(run.after.at(name) == oracle.after.at(name)) << name << " is not " << f.yFirst << "'s";
  }
}

// The sediment example, four steps, after its first run (F 2 YHUSX) with
// the control `first` makes of the example's.
void sedimentFirstRun(const CaseDir& dir, const ControlEdit& first) {
  test::copyExample("sediment", dir);
  std::string control = test::replaced(test::exampleFile("sediment", "control"), "K 1 60 5", "K 1 4 5");
  if (first) control = first(control);
  ASSERT_NE(control, "");
  dir.write("control", control);
  const Ended r = test::runBatch(dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
}

// On the sediment example: a change that leaves the files read with the
// grid fitting every grid Y makes computes as Y first (other levels, F 64,
// a window taken out, a bed raised or lowered above the non-erodible
// level, and H between them and a U that reads the grid again, groups laid
// anew by F 314). It stops where they do not fit: a window Y adds or
// moves takes the bed and the levels of the window read, a bed lowered
// below koomin lowers the level the grid read kept, a point moved takes
// the areas of the grid read, and a grid of fewer surfaces than the
// groups list makes a grid file that could not be read back (H).
TEST(GridMadeAfterRead, ASedimentRunComputesAsYFirstOrStopsAtItsStart) {
  const ControlEdit wide = replacing("G 1 45 10 11 1", "G 1 45 20 11 1");
  const ControlEdit withWindow = [=](const std::string& c) { return wide(c) + "F 130 15 18 4 4\n"; };
  const std::vector<std::pair<Change, std::vector<Form>>> rows = {
      {{"the same case", {}, {}}, {{"UYSX", "YHUYSX", true}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"14 levels", {}, inControl(replacing("G 1 45 10 11 1", "G 1 45 10 14 1"))},
       {{"UYSX", "YHUYSX", true}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"9 levels", {}, inControl(replacing("G 1 45 10 11 1", "G 1 45 10 9 1"))},
       {{"UYSX", "YHUYSX", true}, {"UYHUSX", "YHUYHUSX", false}}},
      {{"F 64 5", {}, inControl([](const std::string& c) { return c + "F 64 5\n"; })},
       {{"UYSX", "YHUYSX", true}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"a window taken out", withWindow, inControl([](const std::string& c) { return test::withoutLines(c, "F 130 "); })},
       {{"UYSX", "YHUYSX", true}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"a window added", wide, inControl([](const std::string& c) { return c + "F 130 15 18 4 4\n"; })},
       {{"UYSX", "YHUYSX", false}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"a window moved", withWindow, inControl(replacing("F 130 15 18 4 4", "F 130 30 38 4 4"))},
       {{"UYSX", "YHUYSX", false}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"a bed lowered 0.3 m", {}, koosurfPoint("20 5 ", "20 5 95.000000 16.000000 9.605000 11.405000")},
       {{"UYSX", "YHUYSX", true}, {"UYHUSX", "YHUYHUSX", true}}},
      {{"a bed lowered below koomin", {}, koosurfPoint("20 5 ", "20 5 95.000000 16.000000 8.800000 11.405000")},
       {{"UYSX", "YHUYSX", false}, {"UYHUSX", "YHUYHUSX", false}}},
      {{"a point moved 5 mm", {}, koosurfPoint("20 3 ", "20 3 95.005000 8.000000 9.905000 11.405000")},
       {{"UYSX", "YHUYSX", false}, {"UYHUSX", "YHUYHUSX", true}}},
  };
  for (const auto& [change, forms] : rows) {
    SCOPED_TRACE(change.what);
    CaseDir folder;
    sedimentFirstRun(folder, change.first);
    if (change.after) change.after(folder);
    if (testing::Test::HasFatalFailure()) return;
    for (const Form& f : forms) expectAsItsYFirstForm(folder, f, SedimentAnswer);
  }
}

// The flume of the sediment example with a trench 0.79 m deep across
// grid lines 20 to 22 (koomin as deep under it), its grid made by F 64 11
// and regenerated at every step (F 99 1), after runs of ten steps in a
// row (F 2 YHUSHX, then USHX, each writing the grid of its moved bed): its
// bed moved far enough that columns gained cells, so the grid file holds
// another grid than the one Y makes from koosurf. The files read with it
// fit the grid Y makes all the same (the levels of koomin lie below both
// beds; the groups are found anew at the first step): UYSX computes the
// answer of YHUYSX.
TEST(GridMadeAfterRead, ASedimentRunOnTheGridOfABedThatGainedCellsComputesAsYFirst) {
  CaseDir folder;
  test::copyExample("sediment", folder);
  const auto deepened = [](const std::string& text, int values) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at) + 1;
      int i = 0, j = 0;
      double v[4] = {};
      const std::string line = text.substr(at, end - at);
      const int got = std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &v[0], &v[1], &v[2], &v[3]);
      if (got == 2 + values && i >= 20 && i <= 22) {
        v[2] -= 0.79;
        out += values == 4 ? cformat("%d %d %lf %lf %lf %lf\n", i, j, v[0], v[1], v[2], v[3])
                           : cformat("%d %d %lf %lf %lf\n", i, j, v[0], v[1], v[2]);
      } else {
        out += line;
      }
      at = end;
    }
    return out;
  };
  folder.write("koosurf", deepened(folder.read("koosurf"), 4));
  folder.write("koomin", deepened(folder.read("koomin"), 3));
  const std::string control = test::replaced(test::exampleFile("sediment", "control"), "K 1 60 5", "K 1 5 5") +
                              "F 64 11\nF 99 1\n";
  for (int run = 1; run <= 10; ++run) {
    folder.write("control", test::withF2(control, run == 1 ? "YHUSHX" : "USHX"));
    const Ended r = test::runBatch(folder.path());
    ASSERT_EQ(r.code, 0) << "run " << run << ": " << r.err;
  }
  const auto cells = [](const CaseDir& d) {
    int n = 0;
    std::sscanf(d.read("unstruc").c_str(), "%*d %d", &n);
    return n;
  };
  CaseDir made;
  fs::copy(folder.path(), made.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  made.write("control", test::withF2(control, "YHX"));
  ASSERT_EQ(test::runBatch(made.path()).code, 0);
  ASSERT_NE(cells(folder), cells(made)) << "the bed did not move far enough to change the grid";
  folder.write("control", control);
  expectAsItsYFirstForm(folder, {"UYSX", "YHUYSX", true}, SedimentAnswer);
}

// The channel example (300 iterations) after its first run (F 2 YHUWX): a
// water-flow run takes the column tables and the groups' surfaces of the
// grid read as they stand. A point moved 1 cm, or the depth-averaged
// layer of F 68 added (which the grid file does not hold), leaves them the
// grid Y makes: UYWMX computes the answer of YHUYWMX. Other levels or
// another F 64 make other cells: the run stops at its start.
TEST(GridMadeAfterRead, AWaterFlowRunComputesAsYFirstOrStopsAtItsStart) {
  const std::vector<std::pair<Change, bool>> rows = {
      {{"the same case", {}, {}}, true},
      {{"a point moved 1 cm", {}, koosurfPoint("20 3 ", "20 3 95.010000 8.000000 9.905000 11.905000")}, true},
      {{"F 68 1 added", {}, inControl([](const std::string& c) { return c + "F 68 1\n"; })}, true},
      {{"13 levels", {}, inControl(replacing("G 1 45 20 11 1", "G 1 45 20 13 1"))}, false},
      {{"F 64 5", {}, inControl([](const std::string& c) { return c + "F 64 5\n"; })}, false},
  };
  for (const auto& [change, computes] : rows) {
    SCOPED_TRACE(change.what);
    CaseDir folder;
    test::copyExample("channel", folder);
    folder.write("control", test::replaced(test::exampleFile("channel", "control"), "K 1 5000 5", "K 1 300 5"));
    ASSERT_EQ(test::runBatch(folder.path()).code, 0);
    if (change.after) change.after(folder);
    if (testing::Test::HasFatalFailure()) return;
    expectAsItsYFirstForm(folder, {"UYWMX", "YHUYWMX", computes}, FlowAnswer);
  }
}

// The letters before a Y after U compute on the grid U read exactly as
// without that Y, though the grid Y makes is made first (F 2 USY with
// F 20 2, to stop before the first pass where it would not fit): on a
// grid file whose water is 0.3 m shallower than koosurf's, grid levels
// from the largest depth (F 64 11) made again at every step (F 99 1), the
// first pass gives the tables of USX to their last digit, and the second
// computes on the deeper water of the grid Y makes. A result written
// before a Y that no letter works on after it (UMYX) is UMX's.
TEST(GridMadeAfterRead, TheLettersBeforeYComputeOnTheGridRead) {
  CaseDir folder;
  test::copyExample("sediment", folder);
  const std::string control = test::replaced(test::exampleFile("sediment", "control"), "K 1 60 5", "K 1 4 5") +
                              "F 64 11\nF 99 1\n";
  folder.write("control", test::withF2(control, "YHX"));
  ASSERT_EQ(test::runBatch(folder.path()).code, 0);
  std::string raised;
  const std::string koosurf = folder.read("koosurf");
  for (size_t at = 0; at < koosurf.size();) {
    const size_t end = koosurf.find('\n', at) + 1;
    int i = 0, j = 0;
    double x = 0, y = 0, bed = 0, water = 0;
    if (std::sscanf(koosurf.c_str() + at, "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &water) == 6)
      raised += cformat("%d %d %lf %lf %lf %lf\n", i, j, x, y, bed, water + 0.3);
    at = end;
  }
  folder.write("koosurf", raised);
  folder.write("control", control);
  const auto logOf = [&](const std::string& letters, const std::string& extra) {
    CaseDir dir;
    fs::copy(folder.path(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dir.write("control", test::withF2(control, letters) + extra);
    const Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, 0) << letters << ": " << r.err;
    return std::pair{dir.read("boogie"), dir.exists("bedres.t") ? dir.read("bedres.t") : std::string()};
  };
  const std::vector<test::SizeBalance> alone = test::everyBalance(logOf("USX", "").first);
  const std::vector<test::SizeBalance> twice = test::everyBalance(logOf("USY", "F 20 2\n").first);
  ASSERT_EQ(alone.size(), 4u);
  ASSERT_EQ(twice.size(), 8u);
  for (size_t k = 0; k < alone.size(); ++k) {
    SCOPED_TRACE(k);
    const test::SizeBalance &a = alone[k], &b = twice[k];
    EXPECT_TRUE(a.in == b.in && a.out == b.out && a.susp == b.susp && a.change == b.change);
  }
  EXPECT_EQ(logOf("UMYX", "").second, logOf("UMX", "").second) << "bedres.t of UMYX is not UMX's";
}

}  // namespace
}  // namespace nivra
