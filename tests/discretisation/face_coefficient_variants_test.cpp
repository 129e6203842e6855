// Variants of the face coefficients: Prandtl factors and the diffusion
// controls, boundary faces, exchange and stratification, time blending,
// the turbulence form and its orientation check, in pieces against the
// serial form, and the lateral and elastic coefficient routines.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// Checks the face coefficient routines on a small generated box channel. A test sets viscosities,
// face fluxes and control switches in the model, runs one routine over the faces, and compares
// what it left in the six side arrays of the cells with a value worked out by hand, mostly Farea x
// Gamma / (d1 + d2). The routines write into the same arrays, so a result needed for a later
// comparison is copied before the next run. Faces count from 1, and cell number 0 marks the
// missing side of a boundary face.
bool bedSide(const Model& m, int s) { return m.Ftype1[s] == 5 || m.Ftype2[s] == 5; }
// The face's side type picks one of the six side arrays, and the cell number indexes it. On a
// boundary face one of the two cells is 0, so callers check that the cell exists before they use
// the value.
double toCell1(Model& m, int s) { return sideCoefficients(m, m.Ftype1[s])[m.Fcell1[s]]; }
double toCell2(Model& m, int s) { return sideCoefficients(m, m.Ftype2[s])[m.Fcell2[s]]; }

// Uniform viscosities and no flow.
void stillWater(Model& m, double gamma = 0.5, double gammaz = 0.2) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgamma[c] = gamma, m.Cgammaz[c] = gammaz;
  // Without flow the upwind part of a coefficient vanishes, and both cells of an interior face
  // hold the same pure diffusion.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
}

// Farea x Gamma / (d1 + d2): the diffusion of a face with diffusivity Gamma.
double diffusion(const Model& m, int s, double gamma) { return m.Farea[s] * gamma / (m.Fdist1[s] + m.Fdist2[s]); }

TEST(FaceCoefficientVariants, DiffusionControls) {
  // The expected diffusivities start from the 0.5 and 0.2 of stillWater. Model 14 multiplies k by
  // 1.5 (0.75 and 0.3), k-omega halves omega (0.25 and 0.1), and a floor of 0.4 lifts the vertical
  // 0.2 but leaves the lateral 0.5.
  struct Case {
    const char* name;
    std::function<void(Model&)> set;
    double lateral, vertical;  // diffusivity of lateral and bed-side faces
  } cases[] = {
      {"standard model", [](Model& m) { m.eq.Equation = 5; }, 0.5, 0.2},
      {"RNG, k", [](Model& m) { m.ctl.TurbulenceModel = 1, m.eq.Equation = 5; }, 0.5 * 1.3900472616068946,
       0.2 * 1.3900472616068946},
      {"RNG, U", [](Model& m) { m.ctl.TurbulenceModel = 1, m.eq.Equation = 1; }, 0.5, 0.2},
      {"model 14, k", [](Model& m) { m.ctl.TurbulenceModel = 14, m.eq.Equation = 5; }, 0.75, 0.3},
      {"model 14, epsilon", [](Model& m) { m.ctl.TurbulenceModel = 14, m.eq.Equation = 6; }, 0.5, 0.2},
      {"k-omega, omega", [](Model& m) { m.ctl.TurbulenceModel = 15, m.eq.Equation = 6; }, 0.25, 0.1},
      {"F 76 factors", [](Model& m) { m.ctl.FaceCoeffFactor = 2.0, m.ctl.FaceCoeffFactor2 = 0.5; }, 1.0, 0.1},
      {"F 71 3: bed-side faces with F 72", [](Model& m) { m.ctl.TurbDensFlag = 3; }, 0.5, 0.001},
      {"model 6: the F 77 diffusivities",
       [](Model& m) { m.ctl.TurbulenceModel = 6, m.ctl.Diffusivity = 3.0, m.ctl.Diffusivity2 = 0.02; }, 3.0, 0.02},
      {"F 72 floor", [](Model& m) { m.ctl.MinGamma = 0.4; }, 0.5, 0.4},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // A new channel for each case keeps the switches of one case from reaching the next.
    test::BoxChannel box;
    Model& m = box.m;
    stillWater(m);
    // Set before the case's own function, which may then choose another equation.
    m.eq.Equation = 1;
    t.set(m);
    DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      if (!isInteriorFace(m.mesh, s)) continue;
      const double D = diffusion(m, s, bedSide(m, s) ? t.vertical : t.lateral);
      ASSERT_NEAR(toCell1(m, s), D, 1e-12) << s;
      ASSERT_NEAR(toCell2(m, s), D, 1e-12) << s;
    }
  }
}

