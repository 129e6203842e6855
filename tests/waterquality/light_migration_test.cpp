// The kinetics whose component is a light field, a light history or a
// colony density, the relaxations, and the vertical migrations, on the
// column of three cells: imposed values against the light worked out here,
// relaxation weights, colony limits, and migration that moves mass between
// the cells of the column without making or losing any but through the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/equation_state.h"
#include "quality_column.h"
#include "waterquality/waterquality.h"

namespace nivra {
namespace {

using test::QualityColumn;

constexpr int Self = 1;
constexpr double Big = 1e30;
constexpr double I0 = 300.0;  // the irradiance of the column's series at 50 s

WaterQualityRecord record(int type, std::initializer_list<int> ints, std::initializer_list<double> reals) {
  WaterQualityRecord r;
  r.component = Self;
  r.type = type;
  std::copy(ints.begin(), ints.end(), r.ints.begin());
  std::copy(reals.begin(), reals.end(), r.reals.begin());
  return r;
}

double C(int k, int l) { return QualityColumn::value(k, l); }
double depth(int l) { return 2.5 - l; }
double light(double eps, int l) { return I0 * std::min(std::exp(-eps * depth(l)), 1.0); }

// The column assembled with Cap 7 and Csource 0 and one record at 50 s.
struct Assembled {
  QualityColumn col;
  Model& m = col.m;
  Assembled(const WaterQualityRecord& q, double dt, bool irradiance = true) {
    if (irradiance) col.irradianceSeries();
    m.flow.stime = 50.0;
    m.ctl.TimeStep = dt;
    m.ctl.NoQRecords = 1;
    m.ctl.QRecord[0] = q;
  }
  void run() {
    col.assemble(Self);
    ASSERT_EQ(componentSources(m), 0) << col.log();
  }
  int cell(int l) const { return col.cells[static_cast<size_t>(l)]; }
  double cap(int l) const { return m.Cap[cell(l)]; }
  double source(int l) const { return m.Csource[cell(l)]; }
};

// ---- light fields ----

TEST(LightField, ShadingComponentsDimTheSurfaceLight) {
  struct Case {
    const char* name;
    WaterQualityRecord q;
    std::function<double(int)> v;  // the imposed light by level
  };
  const std::vector<Case> cases = {
      {"no shading", record(6100, {0}, {}), [](int) { return I0; }},
      {"one pair (0, eps)", record(6100, {1, 3}, {0.0, 0.5}), [](int l) { return light(0.5, l); }},
      {"eps from a component", record(6100, {1, 2}, {0.2, 0.1}),
       [](int l) { return light(0.2 * C(2, l) + 0.1, l); }},
      {"two components multiply", record(6100, {2, 2, 3}, {0.2, 0.1, 0.05, 0.0}),
       [](int l) { return light(0.2 * C(2, l) + 0.1, l) * std::exp(-0.05 * C(3, l) * depth(l)); }},
      {"negative eps is the surface light", record(6100, {1, 2}, {0.0, -0.4}), [](int) { return I0; }},
  };
  for (const Case& k : cases) {
    Assembled a(k.q, 10.0);
    a.run();
    for (int l = 0; l < 3; ++l) {
      EXPECT_EQ(a.cap(l), 7.0 + Big) << k.name << " level " << l;
      EXPECT_NEAR(a.source(l) / Big, k.v(l), 1e-9 * I0) << k.name << " level " << l;
    }
  }
}

TEST(LightField, RelaxationWeightIsTheStepOverTheScaleAtMostOne) {
  struct Case {
    const char* name;
    WaterQualityRecord q;
    double dt, beta;
  };
  const std::vector<Case> cases = {
      {"history, dt below the scale", record(132, {2}, {0.3, 0.1, 40.0}), 10.0, 0.25},
      {"history, dt above the scale", record(132, {2}, {0.3, 0.1, 4.0}), 10.0, 1.0},
      {"history, scale 0", record(132, {2}, {0.3, 0.1, 0.0}), 10.0, 1.0},
      {"towards light, dt below the scale", record(133, {2}, {0.3, 0.1, 40.0}), 10.0, 0.25},
      {"towards light, dt above the scale", record(133, {2}, {0.3, 0.1, 5.0}), 10.0, 1.0},
      {"towards Ca, dt below the scale", record(113, {3}, {50.0}), 10.0, 0.2},
      {"towards Ca, dt above the scale", record(113, {3}, {2.0}), 10.0, 1.0},
  };
  for (const Case& k : cases) {
    Assembled a(k.q, k.dt);
    a.run();
    for (int l = 0; l < 3; ++l) {
      const double I = light(0.3 * C(2, l) + 0.1, l);
      switch (k.q.type) {
        case 132:  // assigned: nothing of the 7 stays
          EXPECT_EQ(a.cap(l), Big) << k.name;
          EXPECT_NEAR(a.source(l) / Big, k.beta * I + (1.0 - k.beta) * C(Self, l), 1e-9 * I0) << k.name;
          break;
        case 133:
          EXPECT_EQ(a.cap(l), 7.0) << k.name;
          EXPECT_NEAR(a.source(l), 2000.0 * (I - C(Self, l)) * k.beta / k.dt, 1e-9 * 2000.0 * I0) << k.name;
          break;
        default:
          EXPECT_EQ(a.cap(l), 7.0) << k.name;
          EXPECT_NEAR(a.source(l), 2000.0 * (C(3, l) - C(Self, l)) * k.beta / k.dt, 1e-6) << k.name;
      }
    }
  }
}

// ---- colony density ----

TEST(ColonyDensity, FollowsLightAndLossesWithinItsLimits) {
  struct Case {
    const char* name;
    WaterQualityRecord q;
    double start;   // the density in every cell
    bool dark;      // no irradiance series
    std::function<double(int)> v;
  };
  const std::vector<Case> cases = {
      // I = 0, p4 = 0.1, dt = 1: 1.0 falls to 0.9; 0.7 stays at the lower limit.
      {"151 loses p4", record(151, {0}, {0.3, 0.5, 0.2, 0.1, 50.0}), 1.0, true, [](int) { return 0.9; }},
      {"151 at its lower limit", record(151, {0}, {0.3, 0.5, 0.2, 0.1, 50.0}), 0.7, true,
       [](int) { return 0.7; }},
      {"151 in the light", record(151, {0}, {0.3, 0.5, 0.001, 0.01, 50.0}), 1.0, false,
       [](int l) {
         const double I = light(0.3, l);
         return 1.0 + 0.5 * I / (50.0 + I) - 0.01 - 0.001 * I;
       }},
      {"151 at its upper limit", record(151, {0}, {0.3, 5.0, 0.0, 0.0, 50.0}), 1.4, false,
       [](int) { return 1.5; }},
      {"161 shaded by Ca", record(161, {2}, {0.1, 0.2, 0.4, 0.0005, 0.02, 80.0}), 1.0, false,
       [](int l) {
         const double I = light(0.1 * C(2, l) + 0.2, l);
         return 1.0 + 0.4 * I / (80.0 + I) - 0.02 - 0.0005 * I;
       }},
      {"282 loses with Cb, own limits", record(282, {2, 3}, {0.1, 0.2, 0.4, 0.01, 0.02, 80.0, 0.95, 1.2}), 1.0,
       false,
       [](int l) {
         const double I = light(0.1 * C(2, l) + 0.2, l);
         return std::clamp(1.0 + 0.4 * I / (80.0 + I) - 0.02 - 0.01 * C(3, l), 0.95, 1.2);
       }},
  };
  for (const Case& k : cases) {
    Assembled a(k.q, 1.0, !k.dark);
    for (int c : a.col.cells) a.m.Cquality(Self, c) = k.start;
    a.run();
    for (int l = 0; l < 3; ++l) {
      EXPECT_EQ(a.cap(l), Big) << k.name;
      EXPECT_NEAR(a.source(l) / Big, k.v(l), 1e-9) << k.name << " level " << l;
    }
  }
}

// An imposed density discards what the cell's equation held before, an
// added light field keeps it.
TEST(ColonyDensity, AssignedValueDiscardsEarlierSources) {
  QualityColumn col;
  Model& m = col.m;
  m.ctl.TimeStep = 1.0;
  m.ctl.NoQRecords = 2;
  m.ctl.QRecord[0] = record(1, {}, {0.1});  // every cell, pass 6
  m.ctl.QRecord[1] = record(151, {0}, {0.3, 0.5, 0.2, 0.1, 50.0});
  for (int c : col.cells) m.Cquality(Self, c) = 1.0;
  col.assemble(Self, 123.0);
  for (int c : col.cells) m.Csource[c] = 55.0;  // a storage term
  ASSERT_EQ(componentSources(m), 0);
  for (int c : col.cells) {
    EXPECT_EQ(m.Cap[c], Big);
    EXPECT_EQ(m.Csource[c], Big * 0.9);
  }
}

// ---- migration ----

// The flux F(l) of each level moves mass up (F > 0, none from the top
// cell) or down (F < 0, out through the bed at the bed cell): the sources
// each cell must get, and their sum over the column.
std::array<double, 3> transferred(const std::function<double(int)>& F, double& sum) {
  std::array<double, 3> s{};
  for (int l = 0; l < 3; ++l) {
    const double f = F(l);
    if (f > 0.0 && l < 2) s[l] -= f, s[l + 1] += f;
    if (f < 0.0) {
      s[l] += f;
      if (l > 0) s[l - 1] -= f;
    }
  }
  sum = std::min(F(0), 0.0);  // what leaves through the bed
  return s;
}

double nu(double T) { return 1e-6 * std::exp(0.55234 - 0.026668 * T); }
double stokes(double d, double s, double rho, double viscosity) { return 0.545 * d * (d / s) * (1.0 - rho) / viscosity; }

TEST(Migration, MovesMassWithinTheColumnAndOutOnlyThroughTheBed) {
  struct Case {
    const char* name;
    WaterQualityRecord q;
    double dt;
    int temperature;                 // F 67
    std::array<double, 3> C;         // the migrating component by level
    std::array<double, 3> density;   // component 3 by level (the density of 221 and 131)
    std::function<double(int, const Case&)> F;  // the flux of each level (kg/s)
  };
  const double M = 1000.0 * 2.0;  // 1000 At
  const std::array<double, 3> c{1.1, 2.1, 3.1};
  const std::array<double, 3> heavy{1.2, 1.05, 1.01}, light3{0.9, 0.95, 0.99};
  const std::vector<Case> cases = {
      {"221 sinks, density Ca, temperature Cb", record(221, {3, 0}, {1e-4, 2.0}), 10.0, 0, c, heavy,
       [=](int l, const Case& k) { return M * k.C[l] * stokes(1e-4, 2.0, k.density[l], nu(C(0, l))); }},
      {"221 rises below density 1", record(221, {3, 0}, {1e-4, 1.5}), 10.0, 0, c, light3,
       [=](int l, const Case& k) { return M * k.C[l] * stokes(1e-4, 1.5, k.density[l], nu(C(0, l))); }},
      {"131 at a fixed temperature", record(131, {3}, {2e-5, 1.0, 12.0}), 10.0, 0, c, heavy,
       [=](int l, const Case& k) { return M * k.C[l] * stokes(2e-5, 1.0, k.density[l], nu(12.0)); }},
      // Ckdist is 0.5 m: at most 1 m in the time step of 1e6 s.
      {"131 at most one cell height a step", record(131, {3}, {1e-3, 1.0, 12.0}), 1e6, 0, c, heavy,
       [=](int l, const Case& k) { return -M * k.C[l] * 1.0 / 1e6; }},
      {"131 rising at most one cell height", record(131, {3}, {1e-3, 1.0, 12.0}), 1e6, 0, c, light3,
       [=](int l, const Case& k) { return M * k.C[l] * 1.0 / 1e6; }},
      {"81 at density 1 moves nothing", record(81, {}, {0.0, 0.2, 0.0, 0.0, 0.0, 50.0, 1e-4, 1.0}), 10.0, 0,
       {1.0, 1.0, 1.0}, heavy, [](int, const Case&) { return 0.0; }},
      // p5 < 0 raises the density by 0.05 dt: limited to 1.5.
      {"81 heavy colony, viscosity at T0", record(81, {}, {0.0, 0.2, 0.0, 0.0, -0.05, 50.0, 1e-4, 1.0}), 10.0,
       1, {1.0, 1.1, 1.2}, heavy,
       [=](int l, const Case& k) {
         return M * k.C[l] * stokes(1e-4, 1.0, std::min(k.C[l] + 0.5, 1.5), nu(C(0, l)));
       }},
      {"81 light colony rises", record(81, {}, {0.0, 0.2, 0.0, 0.0, 0.2, 50.0, 1e-4, 2.0}), 1.0, 0,
       {1.0, 0.95, 0.85}, heavy,
       [=](int l, const Case& k) {
         return M * k.C[l] * stokes(1e-4, 2.0, std::max(k.C[l] - 0.2, 0.7), 1e-6);
       }},
      {"51 towards the light p3", record(51, {}, {0.0, 0.5, 200.0, 1e-4, 80.0}), 10.0, 0, c, heavy,
       [=](int l, const Case& k) {
         return 1e-4 * M * k.C[l] * std::clamp((200.0 - light(0.5, l)) / 80.0, -1.0, 1.0);
       }},
      {"51 at I = p3 moves nothing", record(51, {}, {0.0, 0.0, I0, 1e-4, 80.0}), 10.0, 0, c, heavy,
       [](int, const Case&) { return 0.0; }},
  };
  for (const Case& k : cases) {
    Assembled a(k.q, k.dt);
    a.m.ctl.TemperatureComponent = k.temperature;
    for (int l = 0; l < 3; ++l) {
      a.m.Cquality(Self, a.cell(l)) = k.C[static_cast<size_t>(l)];
      a.m.Cquality(3, a.cell(l)) = k.density[static_cast<size_t>(l)];
    }
    a.run();
    double bedLoss = 0.0, total = 0.0;
    const auto want = transferred([&](int l) { return k.F(l, k); }, bedLoss);
    for (int l = 0; l < 3; ++l) total += a.source(l);
    const double scale = std::fabs(k.F(0, k)) + std::fabs(k.F(1, k)) + std::fabs(k.F(2, k)) + 1e-300;
    EXPECT_NEAR(total, bedLoss, 1e-9 * scale) << k.name;
    for (int l = 0; l < 3; ++l) {
      EXPECT_NEAR(a.source(l), want[static_cast<size_t>(l)], 1e-9 * scale) << k.name << " level " << l;
      EXPECT_EQ(a.cap(l), 7.0) << k.name;
    }
  }
}

}  // namespace
}  // namespace nivra
