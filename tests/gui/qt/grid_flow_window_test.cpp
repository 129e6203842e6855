// The window's flow belongs to its grid, in the real window on the
// examples: a command that makes the grid of cells anew ends the flow of
// the old one (the file written after it is no old flow called converged,
// and the next Compute converges as nivra2-batch does on the same grid); a
// computation whose blocks and grid disagree, or that has no block, is
// refused before it computes; a File > Write result asked of a running
// sediment computation writes the whole set of one moment; and the
// commands that could not do their work say so once.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/app/command_ids.h"
#include "gui/app/flow_of_grid.h"
#include "gui/app/kept_computation.h"
#include "gui/app/menu_bar.h"
#include "gui/commands/file_commands.h"
#include "gui/qt/example_window.h"
#include "gui/qt/menu_choice.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "support/full_disk.h"
#include "support/joined_reach.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

using namespace example_window;

constexpr int DeleteLastBlock = 33027, ResizeLastBlock = 32795, SelectAllBlocks = 32888;
constexpr int LinesI = 1000, LinesJ = 1001;  // the fields of the grid size dialog

// ---- what the user keeps ----

// The flow of a text result file: the iteration of its head and u, v, w of
// every C record.
struct WrittenFlow {
  int iter = -1;
  std::vector<double> velocities;
  double largest() const {
    double v = 0.0;
    for (double u : velocities) v = std::max(v, std::abs(u));
    return v;
  }
};

WrittenFlow writtenFlow(const std::string& text) {
  WrittenFlow f;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Results, iter = ", 0) == 0) f.iter = std::stoi(line.substr(16));
    if (line.rfind("C ", 0) != 0) continue;
    std::istringstream record(line.substr(2));
    int cell = 0;
    double u = 0.0, v = 0.0, w = 0.0;
    record >> cell >> u >> v >> w;
    f.velocities.insert(f.velocities.end(), {u, v, w});
  }
  return f;
}

// The iteration in the head of a bed-result file.
int bedIter(const std::string& text) {
  const std::string key = "Results from NIVRA 2.0, iter = ";
  return text.rfind(key, 0) == 0 ? std::stoi(text.substr(key.size())) : -1;
}

// A flow the window holds: every cell's velocities and pressure set to
// values of its own, 556 outer iterations, a flow given; what a converged
// computation leaves, made at once.
void holdAFlow(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = 1.0 + 1e-3 * c;
    m.Cyvel[c] = 0.1;
    m.Czvel[c] = -0.01;
    m.Pres[c] = 5.0 * c;
  }
  // and the concentrations of one sediment size and one water-quality
  // component (the channel computes neither: their arrays are made here)
  for (Array2<double>* a : {&m.Cconc, &m.Cquality}) {
    if (a->null()) ASSERT_TRUE(a->allocate(2, m.grid.NoCells + 1));
    std::fill(a->row(0), a->row(0) + a->rows() * a->cols(), 1e-3);
  }
  m.flow.HaveFlowField = 1;
  m.flow.Iter = 556;
  m.flags.FlowGiven = 1;
}

bool holdsTheFlow(const Model& m) {
  if (m.flow.HaveFlowField != 1 || m.flow.Iter != 556 || m.flags.FlowGiven.load() != 1) return false;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Cxvel[c] != 1.0 + 1e-3 * c || m.Pres[c] != 5.0 * c) return false;
  return true;
}

// The flow ended as a grid just made has it: no field, no iteration, the
// water at rest, no flow given to a computation that needs one.
void expectFlowEnded(const Model& m) {
  EXPECT_EQ(m.flow.HaveFlowField, 0);
  EXPECT_EQ(m.flow.Iter, 0);
  EXPECT_EQ(m.flags.FlowGiven.load(), 0);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Cxvel[c] != 0.0 || m.Cyvel[c] != 0.0 || m.Czvel[c] != 0.0 || m.Pres[c] != 0.0) {
      ADD_FAILURE() << "cell " << c << " keeps a flow: " << m.Cxvel[c];
      return;
    }
  // and no concentration of the old cells' water
  for (const Array2<double>* a : {&m.Cconc, &m.Cquality}) {
    EXPECT_FALSE(a->null());
    if (!a->null()) EXPECT_EQ(*std::max_element(a->row(0), a->row(0) + a->rows() * a->cols()), 0.0);
  }
}

