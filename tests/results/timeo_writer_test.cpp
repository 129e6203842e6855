// The time series "timeo": one line per call with the time and the item of
// every entry of the O record in force, for every output letter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

struct Entry {
  char letter;
  int col1 = 0, col2 = 0, col3 = 0, col5 = 0;
};

void addRecord(Model& m, double time, const std::vector<Entry>& entries) {
  TimeoOutputRequest& r = m.ctl.TimeoRequest[static_cast<size_t>(m.ctl.NoTimeoRequests++)];
  r.time = time;
  r.count = static_cast<int>(entries.size());
  for (size_t e = 0; e < entries.size(); ++e) {
    r.letter[e] = entries[e].letter;
    r.col1[e] = entries[e].col1;
    r.col2[e] = entries[e].col2;
    r.col3[e] = entries[e].col3;
    r.col5[e] = entries[e].col5;
  }
}

std::string item(double v) { return cformat("%10.6e ", v); }

// Two water-quality components.
test::BoxChannelShape withComponents() {
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.NoComponents = 2; };
  return shape;
}

struct TimeoCase : test::BoxChannel {
  TimeoCase() : test::BoxChannel(withComponents()) {
    test::fillSyntheticFlow(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgamma[c] = 1e-3 * c;
    m.flow.stime = 12.5;
  }
  std::string timeo() const { return dir.read("timeo"); }
};

TEST(Timeo, CellAndGridPointValues) {
  TimeoCase r;
  Model& m = r.m;
  addRecord(m, 0.0,
            {{'u', 25}, {'v', 3}, {'w', 4}, {'p', 5}, {'k', 6}, {'e', 7}, {'d', 8}, {'h', 0, 4, 3}, {'z', 0, 4, 3},
             {'x', 1}});
  m.Zgrid(4, 3, 1) = -0.25;
  ASSERT_EQ(writeTimeo(m), 0);
  const std::string expected = cformat("%10.4e ", 12.5) + item(m.Cxvel[25]) + item(m.Cyvel[3]) + item(m.Czvel[4]) +
                               item(m.Pres[5]) + item(m.Ckinen[6]) + item(m.Cepsilon[7]) + item(m.Cgamma[8]) +
                               item(1.0) + item(-0.25) + "\n";
  EXPECT_EQ(r.timeo(), expected);
  // Every call appends its line.
  m.flow.stime = 13.0;
  ASSERT_EQ(writeTimeo(m), 0);
  EXPECT_EQ(r.timeo(), expected + cformat("%10.4e ", 13.0) + expected.substr(cformat("%10.4e ", 12.5).size()));
}

// The example of the time-series input: u in cell 25 and the water level
// at (10, 12) give three numbers, each followed by a blank.
TEST(Timeo, ThreeNumbersForTwoEntries) {
  test::BoxChannelShape shape;
  shape.columnsX = 12;
  shape.columnsY = 12;
  test::BoxChannel r(shape);
  r.m.Cxvel[25] = 0.75;
  r.m.flow.stime = 4.0;
  addRecord(r.m, 0.0, {{'u', 25}, {'h', 0, 10, 12}});
  ASSERT_EQ(writeTimeo(r.m), 0);
  EXPECT_EQ(r.dir.read("timeo"), "4.0000e+00 7.500000e-01 1.000000e+00 \n");
}

// An f entry ends its line; the entries after it go on the next.
TEST(Timeo, TheContinuityItemEndsTheLine) {
  TimeoCase r;
  Model& m = r.m;
  m.sed.SedBedChangeMass = 1.5;
  m.sed.SedInflowMass = 20.0;
  m.sed.SedOutflowMass = 18.25;
  m.eq.MaxResidual[4] = 3e-4;
  addRecord(m, 0.0, {{'u', 1}, {'f'}, {'u', 2}});
  ASSERT_EQ(writeTimeo(m), 0);
  EXPECT_EQ(r.timeo(), cformat("%10.4e ", 12.5) + item(m.Cxvel[1]) +
                           "Cont: B I O R 1.500000e+00 2.000000e+01 1.825000e+01 3.000000e-04\n" + item(m.Cxvel[2]) +
                           "\n");
}

// Group item: the volume-weighted mean concentration over the cells inside
// the surfaces of groups 1 and 3, per size 0 and 1; group 2 has none.
TEST(Timeo, ConcentrationsOfTheDischargeGroups) {
  TimeoCase r;
  Model& m = r.m;
  // Group 1: the west faces of two cells of the first column row; group 3:
  // the east face of one cell of the last.
  std::vector<int> west, east;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ccellw[c] == 0 && west.size() < 2) west.push_back(c);
    if (m.Ccelle[c] == 0 && east.empty()) east.push_back(c);
  }
  ASSERT_EQ(west.size(), 2u);
  m.Cconc(0, west[0]) = 0.002, m.Cconc(1, west[0]) = 0.001;
  m.Cconc(0, west[1]) = 0.004, m.Cconc(1, west[1]) = 0.003;
  m.Cconc(0, east[0]) = 0.01, m.Cconc(1, east[0]) = 0.005;
  auto group = [&](int g, const std::vector<int>& cells, bool westSide) {
    DischargeGroup& G = m.flow.groups[static_cast<size_t>(g)];
    G.surfaceList = {0};
    for (int c : cells) G.surfaceList.push_back(westSide ? m.Csurfw[c] : m.Csurfe[c]);
    G.surfaces = static_cast<int>(cells.size());
  };
  group(1, west, true);
  group(3, east, false);
  m.Cvol[west[1]] *= 3.0;  // a cell three times as large weighs three times as much
  addRecord(m, 0.0, {{'a'}});
  ASSERT_EQ(writeTimeo(m), 0);
  const double v0 = m.Cvol[west[0]], v1 = m.Cvol[west[1]];
  std::string expected = cformat("%10.4e ", 12.5) + "A 1";
  expected += cformat(" %10.6e", (v0 * 0.002 + v1 * 0.004) / (v0 + v1 + 1e-30));
  expected += cformat(" %10.6e", (v0 * 0.001 + v1 * 0.003) / (v0 + v1 + 1e-30));
  expected += "  A 3" + cformat(" %10.6e %10.6e", 0.01, 0.005) + "  \n";
  EXPECT_EQ(r.timeo(), expected);
}

