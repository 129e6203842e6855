// The dispatch of the surface algorithms and the grid update after a move
// of the water surface, on two blocks of grid points whose levels the tests
// set themselves; the regeneration is a recording double. What must hold:
// every branch that moves the surface ends with GridUpdated, the level
// shift of F 36 = 3 is exact, the water volume of the blocks is the plan
// area times the mean corner depth, and a grid that cannot be made ends
// the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

constexpr int K = 5;  // MaxK: level K is the water surface, K + 1 the copy above it

// Two blocks side by side: block 1 with columns i = 2..4, block 2 with
// columns i = 6..8, both j = 2..3; grid points from istart - 1 and
// jstart - 1 on. The bed lies at 0, the water at 1 + i / 100 + j / 1000, so
// every point has a level of its own.
struct TwoBlocks : test::SizedModel {
  int regenerations = 0;
  RegenerationResult regeneration{Regenerated::Complete, 1};
  std::vector<double> oldAtRegeneration;  // Cwork3ec of cell 1..3 when the grid was regenerated

  explicit TwoBlocks(const std::function<void(ControlVars&)>& controls = {})
      : SizedModel({.maxI = 10, .maxJ = 6, .maxK = K, .cells = 100, .surfaces = 600, .points = 600}, test::Arrays::All,
                   [&](Model& mm) {
                     mm.log.create();
                     if (controls) controls(mm.ctl);
                   }) {
    EXPECT_GT(appendBlock(m, 2, 4, 2, 3, 0), 0);
    EXPECT_GT(appendBlock(m, 6, 8, 2, 3, 0), 0);
    for (int i = 0; i <= 9; ++i)
      for (int j = 0; j <= 4; ++j) {
        m.Zgrid(i, j, 1) = 0.0;
        m.Zgrid(i, j, K) = m.Zgrid(i, j, K + 1) = start(i, j);
      }
    m.services.regenerateGrid = [this](Model& mm, GridChange change) {
      EXPECT_EQ(change, GridChange::WaterSurface);
      ++regenerations;
      if (!mm.Cwork3ec.null()) oldAtRegeneration = {mm.Cwork3ec[1], mm.Cwork3ec[2], mm.Cwork3ec[3]};
      return regeneration;
    };
  }
  static double start(int i, int j) { return 1.0 + i / 100.0 + j / 1000.0; }
  double level(int i, int j) const { return m.Zgrid(i, j, K); }
  // The grid points of block b.
  template <class F>
  void forPoints(int b, F&& f) const {
    const Block& blk = m.grid.blocks[b];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) f(i, j);
  }
};

// ---- the dispatch table ----

struct DispatchCase {
  const char* name;
  int algorithm;      // F 36
  int slideMode;      // F 236
  const char* level;  // "kept", "shifted" (by ZRef minus the reference level) or "ZRef"
  bool missing;       // a level routine of a later build: nothing moves, the run stops
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, MovesTheLevelsItsAlgorithmSaysAndAlwaysEndsWithTheGridUpdate) {
  const DispatchCase& d = GetParam();
  TwoBlocks t([&](ControlVars& c) {
    c.FreeSurfaceAlgorithm = d.algorithm;
    c.SlideMode = d.slideMode;
    c.iPres = 3, c.jPres = 2;
  });
  Model& m = t.m;
  m.flow.ZRef = TwoBlocks::start(3, 2) + 0.2;
  const int result = SurfaceUpdateDispatch(m);
  const std::string log = t.log();

  if (d.missing) {
    EXPECT_LT(result, 0);
    EXPECT_NE(log.find("not available"), std::string::npos) << log;
    EXPECT_EQ(m.flags.GridUpdated, 0);
    EXPECT_EQ(t.regenerations, 0);
  } else {
    EXPECT_EQ(result, 0) << log;
    EXPECT_EQ(m.flags.GridUpdated, 1);
    EXPECT_EQ(t.regenerations, 1);
  }
  const std::string level = d.level;
  for (int b = 1; b <= 2; ++b)
    t.forPoints(b, [&](int i, int j) {
      double expected = TwoBlocks::start(i, j);
      if (level == "shifted") expected += 0.2;
      if (level == "ZRef") expected = m.flow.ZRef;
      EXPECT_NEAR(t.level(i, j), expected, 1e-12) << i << " " << j;
      if (level != "kept") {
        EXPECT_EQ(m.Zgrid(i, j, K + 1), t.level(i, j));
      }
    });
}

