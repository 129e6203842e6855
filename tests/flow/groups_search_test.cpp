// The search of the discharge groups' boundary surfaces on a generated
// channel: the side faces of the columns along a polyline between the
// group's levels, the group area against the cross-section of the bed and
// surface levels, the tolerance of the edge search, the groups the search
// leaves alone, the serial and the parallel group loop, and the logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "groups_channel.h"
#include "grid/grid.h"
#include "model/model.h"
#include "model/openmp_team.h"

namespace nivra {
namespace {

using test::GroupChannel;

// The surfaces on side `side` of the cells of the columns (column, j) or
// (i, column), top cell first, whose level (MaxK at the top, one less per
// cell down) lies in from..to.
std::vector<int> expectedSurfaces(const GroupChannel& ch, bool lineI, int column, int side, int from, int to) {
  const Model& m = ch.m;
  std::vector<int> list;
  const int n = lineI ? ch.nj : ch.ni;
  for (int a = 2; a <= n; ++a) {
    const std::vector<int> cells = lineI ? ch.columnFromTop(column, a) : ch.columnFromTop(a, column);
    for (size_t t = 0; t < cells.size(); ++t) {
      const int level = m.ctl.MaxK - static_cast<int>(t);
      if (level >= 2 && level >= from && level <= to) list.push_back(m.mesh.surf[side][cells[t]]);
    }
  }
  return list;
}

// The group's list, entries 1..surfaces.
std::vector<int> listOf(const DischargeGroup& g) {
  return {g.surfaceList.begin() + 1, g.surfaceList.begin() + g.surfaces + 1};
}

// Cross-section area of grid line i = line from the bed and surface levels
// of its grid points: trapezoids between neighbouring points.
double crossSection(const GroupChannel& ch, int line) {
  double a = 0.0;
  for (int j = 2; j <= ch.nj; ++j)
    a += (ch.m.Ygrid(line, j) - ch.m.Ygrid(line, j - 1)) * 0.5 * (ch.depth(line, j - 1) + ch.depth(line, j));
  return a;
}

// An inflow group 1 along the first grid line and an outflow group 2 along
// the last one, both with a discharge.
void inflowAndOutflow(GroupChannel& ch, int from = 1, int to = 151) {
  DischargeGroup& in = ch.m.flow.groups[1];
  DischargeGroup& out = ch.m.flow.groups[2];
  in.discharge = out.discharge = 2000.0;
  out.inflow = 0;
  in.levelFrom = out.levelFrom = from;
  in.levelTo = out.levelTo = to;
  ch.alongLineI(1, 1);
  ch.alongLineI(2, ch.ni);
}

TEST(GroupSearch, FindsTheSideFacesAlongTheFirstAndLastGridLine) {
  // A bed that falls along the channel and across it, so that every grid
  // point of a cross-section has its own depth.
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 4;
  shape.dy = 0.8;
  GroupChannel ch(shape);
  Model& m = ch.m;
  ch.setBed([](double x, double y) { return -0.05 * x - 0.1 * y * y; });
  const int MaxK = m.ctl.MaxK;
  struct Case {
    int from, to;
  } cases[] = {{1, 151}, {1, MaxK - 1}, {MaxK - 1, MaxK}, {MaxK - 2, MaxK - 2}, {MaxK + 1, 200}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "levels " << k.from << ".." << k.to);
    inflowAndOutflow(ch, k.from, k.to);
    ch.regenerate();
    const DischargeGroup& in = m.flow.groups[1];
    const DischargeGroup& out = m.flow.groups[2];
    EXPECT_EQ(listOf(in), expectedSurfaces(ch, true, 2, MeshView::West, k.from, k.to));
    EXPECT_EQ(listOf(out), expectedSurfaces(ch, true, ch.ni, MeshView::East, k.from, k.to));
    EXPECT_EQ(m.grid.BoundaryInterpolationNeeded, 0);
    // Every cell behind a surface is marked, +1 inflow, -2 outflow, and no
    // other cell.
    std::vector<int> marks(m.grid.NoCells + 1, 0);
    for (int e = 1; e <= in.surfaces; ++e) marks[m.Fcell2[in.surfaceList[e]]] = 1;
    for (int e = 1; e <= out.surfaces; ++e) marks[m.Fcell1[out.surfaceList[e]]] = -2;
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cgroup[c], marks[c]) << "cell " << c;
  }
  // With all levels, the group areas are the cross-sections of the
  // channel's ends.
  inflowAndOutflow(ch);
  ch.regenerate();
  const double a1 = crossSection(ch, 1), a2 = crossSection(ch, ch.ni);
  EXPECT_GT(std::fabs(a2 - a1), 0.1);  // the bed falls along the channel
  EXPECT_NEAR(m.flow.groups[1].area, a1, 1e-12 * a1);
  EXPECT_NEAR(m.flow.groups[2].area, a2, 1e-12 * a2);
}

