// Sediment at the open boundaries: the inflow groups bring water of a
// given concentration into the concentration equations and the run sums,
// the time series and the recirculation set that concentration, the
// "inspace" polynomial spreads it over the inflow face, and the outflow
// groups take water out of the bottom cells.
#include <gtest/gtest.h>

#include <cmath>

#include "bed_grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "sediment/sediment.h"
#include "sediment/transport/bed_concentration.h"
#include "sediment/transport/inflow_conc.h"
#include "support/timei_series.h"

namespace nivra {
namespace {

// The row of three columns between inflow group 1 and outflow group 2.
struct Boundaries : test::BoundaryRow {
  static constexpr double Q = 300.0, Dt = 10.0;  // l/s, s
  explicit Boundaries(const std::function<void(Model&)>& setup = {})
      : BoundaryRow(Q, [&setup](Model& m) {
          m.ctl.TimeStep = Dt;
          m.ctl.MaxNestedElements = 4;
          if (setup) setup(m);
        }) {}
  double inflowConc(int level) const { return m.Csource[cell(1, level)] / m.Cap[cell(1, level)]; }
};

TEST(InflowConc, TimeInterpolation) {
  const double t[2] = {0.0, 3600.0};
  const TimeWeight mid = timeWeight(t, 2, 900.0);
  EXPECT_EQ(mid.r, 1);
  EXPECT_DOUBLE_EQ(mid.w, 0.75);
  EXPECT_DOUBLE_EQ(timeWeight(t, 2, 7200.0).w, 0.0);   // after the last record: the last holds
  EXPECT_DOUBLE_EQ(timeWeight(t, 2, -100.0).w, 1.0);   // before the first: the first
  EXPECT_EQ(timeWeight(t, 1, 900.0).r, 0);             // a single record always
}

// The sediment brought in over a run is the sum of Farea q C dt SedDensity.
TEST(InflowConc, MassBroughtInOverARun) {
  Boundaries g([](Model& m) {
    m.ctl.NoMDataSets = 1;
    m.ctl.mInflowConc(1, 1) = 0.002;
  });
  const int steps = 5;
  for (int n = 0; n < steps; ++n) ASSERT_EQ(inflowConcOneSize(g.m), 0);
  const double perStep = 2 * (0.5 * Boundaries::Q / 1.0 * 0.002 * Boundaries::Dt * 2.65);
  EXPECT_NEAR(g.m.sed.SedInflowMass, steps * perStep, 1e-9);
  ASSERT_EQ(g.m.sed.SizeInflowMass.size(), 2u);
  EXPECT_NEAR(g.m.sed.SizeInflowMass[1], steps * perStep, 1e-9);
  for (int level = 1; level <= 2; ++level) {
    EXPECT_NEAR(g.m.Cap[g.cell(1, level)], steps * 0.5 * Boundaries::Q, 1e-9);
    EXPECT_NEAR(g.inflowConc(level), 0.002, 1e-15);
  }
  EXPECT_NEAR(g.m.BgroupFlow[1], steps * 0.5 * Boundaries::Q, 1e-9);  // the bottom cell only
  EXPECT_EQ(g.m.flow.GroupDischarge[1], Boundaries::Q);
  EXPECT_EQ(g.m.Cap[g.cell(3, 1)], 0.0);  // nothing enters at the outflow
}

TEST(InflowConc, SeveralSizesOnlyInATransientSedimentRun) {
  for (int mode : {0, 1}) {
    Boundaries g([mode](Model& m) {
      m.ctl.NoSizes = 2;
      m.ctl.SedDiameter[2] = 0.0005;
      m.ctl.TransientSediment = mode;
      m.ctl.NoMDataSets = 2;
      m.ctl.mInflowConc(1, 1) = 0.001;
      m.ctl.mInflowConc(1, 2) = 0.003;
    });
    for (int s = 1; s <= 2; ++s) ASSERT_EQ(inflowConcSizes(g.m, s), 0);
    const double per = 0.5 * Boundaries::Q * Boundaries::Dt * 2.65 * 2;
    EXPECT_NEAR(g.m.sed.SedInflowMass, mode * per * 0.004, 1e-9) << "F 37 = " << mode;
    if (mode == 0) continue;
    EXPECT_NEAR(g.m.sed.SizeInflowMass[2], per * 0.003, 1e-9);
    EXPECT_NEAR(g.m.Csource_size(2, g.cell(1, 2)), 0.5 * Boundaries::Q * 0.003, 1e-12);
    EXPECT_NEAR(g.m.BgroupFlow[1], 0.5 * Boundaries::Q, 1e-12);  // counted for size 1 only
  }
}

// F 202: one size spread over the depth by the log profile above the
// lowest bed of the group; a face whose centre lies at or below that bed
// takes a weight of 1e-7, never NaN.
TEST(InflowConc, LogarithmicProfileOverTheDepth) {
  for (bool below : {false, true}) {
    Boundaries g([](Model& m) {
      m.ctl.WallRoughnessMode = 1;
      m.ctl.WallRoughness = 0.01;
      m.ctl.NoMDataSets = 1;
      m.ctl.mInflowConc(1, 1) = 0.002;
    });
    if (below) g.m.Czcenter[g.cell(1, 2)] = -0.1;
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    const double w1 = std::log(30.0 * 0.25 / 0.01), w2 = below ? 1e-7 : std::log(30.0 * 0.75 / 0.01);
    const double q = Boundaries::Q / (0.5 * w1 + 0.5 * w2);
    EXPECT_NEAR(g.m.Cap[g.cell(1, 1)], 0.5 * q * w1, 1e-9);
    EXPECT_NEAR(g.m.Cap[g.cell(1, 2)], 0.5 * q * w2, 1e-9);
    // The whole discharge comes in, carrying its concentration.
    EXPECT_NEAR(g.m.Cap[g.cell(1, 1)] + g.m.Cap[g.cell(1, 2)], Boundaries::Q, 1e-9);
    EXPECT_NEAR(g.m.sed.SedInflowMass, Boundaries::Q * 0.002 * Boundaries::Dt * 2.65, 1e-9);
  }
  // A negative F 202 brings no sediment with one size.
  Boundaries none([](Model& m) { m.ctl.WallRoughnessMode = -1; });
  ASSERT_EQ(inflowConcOneSize(none.m), 0);
  EXPECT_EQ(none.m.Cap[none.cell(1, 1)], 0.0);
}

// Records at 0 s and 3600 s of discharges and sediment (D and I records):
// at 900 s three quarters of the first.
TEST(InflowConc, FromTheTimeSeries) {
  Boundaries g;
  test::markSeries(g.m, 2, {TimeiQuantity::GroupDischarges, TimeiQuantity::SedimentInflow});
  g.m.TimeiTime[0] = 0.0, g.m.TimeiTime[1] = 3600.0;
  g.m.TimeiDischarge(0, 1) = 0.2, g.m.TimeiDischarge(1, 1) = 0.6;
  g.m.TimeiSedConc(0, 1) = 0.001, g.m.TimeiSedConc(1, 1) = 0.003;
  g.m.flow.stime = 900.0;
  ASSERT_EQ(inflowConcOneSize(g.m), 0);
  EXPECT_NEAR(g.m.flow.GroupDischarge[1], 300.0, 1e-9);
  EXPECT_NEAR(g.inflowConc(1), 0.0015, 1e-15);
  EXPECT_NEAR(g.m.sed.SedInflowMass, 300.0 * 0.0015 * 10.0 * 2.65, 1e-9);
}

struct Recirculation : Boundaries {
  Recirculation(int mode, double previous, double weight = 0.3, int sizes = 1)
      : Boundaries([mode, weight, sizes](Model& m) {
          m.ctl.F174Value2 = mode;
          m.ctl.F174Value3 = weight;
          m.ctl.NoSizes = sizes;
          m.ctl.SedDiameter[2] = 0.0005;
          m.ctl.TransientSediment = sizes > 1 ? 1 : 0;
        }) {
    for (int level = 1; level <= 2; ++level) m.Cconc(1, cell(3, level)) = 0.002;
    if (previous >= 0.0) m.sed.RecirculationPrevConc = {-1.0, previous};
    m.flow.Iter = 200;
    m.flow.stime = 50.0;
  }
};

TEST(InflowConc, RecirculationModes) {
  struct Case {
    int mode;
    double previous, want;
  };
  for (const Case k : {Case{1, 0.001, 0.002}, Case{2, 0.001, 0.002}, Case{3, 0.001, 0.00101},
                       Case{3, -1.0, 0.002}, Case{4, 0.001, 0.0011}, Case{5, 0.001, 0.0013},
                       Case{6, 0.001, 0.00101 * 1.05}, Case{7, 0.001, 0.0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", previous " << k.previous);
    Recirculation g(k.mode, k.previous);
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    EXPECT_NEAR(g.inflowConc(1), k.want, 1e-15);
    EXPECT_NEAR(g.m.sed.RecirculationPrevConc[1], k.want, 1e-15);
    EXPECT_EQ(g.dir.exists("outconc"), k.mode != 1);
  }
}

TEST(InflowConc, OutflowConcentrationEveryHundredSteps) {
  {
    Recirculation g(2, -1.0);
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    g.m.flow.Iter = 201;
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    EXPECT_EQ(g.dir.read("outconc"), "50.000000 sec, 0.002\n");
  }
  Recirculation g(2, -1.0, 0.3, 2);
  for (int level = 1; level <= 2; ++level) g.m.Cconc(2, g.cell(3, level)) = 0.004;
  for (int s = 1; s <= 2; ++s) ASSERT_EQ(inflowConcSizes(g.m, s), 0);
  EXPECT_EQ(g.dir.read("outconc"), "50.000000 sec, 0.002 0.004 \n");
}

// F 377 starts the recirculation at a record of the series, whichever
// records make it: the discharges (D) or the sediment alone (I).
TEST(InflowConc, RecirculationFromAStartRecordOn) {
  struct Series {
    const char* what;
    void (*set)(Model&, int record);
  };
  const Series series[] = {
      {"discharges",
       [](Model& m, int r) {
         if (r == 0) test::markSeries(m, 5, {TimeiQuantity::GroupDischarges});
         m.TimeiDischarge(r, 1) = 0.3;
       }},
      {"sediment alone",
       [](Model& m, int r) {
         if (r == 0) test::markSeries(m, 5, {TimeiQuantity::SedimentInflow});
         m.TimeiSedConc(r, 1) = 0.001;
       }},
  };
  for (const Series& kind : series) {
    SCOPED_TRACE(kind.what);
    Recirculation g(4, 0.001);
    g.m.ctl.F377Option = 3;
    for (int r = 0; r < 5; ++r) g.m.TimeiTime[r] = 100.0 * r, kind.set(g.m, r);
    g.m.flow.stime = 150.0;  // record 2
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    EXPECT_EQ(g.m.ctl.F174Value2, 4);
    g.m.flow.stime = 250.0;  // record 3: mode 2 from now on
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    EXPECT_EQ(g.m.ctl.F174Value2, 2);
    g.m.flow.stime = 50.0;
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    EXPECT_EQ(g.m.ctl.F174Value2, 2);
  }
}

// ---- the inspace polynomial ----

struct Inspace : Boundaries {
  Inspace() : Boundaries([](Model& m) { m.ctl.InspaceMode = 1; }) {}
  void coefficient(int k, double a) { m.ctl.inspaceSizeValue(1, k) = a; }
};

TEST(InflowConc, InspacePolynomialOverTheFace) {
  Inspace g;
  g.coefficient(1, 0.001);
  g.coefficient(2, 0.0001);   // x
  g.coefficient(4, 0.0002);   // depth below the top
  g.m.ctl.InflowConcFactor[1] = 2.0;
  ASSERT_EQ(inflowConcOneSize(g.m), 0);
  for (int level = 1; level <= 2; ++level) {
    const double depth = 1.0 - (2 * level - 1) * 0.25;
    EXPECT_NEAR(g.inflowConc(level), 2.0 * (0.001 + 0.0001 * 1.0 + 0.0002 * depth), 1e-15) << level;
  }
}

TEST(InflowConc, InspaceOutOfRangeEndsTheRun) {
  {
    Inspace g;
    g.coefficient(1, -1e-8);
    ASSERT_EQ(inflowConcOneSize(g.m), 0);
    EXPECT_NEAR(g.inflowConc(1), -1e-8, 1e-20);
  }
  Inspace g;
  g.coefficient(1, 1.2);
  try {
    inflowConcOneSize(g.m);
    FAIL() << "the run went on";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -1);
  }
  const std::string log = g.log();
  EXPECT_NE(log.find("Probable error in inspace file. Concentration for size 1 is 1.2\n"
                     "Location xyz coordinates: (1.000000,1.000000,0.250000)"),
            std::string::npos)
      << log;
}

// ---- outflow at the bed cells ----

TEST(BedCellOutflow, ByAreaOrByOutwardFlux) {
  for (int zeroGradient : {0, 1}) {
    Boundaries g;
    g.m.flow.groups[2].zeroGradient = zeroGradient;
    g.m.Cxvel[g.cell(3, 1)] = 0.5;
    g.m.Cxvel[g.cell(3, 2)] = 1.5;
    g.m.grid.NoNestedElements = 1;
    g.m.NestCell[1] = g.cell(2, 1);
    g.m.NestFlux[1] = -0.01;
    ASSERT_EQ(addBedCellOutflow(g.m, 1), 0);
    // Outward fluxes 0.25 and 0.75 m3/s per m/s: the bottom cell's share
    // is 90 % of a quarter of the discharge and 10 % of half of it.
    const double byArea = 0.5 * Boundaries::Q;
    const double want = zeroGradient == 0 ? byArea : 0.9 * 0.25 * Boundaries::Q + 0.1 * byArea;
    EXPECT_NEAR(g.m.Bsizework2(1, 3), want, 1e-9) << "zero gradient " << zeroGradient;
    EXPECT_NEAR(g.m.BgroupFlow[3], -want, 1e-9);
    EXPECT_NEAR(g.m.Bsizework2(1, 2), 10.0, 1e-12);  // the nested element's outflow
    EXPECT_EQ(g.m.Bsizework2(1, 1), 0.0);            // the inflow takes nothing out
  }
}

}  // namespace
}  // namespace nivra
