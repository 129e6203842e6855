// The grid, block and file commands of the document: block selection and
// rotation, the grid generation of the Generate menu on a real reach, the
// log and dialog lines of a refused grid read, and the refusal of every grid change
// while a computation holds the compute slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gui/app/menu_bar.h"
#include "gui/app/window_app.h"
#include "gui/commands/document_commands.h"
#include "model/c_locale.h"
#include "model/log.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

namespace id {
constexpr int SelectAll = 32888, SelectBlock1 = 32889, DeleteLastBlock = 33027, RotatePlus = 32990,
              RotateMinus = 32991, Generate3dGrid = 32792, GenerateBedLevels = 32944, AddGeodata = 33007,
              GeodataInfo = 33008, ReadUnstruc = 32774, ReadResult = 32825, ReadAlldata = 33117,
              WriteFracres = 33086, WriteOpenFoam = 33087, WriteKoosurf = 33106, AddBlockFromKoosurf = 33020,
              WriteUnstruc = 32775, WriteResult = 32826, WriteBedroughT = 33064;
}

// The straight reach with its grid generated and its groups read, in a
// window on scripted dialogs; exits are recorded, not taken.
struct ReachWindow {
  std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
  Model& m = *r->m;
  ScriptedModalRunner modal;
  test::RecordingHost host;
  WindowApp app{m, modal};
  std::vector<int> exits;
  ReachWindow() {
    m.exitProcess = [this](int code) { exits.push_back(code); };
    app.setHost(&host);
  }
  std::string log() const { return r->dir.read("boogie"); }
};

struct PlanPoints {
  std::vector<double> x, y, z;
};
PlanPoints planPoints(const Model& m) {
  PlanPoints p;
  for (size_t i = 0; i < m.Xgrid.rows(); ++i)
    for (size_t j = 0; j < m.Xgrid.cols(); ++j) {
      p.x.push_back(m.Xgrid(i, j));
      p.y.push_back(m.Ygrid(i, j));
      p.z.push_back(m.Zgrid(i, j, 1));
    }
  return p;
}

double totalVolume(const Model& m) {
  double v = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) v += m.Cvol[c];
  return v;
}

// ---- blocks ----

TEST(BlockCommands, SelectionShowsBlocksOneToThreeAloneAndOnlySelectsTheHigherOnes) {
  test::WindowFixture w(false);
  w.m->grid.NoBlocks = 3;
  auto visible = [&] {
    return std::vector<int>{w.m->grid.blocks[1].visible, w.m->grid.blocks[2].visible, w.m->grid.blocks[3].visible};
  };
  w.app->dispatch(id::SelectBlock1 + 1);
  EXPECT_EQ(w.m->view.SelectedBlock, 2);
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 0}));
  w.app->dispatch(id::SelectBlock1 + 4);
  EXPECT_EQ(w.m->view.SelectedBlock, 5);
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 0}));
  w.app->dispatch(id::SelectAll);
  EXPECT_EQ(w.m->view.SelectedBlock, 0);
  EXPECT_EQ(visible(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(w.m->grid.blocks[4].visible, 1);  // beyond the last block: untouched
  EXPECT_EQ(w.host.repaints, 3);
}

TEST(BlockCommands, DeleteLastBlockLowersTheCountDownToZeroAndKeepsTheRecord) {
  test::WindowFixture w(false);
  w.m->grid.NoBlocks = 2;
  w.m->grid.blocks[2].iend = 17;
  for (int expected : {1, 0, 0}) {
    w.app->dispatch(id::DeleteLastBlock);
    EXPECT_EQ(w.m->grid.NoBlocks, expected);
  }
  EXPECT_EQ(w.m->grid.blocks[2].iend, 17);
  EXPECT_EQ(w.host.repaints, 0);
}

TEST(BlockCommands, RotationTurnsEveryPointAboutTheMiddlePointAndBack) {
  ReachWindow w;
  w.m.view.SelectedBlock = 0;  // all blocks: block 1 turns
  const Block& b = w.m.grid.blocks[1];
  const int ip = b.iend / 2 + 1, jp = b.jend / 2 + 1;
  const double x0 = w.m.Xgrid(ip, jp), y0 = w.m.Ygrid(ip, jp);
  const PlanPoints before = planPoints(w.m);
  w.app.dispatch(id::RotatePlus);
  EXPECT_EQ(w.host.repaints, 1);
  const double c = std::cos(RotationStep), s = std::sin(RotationStep);
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) {
      const size_t k = i * w.m.Xgrid.cols() + j;
      const double dx = before.x[k] - x0, dy = before.y[k] - y0;
      EXPECT_NEAR(w.m.Xgrid(i, j), x0 + c * dx - s * dy, 1e-9) << i << " " << j;
      EXPECT_NEAR(w.m.Ygrid(i, j), y0 + s * dx + c * dy, 1e-9) << i << " " << j;
    }
  EXPECT_EQ(planPoints(w.m).z, before.z);  // levels stay
  w.app.dispatch(id::RotateMinus);
  const PlanPoints after = planPoints(w.m);
  for (size_t k = 0; k < before.x.size(); ++k) {
    EXPECT_NEAR(after.x[k], before.x[k], 1e-9);
    EXPECT_NEAR(after.y[k], before.y[k], 1e-9);
  }
}

