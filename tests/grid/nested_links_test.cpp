// Nested blocks and their parent level: a 10 m block (level 0), a 5 m block
// nested over part of it (level 1), and a 2.5 m block nested in that one
// (level 2), with the coarse grid levels of grid sequencing behind them.
// The parent cells (Cnest), the parent columns (Bcolmark) and the point
// pairs (ColumnPairIJ) point to the next coarser level only; the donors of
// the nested elements lie outside the block at the level of the face; and
// the surface levels of nested blocks follow the grid beneath them, while
// a single block keeps its own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/sized_model.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

using enum MeshView::Direction;

constexpr double Bed = 6.0, Surface = 10.0;

// The three blocks of the plan: each given by its first grid point in plan
// (x0, y0), its spacing and its rows of grid points j0..j0+2 (two rows of
// cells) and points i = 1..5 (four columns).
struct Nested : test::SizedModel {
  explicit Nested(const std::function<void(Model&)>& setup = {})
      : SizedModel({.maxI = 6, .maxJ = 11, .maxK = 5, .cells = 3000, .surfaces = 12000, .points = 6000},
                   test::Arrays::Structured, [&](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.NestedSurfaceMode = 3;  // the column links (Bcolmark, ColumnPairIJ)
                     m.ctl.F66Blend = 0.5;         // the parent cells
                     m.ctl.GridLevels = 3;         // coarse levels behind the blocks
                     if (setup) setup(m);
                     m.log.create();
                   }) {
    block(0, 0.0, 0.0, 10.0, 1);   // block 1: x 0..40, y 0..20
    block(1, 10.0, 0.0, 5.0, 4);   // block 2: x 10..30, y 0..10
    block(2, 15.0, 0.0, 2.5, 7);   // block 3: x 15..25, y 0..5
  }
  void block(int level, double x0, double y0, double h, int j0) {
    EXPECT_GT(appendBlock(m, 2, 5, j0 + 1, j0 + 2, level), 0);
    for (int i = 1; i <= 5; ++i)
      for (int j = j0; j <= j0 + 2; ++j) {
        m.Xgrid(i, j) = x0 + h * (i - 1);
        m.Ygrid(i, j) = y0 + h * (j - j0);
        m.Zgrid(i, j, 1) = Bed;
        m.Zgrid(i, j, 5) = Surface;
      }
  }
  // The grid with its coarse levels and geometry.
  void generate() {
    ASSERT_EQ(Unstructure(m), 1) << log();
    buildGridLevels(m);
    ASSERT_EQ(metric(m), 0) << log();
  }
  // The block a cell belongs to, 0 for none.
  int blockOf(int c) const {
    for (int b = 1; b <= m.grid.NoBlocks; ++b)
      if (c >= m.grid.blocks[b].cellstart && c <= m.grid.blocks[b].cellend) return b;
    return 0;
  }
  // The block whose grid points include (i, j) by its rows.
  int blockOfPoint(int j) const {
    for (int b = 1; b <= 3; ++b)
      if (j >= m.grid.blocks[b].jstart - 1 && j <= m.grid.blocks[b].jend) return b;
    return 0;
  }
};

// Cell p lies over cell c's place: its column holds c's centre in plan and
// its layer c's level.
void expectParentHolds(const Model& m, int p, int c) {
  EXPECT_LE(std::abs(m.Cxcenter[p] - m.Cxcenter[c]), m.Cidist[p]) << "cell " << c << " parent " << p;
  EXPECT_LE(std::abs(m.Cycenter[p] - m.Cycenter[c]), m.Cjdist[p]) << "cell " << c << " parent " << p;
  EXPECT_LE(std::abs(m.Czcenter[p] - m.Czcenter[c]), m.Ckdist[p]) << "cell " << c << " parent " << p;
}

