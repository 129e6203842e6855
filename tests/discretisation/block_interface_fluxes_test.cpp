// What crosses the interface between blocks on grids made by the grid
// generator, with a flow field put through them and the face fluxes formed
// by the Rhie-Chow interpolation:
//   - two blocks joined along a grid line where their points coincide (a
//     connection): each face of the interface is held twice, once by the
//     cell on either side, and both copies carry the same flux;
//   - two blocks meeting along a line with different rows on either side
//     (the non-matching interface): the faces of the two sides carry the
//     same total, the mean of what the interpolation gave them;
//   - a block nested over part of a coarser one: what the coarse flow
//     brings into the nested block through its edge is what the coarse
//     faces on that line carry, and after the balance of the pressure
//     correction what enters the nested block leaves it again.
// The coupling routines of the nested blocks change none of these fluxes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "discretisation/discretisation.h"
#include "discretisation/flow_fields.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

using enum MeshView::Direction;

constexpr double Surface = 10.0;  // flat water surface (m)

struct PlanPoint {
  double x, y;
};

// Blocks of the test's own on the plan, generated with the main algorithm
// (up to MaxK - 2 cells a column, linear depth law) under a flat surface.
struct GeneratedBlocks : test::SizedModel {
  GeneratedBlocks(int maxJ, std::function<double(double, double)> bedLevel,
                  const std::function<void(Model&)>& controls = {})
      : SizedModel({.maxI = 6, .maxJ = maxJ, .maxK = 5, .cells = 3000, .surfaces = 12000, .points = 8000},
                   test::Arrays::Structured,
                   [&](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.ctl.LevelExponent = 1.0;
                     if (controls) controls(m);
                     m.log.create();
                   }),
        bed(std::move(bedLevel)) {}

  // A block of cell columns istart..iend by jstart..jend whose grid point
  // (i, j) lies at place(i, j).
  void addBlock(int istart, int iend, int jstart, int jend, int level,
                const std::function<PlanPoint(int, int)>& place) {
    ASSERT_GT(appendBlock(m, istart, iend, jstart, jend, level), 0);
    for (int i = istart - 1; i <= iend; ++i)
      for (int j = jstart - 1; j <= jend; ++j) {
        const PlanPoint p = place(i, j);
        m.Xgrid(i, j) = p.x, m.Ygrid(i, j) = p.y;
        m.Zgrid(i, j, 1) = bed(p.x, p.y);
        m.Zgrid(i, j, m.ctl.MaxK) = Surface;
      }
  }

  void generate() {
    ASSERT_EQ(Unstructure(m), 1) << log();
    ASSERT_EQ(metric(m), 0) << log();
    test::wholeRange(m);
  }

  // The cells of column (i, j), bottom up.
  std::vector<int> column(int i, int j) const {
    std::vector<int> cells;
    for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) cells.push_back(c);
    return cells;
  }
  // Sum of the fluxes (kg/s) of side `side` of the cells of columns
  // i = ifirst..ilast, j = jfirst..jlast.
  double sideFlux(int ifirst, int ilast, int jfirst, int jlast, int side) const {
    double sum = 0.0;
    for (int i = ifirst; i <= ilast; ++i)
      for (int j = jfirst; j <= jlast; ++j)
        for (int c : column(i, j)) sum += m.Fflux[m.mesh.surf[side][c]];
    return sum;
  }

  std::function<double(double, double)> bed;
};

// A flow with all the parts the interpolation has: velocities that vary in
// every direction, a pressure that is not linear, and a centre coefficient
// that differs from cell to cell.
void putFlowField(Model& m, double u0, double v0) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double x = m.Cxcenter[c], y = m.Cycenter[c], z = m.Czcenter[c];
    m.Cxvel[c] = u0 + 0.01 * y + 0.05 * std::sin(0.3 * x);
    m.Cyvel[c] = v0 + 0.02 * x + 0.03 * std::cos(0.4 * y);
    m.Czvel[c] = 0.002 * (z - 8.0);
    m.Pres[c] = 40.0 * std::sin(0.2 * x + 0.3 * y) + 2.0 * x * y + 30.0 * z * z;
    m.CinvAp[c] = 1e-3 * (1.0 + 0.5 * std::sin(0.7 * c));
  }
}

