// The report on a solved two-dimensional water-level equation: columns
// whose level change moves with a faulty coefficient, or is no number, are
// named; the averages leave held columns out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// One block of two columns, (2, 2) with bottom cell 1 and (3, 2) with
// bottom cell 2, one cell each; cell 2 is an ordinary column of the
// equation.
struct LevelEquation : test::SizedModel {
  explicit LevelEquation(int algorithm, char runLetter = 'E')
      : SizedModel({.maxI = 6, .maxJ = 5, .maxK = 5, .cells = 20, .surfaces = 100, .points = 100},
                   test::Arrays::All, [](Model& mm) { mm.log.create(); }) {
    m.ctl.FreeSurfaceAlgorithm = algorithm;
    m.ctl.RunLetter = runLetter;
    EXPECT_GT(appendBlock(m, 2, 3, 2, 2, 0), 0);
    // The cell range and the column map are written by hand; the block listing of the last test
    // expects this 1 and 2 back.
    m.grid.blocks[1].cellstart = 1, m.grid.blocks[1].cellend = 2;
    m.grid.NoCells = 2;
    // Layer 0 of Zgrid holds the bottom cell number of a column, not a height.
    m.Zgrid(2, 2, 0) = 1, m.Zgrid(3, 2, 0) = 2;
    // Cf has to point at its storage before the set calls below, which write through it.
    m.Cf = m.CfStorage.data();
    set(1, 1.0, 0.0, 0.0, 0.0);
    set(2, 1.0, 0.0, 0.0, 0.0);
  }
  // One value serves all four sides, so a side of -1 makes every neighbour coefficient of the
  // column negative.
  void set(int c, double cap, double side, double source, double cf) {
    m.Cap[c] = cap;
    m.Cae[c] = m.Caw[c] = m.Cas[c] = m.Can[c] = side;
    m.Csource[c] = source;
    m.Cf[c] = cf;
  }
  // The text is fixed to F 36 8, so this finds nothing for a fixture with another algorithm. The
  // closing newline keeps cell 1 from matching cell 12.
  bool reported(int c) const {
    return log().find("Warning, strange values in surface algorithm, F 36 8, cell " + std::to_string(c) + "\n") !=
           std::string::npos;
  }
};

struct StrangeCase {
  const char* what;
  double cap, side, cf;
  bool reported;
};

// A faulty coefficient counts only together with a change: a side of -1 is reported at 0.01 but
// not at 1e-11. A change beyond 1000 m is reported even with sound coefficients, and so is NaN,
// which a plain size comparison would miss because comparisons with it are false.
TEST(SurfaceDiagnostics, NamesTheColumnsThatMoveWithFaultyCoefficientsOrAreNoNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const StrangeCase& s : {StrangeCase{"tiny centre, no change", 1e-6, 0.0, 0.0, false},
                               StrangeCase{"tiny centre, a change", 1e-6, 0.0, 0.5, true},
                               StrangeCase{"no number", 1.0, 0.0, nan, true},
                               StrangeCase{"no number, no coefficients", 0.0, -5.0, nan, true},
                               StrangeCase{"negative neighbour", 1.0, -1.0, 0.01, true},
                               StrangeCase{"negative neighbour, no change", 1.0, -1.0, 1e-11, false},
                               StrangeCase{"huge rise", 1.0, 0.0, 1000.5, true},
                               StrangeCase{"huge fall", 1.0, 0.0, -1000.5, true},
                               StrangeCase{"ordinary", 1.0, 0.5, 0.3, false}}) {
    // A fresh fixture for each case keeps the warnings of earlier cases out of the log searched
    // here.
    LevelEquation e(8);
    e.set(1, s.cap, s.side, 0.0, s.cf);
    LogSurfaceAlgorithm(e.m, 6);
    EXPECT_EQ(e.reported(1), s.reported) << s.what << "\n" << e.log();
    // Column 2 keeps the constructor's Cap of 1 and zero change, so a warning for it would be a
    // false alarm.
    EXPECT_FALSE(e.reported(2)) << s.what;
    if (s.reported) {
      EXPECT_NE(e.log().find("Called from location 6\n"), std::string::npos);
    }
    EXPECT_EQ(e.log().find("Surface sums"), std::string::npos) << "F 36 = 8 writes no averages";
  }
}

TEST(SurfaceDiagnostics, TheAveragesLeaveTheHeldColumnsOut) {
  LevelEquation e(4);
  e.set(1, 2.0, 0.5, 4.0, 0.1);
  // A Cap of 1e20 marks the column as held. Counted in, it would lift the mean Cf to (0.1 + 3.0) /
  // 2 = 1.55; left out, the line shows column 1's own values.
  e.set(2, 1e20, 0.0, 3e20, 3.0);
  LogSurfaceAlgorithm(e.m, 5);
  EXPECT_NE(e.log().find("Surface sums: Cap = 2.000000, Csource = 4.000000, Cf = 0.100000\n"), std::string::npos)
      << e.log();
}

TEST(SurfaceDiagnostics, WithoutAColumnTheAveragesAreNoNumbers) {
  LevelEquation e(7);
  // With both columns held nothing is left to average, and zero divided by zero gives NaN.
  e.set(1, 1e20, 0.0, 1e20, 0.0);
  e.set(2, 1e20, 0.0, 1e20, 0.0);
  LogSurfaceAlgorithm(e.m, 7);
  const std::string log = e.log();
  const size_t at = log.find("Surface sums: Cap = ");
  ASSERT_NE(at, std::string::npos) << log;
  // Searching from the sums line on ignores earlier text, and "nan" also matches a printed "-nan".
  EXPECT_NE(log.find("nan", at), std::string::npos) << log;
}

TEST(SurfaceDiagnostics, AfterTheSolveTheDebugRunListsTwelveBlockRecords) {
  LevelEquation e(8, 'D');
  LogSurfaceAlgorithm(e.m, 9);
  const std::string log = e.log();
  EXPECT_NE(log.find("Special data for F 369 1: \nBlock 1, cellstart 1, cellend 2\nBlock 2, cellstart 0, cellend 0\n"),
            std::string::npos)
      << log;
  // Only block 1 was appended, so records 2 to 12 print zeros; the list has a fixed length, not
  // the number of blocks in use.
  EXPECT_NE(log.find("Block 12, cellstart 0, cellend 0\n\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Block 13"), std::string::npos);

  // Same location 9 but letter E: the listing depends on the run letter as well.
  LevelEquation quiet(8, 'E');
  LogSurfaceAlgorithm(quiet.m, 9);
  EXPECT_EQ(quiet.log().find("Special data"), std::string::npos);
}

}  // namespace
}  // namespace nivra
