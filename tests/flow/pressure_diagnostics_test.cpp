// Diagnostics and limits of the pressure field: the dump of cells whose
// pressure correction has gone wrong and the debug stop it can ask for,
// the dump of a triangular cell, the cap on the pressures above a
// reference column and the pressure level of nested blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "flow/drivers/drivers.h"
#include "flow/field/field.h"
#include "flow/flow.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::dumpShape;

constexpr double Rho_g = 9810.0;  // weight of a cubic metre of water (N)

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<double> cells(const Model& m, const double* a) { return {a + 1, a + m.grid.NoCells + 1}; }

// ---- the dump of the pressure correction ----

// Cell 6 of the dump channel (top of the last column of the first row) with
// its correction out of range: its stencil, each value where the fixture
// put it (Cf c/4, Cap set here, Csource c/2, velocities c + 0.5, -c, c/100,
// the neighbour coefficient of side d d + c/100, face s flux s/2, CinvAp
// 1/(10 + c)); the missing neighbours (south, east, top) show 0.
TEST(DebugPressureCorrection, WritesTheStencilOfACellOutOfRange) {
  test::BoxChannel box(dumpShape());
  Model& m = box.m;
  test::fillDistinctValues(m);
  m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
  m.Cap[6] = 0.0005;
  m.ctl.PressureDebugMode = 2;
  const std::string before = box.log();
  EXPECT_EQ(DebugPressureCorrection(m), 0);
  EXPECT_EQ(box.log().substr(before.size()),
            "Debug, Pressure-correction, l=6\n"
            "Cf = 1.500000, Cap = 0.000500, Csource = 3.000000\n"
            "Velocities: 6.500000 -6.000000 0.060000, Diffusion, k, epsilon: 0.600000 6.000000e-03 6.000000e-04, "
            "Volume: 1.000000\n"
            "Neigbours id: wsentb: 4 0 0 12 0 5\n"
            "Neigbours anb: wsentb: 4.060000e+00 1.060000e+00 2.060000e+00 3.060000e+00 6.060000e+00 5.060000e+00\n"
            "Neigbours areas: wsen: 5.000000e-01 1.000000e+00 5.000000e-01 1.000000e+00\n"
            "Neigbours fluxes: wsentb: 9.000000e+00 1.300000e+01 1.350000e+01 1.400000e+01 1.450000e+01 "
            "1.250000e+01\n"
            "Neigbours+l invAp: lwsentb: 0.062500 0.071429 0.000000 0.000000 0.045455 0.000000 0.066667\n");
  EXPECT_EQ(m.ctl.PressureDebugMode, 2);  // 2..98 dump without a stop
}

// Both limits are strict; a correction or coefficient that is not a number
// is out of range.
TEST(DebugPressureCorrection, DumpsOnlyCellsBeyondTheLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double cf, cap;
    bool dumped;
  } cases[] = {{1e5, 0.001, false},     {-1e5, 0.001, false},   {100000.5, 5.0, true}, {-100000.5, 5.0, true},
               {0.0, 0.000999, true},   {0.0, 0.0, true},       {0.0, -3.0, true},     {nan, 5.0, true},
               {0.0, nan, true},        {99999.0, 1e30, false}};
  for (const Case& k : cases) {
    test::BoxChannel box(dumpShape());
    Model& m = box.m;
    test::fillDistinctValues(m);
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    m.Cf[9] = k.cf, m.Cap[9] = k.cap;
    m.ctl.PressureDebugMode = 1;
    const std::string before = box.log();
    DebugPressureCorrection(m);
    const std::string added = box.log().substr(before.size());
    EXPECT_EQ(added.starts_with("Debug, Pressure-correction, l=9\n"), k.dumped) << k.cf << " " << k.cap;
    EXPECT_EQ(count(added, "Debug, Pressure-correction"), k.dumped ? 1 : 0) << k.cf << " " << k.cap;
    EXPECT_EQ(m.ctl.PressureDebugMode, k.dumped ? 99 : 1) << k.cf << " " << k.cap;
  }
}

