// The slide states of a sliding block on a row of three columns of four
// cells: the transitions of the states and the level of the slide surface
// worked out by hand for each variant, the pressure integrated down a
// column, the driving stress of a lateral pressure gradient, and the solve
// of variant 1 kept to the block's cells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

constexpr int Levels = 4;
// Cell centres of a column from the bed up; every cell is 0.25 m high.
constexpr std::array<double, Levels> Heights = {0.125, 0.375, 0.625, 0.875};

// Three columns of four cells of 1 x 1 x 0.25 m in a row along x, water
// from 0 to 1 m, a transient run (old velocities exist), slides on: block 1
// holds cells 1..12, column b the cells 4b - 3 (bed) .. 4b (top). With
// `apart` the columns lose their east and west links: no lateral force
// and no sideways smoothing.
struct SlideBox : test::BoxChannel {
  explicit SlideBox(bool apart = false)
      : test::BoxChannel(test::boxShape(3, 1, Levels, 1.0, 1.0, 1.0, [](ControlVars& c) {
          c.SlideMode = 2;
          c.TimeStep = 1.0;
        })) {
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    if (apart)
      for (int c = 1; c <= m.grid.NoCells; ++c) m.Ccelle[c] = m.Ccellw[c] = 0;
    // No pressure: the resistance is F 236 value 3 alone, 1 Pa.
    m.ctl.SlideValue3 = 1.0, m.ctl.SlideFactor = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 0.0, m.Cxvel_old[c] = 0.0;
  }
  int cell(int column, int level) const { return 4 * (column - 1) + level + 1; }  // level 0 = bed
  // Every column the same ratios, level by level from the bed. With the
  // columns apart there is no driving force and no sideways smoothing:
  // variants 0 and 3 see the inertia term
  // 2000 U_old dz/2 / dt = 250 U_old alone, variant 2 its old ratio times
  // 0.95; the old values are set so that each gets r.
  void setRatios(const std::array<double, Levels>& r) {
    for (int b = 1; b <= 3; ++b)
      for (int k = 0; k < Levels; ++k) {
        const int c = cell(b, k);
        m.Cxvel_old[c] = r[k] / 250.0;
        m.Cdebug[c] = m.ctl.F289Value1 == 2 ? r[k] / 0.95 : r[k];
      }
  }
  void setMarks(const std::array<int, Levels>& marks) {
    for (int b = 1; b <= 3; ++b)
      for (int k = 0; k < Levels; ++k) m.Cmark[cell(b, k)] = marks[k];
  }
  void setLevel(double level) {
    for (int b = 1; b <= 3; ++b) m.Bthixolevel[b] = level;
  }
};

TEST(SlideStates, TheBoxIsWhatTheTablesAssume) {
  for (bool apart : {false, true}) {
    SlideBox box(apart);
    const Model& m = box.m;
    for (int b = 1; b <= 3; ++b)
      for (int k = 0; k < Levels; ++k) {
        const int c = box.cell(b, k);
        EXPECT_NEAR(m.Czcenter[c], Heights[k], 1e-9);
        EXPECT_NEAR(m.Ckdist[c], 0.125, 1e-9);
        EXPECT_EQ(m.Cbedcell[c], b);
        EXPECT_EQ(m.Ccellt[c], k + 1 < Levels ? c + 1 : 0);
      }
    EXPECT_EQ(m.grid.blocks[1].cellstart, 1);
    EXPECT_EQ(m.grid.blocks[1].cellend, 12);
    for (int c = 1; c <= 12; ++c) EXPECT_EQ(m.Ccelle[c] > 0 || m.Ccellw[c] > 0, !apart) << c;
  }
}

// ---- the states and the level, one call ----
struct StateCase {
  const char* what;
  int variant;                       // F 289 value 1
  std::array<double, Levels> ratio;  // bed .. top
  std::array<int, Levels> mark;
  double level;
  std::array<int, Levels> expectedMark;
  double expectedLevel;
};

