// Column tables and the grid regeneration sequence: the numbering of the
// columns of wet, dry and skipped blocks, the per-column values of a
// generated grid against its bed and surface levels, a regeneration under
// a raised water surface, the pause points around the transfer, and the
// column value helpers on fields whose values are known at every height.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "wiring/wiring.h"
#include "model/fatal.h"
#include "runcontrol/runcontrol.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

// A grid of blocks on a plan grid of dx by dy, in its own case folder.
struct Grid : test::SizedModel {
  double dx = 3.0, dy = 2.0;

  explicit Grid(int maxI, int maxJ, int maxK, double maxDepth = -1.0, double timeStep = 1e-20)
      : SizedModel({.maxI = maxI, .maxJ = maxJ, .maxK = maxK, .cells = 4000, .surfaces = 14000, .points = 6000},
                   test::Arrays::Structured, [&](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.MaxDepthGiven = maxDepth;
                     m.ctl.TimeStep = timeStep;
                     m.log.create();
                   }) {}
  // A block of cell columns i0..i1, j0..j1 with the bed from `bed` and a
  // flat water surface.
  int addBlock(int i0, int i1, int j0, int j1, std::function<double(double, double)> bed, double surface) {
    const int b = appendBlock(m, i0, i1, j0, j1, 0);
    EXPECT_GT(b, 0);
    for (int i = i0 - 1; i <= i1; ++i)
      for (int j = j0 - 1; j <= j1; ++j) {
        m.Xgrid(i, j) = dx * i;
        m.Ygrid(i, j) = dy * j;
        m.Zgrid(i, j, 1) = bed(dx * i, dy * j);
        m.Zgrid(i, j, m.ctl.MaxK) = surface;
      }
    return b;
  }
  // Grid, geometry and column tables, as a run starts.
  void build() {
    ASSERT_EQ(Unstructure(m), 1) << log();
    ASSERT_EQ(metric(m), 0) << log();
    rebuildColumnTables(m);
  }
  double depth(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1); }
  double columnDepth(int i, int j) const {
    return 0.25 * (depth(i - 1, j - 1) + depth(i, j - 1) + depth(i, j) + depth(i - 1, j));
  }
  // The cells of cell column (i, j), walked up from its bottom cell.
  std::vector<int> column(int i, int j) const {
    std::vector<int> cells;
    for (int c = static_cast<int>(m.Zgrid(i, j, 0)); c > 0; c = m.Ccellt[c]) cells.push_back(c);
    return cells;
  }
};

double slopingBed(double x, double y) { return 7.0 + 0.05 * x + 0.04 * y; }

// Every column of the blocks with columns: its position, plan area, bottom
// cell, cell count and depth, and the column of each of its cells.
void expectColumnsOf(const Grid& g, int block, int firstColumn) {
  const Model& m = g.m;
  const Block& b = m.grid.blocks[block];
  int n = firstColumn;
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j, ++n) {
      SCOPED_TRACE(testing::Message() << "column (" << i << "," << j << ")");
      ASSERT_EQ(m.BcellIJ(i, j), n);
      EXPECT_EQ(m.Bkooi[n], i);
      EXPECT_EQ(m.Bkooj[n], j);
      EXPECT_DOUBLE_EQ(m.Barea[n], g.dx * g.dy);
      const std::vector<int> cells = g.column(i, j);
      EXPECT_EQ(m.Bcellt[n], cells.empty() ? 0 : cells.front());
      EXPECT_EQ(m.Bnocells[n], static_cast<int>(cells.size()));
      EXPECT_NEAR(m.Bdepth[n], cells.empty() ? 0.0 : g.columnDepth(i, j), 1e-12);
      for (int k = 0; k < static_cast<int>(cells.size()); ++k) {
        EXPECT_EQ(m.Cbedcell[cells[k]], n);
        if (k > 0) {
          EXPECT_EQ(cells[k], cells[k - 1] + 1);  // consecutive from the bottom cell
        }
      }
    }
}

