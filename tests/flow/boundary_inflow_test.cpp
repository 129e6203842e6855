// The inflow and outflow of the discharge groups in the transport
// equations: the uniform and the logarithmic profile carry the group's
// discharge, k and epsilon come in with the group's values, the marks of
// the cells behind the groups, the cyclic profile, the "inflow" file, the
// coarse grid levels and the W bottom source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "groups_channel.h"
#include "grid/grid.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra {
namespace {

using test::GroupChannel;

constexpr double Q = 2000.0;  // discharge of the inflow group (l/s)

// Cap and Csource of every cell after the boundary conditions of one
// equation on zeroed coefficients.
struct Assembled {
  std::vector<double> cap, source;
};
Assembled assemble(Model& m, int equation) {
  std::fill(m.Cap.data(), m.Cap.data() + m.Cap.size(), 0.0);
  std::fill(m.Csource.data(), m.Csource.data() + m.Csource.size(), 0.0);
  m.eq.Equation = equation;
  EXPECT_EQ(setBoundaryConditions(m), 0);
  return {{m.Cap.data(), m.Cap.data() + m.Cap.size()}, {m.Csource.data(), m.Csource.data() + m.Csource.size()}};
}

// A channel whose bed falls along it and across it, with inflow group 1
// along the first grid line and outflow group 2 along the last one.
struct InflowChannel {
  GroupChannel ch;
  Model& m;
  explicit InflowChannel(const test::BoxChannelShape& shape = {}) : ch(shape), m(ch.m) {
    ch.setBed([](double x, double y) { return -0.05 * x - 0.08 * y * y; });
    DischargeGroup& in = m.flow.groups[1];
    DischargeGroup& out = m.flow.groups[2];
    in.discharge = out.discharge = Q;
    out.inflow = 0;
    ch.alongLineI(1, 1);
    ch.alongLineI(2, ch.ni);
    ch.regenerate();
    metric(m);  // the levels of the surfaces just found
    EXPECT_EQ(InitFlow(m), 0);  // group areas, k and epsilon of the inflow
  }
  const DischargeGroup& in() const { return m.flow.groups[1]; }
  // The cell behind inflow surface s.
  int cell(int s) const { return m.Fcell1[s] != 0 ? m.Fcell1[s] : m.Fcell2[s]; }
  // The velocity of the water coming in through s, along the normal into
  // the channel, from the U and V equations' inflow terms.
  double inflowSpeed(const Assembled& U, const Assembled& V, int s) const {
    const int c = cell(s);
    const double u = U.source[c] / U.cap[c], v = V.source[c] / V.cap[c];
    return (u * m.Fvec_x[s] + v * m.Fvec_y[s]) * m.Fsign[s];
  }
  // Level of cell c of the inflow columns (2, j) counted from the bed (1 =
  // bottom cell), and the order of its column along the group (1 = j = 2).
  int levelFromBed(int c) const {
    const std::vector<int> cells = ch.columnFromTop(2, columnOf(c) + 1);
    return static_cast<int>(cells.end() - std::find(cells.begin(), cells.end(), c));
  }
  int columnOf(int c) const { return static_cast<int>(std::lround(m.Cycenter[c] + 0.5)); }
  // Bed level under column (i, j): the mean of its four grid points.
  double bed(int i, int j) const {
    return 0.25 * (m.Zgrid(i - 1, j - 1, 1) + m.Zgrid(i, j - 1, 1) + m.Zgrid(i, j, 1) + m.Zgrid(i - 1, j, 1));
  }
};

TEST(BoundaryInflow, UniformAndLogarithmicProfilesCarryTheGroupDischarge) {
  const double ks = 0.02;
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "F 202 = " << mode);
    InflowChannel c;
    Model& m = c.m;
    m.ctl.WallRoughnessMode = mode;
    m.ctl.WallRoughness = ks;
    const Assembled U = assemble(m, 1), V = assemble(m, 2);
    const DischargeGroup& g = c.in();
    ASSERT_GT(g.surfaces, 0);
    // The log-law weight of each surface from the centre height of its
    // cell above the bed: the lowest bed of the group (F 202 = 1) or the
    // bed of the surface's own column (F 202 = 2).
    double lowest = 1e9;
    for (int j = 2; j <= c.ch.nj; ++j) lowest = std::min(lowest, c.bed(2, j));
    std::vector<double> weight(g.surfaces + 1, 1.0);
    double S = 0.0;
    for (int e = 1; e <= g.surfaces; ++e) {
      const int s = g.surfaceList[e], cell = c.cell(s);
      const double zb = mode == 2 ? c.bed(2, c.columnOf(cell) + 1) : lowest;
      if (mode > 0) weight[e] = std::log(30.0 * (m.Czcenter[cell] - zb) / ks);
      S += m.Farea[s] * weight[e];
    }
    double discharge = 0.0, mass = 0.0;
    for (int e = 1; e <= g.surfaces; ++e) {
      const int s = g.surfaceList[e];
      const double speed = c.inflowSpeed(U, V, s);
      discharge += 1000.0 * m.Farea[s] * speed;
      mass += U.cap[c.cell(s)];
      // Uniform: Q / A everywhere; the log law shares it by the weights.
      EXPECT_NEAR(speed, 0.001 * Q * weight[e] / S, 1e-12 * speed) << "surface " << s;
      EXPECT_NEAR(V.cap[c.cell(s)], U.cap[c.cell(s)], 1e-15 * mass);
    }
    EXPECT_NEAR(discharge, Q, 1e-12 * Q);
    EXPECT_NEAR(mass, Q, 1e-12 * Q);  // kg/s of water through the group
  }
}

