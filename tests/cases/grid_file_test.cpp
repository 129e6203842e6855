// nivra2-batch writing the grid file of a koosurf channel (letter H),
// reading it back (letter U) with automatic inflow and outflow groups, and
// writing it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::runBatch;

// A reach of 5 x 4 grid points, 10 m by 5 m apart, its bed falling 0.1 m per grid line.
std::string reachKoosurf() {
  std::string text;
  char line[100];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) {
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, 10.0 * i, 5.0 * j, 8.0 - 0.1 * i, 10.0);
      text += line;
    }
  return text;
}

// The group line of group g (1..9) in a version-3 grid file.
std::string groupLine(const std::string& unstruc, int g) {
  std::istringstream in(unstruc);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  int points = 0, cells = 0, surfaces = 0, blocks = 0, version = 0;
  std::sscanf(lines.at(0).c_str(), "%d %d %d %d %*d %*d %*d %d", &version, &cells, &surfaces, &blocks, &points);
  size_t at = 1 + points + cells + surfaces + blocks;
  for (int k = 1; k < g; ++k) {
    int xyno = 0;
    std::sscanf(lines.at(at).c_str(), "%*d %*d %*d %*d %*d %*d %d", &xyno);
    at += 2 + xyno;
  }
  return lines.at(at);
}

TEST(GridFile, WrittenReadAndWrittenAgainWithTheGroupsOfTheControlFile) {
  CaseDir dir;
  dir.write("control", "G 1 10 20 11 1\nF 2 YHUH\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\n");
  dir.write("koosurf", reachKoosurf());
  EXPECT_EQ(runBatch(dir.path()).code, 0) << dir.read("boogie");
  const std::string log = dir.read("boogie");
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  EXPECT_EQ(log.find("not available"), std::string::npos) << log;
  for (const char* name : {"unstruc", "koomin.bed", "koordina.t", "koordina.si1"})
    EXPECT_TRUE(dir.exists(name)) << name;
  // The second grid file holds the groups: the inflow over the first cross
  // section (4 columns along i, 3 across), the outflow over the last, 3
  // polyline points each, the discharge of F 237 in l/s.
  const std::string unstruc = dir.read("unstruc");
  int cells = 0;
  std::sscanf(unstruc.c_str(), "%*d %d", &cells);
  const int crossSection = cells / 4;
  ASSERT_GT(crossSection, 0);
  EXPECT_EQ(groupLine(unstruc, 1), "1 0 0 1 170 " + std::to_string(crossSection) + " 3 1500.000000 0.000000");
  EXPECT_EQ(groupLine(unstruc, 2), "0 0 0 1 170 " + std::to_string(crossSection) + " 3 1500.000000 0.000000");
  char line[120];
  std::snprintf(
      line, sizeof line,
      "In ReadUnstructure:\nGroup 1, surfaces %d, xyno 3, discharge 1500.000000 l/s Dirichlet boundary condition\n",
      crossSection);
  EXPECT_NE(log.find(line), std::string::npos) << log;
}

}  // namespace
}  // namespace nivra
