// Region water levels of block 1 (F 371) on channels made by the grid
// generator: the depth margin of each F 371 value, the cross-section
// methods on a V-shaped channel, the path of the main flow down a
// meandering valley, and the water levels of the grid points raised to them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <utility>

#include "sediment/bed/bed_columns.h"
#include "sediment/bed_channel.h"
#include "sediment/bedchange/region_levels.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

using test::BedChannel;
using Point = std::pair<int, int>;

constexpr double Unset = -1000.0;

TEST(RegionLevels, EveryF371ValueHasItsDepthMargin) {
  auto m = std::make_unique<Model>();
  m->ctl.MinDepth = 0.05;   // d1
  m->ctl.MinDepth2 = 0.1;   // d2
  m->flow.groups[1].discharge = 9810.0;  // l/s: q / g = 1 m3 per m of g
  m->ctl.SurfaceField2DFactor = 8.0;     // so the critical depth is (1/8)^(1/3)
  const std::pair<int, double> table[] = {
      {1, 0.075}, {11, 0.075}, {12, 0.075}, {36, 0.075}, {62, 0.075}, {2, 0.05}, {13, 0.05}, {65, 0.05},
      {3, 0.025}, {14, 0.025}, {4, 0.2}, {17, 0.2}, {28, 0.2}, {38, 0.2}, {58, 0.2}, {5, 0.15}, {15, 0.15},
      {25, 0.15}, {6, 0.3}, {16, 0.3}, {29, 0.3}, {39, 0.3}, {59, 0.3}, {18, 0.1}, {27, 0.1}, {37, 0.1},
      {57, 0.1}, {26, 0.1}, {60, 0.0}, {61, 0.055}, {63, 1.0}, {64, 0.5},
      // values without a margin of their own
      {0, 0.05}, {-3, 0.05}, {7, 0.05}, {10, 0.05}, {48, 0.05}, {66, 0.05}, {200, 0.05}};
  for (auto [value, t] : table) {
    m->ctl.LevelRegions = value;
    EXPECT_NEAR(regionDepthMargin(*m), t, 1e-15) << "F 371 = " << value;
  }
}

// ---- the cross-section methods on a V-shaped channel ----

// Block 1 with columns i = 2..6, j = 2..11 over a V whose lowest grid line
// is j = 5 (the bed rises 0.2 m per grid line to either side), water at
// 1.5 m. Columns 5 and 6 hold the lowest line between them.
constexpr int Thalweg = 5;
constexpr double Surface = 1.5;
double vBed(int, int j) { return 0.2 * std::abs(j - Thalweg); }

struct VChannel : BedChannel {
  explicit VChannel(int f371)
      : BedChannel(6, 11, vBed, Surface, [f371](ControlVars& c) { c.LevelRegions = f371; }) {}
  // Plan speed of every column of every line: `fast` in column j, `slow` elsewhere.
  void flow(int fastColumn, double fast, double slow) {
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) setVelocity(i, j, j == fastColumn ? fast : slow, 0.0);
  }
  double level(int i, int j) const { return m.BregionLevel[column(i, j)]; }
  double margin(int i, int j) const { return m.BregionDepthMargin[column(i, j)]; }
};

