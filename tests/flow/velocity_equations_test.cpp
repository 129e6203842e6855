// The velocity equations of WaterSolve's inner iteration on the generated
// channel: the serial form and four pieces agree, one piece gives the
// serial bits, without a slide block the step is the momentum step of
// SIMPLE itself, and while a slide block is computed the bottom cells keep
// no velocity and F 114 is given back.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/flowing_channel.h"
#include "flow/flow.h"
#include "model/openmp_team.h"

namespace nivra {
namespace {

using test::flowingChannel;

void usePieces(Model& m, int pieces) {
  m.ctl.NoThreads = pieces;
  applyTeamSize(m);
}

// One inner iteration through the driver's table.
int velocityEquations(Model& m) {
  InnerIteration first;
  first.number = 1;
  return waterSolveSteps().velocityEquations(m, first);
}

// Largest relative difference of the velocities and CinvAp of two runs.
double largestDifference(const Model& a, const Model& b) {
  double d = 0.0;
  const auto rel = [&d](double x, double y) { d = std::max(d, std::fabs(x - y) / (1.0 + std::fabs(x))); };
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    rel(a.Cxvel[c], b.Cxvel[c]), rel(a.Cyvel[c], b.Cyvel[c]), rel(a.Czvel[c], b.Czvel[c]);
    rel(a.CinvAp[c], b.CinvAp[c]);
  }
  for (int e = 1; e <= 3; ++e) rel(a.eq.MaxResidual[e], b.eq.MaxResidual[e]);
  return d;
}

bool bottomCell(const Model& m, int c) { return m.Bcellt[m.Cbedcell[c]] == c; }

TEST(WaterSolveVelocities, SerialAndPiecesAgree) {
  auto serial = flowingChannel();
  ASSERT_EQ(velocityEquations(serial->m), 0);
  auto one = flowingChannel();
  usePieces(one->m, 1);
  ASSERT_EQ(velocityEquations(one->m), 0);
  EXPECT_EQ(largestDifference(serial->m, one->m), 0.0);  // the serial bits
  auto four = flowingChannel();
  usePieces(four->m, 4);
  ASSERT_EQ(velocityEquations(four->m), 0);
  EXPECT_LE(largestDifference(serial->m, four->m), 1e-12);
  // The step did move the flow, and marked the fluxes for recomputation.
  auto start = flowingChannel();
  EXPECT_GT(largestDifference(start->m, serial->m), 1e-4);
  EXPECT_EQ(serial->m.flow.VelocitiesSolved, 1);
}

TEST(WaterSolveVelocities, WithoutASlideBlockItIsTheMomentumStep) {
  for (int pieces : {0, 4}) {
    SCOPED_TRACE(pieces);
    auto driver = flowingChannel();
    auto simple = flowingChannel();
    usePieces(driver->m, pieces), usePieces(simple->m, pieces);
    ASSERT_EQ(velocityEquations(driver->m), 0);
    ASSERT_EQ(SimpleVelocities(simple->m, 1), 0);
    EXPECT_EQ(largestDifference(driver->m, simple->m), 0.0);
  }
}

TEST(WaterSolveVelocities, ASlideBlockLeavesBottomCellsAtRest) {
  for (int pieces : {0, 4}) {
    SCOPED_TRACE(pieces);
    auto b = flowingChannel([](ControlVars& c) { c.PressureGradientMode = 1; });
    Model& m = b->m;
    usePieces(m, pieces);
    m.flow.SlideBlockActive = 1;
    ASSERT_EQ(velocityEquations(m), 0);
    EXPECT_EQ(m.ctl.PressureGradientMode, 1);  // given back
    int bottoms = 0;
    double above = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (bottomCell(m, c)) {
        ++bottoms;
        EXPECT_EQ(m.Cxvel[c], 0.0) << c;
        EXPECT_EQ(m.Cyvel[c], 0.0) << c;
        EXPECT_EQ(m.Czvel[c], 0.0) << c;
      } else {
        above += std::fabs(m.Cxvel[c]);
      }
    }
    EXPECT_EQ(bottoms, m.grid.NoColumns);
    EXPECT_GT(above, 0.0);
  }
}

// The sliding layer of block 2 moves no further in one time step than the
// size of its bottom cell or its own thickness above the slide level: each
// velocity of a sliding column is clamped to that distance / dt. Columns
// outside the slide keep what the equations gave.
TEST(WaterSolveVelocities, SlideBlockVelocitiesLimitedToOneCellPerTimeStep) {
  auto run = [](bool sliding) {
    auto b = flowingChannel([](ControlVars& c) { c.SlideMode = 1; });  // the slide levels exist
    Model& m = b->m;
    m.flow.SlideBlockActive = 1;
    m.grid.NoBlocks = 2;
    m.grid.blocks[2] = m.grid.blocks[1];  // the slide block over the same columns
    for (int col = 1; col <= m.grid.NoColumns; ++col) {
      m.SlideColumnMap[col] = sliding && col % 2 == 1 ? 1 : 0;
      m.Bthixolevel[col] = 0.14;  // 1 cm below the water surface at 0.15 m
    }
    EXPECT_EQ(velocityEquations(m), 0);
    return b;
  };
  const auto free = run(false), limited = run(true);
  const Model& m = limited->m;
  const double dt = m.ctl.TimeStep;
  int clamped = 0;
  for (int col = 1; col <= m.grid.NoColumns; ++col) {
    const int bottom = m.Bcellt[col];
    const int top = columnTop(m.mesh, bottom);
    const double L = std::min(m.Cidist[bottom], m.Cjdist[bottom]);
    const double H = std::max(m.Ckdist[top], m.Czcenter[top] + m.Ckdist[top] - 0.14);
    const double w = std::min(L, H) / dt;
    for (int c : cellsUp(m.mesh, bottom)) {
      const double* got[] = {&m.Cxvel[c], &m.Cyvel[c], &m.Czvel[c]};
      const double* was[] = {&free->m.Cxvel[c], &free->m.Cyvel[c], &free->m.Czvel[c]};
      for (int k = 0; k < 3; ++k) {
        const double expected = col % 2 == 1 ? std::clamp(*was[k], -w, w) : *was[k];
        EXPECT_EQ(*got[k], expected) << "column " << col << " cell " << c << " component " << k;
        clamped += expected != *was[k];
      }
    }
  }
  EXPECT_GT(clamped, 0);
}

// Without a second block there is no slide block to hold back: marked
// columns and a slide level change none of the velocities.
TEST(WaterSolveVelocities, NoSlideBlockWithoutAnExtraBlock) {
  auto run = [](bool marked) {
    auto b = flowingChannel([](ControlVars& c) { c.SlideMode = 1; });
    Model& m = b->m;
    m.flow.SlideBlockActive = 1;
    for (int col = 1; col <= m.grid.NoColumns; ++col) {
      m.SlideColumnMap[col] = marked ? 1 : 0;
      m.Bthixolevel[col] = marked ? 0.149 : 0.0;
    }
    EXPECT_EQ(velocityEquations(m), 0);
    return b;
  };
  const auto plain = run(false), marked = run(true);
  for (int c = 1; c <= plain->m.grid.NoCells; ++c) {
    EXPECT_EQ(marked->m.Cxvel[c], plain->m.Cxvel[c]) << c;
    EXPECT_EQ(marked->m.Cyvel[c], plain->m.Cyvel[c]) << c;
    EXPECT_EQ(marked->m.Czvel[c], plain->m.Czvel[c]) << c;
  }
}

}  // namespace
}  // namespace nivra
