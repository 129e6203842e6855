// The explicit depth-averaged shallow-water solver (run letter L) on strips
// of depth-averaged cells over a flat bed at level 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "grid/grid.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "support/generated_channel.h"

namespace nivra {
namespace {

constexpr double G = 9.81;
constexpr double InflowDischarge = 0.22 * 0.3;  // m2/s: 0.22 m deep at 0.3 m/s

// A strip of `columns` x `rows` cell columns, dx by dy, still water `depth`
// deep on a flat bed at level 0, with its depth-averaged block.
struct Strip : test::Channel {
  Strip(int columns, int rows, double dx, double dy, double depth, int f311 = 1,
        const std::function<double(double, double)>& bed = [](double, double) { return 0.0; })
      : Channel(columns + 1, rows + 1, 3, dx, dy, bed, depth) {
    m.ctl.ShallowWater2D = f311;
    applyTeamSize(m);  // one thread: the strips are small
    generate();
  }
  const Block& layer() const { return m.grid.blocks[m.grid.NoBlocks]; }
  double h(int c) const { return m.C2Dwork1(0, c); }
  double hu(int c) const { return m.C2Dwork1(1, c); }
  int run(double dt, int steps) {
    m.ctl.TimeStep = dt;
    m.ctl.iterGlobalMax = steps;
    return SolveShallowWater2D(m);
  }
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The inflow discharge runs through the strip: at steady state every cell
// carries it, the surface falls along the flow as the bed friction asks,
// and the top points stand at the depth.
TEST(ShallowWater, StripReachesTheInflowDischargeInEveryCell) {
  struct Case {
    int columns, rows;
    double dx, dy, dt;
  };
  for (const Case& k : {Case{20, 1, 0.5, 0.5, 0.1}, Case{10, 3, 1.0, 0.4, 0.2}}) {
    SCOPED_TRACE(k.columns * 10 + k.rows);
    Strip s(k.columns, k.rows, k.dx, k.dy, 0.22);
    Model& m = s.m;
    const int steps = static_cast<int>(2000.0 / k.dt);  // 2000 s
    ASSERT_EQ(s.run(k.dt, steps), 0);
    const Block& b = s.layer();
    double fastest = 0.0;
    for (int c = b.cellstart; c <= b.cellend; ++c) {
      EXPECT_NEAR(s.hu(c), InflowDischarge, 0.01 * InflowDischarge) << "cell " << c;
      EXPECT_NEAR(m.Cxvel[c] * s.h(c), s.hu(c), 1e-12) << "cell " << c;
      EXPECT_EQ(m.Cyvel[c], 0.0);
      EXPECT_EQ(m.C2Dwork1(2, c), 0.0);
      fastest = std::max(fastest, std::fabs(m.Cxvel[c]) + std::sqrt(G * s.h(c)));
      // The top points follow the depth (the outflow row at least 0.2 m).
      EXPECT_NEAR(m.Pz[m.mesh.corner[6][c]], s.h(c), 2e-3) << "cell " << c;
    }
    // The explicit step was stable: its Courant number stays well below 1.
    EXPECT_LT(fastest * k.dt / k.dx, 0.6);
    // Uniform flow along the strip: the surface slope balances the friction
    // slope u^2 / (M^2 h^(4/3)) of the Manning-Strickler law, over the
    // centres of the first and the last cell of a row.
    const int first = b.cellstart, last = first + k.columns - 1;
    const double h = 0.5 * (s.h(first) + s.h(last)), u = InflowDischarge / h, M = m.ctl.StricklerCoefficient;
    const double frictionSlope = u * u / (M * M * std::pow(h, 4.0 / 3.0));
    const double surfaceSlope = (s.h(first) - s.h(last)) / ((k.columns - 1) * k.dx);
    EXPECT_NEAR(surfaceSlope * (1.0 - u * u / (G * h)), frictionSlope, 0.2 * frictionSlope);
    EXPECT_EQ(count(s.log(), "Iter "), steps);
  }
}

// One time step from the start state: the water the block gains is the
// inflow less the outflow, whatever the cells exchange among themselves.
TEST(ShallowWater, OneStepGainsTheInflowLessTheOutflow) {
  struct Case {
    int columns, rows;
    double dx, dy, depth;
  };
  for (const Case& k : {Case{6, 1, 0.5, 0.5, 0.22}, Case{5, 3, 1.0, 0.4, 0.3}, Case{8, 2, 0.25, 1.0, 0.15}}) {
    SCOPED_TRACE(k.columns * 10 + k.rows);
    Strip s(k.columns, k.rows, k.dx, k.dy, k.depth);
    const double dt = 0.01;
    ASSERT_EQ(s.run(dt, 1), 0);
    double gained = 0.0;
    for (int c = s.layer().cellstart; c <= s.layer().cellend; ++c) gained += k.dx * k.dy * (s.h(c) - k.depth);
    // In: the inflow discharge; out: the start state's 0.2 m/s at depth h0.
    const double width = k.rows * k.dy;
    const double expected = dt * width * (InflowDischarge - 0.2 * k.depth);
    EXPECT_NEAR(gained, expected, 1e-9 * std::fabs(expected) + 1e-15);
  }
}

// A time step far too long for a strip 1 cm deep: the inflow cell would
// drain below the bed in the first step. Its depth is held at the least
// depth, and nothing divides by a zero or negative depth.
TEST(ShallowWater, DepthIsBoundedFromBelow) {
  const double dx = 0.5, dt = 0.5, depth = 0.01;
  Strip s(6, 1, dx, 0.5, depth);
  // The inflow velocity in a cell of the start depth breaks the Courant limit.
  EXPECT_GT(dt * (InflowDischarge / depth + std::sqrt(G * depth)) / dx, 5.0);
  ASSERT_EQ(s.run(dt, 1), 0);
  const Block& b = s.layer();
  EXPECT_EQ(s.h(b.cellstart), ShallowMinDepth);
  for (int c = b.cellstart; c <= b.cellend; ++c) {
    EXPECT_GE(s.h(c), ShallowMinDepth) << "cell " << c;
    for (int r = 0; r < 3; ++r) {
      EXPECT_TRUE(std::isfinite(s.m.C2Dwork1(r, c))) << "cell " << c;
      EXPECT_TRUE(std::isfinite(s.m.C2Dwork2(r, c))) << "cell " << c;
    }
    EXPECT_TRUE(std::isfinite(s.m.Cxvel[c])) << "cell " << c;
  }
}

TEST(ShallowWater, NoStepsLeaveTheStartState) {
  Strip s(4, 2, 1.0, 1.0, 0.3);
  Model& m = s.m;
  ASSERT_EQ(s.run(0.1, 0), 0);
  const Block& b = s.layer();
  EXPECT_EQ(m.grid.FirstCell, b.cellstart);
  EXPECT_EQ(m.grid.LastSurface, b.surfend);
  for (int c = b.cellstart; c <= b.cellend; ++c) {
    EXPECT_DOUBLE_EQ(s.h(c), 0.3);
    EXPECT_DOUBLE_EQ(s.hu(c), 0.06);
    const bool inflow = m.mesh.nbr[MeshView::West][c] == 0;
    EXPECT_DOUBLE_EQ(m.C2Dwork2(0, c), inflow ? InflowDischarge : 0.06);
    if (inflow) {
      EXPECT_EQ(m.Pz[m.mesh.corner[5][c]], 0.22);
      EXPECT_EQ(m.Pz[m.mesh.corner[8][c]], 0.22);
      EXPECT_EQ(m.F2Dtable1(0, m.mesh.surf[MeshView::West][c]), InflowDischarge);
    }
  }
  EXPECT_EQ(count(s.log(), "Iter "), 0);
}

// The depths the solver sets are levels over a bed at 0. Over a higher bed
// the cells of the block turn upside down: the computation stops at the
// first moment they do, told once with their count, never cell by cell.
// Stopped at the set-up or at the first step, it has computed nothing.
TEST(ShallowWater, ABedAboveTheDepthsStopsItOnceWithTheCountOfCells) {
  struct Case {
    const char* name;
    double bed, surface;
    int upsideDown;  // cells of the block upside down where it stops
    const char* when;
  };
  const int columns = 4, rows = 2;
  const Case cases[] = {
      // The inflow depth set at the set-up lies below the bed of the inflow
      // column: its cells turn over first.
      {"a bed at 10 m", 10.0, 12.0, rows, "once the inflow depth is set at the inflow"},
      // 0.3 m of water over a bed at 0.5 m: the set-up stands, and the
      // first step's depths, about 0.3 m, leave every cell upside down.
      {"a bed at 0.5 m", 0.5, 0.8, columns * rows, "after time step 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The strip's water surface at the level `surface`.
    Strip s(columns, rows, 1.0, 1.0, k.surface, 1, [&k](double, double) { return k.bed; });
    Model& m = s.m;
    const std::string before = s.log();
    const int stepsBefore = m.flags.stepsComputed(Computed::WaterFlow);
    EXPECT_EQ(s.run(0.1, 50), 1);
    const std::string log = s.log().substr(before.size());
    const std::string told = std::to_string(k.upsideDown) + " of the " + std::to_string(columns * rows) +
                             " cells of the block lie upside down (their top below their bottom) " + k.when;
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(count(log, "lie upside down"), 1) << log;
    EXPECT_EQ(count(log, "In metric"), 0) << log;
    EXPECT_EQ(count(log, "Iter "), 0) << log;
    EXPECT_EQ(m.flags.stepsComputed(Computed::WaterFlow), stepsBefore);
    EXPECT_EQ(m.flags.FlowFailed.load(), 0);
  }
}

// The refusals: a line in the log, and nothing computed.
TEST(ShallowWater, WithoutF311OrItsBlockNothingIsComputed) {
  {
    Strip s(3, 1, 1.0, 1.0, 0.3, 0);
    const std::string before = s.log();
    s.m.ctl.ShallowWater2D = 0;
    EXPECT_EQ(s.run(0.1, 5), 1);
    EXPECT_EQ(s.log().substr(before.size()),
              "The F 311 data set has to be used in the control file when computing the \n"
              "Shallow-Water equations\n\n");
  }
  {
    Strip s(3, 1, 1.0, 1.0, 0.3);
    Model& m = s.m;
    m.grid.blocks[m.grid.NoBlocks].skip = 0;  // the last block is no depth-averaged block
    std::vector<double> pz(m.Pz.data(), m.Pz.data() + m.Pz.size());
    const std::string before = s.log();
    EXPECT_EQ(s.run(0.1, 5), 1);
    EXPECT_EQ(s.log().substr(before.size()),
              "Error in computation of Shallow Water Equations: 2D block not correctly made\n");
    EXPECT_TRUE(std::equal(pz.begin(), pz.end(), m.Pz.data()));
    for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.C2Dwork1(0, c), 0.0);
  }
}

}  // namespace
}  // namespace nivra
