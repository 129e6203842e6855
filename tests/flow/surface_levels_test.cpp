// New water levels of the free surface on a generated box channel: from
// the pressure field (one and two references, relaxation, the Froude floor,
// the slope bound), a still pool under hydrostatic pressure, and the
// application of a solved level equation (damping of falling levels, the
// early end of F 36 = 9, the plausibility stop).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

constexpr double H = 0.000101937;  // m of water per Pa

// 3 x 2 columns of 2 cells on a 10 m plan grid, bed at 0, water at 1 m:
// grid points (1..4, 1..3), point (i, j) at (10 (i - 1), 10 (j - 1)).
struct Pool : test::BoxChannel {
  explicit Pool(std::function<void(ControlVars&)> controls = {})
      : BoxChannel(test::boxShape(3, 2, 2, 10.0, 10.0, 1.0, std::move(controls))) {
    m.ctl.iPres = 2;
    m.ctl.jPres = 2;
  }
  int MaxK() const { return m.ctl.MaxK; }
  double& level(int i, int j) { return m.Zgrid(i, j, m.ctl.MaxK); }
  void setLevels(double z) {
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) level(i, j) = z;
  }
  void setPressure(double p) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = p;
  }
  void setVelocity(double u) {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = u, m.Cyvel[c] = 0.0;
  }
  // Every grid point at `z`, its copy too when the level was moved.
  void expectLevels(double z, const std::string& what, bool moved = true) {
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(level(i, j), z, 1e-12) << what << " at " << i << "," << j;
        if (moved) {
          EXPECT_EQ(m.Zgrid(i, j, MaxK() + 1), level(i, j)) << what;
        }
      }
  }
};

// Both routes of the pressure-based levels with one reference: the
// dispatch route and surfaceComputation's own.
void bothRoutes(Pool& p, const std::function<void(Pool&)>& setUp, double expected, const std::string& what) {
  setUp(p);
  levelFromPressureField(p.m);
  p.expectLevels(expected, what + " (dispatch route)");
  setUp(p);
  surfaceLevelsFromPressure(p.m, bottomCell(p.m, 2, 2), 0);
  p.expectLevels(expected, what + " (own route)");
}

TEST(SurfaceLevels, OneReferenceMovesEveryPointByTheHeadDifferenceRelaxed) {
  const double example = -0.2 + 2000.0 * H;  // the head of 2000 Pa less the 0.2 m above the reference
  EXPECT_NEAR(example, 0.003874, 1e-9);
  const struct Case {
    const char* name;
    double relax, pressure, pRef, zRef, z0, froude, u, expected;
  } cases[] = {
      {"2000 Pa above the reference, 0.2 m above its level", 1.0, 12000.0, 10000.0, 100.0, 100.2, 0.0, 0.0,
       100.2 + example},
      {"relaxation 1 reaches the reference level", 1.0, 5000.0, 5000.0, 100.0, 100.2, 0.0, 0.0, 100.0},
      {"relaxation 0.1 goes a tenth of the way", 0.1, 5000.0, 5000.0, 100.0, 100.2, 0.0, 0.0, 100.18},
      {"without G 6 the relaxation is 0.1", -1.0, 5000.0, 5000.0, 100.0, 100.2, 0.0, 0.0, 100.18},
      // Critical depth of 3 m/s: u^2 / g.
      {"Froude floor 1 keeps the critical depth", 1.0, 0.0, 0.0, 0.5, 1.0, 1.0, 3.0, 9.0 / 9.81},
      {"Froude floor below the level change leaves it", 1.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 0.5},
      {"Froude floor 0.5 is off", 1.0, 0.0, 0.0, 0.5, 1.0, 0.5, 3.0, 0.5},
      {"a dry point is never raised by the floor", 1.0, 0.0, 0.0, -0.3, 0.0, 1.0, 3.0, -0.3},
  };
  for (const Case& k : cases) {
    Pool p;
    auto setUp = [&](Pool& q) {
      if (k.relax > 0.0) q.m.ctl.RefLevel = k.relax;
      q.m.ctl.F132Value = k.froude;
      q.m.flow.PRef = k.pRef;
      q.m.flow.ZRef = k.zRef;
      q.setPressure(k.pressure);
      q.setVelocity(k.u);
      q.setLevels(k.z0);
    };
    bothRoutes(p, setUp, k.expected, k.name);
  }
}