// An example's geodata: its surface-grid points with the bed `by` metres
// (1 m) lower where x < `lowerBelowX`.
std::string loweredGeodata(const std::string& example, double lowerBelowX, double by = 1.0) {
  std::istringstream in(exampleFile(example, "koosurf"));
  std::string out;
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, water = 0.0;
  while (in >> i >> j >> x >> y >> bed >> water) out += cformat("E %lf %lf %lf\n", x, y, x < lowerBelowX ? bed - by : bed);
  return out + "Z 0 0 0\n";
}
std::string loweredGeodata(double lowerBelowX) { return loweredGeodata("channel", lowerBelowX); }

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- the commands that make the grid anew ----

// A command of the window that makes the grid of cells anew, with what
// makes it change the grid from the one the flow was computed on.
// `asManyCells`: the grid made anew has the old one's cells, each moved.
struct GridCommand {
  const char* what;
  int id;
  void (*setUp)(ExampleWindow&);
  bool asManyCells = false;
};

const GridCommand GridCommands[] = {
    {"Generate > 3D Grid after Generate > Bed levels", Generate3dGrid,
     [](ExampleWindow& w) {
       w.r->dir.write("geodata", loweredGeodata(100.0));
       w.choose(GenerateBedLevels);
     }},
    {"Generate > 3D Grid after the bed was lowered by 3 cm everywhere", Generate3dGrid,
     [](ExampleWindow& w) {
       w.r->dir.write("geodata", loweredGeodata("channel", 1e9, 0.03));
       w.choose(GenerateBedLevels);
     },
     true},
    {"Generate > 3D Grid after Blocks > Add block from koosurf", Generate3dGrid,
     [](ExampleWindow& w) {
       w.r->dir.write("koosurf", addedKoosurf(10.0));
       w.choose(AddBlockFromKoosurf);
     }},
    {"File > Read unstruc of the grid before a block was added", cmd::ReadUnstruc,
     [](ExampleWindow& w) {
       w.r->dir.write("koosurf", addedKoosurf(10.0));
       w.choose(AddBlockFromKoosurf);
       w.choose(Generate3dGrid);
       holdAFlow(w.m());
     }},
};

// Blocks > Size block on the block of addedKoosurf (4 x 3 cells) with 4 x
// 5 grid lines: 3 x 4 cells, as many columns, on the corners of the
// surface grid (those the clicks of Blocks > Add block leave).
void sizeAddedBlockToAsManyColumns(ExampleWindow& w) {
  EditorRecords& e = w.m().editor;
  const double corners[4][2] = {{20.0, 80.0}, {20.0, 92.0}, {44.0, 92.0}, {44.0, 80.0}};
  for (int k = 0; k < 4; ++k) e.BlockCorners[k] = {corners[k][0], corners[k][1]};
  w.modal.answers = {ScriptedModalRunner::Answer{{{LinesI, "4"}, {LinesJ, "5"}}, true}};
  w.choose(ResizeLastBlock);
}

bool listed(int id) {
  return std::any_of(std::begin(GridCommands), std::end(GridCommands), [&](const GridCommand& c) { return c.id == id; });
}

// Each command that makes the grid anew ends the flow held before it: the
// window holds none, File > Write result writes the water at rest of the
// new grid at iteration 0 (not the old flow as converged), and Compute >
// Waterquality, which computes on a flow, is refused for want of one.
TEST(GridFlow, EveryCommandThatMakesTheGridAnewEndsTheFlowOfTheOldOne) {
  for (const GridCommand& c : GridCommands) {
    SCOPED_TRACE(c.what);
    ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHU"});
    Model& m = w.m();
    w.choose(ViewGridEditor);
    holdAFlow(m);
    c.setUp(w);
    ASSERT_TRUE(holdsTheFlow(m)) << "the set-up alone ends the flow";
    const std::uint64_t before = gridFingerprint(m);
    const int cells = m.grid.NoCells;
    w.choose(c.id);
    for (const std::string& told : w.takeTold()) ADD_FAILURE() << "told: " << told;
    ASSERT_NE(gridFingerprint(m), before);
    if (c.asManyCells) EXPECT_EQ(m.grid.NoCells, cells);
    expectFlowEnded(m);
    w.choose(cmd::WriteResult);
    for (const std::string& told : w.takeTold()) ADD_FAILURE() << "File > Write result told: " << told;
    const WrittenFlow written = writtenFlow(w.read("result"));
    EXPECT_EQ(written.iter, 0);
    EXPECT_EQ(written.velocities.size(), 3u * m.grid.NoCellsBase);
    EXPECT_EQ(written.largest(), 0.0);
    EXPECT_NE(computeRefusal(m, cmd::ComputeWaterquality), "");
    EXPECT_TRUE(w.exits.empty());
  }
}

