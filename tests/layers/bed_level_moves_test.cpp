// Where blocks are joined, each block holds its own copy of the grid points
// of the join, and the copies are one point of the bed: a move that changed
// one copy alone would part them, and the flow across the join would no
// longer meet a bed it can pass. So every move of a bed level in the
// sediment code goes through the one pair of moves that carry every copy,
// moveBedLevel and setBedLevel (sediment/bed/bed_moves.h; bed_moves.cpp
// joins copies that parted all the same). This test names
// every other write of a bed level (Zgrid level 1) under src/sediment: an
// assignment to it, or a reference to it that could be written through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/test_case_dir.h"

namespace {

namespace fs = std::filesystem;

// Every write of a bed level under `sediment` (bed/bed_moves.* left out) as
// "<file>:<line>: <line>".
std::vector<std::string> bedLevelWrites(const fs::path& sediment) {
  static const std::regex write(
      R"(Zgrid\([^;]*,\s*1\s*\)\s*([-+*/]?=)([^=]|$))"
      R"(|(^|[^\w])double\s*&\s*\w+\s*(=\s*|\([^)]*\)\s*\{\s*return\s+)\w+\.Zgrid\([^;]*,\s*1\s*\))");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(sediment)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const std::string rel = fs::relative(p, sediment).generic_string();
    if (rel == "bed/bed_moves.h" || rel == "bed/bed_moves.cpp") continue;
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string code = line.substr(0, line.find("//"));
      if (std::regex_search(code, write)) found.push_back(rel + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(BedLevelMoves, FindsEveryWriteOfABedLevelBesideTheMoves) {
  nivra::test::CaseDir src;
  for (const char* d : {"bed", "slides"}) fs::create_directories(src / d);
  src.write("bed/bed_moves.h", "inline void moveBedLevel(Model& m, int i, int j, double dz) {\n"
                               "  m.Zgrid(i, j, 1) += dz;\n}\n");
  src.write("slides/a.cpp",
            "m.Zgrid(i, j, 1) += dz;\n"
            "m.Zgrid(p.i, p.j, 1) = z;\n"
            "double& bed = m.Zgrid(p.i, p.j, 1);\n"
            "double& bed(Model& m, int i, int j) { return m.Zgrid(i, j, 1); }\n"
            "m.Zgrid(i, j, m.ctl.MaxK) = level;\n"
            "double& water = m.Zgrid(p.i, p.j, K);\n"
            "const double z = m.Zgrid(i, j, 1);\n"
            "double bed(const Model& m, int i, int j) { return m.Zgrid(i, j, 1); }\n"
            "if (m.Zgrid(i, j, 1) == z) moveBedLevel(m, i, j, dz);\n"
            "// m.Zgrid(i, j, 1) = z in a comment\n");
  const std::vector<std::string> expected = {
      "slides/a.cpp:1: m.Zgrid(i, j, 1) += dz;",
      "slides/a.cpp:2: m.Zgrid(p.i, p.j, 1) = z;",
      "slides/a.cpp:3: double& bed = m.Zgrid(p.i, p.j, 1);",
      "slides/a.cpp:4: double& bed(Model& m, int i, int j) { return m.Zgrid(i, j, 1); }",
  };
  EXPECT_EQ(bedLevelWrites(src.path()), expected);
}

TEST(BedLevelMoves, EveryMoveOfTheBedCarriesTheCopiesOfJoinedPoints) {
  const std::vector<std::string> found = bedLevelWrites(fs::path(NIVRA_SOURCE_DIR) / "src" / "sediment");
  std::string list;
  for (const std::string& f : found) list += "src/sediment/" + f + "\n";
  EXPECT_TRUE(found.empty()) << found.size()
                             << " write(s) of a bed level outside moveBedLevel and setBedLevel:\n"
                             << list;
}

}  // namespace