TEST(ColumnTables, EveryPositionOfWetDryAndSkippedBlocksIsNumbered) {
  Grid g(6, 12, 8, 3.0);
  Model& m = g.m;
  g.addBlock(2, 4, 2, 3, slopingBed, 10.0);                                 // wet, sloping
  g.addBlock(2, 3, 5, 5, slopingBed, 10.0);                                 // skipped
  g.addBlock(2, 3, 7, 8, [](double, double) { return 11.0; }, 10.0);  // dry: bed above the surface
  m.grid.blocks[2].skip = 1;
  g.build();

  EXPECT_EQ(m.grid.NoColumns, 3 * 2 + 2 * 2);
  const int expectedRanges[4][2] = {{0, 0}, {1, 6}, {7, 6}, {7, 10}};
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(m.grid.blocks[b].bedstart, expectedRanges[b][0]) << "block " << b;
    EXPECT_EQ(m.grid.blocks[b].bedend, expectedRanges[b][1]) << "block " << b;
  }
  expectColumnsOf(g, 1, 1);
  expectColumnsOf(g, 3, 7);
  for (int n = 7; n <= 10; ++n) EXPECT_EQ(m.Bnocells[n], 0);  // dry, yet numbered
  for (int i = 2; i <= 3; ++i) EXPECT_EQ(m.BcellIJ(i, 5), 0);  // the skipped block has no columns
  EXPECT_EQ(m.Cbedcell[0], 0);
  // The first grid after the numbering has no previous one: every column
  // was dry before it.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(m.Bnocells_old[n], 0);
    EXPECT_EQ(m.Bcellt_old[n], 0);
    EXPECT_EQ(m.Bdepth_old[n], 0.0);
  }
}

TEST(ColumnTables, LevelsOrHalfHeightsAreKeptForTheNextTransfer) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Grid g(5, 5, 6, 3.0);
    Model& m = g.m;
    m.ctl.ExtrapolateMode = mode;  // F 147 value 2, also decides which array exists
    g.addBlock(2, 4, 2, 3, slopingBed, 10.0);
    g.build();
    const Array<double>& kept = mode == 0 ? m.Cwork3e8 : m.Cwork404;
    const Array<double>& source = mode == 0 ? m.Czcenter : m.Ckdist;
    ASSERT_FALSE(kept.null());
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(kept[c], source[c]);
  }
}

// The depth-averaged layer (F 68 = 1): each layer cell spans one water
// column and carries that column's number.
TEST(ColumnTables, LayerCellsCarryTheNumberOfTheirWaterColumn) {
  Grid g(6, 5, 8, 3.0);
  Model& m = g.m;
  m.ctl.Hydrostatic = 1;
  g.addBlock(2, 5, 2, 4, slopingBed, 10.0);
  g.build();
  int layerCells = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.C2Dlayer[c] != 1) continue;
    ++layerCells;
    const int n = m.Cbedcell[c];
    ASSERT_GT(n, 0) << c;
    const int bottom = m.Bcellt[n];
    ASSERT_GT(bottom, 0);
    EXPECT_NEAR(m.Cxcenter[c], m.Cxcenter[bottom], 1e-9);
    EXPECT_NEAR(m.Cycenter[c], m.Cycenter[bottom], 1e-9);
  }
  EXPECT_EQ(layerCells, m.grid.NoColumns);
}

// ---- the regeneration sequence ----

struct Snapshot {
  int columns;
  std::vector<int> position, cells, bottom;
  std::vector<double> area, depth;
  explicit Snapshot(const Model& m) : columns(m.grid.NoColumns) {
    for (int n = 0; n <= columns; ++n) {
      position.push_back(m.Bkooi[n] * 1000 + m.Bkooj[n]);
      cells.push_back(m.Bnocells[n]);
      bottom.push_back(m.Bcellt[n]);
      area.push_back(m.Barea[n]);
      depth.push_back(m.Bdepth[n]);
    }
  }
};

