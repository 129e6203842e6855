// The grid file written and read back: the same file again in every
// version, and a grid with the geometry of the one written (cell volumes,
// face areas, the water volume of the channel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "grid_file_case.h"
#include "model/c_locale.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// Writes the grid file of version v (1: the snapshot of a sediment run);
// the name of the file written.
std::string writeVersion(Model& m, int version) {
  if (version == 1) {
    m.ctl.F101Option = 0;  // a snapshot at every call
    writeUnstrucStep(m);
    return "unstruc.0";
  }
  m.ctl.F297Option = version;
  EXPECT_EQ(writeUnstruc(m), 0) << m.log.contents();
  return "unstruc";
}

// The grid of `version` written by a box channel and read by a second model.
struct RoundTrip {
  explicit RoundTrip(int version) : written(box.dir.read(writeVersion(box.m, version))), reader(box.m.ctl) {
    reader.dir.write("unstruc", written);
    outcome = reader.read();
  }
  test::BoxChannel box{test::gridFileChannel()};
  std::string written;
  test::ReadingCase reader;
  test::Outcome outcome;
};

TEST(UnstrucFile, WriteReadWriteGivesTheSameFileInEveryVersion) {
  for (int version : {1, 2, 3, 4}) {
    SCOPED_TRACE("version " + std::to_string(version));
    RoundTrip t(version);
    ASSERT_FALSE(t.outcome.exited) << t.reader.m.log.contents();
    ASSERT_EQ(t.outcome.code, 0) << t.reader.m.log.contents();
    EXPECT_EQ(t.reader.m.grid.UnstrucVersion, version);
    const std::string again = t.reader.dir.read(writeVersion(t.reader.m, version));
    EXPECT_EQ(again, t.written);
  }
}