// The face fluxes and the element fluxes of the nested elements.
struct Fluxes {
  std::vector<double> faces, elements;
  bool operator==(const Fluxes&) const = default;
};
Fluxes fluxesOf(const Model& m) {
  Fluxes f{{m.Fflux.data(), m.Fflux.data() + m.Fflux.size()}, {}};
  if (!m.NestFlux.null()) f.elements.assign(m.NestFlux.data(), m.NestFlux.data() + m.NestFlux.size());
  return f;
}

// Runs every mode of the parent-child coupling (relaxation 1, sources 12,
// 16, 17, 18, 19) on the solution `value`, as the velocity step would.
void runParentChildCoupling(Model& m, std::vector<double>& value) {
  m.Cf = value.data();
  m.ctl.F261Value2 = 0.5;
  for (int mode : {1, 12, 16, 17, 18, 19}) {
    m.ctl.BlockCouplingMode = mode;
    blockInterfaceSources(m);
    blockInterfaceRelax(m);
  }
}

// Two blocks of level 0: neither the parent-child coupling nor the nested
// elements of the U equation have anything to act on, so the fluxes and
// the solution stay as they are.
void expectCouplingLeavesAlone(Model& m) {
  std::vector<double> value(m.Cxvel.data(), m.Cxvel.data() + m.Cxvel.size());
  const std::vector<double> solution = value;
  const Fluxes before = fluxesOf(m);
  runParentChildCoupling(m, value);
  m.eq.Equation = 1;
  nestedBlockInterfaces(m);
  EXPECT_TRUE(fluxesOf(m) == before);
  EXPECT_EQ(value, solution);
}

// The face-flux forms of F 113, from the plain interpolation to those that
// need the cells behind both cells of a face or cut thin faces.
constexpr int FaceFluxForms[] = {0, 2, 3, 4, 5, 6, 7, 8};

// ---- two blocks joined where their grid points coincide ----

// Block 1: x 0..15 m, y 0..15 m (columns 2..4 by rows 2..6). Block 2: the
// same columns, y 15..30 m (rows 8..12); its first grid line (row 7) is
// joined to block 1's last (row 6). The bed rises along y, so the columns
// hold fewer cells downstream, and the flow runs along y across the join.
struct JoinedBlocks : GeneratedBlocks {
  JoinedBlocks() : GeneratedBlocks(14, [](double x, double y) { return 5.5 + 0.01 * x + 0.12 * y; }) {
    addBlock(2, 4, 2, 6, 0, [](int i, int j) { return PlanPoint{5.0 * (i - 1), 3.0 * (j - 1)}; });
    addBlock(2, 4, 8, 12, 0, [](int i, int j) { return PlanPoint{5.0 * (i - 1), 15.0 + 3.0 * (j - 7)}; });
    for (int i = 1; i <= 4; ++i) EXPECT_GE(connectPoints(m, i, 7, i, 6), 0);
    generate();
  }
};

