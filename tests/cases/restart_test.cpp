// A restart from the model-state snapshot: a converged reach writes its
// snapshot (J); a fresh run reads it (B) and computes only a few outer
// iterations, and has the flow of the first run, while the same few
// iterations from the generated grid are still far from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::Reach;
using test::ReachRun;

constexpr int FewIterations = 5;

// The snapshot writes the flow with six decimals, so the channel runs fast
// enough for its k and epsilon to keep their leading digits there.
constexpr double Discharge = 30.0;  // m3/s, about 1 m/s

// Replaces `from` in `text` with `to`.
void replace(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

// The reach's control file with the discharge above and at most
// `iterations` outer iterations.
std::string controlWithIterations(const std::string& letters, int iterations) {
  std::string c = test::reachControl(letters, 1);
  replace(c, "K 1 3000 5\n", "K 1 " + std::to_string(iterations) + " 5\n");
  char groups[100];
  std::snprintf(groups, sizeof groups, "F 237 1 %g\nF 237 2 %g\n", Discharge, Discharge);
  replace(c, "F 237 1 1.5\nF 237 2 1.5\n", groups);
  return c;
}

// The friction slope of the reach from the bed shear stress: the mean over
// the columns of tau / (rho g h), with tau / rho = 0.3 k of the bottom cell
// and h the depth of the column from its bed to the water surface.
double frictionSlope(const Model& m) {
  const int MaxK = m.ctl.MaxK;
  double sum = 0.0;
  int n = 0;
  for (int i = 2; i <= Reach::PointsI; ++i)
    for (int j = 2; j <= Reach::PointsJ; ++j) {
      const int c = bottomCell(m, i, j);
      if (c <= 0) continue;
      double h = 0.0;
      for (int a = i - 1; a <= i; ++a)
        for (int b = j - 1; b <= j; ++b) h += 0.25 * (m.Zgrid(a, b, MaxK) - m.Zgrid(a, b, 1));
      sum += 0.3 * m.Ckinen[c] / (9.81 * h);
      ++n;
    }
  return n > 0 ? sum / n : 0.0;
}

// The largest departure of the discharge through the interior
// cross-sections from that of the converged run, relative to it.
double largestDischargeDeparture(const Model& converged, const Model& m) {
  double worst = 0.0;
  for (int i = 3; i <= Reach::PointsI; ++i) {
    const double q = test::sectionDischarge(converged, i);
    worst = std::max(worst, std::fabs(test::sectionDischarge(m, i) - q) / q);
  }
  return worst;
}

TEST(Restart, FromTheSnapshotAFewIterationsHaveTheFlowOfTheConvergedRun) {
  ReachRun first;
  first.dir.write("koosurf", test::reachKoosurf());
  test::runCase(first, controlWithIterations("YHUWJ", 3000));
  ASSERT_EQ(first.code, 0) << first.log;
  ASSERT_NE(first.log.find("Solution converged"), std::string::npos) << first.log;
  const Model& a = *first.m;
  const double slope = frictionSlope(a);
  ASSERT_GT(slope, 0.0);
  for (int i = 3; i <= Reach::PointsI; ++i) ASSERT_NEAR(test::sectionDischarge(a, i), Discharge, 1e-3 * Discharge);

  ReachRun restarted;
  restarted.dir.write("alldata", first.dir.read("alldata.0"));
  test::runCase(restarted, controlWithIterations("BW", FewIterations));
  ASSERT_EQ(restarted.code, 0) << restarted.log;
  const Model& b = *restarted.m;
  EXPECT_EQ(b.flow.AlldataRead, 1);
  EXPECT_LE(b.flow.Iter, FewIterations);
  EXPECT_LT(largestDischargeDeparture(a, b), 0.005);
  EXPECT_NEAR(frictionSlope(b), slope, 0.01 * slope);

  ReachRun fresh;
  fresh.dir.write("koosurf", test::reachKoosurf());
  test::runCase(fresh, controlWithIterations("YHUW", FewIterations));
  ASSERT_EQ(fresh.code, 0) << fresh.log;
  const Model& c = *fresh.m;
  const bool farInDischarge = largestDischargeDeparture(a, c) > 0.005;
  const bool farInSlope = std::fabs(frictionSlope(c) - slope) > 0.01 * slope;
  EXPECT_TRUE(farInDischarge || farInSlope) << "discharge departure " << largestDischargeDeparture(a, c)
                                            << ", friction slope " << frictionSlope(c) << " against " << slope;
  // Read and written again: the snapshot it came from.
  ReachRun again;
  again.dir.write("alldata", first.dir.read("alldata.0"));
  test::runCase(again, controlWithIterations("BJ", FewIterations));
  ASSERT_EQ(again.code, 0) << again.log;
  EXPECT_TRUE(again.dir.read("alldata.0") == first.dir.read("alldata.0"));
}

}  // namespace
}  // namespace nivra
