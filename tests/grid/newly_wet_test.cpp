// Newly wet columns after a regeneration: filled from the old bottom cells
// of their wet neighbours (the default), from neighbours filled in an
// earlier pass, or from the new values of the bottom cell's neighbours
// (F 147 value 3 = 2); and the run-letter D report of columns left without
// a pressure and of steep pressure jumps next to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// The seven values a filled cell takes.
struct Flow {
  double u, v, w, p, k, eps, invAp;
};

// Columns laid by hand at structured positions: every column is 1 m deep
// with even cells, 1 m wide in plan; new cells are numbered from 1 in the
// order the columns are laid, old cells from 150.
struct WetCase : test::SizedModel {
  int nextNew = 1, nextOld = 150;

  explicit WetCase(const std::function<void(ControlVars&)>& options = {})
      : SizedModel({.maxI = 8, .maxJ = 8, .maxK = 20, .cells = 300, .surfaces = 1000, .points = 1000},
                   test::Arrays::All, [&](Model& m) {
                     m.ctl.TimeStep = 1.0;  // transient: the old-value arrays exist
                     m.ctl.NoSizes = 2;
                     if (options) options(m.ctl);
                   }) {
    m.grid.GridRegenerated = 1;
  }

  // Column at (i, j) with n0 cells in the old grid and n in the new one.
  int column(int i, int j, int n0, int n) {
    const int b = ++m.grid.NoColumns;
    m.BcellIJ(i, j) = b;
    m.Bkooi[b] = i;
    m.Bkooj[b] = j;
    m.Bcellt_old[b] = n0 > 0 ? nextOld : 0;
    m.Bnocells_old[b] = n0;
    m.Bdepth_old[b] = n0 > 0 ? 1.0 : 0.0;
    for (int t = 0; t < n0; ++t) m.Cwork404[nextOld + t] = 0.5 / n0;
    nextOld += n0;
    m.Bcellt[b] = n > 0 ? nextNew : 0;
    m.Bnocells[b] = n;
    m.Bdepth[b] = n > 0 ? 1.0 : 0.0;
    for (int t = 0; t < n; ++t) {
      const int c = nextNew + t;
      m.Ckdist[c] = 0.5 / n;
      m.Cidist[c] = m.Cjdist[c] = 0.5;
      m.Czcenter[c] = (t + 0.5) / n;
      m.Cvol[c] = 1.0 / n;
      m.Ccellb[c] = t > 0 ? c - 1 : 0;
      m.Ccellt[c] = t < n - 1 ? c + 1 : 0;
      m.Cbedcell[c] = b;
    }
    nextNew += n;
    m.grid.NoCells = nextNew - 1;
    return b;
  }

  // Links the bottom cells of side-by-side wet columns, as the generator
  // links neighbouring cells.
  void linkBottoms() {
    for (int b = 1; b <= m.grid.NoColumns; ++b) {
      const int c = m.Bcellt[b], i = m.Bkooi[b], j = m.Bkooj[b];
      if (c == 0) continue;
      if (const int e = m.BcellIJ(i + 1, j); e > 0 && m.Bcellt[e] > 0) {
        m.Ccelle[c] = m.Bcellt[e];
        m.Ccellw[m.Bcellt[e]] = c;
      }
      if (const int n = m.BcellIJ(i, j + 1); n > 0 && m.Bcellt[n] > 0) {
        m.Ccelln[c] = m.Bcellt[n];
        m.Ccells[m.Bcellt[n]] = c;
      }
    }
  }

  // Every old cell of column b holds the values f.
  void oldField(int b, const Flow& f) {
    for (int o = m.Bcellt_old[b]; o < m.Bcellt_old[b] + m.Bnocells_old[b]; ++o) {
      m.Cxvel_old[o] = f.u, m.Cyvel_old[o] = f.v, m.Czvel_old[o] = f.w;
      m.Pres_old[o] = f.p, m.Ckinen_old[o] = f.k, m.Cepsilon_old[o] = f.eps, m.Cwork3e4[o] = f.invAp;
    }
  }
  // Every new cell of column b holds the values f and some sediment.
  void newField(int b, const Flow& f) {
    for (int c = m.Bcellt[b]; c < m.Bcellt[b] + m.Bnocells[b]; ++c) {
      m.Cxvel[c] = f.u, m.Cyvel[c] = f.v, m.Czvel[c] = f.w;
      m.Pres[c] = f.p, m.Ckinen[c] = f.k, m.Cepsilon[c] = f.eps, m.CinvAp[c] = f.invAp;
      for (int s = 0; s <= m.ctl.NoSizes; ++s) m.Cconc(s, c) = 0.01 * (s + 1);
    }
  }