TEST(BlockCommands, RotationOfABlockNotInTheTableChangesNothing) {
  ReachWindow w;
  w.m.view.SelectedBlock = 5;
  const PlanPoints before = planPoints(w.m);
  w.app.dispatch(id::RotatePlus);
  EXPECT_EQ(planPoints(w.m).x, before.x);
  EXPECT_EQ(w.host.repaints, 0);
}

// ---- the compute slot ----

TEST(DocumentCommands, GridChangesAndModelReadsAreRefusedWhileAComputationHoldsTheSlot) {
  ReachWindow w;
  test::RecordingServices services;
  w.m.services = services.services();
  w.m.flags.ComputeSlot.store(1);
  const PlanPoints before = planPoints(w.m);
  const int cells = w.m.grid.NoCells, blocks = w.m.grid.NoBlocks;
  for (int cmdId : {id::RotatePlus, id::RotateMinus, id::Generate3dGrid, id::GenerateBedLevels, id::DeleteLastBlock,
                    id::ReadUnstruc, id::ReadResult, id::ReadAlldata}) {
    w.m.WarningText.set("");
    w.app.dispatch(cmdId);
    EXPECT_EQ(w.m.WarningText.get(), CommandRefused) << cmdId;
  }
  EXPECT_TRUE(services.calls().empty());
  EXPECT_EQ(planPoints(w.m).x, before.x);
  EXPECT_EQ(planPoints(w.m).y, before.y);
  EXPECT_EQ(w.m.grid.NoCells, cells);
  EXPECT_EQ(w.m.grid.NoBlocks, blocks);
  w.m.flags.ComputeSlot.store(0);
}

// Before any control file has been read there are no arrays: every command
// still ends (a fatal end of a reader is recorded, not taken).
TEST(DocumentCommands, EveryCommandOnAModelWithoutAGridEnds) {
  for (int cmdId : {id::SelectAll, id::SelectBlock1, id::DeleteLastBlock, id::RotatePlus, id::RotateMinus,
                    id::Generate3dGrid, id::GenerateBedLevels, 32788, 32789, 32790, 32791, 33102, 33105,
                    id::AddGeodata, id::GeodataInfo, id::ReadUnstruc, id::ReadResult, 32827, id::ReadAlldata, 33116,
                    id::WriteFracres, id::WriteOpenFoam, id::WriteKoosurf}) {
    test::WindowFixture w;
    w.m->grid.NoBlocks = 1;
    w.m->grid.blocks[1] = Block{2, 5, 2, 4};
    EXPECT_TRUE(w.app->dispatch(cmdId)) << cmdId;
  }
}

// ---- Generate ----

// Turning the plan grid moves the cells but keeps the water they hold.
TEST(GenerateCommands, ThreeDimensionalGridOfATurnedReachHoldsTheSameWater) {
  ReachWindow w;
  const int cells = w.m.grid.NoCells;
  const double volume = totalVolume(w.m);
  ASSERT_GT(cells, 0);
  ASSERT_GT(volume, 0.0);
  w.app.dispatch(id::RotatePlus);
  w.app.dispatch(id::Generate3dGrid);
  EXPECT_EQ(w.m.grid.NoCells, cells);
  EXPECT_NEAR(totalVolume(w.m), volume, 1e-9 * volume);
  EXPECT_EQ(w.m.grid.BoundaryInterpolationNeeded, 0);  // the groups found their surfaces anew
  EXPECT_TRUE(w.exits.empty());
  EXPECT_TRUE(w.modal.messages.empty());
}