// A walk over every command of the File, Blocks, Define and Generate menus
// on a grid whose plan and bed were changed after it was made (a grid point
// dragged, the bed lowered), each with a flow held before it: a command
// that leaves the grid of cells as it was keeps the flow, one that makes
// it anew ends it, unless it read a flow of its own; and every command that
// made the grid anew has its row above, so that a command added to the
// menus later is walked too.
TEST(GridFlow, EveryMenuCommandKeepsTheFlowOfAGridItLeavesAndEndsItOtherwise) {
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHU"});
  Model& m = w.m();
  w.dragPoint(Edits{});
  w.r->dir.write("geodata", loweredGeodata(100.0));
  w.choose(GenerateBedLevels);
  w.takeTold();
  std::set<int> madeAnew;
  // the last block deleted last: the commands before it have a grid to make
  std::vector<int> ids = keptMenuCommands(startMenuBar());
  std::stable_partition(ids.begin(), ids.end(), [](int id) { return id != DeleteLastBlock; });
  for (int id : ids) {
    SCOPED_TRACE(id);
    w.choose(ViewGridEditor);
    const QAction* item = menuItem(*w.frame, id);
    if (item == nullptr || !item->isEnabled()) continue;
    holdAFlow(m);
    const std::uint64_t before = gridFingerprint(m);
    w.choose(id);
    w.takeTold();
    if (gridFingerprint(m) == before) {
      EXPECT_TRUE(holdsTheFlow(m));
      continue;
    }
    madeAnew.insert(id);
    if (m.flags.FlowGiven.load() != 0 && m.flow.HaveFlowField == 1) continue;  // a flow read with its grid
    expectFlowEnded(m);
  }
  EXPECT_TRUE(madeAnew.contains(Generate3dGrid));
  for (int id : madeAnew) EXPECT_TRUE(listed(id)) << "command " << id << " makes the grid anew and has no row";
  EXPECT_TRUE(w.exits.empty());
}

// An example converged in the window (556 outer iterations). A command
// that leaves its grid of cells as the grid file keeps it (six decimals)
// keeps the flow: the grid made again from the blocks it was made of, the
// grid and the flow read back from the files (as F 2 UR opens them) and
// made again, a grid made in the window written and read back. File >
// Write result then writes the converged flow, and the next Compute >
// Waterflow starts from it: it converges within a few outer iterations.
struct SameGrid {
  const char* what;
  std::vector<int> commands;
};

const SameGrid SameGrids[] = {
    {"Generate > 3D Grid with nothing changed", {Generate3dGrid}},
    {"File > Read unstruc and Read result, then Generate > 3D Grid",
     {cmd::WriteResult, cmd::ReadUnstruc, cmd::ReadResult, Generate3dGrid}},
    {"File > Write unstruc and Read unstruc of a grid made in the window",
     {Generate3dGrid, cmd::WriteUnstruc, cmd::ReadUnstruc}},
};

TEST(GridFlow, AGridCommandThatLeavesTheCellsAsTheGridFileKeepsThemKeepsTheFlow) {
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHUW"});
  Model& m = w.m();
  ASSERT_EQ(m.flow.HaveFlowField, 1);
  const int converged = m.flow.Iter;
  ASSERT_GT(converged, 100);
  std::vector<double> flow;
  for (int c = 1; c <= m.grid.NoCells; ++c) flow.insert(flow.end(), {m.Cxvel[c], m.Cyvel[c], m.Czvel[c], m.Pres[c]});
  w.choose(ViewGridEditor);
  for (const SameGrid& row : SameGrids) {
    SCOPED_TRACE(row.what);
    for (int id : row.commands) w.choose(id);
    for (const std::string& told : w.takeTold()) ADD_FAILURE() << "told: " << told;
    EXPECT_EQ(m.flow.HaveFlowField, 1);
    EXPECT_EQ(m.flow.Iter, converged);
    EXPECT_EQ(m.flags.FlowGiven.load(), 1);
    const WrittenFlow written = (w.choose(cmd::WriteResult), writtenFlow(w.read("result")));
    EXPECT_TRUE(w.takeTold().empty());
    EXPECT_EQ(written.iter, converged);
    ASSERT_EQ(written.velocities.size(), 3u * m.grid.NoCellsBase);
    // the velocities written are those of the converged flow, to their decimals
    for (int c = 1; c <= m.grid.NoCellsBase; ++c)
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(written.velocities[3 * (c - 1) + k], flow[4 * (c - 1) + k], 1e-6) << "cell " << c;
  }
  // from the converged flow (from rest it takes as many as the first)
  const size_t convergedBefore = countOf(w.read("boogie"), "Solution converged");
  computeToItsEnd(w, cmd::ComputeWaterflow);
  for (const std::string& told : w.takeTold()) ADD_FAILURE() << "Compute > Waterflow told: " << told;
  EXPECT_GT(countOf(w.read("boogie"), "Solution converged"), convergedBefore);
  EXPECT_GT(m.flow.Iter, 0);
  EXPECT_LT(m.flow.Iter, 50);
  EXPECT_TRUE(w.exits.empty());
}