// Both forms run on the same boundary fluxes: the serial form keeps the inflow, the turbulence
// form writes zeros over it.
TEST(FaceCoefficientVariants, BoundaryFacesCarryOnlyConvectionOrNothing) {
  test::BoxChannel box;
  Model& m = box.m;
  stillWater(m);
  m.eq.Equation = 5;
  // Fluxes through the boundary (an inflow at the bed, outflow at the top).
  for (int s = 1; s <= m.grid.NoSurfaces; ++s)
    if (!isInteriorFace(m.mesh, s)) m.Fflux[s] = m.Fcell1[s] == 0 ? 4.0 : -2.5;
  // A positive flux runs from cell 1 to cell 2. So 4.0 enters a lone cell 2 as max(F, 0), and -2.5
  // enters a lone cell 1 as max(-F, 0) = 2.5.
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (isInteriorFace(m.mesh, s)) continue;
    // The existing cell receives the inflow part of the flux.
    if (m.Fcell1[s] == 0) {
      // The exact comparison also shows that no diffusion is added, although the viscosities are
      // not zero.
      ASSERT_EQ(toCell2(m, s), 4.0) << s;
    }
    if (m.Fcell2[s] == 0) {
      ASSERT_EQ(toCell1(m, s), 2.5) << s;
    }
  }
  coefficient1(m, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (m.Fcell1[s] == 0) {
      ASSERT_EQ(toCell2(m, s), 0.0) << s;
    }
    if (m.Fcell2[s] == 0) {
      ASSERT_EQ(toCell1(m, s), 0.0) << s;
    }
  }
}

TEST(FaceCoefficientVariants, ExchangeCoefficientOfLateralFaces) {
  test::BoxChannel box;
  Model& m = box.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.3, m.Cyvel[c] = 0.4;  // speed 0.5
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bformheight[b] = 0.2;
  m.ctl.F176Value2 = 0.01;
  int lateral = 1;
  while (!isInteriorFace(m.mesh, lateral) || bedSide(m, lateral)) ++lateral;
  int vertical = 1;
  while (!isInteriorFace(m.mesh, vertical) || !bedSide(m, vertical)) ++vertical;
  const int c1 = m.Fcell1[lateral], c2 = m.Fcell2[lateral];
  // Area x density x F176Value2 x speed, which is 5 times the face area here.
  const double E = m.Farea[lateral] * 1000.0 * 0.01 * 0.5;
  // Mode 2 gives the full exchange only if one of the cells lacks a bottom coefficient. Mode 3
  // scales it by form height over the sum of the half depths, 0.2 / 1.0, so a fifth of E remains.
  struct Case {
    int mode;
    double cab1, cab2, expected;
  } cases[] = {
      {1, 1.0, 1.0, E},
      {2, 1.0, 1.0, 0.0},  // both cells have a bottom coefficient
      {2, 0.0, 1.0, E},
      {3, 1.0, 1.0, E * 0.2 / (0.5 + 0.5)},  // bed forms 0.2 m, half depths 0.5 m
      {4, 1.0, 1.0, 0.0},
      {5, 0.0, 0.0, 0.0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.mode);
    m.ctl.F176Value1 = t.mode;
    m.Cab[c1] = t.cab1, m.Cab[c2] = t.cab2;
    EXPECT_NEAR(ExchangeCoefficient(m, lateral, c1, c2), t.expected, 1e-12);
    // Bed-side faces take no exchange, whatever the mode.
    EXPECT_EQ(ExchangeCoefficient(m, vertical, m.Fcell1[vertical], m.Fcell2[vertical]), 0.0);
  }
}

