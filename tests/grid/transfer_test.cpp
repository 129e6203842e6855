// Transfer of the flow field to a regenerated grid: columns whose cell count
// stayed, grew or shrank, in the three vertical modes of F 147, with a
// linear field in the old column and the sediment mass of every column; the
// global scaling to the recorded sediment totals; columns whose cell ranges
// leave the arrays; the slide-block rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// The old field: every quantity linear in the height z (m).
double U(double z) { return 1.0 + 0.5 * z; }
double V(double z) { return -2.0 + 0.25 * z; }
double W(double z) { return 0.01 * z; }
double P(double z) { return 9810.0 * (4.0 - z); }
double K(double z) { return 0.01 + 0.002 * z; }
double E(double z) { return 0.001 + 0.0003 * z; }
double InvAp(double z) { return 0.1 + 0.02 * z; }
double C(double z) { return 0.001 * (1.0 + z); }

// A transient model with its arrays, whose columns the tests lay by hand.
struct ColumnCase : test::SizedModel {
  // `options` sets further control values before the arrays are made.
  explicit ColumnCase(int mode = 2, int sizes = 1, const std::function<void(ControlVars&)>& options = {})
      : SizedModel({.maxI = 8, .maxJ = 8, .maxK = 20, .cells = 200, .surfaces = 1000, .points = 1000},
                   test::Arrays::All, [&](Model& m) {
                     m.ctl.TimeStep = 1.0;  // transient: the old-value arrays exist
                     m.ctl.NoSizes = sizes;
                     m.ctl.ExtrapolateMode = mode;
                     if (options) options(m.ctl);
                   }) {
    m.grid.GridRegenerated = 1;
  }

  // Old column b: n0 even cells from `first` up, bed level `bed`, depth
  // `depth`, holding the linear field; its levels and half heights as the
  // last column-table rebuild left them.
  void oldColumn(int b, int first, int n0, double bed, double depth) {
    m.Bcellt_old[b] = n0 > 0 ? first : 0;
    m.Bnocells_old[b] = n0;
    m.Bdepth_old[b] = n0 > 0 ? depth : 0.0;
    for (int t = 0; t < n0; ++t) {
      const int o = first + t;
      const double z = bed + (t + 0.5) * depth / n0;
      if (!m.Cwork3e8.null()) m.Cwork3e8[o] = z;
      if (!m.Cwork404.null()) m.Cwork404[o] = 0.5 * depth / n0;
      m.Cxvel_old[o] = U(z);
      m.Cyvel_old[o] = V(z);
      m.Czvel_old[o] = W(z);
      m.Pres_old[o] = P(z);
      m.Ckinen_old[o] = K(z);
      m.Cepsilon_old[o] = E(z);
      m.Cwork3e4[o] = InvAp(z);
      for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Cconc_old(s, o) = s * C(z);
    }
  }

  // New column b: n even cells from `first` up over bed .. bed + depth, plan
  // area 2 m2, linked through Ccellt and Ccellb.
  void newColumn(int b, int first, int n, double bed, double depth) {
    m.Bcellt[b] = n > 0 ? first : 0;
    m.Bnocells[b] = n;
    m.Bdepth[b] = n > 0 ? depth : 0.0;
    for (int t = 0; t < n; ++t) {
      const int c = first + t;
      m.Ckdist[c] = 0.5 * depth / n;
      m.Czcenter[c] = bed + (t + 0.5) * depth / n;
      m.Cvol[c] = 2.0 * depth / n;
      m.Ccellb[c] = t > 0 ? c - 1 : 0;
      m.Ccellt[c] = t < n - 1 ? c + 1 : 0;
      m.Cbedcell[c] = b;
    }
    m.grid.NoCells = std::max(m.grid.NoCells, first + n - 1);
    m.grid.NoColumns = std::max(m.grid.NoColumns, b);
  }

