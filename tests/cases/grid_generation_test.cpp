// nivra2-batch generating the grid of a case folder from its "koosurf"
// file (run letter Y), as an engineer starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "flat_reach.h"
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
  EXPECT_EQ(runBatch(dir.path()), 0);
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
  EXPECT_EQ(runBatch(dir.path()), 0) << dir.read("boogie");
  // The block has 3 x 4 columns. Every point is as deep as the largest
  // depth, so it gets MaxK - 1 = 10 levels and each column 9 cells.
  const int columns = 3 * 4, cells = columns * 9, points = 4 * 5 * 10, levels = 4 * 5 * 10;
  char lines[200];
  std::snprintf(lines, sizeof lines,
                "End of Unstructure, Iter = 0, NoCells = %d\nNumber of antlin points: %d, NoPoints: %d\n", cells,
                levels, points);
  EXPECT_NE(dir.read("boogie").find(lines), std::string::npos) << dir.read("boogie");
}

}  // namespace
}  // namespace nivra