TEST(ColumnTables, RegenerationUnderARaisedSurfaceKeepsTheColumns) {
  for (const bool transient : {true, false}) {
    SCOPED_TRACE(transient ? "transient" : "steady");
    // F 209 fixes the depth law, so deeper water gets more cells.
    Grid g(6, 5, 12, 4.0, transient ? 1.0 : 1e-20);
    Model& m = g.m;
    g.addBlock(2, 5, 2, 4, slopingBed, 9.5);
    g.build();
    const Snapshot before(m);
    const int oldCells = m.grid.NoCells;
    for (int c = 1; c <= oldCells; ++c) {
      m.Cxvel[c] = 0.7;
      m.CinvAp[c] = 1.0;
    }

    const double raise = 0.8;
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 4; ++j) m.Zgrid(i, j, m.ctl.MaxK) += raise;
    const size_t logBefore = g.log().size();
    const RegenerationResult r = regenerateGrid(m, GridChange::WaterSurface);
    const std::string added = g.log().substr(logBefore);

    EXPECT_EQ(r.grid, 1);
    // This model's service table is not wired, so the boundary search
    // reports itself missing and the sequence says so.
    EXPECT_EQ(r.status, Regenerated::Incomplete);
    EXPECT_NE(added.find("InterpolateBoundary: not available"), std::string::npos) << added;
    EXPECT_EQ(added.find("RhieChowFluxes"), std::string::npos) << added;

    const Snapshot after(m);
    ASSERT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.area, before.area);
    EXPECT_GT(m.grid.NoCells, oldCells);
    bool moreCells = false;
    for (int n = 1; n <= after.columns; ++n) {
      const int i = m.Bkooi[n], j = m.Bkooj[n];
      EXPECT_NEAR(after.depth[n], g.columnDepth(i, j), 1e-12);
      EXPECT_NEAR(after.depth[n], before.depth[n] + raise, 1e-12);
      EXPECT_EQ(after.cells[n], static_cast<int>(g.column(i, j).size()));
      EXPECT_GE(after.cells[n], before.cells[n]);
      moreCells = moreCells || after.cells[n] > before.cells[n];
      // The transfer (a steady run borrows the old-value arrays for it)
      // used the tables of the previous grid and then made them those of
      // this grid.
      EXPECT_EQ(m.Bnocells_old[n], after.cells[n]);
      EXPECT_EQ(m.Bcellt_old[n], after.bottom[n]);
      EXPECT_EQ(m.Bdepth_old[n], after.depth[n]);
    }
    EXPECT_TRUE(moreCells);
    // The field kept before the generation, 1/Ap with it, reached every
    // new cell; a steady run gave the borrowed arrays back.
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      ASSERT_NEAR(m.Cxvel[c], 0.7, 1e-12) << c;
      ASSERT_NEAR(m.CinvAp[c], 1.0, 1e-12) << c;
    }
    EXPECT_EQ(m.Cxvel_old.null(), !transient);
    // The fluxes of the new surfaces come from the field as it now stands;
    // the pressure is uniform, so the pressure smoothing adds nothing: none
    // through the boundary, the distance-weighted face velocity through the
    // others.
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
      if (c1 == 0 || c2 == 0) {
        ASSERT_EQ(m.Fflux[s], 0.0) << s;
        continue;
      }
      const double w1 = m.Fdist2[s] / (m.Fdist1[s] + m.Fdist2[s]);
      const double u = w1 * m.Cxvel[c1] + (1.0 - w1) * m.Cxvel[c2];
      ASSERT_NEAR(m.Fflux[s], 1000.0 * u * m.Fareax[s], 1e-9) << s;
    }
  }
}

TEST(ColumnTables, RegenerationWithoutAGridRunsNothingAfterIt) {
  Grid g(5, 5, 6, 3.0);
  Model& m = g.m;
  g.addBlock(2, 4, 2, 3, slopingBed, 10.0);
  g.build();
  const Snapshot before(m);
  m.ctl.NestedGrids = 1;  // a grid builder this build does not have
  const RegenerationResult r = regenerateGrid(m, GridChange::BedLevel);
  EXPECT_EQ(r.status, Regenerated::NoGrid);
  EXPECT_LT(r.grid, 0);
  EXPECT_EQ(g.log().find("RhieChowFluxes"), std::string::npos);
  EXPECT_EQ(Snapshot(m).position, before.position);
}

// A bed raised over the water everywhere, or a surface lowered under the
// bed, leaves no cell: the run ends there with 1 and that reason, before
// the geometry, the column tables or the face fluxes work on the empty grid
// (a computation would then write it as its result).
TEST(ColumnTables, RegenerationThatLeavesNoCellEndsTheRun) {
  struct Case {
    GridChange change;
    double bedAboveWater;  // m, at every grid point
    const char* reason;
  } cases[] = {
      {GridChange::BedLevel, 0.5, "Error: the grid regenerated on the new bed levels has no cells; the run stops.\n"},
      {GridChange::WaterSurface, 0.0,
       "Error: the grid regenerated on the new water surface has no cells; the run stops.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Grid g(5, 5, 6, 3.0);
    Model& m = g.m;
    g.addBlock(2, 4, 2, 3, slopingBed, 10.0);
    g.build();
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) m.Zgrid(i, j, 1) = m.Zgrid(i, j, m.ctl.MaxK) + c.bedAboveWater;
    int fluxes = 0;
    m.services.RhieChowFluxes = [&](Model&, int, int) { return ++fluxes, 0; };
    EXPECT_EQ(test::exitCodeOf([&] { regenerateGrid(m, c.change); }), 1);
    EXPECT_EQ(m.log.lastFatal().message, c.reason);
    EXPECT_NE(g.log().find("Warning: No cells generated in grid\n"), std::string::npos);
    EXPECT_EQ(fluxes, 0);
  }
}

