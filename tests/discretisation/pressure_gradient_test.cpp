// The pressure force of the velocity equations on the generated box
// channel, against the force -Vol grad P worked out here from the
// pressure field and the cell sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "discretisation/discretisation.h"
#include "momentum_box.h"

namespace nivra {
namespace {

using test::momentumShape;
using test::setPressure;

// Csource of every cell after the pressure-gradient source of equation e
// with F 114 = mode, Csource starting at 0.
void pressureSource(Model& m, int e, int mode) {
  m.eq.Equation = e;
  m.ctl.PressureGradientMode = mode;
  test::fillCentreAndSource(m, 0.0, 0.0);
  PressureGradientSource(m, 1, m.grid.NoCells);
}

TEST(PressureGradientSource, LinearPressureGivesMinusGradientTimesVolume) {
  // On a uniform grid the central and the one-sided differences of a
  // linear field are the same, so every cell, walls included, gets -a Vol
  // in the equation of the gradient's direction and nothing in the others.
  test::BoxChannel box(momentumShape(4, 3, 3));
  Model& m = box.m;
  const double a = 37.5;
  for (int direction = 1; direction <= 3; ++direction) {
    setPressure(m, [&](double x, double y, double z) { return 1000.0 + a * (direction == 1 ? x : direction == 2 ? y : z); });
    for (int e = 1; e <= 3; ++e) {
      pressureSource(m, e, 0);
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        const double expected = e == direction ? -a * m.Cvol[c] : 0.0;
        ASSERT_NEAR(m.Csource[c], expected, 1e-9 * a) << "gradient " << direction << ", equation " << e << ", cell " << c;
      }
    }
  }
}

TEST(PressureGradientSource, WallCellsTakeTheOneSidedDifference) {
  // P = x^2: the central difference gives the exact 2 x dx, the one-sided
  // difference at the west wall (x + dx)^2 - x^2 and at the east wall
  // x^2 - (x - dx)^2; the force is that times the face area dy dz.
  test::BoxChannel box(momentumShape(5, 2, 2));
  Model& m = box.m;
  setPressure(m, [](double x, double, double) { return x * x; });
  pressureSource(m, 1, 0);
  int west = 0, east = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double x = m.Cxcenter[c], V = m.Cvol[c];  // dx = 1
    double gradient = 2.0 * x;
    if (m.Ccellw[c] == 0) gradient = 2.0 * x + 1.0, ++west;
    if (m.Ccelle[c] == 0) gradient = 2.0 * x - 1.0, ++east;
    EXPECT_NEAR(m.Csource[c], -gradient * V, 1e-9) << c;
  }
  EXPECT_EQ(west, 4);
  EXPECT_EQ(east, 4);
}

TEST(PressureGradientSource, SecondOrderEndsAreExactForAQuadraticPressure) {
  // F 114 = 3: at a wall with two cells behind it ½(3 P_c - 4 P_W + P_WW)
  // is exact for P = x^2; with only one cell behind, P_c - P_W.
  struct Case {
    int columnsX;
    bool exactAtWalls;
  };
  for (const Case k : {Case{4, true}, Case{2, false}}) {
    SCOPED_TRACE(k.columnsX);
    test::BoxChannel box(momentumShape(k.columnsX, 1, 2));
    Model& m = box.m;
    setPressure(m, [](double x, double, double) { return x * x; });
    pressureSource(m, 1, 3);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double x = m.Cxcenter[c];
      double gradient = 2.0 * x;
      if (!k.exactAtWalls && m.Ccellw[c] == 0) gradient = 2.0 * x + 1.0;
      if (!k.exactAtWalls && m.Ccelle[c] == 0) gradient = 2.0 * x - 1.0;
      EXPECT_NEAR(m.Csource[c], -gradient * m.Cvol[c], 1e-9) << c;
    }
  }
}

TEST(PressureGradientSource, EveryVariantAgreesInsideAFlatChannel) {
  // On a flat grid with P = a x every way of taking the differences comes
  // down to the central one in a cell with all its lateral neighbours.
  test::BoxChannel box(momentumShape(5, 4, 3));
  Model& m = box.m;
  const double a = -12.0;
  setPressure(m, [&](double x, double, double z) { return 5000.0 + a * x - 9810.0 * z; });
  for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20}) {
    pressureSource(m, 1, mode);
    int checked = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!test::lateralInterior(m, c) || m.Ccellb[c] == 0) continue;
      ASSERT_NEAR(m.Csource[c], -a * m.Cvol[c], 1e-9) << "F 114 = " << mode << ", cell " << c;
      ++checked;
    }
    EXPECT_EQ(checked, 3 * 2 * 2) << mode;
  }
}

