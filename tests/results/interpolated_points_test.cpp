// Results at measuring points on a small box channel whose cells carry
// values that tell them apart: every record form of "interres" against
// weights and means worked here from the grid's geometry, the value of a
// field at an elevation of a column (also a column whose cells are not
// numbered one after another), the point list of "interpol", and the
// failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::BoxChannel;

std::string format(const char* f, auto... v) {
  char b[512];
  std::snprintf(b, sizeof b, f, v...);
  return b;
}

// 3 x 2 columns of 2 m x 1 m, two cells of 0.5 m each: cells numbered column
// by column from the bed, along x first, so the top cells of the columns
// (a, b), a = 1..3 along x, b = 1..2 across, are 2 (3 (b - 1) + a), and the
// centre of column (a, b) lies at x = 2 a - 1, y = b - 0.5.
struct SmallChannel : BoxChannel {
  SmallChannel()
      : BoxChannel(test::dumpShape([](ControlVars& c) {
          c.NoComponents = 2;
          c.NoSizes = 1;
          c.SlideMode = 1;  // the bed table with its slide plane
        })) {
    test::fillDistinctValues(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      for (int q = 0; q < 2 && !m.Cquality.null(); ++q) m.Cquality(static_cast<size_t>(q), static_cast<size_t>(c)) = q + c / 8.0;
      for (int n = 0; n <= 1 && !m.Cconc.null(); ++n) m.Cconc(static_cast<size_t>(n), static_cast<size_t>(c)) = 1e-3 * (n + 1) * c;
    }
  }
  static int top(int a, int b) { return 2 * (3 * (b - 1) + a); }
  static double cx(int a) { return 2.0 * a - 1.0; }
  static double cy(int b) { return b - 0.5; }
};

std::string interresWith(SmallChannel& r, const std::string& points, void (*set)(ControlVars&)) {
  r.dir.write("interpol", points);
  set(r.m.ctl);
  EXPECT_EQ(writeInterres(r.m, 0), 0);
  return r.dir.read("interres");
}

// One point by the corner of column (2, 2), 0.1 m and 0.05 m inside it: its
// top cell 10 and the top cells south (4), west (8) and south-west (2).
TEST(Interres, ColumnFormsAtAPointInsideTheGrid) {
  const double x = 2.1, y = 1.05;
  const int c[4] = {SmallChannel::top(2, 2), SmallChannel::top(2, 1), SmallChannel::top(1, 2), SmallChannel::top(1, 1)};
  const double cxs[4] = {3, 3, 1, 1}, cys[4] = {1.5, 0.5, 1.5, 0.5};
  double w[4], W = 0.0;
  for (int j = 0; j < 4; ++j) W += w[j] = 1.0 / (std::hypot(cxs[j] - x, cys[j] - y) + 1e-6);
  // a weighted mean over the stencil, `down` cells below the top cells
  auto mean = [&](int down, auto f) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) s += w[j] * f(c[j] - down);
    return s / W;
  };
  const std::string header = format("M %lf %lf %d %d %d %d %lf %lf %lf %lf\n", x, y, c[0], c[1], c[2], c[3], w[0], w[1], w[2], w[3]);
  auto m2 = [&](int d) {
    return format("%lf %lf %lf %lf %lf %lf\n", d == 0 ? 0.75 : 0.25, mean(d, [](int k) { return k + 0.5; }),
                  mean(d, [](int k) { return -1.0 * k; }), mean(d, [](int k) { return k / 100.0; }),
                  mean(d, [](int k) { return k / 1000.0; }), mean(d, [](int k) { return k / 10000.0; }));
  };
  auto q = [&](int d) {
    return format("%lf %e %e\n", d == 0 ? 0.75 : 0.25, mean(d, [](int k) { return k / 8.0; }),
                  mean(d, [](int k) { return 1 + k / 8.0; }));
  };
  auto conc = [&](int d, int n) { return mean(d, [&](int k) { return 1e-3 * (n + 1) * k; }); };
  auto cl = [&](int d) { return format("%lf %e %e\n", d == 0 ? 0.75 : 0.25, conc(d, 0), conc(d, 1)); };
  auto m16 = [&](int d) {
    std::string s = m2(d);
    s.pop_back();
    return s + format("  %e %lf\n", conc(d, 1), 0.5);
  };
  const double speed = mean(0, [](int k) { return std::hypot(k + 0.5, -1.0 * k); });
  struct Case {
    const char* form;
    void (*set)(ControlVars&);
    std::string expected;
  } cases[] = {
      {"M2", [](ControlVars& k) { k.ResultFormat = 2; }, header + m2(0) + m2(1)},
      {"Q", [](ControlVars& k) { k.ResultFormat = 3; }, format("Q %lf %lf\n", x, y) + q(0) + q(1)},
      {"C", [](ControlVars& k) { k.ResultFormat = 6; }, format("C %lf %lf\n", x, y) + cl(0) + cl(1)},
      {"N", [](ControlVars& k) { k.ResultFormat = 5; }, format("N %lf %lf %lf\n", x, y, speed)},
      {"M16", [](ControlVars& k) { k.F309Option = 101; },
       "Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, sediment sizes, bed cell height\n" +
           header + m16(0) + m16(1)},
      {"other column form", [](ControlVars& k) { k.ResultFormat = 12; }, ""},
  };
  for (const Case& k : cases) {
    SmallChannel r;
    ASSERT_FALSE(r.m.Cquality.null());
    ASSERT_FALSE(r.m.Cconc.null());
    EXPECT_EQ(interresWith(r, format("M %lf %lf\n", x, y), k.set), k.expected) << k.form;
  }
}

