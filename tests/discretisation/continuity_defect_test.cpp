// The continuity defect of the pressure-correction step: what a cell's
// faces bring in and take out, and the discharges the groups impose on
// their boundary cells.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "discretisation/discretisation.h"
#include "pressure_test_support.h"
#include "support/timei_series.h"

namespace nivra {
namespace {

double sumOfDefects(const Model& m) {
  double sum = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) sum += m.Csource[c];
  return sum;
}

struct Channel : test::RangedBox {
  std::vector<int> west, east;
  explicit Channel(const test::BoxChannelShape& shape = {}) : RangedBox(shape) {
    west = test::boundaryFaces(m, MeshView::West);
    east = test::boundaryFaces(m, MeshView::East);
  }
};

TEST(ContinuityDefect, DefectsOfRandomFluxesSumToZero) {
  test::BoxChannelShape shape;
  shape.bedSlope = 0.05;
  Channel ch(shape);
  Model& m = ch.m;
  double largest = 0.0;
  for (unsigned seed : {1u, 2u, 3u}) {
    test::randomInteriorFluxes(m, seed, 50.0);
    pressure_fluxes(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      ASSERT_NEAR(m.Csource[c], -test::netOutflow(m, c), 1e-12) << c;
      largest = std::max(largest, std::fabs(m.Csource[c]));
    }
    // Every interior face takes from one cell what it gives the other.
    EXPECT_NEAR(sumOfDefects(m), 0.0, 1e-11);
    EXPECT_EQ(m.eq.PressureFluxDefect, 0.0);
  }
  EXPECT_GT(largest, 10.0);
}

TEST(ContinuityDefect, UniformRuleBringsInTheInflowAndTakesOutTheOutflow) {
  Channel ch;
  Model& m = ch.m;
  test::randomInteriorFluxes(m, 4, 50.0);
  test::setGroup(m, 1, true, ch.west, 250.0);
  test::setGroup(m, 2, false, ch.east, 180.0);
  test::setGroup(m, 3, false, test::boundaryFaces(m, MeshView::North), 40.0);
  pressure_fluxes(m);
  EXPECT_NEAR(sumOfDefects(m), 250.0 - 180.0 - 40.0, 1e-9);
  EXPECT_DOUBLE_EQ(m.eq.PressureFluxDefect, 250.0 - 180.0 - 40.0);
  EXPECT_EQ(m.flow.GroupDischarge[1], 250.0);
  EXPECT_EQ(m.flow.GroupDischarge[2], 180.0);
  // Each cell of a group takes the share of its face's area (the corner
  // cells that both groups reach aside).
  const double A = m.flow.groups[1].area;
  for (int s : ch.west) {
    const int c = test::cellBehind(m, s);
    if (m.Ccelln[c] == 0) continue;
    EXPECT_NEAR(m.Csource[c] + test::netOutflow(m, c), 250.0 * m.Farea[s] / A, 1e-9) << c;
  }
}

TEST(ContinuityDefect, NumericExamples) {
  Channel ch;
  Model& m = ch.m;
  // A closed box at rest.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  pressure_fluxes(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Csource[c], 0.0);
  EXPECT_EQ(m.eq.PressureFluxDefect, 0.0);
  // 2 kg/s in through the west face and out through the east face, then
  // out through the east face only.
  const int c = test::cellAt(m, 2, 1, 1);
  m.Fflux[m.Csurfw[c]] = 2.0, m.Fflux[m.Csurfe[c]] = 2.0;
  pressure_fluxes(m);
  EXPECT_EQ(m.Csource[c], 0.0);
  m.Fflux[m.Csurfw[c]] = 0.0;
  pressure_fluxes(m);
  EXPECT_EQ(m.Csource[c], -2.0);
  // 100 l/s over faces of 1 and 3 m2: 25 and 75, added for an inflow
  // group, taken away for an outflow group.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  const int f1 = ch.west[0], f2 = ch.west[1];
  m.Farea[f1] = 1.0, m.Farea[f2] = 3.0;
  for (bool inflow : {true, false}) {
    test::setGroup(m, 1, inflow, {f1, f2}, 100.0);
    pressure_fluxes(m);
    const double sign = inflow ? 1.0 : -1.0;
    EXPECT_DOUBLE_EQ(m.Csource[test::cellBehind(m, f1)], sign * 25.0);
    EXPECT_DOUBLE_EQ(m.Csource[test::cellBehind(m, f2)], sign * 75.0);
  }
  // F 373 = 150 limits every defect to 1.5 kg/s.
  m.ctl.F373Option = 150;
  pressure_fluxes(m);
  EXPECT_DOUBLE_EQ(m.Csource[test::cellBehind(m, f1)], -1.5);
  EXPECT_DOUBLE_EQ(m.Csource[test::cellBehind(m, f2)], -1.5);
}

TEST(ContinuityDefect, NetBoundaryDischargeLeavesOutEmptyAndTinyGroups) {
  Channel ch;
  Model& m = ch.m;
  test::setGroup(m, 1, true, ch.west, 1e-9);   // distributed, but not counted
  test::setGroup(m, 2, false, ch.east, 30.0);
  test::setGroup(m, 4, true, {}, 500.0);        // no faces: nothing at all
  pressure_fluxes(m);
  EXPECT_DOUBLE_EQ(m.eq.PressureFluxDefect, -30.0);
  EXPECT_NEAR(sumOfDefects(m), 1e-9 - 30.0, 1e-12);
  EXPECT_GT(m.Csource[test::cellBehind(m, ch.west[0])], 0.0);
  // A partitioned grid counts nothing.
  m.ctl.MpiBlocks = 2;
  pressure_fluxes(m);
  EXPECT_EQ(m.eq.PressureFluxDefect, 0.0);
}

// Records 0..2 of "timei" at 0, 100 and 200 s with the discharges of
// groups 1 to 3 in m3/s and a water level.
void timeSeries(Model& m) {
  m.TimeiTime.allocate(3), m.TimeiLevel2.allocate(3), m.TimeiDischarge.allocate(3, 10);
  const double t[3] = {0.0, 100.0, 200.0}, q1[3] = {0.1, 0.3, 0.2}, level[3] = {1.0, 2.0, 4.0};
  for (int r = 0; r < 3; ++r) {
    m.TimeiTime[r] = t[r], m.TimeiLevel2[r] = level[r];
    m.TimeiDischarge(r, 1) = q1[r], m.TimeiDischarge(r, 2) = 2.0 * q1[r], m.TimeiDischarge(r, 3) = 9.0;
  }
  test::markSeries(m, 3, {TimeiQuantity::GroupDischarges, TimeiQuantity::Level2});
}

TEST(ContinuityDefect, GroupDischargesFollowTheTimeSeries) {
  Channel ch;
  Model& m = ch.m;
  timeSeries(m);
  test::setGroup(m, 1, true, ch.west, 0.0);
  m.flow.GroupDischarge[3] = 7.0;  // group 3 has no faces and keeps this
  struct Case {
    double t, q1;
  };
  // Between records linear; before the first extrapolated along records 0
  // and 1; after the last the last record held.
  for (const Case& k : {Case{50.0, 200.0}, Case{150.0, 250.0}, Case{-50.0, 0.0}, Case{400.0, 200.0}}) {
    SCOPED_TRACE(k.t);
    m.flow.stime = k.t;
    pressure_fluxes(m);
    EXPECT_NEAR(m.flow.GroupDischarge[1], k.q1, 1e-9);
    EXPECT_NEAR(m.flow.GroupDischarge[2], 2.0 * k.q1, 1e-9);  // groups 1 and 2 always
    EXPECT_EQ(m.flow.GroupDischarge[3], 7.0);
  }
  // Without the series the groups' own discharges hold.
  test::markSeries(m, 0, 0u);
  m.flow.groups[3].discharge = 12.0;
  pressure_fluxes(m);
  EXPECT_EQ(m.flow.GroupDischarge[1], 0.0);
  EXPECT_EQ(m.flow.GroupDischarge[3], 12.0);
}

TEST(ContinuityDefect, ZeroGradientOutflowFollowsTheOutflowVelocities) {
  Channel ch;
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  // Faster water leaves through the upper cells.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.2 + m.Czcenter[c];
  DischargeGroup& g = test::setGroup(m, 2, false, ch.east, 120.0);
  g.zeroGradient = 1;
  m.ctl.F252Value = 0.75;
  pressure_fluxes(m);
  double S = 0.0;
  for (int s : ch.east) S += m.Fareax[s] * m.Cxvel[test::cellBehind(m, s)];
  for (int s : ch.east) {
    const int c = test::cellBehind(m, s);
    const double expected = 0.75 * 120.0 * m.Fareax[s] * m.Cxvel[c] / S + 0.25 * 120.0 * m.Farea[s] / g.area;
    EXPECT_NEAR(m.Csource[c], -expected, 1e-9) << c;
  }
  EXPECT_NEAR(sumOfDefects(m), -120.0, 1e-9);
}

TEST(ContinuityDefect, InflowProfiles) {
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 4;
  Channel ch(shape);
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  DischargeGroup& g = test::setGroup(m, 1, true, ch.west, 400.0);
  g.surfaceLevel.assign(1, 0);
  for (int s : ch.west) g.surfaceLevel.push_back(test::cellPosition(m, test::cellBehind(m, s)).k + 1);
  auto inflowOf = [&](int e) { return m.Csource[test::cellBehind(m, g.surfaceList[e])]; };

  // Logarithmic: each face in proportion to ln(30 z / ks) of its cell's
  // height z above the bed.
  m.ctl.WallRoughnessMode = 1, m.ctl.WallRoughness = 0.05;
  pressure_fluxes(m);
  double S = 0.0;
  for (int s : ch.west) S += std::log(30.0 * m.Czcenter[test::cellBehind(m, s)] / 0.05) * m.Farea[s];
  for (int e = 1; e <= g.surfaces; ++e) {
    const int s = g.surfaceList[e];
    EXPECT_NEAR(inflowOf(e), 400.0 * std::log(30.0 * m.Czcenter[test::cellBehind(m, s)] / 0.05) * m.Farea[s] / S,
                1e-9);
  }
  EXPECT_NEAR(sumOfDefects(m), 400.0, 1e-9);

  // The profile of the boundary conditions, by level.
  m.ctl.WallRoughnessMode = 0, m.ctl.F174Option = 2, m.flow.Iter = 2;
  for (int l = 1; l <= 4; ++l) m.ctl.BoundaryWork[l] = l;
  pressure_fluxes(m);
  double B = 0.0;
  for (int e = 1; e <= g.surfaces; ++e) B += g.surfaceLevel[e] * m.Farea[g.surfaceList[e]];
  for (int e = 1; e <= g.surfaces; ++e)
    EXPECT_NEAR(inflowOf(e), 400.0 * g.surfaceLevel[e] * m.Farea[g.surfaceList[e]] / B, 1e-9);
  // Only from the second iteration on, or after a result file.
  m.flow.Iter = 1;
  pressure_fluxes(m);
  EXPECT_NEAR(inflowOf(1), 400.0 * m.Farea[g.surfaceList[1]] / g.area, 1e-9);  // uniform
}

TEST(ContinuityDefect, InflowFileProfile) {
  test::BoxChannelShape shape;
  shape.columnsY = 3, shape.cellsPerColumn = 2;
  Channel ch(shape);
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  // The west faces listed column by column, each column from the top down,
  // so that each column starts with its top cell.
  std::vector<int> faces = ch.west;
  std::sort(faces.begin(), faces.end(), [&](int a, int b) {
    const test::CellPosition p = test::cellPosition(m, test::cellBehind(m, a));
    const test::CellPosition q = test::cellPosition(m, test::cellBehind(m, b));
    return p.j != q.j ? p.j < q.j : p.k > q.k;
  });
  DischargeGroup& g = test::setGroup(m, 1, true, faces, 90.0);
  g.surfaceLevel.assign(1, 0);
  for (int s : faces) g.surfaceLevel.push_back(test::cellPosition(m, test::cellBehind(m, s)).k + 1);
  // The row count starts at 1 and moves on at each top cell, so the three
  // columns read rows 2..4, and the walk goes on while the row is at most
  // InflowDim1; columns 2..3 of a row are levels 1 and 2. The x
  // velocity of the table; the second table is across and gives nothing
  // through a west face.
  ControlVars& c = m.ctl;
  c.InflowDim1 = 4, c.InflowDim2 = 3;
  for (int r = 2; r <= 4; ++r)
    for (int l = 2; l <= 3; ++l) {
      c.InflowD1[ControlsLetters::inflowIndex(r, l)] = r * 10.0 + l;
      c.InflowD2[ControlsLetters::inflowIndex(r, l)] = 1000.0;
    }
  pressure_fluxes(m);
  double S = 0.0;
  for (int s : faces) {
    const test::CellPosition p = test::cellPosition(m, test::cellBehind(m, s));
    S += m.Fareax[s] * ((p.j + 2) * 10.0 + p.k + 2);
  }
  for (int s : faces) {
    const test::CellPosition p = test::cellPosition(m, test::cellBehind(m, s));
    EXPECT_NEAR(m.Csource[test::cellBehind(m, s)], 90.0 * m.Fareax[s] * ((p.j + 2) * 10.0 + p.k + 2) / S, 1e-9);
  }
  // With one row less the walk ends after the top face of the last
  // column, which still weighs its row; the face below it takes nothing.
  c.InflowDim1 = 3;
  pressure_fluxes(m);
  EXPECT_GT(m.Csource[test::cellBehind(m, faces[3])], 0.0);
  EXPECT_GT(m.Csource[test::cellBehind(m, faces[4])], 0.0);
  EXPECT_EQ(m.Csource[test::cellBehind(m, faces[5])], 0.0);
  EXPECT_NEAR(std::accumulate(&m.Csource[1], &m.Csource[m.grid.NoCells] + 1, 0.0), 90.0, 1e-9);
}

TEST(ContinuityDefect, OutletRules) {
  Channel ch;
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.5;
  DischargeGroup& g = test::setGroup(m, 2, false, ch.east, 100.0);
  const double v = 0.001 * 100.0 / g.area;  // 0.1 m/s: lower than the 0.5 of the cells
  auto outflow = [&](int s) { return -m.Csource[test::cellBehind(m, s)]; };
  // Critical depth: a metre of water is far above v^2 / g, so each face
  // passes the larger of the outlet's and its cell's outflow.
  m.ctl.F234Option = 3;
  pressure_fluxes(m);
  for (int s : ch.east) EXPECT_NEAR(outflow(s), 1000.0 * m.Farea[s] * 0.5, 1e-9);
  // A level rule: the water surface (1 m) above the series level takes the
  // larger, below it the smaller.
  m.ctl.F234Option = 4;
  timeSeries(m);
  m.flow.stime = 0.0;  // level 1.0: the surface is not above it
  m.TimeiDischarge(0, 2) = 0.1;
  pressure_fluxes(m);
  for (int s : ch.east) EXPECT_NEAR(outflow(s), 1000.0 * m.Farea[s] * v, 1e-9);
  m.TimeiLevel2[0] = 0.5;  // now it is
  pressure_fluxes(m);
  for (int s : ch.east) EXPECT_NEAR(outflow(s), 1000.0 * m.Farea[s] * 0.5, 1e-9);
  // The weir of the free-surface modes: mean depth A / W over the outlet
  // width W, r = sqrt(g A / W) 1000 / D.
  test::markSeries(m, 0, 0u);
  m.ctl.F234Option = 0, m.ctl.FreeSurfaceAlgorithm = 1, m.ctl.F180Option = 1;
  pressure_fluxes(m);
  double A = 0.0;
  for (int s : ch.east) A += m.Farea[s];
  const double W = 4.0;  // four unit columns across
  const double r = std::sqrt(9.81 * A / W) * 1000.0 / 100.0;
  ASSERT_GT(r, 3.0);
  for (int s : ch.east) EXPECT_NEAR(outflow(s), 100.0 * 1.316 / A * m.Farea[s], 1e-9);
  // Each cell its own outflow.
  m.ctl.F180Option = 3;
  pressure_fluxes(m);
  for (int s : ch.east) EXPECT_NEAR(outflow(s), 1000.0 * m.Farea[s] * 0.5, 1e-9);
}

TEST(ContinuityDefect, OutflowCellsTakeTheHydrostaticPressure) {
  Channel ch;
  Model& m = ch.m;
  test::randomInteriorFluxes(m, 8, 10.0);
  test::setGroup(m, 2, false, ch.east, 50.0);
  m.ctl.F181Option = 1, m.ctl.F234Option = 1;
  pressure_fluxes(m);
  for (int s : ch.east) {
    const int c = test::cellBehind(m, s);
    EXPECT_EQ(m.Csource[c], 0.0);
    // The depth of the cell centre below the water surface at 1 m.
    EXPECT_NEAR(m.Pres[c], 9810.0 * (1.0 - m.Czcenter[c]), 1e-9) << c;
  }
}

TEST(ContinuityDefect, StorageOfTheRisingSurface) {
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.InflowZoneMode = 2; };
  Channel ch(shape);
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  m.ctl.TimeStep = 10.0;
  m.flow.RefUpdateTime1 = 100.0, m.flow.RefUpdateTime2 = 140.0;  // 40 s since the last update
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bwork5a0[b] = 0.001 * b;
  pressure_fluxes(m);
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    double column = 0.0;
    for (int x : cellsUp(m.mesh, m.Bcellt[b])) column += m.Csource[x];
    // The water that raises the column's level by Bwork5a0 in 40 s.
    EXPECT_NEAR(column, -1000.0 * 0.001 * b * m.Barea[b] / 40.0, 1e-12) << b;
  }
}

