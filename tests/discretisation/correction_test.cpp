// The velocity, flux and pressure corrections of the pressure step.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "grid/grid.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

int logCount(const std::string& log, const std::string& word) {
  int n = 0;
  for (size_t at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) ++n;
  return n;
}

struct Channel : test::RangedBox {
  explicit Channel(const test::BoxChannelShape& shape = {}) : RangedBox(shape) {
    test::randomInverseAp(m, 31, 1e-3, 3e-3);
    test::randomInteriorFluxes(m, 32, 10.0);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.5, m.Cyvel[c] = 0.1, m.Czvel[c] = 0.01;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 9810.0 * (1.0 - m.Czcenter[c]);
  }
  std::vector<double> fluxes() const { return {m.Fflux.data(), m.Fflux.data() + m.grid.NoSurfaces + 1}; }
  std::vector<double> pressures() const { return {m.Pres.data(), m.Pres.data() + m.grid.NoCells + 1}; }
  void correct(int inner = 1) { correctVelocities(m, inner, 1, m.grid.NoSurfaces, 1, m.grid.NoCells); }
};

TEST(VelocityCorrection, UniformCorrectionOnlyRaisesThePressure) {
  Channel ch;
  Model& m = ch.m;
  const auto F = ch.fluxes();
  const auto P = ch.pressures();
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 40.0;
  m.eq.PressureRelax = 0.3;
  ch.correct();
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], F[s]) << s;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Cxvel[c], 0.5);
    ASSERT_EQ(m.Cyvel[c], 0.1);
    ASSERT_EQ(m.Czvel[c], 0.01);
    ASSERT_NEAR(m.Pres[c], P[c] + 12.0, 1e-9) << c;
  }
  // F 171 = 2 leaves the pressure to another step.
  m.ctl.F171Option = 2;
  const auto raised = ch.pressures();
  ch.correct();
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Pres[c], raised[c]);
}

TEST(VelocityCorrection, LinearCorrectionMovesVelocitiesByTheGradient) {
  // SIMPLE: u' = -(Vol / a_P) dp'/dx in every cell, one-sided differences
  // at the walls included (exact for a linear field); faces by their
  // coefficient times the difference across them.
  Channel ch;
  Model& m = ch.m;
  const double gx = 30.0, gy = -20.0, gz = 50.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = gx * m.Cxcenter[c] + gy * m.Cycenter[c] + gz * m.Czcenter[c];
  const auto F = ch.fluxes();
  ch.correct();
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double s = m.CinvAp[c] * m.Cvol[c];
    // (the generated cell heights hold their levels to about 1e-11)
    ASSERT_NEAR(m.Cxvel[c], 0.5 - s * gx, 1e-9) << c;
    ASSERT_NEAR(m.Cyvel[c], 0.1 - s * gy, 1e-9) << c;
    ASSERT_NEAR(m.Czvel[c], 0.01 - s * gz, 1e-9) << c;
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    if (c1 == 0 || c2 == 0) {
      ASSERT_EQ(m.Fflux[s], F[s]) << s;  // a boundary face keeps its flux
      continue;
    }
    const double d1 = m.Fdist1[s], d2 = m.Fdist2[s];
    const double a = 1000.0 * m.Farea[s] * m.Farea[s] * (d2 * m.CinvAp[c1] + d1 * m.CinvAp[c2]) / (d1 + d2);
    ASSERT_NEAR(m.Fflux[s], F[s] + a * (m.Cf[c1] - m.Cf[c2]), 1e-12) << s;
  }
}