TEST(GroupSearch, FollowsTheGridThroughARegeneration) {
  GroupChannel ch;
  Model& m = ch.m;
  inflowAndOutflow(ch);
  ch.regenerate();
  const double before = m.flow.groups[1].area;
  // The water rises by half a metre; the sequence every surface move runs
  // finds the surfaces of the new grid.
  for (int i = 1; i <= ch.ni; ++i)
    for (int j = 1; j <= ch.nj; ++j) m.Zgrid(i, j, m.ctl.MaxK) += 0.5;
  m.services.regenerateGrid(m, GridChange::WaterSurface);
  refreshMeshView(m);
  EXPECT_EQ(ch.log().find("InterpolateBoundary: not available"), std::string::npos);
  EXPECT_EQ(m.grid.BoundaryInterpolationNeeded, 0);
  EXPECT_EQ(listOf(m.flow.groups[1]), expectedSurfaces(ch, true, 2, MeshView::West, 1, 151));
  EXPECT_NEAR(m.flow.groups[1].area, crossSection(ch, 1), 1e-12);
  EXPECT_NEAR(m.flow.groups[1].area, before * 1.5, 1e-12);
}

TEST(GroupSearch, PointsMatchOnlyWithinTheToleranceOfTheEdgeMidpoints) {
  // The tolerance is a tenth of the square root of the diagonals' cross
  // product of the last cell: 0.1 sqrt(2 dx dy) = 0.2 for dx = 1, dy = 2.
  test::BoxChannelShape shape;
  shape.dy = 2.0;
  GroupChannel ch(shape);
  Model& m = ch.m;
  struct Case {
    double dx, dy;
    bool found;
  } cases[] = {{0.0, 0.0, true}, {0.19, 0.0, true}, {-0.1, 0.09, true}, {0.21, 0.0, false},
               {0.1, 0.11, false}, {-0.3, 0.0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << ", " << k.dy);
    DischargeGroup& g = m.flow.groups[1];
    g.discharge = 500.0;
    ch.alongLineI(1, 1, k.dx, k.dy);
    ASSERT_EQ(InterpolateBoundary(m), 0);
    EXPECT_EQ(g.surfaces, k.found ? (ch.nj - 1) * shape.cellsPerColumn : 0);
  }
  // A point in the middle of the channel is near no boundary edge.
  DischargeGroup& g = m.flow.groups[1];
  g.xyno = 0;
  g.appendPolylinePoint(3.0, 4.0);
  ASSERT_EQ(InterpolateBoundary(m), 0);
  EXPECT_EQ(g.surfaces, 0);
}

TEST(GroupSearch, GroupsWithoutDischargeOrPolylineKeepTheirList) {
  GroupChannel ch;
  Model& m = ch.m;
  const std::vector<int> column = ch.columnFromTop(3, 2);
  const std::vector<int> kept = {m.Csurfs[column[0]], m.Csurfs[column[1]]};
  struct Case {
    double discharge;
    bool polyline;
  } cases[] = {{0.0, true}, {1e-21, true}, {-1e-21, true}, {300.0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.discharge << (k.polyline ? " with" : " without") << " polyline");
    DischargeGroup& g = m.flow.groups[5];
    g = DischargeGroup{};
    g.discharge = k.discharge;
    g.surfaceList = {0, kept[0], kept[1]};
    g.surfaces = 2;
    if (k.polyline) ch.alongLineJ(5, 1);
    m.Cgroup[column[0]] = 5;
    ASSERT_EQ(InterpolateBoundary(m), 0);
    EXPECT_EQ(listOf(g), kept);
    EXPECT_EQ(m.Cgroup[column[0]], 0);  // every mark is cleared
  }
  // The same group with a discharge finds the south faces of its line.
  m.flow.groups[5].discharge = -300.0;
  ch.alongLineJ(5, 1);
  ASSERT_EQ(InterpolateBoundary(m), 0);
  EXPECT_EQ(listOf(m.flow.groups[5]), expectedSurfaces(ch, false, 2, MeshView::South, 1, 151));
  EXPECT_EQ(m.Cgroup[column[0]], 5);
}

