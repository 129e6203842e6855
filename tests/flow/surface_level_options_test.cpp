// Options of the water-level update: outflow zones held at their
// stage-discharge level, the level changes kept for the inflow zones, the
// outflow columns at the reference level, the block-edge adjustments, the
// shallow-column limit and the pressure floor after a grid update.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

double level(const Model& m, int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK); }
double copy(const Model& m, int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK + 1); }

// Lists in group k the east faces of every cell of the columns (i, j) given.
void eastFacesAsGroup(Model& m, int k, int i, std::initializer_list<int> js, int inflow) {
  DischargeGroup& g = m.flow.groups[k];
  g.inflow = inflow;
  g.surfaceList.assign(1, 0);
  for (int j : js)
    for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) g.surfaceList.push_back(m.Csurfe[c]);
  g.surfaces = static_cast<int>(g.surfaceList.size()) - 1;
}

// ---- G 28 ----

// One column (i = 3, j = 2) of a channel 3 m wide, two cells of 0.5 m over
// a 1 m depth, the water at 0.4 m/s along x: Q = 3 x 1 x 0.4 = 1.2 m3/s.
// The level is h0 + (Q / a)^(1 / b); water flowing back leaves the base level.
TEST(OutflowRatingCurve, HoldsTheZoneAtTheLevelOfItsDischarge) {
  struct Row {
    double u, h0, a, b, level;
  } rows[] = {
      {0.4, 10.0, 1.2, 1.5, 11.0},
      {0.4, 10.0, 2.0, 2.0, 10.0 + std::sqrt(0.6)},
      {0.4, 5.0, 1.0, 3.0, 5.0 + std::cbrt(1.2)},
      {-0.4, 10.0, 1.2, 1.5, 10.0},
  };
  for (const Row& r : rows) {
    BoxChannel ch(boxShape(4, 1, 2, 2.0, 3.0, 1.0));
    Model& m = ch.m;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = r.u, m.Cyvel[c] = 0.0, m.Cap[c] = 1.0;
    m.ctl.NoOutflowZones = 1;
    m.ctl.OutflowZone[0] = OutflowZoneRec{3, 3, 2, 2, r.h0, r.a, r.b};
    outflowRatingCurve(m);
    const int b = bottomCell(m, 3, 2);
    EXPECT_GE(m.Cap[b], 1e30);
    EXPECT_NEAR(m.Csource[b] / m.Cap[b], r.level, 1e-9) << "u " << r.u << " a " << r.a << " b " << r.b;
    EXPECT_EQ(m.Cap[bottomCell(m, 4, 2)], 1.0);  // other columns free
  }
}

// A zone of several columns is held by the water that crosses it: a line
// of columns along j by the flow in i through their east and west faces, a
// row along i by the flow in j through their south and north faces. On 4 x
// 3 columns of 2 m x 3 m, 1 m deep, the line i = 3 (j = 2..4) passes 3 x 3
// x 1 x 0.4 = 3.6 m3/s of a flow along x, the row j = 3 (i = 2..5) 4 x 2 x
// 1 x 0.4 = 3.2 m3/s of a flow along y; flow along a zone crosses none of
// it and leaves the base level (a = b = 1: the level is h0 + Q).
TEST(OutflowRatingCurve, ALineOrRowOfColumnsIsHeldByTheWaterCrossingIt) {
  struct Row {
    OutflowZoneRec zone;
    double u, v, Q;
  } rows[] = {
      {{3, 3, 2, 4, 10.0, 1.0, 1.0}, 0.4, 0.0, 3.6},
      {{2, 5, 3, 3, 10.0, 1.0, 1.0}, 0.0, 0.4, 3.2},
      {{2, 5, 3, 3, 10.0, 1.0, 1.0}, 0.4, 0.0, 0.0},
      {{3, 3, 2, 4, 10.0, 1.0, 1.0}, 0.0, 0.4, 0.0},
  };
  for (const Row& r : rows) {
    BoxChannel ch(boxShape(4, 3, 2, 2.0, 3.0, 1.0));
    Model& m = ch.m;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = r.u, m.Cyvel[c] = r.v, m.Cap[c] = 1.0;
    m.ctl.NoOutflowZones = 1;
    m.ctl.OutflowZone[0] = r.zone;
    outflowRatingCurve(m);
    for (int i = r.zone.istart; i <= r.zone.iend; ++i)
      for (int j = r.zone.jstart; j <= r.zone.jend; ++j) {
        const int b = bottomCell(m, i, j);
        EXPECT_NEAR(m.Csource[b] / m.Cap[b], 10.0 + r.Q, 1e-9) << "zone " << r.zone.istart << ".." << r.zone.iend
                                                                 << " x " << r.zone.jstart << ".." << r.zone.jend
                                                                 << ", u " << r.u << ", v " << r.v;
      }
  }
}

