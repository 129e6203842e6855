// The limiters and column kernels around the corrections of the pressure
// step: supercritical columns, the neighbour clamp of the correction, the
// wetted-edge pressure limiter, the vertical limiters and the vertical
// fluxes from continuity.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

using Box = test::RangedBox;

test::BoxChannelShape shape(int x, int y, int cells, double depth, double dx = 1.0) {
  test::BoxChannelShape s;
  s.columnsX = x, s.columnsY = y, s.cellsPerColumn = cells, s.waterLevel = depth, s.dx = dx, s.dy = dx;
  return s;
}

TEST(SupercriticalColumns, ColumnWrittenOut) {
  // Columns of three cells 0.5 m high: g H = 9.81 x 1.5 = 14.715 m2/s2.
  struct Column {
    const char* name;
    double u[3], v[3];
    bool supercritical;
  };
  const Column columns[] = {
      {"4 m/s throughout", {4.0, 4.0, 4.0}, {0.0, 0.0, 0.0}, true},
      {"3 m/s throughout", {3.0, 3.0, 3.0}, {0.0, 0.0, 0.0}, false},
      {"4 m/s as speed of (2.4, 3.2)", {2.4, 2.4, 2.4}, {3.2, 3.2, 3.2}, true},
      {"mean of 3, 4 and 5 m/s", {3.0, -4.0, 5.0}, {0.0, 0.0, 0.0}, true},
      {"mean of 3, 3.5 and 4.5 m/s", {3.0, 3.5, 4.5}, {0.0, 0.0, 0.0}, false},  // 3.667^2 = 13.4
  };
  const double P[3] = {14000.0, 9000.0, 3000.0}, correction[3] = {12.0, -3.0, 6.0};
  for (const Column& col : columns) {
    SCOPED_TRACE(col.name);
    Box b(shape(2, 1, 3, 1.5));
    Model& m = b.m;
    const auto cells = b.column(1);
    ASSERT_EQ(cells.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      const int x = cells[k];
      ASSERT_NEAR(m.Ckdist[x], 0.25, 1e-9);
      m.Cxvel[x] = col.u[k], m.Cyvel[x] = col.v[k], m.Pres[x] = P[k], m.Cf[x] = correction[k];
    }
    supercriticalColumns(m);
    for (int k = 0; k < 3; ++k) {
      const int x = cells[k];
      EXPECT_DOUBLE_EQ(m.Pres[x], col.supercritical ? (14000.0 + 9000.0 + 3000.0) / 3.0 : P[k]) << k;
      EXPECT_DOUBLE_EQ(m.Cf[x], col.supercritical ? 5.0 : correction[k]) << k;
    }
    // The other column is at rest and keeps its values.
    for (int x : b.column(2)) EXPECT_EQ(m.Pres[x], 0.0);
  }
}

TEST(PressureLimiters, NumericExamples) {
  struct Case {
    const char* name;
    double expected, got;
  };
  std::vector<Case> cases;
  {
    // The neighbour clamp: a cell with one neighbour of p' = 10 Pa in a
    // column of 1 m2 stays within [-971, 991] Pa.
    Box b(shape(2, 1, 1, 1.0));
    Model& m = b.m;
    const int c = b.column(1)[0], n = m.Ccelle[c];
    for (double start : {5000.0, -5000.0, 500.0}) {
      m.Cf[c] = start, m.Cf[n] = 10.0;
      clampToNeighbourRange(m);
      cases.push_back({"one neighbour of 10 Pa", std::clamp(start, -971.0, 991.0), m.Cf[c]});
    }
  }
  {
    // A cell with four horizontal neighbours is left alone.
    Box b(shape(3, 3, 1, 1.0));
    Model& m = b.m;
    const int c = test::cellAt(m, 1, 1, 0);
    m.Cf[c] = 1e6;
    clampToNeighbourRange(m);
    cases.push_back({"four neighbours", 1e6, m.Cf[c]});
  }
  {
    // The wetted-edge limiter: off with F 136 = 0; with 0.01 a one-cell
    // column with one east neighbour of equal Cidist 2 m stays within
    // 9810 x 0.01 x 4 = 392.4 Pa of its pressure.
    Box b(shape(2, 1, 1, 0.3, 4.0));
    Model& m = b.m;
    const int c = b.column(1)[0], e = m.Ccelle[c];
    ASSERT_NEAR(m.Cidist[c], 2.0, 1e-12);
    m.Pres[c] = 1000.0, m.Pres[e] = 0.0;
    limitPressureAndVertical(m);
    cases.push_back({"F 136 = 0", 1000.0, m.Pres[c]});
    m.ctl.F136Value = 0.01;
    limitPressureAndVertical(m);
    cases.push_back({"F 136 = 0.01", 392.4, m.Pres[c]});
    cases.push_back({"F 136 = 0.01, the neighbour", 0.0, m.Pres[e]});
  }
  {
    // Of two neighbours equally near, the east one bounds the cell (the
    // corner cell, limited before its neighbours).
    Box b(shape(2, 2, 1, 0.3, 4.0));
    Model& m = b.m;
    const int c = test::cellAt(m, 0, 0, 0, 4.0, 4.0), e = m.Ccelle[c], n = m.Ccelln[c];
    ASSERT_LT(c, std::min(e, n));
    m.ctl.F136Value = 0.01;
    m.Pres[n] = 0.0, m.Pres[c] = 1000.0, m.Pres[e] = 2000.0;
    limitPressureAndVertical(m);
    cases.push_back({"equally near neighbours", 2000.0 - 392.4, m.Pres[c]});
  }
  for (const Case& k : cases) EXPECT_NEAR(k.got, k.expected, 1e-9) << k.name;
}

