// Face fluxes on the generated box channel: what a pressure field does to
// the Rhie-Chow correction, and what a uniform flow carries.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

constexpr double InverseAp = 2e-3;  // 1/Cap of the U equation in every cell

double weightK(const Model& m, int s) { return test::rhieChowWeight(m, s, InverseAp); }
using test::hasBackCells;

void setField(Model& m, double u, double v, double w, double (*pressure)(const Model&, int)) {
  test::setFlowField(m, u, v, w, pressure, InverseAp);
}

double linearPressure(const Model& m, int c) {
  return 2000.0 + 30.0 * m.Cxcenter[c] - 20.0 * m.Cycenter[c] - 9810.0 * m.Czcenter[c];
}
double checkerboard(const Model& m, int c) { return test::checkerboardPressure(m, c); }
double uniformPressure(const Model&, int) { return 5000.0; }

struct Shape {
  const char* name;
  double bedSlope;
};

TEST(RhieChowFluxes, LinearPressureGivesNoCorrection) {
  for (const Shape& shape : {Shape{"flat bed", 0.0}, Shape{"sloping bed", 0.05}}) {
    SCOPED_TRACE(shape.name);
    test::BoxChannelShape s;
    s.bedSlope = shape.bedSlope;
    s.waterLevel = 1.0;
    test::BoxChannel box(s);
    Model& m = box.m;
    setField(m, 0.0, 0.0, 0.0, linearPressure);
    for (int f = 1; f <= m.grid.NoSurfaces; ++f) m.Fflux[f] = 99.0;
    EXPECT_EQ(RhieChowFluxes(m, 1, m.grid.NoSurfaces), 0);
    int corrected = 0;
    for (int f = 1; f <= m.grid.NoSurfaces; ++f) {
      // The scale of a correction the pressure difference alone would give.
      const double scale = 1000.0 * weightK(m, f) * 100.0;
      ASSERT_NEAR(m.Fflux[f], 0.0, 1e-9 * scale) << f;
      corrected += m.Fcell1[f] > 0 && m.Fcell2[f] > 0 && hasBackCells(m, f);
    }
    EXPECT_GT(corrected, 20);  // the interior faces did take the corrected path
  }
}

TEST(RhieChowFluxes, CheckerboardPressureDrivesFluxesThatDampIt) {
  test::BoxChannel box;
  Model& m = box.m;
  setField(m, 0.0, 0.0, 0.0, checkerboard);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  int checked = 0;
  for (int f = 1; f <= m.grid.NoSurfaces; ++f) {
    const int c1 = m.Fcell1[f], c2 = m.Fcell2[f];
    if (c1 == 0 || c2 == 0 || !hasBackCells(m, f)) {
      EXPECT_EQ(m.Fflux[f], 0.0) << f;  // boundary or next to a wall: no correction
      continue;
    }
    const double dP = m.Pres[c2] - m.Pres[c1];
    // Cells two apart have equal pressure: the correction is -K dP, a flux
    // from the high cell to the low one.
    EXPECT_NEAR(m.Fflux[f], -1000.0 * weightK(m, f) * dP, 1e-9) << f;
    EXPECT_LT(m.Fflux[f] * dP, 0.0) << f;
    ++checked;
  }
  EXPECT_GT(checked, 20);
  // Over the grid the fluxes drain the high cells and fill the low ones.
  double drain = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) drain += m.Pres[c] * test::netOutflow(m, c);
  EXPECT_GT(drain, 0.0);
}

TEST(RhieChowFluxes, UniformFlowIsConservedCellByCell) {
  test::BoxChannelShape s;
  s.bedSlope = 0.05;
  test::BoxChannel box(s);
  Model& m = box.m;
  const double u = 0.3, v = -0.2, w = 0.05;
  setField(m, u, v, w, uniformPressure);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  for (int f = 1; f <= m.grid.NoSurfaces; ++f) {
    if (m.Fcell1[f] == 0 || m.Fcell2[f] == 0)
      ASSERT_EQ(m.Fflux[f], 0.0) << f;
    else
      ASSERT_NEAR(m.Fflux[f], 1000.0 * (u * m.Fareax[f] + v * m.Fareay[f] + w * m.Fareaz[f]), 1e-9) << f;
  }
  int interior = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (!test::interiorCell(m, c)) continue;
    ++interior;
    EXPECT_NEAR(test::netOutflow(m, c), 0.0, 1e-9) << c;  // a closed cell: what enters leaves
  }
  EXPECT_EQ(interior, 4 * 2 * 1);
}

// A face nearer one centre than the other: the velocity, linear along the
// line between the centres, is read at the face, and a uniform pressure adds
// no correction.
TEST(RhieChowFluxes, UnequalCellsInterpolateTheVelocityToTheFace) {
  struct Case {
    double dist1, dist2;
    double faceU;  // u1 + (u2 - u1) dist1 / (dist1 + dist2), u1 = 1, u2 = 3
  };
  for (const Case& k : {Case{0.25, 0.75, 1.5}, Case{0.75, 0.25, 2.5}}) {
    SCOPED_TRACE(k.dist1);
    test::BoxChannel box;
    Model& m = box.m;
    setField(m, 0.0, 0.0, 0.0, uniformPressure);
    int s = 0;
    for (int f = 1; f <= m.grid.NoSurfaces && s == 0; ++f)
      if (m.Fcell1[f] > 0 && m.Fcell2[f] > 0 && hasBackCells(m, f) && std::fabs(m.Fareax[f]) > 0.1) s = f;
    ASSERT_GT(s, 0);
    m.Fdist1[s] = k.dist1;
    m.Fdist2[s] = k.dist2;
    m.Cxvel[m.Fcell1[s]] = 1.0;
    m.Cxvel[m.Fcell2[s]] = 3.0;
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    EXPECT_NEAR(m.Fflux[s], 1000.0 * k.faceU * m.Fareax[s], 1e-9);
  }
}

TEST(RhieChowFluxes, PiecesInParallelGiveTheFluxesOfOneCall) {
  test::BoxChannel box;
  Model& m = box.m;
  setField(m, 0.2, 0.1, 0.0, checkerboard);
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  std::vector<double> serial(m.Fflux.data(), m.Fflux.data() + m.grid.NoSurfaces + 1);
  for (int f = 1; f <= m.grid.NoSurfaces; ++f) m.Fflux[f] = -1.0;
  test::inPieces(1, m.grid.NoSurfaces, 4, [&](int a, int b) { RhieChowFaceFluxes(m, a, b); });
  RhieChowGridSteps(m);
  for (int f = 1; f <= m.grid.NoSurfaces; ++f) ASSERT_EQ(m.Fflux[f], serial[f]) << f;
}

}  // namespace
}  // namespace nivra
