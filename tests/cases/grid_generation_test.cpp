// nivra2-batch generating the grid of a case folder from its "koosurf"
// file (run letter Y), as an engineer starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "example_case.h"
#include "flat_reach.h"
#include "runcontrol/runcontrol.h"
#include "support/control_fixture.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::flatKoosurf;
using test::runBatch;

TEST(GridGeneration, LetterYGeneratesTheGridAndLetterXEndsTheRun) {
  CaseDir dir;
  dir.write("control", "G 1 10 20 11 1\nF 2 YX\n");
  dir.write("koosurf", flatKoosurf());
  EXPECT_EQ(runBatch(dir.path()).code, 0);
  const std::string log = dir.read("boogie");
  EXPECT_NE(log.find("Generating grid with F 64 11 algorithm\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not available"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

TEST(GridGeneration, GridStatisticsOfTheFlatReach) {
  CaseDir dir;
  // F 1 Q asks for the closing lines of the generator.
  dir.write("control", "G 1 10 20 11 1\nF 1 Q\nF 2 Y\n");
  dir.write("koosurf", flatKoosurf());
  EXPECT_EQ(runBatch(dir.path()).code, 0) << dir.read("boogie");
  // The block has 3 x 4 columns. Every point is as deep as the largest
  // depth, so it gets MaxK - 1 = 10 levels and each column 9 cells.
  const int columns = 3 * 4, cells = columns * 9, points = 4 * 5 * 10, levels = 4 * 5 * 10;
  char lines[200];
  std::snprintf(lines, sizeof lines,
                "End of Unstructure, Iter = 0, NoCells = %d\nNumber of antlin points: %d, NoPoints: %d\n", cells,
                levels, points);
  EXPECT_NE(dir.read("boogie").find(lines), std::string::npos) << dir.read("boogie");
}

// A grid larger than the arrays of F 65 stops the run at Y and saves the
// surface grid and "control.new" for a new start. With one level more than
// the default distribution holds (G 1 with 12 levels, no G 3), every data
// set of that "control.new" must still be read back without an error; its
// run choice comes back with every letter in its place (J at position 9 is
// still performed), and written again the file is the same byte for byte.
TEST(GridGeneration, TheControlNewOfAGridOverflowReadsBack) {
  CaseDir dir;
  std::string control = test::exampleFile("channel", "control");
  for (auto [from, to] : {std::pair<std::string, std::string>{"G 1 45 20 11 1\n", "G 1 45 20 12 1\n"},
                          {"F 2 YHUWX\n", "F 2 YHUWMMMMJ\n"}}) {
    const size_t at = control.find(from);
    ASSERT_NE(at, std::string::npos) << control;
    control.replace(at, from.size(), to);
  }
  dir.write("control", control + "F 65 500 500 500 10000 1000\n");
  dir.write("koosurf", test::exampleFile("channel", "koosurf"));
  EXPECT_EQ(runBatch(dir.path()).code, 1);
  ASSERT_NE(dir.read("boogie").find("Error: Unstructured arrays are too small."), std::string::npos)
      << dir.read("boogie");
  const std::string written = dir.read("control.new");
  const test::ControlRead back = test::readControl(written);
  EXPECT_FALSE(back.exited) << back.log;
  EXPECT_EQ(back.log.find("rror"), std::string::npos) << back.log;
  EXPECT_EQ(back.model->ctl.MaxK, 12);
  const auto& letters = back.model->ctl.RunChoice;
  EXPECT_EQ(std::string(letters.data(), LettersPerPass), " YHUWMMMMJ");
  EXPECT_EQ(writeControlNew(*back.model), 0);
  EXPECT_EQ(back.dir->read("control.new"), written);
}

}  // namespace
}  // namespace nivra
