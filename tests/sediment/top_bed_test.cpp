// The sediment within reach of the water at the top of a column's stack, and
// the bed-level change of deposition and erosion at the bed cells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// Columns 1..6, each with its bottom cell c = b and bed face s = b; two sizes.
struct BedCells : test::SizedModel {
  BedCells()
      : SizedModel({.maxI = 6, .maxJ = 5, .maxK = 3, .cells = 40, .surfaces = 240, .points = 240}, test::Arrays::All,
                   [](Model& mm) {
                     mm.ctl.NoSizes = 2;
                     mm.ctl.NoLayers = 3;
                     mm.ctl.TransientSediment = 3;
                   }) {
    for (int b = 1; b <= 6; ++b) {
      m.Bcellt[b] = b;
      m.Csurfb[b] = b;
    }
  }
};

// Column 1: 0.2 m (packing 0.6, 40 % size 1) under 0.1 m (0.55, 70 %)
// under a top layer of 0.02 m (0.5, 10 %); plan area 4 m2.
struct Stack : BedCells {
  Stack() {
    const double t[3] = {0.2, 0.1, 0.02}, phi[3] = {0.6, 0.55, 0.5}, f1[3] = {0.4, 0.7, 0.1};
    for (int l = 0; l < 3; ++l) {
      m.BSedDistrib(l, 0, 1) = t[l];
      m.BSedDistrib(l, 1, 1) = f1[l];
      m.BSedDistrib(l, 2, 1) = 1.0 - f1[l];
      m.Bsolidfraction(l, 1) = phi[l];
    }
    m.Bnolayers[1] = 2;
    m.Barea[1] = 4.0;
  }
};

TEST(TopBed, MassAndVolumeDownToADepth) {
  struct Case {
    double z;
    std::array<double, 3> covered;  // thickness counted of layers 0, 1, 2
  };
  // Rising bed: nothing; 0.05 m: the top whole and 0.03 m of the next;
  // deeper than the 0.32 m stack: everything.
  for (const Case& k : {Case{0.01, {0, 0, 0}}, Case{-0.05, {0, 0.03, 0.02}}, Case{-0.02, {0, 0, 0.02}},
                        Case{-1.0, {0.2, 0.1, 0.02}}}) {
    SCOPED_TRACE(testing::Message() << "z = " << k.z);
    Stack c;
    std::array<double, 3> mass{9, 9, 9}, volume{9, 9, 9};
    sumTopBedMass(c.m, 1, mass.data(), k.z);
    sumTopBedVolume(c.m, 1, volume.data(), k.z);
    for (int s = 1; s <= 2; ++s) {
      double solids = 0.0, bulk = 0.0;
      for (int l = 0; l < 3; ++l) {
        solids += c.m.Bsolidfraction(l, 1) * k.covered[l] * c.m.BSedDistrib(l, s, 1);
        bulk += k.covered[l] * c.m.BSedDistrib(l, s, 1);
      }
      EXPECT_NEAR(mass[s], 1000.0 * 4.0 * solids, 1e-12) << "size " << s;
      EXPECT_NEAR(volume[s], bulk, 1e-15) << "size " << s;
    }
    // The sizes together make the whole covered thickness.
    EXPECT_NEAR(volume[1] + volume[2], k.covered[0] + k.covered[1] + k.covered[2], 1e-15);
  }
}