TEST(VelocityCorrection, LinearCorrectionOnATurnedGrid) {
  // The same channel turned by 30 degrees in plan: the grid lines run
  // askew to x and y, so each velocity component takes its share of the
  // differences along both grid directions (the cross terms of the metric).
  // SIMPLE still moves u by -(Vol / a_P) dp'/dx.
  Channel ch;
  Model& m = ch.m;
  const double turn = M_PI / 6.0, cs = std::cos(turn), sn = std::sin(turn);
  for (int p = 1; p <= m.grid.NoPoints; ++p) {
    const double x = m.Px[p], y = m.Py[p];
    m.Px[p] = cs * x - sn * y;
    m.Py[p] = sn * x + cs * y;
  }
  ASSERT_EQ(metric(m), 0) << ch.box.log();
  const double gx = 30.0, gy = -20.0, gz = 50.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = gx * m.Cxcenter[c] + gy * m.Cycenter[c] + gz * m.Czcenter[c];
  ch.correct();
  int interior = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (!test::interiorCell(m, c)) continue;
    ++interior;
    const double s = m.CinvAp[c] * m.Cvol[c];
    ASSERT_NEAR(m.Cxvel[c], 0.5 - s * gx, 1e-9) << c;
    ASSERT_NEAR(m.Cyvel[c], 0.1 - s * gy, 1e-9) << c;
    ASSERT_NEAR(m.Czvel[c], 0.01 - s * gz, 1e-9) << c;
  }
  EXPECT_GT(interior, 0);
}

TEST(VelocityCorrection, NegativeNeighbourGivesNoDifference) {
  Channel ch;
  Model& m = ch.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 30.0 * m.Cxcenter[c];
  int c = 1;
  while (m.Ccelle[c] != 0) ++c;  // a cell on the east wall, with a west neighbour
  m.Ccelle[c] = -1;
  ch.correct();
  EXPECT_EQ(m.Cxvel[c], 0.5);
  EXPECT_NE(m.Cxvel[m.Ccellw[c]], 0.5);
}

TEST(VelocityCorrection, PressureFromTheDefectWithoutASolve) {
  Channel ch;
  Model& m = ch.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Csource[c] = c, m.Cf[c] = 100.0 * c;
  const auto F = ch.fluxes();
  const auto P = ch.pressures();
  for (int option : {100, 101, 5}) {
    SCOPED_TRACE(option);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = P[c];
    m.ctl.F258Option = option;
    ch.correct();
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double expected = option == 100 ? 0.2 * c : option == 101 ? P[c] + 0.2 * c : P[c];
      ASSERT_DOUBLE_EQ(m.Pres[c], expected) << c;
      ASSERT_EQ(m.Cxvel[c], 0.5);
    }
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], F[s]);
  }
}