// An example converged; the bed lowered by 1 m upstream (Generate > Bed
// levels) and the grid made anew. Compute > Waterflow then converges (the
// water-quality reach diverged in its second outer iteration on the old
// flow), and its flow is the flow nivra2-batch computes from rest on the
// same files (F 2 UWX): the same number of outer iterations, and every
// velocity within 0.1 % of the largest.
struct LoweredBed {
  const char* example;
  const char* grid;  // G 1
  double lowerBelowX;
};

TEST(GridFlow, TheComputeAfterTheGridIsMadeAnewConvergesAsTheBatchDoes) {
  for (const LoweredBed row : {LoweredBed{"channel", "G 1 45 36 11 1", 100.0},
                               LoweredBed{"waterquality", "G 1 105 20 11 1", 500.0}}) {
    SCOPED_TRACE(row.example);
    ExampleWindow w(row.example, {row.grid, "F 2 YHUW"});
    Model& m = w.m();
    ASSERT_EQ(m.flow.HaveFlowField, 1);
    const int cellsBefore = m.grid.NoCells;
    w.r->dir.write("geodata", loweredGeodata(row.example, row.lowerBelowX));
    w.choose(ViewGridEditor);
    w.choose(GenerateBedLevels);
    w.choose(Generate3dGrid);
    ASSERT_TRUE(w.takeTold().empty());
    ASSERT_NE(m.grid.NoCells, cellsBefore);
    w.choose(cmd::WriteUnstruc);
    ASSERT_TRUE(w.takeTold().empty());
    test::CaseDir batch;
    for (const auto& entry : fs::directory_iterator(w.r->dir.path()))
      if (entry.is_regular_file() && entry.path().filename() != "boogie" && entry.path().filename() != "result")
        fs::copy_file(entry.path(), batch / entry.path().filename().string());

    const size_t convergedBefore = countOf(w.read("boogie"), "Solution converged");
    computeToItsEnd(w, cmd::ComputeWaterflow);
    for (const std::string& told : w.takeTold()) ADD_FAILURE() << "Compute > Waterflow told: " << told;
    ASSERT_GT(countOf(w.read("boogie"), "Solution converged"), convergedBefore);
    const WrittenFlow window = writtenFlow(w.read("result"));

    batch.write("control", controlWith(row.example, {row.grid, "F 2 UWX"}));
    const test::Ended ended = test::runBatch(batch.path());
    ASSERT_EQ(ended.code, 0) << ended.err;
    const WrittenFlow alone = writtenFlow(batch.read("result"));
    EXPECT_EQ(window.iter, alone.iter);
    ASSERT_EQ(window.velocities.size(), alone.velocities.size());
    ASSERT_GT(alone.largest(), 0.5);
    for (size_t k = 0; k < alone.velocities.size(); ++k)
      ASSERT_NEAR(window.velocities[k], alone.velocities[k], 1e-3 * alone.largest()) << k;
    EXPECT_TRUE(w.exits.empty());
  }
}

// ---- what a computation needs of the blocks, checked at its start ----

// A grid whose blocks were changed after it was made, or that has no
// block: every Compute command that would compute on it is refused before
// it computes, with its reason in the dialog and on the terminal; nothing
// is computed, no file of the folder changes and the flow stays.
struct BlocksRow {
  const char* what;
  const char* example;
  int compute;
  void (*act)(ExampleWindow&);
  const char* told;
};

// A second block from addedKoosurf, the grid made from both blocks and a
// flow held on it.
void twoBlocksWithAFlow(ExampleWindow& w) {
  w.r->dir.write("koosurf", addedKoosurf(10.0));
  w.choose(AddBlockFromKoosurf);
  w.choose(Generate3dGrid);
  holdAFlow(w.m());
}