// Every cell of a nested block links to the cell beneath it one level
// coarser; cells of block 1 and of the coarse grid levels link nowhere.
void expectParentsOneLevelDown(const Nested& n, int blocks = 5) {
  const Model& m = n.m;
  ASSERT_EQ(m.grid.NoBlocks, blocks);  // three blocks and two coarse levels, unless left out
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int b = n.blockOf(c);
    ASSERT_GT(b, 0);
    if (b == 1 || b > 3) {
      EXPECT_EQ(m.Cnest[c], 0) << "cell " << c;
      continue;
    }
    ASSERT_EQ(n.blockOf(m.Cnest[c]), b - 1) << "cell " << c;
    expectParentHolds(m, m.Cnest[c], c);
  }
}

TEST(NestedLinks, ParentCellsLieOneLevelDownBeforeAndAfterTheColumnTables) {
  Nested n;
  Model& m = n.m;
  n.generate();
  ASSERT_GT(m.grid.blocks[5].coarse, 0);
  // Before the column tables: the search over the cells of the parent blocks.
  ASSERT_EQ(m.grid.NoColumns, 0);
  expectParentsOneLevelDown(n);

  // With them: through the parent columns.
  rebuildColumnTables(m, PausePoints::Pass);
  ASSERT_GT(m.grid.NoColumns, 0);
  std::fill(m.Cnest.data(), m.Cnest.data() + m.Cnest.size(), -1);
  ASSERT_EQ(metric(m), 0) << n.log();
  expectParentsOneLevelDown(n);
}

// The parallel search (F 206 threads, F 269 value 2 = 0) finds the same
// parents here as the serial one.
TEST(NestedLinks, ParallelSearchFindsTheSameParents) {
  Nested serial;
  serial.generate();
  Nested parallel([](Model& m) {
    m.ctl.NoThreads = 3;
    m.ctl.F269Value2 = 0;
  });
  parallel.generate();
  ASSERT_EQ(serial.m.grid.NoCells, parallel.m.grid.NoCells);
  for (int c = 1; c <= serial.m.grid.NoCells; ++c) ASSERT_EQ(parallel.m.Cnest[c], serial.m.Cnest[c]) << c;
  expectParentsOneLevelDown(parallel);
}

TEST(NestedLinks, ColumnLinksAndPointPairsPointToTheNextLevel) {
  Nested n;
  Model& m = n.m;
  n.generate();
  rebuildColumnTables(m, PausePoints::Pass);
  auto columnBlock = [&](int b) {
    for (int k = 1; k <= 3; ++k)
      if (b >= m.grid.blocks[k].bedstart && b <= m.grid.blocks[k].bedend) return k;
    return 0;
  };
  auto distance = [&](int i, int j, int i2, int j2) {
    return std::hypot(m.Xgrid(i, j) - m.Xgrid(i2, j2), m.Ygrid(i, j) - m.Ygrid(i2, j2));
  };
  // Bcolmark: every column of a nested block names a column of the level
  // below whose grid point lies nearest to its own, within 10 m (block 1)
  // or 5 m (block 2): the side of a parent column.
  for (int k = 1; k <= 3; ++k) {
    const Block& B = m.grid.blocks[k];
    for (int b = B.bedstart; b <= B.bedend; ++b) {
      const int p = m.Bcolmark[b];
      if (k == 1) {
        EXPECT_EQ(p, 0);
        continue;
      }
      ASSERT_EQ(columnBlock(p), k - 1) << "column " << b;
      const Block& P = m.grid.blocks[k - 1];
      const double d = distance(m.Bkooi[b], m.Bkooj[b], m.Bkooi[p], m.Bkooj[p]);
      for (int i = P.istart; i <= P.iend; ++i)
        for (int j = P.jstart; j <= P.jend; ++j) EXPECT_LE(d, distance(m.Bkooi[b], m.Bkooj[b], i, j));
      EXPECT_LT(d, k == 2 ? 10.0 : 5.0);
    }
  }
  // ColumnPairIJ: points of blocks 1 and 2 name a point of the next finer
  // block (or none beyond its radius); points of block 3 name none.
  int pairs = 0;
  for (int k = 1; k <= 3; ++k) {
    const Block& B = m.grid.blocks[k];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j) {
        const int pi = m.ColumnPairIJ(i, j, 0), pj = m.ColumnPairIJ(i, j, 1);
        if (pi == 0 && pj == 0) continue;
        ASSERT_LT(k, 3);
        EXPECT_EQ(n.blockOfPoint(pj), k + 1) << i << " " << j;
        EXPECT_LT(distance(i, j, pi, pj), k == 1 ? 10.0 : 5.0);
        ++pairs;
      }
  }
  EXPECT_GT(pairs, 10);
}

