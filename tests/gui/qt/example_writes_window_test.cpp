// What the window writes and tells on the examples, in the real window: a
// generation of no cells is a failed command that keeps the grid, the flow
// and the painting; no File writer writes a case of no cells over the
// user's files; a block added from koosurf starts from its own bed, and its
// bed file is refused until the grid is generated from it; and every
// refusal the message dialog tells goes to the terminal too.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gui/app/command_ids.h"
#include "gui/commands/file_commands.h"
#include "gui/commands/kept_command.h"
#include "gui/qt/example_window.h"
#include "gui/qt/menu_choice.h"
#include "model/cells_to_write.h"
#include "model/model.h"
#include "model/text_file.h"
#include "model/text_trim.h"
#include "results/grid_files/grid_files.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

using namespace example_window;

constexpr int DeleteLastBlock = 33027, SelectAllBlocks = 32888, GenerateSurface = 32983;

// What the window told while `act` ran: the message dialogs and the
// terminal.
struct Told {
  std::vector<std::string> dialogs;
  std::string terminal;
};

Told toldBy(ExampleWindow& w, const std::function<void()>& act) {
  w.takeTold();
  testing::internal::CaptureStderr();
  act();
  Told t;
  t.terminal = testing::internal::GetCapturedStderr();
  t.dialogs = w.takeTold();
  return t;
}

// Each dialog told is on the terminal too, as "nivra2: " and its text.
void expectOnTheTerminal(const Told& t) {
  for (const std::string& d : t.dialogs)
    EXPECT_NE(t.terminal.find("nivra2: " + d), std::string::npos) << d << "\n--- terminal:\n" << t.terminal;
}

// ---- a generation of no cells ----

// Channel, converged: the user paints and drags, deletes the only block and
// generates. The generation made no cell: told with its reason in the
// dialog and on the terminal, and the grid of cells, its flow and bed, the
// painted roughness and the discharges held before are all still there.
TEST(ExampleWrites, AGenerationOfNoCellsIsToldAndTheGridFlowAndPaintingStay) {
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHUW"});
  Model& m = w.m();
  const Edits edits = w.editWith(ChannelDischarges);
  const int cells = m.grid.NoCells;
  ASSERT_GT(cells, 0);
  const std::vector<double> held = flowAndBedOf(m, m.grid.NoBlocks);
  w.choose(ViewGridEditor);
  w.choose(DeleteLastBlock);
  ASSERT_EQ(m.grid.NoBlocks, 0);
  const Told t = toldBy(w, [&] { w.choose(Generate3dGrid); });
  ASSERT_EQ(t.dialogs.size(), 1u) << w.read("boogie");
  EXPECT_NE(t.dialogs[0].find("No cells generated in grid"), std::string::npos) << t.dialogs[0];
  expectOnTheTerminal(t);
  EXPECT_EQ(m.grid.NoCells, cells);
  EXPECT_TRUE(flowAndBedOf(m, 1) == held);
  EXPECT_DOUBLE_EQ(w.roughness(edits.paintI, edits.paintJ), 0.07);
  for (const auto& [group, q] : edits.discharges) EXPECT_DOUBLE_EQ(groupRecord(m, group)->discharge, q * 1000.0);
  EXPECT_TRUE(w.exits.empty());
}

// ---- the File writers on a case of no cells ----

// The user's files of a converged channel (every File writer's), then a
// window on the same folder whose letters make no grid. Every writer of
// the File menu's table whose file holds the grid or a field on its cells
// refuses with its reason, in the dialog and on the terminal, and leaves
// every file of the folder as it was; the writers of the plan grid, the
// control values and the geodata points are not refused for it. The walk
// is over the table, so a writer added to it later is walked too.
TEST(ExampleWrites, EveryFileWriterRefusesACaseOfNoCellsAndLeavesTheUsersFiles) {
  std::map<std::string, std::string> usersFiles;
  {
    ExampleWindow done("channel", {"G 1 45 36 11 1", "F 2 YHUW"});
    for (const FileWriterRow& row : fileWriterRows()) done.choose(row.cmdId);
    done.takeTold();
    usersFiles = test::folderFiles(done.r->dir.path(), {"boogie", "control"});
  }
  ASSERT_TRUE(usersFiles.contains("result"));
  ASSERT_TRUE(usersFiles.contains("unstruc"));
  // the arrays made, no letter that makes a grid (X only ends the run)
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 X"});
  Model& m = w.m();
  ASSERT_FALSE(gridHasCells(m));
  for (const auto& [name, bytes] : usersFiles)
    if (!w.r->dir.exists(name)) w.r->dir.write(name, bytes);
  w.choose(ViewMap);
  const std::string refused = trimmed(NoCellsToWrite);
  for (const FileWriterRow& row : fileWriterRows()) {
    SCOPED_TRACE(row.cmdId);
    const std::map<std::string, std::string> before = test::folderFiles(w.r->dir.path());
    const Told t = toldBy(w, [&] { w.choose(row.cmdId); });
    if (row.cells == Cells::Needed) {
      ASSERT_EQ(t.dialogs.size(), 1u);
      EXPECT_NE(t.dialogs[0].find(refused), std::string::npos) << t.dialogs[0];
      expectOnTheTerminal(t);
      EXPECT_TRUE(test::folderFiles(w.r->dir.path()) == before);
    } else {
      for (const std::string& d : t.dialogs) EXPECT_EQ(d.find(refused), std::string::npos) << d;
    }
  }
  EXPECT_TRUE(w.exits.empty());
}