// A block added from a surface-grid file is a whole block of the grid that
// Generate > 3D Grid makes, as the reach's own block is, also when the
// columns of the reach were numbered before it came: every cell stands in
// the column of its grid position, a column's depth is the height of its
// cells, its area the plan area of its position; the roughness painted in
// its columns is written to bedrough.t, and the bed-result file holds as
// many columns as the blocks have and is read back.
TEST(GenerateCommands, ABlockAddedFromKoosurfIsAWholeBlockOfTheGrid) {
  ReachWindow w;
  Model& m = w.m;
  w.app.dispatch(id::Generate3dGrid);
  const int reachColumns = m.grid.NoColumns;
  ASSERT_GT(reachColumns, 0);
  // Four by three grid points beside the reach, the bed at 5, the water at 9.
  std::string koosurf;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) koosurf += cformat("%d %d %lf %lf 5.0 9.0\n", i, j, 4.0 * (i - 1), 40.0 + 4.0 * (j - 1));
  w.r->dir.write("koosurf", koosurf);
  m.view.ViewMode = 4;  // the grid editor, where the Blocks menu is
  w.app.dispatch(id::AddBlockFromKoosurf);
  ASSERT_EQ(m.grid.NoBlocks, 2);
  m.view.ViewMode = 3;
  w.app.dispatch(id::Generate3dGrid);
  ASSERT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;

  const Block& added = m.grid.blocks[2];
  const int addedColumns = (added.iend - added.istart + 1) * (added.jend - added.jstart + 1);
  ASSERT_EQ(addedColumns, 6);  // 3 x 2 columns between 4 x 3 grid points
  EXPECT_EQ(m.grid.NoColumns, reachColumns + addedColumns);
  // Every cell in one column, the one of its grid position; the columns
  // hold every cell once and are as deep as their cells are high.
  std::vector<int> cellsOf(m.grid.NoColumns + 1, 0);
  std::vector<double> heightOf(m.grid.NoColumns + 1, 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int col = m.Cbedcell[c];
    ASSERT_TRUE(col >= 1 && col <= m.grid.NoColumns) << "cell " << c;
    ++cellsOf[col];
    heightOf[col] += 2.0 * m.Ckdist[c];
  }
  for (int b = 1; b <= 2; ++b) {
    const Block& B = m.grid.blocks[b];
    for (int i = B.istart; i <= B.iend; ++i)
      for (int j = B.jstart; j <= B.jend; ++j) {
        const int col = m.BcellIJ(i, j);
        ASSERT_TRUE(col >= 1 && col <= m.grid.NoColumns) << b << ": " << i << " " << j;
        EXPECT_EQ(m.Bkooi[col], i);
        EXPECT_EQ(m.Bkooj[col], j);
        EXPECT_EQ(m.Barea[col], m.m_armap(i, j));
        EXPECT_EQ(m.Cbedcell[m.Bcellt[col]], col);
        EXPECT_EQ(m.Bnocells[col], cellsOf[col]);
        EXPECT_GT(cellsOf[col], 0);
        EXPECT_NEAR(m.Bdepth[col], heightOf[col], 1e-9);
      }
  }
  // The sediment bed is walked block by block through each block's range
  // of columns: the added block's range holds its columns.
  EXPECT_EQ(added.bedstart, reachColumns + 1);
  EXPECT_EQ(added.bedend, m.grid.NoColumns);
  // The added block is 4 m deep: its columns are.
  for (int col = reachColumns + 1; col <= m.grid.NoColumns; ++col) EXPECT_NEAR(m.Bdepth[col], 4.0, 1e-9);

  // Roughness painted in the added block's columns, as the brush paints it
  // (through the column of the bottom cell), is written to bedrough.t.
  for (int i = added.istart; i <= added.iend; ++i)
    for (int j = added.jstart; j <= added.jend; ++j)
      m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(i, j, 0))]] = 0.125;
  w.app.dispatch(id::WriteBedroughT);
  const std::string bedrough = w.r->dir.read("bedrough.t");
  for (int i = added.istart; i <= added.iend; ++i)
    for (int j = added.jstart; j <= added.jend; ++j)
      EXPECT_NE(bedrough.find(cformat("B %d %d 0.125000\n", i, j)), std::string::npos) << i << " " << j;

  // The bed-result file names the columns of both blocks and reads back.
  w.app.dispatch(id::WriteUnstruc);
  w.app.dispatch(id::WriteResult);
  ASSERT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
  const std::string bedres = w.r->dir.read("bedres.t");
  std::istringstream sizes(bedres.substr(bedres.find('\n') + 1));
  std::string letter;
  int maxI = 0, maxJ = 0, maxK = 0, sizeCount = 0, columns = 0;
  sizes >> letter >> maxI >> maxJ >> maxK >> sizeCount >> columns;
  EXPECT_EQ(columns, reachColumns + addedColumns);
  w.r->dir.write("bedres", bedres);
  w.app.dispatch(id::ReadResult);
  EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
  EXPECT_EQ(m.grid.NoColumns, reachColumns + addedColumns);
  EXPECT_TRUE(w.exits.empty());

  // And without the window: the grid, the result and the bed result of
  // both blocks read by U and R.
  test::CaseDir batch;
  for (const auto& e : std::filesystem::directory_iterator(w.r->dir.path()))
    if (e.is_regular_file() && e.path().filename() != "boogie")
      batch.write(e.path().filename().string(), w.r->dir.read(e.path().filename().string()));
  std::string control = w.r->dir.read("control");
  const size_t letters = control.find("F 2 ");
  control.replace(letters, control.find('\n', letters) - letters, "F 2 UR");
  batch.write("control", control);
  const test::Ended ended = test::runBatch(batch.path());
  EXPECT_EQ(ended.code, 0) << ended.err << batch.read("boogie");
}

