// The bed layers after the concentrations of a step: the two-layer updates
// of sediment modes 1 and 2, the nested-grid form, and the full-stack form
// of mode 3 run serially and in parallel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "bed_grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "sediment/sediment.h"

namespace nivra {
namespace {

constexpr double Dt = 10.0, Phi = 0.5;

// 2 x 2 columns of one cell over an active layer of 0.5 m (u) on an
// inactive one of 0.5 m. Lateral coefficients and concentrations 0, so the
// bed change of size s is set by the bed-cell source alone:
//   mode 1 (imbalance):  dz = dt 0.001 Bsizework1 / (F26 A)
//   mode 2 (bed face):   dz = -dt 0.001 Bsizework1 / (F26 A)
struct Layers : test::BedGrid {
  explicit Layers(int sizes, int mode = 1, const std::function<void(Model&)>& more = {})
      : BedGrid(2, 2, 1, 1.0, [=](Model& mm) {
          mm.ctl.NoSizes = sizes;
          mm.ctl.TransientSediment = mode;
          mm.ctl.TimeStep = Dt;
          mm.ctl.F26Value = Phi;
          mm.ctl.SedDiameter[2] = 0.0005;
          if (more) more(mm);
        }) {
    if (sizes > 1)
      for (int b = 1; b <= 4; ++b) setFractions(b, {0.6, 0.4});
    if (!m.Bsolidfraction.null())
      for (int b = 1; b <= 4; ++b)
        for (int l = 0; l <= m.ctl.NoLayers; ++l) m.Bsolidfraction(l, b) = Phi;
  }
  // Sets the bed-cell source of size s at column b for a bed change dz.
  void change(int b, int s, double dz) {
    const double sign = m.ctl.TransientSediment == 2 && m.ctl.NestedGrids == 0 ? -1.0 : 1.0;
    m.Bsizework1(s, b) = sign * dz * Phi * m.Barea[b] / (Dt * 0.001);
  }
  double tA(int b) const { return m.BSedDistrib(1, 0, b); }
  double tI(int b) const { return m.BSedDistrib(0, 0, b); }
  // Bulk volume per unit area of size s in the two layers.
  double held(int b, int s) const {
    return tA(b) * m.BSedDistrib(1, s, b) + tI(b) * m.BSedDistrib(0, s, b);
  }
};

int update(Model& m, int mode, double u) {
  return mode == 1 ? morphology1_fractions(m, u) : morphology2_fractions(m, u);
}

TEST(TwoLayerFractions, OneSizeErosionDeeperThanTheInactiveLayer) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Layers g(1, mode);
    g.m.BSedDistrib(0, 0, 1) = 0.1;
    g.change(1, 1, -0.3);
    ASSERT_EQ(update(g.m, mode, 0.5), 0);
    EXPECT_NEAR(g.m.Bedmove[1], -0.3, 1e-12);
    EXPECT_NEAR(g.tA(1), 0.5 - 0.3 + 0.1, 1e-12);
    EXPECT_EQ(g.tI(1), 0.0);
    EXPECT_NEAR(g.m.sed.BedchangeSum[1], Phi * 1000.0 * -0.3, 1e-9);
  }
}

// One size, a deposit on a column without an inactive layer that overflows
// the active layer: the active layer fills to u and the rest starts the
// inactive layer; the two together grow by exactly the deposit.
TEST(TwoLayerFractions, OneSizeDepositOverflowsTheActiveLayer) {
  const double u = 0.5, dz = 0.3;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Layers g(1, mode);
    g.m.BSedDistrib(0, 0, 1) = 0.0;
    g.m.BSedDistrib(1, 0, 1) = 0.4;
    g.change(1, 1, dz);
    ASSERT_EQ(update(g.m, mode, u), 0);
    EXPECT_NEAR(g.m.Bedmove[1], dz, 1e-12);
    EXPECT_NEAR(g.tA(1), 0.5, 1e-12);
    EXPECT_NEAR(g.tI(1), 0.4 + 0.3 - 0.5, 1e-12);
    EXPECT_NEAR(g.tA(1) + g.tI(1), 0.4 + dz, 1e-12);
  }
}

