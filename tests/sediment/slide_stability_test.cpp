// Slide stability of the soil of the slide block: the safety factor of a
// uniform slope worked by hand, which slides stay and which are dropped,
// how unstable columns are grouped into slides, the time step of a later
// block and the slide block's flow step without a slide block.
#include <gtest/gtest.h>

#include <cmath>

#include "model/physics.h"
#include "sediment/sediment.h"
#include "sediment/slides/slides.h"
#include "slide_grid.h"
#include "support/fatal_exit.h"

namespace nivra::test {
namespace {

constexpr double DrySoilWeight = 13600.0;

// A slope falling in +i with tan(beta) = slope: every column top, and the
// grid points of the surface and of the non-erodible level (`soil` below).
struct Slope : SlideGrid {
  Slope(int ni_, int nj_, double slope, double soil, const std::function<void(Model&)>& setup = {})
      : SlideGrid(ni_, nj_, {{1, nj_}}, setup) {
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) {
        m.Zgrid(i, j, m.ctl.MaxK) = 10.0 - slope * (i + 0.5);
        m.BedIJ(3, i, j) = m.Zgrid(i, j, m.ctl.MaxK) - soil;
      }
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) setTop(i, j, 10.0 - slope * i);
  }
  // Columns i = i0..i1 of line j as slide 0, their failure surface `depth`
  // below the top (parallel to the slope).
  void labelSlide(int i0, int i1, int j, double depth) {
    const int label = column(i0, j);
    m.BVal[0] = label;
    for (int i = 1; i <= ni; ++i) m.Bthixolevel[column(i, j)] = top(i, j) - depth;
    for (int i = i0; i <= i1; ++i) m.SlideColumnMap[column(i, j)] = label;
  }
};

TEST(SlideZoneSums, DryCohesionlessSlopeGivesTheHandSafetyFactor) {
  for (double tanBeta : {0.2, 0.5, 1.0}) {
    Slope s(7, 1, tanBeta, 3.0, [](Model& mm) { mm.ctl.GroundwaterMode = 0; });
    s.labelSlide(2, 6, 1, 1.5);  // interior columns: each has both neighbours
    const double hand = 0.8 * 9810.0 * 1.36 / (DrySoilWeight * tanBeta);
    EXPECT_NEAR(slideZoneSums(s.m, 0), hand, 0.01 * hand) << "tan beta " << tanBeta;
    EXPECT_NEAR(s.m.slides.table.SlideThickness[0], 1.5, 1e-12);
    EXPECT_EQ(s.m.slides.table.SlideWetThickness[0], 0.0);

    const double cohesion = 5000.0;  // raises it by c / (13600 tan(beta) h)
    s.m.ctl.SlideValue3 = cohesion;
    EXPECT_NEAR(slideZoneSums(s.m, 0), hand + cohesion / (DrySoilWeight * tanBeta * 1.5), 0.01 * hand);
  }
}

// Cohesion only on a failure surface of slope 1/2 one metre down: the
// driving stress is 13600 x 0.5 = 6800 Pa, so a cohesion of 6800 Pa gives
// a safety factor of exactly 1.
TEST(DropStableSlides, ASafetyFactorOfOneStaysAndAboveOneIsDropped) {
  struct Case {
    double cohesion, length;
    bool stays;
  };
  for (const Case& c : {Case{6800.0, 5.0, true}, Case{6800.68, 5.0, false}, Case{0.0, 0.0, false}}) {
    Slope s(7, 1, 0.5, 3.0, [&](Model& mm) {
      mm.ctl.GroundwaterMode = 0;
      mm.ctl.SlideFactor = c.cohesion > 0.0 ? 0.0 : 0.8;
      mm.ctl.SlideValue3 = c.cohesion;
    });
    s.labelSlide(2, 6, 1, 1.0);
    s.m.slides.table.SlideLength[0] = c.length;  // 0: a slide of one column has no length
    if (c.stays) {
      EXPECT_EQ(slideZoneSums(s.m, 0), 1.0);
    } else if (c.cohesion > 0.0) {
      EXPECT_NEAR(slideZoneSums(s.m, 0), 1.0001, 1e-9);
    }
    dropStableSlides(s.m, slideBlockOf(s.m), false);
    EXPECT_EQ(s.m.BVal[0] != 0, c.stays) << c.cohesion;
    EXPECT_EQ(s.m.SlideColumnMap[s.column(4, 1)] != 0, c.stays);
    if (!c.stays) {
      EXPECT_EQ(s.m.Bthixolevel[s.column(4, 1)], s.top(4, 1));  // back to the top
    }
  }
}

TEST(ComputeSlideLocation, AFlatBlockFormsNoSlideAndHoldsEveryColumn) {
  Slope s(6, 4, 0.0, 2.0);
  ASSERT_EQ(computeSlideLocation(s.m), 0);
  EXPECT_EQ(s.m.BVal[0], 0);
  for (int b = 1; b <= 24; ++b) {
    EXPECT_EQ(s.m.SlideColumnMap[b], 0);
    EXPECT_GE(s.m.Cap[b], 1e19) << b;
    EXPECT_EQ(s.m.Bthixolevel[b], s.m.Czcenter[b] + s.m.Ckdist[b]);  // failure surface at the top
  }
}

