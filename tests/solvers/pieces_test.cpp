// The piece bounds of parallel regions: the even cut with its remainder in
// the last piece, ranges with fewer cells than pieces, the column-aligned
// cut that never splits a water column, the computation range cut for the
// team, sums in piece order and the G 50 switches.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "solvers/solvers.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

std::vector<std::pair<int, int>> bounds(const Pieces& p) {
  std::vector<std::pair<int, int>> b;
  for (int k = 1; k <= p.count(); ++k) b.push_back({p[k].first, p[k].last});
  return b;
}

TEST(Pieces, EvenCutGivesTheRemainderToTheLastPiece) {
  using B = std::vector<std::pair<int, int>>;
  struct Case {
    int first, last, count;
    B expected;
  } cases[] = {
      {1, 10, 3, B{{1, 3}, {4, 6}, {7, 10}}},
      {1, 3, 4, B{{1, 0}, {1, 0}, {1, 0}, {1, 3}}},  // fewer cells than pieces: only the last works
      {5, 12, 1, B{{5, 12}}},
      {5, 12, 0, B{{5, 12}}},                          // no count: one piece
      {7, 6, 3, B{{7, 6}, {7, 6}, {7, 6}}},            // empty range: every piece empty
      {11, 18, 4, B{{11, 12}, {13, 14}, {15, 16}, {17, 18}}},
  };
  for (const Case& k : cases) EXPECT_EQ(bounds(Pieces::even(k.first, k.last, k.count)), k.expected) << k.first << ".." << k.last << " in " << k.count;
}

TEST(Pieces, EveryPieceIsEmptyOrInsideTheRangeAndTheyFollowEachOther) {
  for (int count = 1; count <= 9; ++count)
    for (int last = 0; last <= 25; ++last) {
      const Pieces p = Pieces::even(1, last, count);
      int next = 1;
      for (int k = 1; k <= count; ++k) {
        if (p[k].empty()) continue;
        EXPECT_EQ(p[k].first, next);
        next = p[k].last + 1;
      }
      EXPECT_EQ(next, last + 1) << last << " cells in " << count;
    }
}

TEST(Pieces, ColumnAlignedBoundsNeverSplitAColumn) {
  test::BoxChannelShape s;
  s.columnsX = 5, s.columnsY = 3, s.cellsPerColumn = 7;  // 15 columns of 7 cells
  test::BoxChannel box(s);
  const Model& m = box.m;
  const int n = m.grid.NoCells;
  ASSERT_EQ(n, 105) << box.log();
  for (int count = 1; count <= 20; ++count) {
    const Pieces p = Pieces::columnAligned(m.mesh, 1, n, count);
    int next = 1;
    for (int k = 1; k <= count; ++k) {
      const CellRange r = p[k];
      if (r.empty()) continue;
      EXPECT_EQ(r.first, next) << count;
      EXPECT_EQ(m.Ccellb[r.first], 0) << "piece " << k << " of " << count << " starts inside a column";
      EXPECT_EQ(m.Ccellt[r.last], 0) << "piece " << k << " of " << count << " ends inside a column";
      next = r.last + 1;
    }
    EXPECT_EQ(next, n + 1) << count;
  }
  // One column in four pieces: the first bound moves to its top, the first
  // piece holds the column and the others are empty.
  const Pieces one = Pieces::columnAligned(m.mesh, 8, 14, 4);
  EXPECT_EQ(bounds(one), (std::vector<std::pair<int, int>>{{8, 14}, {15, 14}, {15, 14}, {15, 14}}));
}

TEST(Pieces, TheSpreadCutPutsBoundKAtKSixteenthsMovedToAColumnTop) {
  // Bound k of 16 pieces: k (last - first + 1) / 16 cells into the range,
  // then up to the top of its column; the last bound is the range's end.
  test::BoxChannelShape s;
  s.columnsX = 5, s.columnsY = 3, s.cellsPerColumn = 7;
  test::BoxChannel box(s);
  const Model& m = box.m;
  for (const auto& [first, last] : {std::pair{1, 105}, std::pair{8, 98}, std::pair{1, 7}}) {
    const Pieces p = Pieces::columnAlignedSpread(m.mesh, first, last, 16);
    ASSERT_EQ(p.count(), 16);
    for (int k = 1; k <= 16; ++k) {
      int bound = first - 1 + static_cast<int>(std::floor(k * (last - first + 1) * 0.0625));
      for (int step = 0; step < m.ctl.MaxK; ++step)
        if (m.Ccellt[bound] > 0) ++bound;
      if (k == 16) bound = last;
      EXPECT_EQ(p[k].last, bound) << first << ".." << last << ", piece " << k;
      EXPECT_EQ(p[k].first, k == 1 ? first : p[k - 1].last + 1);
    }
  }
}