TEST(GroupSearch, AGroupWithoutPolylineOnlySumsTheAreaOfItsList) {
  GroupChannel ch;
  Model& m = ch.m;
  DischargeGroup& g = m.flow.groups[4];
  const std::vector<int> column = ch.columnFromTop(4, ch.nj);
  g.surfaceList = {0, m.Csurfn[column[0]], m.Csurfn[column[0]], m.Csurfn[column[2]]};
  g.surfaces = 3;
  g.area = 99.0;
  ASSERT_EQ(FindGroupSurfaces(m, 4), 0);
  EXPECT_EQ(g.surfaces, 3);
  // The list is not made unique: a face listed twice counts twice.
  const double dz0 = m.Ckdist[column[0]] * 2.0, dz2 = m.Ckdist[column[2]] * 2.0;
  EXPECT_NEAR(g.area, (2.0 * dz0 + dz2) * ch.box.shape.dx, 1e-12);
  EXPECT_EQ(FindGroupSurfaces(m, 0), -1);
  EXPECT_EQ(FindGroupSurfaces(m, 10), -1);
}

TEST(GroupSearch, SerialAndParallelGroupLoopsFindTheSameSurfaces) {
  GroupChannel ch;
  Model& m = ch.m;
  // Groups along all four sides (the south and north ones without the
  // corner columns, so that no cell lies behind two groups).
  inflowAndOutflow(ch);
  for (int k : {3, 6}) {
    m.flow.groups[k].discharge = 100.0 * k;
    m.flow.groups[k].inflow = k == 3 ? 0 : 1;
  }
  ch.alongLineJ(3, 1);
  ch.alongLineJ(6, ch.nj);
  for (int k : {3, 6}) {
    DischargeGroup& g = m.flow.groups[k];
    std::rotate(g.xPoint.begin() + 1, g.xPoint.begin() + 2, g.xPoint.begin() + g.xyno + 1);
    std::rotate(g.yPoint.begin() + 1, g.yPoint.begin() + 2, g.yPoint.begin() + g.xyno + 1);
    g.xyno -= 2;  // the columns 3..ni-1
  }
  ASSERT_EQ(InterpolateBoundary(m), 0);
  std::vector<std::vector<int>> serial;
  for (int k = 1; k <= 9; ++k) serial.push_back(listOf(m.flow.groups[k]));
  const std::vector<int> serialMarks(m.Cgroup.data(), m.Cgroup.data() + m.grid.NoCells + 1);
  EXPECT_EQ(serial[2].size(), static_cast<size_t>((ch.ni - 3) * ch.box.shape.cellsPerColumn));

  m.ctl.NoThreads = 4;
  m.ctl.F269Value1 = 0;
  applyTeamSize(m);
  for (int k = 1; k <= 9; ++k) m.flow.groups[k].surfaceList.assign(3, -7);
  ASSERT_EQ(InterpolateBoundary(m), 0);
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE(k);
    if (m.flow.groups[k].xyno > 0) {
      EXPECT_EQ(listOf(m.flow.groups[k]), serial[k - 1]);
    }
  }
  const std::vector<int> parallelMarks(m.Cgroup.data(), m.Cgroup.data() + m.grid.NoCells + 1);
  EXPECT_EQ(parallelMarks, serialMarks);
  m.ctl.NoThreads = 0;
  applyTeamSize(m);
}