TEST(FaceCoefficientVariants, StratificationDamping) {
  test::BoxChannelShape shape;
  // Component numbers count from 1 while rows of Cquality count from 0, so temperature component 1
  // is read from row 0.
  shape.beforeAllocation = [](Model& m) { m.ctl.NoComponents = 1, m.ctl.TemperatureComponent = 1; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  const int lower = 1, upper = m.Ccellt[1];
  m.ctl.StratificationFactor = 1.0;
  // Equal speeds leave no shear to work against the stable layering, so the damping falls almost
  // to 0. Exponent 0 turns it into 1, and an unstable layering is not damped at all.
  struct Case {
    const char* name;
    double Tlower, Tupper, exponent;
    double low, high;  // range of the damping
  } cases[] = {
      {"denser water below, equal speeds", 10.0, 20.0, 1.0, 0.0, 1e-6},
      {"the default exponent 0", 10.0, 20.0, 0.0, 1.0, 1.0},
      {"denser water above", 20.0, 10.0, 1.0, 1.0, 1.0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    m.Cquality(0, lower) = t.Tlower, m.Cquality(0, upper) = t.Tupper;
    m.ctl.StratificationExponent = t.exponent;
    const double d = StratificationDamping(m, 0, lower, upper);
    EXPECT_GE(d, t.low);
    EXPECT_LE(d, t.high);
  }
  // Without a computed temperature there is nothing to damp.
  m.ctl.TemperatureComponent = 0;
  EXPECT_EQ(StratificationDamping(m, 0, lower, upper), 1.0);
}

TEST(FaceCoefficientVariants, DampedVerticalFacesOfTheTurbulenceFormKeepTheirMinimum) {
  // The serial form takes D S; the turbulence form D S max(S, F72 / Gamma).
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.NoComponents = 1, m.ctl.TemperatureComponent = 1; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  stillWater(m);
  // Above about 4 degrees warmer water is lighter, so a temperature that rises with height keeps
  // the layers stable at each bed-side face.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = 10.0 + 20.0 * m.Czcenter[c];  // stable
  m.ctl.TurbDensFlag = 1, m.ctl.StratificationFactor = 1.0, m.ctl.StratificationExponent = 0.5;
  m.eq.Equation = 5;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  std::vector<double> serial(m.grid.NoSurfaces + 1);
  // Copied now because coefficient1 overwrites the side arrays. Boundary faces get a 0 that is not
  // read later.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) serial[s] = isInteriorFace(m.mesh, s) ? toCell2(m, s) : 0.0;
  coefficient1(m, 1, m.grid.NoSurfaces);
  int damped = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s)) continue;
    // Lateral faces are not damped, so the two forms must agree exactly.
    if (!bedSide(m, s)) {
      ASSERT_EQ(toCell2(m, s), serial[s]) << s;
      continue;
    }
    const double D = diffusion(m, s, 0.2);
    const double S = StratificationDamping(m, s, m.Fcell1[s], m.Fcell2[s]);
    // At S = 1 both forms would give D and the comparison below would show nothing.
    ASSERT_LT(S, 1.0);
    ASSERT_NEAR(serial[s], D * S, 1e-12) << s;
    // With F 72 = 0.001 the minimum is 0.001 / 0.2 = 0.005. For S = 0.1 the result is 0.01 D; for
    // S = 0.001 the minimum takes over and gives 0.001 x 0.005 D.
    ASSERT_NEAR(toCell2(m, s), D * S * std::max(S, m.ctl.MinGamma / 0.2), 1e-12) << s;
    ++damped;
  }
  // Guards against a pass in which no bed-side face was compared.
  EXPECT_GT(damped, 0);
}

TEST(FaceCoefficientVariants, TimeBlendingHalvesEveryNeighbourCoefficient) {
  test::BoxChannelShape shape;
  shape.beforeAllocation = [](Model& m) { m.ctl.TimeStep = 1.0; };
  test::BoxChannel box(shape);
  Model& m = box.m;
  stillWater(m);
  // The cosine gives fluxes of both signs and many sizes, so the halving is tried on convection as
  // well as diffusion.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = isInteriorFace(m.mesh, s) ? 3.0 * std::cos(s) : 0.0;
  m.eq.Equation = 1;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  std::vector<double> full[7];
  // Copies NoCells + 1 values so that index c still means cell c; the second run overwrites the
  // originals.
  for (int d = 1; d <= 6; ++d) full[d].assign(sideCoefficients(m, d).data(), sideCoefficients(m, d).data() + m.grid.NoCells + 1);
  m.ctl.F61Value = 0.5;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  for (int d = 1; d <= 6; ++d)
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_NEAR(sideCoefficients(m, d)[c], 0.5 * full[d][c], 1e-12) << d << " " << c;
}