// The donors of every nested element are cells of block 1 on the outer
// side of its face, the first the nearest such column in plan, each at the
// cell of its column nearest to the face's level; the vectors are the unit
// vectors to them.
TEST(NestedLinks, DonorsLieOutsideTheFaceAtItsLevel) {
  Nested n;
  Model& m = n.m;
  n.generate();
  ASSERT_GT(m.grid.NoNestedElements, 1);
  const Block& b1 = m.grid.blocks[1];
  int donors = 0;
  for (int e = 1; e <= m.grid.NoNestedElements; ++e) {
    SCOPED_TRACE(e);
    const int f = m.NestInt2[e];
    double xf = 0.0, yf = 0.0, zf = 0.0;
    for (int p : {m.Fpoint1[f], m.Fpoint2[f], m.Fpoint3[f], m.Fpoint4[f]})
      xf += 0.25 * m.Px[p], yf += 0.25 * m.Py[p], zf += 0.25 * m.Pz[p];
    const double outward = m.Fcell1[f] == 0 ? -1.0 : 1.0;
    auto outside = [&](int c) {
      return outward * (m.Fvec_x[f] * (m.Cxcenter[c] - xf) + m.Fvec_y[f] * (m.Cycenter[c] - yf)) > 0.0;
    };
    // The nearest top cell of block 1 outside the face.
    int nearest = 0;
    double best = 1e30;
    for (int c = b1.cellstart; c <= b1.cellend; ++c) {
      const double d2 = std::pow(m.Cxcenter[c] - xf, 2) + std::pow(m.Cycenter[c] - yf, 2);
      if (m.Ccellt[c] == 0 && outside(c) && d2 < best) best = d2, nearest = c;
    }
    for (int k = 0; k < 4; ++k) {
      const int d = m.NestDonorCell(e, k);
      if (d == 0) {
        EXPECT_EQ(m.NestVector(e, k, 0), 0.0);
        continue;
      }
      ASSERT_TRUE(d >= b1.cellstart && d <= b1.cellend);
      EXPECT_TRUE(outside(d));
      // The cell of its column nearest to the face's level.
      for (int c = d; c > 0; c = m.Ccellt[c]) EXPECT_LE(std::abs(m.Czcenter[d] - zf), std::abs(m.Czcenter[c] - zf));
      for (int c = d; c > 0; c = m.Ccellb[c]) EXPECT_LE(std::abs(m.Czcenter[d] - zf), std::abs(m.Czcenter[c] - zf));
      const double dx = m.Cxcenter[d] - xf, dy = m.Cycenter[d] - yf, dz = m.Czcenter[d] - zf;
      const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      EXPECT_NEAR(m.NestVector(e, k, 0), dx / length, 1e-9);
      EXPECT_NEAR(m.NestVector(e, k, 1), dy / length, 1e-9);
      EXPECT_NEAR(m.NestVector(e, k, 2), dz / length, 1e-9);
      if (k == 0) {
        EXPECT_NEAR(m.Cxcenter[d], m.Cxcenter[nearest], 1e-12);
        EXPECT_NEAR(m.Cycenter[d], m.Cycenter[nearest], 1e-12);
      }
    }
    // Four different donor columns where block 1 has them outside.
    for (int k = 1; k < 4; ++k)
      for (int l = 0; l < k; ++l) {
        if (m.NestDonorCell(e, k) != 0) {
          EXPECT_NE(m.NestDonorCell(e, k), m.NestDonorCell(e, l));
        }
      }
    donors += (m.NestDonorCell(e, 0) != 0) + (m.NestDonorCell(e, 1) != 0) + (m.NestDonorCell(e, 2) != 0) +
              (m.NestDonorCell(e, 3) != 0);
  }
  EXPECT_GT(donors, 40);
}