// ---- a block added from koosurf ----

// The last "Total change in bed levels" (m3) that "boogie" logged.
double totalBedChange(const std::string& log) {
  const std::string key = "Total change in bed levels: ";
  const size_t at = log.rfind(key);
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? 0.0 : std::stod(log.substr(at + key.size()));
}

// The bed levels of the example's surface grid by grid point.
std::map<std::pair<int, int>, double> koosurfBeds() {
  std::map<std::pair<int, int>, double> beds;
  std::istringstream in(exampleFile("sediment", "koosurf"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, water = 0.0;
  while (in >> i >> j >> x >> y >> bed >> water) beds[{i, j}] = bed;
  return beds;
}

// The sediment example, as the user runs it in the window, with the
// example's surface grid added as a second block (Blocks > Add block from
// koosurf, Select block > All) or without it; the total bed change the run
// logged, and the bed of the added block after it.
struct SedimentRun {
  double total = 0.0;
  std::map<std::pair<int, int>, double> addedBed;  // by the grid point of the file
};

SedimentRun runSediment(const std::string& blockEdges, bool addBlock) {
  ExampleWindow w("sediment", {"F 2 YHU", "G 1 45 20 11 1", blockEdges});
  Model& m = w.m();
  SedimentRun run;
  w.choose(ViewGridEditor);
  if (addBlock) {
    w.choose(AddBlockFromKoosurf);
    EXPECT_EQ(m.grid.NoBlocks, 2);
    const Block& b = m.grid.blocks[2];
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j) EXPECT_EQ(m.BedIJ(0, i, j), m.Zgrid(i, j, 1)) << i << " " << j;
    w.choose(SelectAllBlocks);
  }
  computeToItsEnd(w, cmd::ComputeSediments);
  for (const std::string& told : w.takeTold()) ADD_FAILURE() << "Compute > Sediments told: " << told;
  run.total = totalBedChange(w.read("boogie"));
  if (addBlock) {
    const Block& b = m.grid.blocks[2];
    const int shift = b.jstart - 2;
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j) run.addedBed[{i, j - shift}] = m.Zgrid(i, j, 1);
  }
  EXPECT_TRUE(w.exits.empty());
  return run;
}

// The added block has no inflow or outflow: with the open sides of the in-
// and outflow columns put back to their initial bed (F 222 2) the run logs
// the total bed change of the run without it (within 0.1 %), and the added
// block's bed stays the bed of its file.
TEST(ExampleWrites, ABlockAddedFromKoosurfStartsFromItsOwnBed) {
  const std::map<std::pair<int, int>, double> beds = koosurfBeds();
  {
    const SedimentRun without = runSediment("F 222 2", false);
    const SedimentRun with = runSediment("F 222 2", true);
    ASSERT_GT(std::abs(without.total), 0.0);
    EXPECT_NEAR(with.total, without.total, 0.001 * std::abs(without.total));
    ASSERT_EQ(with.addedBed.size(), beds.size());
    for (const auto& [point, bed] : with.addedBed) EXPECT_NEAR(bed, beds.at(point), 1e-6) << point.first << " " << point.second;
  }
}