// Method A: a grid point of line i counts when one of the two columns along
// j it is a corner of flows faster than 0.1 m/s; every column of the line
// gets the third lowest counting bed level plus t, and as margin the second
// lowest less its water level plus t; fewer than three counting points give
// t - 10 for both.
TEST(RegionLevels, MethodATakesTheThreeLowestFlowingPointsOfEachLine) {
  struct Case {
    const char* name;
    std::set<int> flowing;  // columns faster than 0.1 m/s
    double level, margin;
  };
  const double t = 0.075;  // F 371 = 1: 1.5 d1
  const Case cases[] = {
      {"all flowing", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.2 + t, 0.2 - Surface + t},
      {"columns 5 and 6 (points 5, 6, 7)", {5, 6}, 0.4 + t, 0.2 - Surface + t},
      {"column 5 only (points 5 and 6)", {5}, -10.0 + t, -10.0 + t},
      {"still water", {}, -10.0 + t, -10.0 + t},
  };
  for (const Case& k : cases) {
    VChannel ch(1);
    for (int i = 2; i <= ch.ni; ++i)
      for (int j = 2; j <= ch.nj; ++j) ch.setVelocity(i, j, k.flowing.count(j) ? 0.5 : 0.05, 0.0);
    ASSERT_EQ(crossSectionProfile(ch.m), 0);
    for (int i = 2; i <= ch.ni; ++i)
      for (int j = 2; j <= ch.nj; ++j) {
        EXPECT_NEAR(ch.level(i, j), k.level, 1e-12) << k.name << " " << i << "," << j;
        EXPECT_NEAR(ch.margin(i, j), k.margin, 1e-12) << k.name << " " << i << "," << j;
      }
  }
}

// Method B: a triangle of height t over the mean bed of the fastest column,
// falling by t/5 per column and ending four columns to either side.
TEST(RegionLevels, MethodBLaysATriangleOverTheFastestColumn) {
  VChannel ch(12);  // t = 1.5 d1
  const double t = 0.075;
  ch.flow(Thalweg, 1.0, 0.3);
  ASSERT_EQ(crossSectionProfile(ch.m), 0);
  const double zc = 0.25 * (0.2 + 0.0 + 0.2 + 0.0);  // corners on grid lines 4 and 5
  for (int i = 2; i <= ch.ni; ++i)
    for (int j = 2; j <= ch.nj; ++j) {
      const int off = std::abs(j - Thalweg);
      const double expected = off <= 4 ? (1.0 - 0.2 * off) * t + zc : Unset;
      EXPECT_NEAR(ch.level(i, j), expected, 1e-12) << i << "," << j;
      EXPECT_EQ(ch.margin(i, j), -10.0);
    }
}

// Method B with a margin of m columns never picks one of the m columns at
// either end of a line, even where the water runs fastest.
TEST(RegionLevels, MethodBKeepsItsMarginFromTheEndsOfTheLine) {
  VChannel ch(12);
  ch.m.ctl.F371Value2 = 2;
  ch.flow(3, 5.0, 0.3);  // fastest in column 3, within two of jstart = 2
  for (int i = 2; i <= ch.ni; ++i) ch.setVelocity(i, 6, 1.0, 0.0);  // then column 6
  ASSERT_EQ(crossSectionProfile(ch.m), 0);
  const double t = 0.075, zc = meanCornerBed(ch.m, 4, 6);
  EXPECT_NEAR(ch.level(4, 6), t + zc, 1e-12);
  EXPECT_NEAR(ch.level(4, 3), 0.4 * t + zc, 1e-12);  // three columns off the chosen one
}

// Method D: the column with the lowest corner of each line (the first of two
// equal ones) at that level plus t, its four neighbours at least plus t/2.
TEST(RegionLevels, MethodDRaisesTheLowestColumnAndItsNeighbours) {
  VChannel ch(36);  // t = 1.5 d1
  const double t = 0.075;
  ch.flow(Thalweg, 1.0, 0.3);
  ASSERT_EQ(crossSectionProfile(ch.m), 0);
  for (int i = 2; i <= ch.ni; ++i)
    for (int j = 2; j <= ch.nj; ++j) {
      const double expected = j == Thalweg ? t : std::abs(j - Thalweg) == 1 ? 0.5 * t : Unset;
      EXPECT_NEAR(ch.level(i, j), expected, 1e-12) << i << "," << j;
    }
}

