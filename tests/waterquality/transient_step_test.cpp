// A conservative tracer in a transient run of the two-dimensional/
// hydrostatic driver (F 68 = 1, the old component values kept by F 62 = 1):
// it enters with the inflow group at a constant concentration into clear
// water. Its mass grows in every time step, none is made or lost, and
// after ten residence times every cell holds the inflow concentration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr double Cin = 3.0;
// Component 0 is the one the inflow group carries at its own concentration
// (0 from the grid file); the tracer is component 1, by an M data set.
constexpr int Tracer = 1;

std::unique_ptr<test::ReachRun> tracerRun(int steps, double dt) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  const std::string extra = "F 68 1\nK 1 " + std::to_string(steps) + " 5\nF 17 " + std::to_string(dt) +
                            "\nF 62 1\nF 50 2\nM 1 1 " + std::to_string(Cin) + "\n";
  test::runCase(*r, test::reachControl("YHUYW", 0, extra));
  return r;
}

// The tracer (kg x concentration) in the cells the driver computes it on.
double stored(const Model& m) {
  double s = 0.0;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) s += 1000.0 * m.Cvol[c] * m.Cquality(Tracer, c);
  return s;
}

TEST(TransientComponentStep, TracerFillsTheReachWithItsInflowConcentration) {
  // The reach holds about 1400 m3 and takes 1.5 m3/s: 300 steps of 30 s
  // are ten residence times.
  const auto r = tracerRun(300, 30.0);
  ASSERT_EQ(r->code, 0) << r->log;
  const Model& m = *r->m;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  double volume = 0.0;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    volume += m.Cvol[c];
    EXPECT_NEAR(m.Cquality(Tracer, c), Cin, 1e-3 * Cin) << c;
  }
  EXPECT_NEAR(stored(m), 1000.0 * volume * Cin, 1e-3 * 1000.0 * volume * Cin);
}

// Early in the run the tracer front has not reached the outflow, and the
// mass stored can only grow by what came in: never more than the inflow
// of the steps, and more with every further step.
TEST(TransientComponentStep, TracerMassGrowsAndStaysBelowTheInflow) {
  double before = 0.0;
  for (int steps : {2, 4, 8}) {
    const auto r = tracerRun(steps, 10.0);
    ASSERT_EQ(r->code, 0) << r->log;
    const double s = stored(*r->m);
    const double in = steps * 10.0 * 1500.0 * Cin;  // 1500 kg/s at Cin
    EXPECT_GT(s, before) << steps;
    EXPECT_LE(s, in * (1.0 + 1e-9)) << steps;
    before = s;
  }
}

}  // namespace
}  // namespace nivra