TEST(SurfaceLevels, TheSlopeBoundHoldsAPointNearItsNeighboursAndKeepsItWhenTheyConflict) {
  // Point (1, 1) comes first in the loop: its neighbours (2, 1) and (1, 2),
  // 10 m away, are read as they stand, at 100.0 and 100.5 m.
  const struct Case {
    const char* name;
    double slope, zRef, expected;
  } cases[] = {
      {"bounds 100.4 above 100.1 cross: the point keeps its level", 0.01, 100.0, 100.2},
      {"rising to 101 is held at 100.0 + 0.3", 0.03, 101.0, 100.3},
      {"falling to 99 is held at 100.5 - 0.3", 0.03, 99.0, 100.2},
      {"a negative slope switches the bound off", -0.1, 100.0, 100.0},
  };
  for (const Case& k : cases) {
    Pool p;
    p.m.ctl.RefLevel = 1.0;
    p.m.ctl.F148Value = k.slope;
    p.m.flow.PRef = 0.0;
    p.m.flow.ZRef = k.zRef;
    p.setPressure(0.0);
    p.setLevels(100.2);
    p.level(2, 1) = 100.0;
    p.level(1, 2) = 100.5;
    levelFromPressureField(p.m);
    EXPECT_NEAR(p.level(1, 1), k.expected, 1e-12) << k.name;
  }
}

TEST(SurfaceLevels, TwoReferencesBlendTheirLevelsByDistance) {
  Pool p;
  Model& m = p.m;
  m.ctl.RefLevel = 1.0;
  m.ctl.RefCell1 = 1;
  m.ctl.RefI2 = 4;
  m.ctl.RefJ2 = 3;
  m.flow.ZRef = 100.0;
  m.flow.ZRef2 = 101.0;
  m.flow.PRef = m.flow.PRef2 = 3000.0;
  p.setPressure(3000.0);
  p.setLevels(100.5);
  levelFromPressureField(m);
  // Column (i, j) has its centre at (10 i - 15, 10 j - 15).
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      const double x = 10.0 * (i - 1), y = 10.0 * (j - 1);
      const double d1 = std::hypot(x - 5.0, y - 5.0), d2 = std::hypot(x - 25.0, y - 15.0);
      const double w = d1 / (d1 + d2);
      EXPECT_NEAR(p.level(i, j), (1.0 - w) * 100.0 + w * 101.0, 1e-9) << i << "," << j;
    }
}

TEST(SurfaceLevels, AStillPoolUnderHydrostaticPressureStaysFlatAtTheReferenceLevel) {
  Pool p;
  Model& m = p.m;
  // Hydrostatic pressure from the surface down every column.
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ccellt[c] != 0) continue;
    double d = 0.0;
    for (int x : cellsDown(m.mesh, c)) {
      m.Pres[x] = 9810.0 * (d + m.Ckdist[x]);
      d += 2.0 * m.Ckdist[x];
    }
  }
  for (double relax : {0.1, 1.0}) {
    m.ctl.RefLevel = relax;
    m.flow.ZRef = -1e20;
    const int top = surfaceReferenceUpdate(m);
    ASSERT_GT(top, 0);
    EXPECT_NEAR(m.flow.ZRef, 1.0, 1e-12);
    levelFromPressureField(m);
    p.expectLevels(1.0, "dispatch route");
    surfaceLevelsFromPressure(m, bottomCell(m, 2, 2), 0);
    p.expectLevels(1.0, "own route");
  }
}

TEST(SurfaceLevels, NoLevelMovesWithoutAReference) {
  Pool p;
  p.m.ctl.RefLevel = 1.0;
  p.setPressure(1000.0);
  p.m.flow.ZRef = -1e20;  // never set
  levelFromPressureField(p.m);
  surfaceLevelsFromPressure(p.m, bottomCell(p.m, 2, 2), 0);
  p.expectLevels(1.0, "unset reference", false);
  p.m.flow.ZRef = 100.0;
  p.m.flow.PRef = std::numeric_limits<double>::quiet_NaN();
  levelFromPressureField(p.m);
  p.expectLevels(1.0, "pressure reference not a number", false);
  p.m.flow.PRef = 0.0;
  surfaceLevelsFromPressure(p.m, 0, 0);  // the reference cell zero of a halted update
  p.expectLevels(1.0, "no reference cell", false);
}

