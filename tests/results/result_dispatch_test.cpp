// The result-writer dispatcher: which writers run, in which order, for
// the values of F 329, the print codes of F 48 and F 212; the result-writing
// flag while it runs; a diagnostic file that cannot be opened ends it; and
// with the writers of this build, the files of a default case, of a series
// and of the ParaView print codes, and the report of a writer this build
// lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "model/cells_to_write.h"
#include "model/model.h"
#include "model/not_available.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using Calls = std::vector<std::string>;

// Writers that record their name (with the mode and level they got) and
// whether the result-writing flag was up.
struct RecordingWriters {
  Calls calls;
  bool flagAlwaysUp = true;
  std::string failing;  // this one returns `failure`
  int failure = 0;

  int record(Model& m, const std::string& name) {
    calls.push_back(name);
    flagAlwaysUp = flagAlwaysUp && m.flags.ResultWriting.load() == 1;
    return name == failing ? failure : 0;
  }
  ResultWriters writers() {
    ResultWriters w;
    auto mode = [this](const char* name) {
      return [this, name](Model& m, int mode) { return record(m, std::string(name) + "(" + std::to_string(mode) + ")"); };
    };
    auto level = [this](const char* name) {
      return [this, name](Model& m, int mode, int level) {
        return record(m, std::string(name) + "(" + std::to_string(mode) + "," + std::to_string(level) + ")");
      };
    };
    auto step = [this](const char* name) { return [this, name](Model& m) { return record(m, name); }; };
    w.writeResult = mode("result");
    w.writeTecplot2D = level("tecplot2D");
    w.writeTecplotFE = mode("tecplotFE");
    w.writeParaView3D = mode("paraview3D");
    w.writeParaBed2D = mode("parabed");
    w.writeParaView2D = level("paraview2D");
    w.writeFracresNew = mode("fracres");
    w.writeCellPoints = step("cellPoints");
    w.writeBedPoints = step("bedPoints");
    w.writeInterres = mode("interres");
    w.writeOutline = step("outline");
    w.writeBedResult = step("bedres");
    w.writeHabitat = step("habitat");
    w.writeSlopingArea = step("sloping");
    w.writeDischargeCheck = step("discharge");
    w.writeProfiles = step("profiles");
    w.appendProfiles = step("appendProfiles");
    return w;
  }
};

struct Settings {
  std::vector<std::pair<int, int>> f329 = {};  // value n = v
  int F48 = 0, F212 = 0, blocks = 1;
};

Calls dispatch(const Settings& s) {
  test::CaseDir dir;
  Model m(dir.path());
  m.log.create();
  for (auto [n, v] : s.f329) m.ctl.F329List[static_cast<size_t>(n - 1)] = v;
  m.ctl.ResultFormat = s.F48;
  m.ctl.F212Option = s.F212;
  m.grid.NoBlocks = s.blocks;
  m.grid.NoCells = 1;  // a grid of cells: one of none is refused (below)
  RecordingWriters r;
  EXPECT_EQ(writeResultFiles(m, r.writers()), 0);
  EXPECT_TRUE(r.flagAlwaysUp);
  EXPECT_EQ(m.flags.ResultWriting.load(), 0);
  EXPECT_EQ(m.WarningText.get(), "have written result file  ");
  return r.calls;
}

// The three writers of every default dispatch, around the others.
Calls defaults(const Calls& between, const Calls& after = {}) {
  Calls c = {"result(1)"};
  c.insert(c.end(), between.begin(), between.end());
  c.push_back("interres(1)");
  c.push_back("bedres");
  c.insert(c.end(), after.begin(), after.end());
  return c;
}