// The steps of variants 0 and 3: (1) bed cells rest, a ratio above 1.1
// counts up (by 1, variant 3 by the ratio's whole part) at the surface or
// under a cell above the level, one below 0.9 counts down; (2) a cell over
// a moving cell (2 or more) moves; (3) resting cells pull the level: a top
// cell 0.9 L + 0.1 (its top), a cell under a moving one (variant 3: any
// cell above 0) 0.9 L + 0.05 (the two centres); (4) smoothing, idle on
// equal columns; (5) over the level up to 2, under it down.
// Variants 1 and 2: stable cells (ratio below 1) pull the level to the top
// of a top cell, or toward the height where the ratio passes 1 between the
// cell and the unstable one on it (0.9 L + 0.1 z*); over the level 2,
// under it 0.
const std::vector<StateCase>& stateCases() {
  static const std::vector<StateCase> cases = {
      {"ratios in the dead band change no state, bed cells rest", 0, {1, 1, 1, 1}, {5, 2, 2, 2}, 0.25,
       {0, 2, 2, 2}, 0.9 * 0.25 + 0.05 * (0.125 + 0.375)},
      {"an unstable top cell moves, the cell under it rises over the level", 0, {1, 1, 1, 1.5}, {0, 0, 0, 1}, 0.5,
       {0, 0, 1, 2}, 0.9 * 0.5 + 0.05 * (0.625 + 0.875)},
      {"stable cells count down", 0, {1, 0.5, 0.5, 0.5}, {0, 3, 3, 3}, 0.0, {1, 2, 2, 2},
       0.05 * (0.125 + 0.375)},
      {"state 1 over the level moves, under it rests", 0, {1, 1, 1, 1}, {0, 1, 1, 1}, 0.5, {0, 0, 2, 2},
       0.9 * 0.5 + 0.1 * (0.875 + 0.125)},
      {"a ratio of 3.7 counts up by 3", 3, {1, 1, 1, 3.7}, {0, 0, 0, 0}, 0.5, {0, 0, 1, 3},
       0.9 * 0.5 + 0.05 * (0.625 + 0.875)},
      {"a moving cell carries the cells above it, then drops under the level", 3, {1, 2.5, 1, 1}, {0, 0, 0, 0}, 0.5,
       {0, 1, 2, 2},
       0.9 * 0.5 + 0.05 * (0.125 + 0.375)},
      {"an unstable cell whose upper neighbour lies under the level waits", 3, {1, 2.5, 1, 1}, {0, 0, 0, 0}, 0.9,
       {0, 0, 0, 0}, 0.9 * 0.9 + 0.1 * (0.875 + 0.125)},
      {"every ratio below 1: the level toward the top", 2, {0.5, 0.5, 0.5, 0.5}, {7, 7, 7, 7}, 0.5, {0, 0, 2, 2},
       0.9 * 0.5 + 0.1 * 1.0},
      {"the level toward where the ratio passes 1", 2, {0.5, 0.5, 0.5, 2.0}, {0, 0, 0, 0}, 0.5, {0, 0, 2, 2},
       // w = (1 - 0.5) / (2 - 0.5) = 1/3 of the way from 0.625 to 0.875
       0.9 * 0.5 + 0.1 * (0.625 + (0.875 - 0.625) / 3.0)},
  };
  return cases;
}

int callVariant(Model& m, int variant) {
  switch (variant) {
    case 0: return updateSlideState0(m, 1);
    case 1: return updateSlideState1(m, 1);
    case 2: return updateSlideState2(m, 1);
    default: return updateSlideState3(m, 1);
  }
}

TEST(SlideStates, TransitionsOfTheStatesAndTheLevel) {
  for (const StateCase& k : stateCases()) {
    SCOPED_TRACE(std::string("variant ") + std::to_string(k.variant) + ": " + k.what);
    SlideBox box(true);
    Model& m = box.m;
    m.ctl.F289Value1 = k.variant;
    box.setRatios(k.ratio);
    box.setMarks(k.mark);
    box.setLevel(k.level);
    EXPECT_EQ(callVariant(m, k.variant), 0);
    for (int b = 1; b <= 3; ++b) {
      for (int level = 0; level < Levels; ++level)
        EXPECT_EQ(m.Cmark[box.cell(b, level)], k.expectedMark[level]) << "column " << b << ", level " << level;
      EXPECT_NEAR(m.Bthixolevel[b], k.expectedLevel, 1e-9) << "column " << b;
    }
  }
}

