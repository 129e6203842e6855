// The window on a case whose start run makes the grid from koosurf after
// letter U read the grid file, where the files read with the grid file do
// not fit the grid made: the reach of the sediment example in two blocks
// joined across at i = 5, koomin numbered as the blocks, after F 2 USX.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "example_window.h"
#include "support/joined_reach.h"

namespace nivra::gui::example_window {
namespace {

// The reach in two joined blocks (its grid file, groups and koomin) with
// the example's koosurf, four steps; the control gives `letters`.
std::string joinedControl(const std::string& letters) {
  std::string control = controlWith("sediment", {"K 1 4 5", "G 1 45 16 11 1", "F 2 " + letters});
  const size_t at = control.find("F 314 ");
  return control.erase(at, control.find('\n', at) + 1 - at);
}

void layJoinedReach(const test::CaseDir& dir) {
  for (const char* f : {"koosurf", "koomin"}) dir.write(f, exampleFile("sediment", f));
  const fs::path example = fs::path(NIVRA_SOURCE_DIR) / "examples" / "sediment";
  ASSERT_EQ(test::makeJoinedGrid(example, dir, test::Cut::Across, {}, 1), "");
}

// The bed change of a sediment run in its log (kg).
double bedChange(const std::string& log) {
  const std::string key = " qubic meters or ";
  const size_t at = log.rfind(key);
  return at == std::string::npos ? 0.0 : std::strtod(log.c_str() + at + key.size(), nullptr);
}

// The answer on the grid read: F 2 USX in the folder.
double answerOnTheGridRead() {
  test::CaseDir dir;
  layJoinedReach(dir);
  dir.write("control", joinedControl("USX"));
  const test::Ended r = test::runBatch(dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  return bedChange(dir.read("boogie"));
}

// F 2 UYS: the start run stops at Y, before S computes; the window tells
// why in its dialog and goes on with the grid U read (the two blocks), on
// which Compute > Sediments gives the answer of F 2 USX.
TEST(GridMadeAfterReadWindow, AStartRunStoppedAtYLeavesTheWindowTheGridRead) {
  const double expected = answerOnTheGridRead();
  ASSERT_GT(expected, 100.0);
  ExampleWindow w([](const test::CaseDir& dir) {
    layJoinedReach(dir);
    dir.write("control", joinedControl("UYS"));
  });
  ASSERT_TRUE(w.serveUntil([&] { return !w.modal.messages.empty(); })) << w.read("boogie");
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("does not fit the files letter U read with its grid"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("koomin file gives the level of point"), std::string::npos) << told[0];
  EXPECT_EQ(w.m().grid.NoBlocks, 2) << "the window holds the grid Y made";
  computeToItsEnd(w, cmd::ComputeSediments);
  EXPECT_TRUE(w.takeTold().empty()) << w.read("boogie");
  EXPECT_NEAR(bedChange(w.read("boogie")), expected, 1e-9 * expected);
}

// F 2 UY: nothing after Y works on its grid, and the run ends; the
// window's commands that would work on it with the files of the grid read
// are refused with the reason, nothing written.
TEST(GridMadeAfterReadWindow, ACommandOnAGridTheFilesReadDoNotFitIsRefused) {
  ExampleWindow w([](const test::CaseDir& dir) {
    layJoinedReach(dir);
    dir.write("control", joinedControl("UY"));
  });
  EXPECT_EQ(w.r->code, 0) << w.r->log;
  QTest::qWait(250);  // the window looks in ten times a second
  EXPECT_TRUE(w.takeTold().empty());
  const auto before = test::folderFiles(w.r->dir.path());
  w.choose(cmd::ComputeSediments);
  ASSERT_TRUE(w.serveUntil([&] { return w.m().flags.ComputeSlot.load() == 0; }));
  w.choose(cmd::WriteUnstruc);
  const std::vector<std::string> told = w.takeTold();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find("does not fit the files read with it"), std::string::npos) << told[0];
  EXPECT_NE(told[1].find("File > Write unstruc writes nothing"), std::string::npos) << told[1];
  EXPECT_TRUE(test::folderFiles(w.r->dir.path()) == before) << "a file was written";
}

}  // namespace
}  // namespace nivra::gui::example_window
