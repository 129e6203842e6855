// Sources of the coupled fast solver on the generated box channel: the
// turbulence production against the k equation's own sources on the same
// field, the pressure force of linear and quadratic pressures, and the
// mass, momentum, k and epsilon that an inflow group brings in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "solvers/solvers.h"
#include "support/timei_series.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

enum Row { U = 0, V = 1, W = 2, K = 3, Eps = 4 };

// A channel of 5 x 4 columns of 3 cells with the coupled tables (F 170);
// `transient` makes the time-series tables too.
test::BoxChannelShape coupledShape(double dx = 1.0, double dy = 1.0, bool transient = false) {
  return test::boxShape(5, 4, 3, dx, dy, 1.5, [transient](ControlVars& c) {
    c.FastSolver = 1;
    if (transient) c.TimeStep = 10.0;
  });
}

bool hasWallFace(const Model& m, int c) {
  for (int d = 1; d <= 6; ++d)
    if (m.Fflagflow[test::surfaceOf(m, c, d)] == -1) return true;
  return false;
}

// The driver's reset of the centre coefficients and sources.
void resetRows(Model& m) {
  for (int r = 0; r < CoupledRows; ++r)
    for (int c = 0; c <= m.grid.NoCells; ++c) m.CfFast(r, c) = m.Csource_size(r, c) = 0.0;
}

double& ap(Model& m, int r, int c) { return m.CfFast(r, c); }
double& b(Model& m, int r, int c) { return m.Csource_size(r, c); }

// ---- turbulence ----

using VelocityField = std::function<void(double x, double y, double z, double& u, double& v, double& w)>;

void flowField(Model& m, const VelocityField& field) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    field(m.Cxcenter[c], m.Cycenter[c], m.Czcenter[c], m.Cxvel[c], m.Cyvel[c], m.Czvel[c]);
    m.Ckinen[c] = 0.01 + 0.001 * (c % 5);
    m.Cepsilon[c] = 0.002 + 0.0003 * (c % 3);
    m.Cgamma[c] = 1.5 + 0.1 * (c % 4);
  }
}

TEST(TurbulenceSourcesFast, ProductionAndDissipationAreThoseOfTheKAndEpsilonEquations) {
  const struct {
    const char* name;
    VelocityField field;
  } fields[] = {
      {"linear shear", [](double, double, double z, double& u, double& v, double& w) { u = 0.8 * z, v = w = 0.0; }},
      {"three-dimensional flow",
       [](double x, double y, double z, double& u, double& v, double& w) {
         u = 0.5 * z * z + 0.1 * x * y, v = 0.2 * x - 0.05 * z, w = 0.01 * y * x;
       }},
  };
  for (const auto& f : fields) {
    for (int model : {0, 1, 5}) {
      SCOPED_TRACE(std::string(f.name) + ", turbulence model " + std::to_string(model));
      test::BoxChannel box(coupledShape());
      Model& m = box.m;
      test::wholeRange(m);
      flowField(m, f.field);
      m.ctl.TurbulenceModel = 0;  // the standard model's k and epsilon sources as the reference
      const int n = box.m.grid.NoCells;
      std::vector<double> production(n + 1), kCentre(n + 1), epsSource(n + 1), epsCentre(n + 1);
      m.eq.Equation = 5;
      turbulenceSources(m, 1, n);
      for (int c = 1; c <= n; ++c) production[c] = m.Csource[c], kCentre[c] = m.Cap[c];
      m.eq.Equation = 6;
      turbulenceSources(m, 1, n);
      for (int c = 1; c <= n; ++c) epsSource[c] = m.Csource[c], epsCentre[c] = m.Cap[c];

      m.ctl.TurbulenceModel = model;
      resetRows(m);
      TurbulenceSourcesFast(m);
      for (int c = 1; c <= n; ++c) {
        if (model == 5) {  // no transport equations: nothing written
          ASSERT_TRUE(ap(m, K, c) == 0.0 && b(m, K, c) == 0.0 && ap(m, Eps, c) == 0.0 && b(m, Eps, c) == 0.0) << c;
          continue;
        }
        ASSERT_EQ(b(m, K, c), model == 1 ? 0.719 * production[c] : production[c]) << c;
        ASSERT_EQ(ap(m, K, c), kCentre[c]) << c;
        // Epsilon takes the unscaled production also under the RNG model.
        ASSERT_NEAR(b(m, Eps, c), epsSource[c], 1e-14 * std::fabs(epsSource[c])) << c;
        ASSERT_NEAR(ap(m, Eps, c), epsCentre[c], 1e-14 * epsCentre[c]) << c;
        for (int r : {U, V, W}) ASSERT_TRUE(ap(m, r, c) == 0.0 && b(m, r, c) == 0.0) << c;
      }
    }
  }
}