TEST(BoundaryInflow, LogarithmicProfileWithoutBottomCellsOrGivenRoughness) {
  InflowChannel c;
  Model& m = c.m;
  m.ctl.WallRoughnessMode = 1;
  // A negative roughness stands for the Strickler coefficient: (26 / M)^6.
  m.ctl.StricklerCoefficient = 40.0;
  m.ctl.WallRoughness = std::pow(26.0 / 40.0, 6.0);
  const Assembled given = assemble(m, 1);
  m.ctl.WallRoughness = -2.0;
  const Assembled strickler = assemble(m, 1);
  for (size_t cell = 1; cell < given.cap.size(); ++cell) ASSERT_NEAR(strickler.source[cell], given.source[cell], 1e-12);

  // Without the bottom cells in the group, the profile stands on the
  // lowest bed under the group's cells.
  m.ctl.WallRoughness = 0.02;
  DischargeGroup& g = m.flow.groups[1];
  g.levelFrom = m.ctl.MaxK;  // the top cells only
  ASSERT_EQ(InterpolateBoundary(m), 0);
  double lowest = 1e9;
  for (int j = 2; j <= c.ch.nj; ++j) lowest = std::min(lowest, c.bed(2, j));
  const Assembled U = assemble(m, 1), V = assemble(m, 2);
  double S = 0.0, discharge = 0.0;
  for (int e = 1; e <= g.surfaces; ++e) {
    const int s = g.surfaceList[e];
    ASSERT_NE(m.Ccellb[c.cell(s)], 0);
    S += m.Farea[s] * std::log(30.0 * (m.Czcenter[c.cell(s)] - lowest) / 0.02);
  }
  for (int e = 1; e <= g.surfaces; ++e) {
    const int s = g.surfaceList[e];
    const double speed = c.inflowSpeed(U, V, s);
    EXPECT_NEAR(speed, 0.001 * Q * std::log(30.0 * (m.Czcenter[c.cell(s)] - lowest) / 0.02) / S, 1e-12);
    discharge += 1000.0 * m.Farea[s] * speed;
  }
  EXPECT_NEAR(discharge, Q, 1e-12 * Q);

  // The trace of the first iteration (F 1 R) tells the last surface of the
  // walk, the group's first.
  m.ctl.RunLetter = 'R';
  m.flow.Iter = 1;
  const size_t before = c.ch.log().size();
  const Assembled W = assemble(m, 3);
  const int s = g.surfaceList[1], cell = c.cell(s);
  const double flux = W.cap[cell] / m.Farea[s];
  std::string expected = cformat("Boundary condition, logarithmic inflow. uplus = %lf\n", flux);
  expected += cformat("levbed = %lf, k = -1, Vel = %lf, Area = %lf\n", lowest, 0.001 * flux, m.Farea[s]);
  expected += cformat("source = %lf, Equation = 3\n", 0.0);
  EXPECT_EQ(c.ch.log().substr(before), expected);
}