  double columnMass(int s, int first, int n, bool old) const {
    double sum = 0.0;
    for (int t = 0; t < n; ++t)
      sum += old ? m.Cwork404[first + t] * m.Cconc_old(s, first + t) : m.Ckdist[first + t] * m.Cconc(s, first + t);
    return sum;
  }
  double waterVolume(int s) const {
    double sum = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) sum += m.Cvol[c] * m.Cconc(s, c);
    return sum;
  }
};

void expectNear(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want))) << what;
}

// One column regenerated from n0 to n cells.
struct CountCase {
  int n0, n, mode;
  double bed0, depth0;  // old column
  double bed, depth;    // new column
};

void PrintTo(const CountCase& k, std::ostream* os) {
  *os << k.n0 << " to " << k.n << " cells, mode " << k.mode;
}

class Transfer : public ::testing::TestWithParam<CountCase> {};

// Where in the old column the value of new cell t is read, as a height in
// the old grid (the old field is linear in height and even cells make it
// linear in the cell index too), and the factor on its concentration (0 when
// the column mass decides it).
struct Source {
  double z;
  double concFactor;
};

Source sourceOf(const CountCase& k, int t) {
  const int n0 = k.n0, n = k.n;
  auto zOld = [&](double index) { return k.bed0 + (index + 0.5) * k.depth0 / n0; };
  const double depthRatio = k.depth0 / k.depth;
  if (n == n0) return {zOld(t), depthRatio};
  if (n0 == 1) return {zOld(0), depthRatio};
  if (n == 1) return {k.bed0 + 0.5 * k.depth0, depthRatio};
  const double mass = k.mode == 2 ? 0.0 : 1.0;
  if (t == 0) return {zOld(0), mass};
  if (t == n - 1) return {zOld(n0 - 1), mass};
  const double zNew = k.bed + (t + 0.5) * k.depth / n;
  switch (k.mode) {
    case 0:  // by level, held at the old end centres
      return {std::clamp(zNew, zOld(0), zOld(n0 - 1)), 1.0};
    case 1: {  // by the ratio of the counts
      const double r = std::clamp(static_cast<double>(t + 1) * n0 / n, 1.0, n0 - 1.0);
      return {zOld(r - 1.0), 1.0};
    }
    default: {  // by relative position in the column
      const double r = (t + 1 - 0.5) * n0 / n + 0.5;
      return {zOld(std::clamp(r, 1.0, static_cast<double>(n0)) - 1.0), 0.0};
    }
  }
}

