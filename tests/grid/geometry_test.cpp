// Cell and face geometry: volumes and closed faces of a generated channel
// against the water volume of its bed and surface levels, single cells with
// values worked out by hand, the wall flags of the boundaries, the options
// that change areas and links, and the cells that stop the run or are
// reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/stop_reason.h"
#include "runcontrol/runcontrol.h"
#include "support/fatal_exit.h"
#include "support/generated_channel.h"
#include "support/grid_fixture.h"
#include "support/sized_model.h"
#include "support/wait_until.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// ---- a generated channel ----

using test::Channel;

// A bed sloping in both directions under a flat surface: the columns get
// different cell counts; each column is a rectangle in plan, so its water
// volume is its plan area times the mean depth of its corners.
TEST(Geometry, SlopingChannelVolumeIsItsWaterVolume) {
  Channel ch(9, 6, 12, 4.0, 2.5, [](double x, double y) { return 7.0 + 0.02 * x + 0.03 * y; }, 10.0, 3.0);
  ch.generate();
  const Model& m = ch.m;
  ASSERT_GT(m.grid.NoCells, 0);
  EXPECT_NEAR(ch.cellVolume(), ch.waterVolume(), 1e-12 * ch.waterVolume());
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Careaz[c], ch.dx * ch.dy, 1e-12) << "cell " << c;
}

// A flat bed under a plan grid whose lines wander: every cell is a
// hexahedron of its own shape.
TEST(Geometry, FlatChannelCellsAreClosedAndHoldTheWater) {
  Channel ch(8, 6, 7, 4.0, 2.5, [](double, double) { return 7.5; }, 10.0);
  Model& m = ch.m;
  for (int i = 1; i <= ch.ni; ++i)
    for (int j = 1; j <= ch.nj; ++j) {
      m.Xgrid(i, j) += 0.6 * std::sin(1.3 * j + 0.4 * i);
      m.Ygrid(i, j) += 0.4 * std::cos(0.9 * i + 0.7 * j);
    }
  ch.generate();
  ASSERT_GT(m.grid.NoCells, 0);
  EXPECT_NEAR(ch.cellVolume(), ch.waterVolume(), 1e-12 * ch.waterVolume());

  // The six faces of every cell form a closed surface: their outward area
  // vectors add up to nothing.
  EXPECT_EQ(test::firstOpenCell(m), 0);

  // Side codes, back cells and half sizes agree with the cells' own links.
  EXPECT_TRUE(checkCellSurfaces(m).empty()) << ch.log();
  const int opposite[7] = {0, 3, 4, 1, 2, 6, 5};
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int side = 1; side <= 6; ++side) {
      const int s = m.mesh.surf[side][c];
      const double half = side == 1 || side == 3 ? m.Cjdist[c] : side == 2 || side == 4 ? m.Cidist[c] : m.Ckdist[c];
      const bool first = m.Fcell1[s] == c;
      ASSERT_EQ(first ? m.Fcell1back[s] : m.Fcell2back[s], m.mesh.nbr[opposite[side]][c]);
      ASSERT_EQ(first ? m.Fdist1[s] : m.Fdist2[s], half);
      ASSERT_EQ(m.Fsign[s], m.Ftype2[s] == 1 || m.Ftype2[s] == 4 || m.Ftype2[s] == 5 ? 1 : -1);
      ASSERT_NEAR(m.Farea[s],
                  std::sqrt(m.Fareax[s] * m.Fareax[s] + m.Fareay[s] * m.Fareay[s] + m.Fareaz[s] * m.Fareaz[s]),
                  1e-12);
    }
}

// ---- single cells ----