TEST(GenerateCommands, ThreeDimensionalGridDoesNotWaitAtAPausePointOnTheWindowThread) {
  ReachWindow w;
  w.m.flags.PauseFlag.store(1);
  w.app.dispatch(id::Generate3dGrid);  // a wait here would never end
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 1);
  EXPECT_GT(w.m.grid.NoCells, 0);
}

// The halt is told with the point and its levels, as the log has them, and
// the grid of cells held before the command stays.
TEST(GenerateCommands, AFaultyLevelMetByTheGeneratorStopsTheCommandWithItsReasonAndKeepsTheGrid) {
  ReachWindow w;
  const int cells = w.m.grid.NoCells;
  ASSERT_GT(cells, 0);
  w.m.ctl.F369Option = 1;
  w.m.Zgrid(2, 2, 1) = 20000.0;  // far above any river
  w.app.dispatch(id::Generate3dGrid);
  ASSERT_EQ(w.modal.messages.size(), 1u);
  const std::string& told = w.modal.messages[0].text;
  EXPECT_EQ(told.rfind("Bug found for z values in grid: (2,2), Iter = ", 0), 0u) << told;
  EXPECT_NE(told.find("Z levels: 20000.000000"), std::string::npos) << told;
  EXPECT_NE(w.log().find(told), std::string::npos) << w.log();
  EXPECT_EQ(w.m.flags.PauseFlag.load(), 0);  // no halt for Go to end
  EXPECT_EQ(w.m.grid.NoCells, cells);
  EXPECT_DOUBLE_EQ(w.m.Zgrid(2, 2, 1), 20000.0);  // the plan grid as the user left it, to mend
  EXPECT_TRUE(w.exits.empty());
}

