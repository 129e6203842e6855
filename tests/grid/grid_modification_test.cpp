// Local changes of the grid: the block of three times finer grid lines over
// a rectangle of cell columns (F 130), made once for all generations, and
// the bed deepened under the bottom cell with the largest residual (F 395).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// Block 1: cell columns 2..6 by 2..6 on a 3 m plan grid (grid point (i, j)
// at (3 i, 3 j), points 0..7 laid out), a plane bed 10 - 0.1 i - 0.2 j
// under water at 12 m. F 130 = 2 2 2 2; F 236 as given.
struct RefinedCase : test::SizedModel {
  explicit RefinedCase(int slideMode = 0)
      : SizedModel({.maxI = 12, .maxJ = 18, .maxK = 5, .cells = 6000, .surfaces = 20000, .points = 10000},
                   test::Arrays::Structured, [slideMode](Model& m) {
                     m.ctl.SlideMode = slideMode;
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.ModifyGridParams = {2, 2, 2, 2};
                     m.log.create();
                   }) {
    EXPECT_GT(appendBlock(m, 2, 6, 2, 6, 0), 0);
    for (int i = 0; i <= 7; ++i)
      for (int j = 0; j <= 7; ++j) {
        m.Xgrid(i, j) = 3.0 * i;
        m.Ygrid(i, j) = 3.0 * j;
        m.Zgrid(i, j, 1) = bed(3.0 * i, 3.0 * j);
        m.Zgrid(i, j, m.ctl.MaxK) = 12.0;
      }
  }
  static double bed(double x, double y) { return 10.0 - 0.1 * x / 3.0 - 0.2 * y / 3.0; }
};

// The window's points divide the plan grid, the bed and the bed's lower
// limits (the non-erodible level 1 m under the bed, the slide level 2 m
// under it, as letter U left them before Y made the window: F 2 UY).
TEST(RefinedBlock, GeometryOfTheThreeTimesFinerBlock) {
  RefinedCase t(2);
  Model& m = t.m;
  ASSERT_GT(m.BedIJ.extent(0), 5u);
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 7; ++j) {
      m.BedIJ(3, i, j) = RefinedCase::bed(3.0 * i, 3.0 * j) - 1.0;
      m.BedIJ(5, i, j) = RefinedCase::bed(3.0 * i, 3.0 * j) - 2.0;
    }
  refineBlockRegion(m);
  const GridState& g = m.grid;
  ASSERT_EQ(g.NoBlocks, 2);
  const Block& b = g.blocks[2];
  EXPECT_EQ(b.level, 2);
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 10);
  EXPECT_EQ(b.jstart, 8);
  EXPECT_EQ(b.jend, 16);
  EXPECT_EQ(b.kend, m.ctl.MaxK);

  // Away from the border the points divide the plan grid and the plane bed
  // of grid points 0..3 in thirds, to the five decimals of the weights
  // (which sum to 0.99999: 1e-4 of a bed 10 m high).
  for (int i = b.istart + 2; i <= b.iend - 3; ++i)
    for (int j = b.jstart + 1; j <= b.jend - 3; ++j) {
      const double x = i - 1.0, y = j - (b.jstart - 1.0);
      EXPECT_NEAR(m.Xgrid(i, j), x, 1e-4) << i << " " << j;
      EXPECT_NEAR(m.Ygrid(i, j), y, 1e-4) << i << " " << j;
      EXPECT_NEAR(m.Zgrid(i, j, 1), RefinedCase::bed(x, y), 2e-4) << i << " " << j;
      EXPECT_NEAR(m.BedIJ(3, i, j), RefinedCase::bed(x, y) - 1.0, 2e-4) << i << " " << j;
      EXPECT_NEAR(m.BedIJ(5, i, j), RefinedCase::bed(x, y) - 2.0, 2e-4) << i << " " << j;
    }
  // The two points at each corner stand for the rectangle's border corner.
  EXPECT_EQ(m.Xgrid(3, 8), m.Xgrid(0, 0));
  EXPECT_EQ(m.Ygrid(2, 9), m.Ygrid(0, 0));
  EXPECT_EQ(m.Xgrid(9, 14), m.Xgrid(3, 3));
  EXPECT_EQ(m.Zgrid(8, 15, 1), m.Zgrid(3, 3, 1));

  // Blocked out: the rectangle with its ring, and the refined block's edge
  // columns but every third one.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.OutblockedIJ(i, j), 1);
  EXPECT_EQ(m.OutblockedIJ(4, 4), 0);
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j) {
      const bool edge = i == b.istart || i == b.iend || j == b.jstart || j == b.jend;
      const bool cornerNext = (i == 3 || i == 9) && (j == 9 || j == 15);
      const bool opening = (edge && i == 6 && (j == 8 || j == 16)) || (edge && j == 12 && (i == 2 || i == 10));
      EXPECT_EQ(m.OutblockedIJ(i, j), (edge && !opening) || cornerNext ? 1 : 0) << i << " " << j;
    }

  ASSERT_EQ(g.NoConnections, 12);
  const Connection& sw = g.connections[0];
  EXPECT_EQ((std::array<int, 4>{sw.i1, sw.j1, sw.i2, sw.j2}), (std::array<int, 4>{3, 8, 2, 9}));
  const Connection& nw = g.connections[11];
  EXPECT_EQ((std::array<int, 4>{nw.i1, nw.j1, nw.i2, nw.j2}), (std::array<int, 4>{3, 15, 0, 3}));
}

