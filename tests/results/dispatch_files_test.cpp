// The small files of the dispatcher on box channels, checked against the
// geometry and flow they were given: depth and speed classes of a channel
// whose depth grows along it, the sloping share of a steep bed with the
// flow running down or up it, the discharge through a cross-section, the
// outline of the grid, the bed under the columns and the slide profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flow_fixture.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::BoxChannelShape;

// A uniform flow u along x; the face fluxes carry it (kg/s, l/s).
void uniformFlow(Model& m, double u) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = u;
    m.Cyvel[c] = 0.0;
    m.Czvel[c] = 0.0;
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 1000.0 * u * m.Fareax[s];
}

// Depth classes of a bed falling along x with a flat surface: the depth of
// column i (centre x) is 1 + slope x; the class of each column follows from
// that alone. Every column has the same speed, so all lie in class 20.
TEST(DispatchFiles, HabitatClassesOfADeepeningChannel) {
  BoxChannelShape shape;
  shape.bedSlope = 0.1;
  BoxChannel r(shape);
  uniformFlow(r.m, 0.5);
  r.m.grid.FirstCell = 1;
  r.m.grid.LastCell = r.m.grid.NoCells;
  ASSERT_EQ(writeHabitat(r.m), 0);

  const double Dmax = 1.0 + 0.1 * (shape.columnsX - 0.5);
  const double bedArea = std::sqrt(1.0 + 0.1 * 0.1);  // the sloping bed face of a 1 x 1 m column
  std::vector<double> depthArea(20, 0.0);
  for (int i = 0; i < shape.columnsX; ++i) {
    const double D = 1.0 + 0.1 * (i + 0.5);
    const int k = std::clamp(static_cast<int>(20.0 * D / Dmax - 0.01), 0, 19);
    depthArea[static_cast<size_t>(k)] += shape.columnsY * bedArea;
  }
  const std::vector<std::string> l = test::lines(r.dir.read("habitat"));
  ASSERT_EQ(l.size(), 21u);
  EXPECT_EQ(l[0], "Depth (m), area (m2), velocity (m/s), area(m2)");
  const double total = shape.columnsX * shape.columnsY * bedArea;
  for (int n = 1; n <= 20; ++n) {
    double depth = 0, dArea = 0, speed = 0, sArea = 0;
    ASSERT_EQ(std::sscanf(l[static_cast<size_t>(n)].c_str(), "%lf %lf %lf %lf", &depth, &dArea, &speed, &sArea), 4);
    EXPECT_NEAR(depth, n * Dmax / 20.0, 1e-6);
    EXPECT_NEAR(dArea, depthArea[static_cast<size_t>(n - 1)], 1e-6) << n;
    EXPECT_NEAR(speed, n * 0.5 / 20.0, 1e-6);
    EXPECT_NEAR(sArea, n == 20 ? total : 0.0, 1e-6) << n;
  }
}

// Water at rest: every column in the first speed class.
TEST(DispatchFiles, HabitatOfStillWater) {
  BoxChannel r;
  r.m.grid.FirstCell = 1;
  r.m.grid.LastCell = r.m.grid.NoCells;
  ASSERT_EQ(writeHabitat(r.m), 0);
  const std::vector<std::string> l = test::lines(r.dir.read("habitat"));
  EXPECT_EQ(l[1], "0.050000 0.000000 0.000000 24.000000");
  EXPECT_EQ(l[20], "1.000000 24.000000 0.000000 0.000000");
}

// The bed falls 0.5 m per metre: its angle, atan(0.5), is above the limit
// when the flow runs down the slope and counts as flat when it runs up.
TEST(DispatchFiles, SlopingAreaOfASteepBed) {
  struct Case {
    double slope, u, fraction;
  };
  for (const Case& c : {Case{0.5, 0.3, 1.0}, Case{0.5, -0.3, 0.0}, Case{0.0, 0.3, 0.0}}) {
    SCOPED_TRACE(c.slope);
    SCOPED_TRACE(c.u);
    BoxChannelShape shape;
    shape.bedSlope = c.slope;
    shape.waterLevel = 1.0;
    BoxChannel r(shape);
    uniformFlow(r.m, c.u);
    r.m.grid.FirstCell = 1;
    r.m.grid.LastCell = r.m.grid.NoCells;
    ASSERT_EQ(writeSlopingArea(r.m), 0);
    EXPECT_EQ(r.dir.read("boogie.spe"), cformat("Fraction of sloping area: %lf\n", c.fraction));
  }
}