TEST(ResultDispatch, WritersChosenByF329AndF48) {
  struct Case {
    const char* what;
    Settings settings;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {"defaults", {}, defaults({})},
      {"F 329 value 1 off", {.f329 = {{1, 0}}}, {"interres(1)", "bedres"}},
      {"F 329 value 2 off", {.f329 = {{2, 0}}}, {"result(1)", "interres(1)"}},
      {"F 329 value 2 above 1", {.f329 = {{2, 3}}}, defaults({})},
      {"F 48 7", {.F48 = 7}, defaults({"tecplot2D(1,0)"})},
      {"F 48 8: plan and finite-element files", {.F48 = 8}, defaults({"tecplot2D(1,0)", "tecplotFE(1)"})},
      {"F 48 88", {.F48 = 88}, defaults({"tecplot2D(1,0)", "tecplotFE(1)"})},
      {"F 48 87", {.F48 = 87}, defaults({"tecplot2D(1,0)"})},
      {"F 48 9", {.F48 = 9}, defaults({"tecplotFE(1)"})},
      {"F 48 89", {.F48 = 89}, defaults({"tecplotFE(1)"})},
      {"F 48 18 with three blocks", {.F48 = 18, .blocks = 3},
       defaults({"tecplot2D(1,1)", "tecplot2D(1,2)", "tecplot2D(1,3)"})},
      {"F 48 18 with F 329 value 3", {.f329 = {{3, 1}}, .F48 = 18, .blocks = 2},
       defaults({"tecplot2D(1,0)", "tecplot2D(1,1)", "tecplot2D(1,2)"})},
      {"F 48 10", {.F48 = 10}, defaults({"paraview3D(1)", "parabed(1)"})},
      {"F 48 90", {.F48 = 90}, defaults({"paraview3D(1)", "parabed(1)"})},
      {"F 48 11", {.F48 = 11}, defaults({"paraview2D(1,0)"})},
      {"F 48 91", {.F48 = 91}, defaults({"paraview2D(1,0)"})},
      {"F 48 19 with two blocks", {.F48 = 19, .blocks = 2}, defaults({"paraview2D(1,1)", "paraview2D(1,2)"})},
      {"F 48 13", {.F48 = 13}, defaults({"cellPoints"})},
      {"F 48 22", {.F48 = 22}, defaults({"bedPoints"})},
      {"F 48 17: the outline after the interpolation",
       {.F48 = 17},
       {"result(1)", "interres(1)", "outline", "bedres"}},
      {"F 48 5", {.F48 = 5}, defaults({}, {"habitat"})},
      {"F 48 15 and the line codes are the writers' own", {.F48 = 15}, defaults({})},
      {"F 48 12", {.F48 = 12}, defaults({})},
      {"F 212 8", {.F212 = 8}, defaults({}, {"sloping"})},
      {"F 212 9", {.F212 = 9}, defaults({}, {"discharge"})},
      {"F 329 values 3 to 8",
       {.f329 = {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}, .blocks = 2},
       defaults({"tecplot2D(1,0)", "tecplot2D(1,1)", "tecplot2D(1,2)", "tecplotFE(1)", "paraview3D(1)", "parabed(1)",
                 "paraview2D(1,0)", "paraview2D(1,1)", "paraview2D(1,2)"})},
      {"F 329 values 16, 9, 10 and 12",
       {.f329 = {{16, 1}, {9, 1}, {10, 1}, {12, 1}}},
       {"result(1)", "fracres(1)", "cellPoints", "bedPoints", "interres(1)", "outline", "bedres"}},
      {"F 329 value 3 = 2 is not 1", {.f329 = {{3, 2}}}, defaults({})},
      {"F 329 values 13 and 14, any value but 0", {.f329 = {{13, 2}, {14, -1}}}, defaults({}, {"habitat", "sloping"})},
      {"F 329 value 15 = 1", {.f329 = {{15, 1}}}, defaults({}, {"discharge"})},
      {"F 329 value 15 = 2", {.f329 = {{15, 2}}}, defaults({}, {"profiles"})},
      {"F 329 value 15 = 3 after the discharge check of F 212 9",
       {.f329 = {{15, 3}}, .F212 = 9},
       defaults({}, {"discharge", "appendProfiles"})},
  };
  for (const Case& c : cases) EXPECT_EQ(dispatch(c.settings), c.calls) << c.what;
}

// A diagnostic file that cannot be opened ends the dispatch there: no later
// diagnostic, no closing message, the flag down again.
TEST(ResultDispatch, ADiagnosticThatCannotBeOpenedEndsTheDispatch) {
  test::CaseDir dir;
  Model m(dir.path());
  m.log.create();
  m.ctl.F329List[12] = 1;  // habitat
  m.ctl.F329List[13] = 1;  // sloping area
  m.grid.NoCells = 1;
  RecordingWriters r;
  r.failing = "habitat";
  r.failure = DispatchEnds;
  EXPECT_EQ(writeResultFiles(m, r.writers()), 0);
  EXPECT_EQ(r.calls, defaults({}, {"habitat"}));
  EXPECT_EQ(m.flags.ResultWriting.load(), 0);
  EXPECT_EQ(m.WarningText.get(), "");
}

