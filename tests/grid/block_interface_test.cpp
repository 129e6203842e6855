// The non-matching interface of blocks 1 and 2 (F 348): block 1 has 10
// rows of 3 m along the line, block 2 20 rows of 1.5 m, and the bed slopes
// along the line, so the columns on either side differ in rows and cells.
// Every interface face gets a cell on both sides, the faces of either side
// cover the same wetted part of the line, both consistency checks are
// clean, and the fluxes of the two sides are brought to the same total.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using enum MeshView::Direction;

// Bed 6 + 0.1 y + 0.01 x under a surface at 10 m: 3.8 m of water at the
// start of the line (x = 20 m) down to 0.8 m at its end. MaxK 5 with a
// linear depth law: up to 4 cells, one cell where the water is shallower
// than a third of the deepest point (3.95 m at x = 5, y = 0).
double bedLevel(double x, double y) { return 6.0 + 0.1 * y + 0.01 * x; }
double depthAt(double x, double y) { return 10.0 - bedLevel(x, y); }
constexpr double LineX = 20.0, LineLength = 30.0;

struct TwoBlocks : test::SizedModel {
  explicit TwoBlocks(int mode)
      : SizedModel({.maxI = 5, .maxJ = 34, .maxK = 5, .cells = 2000, .surfaces = 8000, .points = 6000},
                   test::Arrays::Structured, [mode](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.LevelExponent = 1.0;
                     m.ctl.InterfaceFluxMode = mode;
                     m.log.create();
                   }) {
    // Block 1: x 5..20 m, 10 rows of 3 m. Block 2: x 20..35 m, 20 rows of
    // 1.5 m; its first grid line is block 1's last.
    EXPECT_EQ(appendBlock(m, 2, 4, 2, 11, 0), 1);
    EXPECT_EQ(appendBlock(m, 2, 4, 13, 32, 0), 2);
    auto point = [&](int i, int j, double x, double y) {
      m.Xgrid(i, j) = x;
      m.Ygrid(i, j) = y;
      m.Zgrid(i, j, 1) = bedLevel(x, y);
      m.Zgrid(i, j, 5) = 10.0;
    };
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 11; ++j) point(i, j, 5.0 * i, 3.0 * (j - 1));
      for (int j = 12; j <= 32; ++j) point(i, j, LineX + 5.0 * (i - 1), 1.5 * (j - 12));
    }
  }

  // The cells of the interface column of a side in row j, bottom up.
  std::vector<int> column(int i, int j) const {
    std::vector<int> cells;
    for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) cells.push_back(c);
    return cells;
  }
  // Rows of the sides: A is column 4 of block 1, B column 2 of block 2.
  static constexpr int RowsA = 10, RowsB = 20;
  std::vector<int> cellsA(int row) const { return column(4, 1 + row); }
  std::vector<int> cellsB(int row) const { return column(2, 12 + row); }

  // Level of the centre of a face.
  double faceLevel(int s) const {
    return 0.25 * (m.Pz[m.Fpoint1[s]] + m.Pz[m.Fpoint2[s]] + m.Pz[m.Fpoint3[s]] + m.Pz[m.Fpoint4[s]]);
  }
};

bool contains(const std::vector<int>& cells, int c) {
  for (int x : cells)
    if (x == c) return true;
  return false;
}

