// Sand slides that carry the grain sizes: the take and the deposit of the
// layer-tracking slide worked by hand, every size kept by the sweeps and by
// the layer slide along i, the grid's levels moved by what the stacks gave
// and took, and the fractions of every layer they touch summing to 1.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bed_plan.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/sediment.h"
#include "sediment/bed/bed_stack_moves.h"

namespace nivra::test {
namespace {

// A plan of two grain sizes.
struct TwoSizes : BedPlan {
  TwoSizes(int ni, int nj, const std::function<void(Model&)>& more = {})
      : BedPlan(ni, nj, 1.0, 1.0, [&more](Model& m) {
          m.ctl.NoSizes = 2;
          m.ctl.F26Value = 0.6;
          if (more) more(m);
        }) {
    m.slides.SlideStore.assign(3, 0.0);
  }
  double t(int b, int l) const { return m.BSedDistrib(l, 0, b); }
  double f(int b, int l, int s) const { return m.BSedDistrib(l, s, b); }
  // The packing of layer l: its own with the layer stack of F 37 3, else F 26.
  double packing(int l, int b) const { return m.Bsolidfraction.null() ? m.ctl.F26Value : m.Bsolidfraction(l, b); }
  // Bulk volume of size s in the layers 0..NoLayers of every column
  // (times the packing when `solids`).
  double sizeVolume(int s, bool solids = false) const {
    double v = 0.0;
    for (int b = 1; b <= ni * nj; ++b)
      for (int l = 0; l <= m.ctl.NoLayers; ++l)
        v += m.Barea[b] * t(b, l) * f(b, l, s) * (solids ? packing(l, b) : 1.0);
    return v;
  }
  // Whether every layer of some thickness has fractions summing to 1.
  void expectWholeLayers() const {
    for (int b = 1; b <= ni * nj; ++b)
      for (int l = 0; l <= m.Bnolayers[b]; ++l) {
        if (t(b, l) <= 1e-9) continue;
        EXPECT_NEAR(f(b, l, 1) + f(b, l, 2), 1.0, 1e-12) << "column " << b << " layer " << l;
      }
  }
};

TEST(SlideLayers, TakeGoesDownTheStackAndRefillsTheTopLayer) {
  struct Case {
    const char* name;
    double T0, d;
    double taken, store1, store2, T1, f11, T0after;
  };
  // Layer 1: 0.2 m of size 1; layer 0: T0 of size 2; packed at 0.6.
  for (const Case& k : {Case{"full refill", 1.0, 0.05, 0.05, 0.03, 0.0, 0.2, 0.15 / 0.2, 0.95},
                        Case{"layer 0 nearly empty", 0.02, 0.05, 0.05, 0.03, 0.0, 0.17, 0.15 / 0.17, 0.0},
                        Case{"more than layer 1 holds", 1.0, 0.5, 0.5, 0.12, 0.18, 0.2, 0.0, 0.5},
                        Case{"more than the stack holds", 0.1, 0.5, 0.3, 0.12, 0.06, 0.0, 1.0, 0.0}}) {
    SCOPED_TRACE(k.name);
    TwoSizes g(1, 1);
    g.layer(1, 1, 0.2, {1.0, 0.0});
    g.layer(1, 0, k.T0, {0.0, 1.0});
    const double v1 = g.sizeVolume(1, true), v2 = g.sizeVolume(2, true);
    EXPECT_NEAR(slideTake(g.m, 1, k.d), k.taken, 1e-15);
    const std::vector<double>& store = g.m.slides.SlideStore;
    EXPECT_NEAR(store[1], k.store1, 1e-15);
    EXPECT_NEAR(store[2], k.store2, 1e-15);
    EXPECT_NEAR(g.t(1, 1), k.T1, 1e-15);
    EXPECT_NEAR(g.f(1, 1, 1), k.f11, 1e-12);
    EXPECT_NEAR(g.t(1, 0), k.T0after, 1e-15);
    EXPECT_NEAR(g.sizeVolume(1, true) + store[1], v1, 1e-15);
    EXPECT_NEAR(g.sizeVolume(2, true) + store[2], v2, 1e-15);
    g.expectWholeLayers();
  }
}

// A deposit d (half and half, packed at p) on 0.5 m of size 1 under a top
// layer of 0.1 m of size 2, all packed at 0.6. The top fills to the unit
// thickness u with the deposit; the rest of the deposit takes the place of
// as much of the older top, which goes down into layer 0 with what the top
// cannot hold. Worked by hand, per size (solid volume per unit area):
//   u 0.25, d 0.2: the top takes 0.15 of deposit (0.075p of each size over
//     0.06 of size 2), then sends a fifth of itself down and takes the last
//     0.05 of deposit: top 0.085p and 0.048 + 0.085p, layer 0 0.3 + 0.015p
//     and 0.012 + 0.015p;
//   u 0.1, d 0.5: the whole old top goes down with 0.4 of deposit, and the
//     top is 0.1 of deposit: top 0.05p each, layer 0 0.3 + 0.2p and
//     0.06 + 0.2p.
// Either way the top keeps sand the water can take.
TEST(SlideLayers, DepositFillsTheTopLayerAndSendsTheOlderTopDown) {
  struct Case {
    double u, d;
    double top1, top2, low1, low2;  // solids of sizes 1 and 2 per unit area: the top, layer 0
  };
  for (const double p : {0.6, 0.3}) {
    const Case cases[] = {
        {0.25, 0.2, 0.085 * p, 0.048 + 0.085 * p, 0.3 + 0.015 * p, 0.012 + 0.015 * p},
        {0.1, 0.5, 0.05 * p, 0.05 * p, 0.3 + 0.2 * p, 0.06 + 0.2 * p},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "packing " << p << ", unit " << c.u << ", deposit " << c.d);
      TwoSizes g(1, 1, [&c](Model& m) {
        m.ctl.TransientSediment = 3;
        m.ctl.MinLayerThickness = c.u;
      });
      g.layer(1, 0, 0.5, {1.0, 0.0});
      g.layer(1, 1, 0.1, {0.0, 1.0});
      g.m.slides.SlideStore = {1.0, 0.5, 0.5};  // the deposit's fractions
      slideDeposit(g.m, 1, c.d, p);
      const double top = std::max(c.u, 0.1);
      EXPECT_NEAR(g.t(1, 1), top, 1e-14);
      EXPECT_NEAR(g.t(1, 0), 0.6 + c.d - top, 1e-14);
      const auto solids = [&](int l, int s) { return g.t(1, l) * g.packing(l, 1) * g.f(1, l, s); };
      EXPECT_NEAR(solids(1, 1), c.top1, 1e-14);
      EXPECT_NEAR(solids(1, 2), c.top2, 1e-14);
      EXPECT_NEAR(solids(0, 1), c.low1, 1e-14);
      EXPECT_NEAR(solids(0, 2), c.low2, 1e-14);
      g.expectWholeLayers();
    }
  }
}

// The bed the grid's levels hold: every column's plan area times the mean
// level of its four corners.
double gridBed(TwoSizes& g) {
  double v = 0.0;
  for (int i = 1; i <= g.ni; ++i)
    for (int j = 1; j <= g.nj; ++j)
      v += g.m.Barea[g.column(i, j)] * 0.25 * (g.z(i, j) + g.z(i - 1, j) + g.z(i, j - 1) + g.z(i - 1, j - 1));
  return v;
}

// The bulk bed of the stacks of all columns.
double stackBed(const TwoSizes& g) {
  double v = 0.0;
  for (int b = 1; b <= g.ni * g.nj; ++b)
    for (int l = 0; l <= g.m.ctl.NoLayers; ++l) v += g.m.Barea[b] * g.t(b, l);
  return v;
}

// A move of 0.3 m over cells of unequal area and layers of unequal make-up
// around both points: with stacks deeper than the move the higher point
// goes down by the whole 0.3 m; with stacks thinner than a quarter of it
// the points move by what the stacks gave. Either way the grid's bed and
// the stacks change alike (not at all) and every size keeps its solids.
TEST(SlideLayers, AMoveKeepsEverySizeAndTheGridHoldsWhatTheStacksHold) {
  for (const double lower : {2.0, 0.05}) {
    SCOPED_TRACE(lower);
    TwoSizes g(3, 3, [](Model& m) { m.ctl.TransientSediment = 3; });
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.05, 1.0);
    for (int b = 1; b <= 9; ++b) {
      g.m.Barea[b] = 0.5 + u(rng);
      const double a = u(rng), c = u(rng);
      g.layer(b, 1, 0.1 * u(rng), {a, 1.0 - a});
      g.layer(b, 0, lower * u(rng), {c, 1.0 - c});
      g.m.Bsolidfraction(0, b) = 0.5 + 0.2 * u(rng);
    }
    const double v1 = g.sizeVolume(1, true), v2 = g.sizeVolume(2, true);
    const double grid = gridBed(g), stacks = stackBed(g);
    const double high = g.z(2, 2), low = g.z(1, 2);
    slideMove(g.m, 0.3, SlideOver{2, 2, {2, 2}, {1, 2}});
    EXPECT_NEAR(g.sizeVolume(1, true), v1, 1e-12 * v1);
    EXPECT_NEAR(g.sizeVolume(2, true), v2, 1e-12 * v2);
    EXPECT_NEAR(gridBed(g), grid, 1e-12);
    EXPECT_NEAR(stackBed(g), stacks, 1e-12);
    if (lower == 2.0) {
      EXPECT_NEAR(g.z(2, 2), high - 0.3, 1e-15);
    }
    EXPECT_LT(g.z(2, 2), high);
    EXPECT_GT(g.z(1, 2), low);
    g.expectWholeLayers();
  }
}