TEST(PressureLimiters, VerticalVelocityAndFlux) {
  struct Case {
    const char* name;
    int option;
    double depth, dx;
  };
  for (const Case& k : {Case{"0.05 S", 1, 1.0, 1.0}, Case{"h / size", 2, 1.0, 1.0}, Case{"flat cells", 3, 0.2, 10.0},
                        Case{"deep cells", 3, 1.0, 1.0}, Case{"off", 4, 1.0, 1.0}}) {
    SCOPED_TRACE(k.name);
    Box b(shape(2, 1, 2, k.depth, k.dx));
    Model& m = b.m;
    m.ctl.F203Option = k.option;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.6, m.Cyvel[c] = 0.8, m.Czvel[c] = 5.0;  // |U| = 1
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = -1e4;
    limitPressureAndVertical(m);
    const auto cells = b.column(1);
    ASSERT_EQ(cells.size(), 2u);
    const int lower = cells[0], upper = cells[1], face = m.Csurft[lower];
    double L = -1.0;
    if (k.option == 1) L = 0.1;
    if (k.option == 2) L = m.Ckdist[lower] / m.Cidist[lower];
    const double r = (m.Ckdist[lower] + m.Ckdist[upper]) /
                     (m.Cidist[lower] + m.Cjdist[lower] + m.Cidist[upper] + m.Cjdist[upper]);
    if (k.option == 3 && r < 0.01) L = r;
    if (k.option == 3) {
      EXPECT_EQ(L > 0.0, k.dx > 1.0);
    }
    if (L < 0.0) {
      EXPECT_EQ(m.Czvel[lower], 5.0);
      EXPECT_EQ(m.Fflux[face], -1e4);
    } else {
      EXPECT_NEAR(m.Czvel[lower], L, 1e-12);
      EXPECT_NEAR(m.Czvel[upper], L, 1e-12);
      EXPECT_NEAR(m.Fflux[face], -1000.0 * m.Farea[face] * L, 1e-9);  // 100 kg/s per m2 for 0.1 m/s
    }
    // Lateral faces are never limited.
    EXPECT_EQ(m.Fflux[m.Csurfe[lower]], -1e4);
  }
}

// ---- vertical fluxes from continuity ----

TEST(VerticalFluxFromContinuity, NumericExamples) {
  Box b(shape(1, 1, 2, 1.0));
  Model& m = b.m;
  const auto cells = b.column(1);
  const int bed = cells[0], top = cells[1];
  const int between = m.Csurft[bed], bedFace = m.Csurfb[bed];
  // Mode 3: defects -2 (top) and +2 (bed): 2 kg/s up through the face
  // between them, nothing through the bed.
  m.ctl.F69Value4 = 3;
  m.Csource[top] = -2.0, m.Csource[bed] = 2.0;
  m.Fflux[between] = 7.0, m.Fflux[bedFace] = 7.0;
  verticalFluxFromContinuity(m);
  EXPECT_DOUBLE_EQ(m.Fflux[between], 2.0);
  EXPECT_DOUBLE_EQ(m.Fflux[bedFace], 0.0);
  EXPECT_NEAR(m.Czvel[bed], 0.0005 * 2.0 / m.Farea[between], 1e-15);
  // Mode 4 balances defects +3 and -1 to about +2 and -2 first.
  m.ctl.F69Value4 = 4;
  m.Csource[top] = -1.0, m.Csource[bed] = 3.0;
  verticalFluxFromContinuity(m);
  EXPECT_NEAR(m.Csource[top], -2.0, 1e-9);
  EXPECT_NEAR(m.Csource[bed], 2.0, 1e-9);
  // Other modes change nothing.
  for (int mode : {0, 6, -1}) {
    m.ctl.F69Value4 = mode;
    m.Fflux[between] = 7.0, m.Czvel[top] = 0.3;
    verticalFluxFromContinuity(m);
    EXPECT_EQ(m.Fflux[between], 7.0) << mode;
    EXPECT_EQ(m.Czvel[top], 0.3) << mode;
  }
}

// Random horizontal fluxes, no vertical ones, and their defects.
struct HorizontalFlow : Box {
  HorizontalFlow() : Box(shape(4, 3, 4, 2.0)) {
    test::randomInteriorFluxes(m, 17, 30.0);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s)
      if (m.Ftype1[s] == 6 || m.Ftype2[s] == 5) m.Fflux[s] = 0.0;
    pressure_fluxes(m);
  }
  double columnDefect(int b) const {
    double sum = 0.0;
    for (int x : column(b)) sum += m.Csource[x];
    return sum;
  }
};

TEST(VerticalFluxFromContinuity, FromTheSurfaceDownEveryCellBalances) {
  HorizontalFlow f;
  Model& m = f.m;
  m.ctl.F69Value4 = 3;
  verticalFluxFromContinuity(m);
  pressure_fluxes(m);
  // The bed faces carry what the columns lack.
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Csource[c], 0.0, 1e-12) << c;
  // W is the mean of each cell's two face fluxes.
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double Ft = m.Fflux[m.Csurft[c]], Fb = m.Fflux[m.Csurfb[c]];
    ASSERT_NEAR(m.Czvel[c], 0.0005 * (Ft + Fb) / m.Farea[m.Csurft[c]], 1e-15) << c;
  }
}

TEST(VerticalFluxFromContinuity, FromTheBedUpTheTopCellsKeepTheColumnDefect) {
  HorizontalFlow f;
  Model& m = f.m;
  std::vector<double> columns;
  for (int b = 1; b <= m.grid.NoColumns; ++b) columns.push_back(f.columnDefect(b));
  m.ctl.F69Value4 = 5;
  verticalFluxFromContinuity(m);
  pressure_fluxes(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double expected = m.Ccellt[c] == 0 ? columns[m.Cbedcell[c] - 1] : 0.0;
    ASSERT_NEAR(m.Csource[c], expected, 1e-12) << c;
  }
}

TEST(VerticalFluxFromContinuity, RelaxedAndOwnDefectModes) {
  HorizontalFlow f;
  Model& m = f.m;
  // Mode 1: a fifth of the way to the balancing fluxes of mode 3.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Czvel[c] = 0.01;
  std::vector<double> defects(m.Csource.data(), m.Csource.data() + m.grid.NoCells + 1);
  m.ctl.F69Value4 = 1;
  verticalFluxFromContinuity(m);
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    double S = 0.0;
    const auto cells = f.column(b);
    for (auto x = cells.rbegin(); x != cells.rend(); ++x) {
      S -= defects[*x];
      ASSERT_NEAR(m.Fflux[m.Csurfb[*x]], 0.2 * S, 1e-12);
      const double w = 0.0005 * (m.Fflux[m.Csurft[*x]] + m.Fflux[m.Csurfb[*x]]) / m.Farea[m.Csurft[*x]];
      ASSERT_NEAR(m.Czvel[*x], 0.8 * 0.01 + 0.2 * w, 1e-15);
    }
  }
  // Mode 2: W from each cell's own defect, the faces between from W.
  m.ctl.F69Value4 = 2;
  verticalFluxFromContinuity(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double A = m.Farea[m.Csurft[c]];
    ASSERT_NEAR(m.Czvel[c], -0.001 * defects[c] / A, 1e-15);
    if (const int up = m.Ccellt[c]; up > 0) {
      ASSERT_NEAR(m.Fflux[m.Csurft[c]], 500.0 * (m.Czvel[c] + m.Czvel[up]) * A, 1e-12);
    }
  }
}

}  // namespace
}  // namespace nivra
