// Coefficients of a cell with several neighbours on one side. The box
// channel has none, so a bed cell c is given the two upper cells of its
// east column as its listed east neighbours; the faces of the list are
// those cells' west faces.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

struct ListedEast {
  int c = 0, n[2] = {0, 0}, face[2] = {0, 0};
};

// A bed cell of column i (counted from 0) in the middle row, with the two
// upper cells of its east column listed as its east neighbours.
ListedEast listEastNeighbours(Model& m, int i) {
  ListedEast l;
  for (int c = 1; c <= m.grid.NoCells && l.c == 0; ++c) {
    const test::CellPosition p = test::cellPosition(m, c);
    if (p.i == i && p.j == 1 && p.k == 0) l.c = c;
  }
  l.n[0] = m.Ccellt[m.Ccelle[l.c]];
  l.n[1] = m.Ccellt[l.n[0]];
  EXPECT_EQ(l.n[1], l.n[0] + 1);
  for (int k = 0; k < 2; ++k) l.face[k] = m.Csurfw[l.n[k]];
  m.CnoEast[l.c] = 2;
  m.CeastList(l.c, 0) = l.n[0];
  return l;
}

double faceDiffusion(const Model& m, int s) { return m.Farea[s] * 0.5 / (m.Fdist1[s] + m.Fdist2[s]); }
double powerLaw(double F, double D) { return std::max(0.0, std::pow(1.0 - 0.1 * std::min(std::fabs(F) / D, 20.0), 5)); }

struct Fixture {
  test::BoxChannel box;
  Model& m = box.m;
  Fixture() {
    test::makeNeighbourLists(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgamma[c] = m.Cgammaz[c] = 0.5;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
    m.eq.Equation = 1;
  }
};

TEST(MultiNeighbourCoefficients, StillWaterGivesEachNeighbourItsDiffusion) {
  Fixture f;
  Model& m = f.m;
  const ListedEast l = listEastNeighbours(m, 2);
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  EXPECT_EQ(m.Cae[l.c], 0.0);
  for (int k = 0; k < 2; ++k) {
    const double D = faceDiffusion(m, l.face[k]);
    EXPECT_NEAR(m.CaeList(l.c, k), D, 1e-12) << k;
    EXPECT_NEAR(m.Caw[l.n[k]], m.CaeList(l.c, k), 1e-12) << k;
  }
}

TEST(MultiNeighbourCoefficients, FlowIntoTheFineCellsIsCarriedByThem) {
  Fixture f;
  Model& m = f.m;
  const ListedEast l = listEastNeighbours(m, 2);
  const double F = 0.4;  // from the coarse cell into its fine neighbours
  for (int k = 0; k < 2; ++k) m.Fflux[l.face[k]] = F;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  for (int k = 0; k < 2; ++k) {
    const double D = faceDiffusion(m, l.face[k]), reduced = powerLaw(F, D) * D;
    EXPECT_LT(reduced, D);  // the power law acts on these lateral faces
    EXPECT_NEAR(m.CaeList(l.c, k), reduced, 1e-12) << k;
    EXPECT_NEAR(m.Caw[l.n[k]], F + reduced, 1e-12) << k;
  }
}

TEST(MultiNeighbourCoefficients, SecondOrderInflowFromTheFineCells) {
  struct Case {
    const char* name;
    int column;     // of the coarse cell
    bool beyond;    // the fine cells have a cell beyond them
  } cases[] = {{"fine cells at the east wall", 4, false}, {"fine cells inside", 2, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Fixture f;
    Model& m = f.m;
    m.ctl.SecondNeighbourStencil[1] = 1;
    const ListedEast l = listEastNeighbours(m, t.column);
    ASSERT_EQ(m.Ccelle[l.n[0]] > 0, t.beyond);
    const double F = -0.3;  // into the coarse cell
    for (int k = 0; k < 2; ++k) m.Fflux[l.face[k]] = F, m.Caw[l.n[k]] = -4.0;
    MultiNeighbourCoefficients(m);
    for (int k = 0; k < 2; ++k) {
      const double D = faceDiffusion(m, l.face[k]), reduced = powerLaw(F, D) * D;
      // Uniform cells: r = 1.5, times 1.33 since each fine cell has a cell
      // toward the coarse one.
      const double entry = t.beyond ? reduced + 1.5 * 1.33 * 0.3 : reduced + 0.3;
      EXPECT_NEAR(m.CaeList(l.c, k), entry, 1e-12) << k;
      EXPECT_NEAR(m.CaeList2(l.c, k), t.beyond ? -0.5 * 0.3 : 0.0, 1e-12) << k;
      EXPECT_EQ(m.Caw[l.n[k]], -4.0);  // the neighbours keep their coefficients
    }
    EXPECT_EQ(m.Cae[l.c], 0.0);
  }
}

TEST(MultiNeighbourCoefficients, NothingWithoutNestedGrids) {
  Fixture f;
  Model& m = f.m;
  const ListedEast l = listEastNeighbours(m, 2);
  m.ctl.NestedGrids = 0;
  m.Cae[l.c] = 7.0;
  m.CaeList(l.c, 0) = 3.0;
  MultiNeighbourCoefficients(m);
  EXPECT_EQ(m.Cae[l.c], 7.0);
  EXPECT_EQ(m.CaeList(l.c, 0), 3.0);
}

}  // namespace
}  // namespace nivra
