// The reference level of the free surface on a generated box channel with
// an inflow group on its first and an outflow group on its last grid line:
// the reference column, the outflow group found through it, the three ways
// a dried-up reference column ends (the substitute over the outflow group,
// the halt, the stop with "alldata"), the second reference over an inflow
// group and the levels of the "timei" series.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "flow/free_surface/free_surface.h"
#include "groups_channel.h"
#include "grid/grid.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/stop_reason.h"
#include "support/timei_series.h"
#include "support/fatal_exit.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

using test::GroupChannel;

// The cell behind boundary surface s.
int cellBehindSurface(const Model& m, int s) { return m.Fcell1[s] != 0 ? m.Fcell1[s] : m.Fcell2[s]; }

// 4 x 3 columns of 3 cells, water at 1 m; group 1 flows in along the first
// grid line, group 2 out along the last; the reference column is (5, 3),
// behind the outflow line.
struct Reach : GroupChannel {
  Reach(int levelTo = 151) : GroupChannel(shape()) {
    DischargeGroup& in = m.flow.groups[1];
    DischargeGroup& out = m.flow.groups[2];
    in.discharge = out.discharge = 1000.0;
    out.inflow = 0;
    in.levelTo = levelTo;
    alongLineI(1, 1);
    alongLineI(2, ni);
    regenerate();
    m.ctl.iPres = ni;
    m.ctl.jPres = 3;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 100.0 * c;
  }
  static test::BoxChannelShape shape() {
    test::BoxChannelShape s;
    s.columnsX = 4;
    s.columnsY = 3;
    s.cellsPerColumn = 3;
    return s;
  }
  int top(int i, int j) const { return columnFromTop(i, j).front(); }
  // The reference column as if it had dried up: no cells any more.
  void dryReferenceColumn() { m.Zgrid(m.ctl.iPres, m.ctl.jPres, 0) = 0.0; }
};

TEST(SurfaceReference, TheTopOfTheReferenceColumnGivesLevelAndPressure) {
  Reach r;
  Model& m = r.m;
  m.ctl.RefCell2 = 2;  // the outflow group of the reference column
  m.flow.stime = 30.0;
  m.flow.RefUpdateTime2 = 20.0;
  const int T1 = r.top(r.ni, 3);
  EXPECT_EQ(surfaceReferenceUpdate(m), T1);
  EXPECT_NEAR(m.flow.ZRef, 1.0, 1e-12);  // the water surface over the column
  EXPECT_EQ(m.flow.PRef, m.Pres[T1]);
  EXPECT_EQ(m.flow.OutflowGroup, 2);
  EXPECT_EQ(m.flow.RefUpdateTime1, 20.0);
  EXPECT_EQ(m.flow.RefUpdateTime2, 30.0);
  EXPECT_EQ(m.flow.SurfaceRefState, 1);
}

TEST(SurfaceReference, ADriedUpReferenceColumnIsReplacedOverTheMiddleOfTheOutflowGroup) {
  Reach r;
  Model& m = r.m;
  m.ctl.RefCell2 = 2;
  ASSERT_GT(surfaceReferenceUpdate(m), 0);  // finds the outflow group
  r.dryReferenceColumn();
  m.flow.ZRef = 0.0;
  const int T1 = surfaceReferenceUpdate(m);
  ASSERT_GT(T1, 0);
  EXPECT_EQ(m.Ccellt[T1], 0);  // a top cell ...
  const DischargeGroup& g = m.flow.groups[2];
  const int middle = cellBehindSurface(m, g.surfaceList[g.surfaces / 2 + 1]);
  EXPECT_EQ(T1, columnTop(m.mesh, middle));  // ... over the middle surface of the group
  EXPECT_NEAR(m.flow.ZRef, 1.0, 1e-12);
  EXPECT_EQ(m.flow.SurfaceRefState, 2);
}

