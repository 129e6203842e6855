// Baroclinic forces of a temperature layering and the buoyancy damping of
// the vertical velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "discretisation/discretisation.h"
#include "model/mesh_view.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

using D = MeshView::Direction;

// Columns along x of four cells 0.5 m high (2 m of water) on a 1 m plan
// grid, with the temperature as the first water-quality component.
struct LayeredBasin {
  explicit LayeredBasin(int columnsX = 5, int cells = 4)
      : b(test::boxShape(columnsX, 1, cells, 1.0, 1.0, 0.5 * cells,
                         [](ControlVars& c) { c.NoComponents = 1, c.TemperatureComponent = 1; })),
        m(b.m) {
    m.ctl.TemperatureComponent = 1, m.ctl.StratificationFactor = 1.0;
    m.eq.Equation = 1;
  }
  void temperature(double (*T)(double x, double z)) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = T(m.Cxcenter[c], m.Czcenter[c]);
  }
  std::vector<int> columnTops() const {
    std::vector<int> tops;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (m.Ccellt[c] == 0) tops.push_back(c);
    return tops;
  }
  test::RangedBox b;
  Model& m;
};

double rel(double T) { return waterDensity(T) / 1000.0; }

// For T = 10 + 2 x on the 1 m grid: the difference of relative density
// across the column of `top` (central inside, one-sided at the ends).
double densityStep(const Model& m, int top) {
  const int e = m.mesh.nbr[D::East][top], w = m.mesh.nbr[D::West][top];
  const double T = 10.0 + 2.0 * m.Cxcenter[top];
  if (e && w) return (rel(T + 2) - rel(T - 2)) / 2;
  return e ? rel(T + 2) - rel(T) : rel(T) - rel(T - 2);
}

// The F 69 / F 64 settings of the four layer algorithms.
struct Setting {
  const char* name;
  int f69a, f69b, grid;
};
const Setting Settings[] = {
    {"equal depth", 0, 3, 11}, {"depth mean", 2, 0, 11},  {"depth mean scaled", 3, 0, 11},
    {"down to unlevel", 0, 0, 0}, {"whole column", 0, 0, 1200},
};
void apply(Model& m, const Setting& s) { m.ctl.F69Value1 = s.f69a, m.ctl.F69Value2 = s.f69b, m.ctl.GridAlgorithm = s.grid; }

TEST(DensityPressureSource, UniformTemperatureGivesNoForce) {
  LayeredBasin basin;
  basin.temperature([](double, double) { return 15.0; });
  for (const Setting& s : Settings) {
    for (int eq : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << s.name << " equation " << eq);
      apply(basin.m, s);
      basin.m.ctl.G40Value = 1, basin.m.ctl.TimeStep = 10.0;
      basin.m.eq.Equation = eq;
      for (int c = 0; c <= basin.m.grid.NoCells; ++c) basin.m.Csource[c] = 0.0, basin.m.Cap[c] = 1.0;
      EXPECT_EQ(densityPressureSource(basin.m), 0);
      for (int c = 1; c <= basin.m.grid.NoCells; ++c) {
        EXPECT_NEAR(basin.m.Csource[c], 0.0, 1e-9) << c;
        EXPECT_EQ(basin.m.Cap[c], 1.0) << c;
      }
    }
  }
}

TEST(DensityPressureSource, LinearTemperatureGivesTheBaroclinicSource) {
  // T = 10 + 2 x: warmer, lighter water to the east, the same at every depth.
  // The head at a cell centre d below the surface is rho'(T) d, so the head
  // difference across a cell is drho d with drho the (central or one-sided)
  // density difference of the neighbours. With face areas A = 1 x 0.5 m2 on
  // both x faces, F = 9810 A drho d, and the source less its depth mean is
  // -9810 A drho (d - 1), the mean centre depth of 2 m of water being 1 m.
  for (const Setting& s : Settings) {
    SCOPED_TRACE(s.name);
    LayeredBasin basin;
    Model& m = basin.m;
    apply(m, s);
    basin.temperature([](double x, double) { return 10.0 + 2.0 * x; });
    densityPressureSource(m);
    for (int top : basin.columnTops()) {
      const double drho = densityStep(m, top);
      double columnSum = 0.0;
      for (int k : cellsDown(m.mesh, top)) {
        const double d = 2.0 - m.Czcenter[k];
        EXPECT_NEAR(m.Csource[k], -9810.0 * 0.5 * drho * (d - 1.0), 1e-9) << k;
        columnSum += m.Csource[k];
        // Warm water east: the upper water is pushed west, the lower east.
        EXPECT_EQ(m.Csource[k] < 0.0, d < 1.0) << k;
      }
      EXPECT_NEAR(columnSum, 0.0, 1e-9);
    }
  }
}

