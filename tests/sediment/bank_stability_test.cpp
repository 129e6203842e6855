// Bank stability: a bank cell whose weight down the slope exceeds friction
// and cohesion is flattened by m = V (Rc / max(Rf, Rc) + 0.02) / A, its
// corners moving towards their mean; level bank cells, stable ones and
// interior cells stay; the non-erodible level stops a corner and the
// bed-change record follows the bed.
#include <gtest/gtest.h>

#include <cmath>

#include "bed_plan.h"
#include "sediment/bedchange/bed_change.h"

namespace nivra::test {
namespace {

// One cell (a bank cell: it has no neighbours) whose bed rises by `rise`
// from x = 0 to x = 1, judged with friction factor f and cohesion c.
struct BankCell : BedPlan {
  BankCell(int mode, double rise, double f, double c)
      : BedPlan(1, 1, 1.0, 1.0, [=](Model& m) {
          m.ctl.F266Value1 = mode;
          m.ctl.F266Value2 = f;
          m.ctl.F266Value3 = c;
        }) {
    z(1, 0) = z(1, 1) = rise;
    m.Fvec_z[1] = std::cos(std::atan(rise));
    syncPoints();
  }
};

// Weight of the soil that a unit rise over a 1 m2 cell sets going:
// rho_s g phi x 0.4 m3.
constexpr double UnitWeight = 2.65 * 9810.0 * 0.5 * 0.4;

TEST(BankStability, UnstableBankCellsFlattenByTheResistanceRatio) {
  struct Case {
    const char* name;
    int mode;
    double rise, f, c;
    double lowering;  // m of the cell: each corner moves by m / 4
  };
  const Case cases[] = {
      {"level cell", 1, 0.0, 0.0, 0.0, 0.0},
      {"friction holds", 1, 1.0, 1.2, 0.0, 0.0},
      {"no cohesion: 0.02 V / A", 1, 1.0, 0.5, 0.0, 0.02 * 0.4},
      {"cohesion above friction: 1.02 V / A", 1, 1.0, 0.2, 2000.0 / 1.0, 1.02 * 0.4},
      {"cohesion holds", 1, 1.0, 0.2, UnitWeight, 0.0},
      {"groundwater only (mode 2)", 2, 1.0, 0.0, 0.0, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BankCell g(k.mode, k.rise, k.f, k.c);
    EXPECT_EQ(bankStability(g.m), 0);
    const double q = k.lowering / 4.0;  // |d_k| = rise / 2 at every corner
    EXPECT_NEAR(g.z(1, 0), k.rise - q, 1e-12);
    EXPECT_NEAR(g.z(1, 1), k.rise - q, 1e-12);
    EXPECT_NEAR(g.z(0, 0), q, 1e-12);
    EXPECT_NEAR(g.z(0, 1), q, 1e-12);
    EXPECT_NEAR(g.m.BedIJ(1, 1, 1), -q, 1e-12);
    EXPECT_NEAR(g.m.BedIJ(1, 0, 1), q, 1e-12);
  }
}

TEST(BankStability, AClampedCornerRecordsTheMoveItMade) {
  BankCell g(1, 1.0, 0.2, 2000.0);  // corners move by 0.102
  g.m.BedIJ(3, 1, 1) = 0.95;
  bankStability(g.m);
  EXPECT_DOUBLE_EQ(g.z(1, 1), 0.95);
  EXPECT_NEAR(g.m.BedIJ(1, 1, 1), -0.05, 1e-15);
  EXPECT_NEAR(g.z(1, 0), 1.0 - 0.102, 1e-12);
  EXPECT_NEAR(g.m.BedIJ(1, 1, 0), -0.102, 1e-12);
}

TEST(BankStability, InteriorCellsNeverMove) {
  // A 5 x 5 grid: the cells around point (3, 3) have all four neighbour
  // columns, the bank cells of the outer ring touch none of its points.
  BedPlan g(5, 5, 1.0, 1.0, [](Model& m) {
    m.ctl.F266Value1 = 1;
    m.ctl.F266Value2 = 0.0;
  });
  g.z(3, 3) = 10.0;
  for (int c = 1; c <= 25; ++c) g.m.Fvec_z[c] = 0.1;
  g.syncPoints();
  bankStability(g.m);
  EXPECT_EQ(g.z(3, 3), 10.0);
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 5; ++j) EXPECT_EQ(g.m.BedIJ(1, i, j), 0.0) << i << " " << j;
}

TEST(BankStability, ACellBesideADryColumnIsABankCell) {
  // Column (2, 2) of a 3 x 3 grid is the only steep one (the others have a
  // level bed surface and no driving force): it is interior until its west
  // neighbour dries.
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry);
    BedPlan g(3, 3, 1.0, 1.0, [](Model& m) {
      m.ctl.F266Value1 = 1;
      m.ctl.F266Value2 = 0.5;
    });
    g.z(2, 1) = g.z(2, 2) = 1.0;
    g.m.Fvec_z[g.column(2, 2)] = std::cos(std::atan(1.0));
    g.syncPoints();
    if (dry) g.removeColumn(1, 2), g.m.m_armap(1, 2) = 0.0;  // no area for the weighing below either
    bankStability(g.m);
    // The low corners (1, 1) and (1, 2) stand for three columns now, the
    // high ones for four: they rise by 0.002 and the high ones give that
    // volume, 0.002 x 3 / 4 each.
    EXPECT_NEAR(g.z(2, 2), dry ? 1.0 - 0.0015 : 1.0, 1e-12);
    EXPECT_NEAR(g.z(1, 1), dry ? 0.002 : 0.0, 1e-12);
    double volume = 0.0;
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 3; ++j) volume += g.tributary(i, j) * (g.z(i, j) - (i == 2 && j >= 1 && j <= 2 ? 1.0 : 0.0));
    EXPECT_NEAR(volume, 0.0, 1e-12);
  }
}

}  // namespace
}  // namespace nivra::test
