// nivra2-batch writing the grid file of a koosurf channel (letter H),
// reading it back (letter U) with automatic inflow and outflow groups, and
// writing it again; its koordina.t read back as koordina.
#include <gtest/gtest.h>

#include <algorithm>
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

// The reach in G 1 10 20 with its two groups, run with the letters of F 2.
test::Ended runReach(const CaseDir& dir, const std::string& letters) {
  dir.write("control", "G 1 10 20 11 1\nF 2 " + letters + "\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\n");
  dir.write("koosurf", reachKoosurf());
  return runBatch(dir.path());
}

TEST(GridFile, WrittenReadAndWrittenAgainWithTheGroupsOfTheControlFile) {
  CaseDir dir;
  EXPECT_EQ(runReach(dir, "YHUH").code, 0) << dir.read("boogie");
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

// koordina.t lists every grid point of the arrays of G 1 (i 1..9, j 1..19
// here), far more than the 5 x 4 points of the grid; the points beyond the
// grid hold the arrays' own values. Read back as koordina it gives the grid
// the positions and levels it has, so the grid file written again is the
// same, without a word on the terminal. A record beyond the grid that
// gives other values (a koordina of another grid) is still told.
TEST(GridFile, ItsKoordinaReadsBackWithoutAWordAndAnotherGridsRecordIsTold) {
  CaseDir first;
  ASSERT_EQ(runReach(first, "YHUH").code, 0) << first.read("boogie");
  const std::string koordina = first.read("koordina.t");
  const long records = std::count(koordina.begin(), koordina.end(), '\n');
  ASSERT_EQ(records, 9 * 19);
  // The last record, i 9 and j 19, lies beyond the grid: moved 100 m east.
  const size_t last = koordina.rfind('\n', koordina.size() - 2) + 1;
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, surface = 0;
  ASSERT_EQ(std::sscanf(koordina.c_str() + last, "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &surface), 6);
  ASSERT_EQ(i, 9);
  ASSERT_EQ(j, 19);
  char moved[120];
  std::snprintf(moved, sizeof moved, "%d %d %lf %lf %lf %lf\n", i, j, x + 100.0, y, bed, surface);
  struct Row {
    const char* what;
    std::string koordina;
    std::string told;  // on stderr ("": no word of koordina)
  };
  const Row rows[] = {
      {"koordina.t as written", koordina, ""},
      {"its last record moved", koordina.substr(0, last) + moved,
       "Warning: 1 of " + std::to_string(records) + " records of koordina name no point of the grid and give it "
       "nothing; the first at line " + std::to_string(records) + ", at '9 19 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CaseDir dir;
    dir.write("unstruc", first.read("unstruc"));
    dir.write("koordina", row.koordina);
    const test::Ended r = runReach(dir, "UH");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(dir.read("unstruc"), first.read("unstruc"));
    EXPECT_EQ(dir.read("koordina.t"), koordina);
    if (row.told.empty())
      EXPECT_EQ(r.err.find("koordina"), std::string::npos) << r.err;
    else
      EXPECT_NE(r.err.find(row.told), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace nivra