// A model with room for a few cells, its arrays made.
struct Cells : test::SizedModel {
  Cells()
      : SizedModel({.maxI = 4, .maxJ = 4, .maxK = 4, .cells = 10, .surfaces = 40, .points = 40}, test::Arrays::All,
                   [](Model& m) { m.log.create(); }) {}
  // Adds a lone cell with the corners given (1..4 at the bottom, 5..8 above).
  int add(const std::array<std::array<double, 3>, 8>& corner) {
    GridTopology& g = m.grid;
    for (int q = 1; q <= 8; ++q) {
      g.BuildCornerX[q] = corner[q - 1][0];
      g.BuildCornerY[q] = corner[q - 1][1];
      g.BuildCornerZ[q] = corner[q - 1][2];
    }
    g.BuildNeighbour = {};
    g.BuildSurface = {};
    const int c = ++g.NoCells;
    EXPECT_EQ(addCell(m, c), CellBuild::Added);
    refreshMeshView(m);  // the grid as the geometry will see it
    return c;
  }
};

// The corners of a prism over the plan quadrilateral p (corners 1..4) from
// level z0 to z1.
std::array<std::array<double, 3>, 8> prism(const std::array<std::array<double, 2>, 4>& p, double z0, double z1) {
  std::array<std::array<double, 3>, 8> c{};
  for (int q = 0; q < 4; ++q) {
    c[q] = {p[q][0], p[q][1], z0};
    c[q + 4] = {p[q][0], p[q][1], z1};
  }
  return c;
}

TEST(Geometry, SingleCellsGiveTheirSizesAreasAndVolume) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    std::array<std::array<double, 2>, 4> plan;
    double z0, z1;
    double idist, jdist, kdist, areax, areay, areaz, vol;
    std::array<double, 3> centre;
  } cases[] = {
      {"unit cube", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0, 1, 0.5, 0.5, 0.5, 1, 1, 1, 1, {0.5, 0.5, 0.5}},
      // 2 m in x, 3 m in y, 0.5 m high: the side facing i is 3 x 0.5, the
      // side facing j 2 x 0.5.
      {"box", {{{1, 2}, {3, 2}, {3, 5}, {1, 5}}}, -1, -0.5, 1, 1.5, 0.25, 1.5, 1, 6, 3, {2, 3.5, -0.75}},
      // A parallelogram in plan: base 2, height 1, j edges along (1, 1).
      {"sheared in plan", {{{0, 0}, {2, 0}, {3, 1}, {1, 1}}}, 0, 1, 1, 0.5 * r2, 0.5, r2, 2, 2, 2, {1.5, 0.5, 0.5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cells cs;
    Model& m = cs.m;
    const int c = cs.add(prism(k.plan, k.z0, k.z1));
    ASSERT_EQ(metric(m), 0) << cs.log();
    EXPECT_NEAR(m.Cidist[c], k.idist, 1e-14);
    EXPECT_NEAR(m.Cjdist[c], k.jdist, 1e-14);
    EXPECT_NEAR(m.Ckdist[c], k.kdist, 1e-14);
    EXPECT_NEAR(m.Careax[c], k.areax, 1e-14);
    EXPECT_NEAR(m.Careay[c], k.areay, 1e-14);
    EXPECT_NEAR(m.Careaz[c], k.areaz, 1e-14);
    EXPECT_NEAR(m.Cvol[c], k.vol, 1e-14);
    EXPECT_NEAR(m.Cxcenter[c], k.centre[0], 1e-14);
    EXPECT_NEAR(m.Cycenter[c], k.centre[1], 1e-14);
    EXPECT_NEAR(m.Czcenter[c], k.centre[2], 1e-14);
    EXPECT_NEAR(m.Cdzdk[c], k.z1 - k.z0, 1e-14);
    EXPECT_EQ(m.Cdxdk[c], 0.0);
    EXPECT_EQ(m.Cdydk[c], 0.0);
  }
}

TEST(Geometry, UnitCubeFacesHaveTheirSideCodesNormalsAndFlags) {
  Cells cs;
  Model& m = cs.m;
  const int c = cs.add(prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0, 1));
  ASSERT_EQ(metric(m), 0);
  struct Face {
    int side;
    const Array<int>& surf;
    std::array<double, 3> normal;  // from Fcell1 to Fcell2
    int type1, type2;
    double dz;
    int flag;  // F 70 = 0: bed and side walls
  } faces[] = {
      {1, m.Csurfs, {0, 1, 0}, 0, 1, 0.0, -1},  {2, m.Csurfe, {1, 0, 0}, 2, 0, 1.0, -1},
      {3, m.Csurfn, {0, 1, 0}, 3, 0, 1.0, -1},  {4, m.Csurfw, {1, 0, 0}, 0, 4, 0.0, -1},
      {5, m.Csurfb, {0, 0, 1}, 0, 5, 0.0, -1},  {6, m.Csurft, {0, 0, 1}, 6, 0, 0.0, 0},
  };
  for (const Face& f : faces) {
    SCOPED_TRACE(f.side);
    const int s = f.surf[c];
    EXPECT_DOUBLE_EQ(m.Farea[s], 1.0);
    EXPECT_NEAR(m.Fvec_x[s], f.normal[0], 1e-15);
    EXPECT_NEAR(m.Fvec_y[s], f.normal[1], 1e-15);
    EXPECT_NEAR(m.Fvec_z[s], f.normal[2], 1e-15);
    EXPECT_NEAR(m.Fareax[s], f.normal[0], 1e-15);
    EXPECT_NEAR(m.Fareay[s], f.normal[1], 1e-15);
    EXPECT_NEAR(m.Fareaz[s], f.normal[2], 1e-15);
    EXPECT_EQ(m.Ftype1[s], f.type1);
    EXPECT_EQ(m.Ftype2[s], f.type2);
    EXPECT_EQ(f.type1 != 0 ? m.Fdist1[s] : m.Fdist2[s], 0.5);
    EXPECT_EQ(m.Fdz[s], f.dz);  // only from the Fcell1 side; the others keep 0
    EXPECT_EQ(m.Fflagflow[s], f.flag);
    EXPECT_EQ(m.Fsign[s], f.type2 == 1 || f.type2 == 4 || f.type2 == 5 ? 1 : -1);
  }
}