// Only the computation range is looked at.
TEST(DebugPressureCorrection, LooksOnlyAtTheComputationRange) {
  test::BoxChannel box(dumpShape());
  Model& m = box.m;
  test::fillDistinctValues(m);
  for (int c : {2, 5, 11}) m.Cap[c] = 0.0;
  m.grid.FirstCell = 3, m.grid.LastCell = 10;
  m.ctl.PressureDebugMode = 3;
  const std::string before = box.log();
  DebugPressureCorrection(m);
  const std::string added = box.log().substr(before.size());
  EXPECT_EQ(count(added, "Debug, Pressure-correction, l="), 1);
  EXPECT_EQ(count(added, "Debug, Pressure-correction, l=5\n"), 1);
}

// The pressure-correction step of a closed box of three cells in a row,
// with the dump by F 183. Converging velocities leave defects to remove;
// with a tiny 1/Cap of the momentum equations the correction equation
// loses its coefficients and every cell is out of range.
struct ClosedBox {
  test::BoxChannel box{test::BoxChannelShape{.columnsX = 3, .columnsY = 1, .cellsPerColumn = 1}};
  Model& m = box.m;
  ClosedBox(int mode, bool broken, int f181 = 0) {
    GridTopology& g = m.grid;
    g.FirstCell = 1, g.LastCell = 3, g.FirstSurface = 1, g.LastSurface = g.NoSurfaces;
    m.eq.ResidualRef[4] = 1.0;
    m.ctl.SolverSweeps[4] = 200;
    m.ctl.PressureDebugMode = mode;
    m.ctl.F181Option = f181;
    const double u[4] = {0.0, 0.3, 0.1, -0.2};
    for (int c = 1; c <= 3; ++c) {
      m.Pres[c] = 0.0, m.CinvAp[c] = broken ? 1e-9 : 1e-3;
      m.Cxvel[c] = u[c], m.Cyvel[c] = 0.0, m.Czvel[c] = 0.0;
    }
    EXPECT_EQ(SimplePressure(m, 1), 0);
  }
};

// What each F 183 does in the step: which cells are dumped, what the mode
// becomes, and whether the correction is still tied to the last cell. The
// dump only reads: the correction is that of a run that keeps it unshifted
// (F 181), moved by one constant when it is shifted, and the corrected
// velocities are the same.
TEST(DebugPressureCorrection, EachModeInThePressureStep) {
  struct Case {
    int mode;
    bool broken;
    int dumps;      // cells dumped
    int modeAfter;
    bool shifted;   // last cell at -0.001
  } cases[] = {{0, true, 0, 0, true},      {1, false, 0, 1, false},  {1, true, 3, 99, false},
               {2, true, 3, 2, false},     {98, true, 3, 98, false}, {99, true, 3, 99, false},
               {100, true, 0, 100, false}, {-1, true, 0, -1, false}};
  for (const Case& k : cases) {
    const ClosedBox unshifted(0, k.broken, 1);
    ClosedBox t(k.mode, k.broken);
    const Model& m = t.m;
    const std::string log = t.box.log();
    EXPECT_EQ(count(log, "Debug, Pressure-correction, l="), k.dumps) << k.mode;
    EXPECT_EQ(m.ctl.PressureDebugMode, k.modeAfter) << k.mode;
    const double* raw = unshifted.m.Cf;
    const double shift = k.shifted ? -0.001 - raw[3] : 0.0;
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(m.Cf[c], raw[c] + shift, 1e-9 * (1.0 + std::fabs(raw[c]))) << k.mode << " cell " << c;
      EXPECT_NEAR(m.Cxvel[c], unshifted.m.Cxvel[c], 1e-9) << k.mode << " cell " << c;
    }
    if (k.shifted) {
      EXPECT_NEAR(m.Cf[3], -0.001, 4e-16 * std::fabs(raw[3]) + 1e-15) << k.mode;  // round-off of the shift
    }
  }
}

