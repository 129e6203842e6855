// A conservative tracer in a transient run of the two-dimensional/
// hydrostatic driver (F 68 = 1, the old component values kept by F 62 = 1):
// it enters with the inflow group at a constant concentration into clear
// water. Its mass grows in every time step, it is made or lost only with
// the water that the cells' flow makes or loses, and after ten residence
// times every cell holds the inflow concentration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The tracer's balance step by step, against the water's own. The inflow
// group brings its discharge q A through each of its faces into the cell
// behind it, the outflow group takes it out of the cells before its faces,
// and between the cells the water moves by the face fluxes. A cell whose
// water does not balance (in less out, e) gains the tracer of the water it
// makes from nothing: e C. So over one step the stored tracer grows by
// (inflow - outflow - the sum of e C over the cells) x dt. The few
// iterations of the hydrostatic flow in a step leave e well away from 0:
// early in the run the inflow cells pass on through their faces only about
// nine tenths of what the group brings in (1.33 of 1.5 m3/s after eight
// steps of 10 s), and the other cells, on the face fluxes the component
// step makes anew from the velocities, are off by 0.2 m3/s in all. While
// the inflow cells fill with the tracer the stored mass therefore stays
// short of inflow less outflow by the sum of e C, 0.75 % of the inflow in
// the first step and 3.7 % in the eighth; with that sum it balances to what
// the two solver passes of the step leave (about 0.15 % of the inflow).
struct StepBalance {
  double stored = 0.0, in = 0.0, out = 0.0, waterDefect = 0.0;  // kg, kg/s, kg/s, kg/s
};

StepBalance stepBalance(const Model& m) {
  StepBalance b;
  std::vector<double> water(static_cast<size_t>(m.grid.NoCells) + 1, 0.0);  // water in less out (kg/s)
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = m.flow.groups[g];
    if (grp.surfaces <= 0) continue;
    const double q = grp.discharge / grp.area;
    for (int k = 1; k <= grp.listedSurfaces(); ++k) {
      const int f = grp.surfaceList[k];
      const int cell = m.Fcell1[f] != 0 ? m.Fcell1[f] : m.Fcell2[f];
      const double Q = q * m.Farea[f];
      water[cell] += grp.inflow == 1 ? Q : -Q;
      if (grp.inflow == 1) b.in += Q * Cin;
      else b.out += Q * m.Cquality(Tracer, cell);
    }
  }
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    b.stored += 1000.0 * m.Cvol[c] * m.Cquality(Tracer, c);
    for (int d = 1; d <= 6; ++d) {
      const int f = m.mesh.surf[d][c];
      if (f > 0) water[c] -= (m.Fcell1[f] == c ? 1.0 : -1.0) * m.Fflux[f];
    }
    b.waterDefect += water[c] * m.Cquality(Tracer, c);
  }
  return b;
}

TEST(TransientComponentStep, TracerMassFollowsTheWaterBalanceOfTheCells) {
  constexpr double dt = 10.0;
  double before = 0.0;
  for (int steps = 1; steps <= 6; ++steps) {
    SCOPED_TRACE(steps);
    const auto r = tracerRun(steps, dt);
    ASSERT_EQ(r->code, 0) << r->log;
    const StepBalance b = stepBalance(*r->m);
    ASSERT_NEAR(b.in, 1500.0 * Cin, 1e-9 * b.in);
    const double gained = b.stored - before;
    const double balance = (b.in - b.out) * dt;
    EXPECT_NEAR(gained, balance - b.waterDefect * dt, 3e-3 * b.in * dt);
    // the water's defect is what the plain balance misses
    EXPECT_GT(balance - gained, 5e-3 * b.in * dt);
    before = b.stored;
  }
}

}  // namespace
}  // namespace nivra