// Which boundaries are walls by F 70: the water surface, the bed, and the
// side walls of a channel.
TEST(Geometry, WallFlagsFollowF70) {
  struct Case {
    int mode;
    int surface, bed, side;
  } cases[] = {{5, -1, 0, 0}, {4, -1, -1, -1}, {0, 0, -1, -1}, {3, 0, -1, -1}, {1, 0, -1, 0}, {7, 0, -1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    Channel ch(4, 3, 5, 2.0, 1.0, [](double, double) { return 8.0; }, 10.0);
    Model& m = ch.m;
    m.ctl.F70Option = k.mode;
    ch.generate();
    int counts[4] = {};
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
      int expected, kind;
      if (c1 > 0 && c2 > 0)
        expected = 1, kind = 0;
      else if (c2 == 0 && m.Csurft[c1] == s)
        expected = k.surface, kind = 1;
      else if (c1 == 0 && m.Csurfb[c2] == s)
        expected = k.bed, kind = 2;
      else
        expected = k.side, kind = 3;
      ++counts[kind];
      ASSERT_EQ(m.Fflagflow[s], expected) << "surface " << s << " kind " << kind;
    }
    for (int n : counts) EXPECT_GT(n, 0);
  }
}

// A side face smaller than F 193 is never a wall; the water surface under
// F 70 = 4 likewise; the bed always is one (but under F 70 = 5).
TEST(Geometry, FacesBelowTheSmallestAreaAreNoWalls) {
  for (int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    Cells cs;
    Model& m = cs.m;
    m.ctl.F70Option = mode;
    // 1 m by 1 m in plan and 1e-9 m high: side faces of 1e-9 m2.
    const int c = cs.add(prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0, 1e-9));
    ASSERT_EQ(metric(m), 0) << cs.log();
    EXPECT_EQ(m.Fflagflow[m.Csurfs[c]], 0);
    EXPECT_EQ(m.Fflagflow[m.Csurfe[c]], 0);
    EXPECT_EQ(m.Fflagflow[m.Csurfb[c]], -1);
    EXPECT_EQ(m.Fflagflow[m.Csurft[c]], mode == 4 ? -1 : 0);
    // With the smallest area below the faces, they are walls again.
    m.ctl.F193Value = 1e-10;
    ASSERT_EQ(metric(m), 0);
    EXPECT_EQ(m.Fflagflow[m.Csurfs[c]], -1);
  }
}