// A zone that is neither a row nor a line does nothing.
TEST(OutflowRatingCurve, IgnoresAZoneThatIsNoLine) {
  BoxChannel ch(boxShape(4, 2, 2, 2.0, 3.0, 1.0));
  Model& m = ch.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 1.0, m.Csource[c] = 0.0;
  m.ctl.NoOutflowZones = 1;
  m.ctl.OutflowZone[0] = OutflowZoneRec{2, 3, 2, 3, 10.0, 1.0, 1.0};
  outflowRatingCurve(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Cap[c], 1.0);
}

// ---- F 271 ----

TEST(CopyInflowZoneValues, KeepsOrAveragesTheSolvedChange) {
  for (int mode : {3, 4}) {
    BoxChannel ch(boxShape(2, 2, 2, 1.0, 1.0, 1.0, [mode](ControlVars& c) { c.InflowZoneMode = mode; }));
    Model& m = ch.m;
    const int b = bottomCell(m, 3, 3);
    m.Bwork5a0[m.Cbedcell[b]] = 0.2;
    m.Cf[b] = 0.6;
    copyInflowZoneValues(m);
    EXPECT_NEAR(m.Bwork5a0[m.Cbedcell[b]], mode == 3 ? 0.6 : 0.4, 1e-15) << mode;
  }
}

// ---- outflow columns at the reference level ----

// The outflow group holds the east faces of both cells of the middle
// column at the outlet: only its top cell's face counts, and only the east
// side is open, so only the two points of that side take ZRef.
TEST(SetDryOutflowLevels, PutsTheOpenSideOfEachOutflowColumnAtTheReference) {
  BoxChannel ch(boxShape(3, 3, 2, 1.0, 1.0, 1.0));
  Model& m = ch.m;
  eastFacesAsGroup(m, 2, 4, {3}, 0);
  m.flow.OutflowGroup = 2;
  m.flow.ZRef = 0.7;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m.Zgrid(i, j, m.ctl.MaxK + 1) = -5.0;
  setDryOutflowLevels(m);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const bool side = i == 4 && (j == 2 || j == 3);
      EXPECT_EQ(level(m, i, j), side ? 0.7 : 1.0) << i << ", " << j;
      EXPECT_EQ(copy(m, i, j), -5.0);  // the copy keeps the level of the last update
    }
}

// ---- F 187 ----

// F 187 = 3, outflow to the east at grid line 9: that line at zref (level
// and copy), lines 8, 7 and 6 at least at zref, line 5 untouched.
TEST(BlockSurfaceAdjust, HoldsTheOutflowEdgeAndThreeLinesInward) {
  BoxChannel ch(boxShape(8, 3, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.F187Option = 3; }));
  Model& m = ch.m;
  eastFacesAsGroup(m, 2, 9, {2, 3, 4}, 0);
  m.ctl.RefCell2 = 2;
  blockSurfaceAdjust(m, 1.2);
  for (int j = 1; j <= 4; ++j) {
    for (int i = 6; i <= 9; ++i) {
      EXPECT_EQ(level(m, i, j), 1.2) << i << ", " << j;
      EXPECT_EQ(copy(m, i, j), 1.2) << i << ", " << j;
    }
    EXPECT_EQ(level(m, 5, j), 1.0) << j;
  }
}

// F 187 = 1 on a strip one column wide: the levels at its two ends equal
// those one grid line inside.
TEST(BlockSurfaceAdjust, EdgesOfAStripTakeTheLevelsOneLineInside) {
  BoxChannel ch(boxShape(3, 1, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.F187Option = 1; }));
  Model& m = ch.m;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) m.Zgrid(i, j, m.ctl.MaxK) = 1.0 + 0.1 * i;
  blockSurfaceAdjust(m, 0.0);
  const double expected[] = {0.0, 1.2, 1.2, 1.3, 1.3};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(level(m, i, j), expected[i], 1e-15) << i << ", " << j;
      if (i == 1 || i == 4) {
        EXPECT_EQ(copy(m, i, j), level(m, i, j));
      }
    }
}