// Faults a user meets at a Generate item, each told with its reason; the
// grid of cells, the plan grid and the bed held before stay as they were,
// the flow with them, and the window goes on.
struct GenerateFault {
  const char* what;
  int cmdId;
  void (*spoil)(ReachWindow&);
  const char* told;
};
const GenerateFault GenerateFaults[] = {
    {"a grid line on the one before it: cells of no volume", id::Generate3dGrid,
     [](ReachWindow& w) {
       const Block& b = w.m.grid.blocks[1];
       for (int j = b.jstart - 1; j <= b.jend; ++j) w.m.Xgrid(b.istart, j) = w.m.Xgrid(b.istart - 1, j);
     },
     "zero volume"},
    {"a geodata file whose level is no number", id::GenerateBedLevels,
     [](ReachWindow& w) { w.r->dir.write("geodata", "E 1 2 abc\n"); },
     "no record can be read from geodata; reading stopped at line 1, at 'E 1 2 abc'"},
};

TEST(GenerateCommands, AFaultMetByAGenerateItemIsToldAndTheCaseHeldBeforeStays) {
  for (const GenerateFault& f : GenerateFaults) {
    SCOPED_TRACE(f.what);
    ReachWindow w;
    f.spoil(w);
    const PlanPoints plan = planPoints(w.m);
    const int cells = w.m.grid.NoCells;
    ASSERT_GT(cells, 0);
    std::vector<double> volumes(w.m.Cvol.data() + 1, w.m.Cvol.data() + cells + 1);
    w.m.Cxvel[1] = 0.75;  // a flow held
    w.app.dispatch(f.cmdId);
    ASSERT_EQ(w.modal.messages.size(), 1u) << w.log();
    EXPECT_NE(w.modal.messages[0].text.find(f.told), std::string::npos) << w.modal.messages[0].text;
    EXPECT_TRUE(w.exits.empty());
    EXPECT_EQ(w.m.grid.NoCells, cells);
    EXPECT_EQ(std::vector<double>(w.m.Cvol.data() + 1, w.m.Cvol.data() + cells + 1), volumes);
    EXPECT_EQ(planPoints(w.m).x, plan.x);
    EXPECT_EQ(planPoints(w.m).z, plan.z);
    EXPECT_DOUBLE_EQ(w.m.Cxvel[1], 0.75);
  }
}

TEST(GenerateCommands, AGridOverTheCapacitiesIsToldAndTheGridHeldBeforeStays) {
  ReachWindow w;
  const PlanPoints before = planPoints(w.m);
  const int cells = w.m.grid.NoCells, columns = w.m.grid.NoColumns;
  ASSERT_GT(cells, 0);
  w.m.ctl.MaxCeller = 4;  // room for three cells
  const std::string logBefore = w.log();
  w.app.dispatch(id::Generate3dGrid);
  EXPECT_TRUE(w.exits.empty());
  const std::string added = w.log().substr(logBefore.size());
  const std::string tail = "increase arrays on F 65 data set";
  ASSERT_GE(added.size(), tail.size());
  EXPECT_EQ(added.substr(added.size() - tail.size()), tail);  // no line end
  const size_t at = added.rfind("Error: too many elements ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = added.substr(at);
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text, line);
  // the count is the largest of the counts the generator reached
  const int count = std::stoi(line.substr(std::string("Error: too many elements ").size()));
  EXPECT_GE(count, 3);
  EXPECT_EQ(w.m.grid.NoCells, cells);
  EXPECT_EQ(w.m.grid.NoColumns, columns);
  EXPECT_EQ(planPoints(w.m).x, before.x);
  EXPECT_EQ(planPoints(w.m).z, before.z);
}

// The views are drawn anew either way: with the grid made, or with the
// grid held before, put back when none was made.
TEST(GenerateCommands, TheGeneratorsResultDecidesTheStepsAfterIt) {
  struct Case {
    int result;
    std::string logLine;  // appended to "boogie"
    bool made;            // a grid made: the steps after the generator run
  };
  for (const Case& k : {Case{1, "", true}, Case{-1, "", false},
                        Case{-46, "Error: increase nested elements on the F 65 data set\n", false},
                        Case{-12, "Error: too many elements 12, increase arrays on F 65 data set", false}}) {
    ReachWindow w;
    test::RecordingServices services;
    services.setResult("Unstructure", k.result);
    w.m.services = services.services();
    const std::string before = w.log();
    const int cells = w.m.grid.NoCells;
    w.app.dispatch(id::Generate3dGrid);
    EXPECT_EQ(w.log().substr(before.size()), k.logLine) << k.result;
    EXPECT_EQ(w.host.repaints, 1) << k.result;
    if (!k.made) {
      EXPECT_EQ(w.m.grid.NoCells, cells) << k.result;
    }
    EXPECT_EQ(w.modal.messages.size(), k.made ? 0u : 1u) << k.result;  // a grid not made is told, once
    EXPECT_TRUE(w.exits.empty());
  }
}

