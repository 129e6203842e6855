// The options around the van Rijn bed concentration: the bed shear taken
// from neighbouring cells (F 279), cohesion added to the critical shear,
// and the bed roughness that the dune height and a thin bed give (F 90,
// F 103). The linear formula of F 84 = 4 (c = 0.053 T) shows the critical
// shear plainly.
#include <gtest/gtest.h>

#include <cmath>

#include "bed_grid.h"
#include "model/model.h"
#include "sediment/sediment.h"
#include "sediment/transport/bed_concentration.h"

namespace nivra {
namespace {

double criticalShear(double tau, double d = 0.001) {
  return shieldsCurve(0, std::sqrt(tau * 0.001) * d / 1e-6) * 9810.0 * 1.65 * d;
}

// c = 0.053 (tau - tau_c) / tau_c of the linear formula.
double linear(double tau, double tauc) { return tau - tauc > 1e-6 ? 0.053 * (tau - tauc) / tauc : 0.0; }

TEST(ConcRijnOptions, BedShearFromTheCellAbove) {
  test::BedGrid g(1, 1, 3, 1.0, [](Model& m) {
    m.ctl.F84Option = 4;
    m.ctl.F279Option = 1;
  });
  g.setVelocity(1, 1.0, 0.0);
  g.setShear(1, 0.8);
  g.m.Ckinen[g.cell(1, 2)] = 1.2 / 300.0;
  ASSERT_EQ(concRijn(g.m), 0);
  EXPECT_NEAR(g.m.Bconc(1, 1), linear(1.2, criticalShear(1.2)), 1e-12);
}

TEST(ConcRijnOptions, BedShearOfASteepFaceFromThePlanNeighbours) {
  for (double areaZ : {0.9, 1.0}) {
    test::BedGrid g(3, 1, 2, 1.0, [](Model& m) {
      m.ctl.F84Option = 4;
      m.ctl.F279Option = 2;
    });
    for (int b = 1; b <= 3; ++b) g.setVelocity(b, 1.0, 0.0);
    g.setShear(1, 0.9), g.setShear(2, 0.8), g.setShear(3, 1.5);
    g.m.Fareaz[g.m.Csurfb[g.cell(2, 1)]] = areaZ;
    ASSERT_EQ(concRijn(g.m), 0);
    const double tau = areaZ < 0.95 ? 1.5 : 0.8;
    EXPECT_NEAR(g.m.Bconc(1, 2), linear(tau, criticalShear(tau)), 1e-12) << "bed face area " << areaZ;
  }
}

TEST(ConcRijnOptions, CohesionRaisesTheCriticalShear) {
  const double tau = 2.0;
  test::BedGrid g(3, 1, 2, 1.0, [](Model& m) {
    m.ctl.F84Option = 4;
    m.ctl.CohesionPerSize[1] = 0.1;
    m.ctl.CohesionMode = 1;
    m.ctl.F411Value = 0.3;
  });
  g.makeDry(3, 1);
  for (int b = 1; b <= 2; ++b) {
    g.setVelocity(b, 1.0, 0.0);
    g.setShear(b, tau);
    g.m.Bcohesion(1, b) = 0.2;
  }
  ASSERT_EQ(concRijn(g.m), 0);
  // Column 2 lies beside the dry column and gets the F 411 term too.
  EXPECT_NEAR(g.m.Bconc(1, 1), linear(tau, criticalShear(tau) + 1e-20 + 0.1 + 0.2), 1e-12);
  EXPECT_NEAR(g.m.Bconc(1, 2), linear(tau, criticalShear(tau) + 1e-20 + 0.1 + 0.2 + 0.3), 1e-12);
}

TEST(ConcRijnOptions, RoughnessOfThinAndThickBeds) {
  struct Case {
    int f90, f103;
    double layer, want;  // want < 0: the dune roughness 3 d90 + 1.1 db (...)
  };
  // F 16 = 0.05 and d90 = 1 mm: on a thin bed (two layers of 0.4 mm) the
  // van Rijn family takes max(min(F 16, d90), 3 x 0.8 mm) = 2.4 mm for
  // F 103 = 0 and 2, max(F 16, 2.4 mm) for 3 and F 16 for 1.
  for (const Case k : {Case{3, 0, 0.0004, 0.0024}, Case{3, 2, 0.0004, 0.0024}, Case{3, 3, 0.0004, 0.05},
                       Case{3, 1, 0.0004, 0.05}, Case{2, 0, 0.5, 0.003}, Case{3, 0, 0.5, -1.0},
                       Case{6, 1, 0.5, -1.0}}) {
    SCOPED_TRACE(testing::Message() << "F 90 = " << k.f90 << ", F 103 = " << k.f103 << ", layer " << k.layer);
    test::BedGrid g(1, 1, 5, 1.0, [&k](Model& m) {
      m.ctl.BedroughMode = k.f90;
      m.ctl.F103Option = k.f103;
      m.ctl.Roughness = 0.05;
    });
    g.m.BSedDistrib(0, 0, 1) = g.m.BSedDistrib(1, 0, 1) = k.layer;
    g.setVelocity(1, 1.0, 0.0);
    g.setShear(1, 1.5);
    ASSERT_EQ(concRijn(g.m), 0);
    const double db = g.m.Bformheight[1];
    const double want = k.want >= 0.0 ? k.want : 0.003 + 1.1 * db * (1.0 - std::exp(-25.0 * db / 7.3));
    if (k.want < 0.0) {
      ASSERT_GT(db, 0.0);
    }
    EXPECT_NEAR(g.m.Broughness[1], want, 1e-12);
  }
}

}  // namespace
}  // namespace nivra
