// The other turbulence models and the modifiers of the eddy viscosity:
// wind, stratification, vertical viscosity near the bed, bed forms, bed
// roughness, slides, factors; and pieces of a range against one call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/timei_series.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// Cells count from 1 and entry 0 is left alone. With the same k and epsilon in every cell the
// expected viscosity is one closed formula, so a difference between cells comes from the model or
// modifier under test and not from the input.
void uniformTurbulence(Model& m, double k, double eps) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen[c] = k, m.Cepsilon[c] = eps;
}

// Takes NoCells + 1 entries, so index c of the vector is cell c of the array and entry 0 comes
// along.
std::vector<double> copyOf(const Model& m, const Array<double>& a) {
  return std::vector<double>(a.data(), a.data() + m.grid.NoCells + 1);
}

// Here k^2 / eps = 0.0004 / 0.004 = 0.1, so the standard model gives 0.001 + 90 x 0.1 = 9.001, RNG
// 8.451 and the k-omega models k / eps = 5. The mean with the earlier value 3 is 0.5 x (9.001 + 3)
// = 6.0005.
TEST(EddyViscosityModels, ValueOfEachModel) {
  const double k = 0.02, eps = 0.004, previous = 3.0;
  // The factor 90 is 1000 C_mu with C_mu = 0.09, because the viscosity is held as 1000 nu_t; 0.001
  // is the minimum added on top.
  const double kEps = 0.001 + 90.0 * k * k / eps;
  struct Case {
    const char* name;
    int model, special;
    double expected;
  } cases[] = {
      {"RNG", 1, 0, 0.001 + 84.5 * k * k / eps},
      {"constant 4", 4, 0, 0.001},
      {"constant 6", 6, 0, 0.001},
      {"wind model 5 without wind", 5, 0, 0.001},
      {"k-omega 15", 15, 0, k / (eps + 1e-20)},
      {"k-omega 16 with the mean of F 235 24 refused", 16, 24, k / (eps + 1e-20)},
      {"standard with the mean of F 235 24", 0, 24, 0.5 * (kEps + previous)},
      {"model 5 with the mean of F 235 24", 5, 24, 0.5 * (kEps + previous)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    test::BoxChannel box;
    Model& m = box.m;
    uniformTurbulence(m, k, eps);
    // The cases with special treatment 24 average with what the array held before the call, so it
    // needs a known start. In the other cases the same 3.0 shows that no old value leaks into the
    // result.
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgamma[c] = previous;
    m.ctl.TurbulenceModel = t.model;
    m.ctl.SpecialTreatment = t.special;
    m.eq.Equation = 1;
    EddyViscosity(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Cgamma[c], t.expected, 1e-12 * t.expected) << c;
  }
}

// The k-omega models read omega from Cepsilon. With omega = 0 the quotient rests on the 1e-20 in
// the denominator and becomes 1e18, far above the 1000 at which the standard model is cut off;
// this test pins that no such limit applies here.
TEST(EddyViscosityModels, KOmegaWithoutOmegaIsNotLimited) {
  test::BoxChannel box;
  Model& m = box.m;
  uniformTurbulence(m, 0.01, 0.0);
  m.ctl.TurbulenceModel = 15;
  EddyViscosity(m, 1, m.grid.NoCells);
  EXPECT_DOUBLE_EQ(m.Cgamma[1], 0.01 / 1e-20);
}

TEST(EddyViscosityModels, StrainDependentModelInShear) {
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 4;
  test::BoxChannel box(shape);
  Model& m = box.m;
  // With these numbers A_s = 2.54 x 0.866 = 2.20 and sqrt(0.75 G^2) = 0.520, so C_mu = 1 / (4.04 +
  // 2.20 x 25 x 0.520) = 0.0307. The viscosity falls from 112.5 without strain to about 38.3 in
  // shear.
  const double k = 0.05, eps = 0.002, G = 0.6;
  uniformTurbulence(m, k, eps);
  m.ctl.TurbulenceModel = 17;
  EddyViscosity(m, 1, m.grid.NoCells);
  // Without strain C_mu is 0.09: 1000 x 0.09 k^2 / eps, with nothing added.
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(m.Cgamma[c], 90.0 * k * k / eps, 1e-9) << c;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = G * m.Czcenter[c];
  EddyViscosity(m, 1, m.grid.NoCells);
  // Simple shear: S^2 = G^2 / 2, rotation R^2 = G^2 / 4, the third
  // invariant 0, so A_s = 2.54 cos(pi / 6).
  const double As = 2.54 * std::cos(std::acos(0.0) * 0.333333);
  // The term 0.75 G^2 is the sum S^2 + R^2 = G^2 / 2 + G^2 / 4. The min keeps C_mu at or below its
  // value without strain.
  const double Cmu = std::min(0.09, 1.0 / (4.04 + As * k * std::sqrt(0.75 * G * G) / eps));
  int interior = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    // The closed form needs the full velocity gradient, so the comparison is confined to interior
    // cells; the counter proves that the loop compared at least one.
    if (!test::interiorCell(m, c)) continue;
    ++interior;
    EXPECT_NEAR(m.Cgamma[c], 1000.0 * k * k * Cmu / eps, 1e-9) << c;
  }
  EXPECT_GT(interior, 0);
  // Guards the test itself: were C_mu at its cap of 0.09, the comparison above would pass without
  // the strain having had any effect.
  EXPECT_LT(Cmu, 0.09);
}