// A slide over each edge of a column, on columns of unequal areas: each
// point stands for the columns around it, summed from the slide's cell
// through the one across the edge and the other one beside the cell to
// the diagonal (to the last bit, as a slide always summed them), and the
// stacks give from the columns around the higher point and take on those
// around the lower point only.
TEST(SlideLayers, ASlideWeighsAndMovesTheColumnsAroundItsTwoPoints) {
  TwoSizes g(4, 4, [](Model& m) { m.ctl.TransientSediment = 3; });
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.05, 1.0);
  for (int b = 1; b <= 16; ++b) {
    g.m.Barea[b] = 0.5 + u(rng);
    g.layer(b, 1, 0.2, {0.5, 0.5});
    g.layer(b, 0, 1.0, {0.5, 0.5});
  }
  const auto around = [](GridPoint p, int i, int j) { return i >= p.i && i <= p.i + 1 && j >= p.j && j <= p.j + 1; };
  for (const SlideOver s : {SlideOver{2, 2, {2, 2}, {1, 2}}, SlideOver{2, 2, {1, 1}, {2, 1}},
                            SlideOver{3, 3, {3, 2}, {3, 3}}, SlideOver{3, 3, {2, 3}, {2, 2}}}) {
    SCOPED_TRACE(testing::Message() << "cell " << s.i << "," << s.j << " from " << s.high.i << "," << s.high.j);
    // Around point p: the cell, the one around both points, the one around
    // p alone beside the cell, the one around p alone on the diagonal.
    const auto area = [&](GridPoint p, GridPoint q) {
      double across = 0.0, beside = 0.0, diagonal = 0.0;
      for (int i = p.i; i <= p.i + 1; ++i)
        for (int j = p.j; j <= p.j + 1; ++j) {
          if (i == s.i && j == s.j) continue;
          const double a = g.m.Barea[g.column(i, j)];
          if (around(q, i, j))
            across = a;
          else
            (i == s.i || j == s.j ? beside : diagonal) = a;
        }
      return g.m.Barea[g.column(s.i, s.j)] + across + beside + diagonal;
    };
    const SlideAreas A = slideAreas(g.m, s);
    EXPECT_EQ(A.high, area(s.high, s.low));
    EXPECT_EQ(A.low, area(s.low, s.high));
    std::vector<double> before(17);
    for (int b = 1; b <= 16; ++b) before[b] = g.t(b, 0) + g.t(b, 1);
    slideMove(g.m, 0.2, s);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        const int b = g.column(i, j);
        const double change = g.t(b, 0) + g.t(b, 1) - before[b];
        const bool high = around(s.high, i, j), low = around(s.low, i, j);
        if (high && !low) {
          EXPECT_LT(change, 0.0) << "column " << i << "," << j;
        }
        if (low && !high) {
          EXPECT_GT(change, 0.0) << "column " << i << "," << j;
        }
        if (!high && !low) {
          EXPECT_EQ(change, 0.0) << "column " << i << "," << j;
        }
      }
  }
}

