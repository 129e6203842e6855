// Coupling of nested blocks with their parent grid: relaxation of parents
// toward their children, the coupling sources, and the nested elements.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "discretisation/discretisation.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

// Eight one-cell columns of 1 m3 laid out as two blocks: cells 1..4 the
// coarse block (level 0), cells 5..8 a nested block (level 1) whose cells
// 5 and 6 lie in cell 1 and 7 and 8 in cell 2. Cf is the array `value`.
struct NestedPair {
  explicit NestedPair(int couplingMode = 0)
      : b(test::boxShape(8, 1, 1, 1.0, 1.0, 1.0,
                         [couplingMode](ControlVars& c) { c.MaxNestedElements = 8, c.BlockCouplingMode = couplingMode; })),
        m(b.m) {
    GridState& g = m.grid;
    g.NoBlocks = 2, g.BlockFieldMax = 1;
    g.blocks[1].level = 0, g.blocks[1].cellstart = 1, g.blocks[1].cellend = 4;
    g.blocks[2].level = 1, g.blocks[2].cellstart = 5, g.blocks[2].cellend = 8;
    for (int c = 1; c <= 8; ++c) m.Cvol[c] = 1.0, m.Cnest[c] = 0;
    m.Cnest[5] = m.Cnest[6] = 1, m.Cnest[7] = m.Cnest[8] = 2;
    m.Cf = value.data();
  }
  test::RangedBox b;
  Model& m;
  std::vector<double> value = std::vector<double>(9, 0.0);
};