TEST(EddyViscosityModels, WindDragLawAndTimeSeries) {
  // Laws 0 to 2 return the squared speed times a factor that depends on the speed. Law 0 has
  // factor 1 at 5.6 and 1.475 at 11.2; law 1 has 1.1 at 3; law 2 has 2.5 at 0.25, 1 at 4 and 2.6
  // at 20. The unknown law 7 hands the speed back unchanged.
  EXPECT_DOUBLE_EQ(windDragLaw(0, 5.6), 5.6 * 5.6);
  EXPECT_NEAR(windDragLaw(0, 11.2), 31.36 * 4.0 * 1.475, 1e-9);
  EXPECT_DOUBLE_EQ(windDragLaw(1, 3.0), 9.9);
  EXPECT_DOUBLE_EQ(windDragLaw(2, 0.25), 1.25 * 0.125);
  EXPECT_DOUBLE_EQ(windDragLaw(2, 4.0), 16.0);
  EXPECT_DOUBLE_EQ(windDragLaw(2, 20.0), 1040.0);
  EXPECT_DOUBLE_EQ(windDragLaw(7, 3.0), 3.0);

  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.TimeStep = 1.0; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  test::markSeries(m, 3, {TimeiQuantity::Wind});
  const double times[] = {0.0, 100.0, 200.0}, wind[] = {2.0, 4.0, 8.0};
  for (int r = 0; r < 3; ++r) m.TimeiTime[r] = times[r], m.TimeiWind(r, 0) = wind[r];
  // Between records the value is linear: t = 150 lies halfway between 4 and 8 and gives 6. Past
  // the last record its 8 is held, but before the first one the result is 0, not the first
  // record's 2.
  struct Case {
    double t, expected;
  } cases[] = {{150.0, 6.0}, {100.0, 4.0}, {50.0, 3.0}, {500.0, 8.0}, {-100.0, 0.0}};
  for (const Case& c : cases) {
    m.flow.stime = c.t;
    // The last argument is the fallback for a series without this quantity. A negative wind cannot
    // be confused with an interpolated value.
    EXPECT_NEAR(timeSeriesValue(m, TimeiQuantity::Wind, m.TimeiWind, 0, -1.0), c.expected, 1e-12) << c.t;
  }
  // A single record holds at every time.
  m.timei.NoTimei = 1;
  // The time is still -100 from the last case, where three records gave 0. With one record the
  // same time gives that record's 2.
  EXPECT_EQ(timeSeriesValue(m, TimeiQuantity::Wind, m.TimeiWind, 0, -1.0), 2.0);
  // A series that gives no wind leaves the value of F 52.
  test::markSeries(m, 3, {TimeiQuantity::Level1});
  EXPECT_EQ(timeSeriesValue(m, TimeiQuantity::Wind, m.TimeiWind, 0, -1.0), -1.0);
}