// The surfaces of a discharge group are inflow or outflow boundaries.
TEST(Geometry, DischargeGroupSurfacesAreNoWalls) {
  Channel ch(4, 3, 5, 2.0, 1.0, [](double, double) { return 8.0; }, 10.0);
  Model& m = ch.m;
  ch.generate();
  const int west = m.Csurfw[1], bed = m.Csurfb[1], other = m.Csurfw[2];
  ASSERT_EQ(m.Fflagflow[west], -1);
  DischargeGroup& group = m.flow.groups[3];
  group.inflow = 0;
  group.surfaceList = {0, west, bed};
  group.surfaces = 2;
  ASSERT_EQ(metric(m), 0);
  EXPECT_EQ(m.Fflagflow[west], 0);
  EXPECT_EQ(m.Fflagflow[bed], 0);
  EXPECT_EQ(m.Fflagflow[other], -1);
  // A count beyond the list reads only what the list holds.
  group.surfaces = 50;
  EXPECT_EQ(metric(m), 0);
  group.surfaces = 2;
  // The inflow profile of an inflow group (F 174) needs the level of each
  // surface's cell, counted from the bed: here the west and bed surfaces of
  // cell 1 and the west surfaces of every cell of cell 1's column.
  group.inflow = 1;
  m.ctl.F174Option = 1;
  std::vector<int> column;  // cell 1's column, walked up from its bottom cell
  int bottom = 1;
  while (m.Ccellb[bottom] != 0) bottom = m.Ccellb[bottom];
  for (int c = bottom; c != 0; c = m.Ccellt[c]) column.push_back(c);
  ASSERT_GE(column.size(), 2u);
  group.surfaceList = {0, west, bed};
  for (int c : column) group.surfaceList.push_back(m.Csurfw[c]);
  group.surfaces = static_cast<int>(group.surfaceList.size()) - 1;
  ASSERT_EQ(metric(m), 0);
  ASSERT_EQ(group.surfaceLevel.size(), group.surfaceList.size());
  const int level1 = static_cast<int>(std::find(column.begin(), column.end(), 1) - column.begin()) + 1;
  EXPECT_EQ(group.surfaceLevel[1], level1);
  EXPECT_EQ(group.surfaceLevel[2], level1);
  for (size_t n = 0; n < column.size(); ++n) EXPECT_EQ(group.surfaceLevel[3 + n], static_cast<int>(n) + 1);
  // An outflow group needs no levels.
  DischargeGroup& out = m.flow.groups[4];
  out.inflow = 0;
  out.surfaceList = {0, west};
  out.surfaces = 1;
  ASSERT_EQ(metric(m), 0);
  EXPECT_TRUE(out.surfaceLevel.empty());
}

// ---- options that change areas and links ----

