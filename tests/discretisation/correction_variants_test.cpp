// The variants of the cell-velocity correction (F 157, F 69 value 3,
// F 291 value 3). On a flat box a linear correction field p' with gradient
// (gx, gy, gz) moves the velocities of the base form by Vol / a_P times the
// gradient; each variant scales that per component or leaves cells out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "discretisation/discretisation.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

constexpr double Gx = 30.0, Gy = -20.0, Gz = 50.0;

// The share of the base change of U, V and W a cell gets.
struct Share {
  double u, v, w;
};

struct Box : test::RangedBox {
  explicit Box(const test::BoxChannelShape& shape) : RangedBox(shape) {
    test::randomInverseAp(m, 41, 1e-3, 3e-3);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      m.Cxvel[c] = 1.0, m.Cyvel[c] = 1.0, m.Czvel[c] = 1.0;
      m.Cf[c] = Gx * m.Cxcenter[c] + Gy * m.Cycenter[c] + Gz * m.Czcenter[c];
    }
  }
  // A direction in which a cell has no neighbour has no difference of p'.
  void expectShares(const std::function<Share(int)>& share) {
    correctCellVelocities(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double s = m.CinvAp[c] * m.Cvol[c];
      Share e = share(c);
      if (m.Ccellw[c] == 0 && m.Ccelle[c] == 0) e.u = 0.0;
      if (m.Ccells[c] == 0 && m.Ccelln[c] == 0) e.v = 0.0;
      if (m.Ccellb[c] == 0 && m.Ccellt[c] == 0) e.w = 0.0;
      ASSERT_NEAR(m.Cxvel[c], 1.0 - e.u * s * Gx, 1e-9) << c;
      ASSERT_NEAR(m.Cyvel[c], 1.0 - e.v * s * Gy, 1e-9) << c;
      ASSERT_NEAR(m.Czvel[c], 1.0 - e.w * s * Gz, 1e-9) << c;
    }
  }
};

test::BoxChannelShape threeByThree() {
  test::BoxChannelShape s;
  s.columnsX = 3, s.columnsY = 3, s.cellsPerColumn = 2;
  return s;
}

struct Case {
  const char* name;
  std::function<void(Model&)> set;
  std::function<Share(const Model&, int)> share;
  int columnsY = 3;  // of the one-cell columns
};

Share all(double f) { return {f, f, f}; }