TEST(EddyViscosityModels, WindModels) {
  const double W = 5.0;
  // For W = 5 this is sqrt(3e-5) = 0.00548, the friction velocity on which both wind models build
  // their viscosity.
  const double uw = std::sqrt(1.2e-6 * W * W);
  for (int model : {5, 7}) {
    SCOPED_TRACE(model);
    test::BoxChannelShape shape;
    // Unequal depths tell the two models apart: model 5 spreads one value over the range, model 7
    // has a value for each column.
    shape.bedSlope = 0.1;  // depths 1 m to 1.6 m
    test::BoxChannel box(shape);
    Model& m = box.m;
    m.ctl.TurbulenceModel = model;
    m.ctl.WindParams[0] = W;
    EddyViscosity(m, 1, m.grid.NoCells);
    // A cell without a cell above it has Ccellt 0. Searching upwards from cell 1 finds the same
    // first top cell as a call that covers the whole range.
    int top = 1;
    while (m.Ccellt[top] != 0) ++top;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (model == 5) {
        // One value from the first top cell of the range.
        ASSERT_DOUBLE_EQ(m.Cgamma[c], 0.001 + 219.08 * uw * m.Ckdist[top]) << c;
      } else {
        // The wind profile of each column: 220 u_w times its half depth.
        const double H = 0.5 * m.Bdepth[m.Cbedcell[c]];
        ASSERT_NEAR(m.Cgamma[c], 0.001 + 220.0 * uw * H, 1e-12) << c;
      }
    }
  }
}

// Density of fresh water, written out here.
double density(double T) { return 999.9726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(T - 4.029325), 1.894816)); }

TEST(EddyViscosityModels, StableLayeringDampsAndUnstableDoesNot) {
  struct Case {
    const char* name;
    double bottom, top;  // temperatures at the bed and at the surface
    bool damped;
  } cases[] = {{"warm water on top", 10.0, 20.0, true}, {"warm water below", 20.0, 10.0, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    test::BoxChannelShape shape;
    shape.cellsPerColumn = 4;
    // The component count has to be set before the model allocates its arrays, otherwise there is
    // no Cquality to hold the temperature; the assertion below stops the test in that case.
    shape.beforeAllocation = [](Model& m) { m.ctl.NoComponents = 1, m.ctl.TemperatureComponent = 1; };
    test::BoxChannel box(shape);
    Model& m = box.m;
    ASSERT_FALSE(m.Cquality.null());
    m.ctl.TurbDensFlag = 1;
    m.ctl.StratificationFactor = 1.0;
    uniformTurbulence(m, 0.01, 0.001);
    auto T = [&](int c) { return m.Cquality(0, c); };
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      // Temperature and velocity are both linear in height, so the layering has one sign over the
      // column and the shear is not zero.
      m.Cquality(0, c) = t.bottom + (t.top - t.bottom) * m.Czcenter[c];
      m.Cxvel[c] = 0.5 * m.Czcenter[c];
    }
    m.eq.Equation = 1;
    EddyViscosity(m, 1, m.grid.NoCells);
    const double undamped = 0.001 + 90.0 * 0.01 * 0.01 / 0.001;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!t.damped) {
        ASSERT_DOUBLE_EQ(m.Cgamma[c], undamped) << c;
        continue;
      }
      // Richardson number over the cells around c, damping (1 + 10 Ri)^-1/2.
      const int up = m.Ccellt[c] > 0 ? m.Ccellt[c] : c, down = m.Ccellb[c] > 0 ? m.Ccellb[c] : c;
      const double dRho = (density(T(up)) - density(T(down))) / 1000.0;
      // At the bed or the surface c stands in for its missing neighbour, and dU is then the plain
      // difference over two cells. Inside the column dU is halved and dz also takes the full
      // height of c. For the second of four 0.25 m cells, with warm water on top, dU = 0.125 and
      // dz = 0.5, so Ri is about 0.21 and 9.001 drops to about 5.1.
      double dU = std::fabs(m.Cxvel[up]) - std::fabs(m.Cxvel[down]);
      double dz = m.Ckdist[up] + m.Ckdist[down];
      if (up != c && down != c) {
        dU = 0.5 * dU;
        dz += 2.0 * m.Ckdist[c];
      }
      // The small addition keeps the division by dU^2 defined where the velocities above and below
      // are equal.
      dU += 1e-8;
      const double Ri = dz * 9.81 * -dRho / (dU * dU);
      // A negative Ri would mean that the case is not stable, and the square root below would then
      // no longer describe damping.
      ASSERT_GT(Ri, 0.0);
      ASSERT_NEAR(m.Cgamma[c], std::max(undamped / std::sqrt(1.0 + 10.0 * Ri), 0.001), 1e-9) << c;
    }
  }
}