// Next to the grid's south-west corner the stencil misses its south and
// west columns: the surface speed is 0. Far away there is no stencil.
TEST(Interres, SurfaceSpeedNextToTheBoundaryAndPointsOutsideTheGrid) {
  SmallChannel r;
  EXPECT_EQ(interresWith(r, "M 0.1 0.05\nM 30000 0\n", [](ControlVars& k) { k.ResultFormat = 5; }),
            "N 0.100000 0.050000 0.000000\nM 30000.000000 0.000000 point is more than 10 000 meters outside grid\n");
}

// The grid-cell forms at the centre of column (2, 1) (grid cell i = 3,
// j = 2): the four corners weigh the same, so a value is the mean of its
// corners. The bed lies at 0 and the water at 1; plane r of the bed table
// holds 100 r + 10 i + j at grid point (i, j).
TEST(Interres, GridCellFormsAtAColumnCentre) {
  const double x = SmallChannel::cx(2), y = SmallChannel::cy(1);
  const int i = 3, j = 2;
  auto plane = [&](int p) { return 100.0 * p + 10 * (i - 0.5) + (j - 0.5); };
  struct Case {
    const char* form;
    void (*set)(ControlVars&);
    std::string expected;
  } cases[] = {
      {"Z4", [](ControlVars& k) { k.ResultFormat = 4; }, format("Z %lf %lf %lf %lf\n", x, y, 0.0, 1.0)},
      {"Z8", [](ControlVars& k) { k.ResultFormat = 1; k.SlideMode = 1; },
       "Variables: x-coordinate, y-coordinate, bed level, surface level, slide movement, bed movement, original bed, "
       "limit movable bed level\n" +
           format("Z %lf %lf %lf %lf %lf %lf %lf %lf\n", x, y, 0.0, 1.0, plane(6), plane(1), plane(0), plane(3))},
      {"Z8 without slides", [](ControlVars& k) { k.F329List[10] = 7; k.SlideMode = 0; },
       "Variables: x-coordinate, y-coordinate, bed level, surface level, slide movement, bed movement, original bed, "
       "limit movable bed level\n" +
           format("Z %lf %lf %lf %lf %lf %lf %lf %lf\n", x, y, 0.0, 1.0, 0.0, plane(1), plane(0), plane(3))},
      // the block has two j lines: every j becomes its last, the least of row 6 over both
      {"SM", [](ControlVars& k) { k.F329List[10] = 17; },
       "Variables: x-coordinate, y-coordinate, bed level, surface level, slide movement, bed movement, original bed, "
       "limit movable bed level\n" +
           format("SM %lf %lf %lf %d\n", x, y, 600.0 + 10 * i + 2, i) + format("Average slide movement: %lf\n", 632.0)},
  };
  for (const Case& k : cases) {
    SmallChannel r;
    Model& m = r.m;
    ASSERT_GE(m.BedIJ.extent(0), 7u);
    for (int p = 0; p < 7; ++p)
      for (size_t a = 0; a < m.BedIJ.extent(1); ++a)
        for (size_t b = 0; b < m.BedIJ.extent(2); ++b) m.BedIJ(static_cast<size_t>(p), a, b) = 100.0 * p + 10.0 * a + b;
    EXPECT_EQ(interresWith(r, format("M %lf %lf\n", x, y), k.set), k.expected) << k.form;
  }
}