TEST(GenerateCommands, BedLevelsCallTheBedInterpolation) {
  ReachWindow w;
  test::RecordingServices services;
  w.m.services = services.services();
  w.app.dispatch(id::GenerateBedLevels);
  EXPECT_EQ(services.calls(), std::vector<std::string>{"bedinter"});
  EXPECT_EQ(w.host.repaints, 1);
}

TEST(GenerateCommands, AServiceThisBuildLacksIsToldAndTheCommandStops) {
  test::WindowFixture w(false);  // every service "not available"
  w.app->dispatch(id::Generate3dGrid);
  EXPECT_EQ(w.m->WarningText.get(), "Unstructure: not available in this build");
  EXPECT_NE(w.dir.read("boogie").find("Unstructure: not available in this build\n"), std::string::npos);
  EXPECT_EQ(w.m->grid.NoCells, 0);
}

// ---- Define ----

TEST(DefineCommands, GeodataModesOfTheMouse) {
  test::WindowFixture w(false);
  w.app->dispatch(id::AddGeodata);
  EXPECT_EQ(w.m->view.EditorMode, 22);
  w.app->dispatch(id::GeodataInfo);
  EXPECT_EQ(w.m->view.EditorMode, 24);
  EXPECT_EQ(w.host.repaints, 2);
}

// ---- File ----

// A grid file whose block reaches the first or second G 1 value is not
// read: its line in the log, the same in the message dialog, the grid as
// it was; with the G 1 it was written for the same file is read.
TEST(FileReadCommands, AnUnstrucWhoseBlockReachesG1IsToldWithItsLogLineAndChangesNothing) {
  struct Case {
    int ControlVars::*size;
    int Block::*end;
    std::string line;
  };
  for (const Case& k : {Case{&ControlVars::MaxJ, &Block::jend, " Error on 2nd integer, G 1 data set\n "},
                        Case{&ControlVars::MaxI, &Block::iend, " Error on 1st integer, G 1 data set\n "}}) {
    SCOPED_TRACE(k.line);
    ReachWindow w;
    w.app.dispatch(32775);  // File > Write unstruc file
    const int kept = w.m.ctl.*k.size;
    w.m.ctl.*k.size = w.m.grid.blocks[1].*k.end;
    const PlanPoints before = planPoints(w.m);
    const int cells = w.m.grid.NoCells;
    const std::string logBefore = w.log();
    w.app.dispatch(id::ReadUnstruc);
    EXPECT_TRUE(w.exits.empty());
    const std::string added = w.log().substr(logBefore.size());
    EXPECT_EQ(added.substr(added.size() - k.line.size()), k.line) << added;
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text, k.line.substr(1, k.line.find('\n') - 1));
    EXPECT_EQ(planPoints(w.m).x, before.x);
    EXPECT_EQ(planPoints(w.m).z, before.z);
    EXPECT_EQ(w.m.grid.NoCells, cells);
    EXPECT_EQ(w.host.repaints, 1);

    w.m.ctl.*k.size = kept;
    w.modal.messages.clear();
    w.app.dispatch(id::ReadUnstruc);
    EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
    EXPECT_EQ(w.m.grid.NoCells, cells);
    EXPECT_TRUE(w.exits.empty());
  }
}

TEST(FileReadCommands, ReadUnstrucWithoutTheFileKeepsTheProgramRunning) {
  ReachWindow w;
  std::filesystem::remove(w.r->dir / "unstruc");
  w.app.dispatch(id::ReadUnstruc);
  EXPECT_TRUE(w.exits.empty());
  EXPECT_EQ(w.m.WarningText.get(), "have not read 'unstruc' file");
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text, "have not read 'unstruc' file");
  EXPECT_EQ(w.host.repaints, 1);
}