  // Every cell of column b holds f (without its velocities when
  // `velocities` is false) and, when `noSediment`, no sediment.
  void expectColumn(int b, const Flow& f, bool noSediment = true, bool velocities = true) const {
    for (int c = m.Bcellt[b]; c < m.Bcellt[b] + m.Bnocells[b]; ++c) {
      SCOPED_TRACE("cell " + std::to_string(c));
      if (velocities) {
        EXPECT_DOUBLE_EQ(m.Cxvel[c], f.u);
        EXPECT_DOUBLE_EQ(m.Cyvel[c], f.v);
        EXPECT_DOUBLE_EQ(m.Czvel[c], f.w);
      }
      EXPECT_DOUBLE_EQ(m.Pres[c], f.p);
      EXPECT_DOUBLE_EQ(m.Ckinen[c], f.k);
      EXPECT_DOUBLE_EQ(m.Cepsilon[c], f.eps);
      EXPECT_DOUBLE_EQ(m.CinvAp[c], f.invAp);
      if (noSediment) {
        for (int s = 0; s <= m.ctl.NoSizes; ++s) EXPECT_EQ(m.Cconc(s, c), 0.0) << "size " << s;
      }
    }
  }
};

// The old bottom values of two columns that were wet before, and the value
// left in a column that nothing fills.
constexpr Flow West{1.0, 0.5, 0.1, 2000.0, 0.02, 0.004, 0.3};
constexpr Flow East{3.0, -0.5, -0.3, 1000.0, 0.04, 0.002, 0.1};
constexpr Flow Stale{3.0, 3.0, 3.0, 77.0, 0.7, 0.07, 0.5};

// A newly wet column filled from the counted neighbours whose values are
// summed in `sum` (q of them): the mean pressure, 1/Ap, k and epsilon, 0.2
// times the summed velocities (default F 147).
Flow filled(const Flow& sum, int q) {
  return {0.2 * sum.u, 0.2 * sum.v, 0.2 * sum.w, sum.p / q, sum.k / q, sum.eps / q, sum.invAp / q};
}
Flow plus(const Flow& a, const Flow& b) {
  return {a.u + b.u, a.v + b.v, a.w + b.w, a.p + b.p, a.k + b.k, a.eps + b.eps, a.invAp + b.invAp};
}
Flow withPressure(Flow f, double p) {
  f.p = p;
  return f;
}

// The layout of the old-values fill: X (4, 3) is newly wet between W (3, 3)
// and E (5, 3), wet before, with the dry column (4, 4) north of it; a chain
// A (2, 6) wet before, then B (3, 6) and C (4, 6) newly wet, B numbered
// first; Z (7, 1) newly wet and alone.
struct Layout {
  int w, x, e, a, b, c, z;
};
Layout layOut(WetCase& g) {
  Layout l{};
  l.w = g.column(3, 3, 2, 2);
  l.x = g.column(4, 3, 0, 3);
  g.column(4, 4, 0, 0);
  l.e = g.column(5, 3, 2, 2);
  l.a = g.column(2, 6, 1, 1);
  l.b = g.column(3, 6, 0, 2);
  l.c = g.column(4, 6, 0, 3);
  l.z = g.column(7, 1, 0, 2);
  g.linkBottoms();
  g.oldField(l.w, West);
  g.oldField(l.e, East);
  g.oldField(l.a, West);
  for (int b : {l.x, l.b, l.c, l.z}) g.newField(b, Stale);
  return l;
}