const BlocksRow BlocksRows[] = {
    {"Compute > Waterflow after Blocks > Add block from koosurf", "channel", cmd::ComputeWaterflow,
     [](ExampleWindow& w) {
       w.r->dir.write("koosurf", addedKoosurf(10.0));
       w.choose(AddBlockFromKoosurf);
     },
     "the blocks have 612 columns, the grid 600; generate the grid first"},
    {"Compute > Waterflow after Blocks > Delete last block of two", "channel", cmd::ComputeWaterflow,
     [](ExampleWindow& w) {
       twoBlocksWithAFlow(w);
       w.choose(DeleteLastBlock);
     },
     "the blocks have 600 columns, the grid 612; generate the grid first"},
    {"Compute > Waterflow after the added block was sized to as many columns", "channel", cmd::ComputeWaterflow,
     [](ExampleWindow& w) {
       twoBlocksWithAFlow(w);
       sizeAddedBlockToAsManyColumns(w);
     },
     "which the grid's columns were not made for; generate the grid first"},
    {"Compute > Sediments with every block deleted", "sediment", cmd::ComputeSediments,
     [](ExampleWindow& w) {
       while (w.m().grid.NoBlocks > 0) w.choose(DeleteLastBlock);
     },
     "there is no block to compute on"},
};

TEST(GridFlow, AComputationOnBlocksTheGridWasNotMadeFromIsRefusedAtItsStart) {
  for (const BlocksRow& row : BlocksRows) {
    SCOPED_TRACE(row.what);
    ExampleWindow w(row.example, {"G 1 45 36 11 1", "F 2 YHU"});
    Model& m = w.m();
    w.choose(ViewGridEditor);
    holdAFlow(m);
    row.act(w);
    w.takeTold();
    ASSERT_TRUE(holdsTheFlow(m));
    const std::map<std::string, std::string> files = test::folderFiles(w.r->dir.path(), {"boogie"});
    const int steps = m.flags.stepsComputedInAll();
    testing::internal::CaptureStderr();
    w.choose(row.compute);
    const std::string terminal = testing::internal::GetCapturedStderr();
    const bool started = m.flags.ComputeSlot.load() != 0;
    if (started) w.serveUntil([&] { return m.flags.ComputeSlot.load() == 0; });  // before the window goes
    EXPECT_FALSE(started) << "the computation started";
    const std::vector<std::string> told = w.takeTold();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(row.told), std::string::npos) << told[0];
    EXPECT_NE(terminal.find("nivra2: " + told[0]), std::string::npos) << terminal;
    EXPECT_EQ(m.flags.stepsComputedInAll(), steps);
    EXPECT_TRUE(holdsTheFlow(m));
    EXPECT_TRUE(test::folderFiles(w.r->dir.path(), {"boogie"}) == files);
    // made anew from the blocks, the grid is computed on again
    if (m.grid.NoBlocks > 0) {
      w.choose(Generate3dGrid);
      EXPECT_EQ(computeRefusal(m, row.compute), "");
    }
    EXPECT_TRUE(w.exits.empty());
  }
}

// ---- the extra block of a slide or groundwater run ----

// The slide block (F 236 2) and the groundwater block (F 262 1 with F 248
// 1) are laid under block 1 in record 2, beside a river of one block.
// Generate > 3D Grid on a river of several blocks (examples/sediment cut
// across at i = 5 and joined with Connect points, or one block with its
// slide block and a block added beside it) is refused in the message
// dialog and on the terminal before anything changes: the grid, the flow
// and the block table stay as they were, and the grid keeps every cell of
// the river. The river of one block is generated as before: block 1 with
// its extra block, as many cells as the grid the window started with.
struct ExtraBlockRow {
  const char* what;
  std::vector<std::string> dataSets;
  const char* told;
};

const ExtraBlockRow ExtraBlockRows[] = {
    {"the slide block", {"F 236 2 0 0 0.8"}, "Error for F 236 in control: the slide block (F 236 2 and above)"},
    {"the groundwater block", {"F 262 1 5.3e-06", "F 248 1"}, "Error for F 262 in control: the groundwater block"},
};