// Water-quality entries: q the component in a cell; m the largest column
// average and its distance from the source area of the first m entry.
TEST(Timeo, WaterQualityItems) {
  TimeoCase r;
  Model& m = r.m;
  ASSERT_EQ(m.Cquality.rows(), 2u);
  // Component 1: one column holds 3 in every cell, another 1, 2 and 6
  // (average 3 as well, not larger), the rest 0; component 0 peaks elsewhere.
  auto columnOf = [&](int top) {
    std::vector<int> cells;
    for (int c = top; c != 0; c = m.Ccellb[c]) cells.push_back(c);
    return cells;
  };
  std::vector<int> tops;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellt[c] == 0) tops.push_back(c);
  const int a = tops[5], b = tops[9], c0 = tops[14];
  for (int c : columnOf(a)) m.Cquality(1, c) = 3.0;
  const std::vector<int> bc = columnOf(b);
  m.Cquality(1, bc[0]) = 1.0, m.Cquality(1, bc[1]) = 2.0, m.Cquality(1, bc[2]) = 6.0;
  for (int c : columnOf(c0)) m.Cquality(0, c) = 0.5;
  // Source areas 2 and 4 feed component 1; the last of them is the reference.
  m.flow.SurfaceSource[2].component = 1;
  m.flow.SurfaceSource[2].cells[0] = tops[0];
  m.flow.SurfaceSource[4].component = 1;
  m.flow.SurfaceSource[4].cells[0] = tops[20];
  const double rx = m.Cxcenter[tops[20]], ry = m.Cycenter[tops[20]];
  addRecord(m, 0.0, {{'q', tops[17], 0, 0, 1}, {'m', 1}, {'m', 0}});
  m.Cquality(1, tops[17]) = 0.125;
  ASSERT_EQ(writeTimeo(m), 0);
  const std::string expected =
      cformat("%10.4e ", 12.5) + item(0.125) +
      cformat("%10.6e %10.6e ", std::hypot(m.Cxcenter[a] - rx, m.Cycenter[a] - ry), 3.0) +
      // The second m entry measures from the reference point of the first.
      cformat("%10.6e %10.6e ", std::hypot(m.Cxcenter[c0] - rx, m.Cycenter[c0] - ry), 0.5) + "\n";
  EXPECT_EQ(r.timeo(), expected);
}

// Of several records the last whose time has been reached applies; before
// the first time, the first. A record without entries gives the time alone.
TEST(Timeo, TheRecordInForce) {
  TimeoCase r;
  Model& m = r.m;
  addRecord(m, 10.0, {{'u', 1}});
  addRecord(m, 20.0, {{'u', 2}});
  addRecord(m, 30.0, {});
  struct Case {
    double time;
    std::string items;
  };
  const Case cases[] = {{5.0, item(m.Cxvel[1])}, {10.0, item(m.Cxvel[1])}, {25.0, item(m.Cxvel[2])}, {31.0, ""}};
  std::string expected;
  for (const Case& c : cases) {
    m.flow.stime = c.time;
    ASSERT_EQ(writeTimeo(m), 0);
    expected += cformat("%10.4e ", c.time) + c.items + "\n";
  }
  EXPECT_EQ(r.timeo(), expected);
}

// Entries outside the grid write nan in their place.
TEST(Timeo, EntriesOutsideTheGridWriteNan) {
  TimeoCase r;
  Model& m = r.m;
  addRecord(m, 0.0,
            {{'u', 0}, {'k', m.grid.NoCells + 1}, {'h', 0, -1, 3}, {'z', 0, 3, m.ctl.MaxJ + 2}, {'q', 3, 0, 0, 2},
             {'m', -1}});
  ASSERT_EQ(writeTimeo(m), 0);
  const std::string nan = cformat("%10.6e ", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(r.timeo(), cformat("%10.4e ", 12.5) + nan + nan + nan + nan + nan + nan + nan + "\n");
}

TEST(Timeo, AFileThatCannotBeOpenedEndsTheRun) {
  TimeoCase r;
  addRecord(r.m, 0.0, {{'u', 1}});
  std::filesystem::create_directory(r.dir / "timeo");
  EXPECT_EQ(test::exitCode([&] { writeTimeo(r.m); }), -3);
}

}  // namespace
}  // namespace nivra