// A writer that fails does not stop the others; the dispatch tells.
TEST(ResultDispatch, AFailedWriterIsReportedAndTheOthersStillWrite) {
  test::CaseDir dir;
  Model m(dir.path());
  m.log.create();
  m.ctl.ResultFormat = 8;
  m.grid.NoCells = 1;
  RecordingWriters r;
  r.failing = "tecplot2D(1,0)";
  r.failure = -1;
  EXPECT_EQ(writeResultFiles(m, r.writers()), -1);
  EXPECT_EQ(r.calls, defaults({"tecplot2D(1,0)", "tecplotFE(1)"}));
  EXPECT_EQ(m.WarningText.get(), "have written result file  ");
}

// With sand slides the bottom cells of an extra block are written at rest.
TEST(ResultDispatch, SlideBlockBedsAreWrittenAtRest) {
  test::BoxChannel r;
  test::fillSyntheticFlow(r.m);
  r.m.ctl.SlideMode = 1;
  Block& b = r.m.grid.blocks[1];
  b.extra = 1;
  RecordingWriters w;
  writeResultFiles(r.m, w.writers());
  for (int col = b.bedstart; col <= b.bedend; ++col) {
    const int c = r.m.Bcellt[col];
    EXPECT_EQ(r.m.Cxvel[c], 0.0);
    EXPECT_EQ(r.m.Cyvel[c], 0.0);
    EXPECT_EQ(r.m.Czvel[c], 0.0);
    EXPECT_NE(r.m.Cxvel[r.m.Ccellt[c]], 0.0);  // the cells above keep their flow
  }
}

// ---- with the writers of this build ----

// A grid of no cells (a generation that made none, on arrays of a grid
// that had some) replaces no file: with every value of F 329 at 1 and each
// print code of F 48 and option of F 212, so that every writer of the
// dispatch is switched on, the dispatch ends with code 1 and its reason
// before any writer runs (the recording doubles), and with the writers of
// this build the user's files stay as they were and none is added.
TEST(ResultDispatch, AGridOfNoCellsIsRefusedBeforeAnyWriterRuns) {
  for (int code = 0; code <= 99; ++code) {
    SCOPED_TRACE(code);
    test::BoxChannel r;
    test::fillSyntheticFlow(r.m);
    r.m.grid.NoCells = 0;
    for (int& v : r.m.ctl.F329List) v = 1;
    r.m.ctl.ResultFormat = code;
    r.m.ctl.F212Option = code % 10;
    for (const char* name : {"result", "bedres.t", "ParaView3U.vtk", "tecplfe.dat"}) r.dir.write(name, "the user's\n");
    const auto before = test::folderFiles(r.dir.path());
    RecordingWriters doubles;
    EXPECT_EQ(test::exitCodeOf([&] { writeResultFiles(r.m, doubles.writers()); }), 1);
    EXPECT_TRUE(doubles.calls.empty());
    EXPECT_EQ(test::exitCodeOf([&] { writeResultFiles(r.m); }), 1);
    EXPECT_TRUE(test::folderFiles(r.dir.path()) == before);
    EXPECT_NE(r.log().find(NoCellsToWrite), std::string::npos);
    EXPECT_EQ(r.m.flags.ResultWriting.load(), 0);
  }
}

TEST(ResultDispatch, ADefaultDispatchWritesTheResultAndBedFiles) {
  test::BoxChannel r;
  test::fillSyntheticFlow(r.m);
  const size_t logBefore = r.log().size();
  EXPECT_EQ(writeResultFiles(r.m), 0) << r.log();
  EXPECT_TRUE(r.dir.exists("result"));
  EXPECT_TRUE(r.dir.exists("bedres.t"));
  EXPECT_EQ(r.m.WarningText.get(), "have written result file  ");
  EXPECT_EQ(r.log().find("not available", logBefore), std::string::npos) << r.log();
}

// With P 10 every dispatch keeps its own result and bed-result file.
TEST(ResultDispatch, SuccessiveDispatchesOfASeries) {
  test::BoxChannel r;
  r.m.ctl.ResultInterval = 5;
  for (int n = 0; n < 3; ++n) EXPECT_EQ(writeResultFiles(r.m), 0);
  for (const char* name : {"result.0000", "result.0001", "result.0002", "bedres.0000", "bedres.0001", "bedres.0002"})
    EXPECT_TRUE(r.dir.exists(name)) << name;
  EXPECT_FALSE(r.dir.exists("result"));
}

