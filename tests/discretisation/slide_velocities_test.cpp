// The water stopped or slowed in the cells of a sliding block that do not
// move: the rules of F 289 value 4 on one cell with its neighbours, and
// which block they act on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "discretisation/discretisation.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// Three by three columns of two cells of 1 x 1 x 0.5 m, slides on; block 1
// is the sliding block. Every cell flows with (1, -2, 0.5) m/s.
struct SlideColumns : test::BoxChannel {
  SlideColumns()
      : test::BoxChannel(test::boxShape(3, 3, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.SlideMode = 2; })) {
    m.grid.blocks[1].extra = 1;
    flow();
  }
  void flow() {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 1.0, m.Cyvel[c] = -2.0, m.Czvel[c] = 0.5;
  }
  // The cell of the middle column at height z.
  int middle(double z) const {
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (std::abs(m.Cxcenter[c] - 1.5) < 1e-9 && std::abs(m.Cycenter[c] - 1.5) < 1e-9 &&
          std::abs(m.Czcenter[c] - z) < 1e-9)
        return c;
    return 0;
  }
  // The factor the velocities of cell c were scaled by.
  double factor(int c) const { return m.Cxvel[c]; }
  bool scaledAlike(int c) const { return m.Cyvel[c] == -2.0 * m.Cxvel[c] && m.Czvel[c] == 0.5 * m.Cxvel[c]; }
};

struct RuleCase {
  int rule;          // F 289 value 4
  int mark;
  double ratio;      // Cdebug of the cell
  double westFlux;   // through its west face
  double level;      // of the slide surface of its column
  bool bed;          // the bed cell of the column, else the upper cell (centre 0.75 m)
  double factor;
};

// The neighbours' ratios: east 0.5, west 0.6, south 0.95, north 0.7.
const RuleCase Rules[] = {
    {1, 0, 2.0, 0, 0, false, 0.0},  {1, 1, 2.0, 0, 0, false, 1.0},  {1, -1, 2.0, 0, 0, false, 0.0},
    {2, 2, -0.1, 0, 0, false, 0.0}, {2, 2, 0.0, 0, 0, false, 1.0},
    {3, 2, 0.99, 0, 0, false, 0.0}, {3, 2, 1.0, 0, 0, false, 1.0},
    {4, 0, 1.5, 0, 0, false, 1.0},  {4, 0, 0.5, 0, 0, false, 0.5},  {4, 0, -0.5, 0, 0, false, 0.0},
    // 5: the fourth power of the least of the cell (at most 1), the
    // upstream neighbour along x (west for a positive flux, east for a
    // negative one, none for none) and the south and north ones.
    {5, 0, 0.9, 1.0, 0, false, 0.6 * 0.6 * 0.6 * 0.6},
    {5, 0, 0.9, -1.0, 0, false, 0.5 * 0.5 * 0.5 * 0.5},
    {5, 0, 0.9, 0.0, 0, false, 0.7 * 0.7 * 0.7 * 0.7},
    {5, 0, 0.65, 0.0, 0, false, 0.65 * 0.65 * 0.65 * 0.65},
    {5, 0, -2.0, 0.0, 0, false, 0.0},
    {6, 0, 0.0, 0, 0.8, false, 0.0}, {6, 0, 0.0, 0, 0.5, false, 1.0},
    {7, 0, 0.0, 0, 0, false, 1.0},   {7, 0, 0.0, 0, 0, true, 0.0},
    {0, 0, 0.0, 0, 0, false, 1.0},   {8, 0, 0.0, 0, 0, false, 1.0},
};

TEST(ZeroVelocitiesOutsideSlide, RulesOnOneCell) {
  SlideColumns box;
  Model& m = box.m;
  for (const RuleCase& k : Rules) {
    SCOPED_TRACE(testing::Message() << "F 289 value 4 = " << k.rule << ", state " << k.mark << ", ratio " << k.ratio
                                    << ", west flux " << k.westFlux << ", level " << k.level
                                    << (k.bed ? ", bed cell" : ""));
    box.flow();
    const int c = box.middle(k.bed ? 0.25 : 0.75);
    ASSERT_GT(c, 0);
    m.ctl.F289Value4 = k.rule;
    m.Cmark[c] = k.mark;
    m.Cdebug[c] = k.ratio;
    m.Cdebug[m.Ccelle[c]] = 0.5, m.Cdebug[m.Ccellw[c]] = 0.6;
    m.Cdebug[m.Ccells[c]] = 0.95, m.Cdebug[m.Ccelln[c]] = 0.7;
    m.Fflux[m.Csurfw[c]] = k.westFlux;
    m.Bthixolevel[m.Cbedcell[c]] = k.level;
    zeroVelocitiesOutsideSlide(m);
    EXPECT_NEAR(box.factor(c), k.factor, 1e-15);
    EXPECT_TRUE(box.scaledAlike(c));
  }
}

TEST(ZeroVelocitiesOutsideSlide, OnlyTheExtraBlockIsTouched) {
  struct Case {
    int extra1, extra2;
    bool block1Stops, block2Stops;
  } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {1, 1, true, false}, {0, 0, false, false}};
  for (const Case& k : cases) {
    SlideColumns box;
    Model& m = box.m;
    // Block 2 stands for the upper cells of the grid, block 1 for the rest.
    m.grid.blocks[1].extra = k.extra1, m.grid.blocks[2].extra = k.extra2;
    m.grid.blocks[1].cellstart = 1, m.grid.blocks[1].cellend = 9;
    m.grid.blocks[2].cellstart = 10, m.grid.blocks[2].cellend = m.grid.NoCells;
    m.ctl.F289Value4 = 3;  // every ratio is 0
    zeroVelocitiesOutsideSlide(m);
    for (int c = 1; c <= m.grid.NoCells; ++c)
      EXPECT_EQ(box.factor(c), (c <= 9 ? k.block1Stops : k.block2Stops) ? 0.0 : 1.0)
          << c << " with extra " << k.extra1 << " " << k.extra2;
  }
}

}  // namespace
}  // namespace nivra