// F 183 = 1: the first broken cell turns the mode into the debug stop,
// which the iteration check after the step carries out.
TEST(DebugPressureCorrection, ModeOneStopsTheRunAtTheIterationCheck) {
  ClosedBox t(1, true);
  Model& m = t.m;
  std::vector<std::string> writes;
  m.services.writeResultFiles = [&](Model&) {
    writes.push_back("results");
    return 0;
  };
  m.ctl.F85Option = 1;  // no continuity stop: the box is judged on the debug request alone
  m.flow.Iter = 1, m.flow.FlagPrint = 0;
  m.flags.WaterFlowActive = 1;
  ASSERT_EQ(m.ctl.PressureDebugMode, 99);
  EXPECT_EQ(CheckWaterIteration(m, 1), 1);
  EXPECT_EQ(m.WarningText.get(), "Stopped for debug info    ");
  EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
  EXPECT_EQ(m.flags.WaterFlowActive.load(), 0);
  EXPECT_EQ(writes, std::vector<std::string>{"results"});
}

// ---- the triangular-cell dump ----

// Cell 6 of the dump channel: 2 m x 1 m x 0.5 m, so half-sizes 1, 0.5 and
// 0.25 m and cross-sections of 0.5 m2 (normal to x), 1 m2 (y) and 2 m2 (z).
// Its west, north and bottom faces are inside the water (flag 1), south and
// east are walls (-1) and the top is the water surface. Pressures 100 c,
// Cpres_res c/1000 and the velocities of the fixture at c and its east,
// north (12), west (4) and south neighbours.
TEST(BugtrapTrekant, WritesTheTriangularCell) {
  test::BoxChannel box(dumpShape());
  Model& m = box.m;
  test::fillDistinctValues(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cpres_res[c] = c / 1000.0, m.Croughness[c] = 0.05;
  m.Ctrekant[6] = 3;
  m.flow.Iter = 17;
  m.eq.MaxResidual[4] = 0.0125;
  const std::string before = box.log();
  EXPECT_EQ(BugtrapTrekant(m, 6, 4), 0);
  EXPECT_EQ(box.log().substr(before.size()),
            "\nBugtrap - trekant, Iter = 17, InnerIter = 4, Cellno = 6\n"
            "Cpres_res: 0.006000, MaxResidual[4]: 0.012500, Ctrekant: 3\n"
            "Croughness: 0.050000\n"
            "Geometry: Cdistances: 1.000000 0.500000 0.250000\n"
            "Geometry: Careas: 0.500000 1.000000 2.000000\n"
            "Geometry: Fflagflow (senwbt): -1 -1 1 1 1 0\n"
            "Geometry: Fareas: 1.000000 0.500000 1.000000 0.500000 2.000000 2.000000\n"
            "Surface fluxes: 13.000000 13.500000 14.000000 9.000000 12.500000 14.500000\n"
            "Surface vec_x: 0.000000 1.000000 0.000000 1.000000 0.000000 0.000000\n"
            "Surface vec_y: 1.000000 0.000000 1.000000 0.000000 0.000000 0.000000\n"
            "Surface vec_z: 0.000000 0.000000 0.000000 0.000000 1.000000 1.000000\n"
            "Pressures(penws): 600.000000 0.000000 1200.000000 400.000000 0.000000\n"
            "Velocities,x: 6.500000 0.000000 12.500000 4.500000 0.000000\n"
            "Velocities,y: -6.000000 0.000000 -12.000000 -4.000000 0.000000\n"
            "Velocities,z: 0.060000 0.000000 0.120000 0.040000 0.000000\n"
            "Cpres_res: 0.006000 0.000000 0.012000 0.004000 0.000000\n"
            "CinvAp: 0.062500 0.000000 0.045455 0.071429 0.000000\n");
  // A cell outside the grid has nothing to show.
  const std::string after = box.log();
  for (int c : {0, -1, m.grid.NoCells + 1}) EXPECT_EQ(BugtrapTrekant(m, c, 1), 0);
  EXPECT_EQ(box.log(), after);
}

// ---- a log that cannot be opened ----

// Both dumps end the run with -3 and say so, the pressure-correction dump
// also when it has no cell to show.
TEST(PressureDumps, LogThatCannotBeOpenedEndsTheRun) {
  const std::function<void(Model&)> dumps[] = {
      [](Model& m) { DebugPressureCorrection(m); },
      [](Model& m) { BugtrapTrekant(m, 6, 1); },
  };
  for (const auto& dump : dumps) {
    test::BoxChannel box(dumpShape());
    Model& m = box.m;
    test::fillDistinctValues(m);
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    m.ctl.PressureDebugMode = 1;
    std::filesystem::remove(m.log.path());
    std::filesystem::create_directory(m.log.path());
    EXPECT_EQ(test::exitCodeOf([&] { dump(m); }), -3);
    EXPECT_EQ(m.WarningText.get(), "cannot open file 'boogie' ");
    EXPECT_EQ(m.ctl.PressureDebugMode, 1);  // no cell was out of range
  }
}

// ---- the pressure cap of a reference column ----

// A channel of 5 x 3 columns of three 1 m cells, 3 m of water, the
// pressures hydrostatic except in the fourth row of columns across the
// channel, which carries 1.5 m of head more.
struct CappedChannel {
  test::BoxChannel box{test::boxShape(5, 3, 3, 1.0, 1.0, 3.0)};
  Model& m = box.m;
  int surgeI = 0;
  CappedChannel() {
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    surgeI = m.grid.blocks[1].istart + 3;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double surge = column(c).first == surgeI ? 1.5 : 0.0;
      m.Pres[c] = Rho_g * (3.0 + surge - m.Czcenter[c]);
    }
  }
  // The (i, j) of the column of cell c.
  std::pair<int, int> column(int c) const {
    const int b = m.Cbedcell[c];
    return {m.Bkooi[b], m.Bkooj[b]};
  }
  // The bed cell of column (i, j), found by its position; 0 when none.
  int bedCell(int i, int j) const {
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (m.Ccellb[c] == 0 && column(c) == std::pair{i, j}) return c;
    return 0;
  }
};