// F 187 = -1: the open sides of group 1's inflow columns raised to their
// bed plus 1.0001 x the dry depth (the west inflow edge of a channel three
// columns wide has north and south neighbours in its middle column only).
TEST(BlockSurfaceAdjust, KeepsTheInflowEdgeWet) {
  BoxChannel ch(boxShape(3, 3, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.F187Option = -1; }));
  Model& m = ch.m;
  m.ctl.MinDepth = 0.05;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m.Zgrid(i, j, m.ctl.MaxK) = 0.0;  // dry
  DischargeGroup& g = m.flow.groups[1];
  g.inflow = 1;
  g.surfaceList.assign(1, 0);
  for (int j = 2; j <= 4; ++j) g.surfaceList.push_back(m.Csurfw[columnTop(m.mesh, bottomCell(m, 2, j))]);
  g.surfaces = 3;
  blockSurfaceAdjust(m, 0.0);
  for (int j = 1; j <= 4; ++j) {
    const bool raised = j == 2 || j == 3;  // the west side of column (2, 3)
    EXPECT_NEAR(level(m, 1, j), raised ? 1.0001 * 0.05 : 0.0, 1e-15) << j;
    EXPECT_EQ(level(m, 2, j), 0.0);
  }
}

// ---- F 379 ----

// With a positive dry depth of 0.05 m and F 379 values 5 and 0.001: a point
// 0.2 m deep (below 5 x 0.05) among columns of bed shear 300 k between 0
// and 0.001 is lowered to half the dry depth above its bed; more shear, or
// the default (negative) dry depth, leaves it.
TEST(LimitShallowColumns, LowersStillShallowPointsOnly) {
  struct Row {
    double minDepth, k, expected;
  } rows[] = {{0.05, 1e-6, 0.025}, {0.05, 1e-5, 0.2}, {0.05, 0.0, 0.2}, {-0.001, 1e-6, 0.2}};
  for (const Row& r : rows) {
    BoxChannel ch(boxShape(2, 2, 2, 1.0, 1.0, 0.2, [](ControlVars& c) { c.F379Value1 = 1; }));
    Model& m = ch.m;
    m.ctl.MinDepth = r.minDepth;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen[c] = r.k;
    m.Zgrid(2, 2, m.ctl.MaxK + 1) = -5.0;
    limitShallowColumns(m);
    EXPECT_NEAR(level(m, 2, 2), r.expected, 1e-15) << r.minDepth << " " << r.k;
    EXPECT_EQ(copy(m, 2, 2), -5.0);
  }
}

// ---- F 128 ----

// Three columns in a row, 1 m deep, 0.5 m cells, flow along x of U through
// every east face. Subcritical (Froude number at most 1): nothing changes.
// Supercritical: the columns upstream of an east face (the first two) are
// held at least at ((zb - ZRef) - u^2 / 2g + 1.5 U^2 / g) rho g + PRef with
// the bed zb = 0 under the face; the last column has no east face inside.
TEST(GridUpdatePressureOption, FloorsThePressureUpstreamOfSupercriticalFaces) {
  for (double U : {2.0, 5.0}) {
    BoxChannel ch(boxShape(3, 1, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.F128Option = 2; }));
    Model& m = ch.m;
    const MeshView& v = m.mesh;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      m.Cxvel[c] = U, m.Cyvel[c] = 0.0, m.Pres[c] = -100.0;
      if (v.isSurface(v.surf[MeshView::East][c])) m.Fflux[v.surf[MeshView::East][c]] = 1000.0 * U * m.Farea[v.surf[MeshView::East][c]];
    }
    m.flow.ZRef = 1.0, m.flow.PRef = 50.0;
    gridUpdatePressureOption(m);
    const bool supercritical = U / std::sqrt(9.81 * 1.0) > 1.0;
    const double p = ((0.0 - 1.0) - U * U / 19.62 + 1.5 * U * U / 9.81) * 9810.0 + 50.0;
    for (int i = 2; i <= 4; ++i)
      for (int c : cellsUp(m.mesh, bottomCell(m, i, 2)))
        EXPECT_NEAR(m.Pres[c], supercritical && i < 4 ? p : -100.0, 1e-6 * std::fabs(p)) << "U " << U << " i " << i;
  }
}

TEST(GridUpdatePressureOption, MinusOneClearsEveryPressure) {
  BoxChannel ch(boxShape(2, 2, 2, 1.0, 1.0, 1.0, [](ControlVars& c) { c.F128Option = -1; }));
  Model& m = ch.m;
  for (int c = 0; c <= m.grid.NoCells; ++c) m.Pres[c] = 7.0;
  gridUpdatePressureOption(m);
  for (int c = 0; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Pres[c], 0.0);
}

}  // namespace
}  // namespace nivra