TEST(FaceCoefficientVariants, TurbulenceFormLogsFacesOutOfOrientationAndGoesOn) {
  test::BoxChannel box;
  Model& m = box.m;
  stillWater(m);
  m.eq.Equation = 5;
  int s = 1;
  while (!isInteriorFace(m.mesh, s) || m.Ftype2[s] != 4) ++s;
  const int c2 = m.Fcell2[s];
  m.Ftype2[s] = 2;  // the east side seen from the east cell: not the standard orientation
  // A marker no coefficient can equal, since diffusion and inflow are never negative here. If it
  // survives, the routine did not write this entry.
  m.Caw[c2] = -9.0;
  // Only text logged after this point is compared, so the test also fails if a second line is
  // reported.
  const size_t before = box.log().size();
  coefficient1(m, 1, m.grid.NoSurfaces);
  const std::string added = box.log().substr(before);
  char line[128];
  std::snprintf(line, sizeof line, "Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, c2, 2);
  EXPECT_EQ(added, line);
  EXPECT_EQ(m.Caw[c2], -9.0);  // its true side keeps what it had
  EXPECT_NEAR(toCell1(m, s), diffusion(m, s, 0.5), 1e-12);  // the other side is written
  int last = m.grid.NoSurfaces;
  while (!isInteriorFace(m.mesh, last)) --last;
  ASSERT_GT(last, s);
  EXPECT_NEAR(toCell2(m, last), diffusion(m, last, bedSide(m, last) ? 0.2 : 0.5), 1e-12);  // the loop went on
  // In pieces the lowest faulty surface comes back for one report after them.
  std::atomic<int> lowest{0};
  test::inPieces(1, m.grid.NoSurfaces, 3, [&](int a, int b) {
    const int f = coefficient1Faces(m, a, b);
    int seen = lowest.load();
    // Keeps the smallest faulty surface across the pieces; 0 means none so far. A failed exchange
    // reloads seen, so the test f < seen is repeated against the newest value and a higher number
    // never replaces a lower one.
    while (f > 0 && (seen == 0 || f < seen) && !lowest.compare_exchange_weak(seen, f)) {
    }
  });
  EXPECT_EQ(lowest.load(), s);
}

TEST(FaceCoefficientVariants, TurbulenceFormInPiecesAgainstTheSerialForm) {
  // The same equation on interior faces (no damping, no blending, no lists);
  // on boundary faces the serial form keeps the inflow and the turbulence
  // form gives 0.
  test::BoxChannel box;
  Model& m = box.m;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    m.Cgamma[c] = 0.3 + 0.01 * c, m.Cgammaz[c] = 0.1 + 0.02 * m.Czcenter[c];
  // Boundary faces get a flux too, because that is where the two forms differ.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 5.0 * std::sin(0.7 * s);
  m.eq.Equation = 5;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  std::vector<double> serial1(m.grid.NoSurfaces + 1), serial2(m.grid.NoSurfaces + 1);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    serial1[s] = m.Fcell1[s] > 0 ? toCell1(m, s) : 0.0;
    serial2[s] = m.Fcell2[s] > 0 ? toCell2(m, s) : 0.0;
  }
  // A return value of 0 means that the piece found no face out of orientation.
  test::inPieces(1, m.grid.NoSurfaces, 4, [&](int a, int b) { EXPECT_EQ(coefficient1Faces(m, a, b), 0); });
  int boundary = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (isInteriorFace(m.mesh, s)) {
      // Compared without tolerance: splitting the faces into pieces must not change a single bit.
      ASSERT_EQ(toCell1(m, s), serial1[s]) << s;
      ASSERT_EQ(toCell2(m, s), serial2[s]) << s;
      continue;
    }
    const double F = m.Fflux[s];
    if (m.Fcell1[s] > 0) {
      // For F = 3 the serial form gives cell 1 nothing and cell 2 the value 3; for F = -3 it is
      // the other way round.
      ASSERT_TRUE(toCell1(m, s) == 0.0 && serial1[s] == std::max(-F, 0.0)) << s;
    }
    if (m.Fcell2[s] > 0) {
      ASSERT_TRUE(toCell2(m, s) == 0.0 && serial2[s] == std::max(F, 0.0)) << s;
    }
    // Counts boundary faces with a flux, so that the zeros of the turbulence form are not compared
    // with zeros alone.
    boundary += std::fabs(F) > 0.0;
  }
  EXPECT_GT(boundary, 0);
}