// Every pressure more than one metre of water above the bottom pressure of
// the reference column (block 1's first i, j from F 317) falls back to that
// pressure: here the bottom cells of the surge row, 4 m of head against
// 2.5 m. A pressure exactly at the limit stays, and only the computation
// range is touched.
TEST(CapColumnPressure, ResetsPressuresAboveTheReferenceColumn) {
  CappedChannel t;
  Model& m = t.m;
  const int j = 3;
  m.ctl.F317List[1] = j;
  const int ref = t.bedCell(m.grid.blocks[1].istart, j);
  ASSERT_GT(ref, 0);
  const double pRef = m.Pres[ref];
  ASSERT_NEAR(pRef, Rho_g * 2.5, 1e-6);
  const int atLimit = t.bedCell(m.grid.blocks[1].istart + 1, 2);
  m.Pres[atLimit] = pRef + Rho_g;
  m.grid.LastCell = m.grid.NoCells - 3;  // the last column is left out
  const std::vector<double> before = cells(m, m.Pres.data());
  EXPECT_EQ(capColumnPressure(m), 0);
  int reset = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const bool surgeBed = t.column(c).first == t.surgeI && m.Ccellb[c] == 0;
    const bool inRange = c <= m.grid.LastCell;
    if (surgeBed) {
      EXPECT_NEAR(before[c - 1], Rho_g * 4.0, 1e-6) << c;
    }
    EXPECT_EQ(m.Pres[c], surgeBed && inRange ? pRef : before[c - 1]) << c;
    reset += m.Pres[c] != before[c - 1];
  }
  EXPECT_EQ(reset, 3 - (t.column(m.grid.NoCells).first == t.surgeI ? 1 : 0));
  EXPECT_EQ(m.Pres[atLimit], pRef + Rho_g);
}