INSTANTIATE_TEST_SUITE_P(
    SurfaceUpdate, Dispatch,
    ::testing::Values(DispatchCase{"F36_1_GridUpdateOnly", 1, 0, "kept", false},
                      DispatchCase{"F36_12_GridUpdateOnly", 12, 0, "kept", false},
                      DispatchCase{"F36_Negative_GridUpdateOnly", -1, 0, "kept", false},
                      DispatchCase{"F36_3_ShiftsByTheReferenceDifference", 3, 0, "shifted", false},
                      DispatchCase{"F36_3_WithF236_SetsZRef", 3, 1, "ZRef", false},
                      DispatchCase{"F36_10_NoColumnsKeepTheirLevels", 10, 0, "kept", false}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

// ---- the level shift of F 36 = 3 ----

TEST(SurfaceLevelShift, OwnRouteShiftsEveryBlockAlsoTheExtraAndTheOneG26LeavesOut) {
  TwoBlocks t([](ControlVars& c) { c.iPres = 7, c.jPres = 3; });
  Model& m = t.m;
  m.grid.blocks[2].extra = 1;
  m.ctl.G26List[1] = 0;
  m.flow.ZRef = TwoBlocks::start(7, 3) - 0.35;
  shiftLevelsToReference(m, false);
  for (int b = 1; b <= 2; ++b)
    t.forPoints(b, [&](int i, int j) {
      EXPECT_DOUBLE_EQ(t.level(i, j), TwoBlocks::start(i, j) - 0.35) << b << ": " << i << " " << j;
      EXPECT_EQ(m.Zgrid(i, j, K + 1), t.level(i, j));
    });
}

TEST(SurfaceLevelShift, DispatchLeavesTheExtraBlockAndSkippedBlocksAlone) {
  TwoBlocks t([](ControlVars& c) { c.iPres = 3, c.jPres = 3; });
  Model& m = t.m;
  m.grid.blocks[2].extra = 1;
  m.flow.ZRef = TwoBlocks::start(3, 3) + 0.5;
  shiftLevelsToReference(m, true);
  t.forPoints(1, [&](int i, int j) { EXPECT_DOUBLE_EQ(t.level(i, j), TwoBlocks::start(i, j) + 0.5); });
  t.forPoints(2, [&](int i, int j) { EXPECT_EQ(t.level(i, j), TwoBlocks::start(i, j)) << i << " " << j; });

  m.grid.blocks[2].extra = 0;
  m.grid.blocks[1].skip = 1;
  m.flow.ZRef = t.level(3, 3) - 0.1;
  shiftLevelsToReference(m, true);
  t.forPoints(1, [&](int i, int j) { EXPECT_DOUBLE_EQ(t.level(i, j), TwoBlocks::start(i, j) + 0.5); });
  t.forPoints(2, [&](int i, int j) { EXPECT_DOUBLE_EQ(t.level(i, j), TwoBlocks::start(i, j) - 0.1); });
}

// ---- the grid update ----

TEST(SurfaceGridUpdate, F381KeepsTheLevelsOfBlockOneWithinItsBounds) {
  TwoBlocks t([](ControlVars& c) {
    c.F381Given = 1;
    c.F381Value1 = 1.03;
    c.F381Value2 = 1.04;
  });
  Model& m = t.m;
  ASSERT_EQ(UpdateGridAfterSurface(m), 0) << t.log();
  t.forPoints(1, [&](int i, int j) {
    const double z = TwoBlocks::start(i, j);
    EXPECT_EQ(t.level(i, j), z < 1.03 ? 1.03 : (z > 1.04 ? 1.04 : z)) << i << " " << j;
  });
  t.forPoints(2, [&](int i, int j) { EXPECT_EQ(t.level(i, j), TwoBlocks::start(i, j)); });
}

struct SedimentCase {
  int transientSediment, f166, mpiBlocks;
  int regenerations;
};

TEST(SurfaceGridUpdate, ASedimentRunRegeneratesOnlyWhenF166OrPartitionsAskButAlwaysSetsGridUpdated) {
  for (const SedimentCase& s : {SedimentCase{0, 0, 0, 1}, SedimentCase{1, 0, 0, 0}, SedimentCase{1, 1, 0, 1},
                                SedimentCase{2, 0, 3, 1}}) {
    TwoBlocks t([&](ControlVars& c) {
      c.TransientSediment = s.transientSediment;
      c.F166Option = s.f166;
      c.MpiBlocks = s.mpiBlocks;
    });
    EXPECT_EQ(UpdateGridAfterSurface(t.m), 0) << t.log();
    EXPECT_EQ(t.regenerations, s.regenerations) << "F 37 " << s.transientSediment << ", F 166 " << s.f166;
    EXPECT_EQ(t.m.flags.GridUpdated, 1);
  }
}

TEST(SurfaceGridUpdate, AGridThatCannotBeMadeEndsTheRunWithItsMessage) {
  TwoBlocks t;
  t.regeneration = {Regenerated::NoGrid, -7};
  EXPECT_EQ(test::exitCodeOf([&] { UpdateGridAfterSurface(t.m); }), 1);
  EXPECT_NE(t.log().find("Error: the grid could not be generated under the new water surface (result -7), the run stops.\n"),
            std::string::npos)
      << t.log();
  EXPECT_EQ(t.m.flags.GridUpdated, 0);
}

TEST(SurfaceGridUpdate, AnIncompleteRegenerationIsAFailureOnANewGrid) {
  TwoBlocks t;
  t.regeneration = {Regenerated::Incomplete, 1};
  EXPECT_LT(UpdateGridAfterSurface(t.m), 0);
  EXPECT_EQ(t.m.flags.GridUpdated, 1);
}

TEST(SurfaceGridUpdate, TheOldVelocitiesMoveOneTimeLevelBackBeforeTheRegeneration) {
  TwoBlocks t([](ControlVars& c) {
    c.TimeStep = 10.0;
    c.SecondOldLevel = 1;
  });
  Model& m = t.m;
  ASSERT_FALSE(m.Cwork3ec.null());
  m.grid.FirstCell = 1, m.grid.LastCell = 3;
  for (int c = 1; c <= 3; ++c) m.Cxvel_old[c] = 0.1 * c, m.Cwork3ec[c] = -1.0;
  ASSERT_EQ(UpdateGridAfterSurface(m), 0) << t.log();
  ASSERT_EQ(t.oldAtRegeneration.size(), 3u);
  for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(t.oldAtRegeneration[c - 1], 0.1 * c);
}

TEST(SurfaceGridUpdate, TheTopPressureAveragesStartAgainAfterTheUpdate) {
  TwoBlocks t([](ControlVars& c) { c.F143Option = 2; });
  Model& m = t.m;
  m.flow.PresTopIter = 7;
  for (int b = 1; b <= 2; ++b) {
    const Block& blk = m.grid.blocks[b];
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        m.PresTopSum(i, j) = m.PresTopSumX(i, j) = m.PresTopSumXX(i, j) = m.PresTopSumXY(i, j) = 3.0;
        m.PresTopN(i, j) = 7;
      }
  }
  ASSERT_EQ(UpdateGridAfterSurface(m), 0) << t.log();
  EXPECT_EQ(m.flow.PresTopIter, 0);
  for (int i = 2; i <= 8; ++i)
    for (int j = 2; j <= 3; ++j)
      if (i != 5) {
        EXPECT_EQ(m.PresTopN(i, j), 0);
        EXPECT_EQ(m.PresTopSum(i, j) + m.PresTopSumX(i, j) + m.PresTopSumXX(i, j) + m.PresTopSumXY(i, j), 0.0);
      }
}

// The level changes the inflow zones keep per column (F 271) start again
// from 0 after every grid update.
TEST(SurfaceGridUpdate, TheInflowZoneChangesStartAgainAfterTheUpdate) {
  TwoBlocks t([](ControlVars& c) { c.InflowZoneMode = 1; });
  Model& m = t.m;
  ASSERT_FALSE(m.Bwork5a0.null());
  m.grid.NoColumns = 3;
  for (int b = 0; b <= 4; ++b) m.Bwork5a0[b] = 0.5;
  ASSERT_EQ(UpdateGridAfterSurface(m), 0) << t.log();
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(m.Bwork5a0[b], 0.0) << b;
  EXPECT_EQ(m.Bwork5a0[4], 0.5);  // beyond the columns
}

TEST(SurfaceGridUpdate, AMissingPostProcessingStepStopsBeforeTheRegeneration) {
  TwoBlocks t([](ControlVars& c) { c.LevelRegions = 1; });  // the region levels of the sediments
  EXPECT_LT(UpdateGridAfterSurface(t.m), 0);
  EXPECT_EQ(t.regenerations, 0);
  EXPECT_NE(t.log().find("cornerWaterLevel: not available"), std::string::npos) << t.log();
}

// ---- the water volume of the blocks ----

// Gives column (i, j) bottom cell c and bed area `area` (column c).
void column(Model& m, int i, int j, int c, double area) {
  m.Zgrid(i, j, 0) = c;
  m.Cbedcell[c] = c;
  m.Barea[c] = area;
}
void depth(Model& m, int i, int j, double d) { m.Zgrid(i, j, K) = m.Zgrid(i, j, 1) + d; }

TEST(SurfaceVolume, AColumnHoldsItsAreaTimesTheMeanDepthOfItsCorners) {
  TwoBlocks t;
  Model& m = t.m;
  column(m, 3, 3, 1, 4.0);  // corner points (2, 2), (2, 3), (3, 2), (3, 3)
  depth(m, 2, 2, 1.0), depth(m, 3, 2, 1.0), depth(m, 2, 3, 2.0), depth(m, 3, 3, 2.0);
  EXPECT_DOUBLE_EQ(surfaceBlockLoop(m), 6.0);

  // A dry corner counts with depth 0, not with its negative depth.
  depth(m, 2, 2, -3.0);
  EXPECT_DOUBLE_EQ(surfaceBlockLoop(m), 0.25 * (1.0 + 2.0 + 2.0) * 4.0);
}

TEST(SurfaceVolume, TheVolumesOfTwoBlocksAdd) {
  TwoBlocks t;
  Model& m = t.m;
  for (int i = 0; i <= 9; ++i)
    for (int j = 0; j <= 4; ++j) depth(m, i, j, 1.5);
  column(m, 3, 3, 1, 4.0);
  column(m, 7, 2, 2, 2.5);
  EXPECT_DOUBLE_EQ(surfaceBlockLoop(m), 1.5 * 4.0 + 1.5 * 2.5);
  m.ctl.G26List[2] = 0;  // block 2 does not take part
  EXPECT_DOUBLE_EQ(surfaceBlockLoop(m), 1.5 * 4.0);
}

TEST(SurfaceVolume, TheUpdateLeavesTheVolumeBeforeMinusTheVolumeAfter) {
  TwoBlocks t([](ControlVars& c) { c.F287Option = 1; });
  Model& m = t.m;
  column(m, 3, 3, 1, 4.0);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) depth(m, i, j, 1.0);
  m.flow.SurfaceVolumeChange = surfaceBlockLoop(m);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) depth(m, i, j, 1.25);
  ASSERT_EQ(UpdateGridAfterSurface(m), 0) << t.log();
  EXPECT_DOUBLE_EQ(m.flow.SurfaceVolumeChange, -0.25 * 4.0);
}

}  // namespace
}  // namespace nivra