TEST_P(Transfer, ColumnTakesOldFieldAndKeepsItsSediment) {
  const CountCase k = GetParam();
  ColumnCase g(k.mode, 2);
  Model& m = g.m;
  // The old column lies on cells 1.., the new one on cells 41.., beside a
  // column of unchanged cells.
  const int o = 1, c = 41;
  g.oldColumn(1, o, k.n0, k.bed0, k.depth0);
  g.newColumn(1, c, k.n, k.bed, k.depth);
  g.oldColumn(2, 20, 2, 0.0, 1.0);
  g.newColumn(2, 80, 2, 0.0, 1.0);
  // Old sediment mass per size (the half heights are kept in mode 2 only).
  double mass1[3] = {}, mass2[3] = {};
  if (k.mode == 2)
    for (int s = 1; s <= 2; ++s) {
      mass1[s] = g.columnMass(s, o, k.n0, true);
      mass2[s] = g.columnMass(s, 20, 2, true);
    }

  ASSERT_EQ(extrapolateToNewGrid(m), 0);

  std::vector<double> factor;  // concentration factor found per cell, mode 2
  for (int t = 0; t < k.n; ++t) {
    const Source src = sourceOf(k, t);
    const int x = c + t;
    const std::string at = "cell " + std::to_string(t);
    expectNear(m.Cxvel[x], U(src.z), "U " + at);
    expectNear(m.Cyvel[x], V(src.z), "V " + at);
    expectNear(m.Czvel[x], W(src.z), "W " + at);
    expectNear(m.Pres[x], P(src.z), "P " + at);
    expectNear(m.Ckinen[x], K(src.z), "k " + at);
    expectNear(m.Cepsilon[x], E(src.z), "epsilon " + at);
    expectNear(m.CinvAp[x], InvAp(src.z), "1/Ap " + at);
    for (int s = 1; s <= 2; ++s) {
      if (src.concFactor > 0.0)
        expectNear(m.Cconc(s, x), src.concFactor * s * C(src.z), "concentration " + at);
      else if (s == 1)
        factor.push_back(m.Cconc(s, x) / C(src.z));
    }
  }
  // The mass correction scales the interpolated profile as a whole.
  for (double f : factor) EXPECT_NEAR(f, factor.front(), 1e-12) << "profile shape";

  // A linear field is met exactly wherever the rule reads it at the cell's
  // own height: by level, and by relative position in an unmoved column.
  const bool sameColumn = k.bed == k.bed0 && k.depth == k.depth0;
  if (k.n == k.n0 && sameColumn) {
    for (int t = 0; t < k.n; ++t) expectNear(m.Cxvel[c + t], U(m.Czcenter[c + t]), "exact copy");
  } else if (k.n > 1 && k.n0 > 1 && (k.mode == 0 || (k.mode == 2 && sameColumn))) {
    const double lo = k.bed0 + 0.5 * k.depth0 / k.n0, hi = k.bed0 + k.depth0 - 0.5 * k.depth0 / k.n0;
    for (int t = 1; t < k.n - 1; ++t) {
      const double z = m.Czcenter[c + t];
      if (z >= lo && z <= hi) expectNear(m.Pres[c + t], P(z), "exact at own height, cell " + std::to_string(t));
    }
  }

  // In the default mode every column keeps its sediment: the sum of half
  // height x concentration is the old one, size by size.
  if (k.mode == 2)
    for (int s = 1; s <= 2; ++s) {
      EXPECT_GT(mass1[s], 0.0);
      EXPECT_NEAR(g.columnMass(s, c, k.n, false), mass1[s], 1e-15) << "size " << s;
      EXPECT_NEAR(g.columnMass(s, 80, 2, false), mass2[s], 1e-15) << "size " << s;
    }

  // The new grid is the old one of the next step.
  EXPECT_EQ(m.Bcellt_old[1], c);
  EXPECT_EQ(m.Bnocells_old[1], k.n);
  EXPECT_EQ(m.Bdepth_old[1], k.depth);
  EXPECT_EQ(m.Cxvel_old[c + k.n - 1], m.Cxvel[c + k.n - 1]);
  EXPECT_EQ(m.Cconc_old(2, c), m.Cconc(2, c));
  EXPECT_EQ(m.grid.GridRegenerated, 0);
}