// The blocks' ranges, extra marks and the connections, as text.
std::string blockTable(const Model& m) {
  const BlockTable& t = m.grid;
  std::string s = cformat("%d blocks, %d connections\n", t.NoBlocks, t.NoConnections);
  for (int b = 1; b <= std::min(t.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
    const Block& k = t.blocks[b];
    s += cformat("%d: i %d-%d j %d-%d extra %d skip %d\n", b, k.istart, k.iend, k.jstart, k.jend, k.extra, k.skip);
  }
  for (int n = 0; n < t.NoConnections; ++n) {
    const Connection& c = t.connections[static_cast<size_t>(n)];
    s += cformat("%d %d %d %d\n", c.i1, c.j1, c.i2, c.j2);
  }
  return s;
}

// Every block deleted, then the example's reach added from koosurf in the
// parts of `cut` (grid points i0..i1 of the example's), joined where they
// meet as Connect points joins them.
void reachInBlocks(ExampleWindow& w, test::Cut cut) {
  using R = test::JoinedReach;
  while (w.m().grid.NoBlocks > 0) w.choose(DeleteLastBlock);
  const std::string koosurf = exampleFile("sediment", "koosurf");
  const std::vector<std::pair<int, int>> parts =
      cut == test::Cut::None ? std::vector<std::pair<int, int>>{{1, R::PointsI}}
                             : std::vector<std::pair<int, int>>{{1, R::CutI}, {R::CutI, R::PointsI}};
  for (const auto& [i0, i1] : parts) {
    w.r->dir.write("koosurf", test::reachPart(koosurf, i0, i1, 1, R::PointsJ, {}, false));
    w.choose(AddBlockFromKoosurf);
  }
  for (const test::ReachCopy& c : test::joinedPoints(cut)) ASSERT_GE(connectPoints(w.m(), c.a.i, c.a.j, c.b.i, c.b.j), 0);
}

TEST(GridFlow, TheExtraBlockOfASlideOrGroundwaterRunIsRefusedUnderARiverOfSeveralBlocks) {
  using Setup = std::pair<const char*, void (*)(ExampleWindow&)>;
  const Setup severalBlocks[] = {
      {"the reach cut across at i = 5 and joined", [](ExampleWindow& w) { reachInBlocks(w, test::Cut::Across); }},
      {"a block added beside the reach and its extra block",
       [](ExampleWindow& w) {
         w.r->dir.write("koosurf", addedKoosurf(10.0));
         w.choose(AddBlockFromKoosurf);
       }},
  };
  for (const ExtraBlockRow& row : ExtraBlockRows) {
    std::vector<std::string> control = {"G 1 45 20 11 1", "F 2 YHU"};
    control.insert(control.end(), row.dataSets.begin(), row.dataSets.end());
    for (const auto& [what, setUp] : severalBlocks) {
      SCOPED_TRACE(std::string(row.what) + ", " + what);
      ExampleWindow w("sediment", control);
      Model& m = w.m();
      const int reachCells = m.grid.NoCells;
      ASSERT_EQ(m.grid.NoBlocks, 2);
      ASSERT_TRUE(isExtraBlock(m.grid, 2, true));  // read back by U, found by its place
      w.choose(ViewGridEditor);
      setUp(w);
      ASSERT_TRUE(w.takeTold().empty());
      holdAFlow(m);
      const std::string blocks = blockTable(m);
      const std::uint64_t grid = gridFingerprint(m);
      testing::internal::CaptureStderr();
      w.choose(Generate3dGrid);
      const std::string terminal = testing::internal::GetCapturedStderr();
      const std::vector<std::string> told = w.takeTold();
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find(row.told), std::string::npos) << told[0];
      EXPECT_NE(told[0].find("is laid under a river of one block"), std::string::npos) << told[0];
      EXPECT_NE(terminal.find("nivra2: " + told[0]), std::string::npos) << terminal;
      EXPECT_EQ(gridFingerprint(m), grid);
      EXPECT_EQ(m.grid.NoCells, reachCells);
      EXPECT_TRUE(holdsTheFlow(m));
      EXPECT_EQ(blockTable(m), blocks);
      EXPECT_TRUE(w.exits.empty());
    }
    SCOPED_TRACE(std::string(row.what) + ", the reach in one block");
    ExampleWindow w("sediment", control);
    Model& m = w.m();
    const int reachCells = m.grid.NoCells;
    w.choose(ViewGridEditor);
    reachInBlocks(w, test::Cut::None);
    w.choose(Generate3dGrid);
    for (const std::string& told : w.takeTold()) ADD_FAILURE() << "told: " << told;
    EXPECT_EQ(m.grid.NoBlocks, 2);
    EXPECT_EQ(lastExtraBlock(m.grid), 2);
    EXPECT_EQ(m.grid.NoCells, reachCells);
    EXPECT_GT(m.grid.NoCells, m.grid.blocks[1].cellend);  // the extra block holds cells
    EXPECT_TRUE(w.exits.empty());
  }
}