TEST(RefinedBlock, ASecondGenerationKeepsOneRefinedBlock) {
  RefinedCase t;
  Model& m = t.m;
  m.ctl.ModifyGridParams = {4, 4, 4, 4};  // the window and its ring inside block 1, a column of it all round
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  const int cells = m.grid.NoCells;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  EXPECT_EQ(m.grid.NoBlocks, 2);
  EXPECT_EQ(m.grid.NoConnections, 12);
  EXPECT_EQ(m.grid.NoCells, cells);
}

// A window whose replaced columns reach the edge of the block (the
// river's inflow line, its bank) has nothing to open onto there: the
// generator refuses it before it changes the block table.
TEST(RefinedBlock, AWindowWithoutTheRiverAllRoundIsRefused) {
  const std::array<int, 4> windows[] = {{2, 2, 2, 2}, {3, 4, 4, 4}, {4, 5, 4, 4}, {4, 4, 3, 4}, {4, 4, 4, 5}};
  for (const auto& w : windows) {
    SCOPED_TRACE(testing::Message() << w[0] << " " << w[1] << " " << w[2] << " " << w[3]);
    RefinedCase t;
    Model& m = t.m;
    m.ctl.ModifyGridParams = w;
    EXPECT_EQ(test::exitCodeOf([&] { (void)Unstructure(m); }), 1);
    EXPECT_NE(t.log().find("Error for F 130 in control: the refined window of cell columns"), std::string::npos)
        << t.log();
    EXPECT_EQ(m.grid.NoBlocks, 1);
    EXPECT_EQ(m.grid.NoConnections, 0);
  }
}

// F 395: the bottom cell with the largest k residual gets its four bed
// corners lowered to 3 m below the surface (the water is 2 m deep there);
// no other point moves. With all residuals 0 nothing moves.
TEST(DeepenedBed, LowersOnlyTheCornersOfTheLargestResidualCell) {
  for (const bool residual : {false, true}) {
    SCOPED_TRACE(residual);
    RefinedCase t;
    Model& m = t.m;
    m.ctl.ModifyGridParams = {0, 0, 0, 0};
    m.ctl.F395Option = 1;
    m.ctl.F395Value3 = 3.0;
    ASSERT_EQ(Unstructure(m), 1) << t.log();
    ASSERT_EQ(metric(m), 0) << t.log();
    (void)rebuildColumnTables(m);
    ASSERT_FALSE(m.Ckinen_res.null());
    m.grid.FirstCell = 1;
    m.grid.LastCell = m.grid.NoCells;
    int chosen = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      m.Ckinen_res[c] = 0.0;
      if (m.Ccellb[c] == 0 && chosen == 0 && c > 10) chosen = c;
    }
    if (residual) m.Ckinen_res[chosen] = 5.0;
    const std::vector<double> before(m.Pz.data(), m.Pz.data() + m.grid.NoPoints + 1);
    EXPECT_EQ(ModifyGrid(m), 0);
    for (int p = 1; p <= m.grid.NoPoints; ++p) {
      bool corner = false;
      for (int q = 1; q <= 4; ++q) corner = corner || m.mesh.corner[q][chosen] == p;
      EXPECT_EQ(m.Pz[p], residual && corner ? 9.0 : before[p]) << p;
    }
  }
}

// F 395 on a flat bed 2 m under the water at 12 m (but for the grid points
// `deep`, 3 m under it). The bottom cell of column (ci, cj) holds the only
// k residual. Its four bed corners, and with F 395 value 1 above 1 the
// outer bed corners of the neighbouring columns that exist, go down to
// `depth` below the surface: a plus of grid points around the column, cut
// where the block ends. Every other point stays, and the grid stays whole.
// With run letter D the choice is logged.
struct DeepeningRow {
  const char* name;
  int option;    // F 395 value 1
  double depth;  // F 395 value 3
  int ci, cj;    // the column of the largest residual
  char letter;   // F 1
  std::set<std::pair<int, int>> lowered;  // grid points whose bed point goes down
  std::set<std::pair<int, int>> deep = {};
  bool zLevels = false;  // cut z-level cells at 8, 9, .. 12 m (F 64 1), joined by level
};

class Deepening : public ::testing::TestWithParam<DeepeningRow> {};