// The discharge check sums the east-face fluxes across the channel at the
// middle of block 1: u times the cross-section, in l/s, both ways.
TEST(DispatchFiles, DischargeCheckAcrossTheChannel) {
  BoxChannelShape shape;
  shape.columnsY = 6;  // the line of the check lies inside block 1
  BoxChannel r(shape);
  uniformFlow(r.m, 0.5);
  ASSERT_EQ(writeDischargeCheck(r.m), 0);
  const double Q = 0.5 * shape.columnsY * 1.0 * 1000.0;  // width 6 m, depth 1 m
  EXPECT_EQ(r.dir.read("boogie.spe"), cformat("Discharge (l/s): flux: %lf, velocity*area: %lf\n", Q, Q));
}

TEST(DispatchFiles, DischargeCheckWithoutAColumnThere) {
  BoxChannel r;  // block 1 ends at j = 5: the grid point (2, 1) has no column
  uniformFlow(r.m, 0.5);
  ASSERT_EQ(writeDischargeCheck(r.m), 0);
  EXPECT_EQ(r.dir.read("boogie.spe"), "Discharge (l/s): flux: 0.000000, velocity*area: 0.000000\n");
}

// The outline: the midpoints of the boundary edges of a 6 x 4 m box.
TEST(DispatchFiles, OutlineOfTheGrid) {
  BoxChannel r;
  ASSERT_EQ(writeOutline(r.m), 0);
  std::multiset<std::pair<double, double>> found, expected;
  for (const std::string& line : test::lines(r.dir.read("vadrum"))) {
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &x, &y), 2);
    found.insert({x, y});
  }
  for (int i = 0; i < 6; ++i) expected.insert({i + 0.5, 0.0}), expected.insert({i + 0.5, 4.0});
  for (int j = 0; j < 4; ++j) expected.insert({0.0, j + 0.5}), expected.insert({6.0, j + 0.5});
  EXPECT_EQ(found, expected);
}

// The bed under the centre of every column of a sloping bed.
TEST(DispatchFiles, BedPointsUnderTheColumns) {
  BoxChannelShape shape;
  shape.bedSlope = 0.1;
  BoxChannel r(shape);
  ASSERT_EQ(writeBedPoints(r.m), 0);
  const std::vector<std::string> l = test::lines(r.dir.read("beddata.sim"));
  ASSERT_EQ(l.size(), 24u);
  for (const std::string& line : l) {
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z), 3);
    EXPECT_NEAR(z, -0.1 * x, 1e-6) << line;
  }
}

TEST(DispatchFiles, CellPointsOfEveryCell) {
  BoxChannel r;
  test::fillSyntheticFlow(r.m);
  r.m.Cconc(0, 5) = 2.5e-4;
  ASSERT_EQ(writeCellPoints(r.m), 0);
  const std::vector<std::string> l = test::lines(r.dir.read("VorkePkt.dat"));
  ASSERT_EQ(l.size(), static_cast<size_t>(r.m.grid.NoCells));
  const Model& m = r.m;
  EXPECT_EQ(l[4], cformat("%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %le", m.Cxcenter[5], m.Cycenter[5], m.Czcenter[5],
                          m.Cxvel[5], m.Cyvel[5], m.Czvel[5], m.Pres[5], m.Ckinen[5], m.Cepsilon[5], m.Cgamma[5],
                          2.5e-4));
  r.m.ctl.DebugWriteIter = 1;
  ASSERT_EQ(writeCellPoints(r.m), 0);
  EXPECT_TRUE(r.dir.exists("vorke_00000.dat"));
}

// Both ways the file fails name it: a folder in its place, and a case
// folder that is gone, where not even its temporary can be created.
TEST(DispatchFiles, CellPointsThatCannotBeWrittenEndTheRun) {
  struct Case {
    const char* name;
    bool folderGone;
    const char* message;
  } cases[] = {{"a folder in the way", false, "cannot write file 'VorkePkt.dat' "},
               {"the case folder gone", true, "cannot open file 'VorkePkt.dat' "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxChannel r;
    if (c.folderGone) {
      r.m.dir = r.dir / "gone";
    } else {
      std::filesystem::create_directory(r.dir / "VorkePkt.dat");
      r.dir.write("VorkePkt.dat/x", "");
    }
    EXPECT_EQ(test::exitCode([&] { writeCellPoints(r.m); }), -3);
    EXPECT_EQ(r.m.WarningText.get(), c.message);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "gone"));
  }
}