TEST(BlockInterface, EveryFaceHasCellsOnBothSidesAndTheChecksAreClean) {
  TwoBlocks t(1);
  Model& m = t.m;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();

  // The sides differ: one-cell columns at the shallow end, more cells at
  // the deep end, and the two sides hold different numbers of cells.
  int cellsA = 0, cellsB = 0, singleA = 0, singleB = 0;
  for (int r = 1; r <= TwoBlocks::RowsA; ++r) cellsA += t.cellsA(r).size(), singleA += t.cellsA(r).size() == 1;
  for (int r = 1; r <= TwoBlocks::RowsB; ++r) cellsB += t.cellsB(r).size(), singleB += t.cellsB(r).size() == 1;
  EXPECT_GT(singleA, 0);
  EXPECT_GT(singleB, 0);
  EXPECT_GT(t.cellsA(1).size(), 2u);
  EXPECT_NE(2 * cellsA, cellsB);

  // Every interface face, top cells and one-cell columns included, joins
  // its own cell to a cell across: an interior face, no wall.
  double areaA = 0.0, areaB = 0.0;
  int notMutual = 0;
  for (int r = 1; r <= TwoBlocks::RowsA; ++r)
    for (int a : t.cellsA(r)) {
      const int s = m.Csurfe[a];
      ASSERT_EQ(m.Fcell1[s], a);
      ASSERT_GT(m.Fcell2[s], 0) << "cell " << a;
      ASSERT_EQ(m.Ccelle[a], m.Fcell2[s]);
      ASSERT_EQ(m.Fflagflow[s], 1);
      areaA += m.Farea[s];
      notMutual += m.Ccellw[m.Ccelle[a]] != a;
    }
  for (int r = 1; r <= TwoBlocks::RowsB; ++r)
    for (int b : t.cellsB(r)) {
      const int s = m.Csurfw[b];
      ASSERT_EQ(m.Fcell2[s], b);
      ASSERT_GT(m.Fcell1[s], 0) << "cell " << b;
      ASSERT_EQ(m.Ccellw[b], m.Fcell1[s]);
      ASSERT_EQ(m.Fflagflow[s], 1);
      areaB += m.Farea[s];
    }
  EXPECT_GT(notMutual, 0);  // a non-matching interface: not every link is mutual

  // Both sides cover the wetted part of the line: the integral of the
  // depth along it, which falls linearly from 3.8 to 0.8 m.
  const double wetted = LineLength * 0.5 * (depthAt(LineX, 0.0) + depthAt(LineX, LineLength));
  EXPECT_NEAR(areaA, wetted, 1e-9 * wetted);
  EXPECT_NEAR(areaB, wetted, 1e-9 * wetted);

  // Both consistency checks over the whole grid find nothing.
  m.grid.FirstCell = 1;
  m.grid.LastCell = m.grid.NoCells;
  m.grid.FirstSurface = 1;
  m.grid.LastSurface = m.grid.NoSurfaces;
  EXPECT_TRUE(checkCellSurfaces(m).empty()) << t.log();
  EXPECT_TRUE(checkCellNeighbours(m).empty()) << t.log();

  // An interface face that names another cell than its cell's link is
  // reported (test 4: the east link).
  const int a = t.cellsA(1).front();
  m.Fcell2[m.Csurfe[a]] = m.Ccelle[a] + 1;
  const std::vector<GridCheckError> errors = checkCellNeighbours(m);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].test, 4);
  EXPECT_EQ(errors[0].cell, a);
  EXPECT_EQ(errors[0].found, m.Ccelle[a] + 1);
  EXPECT_EQ(errors[0].expected, m.Ccelle[a]);
}

// Every face of the interface has the vertical extent of its own corners,
// also the faces of side B, whose Fcell1 (the cell across) holds a face of
// its own there: a face cut as thin by the face fluxes would otherwise
// stop the flow into block 2.
TEST(BlockInterface, InterfaceFacesHaveTheirHeight) {
  TwoBlocks t(1);
  Model& m = t.m;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  std::fill(m.Fdz.data(), m.Fdz.data() + m.Fdz.size(), -7.0);  // what an earlier grid left
  ASSERT_EQ(metric(m), 0) << t.log();
  // Mean height of the two vertical edges of a west face: its points 1
  // and 2 lie on the bed side, 4 above 1 and 3 above 2.
  auto height = [&](int s) {
    return 0.5 * (m.Pz[m.Fpoint4[s]] - m.Pz[m.Fpoint1[s]] + m.Pz[m.Fpoint3[s]] - m.Pz[m.Fpoint2[s]]);
  };
  int faces = 0;
  for (int r = 1; r <= TwoBlocks::RowsB; ++r)
    for (int b : t.cellsB(r)) {
      const int s = m.Csurfw[b];
      ASSERT_NE(m.Csurfe[m.Fcell1[s]], s);  // the cell across holds a face of its own
      EXPECT_GT(m.Fdz[s], 0.0) << "cell " << b;
      EXPECT_NEAR(m.Fdz[s], height(s), 1e-12) << "cell " << b;
      ++faces;
    }
  EXPECT_GT(faces, TwoBlocks::RowsB);
}