TEST(BlockInterfaceRelax, ParentsMoveTowardTheVolumeMeanOfTheirChildren) {
  struct Case {
    const char* name;
    double w, parentVolume, child5, child6, parent, expected;
  };
  const Case cases[] = {
      // Half covered: 0.5 (2 V/2 + 1 V/2) / V + 0.5 x 1.
      {"half covered by one child", 0.5, 2.0, 2.0, -1, 1.0, 1.25},
      {"fully covered, w = 1", 1.0, 2.0, 2.0, 4.0, 1.0, 3.0},
      {"fully covered, w = 0", 0.0, 2.0, 2.0, 4.0, 1.0, 1.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NestedPair t;
    t.m.ctl.F261Value2 = k.w;
    t.m.Cvol[1] = k.parentVolume;
    if (k.child6 < 0) t.m.Cnest[6] = 0;
    t.value[1] = k.parent, t.value[5] = k.child5, t.value[6] = k.child6;
    t.value[3] = 9.0;  // a coarse cell without children
    EXPECT_EQ(blockInterfaceRelax(t.m), 0);
    EXPECT_NEAR(t.value[1], k.expected, 1e-12);
    EXPECT_DOUBLE_EQ(t.value[3], 9.0);
    EXPECT_EQ(t.value[5], k.child5);  // children keep their values
  }
}

TEST(BlockInterfaceRelax, NothingWithoutNestedBlocks) {
  NestedPair t;
  t.m.grid.blocks[2].level = 0, t.m.grid.BlockFieldMax = 0;
  std::iota(t.value.begin(), t.value.end(), 1.0);
  const std::vector<double> before = t.value;
  blockInterfaceRelax(t.m);
  EXPECT_EQ(t.value, before);
}

TEST(BlockInterfaceSources, CouplingTermsOfTheParentCells) {
  NestedPair t;
  Model& m = t.m;
  m.ctl.F261Value2 = 0.5;
  t.value[5] = 2.0, t.value[6] = 4.0;
  const auto reset = [&] {
    for (int c = 1; c <= 8; ++c) m.Cap[c] = 10.0, m.Csource[c] = 1.0;
  };
  // Modes 11..15: Cap / (1 - w) per child, then w Cf(child) Cap.
  reset();
  m.ctl.BlockCouplingMode = 12;
  blockInterfaceSources(m);
  EXPECT_NEAR(m.Cap[1], 40.0, 1e-12);
  EXPECT_NEAR(m.Csource[1], 1.0 + 0.5 * 2.0 * 20.0 + 0.5 * 4.0 * 40.0, 1e-12);
  // Mode 16: a = Vc Cap / Vp per child; the parent is pulled toward the
  // children's mean, weighted by w.
  reset();
  m.ctl.BlockCouplingMode = 16;
  m.Cvol[1] = 2.0;
  blockInterfaceSources(m);
  EXPECT_NEAR(m.Cap[1], 10.0 + 5.0 + 7.5, 1e-12);
  EXPECT_NEAR(m.Csource[1], 1.0 + 0.5 * 5.0 * 2.0 + 0.5 * 7.5 * 4.0, 1e-12);
  // Mode 17 acts on level-2 blocks only.
  reset();
  m.ctl.BlockCouplingMode = 17;
  blockInterfaceSources(m);
  EXPECT_EQ(m.Cap[1], 10.0);
  EXPECT_EQ(m.Csource[1], 1.0);
}

TEST(BlockInterfaceSources, ChildSourcesReplaceTheParentsOnTheirVolume) {
  NestedPair t(19);
  Model& m = t.m;
  m.grid.blocks[2].level = 2, m.grid.BlockFieldMax = 2;
  m.Cvol[1] = 4.0, m.Cvol[2] = 2.0;
  for (int c = 1; c <= 8; ++c) m.Csource[c] = 8.0 * c;
  blockInterfaceSources(m);
  // Parent 1 (source 8 over 4 m3): the children 5 and 6 cover 2 m3 with
  // sources 40 and 48, the other half keeps 8 x 2 / 4.
  EXPECT_NEAR(m.Csource[1], 4.0 + 40.0 + 48.0, 1e-12);
  EXPECT_NEAR(m.Csource[2], 56.0 + 64.0, 1e-12);  // fully covered
  EXPECT_NEAR(m.Csource[3], 24.0, 1e-12);
}

// Nested elements: cells 5..8 receive; each element has four donors in the
// coarse block, unit vectors along x, and a face of 1 m2 facing +x into
// the nested block (its second cell the receiving cell).
struct Elements : NestedPair {
  explicit Elements(int count) {
    m.grid.NoNestedElements = count;
    for (int e = 1; e <= count; ++e) {
      m.NestCell[e] = 4 + e, m.NestInt4[e] = 2;
      const int s = faceOf(e);
      m.NestInt2[e] = s;
      for (int k = 0; k < 4; ++k) {
        m.NestDonorCell(e, k) = 1 + k;
        m.NestVector(e, k, 0) = 1.0, m.NestVector(e, k, 1) = 0.0, m.NestVector(e, k, 2) = 0.0;
      }
    }
  }
  // A surface of its own per element, 1 m2 facing +x, into the nested block.
  int faceOf(int e) {
    const int s = e;
    m.Fareax[s] = 1.0, m.Fareay[s] = 0.0, m.Fareaz[s] = 0.0, m.Fcell2[s] = 4 + e;
    return s;
  }
};

TEST(NestedBlockInterfaces, ReceivingCellTakesTheInflowWeightedDonorValues) {
  Elements t(1);
  Model& m = t.m;
  const double u[5] = {0, 1.0, 3.0, 2.0, 2.0};
  for (int d = 1; d <= 4; ++d) m.Cxvel[d] = u[d], m.Cyvel[d] = 0.5, m.Czvel[d] = 0.0;
  for (int c = 1; c <= 8; ++c) m.Cap[c] = m.Csource[c] = 0.0;
  m.eq.Equation = 1;
  nestedBlockInterfaces(m);
  // Weights |u| / sum = 1/8, 3/8, 2/8, 2/8; interpolated u = 19/8 m/s,
  // q = 19/8 m3/s through the 1 m2 face.
  const double q = (1 + 9 + 4 + 4) / 8.0;
  EXPECT_NEAR(m.NestFlux[1], q, 1e-12);
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) sum += m.NestWeight(1, k);
  EXPECT_NEAR(sum, 1000.0 * q, 1e-9);  // the inflow in kg/s
  EXPECT_NEAR(m.Cap[5], 1000.0 * q, 1e-9);
  EXPECT_NEAR(m.Csource[5] / m.Cap[5], q, 1e-12);  // the upwind value is the interpolated one
  // Flow out of the nested block: no weights, nothing added.
  for (int d = 1; d <= 4; ++d) m.Cxvel[d] = -u[d];
  for (int c = 1; c <= 8; ++c) m.Cap[c] = m.Csource[c] = 0.0;
  nestedBlockInterfaces(m);
  EXPECT_NEAR(m.NestFlux[1], -q, 1e-12);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(m.NestWeight(1, k), 0.0);
  EXPECT_EQ(m.Cap[5], 0.0);
  EXPECT_EQ(m.Csource[5], 0.0);
}