TEST(GroupSearch, ACellBehindTwoGroupsKeepsTheHigherGroupInTheSerialLoop) {
  GroupChannel ch;
  Model& m = ch.m;
  for (int k : {2, 7}) m.flow.groups[k].discharge = 10.0;
  ch.alongLineI(7, 1);  // west faces of the first columns
  ch.alongLineJ(2, 1);  // south faces of the first row: column (2, 2) is in both
  ASSERT_EQ(InterpolateBoundary(m), 0);
  for (int c : ch.columnFromTop(2, 2)) EXPECT_EQ(m.Cgroup[c], 7);
  for (int c : ch.columnFromTop(3, 2)) EXPECT_EQ(m.Cgroup[c], 2);
}

TEST(GroupSearch, ABlockOfTheOtherOrientationMatchesNoPointAndTheGroupIsWarnedAbout) {
  GroupChannel ch;
  Model& m = ch.m;
  DischargeGroup& g = m.flow.groups[1];
  g.discharge = 100.0;
  // Mirrored in x, the last cell's diagonals have a negative cross product.
  for (int i = 1; i <= ch.ni; ++i)
    for (int j = 1; j <= ch.nj; ++j) m.Xgrid(i, j) = -m.Xgrid(i, j);
  ch.alongLineI(1, 1);
  const size_t before = ch.log().size();
  ASSERT_EQ(InterpolateBoundary(m), 0);
  EXPECT_EQ(g.surfaces, 0);
  EXPECT_EQ(g.area, 0.0);
  const std::string expected = "\nWarning: Zero inflow/outflow area for discharge group no. 1\n"
                               "Possible problem: levels in discharge struct below bed\n"
                               "Top level group 1: 151, top node: 5\n"
                               "Low level group 1: 1\n"
                               "Bkooi[3] = " + std::to_string(m.Bkooi[3]) + ", Bkooj[3] = " +
                               std::to_string(m.Bkooj[3]) + "\n\n";
  EXPECT_EQ(ch.log().substr(before), expected);
  EXPECT_EQ(m.Bkooi[3], 2);  // columns are numbered i outer, j inner
  EXPECT_EQ(m.Bkooj[3], 4);
}

TEST(GroupSearch, ALogThatCannotBeOpenedEndsTheRunAfterTheParallelLoop) {
  GroupChannel ch;
  Model& m = ch.m;
  m.ctl.NoThreads = 3;
  m.ctl.F269Value1 = 0;
  applyTeamSize(m);
  // Groups that find nothing must warn; "boogie" is a folder now.
  for (int k : {2, 5, 8}) {
    m.flow.groups[k].discharge = 1.0;
    m.flow.groups[k].appendPolylinePoint(-50.0, -50.0);
  }
  std::filesystem::remove(m.log.path());
  std::filesystem::create_directory(m.log.path());
  EXPECT_EQ(test::exitCodeOf([&] { InterpolateBoundary(m); }), -3);
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'boogie' ");
  m.ctl.NoThreads = 0;
  applyTeamSize(m);
}

TEST(GroupSearch, PartitionedDebugRunListsTheCountAndSurfacesWithoutCells) {
  GroupChannel ch;
  Model& m = ch.m;
  m.ctl.RunLetter = 'D';
  m.ctl.MpiBlocks = 2;
  DischargeGroup& g = m.flow.groups[3];
  // A surface slot beyond the grid has no cell on either side.
  const int loose = m.grid.NoSurfaces + 1, west = m.Csurfw[ch.columnFromTop(2, 3)[0]];
  g.surfaceList = {0, west, loose};
  g.surfaces = 2;
  const size_t before = ch.log().size();
  ASSERT_EQ(FindGroupSurfaces(m, 3), 0);
  EXPECT_EQ(ch.log().substr(before), "Have interpolated 2 surfaces for discharge group 3\n"
                                     "Error setting boundary conditions for surface 1 " + std::to_string(loose) +
                                         "\n"
                                         "Farea = 0.000000, Ftype1 = 0, Ftype2 = 0, Px1 = 0.000000, Py1 = 0.000000\n");
}

// ---- capacities of the group record ----

