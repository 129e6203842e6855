// The small steps of the sediment time loop: the block ranges of a flow
// pass, the time step from the discharge, the running average of the bed
// movement and the bed steps moved to a neighbour column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/box_channel.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// Three blocks of made-up cell, surface and column ranges; no arrays needed.
struct ThreeBlocks : test::SizedModel {
  ThreeBlocks() : SizedModel({.maxI = 10, .maxJ = 10, .maxK = 4}, test::Arrays::None, [](Model& mm) { mm.log.create(); }) {
    m.grid.NoBlocks = 3;
    m.grid.NoCells = 300, m.grid.NoSurfaces = 3000, m.grid.NoColumns = 30;
    for (int k = 1; k <= 3; ++k) {
      Block& b = m.grid.blocks[k];
      b.cellstart = 100 * (k - 1) + 1, b.cellend = 100 * k;
      b.surfstart = 1000 * (k - 1) + 1, b.surfend = 1000 * k;
      b.bedstart = 10 * (k - 1) + 1, b.bedend = 10 * k;
    }
  }
  std::string ranges() const {
    const GridState& g = m.grid;
    return std::to_string(g.FirstCell) + ".." + std::to_string(g.LastCell) + " " + std::to_string(g.FirstSurface) +
           ".." + std::to_string(g.LastSurface) + " " + std::to_string(g.FirstBedCell) + ".." +
           std::to_string(g.LastBedCell);
  }
  std::string active() const {
    std::string a;
    for (int k = 1; k <= 3; ++k) a += std::to_string(m.grid.blocks[k].active);
    return a;
  }
};

TEST(SelectBlockRanges, PassesOfG25AndTheWholeGridWithoutIt) {
  struct Case {
    const char* name;
    std::vector<int> g25;  // pass number of blocks 1.. (empty: no G 25)
    int extraLast;         // the last block is the extra slide block
    int pass;
    std::string ranges, active;
  } cases[] = {
      {"no G 25: the whole grid", {}, 0, 1, "1..300 1..3000 1..30", "111"},
      {"no G 25, extra last block left out", {}, 1, 1, "1..200 1..2000 1..20", "110"},
      {"G 25 2 1 2, pass 2", {1, 2}, 0, 2, "101..200 1001..2000 11..20", "010"},
      {"G 25 2 1 2, pass 1", {1, 2}, 0, 1, "1..100 1..1000 1..10", "100"},
      {"G 3 2 1 2: first and last block of the pass", {2, 1, 2}, 0, 2, "1..300 1..3000 1..30", "101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeBlocks t;
    t.m.grid.blocks[3].extra = c.extraLast;
    t.m.grid.blocks[3].active = 0;
    t.m.ctl.NoBlocksInFile = static_cast<int>(c.g25.size());
    for (size_t k = 0; k < c.g25.size(); ++k) t.m.ctl.BlocksInFile[k + 1] = c.g25[k];
    selectBlockRanges(t.m, c.pass);
    EXPECT_EQ(t.ranges(), c.ranges);
    EXPECT_EQ(t.active(), c.active);
  }
}

TEST(SelectBlockRanges, APassNoBlockHasLeavesNoBlockActiveAndFirstCell0) {
  ThreeBlocks t;
  t.m.ctl.NoBlocksInFile = 2;  // G 25 2 0 0
  t.m.grid.blocks[1].active = t.m.grid.blocks[2].active = 1;
  selectBlockRanges(t.m, 1);
  EXPECT_EQ(t.m.grid.FirstCell, 0);
  EXPECT_EQ(t.active(), "000");
}

TEST(AdaptTimeStep, FollowsTheDischargeOfGroup1AndKeepsTheStepWithoutWater) {
  struct Case {
    double discharge;  // l/s
    double expected;   // s
  } cases[] = {
      {400000.0, 10.0 * std::sqrt(100000.0 / 400000.0)},  // 5 s
      {40000000.0, 1.0},                                   // 0.5 s is below the smallest step
      {0.0, 3.0},                                          // kept
      {-5.0, 3.0},                                         // kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.discharge);
    ThreeBlocks t;
    t.m.ctl.F350Value1 = 10.0, t.m.ctl.F350Value2 = 1.0, t.m.ctl.F350Value3 = 100.0, t.m.ctl.F350Value4 = 0.5;
    t.m.ctl.TimeStep = 3.0;
    t.m.flow.GroupDischarge[1] = c.discharge;
    adaptTimeStep(t.m);
    adaptTimeStep(t.m);
    EXPECT_DOUBLE_EQ(t.m.ctl.TimeStep, c.expected);
    const std::string log = t.log();
    const size_t first = log.find("No discharge in group 1: the time step stays 3.000000 s\n");
    EXPECT_EQ(first != std::string::npos, c.discharge <= 0.0) << log;
    if (first != std::string::npos) {
      EXPECT_EQ(log.find("No discharge", first + 1), std::string::npos) << "logged once";
    }
  }
}

// A channel of 3 x 3 columns of 2 cells, 1 m by 1 m, water 1 m deep; the
// centre column (3, 3) is the one the bed-step tests move.
struct SmallChannel : test::BoxChannel {
  explicit SmallChannel(int f404 = 0)
      : BoxChannel(test::boxShape(3, 3, 2, 1.0, 1.0, 1.0, [f404](ControlVars& c) {
          c.TransientSediment = 1;
          c.F404Mode = f404;  // the averaged rows of BedIJ exist with it
        })) {}
  int column(int i, int j) const { return m.BcellIJ(i, j); }
};

TEST(AccumulateBedMove, F404Of5SumsTheMovesWhileTheAngleStaysARunningAverage) {
  for (int mode : {5, 1}) {
    SCOPED_TRACE(mode);
    SmallChannel t(mode);
    Model& m = t.m;
    for (int k = 1; k <= m.grid.NoBlocks; ++k) m.grid.blocks[k].active = 1;
    // Bottom cells flow along x, top cells along y: 90 degrees between them.
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const bool bottom = m.Ccellb[c] == 0;
      m.Cxvel[c] = bottom ? 1.0 : 0.0;
      m.Cyvel[c] = bottom ? 0.0 : 1.0;
    }
    const int b = t.column(3, 3);
    m.BedIJ(5, 3, 3) = m.BedIJ(6, 3, 3) = 7.0;  // wiped by the first call
    m.Bedmove[b] = 0.1;
    accumulateBedMove(m);
    m.Bedmove[b] = 0.2;
    accumulateBedMove(m);
    const double w = 0.1, angle = std::asin(1.0 / std::sqrt(1.0 + 1e-20)) * 180.0 / 3.1415;
    EXPECT_NEAR(m.BedIJ(5, 3, 3), mode == 5 ? 0.3 : w * 0.2 + (1 - w) * w * 0.1, 1e-12);
    EXPECT_NEAR(m.BedIJ(6, 3, 3), w * angle + (1 - w) * w * angle, 1e-9);
  }
}

