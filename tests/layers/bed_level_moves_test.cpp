// Where blocks are joined, each block holds its own copy of the grid points
// of the join, and the copies are one point of the bed: a move that changed
// one copy alone would part them, and the flow across the join would no
// longer meet a bed it can pass. And the bed-change record (BedIJ row 1)
// is the level less the start level only while every move books itself.
// So every move of a bed level, and every move of its record, in the rooms
// a sediment step runs in (src/sediment, and src/flow, where the slide
// block's surface moves the bed above it) goes through the one set of
// moves that carry every copy and the record: moveBedLevel, setBedLevel and
// bookBedMove (model/bed_level_moves.h). This test names every other write
// of a bed level (Zgrid level 1) or of its record there: an assignment to
// it, or a reference to it that could be written through. The record may
// be written otherwise in a few places, each named below with its reason.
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

// Every write of a bed level or of its record under folder `room` (the
// moves' own files left out) as "<file>:<line>: <line>".
std::vector<std::string> bedLevelWrites(const fs::path& room) {
  static const std::regex write(
      R"((Zgrid\([^;]*,\s*1\s*\)|BedIJ\(\s*1\s*,[^;]*\))\s*([-+*/]?=)([^=]|$))"
      R"(|(^|[^\w])double\s*&\s*\w+\s*(=\s*|\([^)]*\)\s*\{\s*return\s+)\w+\.(Zgrid\([^;]*,\s*1\s*\)|BedIJ\(\s*1\s*,))");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(room)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const std::string rel = fs::relative(p, room).generic_string();
    if (rel == "bed_level_moves.h") continue;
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
  src.write("bed_level_moves.h", "inline void moveBedLevel(Model& m, int i, int j, double dz) {\n"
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
            "// m.Zgrid(i, j, 1) = z in a comment\n"
            "m.BedIJ(1, i, j) += dz;\n"
            "m.BedIJ(6, i, j) += dz;\n"
            "const double r = m.BedIJ(1, i, j);\n"
            "double& record = m.BedIJ(1, p.i, p.j);\n");
  const std::vector<std::string> expected = {
      "slides/a.cpp:11: m.BedIJ(1, i, j) += dz;",
      "slides/a.cpp:14: double& record = m.BedIJ(1, p.i, p.j);",
      "slides/a.cpp:1: m.Zgrid(i, j, 1) += dz;",
      "slides/a.cpp:2: m.Zgrid(p.i, p.j, 1) = z;",
      "slides/a.cpp:3: double& bed = m.Zgrid(p.i, p.j, 1);",
      "slides/a.cpp:4: double& bed(Model& m, int i, int j) { return m.Zgrid(i, j, 1); }",
  };
  EXPECT_EQ(bedLevelWrites(src.path()), expected);
}

// The writes that are no move of the bed, each with its reason: the print
// times of "timei" start the record again from 0; a nested point takes its
// twin's record with its level; the block's points under a refined window
// take the window's record with its level; and copies that parted all the
// same each take the mean of their levels, booked (the repair of a fault,
// which must move each copy on its own).
const std::vector<std::string> RecordSetsOfTheirOwn = {
    "src/sediment/loop/sediment_reports.cpp: m.BedIJ(1, i, j) = 0.0;",
    "src/sediment/bedchange/bed_change_end.cpp: if (record) m.BedIJ(1, i, j) = m.BedIJ(1, i2, j2);",
    "src/sediment/bed/bed_moves.cpp: if (!m.BedIJ.null()) m.BedIJ(1, i, j) = m.BedIJ(1, at.i, at.j);",
    "src/sediment/bed/bed_moves.cpp: if (book) m.BedIJ(1, q.i, q.j) += mean - m.Zgrid(q.i, q.j, 1);",
    "src/sediment/bed/bed_moves.cpp: m.Zgrid(q.i, q.j, 1) = mean;",
};

bool setOfItsOwn(const std::string& found) {
  const std::string file = found.substr(0, found.find(':'));
  const std::string text = found.substr(found.find(": ") + 2);
  for (const std::string& own : RecordSetsOfTheirOwn) {
    const std::string ownFile = own.substr(0, own.find(':')), ownText = own.substr(own.find(": ") + 2);
    if (file == ownFile && text.find(ownText) != std::string::npos) return true;
  }
  return false;
}

TEST(BedLevelMoves, EveryMoveOfTheBedCarriesTheCopiesOfJoinedPointsAndItsRecord) {
  std::string list;
  int writes = 0, ownSets = 0;
  for (const char* room : {"sediment", "flow"})
    for (const std::string& f : bedLevelWrites(fs::path(NIVRA_SOURCE_DIR) / "src" / room)) {
      const std::string at = std::string("src/") + room + "/" + f;
      if (setOfItsOwn(at)) {
        ++ownSets;
        continue;
      }
      ++writes;
      list += at + "\n";
    }
  EXPECT_EQ(writes, 0) << writes << " write(s) of a bed level or its record outside moveBedLevel, setBedLevel and "
                       << "bookBedMove:\n"
                       << list;
  // Each place named above is still there: a sentence of the list that names
  // nothing would hide the next write put there.
  EXPECT_EQ(ownSets, static_cast<int>(RecordSetsOfTheirOwn.size()));
}

}  // namespace
