// The variants of the face fluxes (F 113, F 36, F 235, F 69, F 61, F 203,
// F 226) and their whole-grid steps (nested elements, sides with several
// neighbours, the block interface), on the generated box channel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

constexpr double InverseAp = 2e-3;

double weightK(const Model& m, int s) { return test::rhieChowWeight(m, s, InverseAp); }
bool bothBacks(const Model& m, int s) { return test::hasBackCells(m, s); }
bool lateralFace(const Model& m, int s) { return m.Ftype1[s] < 5 && m.Ftype2[s] < 5; }

// 1000 x the face velocity through the area vector: the flux without correction.
double uncorrected(const Model& m, int s) {
  const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
  const double w1 = m.Fdist2[s] / (m.Fdist1[s] + m.Fdist2[s]), w2 = 1.0 - w1;
  return 1000.0 * ((w1 * m.Cxvel[c1] + w2 * m.Cxvel[c2]) * m.Fareax[s] +
                   (w1 * m.Cyvel[c1] + w2 * m.Cyvel[c2]) * m.Fareay[s] +
                   (w1 * m.Czvel[c1] + w2 * m.Czvel[c2]) * m.Fareaz[s]);
}

void setField(Model& m, double u, double v, double w, const std::function<double(const Model&, int)>& P) {
  test::setFlowField(m, u, v, w, P, InverseAp);
}

double linearPressure(const Model& m, int c) { return 1500.0 + 40.0 * m.Cxcenter[c] + 25.0 * m.Cycenter[c] - 900.0 * m.Czcenter[c]; }
double checkerboard(const Model& m, int c) { return test::checkerboardPressure(m, c); }
double hydrostatic(const Model& m, int c) { return 9810.0 * (1.0 - m.Czcenter[c]); }

// The Rhie-Chow correction of each face as a flux (kg/s).
double correction(const Model& m, int s) { return m.Fflux[s] - uncorrected(m, s); }

TEST(RhieChowVariants, OneSidedAndQuadraticFormsKeepALinearFieldUncorrectedAtTheWalls) {
  for (int option : {3, 5, 6}) {
    SCOPED_TRACE(option);
    test::BoxChannel box;
    Model& m = box.m;
    m.ctl.F113Option = option;
    setField(m, 0.0, 0.0, 0.0, linearPressure);
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s)
      ASSERT_NEAR(m.Fflux[s], 0.0, 1e-11 * 1000.0 * weightK(m, s) * 2000.0) << s;  // round-off of the pressures
    // A checkerboard is corrected at faces with one back cell too (F 113 3).
    if (option != 3) continue;
    setField(m, 0.0, 0.0, 0.0, checkerboard);
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    int wallSide = 0;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      if (!isInteriorFace(m.mesh, s) || bothBacks(m, s) || (m.Fcell1back[s] == 0 && m.Fcell2back[s] == 0)) continue;
      ++wallSide;
      // One back cell: the missing side uses the face difference itself,
      // so half the correction of the full form remains.
      const double dP = m.Pres[m.Fcell2[s]] - m.Pres[m.Fcell1[s]];
      const double expected = -0.5 * 1000.0 * weightK(m, s) * dP;
      ASSERT_NEAR(m.Fflux[s], expected, 1e-9 * std::fabs(expected)) << s;
    }
    EXPECT_GT(wallSide, 10);
  }
}

TEST(RhieChowVariants, LimitedFormsKeepTheCorrectionWithinAFifthOfTheFlow) {
  struct Case {
    int option;
    bool limited;
  } cases[] = {{0, false}, {4, true}, {7, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.option);
    test::BoxChannel box;
    Model& m = box.m;
    m.ctl.F113Option = k.option;
    setField(m, 0.01, 0.005, 0.0, checkerboard);
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    bool cut = false;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      if (!isInteriorFace(m.mesh, s)) continue;
      const double rc = correction(m, s), flow = uncorrected(m, s);
      if (k.limited) {
        ASSERT_LE(std::fabs(rc), 0.2 * std::fabs(flow) + 1e-9) << s;
        // Option 7 needs both back cells.
        if (k.option == 7 && !bothBacks(m, s)) {
          ASSERT_NEAR(rc, 0.0, 1e-12) << s;
        }
      }
      cut = cut || std::fabs(rc) > 0.2 * std::fabs(flow) + 1e-6;
    }
    EXPECT_EQ(cut, !k.limited);  // the plain form does exceed the limit here
  }
}

