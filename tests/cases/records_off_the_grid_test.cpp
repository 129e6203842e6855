// Input files of another grid, run through nivra2-batch on the channel
// example: geodata points in another coordinate system give no grid point
// its bed level, and the run stops at letter V with 1, the user's files as
// they were; geodata points over half the reach give the other half an
// approximate level, which the terminal counts.
#include <gtest/gtest.h>

#include <string>

#include "example_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;

// Geodata points "E x y z" every 5 m along and 4 m across, over x in
// [x0, x1] and y in [-8, 68] (the reach's grid points lie at x = 0..200,
// y = 0..60, 5 m and 4 m apart), the bed 1 m below its level in the example.
std::string geodataOver(int x0, int x1) {
  std::string text;
  for (int x = x0; x <= x1; x += 5)
    for (int y = -8; y <= 68; y += 4) text += "E " + std::to_string(x) + " " + std::to_string(y) + " 9.0\n";
  return text;
}

TEST(RecordsOffTheGrid, GeodataOfAnotherCoordinateSystemStopsLetterVAndHalfAReachIsCounted) {
  struct Row {
    const char* what;
    std::string geodata;
    int code;
    std::string err;  // a piece of stderr
  };
  // Over x up to 100 m, the grid points at x = 105..200 (20 of the 41 along
  // the reach, 16 across) have geodata points on their west side only.
  const Row rows[] = {
      {"shifted 500 m", geodataOver(500, 700), 1, "Error: no grid point takes its bed level from the points of geodata"},
      {"shifted 10 km", geodataOver(10000, 10200), 1, "Error: no grid point takes its bed level from the points of geodata"},
      {"half the reach", geodataOver(-10, 100), 0, "Warning: 320 of 656 grid points have the points of geodata on too few sides"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CaseDir dir;
    test::copyExample("channel", dir);
    dir.write("control", test::withF2(test::exampleFile("channel", "control"), "YHUVX"));
    dir.write("geodata", row.geodata);
    const auto before = test::folderFiles(dir.path());  // the user's files
    const test::Ended r = test::runBatch(dir.path());
    EXPECT_EQ(r.code, row.code) << r.err;
    EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
    for (const auto& [name, text] : before) EXPECT_EQ(dir.read(name), text) << name;
  }
}

}  // namespace
}  // namespace nivra
