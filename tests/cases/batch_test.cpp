// nivra2-batch run on case folders, as an engineer runs it.
#include <gtest/gtest.h>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::runBatch;
using test::shellCode;

TEST(Batch, FirstStartInAnEmptyFolderCreatesTheControlFile) {
  CaseDir dir;
  EXPECT_EQ(runBatch(dir.path()), 0);
  EXPECT_EQ(dir.read("control"), "no values given\n");
  EXPECT_EQ(dir.read("boogie").rfind("NIVRA 2 2019 output file.\nIn kread \n\n", 0), 0u);
  dir.write("control", "F 20 2\n");
  EXPECT_EQ(runBatch(dir.path()), 0);
  EXPECT_EQ(dir.read("control"), "F 20 2\n");  // an existing file is never changed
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
      {"operation this build lacks", "F 2 S\n", 3},  // the sediment loop
      // Letter X ends the run as planned, but not as a normal end when an
      // operation before it was not done.
      {"letter X after an operation this build lacks", "F 2 SX\n", 3},
      // No inflow gives k its residual reference: the k equation ends the run.
      {"water flow without inflow", "F 2 W\n", 1},

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir;
    dir.write("control", c.control);
    EXPECT_EQ(runBatch(dir.path()), c.code) << dir.read("boogie");
  }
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
  dir.write("control", "G 1 10 10 11 1\nF 2 YW\n");
  EXPECT_EQ(runBatch(dir.path()), 1);
  const std::string log = dir.read("boogie");
  EXPECT_NE(log.find("Error: the grid has no cells, the water flow cannot be computed."), std::string::npos) << log;
  EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
}

TEST(Batch, UnreadableControlFileEndsWithMinusFour) {
  CaseDir dir;
  std::filesystem::create_directory(dir / "control");
  EXPECT_EQ(runBatch(dir.path()), shellCode(-4));
  EXPECT_EQ(dir.read("boogie"), "Error, cannot open file 'control'\n");
}

TEST(Batch, MissingCaseFolderIsRefused) {
  CaseDir dir;
  EXPECT_EQ(runBatch(dir / "no-such-folder"), 2);
}

}  // namespace
}  // namespace nivra