// F 143: the top pressure of every column given as samples x = 1..N of
// P(x) = p0 + trend x, summed as the drivers sum them.
void topPressureSamples(Model& m, int N, double p0, double trend) {
  for (int i = 0; i < static_cast<int>(m.PresTopSum.extent(0)); ++i)
    for (int j = 0; j < static_cast<int>(m.PresTopSum.extent(1)); ++j) {
      m.PresTopN(i, j) = N;
      m.PresTopSum(i, j) = m.PresTopSumX(i, j) = m.PresTopSumXX(i, j) = m.PresTopSumXY(i, j) = 0.0;
      for (int x = 1; x <= N; ++x) {
        const double P = p0 + trend * x;
        m.PresTopSum(i, j) += P;
        m.PresTopSumX(i, j) += x;
        m.PresTopSumXX(i, j) += x * x;
        m.PresTopSumXY(i, j) += x * P;
      }
    }
  m.flow.PresTopIter = N + 1;
}

TEST(SurfaceLevels, AveragedTopPressuresGiveTheReferencePressureAndMoveTheInnerPoints) {
  const struct Case {
    const char* name;
    int option, samples;
    double pRef;  // expected from the samples of 5000 + 100 x
  } cases[] = {
      {"no sample yet: the tables are 0", 2, 0, 0.0},
      {"the mean of three samples", 2, 3, 5200.0},
      {"the line through three samples at the fourth", 1, 3, 5400.0},
  };
  for (const Case& k : cases) {
    Pool p([&](ControlVars& c) { c.F143Option = k.option; });
    Model& m = p.m;
    ASSERT_FALSE(m.PresTopSum.null());
    if (k.samples > 0) topPressureSamples(m, k.samples, 5000.0, 100.0);
    m.flow.ZRef = 100.0;
    p.setLevels(100.2);
    surfaceLevelsFromPressure(m, bottomCell(m, 2, 2), 0);
    EXPECT_NEAR(m.flow.PRef, k.pRef, 1e-9) << k.name;
    // Equal pressures everywhere: a tenth of the way to the reference
    // level, on the points from the first cell column on only.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(p.level(i, j), i == 1 || j == 1 ? 100.2 : 100.18, 1e-12) << k.name << " " << i << "," << j;
  }
}

// ---- the solved water-level equation ----

// Cf := a at the bottom cell of every column, Bfroude := froude.
void solution(Model& m, double a, double froude) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = m.Ccellb[c] == 0 ? a : 0.0;
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bfroude[b] = froude;
}

TEST(SurfaceUpdate, FallingLevelsAreDampedByTheFroudeNumberAndRisingOnesNever) {
  const struct Case {
    const char* name;
    int algorithm, damping;
    double a, froude, expected;  // expected level from 1.0
  } cases[] = {
      {"change, no damping", 4, 0, -0.1, 1.2, 0.9},
      {"change, falling, Froude above 1", 4, 1, -0.1, 1.2, 1.0 - 0.1 * 0.0001},
      {"change, falling, option 2", 4, 2, -0.1, 0.3, 1.0 - 0.1 * 0.2},
      {"change, rising", 4, 1, 0.1, 1.2, 1.1},
      {"level, falling, option 1", 9, 1, 0.6, 0.5, 1.0 - 0.4 * 0.5},
      {"level, rising", 9, 1, 1.3, 0.5, 1.3},
      {"level, no damping", 9, 0, 0.6, 0.5, 0.6},
  };
  for (const Case& k : cases) {
    Pool p;
    Model& m = p.m;
    m.ctl.FreeSurfaceAlgorithm = k.algorithm;
    m.ctl.F346Option = k.damping;
    m.ctl.RefLevel = 1.0;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) m.Zgrid(i, j, p.MaxK() + 1) = 1.0;
    solution(m, k.a, k.froude);
    surfaceUpdate(m);
    p.expectLevels(k.expected, k.name);
    ASSERT_FALSE(m.BedIJ.null());
    ASSERT_GT(m.BedIJ.extent(0), 4u);
    EXPECT_NEAR(m.BedIJ(4, 2, 2), k.expected - 1.0, 1e-12) << k.name;  // the change of this update
  }
}