TEST(FaceCoefficientVariants, LateralCoefficientsOfTheSedimentEquation) {
  test::BoxChannel box;
  Model& m = box.m;
  // The factor is 0.001 / 0.0004 = 2.5, which lifts the effective diffusivity from 0.0004 to
  // 0.001.
  stillWater(m, 0.0004);  // below F 72: the factor keeps the F 72 share
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = isInteriorFace(m.mesh, s) ? 2.0 * std::sin(s) : 0.0;
  // Markers for the top and bottom arrays: this routine may write only lateral coefficients, and
  // the check after the call finds any other write.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cat[c] = m.Cab[c] = -1.0;
  m.ctl.TurbulenceModel = 1;  // no Prandtl factor here
  m.eq.Equation = 7;
  horizontalFaceCoefficients(m, 1, m.grid.NoSurfaces);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_TRUE(m.Cat[c] == -1.0 && m.Cab[c] == -1.0) << c;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s) || bedSide(m, s)) continue;
    // D max(F 76, F 72 / Gamma) = Farea F72 / (d1 + d2) for Gamma below F 72.
    const double DA = diffusion(m, s, 0.0004) * std::max(1.0, 0.001 / (0.0004 + 1e-20));
    // The diffusion stays whole however strong the flow is, and the inflow is added to it.
    ASSERT_NEAR(toCell1(m, s), DA + std::max(-m.Fflux[s], 0.0), 1e-12) << s;
    ASSERT_NEAR(toCell2(m, s), DA + std::max(m.Fflux[s], 0.0), 1e-12) << s;
  }
}

TEST(FaceCoefficientVariants, ElasticStiffnessOfTheBed) {
  test::BoxChannel box;
  Model& m = box.m;
  const double E = m.ctl.YoungsModulus, nu = m.ctl.PoissonRatio;
  for (int component : {1, 3}) {
    SCOPED_TRACE(component);
    m.ctl.StressBoundaryMode = 9;
    constantDiffusionFaceCoefficients(m, component, 1, m.grid.NoSurfaces);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      const double d = m.Fdist1[s] + m.Fdist2[s];
      // Component 1 takes a on all lateral faces and b on bed-side faces; component 3 the reverse.
      const double a = E * m.Farea[s] / ((1.0 - nu * nu) * d), b = E * m.Farea[s] / ((2.0 + nu) * d);
      // Normal stiffness for the displacement along the face normal, shear otherwise.
      const double expected = !isInteriorFace(m.mesh, s) ? 0.0 : (component == 3) == bedSide(m, s) ? a : b;
      if (m.Fcell1[s] > 0) {
        // The tolerance scales with E because the stiffnesses do.
        ASSERT_NEAR(toCell1(m, s), expected, 1e-6 * E) << s;
      }
      if (m.Fcell2[s] > 0) {
        ASSERT_NEAR(toCell2(m, s), expected, 1e-6 * E) << s;
      }
    }
  }
  // Mode 2: a lateral face stiffens only its upstream side by the sign of Fflux.
  m.ctl.StressBoundaryMode = 2;
  // Odd faces get a positive flux and even faces a negative one, so both branches are met.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = s % 2 ? 1.0 : -1.0;
  constantDiffusionFaceCoefficients(m, 1, 1, m.grid.NoSurfaces);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s) || bedSide(m, s)) continue;
    // The stiffness uses the distance of the receiving cell alone, not d1 + d2. With a positive
    // flux cell 2 gets v / Fdist2 and cell 1 gets 0.
    const double v = 0.5 * E * m.Farea[s];
    ASSERT_NEAR(toCell1(m, s), m.Fflux[s] < 0.0 ? v / m.Fdist1[s] : 0.0, 1e-6) << s;
    ASSERT_NEAR(toCell2(m, s), m.Fflux[s] > 0.0 ? v / m.Fdist2[s] : 0.0, 1e-6) << s;
  }
}

}  // namespace
}  // namespace nivra