TEST(TurbulenceSourcesFast, ShearProducesItsSquaredRateAwayFromWalls) {
  test::BoxChannel box(coupledShape());
  Model& m = box.m;
  test::wholeRange(m);
  const double G = 0.6;
  flowField(m, [&](double, double, double z, double& u, double& v, double& w) { u = G * z, v = w = 0.0; });
  resetRows(m);
  TurbulenceSourcesFast(m);
  int interior = 0, walled = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (test::interiorCell(m, c)) {
      ++interior;
      EXPECT_NEAR(b(m, K, c), m.Cgamma[c] * m.Cvol[c] * G * G, 1e-12) << c;
    }
    if (hasWallFace(m, c)) {
      ++walled;
      EXPECT_EQ(b(m, K, c), 0.0) << c;
    } else {
      EXPECT_GT(b(m, K, c), 0.0) << c;
    }
    const double r = m.Cepsilon[c] / (m.Ckinen[c] + 1e-20);
    EXPECT_NEAR(b(m, Eps, c), 1.872 * r * b(m, K, c), 1e-12 * (1.0 + b(m, Eps, c))) << c;
    EXPECT_NEAR(ap(m, Eps, c), 1920.0 * r * m.Cvol[c], 1e-9) << c;
  }
  EXPECT_EQ(interior, 3 * 2);                     // the middle cells of the inner columns
  EXPECT_EQ(walled, m.grid.NoCells - 3 * 2 * 2);  // all but the upper two cells of the inner columns
}

// ---- pressure force ----

using PressureField = std::function<double(double x, double y, double z)>;

void pressureField(Model& m, const PressureField& P) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = P(m.Cxcenter[c], m.Cycenter[c], m.Czcenter[c]);
}

TEST(PressureGradientSourcesFast, ALinearPressureGivesMinusItsGradientTimesTheVolumeInEveryCell) {
  // Central differences inside, one-sided at the ends: exact for a linear
  // pressure either way, with or without the second-order ends.
  const double a = 30.0, bY = -12.0, cZ = -9810.0;
  for (int ends : {0, 1}) {
    test::BoxChannel box(coupledShape(2.0, 1.0));
    Model& m = box.m;
    test::wholeRange(m);
    m.ctl.F69Value5 = ends;
    pressureField(m, [&](double x, double y, double z) { return 1000.0 + a * x + bY * y + cZ * z; });
    resetRows(m);
    PressureGradientSourcesFast(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double vol = m.Cvol[c];
      ASSERT_NEAR(b(m, U, c), -a * vol, 1e-9 * std::fabs(cZ) * vol) << ends << " " << c;
      ASSERT_NEAR(b(m, V, c), -bY * vol, 1e-9 * std::fabs(cZ) * vol) << ends << " " << c;
      ASSERT_NEAR(b(m, W, c), -cZ * vol, 1e-9 * std::fabs(cZ) * vol) << ends << " " << c;
      for (int r = 0; r < CoupledRows; ++r) ASSERT_EQ(ap(m, r, c), 0.0);
      ASSERT_TRUE(b(m, K, c) == 0.0 && b(m, Eps, c) == 0.0);
    }
    // A uniform pressure exerts no force.
    pressureField(m, [](double, double, double) { return 5000.0; });
    resetRows(m);
    PressureGradientSourcesFast(m);
    for (int c = 1; c <= m.grid.NoCells; ++c)
      ASSERT_TRUE(b(m, U, c) == 0.0 && b(m, V, c) == 0.0 && b(m, W, c) == 0.0) << c;
  }
}

TEST(PressureGradientSourcesFast, SecondOrderEndsAreExactForAQuadraticPressure) {
  // P = x^2: the central difference is exact everywhere inside, the
  // one-sided difference at the west and east ends only to first order.
  for (int ends : {0, 1}) {
    test::BoxChannel box(coupledShape());
    Model& m = box.m;
    test::wholeRange(m);
    m.ctl.F69Value5 = ends;
    pressureField(m, [](double x, double, double) { return x * x; });
    resetRows(m);
    PressureGradientSourcesFast(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double exact = -2.0 * m.Cxcenter[c] * m.Cvol[c];
      const bool end = m.Ccellw[c] == 0 || m.Ccelle[c] == 0;
      if (ends == 1 || !end) {
        ASSERT_NEAR(b(m, U, c), exact, 1e-12) << ends << " " << c;
      } else {  // first order: off by half the cell width squared over the width
        ASSERT_NEAR(std::fabs(b(m, U, c) - exact), m.Cvol[c], 1e-12) << c;
      }
    }
  }
}