TEST(BoundaryInflow, EachEquationGetsTheMassFluxAndItsOwnInflowValue) {
  InflowChannel c;
  Model& m = c.m;
  const DischargeGroup& g = c.in();
  // k and epsilon of the inflow as the flow initialisation sets them: from
  // the mean inflow velocity v = 0.001 Q / (A + 1e-5) of the group,
  // k = max(0.0025 v^2, 1e-6) and epsilon = 0.8 k sqrt(k / (A + 1e-10)).
  const double v = 0.001 * Q / (g.area + 1e-5);
  const double k = std::max(0.0025 * v * v, 1e-6);
  EXPECT_DOUBLE_EQ(g.inflowK, k);
  EXPECT_DOUBLE_EQ(g.inflowEpsilon, 0.8 * k * std::sqrt(k / (g.area + 1e-10)));
  struct Case {
    int equation;
    double value;  // inflow value: Csource / Cap at every inflow cell
  } cases[] = {{3, 0.0}, {4, 0.0}, {5, g.inflowK}, {6, g.inflowEpsilon}, {7, 0.0}, {9, 0.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "equation " << k.equation);
    const Assembled a = assemble(m, k.equation);
    double mass = 0.0;
    for (int e = 1; e <= g.surfaces; ++e) {
      const int cell = c.cell(g.surfaceList[e]);
      mass += a.cap[cell];
      EXPECT_NEAR(a.source[cell], k.value * a.cap[cell], 1e-15);
    }
    EXPECT_NEAR(mass, Q, 1e-12 * Q);
  }
  // F 366 = 1: the water comes in without momentum, with the same mass.
  m.ctl.F366Option = 1;
  for (int eq : {1, 2}) {
    const Assembled a = assemble(m, eq);
    for (int e = 1; e <= g.surfaces; ++e) {
      const int cell = c.cell(g.surfaceList[e]);
      EXPECT_GT(a.cap[cell], 0.0);
      EXPECT_EQ(a.source[cell], 0.0);
    }
  }
}

TEST(BoundaryInflow, CellsBehindTheGroupsAreMarkedByHowTheWaterFlows) {
  InflowChannel c;
  Model& m = c.m;
  GroupChannel& ch = c.ch;
  // Group 3 an inflow group whose discharge leaves the water, group 4 one
  // without discharge (its list kept from a search with a discharge).
  for (int k : {3, 4}) m.flow.groups[k].discharge = 100.0;
  ch.alongLineJ(3, 1);
  ch.alongLineJ(4, ch.nj);
  ASSERT_EQ(InterpolateBoundary(m), 0);
  m.flow.groups[3].discharge = -100.0;
  m.flow.groups[4].discharge = 0.0;
  m.Cgroup[bottomCell(m, 4, 3)] = 9;  // a stale mark inside the channel
  for (int mode : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "F 202 = " << mode);
    m.ctl.WallRoughnessMode = mode;
    m.ctl.WallRoughness = 0.05;
    const Assembled a = assemble(m, 1);
    std::vector<int> marks(m.grid.NoCells + 1, 0);
    std::vector<char> fed(m.grid.NoCells + 1, 0);
    for (int k : {1, 2, 3}) {  // in group order: the corner columns keep group 3's mark
      const DischargeGroup& g = m.flow.groups[k];
      for (int e = 1; e <= g.surfaces; ++e) {
        const int cell = c.cell(g.surfaceList[e]);
        marks[cell] = k == 1 ? 1 : -k;
        if (k == 1) fed[cell] = 1;
      }
    }
    for (int cell = 1; cell <= m.grid.NoCells; ++cell) {
      ASSERT_EQ(m.Cgroup[cell], marks[cell]) << "cell " << cell;
      ASSERT_EQ(a.cap[cell] > 0.0, fed[cell] != 0) << "cell " << cell;
    }
  }
}