TEST(ContinuityDefect, CoarseLevelTermsLandOnTheCoarseCells) {
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.GridLevels = 1; };
  Channel ch(shape);
  Model& m = ch.m;
  if (m.MgCellMap.null()) m.MgCellMap.allocate(m.ctl.MaxCeller, 5);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  // Level 2 merges each column into the cell above the grid numbered by column.
  const int n = m.grid.NoCells;
  for (int c = 1; c <= n; ++c) m.MgCellMap(c, 0) = n + m.Cbedcell[c];
  m.grid.LastCell = n + m.grid.NoColumns;
  test::setGroup(m, 1, true, ch.west, 60.0);
  m.flow.GridLevel = 2;
  pressure_fluxes(m);
  double coarse = 0.0;
  for (int s : ch.west) EXPECT_GT(m.Csource[n + m.Cbedcell[test::cellBehind(m, s)]], 0.0);
  for (int c = n + 1; c <= n + m.grid.NoColumns; ++c) coarse += m.Csource[c];
  EXPECT_NEAR(coarse, 60.0, 1e-9);
}

TEST(ContinuityDefect, BedRiseTakesItsVolumeOutOfTheColumns) {
  Channel ch;
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  m.ctl.FreeSurfaceAlgorithm = 2, m.ctl.F287Option = 7;
  m.ctl.SurfaceUpdateInterval = 5, m.ctl.TimeStep = 2.0;
  // The bed rises by 3 mm at every grid point in one surface-update interval.
  for (size_t i = 0; i < m.BedIJ.extent(1); ++i)
    for (size_t j = 0; j < m.BedIJ.extent(2); ++j) m.BedIJ(4, i, j) = 0.003;
  pressure_fluxes(m);
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    double column = 0.0;
    int cells = 0;
    for (int x : ch.column(b)) column += m.Csource[x], ++cells;
    EXPECT_NEAR(column, -1000.0 * 0.003 * m.Barea[b] / (5 * 2.0), 1e-12) << b;
    EXPECT_NEAR(m.Csource[m.Bcellt[b]], column / cells, 1e-12) << b;  // in equal shares
  }
  // Blocks left out by G 26 take nothing.
  m.ctl.G26List[1] = 0;
  pressure_fluxes(m);
  EXPECT_EQ(m.Csource[1], 0.0);
}