// ---- profiles along the slide blocks ----

struct ProfileCase : BoxChannel {
  ProfileCase() {
    const char title[] = "Slope test ";
    std::copy(title, title + sizeof title, m.ctl.Title.begin() + 1);
    m.flow.stime = 30.0;
  }
};

TEST(DispatchFiles, ProfilesWithoutASlideBlockHaveTheHeaderOnly) {
  ProfileCase r;
  ASSERT_EQ(writeProfiles(r.m), 0);
  EXPECT_EQ(r.dir.read("boogie.spe"), "Slope test  time: 30.000000 seconds\nX, Zsurf, Zthixo, Zgroundwater\n\n");
}

// Along the middle line of a slide block: the water surface (1 m) at the
// centre of each column.
TEST(DispatchFiles, ProfileAlongASlideBlock) {
  ProfileCase r;
  r.m.grid.blocks[1].extra = 1;
  ASSERT_EQ(writeProfiles(r.m), 0);
  const std::vector<std::string> l = test::lines(r.dir.read("boogie.spe"));
  ASSERT_EQ(l.size(), 3u + 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(l[3 + static_cast<size_t>(i)], cformat("%lf %lf %lf %lf", i + 0.5, 1.0, 0.0, 0.0));
}

TEST(DispatchFiles, ProfileSeriesNumberedOrAppended) {
  ProfileCase r;
  r.m.ctl.ResultInterval = 2;
  ASSERT_EQ(writeProfiles(r.m), 0);
  ASSERT_EQ(writeProfiles(r.m), 0);
  EXPECT_TRUE(r.dir.exists("boogie.spe0000"));
  EXPECT_TRUE(r.dir.exists("boogie.spe0001"));

  // The appended series: the discharge check's file is emptied by the first
  // profile, then every dispatch adds its time.
  r.dir.write("boogie.spe", "Discharge (l/s): flux: 1.0, velocity*area: 1.0\n");
  ASSERT_EQ(appendProfiles(r.m), 0);
  r.m.flow.stime = 60.0;
  ASSERT_EQ(appendProfiles(r.m), 0);
  EXPECT_EQ(r.dir.read("boogie.spe"),
            "Slope test \nX, Zsurf, Zthixo, Zgroundwater\n\n\nTime: 30.000000 seconds\n\nTime: 60.000000 seconds\n");
}

// A later profile of the series that cannot be appended (a full disk in a
// long run; here a folder in its place) ends the run as the first would:
// no profile block is dropped in silence.
TEST(DispatchFiles, AProfileThatCannotBeAppendedEndsTheRun) {
  ProfileCase r;
  ASSERT_EQ(appendProfiles(r.m), 0);
  std::filesystem::remove(r.dir / "boogie.spe");
  std::filesystem::create_directory(r.dir / "boogie.spe");
  r.m.flow.stime = 60.0;
  EXPECT_EQ(test::exitCode([&] { appendProfiles(r.m); }), -3);
  EXPECT_EQ(r.m.WarningText.get(), "cannot write file 'boogie.spe' ");
  EXPECT_NE(r.log().find("cannot write file 'boogie.spe' \n"), std::string::npos) << r.log();
}

// "habitat" not writable: the run ends there and names it, no "boogie.spe"
// output follows, and the result-writing flag is down afterwards.
TEST(DispatchFiles, AHabitatFileThatCannotBeWrittenEndsTheRun) {
  BoxChannel r;
  r.m.ctl.F329List[12] = 1;
  r.m.ctl.F329List[13] = 1;
  std::filesystem::create_directory(r.dir / "habitat");
  r.dir.write("habitat/x", "");
  EXPECT_EQ(test::exitCode([&] { writeResultFiles(r.m); }), -3);
  EXPECT_EQ(r.m.WarningText.get(), "cannot write file 'habitat' ");
  EXPECT_FALSE(r.dir.exists("boogie.spe"));
  EXPECT_TRUE(r.dir.exists("result"));
  EXPECT_EQ(r.m.flags.ResultWriting.load(), 0);
}

}  // namespace
}  // namespace nivra