INSTANTIATE_TEST_SUITE_P(
    CellCounts, Transfer,
    ::testing::Values(
        // the same cells, in a column twice as deep: the concentration halves
        CountCase{3, 3, 2, 0.0, 2.0, 0.0, 4.0}, CountCase{3, 3, 0, 0.0, 2.0, 0.0, 2.0},
        // one old cell spread over five, five old cells into one
        CountCase{1, 5, 2, 0.0, 2.0, -0.5, 2.5}, CountCase{4, 1, 2, 0.0, 2.0, 0.0, 2.0},
        CountCase{4, 1, 1, 0.0, 2.0, 0.5, 1.5},
        // more, fewer and many more cells in each mode
        CountCase{3, 5, 2, 0.0, 2.0, 0.0, 2.0}, CountCase{5, 3, 2, 0.0, 2.0, 0.0, 2.0},
        CountCase{2, 8, 2, 0.0, 2.0, 0.0, 2.0}, CountCase{4, 6, 2, 0.0, 2.0, 0.5, 1.5},
        CountCase{3, 5, 0, 0.0, 2.0, 0.0, 2.0}, CountCase{5, 3, 0, 0.0, 2.0, 0.0, 2.0},
        CountCase{2, 8, 0, 0.0, 2.0, 0.0, 2.0}, CountCase{4, 6, 0, 0.0, 2.0, 0.5, 1.5},
        CountCase{3, 7, 0, 0.0, 2.0, -1.0, 4.0},
        CountCase{3, 5, 1, 0.0, 2.0, 0.0, 2.0}, CountCase{5, 3, 1, 0.0, 2.0, 0.0, 2.0},
        CountCase{2, 8, 1, 0.0, 2.0, 0.0, 2.0}, CountCase{4, 6, 1, 0.0, 2.0, 0.5, 1.5}),
    [](const ::testing::TestParamInfo<CountCase>& info) {
      const CountCase& k = info.param;
      return "From" + std::to_string(k.n0) + "To" + std::to_string(k.n) + "Mode" + std::to_string(k.mode) +
             "Case" + std::to_string(info.index);
    });

// The sediment loop records the sediment volume in the water before the bed
// moves; the field is scaled back to it. Without a record (a regeneration
// outside a sediment run) the concentrations stay as the columns left them.
TEST(Transfer, ScalesToRecordedTotalsAndLeavesFieldWithoutThem) {
  for (const bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "totals recorded" : "no totals");
    ColumnCase g(2, 2);
    Model& m = g.m;
    g.oldColumn(1, 1, 3, 0.0, 2.0);
    g.newColumn(1, 11, 3, 0.0, 2.0);
    g.oldColumn(2, 4, 2, 0.0, 1.0);
    g.newColumn(2, 21, 4, 0.0, 1.0);
    if (recorded) m.sed.CconcTotal = {0.0, 0.05, 0.0};

    ASSERT_EQ(extrapolateToNewGrid(m), 0);
    if (recorded) {
      EXPECT_NEAR(g.waterVolume(1), 0.05, 1e-15);
      EXPECT_EQ(g.waterVolume(2), 0.0);  // a size recorded as none in the water
    } else {
      // Same cell count and depth: each cell keeps its old concentration.
      for (int t = 0; t < 3; ++t) {
        const double z = (t + 0.5) * 2.0 / 3;
        EXPECT_DOUBLE_EQ(m.Cconc(1, 11 + t), C(z));
        EXPECT_DOUBLE_EQ(m.Cconc(2, 11 + t), 2 * C(z));
      }
      EXPECT_GT(g.waterVolume(1), 0.0);
    }
  }
}

// Without a generation since the last transfer nothing moves.
TEST(Transfer, NothingMovesWithoutNewGrid) {
  ColumnCase g;
  Model& m = g.m;
  g.oldColumn(1, 1, 2, 0.0, 1.0);
  g.newColumn(1, 5, 3, 0.0, 1.0);
  m.Cxvel[5] = 7.0;
  m.Cconc(1, 5) = 0.25;
  m.grid.GridRegenerated = 0;
  ASSERT_EQ(extrapolateToNewGrid(m), 0);
  EXPECT_EQ(m.Cxvel[5], 7.0);
  EXPECT_EQ(m.Cconc(1, 5), 0.25);
  EXPECT_EQ(m.Bnocells_old[1], 2);
}