// ---- the bed file of a block sized to as many columns ----

// The added block sized to as many columns in other rows (4 x 3 cells to
// 3 x 4): File > Write result refuses the bed file of the grid's columns
// for it ("generate the grid first") and leaves the user's files; made
// anew, the grid's files are written and File > Read result reads them
// back.
TEST(GridFlow, ABlockSizedToAsManyColumnsIsWrittenOnlyOnceTheGridIsMadeFromIt) {
  ExampleWindow w("sediment", {"F 2 YHU", "G 1 45 20 11 1"});
  Model& m = w.m();
  w.r->dir.write("koosurf", addedKoosurf(10.0));
  w.choose(ViewGridEditor);
  w.choose(AddBlockFromKoosurf);
  w.choose(Generate3dGrid);
  ASSERT_TRUE(w.takeTold().empty());
  const Block before = m.grid.blocks[2];
  sizeAddedBlockToAsManyColumns(w);
  ASSERT_TRUE(w.takeTold().empty());
  const Block& sized = m.grid.blocks[2];
  ASSERT_NE(sized.iend - sized.istart, before.iend - before.istart);
  ASSERT_EQ((sized.iend - sized.istart + 1) * (sized.jend - sized.jstart + 1),
            (before.iend - before.istart + 1) * (before.jend - before.jstart + 1));
  w.r->dir.write("bedres.t", "the user's bed\n");
  w.r->dir.write("result", "the user's flow\n");
  w.choose(cmd::WriteResult);
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("generate the grid first"), std::string::npos) << told[0];
  EXPECT_EQ(w.read("bedres.t"), "the user's bed\n");
  EXPECT_EQ(w.read("result"), "the user's flow\n");

  w.choose(Generate3dGrid);
  expectBedFileWrittenAndReadBack(w, "the user's bed\n");
  EXPECT_TRUE(w.exits.empty());
}

// ---- a writing asked of a running computation ----

// The running computation held at a pause point and stopped there: the
// case is put back.
void stopAtAPausePoint(ExampleWindow& w) {
  const Model& m = w.m();
  w.choose(cmd::PauseBeforeSimpleCorrections);
  ASSERT_TRUE(w.serveUntil([&] {
    if (m.flags.ComputeSlot.load() == 0) return true;
    w.choose(cmd::Stop);  // ends it once it waits at the point
    return false;
  }));
  QTest::qWait(250);
  w.takeTold();
}

// Compute > Sediments of 600 s runs; File > Write result asked of it once
// it has gone some steps writes the result file and the bed-result file of
// one moment (the iteration of both heads), not the bed of the start
// beside the flow of the moment.
TEST(GridFlow, AWritingAskedOfASedimentComputationIsTheWholeSetOfOneMoment) {
  ExampleWindow w("sediment", {"F 2 YHU", "G 1 45 20 11 1", "K 1 600 5"});
  Model& m = w.m();
  w.choose(cmd::WriteResult);
  ASSERT_TRUE(w.takeTold().empty());
  ASSERT_EQ(bedIter(w.read("bedres.t")), writtenFlow(w.read("result")).iter);
  const int startIter = writtenFlow(w.read("result")).iter;
  w.choose(cmd::ComputeSediments);
  ASSERT_TRUE(w.serveUntil([&] { return m.flow.Iter >= startIter + 5 || m.flags.ComputeSlot.load() == 0; }));
  ASSERT_NE(m.flags.ComputeSlot.load(), 0) << "the computation ended before it was asked";
  w.choose(cmd::WriteResult);
  ASSERT_TRUE(w.serveUntil([&] { return m.flags.WriteRequest.load() == 0 || m.flags.ComputeSlot.load() == 0; }));
  const std::string result = w.read("result"), bed = w.read("bedres.t");
  const int iter = writtenFlow(result).iter;
  EXPECT_GT(iter, startIter);
  EXPECT_EQ(bedIter(bed), iter);
  stopAtAPausePoint(w);
}