// Every cross-section of block 1 carries the discharge of group 1 after
// the scaling, whatever it carried before, and keeps its profile.
TEST(ScaleInflowByWettedArea, EveryCrossSectionCarriesTheGroupDischarge) {
  SmallChannel t;
  Model& m = t.m;
  const MeshView& v = m.mesh;
  m.flow.groups[1].discharge = 3000.0;  // kg/s of water, as the fluxes
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Fflux[v.surf[MeshView::East][c]] = 1.0 + c;
  const auto section = [&](int i) {
    double q = 0.0;
    for (int j = 2; j <= 4; ++j)
      for (int c : cellsUp(v, m.Bcellt[t.column(i, j)])) q += m.Fflux[v.surf[MeshView::East][c]];
    return q;
  };
  const int c0 = m.Bcellt[t.column(2, 2)], c1 = m.Bcellt[t.column(2, 3)];
  const double ratio = m.Fflux[v.surf[MeshView::East][c0]] / m.Fflux[v.surf[MeshView::East][c1]];
  scaleInflowByWettedArea(m);
  for (int i = 2; i <= 4; ++i) EXPECT_NEAR(section(i), 3000.0, 1e-9) << "cross-section " << i;
  EXPECT_NEAR(m.Fflux[v.surf[MeshView::East][c0]] / m.Fflux[v.surf[MeshView::East][c1]], ratio, 1e-12);
}

// Bed-step check: column (3, 3) deposits on layers that stand 3 unit
// thicknesses above the grid bed; its four neighbours stand at mismatches
// chosen by the case.
TEST(CheckBedSteps, MovesTheBedToTheLowestNeighbourOnlyWhenItStandsOff) {
  struct Case {
    const char* name;
    int f414;
    double lowestMismatch;  // of the south neighbour, in unit thicknesses; the others stand at +5
    bool moved;
    bool erode = false;     // the centre erodes from layers 3d below the grid bed
  } cases[] = {
      {"neighbour far below: moved", 1, -3.0, true},
      {"neighbour within 2d: kept", 1, 1.0, false},
      {"neighbour within 2d, F 414 2: moved", 2, 1.0, true},
      // erosion picks the highest neighbour: the three at +5d, the first of them (west)
      {"erosion: to the highest neighbour", 1, -3.0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallChannel t;
    Model& m = t.m;
    const double d = 0.01;
    m.ctl.MinLayerThickness = d;
    m.ctl.F414Option = c.f414;
    // Non-erodible level 1 m under the grid bed at 0; a stack of two layers.
    for (int i = 0; i < static_cast<int>(m.BcellIJ.rows()); ++i)
      for (int j = 0; j < static_cast<int>(m.BcellIJ.cols()); ++j) m.BedIJ(3, i, j) = -1.0;
    const auto setStack = [&](int b, double lower, double top) {
      m.Bnolayers[b] = 1;
      m.BSedDistrib(0, 0, b) = lower;
      m.BSedDistrib(1, 0, b) = top;
    };
    // The neighbour's mismatch counts its lower layers only, against the
    // bottom of the neighbour cell (at the grid bed 0).
    const int centre = t.column(3, 3);
    setStack(centre, c.erode ? 1.0 - 4.0 * d : 1.0 + 2.0 * d, d);  // H = Z - 3d or Z + 3d
    for (auto [i, j] : {std::pair{2, 3}, {4, 3}, {3, 4}}) setStack(t.column(i, j), 1.0 + 5.0 * d, d);
    const int south = t.column(3, 2);
    setStack(south, 1.0 + c.lowestMismatch * d, d);
    for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bedmove[b] = 0.0;
    const double move = c.erode ? -0.004 : 0.004;
    m.Bedmove[centre] = move;
    checkBedSteps(m);
    const int target = c.erode ? t.column(2, 3) : south;
    EXPECT_DOUBLE_EQ(m.Bedmove[centre], c.moved ? 0.0 : move);
    EXPECT_DOUBLE_EQ(m.Bedmove[target], c.moved ? move : 0.0);
  }
}

}  // namespace
}  // namespace nivra