TEST(RhieChowVariants, FacesAndSwitchesThatCarryNoCorrection) {
  struct Case {
    const char* name;
    std::function<void(Model&)> set;
    std::function<bool(const Model&, int)> uncorrectedFace;  // faces that must carry the plain flux
    std::function<bool(const Model&, int)> emptyFace;        // faces that must carry nothing
  } cases[] = {
      {"F 69 value 2 above 9: none on bed-side faces", [](Model& m) { m.ctl.F69Value2 = 10; },
       [](const Model& m, int s) { return !lateralFace(m, s); }, [](const Model&, int) { return false; }},
      {"F 113 2: lateral faces thinner than F 86 carry nothing", [](Model& m) { m.ctl.F113Option = 2, m.ctl.F86Value = 0.5; },
       [](const Model&, int) { return false; }, [](const Model& m, int s) { return lateralFace(m, s); }},
      {"F 113 8: both back cells needed", [](Model& m) { m.ctl.F113Option = 8; },
       [](const Model& m, int s) { return !bothBacks(m, s); }, [](const Model&, int) { return false; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::BoxChannelShape shape;
    shape.cellsPerColumn = 4;  // bed-side faces with both back cells
    test::BoxChannel box(shape);
    Model& m = box.m;
    k.set(m);
    setField(m, 0.1, 0.05, 0.02, checkerboard);
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    int corrected = 0;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      if (!isInteriorFace(m.mesh, s)) continue;
      if (k.emptyFace(m, s))
        ASSERT_EQ(m.Fflux[s], 0.0) << s;
      else if (k.uncorrectedFace(m, s))
        ASSERT_NEAR(correction(m, s), 0.0, 1e-9) << s;
      else
        corrected += std::fabs(correction(m, s)) > 1e-6;
    }
    EXPECT_GT(corrected, 10);
  }
}

TEST(RhieChowVariants, PiezometricPressureOfAStillRiverGivesNoLateralCorrection) {
  test::BoxChannelShape shape;
  shape.bedSlope = 0.05;
  test::BoxChannel box(shape);
  Model& m = box.m;
  m.ctl.FreeSurfaceAlgorithm = 11;
  setField(m, 0.0, 0.0, 0.0, hydrostatic);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_NEAR(m.Fflux[s], 0.0, 1e-9) << s;
  // A water surface tilted along the channel adds a head that is linear
  // along every row of cells: still no correction.
  setField(m, 0.0, 0.0, 0.0, [](const Model& m, int c) { return hydrostatic(m, c) + 9810.0 * 0.01 * (6.0 - m.Cxcenter[c]); });
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_NEAR(m.Fflux[s], 0.0, 1e-9) << s;  // still linear: no correction
}

TEST(RhieChowVariants, TriangularCellsDoubleTheCorrectionUnderF235_13) {
  test::BoxChannel box;
  Model& m = box.m;
  setField(m, 0.0, 0.0, 0.0, checkerboard);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  std::vector<double> plain(m.Fflux.data(), m.Fflux.data() + m.grid.NoSurfaces + 1);
  const int triangle = 30;
  m.Ctrekant[triangle] = 1;
  m.ctl.SpecialTreatment = 13;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const bool touches = m.Fcell1[s] == triangle || m.Fcell2[s] == triangle;
    ASSERT_NEAR(m.Fflux[s], touches ? 2.0 * plain[s] : plain[s], 1e-9) << s;
  }
}

TEST(RhieChowVariants, DensityCorrectionsOfTheLateralGradients) {
  test::BoxChannel box;
  Model& m = box.m;
  m.ctl.F69Value6 = 1;
  setField(m, 0.0, 0.0, 0.0, [](const Model&, int) { return 0.0; });
  for (int c = 1; c <= m.grid.NoCells; ++c) m.CrcCell1[c] = 2.0, m.CrcCell2[c] = 0.0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.FrcSurf[s] = 1.0;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s) || (m.Fcell1back[s] == 0 && m.Fcell2back[s] == 0)) continue;
    const int t = m.Ftype1[s];
    // East-west faces: the cell corrections (half of 2 each side) balance
    // the face difference 1; north-south faces keep only the face term;
    // bed-side faces use neither.
    const double expected = t == 2 ? 0.0 : t == 3 ? -1000.0 * weightK(m, s) : 0.0;
    ASSERT_NEAR(m.Fflux[s], expected, 1e-9) << s;
  }
  // A negative value keeps the fluxes as they are.
  m.ctl.F69Value6 = -1;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 3.0;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], 3.0) << s;
}

TEST(RhieChowVariants, ShallowSingleCellColumnsTakeNoQuadraticCorrection) {
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 1;
  shape.waterLevel = 0.5;
  test::BoxChannel box(shape);
  Model& m = box.m;
  m.ctl.MinDepth = 0.3;  // the cells, 0.25 m on either side of their centres, count as thin
  setField(m, 0.0, 0.0, 0.0, checkerboard);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  int corrected = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) corrected += bothBacks(m, s) && std::fabs(m.Fflux[s]) > 1e-9;
  EXPECT_GT(corrected, 10);  // the plain form corrects them
  m.ctl.F113Option = 5;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], 0.0) << s;
}

TEST(RhieChowVariants, TimeBlendingAveragesWithThePreviousVelocities) {
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.TimeStep = 1.0; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  ASSERT_FALSE(m.Cxvel_old.null());
  setField(m, 0.2, -0.1, 0.05, checkerboard);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  std::vector<double> current(m.Fflux.data(), m.Fflux.data() + m.grid.NoSurfaces + 1);
  m.ctl.F61Value = 0.5;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    m.Cxvel_old[c] = m.Cxvel[c], m.Cyvel_old[c] = m.Cyvel[c], m.Czvel_old[c] = m.Czvel[c];
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_NEAR(m.Fflux[s], current[s], 1e-12) << s;
  // Still water at the previous step: half the convective flux.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel_old[c] = m.Cyvel_old[c] = m.Czvel_old[c] = 0.0;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s)) continue;
    const double rc = current[s] - uncorrected(m, s);
    ASSERT_NEAR(m.Fflux[s], 0.5 * uncorrected(m, s) + rc, 1e-9) << s;
  }
}