// Several sizes, an erosion the inactive layer can make up: the active
// layer keeps its thickness and takes the missing 0.03 m from below with
// the inactive layer's fractions; every size loses exactly its own change.
TEST(TwoLayerFractions, ErosionMadeUpFromTheInactiveLayer) {
  const double dz1 = -0.01, dz2 = -0.02;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Layers g(2, mode);
    const double before1 = g.held(1, 1), before2 = g.held(1, 2);
    g.change(1, 1, dz1), g.change(1, 2, dz2);
    ASSERT_EQ(update(g.m, mode, 0.5), 0);
    EXPECT_NEAR(g.m.Bedmove[1], dz1 + dz2, 1e-12);
    EXPECT_NEAR(g.tA(1), 0.5, 1e-12);
    EXPECT_NEAR(g.tI(1), 0.47, 1e-12);
    EXPECT_NEAR(g.m.BSedDistrib(1, 1, 1), (0.03 * 0.6 + 0.29) / 0.5, 1e-12);  // 0.616
    EXPECT_NEAR(g.m.BSedDistrib(1, 2, 1), (0.03 * 0.4 + 0.18) / 0.5, 1e-12);  // 0.384
    EXPECT_NEAR(g.held(1, 1), before1 + dz1, 1e-12);
    EXPECT_NEAR(g.held(1, 2), before2 + dz2, 1e-12);
  }
}

// The imbalance of mode 1 weighs each lateral neighbour's concentration
// with the coefficient of its own side: a column of three bed cells along
// j, the middle one fed from the south (concentration 2, coefficient 5)
// while the north side (coefficient 3) brings clear water:
//   R = 5 x 2 = 10 kg/s, dz = dt 0.001 R / (F26 A) = 10 x 0.001 x 10 / 0.5.
TEST(TwoLayerFractions, ImbalanceTakesSouthAndNorthFromTheirOwnSides) {
  test::BedGrid g(1, 3, 1, 1.0, [](Model& mm) {
    mm.ctl.NoSizes = 1;
    mm.ctl.TransientSediment = 1;
    mm.ctl.TimeStep = Dt;
    mm.ctl.F26Value = Phi;
  });
  Model& m = g.m;
  const int b = g.column(1, 2), c = g.cell(b, 1);
  m.Cconc(1, g.cell(g.column(1, 1), 1)) = 2.0;
  m.Cconc(1, g.cell(g.column(1, 3), 1)) = 0.0;
  m.Cas[c] = 5.0, m.Can[c] = 3.0;
  m.grid.FirstBedCell = m.grid.LastBedCell = b;
  ASSERT_EQ(morphology1_fractions(m, 0.5), 0);
  EXPECT_NEAR(m.Bedmove[b], Dt * 0.001 * 5.0 * 2.0 / (Phi * 1.0), 1e-12);
}

// A deposit smaller than u on an inactive layer: mode 1 moves d of the old
// active material down (its fractions stay), mode 2 moves d of the new
// mixture down. Both keep the bulk volume of every size, on a full active
// layer (u thick) and on a thinner one (a slide laid its deposit under it,
// or the bed ran thin): a layer sends down no more than it holds.
TEST(TwoLayerFractions, DepositOldMaterialDownAgainstNewMixtureDown) {
  const double dz1 = 0.01, dz2 = 0.02, d = dz1 + dz2, u = 0.5;
  for (const double active : {u, 0.1}) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", active layer " << active);
      Layers g(2, mode);
      g.m.BSedDistrib(1, 0, 1) = active;
      const double before1 = g.held(1, 1), before2 = g.held(1, 2);
      g.change(1, 1, dz1), g.change(1, 2, dz2);
      ASSERT_EQ(update(g.m, mode, u), 0);
      EXPECT_NEAR(g.m.Bedmove[1], d, 1e-12);
      EXPECT_NEAR(g.tA(1), active, 1e-12);
      EXPECT_NEAR(g.tI(1), 0.5 + d, 1e-12);
      EXPECT_NEAR(g.held(1, 1), before1 + dz1, 1e-12);
      EXPECT_NEAR(g.held(1, 2), before2 + dz2, 1e-12);
      const double mixture = (active * 0.6 + dz1) / (active + d);
      const double fA1 = mode == 1 ? ((active - d) * 0.6 + dz1) / active : mixture;
      const double fIfrom = mode == 1 ? 0.6 : mixture;  // what went down
      EXPECT_NEAR(g.m.BSedDistrib(1, 1, 1), fA1, 1e-12);
      EXPECT_NEAR(g.m.BSedDistrib(0, 1, 1), (fIfrom * d + 0.6 * 0.5) / (0.5 + d), 1e-12);
    }
  }
}