TEST(BoundaryInflow, CyclicProfileIsCollectedAtTheLastLineAndImposedFromTheSecondIteration) {
  InflowChannel c;
  Model& m = c.m;
  GroupChannel& ch = c.ch;
  m.ctl.F174Option = 2;
  metric(m);  // F 174 asks for the levels of the inflow surfaces
  // A field whose U, k and epsilon grow with the level n above the bed and
  // differ from column to column across the channel.
  for (int i = 2; i <= ch.ni; ++i)
    for (int j = 2; j <= ch.nj; ++j) {
      int n = 1;
      for (int cell : cellsUp(m.mesh, bottomCell(m, i, j))) {
        m.Cxvel[cell] = 0.2 * n + 0.01 * j + (i == ch.ni ? 0.0 : 5.0);
        m.Ckinen[cell] = 0.001 * n;
        m.Cepsilon[cell] = 0.0001 * n * j;
        ++n;
      }
    }
  // The means per level over the columns of the last line, a column too
  // shallow for a level counting with 0.
  const int levels = m.ctl.MaxK + 1;
  std::vector<double> meanU(levels + 1, 0.0), meanK(levels + 1, 0.0), meanE(levels + 1, 0.0);
  for (int j = 2; j <= ch.nj; ++j) {
    const int n = static_cast<int>(ch.columnFromTop(ch.ni, j).size());
    for (int l = 1; l <= n; ++l) {
      meanU[l] += (0.2 * l + 0.01 * j) / (ch.nj - 1);
      meanK[l] += 0.001 * l / (ch.nj - 1);
      meanE[l] += 0.0001 * l * j / (ch.nj - 1);
    }
  }
  m.flow.Iter = 1;
  size_t logged = ch.log().size();
  const Assembled first = assemble(m, 1);
  EXPECT_NE(ch.log().find("Cyclic values, stime = 0.000000\n", logged), std::string::npos);
  EXPECT_NE(ch.log().find(cformat("U, K, E (%d) = %lf %lf %lf\n", levels, 0.0, 0.0, 0.0), logged), std::string::npos);
  for (int n = 1; n <= levels; ++n) {
    EXPECT_NEAR(m.ctl.BoundaryWork[n], meanU[n], 1e-12);
    EXPECT_NEAR(m.ctl.BoundaryWork2[n], meanK[n], 1e-15);
    EXPECT_NEAR(m.ctl.BoundaryWork3[n], meanE[n], 1e-15);
  }
  // The first iteration still has the uniform inflow.
  const DischargeGroup& g = c.in();
  const int top = c.cell(g.surfaceList[1]);
  EXPECT_NEAR(first.source[top] / first.cap[top], 0.001 * Q / g.area * m.Fvec_x[g.surfaceList[1]] *
                                                      m.Fsign[g.surfaceList[1]],
              1e-12);

  // From the second iteration on the profile comes in, by level, with the
  // stored discharge; V without momentum.
  m.flow.Iter = 2;
  m.flow.GroupDischarge[1] = 1.0;  // ignored by the cyclic profile
  const Assembled U = assemble(m, 1), V = assemble(m, 2), K = assemble(m, 5);
  double mass = 0.0;
  for (int e = 1; e <= g.surfaces; ++e) {
    const int s = g.surfaceList[e], cell = c.cell(s);
    const int level = c.levelFromBed(cell);
    mass += U.cap[cell];
    EXPECT_NEAR(U.source[cell], U.cap[cell] * m.ctl.BoundaryWork[level] * m.Fvec_x[s] * m.Fsign[s], 1e-12);
    EXPECT_EQ(V.source[cell], 0.0);
    EXPECT_NEAR(K.source[cell], K.cap[cell] * m.ctl.BoundaryWork2[level], 1e-15);
  }
  EXPECT_NEAR(mass, Q, 1e-12 * Q);

  // Re-collected only every F 174th iteration, at the U equation.
  for (int cell = 1; cell <= m.grid.NoCells; ++cell) m.Cxvel[cell] += 1.0;
  struct Case {
    int iter, equation;
    bool collected;
  } cases[] = {{3, 1, false}, {4, 2, false}, {4, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "iteration " << k.iter << ", equation " << k.equation);
    const double before = m.ctl.BoundaryWork[1];
    logged = ch.log().size();
    m.flow.Iter = k.iter;
    assemble(m, k.equation);
    EXPECT_EQ(ch.log().find("Cyclic values", logged) != std::string::npos, k.collected);
    EXPECT_NEAR(m.ctl.BoundaryWork[1], before + (k.collected ? 1.0 : 0.0), 1e-12);
  }

  // With the log profile asked for (F 202) the iterations before the
  // cyclic profile impose no inflow at all.
  m.ctl.WallRoughnessMode = 1;
  m.flow.Iter = 1;
  const Assembled none = assemble(m, 1);
  EXPECT_EQ(*std::max_element(none.cap.begin(), none.cap.end()), 0.0);
}