// Cell ranges from column tables that do not fit the arrays (a stale or
// damaged table) and links out of them are never followed; the other
// columns still move. Both fills of newly wet columns and the report run.
TEST(Transfer, ColumnsOutsideTheArraysAreLeftAlone) {
  for (const int mode3 : {1, 2}) {
    SCOPED_TRACE("F 147 value 3 = " + std::to_string(mode3));
    ColumnCase g(2, 1, [&](ControlVars& c) {
      c.ExtrapolateMode2 = mode3;
      c.RunLetter = 'D';
    });
    Model& m = g.m;
    m.flow.Iter = 2;
    const int last = static_cast<int>(m.Cxvel.size()) - 1;  // the last cell slot
    g.oldColumn(1, 1, 2, 0.0, 1.0);
    g.newColumn(1, 5, 3, 0.0, 1.0);
    g.oldColumn(2, 10, 3, 0.0, 1.0);
    g.newColumn(2, 20, 3, 0.0, 1.0);
    g.oldColumn(3, 30, 2, 0.0, 1.0);
    g.newColumn(3, 40, 2, 0.0, 1.0);
    g.newColumn(4, 50, 2, 0.0, 1.0);  // newly wet, on the edge of the structured grid
    // Column 1: its old cells would run past the arrays; column 2: its new ones.
    m.Bcellt_old[1] = last - 1;
    m.Bnocells_old[1] = 3;
    m.Bcellt[2] = last;
    m.Bnocells[2] = 3;
    for (int x : {5, 6, 7}) m.Cxvel[x] = 7.0;
    // Column 4 lies beside positions outside the structured tables, and its
    // east and west links lead out of the arrays; column 3 is south of it.
    m.Bkooi[4] = m.ctl.MaxI + 1;
    m.Bkooj[4] = m.ctl.MaxJ + 1;
    m.Bkooi[3] = m.ctl.MaxI + 1;
    m.Bkooj[3] = m.ctl.MaxJ;
    m.BcellIJ(m.ctl.MaxI + 1, m.ctl.MaxJ) = 3;
    m.BcellIJ(m.ctl.MaxI + 1, m.ctl.MaxJ + 1) = 4;
    m.Ccelle[50] = last + 5;
    m.Ccellw[50] = -3;
    m.Ccells[50] = 40;
    m.Ccelln[40] = 50;

    ASSERT_EQ(extrapolateToNewGrid(m), 0);
    for (int x : {5, 6, 7}) EXPECT_EQ(m.Cxvel[x], 7.0) << "cell " << x;
    EXPECT_DOUBLE_EQ(m.Cxvel[40], U(0.25));
    EXPECT_DOUBLE_EQ(m.Cxvel[41], U(0.75));
    // Column 4 is filled from column 3 alone (old or new bottom values).
    EXPECT_DOUBLE_EQ(m.Pres[50], P(0.25));
    EXPECT_DOUBLE_EQ(m.Pres[51], P(0.25));
  }
}

// A slide run with an extra last block 2: block 1 holds column 1 (cells 1,
// 2), block 2 column 2 (cells 3 .. 2 + n, half heights 1.5 / n).
struct SlideCase : ColumnCase {
  SlideCase(int slideMode, int offset)
      : ColumnCase(2, 1, [&](ControlVars& c) {
          c.SlideMode = slideMode;
          c.SlideBlockOffset = offset;
        }) {}
  void twoBlocks(int n, int n0) {
    auto& g = m.grid;
    g.NoBlocks = 2;
    g.blocks[1].bedstart = 1, g.blocks[1].bedend = 1;
    g.blocks[1].cellstart = 1, g.blocks[1].cellend = 2;
    g.blocks[2].bedstart = 2, g.blocks[2].bedend = 2;
    g.blocks[2].cellstart = 3, g.blocks[2].cellend = 2 + n;
    g.blocks[2].extra = 1;
    oldColumn(1, 101, 2, 0.0, 1.0);
    newColumn(1, 1, 2, 0.0, 1.0);
    oldColumn(2, 110, n0, -3.0, 3.0);
    newColumn(2, 3, n, -3.0, 3.0);
  }
};