TEST(Interres, GridCellFormsOfAPointFarFromTheGrid) {
  for (auto [set, letter] : {std::pair<void (*)(ControlVars&), const char*>{[](ControlVars& k) { k.ResultFormat = 4; }, "Z"},
                             {[](ControlVars& k) { k.F329List[10] = 17; }, "SM"}}) {
    SmallChannel r;
    // With a point on the grid beside it: an interpol none of whose points
    // lies within reach of the grid stops the run.
    const std::string text = interresWith(r, "M 50000 10\nM 0.5 0.5\n", set);
    EXPECT_NE(text.find(std::string(letter) + " 50000.000000 10.000000 point is more than 10 000 meters outside grid\n"),
              std::string::npos)
        << text;
    if (std::string(letter) == "SM") {
      EXPECT_NE(text.find("Average slide movement: 0.000000\n"), std::string::npos);
    }
  }
}

// The value at an elevation: the cell's own at its centre, linear between
// centres, straight on beyond the outer centres; a column relinked so that
// its upper cell is not the next number reads that cell, never the next.
TEST(InterpolateInColumn, OwnValueAtCentresLinearBetween) {
  SmallChannel r;
  Model& m = r.m;
  std::vector<double> f(static_cast<size_t>(m.grid.NoCells) + 1, 999.0);
  struct Case {
    const char* what;
    int from;
    double z, expected;
  };
  auto check = [&](int lower, int upper, const std::vector<Case>& cases) {
    f[static_cast<size_t>(lower)] = 10.0, f[static_cast<size_t>(upper)] = 20.0;
    for (const Case& k : cases)
      EXPECT_NEAR(interpolateInColumn(m, f, k.from, k.z), k.expected, 1e-8) << k.what << " from " << k.from;
  };
  const std::vector<Case> consecutive = {
      {"centre of the bed cell", 1, 0.25, 10.0}, {"centre of the top cell", 2, 0.75, 20.0},
      {"between, from below", 1, 0.5, 15.0},     {"between, from above", 2, 0.4, 13.0},
      {"above the top centre", 1, 0.95, 24.0},   {"below the bed centre", 2, 0.05, 6.0}};
  check(1, 2, consecutive);
  // cells 3 and 9 as one column: 3 at the bed, 9 above it
  m.Ccellt[3] = 9, m.Ccellb[9] = 3, m.Ccellt[9] = 0, m.Ccellb[3] = 0;
  m.Czcenter[9] = 0.75;
  refreshMeshView(m);
  std::vector<Case> relinked = consecutive;
  for (Case& k : relinked) k.from = k.from == 1 ? 3 : 9;
  check(3, 9, relinked);
}

TEST(ReadInterpol, PointsLineEndsAndTheLog) {
  SmallChannel r;
  auto text = TextFile::fromText("title\nM 10 20\nM 30 40\nC\n");
  readInterpolText(r.m, *text);
  const InterpolPoints& p = r.m.pointFiles.interpol;
  EXPECT_EQ(r.m.view.InterpolCount, 1);
  EXPECT_EQ(p.x, (std::vector<double>{10, 30}));
  EXPECT_EQ(p.y, (std::vector<double>{20, 40}));
  EXPECT_EQ(p.InterpolLineEnd, (std::vector<int>{0, 1}));
  EXPECT_NE(r.log().find("Have read 2 M data sets from the interpol file\n"), std::string::npos);

  // no M: no record read, which stops the run before interres is written
  r.dir.write("interpol", "nothing here\n");
  r.m.view.InterpolCount = -1;
  EXPECT_EQ(test::exitCodeOf([&] { writeInterres(r.m, 0); }), 1);
  EXPECT_NE(r.log().find("Error: no record can be read from interpol; no record found at line 1, at 'nothing here'\n"),
            std::string::npos)
      << r.log();
  EXPECT_FALSE(r.dir.exists("interres"));
}