TEST(NewlyWet, FilledFromOldBottomCellsOfNeighboursWetBefore) {
  enum class Chain { Converged, TwoPasses, FromAOnly, NotFilled };
  struct Case {
    const char* name;
    int mode3, passes;
    bool xFilled;
    Chain chain;
  };
  for (const Case& k : {Case{"default", 1, 20, true, Chain::Converged},
                        Case{"two passes", 1, 2, true, Chain::TwoPasses},
                        Case{"old values only", 0, 20, true, Chain::FromAOnly},
                        Case{"one pass", 1, 1, true, Chain::FromAOnly},
                        Case{"no passes", 1, 0, false, Chain::NotFilled}}) {
    SCOPED_TRACE(k.name);
    WetCase g([&](ControlVars& c) {
      c.ExtrapolateMode2 = k.mode3;
      c.ExtrapolateIterations = k.passes;
    });
    const Layout l = layOut(g);
    ASSERT_EQ(extrapolateToNewGrid(g.m), 0);

    // X: 0.2 x the sum of the two old bottom velocities and the mean
    // pressure, k, epsilon and 1/Ap, in all three cells, and no sediment.
    const Flow unfilled = withPressure(Stale, 0.0);
    if (k.xFilled)
      g.expectColumn(l.x, filled(plus(West, East), 2));
    else
      g.expectColumn(l.x, unfilled, false);

    // The chain: B takes A's old values in the first pass; C, beside B
    // only, counts B's new values from the second pass on (and B then C's,
    // so their velocities settle over the passes while the means stay A's).
    const Flow fromA = filled(West, 1);
    switch (k.chain) {
      case Chain::Converged:
        g.expectColumn(l.b, fromA, true, false);
        g.expectColumn(l.c, fromA, true, false);
        break;
      case Chain::TwoPasses:
        g.expectColumn(l.b, fromA);
        g.expectColumn(l.c, filled(fromA, 1));
        break;
      case Chain::FromAOnly:
        g.expectColumn(l.b, fromA);
        g.expectColumn(l.c, unfilled, false);
        break;
      case Chain::NotFilled:
        g.expectColumn(l.b, unfilled, false);
        g.expectColumn(l.c, unfilled, false);
        break;
    }
    // Z has no neighbour: it keeps its values, without pressure.
    g.expectColumn(l.z, unfilled, false);
  }
}

// F 147 value 3 = 2: the new values of the bottom cell's neighbours count;
// a column filled earlier in a pass counts for later columns of the same
// pass, and a column with no neighbour under pressure stays at rest.
TEST(NewlyWet, FilledFromNewValuesAlongAChain) {
  for (const int passes : {1, 0}) {
    SCOPED_TRACE("passes " + std::to_string(passes));
    WetCase g([&](ControlVars& c) {
      c.ExtrapolateMode2 = 2;
      c.ExtrapolateIterations = passes;
    });
    Model& m = g.m;
    const int a = g.column(2, 3, 2, 2);  // wet before
    const int b = g.column(3, 3, 0, 3);
    const int c = g.column(4, 3, 0, 2);
    const int z = g.column(7, 6, 0, 2);
    g.linkBottoms();
    g.oldField(a, West);
    for (int col : {b, c, z}) g.newField(col, Stale);
    ASSERT_EQ(extrapolateToNewGrid(m), 0);

    g.expectColumn(a, West, false);  // moved cell by cell from the old grid
    const Flow rest{0, 0, 0, 0, 0, 0, 0};
    if (passes == 1) {
      const Flow fb = filled(West, 1);
      g.expectColumn(b, fb);
      g.expectColumn(c, filled(fb, 1));
    } else {
      g.expectColumn(b, rest);
      g.expectColumn(c, rest);
    }
    g.expectColumn(z, rest);
  }
}

