// The straight reach with a strip of plants along its middle: the drag of
// the plants slows the water in the vegetated columns, and the discharge,
// which the whole cross-section must still carry, goes round them through
// the open columns beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::Reach;
using test::ReachRun;

constexpr double Plants = 5.0;  // vegetation value of the middle strip
constexpr int Middle = 3;       // cell columns j = 2..4 across; plants in j = 3

// "vegdata" with a table for every column of the middle strip: the same
// value at every level from below the bed to above the surface.
std::string middleStrip() {
  std::string text;
  for (int i = 2; i <= Reach::PointsI; ++i)
    text += "V " + std::to_string(i) + " " + std::to_string(Middle) + " 0 5 20 30 5 5 5 5\n";
  return text;
}

std::unique_ptr<ReachRun> computeReach(bool vegetated) {
  auto r = std::make_unique<ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  if (vegetated) r->dir.write("vegdata", middleStrip());
  test::runCase(*r, test::reachControl("YHUW", 0, vegetated ? "F 115 1\n" : ""));
  return r;
}

// The depth-averaged velocity along x of cell column (i, j).
double columnVelocity(const Model& m, int i, int j) {
  double q = 0.0, h = 0.0;
  for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) {
    q += m.Cxvel[c] * 2.0 * m.Ckdist[c];
    h += 2.0 * m.Ckdist[c];
  }
  return q / h;
}

TEST(VegetatedReach, PlantsSlowTheirStripAndTheWaterGoesRoundThem) {
  const auto open = computeReach(false);
  const auto planted = computeReach(true);
  ASSERT_EQ(open->code, 0) << open->log;
  ASSERT_EQ(planted->code, 0) << planted->log;
  EXPECT_NE(planted->log.find("Solution converged"), std::string::npos) << planted->log;
  EXPECT_EQ(planted->log.find("not available"), std::string::npos) << planted->log;
  const Model& a = *open->m;
  const Model& b = *planted->m;
  for (int i = 3; i <= Reach::PointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(b, i), Reach::Discharge, 1e-3 * Reach::Discharge) << i;
  const int i = 4;
  EXPECT_LT(columnVelocity(b, i, Middle), 0.9 * columnVelocity(a, i, Middle));
  for (int j : {2, 4}) EXPECT_GT(columnVelocity(b, i, j), 1.05 * columnVelocity(a, i, j)) << j;
}

TEST(VegetatedReach, DragOfTheConvergedFlowIsThePlantDragLaw) {
  const auto planted = computeReach(true);
  ASSERT_EQ(planted->code, 0) << planted->log;
  Model& m = *planted->m;
  m.eq.Equation = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 0.0;
  ASSERT_EQ(ReadVegdata(m), 0);
  int vegetated = 0, middleCells = 0;
  for (int i = 2; i <= Reach::PointsI; ++i)
    for (int j = 2; j <= Reach::PointsJ; ++j)
      for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) {
        // Force of the plants per unit velocity: rho P (half height) |u|.
        const double P = j == Middle ? Plants : 0.0;
        EXPECT_DOUBLE_EQ(m.Cporosity[c], P) << c;
        EXPECT_NEAR(m.Cap[c], 1000.0 * P * m.Ckdist[c] * std::fabs(m.Cxvel[c]), 1e-9 * (1.0 + m.Cap[c])) << c;
        vegetated += m.Cap[c] > 0.0;
        middleCells += j == Middle;
      }
  EXPECT_GT(middleCells, 0);
  EXPECT_EQ(vegetated, middleCells);
}

}  // namespace
}  // namespace nivra