// A point whose coordinates are no numbers, or lie farther than any river,
// is skipped with a line naming its M data set: the others keep their order
// and line ends, the records of "interres" are those of the good points
// alone (no nan from a bad neighbour, no number of hundreds of digits), and
// no other file of the case changes.
TEST(ReadInterpol, PointsThatAreNoNumbersAreSkippedWithALogLine) {
  const struct {
    const char* point;
    const char* shown;
  } cases[] = {{"nan 0.5", "nan 0.5"}, {"3 inf", "3 inf"}, {"-INF NAN", "-inf nan"}, {"1e308 30", "1e+308 30"},
               {"5 -2e9", "5 -2e+09"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    SmallChannel good, bad;
    const std::string points = std::string("M 1 0.5\nM ") + c.point + "\nC\nM 3 1.5\nC\n";
    bad.dir.write("interpol", points);
    good.dir.write("interpol", "M 1 0.5\nC\nM 3 1.5\nC\n");
    for (SmallChannel* r : {&good, &bad}) r->m.ctl.ResultFormat = 14;  // the discharge profile along the points
    const auto before = test::folderFiles(bad.dir.path(), {"boogie", "interres", "interres14"});
    EXPECT_EQ(writeInterres(good.m, 0), 0);
    EXPECT_EQ(writeInterres(bad.m, 0), 0);
    EXPECT_NE(bad.log().find(std::string("Warning: interpol file, M data set no. 2: the point ") + c.shown +
                             " is no point of the plane; skipped\n"),
              std::string::npos)
        << bad.log();
    EXPECT_NE(bad.log().find("Have read 2 M data sets from the interpol file\n"), std::string::npos);
    const InterpolPoints& p = bad.m.pointFiles.interpol;
    EXPECT_EQ(p.x, (std::vector<double>{1, 3}));
    EXPECT_EQ(p.InterpolLineEnd, (std::vector<int>{1, 1}));
    EXPECT_EQ(bad.dir.read("interres"), good.dir.read("interres"));
    EXPECT_EQ(bad.dir.read("interres14"), good.dir.read("interres14"));
    EXPECT_EQ(bad.dir.read("interres14").find("nan"), std::string::npos);
    EXPECT_EQ(test::folderFiles(bad.dir.path(), {"boogie", "interres", "interres14"}), before);
  }
}

// Without "interpol" the first dispatch logs the warning once and writes
// its files as for a list without points; later dispatches write nothing,
// neither the line output nor the P 18 cross sections.
TEST(Interres, NoInterpolFileWritesNothingAfterTheFirstDispatch) {
  SmallChannel r;
  r.m.ctl.ResultFormat = 14;
  r.m.ctl.NoInterresLines = 1, r.m.ctl.InterresLines[1] = 3;
  EXPECT_EQ(writeInterres(r.m, 1), 0);
  EXPECT_EQ(r.dir.read("interres.000"), "");
  EXPECT_EQ(r.dir.read("interres14"), "");
  EXPECT_TRUE(r.dir.exists("ParaCross_1_3.vtk"));
  for (const auto& e : std::filesystem::directory_iterator(r.dir.path()))
    if (e.path().filename() != "boogie") std::filesystem::remove(e.path());
  for (int call = 0; call < 2; ++call) EXPECT_EQ(writeInterres(r.m, 1), 0);
  const std::string log = r.log();
  const std::string warning = "Warning: Have not been able to open interpol file\n\n";
  EXPECT_NE(log.find(warning), std::string::npos);
  EXPECT_EQ(log.find(warning), log.rfind(warning));
  for (const auto& e : std::filesystem::directory_iterator(r.dir.path()))
    EXPECT_EQ(e.path().filename(), "boogie");
}

// A positive mode numbers the file; a name taken by a folder cannot be
// written: -3 and no file left behind.
TEST(Interres, NumberedAndUnwritable) {
  SmallChannel r;
  r.dir.write("interpol", "M 1 0.5\n");
  EXPECT_EQ(writeInterres(r.m, 1), 0);
  EXPECT_TRUE(r.dir.exists("interres.000"));
  std::filesystem::create_directory(r.dir / "interres");
  EXPECT_EQ(test::exitCode([&] { writeInterres(r.m, 0); }), -3);
  EXPECT_EQ(r.m.WarningText.get(), "cannot write file 'interres' ");
  for (const auto& e : std::filesystem::directory_iterator(r.dir.path()))
    EXPECT_FALSE(e.is_regular_file() && e.path().filename().string().find("interres") != std::string::npos &&
                 e.path().filename() != "interres.000")
        << e.path();
}

}  // namespace
}  // namespace nivra