TEST(RhieChowVariants, TopFacesFromTheCellBelowAndTheFlatCellLimit) {
  test::BoxChannelShape shape;
  shape.dx = shape.dy = 100.0;  // cells a thousand times wider than high
  shape.cellsPerColumn = 3;
  test::BoxChannel box(shape);
  Model& m = box.m;
  setField(m, 0.5, 0.0, 0.2, [](const Model&, int) { return 0.0; });
  m.ctl.F226Option = 1;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  int tops = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c = m.Fcell1[s];
    if (c <= 0 || m.Csurft[c] != s) continue;
    ++tops;  // also the water surface, which is otherwise a boundary without flux
    ASSERT_NEAR(m.Fflux[s], 1000.0 * 0.2 * m.Fareaz[s], 1e-6) << s;
  }
  EXPECT_EQ(tops, m.grid.NoCells);
  // F 203 4: the vertical flux between flat cells is held within what
  // their horizontal speeds carry.
  m.ctl.F226Option = 0;
  m.ctl.F203Option = 4;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    if (!isInteriorFace(m.mesh, s) || m.Ftype1[s] != 6) continue;
    const double r = (m.Ckdist[c1] + m.Ckdist[c2]) / (2.0 * (m.Cidist[c1] + m.Cjdist[c1]));
    ASSERT_LT(r, 0.01);
    ASSERT_NEAR(m.Fflux[s], 500.0 * m.Farea[s] * r * (0.5 + 0.5), 1e-6) << s;
  }
}

TEST(RhieChowVariants, NestedElementFacesAndListedSides) {
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.MaxNestedElements = 4; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  test::makeNeighbourLists(m);
  setField(m, 0.3, 0.1, 0.0, checkerboard);
  // The bed cell c of an inner column pretends that its east side borders
  // the two upper cells of the east column; the face of a nested element
  // carries nothing.
  int c = 1;
  while (!(m.Ccellb[c] == 0 && m.Ccelle[c] > 0 && m.Ccellw[c] > 0 && m.Ccelln[c] > 0)) ++c;
  const int e1 = m.Ccellt[m.Ccelle[c]], e2 = m.Ccellt[e1];
  ASSERT_EQ(e2, e1 + 1);
  m.CnoEast[c] = 2;
  m.CeastList(c, 0) = e1;
  const int nested = m.Csurfn[c];
  m.grid.NoNestedElements = 1;
  m.NestInt2[1] = nested;
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  EXPECT_EQ(m.Fflux[nested], 0.0);
  const double fromList = m.Fflux[m.Csurfw[e1]] + m.Fflux[m.Csurfw[e2]];
  EXPECT_NE(fromList, 0.0);
  EXPECT_NEAR(m.Fflux[m.Csurfe[c]], fromList, 1e-12);
}

TEST(RhieChowVariants, InterfaceSidesCarryTheirMeanTotal) {
  struct Case {
    int mode;
  } cases[] = {{1}, {2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    test::BoxChannel box;
    Model& m = box.m;
    // Two block records over the one generated block: columns i = 2..3
    // and 5..7, so their facing sides are two different planes.
    Block& b1 = m.grid.blocks[1];
    Block& b2 = m.grid.blocks[2];
    b2 = b1;
    b1.iend = 3;
    b2.istart = 5;
    m.grid.NoBlocks = 2;
    m.ctl.InterfaceFluxMode = k.mode;
    setField(m, 0.0, 0.0, 0.0, [](const Model&, int) { return 0.0; });
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = m.Cxcenter[c] < 2.6 ? 0.3 : 0.5;
    // Plane A: east faces of the side linked through them; plane B: the
    // west faces of the other side.
    auto total = [&](int i, const Array<int>& side) {
      double sum = 0.0;
      for (int c = 1; c <= m.grid.NoCells; ++c)
        if (test::cellPosition(m, c).i == i - 2) sum += m.Fflux[side[c]];
      return sum;
    };
    const int iA = k.mode == 1 ? b1.iend : b2.istart, iB = k.mode == 1 ? b2.istart : b1.iend;
    m.ctl.InterfaceFluxMode = 0;
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    const double SA = total(iA, m.Csurfe), SB = total(iB, m.Csurfw);
    ASSERT_GT(std::fabs(SA - SB), 100.0);
    m.ctl.InterfaceFluxMode = k.mode;
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    EXPECT_NEAR(total(iA, m.Csurfe), 0.5 * (SA + SB), 1e-9);
    EXPECT_NEAR(total(iB, m.Csurfw), 0.5 * (SA + SB), 1e-9);
  }
}

}  // namespace
}  // namespace nivra