TEST(DensityPressureSource, LayerAlgorithmsLeaveHeadDeviationsForTheFaceFluxes) {
  LayeredBasin basin;
  Model& m = basin.m;
  apply(m, Settings[4]);
  basin.temperature([](double x, double) { return 10.0 + 2.0 * x; });
  densityPressureSource(m);
  for (int top : basin.columnTops()) {
    const int e = m.mesh.nbr[D::East][top];
    const double T = 10.0 + 2.0 * m.Cxcenter[top];
    const double dPerDepth = densityStep(m, top);
    for (int k : cellsDown(m.mesh, top)) {
      const double d = 2.0 - m.Czcenter[k];
      EXPECT_NEAR(m.CrcCell1[k], dPerDepth * (d - 1.0), 1e-12);
      EXPECT_NEAR(m.CrcCell2[k], 0.0, 1e-12);
      if (e) {
        EXPECT_NEAR(m.FrcSurf[m.mesh.surf[D::East][k]], (rel(T + 2) - rel(T)) * (d - 1.0), 1e-12);
      }
    }
  }
}

TEST(DensityPressureSource, UnlevelLayerEndsTheColumnOfTheLevelAlgorithm) {
  LayeredBasin basin;
  Model& m = basin.m;
  apply(m, Settings[3]);
  basin.temperature([](double x, double) { return 10.0 + 2.0 * x; });
  const int top = basin.columnTops()[2];
  const int third = m.Ccellb[m.Ccellb[top]];
  m.Czcenter[m.mesh.nbr[D::East][third]] += 0.01;
  for (int k : cellsDown(m.mesh, top)) m.CrcCell1[k] = 7.0;
  densityPressureSource(m);
  const int second = m.Ccellb[top];
  EXPECT_NE(m.Csource[top], 0.0);
  EXPECT_NEAR(m.Csource[top] + m.Csource[second], 0.0, 1e-9);  // the two treated cells balance
  for (int k : cellsDown(m.mesh, third)) {
    EXPECT_EQ(m.Csource[k], 0.0);
    EXPECT_EQ(m.CrcCell1[k], 7.0);
  }
}

TEST(DensityPressureSource, NothingWithoutStratificationOrWithDefaults) {
  LayeredBasin basin;
  Model& m = basin.m;
  basin.temperature([](double x, double z) { return 10.0 + 2.0 * x + z; });
  const auto unchanged = [&] {
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (m.Csource[c] != 0.0) return false;
    return true;
  };
  densityPressureSource(m);  // F 69 values 0, grid algorithm 11
  EXPECT_TRUE(unchanged());
  for (const Setting& s : Settings) {
    apply(m, s);
    m.ctl.StratificationFactor = 0.0;
    densityPressureSource(m);
    EXPECT_TRUE(unchanged()) << s.name;
  }
}

TEST(BuoyancyDamping, SplitsTheDampingBetweenSourceAndCentre) {
  // A column of two cells 0.5 m high in a 1 m2 plan: volume 0.5 m3, centres
  // 0.5 m apart.
  struct Case {
    const char* name;
    double Ttop, Tbed, W, source;
  };
  const Case cases[] = {
      {"stable, source carries part", 20.0, 10.0, 0.01, 0.3},
      {"stable, opposite signs", 20.0, 10.0, 0.01, -0.3},
      {"stable, source carries all", 20.0, 10.0, 0.01, 1e6},
      {"unstable", 10.0, 20.0, 0.01, 0.3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LayeredBasin basin(1, 2);
    Model& m = basin.m;
    m.ctl.F69Value1 = 1, m.ctl.G40Value = 1, m.ctl.TimeStep = 2.0;
    m.eq.Equation = 3;
    const int top = basin.columnTops()[0], bed = m.Ccellb[top];
    m.Cquality(0, top) = k.Ttop, m.Cquality(0, bed) = k.Tbed;
    for (int c : {top, bed}) m.Czvel[c] = k.W, m.Csource[c] = k.source, m.Cap[c] = 5.0;
    densityPressureSource(m);
    const double S = std::max(0.0, 2.0 * 9810.0 * 0.5 * (rel(k.Tbed) - rel(k.Ttop)) / 0.5);
    const double f = std::clamp(k.source / (k.W * S + 1e-10), 0.0, 1.0);
    for (int c : {top, bed}) {
      EXPECT_NEAR(m.Csource[c], k.source - k.W * f * S, 1e-9 * std::max(1.0, std::fabs(k.source)));
      EXPECT_NEAR(m.Cap[c], 5.0 + (1.0 - f) * S, 1e-9 * std::max(1.0, S));
      // Together the two keep the whole damping -S W.
      EXPECT_NEAR((m.Csource[c] - k.source) - (m.Cap[c] - 5.0) * k.W, -S * k.W, 1e-9);
    }
    if (S == 0.0) {
      EXPECT_EQ(m.Cap[top], 5.0);
    }
  }
}

}  // namespace
}  // namespace nivra