// Method C over shallow water in single-cell columns: the velocity head of
// the west face (and of the neighbour's north face) over the lowest corner,
// carried to the next column along i and along j; a neighbour that has lost
// its cells gives no level.
TEST(RegionLevels, MethodCAddsTheVelocityHeadOverSingleCellColumns) {
  BedChannel ch(5, 5, [](int, int) { return 0.0; }, 0.08, [](ControlVars& c) { c.LevelRegions = 24; });
  Model& m = ch.m;
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 5; ++j) ASSERT_EQ(m.Ccellt[ch.cell(i, j)], 0) << "one cell in column " << i << "," << j;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 500.0 * m.Farea[s];  // 0.5 m/s everywhere
  m.Zgrid(4, 3, 0) = 0.0;  // column (4, 3) without cells
  ASSERT_EQ(crossSectionProfile(m), 0);
  const double head = 0.5 * 0.5 / 9.81;  // below t = 0.05
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 5; ++j) {
      // reached from (i - 1, j) or (i, j - 1) or as a column of the scan i, j = 2..4
      const bool scanned = i <= 4 && j <= 4;
      const bool alongI = i == 5 && j <= 4 && Point{i - 1, j} != Point{4, 3};
      const bool reached = scanned || alongI || (j == 5 && i <= 4);
      const bool dry = Point{i, j} == Point{4, 3};
      EXPECT_NEAR(m.BregionLevel[ch.column(i, j)], reached && !dry ? head : Unset, 1e-12) << i << "," << j;
    }
}

// The free-surface code calls both through the service table.
TEST(RegionLevels, TheServiceTableCarriesThem) {
  VChannel ch(1);
  ch.flow(Thalweg, 1.0, 1.0);
  const Services s = realServices();
  EXPECT_EQ(s.crossSectionProfile(ch.m), 0);
  EXPECT_EQ(s.cornerWaterLevel(ch.m), 0);
  EXPECT_NEAR(ch.level(3, 3), 0.2 + 0.075, 1e-12);
  for (const char* name : {"crossSectionProfile", "cornerWaterLevel"})
    EXPECT_EQ(ch.log().find(name), std::string::npos) << ch.log();
}

// ---- the path of the main flow down a meandering valley ----

// A valley 0.3 m deep per metre off its thalweg y = 7 + 2 sin(2 pi x / 16),
// falling 1 cm per metre along x; the water at 3 m runs down the valley,
// fastest on the thalweg.
double thalwegY(double x) { return 7.0 + 2.0 * std::sin(2.0 * std::numbers::pi * x / 16.0); }
double valleyBed(int i, int j) { return 1.0 - 0.01 * i + 0.3 * std::fabs(j - thalwegY(i)); }

struct Valley : BedChannel {
  explicit Valley(const std::function<void(ControlVars&)>& controls)
      : BedChannel(16, 13, valleyBed, 3.0, controls) {
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) {
        const double x = i - 0.5, y = j - 0.5;
        const double slope = (thalwegY(x + 0.01) - thalwegY(x - 0.01)) / 0.02;
        const double speed = std::max(0.1, 1.0 - 0.3 * std::fabs(y - thalwegY(x)));
        const double n = std::hypot(1.0, slope);
        setVelocity(i, j, speed / n, speed * slope / n);
      }
  }
  // The deepest column of line i.
  int deepest(int i) const {
    int best = 2;
    for (int j = 3; j <= nj; ++j)
      if (meanCornerBed(m, i, j) < meanCornerBed(m, i, best)) best = j;
    return best;
  }
};