TEST(EddyViscosityModels, VerticalViscosityOfShallowWideColumns) {
  // Columns 20 m wide and 1 m deep: H / sqrt(area) = 0.5 / 20.
  const double k = 0.004, ustar = std::sqrt(0.3 * k), nuv = 220.0 * ustar * 0.5;
  // Here Cgamma is 0.001 + 90 x 0.004^2 / 0.001 = 1.441 and nuv is 220 x 0.0346 x 0.5 = 3.811.
  // Model 10 takes their geometric mean, 2.343, plus 0.001; models 11 and 12 replace the vertical
  // viscosity by nuv plus 0.001.
  struct Case {
    int model;
    std::function<double(const Model&, int)> expected;
  } cases[] = {
      {10, [&](const Model& m, int c) { return std::sqrt(m.Cgamma[c] * nuv) + 0.001; }},
      {11, [&](const Model&, int) { return nuv + 0.001; }},
      {12, [&](const Model&, int) { return nuv + 0.001; }},
      {13, [&](const Model& m, int c) {  // only columns at the edge of the water
         // Finds the top cell of the column in at most two steps up, which is enough for three
         // cells per column. More cells per column would need a loop here.
         const int t = m.Ccellt[m.Ccellt[c]] > 0 ? m.Ccellt[m.Ccellt[c]] : m.Ccellt[c] > 0 ? m.Ccellt[c] : c;
         const bool edge = !m.Ccelle[t] || !m.Ccellw[t] || !m.Ccelln[t] || !m.Ccells[t];
         return edge ? nuv + 0.001 : m.Cgamma[c];
       }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.model);
    test::BoxChannelShape shape;
    shape.dx = shape.dy = 20.0;
    test::BoxChannel box(shape);
    Model& m = box.m;
    uniformTurbulence(m, k, 0.001);
    m.ctl.TurbulenceModel = t.model;
    m.eq.Equation = 1;
    EddyViscosity(m, 1, m.grid.NoCells);
    int edge = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      ASSERT_NEAR(m.Cgammaz[c], t.expected(m, c), 1e-9) << c;
      // Counts cells whose vertical viscosity differs from the horizontal one. Without this count,
      // model 13 could leave all columns untouched and still need no edge column to pass.
      edge += m.Cgammaz[c] != m.Cgamma[c];
    }
    EXPECT_GT(edge, 0);
  }
}

TEST(EddyViscosityModels, LowReynoldsDampingNearTheBed) {
  test::BoxChannel box;
  Model& m = box.m;
  // Such a small k makes the damping visible in the numbers: u* = 0.000548, so the lowest centre
  // at 1/6 m has y+ = 91 and f = 0.9956. Cgamma is 0.0019 there, and the vertical value becomes
  // 0.9956 x 0.0019 + 0.001.
  const double k = 1e-6;
  uniformTurbulence(m, k, 1e-7);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.001;  // column Reynolds number 1000
  m.ctl.TurbulenceModel = 8;
  EddyViscosity(m, 1, m.grid.NoCells);
  const double ustar = std::sqrt(0.3 * k);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double yplus = ustar * 1e6 * m.Czcenter[c];  // height of the centre above the flat bed
    const double f = 1.0 - std::exp(-0.0002 * yplus - 0.00065 * yplus * yplus);
    ASSERT_NEAR(m.Cgammaz[c], f * m.Cgamma[c] + 0.001, 1e-12) << c;
  }
  // Model 9 with k = 0 in a cell keeps a bounded value.
  m.ctl.TurbulenceModel = 9;
  // Cell 1 must have a cell above it; if Ccellt were 0, this would write entry 0 and the checks
  // below would test nothing.
  m.Ckinen[m.Ccellt[1]] = 0.0;
  EddyViscosity(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_TRUE(std::isfinite(m.Cgammaz[c])) << c;
  // The 0.001 is added after the limit, so the bound is the maximum plus 0.001.
  EXPECT_LE(m.Cgammaz[m.Ccellt[1]], m.ctl.MaxEddyViscosity + 0.001);
}