// A writer this build lacks says so; the files before and after it are written.
TEST(ResultDispatch, AWriterThisBuildLacksIsReported) {
  struct Case {
    const char* what;
    int value, F48;
    const char* missing;
    const char* written = "result";  // a file of this build's writers in the same dispatch
  };
  const Case cases[] = {
      {"interpolation to the points of an interpol file", 0, 0, "writeInterres: not available in this build\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxChannel r;
    r.dir.write("interpol", "M 1.0 1.0\n");
    if (c.value) r.m.ctl.F329List[static_cast<size_t>(c.value - 1)] = 1;
    r.m.ctl.ResultFormat = c.F48;
    // every writer of the dispatch is built: one stands in for a missing one
    ResultWriters writers = resultWriters();
    writers.writeInterres = [](Model& m, int) { return notAvailable(m, "writeInterres"); };
    EXPECT_LT(writeResultFiles(r.m, writers), 0);
    EXPECT_NE(r.log().find(c.missing), std::string::npos) << r.log();
    EXPECT_TRUE(r.dir.exists("result"));
    EXPECT_TRUE(r.dir.exists("bedres.t"));
    EXPECT_TRUE(r.dir.exists(c.written)) << c.written;
  }
}

// The Tecplot files: the plan file with F 48 = 8 (and the finite-element
// file with it), the finite-element file alone with F 329 value 5.
TEST(ResultDispatch, TheTecplotFiles) {
  struct Case {
    const char* what;
    int value, F48;
    std::vector<const char*> files;
  };
  const Case cases[] = {
      {"F 329 value 5", 5, 0, {"tecplfe.dat"}},
      {"F 48 = 8", 0, 8, {"tecplot2.dat", "tecplfe.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxChannel r;
    if (c.value) r.m.ctl.F329List[static_cast<size_t>(c.value - 1)] = 1;
    r.m.ctl.ResultFormat = c.F48;
    EXPECT_EQ(writeResultFiles(r.m), 0) << r.log();
    for (const char* name : c.files) EXPECT_TRUE(r.dir.exists(name)) << name;
    EXPECT_EQ(r.log().find("not available"), std::string::npos) << r.log();
  }
}

// The 3-D ParaView file brings the bed-layer file of block 1 with it.
TEST(ResultDispatch, TheParaViewFilesAndTheBedLayerFile) {
  for (int F48 : {10, 90}) {
    SCOPED_TRACE(F48);
    test::BoxChannel r;
    r.m.ctl.ResultFormat = F48;
    EXPECT_EQ(writeResultFiles(r.m), 0) << r.log();
    for (const char* name : {"result", "bedres.t", "ParaView3U.vtk", "ParaBed2D.vtk"})
      EXPECT_TRUE(r.dir.exists(name)) << name;
    EXPECT_EQ(r.log().find("not available"), std::string::npos) << r.log();
    EXPECT_EQ(r.m.WarningText.get(), "have written result file  ");
  }
}

// Every dispatch interpolates to the points of "interpol" into its own
// numbered "interres", and writes the cross sections of P 18. Without the
// file the first dispatch writes as for a list without points and says so
// in "boogie"; later ones write nothing of it.
TEST(ResultDispatch, TheInterpolationAtEveryDispatch) {
  struct Case {
    const char* what;
    bool interpol;
    bool second;  // whether the second dispatch writes its interres
  };
  const Case cases[] = {
      {"an interpol file", true, true},
      {"no interpol file", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxChannel r;
    if (c.interpol) r.dir.write("interpol", "M 1.0 1.0\n");
    r.m.ctl.NoInterresLines = 1, r.m.ctl.InterresLines[1] = 3;
    EXPECT_EQ(writeResultFiles(r.m), 0) << r.log();
    EXPECT_EQ(r.dir.read("interres.000"), "");  // the defaults ask for no point records
    EXPECT_TRUE(r.dir.exists("ParaCross_1_3.vtk"));
    EXPECT_EQ(writeResultFiles(r.m), 0) << r.log();
    EXPECT_EQ(r.dir.exists("interres.001"), c.second);
    EXPECT_EQ(r.log().find("not available"), std::string::npos) << r.log();
    EXPECT_EQ(r.log().find("Warning: Have not been able to open interpol file") != std::string::npos, !c.interpol);
  }
}

}  // namespace
}  // namespace nivra