TEST(BoundaryInflow, InflowFileGivesGroupOneItsProfileRowByColumn) {
  InflowChannel c;
  Model& m = c.m;
  ControlVars& ctl = m.ctl;
  // Table values that tell their row r and column l apart.
  for (int r = 0; r < 8; ++r)
    for (int l = 0; l < 6; ++l) {
      const int at = ControlVars::inflowIndex(r, l);
      ctl.InflowD1[at] = 10.0 * r + l;
      ctl.InflowD2[at] = -(10.0 * r + l);
      ctl.InflowD4[at] = 0.001 * (10.0 * r + l);
      ctl.InflowD5[at] = 0.0001 * (10.0 * r + l);
    }
  m.flow.groups[3].discharge = 50.0;  // an inflow group that the file form leaves out
  c.ch.alongLineJ(3, 1);
  ASSERT_EQ(InterpolateBoundary(m), 0);
  // The row count starts at 1 and moves on at each top cell: column n of
  // the section takes row n + 1, and the walk stops at the first column
  // whose row lies beyond the table's last.
  struct Case {
    int rows, columns;
    int columnsFed;  // columns of group 1 that get water (row r = column + 1 <= rows)
  } cases[] = {{5, 4, 4}, {3, 4, 2}, {5, 2, 4}, {1, 4, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "rows " << k.rows << ", columns " << k.columns);
    ctl.InflowDim1 = k.rows;
    ctl.InflowDim2 = k.columns;
    metric(m);  // an inflow file asks for the levels of the inflow surfaces
    const Assembled U = assemble(m, 1), V = assemble(m, 2), E = assemble(m, 6);
    const DischargeGroup& g = c.in();
    const double flux = g.discharge / g.area;
    for (int e = 1; e <= g.surfaces; ++e) {
      const int s = g.surfaceList[e], cell = c.cell(s);
      const int column = c.columnOf(cell);
      const int r = column + 1, l = c.levelFromBed(cell) + 1;
      if (column > k.columnsFed) {
        EXPECT_EQ(U.cap[cell], 0.0);
        continue;
      }
      EXPECT_NEAR(U.cap[cell], m.Farea[s] * flux, 1e-12);
      const bool valued = l <= k.columns;
      const double sign = m.Fsign[s];
      EXPECT_NEAR(U.source[cell], valued ? m.Fareax[s] * flux * sign * (10.0 * r + l) : 0.0, 1e-9);
      EXPECT_NEAR(V.source[cell], valued ? -m.Fareay[s] * flux * sign * (10.0 * r + l) : 0.0, 1e-9);
      EXPECT_NEAR(E.source[cell], valued ? E.cap[cell] * 0.0001 * (10.0 * r + l) : 0.0, 1e-12);
    }
    // Group 3 comes in through no surface (its first column is group 1's
    // too); the outflow group is marked.
    const DischargeGroup& g3 = m.flow.groups[3];
    for (int e = 1; e <= g3.surfaces; ++e)
      if (const int cell = c.cell(g3.surfaceList[e]); m.Cxcenter[cell] > 1.0) {
        EXPECT_EQ(U.cap[cell], 0.0);
      }
    const DischargeGroup& out = m.flow.groups[2];
    EXPECT_EQ(m.Cgroup[c.cell(out.surfaceList[1])], -2);
  }
}