// The computation range as every loop of an iteration cuts it: one piece
// per thread of the F 206 team (one without F 206), the cells in whole
// water columns from FirstCell to LastCell, the surfaces FirstSurface to
// LastSurface evenly with the remainder in the last piece.
TEST(Pieces, TheComputationRangeHasOnePiecePerThreadOfTheTeam) {
  test::BoxChannelShape s;
  s.columnsX = 5, s.columnsY = 3, s.cellsPerColumn = 7;  // 15 columns of 7 cells
  test::BoxChannel box(s);
  Model& m = box.m;
  m.grid.FirstCell = 8, m.grid.LastCell = 98;  // columns 2 to 14
  m.grid.FirstSurface = 3, m.grid.LastSurface = 40;
  for (const auto& [threads, team] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{4, 4}, std::pair{6, 6}}) {
    SCOPED_TRACE(threads);
    m.ctl.NoThreads = threads;
    const Pieces cells = Pieces::cells(m);
    ASSERT_EQ(cells.count(), team);
    int next = 8;
    for (int k = 1; k <= team; ++k) {
      const CellRange r = cells[k];
      if (r.empty()) continue;
      EXPECT_EQ(r.first, next);
      EXPECT_EQ(m.Ccellb[r.first], 0) << "piece " << k << " starts inside a column";
      EXPECT_EQ(m.Ccellt[r.last], 0) << "piece " << k << " ends inside a column";
      next = r.last + 1;
    }
    EXPECT_EQ(next, 99);
    const Pieces surfaces = Pieces::surfaces(m);
    ASSERT_EQ(surfaces.count(), team);
    const int size = 38 / team;
    for (int k = 1; k <= team; ++k) {
      EXPECT_EQ(surfaces[k].first, 3 + (k - 1) * size);
      EXPECT_EQ(surfaces[k].last, k == team ? 40 : 2 + k * size);
    }
  }
}

TEST(PieceSums, AddThePiecesInPieceOrder) {
  // Values whose sum depends on the order of the additions.
  const double v[5] = {0.0, 1e16, 1.0, -1e16, 1.0};
  for (int count : {4, 100}) {
    PieceSums sums(count);
    for (int k = 1; k <= count; ++k) sums[k] = k <= 4 ? v[k] : 0.0;
    EXPECT_EQ(sums.total(), ((1e16 + 1.0) - 1e16) + 1.0) << count;
  }
  const Pieces p = Pieces::even(1, 1000, 7);
  double serial = 0.0;
  for (int k = 1; k <= 7; ++k) {
    double piece = 0.0;
    for (int c = p[k].first; c <= p[k].last; ++c) piece += 1.0 / c;
    serial += piece;
  }
  for (int run = 0; run < 5; ++run) {
    const double total = sumOverPieces(p, [](int, CellRange r) {
      double piece = 0.0;
      for (int c = r.first; c <= r.last; ++c) piece += 1.0 / c;
      return piece;
    });
    EXPECT_EQ(total, serial);
  }
}

TEST(SerialRegion, FollowsTheG50Table) {
  Model m;
  m.ctl.NoThreads = 4;
  for (int element = 0; element <= 9; ++element) {
    const bool anyValue = element == 0 || element == 2 || element == 9;
    for (int value : {0, 1, 2}) {
      m.ctl.OpenMPSwitch = {};
      m.ctl.OpenMPSwitch[element] = value;
      EXPECT_EQ(serialRegion(m, element), value == 1 || (anyValue && value == 2)) << element << " = " << value;
    }
  }
  m.ctl.OpenMPSwitch = {};
  m.ctl.OpenMPSwitch[8] = 2;
  EXPECT_TRUE(serialConcentrationSolver(m));
  EXPECT_FALSE(serialRegion(m, 8));
  m.ctl.OpenMPSwitch[8] = 0;
  EXPECT_FALSE(serialConcentrationSolver(m));
  m.ctl.NoThreads = 0;
  for (int element = 0; element <= 9; ++element) EXPECT_TRUE(serialRegion(m, element));
  EXPECT_TRUE(serialConcentrationSolver(m));
}

}  // namespace
}  // namespace nivra