// The sediment mass that leaves the water over a set of bed cells is
// SedDensity x 1000 x sum (A_z C w - 0.001 E) dt, whatever the columns'
// plan areas and packings: the bed change carries exactly that mass.
TEST(BedCellMove, BedChangeCarriesTheMassLeavingTheWater) {
  BedCells c;
  Model& m = c.m;
  m.ctl.TimeStep = 30.0;
  m.ctl.SedDensity = 2.65;
  m.ctl.F26Value = 0.55;
  m.ctl.SedFallVelocity[1] = 0.02;
  m.ctl.SedFallVelocity[2] = 0.004;
  const double areaZ[7] = {0, 3.0, 2.5, 4.0, 1.0, 2.0, 5.0};
  const double planArea[7] = {0, 3.2, 2.5, 4.1, 1.2, 2.0, 5.0};
  const double packing[7] = {0, 0.6, 0.55, 0.62, 0.0, 0.5, 0.58};  // column 4: none yet
  const double conc[3][7] = {{}, {0, 1e-4, 2e-5, 0, 3e-4, 1e-5, 5e-5}, {0, 2e-4, 0, 1e-4, 1e-4, 3e-5, 7e-5}};
  const double erosion[3][7] = {{}, {0, 0.001, 0.004, 0.002, 0, 0.0005, 0.0}, {0, 0.0, 0.0003, 0.01, 0.0002, 0, 0.0}};
  m.Bcellt[6] = 0;  // column 6 is dry: left as it is
  for (int b = 1; b <= 6; ++b) {
    m.Fareaz[b] = areaZ[b];
    m.Barea[b] = planArea[b];
    m.Bnolayers[b] = 1;
    m.Bsolidfraction(1, b) = packing[b];
    m.Bedmove[b] = 9.0;
    for (int s = 1; s <= 2; ++s) {
      m.Cconc(s, b) = conc[s][b];
      m.Bsizework3(s, b) = erosion[s][b];
      m.Bslide(s, b) = 9.0;
    }
  }

  m.sed.IterBedChangeMass = 0.0;
  for (int b = 1; b <= 6; ++b) computeBedCellMove(m, b);

  double expected = 0.0;
  for (int b = 1; b <= 5; ++b)
    for (int s = 1; s <= 2; ++s)
      expected += (areaZ[b] * conc[s][b] * m.ctl.SedFallVelocity[s] - 0.001 * erosion[s][b]) * m.ctl.TimeStep;
  expected *= 2.65 * 1000.0;
  EXPECT_NEAR(m.sed.IterBedChangeMass, expected, 1e-12 * std::fabs(expected));

  for (int b = 1; b <= 5; ++b) {
    const double phi = packing[b] > 0 ? packing[b] : 0.55;
    EXPECT_NEAR(m.Bedmove[b], m.Bslide(1, b) + m.Bslide(2, b), 1e-18);
    for (int s = 1; s <= 2; ++s) {
      const double solids = (areaZ[b] * conc[s][b] * m.ctl.SedFallVelocity[s] - 0.001 * erosion[s][b]) * 30.0;
      EXPECT_NEAR(m.Bslide(s, b) * planArea[b] * phi, solids, 1e-15) << b << " " << s;
    }
  }
  EXPECT_EQ(m.Bedmove[6], 9.0);
  EXPECT_EQ(m.Bslide(1, 6), 9.0);
}

TEST(BedCellMove, BalancedFluxesLeaveTheBed) {
  BedCells c;
  Model& m = c.m;
  m.ctl.TimeStep = 10.0;
  m.ctl.SedFallVelocity[1] = 0.01;
  m.ctl.SedFallVelocity[2] = 0.01;
  m.Fareaz[1] = 2.0;
  m.Barea[1] = 2.0;
  m.Bnolayers[1] = 0;
  m.Bsolidfraction(0, 1) = 0.6;
  // Size 1: deposition equals erosion. Size 2: a net 1e-21 m of bed.
  m.Cconc(1, 1) = 1e-3;
  m.Bsizework3(1, 1) = 1000.0 * 2.0 * 1e-3 * 0.01;
  m.Cconc(2, 1) = 1e-21 * 2.0 * 0.6 / (10.0 * 2.0 * 0.01);
  m.sed.IterBedChangeMass = 0.0;
  computeBedCellMove(m, 1);
  EXPECT_EQ(m.Bslide(1, 1), 0.0);
  EXPECT_EQ(m.Bslide(2, 1), 0.0);
  EXPECT_EQ(m.Bedmove[1], 0.0);
  EXPECT_EQ(m.sed.IterBedChangeMass, 0.0);
}

}  // namespace
}  // namespace nivra