TEST(PressureGradientSource, LakeAtRestOnASlopingGrid) {
  // Still water over a sloping bed: the cells of neighbouring columns sit
  // at different levels. Plain lateral differences alone (F 114 = 5) see a
  // false slope force; the full update (0) takes it back through the
  // vertical difference on the tilted faces; the piezometric (1) and
  // slope-decomposed (4, 7) forms see none; the slope correction of
  // F 114 = 8 (F 355 rules 4 and 5) none where a cell has both lateral
  // neighbours.
  test::BoxChannel box(momentumShape(5, 2, 3, 0.1));
  Model& m = box.m;
  setPressure(m, [](double, double, double z) { return test::hydrostatic(1.0, z); });
  struct Case {
    int mode, rule;
    bool everyCell;
  };
  for (const Case k : {Case{0, 0, true}, Case{1, 0, true}, Case{4, 0, true}, Case{7, 0, true}, Case{8, 4, false},
                       Case{8, 5, false}}) {
    m.ctl.F355Value1 = k.rule;
    pressureSource(m, 1, k.mode);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!k.everyCell && (m.Ccelle[c] == 0 || m.Ccellw[c] == 0)) continue;
      ASSERT_NEAR(m.Csource[c], 0.0, 1e-6 * 9810.0 * m.Cvol[c]) << "F 114 = " << k.mode << ", cell " << c;
    }
  }
  m.ctl.F355Value1 = 0;
  pressureSource(m, 1, 5);
  double largest = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) largest = std::max(largest, std::fabs(m.Csource[c]) / m.Cvol[c]);
  EXPECT_GT(largest, 100.0);  // the plain lateral differences push the still water
}

TEST(PressureGradientSource, OneCellColumnsGiveNoVerticalForce) {
  // Without a cell above or below, ΔPz = 0: W gets nothing, and the slope
  // forms (Hz = 1e-20) still give the lateral force -a Vol.
  test::BoxChannel box(momentumShape(4, 3, 1));
  Model& m = box.m;
  const double a = 8.0;
  setPressure(m, [&](double x, double, double z) { return a * x - 9810.0 * z; });
  for (int mode : {0, 4, 7, 8}) {
    pressureSource(m, 3, mode);
    for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Csource[c], 0.0) << mode << " " << c;
    pressureSource(m, 1, mode);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Csource[c], -a * m.Cvol[c], 1e-9) << mode << " " << c;
  }
}

TEST(PressureGradientSource, ColumnFormLeavesBottomCellsAlone) {
  test::BoxChannel box(momentumShape(4, 3, 3, 0.05));
  Model& m = box.m;
  setPressure(m, [](double x, double y, double z) { return 100.0 * x + 50.0 * y + test::hydrostatic(1.0, z); });
  for (int e = 1; e <= 3; ++e) {
    pressureSource(m, e, 6);
    int moved = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (m.Ccellb[c] == 0) {
        EXPECT_EQ(m.Csource[c], 0.0) << e << " " << c;
      } else {
        moved += m.Csource[c] != 0.0;
      }
    }
    EXPECT_GT(moved, 0) << e;
  }
}

TEST(PressureGradientSource, ThinFacesAndCorners) {
  // F 114 = 11 on a sloping grid, P = x^2 + 50 z. A corner of the water
  // body (a neighbour missing across W/E and across S/N) keeps only the vertical term
  // -½ ΔPz (Ax_t + Ax_b); a cell whose west face is thin takes the
  // difference towards the east, P_E - P_c.
  test::BoxChannel box(momentumShape(4, 3, 2, 0.1));
  Model& m = box.m;
  setPressure(m, [](double x, double, double z) { return x * x + 50.0 * z; });
  const auto areaX = [&](int s) { return m.Fareax[s]; };
  int thin = 0;
  for (int c = 1; c <= m.grid.NoCells && thin == 0; ++c)
    if (test::lateralInterior(m, c)) thin = c;
  m.Farea[m.Csurfw[thin]] = 1e-8;
  pressureSource(m, 1, 11);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int T = m.Ccellt[c], B = m.Ccellb[c];
    const double dPz = T && B ? 0.5 * (m.Pres[T] - m.Pres[B]) : T ? m.Pres[T] - m.Pres[c] : m.Pres[c] - m.Pres[B];
    const double vertical = 0.5 * dPz * (areaX(m.Csurft[c]) + areaX(m.Csurfb[c]));
    ASSERT_NE(vertical, 0.0);
    const bool corner = (m.Ccelle[c] == 0 || m.Ccellw[c] == 0) && (m.Ccelln[c] == 0 || m.Ccells[c] == 0);
    if (corner) {
      EXPECT_NEAR(m.Csource[c], -vertical, 1e-9) << c;
    }
    if (c == thin) {
      const double dPx = m.Pres[m.Ccelle[c]] - m.Pres[c];
      const double dPy = 0.5 * (m.Pres[m.Ccelln[c]] - m.Pres[m.Ccells[c]]);
      const double lateral = 0.5 * (dPx * (areaX(m.Csurfe[c]) + areaX(m.Csurfw[c])) +
                                    dPy * (areaX(m.Csurfn[c]) + areaX(m.Csurfs[c])));
      EXPECT_NEAR(m.Csource[c], -(lateral + vertical), 1e-9);
    }
  }
}

TEST(PressureGradientSource, OtherEquationsAndEmptyRangesAreLeftAlone) {
  test::BoxChannel box(momentumShape(3, 2, 2));
  Model& m = box.m;
  setPressure(m, [](double x, double, double) { return 10.0 * x; });
  for (int e : {0, 4, 5, 7}) {
    test::fillCentreAndSource(m, 1.0, 2.0);
    m.eq.Equation = e;
    PressureGradientSource(m, 1, m.grid.NoCells);
    for (int c = 0; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Csource[c], c == 0 ? 0.0 : 2.0) << e;
  }
  m.eq.Equation = 1;
  test::fillCentreAndSource(m, 1.0, 2.0);
  PressureGradientSource(m, 5, 4);
  PressureGradientSource(m, -3, 0);  // cell 0 is no cell
  for (int c = 0; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Csource[c], c == 0 ? 0.0 : 2.0);
}

}  // namespace
}  // namespace nivra