// Moving cells everywhere: each bed cell pulls its column's level by
// 0.9 L + 0.05 (0.125 + 0.375); then the middle column comes down to its
// higher neighbour, or rises to a cell height (0.25 m) under its lower one.
TEST(SlideStates, LevelSmoothingClipsPeaksAndFillsDips) {
  struct Case {
    std::array<double, 3> level, expected;
  } cases[] = {
      {{0.2, 0.9, 0.3}, {0.205, 0.295, 0.295}},
      {{0.8, 0.1, 0.7}, {0.745, 0.655 - 0.25, 0.655}},
  };
  for (const Case& k : cases) {
    SlideBox box(true);
    Model& m = box.m;
    box.setRatios({1, 1, 1, 1});
    box.setMarks({2, 2, 2, 2});
    for (int b = 1; b <= 3; ++b) m.Bthixolevel[b] = k.level[b - 1];
    updateSlideState0(m, 1);
    for (int b = 1; b <= 3; ++b) EXPECT_NEAR(m.Bthixolevel[b], k.expected[b - 1], 1e-9) << b;
  }
}

// ---- the ratios from the pressure ----

// A hydrostatic column under a pressure that rises by s Pa per metre of x:
// the slice of a cell is pushed by s times its volume, so the driving
// stress on a cell is s times the height of the water over its bottom,
// counting half the top cell: s (0.125, 0.375, 0.625, 0.875) from the
// top cell down.
TEST(SlideStates, ADrivingStressIsTheLateralGradientTimesTheThicknessAbove) {
  constexpr double s = 50.0, resistance = 1000.0;
  const std::array<double, Levels> stress = {s * 0.875, s * 0.625, s * 0.375, s * 0.125};  // bed .. top
  for (int variant : {0, 1, 2}) {
    SCOPED_TRACE(variant);
    SlideBox box;
    Model& m = box.m;
    m.ctl.F289Value1 = variant;
    m.ctl.SlideValue3 = resistance;
    m.eq.Equation = 1;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      m.Pres[c] = 9810.0 * (1.0 - m.Czcenter[c]) + s * m.Cxcenter[c];
      m.Cgamma[c] = m.Cgammaz[c] = 1.0;
    }
    for (int f = 1; f <= m.grid.NoSurfaces; ++f) m.Fflux[f] = 0.0;
    // Variants 0 and 2 blend the new ratio into the old: start from it.
    for (int b = 1; b <= 3; ++b)
      for (int k = 0; k < Levels; ++k) m.Cdebug[box.cell(b, k)] = stress[k] / resistance;
    callVariant(m, variant);
    for (int b = 1; b <= 3; ++b)
      for (int k = 0; k < Levels; ++k) {
        const int c = box.cell(b, k);
        const double r = stress[k] / resistance;
        if (variant == 1) {  // the source of the potential: the ratio less 1, times Cap
          EXPECT_NEAR(m.Csource[c] / m.Cap[c], r - 1.0, 1e-6 * r) << c;
        } else if (variant == 2) {  // then no cell is more stable than its bed cell
          const double bed = stress[0] / resistance;
          EXPECT_NEAR(m.Cdebug[c], bed, 1e-6 * bed) << c;
        } else {
          EXPECT_NEAR(m.Cdebug[c], r, 1e-6 * r) << c;
        }
      }
  }
}