// The grid points of the nested blocks take the level of the top of the
// parent column beneath them; the flat surface of the parent stays flat
// through the smoothing.
TEST(NestedLinks, NestedSurfaceLevelsFollowTheParentGrid) {
  for (int mode : {3, 5}) {
    SCOPED_TRACE(mode);
    Nested n([mode](Model& m) { m.ctl.NestedSurfaceMode = mode; });
    Model& m = n.m;
    n.generate();
    rebuildColumnTables(m, PausePoints::Pass);
    for (int k = 2; k <= 3; ++k) {
      const Block& B = m.grid.blocks[k];
      for (int i = B.istart - 1; i <= B.iend; ++i)
        for (int j = B.jstart - 1; j <= B.jend; ++j) m.Zgrid(i, j, 5) = 9.5 - 0.1 * i;
    }
    setNestedSurfaceLevels(m);
    for (int k = 1; k <= 3; ++k) {
      const Block& B = m.grid.blocks[k];
      for (int i = B.istart - 1; i <= B.iend; ++i)
        for (int j = B.jstart - 1; j <= B.jend; ++j) ASSERT_NEAR(m.Zgrid(i, j, 5), Surface, 1e-12) << i << " " << j;
    }
  }
}

// A model of one block keeps its surface; with F 238 = 5 its column links
// are still made anew (none: there is no nested block).
TEST(NestedLinks, SingleBlockKeepsItsSurfaceLevels) {
  for (int mode : {3, 5}) {
    SCOPED_TRACE(mode);
    Nested n([mode](Model& m) { m.ctl.NestedSurfaceMode = mode; });
    Model& m = n.m;
    m.grid.NoBlocks = 1;
    // A surface sloping across the block, which the smoothing would change.
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 3; ++j) m.Zgrid(i, j, 5) = Surface - 0.01 * i * i - 0.02 * j;
    ASSERT_EQ(Unstructure(m), 1) << n.log();
    ASSERT_EQ(metric(m), 0) << n.log();
    rebuildColumnTables(m, PausePoints::Pass);
    std::vector<double> before;
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 3; ++j) before.push_back(m.Zgrid(i, j, 5));
    m.Bcolmark[1] = 7;
    setNestedSurfaceLevels(m);
    size_t k = 0;
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 3; ++j) EXPECT_EQ(m.Zgrid(i, j, 5), before[k++]);
    EXPECT_EQ(m.Bcolmark[1], mode == 5 ? 0 : 7);
  }
}

// The regeneration after a surface move runs every step on nested blocks
// (donors, parent cells, column links) and on a nested grid of F 137, and
// says it is complete.
TEST(NestedLinks, RegenerationOfNestedBlocksIsComplete) {
  for (int nestedGrid : {0, 1}) {
    SCOPED_TRACE(nestedGrid);
    Nested n([nestedGrid](Model& m) {
      m.ctl.NestedGrids = nestedGrid;
      m.ctl.GridLevels = 0;
    });
    Model& m = n.m;
    wireServices(m);
    ASSERT_EQ(Unstructure(m), 1) << n.log();
    ASSERT_EQ(metric(m), 0) << n.log();
    rebuildColumnTables(m, PausePoints::Pass);
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 9; ++j) m.Zgrid(i, j, 5) += 0.5;
    const RegenerationResult r = regenerateGrid(m, GridChange::WaterSurface);
    EXPECT_EQ(r.grid, 1);
    EXPECT_EQ(r.status, Regenerated::Complete) << n.log();
    EXPECT_EQ(n.log().find("not available"), std::string::npos) << n.log();
    expectParentsOneLevelDown(n, 3);
  }
}

}  // namespace
}  // namespace nivra