TEST(SurfaceUpdate, LevelsThatAgreeWithTheCellHeightsEndTheAlgorithmNineEarly) {
  Pool p;
  Model& m = p.m;
  m.ctl.FreeSurfaceAlgorithm = 9;
  // Per column the heights of the cells that have a cell above them.
  auto heights = [&](int b) {
    double D = 0.0;
    for (int x : cellsUp(m.mesh, b))
      if (!isTopCell(m.mesh, x)) D += 2.0 * m.Ckdist[x];
    return D;
  };
  for (double extra : {0.0, 0.5}) {
    solution(m, 0.0, 0.0);
    for (int c = 1; c <= m.grid.NoCells; ++c)
      if (m.Ccellb[c] == 0) m.Cf[c] = heights(c) + extra;
    p.setLevels(3.0);
    surfaceUpdate(m);
    if (extra == 0.0)
      p.expectLevels(3.0, "sums agree: nothing moves", false);
    else
      EXPECT_NEAR(p.level(2, 2), heights(bottomCell(m, 2, 2)) + extra, 1e-12) << "sums differ: new levels";
  }
}

TEST(SurfaceUpdate, AnImplausibleLevelStopsABatchRun) {
  Pool p;
  Model& m = p.m;
  m.flags.NoWindow = 1;
  m.ctl.F369Option = 1;
  m.ctl.FreeSurfaceAlgorithm = 4;
  m.ctl.RefLevel = 1.0;
  solution(m, 0.0, 0.0);
  m.Cf[bottomCell(m, 3, 3)] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(test::exitCodeOf([&] { surfaceUpdate(m); }), 1);
  const std::string log = p.log();
  EXPECT_NE(log.find("surfaceUpdate: Bug found for z values in grid: (2,2), Iter = 0\nZ levels: 0.000000 "),
            std::string::npos)
      << log;
  EXPECT_EQ(m.log.lastFatal().message.rfind("surfaceUpdate: Bug found for z values in grid: (2,2), Iter = 0\n", 0), 0u)
      << m.log.lastFatal().message;
  EXPECT_EQ(log.find("no window"), std::string::npos) << log;
}

TEST(SurfaceUpdate, AfterGoAtPointFortyAnImplausiblePointIsLaidDry) {
  Pool p;
  Model& m = p.m;
  m.ctl.F369Option = 1;
  m.ctl.FreeSurfaceAlgorithm = 4;
  m.ctl.RefLevel = 1.0;
  solution(m, 0.0, 0.0);
  m.Cf[bottomCell(m, 3, 3)] = std::numeric_limits<double>::quiet_NaN();  // the four points around column (3, 3)
  std::atomic<bool> done{false};
  std::thread worker([&] {
    surfaceUpdate(m);
    done = true;
  });
  int halts = 0;
  while (!done.load()) {
    ASSERT_TRUE(test::waitUntil([&] { return done.load() || m.flags.PauseFlag.load() == 40; }));
    if (m.flags.PauseFlag.load() != 40) continue;
    EXPECT_EQ(m.WarningText.get(), "Bug in grid found");
    ++halts;
    pauseGo(m);
  }
  worker.join();
  EXPECT_EQ(halts, 4);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) EXPECT_EQ(p.level(i, j), m.Zgrid(i, j, 1)) << i << "," << j;
  EXPECT_EQ(p.level(1, 1), 1.0);
}

TEST(SurfaceUpdate, LevelBoundsHoldBlockOneButNotTheCopies) {
  Pool p;
  Model& m = p.m;
  m.ctl.FreeSurfaceAlgorithm = 4;
  m.ctl.RefLevel = 1.0;
  m.ctl.F381Given = 1;
  m.ctl.F381Value1 = 0.2;
  m.ctl.F381Value2 = 0.8;
  solution(m, 0.5, 0.0);  // every level to 1.5
  surfaceUpdate(m);
  EXPECT_DOUBLE_EQ(p.level(2, 2), 0.8);
  EXPECT_DOUBLE_EQ(m.Zgrid(2, 2, p.MaxK() + 1), 1.5);
}

}  // namespace
}  // namespace nivra