TEST(Geometry, TriangularCellsAndTinyFacesChangeAreasAndLinks) {
  {
    SCOPED_TRACE("F 235 = 3 doubles the volume of a triangular cell");
    Channel ch(3, 2, 4, 2.0, 1.0, [](double, double) { return 8.0; }, 10.0);
    ch.m.ctl.SpecialTreatment = 3;
    ch.generate();
    Model& m = ch.m;
    const double v1 = m.Cvol[1], v2 = m.Cvol[2];
    m.Ctrekant[1] = 7;
    ASSERT_EQ(metric(m), 0);
    EXPECT_DOUBLE_EQ(m.Cvol[1], 2 * v1);
    EXPECT_DOUBLE_EQ(m.Cvol[2], v2);
  }
  {
    SCOPED_TRACE("F 235 = 2 doubles the side faces that have a neighbour");
    Channel ch(3, 2, 4, 2.0, 1.0, [](double, double) { return 8.0; }, 10.0);
    ch.m.ctl.SpecialTreatment = 2;
    ch.generate();
    Model& m = ch.m;
    const int c = 1;  // the bottom cell of the west column
    const int e = m.Csurfe[c], w = m.Csurfw[c];
    ASSERT_GT(m.Ccelle[c], 0);
    ASSERT_EQ(m.Ccellw[c], 0);
    const double ae = m.Farea[e], aw = m.Farea[w];
    m.Ctrekant[c] = 1;
    ASSERT_EQ(metric(m), 0);
    EXPECT_DOUBLE_EQ(m.Farea[e], 2 * ae);
    EXPECT_DOUBLE_EQ(m.Farea[w], aw);
  }
  {
    SCOPED_TRACE("F 159 value 5 = 5 cuts an interior side face below F 193");
    Channel ch(3, 2, 4, 2.0, 1.0, [](double, double) { return 8.0; }, 10.0);
    Model& m = ch.m;
    m.ctl.GridCheckMode = 5;
    m.ctl.F193Value = 100.0;  // every side face of these 2 m x 1 m x 1 m cells counts as tiny
    ch.generate();
    const int c = 1, e = m.Csurfe[1];
    const int east = m.Ccelle[c];
    EXPECT_EQ(east, 0);
    EXPECT_EQ(m.Fcell1[e], 0);
    EXPECT_EQ(m.Fcell2[e], 0);
    EXPECT_EQ(m.Fflagflow[e], 0);
    // Bed and top links stay.
    EXPECT_NE(m.Ccellt[c], 0);
    EXPECT_EQ(m.Fcell1[m.Csurft[c]], c);
  }
}

// The two surfaces of a non-matching block interface lie at the same place;
// each gets the other's cell side on its empty side.
TEST(Geometry, ExtraSurfacePairsShareTheirSides) {
  Cells cs;
  Model& m = cs.m;
  const int a = cs.add(prism({{{0, 0}, {2, 0}, {2, 1}, {0, 1}}}, 0, 1));  // 2 m wide
  const int b = cs.add(prism({{{2, 0}, {6, 0}, {6, 1}, {2, 1}}}, 0, 1));  // 4 m wide
  const int east = m.Csurfe[a], west = m.Csurfw[b];
  m.ExtraSurface(1, 0) = east;
  m.ExtraSurface(1, 1) = west;
  m.grid.NoExtraSurfaces = 1;
  ASSERT_EQ(metric(m), 0);
  // a's east surface: seen from a (code 2, half width 1 m), and now from b.
  EXPECT_EQ(m.Ftype1[east], 2);
  EXPECT_EQ(m.Fdist1[east], 1.0);
  EXPECT_EQ(m.Ftype2[east], 4);
  EXPECT_EQ(m.Fdist2[east], 2.0);
  // b's west surface: seen from b (code 4, half width 2 m), and now from a.
  EXPECT_EQ(m.Ftype2[west], 4);
  EXPECT_EQ(m.Fdist2[west], 2.0);
  EXPECT_EQ(m.Ftype1[west], 2);
  EXPECT_EQ(m.Fdist1[west], 1.0);
}

TEST(Geometry, CellHeightsAreLoggedOnRequest) {
  Channel ch(3, 2, 6, 2.0, 1.0, [](double x, double) { return 6.0 + 0.5 * (x - 2.0); }, 10.0);
  ch.m.ctl.F212Option = 15;
  ch.generate();
  const Model& m = ch.m;
  double largest = 0, smallest = 1e7, sum = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    // The log's measure is twice the cell height, the height being the
    // mean of the four vertical edges.
    double h = 0;
    for (int q = 1; q <= 4; ++q) h += 0.5 * (m.Pz[m.mesh.corner[q + 4][c]] - m.Pz[m.mesh.corner[q][c]]);
    largest = std::max(largest, h), smallest = std::min(smallest, h), sum += h;
  }
  char line[160];
  std::snprintf(line, sizeof line, "Vertical cell size: Max: %lf, Min: %lf, Average: %lf m\n\n", largest, smallest,
                sum / m.grid.NoCells);
  EXPECT_NE(ch.log().find(line), std::string::npos) << line << ch.log();
}