TEST(BoundaryInflow, CoarseGridLevelsTakeTheInflowIntoTheMappedCells) {
  InflowChannel c;
  Model& m = c.m;
  const int N = m.grid.NoCells;
  ASSERT_TRUE(m.MgCellMap.allocate(static_cast<long long>(m.Cap.size()), 5));
  // Level 2: the cells of group 1 in cell N + 1, those of group 2 in N + 2;
  // level 3: both in N + 3.
  for (int k : {1, 2}) {
    const DischargeGroup& g = m.flow.groups[k];
    for (int e = 1; e <= g.surfaces; ++e) m.MgCellMap(c.cell(g.surfaceList[e]), 0) = N + k;
  }
  m.MgCellMap(N + 1, 0) = m.MgCellMap(N + 2, 0) = N + 3;
  m.ctl.F366Option = 1;  // not applied on the coarse levels
  const double speed = 0.001 * Q / c.in().area;  // every surface's normal points along x
  struct Case {
    int level, inflowCell, outflowCell;
  } cases[] = {{2, N + 1, N + 2}, {3, N + 3, N + 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    m.flow.GridLevel = k.level;
    const Assembled U = assemble(m, 1);
    EXPECT_NEAR(U.cap[k.inflowCell], Q, 1e-12 * Q);
    EXPECT_NEAR(U.source[k.inflowCell], Q * speed, 1e-12 * Q * speed);
    EXPECT_EQ(m.Cgroup[k.outflowCell], -2);  // on level 3 the outflow group marks after the inflow
    if (k.level == 2) {
      EXPECT_EQ(m.Cgroup[k.inflowCell], 1);
    }
    for (int cell = 1; cell <= N; ++cell) {
      ASSERT_EQ(U.cap[cell], 0.0);
      ASSERT_EQ(m.Cgroup[cell], 0);
    }
  }
}

TEST(BoundaryInflow, BottomSourceOfTheVerticalVelocity) {
  InflowChannel c;
  Model& m = c.m;
  // The channel's columns start at j = 2; let column (3, 1) stand on the
  // bottom cell of column (3, 2).
  const int cell = bottomCell(m, 3, 2);
  m.Zgrid(3, 1, 0) = cell;
  struct Case {
    double source;
    int equation;
    double expected;
  } cases[] = {{5.0, 3, 5.0}, {5.0, 1, 0.0}, {-1.0, 3, 0.0}, {0.0, 3, 0.0}};
  for (const Case& k : cases) {
    m.ctl.F367Value = k.source;
    EXPECT_EQ(assemble(m, k.equation).source[cell], k.expected) << k.source << " " << k.equation;
  }
}

}  // namespace
}  // namespace nivra