TEST_P(Deepening, LowersTheBedPointsAroundTheChosenColumn) {
  const DeepeningRow& row = GetParam();
  RefinedCase t;
  Model& m = t.m;
  m.ctl.ModifyGridParams = {0, 0, 0, 0};
  m.ctl.F395Option = row.option;
  m.ctl.F395Value3 = row.depth;
  m.ctl.RunLetter = row.letter;
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 7; ++j) m.Zgrid(i, j, 1) = row.deep.count({i, j}) ? 9.0 : 10.0;
  if (row.zLevels) {
    m.ctl.GridAlgorithm = 1;
    for (int k = 1; k <= m.ctl.MaxK; ++k) m.ctl.zdistrib[k] = 7.0 + k;
  }
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  (void)rebuildColumnTables(m);
  m.grid.FirstCell = 1;
  m.grid.LastCell = m.grid.NoCells;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen_res[c] = 0.0;
  const int chosen = bottomCell(m, row.ci, row.cj);
  ASSERT_GT(chosen, 0);
  m.Ckinen_res[chosen] = 5.0;
  const std::vector<double> before(m.Pz.data(), m.Pz.data() + m.grid.NoPoints + 1);
  std::vector<bool> bedPoint(m.grid.NoPoints + 1, false);  // the lower corners of the bottom cells
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellb[c] == 0)
      for (int q = 1; q <= 4; ++q) bedPoint[m.mesh.corner[q][c]] = true;

  EXPECT_EQ(ModifyGrid(m), 0);
  int moved = 0, expectedMoves = 0;
  for (int p = 1; p <= m.grid.NoPoints; ++p) {
    const int gi = static_cast<int>(std::lround(m.Px[p] / 3.0)), gj = static_cast<int>(std::lround(m.Py[p] / 3.0));
    const bool down = bedPoint[p] && row.lowered.count({gi, gj}) == 1;
    const double expected = down ? std::min(before[p], 12.0 - row.depth) : before[p];
    EXPECT_EQ(m.Pz[p], expected) << p << " at " << gi << " " << gj;
    moved += m.Pz[p] != before[p];
    expectedMoves += expected != before[p];
  }
  EXPECT_EQ(moved, expectedMoves);
  if (row.depth > 2.0) {
    EXPECT_EQ(moved, static_cast<int>(row.lowered.size()));  // one bed point per grid point
  }
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_GT(m.Cvol[c], 0.0) << c;
  // The geometry follows the points: the chosen cell holds the deeper water.
  double bed = 0.0;
  for (int q = 1; q <= 4; ++q) bed += 0.25 * m.Pz[m.mesh.corner[q][chosen]];
  const double top = 0.25 * (m.Pz[m.mesh.corner[5][chosen]] + m.Pz[m.mesh.corner[6][chosen]] +
                             m.Pz[m.mesh.corner[7][chosen]] + m.Pz[m.mesh.corner[8][chosen]]);
  EXPECT_NEAR(m.Cvol[chosen], 9.0 * (top - bed), 1e-9);

  const std::string line =
      "ModifyGrid algorithm: " + std::to_string(chosen) + " cells, maxresidualcell = 5.000000\n";
  EXPECT_EQ(t.log().find(line) != std::string::npos, row.letter == 'D') << t.log();
}

// Grid points of the plus around column (i, j): its own four corners, the
// outer corners of the east, west, south and north neighbours.
std::set<std::pair<int, int>> plus(int i, int j) {
  return {{i - 1, j - 1}, {i, j - 1}, {i, j},     {i - 1, j},     {i + 1, j - 1}, {i + 1, j},
          {i - 2, j - 1}, {i - 2, j}, {i - 1, j - 2}, {i, j - 2}, {i, j + 1},     {i - 1, j + 1}};
}

INSTANTIATE_TEST_SUITE_P(
    F395, Deepening,
    ::testing::Values(
        DeepeningRow{"OwnCornersOnly", 1, 3.0, 4, 4, 'N', {{3, 3}, {4, 3}, {4, 4}, {3, 4}}},
        DeepeningRow{"NeighboursToo", 2, 3.0, 4, 4, 'N', plus(4, 4)},
        DeepeningRow{"NeighboursLogged", 3, 3.0, 4, 4, 'D', plus(4, 4)},
        DeepeningRow{"NoWestNeighbourAtTheEdge", 2, 3.0, 2, 4, 'D',
                     {{1, 3}, {2, 3}, {2, 4}, {1, 4}, {3, 3}, {3, 4}, {1, 2}, {2, 2}, {2, 5}, {1, 5}}},
        DeepeningRow{"SouthWestCorner", 2, 3.0, 2, 2, 'D',
                     {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {3, 1}, {3, 2}, {2, 3}, {1, 3}}},
        DeepeningRow{"NorthEastCorner", 2, 3.0, 6, 6, 'N',
                     {{5, 5}, {6, 5}, {6, 6}, {5, 6}, {4, 5}, {4, 6}, {5, 4}, {6, 4}}},
        DeepeningRow{"NoDepthLowersNothingUnderWater", 2, 0.0, 4, 4, 'D', plus(4, 4)},
        // The east column is deeper and holds more cells. On z levels the
        // cell beside the chosen one stands on another: the bed under it goes
        // down, not the corners between the two.
        DeepeningRow{"DeeperEastColumn", 2, 3.5, 4, 4, 'N', plus(4, 4), {{5, 3}, {5, 4}}},
        DeepeningRow{"DeeperEastColumnOnZLevels", 2, 3.5, 4, 4, 'N', plus(4, 4), {{5, 3}, {5, 4}}, true}),
    [](const ::testing::TestParamInfo<DeepeningRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivra
