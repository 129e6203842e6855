// The surface heat balance of the water temperature (component 0) and the
// bed exchange with its table per bed column: the balance against its terms
// worked out here, a closed pool in time steps warmed by the irradiance
// alone and cooled by a colder air, and the fixed-point iteration of the
// bed model with its running values carried from column to column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "discretisation/equation/equation.h"
#include "model/equation_state.h"
#include "quality_column.h"
#include "waterquality/quality_terms.h"
#include "waterquality/waterquality.h"
#include "support/timei_series.h"

namespace nivra {
namespace {

using test::QualityColumn;
using test::QualityPool;

WaterQualityRecord record(int type, int component, std::initializer_list<int> ints,
                          std::initializer_list<double> reals) {
  WaterQualityRecord r;
  r.component = component;
  r.type = type;
  std::copy(ints.begin(), ints.end(), r.ints.begin());
  std::copy(reals.begin(), reals.end(), r.reals.begin());
  return r;
}

double K4(double T) { return std::pow(T + 273.0, 4); }
double es(double Tw) { return 4.596 * std::exp(17.27 * Tw / (237.3 + Tw)); }

// ---- the surface heat balance on the column of three cells ----

void weather(Model& m, double Ta, double Is, double W) {
  for (Array<double>* a : {&m.TimeiTime, &m.TimeiWqInput, &m.TimeiCompConc})
    if (a->null()) {
      ASSERT_TRUE(a->allocate(4));
    }
  if (m.TimeiWind.null()) {
    ASSERT_TRUE(m.TimeiWind.allocate(4, 3));
  }
  test::markSeries(m, 2, {TimeiQuantity::WqInput, TimeiQuantity::CompConc, TimeiQuantity::Wind});
  // Two records: the weather changes linearly from the first to the second.
  m.TimeiTime[0] = 0.0, m.TimeiTime[1] = 100.0;
  m.TimeiCompConc[0] = Ta - 1.0, m.TimeiCompConc[1] = Ta + 1.0;
  m.TimeiWqInput[0] = Is, m.TimeiWqInput[1] = Is;
  m.TimeiWind(0, 0) = W, m.TimeiWind(1, 0) = W;
  m.flow.stime = 50.0;
}

TEST(SurfaceHeatBalance, TopCellsGetWhatTheTermsAddUpTo) {
  struct Case {
    const char* name;
    std::array<double, 6> p;
    double Ta, Is, W;
    int component;     // the record's component
    double topTw;      // component 0 in the top cell
    bool nothing;      // the balance adds nothing
  };
  const double Tb = 18.0;
  const std::vector<Case> cases = {
      {"every term", {0.9, 0.6, 10.0, 0.03, 0.97, 0.6}, 12.0, 250.0, 3.0, 0, 18.0, false},
      {"another component, temperature of 0", {0.9, 0.6, 10.0, 0.03, 0.97, 0.6}, 12.0, 250.0, 3.0, 2, 18.0, false},
      {"evaporation cools", {0.0, 0.0, 5.0, 1.0, 0.0, 0.0}, 12.0, 0.0, 2.0, 0, 18.0, false},
      // Tw = Ta, p3 = es(Tw), the incoming radiation equal to the water's own.
      {"balance", {0.0, 0.6, es(Tb), 0.0, 0.6 + 0.031 * std::sqrt(es(Tb)), 0.7}, Tb, 500.0, 3.0, 0, Tb, true},
  };
  for (const Case& k : cases) {
    QualityColumn col;
    Model& m = col.m;
    m.ctl.TimeStep = 10.0;
    m.ctl.TemperatureComponent = 1;
    weather(m, k.Ta, k.Is, k.W);
    const int top = col.cells[2];
    m.Cquality(0, top) = k.topTw;
    m.ctl.NoQRecords = 1;
    const auto& p = k.p;
    m.ctl.QRecord[0] = record(1060, k.component, {}, {p[0], p[1], p[2], p[3], p[4], p[5]});
    col.assemble(k.component);
    ASSERT_EQ(componentSources(m), 0);
    const double Tw = k.topTw;
    const double Qin = p[0] * k.Is + 0.0049 * (1.0 - p[3]) * (p[1] + 0.031 * std::sqrt(p[2])) * K4(k.Ta);
    const double Q = Qin - 0.0049 * p[4] * K4(Tw) - p[5] * k.W * (Tw - k.Ta) - k.W * (es(Tw) - p[2]);
    const double At = QualityColumn::Area;
    if (k.nothing) {
      EXPECT_NEAR(m.Csource[top], 0.0, 1e-9 * 1000.0 * At * 0.0049 * K4(Tw)) << k.name;
    } else {
      EXPECT_NEAR(m.Csource[top], 1000.0 * At * Q, 1e-9 * std::fabs(1000.0 * At * Q)) << k.name;
    }
    if (k.p[0] == 0.0 && k.p[4] == 0.0 && !k.nothing) {
      EXPECT_LT(m.Csource[top], 0.0) << k.name;
    }
    EXPECT_EQ(m.Csource[col.cells[0]], 0.0) << k.name;
    EXPECT_EQ(m.Csource[col.cells[1]], 0.0) << k.name;
    EXPECT_EQ(m.Cap[top], 7.0) << k.name;
  }
}

TEST(SurfaceHeatBalance, WithoutWeatherAddsNothingAndSaysSoOnce) {
  QualityColumn col;
  Model& m = col.m;
  m.ctl.TimeStep = 10.0;
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0] = record(1060, 0, {}, {0.9, 0.6, 10.0, 0.03, 0.97, 0.6});
  for (int n = 0; n < 2; ++n) {
    col.assemble(0);
    ASSERT_EQ(componentSources(m), 0);
    for (int c : col.cells) EXPECT_EQ(m.Csource[c], 0.0);
  }
  const std::string log = col.log();
  const auto at = log.find("no time series gives the weather");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.rfind("no time series gives the weather"), at);
}

// ---- a closed pool in time steps ----

// Only the absorbed share of the irradiance: the mean temperature rises by
// p1 Is dt / h in every step (in physical units, a flux over rho c h).
TEST(SurfaceHeatBalance, PoolWarmsByTheAbsorbedFluxEveryStep) {
  const double h = 1.5, dt = 600.0, p1 = 0.8, Is = 1e-3;
  QualityPool pool(2, 2, 3, h, dt, 1);
  Model& m = pool.m;
  m.ctl.TemperatureComponent = 1;
  pool.weather(10.0, Is, 0.0);
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0] = record(1060, 0, {}, {p1, 0.0, 0.0, 0.0, 0.0, 0.0});
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = 15.0;
  const double rise = p1 * Is * dt / h;
  for (int n = 1; n <= 5; ++n) {
    ASSERT_EQ(pool.step(), 0) << pool.log();
    EXPECT_NEAR(pool.mean(0), 15.0 + n * rise, 1e-9 * 15.0) << "step " << n;
  }
}

// Water at 20 deg C under air at 10 with wind (the radiation of the air all
// reflected, p4 = 1): conduction and evaporation cool it in every step.
TEST(SurfaceHeatBalance, WarmWaterUnderColderAirCoolsWithTheWind) {
  const double h = 1.5, dt = 600.0, W = 1e-5;
  QualityPool pool(1, 1, 2, h, dt, 1);
  Model& m = pool.m;
  m.ctl.TemperatureComponent = 1;
  pool.weather(10.0, 0.0, W);
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0] = record(1060, 0, {}, {0.0, 0.0, 10.0, 1.0, 0.0, 0.6});
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = 20.0;
  double before = pool.mean(0);
  ASSERT_EQ(pool.step(), 0) << pool.log();
  EXPECT_NEAR(before - pool.mean(0), (0.6 * W * 10.0 + W * (es(20.0) - 10.0)) * dt / h, 1e-6);
  for (int n = 2; n <= 20; ++n) {
    before = pool.mean(0);
    ASSERT_EQ(pool.step(), 0);
    EXPECT_LT(pool.mean(0), before) << "step " << n;
  }
}

// ---- the bed exchange ----

// The record's values p1 .. p9 in a record of type 2149.
WaterQualityRecord bedRecord(std::initializer_list<double> p, int rowB = 0, int rowA = 1, int rowX = 2) {
  return record(2149, 1, {0, rowB, rowA, rowX}, p);
}

TEST(BedExchange, IterationStopsWhenTheIterateSettlesOrFalls) {
  struct Case {
    const char* name;
    WaterQualityRecord q;
    double X, S1, S2, S3, A, B;
    int iterations;
  };
  const auto p = {0.5, 0.2, 0.3, 1.0, 2.0, 0.0, 0.4, 1.0, 1.0};
  // p1 = -0.5 lets B fall by halves from a large start: X doubles per
  // iteration until B settles near 2 S2.
  const auto halving = {-0.5, 1e3, 0.0, 1.0, 2.0, 0.0, 0.0, 1.0, 1.0};
  const std::vector<Case> cases = {
      {"falls at once", bedRecord(p), 50.0, 0.5, 1.0, 3.0, 0.0, 0.0, 1},
      {"rises, then falls", bedRecord(p), 1.0, 0.5, 1.0, 3.0, 0.0, 0.0, 2},
      {"B from an earlier column, settles", bedRecord(halving), 1.0, 0.0, 1.0, 1e33, 0.0, 1e10, 38},
      {"never settles: 100", bedRecord(halving), 1.0, 0.0, 1.0, 1e33, 0.0, 1e30, 100},
  };
  for (const Case& k : cases) {
    const quality::Reaction r{k.q};
    quality::BedRunning run{k.A, k.B};
    const quality::BedIterate it = quality::bedIteration(r, k.X, k.S1, k.S2, k.S3, run);
    EXPECT_EQ(it.iterations, k.iterations) << k.name;
    EXPECT_TRUE(std::isfinite(it.X) && std::isfinite(it.D)) << k.name;
    EXPECT_NEAR(it.X * it.D, k.S3, 1e-12 * k.S3) << k.name;  // the last iterate is S3 / D
  }
  // The first iteration from X = 50 by hand: c0 = 0.5 p5 / p4 = 1.
  const quality::Reaction r{cases[0].q};
  quality::BedRunning run;
  const quality::BedIterate it = quality::bedIteration(r, 50.0, 0.5, 1.0, 3.0, run);
  const double f = 1.0 / (0.2 * 50.0 + 1.0 + 1.0 / 50.0);
  const double B = 1.0, A = 0.5, D = (1.0 * B + 1.0 * 0.3 * A) * f * 50.0;
  EXPECT_DOUBLE_EQ(run.B, B);
  EXPECT_DOUBLE_EQ(run.A, A);
  EXPECT_DOUBLE_EQ(it.D, D);
  EXPECT_DOUBLE_EQ(it.X, 3.0 / D);
}

