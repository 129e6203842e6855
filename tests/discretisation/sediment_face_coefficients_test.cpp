// Face coefficients of the suspended-sediment equation on the generated box
// channel: the settling and diffusion of one vertical face, the water
// surface, the bed and a lateral face worked out by hand for a table of
// settings; sizes with their own fall velocities; the time blending; the
// refusal of tables that lack the sizes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

// Three columns of four cells of 1 x 1 x 0.25 m along x (cells 1..4 the
// first column from the bed up, 5..8 the second): between cells 2 and 3 a
// vertical face of 1 m2 with 0.25 m between the centres, between cells 2
// and 6 a lateral face of 0.25 m2 with 1 m between them. Two sizes.
struct SedimentBox : test::BoxChannel {
  explicit SedimentBox(int sizes = 2, int transient = 0)
      : test::BoxChannel(test::boxShape(3, 1, 4, 1.0, 1.0, 1.0, [sizes, transient](ControlVars& c) {
          c.NoSizes = sizes;
          c.TransientSediment = transient;
        })) {
    m.eq.Equation = SedimentEquation;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgammaz[c] = 2.5, m.Cgamma[c] = 8.0;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
    m.Fflux[lateralFace()] = 3.0;  // from cell 2 into cell 6
  }
  int verticalFace() const { return m.mesh.surf[MeshView::Top][2]; }
  int lateralFace() const { return m.mesh.surf[MeshView::East][2]; }
  int surfaceFace() const { return m.mesh.surf[MeshView::Top][4]; }
  int bedFace() const { return m.mesh.surf[MeshView::Bottom][1]; }
};

TEST(SedimentFaceCoefficients, TheBoxIsWhatTheTableAssumes) {
  SedimentBox box;
  const Model& m = box.m;
  const int v = box.verticalFace(), l = box.lateralFace();
  EXPECT_EQ(m.Fcell1[v], 2);
  EXPECT_EQ(m.Fcell2[v], 3);
  EXPECT_DOUBLE_EQ(m.Fareaz[v], 1.0);
  EXPECT_NEAR(m.Fdist1[v] + m.Fdist2[v], 0.25, 1e-10);
  EXPECT_EQ(m.Fcell1[l], 2);
  EXPECT_EQ(m.Fcell2[l], 6);
  EXPECT_NEAR(m.Farea[l], 0.25, 1e-10);
  EXPECT_DOUBLE_EQ(m.Fdist1[l] + m.Fdist2[l], 1.0);
  EXPECT_EQ(m.Fcell2[box.surfaceFace()], 0);
  EXPECT_EQ(m.Fcell1[box.bedFace()], 0);
}

// The coefficients the table looks at.
struct Coefficients {
  double lowerTop;      // cell 2 toward cell 3 above it
  double upperBottom;   // cell 3 toward cell 2 below it
  double surfaceTop;    // cell 4 toward the water surface
  double bedBottom;     // cell 1 toward the bed
  double westEast;      // cell 2 toward cell 6
  double eastWest;      // cell 6 toward cell 2
};

struct SettlingCase {
  const char* what;
  double fall;                                // m/s, downwards
  std::function<void(Model&)> set;
  Coefficients expected;
};

// Vertical face: D = A / 0.25 m x Gamma / F 12 = 4 Gamma / F 12 (Gamma =
// Cgammaz 2.5: D = 10), settling flux 1000 w A, F' = F - 1000 w A; the lower
// cell gets D' + max(-F', 0), the upper D' + max(F', 0), D' = D times the
// power law (1 - 0.1 |F'| / D)^5, never below F 72 / Gamma. The surface
// face gives the top cell 1000 w A and no diffusion; the bed face nothing.
// Lateral face: D = 0.25 m2 / 1 m x Cgamma 8 / F 12 = 2, upwind flux 3.
const std::vector<SettlingCase>& settlingCases() {
  static const std::vector<SettlingCase> cases = {
      {"no settling: plain diffusion", 0.0, {}, {10.0, 10.0, 0.0, 0.0, 2.0, 5.0}},
      {"still water: P = 1, D' = 10 x 0.9^5", 0.01, {}, {15.9049, 5.9049, 10.0, 0.0, 2.0, 5.0}},
      {"upward flux 30 against settling 10: F' = 20, P = 2",
       0.01,
       [](Model& m) { m.Fflux[m.mesh.surf[MeshView::Top][2]] = 30.0; },
       {3.2768, 23.2768, 10.0, 0.0, 2.0, 5.0}},
      {"F 12 = 2: D = 5, P = 2", 0.01, [](Model& m) { m.ctl.F12Factor = 2.0; }, {11.6384, 1.6384, 10.0, 0.0, 1.0, 4.0}},
      {"fast settling: P = 20, D' held at D x F 72 / Gamma = 0.004", 0.2, {}, {200.004, 0.004, 200.0, 0.0, 2.0, 5.0}},
      {"F 71 = 3: Gamma = F 72 on the vertical face, D' = D = 0.004",
       0.01,
       [](Model& m) { m.ctl.TurbDensFlag = 3; },
       {10.004, 0.004, 10.0, 0.0, 2.0, 5.0}},
      {"turbulence model 6: Gamma = F 77 value 2 = 5, D = 20, P = 0.5",
       0.01,
       [](Model& m) {
         m.ctl.TurbulenceModel = 6;
         m.ctl.Diffusivity = 8.0, m.ctl.Diffusivity2 = 5.0;
       },
       {25.47561875, 15.47561875, 10.0, 0.0, 2.0, 5.0}},
      {"rising grains (w < 0): the upper cell carries the flux", -0.01, {}, {5.9049, 15.9049, 0.0, 0.0, 2.0, 5.0}},
  };
  return cases;
}