TEST(GroupRecord, APolylineTakesAtMostItsCapacity) {
  DischargeGroup g;
  for (int p = 1; p <= DischargeGroup::MaxPolylinePoints; ++p) ASSERT_TRUE(g.appendPolylinePoint(p, -p));
  EXPECT_FALSE(g.appendPolylinePoint(1.0, 1.0));
  EXPECT_EQ(g.xyno, DischargeGroup::MaxPolylinePoints);
  EXPECT_EQ(g.xPoint[g.xyno], DischargeGroup::MaxPolylinePoints);
  EXPECT_EQ(g.yPoint[g.xyno], -DischargeGroup::MaxPolylinePoints);
  EXPECT_EQ(g.xPoint.size(), static_cast<size_t>(DischargeGroup::MaxPolylinePoints + 1));
  g.surfaces = DischargeGroup::MaxSurfaces;
  EXPECT_FALSE(g.appendSurface(1));
  g.noColumns = DischargeGroup::MaxColumns;
  EXPECT_FALSE(g.appendColumn(1));
  EXPECT_TRUE(g.surfaceList.empty());
  EXPECT_TRUE(g.columnList.empty());
}

TEST(GroupRecord, ASearchThatWouldOverfillTheListStoresNothingAndStopsTheRun) {
  GroupChannel ch;
  Model& m = ch.m;
  DischargeGroup& g = m.flow.groups[1];
  g.discharge = 100.0;
  ch.alongLineI(1, 1);
  // The grid reader calls the search without clearing the list: 12 faces
  // more do not fit beside nearly a full list.
  g.surfaces = DischargeGroup::MaxSurfaces - 11;
  g.surfaceList = {0, 17};
  g.area = 3.0;
  const size_t before = ch.log().size();
  EXPECT_EQ(test::exitCodeOf([&] { FindGroupSurfaces(m, 1); }), -1);
  EXPECT_EQ(ch.log().substr(before),
            "Error: discharge group 1 would list 1000001 surfaces, more than the 1000000 its record holds\n");
  EXPECT_EQ(g.surfaces, DischargeGroup::MaxSurfaces - 11);
  EXPECT_EQ(g.surfaceList, (std::vector<int>{0, 17}));
  EXPECT_EQ(g.area, 3.0);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cgroup[c], 0);
  // With one face less it fits exactly.
  g.surfaces = DischargeGroup::MaxSurfaces - 12;
  EXPECT_EQ(test::exitCodeOf([&] { FindGroupSurfaces(m, 1); }), 0);
  EXPECT_EQ(g.surfaces, DischargeGroup::MaxSurfaces);
}

TEST(GroupRecord, ColumnListsOfTheGroupsHoldTheColumnsUnderTheirBottomFaces) {
  GroupChannel ch;
  Model& m = ch.m;
  m.ctl.F394Option = 1;
  inflowAndOutflow(ch);
  rebuildColumnTables(m);
  const DischargeGroup& in = m.flow.groups[1];
  ASSERT_EQ(in.noColumns, ch.nj - 1);
  for (int j = 2; j <= ch.nj; ++j) EXPECT_EQ(in.columnList[j - 1], m.BcellIJ(2, j));
  EXPECT_EQ(m.flow.groups[2].noColumns, ch.nj - 1);

  // A list whose bottom faces would pass the column capacity stops the run
  // with no column stored.
  DischargeGroup& big = m.flow.groups[1];
  big = DischargeGroup{};
  const int bottomWest = m.Csurfw[ch.columnFromTop(2, 2).back()];
  big.surfaceList.assign(DischargeGroup::MaxColumns + 2, bottomWest);
  big.surfaces = DischargeGroup::MaxColumns + 1;
  const size_t before = ch.log().size();
  EXPECT_EQ(test::exitCodeOf([&] { rebuildColumnTables(m); }), -1);
  EXPECT_NE(ch.log().find("Error: discharge group 1 would list 10000 columns, more than the 9999 its record holds\n",
                          before),
            std::string::npos);
  EXPECT_EQ(big.noColumns, 0);
  EXPECT_TRUE(big.columnList.empty());
}

}  // namespace
}  // namespace nivra