TEST(SlideLayers, SweepsKeepEverySizeAndLowerTheSpike) {
  TwoSizes g(6, 5, [](Model& m) {
    m.ctl.SandSlideMode = 3;
    m.ctl.ReposeAngle = 0.5;
  });
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int b = 1; b <= 30; ++b) {
    const double a = u(rng), c = u(rng);
    g.layer(b, 1, 0.3 + u(rng), {a, 1.0 - a});
    g.layer(b, 0, 1.0 + u(rng), {c, 1.0 - c});
  }
  g.z(3, 3) = 2.0;
  const double v1 = g.sizeVolume(1), v2 = g.sizeVolume(2);
  const double grid = gridBed(g), stacks = stackBed(g);
  EXPECT_EQ(sandSlide(g.m), 0);
  EXPECT_LT(g.z(3, 3), 1.0);
  EXPECT_NEAR(g.sizeVolume(1), v1, 1e-12 * v1);
  EXPECT_NEAR(g.sizeVolume(2), v2, 1e-12 * v2);
  EXPECT_NEAR(gridBed(g) - grid, stackBed(g) - stacks, 1e-12);
  g.expectWholeLayers();
}

TEST(SlideLayers, AHighPointOnItsNonErodibleLevelDoesNotSlide) {
  for (const double room : {0.0, 5e-13}) {
    SCOPED_TRACE(room);
    TwoSizes g(3, 3, [](Model& m) { m.ctl.SandSlideMode = 2; });
    g.z(1, 1) = 2.0;
    g.m.BedIJ(3, 1, 1) = 2.0 - room;
    const double t = g.t(1, 1);
    sandSlide(g.m);
    EXPECT_EQ(g.z(1, 1), 2.0);
    EXPECT_EQ(g.t(1, 1), t);
  }
}