TEST(VelocityCorrection, AllOutflowCellGetsASmallInflow) {
  Channel ch;
  Model& m = ch.m;
  m.ctl.AllOutflowCorrection = 1, m.ctl.InnerIterations = 3;
  m.flow.Iter = 7;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  // An inner cell and a cell on the south wall from which everything flows
  // out, and such a cell of a discharge group.
  const int inner = test::cellAt(m, 2, 1, 1), wall = test::cellAt(m, 3, 0, 1), grouped = test::cellAt(m, 4, 2, 1);
  for (int c : {inner, wall, grouped}) {
    m.Fflux[m.Csurfs[c]] = c == wall ? 0.0 : -1.0;
    m.Fflux[m.Csurfw[c]] = -1.0, m.Fflux[m.Csurfb[c]] = -1.0;
    m.Fflux[m.Csurfn[c]] = 1.0, m.Fflux[m.Csurfe[c]] = 1.0, m.Fflux[m.Csurft[c]] = 1.0;
  }
  m.Cgroup[grouped] = 2;
  ch.correct(2);  // not the last inner iteration: no warning
  EXPECT_DOUBLE_EQ(m.Fflux[m.Csurfs[inner]], 0.01);
  EXPECT_DOUBLE_EQ(m.Fflux[m.Csurfw[wall]], 0.01);  // the wall cell has no south neighbour
  EXPECT_DOUBLE_EQ(m.Fflux[m.Csurfs[grouped]], -1.0);
  EXPECT_EQ(logCount(ch.box.log(), "WarningSC"), 0);

  m.Fflux[m.Csurfs[inner]] = -1.0, m.Fflux[m.Csurfw[wall]] = -1.0;
  ch.correct(3);
  const int b = m.Cbedcell[inner], bw = m.Cbedcell[wall];
  const std::string log = ch.box.log();
  EXPECT_NE(log.find("WarningSC, Iter 7, [" + std::to_string(m.Bkooi[b]) + "," + std::to_string(m.Bkooj[b]) +
                     "], corrected direction of flows(" + std::to_string(inner) + ")\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("corrected direction of floww(" + std::to_string(wall) + ")\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[" + std::to_string(m.Bkooi[bw]) + "," + std::to_string(m.Bkooj[bw]) + "]"), std::string::npos);
  // Cells of a discharge group, and cells through which nothing flows, are left alone.
  EXPECT_EQ(logCount(log, "WarningSC"), 2);
}

TEST(VelocityCorrection, TopPressuresOfTheSurfaceMode) {
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 2;
  Channel ch(shape);
  Model& m = ch.m;
  m.ctl.FreeSurfaceAlgorithm = 11, m.ctl.F157Option = 30;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 0.0;
  ch.correct();
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellt[c] == 0) {
      EXPECT_NEAR(m.Pres[c], m.Pres[m.Ccellb[c]] / 3.0, 1e-6) << c;
    }
}

TEST(VelocityCorrection, CorrectionClampedFirstAtTheBlockEdge) {
  test::BoxChannelShape shape;
  shape.columnsX = 2, shape.columnsY = 1, shape.cellsPerColumn = 1;
  Channel ch(shape);
  Model& m = ch.m;
  const int c = 1, n = m.Ccelle[c];
  m.Cf[c] = 5000.0, m.Cf[n] = 10.0;
  m.ctl.F372Option = 1, m.eq.PressureRelax = 1.0;
  const auto P = ch.pressures();
  ch.correct();
  EXPECT_DOUBLE_EQ(m.Cf[c], 991.0);
  EXPECT_DOUBLE_EQ(m.Pres[c], P[c] + 991.0);
}

TEST(VelocityCorrection, SlideBlockPressuresBetweenZeroAndHydrostatic) {
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 4, shape.waterLevel = 2.0;
  Channel ch(shape);
  Model& m = ch.m;
  m.ctl.F372Option = 2, m.flow.SlideBlockActive = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cf[c] = 0.0;
    m.Pres[c] = c % 3 == 0 ? -500.0 : 9810.0 * (2.0 - m.Czcenter[c]) + (c % 2 ? 300.0 : -300.0);
  }
  ch.correct();
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double hydrostatic = 9810.0 * (2.0 - m.Czcenter[c]);
    EXPECT_GE(m.Pres[c], 0.0) << c;
    EXPECT_LE(m.Pres[c], hydrostatic + 1e-6) << c;
    if (c % 3 != 0 && c % 2 == 0) {
      EXPECT_NEAR(m.Pres[c], hydrostatic - 300.0, 1e-9) << c;
    }
  }
}

TEST(VelocityCorrection, LevelUpdateFollowsTheColumnMeans) {
  test::BoxChannelShape shape;
  shape.columnsX = 3, shape.columnsY = 1;
  shape.beforeAllocation = [](Model& m) { m.ctl.InflowZoneMode = 1; };
  Channel ch(shape);
  Model& m = ch.m;
  m.ctl.RelaxCoeff[4] = 0.5;
  // Column means of p' 10, 40 and 100 Pa from west to east.
  const double mean[3] = {10.0, 40.0, 100.0};
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int i = test::cellPosition(m, c).i, k = test::cellPosition(m, c).k;
    m.Cf[c] = mean[i] + (k - 1) * 2.0;  // levels 0, 1, 2 around the mean
  }
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bwork5a0[b] = 1.0;
  ch.correct();
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    const int i = test::cellPosition(m, m.Bcellt[b]).i;
    double D = 0.0;
    int k = 0;
    for (int x : {i - 1, i + 1})
      if (x >= 0 && x < 3) D += mean[i] - mean[x], ++k;
    EXPECT_NEAR(m.Bwork5a0[b], 1.0 + 0.0001019 * D / k * 0.5, 1e-12) << b;
  }
}

}  // namespace
}  // namespace nivra