// ---- cells that stop the run or are reported ----

using test::exitCodeOf;

TEST(Geometry, BadCellsStopTheRunWithTheirMessage) {
  const std::array<std::array<double, 2>, 4> square = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  struct Case {
    const char* name;
    std::array<std::array<double, 3>, 8> corners;
    int code;
    const char* message;  // the start of what is logged
    const char* reason;   // what the terminal line and the window's dialog tell
  } cases[] = {
      // Corners 1 to 4 clockwise seen from above: negative plan area.
      {"clockwise", prism({{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, 0, 1), -1,
       "In metric, Error for cell 1, zero volume: -1.000000\n Bed cell b=0\nCell indexes: i=0, j=0\nIter = 0\n"
       "idist,jdist,kdist = 0.500000 0.500000 0.500000\nCareax = 1.000000, Careay = 1.000000, Careaz = -1.000000\n"
       "Coordinates: x: 0.000000 0.000000 1.000000 1.000000\nCoordinates: x: 0.000000 0.000000 1.000000 1.000000\n"
       "Coordinates: y: 0.000000 1.000000 1.000000 0.000000\nCoordinates: y: 0.000000 1.000000 1.000000 0.000000\n"
       "Coordinates: z: 0.000000 0.000000 0.000000 0.000000\nCoordinates: z: 1.000000 1.000000 1.000000 1.000000\n",
       "In metric, Error for cell 1, zero volume: -1.000000"},
      {"flat", prism(square, 2, 2), -1, "In metric, Error for cell 1, zero volume: 0.000000\n ",
       "In metric, Error for cell 1, zero volume: 0.000000"},
      // Corner 5 one centimetre east of corner 1: the mean vertical edge
      // leans by a quarter of that.
      {"leaning", [&] {
         auto c = prism(square, 0, 1);
         c[4][0] += 0.01;
         return c;
       }(),
       -1,
       "In metric, Error for cell 1, skewed in horizontal direction\nIter = 0\nCdxdk,Cdydk = 0.002500 0.000000\n"
       "Both these numbers should have very small values\n",
       "In metric, Error for cell 1, skewed in horizontal direction"},
      // 2e-7 m leans by 5e-8: below the limit.
      {"leaning a little", [&] {
         auto c = prism(square, 0, 1);
         c[4][0] += 2e-7;
         return c;
       }(),
       0, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cells cs;
    cs.add(k.corners);
    const size_t before = cs.log().size();
    EXPECT_EQ(exitCodeOf([&] { metric(cs.m); }), k.code);
    const std::string added = cs.log().substr(before);
    EXPECT_EQ(added.substr(0, std::string(k.message).size()), k.message) << added;
    if (k.code != 0) {
      // The faulty grid is saved for inspection before the run ends.
      EXPECT_NE(added.find("writeAlldata"), std::string::npos) << added;
      EXPECT_EQ(stopReason(cs.m), k.reason);
    }
  }
}

// A snapshot that cannot be created ends its writer with -3; the fault of
// the cell keeps its own exit code.
TEST(Geometry, ASnapshotThatCannotBeWrittenLeavesTheExitCodeOfTheCell) {
  Cells cs;
  auto c = prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0, 1);
  c[6][1] += 0.5;
  cs.add(c);
  cs.m.services.writeAlldata = [](Model&) -> int { throw FatalExit{-3}; };
  EXPECT_EQ(exitCodeOf([&] { metric(cs.m); }), -1);
  EXPECT_EQ(stopReason(cs.m), "In metric, Error for cell 1, skewed in horizontal direction");
}

TEST(Geometry, SkewedCellListsItsCornersAndNeighbours) {
  Cells cs;
  auto c = prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0, 1);
  c[6][1] += 0.5;  // corner 7 half a metre north
  cs.add(c);
  EXPECT_EQ(exitCodeOf([&] { metric(cs.m); }), -1);
  const std::string log = cs.log();
  const char* tail =
      "Coordinates: x and y values for the eight corners of the cell: \n"
      "Point 1: 0.000000 0.000000\nPoint 2: 0.000000 0.000000\nPoint 3: 1.000000 0.000000\n"
      "Point 4: 1.000000 0.000000\nPoint 5: 1.000000 1.000000\nPoint 6: 1.000000 1.500000\n"
      "Point 7: 0.000000 1.000000\nPoint 8: 0.000000 1.000000\n"
      // A lone cell's points are made corner 1, 2, 5, 6, then 3, 7, then 4, 8.
      "Indexes for pointers to cells: \n"
      "Point 1: 1\nPoint 2: 2\nPoint 3: 5\nPoint 4: 7\nPoint 5: 3\nPoint 6: 4\nPoint 7: 6\nPoint 8: 8\n"
      "Grid indexes: (0,0)\nNeighbour cells: \n"
      "North: 0, South: 0, East: 0, West: 0, Top: 0, Bottom: 0\n";
  EXPECT_NE(log.find(tail), std::string::npos) << log;
}

TEST(Geometry, UpsideDownCellIsReportedAndTheGeometryGoesOn) {
  Cells cs;
  Model& m = cs.m;
  cs.add(prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1, 0));
  const int ordinary = cs.add(prism({{{2, 0}, {3, 0}, {3, 1}, {2, 1}}}, 0, 1));
  EXPECT_EQ(metric(m), 0);
  const std::string log = cs.log();
  EXPECT_NE(log.find("In metric, Error for cell 1, negative vertical direction\nIter = 0\n"
                     "Cdzdk = -1.000000e+00, Ckdist = 5.000000e-01\nCcellb = 0, Ccellt = 0\n"
                     "Cdzdk[Ccellt[ll]] = 0.000000e+00\nPoint 1: 0.000000 0.000000 1.000000e+00\n"
                     "Point 2: 0.000000 0.000000 0.000000e+00\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Error for cell 2"), std::string::npos);
  // The cell after it has its geometry.
  EXPECT_DOUBLE_EQ(m.Cvol[ordinary], 1.0);
}