// F 147 values 4 to 6 scale the velocities, k and epsilon.
TEST(NewlyWet, FactorsOnVelocityKAndEpsilon) {
  WetCase g([](ControlVars& c) {
    c.ExtrapolateFactor = 0.5;
    c.ExtrapolateFactor2 = 2.0;
    c.ExtrapolateFactor3 = 0.25;
  });
  const Layout l = layOut(g);
  ASSERT_EQ(extrapolateToNewGrid(g.m), 0);
  const Flow sum = plus(West, East);
  g.expectColumn(l.x, {0.5 * sum.u, 0.5 * sum.v, 0.5 * sum.w, sum.p / 2, 2.0 * sum.k / 2, 0.25 * sum.eps / 2,
                       sum.invAp / 2});
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The run-letter D report: a newly wet column left without a pressure, and
// a pressure jump to a neighbour of a newly wet column.
TEST(NewlyWet, PressureReportWithRunLetterD) {
  struct Case {
    const char* name;
    char letter;
    int slideMode;
    bool error, warning;
  };
  for (const Case& k : {Case{"debug run", 'D', 0, true, true}, Case{"ordinary run", 'N', 0, false, false},
                        Case{"slide run before block 2", 'D', 1, false, true}}) {
    SCOPED_TRACE(k.name);
    WetCase g([&](ControlVars& c) {
      c.RunLetter = k.letter;
      c.SlideMode = k.slideMode;
    });
    Model& m = g.m;
    m.flow.Iter = 7;
    m.grid.NoBlocks = 2;
    m.grid.blocks[2].bedstart = 10;
    const int below = g.column(3, 2, 1, 1);  // cell 1, old cell 150
    const int wet = g.column(3, 3, 0, 2);    // cells 2, 3: newly wet, no pressure
    g.linkBottoms();
    m.Pres[1] = 50000.0;
    m.Pres_old[150] = 400.0;
    const std::string before = m.log.contents();
    extrapolatePressure(m);
    const std::string added = m.log.contents().substr(before.size());
    ASSERT_EQ(wet, 2);
    ASSERT_EQ(below, 1);
    const std::string around =
        "Iter 7, Grid no. [3,3]\n"
        "Bcellt_old(2) = 0, Bnocells_old = 0, Bnocells = 2\n"
        "Bcellt_old, Pres_old, n = 0, 0.000000\n"
        "Bcellt_old, Pres_old, s = 150, 400.000000\n"
        "Bcellt_old, Pres_old, e = 0, 0.000000\n"
        "Bcellt_old, Pres_old, w = 0, 0.000000\n"
        "\n";
    const std::string hint = "The problem could be due to the choise on the F 147 data set in the control file.\n";
    const std::string error = "Error in extrapolation, non-interpolated pressure\n" + hint +
                              "BCell = 2, pointbed = 2, Cellno = 2\n"
                              "Pres = 0.000000, Pres_old = 0.000000\n" +
                              around;
    // The gradient to the south: 0.0001 x 50000 / (0.5 + 0.5) = 5.
    const std::string warning = "Warning in extrapolation, too high pressure gradients-south\n" + hint +
                                "BCell = 2, pointbed = 2, Cellno = 2, grad = 5.000000\n"
                                "Pres = 0.000000, Pres_old = 0.000000, Pres_s = 50000.000000\n" +
                                around;
    EXPECT_EQ(added, (k.error ? error : "") + (k.warning ? warning : ""));
  }
}

// The transfer reports only from the second outer iteration on, and
// without the F 147 hint for value 3 = 2.
TEST(NewlyWet, ReportFollowsIterationAndMode) {
  for (const int iter : {1, 2}) {
    WetCase g([](ControlVars& c) {
      c.RunLetter = 'D';
      c.ExtrapolateMode2 = 2;
    });
    Model& m = g.m;
    m.flow.Iter = iter;
    g.column(7, 6, 0, 2);  // alone: stays without pressure
    const std::string before = m.log.contents();
    ASSERT_EQ(extrapolateToNewGrid(m), 0);
    const std::string added = m.log.contents().substr(before.size());
    if (iter == 1) {
      EXPECT_EQ(added, "");
    } else {
      EXPECT_EQ(added.rfind("Error in extrapolation, non-interpolated pressure\nBCell = 1, pointbed = 1, Cellno = 1\n",
                            0),
                0u)
          << added;
      EXPECT_TRUE(endsWith(added, "w = 0, 0.000000\n\n"));
    }
  }
}

}  // namespace
}  // namespace nivra