// The columns of the extra block get the hydrostatic pressure under their
// tops, and its cells at or below the slide level are marked as held.
TEST(Transfer, ExtraBlockColumnsGetHydrostaticPressure) {
  SlideCase g(1, 0);
  Model& m = g.m;
  g.twoBlocks(3, 3);
  m.flow.Iter = 1;
  m.ctl.InnerIterations = 5;
  m.Bthixolevel[2] = -1.5;  // centres at -2.5, -1.5 and -0.5 m
  ASSERT_EQ(extrapolateToNewGrid(m), 0);
  EXPECT_EQ(m.Cmark[3], -2);
  EXPECT_EQ(m.Cmark[4], -2);
  EXPECT_EQ(m.Cdebug[4], 0.0);
  EXPECT_EQ(m.Cmark[5], 2);
  EXPECT_EQ(m.Cdebug[5], 1.2);
  EXPECT_EQ(m.Cmark[1], 0);  // block 1 is no extra block
  EXPECT_DOUBLE_EQ(m.Pres[5], 9810.0 * 0.5);
  EXPECT_DOUBLE_EQ(m.Pres[4], 9810.0 * 1.5);
  EXPECT_DOUBLE_EQ(m.Pres[3], 9810.0 * 2.5);
  EXPECT_DOUBLE_EQ(m.Pres[1], P(0.25));  // block 1 keeps the transferred pressure
}

// With F 339 the cells above the bottom cell of block 2 come from the old
// cells that followed the old bottom cell (o1, kept in Bwork5d8).
TEST(Transfer, CellsAboveBottomOfBlockTwo) {
  struct Case {
    const char* name;
    int n0, o1;
  };
  for (const Case& k : {Case{"same count", 3, 111}, Case{"no old second cell", 4, 0}, Case{"mean", 4, 111}}) {
    SCOPED_TRACE(k.name);
    SlideCase g(2, 1);
    Model& m = g.m;
    g.twoBlocks(3, k.n0);
    m.Bwork5d8[2] = k.o1;
    ASSERT_EQ(extrapolateToNewGrid(m), 0);
    const double zOld1 = -3.0 + 1.5 * 3.0 / k.n0;  // centre of the old second cell
    if (k.n0 == 3) {
      EXPECT_DOUBLE_EQ(m.Cxvel[4], U(zOld1));
      EXPECT_DOUBLE_EQ(m.Pres[5], P(zOld1 + 1.0));
      EXPECT_DOUBLE_EQ(m.Pres[3], 9810.0 * 2.5);
    } else if (k.o1 < 2) {
      for (int c : {3, 4, 5}) {
        EXPECT_EQ(m.Cxvel[c], 0.0);
        EXPECT_EQ(m.Czvel[c], 0.0);
      }
      EXPECT_DOUBLE_EQ(m.Pres[5], 9810.0 * 0.5);
      EXPECT_DOUBLE_EQ(m.Pres[4], 9810.0 * 1.5);
      EXPECT_DOUBLE_EQ(m.Pres[3], 9810.0 * 2.5);
    } else {
      // The mean of old cells 111..113, whose centres average -1.125 m.
      for (int c : {4, 5}) {
        EXPECT_DOUBLE_EQ(m.Cxvel[c], U(-1.125));
        EXPECT_DOUBLE_EQ(m.Cyvel[c], V(-1.125));
      }
      EXPECT_EQ(m.Cxvel[3], 0.0);
    }
    // The second cells of this grid, for the next one.
    EXPECT_EQ(m.Bwork5d8[1], 0);
    EXPECT_EQ(m.Bwork5d8[2], 4);
  }
}

TEST(Transfer, HalfHeightsThatAreNoNumbersEndTheRun) {
  SlideCase g(2, 1);
  Model& m = g.m;
  g.twoBlocks(3, 4);
  m.Bwork5d8[2] = 111;
  m.Ckdist[112] = std::numeric_limits<double>::quiet_NaN();
  try {
    extrapolateToNewGrid(m);
    FAIL() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -8);
  }
  const std::string log = m.log.contents();
  const std::string tail = "Error in extrapolation, AAA\n\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

}  // namespace
}  // namespace nivra