TEST(NestedBlockInterfaces, OutflowOfANestedBlockIsScaledToItsInflow) {
  // The donors stand still, so the interpolated element fluxes are 0; the
  // receiving cells carry +1.5, +0.5, -3 and -1 m3/s through their element
  // faces. Mixed half and half the block has inflow 1 and outflow 2, so
  // every outflow is halved and the block's defects add up to 0.
  const double own[5] = {0, 1.5, 0.5, -3.0, -1.0};
  struct Case {
    int level, option;
    double expected[5];
  };
  const Case cases[] = {
      {1, 0, {0, 0.75, 0.25, -0.75, -0.25}},
      {2, 0, {0, 0.75, 0.25, -0.75, -0.25}},
      {2, 1, {0, 0.75, 0.25, -0.75, -0.25}},  // outflow of the cell taken whole (4), scaled by 1 / 4
      {2, 2, {0, 0.75, 0.25, -0.75, -0.25}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " F 280 " << k.option);
    Elements t(4);
    Model& m = t.m;
    m.grid.blocks[2].level = k.level, m.grid.BlockFieldMax = k.level, m.ctl.F280Option = k.option;
    m.eq.Equation = 4;
    for (int c = 1; c <= 8; ++c) m.Cxvel[c] = 0.0, m.Csource[c] = 0.0;
    for (int e = 1; e <= 4; ++e) m.Cxvel[4 + e] = own[e];
    nestedBlockInterfaces(m);
    double in = 0.0, out = 0.0, defect = 0.0;
    for (int e = 1; e <= 4; ++e) {
      EXPECT_NEAR(m.NestFlux[e], k.expected[e], 1e-12) << e;
      if (m.NestFlux[e] > 0) in += m.NestFlux[e];
      else out -= m.NestFlux[e];
      defect += m.Csource[4 + e];
      EXPECT_NEAR(m.Csource[4 + e], 1000.0 * m.NestFlux[e], 1e-9);
    }
    EXPECT_NEAR(in, out, 1e-12);  // what enters the nested block leaves it
    EXPECT_NEAR(defect, 0.0, 1e-9);
  }
}

TEST(NestedBlockInterfaces, SwitchedOffLeavesEverythingAlone) {
  Elements t(2);
  Model& m = t.m;
  m.ctl.F126Option = 1;
  m.eq.Equation = 1;
  for (int d = 1; d <= 4; ++d) m.Cxvel[d] = 1.0;
  m.NestFlux[1] = 7.0, m.NestWeight(1, 0) = 3.0, m.Cap[5] = 2.0;
  nestedBlockInterfaces(m);
  EXPECT_EQ(m.NestFlux[1], 7.0);
  EXPECT_EQ(m.NestWeight(1, 0), 3.0);
  EXPECT_EQ(m.Cap[5], 2.0);
}

}  // namespace
}  // namespace nivra