TEST(PressureGradientSourcesFast, ANegativeNeighbourNumberGivesNoDifference) {
  test::BoxChannel box(coupledShape());
  Model& m = box.m;
  test::wholeRange(m);
  pressureField(m, [](double x, double, double z) { return 40.0 * x - 9810.0 * z; });
  int c = 1;
  while (m.Ccellw[c] <= 0 || m.Ccelle[c] <= 0) ++c;
  m.Ccellw[c] = -1;  // the mesh view reads the neighbour array itself
  resetRows(m);
  PressureGradientSourcesFast(m);
  EXPECT_EQ(b(m, U, c), 0.0);
  EXPECT_NEAR(b(m, W, c), 9810.0 * m.Cvol[c], 1e-9 * 9810.0 * m.Cvol[c]);
}

// ---- inflow of the discharge groups ----

// Group g made of the boundary surfaces on side d of the cells that have no
// neighbour there; its area is theirs.
void boundaryGroup(Model& m, int g, int d, int inflow, double discharge) {
  DischargeGroup& G = m.flow.groups[g];
  G = DischargeGroup{};
  G.inflow = inflow;
  G.discharge = discharge;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.mesh.nbr[d][c] != 0) continue;
    const int s = m.mesh.surf[d][c];
    ASSERT_TRUE(G.appendSurface(s));
    G.area += m.Farea[s];
  }
}

struct Totals {
  double centre[CoupledRows] = {}, source[CoupledRows] = {};
};
Totals totals(Model& m) {
  Totals t;
  for (int r = 0; r < CoupledRows; ++r)
    for (int c = 1; c <= m.grid.NoCells; ++c) t.centre[r] += ap(m, r, c), t.source[r] += b(m, r, c);
  return t;
}

TEST(GroupInflowSourcesFast, AnInflowGroupBringsItsMassMomentumKAndEpsilon) {
  test::BoxChannel box(coupledShape());
  Model& m = box.m;
  test::wholeRange(m);
  const double Q = 250.0;  // l/s, that is kg/s
  boundaryGroup(m, 1, MeshView::West, 1, Q);
  boundaryGroup(m, 2, MeshView::East, 0, -Q);
  m.flow.groups[1].inflowK = 0.004;
  m.flow.groups[1].inflowEpsilon = 0.0007;
  for (int c = 0; c <= m.grid.NoCells; ++c) m.Cgroup[c] = 7;
  resetRows(m);
  GroupInflowSourcesFast(m);
  const Totals t = totals(m);
  // The inflow velocity: the volume flux over the group's area, into the water.
  const double Uin = Q / 1000.0 / m.flow.groups[1].area;
  for (int r = 0; r < CoupledRows; ++r) EXPECT_NEAR(t.centre[r], Q, 1e-12 * Q) << r;
  EXPECT_NEAR(t.source[U], Q * Uin, 1e-12 * Q * Uin);  // rho U^2 A
  EXPECT_NEAR(t.source[V], 0.0, 1e-12);
  EXPECT_EQ(t.source[W], 0.0);
  EXPECT_NEAR(t.source[K], Q * 0.004, 1e-12);
  EXPECT_NEAR(t.source[Eps], Q * 0.0007, 1e-12);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int expected = m.Ccellw[c] == 0 ? 1 : m.Ccelle[c] == 0 ? -2 : 0;
    ASSERT_EQ(m.Cgroup[c], expected) << c;
    if (expected != 1) {
      ASSERT_EQ(ap(m, U, c), 0.0) << c;
    }
  }
}

TEST(GroupInflowSourcesFast, TheTimeSeriesGivesTheDischargeOfThePresentTime) {
  struct Case {
    const char* name;
    double q0, q1;     // the series values of group 1 at 0 s and 100 s (m3/s)
    double own;        // the group's own discharge (l/s)
    int timei;         // 1: the series gives the discharges
    double entering;   // kg/s expected at 50 s
  } cases[] = {
      {"no series: the group's discharge", 0.2, 0.4, 120.0, 0, 120.0},
      {"no series, no discharge: nothing", 0.2, 0.4, 0.0, 0, 0.0},
      {"series, interpolated", 0.2, 0.4, 120.0, 1, 300.0},
      {"series at 0: nothing", 0.0, 0.0, 120.0, 1, 0.0},
      {"negative series value: the group's own discharge", -0.1, -0.1, 120.0, 1, 120.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::BoxChannel box(coupledShape(1.0, 1.0, true));
    Model& m = box.m;
    test::wholeRange(m);
    boundaryGroup(m, 1, MeshView::West, 1, k.own);
    test::markSeries(m, 2, k.timei == 1 ? bitOf(TimeiQuantity::GroupDischarges) : 0u);
    m.TimeiTime[0] = 0.0, m.TimeiTime[1] = 100.0;
    m.TimeiDischarge(0, 1) = k.q0, m.TimeiDischarge(1, 1) = k.q1;
    m.flow.stime = 50.0;
    resetRows(m);
    GroupInflowSourcesFast(m);
    EXPECT_NEAR(totals(m).centre[K], k.entering, 1e-9);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cgroup[c], m.Ccellw[c] == 0 ? 1 : 0) << c;
  }
}

}  // namespace
}  // namespace nivra