// The bed-form/Froude term of F 281 for bed forms 0.3 m high and a Froude
// number of 0.5, added to every cell of the column of cell c.
double bedFormTerm(const Model& m, int c) {
  // The term takes the half height of the bed cell, not that of c, so it is the same over the
  // whole column. For a 1 m column of three cells it is 150 x 2.215 / (28.8 x 1/6 x 0.5) = 138.4.
  const int bed = columnBottom(m.mesh, c);
  const double h = 0.5 * m.Bdepth[m.Cbedcell[bed]];
  return 1000.0 * 0.3 * 0.5 * std::sqrt(9.81 * h) / (28.8 * m.Ckdist[bed] * h);
}

TEST(EddyViscosityModels, ModifiersAfterTheModel) {
  const double k = 0.01, eps = 0.001, base = 0.001 + 90.0 * k * k / eps;
  struct Case {
    const char* name;
    std::function<void(Model&)> set;
    // Horizontal and vertical viscosity are expected separately because some modifiers treat them
    // differently. The base is 9.001; the F 149 factors turn it into 3 x 9.001 = 27.003 in Cgamma
    // and 0.98 x 9.001 = 8.821 in Cgammaz.
    std::function<double(const Model&, int)> gamma, gammaz;
  } cases[] = {
      {"F 14 below 0.001 adds nothing", [](Model& m) { m.ctl.ArtViscosity = 0.0005; },
       [&](const Model&, int) { return base; }, [&](const Model&, int) { return base; }},
      {"F 14 adds to both", [](Model& m) { m.ctl.ArtViscosity = 0.002; },
       [&](const Model&, int) { return base + 0.002; }, [&](const Model&, int) { return base + 0.002; }},
      {"F 149 factors near 1 are ignored", [](Model& m) { m.ctl.EddyViscFactor1 = 1.005, m.ctl.EddyViscFactor2 = 0.995; },
       [&](const Model&, int) { return base; }, [&](const Model&, int) { return base; }},
      {"F 149 factors", [](Model& m) { m.ctl.EddyViscFactor1 = 0.98, m.ctl.EddyViscFactor2 = 3.0; },
       [&](const Model&, int) { return 3.0 * base; }, [&](const Model&, int) { return 0.98 * base; }},
      {"F 121 keeps the vertical viscosity", [](Model& m) { m.ctl.F121Option = 1; },
       [&](const Model&, int) { return base; }, [&](const Model&, int) { return -5.0; }},
      {"F 290 bed forms raise the vertical viscosity",
       [](Model& m) {
         m.ctl.F290Value1 = 2.0;
         for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bformheight[b] = 0.3;  // 0.3 / 0.5 x 2 = 1.2
       },
       [&](const Model&, int) { return base; }, [&](const Model&, int) { return 1.2 * base; }},
      {"F 281 2 bed-form and Froude term",
       [](Model& m) {
         m.ctl.F281Value1 = 2;
         for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bformheight[b] = 0.3, m.Bfroude[b] = 0.5;
       },
       [&](const Model& m, int c) { return base + bedFormTerm(m, c); },
       [&](const Model& m, int c) { return base + bedFormTerm(m, c); }},
      {"F 144 7 roughness of every cell",
       [](Model& m) { m.ctl.BedAdjustMode = 7, m.ctl.BedAdjustValue = 0.05; },
       [&](const Model& m, int c) { return base + 0.5 * 0.05 * 2000.0 * m.Ckdist[c]; },
       [&](const Model& m, int c) { return base + 0.5 * 0.05 * 2000.0 * m.Ckdist[c]; }},
      {"F 144 2 roughness of the bed cells",
       [](Model& m) { m.ctl.BedAdjustMode = 2, m.ctl.BedAdjustValue = 0.05; },
       [&](const Model& m, int c) { return base + (m.Ccellb[c] == 0 ? 0.5 * 0.05 / 1.0 : 0.0); },
       [&](const Model&, int) { return base; }},
      {"F 144 8 roughness by the Froude number",
       [](Model& m) {
         m.ctl.BedAdjustMode = 8, m.ctl.BedAdjustValue = 0.05;
         // At this Froude number the addition is that of mode 7 times sqrt(0.5): in a cell of half
         // height 1/6 it is 8.33 x 0.707 = 5.89.
         for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bfroude[b] = 0.6;
       },
       [&](const Model& m, int c) { return base + 0.5 * 0.05 * 2000.0 * m.Ckdist[c] * std::sqrt(0.5); },
       [&](const Model& m, int c) { return base + 0.5 * 0.05 * 2000.0 * m.Ckdist[c] * std::sqrt(0.5); }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // A new box for each case, so that settings of one modifier do not carry over into the next.
    test::BoxChannel box;
    Model& m = box.m;
    uniformTurbulence(m, k, eps);
    // The -5 is a value that no model produces. It must survive under F 121, which leaves Cgammaz
    // alone, and must be gone in the other cases.
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.5, m.Cgammaz[c] = -5.0;
    t.set(m);
    m.eq.Equation = 1;
    EddyViscosity(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      ASSERT_NEAR(m.Cgamma[c], t.gamma(m, c), 1e-9) << c;
      ASSERT_NEAR(m.Cgammaz[c], t.gammaz(m, c), 1e-9) << c;
    }
  }
}

TEST(EddyViscosityModels, SlideBlocks) {
  struct Case {
    const char* name;
    int cellsPerColumn, slideMode;
    double param2;
    std::function<double(const Model&, int)> expected;  // both viscosities of cell c
  } cases[] = {
      {"F 236 1: block 1 takes the magnitude of value 2", 3, 1, -7.0, [](const Model&, int) { return 7.0; }},
      {"a sliding block of one cell per column", 1, 2, 0.0, [](const Model&, int) { return 1e7; }},
      {"value 2 in the two lowest cells, ten times it above", 3, 2, 5.0,
       [](const Model& m, int c) { return m.Ccellt[c] == 0 ? 50.0 : 5.0; }},
      {"the viscosity of the weight of the sand", 3, 2, 0.0,
       [](const Model& m, int c) {
         // Every column: the cell above the bottom one (half height 1/6) and
         // its top cell weigh on a layer 2/3 m deep moving at 0.1 m/s.
         const int n = m.grid.NoColumns;
         const double d = 2.0 * (2.0 / 6.0);
         // P and G are summed over all n columns. Their ratio, 0.8 x 0.825 / 1.825 = 0.362, does
         // not depend on n, but P itself does, so the viscosity grows with the size of the block.
         const double P = n * 0.8 * 9810.0 * 0.825 * d, G = n * 9810.0 * 1.825 * d;
         // The two 1e-8 terms keep the divisions defined for sand at rest and for zero weight.
         const double mu = (1.0 / 6.0) * P / (0.1 + 1e-8 + m.ctl.TimeStep * P / (G + 1e-8)) + 1000.0;
         return m.Ccellt[c] == 0 ? 10.0 * mu : mu;
       }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    test::BoxChannelShape shape;
    shape.cellsPerColumn = t.cellsPerColumn;
    test::BoxChannel box(shape);
    Model& m = box.m;
    uniformTurbulence(m, 0.01, 0.001);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.1;
    m.ctl.SlideMode = t.slideMode;
    m.ctl.SlideParam2 = t.param2;
    // In the modes above 1 the sliding block is picked by this mark; the mode 1 case acts on block
    // 1 without it.
    if (t.slideMode > 1) m.grid.blocks[1].extra = 1;
    EddyViscosity(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double v = t.expected(m, c);
      // The tolerance is relative because the expected values run from 5 to 1e7.
      ASSERT_NEAR(m.Cgamma[c], v, 1e-9 * v) << c;
      ASSERT_NEAR(m.Cgammaz[c], v, 1e-9 * v) << c;
    }
  }
}

// Every modifier that walks whole columns, on a grid whose pieces cut
// through columns.
void columnHeavySettings(Model& m) {
  m.ctl.TurbulenceModel = 10;
  m.ctl.TurbDensFlag = 1;
  m.ctl.StratificationFactor = 1.0;
  m.ctl.F290Value1 = 2.0;
  m.ctl.F281Value1 = 2;
  m.ctl.BedAdjustMode = 7;
  m.ctl.BedAdjustValue = 0.02;
  m.ctl.ArtViscosity = 0.01;
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bformheight[b] = 0.4, m.Bfroude[b] = 0.3;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    // k differs from cell to cell, so a value taken from a wrong cell, or a column walk cut off at
    // the end of a piece, changes the result.
    m.Ckinen[c] = 0.001 * (1.0 + 0.1 * c);
    m.Cepsilon[c] = 0.0005;
    m.Cxvel[c] = 0.3 * m.Czcenter[c];
    // Warmer water on top is the stable layering, so the density damping takes part in the
    // comparison.
    m.Cquality(0, c) = 12.0 + 5.0 * m.Czcenter[c];
  }
}

TEST(EddyViscosityModels, PiecesInParallelGiveTheValuesOfOneCall) {
  test::BoxChannelShape shape;
  shape.bedSlope = 0.08;
  shape.dx = shape.dy = 8.0;
  shape.beforeAllocation = [](Model& m) { m.ctl.NoComponents = 1, m.ctl.TemperatureComponent = 1; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  columnHeavySettings(m);
  m.eq.Equation = 1;
  // The first call overwrites both arrays. The start values are kept so that each split begins
  // from the same state, and so that cells a piece leaves out cannot pass with results of the
  // serial run.
  const std::vector<double> before = copyOf(m, m.Cgamma), beforeZ = copyOf(m, m.Cgammaz);
  EddyViscosity(m, 1, m.grid.NoCells);
  const std::vector<double> serial = copyOf(m, m.Cgamma), serialZ = copyOf(m, m.Cgammaz);
  // Two pieces of 36 cells part between columns, while 72 / 7 = 10 cells is three columns and one
  // cell and so cuts through one.
  for (int pieces : {2, 5, 7}) {
    SCOPED_TRACE(pieces);
    std::copy(before.begin(), before.end(), m.Cgamma.data());
    std::copy(beforeZ.begin(), beforeZ.end(), m.Cgammaz.data());
    // Pieces of 72 / 5 = 14 cells begin and end inside the 3-cell columns.
    test::inPieces(1, m.grid.NoCells, pieces, [&](int a, int b) { EddyViscosity(m, a, b); });
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      // Exact equality on purpose: a cell must go through the same arithmetic however the range is
      // split.
      ASSERT_EQ(m.Cgamma[c], serial[c]) << c;
      ASSERT_EQ(m.Cgammaz[c], serialZ[c]) << c;
    }
  }
}

TEST(EddyViscosityModels, WindModel5TakesItsTopCellFromEachPiece) {
  // Not the same equation in pieces: model 5 gives every cell of a call
  // the value of the first top cell of that call's range, so on a grid of
  // unequal depths each piece has its own value.
  test::BoxChannelShape shape;
  // The slope gives the top cells different heights. On a level bed the pieces would find equal
  // top cells and the test could not tell them apart.
  shape.bedSlope = 0.1;
  test::BoxChannel box(shape);
  Model& m = box.m;
  m.ctl.TurbulenceModel = 5;
  m.ctl.WindParams[0] = 6.0;
  EddyViscosity(m, 1, m.grid.NoCells);
  for (int c = 2; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cgamma[c], m.Cgamma[1]) << c;
  test::inPieces(1, m.grid.NoCells, 5, [&](int a, int b) { EddyViscosity(m, a, b); });
  int values = 1;
  for (int c = 2; c <= m.grid.NoCells; ++c) {
    if (m.Ccellb[c] > 0) {
      ASSERT_EQ(m.Cgamma[c], m.Cgamma[m.Ccellb[c]]) << c;  // one value per column
    }
    // Counts runs of equal values in cell order, starting from one, so the check below asks for at
    // least three different stretches.
    values += m.Cgamma[c] != m.Cgamma[c - 1];
  }
  EXPECT_GT(values, 2);
}

}  // namespace
}  // namespace nivra