TEST(BlockInterfaceFluxes, JoinedBlocksCarryTheSameFluxOnBothCopiesOfEachFace) {
  JoinedBlocks t;
  Model& m = t.m;
  const int pairs = m.grid.NoExtraSurfaces;
  ASSERT_GE(pairs, 3) << t.log();
  // Across the join a column of three cells meets one of two: the bottom
  // and top cells are joined, the middle one ends at the join in a face of
  // no area.
  ASSERT_EQ(t.column(2, 6).size(), 3u);
  ASSERT_EQ(t.column(2, 8).size(), 2u);
  putFlowField(m, 0.1, 0.5);
  for (int form : FaceFluxForms) {
    SCOPED_TRACE(testing::Message() << "F 113 " << form);
    m.ctl.F113Option = form;
    ASSERT_EQ(RhieChowFluxes(m, 1, m.grid.NoSurfaces), 0);

    // Each face of the join is two surfaces at one place, both between the
    // same two cells, both carrying the same flux.
    double scale = 0.0;
    for (int n = 1; n <= pairs; ++n) scale = std::max(scale, std::fabs(m.Fflux[m.ExtraSurface(n, 0)]));
    ASSERT_GT(scale, 100.0);
    for (int n = 1; n <= pairs; ++n) {
      SCOPED_TRACE(n);
      const int a = m.ExtraSurface(n, 0), b = m.ExtraSurface(n, 1);
      ASSERT_NE(a, b);
      EXPECT_EQ(m.Fcell1[a], m.Fcell1[b]);
      EXPECT_EQ(m.Fcell2[a], m.Fcell2[b]);
      EXPECT_GT(m.Fcell1[a], 0);
      EXPECT_GT(m.Fcell2[a], 0);
      EXPECT_NEAR(m.Fareay[a], m.Fareay[b], 1e-12 * m.Farea[a]);
      EXPECT_NEAR(m.Fdz[a], m.Fdz[b], 1e-12);
      EXPECT_NEAR(m.Fflux[a], m.Fflux[b], 1e-12 * scale);
    }

    // What leaves block 1 through the north faces of its last row enters
    // block 2 through the south faces of its first row; the middle cell's
    // face at the join is a wall.
    const double leaving = t.sideFlux(2, 4, 6, 6, North), entering = t.sideFlux(2, 4, 8, 8, South);
    EXPECT_GT(leaving, 0.0);
    EXPECT_NEAR(entering, leaving, 1e-12 * leaving);
    const int wall = m.Csurfn[t.column(2, 6)[1]];
    EXPECT_EQ(m.Fcell2[wall], 0);
    EXPECT_EQ(m.Fflux[wall], 0.0);
  }

  expectCouplingLeavesAlone(m);
}

// ---- two blocks meeting along a line with different rows ----

// Block 1: x 5..20 m, 10 rows of 3 m; block 2: x 20..35 m, 20 rows of
// 1.5 m; the bed slopes along the line, so the columns on the two sides
// differ in cells as well as rows. The flow runs along x across the line.
struct MeetingBlocks : GeneratedBlocks {
  MeetingBlocks()
      : GeneratedBlocks(
            34, [](double x, double y) { return 6.0 + 0.1 * y + 0.01 * x; },
            [](Model& m) { m.ctl.InterfaceFluxMode = 1; }) {
    addBlock(2, 4, 2, 11, 0, [](int i, int j) { return PlanPoint{5.0 * i, 3.0 * (j - 1)}; });
    addBlock(2, 4, 13, 32, 0, [](int i, int j) { return PlanPoint{20.0 + 5.0 * (i - 1), 1.5 * (j - 12)}; });
    generate();
  }
  // Side A: the east faces of block 1's last column; side B: the west
  // faces of block 2's first column.
  double sideA() const { return sideFlux(4, 4, 2, 11, East); }
  double sideB() const { return sideFlux(2, 2, 13, 32, West); }
};

TEST(BlockInterfaceFluxes, MeetingBlocksCarryTheMeanOfBothSidesAcrossTheLine) {
  MeetingBlocks t;
  Model& m = t.m;
  putFlowField(m, 0.4, 0.05);
  for (int form : FaceFluxForms) {
    SCOPED_TRACE(testing::Message() << "F 113 " << form);
    m.ctl.F113Option = form;

    // The interpolation alone: the two sides see different cells and faces
    // and do not agree.
    RhieChowFaceFluxes(m, 1, m.grid.NoSurfaces);
    const double A0 = t.sideA(), B0 = t.sideB();
    ASSERT_GT(A0, 0.0);
    ASSERT_GT(B0, 0.0);
    EXPECT_GT(std::fabs(A0 - B0), 1e-4 * A0);

    // The whole face-flux step: both sides carry the mean, so what leaves
    // block 1 across the line enters block 2.
    ASSERT_EQ(RhieChowFluxes(m, 1, m.grid.NoSurfaces), 0);
    const double A = t.sideA(), B = t.sideB();
    EXPECT_NEAR(A, 0.5 * (A0 + B0), 1e-12 * A);
    EXPECT_NEAR(B, A, 1e-12 * A);
  }

  expectCouplingLeavesAlone(m);
}