TEST(UnstrucFile, VersionsHoldTheirSections) {
  const test::BoxChannelShape s = test::gridFileChannel();
  const int points = (s.columnsX + 1) * (s.columnsY + 1) * (s.cellsPerColumn + 1);
  const int cells = s.columnsX * s.columnsY * s.cellsPerColumn;
  struct Case {
    int version;
    int headerValues;
    bool grid;  // points, cells, surfaces and nested elements
  } cases[] = {{1, 8, true}, {2, 10, true}, {3, 8, true}, {4, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    test::BoxChannel box(s);
    const std::vector<std::string> l = test::lines(box.dir.read(writeVersion(box.m, c.version)));
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(std::count(l[0].begin(), l[0].end(), ' ') + 1, c.headerValues) << l[0];
    EXPECT_EQ(l[0].rfind(std::to_string(c.version) + " " + std::to_string(cells) + " ", 0), 0u) << l[0];
    const int surfaces = box.m.grid.SavedNoSurfaces;
    // Without the grid sections the block line comes right after the header.
    const size_t blockLine = c.grid ? 1 + points + cells + surfaces : 1;
    ASSERT_GT(l.size(), blockLine);
    EXPECT_EQ(l[blockLine].rfind("2 5 2 4 0 1 ", 0), 0u) << l[blockLine];
    // Versions 3 and 4 end with one record per grid point of the block;
    // 1 and 2 with MaxI + 1 rows of bottom cells.
    const size_t tail = c.version >= 3 ? (s.columnsX + 1) * (s.columnsY + 1) : box.m.ctl.MaxI + 1;
    const size_t sources = l.size() - tail - 10;
    EXPECT_EQ(l[sources], "0 0 0.000000 ");
  }
}

TEST(UnstrucFile, GridReadBackHasTheGeometryOfTheGridWritten) {
  const test::BoxChannelShape s = test::gridFileChannel();
  const double length = s.dx * s.columnsX, width = s.dy * s.columnsY;
  // Water between a flat surface and the sloping bed.
  const double water = length * width * (s.waterLevel - (s.bedLevel - s.bedSlope * length / 2));
  for (int version : {1, 2, 3, 4}) {
    SCOPED_TRACE("version " + std::to_string(version));
    RoundTrip t(version);
    ASSERT_EQ(t.outcome.code, 0) << t.reader.m.log.contents();
    const Model &a = t.box.m, &b = t.reader.m;
    ASSERT_EQ(b.grid.NoCells, a.grid.NoCells);
    ASSERT_EQ(b.grid.NoSurfaces, a.grid.NoSurfaces);
    double volume = 0.0;
    for (int c = 1; c <= a.grid.NoCells; ++c) {
      EXPECT_NEAR(b.Cvol[c], a.Cvol[c], 1e-5 * a.Cvol[c]) << "cell " << c;
      volume += b.Cvol[c];
    }
    EXPECT_NEAR(volume, water, 1e-6 * water);
    for (int f = 1; f <= a.grid.NoSurfaces; ++f)
      EXPECT_NEAR(b.Farea[f], a.Farea[f], 1e-5 * a.Farea[f] + 1e-12) << "surface " << f;
    // The structured levels come back with the grid.
    for (int i = 1; i <= s.columnsX + 1; ++i)
      for (int j = 1; j <= s.columnsY + 1; ++j) {
        EXPECT_NEAR(b.Zgrid(i, j, 1), a.Zgrid(i, j, 1), 1e-6);
        EXPECT_NEAR(b.Zgrid(i, j, b.ctl.MaxK), s.waterLevel, 1e-6);
        EXPECT_NEAR(b.Xgrid(i, j), a.Xgrid(i, j), 1e-6);
      }
  }
}

// Groups, surface sources and nested elements travel with the grid.
// (A group with a discharge and a polyline is searched anew in the grid
// read; group 3 has no polyline, group 4 no discharge, so both keep their
// lists as the file gives them.)
TEST(UnstrucFile, GroupsSourcesAndNestedElementsComeBack) {
  test::BoxChannel box(test::gridFileChannel());
  Model& m = box.m;
  DischargeGroup& g = m.flow.groups[3];
  g.inflow = 0;
  g.zeroGradient = 1;
  g.component = 2;
  g.levelFrom = 2;
  g.levelTo = 200;
  g.discharge = 1234.5;
  g.concentration = 0.25;
  g.surfaces = 2;
  g.surfaceList = {0, 7, 11};
  DischargeGroup& p = m.flow.groups[4];
  p.surfaces = 1;
  p.surfaceList = {0, 5};
  p.xyno = 2;
  p.xPoint = {0.0, 1.5, 2.5};
  p.yPoint = {0.0, -0.5, 4.75};
  m.SurfaceSources[9] = SurfaceSource{.component = 1, .noCells = 2, .value = 3.5, .cells = {4, 5}};
  m.grid.NoNestedElements = 1;
  m.NestInt1[1] = 9;
  m.NestInt2[1] = 12;
  m.NestCell[1] = 3;
  m.NestInt4[1] = 1;
  m.NestFlux[1] = -0.75;
  for (int d = 0; d < 4; ++d) {
    m.NestDonorCell(1, d) = d + 1;
    m.NestWeight(1, d) = 0.25 * d;
    m.NestVector(1, d, 2) = 1.0;
  }
  ASSERT_EQ(writeUnstruc(m), 0);
  test::ReadingCase r(m.ctl);
  r.dir.write("unstruc", box.dir.read("unstruc"));
  ASSERT_EQ(r.read().code, 0) << r.m.log.contents();
  const DischargeGroup& h = r.m.flow.groups[3];
  EXPECT_EQ(h.inflow, 0);
  EXPECT_EQ(h.zeroGradient, 1);
  EXPECT_EQ(h.component, 2);
  EXPECT_EQ(h.levelFrom, 2);
  EXPECT_EQ(h.levelTo, 200);
  EXPECT_DOUBLE_EQ(h.discharge, 1234.5);
  EXPECT_DOUBLE_EQ(h.concentration, 0.25);
  ASSERT_EQ(h.surfaces, 2);
  EXPECT_EQ(h.surfaceList, (std::vector<int>{0, 7, 11}));
  const DischargeGroup& q = r.m.flow.groups[4];
  EXPECT_EQ(q.surfaceList, (std::vector<int>{0, 5}));
  ASSERT_EQ(q.xyno, 2);
  EXPECT_EQ(q.yPoint, (std::vector<double>{0.0, -0.5, 4.75}));
  const SurfaceSource& src = r.m.SurfaceSources[9];
  EXPECT_EQ(src.component, 1);
  EXPECT_EQ(src.noCells, 2);
  EXPECT_DOUBLE_EQ(src.value, 3.5);
  EXPECT_EQ(src.cells[1], 5);
  EXPECT_EQ(r.m.grid.NoNestedElements, 1);
  EXPECT_EQ(r.m.NestCell[1], 3);
  EXPECT_DOUBLE_EQ(r.m.NestFlux[1], -0.75);
  EXPECT_EQ(r.m.NestDonorCell(1, 3), 4);
  EXPECT_DOUBLE_EQ(r.m.NestWeight(1, 2), 0.5);
  EXPECT_DOUBLE_EQ(r.m.NestVector(1, 1, 2), 1.0);
}

// An old file has no version: its header begins with the point count, and
// its group lines have no polyline count (nor polylines).
std::string asOldLayout(const std::string& version2) {
  std::vector<std::string> l = test::lines(version2);
  int cells, surfaces, blocks, connections, extra, nested, points;
  std::sscanf(l[0].c_str(), "2 %d %d %d %d %d %d %d", &cells, &surfaces, &blocks, &connections, &extra, &nested,
              &points);
  l[0] = cformat("%d %d %d %d %d %d %d", points, cells, surfaces, blocks, connections, extra, nested);
  size_t at = 1 + points + cells + surfaces + blocks + connections + extra;
  for (int g = 1; g <= 9; ++g, at += 2) {
    std::istringstream in(l[at]);
    std::vector<std::string> v;
    for (std::string x; in >> x;) v.push_back(x);
    EXPECT_EQ(v.at(6), "0");  // no polyline in the channel's groups
    v.erase(v.begin() + 6);
    l[at].clear();
    for (const std::string& x : v) l[at] += (l[at].empty() ? "" : " ") + x;
  }
  return test::joinLines(l);
}

TEST(UnstrucFile, OldFileWithoutVersionIsReadAsVersionZero) {
  test::BoxChannel box(test::gridFileChannel());
  const std::string version2 = box.dir.read(writeVersion(box.m, 2));
  test::ReadingCase r(box.m.ctl);
  r.dir.write("unstruc", asOldLayout(version2));
  ASSERT_EQ(r.read().code, 0) << r.m.log.contents();
  EXPECT_EQ(r.m.grid.UnstrucVersion, 0);
  ASSERT_EQ(r.m.grid.NoCells, box.m.grid.NoCells);
  for (int c = 1; c <= box.m.grid.NoCells; ++c) EXPECT_NEAR(r.m.Cvol[c], box.m.Cvol[c], 1e-5 * box.m.Cvol[c]);
  // Written again as version 2 it is the file it came from.
  EXPECT_EQ(r.dir.read(writeVersion(r.m, 2)), version2);
}

// A group whose highest level lies below the water surface: raised to it
// with F 276 1 (the default), otherwise kept with advice when it carries water.
TEST(UnstrucFile, GroupLevelsBelowTheSurface) {
  struct Case {
    int version, f276;
    int levelTo;
    std::string advice;
  } cases[] = {{3, 1, 0, ""},
               {3, 0, 3,
                "Warning, low value on TO integer in dialog box for discharge group 5\n"
                "Advice: if you are not sure what you are doing: increase number to at least 6 \n"},
               {0, 0, 3,
                "Warning, low value on TO integer in dialog box for discharge group 5\n"
                "Advice: if you are not sure what you are doing: increase number to at least 6,\n"
                "Regenerate the discharge groups and make a new unstruc file\n\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + ", F 276 " + std::to_string(c.f276));
    test::BoxChannel box(test::gridFileChannel());
    box.m.flow.groups[5].levelTo = 3;
    box.m.flow.groups[5].discharge = 5.0;
    const std::string written = box.dir.read(writeVersion(box.m, c.version == 0 ? 2 : c.version));
    ControlVars ctl = box.m.ctl;
    ctl.F276Option = c.f276;
    test::ReadingCase r(ctl);
    r.dir.write("unstruc", c.version == 0 ? asOldLayout(written) : written);
    ASSERT_EQ(r.read().code, 0) << r.m.log.contents();
    const int MaxK = r.m.ctl.MaxK;
    ASSERT_EQ(MaxK, 4);
    EXPECT_EQ(r.m.flow.groups[5].levelTo, c.levelTo ? c.levelTo : MaxK);
    const std::string log = r.m.log.contents();
    if (c.advice.empty())
      EXPECT_EQ(log.find("Warning, low value"), std::string::npos) << log;
    else
      EXPECT_NE(log.find(c.advice), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace nivra