// Letter Y checks a new grid before it is written; an upside-down cell is
// left to the geometry of the computation, so the run reports it once.
TEST(Geometry, AnUpsideDownCellOfAGridCheckedAtLetterYIsReportedOnce) {
  Cells cs;
  Model& m = cs.m;
  cs.add(prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1, 0));
  ASSERT_EQ(realServices().checkGrid(m), 0) << cs.log();
  ASSERT_EQ(metric(m), 0) << cs.log();
  const std::string log = cs.log();
  const std::string report = "In metric, Error for cell 1, negative vertical direction\n";
  const size_t first = log.find(report);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(report, first + 1), std::string::npos) << log;
}

TEST(Geometry, UpsideDownCellHoldsAtPausePoint10073) {
  Cells cs;
  Model& m = cs.m;
  cs.add(prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1, 0));
  m.flags.PauseFlag = 10073;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    metric(m);
    done = true;
  });
  ASSERT_TRUE(test::waitUntil([&] { return m.WarningText.get() == "Error, negative depth"; }))
      << "the worker never reached the pause point";
  EXPECT_FALSE(test::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(100)));
  m.flags.PauseFlag = 0;
  worker.join();
  EXPECT_TRUE(done);
}

TEST(Geometry, GridBiggerThanItsArraysStopsTheRun) {
  Cells cs;
  cs.m.grid.NoCells = 10;  // the arrays hold cells 1..9
  EXPECT_EQ(exitCodeOf([&] { metric(cs.m); }), -1);
  EXPECT_NE(cs.log().find("does not fit its arrays"), std::string::npos);
}

}  // namespace
}  // namespace nivra