TEST(TwoLayerFractions, BandAndColumnWithoutBottomCell) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Layers g(2, mode);
    g.change(1, 1, 4e-10), g.change(1, 2, 4e-10);  // net 8e-10: within the band
    g.change(2, 1, 0.05);
    g.m.Bcellt[2] = 0;  // column 2 is dry
    g.m.Bedmove[2] = 7.0;
    const double f = g.m.BSedDistrib(1, 1, 1);
    ASSERT_EQ(update(g.m, mode, 0.5), 0);
    EXPECT_NEAR(g.m.Bedmove[1], 8e-10, 1e-15);
    EXPECT_EQ(g.tA(1), 0.5);
    EXPECT_EQ(g.tI(1), 0.5);
    EXPECT_EQ(g.m.BSedDistrib(1, 1, 1), f);
    EXPECT_EQ(g.m.Bedmove[2], 0.0);
    EXPECT_EQ(g.tA(2), 0.5);
  }
}

// Nested grids, two layers: an erosion deeper than the inactive layer
// takes the rest from the active one; a corrupt inactive layer that drives
// the active one negative ends the run with -44.
TEST(TscFractions, ErosionAndNegativeLayer) {
  const auto nested = [](Model& mm) { mm.ctl.NestedGrids = 1; };
  Layers g(2, 1, nested);
  g.m.BSedDistrib(0, 0, 1) = 0.1;
  g.change(1, 1, -0.15), g.change(1, 2, -0.05);  // d = -0.2
  const double before1 = g.held(1, 1);
  ASSERT_EQ(TSC1(g.m, 0.5), 0);
  EXPECT_EQ(g.tI(1), 0.0);
  EXPECT_NEAR(g.tA(1), 0.5 + 0.1 - 0.2, 1e-12);
  EXPECT_NEAR(g.tA(1) * g.m.BSedDistrib(1, 1, 1), before1 - 0.15, 1e-12);

  Layers bad(2, 1, nested);
  bad.m.BSedDistrib(1, 0, 1) = 0.05;
  bad.m.BSedDistrib(0, 0, 1) = -0.2;
  bad.change(1, 1, -0.02);
  EXPECT_EXIT(
      {
        try {
          TSC1(bad.m, 0.5);
        } catch (const FatalExit& e) {
          std::_Exit(e.code);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(-44 & 0xff), "");
  EXPECT_NE(bad.log().find("Error, negative bed layer at i,j=1 1"), std::string::npos);
}

// Nested grids with more layers: the deposit goes on the stack, which
// keeps its layer count within NoLayers and the solids of every size.
TEST(TscFractions, StackKeepsItsMass) {
  Layers g(2, 3, [](Model& mm) {
    mm.ctl.NestedGrids = 1;
    mm.ctl.NoLayers = 3;
  });
  Model& m = g.m;
  m.Bnolayers[1] = 2;
  m.BSedDistrib(2, 0, 1) = 0.001, m.BSedDistrib(2, 1, 1) = 0.6, m.BSedDistrib(2, 2, 1) = 0.4;
  const auto solids = [&](int s) {
    double v = 0.0;
    for (int l = 0; l <= m.Bnolayers[1]; ++l) v += m.BSedDistrib(l, 0, 1) * m.Bsolidfraction(l, 1) * m.BSedDistrib(l, s, 1);
    return v;
  };
  const double s1 = solids(1), s2 = solids(2);
  g.change(1, 1, 0.004), g.change(1, 2, 0.001);
  ASSERT_EQ(TSC1(m, 0.001), 0);
  EXPECT_LE(m.Bnolayers[1], m.ctl.NoLayers - 1);
  EXPECT_NEAR(solids(1), s1 + Phi * 0.004, 1e-12);
  EXPECT_NEAR(solids(2), s2 + Phi * 0.001, 1e-12);
}

// ---- the full stack of mode 3, serial and parallel ----

// 24 x 24 columns with stacks of 1..4 layers, deposition and erosion by
// column, two sizes.
struct Stacks : test::BedGrid {
  explicit Stacks(int threads)
      : BedGrid(24, 24, 1, 1.0, [=](Model& mm) {
          mm.ctl.NoSizes = 2;
          mm.ctl.NoLayers = 5;
          mm.ctl.TransientSediment = 3;
          mm.ctl.NoThreads = threads;
          mm.ctl.F264Option = 1;
          mm.ctl.SedDiameter[2] = 0.0005;
        }) {
    for (int b = 1; b <= 24 * 24; ++b) {
      const int top = b % 4;
      m.Bnolayers[b] = top;
      for (int l = 0; l <= top; ++l) {
        const double f = 0.2 + 0.15 * ((b + l) % 5);
        m.BSedDistrib(l, 0, b) = 0.002 + 0.001 * ((b * 7 + l) % 3);
        m.BSedDistrib(l, 1, b) = f, m.BSedDistrib(l, 2, b) = 1.0 - f;
        m.Bsolidfraction(l, b) = 0.5 + 0.02 * l;
      }
      const double d1 = 1e-4 * ((b % 7) - 3), d2 = 5e-5 * ((b % 5) - 2);
      m.Bslide(1, b) = d1, m.Bslide(2, b) = d2, m.Bedmove[b] = d1 + d2;
      m.Barea[b] = 1.0 + 0.01 * (b % 11);
    }
    m.Bcellt[7] = 0;  // a dry column keeps its Bedmove
    m.Bedmove[7] = 3.0;
  }
};

TEST(StackFractions, SerialAndParallelAgree) {
  Stacks serial(0), parallel(4);
  ASSERT_EQ(morphology3_fractions(serial.m, 0.001), 0);
  applyTeamSize(parallel.m);
  ASSERT_EQ(morphology3_fractions(parallel.m, 0.001), 0);
  applyTeamSize(serial.m);
  const Model &a = serial.m, &p = parallel.m;
  for (int b = 1; b <= 24 * 24; ++b) {
    ASSERT_EQ(a.Bnolayers[b], p.Bnolayers[b]) << b;
    ASSERT_EQ(a.Bedmove[b], p.Bedmove[b]) << b;
    for (int l = 0; l <= a.Bnolayers[b]; ++l)
      for (int s = 0; s <= 2; ++s) ASSERT_EQ(a.BSedDistrib(l, s, b), p.BSedDistrib(l, s, b)) << b << " " << l;
  }
  EXPECT_EQ(a.Bedmove[7], 3.0);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_NE(a.sed.BedchangeSum[s], 0.0);
    EXPECT_NEAR(a.sed.BedchangeSum[s], p.sed.BedchangeSum[s], 1e-12 * std::abs(a.sed.BedchangeSum[s]));
    EXPECT_NEAR(a.sed.BedDefectSum[s], p.sed.BedDefectSum[s], 1e-12 * (std::abs(a.sed.BedDefectSum[s]) + 1e-300));
  }
}

// The tally of a column is its deposit in solid volume x 1000, the bulk
// change at the packing of the top layer the exchange measured it with, and
// the stack takes it: its solids grow by that deposit, though the new layer
// is laid at F 26, which packs tighter or looser than that top.
TEST(StackFractions, TallyMatchesTheStack) {
  Stacks g(0);
  Model& m = g.m;
  const int b = 10;
  const auto solids = [&](int s) {
    double v = 0.0;
    for (int l = 0; l <= m.Bnolayers[b]; ++l) v += m.BSedDistrib(l, 0, b) * m.Bsolidfraction(l, b) * m.BSedDistrib(l, s, b);
    return v;
  };
  m.Bslide(1, b) = 2e-4, m.Bslide(2, b) = 1e-4, m.Bedmove[b] = 3e-4;
  m.grid.FirstBedCell = m.grid.LastBedCell = b;
  const double before = solids(1) + solids(2);
  const double phiTop = m.Bsolidfraction(m.Bnolayers[b], b);
  m.ctl.F264Option = 0;
  ASSERT_EQ(morphology3_fractions(m, 0.001), 0);
  const double tally = m.sed.BedchangeSum[1] + m.sed.BedchangeSum[2];
  EXPECT_NEAR(tally, 1000.0 * m.Barea[b] * phiTop * 3e-4, 1e-12);
  ASSERT_NE(phiTop, Phi);
  EXPECT_NEAR(solids(1) + solids(2) - before, phiTop * 3e-4, 1e-12);
}

}  // namespace
}  // namespace nivra