// Letter Y's check of a new grid refuses a block the column tables cannot
// take (here one that runs past the structured arrays of G 1) with the
// tables' own message; it writes no file and leaves the tables alone.
TEST(ColumnTables, TheCheckOfANewGridRefusesABlockTheTablesCannotTake) {
  Grid g(5, 5, 6, 3.0);
  Model& m = g.m;
  g.addBlock(2, 4, 2, 3, slopingBed, 10.0);
  ASSERT_EQ(Unstructure(m), 1) << g.log();
  m.grid.blocks[1].iend = m.ctl.MaxI + 2;
  // The column tables as the generation left them.
  auto tables = [&m] {
    auto all = [](const auto& a) { return std::vector<double>(a.data(), a.data() + a.size()); };
    std::vector<double> positions(1, m.grid.NoColumns);
    for (size_t i = 0; i < m.BcellIJ.rows(); ++i) positions.insert(positions.end(), m.BcellIJ.row(i),
                                                                    m.BcellIJ.row(i) + m.BcellIJ.cols());
    return std::vector<std::vector<double>>{all(m.Bkooi), all(m.Bkooj), all(m.Bcellt),   all(m.Bnocells),
                                            all(m.Bdepth), all(m.Barea), all(m.Cbedcell), positions};
  };
  const auto before = tables();
  EXPECT_EQ(test::exitCodeOf([&] { realServices().checkGrid(m); }), -1);
  EXPECT_EQ(m.log.lastFatal().message, "Error in column tables: block 1 lies outside the grid of the G 1 data set\n\n");
  EXPECT_TRUE(test::folderFiles(g.dir.path()).empty());  // "boogie" alone
  EXPECT_TRUE(tables() == before);
}

// ---- pause points ----

TEST(ColumnTables, WorkerWaitsAtPausePointsUntilGo) {
  struct Case {
    int point;
    const char* text;
    bool transferDone;  // the boundary surfaces are looked for between 5 and 6
  } cases[] = {{5, "PauseFlag = 5, before interpolation", false}, {6, "PauseFlag = 6, after interpolation", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.point);
    Grid g(5, 5, 6, 3.0);
    Model& m = g.m;
    g.addBlock(2, 4, 2, 3, slopingBed, 10.0);
    g.build();
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) m.Zgrid(i, j, m.ctl.MaxK) += 0.5;
    const size_t logBefore = g.log().size();
    // A mark the face fluxes of the regeneration overwrite.
    for (size_t s = 0; s < m.Fflux.size(); ++s) m.Fflux[s] = 12345.0;
    m.flags.PauseFlag = k.point;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      regenerateGrid(m, GridChange::WaterSurface);
      done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return m.WarningText.get() == k.text; }))
        << "the worker never reached the pause point";
    EXPECT_FALSE(test::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(150)));
    EXPECT_EQ(g.log().find("InterpolateBoundary", logBefore) != std::string::npos, k.transferDone);
    m.flags.PauseFlag = 0;  // Compute > Go
    worker.join();
    EXPECT_TRUE(done);
    // The sequence went on to its flux step after the pause.
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_NE(m.Fflux[s], 12345.0) << s;
  }
}

TEST(ColumnTables, CallOnTheWindowThreadPassesThePausePoints) {
  Grid g(5, 5, 6, 3.0);
  Model& m = g.m;
  g.addBlock(2, 4, 2, 3, slopingBed, 10.0);
  g.build();
  for (int point : {5, 6}) {
    m.flags.PauseFlag = point;
    rebuildColumnTables(m, PausePoints::Pass);  // returns without a Go
  }
  m.flags.PauseFlag = 0;
  expectColumnsOf(g, 1, 1);
}

// ---- column value helpers ----

// A channel whose columns hold different numbers of cells, for fields
// whose value is known at every height.
struct SlopedChannel : Grid {
  SlopedChannel() : Grid(7, 6, 14, 4.0) {
    addBlock(2, 6, 2, 4, [](double x, double y) { return 6.5 + 0.1 * x + 0.06 * y; }, 10.0);
    build();
  }
  static constexpr double Surface = 10.0;
};

