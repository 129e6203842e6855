// The discharges in force at the boundaries: from the stored values or
// from the "timei" series at the simulated time (between two records,
// before the first, beyond the last, at records with the same time), the
// trace of the values, and the balance of the outflow groups by F 287.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow/flow.h"
#include "groups_channel.h"
#include "model/model.h"
#include "support/timei_series.h"

namespace nivra {
namespace {

using test::GroupChannel;

// A channel with an inflow group 1 along its first grid line and an
// outflow group 2 along its last one.
struct DischargeChannel {
  GroupChannel ch;
  Model& m;
  DischargeChannel() : m(ch.m) {
    m.flow.groups[1].discharge = 1000.0;
    m.flow.groups[2].discharge = 300.0;
    m.flow.groups[2].inflow = 0;
    ch.alongLineI(1, 1);
    ch.alongLineI(2, ch.ni);
    EXPECT_EQ(InterpolateBoundary(m), 0);
  }
  // Time records (t, discharge of group 1 in m3/s); group 2 carries a
  // tenth and group 4 a hundredth of group 1's.
  void series(const std::vector<std::pair<double, double>>& records) {
    const int n = static_cast<int>(records.size());
    ASSERT_TRUE(m.TimeiTime.allocate(n + 1));
    ASSERT_TRUE(m.TimeiDischarge.allocate(n + 1, 10));
    for (int r = 0; r < n; ++r) {
      m.TimeiTime[r] = records[r].first;
      m.TimeiDischarge(r, 1) = records[r].second;
      m.TimeiDischarge(r, 2) = 0.1 * records[r].second;
      m.TimeiDischarge(r, 4) = 0.01 * records[r].second;
    }
    test::markSeries(m, n, {TimeiQuantity::GroupDischarges});
  }
  void at(double stime, int equation = 1) {
    m.flow.stime = stime;
    m.eq.Equation = equation;
    ASSERT_EQ(setBoundaryConditions(m), 0);
  }
};

TEST(BoundaryDischarge, StoredDischargesHoldWithoutTimeSeries) {
  DischargeChannel d;
  Model& m = d.m;
  for (int k = 3; k <= 9; ++k) m.flow.groups[k].discharge = 10.0 * k;  // no surfaces
  d.at(500.0);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(m.flow.GroupDischarge[k], m.flow.groups[k].discharge) << k;
}

TEST(BoundaryDischarge, TimeSeriesDischargesAtTheSimulatedTime) {
  using Series = std::vector<std::pair<double, double>>;
  const Series rising = {{0.0, 10.0}, {100.0, 20.0}, {200.0, 40.0}};
  const Series lastTwoAtOnce = {{0.0, 10.0}, {100.0, 20.0}, {100.0, 30.0}};
  const Series firstTwoAtOnce = {{100.0, 10.0}, {100.0, 20.0}, {200.0, 40.0}};
  const Series single = {{100.0, 7.0}};
  struct Row {
    const Series* series;
    double stime;
    double q1;  // l/s of group 1
  } table[] = {
      // between two records, linear
      {&rising, 0.0, 10000.0},
      {&rising, 50.0, 15000.0},
      {&rising, 100.0, 20000.0},
      {&rising, 150.0, 30000.0},
      // at and beyond the last record its value holds
      {&rising, 200.0, 40000.0},
      {&rising, 1e6, 40000.0},
      // before the first record, extrapolated back from the first two
      {&rising, -50.0, 5000.0},
      {&rising, -100.0, 0.0},
      // two records with the same time leave no interval: the earlier
      // holds before their time, the later from it on
      {&lastTwoAtOnce, 50.0, 15000.0},
      {&lastTwoAtOnce, 100.0, 30000.0},
      {&lastTwoAtOnce, 150.0, 30000.0},
      {&firstTwoAtOnce, 50.0, 10000.0},
      {&firstTwoAtOnce, 100.0, 20000.0},
      {&firstTwoAtOnce, 150.0, 30000.0},
      // one record holds at every time
      {&single, 0.0, 7000.0},
      {&single, 500.0, 7000.0},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(testing::Message() << "stime " << row.stime << ", record times " << row.series->front().first
                                    << ".." << row.series->back().first);
    DischargeChannel d;
    Model& m = d.m;
    d.series(*row.series);
    // Group 3 has no surfaces and keeps its value; group 4 has surfaces.
    m.flow.groups[4].surfaces = 1;
    m.flow.groups[4].surfaceList = {0, 1};
    m.flow.GroupDischarge[3] = 123.0;
    d.at(row.stime);
    EXPECT_NEAR(m.flow.GroupDischarge[1], row.q1, 1e-9 * std::max(1.0, row.q1));
    EXPECT_NEAR(m.flow.GroupDischarge[2], 0.1 * row.q1, 1e-9 * std::max(1.0, row.q1));
    EXPECT_NEAR(m.flow.GroupDischarge[4], 0.01 * row.q1, 1e-9 * std::max(1.0, row.q1));
    EXPECT_EQ(m.flow.GroupDischarge[3], 123.0);
    EXPECT_EQ(timeSeriesValue(m, TimeiQuantity::GroupDischarges, m.TimeiDischarge, 1, 0.0) * 1000.0,
              m.flow.GroupDischarge[1]);
  }
}

TEST(BoundaryDischarge, TraceOfTheSeriesValuesAtTheUEquation) {
  DischargeChannel d;
  Model& m = d.m;
  m.ctl.RunLetter = 'H';
  d.series({{0.0, 10.0}, {100.0, 20.0}});
  size_t before = d.ch.log().size();
  d.at(25.0, 2);
  EXPECT_EQ(d.ch.log().size(), before);
  d.at(25.0, 1);
  EXPECT_EQ(d.ch.log().substr(before),
            "Discharge for group 1 = 12500.000000, stime = 25.000000\n"
            "Discharge for group 2 = 1250.000000, stime = 25.000000\n");
}

TEST(BoundaryDischarge, BalanceOfTheOutflowWithTheInflowAndTheStoredWater) {
  DischargeChannel d;
  Model& m = d.m;
  m.flow.groups[3].discharge = 500.0;
  m.ctl.G7Record[3].int1 = 1;  // group 3's discharge is taken out
  // The surface released 0.2 m3 between the two latest reference updates.
  m.flow.SurfaceVolumeChange = 0.2;
  m.flow.RefUpdateTime1 = 400.0;
  m.flow.RefUpdateTime2 = 500.0;
  m.ctl.TimeStep = 1.0;
  const double B = 1000.0 - 500.0 + 1000.0 * 0.2 / 100.0;
  struct Case {
    int option;
    double low, high;  // F 287 values 2 and 3
    double current, expected;
  } cases[] = {
      {0, 0.5, 2.0, 300.0, 300.0},  {1, 0.5, 2.0, 300.0, 300.0},  {2, 0.5, 2.0, 300.0, B},
      {3, 0.5, 2.0, 300.0, B},      {3, 0.5, 2.0, 800.0, 800.0},  {7, 0.5, 2.0, 300.0, B},
      {4, 0.5, 2.0, 300.0, 300.0},  {4, 0.5, 2.0, 800.0, B},      {5, 0.5, 2.0, 100.0, 200.0},
      {5, 0.5, 2.0, 2000.0, 1000.0}, {5, 0.5, 2.0, 400.0, B},     {5, 0.8, 1.5, 2000.0, 1000.0},
      {6, 0.8, 1.5, 400.0, B},      {6, 0.8, 1.5, 300.0, 450.0},  {6, 0.8, 1.5, 1000.0, 800.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "F 287 = " << k.option << ", outflow " << k.current);
    m.ctl.F287Option = k.option;
    m.ctl.F287Value2 = k.low;
    m.ctl.F287Value3 = k.high;
    m.flow.groups[2].discharge = k.current;
    d.at(600.0);
    EXPECT_DOUBLE_EQ(m.flow.GroupDischarge[2], k.expected);
    EXPECT_DOUBLE_EQ(balanceDischarge(m, 2), B);  // from the other groups' discharges in force
  }
}

TEST(BoundaryDischarge, LaterOutflowGroupsBalanceWithTheNewValuesOfEarlierOnes) {
  DischargeChannel d;
  Model& m = d.m;
  DischargeGroup& g4 = m.flow.groups[4];
  g4.inflow = 0;
  g4.discharge = 50.0;
  d.ch.alongLineJ(4, d.ch.nj);
  ASSERT_EQ(InterpolateBoundary(m), 0);
  m.ctl.F287Option = 2;
  d.at(0.0);
  const double B2 = 1000.0 + 50.0;  // groups 1 and 4 as stored
  EXPECT_DOUBLE_EQ(m.flow.GroupDischarge[2], B2);
  EXPECT_DOUBLE_EQ(m.flow.GroupDischarge[4], 1000.0 + B2);
  // A balance below zero is none: group 3 takes out more than comes in.
  m.flow.groups[3].discharge = 5000.0;
  m.ctl.G7Record[3].int1 = 1;
  d.at(0.0);
  EXPECT_EQ(m.flow.GroupDischarge[2], 0.0);
  EXPECT_EQ(m.flow.GroupDischarge[4], 0.0);
}

}  // namespace
}  // namespace nivra