// The same writing asked on a disk too full for the result file: the set
// is refused as one (the user's result and bed files stay), the failure
// is told once, and the computation goes on from where it was (not put
// back to its start); asked again with room, the set of that later moment
// is written.
TEST(GridFlow, AWritingAskedOfASedimentComputationThatFailsIsToldAndTheComputationGoesOn) {
  ExampleWindow w("sediment", {"F 2 YHU", "G 1 45 20 11 1", "K 1 600 5"});
  Model& m = w.m();
  w.choose(cmd::WriteResult);
  ASSERT_TRUE(w.takeTold().empty());
  const auto size = [&](const char* name) {
    return w.r->dir.exists(name) ? static_cast<rlim_t>(fs::file_size(w.r->dir / name)) : rlim_t{0};
  };
  const rlim_t resultSize = size("result");
  w.r->dir.write("result", "the user's flow\n");
  w.r->dir.write("bedres.t", "the user's bed\n");
  const int startIter = m.flow.Iter;
  w.choose(cmd::ComputeSediments);
  ASSERT_TRUE(w.serveUntil([&] { return m.flow.Iter >= startIter + 5 || m.flags.ComputeSlot.load() == 0; }));
  ASSERT_NE(m.flags.ComputeSlot.load(), 0) << "the computation ended before it was asked";
  // room for the files the computation appends to, not for the result
  const rlim_t limit = std::max({size("boogie"), size("reslog"), size("timeo")}) + (64u << 10);
  ASSERT_LT(limit, resultSize);
  int askedAt = 0;
  {
    const test::FullDisk full(limit);
    w.choose(cmd::WriteResult);
    ASSERT_TRUE(w.serveUntil([&] { return m.flags.WriteRequest.load() == 0 || m.flags.ComputeSlot.load() == 0; }));
    askedAt = m.flow.Iter;
  }
  ASSERT_TRUE(w.serveUntil([&] { return !w.modal.messages.empty() || m.flags.ComputeSlot.load() == 0; }));
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind(std::string(AskedWritingFailed) + "cannot write file '", 0), 0u) << told[0];
  EXPECT_EQ(w.read("result"), "the user's flow\n");
  EXPECT_EQ(w.read("bedres.t"), "the user's bed\n");
  // the computation goes on from the moment it was asked at
  ASSERT_TRUE(w.serveUntil([&] { return m.flow.Iter >= askedAt + 3 || m.flags.ComputeSlot.load() == 0; }));
  EXPECT_NE(m.flags.ComputeSlot.load(), 0) << w.read("boogie");
  EXPECT_GE(m.flow.Iter, askedAt);
  w.choose(cmd::WriteResult);
  ASSERT_TRUE(w.serveUntil([&] { return m.flags.WriteRequest.load() == 0 || m.flags.ComputeSlot.load() == 0; }));
  const int iter = writtenFlow(w.read("result")).iter;
  EXPECT_GE(iter, askedAt);
  EXPECT_EQ(bedIter(w.read("bedres.t")), iter);
  stopAtAPausePoint(w);
  EXPECT_TRUE(w.exits.empty());
}

// ---- the commands that could not do their work ----

// Blocks > Add block from koosurf with no surface-grid file: told in the
// dialog and on the terminal, naming the file; no block is added.
TEST(GridFlow, AddingABlockFromAKoosurfThatIsNotThereIsTold) {
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHU"});
  Model& m = w.m();
  fs::remove(w.r->dir / "koosurf");
  w.choose(ViewGridEditor);
  testing::internal::CaptureStderr();
  w.choose(AddBlockFromKoosurf);
  const std::string terminal = testing::internal::GetCapturedStderr();
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("there is no file 'koosurf'"), std::string::npos) << told[0];
  EXPECT_NE(terminal.find("nivra2: " + told[0]), std::string::npos) << terminal;
  EXPECT_EQ(m.grid.NoBlocks, 1);
}

// File > Write geometry STL files on a full disk: one dialog, naming the
// file, and none of the four files put in place; the next command is
// carried out.
TEST(GridFlow, AnStlWritingOnAFullDiskIsToldOnce) {
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHU"});
  const std::map<std::string, std::string> files = test::folderFiles(w.r->dir.path(), {"boogie"});
  {
    const test::FullDisk full(fs::file_size(w.r->dir / "boogie") + 4096);
    w.choose(cmd::WriteStl);
  }
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("cannot write file 'nivra", 0), 0u) << told[0];
  EXPECT_TRUE(test::folderFiles(w.r->dir.path(), {"boogie"}) == files);
  w.choose(cmd::WriteStl);
  EXPECT_TRUE(w.takeTold().empty());
  for (const char* f : {"nivrabed.stl", "nivrasrf.stl", "nivrawal.stl", "nivravol.stl"}) EXPECT_TRUE(w.r->dir.exists(f)) << f;
  EXPECT_TRUE(w.exits.empty());
}

}  // namespace
}  // namespace nivra::gui