// ---- a block nested over part of a coarser one ----

// Block 1 (level 0): x 0..40 m, y 0..20 m in 10 m columns. Block 2 (level
// 1): x 10..30 m, y 0..10 m in 5 m columns, over two columns of block 1.
// A flat bed 4 m under the surface: every column of both blocks holds the
// same layers.
constexpr double NestedDepth = 4.0, CoarseSpeed = 0.6;

struct NestedBlock : GeneratedBlocks {
  NestedBlock()
      : GeneratedBlocks(
            9, [](double, double) { return Surface - NestedDepth; },
            [](Model& m) { m.ctl.F66Blend = 0.5; }) {  // the parent cells of the nested cells
    addBlock(2, 5, 2, 3, 0, [](int i, int j) { return PlanPoint{10.0 * (i - 1), 10.0 * (j - 1)}; });
    addBlock(2, 5, 5, 6, 1, [](int i, int j) { return PlanPoint{10.0 + 5.0 * (i - 1), 5.0 * (j - 4)}; });
    generate();
  }
  bool nested(int c) const { return c >= m.grid.blocks[2].cellstart && c <= m.grid.blocks[2].cellend; }
};

// The coarse grid flows uniformly along x; the nested cells flow faster
// downstream than upstream, so their own fluxes through the block edge do
// not balance.
double nestedSpeed(const Model& m, int c) { return CoarseSpeed * (1.0 + 0.03 * (m.Cxcenter[c] - 20.0)); }

void putNestedFlow(NestedBlock& t) {
  Model& m = t.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = t.nested(c) ? nestedSpeed(m, c) : CoarseSpeed;
    m.Cyvel[c] = m.Czvel[c] = 0.0;
    m.Pres[c] = 9810.0 * (Surface - m.Czcenter[c]);
    m.CinvAp[c] = 1e-3;
  }
}