// ---- layer slide along i (mode 204) ----

struct LayerSlideI : TwoSizes {
  LayerSlideI()
      : TwoSizes(3, 2, [](Model& m) {
          m.ctl.SandSlideMode = 204;
          m.ctl.ReposeAngle = 0.5;  // limit 0.5 x (4 dx) / 2 = 1 m between neighbours
          m.ctl.TransientSediment = 3;
        }) {
    // Column (1, 1) stands 2 m above its neighbours: 1 m of sizes
    // 0.3 / 0.7 over 2 m of 0.6 / 0.4.
    layer(column(1, 1), 1, 1.0, {0.3, 0.7});
    layer(column(1, 1), 0, 2.0, {0.6, 0.4});
    // Left over from earlier steps: must not enter the erosion.
    for (int b = 1; b <= 6; ++b) m.Bslide(1, b) = 0.3, m.Bslide(2, b) = -0.1;
  }
  double stack(int b) const { return t(b, 0) + t(b, 1) + t(b, 2); }
};

TEST(SlideLayers, LayerSlideMovesTheTopOfTheHigherColumnAlongI) {
  LayerSlideI g;
  const int b1 = g.column(1, 1), b2 = g.column(2, 1);
  const double s1 = g.sizeVolume(1, true), s2 = g.sizeVolume(2, true);
  EXPECT_EQ(sandSlide(g.m), 0);
  // Half the excess (3 - 1 - 1) / 2 = 0.5 m leaves b1 with the make-up of
  // its top layer and lies on b2.
  EXPECT_NEAR(g.stack(b1), 2.5, 1e-12);
  EXPECT_NEAR(g.stack(b2), 1.5, 1e-12);
  const int top = g.m.Bnolayers[b2];
  EXPECT_NEAR(g.t(b2, top), 0.5, 1e-12);
  EXPECT_NEAR(g.f(b2, top, 1), 0.3, 1e-12);
  EXPECT_NEAR(g.sizeVolume(1, true), s1, 1e-12 * s1);
  EXPECT_NEAR(g.sizeVolume(2, true), s2, 1e-12 * s2);
  g.expectWholeLayers();
  // The slope along j (b1 against (1, 2)) is not reduced, and the next pair
  // along i stays within the limit.
  EXPECT_NEAR(g.stack(g.column(1, 2)), 1.0, 1e-15);
  EXPECT_NEAR(g.stack(g.column(3, 1)), 1.0, 1e-15);
}