TEST(RegionLevels, MethodEWalksDownTheMeanderingValley) {
  Valley v([](ControlVars& c) {
    c.LevelRegions = 48;    // t = 0.05
    c.SurfaceField2D = 2;   // the path depth margins
  });
  Model& m = v.m;
  ASSERT_EQ(m.ctl.F420Value, -1.0);
  ASSERT_EQ(crossSectionProfile(m), 0);
  EXPECT_DOUBLE_EQ(m.ctl.F420Value, 10.0 * m.ctl.MinDepth);

  std::set<int> onPath;
  int previous = 0, lastLine = 0;
  for (int b : m.sed.RegionPath) {
    if (b == 0) break;
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    onPath.insert(b);
    if (previous == 0) {
      EXPECT_EQ(i, 2);
      EXPECT_EQ(j, v.deepest(2)) << "the start takes the largest discharge of the first line";
    } else {
      EXPECT_EQ(std::abs(i - m.Bkooi[previous]) + std::abs(j - m.Bkooj[previous]), 1) << "steps to a side neighbour";
    }
    EXPECT_LE(std::abs(j - v.deepest(i)), 1) << "off the valley at line " << i;
    EXPECT_NEAR(m.BregionLevel[b], meanCornerBed(m, i, j) + 0.05, 1e-12);
    // T = 0 (t rounded toward zero) less the water depth of the column
    EXPECT_NEAR(m.BpathDepthMargin[b], -(3.0 - meanCornerBed(m, i, j)), 1e-6);
    previous = b, lastLine = i;
  }
  EXPECT_EQ(lastLine, 16) << "the walk reaches the last line";
  EXPECT_GE(onPath.size(), 15u);
  for (int i = 2; i <= v.ni; ++i)
    for (int j = 2; j <= v.nj; ++j) {
      const int b = v.column(i, j);
      if (onPath.count(b)) continue;
      EXPECT_TRUE(m.BregionLevel[b] == Unset || m.BregionLevel[b] == -100.0) << i << "," << j;
      EXPECT_EQ(m.BpathDepthMargin[b], Unset);
    }

  // F 420 was set once: a later call keeps it.
  m.ctl.MinDepth = 0.2;
  ASSERT_EQ(crossSectionProfile(m), 0);
  EXPECT_DOUBLE_EQ(m.ctl.F420Value, 0.5);
}

// F 423 raises the neighbours of every path column to at least 0.8 t over
// its mean bed (with F 423 = 2 the diagonal ones too); they stay free, so the
// walk takes the same path as without.
TEST(RegionLevels, MethodERaisesTheNeighboursOfThePath) {
  Valley plain([](ControlVars& c) { c.LevelRegions = 48; });
  ASSERT_EQ(crossSectionProfile(plain.m), 0);
  for (int f423 : {1, 2}) {
    Valley v([f423](ControlVars& c) { c.LevelRegions = 48, c.F423Option = f423; });
    Model& m = v.m;
    ASSERT_EQ(crossSectionProfile(m), 0);
    EXPECT_EQ(m.sed.RegionPath, plain.m.sed.RegionPath) << f423;
    std::set<int> onPath;
    for (int b : m.sed.RegionPath) onPath.insert(b);
    for (int b : m.sed.RegionPath) {
      if (b == 0) break;
      const int i = m.Bkooi[b], j = m.Bkooj[b];
      const double least = 0.8 * 0.05 + meanCornerBed(m, i, j);
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int n = v.column(i + di, j + dj);
          const bool side = std::abs(di) + std::abs(dj) == 1, diagonal = std::abs(di) + std::abs(dj) == 2;
          if (i + di < 2 || i + di > v.ni || j + dj < 2 || j + dj > v.nj || onPath.count(n)) continue;
          if (side || (diagonal && f423 > 1)) {
            EXPECT_GE(m.BregionLevel[n], least - 1e-12) << f423 << " around " << i << "," << j;
          }
        }
    }
  }
}