TEST(CorrectionVariants, SelectionAndScales) {
  const std::vector<Case> cases = {
      {"base with F 388", [](Model& m) { m.ctl.F388Value = 0.5; }, [](const Model&, int) { return all(0.5); }},
      {"F 69 value 3 = 1: U and V", [](Model& m) { m.ctl.F69Value3 = 1; },
       [](const Model&, int) { return Share{1, 1, 0}; }},
      {"F 69 value 3 = 2: nothing", [](Model& m) { m.ctl.F69Value3 = 2; },
       [](const Model&, int) { return all(0); }},
      {"1: wet cells", [](Model& m) { m.ctl.F157Option = 1; }, [](const Model&, int) { return all(1); }},
      {"1 with F 69 value 3 = 1: W left", [](Model& m) { m.ctl.F157Option = 1, m.ctl.F69Value3 = 1; },
       [](const Model&, int) { return Share{1, 1, 0}; }},
      {"3: deep columns", [](Model& m) { m.ctl.F157Option = 3; }, [](const Model&, int) { return all(1); }},
      {"6: a quarter of F 86 deep", [](Model& m) { m.ctl.F157Option = 6, m.ctl.F86Value = 2.0; },
       [](const Model&, int) { return all(0.25); }},
      {"6: deeper than F 86", [](Model& m) { m.ctl.F157Option = 6, m.ctl.F86Value = 0.1; },
       [](const Model&, int) { return all(1); }},
      {"7", [](Model& m) { m.ctl.F157Option = 7; }, [](const Model&, int) { return all(1); }},
      {"8: no closed faces", [](Model& m) { m.ctl.F157Option = 8; }, [](const Model&, int) { return all(1); }},
      {"9 without the slide state", [](Model& m) { m.ctl.F157Option = 9; },
       [](const Model&, int) { return all(1); }},
      {"9 with Cdebug 0.5",
       [](Model& m) {
         m.ctl.F157Option = 9;
         m.Cdebug.allocate(m.ctl.MaxCeller);
         for (int c = 1; c <= m.grid.NoCells; ++c) m.Cdebug[c] = 0.5;
       },
       [](const Model&, int) { return all(0.125); }},
      {"10: corner columns lose the horizontal", [](Model& m) { m.ctl.F157Option = 10; },
       [](const Model& m, int c) {
         const bool corner = (m.Ccellw[c] == 0 || m.Ccelle[c] == 0) && (m.Ccells[c] == 0 || m.Ccelln[c] == 0);
         return corner ? Share{0, 0, 1} : all(1);
       }},
      {"11", [](Model& m) { m.ctl.F157Option = 11; }, [](const Model&, int) { return all(1); }},
      {"20 without links: as 10", [](Model& m) { m.ctl.F157Option = 20; },
       [](const Model& m, int c) {
         const bool corner = (m.Ccellw[c] == 0 || m.Ccelle[c] == 0) && (m.Ccells[c] == 0 || m.Ccelln[c] == 0);
         return corner ? Share{0, 0, 1} : all(1);
       }},
      {"30 with F 36 = 11: not the top cells", [](Model& m) { m.ctl.F157Option = 30, m.ctl.FreeSurfaceAlgorithm = 11; },
       [](const Model& m, int c) { return m.Ccellt[c] == 0 ? all(0) : all(1); }},
      {"30 without F 36 = 11: nothing", [](Model& m) { m.ctl.F157Option = 30; },
       [](const Model&, int) { return all(0); }},
      {"50 with triangle flags", [](Model& m) { m.ctl.F157Option = 50; }, [](const Model&, int) { return all(1); }},
      {"50 without triangle flags: nothing",
       [](Model& m) {
         m.ctl.F157Option = 50;
         m.Ctrekant = Array<int>();
       },
       [](const Model&, int) { return all(0); }},
      {"F 291 under a wide column",
       [](Model& m) {
         m.ctl.F291Value3 = 2, m.ctl.F69Value3 = 1;  // (the base form takes precedence)
         m.Barea[1] *= 2.0;
       },
       [](const Model& m, int c) { return m.Cbedcell[c] == 1 ? all(0.25) : all(1); }},
      {"unknown 12: nothing", [](Model& m) { m.ctl.F157Option = 12; }, [](const Model&, int) { return all(0); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Box b(threeByThree());
    k.set(b.m);
    b.expectShares([&](int c) { return k.share(b.m, c); });
  }
}

// One-cell columns: shallow water.
test::BoxChannelShape oneCellColumns(int x, int y, double depth = 0.2) {
  test::BoxChannelShape s;
  s.columnsX = x, s.columnsY = y, s.cellsPerColumn = 1, s.waterLevel = depth;
  return s;
}

TEST(CorrectionVariants, ShallowAndEdgeCells) {
  const std::vector<Case> cases = {
      // 3: a one-cell column has no depth below its top cell: no U, V, W.
      {"3: one-cell columns", [](Model& m) { m.ctl.F157Option = 3; }, [](const Model&, int) { return all(0); }},
      // 1: thin cells only where all four sides have neighbours.
      {"1: thin cells", [](Model& m) { m.ctl.F157Option = 1, m.ctl.F86Value = 1.0; },
       [](const Model& m, int c) { return test::cellPosition(m, c).i == 1 && test::cellPosition(m, c).j == 1 ? all(1) : all(0); }},
      // 2: the bed cell needs two horizontal neighbours (not the ends of a row).
      {"2: bed cells with two neighbours", [](Model& m) { m.ctl.F157Option = 2; },
       [](const Model& m, int c) { return test::cellPosition(m, c).i == 1 ? all(1) : all(0); }, 1},
      // 50: one-cell columns that lack a side take half.
      {"50", [](Model& m) { m.ctl.F157Option = 50; },
       [](const Model& m, int c) {
         const test::CellPosition p = test::cellPosition(m, c);
         return p.i == 1 && p.j == 1 ? all(1) : all(0.5);
       }},
      // 7: thin cells without a closed side face.
      {"7: thin, one side closed",
       [](Model& m) {
         m.ctl.F157Option = 7, m.ctl.MinDepth = 1.0;
         m.Farea[m.Csurfw[test::cellAt(m, 1, 1, 0)]] = 0.0;
       },
       [](const Model& m, int c) {
         // The closed face is a side of the centre cell and of its west neighbour.
         const int centre = test::cellAt(m, 1, 1, 0);
         return c == centre || c == m.Ccellw[centre] ? all(0) : all(1);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Box b(oneCellColumns(3, k.columnsY));
    k.set(b.m);
    b.expectShares([&](int c) { return k.share(b.m, c); });
  }
}

TEST(CorrectionVariants, ShallowColumnsLimitedByTheBedShear) {
  // Wide flat cells: twice the depth below the top cell over the width of
  // the bed face is 0.02, a shallow column. Its U and V changes stay within
  // sqrt(k) 4.54 (2H / ks)^(1/6) of the bed cell; W is not corrected.
  test::BoxChannelShape shape;
  shape.columnsX = 3, shape.columnsY = 2, shape.cellsPerColumn = 2, shape.waterLevel = 0.4;
  shape.dx = shape.dy = 10.0;
  Box b(shape);
  Model& m = b.m;
  m.ctl.F157Option = 3;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen[c] = 1e-4, m.Croughness[c] = 0.05, m.Cf[c] *= 100.0;
  correctCellVelocities(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int bed = m.Ccellb[c] == 0 ? c : m.Ccellb[c];
    const double H = m.Ckdist[bed];
    const double L = 0.01 * 4.54 * std::pow(2.0 * H / 0.05, 0.166667);
    const double s = m.CinvAp[c] * m.Cvol[c] * 100.0;
    EXPECT_NEAR(m.Cxvel[c], 1.0 - std::clamp(s * Gx, -L, L), 1e-9) << c;
    EXPECT_NEAR(m.Cyvel[c], 1.0 - std::clamp(s * Gy, -L, L), 1e-9) << c;
    EXPECT_EQ(m.Czvel[c], 1.0) << c;
  }
  EXPECT_NEAR(m.Cxvel[1], 1.0 - 0.01 * 4.54 * std::pow(2.0 * m.Ckdist[1] / 0.05, 0.166667), 1e-9);  // limited
}

TEST(CorrectionVariants, EdgeCellLimitedToAFifthOfItsSpeed) {
  // Two one-cell columns in a row: each has only one horizontal neighbour
  // and is corrected in the horizontal only, with Ax^2 for both directions
  // (row 5) and the U change limited to 0.2 |U|.
  for (double change : {-0.5, 0.5}) {
    SCOPED_TRACE(change);
    Box b(oneCellColumns(2, 1));
    Model& m = b.m;
    m.ctl.F157Option = 5;
    const int c = 1, e = m.Ccelle[c];
    const double Ax = m.Careax[c];
    // p'(e) - p'(c) that makes the computed change `change`.
    for (int x = 1; x <= m.grid.NoCells; ++x) m.Cf[x] = 0.0;
    m.Cf[e] = change * m.Cvol[c] / (m.CinvAp[c] * Ax * Ax * m.Cdxdi[c]);
    correctCellVelocities(m, c, c);
    EXPECT_NEAR(m.Cxvel[c], 1.0 - std::copysign(0.2, change), 1e-12);
    EXPECT_EQ(m.Czvel[c], 1.0);
  }
  // Row 4: the same cell with Careax Careay for both directions, unlimited.
  Box b(oneCellColumns(2, 1));
  Model& m = b.m;
  m.ctl.F157Option = 4;
  const int c = 1;
  correctCellVelocities(m, c, c);
  const double dpi = m.Cf[m.Ccelle[c]] - m.Cf[c];
  EXPECT_NEAR(m.Cxvel[c], 1.0 - m.CinvAp[c] * m.Careax[c] * m.Careay[c] * m.Cdxdi[c] * dpi / m.Cvol[c], 1e-12);
  EXPECT_EQ(m.Czvel[c], 1.0);
}

TEST(CorrectionVariants, ThinFacesAreSteppedOver) {
  // A correction quadratic in x tells central, forward and backward
  // differences apart: 2x, 2x + 1, 2x - 1 (per unit cell).
  Box b(oneCellColumns(4, 2));
  Model& m = b.m;
  m.ctl.F157Option = 10, m.ctl.F69Value3 = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = m.Cxcenter[c] * m.Cxcenter[c];
  const int c = test::cellAt(m, 1, 0, 0), d = test::cellAt(m, 2, 0, 0);
  m.Farea[m.Csurfw[c]] = 1e-6;  // a thin west face: the difference looks east
  m.Farea[m.Csurfe[d]] = 1e-6;  // a thin east face: it looks west
  correctCellVelocities(m, 1, m.grid.NoCells);
  auto change = [&](int x, double dpi) { return m.CinvAp[x] * m.Careax[x] * m.Careax[x] * m.Cdxdi[x] * dpi / m.Cvol[x]; };
  const double xc = m.Cxcenter[c], xd = m.Cxcenter[d];
  EXPECT_NEAR(m.Cxvel[c], 1.0 - change(c, 2.0 * xc + 1.0), 1e-12);
  EXPECT_NEAR(m.Cxvel[d], 1.0 - change(d, 2.0 * xd - 1.0), 1e-12);
}

TEST(CorrectionVariants, ClosedFaceHalvesTheOneSidedDifference) {
  Box b(oneCellColumns(2, 1));
  Model& m = b.m;
  m.ctl.F157Option = 8;
  const int c = 1;
  m.Farea[m.Csurfw[c]] = 0.0;  // the boundary face on the side without a neighbour
  correctCellVelocities(m, 1, m.grid.NoCells);
  EXPECT_NEAR(m.Cxvel[c], 1.0 - 0.5 * m.CinvAp[c] * m.Cvol[c] * Gx, 1e-9);
  EXPECT_NEAR(m.Cxvel[m.Ccelle[c]], 1.0 - m.CinvAp[2] * m.Cvol[2] * Gx, 1e-9);
}

TEST(CorrectionVariants, LinkedNeighboursCloseTheDifference) {
  test::BoxChannelShape shape = oneCellColumns(3, 1);
  shape.beforeAllocation = [](Model& m) { m.ctl.PressureGradientMode = 20; };
  Box b(shape);
  Model& m = b.m;
  ASSERT_FALSE(m.Clink1.null());
  m.ctl.F157Option = 20;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = m.Cxcenter[c] * m.Cxcenter[c];
  // The east cell links east to the west cell, as across a periodic edge.
  const int w = test::cellAt(m, 0, 0, 0), e = test::cellAt(m, 2, 0, 0);
  m.Clink1[e] = w;
  // Without a north or south neighbour only the links keep the corner rule off.
  m.Clink3[e] = w, m.Clink4[e] = w;
  correctCellVelocities(m, e, e);
  const double dpi = 0.5 * (m.Cf[w] - m.Cf[m.Ccellw[e]]);
  EXPECT_NEAR(m.Cxvel[e], 1.0 - m.CinvAp[e] * m.Careax[e] * m.Careax[e] * m.Cdxdi[e] * dpi / m.Cvol[e], 1e-12);
}

}  // namespace
}  // namespace nivra