// The receiving column has twice the plan area of the giving one: the
// 0.5 m that leaves b1 spreads to 0.25 m on b2, and the solids of every
// size summed with the column areas stay.
TEST(SlideLayers, LayerSlideOntoAColumnOfTwiceTheArea) {
  LayerSlideI g;
  const int b1 = g.column(1, 1), b2 = g.column(2, 1);
  g.m.Barea[b2] = 2.0 * g.m.Barea[b1];
  const double s1 = g.sizeVolume(1, true), s2 = g.sizeVolume(2, true);
  EXPECT_EQ(sandSlide(g.m), 0);
  EXPECT_NEAR(g.stack(b1), 2.5, 1e-12);
  EXPECT_NEAR(g.stack(b2), 1.0 + 0.5 / 2.0, 1e-12);
  EXPECT_NEAR(g.t(b2, g.m.Bnolayers[b2]), 0.25, 1e-12);
  EXPECT_NEAR(g.sizeVolume(1, true), s1, 1e-12 * s1);
  EXPECT_NEAR(g.sizeVolume(2, true), s2, 1e-12 * s2);
  g.expectWholeLayers();
}

// The reach of four columns along i in one block, and held in two blocks
// joined across it between columns 2 and 3: block 1 columns 1..2 (grid
// lines 0..2), block 2 columns 4..5 of the arrays (lines 3..5, line 3 a
// copy of line 2). Column 2 stands 1.5 m above its neighbours.
struct LayerSlideReach : TwoSizes {
  explicit LayerSlideReach(bool joined)
      : TwoSizes(joined ? 5 : 4, 1, [](Model& m) {
          m.ctl.SandSlideMode = 204;
          m.ctl.ReposeAngle = 0.5;  // 1 m between neighbours
          m.ctl.TransientSediment = 3;
        }),
        joined(joined) {
    layer(column(2, 1), 1, 2.0, {0.3, 0.7});
    if (!joined) return;
    removeColumn(3, 1);
    for (int i = 3; i <= 5; ++i)
      for (int j = 0; j <= 1; ++j) m.Xgrid(i, j) = (i - 1) * dx;
    Block &b1 = m.grid.blocks[1], &b2 = m.grid.blocks[2];
    b1.iend = 2;
    b2 = b1;
    b2.istart = 4, b2.iend = 5;
    m.grid.NoBlocks = 2;
    m.grid.NoConnections = 1;
    findGridJoins(m);  // as the generation of a grid does
  }
  // The column of the arrays that holds the reach's column r (1..4).
  int reachColumn(int r) const { return column(joined && r >= 3 ? r + 1 : r, 1); }
  bool joined;
};

TEST(SlideLayers, LayerSlideCrossesAJoinAsOneBlockSlides) {
  LayerSlideReach one(false), two(true);
  EXPECT_EQ(sandSlide(one.m), 0);
  EXPECT_EQ(sandSlide(two.m), 0);
  // Column 2 gives 0.25 m to column 1, then 0.125 m to column 3, in the
  // one block and across the join alike.
  for (int r = 1; r <= 4; ++r) {
    const int a = one.reachColumn(r), b = two.reachColumn(r);
    ASSERT_EQ(one.m.Bnolayers[a], two.m.Bnolayers[b]) << "column " << r;
    for (int l = 0; l <= one.m.Bnolayers[a]; ++l) {
      EXPECT_NEAR(two.t(b, l), one.t(a, l), 1e-12) << "column " << r << " layer " << l;
      EXPECT_NEAR(two.f(b, l, 1), one.f(a, l, 1), 1e-12) << "column " << r << " layer " << l;
    }
  }
  const auto stack = [](const LayerSlideReach& g, int r) {
    const int b = g.reachColumn(r);
    double t = 0.0;
    for (int l = 0; l <= g.m.Bnolayers[b]; ++l) t += g.t(b, l);
    return t;
  };
  EXPECT_NEAR(stack(one, 2), 2.5 - 0.25 - 0.125, 1e-12);
  EXPECT_NEAR(stack(two, 3), 1.0 + 0.125, 1e-12);
}

}  // namespace
}  // namespace nivra::test