TEST(SurfaceReference, ADriedUpColumnWithoutAnOutflowGroupStopsABatchRunAtPointEleven) {
  Reach r;
  Model& m = r.m;
  m.flags.NoWindow = 1;
  r.dryReferenceColumn();
  EXPECT_EQ(test::exitCodeOf([&] { surfaceReferenceUpdate(m); }), 1);
  const std::string log = r.log();
  EXPECT_NE(log.find("Error 1 in Surface update, reference cell 5 3 is dry\n"
                     "This may be due to drying up of the reference cell area\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("where X is the number of the discharge group of the outflow region\n\n"), std::string::npos);
  EXPECT_EQ(m.log.lastFatal().message, "Error 1 in Surface update, reference cell 5 3 is dry\n");
  EXPECT_EQ(log.find("no window"), std::string::npos) << log;
  EXPECT_EQ(m.StatusText.get(), "Error, reference cell 5 3 is dry      ");
  EXPECT_EQ(m.flow.SurfaceRefState, 0);
}

TEST(SurfaceReference, AfterGoAtPointElevenNothingIsRenewedAndTheResultIsZero) {
  Reach r;
  Model& m = r.m;
  r.dryReferenceColumn();
  m.flow.ZRef = 7.0;
  std::atomic<int> result{-1};
  std::thread worker([&] { result = surfaceReferenceUpdate(m); });
  ASSERT_TRUE(test::waitUntil([&] { return m.flags.PauseFlag.load() == 11; }));
  EXPECT_EQ(m.WarningText.get(), "PauseFlag = 11");
  pauseGo(m);
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(m.flow.ZRef, 7.0);
  EXPECT_EQ(m.flow.SurfaceRefState, 0);
}

TEST(SurfaceReference, ADriedUpColumnWithoutASubstituteWritesAlldataAndEndsTheRun) {
  Reach r;
  Model& m = r.m;
  m.ctl.RefCell2 = 2;  // named, but never found: the column dried before the first update
  r.dryReferenceColumn();
  m.services.writeAlldata = [](Model& mm) {
    std::ofstream(mm.path("alldata.1")) << "state\n";
    return 0;
  };
  EXPECT_EQ(test::exitCodeOf([&] { surfaceReferenceUpdate(m); }), -5);
  EXPECT_TRUE(std::filesystem::exists(m.path("alldata.1")));
  const std::string log = r.log();
  EXPECT_NE(log.find("Error 2 in Surface update, reference cell is dry\n"
                     "This is probablye due to a grid split where the cells in front \n"
                     "of the outflow area have dried up\n\nWriting alldata file\n\n"),
            std::string::npos)
      << log;
  // What the terminal line and the window's dialog tell: the first line only.
  EXPECT_EQ(stopReason(m), "Error 2 in Surface update, reference cell is dry");
}

// A snapshot that cannot be created ends its writer with -3; the run still
// ends with the code of the dry reference column.
TEST(SurfaceReference, ASnapshotThatCannotBeWrittenLeavesTheExitCodeOfTheDryColumn) {
  Reach r;
  Model& m = r.m;
  m.ctl.RefCell2 = 2;
  r.dryReferenceColumn();
  m.services.writeAlldata = [](Model& mm) -> int {
    mm.WarningText.set("cannot open file 'alldata.0' ");
    throw FatalExit{-3};
  };
  EXPECT_EQ(test::exitCodeOf([&] { surfaceReferenceUpdate(m); }), -5);
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'alldata.0' ");
  EXPECT_EQ(stopReason(m), "Error 2 in Surface update, reference cell is dry");
}

TEST(SurfaceReference, ALevelShiftNeverStopsOnADryColumn) {
  Reach r;
  Model& m = r.m;
  m.ctl.FreeSurfaceAlgorithm = 3;
  m.Zgrid(m.ctl.iPres, m.ctl.jPres, m.ctl.MaxK) = 1.25;
  r.dryReferenceColumn();
  m.flow.PRef = 42.0;
  EXPECT_EQ(surfaceReferenceUpdate(m), 0);
  EXPECT_EQ(m.flow.ZRef, 1.25);
  EXPECT_EQ(m.flow.PRef, 42.0);
}

TEST(SurfaceReference, AnInflowGroupWithoutTopCellsKeepsTheSecondReferenceLevel) {
  Reach r;
  Model& m = r.m;
  m.ctl.RefGroup2 = 1;
  surfaceReferenceUpdate(m);
  EXPECT_NEAR(m.flow.ZRef2, 1.0, 1e-12);
  // The same group over the lower cells only.
  m.flow.groups[1].levelTo = m.ctl.MaxK - 1;
  r.regenerate();
  const DischargeGroup& g = m.flow.groups[1];
  ASSERT_GT(g.surfaces, 0);
  double p = 0.0;
  for (int e = 1; e <= g.surfaces; ++e) {
    const int c = cellBehindSurface(m, g.surfaceList[e]);
    ASSERT_NE(m.Ccellt[c], 0);
    p += m.Pres[c];
  }
  m.flow.ZRef2 = 0.0;  // as the surface computation clears it
  surfaceReferenceUpdate(m);
  EXPECT_NEAR(m.flow.ZRef2, 1.0, 1e-12);
  EXPECT_NEAR(m.flow.PRef2, p / g.surfaces, 1e-9);
}

TEST(SurfaceReference, TheOutflowGroupAveragesCanShiftThePressureFieldToAZeroReference) {
  for (int option : {1, 2}) {
    Reach r;
    Model& m = r.m;
    m.ctl.RefCell2 = 2;
    m.ctl.F416Option = option;
    const DischargeGroup& g = m.flow.groups[2];
    double mean = 0.0;
    for (int e = 1; e <= g.surfaces; ++e) mean += m.Pres[cellBehindSurface(m, g.surfaceList[e])];
    mean /= g.surfaces;
    m.flow.ZRef = 0.0;
    surfaceReferenceUpdate(m);
    EXPECT_NEAR(m.flow.ZRef, 1.0, 1e-12) << option;  // the top faces over the outflow line
    EXPECT_NEAR(m.flow.PRef, option == 1 ? mean : 0.0, 1e-9) << option;
    EXPECT_NEAR(m.Pres[1], option == 1 ? 100.0 : 100.0 - mean, 1e-9) << option;
  }
}

TEST(SurfaceReference, TheTimeSeriesGivesTheReferenceLevelsAtTheSimulatedTime) {
  Reach r;
  Model& m = r.m;
  m.ctl.RefCell1 = 1;  // a second reference column
  m.ctl.RefI2 = 2;
  m.ctl.RefJ2 = 2;
  for (Array<double>* a : {&m.TimeiTime, &m.TimeiLevel1, &m.TimeiLevel2}) ASSERT_TRUE(a->allocate(3));
  test::markSeries(m, 2, {TimeiQuantity::Level1, TimeiQuantity::Level2});
  m.TimeiTime[0] = 0.0, m.TimeiTime[1] = 100.0;
  m.TimeiLevel2[0] = 10.0, m.TimeiLevel2[1] = 12.0;  // the reference level
  m.TimeiLevel1[0] = 5.0, m.TimeiLevel1[1] = 7.0;    // the second reference level
  const struct {
    double t, zRef, zRef2;
  } cases[] = {
      {0.0, 10.0, 5.0}, {25.0, 10.5, 5.5}, {100.0, 12.0, 7.0}, {150.0, 12.0, 7.0},
      {-50.0, 9.0, 4.0},  // before the first record: the line extended backwards
  };
  for (const auto& k : cases) {
    m.flow.stime = k.t;
    surfaceReferenceUpdate(m);
    EXPECT_NEAR(m.flow.ZRef, k.zRef, 1e-12) << k.t;
    EXPECT_NEAR(m.flow.ZRef2, k.zRef2, 1e-12) << k.t;
  }
  m.timei.NoTimei = 1;  // a single record: its own levels
  m.flow.stime = 500.0;
  surfaceReferenceUpdate(m);
  EXPECT_EQ(m.flow.ZRef, 10.0);
  EXPECT_EQ(m.flow.ZRef2, 5.0);
  // A series of discharges alone (D records) gives no level: the levels
  // are those of the reference columns, as without a series.
  test::markSeries(m, 2, {TimeiQuantity::GroupDischarges});
  m.TimeiLevel1[0] = m.TimeiLevel1[1] = m.TimeiLevel2[0] = m.TimeiLevel2[1] = 0.0;
  surfaceReferenceUpdate(m);
  const double withSeries[2] = {m.flow.ZRef, m.flow.ZRef2};
  m.timei.NoTimei = 0;
  surfaceReferenceUpdate(m);
  EXPECT_EQ(withSeries[0], m.flow.ZRef);
  EXPECT_EQ(withSeries[1], m.flow.ZRef2);
  EXPECT_NEAR(m.flow.ZRef, 1.0, 1e-9);  // the water of the channel at 1 m, not the series' zeros
}

}  // namespace
}  // namespace nivra