TEST(ColumnTables, ValuesAtLevelAreExactForFieldsLinearInHeight) {
  SlopedChannel g;
  Model& m = g.m;
  std::vector<double> f(m.Czcenter.size());
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    f[c] = 3.0 - 2.0 * m.Czcenter[c];
    m.Pres[c] = 9810.0 * (SlopedChannel::Surface - m.Czcenter[c]);  // hydrostatic
  }

  // Every cell read in the columns on each side of its own, and in its own.
  int interpolated = 0, upwards = 0, downwards = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int b = m.Cbedcell[c];
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    const int beside[5][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}};
    for (const auto& [di, dj] : beside) {
      const int n = m.BcellIJ(i + di, j + dj);
      if (n == 0) continue;
      const std::vector<int> cells = g.column(i + di, j + dj);
      const int bottom = cells.front(), top = cells.back();
      for (int x : cells) {
        const double zc = m.Czcenter[c], zx = m.Czcenter[x];
        // Read from the end cell of x's column towards c's height, the
        // value of x stands; otherwise the two cells around the height (or
        // the two end cells beyond it) give the value of a linear field
        // exactly.
        const bool endCell = (zx > zc && m.Ccellb[x] == 0) || (zx < zc && m.Ccellt[x] == 0);
        ASSERT_NEAR(columnValueAtLevel(m, f.data(), c, x), endCell ? f[x] : 3.0 - 2.0 * zc, 1e-9) << c << " in " << x;
        // The pressure above a top cell follows the water surface instead:
        // hydrostatic, it is exact there too.
        const bool lowest = zx > zc && m.Ccellb[x] == 0;
        ASSERT_NEAR(columnPressureAtLevel(m, c, x), lowest ? m.Pres[x] : 9810.0 * (SlopedChannel::Surface - zc), 1e-7)
            << c << " in " << x;
        if (endCell || zc == zx) continue;
        if (zc > m.Czcenter[top])
          ++upwards;
        else if (zc < m.Czcenter[bottom])
          ++downwards;
        else
          ++interpolated;
      }
    }
  }
  // Heights between two cells, above every cell of a shallower column and
  // below every cell of a column were all met.
  EXPECT_GT(interpolated, 0);
  EXPECT_GT(upwards, 0);
  EXPECT_GT(downwards, 0);
}

TEST(ColumnTables, PressureAboveTheTopCellFallsToNothingAtTheSurface) {
  SlopedChannel g;
  Model& m = g.m;
  // The top cell x of one column read at heights of a cell c of another.
  const int x = g.column(6, 4).back(), c = g.column(2, 2).front();
  const double k = m.Ckdist[x];
  m.Pres[x] = 500.0;
  struct Case {
    double rise;  // height of c above the centre of x, in half heights of x
    double pressure;
  } cases[] = {{0.4, 500.0 * 0.6}, {1.0, 0.0}, {1.5, 0.0}};
  for (const Case& h : cases) {
    m.Czcenter[c] = m.Czcenter[x] + h.rise * k;
    EXPECT_NEAR(columnPressureAtLevel(m, c, x), h.pressure, 1e-9) << h.rise;
  }
}

TEST(ColumnTables, EqualHeightsReadTheFieldAsItIs) {
  Grid g(5, 5, 6);
  Model& m = g.m;
  g.addBlock(2, 4, 2, 3, [](double, double) { return 8.0; }, 10.0);
  g.build();
  std::vector<double> f(m.Czcenter.size());
  for (int c = 1; c <= m.grid.NoCells; ++c) f[c] = std::sin(1.0 * c) + c * c;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int e = m.Ccelle[c];
    if (e == 0) continue;
    ASSERT_EQ(m.Czcenter[c], m.Czcenter[e]);
    EXPECT_EQ(columnValueAtLevel(m, f.data(), c, e), f[e]);
    m.Pres[e] = f[e];
    EXPECT_EQ(columnPressureAtLevel(m, c, e), f[e]);
  }
}

TEST(ColumnTables, GradientsOfCoordinatesAreOne) {
  SlopedChannel g;
  const Model& m = g.m;
  const double* x = m.Cxcenter.data();
  const double* y = m.Cycenter.data();
  const double* z = m.Czcenter.data();
  int inner = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    SCOPED_TRACE(c);
    ASSERT_NEAR(columnGradient(m, x, 1, c), 1.0, 1e-9);
    ASSERT_NEAR(columnGradient(m, y, 2, c), 1.0, 1e-9);
    const bool single = m.Ccellb[c] == 0 && m.Ccellt[c] == 0;
    ASSERT_NEAR(columnGradient(m, z, 3, c), single ? 0.0 : 1.0, 1e-9);
    inner += m.Ccellb[c] > 0 && m.Ccellt[c] > 0;
    EXPECT_EQ(columnGradient(m, x, 4, c), 0.0);
    EXPECT_EQ(columnGradient(m, x, 0, c), 0.0);
  }
  EXPECT_GT(inner, 0);
}

}  // namespace
}  // namespace nivra