TEST(ContinuityDefect, DepthAveragedLayerCollectsTheBoundaryTermsOfItsColumns) {
  Channel ch;
  Model& m = ch.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  // One layer cell per column after the three-dimensional cells, in a last
  // block of its own; the computation is on the layer.
  const int n = m.grid.NoCells, columns = m.grid.NoColumns;
  m.grid.NoBlocks = 2;
  m.grid.NoCells = n + columns;
  for (int c = n + 1; c <= n + columns; ++c) m.C2Dlayer[c] = 1;
  m.grid.FirstCell = n + 1, m.grid.LastCell = n + columns;
  for (int c = 1; c <= n; ++c) m.Csource[c] = 99.0;  // no longer wanted
  test::setGroup(m, 1, true, ch.west, 60.0);
  pressure_fluxes(m);
  // The top cells of block 1 in cell order give the order of the layer cells.
  int t = n + 1;
  double total = 0.0;
  for (int c = m.grid.blocks[1].cellstart; c <= m.grid.blocks[1].cellend; ++c) {
    if (m.Ccellt[c] != 0) continue;
    double inflow = 0.0;
    for (int s : ch.west)
      if (m.Cbedcell[test::cellBehind(m, s)] == m.Cbedcell[c]) inflow += 60.0 * m.Farea[s] / m.flow.groups[1].area;
    EXPECT_NEAR(m.Csource[t], inflow, 1e-9) << t;
    total += m.Csource[t++];
  }
  EXPECT_EQ(t, n + columns + 1);
  EXPECT_NEAR(total, 60.0, 1e-9);
}

}  // namespace
}  // namespace nivra
