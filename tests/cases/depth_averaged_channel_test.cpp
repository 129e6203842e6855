// The straight reach with the two-dimensional drivers (F 68 = 1, the
// hydrostatic driver, and F 68 = 3): the depth-averaged layer carries the
// discharge of the inflow group through every cross-section, and its
// velocity is the depth-averaged velocity of the full three-dimensional run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::Reach;
using test::sectionDischarge;

// The three-dimensional run, computed once.
const test::ReachRun& threeDimensionalRun() {
  static const auto r = test::computeReach(0);
  return *r;
}

// The reach with F 68 `mode`: the grid read back from "unstruc" brings the
// groups and their surfaces; it is generated again from "koosurf" (Y) so
// that it carries the depth-averaged layer, which "unstruc" does not hold.
std::unique_ptr<test::ReachRun> depthAveragedRun(int mode, int outerIterations) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  const std::string extra = "F 68 " + std::to_string(mode) + "\nK 1 " + std::to_string(outerIterations) + " 5\n";
  test::runCase(*r, test::reachControl("YHUYW", 0, extra));
  return r;
}

// The volume-weighted mean U of the three-dimensional cells of the column
// whose top cell is `top`.
double columnMeanU(const Model& m, int top) {
  double uv = 0.0, v = 0.0;
  for (int c : cellsDown(m.mesh, top)) uv += m.Cxvel[c] * m.Cvol[c], v += m.Cvol[c];
  return uv / v;
}

// The discharge (m3/s) of the layer through the west faces of its cells in
// cross-section i (cell centres at x = 10 (i - 0.5)).
double layerSectionDischarge(const Model& m, int i) {
  const Block& L = m.grid.blocks[m.grid.NoBlocks];
  double q = 0.0;
  for (int d = L.cellstart; d <= L.cellend; ++d)
    if (std::fabs(m.Cxcenter[d] - 10.0 * (i - 0.5)) < 1.0) q += m.Fflux[m.mesh.surf[MeshView::West][d]];
  return q / 1000.0;
}

// The first outer iteration whose printed residuals all lie below `limit`
// (0 when none does).
int firstOuterIterationBelow(const std::string& log, double limit) {
  for (size_t at = log.find("Iter: "); at != std::string::npos; at = log.find("Iter: ", at + 1)) {
    int iter = 0;
    double r[6];
    if (std::sscanf(log.c_str() + at, "Iter: %d, Resid: %le %le %le %le %le %le", &iter, &r[0], &r[1], &r[2], &r[3],
                    &r[4], &r[5]) != 7)
      continue;
    if (*std::max_element(r, r + 6) < limit) return iter;
  }
  return 0;
}

class DepthAveragedChannel : public ::testing::TestWithParam<int> {};

TEST_P(DepthAveragedChannel, LayerCarriesTheDischargeAndTheDepthAveragedVelocity) {
  const test::ReachRun& base = threeDimensionalRun();
  ASSERT_NE(base.log.find("Solution converged"), std::string::npos) << base.log;
  const auto r = depthAveragedRun(GetParam(), 100);
  ASSERT_EQ(r->code, 0) << r->log;
  const Model &a = *base.m, &m = *r->m;
  EXPECT_EQ(m.flags.ErrorBreak, 0) << m.WarningText.get();
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;

  const int settled = firstOuterIterationBelow(r->log, 1e-3);
  std::printf("F 68 = %d: residuals below 1e-3 from outer iteration %d of %d (three-dimensional run: %d)\n",
              GetParam(), settled, m.ctl.iterGlobalMax, a.flow.Iter);
  EXPECT_GT(settled, 0) << r->log;

  for (int i = 3; i <= Reach::PointsI; ++i) {
    std::printf("cross-section %d: layer %.5f m3/s, its columns %.5f, three-dimensional run %.5f\n", i,
                layerSectionDischarge(m, i), sectionDischarge(m, i), sectionDischarge(a, i));
    EXPECT_NEAR(layerSectionDischarge(m, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
  }

  const Block& L = m.grid.blocks[m.grid.NoBlocks];
  const int columns = forEachLayerColumn(m, L.cellstart, L.cellend, [&](int d, int top) {
    const double U3 = columnMeanU(a, top);
    EXPECT_NEAR(m.Cxvel[d], U3, 0.02 * U3) << "column of top cell " << top;
    EXPECT_NEAR(m.Cxcenter[d], m.Cxcenter[top], 1e-9);
    EXPECT_NEAR(m.Cycenter[d], m.Cycenter[top], 1e-9);
  });
  EXPECT_EQ(columns, (Reach::PointsI - 1) * (Reach::PointsJ - 1));
}

INSTANTIATE_TEST_SUITE_P(F68, DepthAveragedChannel, ::testing::Values(1, 3),
                         [](const auto& info) { return "F68_" + std::to_string(info.param); });

// MbFlow2D hands every variable of the layer cell to every cell of its
// column, W none.
TEST(DepthAveragedChannelCarry, EveryCellOfAColumnTakesItsLayerCell) {
  const auto r = depthAveragedRun(3, 5);
  ASSERT_EQ(r->code, 0) << r->log;
  const Model& m = *r->m;
  const Block& L = m.grid.blocks[m.grid.NoBlocks];
  forEachLayerColumn(m, L.cellstart, L.cellend, [&](int d, int top) {
    for (int c : cellsDown(m.mesh, top)) {
      EXPECT_EQ(m.Cxvel[c], m.Cxvel[d]);
      EXPECT_EQ(m.Cyvel[c], m.Cyvel[d]);
      EXPECT_EQ(m.Pres[c], m.Pres[d]);
      EXPECT_EQ(m.Ckinen[c], m.Ckinen[d]);
      EXPECT_EQ(m.Czvel[c], 0.0);
    }
  });
}

}  // namespace
}  // namespace nivra
