// The ways a command or a computation of the window can end, each met on
// the examples as a user meets it, in the real window: a dry reference
// column that halts the water flow, a continuity error of the sediment
// run, a diverging water flow, a block of no volume, levels far outside
// the river, a geodata level that is no number, a copy of the case that
// cannot be made, and a block added from a surface grid whose files read
// back. Before each the user edits the case through the window (paints a
// column's roughness, drags a grid point, sets discharges in the Discharge
// dialog); after it the window has told the reason, goes on, writes
// "unstruc" and "bedrough.t" with the edits in them and still holds them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/command_ids.h"
#include "gui/app/kept_computation.h"
#include "gui/app/window_app.h"
#include "gui/commands/file_commands.h"
#include "gui/commands/flow_editor_commands.h"
#include "gui/qt/example_window.h"
#include "gui/qt/main_window.h"
#include "gui/qt/menu_choice.h"
#include "gui/views/grid_editor_view.h"
#include "model/c_locale.h"
#include "model/kept_state.h"
#include "model/model.h"
#include "support/full_disk.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"

namespace nivra::gui {
namespace {

using namespace example_window;

// ---- the rows ----

// What a row's action leaves told: its reason in the one dialog (and on
// the terminal), or nothing (the action was whole).
struct EndRow {
  const char* what;
  const char* example;
  std::vector<std::string> control;  // data sets of the example's control file replaced or added
  std::vector<std::pair<int, double>> discharges;
  void (*act)(ExampleWindow&);  // after the edits
  const char* told;             // in the dialog; null: nothing told
};


const EndRow EndRows[] = {
    {"a dry reference column halts Compute > Waterflow; Go halts again, Stop puts the case back",
     "channel",
     {"G 1 45 36 11 1", "F 2 YHU", "F 36 2", "F 91 9 19", "G 6 0 0 0 0.5 1"},
     ChannelDischarges,
     [](ExampleWindow& w) {
       Model& m = w.m();
       w.choose(cmd::ComputeWaterflow);
       for (int halt = 1; halt <= 2; ++halt) {
         SCOPED_TRACE(halt);
         ASSERT_TRUE(w.serveUntil([&] { return !w.modal.messages.empty(); })) << w.read("boogie");
         const std::vector<std::string> told = w.takeTold();
         ASSERT_EQ(told.size(), 1u);
         EXPECT_EQ(told[0].rfind("Error 1 in Surface update, reference cell 9 19 is dry", 0), 0u) << told[0];
         EXPECT_NE(told[0].find(HaltWaysOn), std::string::npos) << told[0];
         EXPECT_EQ(m.flags.FaultHalted.load(), 1);
         // halted: the File writers write, so the user can save
         for (const char* f : {"unstruc", "bedrough.t"}) fs::remove(w.r->dir / f);
         w.choose(cmd::WriteUnstruc);
         w.choose(cmd::WriteBedroughT);
         EXPECT_TRUE(w.takeTold().empty());
         EXPECT_TRUE(w.r->dir.exists("unstruc"));
         EXPECT_NE(w.read("bedrough.t").find(cformat("B 20 5 %lf\n", 0.07)), std::string::npos);
         ASSERT_NE(menuItem(*w.frame, cmd::Stop), nullptr);
         EXPECT_TRUE(menuItem(*w.frame, cmd::Stop)->isEnabled());
         if (halt == 1) w.choose(cmd::Go);  // the fault is not mended: the next surface update halts again
       }
       w.choose(cmd::Stop);
       ASSERT_TRUE(w.serveUntil([&] { return m.flags.ComputeSlot.load() == 0 && !w.modal.messages.empty(); }));
       EXPECT_EQ(m.flags.FaultHalted.load(), 0);
     },
     "Compute > Stop: Error 1 in Surface update, reference cell 9 19 is dry"},
    {"a continuity error stops Compute > Sediments (a discharge of 10.001 m3/s in, 10 out)",
     "sediment",
     {"F 2 YHU"},
     {{1, 10.001}},
     [](ExampleWindow& w) { computeToItsEnd(w, cmd::ComputeSediments); },
     "Error in continuity, WaterSolve"},
    {"Compute > Waterflow diverges",
     "channel",
     {"F 2 YHU", "K 3 1.9 1.9 1.9 1.9 1.9 1.9"},
     ChannelDischarges,
     [](ExampleWindow& w) { computeToItsEnd(w, cmd::ComputeWaterflow); },
     "Solution diverged after "},
    {"Generate > 3D Grid on a block of no volume added from koosurf",
     "channel",
     {"G 1 45 36 11 1", "F 2 YHUW"},
     ChannelDischarges,
     [](ExampleWindow& w) {
       w.r->dir.write("koosurf", addedKoosurf(10.0, true));
       w.choose(ViewGridEditor);
       w.choose(AddBlockFromKoosurf);
       EXPECT_EQ(w.m().grid.NoBlocks, 2);
       w.choose(Generate3dGrid);
     },
     "zero volume"},
    {"Generate > 3D Grid on levels of 20000 m with F 369 1",
     "channel",
     {"G 1 45 36 11 1", "F 2 YHUW", "F 369 1"},
     ChannelDischarges,
     [](ExampleWindow& w) {
       w.r->dir.write("koosurf", addedKoosurf(20000.0));
       w.choose(ViewGridEditor);
       w.choose(AddBlockFromKoosurf);
       w.choose(Generate3dGrid);
     },
     "Bug found for z values in grid: "},
    {"Generate > Bed levels with a geodata level that is no number",
     "channel",
     {"F 2 YHU"},
     ChannelDischarges,
     [](ExampleWindow& w) {
       w.r->dir.write("geodata", "E 1 2 abc\n");
       w.choose(ViewGridEditor);
       w.choose(GenerateBedLevels);
     },
     "no record can be read from geodata; reading stopped at line 1, at 'E 1 2 abc'"},
    {"a copy of the case that cannot be made refuses Generate > 3D Grid and Compute > Waterflow",
     "channel",
     {"F 2 YHU"},
     ChannelDischarges,
     [](ExampleWindow& w) {
       // 400 Mbyte of address space held in zero pages, and no room for
       // its copy
       Model& m = w.m();
       const std::vector<double> held(m.Cdxdi.data(), m.Cdxdi.data() + m.Cdxdi.size());
       constexpr long long Values = 50'000'000;
       ASSERT_TRUE(m.Cdxdi.allocate(Values));
       std::copy(held.begin(), held.end(), m.Cdxdi.data());
       const int cells = m.grid.NoCells;
       rlimit cap{};
       ASSERT_EQ(getrlimit(RLIMIT_AS, &cap), 0);
       const rlimit was = cap;
       long pages = 0;
       if (std::ifstream statm("/proc/self/statm"); !(statm >> pages)) pages = 0;
       ASSERT_GT(pages, 0);
       w.choose(ViewGridEditor);
       cap.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (200u << 20);
       ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
       w.choose(Generate3dGrid);
       w.choose(ViewMap);
       w.choose(cmd::ComputeWaterflow);
       ASSERT_EQ(setrlimit(RLIMIT_AS, &was), 0);
       EXPECT_EQ(m.flags.ComputeSlot.load(), 0);  // no worker started
       EXPECT_EQ(m.grid.NoCells, cells);
       EXPECT_EQ(m.Cdxdi.size(), static_cast<size_t>(Values));  // never a hole put back
       ASSERT_TRUE(m.Cdxdi.allocate(static_cast<long long>(held.size())));
       std::copy(held.begin(), held.end(), m.Cdxdi.data());
       ASSERT_EQ(w.modal.messages.size(), 2u);
       EXPECT_EQ(w.modal.messages[0].text, NotEnoughMemoryToKeep);
       w.modal.messages.erase(w.modal.messages.begin());
     },
     NotEnoughMemoryToKeep},
};

TEST(ExampleEnds, EveryEndIsToldAndTheWindowGoesOnWithTheEditsWhichItWrites) {
  for (const EndRow& row : EndRows) {
    SCOPED_TRACE(row.what);
    ExampleWindow w(row.example, row.control);
    const Edits edits = w.editWith(row.discharges);
    const int cells = w.m().grid.NoCells;
    ASSERT_GT(cells, 0);
    const int blocks = w.m().grid.NoBlocks;
    const std::vector<double> held = flowAndBedOf(w.m(), blocks);
    testing::internal::CaptureStderr();
    row.act(w);
    const std::string terminal = testing::internal::GetCapturedStderr();
    if (testing::Test::HasFatalFailure()) return;
    const std::vector<std::string> told = w.takeTold();
    ASSERT_EQ(told.size(), 1u) << w.read("boogie");
    EXPECT_NE(told[0].find(row.told), std::string::npos) << told[0];
    EXPECT_NE(terminal.find("nivra2: " + told[0].substr(0, told[0].find('\n'))), std::string::npos) << terminal;
    EXPECT_TRUE(w.exits.empty());
    EXPECT_EQ(w.m().WarningText.get().find("have written result file"), std::string::npos) << w.m().WarningText.get();
    EXPECT_EQ(w.m().flags.ComputeSlot.load(), 0);
    EXPECT_EQ(w.m().grid.NoCells, cells);  // the grid of cells held before
    EXPECT_TRUE(flowAndBedOf(w.m(), blocks) == held);  // and its flow and bed
    w.expectEditsKeptAndWritten(edits);
    EXPECT_TRUE(w.exits.empty());
  }
}

// A second Compute > Sediments whose end meets a disk too full for its
// result file: the end writes its files together or none, so the folder
// holds the files of the first run's end, not the second's con2res.new
// beside the first's result; told, and the case of the first run's end
// put back. The limit takes "boogie" with the lines of a run and
// "con2res.new", not the result.
TEST(ExampleEnds, AFullDiskAtTheEndOfASedimentRunWritesNoneOfItsFiles) {
  ExampleWindow w("sediment", {"F 2 YHU", "K 1 3 5"});
  const auto size = [&](const char* name) { return static_cast<rlim_t>(fs::file_size(w.r->dir / name)); };
  const rlim_t logBefore = size("boogie");
  computeToItsEnd(w, cmd::ComputeSediments);
  ASSERT_TRUE(w.takeTold().empty()) << w.read("boogie");
  const rlim_t logged = size("boogie") - logBefore;
  const rlim_t limit = std::max(size("con2res.new"), size("boogie") + 2 * logged) + 4096;
  ASSERT_LT(limit, size("result"));
  const int blocks = w.m().grid.NoBlocks;
  const std::vector<double> held = flowAndBedOf(w.m(), blocks);
  const auto before = test::folderFiles(w.r->dir.path());
  {
    const test::FullDisk full(limit);
    computeToItsEnd(w, cmd::ComputeSediments);
  }
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 1u) << w.read("boogie");
  EXPECT_EQ(told[0].rfind("cannot write file '", 0), 0u) << told[0];
  EXPECT_EQ(test::folderFiles(w.r->dir.path()), before);
  EXPECT_TRUE(flowAndBedOf(w.m(), blocks) == held);
  EXPECT_TRUE(w.exits.empty());
}

// A block added from a surface grid is a whole block: Generate > 3D Grid
// numbers its columns, which can be painted and are written to
// bedrough.t, and the result files written after it read back, in the
// window and in nivra2-batch (F 2 UR).
TEST(ExampleEnds, ABlockAddedFromKoosurfIsPaintedWrittenAndReadBack) {
  ExampleWindow w("channel", {"G 1 45 36 11 1", "F 2 YHUW"});
  Model& m = w.m();
  const Edits edits = w.editWith(ChannelDischarges);
  const int columnsBefore = m.grid.NoColumns;
  w.r->dir.write("koosurf", addedKoosurf(10.0));
  w.choose(ViewGridEditor);
  w.choose(AddBlockFromKoosurf);
  ASSERT_EQ(m.grid.NoBlocks, 2);
  w.choose(Generate3dGrid);
  EXPECT_TRUE(w.takeTold().empty());
  const Block& added = m.grid.blocks[2];
  const int addedColumns = (added.iend - added.istart + 1) * (added.jend - added.jstart + 1);
  EXPECT_EQ(m.grid.NoColumns, columnsBefore + addedColumns);
  // a column of the added block painted like one of the channel
  Edits inAdded = edits;
  inAdded.paintI = added.istart + 1;
  inAdded.paintJ = added.jstart + 1;
  w.paint(inAdded);
  w.choose(ViewMap);
  EXPECT_DOUBLE_EQ(w.roughness(edits.paintI, edits.paintJ), 0.07);

  w.choose(cmd::WriteResult);
  w.takeTold();
  w.choose(cmd::ReadResult);
  for (const std::string& told : w.takeTold()) ADD_FAILURE() << "File > Read result told: " << told;
  EXPECT_EQ(m.grid.NoBlocks, 2);
  w.expectEditsKeptAndWritten(inAdded);
  EXPECT_NE(w.read("bedrough.t").find(cformat("B %d %d %lf\n", edits.paintI, edits.paintJ, 0.07)), std::string::npos);
  EXPECT_TRUE(w.exits.empty());

  // the files read back by nivra2-batch
  test::CaseDir batch;
  for (const auto& entry : fs::directory_iterator(w.r->dir.path()))
    if (entry.is_regular_file() && entry.path().filename() != "boogie")
      fs::copy_file(entry.path(), batch / entry.path().filename().string());
  batch.write("control", controlWith("channel", {"G 1 45 36 11 1", "F 2 UR"}));
  const test::Ended ended = test::runBatch(batch.path());
  EXPECT_EQ(ended.code, 0) << ended.err << batch.read("boogie");
}

}  // namespace
}  // namespace nivra::gui