TEST(BlockInterfaceFluxes, WhatEntersANestedBlockLeavesIt) {
  NestedBlock t;
  Model& m = t.m;
  const int elements = m.grid.NoNestedElements;
  ASSERT_GT(elements, 0) << t.log();
  putNestedFlow(t);
  ASSERT_EQ(RhieChowFluxes(m, 1, m.grid.NoSurfaces), 0);

  // The coarse faces on the nested block's upstream edge (x = 10 m, y
  // 0..10 m) carry the uniform flow through 10 m x 4 m.
  const double coarse = t.sideFlux(2, 2, 2, 2, East) / 1000.0;
  EXPECT_NEAR(coarse, CoarseSpeed * 10.0 * NestedDepth, 1e-9 * coarse);
  for (int e = 1; e <= elements; ++e) EXPECT_EQ(m.Fflux[m.NestInt2[e]], 0.0) << e;  // the elements carry it

  // The U equation: each element takes the flux of the coarse flow through
  // its face. The upstream edge brings in what the coarse faces carry, the
  // downstream edge takes it out, the sides along the flow carry nothing.
  m.eq.Equation = 1;
  nestedBlockInterfaces(m);
  double in = 0.0, out = 0.0, along = 0.0;
  for (int e = 1; e <= elements; ++e) {
    const int s = m.NestInt2[e], c = m.NestCell[e];
    ASSERT_EQ(m.NestInt4[e], 2);
    ASSERT_TRUE(t.nested(c));
    if (s == m.Csurfw[c]) in += m.NestFlux[e];
    else if (s == m.Csurfe[c]) out -= m.NestFlux[e];
    else along += std::fabs(m.NestFlux[e]);
  }
  EXPECT_NEAR(in, coarse, 1e-9 * coarse);
  EXPECT_NEAR(out, coarse, 1e-9 * coarse);
  EXPECT_LT(along, 1e-12 * coarse);

  // The pressure correction: the element fluxes are mixed with those of
  // the nested cells, then the outflow is scaled to the inflow; the
  // defects of the receiving cells add up to nothing.
  std::vector<double> own(elements + 1);
  double inflow = 0.0, outflow = 0.0;
  for (int e = 1; e <= elements; ++e) {
    const int s = m.NestInt2[e], c = m.NestCell[e];
    const double q = nestedSpeed(m, c) * m.Fareax[s] * (s == m.Csurfw[c] ? 1.0 : -1.0);
    own[e] = 0.5 * (m.NestFlux[e] + q);
    (own[e] > 0.0 ? inflow : outflow) += std::fabs(own[e]);
  }
  ASSERT_GT(std::fabs(inflow - outflow), 1e-3 * inflow);  // unbalanced before the scaling
  pressure_fluxes(m);
  const std::vector<double> faceDefect(m.Csource.data(), m.Csource.data() + m.Csource.size());
  m.eq.Equation = 4;
  nestedBlockInterfaces(m);
  double net = 0.0;
  std::vector<double> added(m.grid.NoCells + 1, 0.0);
  for (int e = 1; e <= elements; ++e) {
    SCOPED_TRACE(e);
    const double expected = own[e] > 0.0 ? own[e] : own[e] * inflow / outflow;
    EXPECT_NEAR(m.NestFlux[e], expected, 1e-12 * inflow);
    net += m.NestFlux[e];
    added[m.NestCell[e]] += 1000.0 * m.NestFlux[e];
  }
  EXPECT_NEAR(net, 0.0, 1e-12 * inflow);
  // Each receiving cell's defect takes its elements' fluxes on top of
  // what its faces gave; the nested block as a whole gains or loses
  // nothing, and the coarse cells keep their defects.
  double block = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    EXPECT_NEAR(m.Csource[c] - faceDefect[c], added[c], 1e-9 * inflow) << c;
    if (t.nested(c)) block += m.Csource[c];
  }
  EXPECT_NEAR(block, 0.0, 1e-9 * 1000.0 * inflow);

  // The parent-child coupling changes neither the face fluxes nor the
  // balanced element fluxes.
  std::vector<double> value(m.Cxvel.data(), m.Cxvel.data() + m.Cxvel.size());
  const Fluxes balanced = fluxesOf(m);
  runParentChildCoupling(m, value);
  EXPECT_TRUE(fluxesOf(m) == balanced);
}

// With w = 1 the parents fully covered by nested cells take the volume
// mean of their children: the content of a quantity (value times volume)
// of the parents becomes that of the nested cells over them.
TEST(BlockInterfaceFluxes, RelaxedParentsHoldWhatTheirChildrenHold) {
  NestedBlock t;
  Model& m = t.m;
  std::vector<double> value(m.grid.NoCells + 1, 0.0);
  std::vector<double> childVolume(m.grid.NoCells + 1, 0.0);
  double children = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (!t.nested(c)) continue;
    const int p = m.Cnest[c];
    ASSERT_GT(p, 0) << c;
    ASSERT_FALSE(t.nested(p));
    value[c] = 1.0 + 0.1 * m.Cxcenter[c] + 0.05 * m.Cycenter[c] + 0.2 * m.Czcenter[c];
    childVolume[p] += m.Cvol[c];
    children += value[c] * m.Cvol[c];
  }
  double parents = 0.0;
  int covered = 0;
  for (int p = 1; p <= m.grid.NoCells; ++p) {
    if (childVolume[p] == 0.0) continue;
    EXPECT_NEAR(childVolume[p], m.Cvol[p], 1e-9 * m.Cvol[p]) << p;  // the nested cells cover it whole
    value[p] = -5.0;
    ++covered;
  }
  ASSERT_EQ(covered, 2 * static_cast<int>(t.column(3, 2).size()));  // the two coarse columns beneath
  m.Cf = value.data();
  m.ctl.BlockCouplingMode = 1, m.ctl.F261Value2 = 1.0;
  blockInterfaceRelax(m);
  for (int p = 1; p <= m.grid.NoCells; ++p)
    if (childVolume[p] > 0.0) parents += value[p] * m.Cvol[p];
  EXPECT_NEAR(parents, children, 1e-9 * std::fabs(children));
}

}  // namespace
}  // namespace nivra