// F 407 = 1 on a flat channel 1 m deep whose water runs along x at speed u
// through every east and west face: the path runs along the first row, and
// each of its cross-sections (the columns along j) counts the faces under
// the top cells, so Fr = u / sqrt(g A / B) with A the wetted area of those
// cells and B the sum of the half widths of the top cells. A supercritical
// section stands at bed + depth Fr^0.4; a subcritical one keeps its levels.
TEST(RegionLevels, SupercriticalSectionsOfThePathAreRaised) {
  for (double Fr : {2.0, 0.5}) {
    BedChannel ch(6, 5, [](int, int) { return 0.0; }, 1.0, [](ControlVars& c) {
      c.LevelRegions = 48;
      c.F407Option = 1;
    });
    Model& m = ch.m;
    const int c = ch.cell(3, 3), top = columnTop(m.mesh, c);
    const double below = (m.Czcenter[top] - m.Ckdist[top]) - (m.Czcenter[c] - m.Ckdist[c]);  // under the top cell
    ASSERT_GT(below, 0.1);
    const double A = 4.0 * below, B = 4.0 * 0.5;  // four columns across, 1 m wide
    const double u = Fr * std::sqrt(9.81 * A / B);
    for (int i = 2; i <= ch.ni; ++i)
      for (int j = 2; j <= ch.nj; ++j) {
        ch.setVelocity(i, j, u, 0.0);
        for (int x : cellsUp(m.mesh, ch.cell(i, j)))
          for (int d : {MeshView::East, MeshView::West})
            if (const int f = m.mesh.surf[d][x]; f > 0) m.Fflux[f] = 1000.0 * u * m.Farea[f];
      }
    ASSERT_EQ(crossSectionProfile(m), 0);
    for (int i = 2; i <= ch.ni; ++i) ASSERT_EQ(m.sed.RegionPath[i - 2], ch.column(i, 2)) << "along the first row";
    for (int i = 2; i <= ch.ni; ++i)
      for (int j = 2; j <= ch.nj; ++j) {
        const double expected = Fr > 1.0 ? below * std::pow(Fr, 0.4) : j == 2 ? 0.05 : Unset;
        EXPECT_NEAR(m.BregionLevel[ch.column(i, j)], expected, 1e-9) << "Fr " << Fr << " at " << i << "," << j;
      }
  }
}

// Without the array of the path depth margins (F 351 = 2 given after the
// arrays were made) the path is walked all the same and nothing else written.
TEST(RegionLevels, MethodEWithoutPathMarginsWalksTheSamePath) {
  Valley with([](ControlVars& c) { c.LevelRegions = 48, c.SurfaceField2D = 2; });
  Valley without([](ControlVars& c) { c.LevelRegions = 48; });
  ASSERT_TRUE(without.m.BpathDepthMargin.null());
  without.m.ctl.SurfaceField2D = 2;
  ASSERT_EQ(crossSectionProfile(with.m), 0);
  ASSERT_EQ(crossSectionProfile(without.m), 0);
  EXPECT_EQ(with.m.sed.RegionPath, without.m.sed.RegionPath);
  for (int b = 1; b <= with.m.grid.NoColumns; ++b) EXPECT_EQ(with.m.BregionLevel[b], without.m.BregionLevel[b]);
}

// ---- the water levels of the grid points ----

// Levels over a flat bed with water at 1 m: a column at 1.3 m and one at
// 1.4 m on the first line raise their corners (but not those on the grid
// lines before block 1); a column at 0.5 m, one at -100 and a dry column at
// 5 m raise nothing; no level goes down.
TEST(RegionLevels, CornerWaterLevelsRiseToTheRegionLevelsAndNeverFall) {
  auto bed = [](int i, int j) { return i >= 5 && i <= 6 && j >= 2 && j <= 3 ? 2.0 : 0.0; };
  for (int f371 : {1, 0}) {
    BedChannel t(7, 7, bed, 1.0, [](ControlVars& c) { c.LevelRegions = 1; });
    ASSERT_EQ(t.cell(6, 3), 0) << "column (6, 3) is dry";
    t.m.BregionLevel[t.column(3, 5)] = 1.3;
    t.m.BregionLevel[t.column(2, 3)] = 1.4;
    t.m.BregionLevel[t.column(4, 6)] = 0.5;
    t.m.BregionLevel[t.column(7, 7)] = -100.0;
    t.m.BregionLevel[t.column(6, 3)] = 5.0;
    t.m.ctl.LevelRegions = f371;
    ASSERT_EQ(cornerWaterLevel(t.m), 0);
    const std::set<Point> high = {{2, 4}, {3, 4}, {2, 5}, {3, 5}}, higher = {{2, 2}, {2, 3}};
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= 7; ++j) {
        const double expected = f371 == 0 ? 1.0 : high.count({i, j}) ? 1.3 : higher.count({i, j}) ? 1.4 : 1.0;
        EXPECT_EQ(t.m.Zgrid(i, j, t.m.ctl.MaxK), expected) << "F 371 = " << f371 << " at " << i << "," << j;
      }
  }
}

}  // namespace
}  // namespace nivra