// A bed-result file written after Blocks > Add block from koosurf, before
// the grid is generated from the blocks, would not read back: File > Write
// result refuses it with "generate the grid first" and leaves the file as
// it was; after Generate > 3D Grid it is written and File > Read result
// reads it back.
TEST(ExampleWrites, TheBedFileOfABlockNotGeneratedIsRefusedUntilTheGridIs) {
  ExampleWindow w("sediment", {"F 2 YHU", "G 1 45 20 11 1"});
  Model& m = w.m();
  w.r->dir.write("bedres.t", "the user's bed\n");
  w.choose(ViewGridEditor);
  w.choose(AddBlockFromKoosurf);
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Told t = toldBy(w, [&] { w.choose(cmd::WriteResult); });
  ASSERT_EQ(t.dialogs.size(), 1u);
  EXPECT_NE(t.dialogs[0].find("generate the grid first"), std::string::npos) << t.dialogs[0];
  expectOnTheTerminal(t);
  EXPECT_EQ(w.read("bedres.t"), "the user's bed\n");

  w.choose(Generate3dGrid);
  expectBedFileWrittenAndReadBack(w, "the user's bed\n");
  EXPECT_EQ(m.grid.NoBlocks, 2);
  EXPECT_TRUE(w.exits.empty());
}

// ---- refusals on the terminal ----

// A refused command: the dialog gives the reason and the terminal gets it
// too. `setUp` prepares the folder or the window, `act` gives the command.
struct RefusalRow {
  const char* what;
  const char* example;
  std::vector<std::string> control;
  void (*act)(ExampleWindow&);
  const char* told;
};

const RefusalRow RefusalRows[] = {
    {"Compute > Sediments without N", "channel", {"F 2 YHU"},
     [](ExampleWindow& w) { w.choose(cmd::ComputeSediments); }, "N"},
    {"Compute > Waterquality without F 50", "channel", {"F 2 YHU"},
     [](ExampleWindow& w) { w.choose(cmd::ComputeWaterquality); }, "F 50"},
    {"Generate > Surface with too few points", "channel", {"F 2 YHU"},
     [](ExampleWindow& w) {
       w.choose(ViewGridEditor);
       w.choose(GenerateSurface);
     },
     "At least 3 Surface points are required"},
    {"Generate > Bed levels without geodata", "channel", {"F 2 YHU"},
     [](ExampleWindow& w) {
       w.choose(ViewGridEditor);
       w.choose(GenerateBedLevels);
     },
     "Could not open file geodata"},
    {"File > Read alldata without alldata", "channel", {"F 2 YHU"},
     [](ExampleWindow& w) { w.choose(cmd::ReadAlldata); }, "have not been able to open alldata file"},
    {"File > Read compres/con2res without components", "channel", {"F 2 YHU"},
     [](ExampleWindow& w) { w.choose(cmd::ReadCompresCon2res); },
     "the window goes on with the case it holds"},
};

TEST(ExampleWrites, EveryRefusalIsToldOnTheTerminalToo) {
  for (const RefusalRow& row : RefusalRows) {
    SCOPED_TRACE(row.what);
    ExampleWindow w(row.example, row.control);
    const Told t = toldBy(w, [&] { row.act(w); });
    ASSERT_EQ(t.dialogs.size(), 1u) << w.read("boogie");
    EXPECT_NE(t.dialogs[0].find(row.told), std::string::npos) << t.dialogs[0];
    EXPECT_EQ(t.dialogs[0].find("the run goes on"), std::string::npos) << t.dialogs[0];
    expectOnTheTerminal(t);
    EXPECT_TRUE(w.exits.empty());
  }
}

// Generate > Bed levels without a geodata file: "boogie.bed" holds a line
// for every grid point the interpolation found nothing for. The dialog
// gives the reason (the log's first line), the count of lines and the first
// ten of them, short enough for its OK button to stay on the screen.
TEST(ExampleWrites, TheBedLevelsDialogShowsTheReasonTheCountAndTheFirstLines) {
  ExampleWindow w("channel", {"F 2 YHU"});
  w.choose(ViewGridEditor);
  const Told t = toldBy(w, [&] { w.choose(GenerateBedLevels); });
  ASSERT_EQ(t.dialogs.size(), 1u);
  const std::string& d = t.dialogs[0];
  const std::string log = trimmed(w.read("boogie.bed"));
  const long lines = 1 + std::count(log.begin(), log.end(), '\n');
  ASSERT_GT(lines, 10);
  EXPECT_NE(d.find(cformat("'boogie.bed' has %ld lines, the first 10:\n", lines)), std::string::npos) << d;
  EXPECT_NE(d.find(log.substr(0, log.find('\n'))), std::string::npos) << d;
  EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 10);
}

}  // namespace
}  // namespace nivra::gui