Coefficients readCoefficients(const Model& m, const double* top, const double* bottom) {
  return {top[2], bottom[3], top[4], bottom[1], m.Cae[2], m.Caw[6]};
}

// The generated cells are 0.25 m high to some 1e-11 m.
void expectCoefficients(const Coefficients& got, const Coefficients& want) {
  constexpr double Tolerance = 1e-9;
  EXPECT_NEAR(got.lowerTop, want.lowerTop, Tolerance * (1.0 + want.lowerTop));
  EXPECT_NEAR(got.upperBottom, want.upperBottom, Tolerance * (1.0 + want.upperBottom));
  EXPECT_NEAR(got.surfaceTop, want.surfaceTop, Tolerance * (1.0 + want.surfaceTop));
  EXPECT_EQ(got.bedBottom, want.bedBottom);
  EXPECT_NEAR(got.westEast, want.westEast, Tolerance);
  EXPECT_NEAR(got.eastWest, want.eastWest, Tolerance);
}

TEST(SedimentFaceCoefficients, SettlingAndDiffusionOfEachKindOfFace) {
  for (const SettlingCase& k : settlingCases()) {
    SCOPED_TRACE(k.what);
    {
      SedimentBox box;
      Model& m = box.m;
      if (k.set) k.set(m);
      m.ctl.SedFallVelocity[1] = k.fall;
      StratifiedFaceCoefficients(m, 1, m.grid.NoSurfaces);
      expectCoefficients(readCoefficients(m, m.Cat.data(), m.Cab.data()), k.expected);
    }
    {
      // The same face as size 2 of two; size 1 settles differently.
      SedimentBox box;
      Model& m = box.m;
      if (k.set) k.set(m);
      m.ctl.SedFallVelocity[1] = 0.05, m.ctl.SedFallVelocity[2] = k.fall;
      sedimentFaceCoefficients(m, 1, m.grid.NoSurfaces);
      expectCoefficients(readCoefficients(m, m.Cat_size.row(2), m.Cab_size.row(2)), k.expected);
    }
  }
}

// Every coefficient of the six arrays of all cells.
std::vector<double> allCoefficients(const Model& m, const double* top, const double* bottom) {
  std::vector<double> v;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (double a : {m.Cae[c], m.Caw[c], m.Can[c], m.Cas[c], top[c], bottom[c]}) v.push_back(a);
  return v;
}

TEST(SedimentFaceCoefficients, EachSizeSettlesByItsOwnFallVelocityOverSharedLateralCoefficients) {
  const double falls[] = {0.002, 0.03, 0.0};
  SedimentBox sizes(3);
  Model& m = sizes.m;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.7 * (s % 5) - 1.2;  // any fluxes
  for (int k = 1; k <= 3; ++k) m.ctl.SedFallVelocity[k] = falls[k - 1];
  sedimentFaceCoefficients(m, 1, m.grid.NoSurfaces);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    SedimentBox one(3);
    Model& o = one.m;
    for (int s = 1; s <= o.grid.NoSurfaces; ++s) o.Fflux[s] = m.Fflux[s];
    o.ctl.SedFallVelocity[1] = falls[k - 1];
    StratifiedFaceCoefficients(o, 1, o.grid.NoSurfaces);
    EXPECT_EQ(allCoefficients(m, m.Cat_size.row(k), m.Cab_size.row(k)), allCoefficients(o, o.Cat.data(), o.Cab.data()));
  }
  // The fall velocity shows only in the vertical coefficients.
  EXPECT_NE(m.Cat_size(1, 2), m.Cat_size(2, 2));
}

TEST(SedimentFaceCoefficients, TimeBlendingScalesEachCoefficientOnce) {
  auto run = [](double timeStep) {
    auto box = std::make_unique<SedimentBox>(3);
    Model& m = box->m;
    m.ctl.TimeStep = timeStep, m.ctl.F61Value = 0.5;
    for (int k = 1; k <= 3; ++k) m.ctl.SedFallVelocity[k] = 0.01 * k;
    sedimentFaceCoefficients(m, 1, m.grid.NoSurfaces);
    return box;
  };
  auto steady = run(1e-20), transient = run(10.0);
  const Model &s = steady->m, &t = transient->m;
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(allCoefficients(t, t.Cat_size.row(k), t.Cab_size.row(k)),
              [&] {
                std::vector<double> half = allCoefficients(s, s.Cat_size.row(k), s.Cab_size.row(k));
                for (double& a : half) a *= 0.5;
                return half;
              }())
        << k;
}

TEST(SedimentFaceCoefficients, NoSizesChangeNothing) {
  SedimentBox box;
  Model& m = box.m;
  test::fillDistinctValues(m);
  const std::vector<double> before = allCoefficients(m, m.Cat_size.row(1), m.Cab_size.row(1));
  m.ctl.NoSizes = 0;
  sedimentFaceCoefficients(m, 1, m.grid.NoSurfaces);
  EXPECT_EQ(allCoefficients(m, m.Cat_size.row(1), m.Cab_size.row(1)), before);
}

TEST(SedimentFaceCoefficients, MoreSizesThanTheTablesHoldEndTheComputation) {
  SedimentBox box;
  Model& m = box.m;
  m.ctl.NoSizes = 3;  // the tables were made for two
  m.Cae[2] = 7.0;
  EXPECT_EQ(test::exitCodeOf([&] { sedimentFaceCoefficients(m, 1, m.grid.NoSurfaces); }), 1);
  EXPECT_NE(box.log().find("sedimentFaceCoefficients: 3 sizes (G 1), but the per-size coefficient tables Cab_size "
                           "and Cat_size hold 2"),
            std::string::npos)
      << box.log();
  EXPECT_EQ(m.Cae[2], 7.0);
}

}  // namespace
}  // namespace nivra