TEST(FileWriteCommands, FracresAndKoosurfAreWrittenAtOnceWithoutARedraw) {
  ReachWindow w;
  w.app.dispatch(id::WriteFracres);
  w.app.dispatch(id::WriteKoosurf);
  EXPECT_TRUE(w.r->dir.exists("fracres.new"));
  EXPECT_TRUE(w.r->dir.exists("koosurf.1"));
  EXPECT_EQ(w.host.repaints, 0);
  EXPECT_TRUE(w.exits.empty());
}

TEST(FileWriteCommands, OpenFoamWritesTheCaseOrWithF354ReadsTheVolumeFractions) {
  {
    ReachWindow w;
    w.app.dispatch(id::WriteOpenFoam);
    EXPECT_TRUE(w.r->dir.exists("blockMeshDict"));
    EXPECT_TRUE(w.exits.empty());
  }
  {
    ReachWindow w;
    w.m.ctl.OpenFoamLevels = 1;
    w.app.dispatch(id::WriteOpenFoam);  // no "alpha1": the reader refuses, the window goes on
    EXPECT_FALSE(w.r->dir.exists("blockMeshDict"));
    EXPECT_TRUE(w.exits.empty());
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text, "Error: can not open alpha1 file");
  }
}

// ---- every command of the kept menus ----

// Dialogs that meet a fatal end when a command opens them: a fault planted
// where every command of a menu that asks the user something passes.
struct FaultyDialogs : ScriptedModalRunner {
  Model* m = nullptr;
  bool met = false;
  void plant() {
    met = true;
    fatalText(m->log, -7, "A fault planted in a dialog\n");
  }
  bool runDialog(Dialog&) override {
    plant();
    return false;
  }
  void runButtons(const ButtonDialog&, const std::function<bool(int)>&) override { plant(); }
};

// Each command of the File, Blocks, Define and Generate menus on the reach
// with painted roughness, in the grid editor: one whose dialog meets a
// fatal end tells it, the window goes on and the case is as it was, the
// commands of the editor's modes and dialogs (kept by the window's runner)
// as much as those of the tables that keep the case themselves. An item
// added to these menus later is walked too.
TEST(KeptMenus, EveryCommandWhoseDialogMeetsAFatalEndKeepsTheCase) {
  const std::vector<int> ids = keptMenuCommands(startMenuBar());
  std::vector<int> met;
  for (int cmdId : ids) {
    SCOPED_TRACE(cmdId);
    std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
    Model& m = *r->m;
    FaultyDialogs modal;
    modal.m = &m;
    test::RecordingHost host;
    WindowApp app{m, modal};
    app.setHost(&host);
    std::vector<int> exits;
    m.exitProcess = [&exits](int code) { exits.push_back(code); };
    m.view.ViewMode = 4;
    const Block& b = m.grid.blocks[1];
    m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(b.istart, b.jstart, 0))]] = 0.07;
    const std::vector<double> roughness(m.Broughness.data(), m.Broughness.data() + m.Broughness.size());
    const PlanPoints plan = planPoints(m);
    const int cells = m.grid.NoCells, blocks = m.grid.NoBlocks, mode = m.view.EditorMode;
    app.command(cmdId);
    if (!modal.met) continue;
    met.push_back(cmdId);
    EXPECT_TRUE(exits.empty());
    ASSERT_FALSE(modal.messages.empty());
    EXPECT_EQ(modal.messages.back().text, "A fault planted in a dialog");
    EXPECT_TRUE(m.log.lastFatal().message.empty());
    EXPECT_EQ(m.grid.NoCells, cells);
    EXPECT_EQ(m.grid.NoBlocks, blocks);
    EXPECT_EQ(static_cast<int>(m.view.EditorMode), mode);
    EXPECT_EQ(planPoints(m).x, plan.x);
    EXPECT_EQ(planPoints(m).z, plan.z);
    EXPECT_EQ(std::vector<double>(m.Broughness.data(), m.Broughness.data() + m.Broughness.size()), roughness);
  }
  // the walk reached commands outside the tables that keep the case
  // themselves: Blocks > Size block and Define > Give coordinates
  for (int outside : {32794, 32801})
    EXPECT_NE(std::find(met.begin(), met.end(), outside), met.end()) << outside;
}

}  // namespace
}  // namespace nivra::gui