// Rows of 3 m beside rows of 1.5 m: row k of block 1 (centre 3k - 1.5)
// lies between rows 2k - 1 and 2k of block 2 (centres 3k - 2.25 and
// 3k - 0.75), equally near both, and takes the first; row n of block 2
// takes the row of block 1 it lies in. Within the column across, a cell is
// joined to the cell whose face lies nearest in level (the lowest of
// equally near ones).
TEST(BlockInterface, CellsJoinTheNearestRowAndLevel) {
  TwoBlocks t(1);
  Model& m = t.m;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  auto nearestInLevel = [&](int s, const std::vector<int>& across, const Array<int>& faces) {
    int best = 0;
    for (int c : across)
      if (best == 0 || std::abs(t.faceLevel(faces[c]) - t.faceLevel(s)) <
                           std::abs(t.faceLevel(faces[best]) - t.faceLevel(s)))
        best = c;
    return best;
  };
  for (int k = 1; k <= TwoBlocks::RowsA; ++k) {
    SCOPED_TRACE(k);
    const std::vector<int> across = t.cellsB(2 * k - 1);
    for (int a : t.cellsA(k)) {
      EXPECT_TRUE(contains(across, m.Ccelle[a])) << "cell " << a;
      EXPECT_EQ(m.Ccelle[a], nearestInLevel(m.Csurfe[a], across, m.Csurfw));
    }
  }
  for (int n = 1; n <= TwoBlocks::RowsB; ++n) {
    SCOPED_TRACE(n);
    const std::vector<int> across = t.cellsA((n + 1) / 2);
    for (int b : t.cellsB(n)) EXPECT_EQ(m.Ccellw[b], nearestInLevel(m.Csurfw[b], across, m.Csurfe));
  }
}

// After the face fluxes both sides carry the same total, the mean of the
// two: a flow of 0.5 m/s through side A and 0.3 m/s through side B (the
// same area) becomes 0.4 m/s through both.
TEST(BlockInterface, FluxesOfBothSidesBalance) {
  TwoBlocks t(1);
  Model& m = t.m;
  ASSERT_EQ(Unstructure(m), 1) << t.log();
  ASSERT_EQ(metric(m), 0) << t.log();
  std::fill(m.Fflux.data(), m.Fflux.data() + m.Fflux.size(), 0.0);
  double area = 0.0;
  for (int r = 1; r <= TwoBlocks::RowsA; ++r)
    for (int a : t.cellsA(r)) m.Fflux[m.Csurfe[a]] = 1000.0 * 0.5 * m.Fareax[m.Csurfe[a]], area += m.Fareax[m.Csurfe[a]];
  for (int r = 1; r <= TwoBlocks::RowsB; ++r)
    for (int b : t.cellsB(r)) m.Fflux[m.Csurfw[b]] = 1000.0 * 0.3 * m.Fareax[m.Csurfw[b]];
  equaliseInterfaceFluxes(m);
  double SA = 0.0, SB = 0.0;
  for (int r = 1; r <= TwoBlocks::RowsA; ++r)
    for (int a : t.cellsA(r)) SA += m.Fflux[m.Csurfe[a]];
  for (int r = 1; r <= TwoBlocks::RowsB; ++r)
    for (int b : t.cellsB(r)) SB += m.Fflux[m.Csurfw[b]];
  EXPECT_NEAR(SA, 1000.0 * 0.4 * area, 1e-9 * SA);
  EXPECT_NEAR(SB, SA, 1e-9 * SA);
}

// F 348 0, or a value without block roles: the two blocks stay apart, each
// interface face a wall.
TEST(BlockInterface, WithoutRolesTheBlocksStayApart) {
  for (int mode : {0, 3}) {
    SCOPED_TRACE(mode);
    TwoBlocks t(mode);
    Model& m = t.m;
    ASSERT_EQ(Unstructure(m), 1) << t.log();
    for (int r = 1; r <= TwoBlocks::RowsA; ++r)
      for (int a : t.cellsA(r)) {
        EXPECT_EQ(m.Ccelle[a], 0);
        EXPECT_EQ(m.Fcell2[m.Csurfe[a]], 0);
      }
    for (int r = 1; r <= TwoBlocks::RowsB; ++r)
      for (int b : t.cellsB(r)) EXPECT_EQ(m.Ccellw[b], 0);
  }
}

}  // namespace
}  // namespace nivra