// Pressures 1000, 2000, 3000, 4000 Pa from the bed cell up; the pressure
// integrated over the height of the column above z.
TEST(SlideStates, ColumnPressureIntegral) {
  SlideBox box;
  Model& m = box.m;
  for (int k = 0; k < Levels; ++k) m.Pres[box.cell(1, k)] = 1000.0 * (k + 1);
  struct Case {
    int cell;
    double z, integral;
  } cases[] = {
      {4, 1.2, 0.0},                        // above the water
      {4, 0.9, 0.1 * 4000},                 // part of the top cell
      {4, 0.75, 0.25 * 4000},               // the top cell, to its bottom
      {4, 0.6, 0.25 * 4000 + 0.15 * 3000},  // and part of the next
      {4, -1.0, 0.25 * (1000 + 2000 + 3000 + 4000)},
      {3, 0.3, 0.25 * 3000 + 0.2 * 2000},   // from a cell inside the column
      {0, 0.3, 0.0},                        // no cell
  };
  for (const Case& k : cases) EXPECT_NEAR(columnPressureIntegral(m, k.cell, k.z), k.integral, 1e-6) << k.cell << " " << k.z;
}

// Variant 3 with the west and east columns under more and less pressure:
// the ratio of a cell of the middle column is the difference of the two
// integrals down to its centre, times its half width, over the bed area
// and the resistance (no inertia).
TEST(SlideStates, PressureIntegralRatios) {
  SlideBox box;
  Model& m = box.m;
  for (int k = 0; k < Levels; ++k) {
    m.Pres[box.cell(1, k)] = 300.0;
    m.Pres[box.cell(3, k)] = 100.0;
    m.Pres[box.cell(2, k)] = 200.0;
  }
  m.ctl.SlideValue3 = 10.0;
  updateSlideState3(m, 1);
  for (int k = 0; k < Levels; ++k) {
    // 1 - z of water over the centre, 200 Pa between the two sides.
    const double depth = 1.0 - Heights[k];
    EXPECT_NEAR(m.Cdebug[box.cell(2, k)], 200.0 * depth * 0.5 / 10.0, 1e-6) << k;
    // The west column sees only the middle one: twice its own difference.
    EXPECT_NEAR(m.Cdebug[box.cell(1, k)], 2.0 * 100.0 * depth * 0.5 / 10.0, 1e-6) << k;
  }
}

// ---- variant 1: the potential solved over the block alone ----

TEST(SlideStates, Variant1SolvesOverTheBlocksCellsAndGivesBackRangeAndVariable) {
  SlideBox box;
  Model& m = box.m;
  // The sliding block: columns 2 and 3 as block 2; the cells of column 1
  // hold the coefficients of some other equation, nothing to solve.
  Block& slide = m.grid.blocks[2];
  slide.cellstart = 5, slide.cellend = 12;
  slide.surfstart = 1, slide.surfend = m.grid.NoSurfaces;
  m.eq.Equation = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Pres[c] = 9810.0 * (1.0 - m.Czcenter[c]) + 50.0 * m.Cxcenter[c];
    m.Cgamma[c] = m.Cgammaz[c] = 1.0;
    m.Cdebug[c] = 7.0;
    m.Cap[c] = 0.0, m.Csource[c] = 0.0;
  }
  double* variable = m.Cxvel.data();
  m.Cf = variable;
  EXPECT_EQ(updateSlideState1(m, 2), 0);
  EXPECT_EQ(m.Cf, variable);
  EXPECT_EQ(m.grid.FirstCell, 1);
  EXPECT_EQ(m.grid.LastCell, 12);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(m.Cdebug[c], 7.0) << c;
  for (int c = 5; c <= 12; ++c) {
    EXPECT_TRUE(std::isfinite(m.Cdebug[c])) << c;
    EXPECT_NE(m.Cdebug[c], 7.0) << c;
    EXPECT_GT(m.Cap[c], 0.0) << c;
    EXPECT_TRUE(m.Cmark[c] == 0 || m.Cmark[c] == 2) << c;
  }
}

TEST(SlideStates, WithoutTheSlideArraysTheComputationEnds) {
  test::BoxChannel box(test::boxShape(2, 1, 2, 1.0, 1.0, 1.0));  // F 236 = 0: no slide arrays
  EXPECT_EQ(test::exitCodeOf([&] { updateSlideState2(box.m, 1); }), 1);
  EXPECT_NE(box.log().find("updateSlideState2: the slide arrays Cmark, Cdebug and Bthixolevel were not made"),
            std::string::npos)
      << box.log();
}

}  // namespace
}  // namespace nivra