// Two bed columns: each column iterates from its table value (1 where it
// has none), stores B, A and the iterate in its rows, and the bed cell
// loses 1000 p2 Ab D with Ab its bed face (larger than the top face on the
// tilted bed of column 2); A and B go on from the first column into the
// second.
TEST(BedExchange, TableOfTwoColumnsCarriesTheRunningValues) {
  QualityPool pool(2, 1, 2, 2.0, 10.0, 2);
  Model& m = pool.m;
  if (m.Bcomp.null()) {
    ASSERT_TRUE(m.Bcomp.allocate(3, m.grid.NoColumns + 1));
  }
  ASSERT_EQ(m.grid.NoColumns, 2);
  const auto p = {0.5, 0.2, 0.3, 1.0, 2.0, 0.0, 0.4, 1.0, 1.0};
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0] = bedRecord(p);
  const quality::Reaction r{m.ctl.QRecord[0]};
  // Column 1 has a table value, column 2 none yet.
  m.Bcomp(0, 1) = 0.2, m.Bcomp(1, 1) = 0.1, m.Bcomp(2, 1) = 4.0;
  m.Bcomp(0, 2) = 0.3, m.Bcomp(1, 2) = 0.05, m.Bcomp(2, 2) = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = 0.5 + c, m.Cquality(1, c) = 2.0 + 0.1 * c;
  // Column 2 stands on a bed tilted by acos 0.8: its bed face is 2.5 m2
  // under a top face of 2 m2, and the exchange goes through the bed face.
  const double bedFace[3] = {0.0, 2.0, 2.5};
  m.Farea[m.Csurfb[m.Bcellt[2]]] = bedFace[2];
  for (int b = 1; b <= 2; ++b) {
    ASSERT_EQ(m.Farea[m.Csurft[m.Bcellt[b]]], 2.0) << b;
    ASSERT_EQ(m.Farea[m.Csurfb[m.Bcellt[b]]], bedFace[b]) << b;
  }
  ASSERT_TRUE(selectEquation(m, FirstQualityEquation + 1));
  clearCentreAndSource(m, 1, m.grid.NoCells);
  ASSERT_EQ(componentSources(m), 0);

  quality::BedRunning run;  // what the assembly must have carried
  for (int b = 1; b <= 2; ++b) {
    const int j = m.Bcellt[b];
    const double Ca = m.Cquality(0, j), C = m.Cquality(1, j);
    const double X0 = b == 1 ? 4.0 : 1.0;
    const double S1 = 0.3 * 0.5 * Ca + (b == 1 ? 0.1 : 0.05);
    const double S2 = 0.4 * Ca / 1.0 + (b == 1 ? 0.2 : 0.3);
    const quality::BedIterate it = quality::bedIteration(r, X0, S1, S2, 2.0 * C, run);
    EXPECT_GE(it.iterations, 1);
    EXPECT_EQ(m.Bcomp(0, b), run.B) << b;
    EXPECT_EQ(m.Bcomp(1, b), run.A) << b;
    EXPECT_EQ(m.Bcomp(2, b), it.X) << b;
    EXPECT_NEAR(m.Csource[j], -1000.0 * 0.2 * bedFace[b] * it.D, 1e-12 * std::fabs(m.Csource[j])) << b;
    EXPECT_EQ(m.Csource[m.Ccellt[j]], 0.0) << b;
  }
  // Without the carry, column 2 would start from A = B = 0 and differ.
  quality::BedRunning fresh;
  const int j2 = m.Bcellt[2];
  const quality::BedIterate alone =
      quality::bedIteration(r, 1.0, 0.3 * 0.5 * m.Cquality(0, j2) + 0.05, 0.4 * m.Cquality(0, j2) + 0.3,
                            2.0 * m.Cquality(1, j2), fresh);
  EXPECT_NE(alone.X, m.Bcomp(2, 2));
}

}  // namespace
}  // namespace nivra