// F 317 entry 1 at 0 switches the cap off; a j with no column of block 1
// (inside or beyond the grid arrays) has no reference pressure, so nothing
// changes and the log says so.
TEST(CapColumnPressure, WithoutAReferenceColumnChangesNothing) {
  struct Case {
    int j;
    bool warned;
  } cases[] = {{0, false}, {6, true}, {40, true}, {-2, true}};
  for (const Case& k : cases) {
    CappedChannel t;
    Model& m = t.m;
    m.ctl.F317List[1] = k.j;
    const std::vector<double> before = cells(m, m.Pres.data());
    const std::string log = t.box.log();
    EXPECT_EQ(capColumnPressure(m), 0);
    EXPECT_EQ(cells(m, m.Pres.data()), before) << k.j;
    EXPECT_EQ(t.box.log().find("pressures not limited", log.size()) != std::string::npos, k.warned) << k.j;
  }
}

// ---- the pressure level of nested blocks ----

// A channel of 4 x 2 columns of three cells whose second row of columns
// (cells 13 to 24) is taken as a block nested in the first: a nested cell's
// parent is the cell of the same layer in the column beside it across the
// channel (c - 12), at the same depth.
// The nested block's pressures stand `offset` above the hydrostatic level.
struct NestedChannel {
  test::BoxChannel box{test::BoxChannelShape{.columnsX = 4,
                                             .columnsY = 2,
                                             .cellsPerColumn = 3,
                                             .waterLevel = 3.0,
                                             .beforeAllocation = [](Model& m) { m.ctl.MaxNestedElements = 2; }}};
  Model& m = box.m;
  std::vector<double> hydrostatic;
  explicit NestedChannel(double offset) {
    EXPECT_EQ(m.grid.NoCells, 24);
    GridState& g = m.grid;
    g.NoBlocks = 2;
    g.blocks[2] = g.blocks[1];
    g.blocks[1].cellend = 12;
    g.blocks[2].cellstart = 13, g.blocks[2].level = 1;
    hydrostatic.assign(25, 0.0);
    for (int c = 1; c <= 24; ++c) {
      hydrostatic[c] = Rho_g * (3.0 - m.Czcenter[c]);
      m.Pres[c] = hydrostatic[c] + (c > 12 ? offset : 0.0);
    }
  }
};

// The nested block takes the pressure level of its parents: the offset is
// removed whichever of its cells have parents; the parent block stays.
TEST(AlignNestedBlockPressure, BringsTheNestedBlockToItsParentsLevel) {
  const double offset = 500.0;
  const std::vector<std::vector<int>> partnered = {{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, {13}, {16, 20, 24}};
  for (const std::vector<int>& linked : partnered) {
    NestedChannel t(offset);
    Model& m = t.m;
    for (int c : linked) {
      ASSERT_NEAR(m.Czcenter[c], m.Czcenter[c - 12], 1e-12) << c;
      m.Cnest[c] = c - 12;
    }
    EXPECT_EQ(alignNestedBlockPressure(m), 0);
    for (int c = 1; c <= 24; ++c) EXPECT_NEAR(m.Pres[c], t.hydrostatic[c], 1e-9) << linked.size() << " cell " << c;
  }
}

// Without parent links (or without a nested grid at all) nothing moves.
TEST(AlignNestedBlockPressure, WithoutPartnersNothingMoves) {
  NestedChannel t(500.0);
  const std::vector<double> before = cells(t.m, t.m.Pres.data());
  EXPECT_EQ(alignNestedBlockPressure(t.m), 0);
  EXPECT_EQ(cells(t.m, t.m.Pres.data()), before);

  test::BoxChannel plain(test::boxShape(4, 2, 3, 1.0, 1.0, 3.0, [](ControlVars& c) { c.MaxNestedElements = 1; }));
  Model& m = plain.m;
  ASSERT_TRUE(m.Cnest.null());
  m.grid.blocks[1].level = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 100.0 * c;
  const std::vector<double> plainBefore = cells(m, m.Pres.data());
  EXPECT_EQ(alignNestedBlockPressure(m), 0);
  EXPECT_EQ(cells(m, m.Pres.data()), plainBefore);
}

}  // namespace
}  // namespace nivra