TEST(ComputeSlideLocation, ASteepSlopeSlidesUnlessItsSoilIsTooThin) {
  struct Case {
    double soil;
    int F325;
    bool slides;
  };
  // 1.5 x F 403 or thinner never joins a slide; F 325 = 0 drops none.
  for (const Case& c : {Case{0.75, 0, false}, Case{0.76, 0, true}, Case{2.0, 0, true}}) {
    Slope s(8, 3, 2.0, c.soil, [&](Model& mm) {
      mm.ctl.GroundwaterMode = 0;
      mm.ctl.F403Value = 0.5;
      mm.ctl.F325Mode = c.F325;
    });
    ASSERT_EQ(computeSlideLocation(s.m), 0);
    EXPECT_EQ(s.m.BVal[0] > 0, c.slides) << "soil " << c.soil;
    EXPECT_EQ(s.m.slides.SlideStabilityStarted, 1);
  }
}

// Columns outside the zones are held (as the stability potential holds
// stable columns) and were in no slide before.
void markZones(SlideGrid& g, const std::function<bool(int, int)>& inZone) {
  g.setGridLevel(g.m.ctl.MaxK, 5.0);
  for (int i = 1; i <= g.ni; ++i)
    for (int j = 1; j <= g.nj; ++j) {
      const int c = g.column(i, j);
      g.m.SlideColumnMap[c] = 0;
      g.m.Cap[c] = inZone(i, j) ? 1.0 : 1e20;
    }
}

TEST(SetSlideBoundaryCells, ZonesTouchingDiagonallyAreTwoSlides) {
  SlideGrid g(5, 5, {{1, 5}});
  markZones(g, [](int i, int j) { return (i <= 2 && j <= 2) || (i >= 3 && i <= 4 && j >= 3 && j <= 4); });
  setSlideBoundaryCells(g.m);
  EXPECT_EQ(g.m.BVal[0], g.column(1, 1));
  EXPECT_EQ(g.m.BVal[1], g.column(3, 3));
  EXPECT_EQ(g.m.BVal[2], 0);
  EXPECT_EQ(g.m.SlideColumnMap[g.column(2, 2)], g.column(1, 1));
  EXPECT_EQ(g.m.SlideColumnMap[g.column(4, 4)], g.column(3, 3));
  EXPECT_EQ(g.m.slides.table.SlideColumnCount[0], 3);  // the first column of the block is not counted
  EXPECT_EQ(g.m.slides.table.SlideColumnCount[1], 4);
}

TEST(SetSlideBoundaryCells, MoreThan2999SlidesEndTheRun) {
  // Pairs of marked columns along j, two apart, on every other i line:
  // eight slides a line, 401 lines.
  SlideGrid g(801, 30, {{1, 30}}, [](Model& mm) { mm.ctl.F159Mode = 0; });
  markZones(g, [](int i, int j) { return i % 2 == 1 && (j % 4 == 1 || j % 4 == 2); });
  EXPECT_EQ(exitCodeOf([&] { setSlideBoundaryCells(g.m); }), -88);
  EXPECT_NE(g.log().find("Error: more than 2999 slides in the slide block"), std::string::npos);
}

TEST(SlideLineCoefficients, TheChordRunsThroughTheLowestAndTheHighestColumn) {
  SlideGrid g(5, 3, {{1, 3}});
  const int bT = g.column(1, 1), bB = g.column(4, 3);
  slideLineCoefficients(g.m, 0, bT, bB, 7.0, 2.0);
  const SlideTable& t = g.m.slides.table;
  const auto chord = [&](double x, double y) { return (t.SlideLineA[0] * x + t.SlideLineB[0] * y + t.SlideLineC[0]) * t.SlideLineScale[0]; };
  EXPECT_NEAR(chord(1, 1), 7.0, 1e-9);
  EXPECT_NEAR(chord(4, 3), 2.0, 1e-9);
  EXPECT_NEAR(chord(2.5, 2), 4.5, 1e-9);
}

TEST(LimitTimeStepForBlock, ALaterBlockGetsATenthOfTheFirstTimeStep) {
  SlideGrid g(4, 3, {{1, 1}, {2, 2}, {3, 3}});
  g.m.grid.blocks[1].cellend = 4;
  g.m.ctl.TimeStep = 2.0;
  g.m.grid.FirstCell = 1;
  limitTimeStepForBlock(g.m);
  EXPECT_EQ(g.m.ctl.TimeStep, 2.0);
  g.m.grid.FirstCell = 9;
  limitTimeStepForBlock(g.m);
  EXPECT_DOUBLE_EQ(g.m.ctl.TimeStep, 0.2);
  g.m.ctl.TimeStep = 5.0;  // changed by other code: the first step comes back
  g.m.grid.FirstCell = 1;
  limitTimeStepForBlock(g.m);
  EXPECT_EQ(g.m.ctl.TimeStep, 2.0);
}

TEST(ComputeSlideBlockFlow, WithoutASlideBlockItReportsAndFails) {
  SlideGrid g(3, 3, {{1, 3}});
  g.m.grid.blocks[1].extra = 0;
  EXPECT_EQ(slideMovement(g.m), -1);
  EXPECT_NE(g.log().find("Error: Tried to compute sand slide in block 1, which is not prepared for slides\n\n"),
            std::string::npos);
}

}  // namespace
}  // namespace nivra::test
