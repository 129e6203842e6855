// The bed change of a time step on a channel made by the grid generator:
// the column bed changes reach the grid points in shares that keep the
// volume, corners on the non-erodible level pass their share on, and the
// grid is generated anew every F 99 steps with the suspended mass booked.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "grid/columns.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/not_available.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/bedchange/bed_change_column.h"
#include "sediment/sediment.h"
#include "support/fatal_exit.h"
#include "support/generated_channel.h"

namespace nivra {
namespace {

constexpr double Surface = 1.0;  // water level over a bed at 0
constexpr double Rock = -100.0;  // non-erodible level no test reaches unless it says so

// A channel of ni x nj grid points (cell columns 2..ni by 2..nj) on a
// flat bed at 0; `x` places grid line i along the channel (uneven widths
// when the test asks). The bed changes of the columns are the test's.
struct BedChannel : test::Channel {
  BedChannel(int ni, int nj, const std::function<double(int)>& x = {})
      : Channel(ni, nj, 4, 2.0, 1.0, [](double, double) { return 0.0; }, Surface) {
    if (x)
      for (int i = 1; i <= ni; ++i)
        for (int j = 1; j <= nj; ++j) m.Xgrid(i, j) = x(i);
    generate();
    EXPECT_GE(rebuildColumnTables(m), NotAvailable);
    m.grid.blocks[1].active = 1;
    m.ctl.F222Option = 0;  // the block edges have their own tests
    m.ctl.F99Option = 1000;
    m.flow.Iter = 2;       // no regeneration unless a test asks for one
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) m.BedIJ(3, i, j) = Rock;
  }
  int column(int i, int j) const { return m.BcellIJ(i, j); }
  void setMoves(const std::function<double(int, int)>& d) {
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) m.Bedmove[column(i, j)] = d(i, j);
  }
  // The columns (i, j) that share grid point (pi, pj).
  template <class Fn>
  void columnsAt(int pi, int pj, Fn&& fn) const {
    for (int i : {pi, pi + 1})
      for (int j : {pj, pj + 1})
        if (i >= 2 && i <= ni && j >= 2 && j <= nj) fn(i, j);
  }
  // The plan area a grid point stands for: a quarter of each of its columns.
  double tributaryArea(int pi, int pj) const {
    double a = 0.0;
    columnsAt(pi, pj, [&](int i, int j) { a += 0.25 * planArea(i, j); });
    return a;
  }
  // Mass of sediment per bulk volume of bed (kg/m3).
  double bulkDensity() const { return 1000.0 * m.ctl.SedDensity * m.ctl.F26Value; }
};

double moveOf(int i, int j) { return 0.001 * (i + 7 * j) * (i % 2 == 0 ? 1.0 : 0.6); }

// Every point moves by the mean of the moves of the columns around it
// (interior four, outer edge two, grid corner one); with F 396 each column
// gives its four corners the same move, which takes the column's volume
// (a quarter of its move inside, more where corners stand for less area).
TEST(BedChange, ColumnMovesReachThePointsByTheirShares) {
  for (int uniform : {0, 1})
    for (double sign : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << "F 396 " << uniform << " sign " << sign);
      BedChannel t(7, 5);
      Model& m = t.m;
      m.ctl.F396Option = uniform;
      t.setMoves([&](int i, int j) { return sign * moveOf(i, j); });
      ASSERT_EQ(bedchange(m), 0) << t.log();
      for (int pi = 1; pi <= t.ni; ++pi)
        for (int pj = 1; pj <= t.nj; ++pj) {
          double sum = 0.0, even = 0.0;
          int n = 0;
          t.columnsAt(pi, pj, [&](int i, int j) {
            sum += sign * moveOf(i, j), ++n;
            // column (i, j)'s corners stand for sum(T_k) / 4 together
            double corners = 0.0;
            for (int ci : {i - 1, i})
              for (int cj : {j - 1, j}) corners += t.tributaryArea(ci, cj);
            even += sign * moveOf(i, j) * t.planArea(i, j) / corners;
          });
          const double expected = uniform ? even : sum / n;
          EXPECT_NEAR(m.Zgrid(pi, pj, 1), expected, 1e-15) << pi << " " << pj;
          EXPECT_EQ(m.BedIJ(1, pi, pj), m.Zgrid(pi, pj, 1)) << pi << " " << pj;
        }
      EXPECT_EQ(m.sed.BedMoveDefAbs, 0.0);
    }
}

// The corner weights of a column are the plan areas the corners stand
// for: the columns around each corner, those off the block counting
// nothing. Over columns of unequal areas every weight is, to the last bit,
// the sum the column always took, from its own area through the one
// across i and the one across j to the diagonal, so that a run keeps its
// figures whichever step weighs its points.
TEST(BedChange, TheCornerWeightsAreTheAreasAroundTheCornersSummedFromTheColumn) {
  BedChannel t(7, 5, [](int i) { return 2.0 * i + 0.15 * i * i; });
  Model& m = t.m;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0.3, 3.0);
  for (int i = 2; i <= t.ni; ++i)
    for (int j = 2; j <= t.nj; ++j) m.m_armap(i, j) = t.planArea(i, j) * u(rng);
  const Block& blk = m.grid.blocks[1];
  const auto area = [&](int i, int j) {
    return i >= blk.istart && i <= blk.iend && j >= blk.jstart && j <= blk.jend ? m.m_armap(i, j) : 0.0;
  };
  for (int i = 2; i <= t.ni; ++i)
    for (int j = 2; j <= t.nj; ++j) {
      ColumnMove cm;
      cm.i = i, cm.j = j, cm.A = m.m_armap(i, j);
      areaWeights(m, BlockRange{blk.istart, blk.iend, blk.jstart, blk.jend}, cm);
      for (int k = 0; k < 4; ++k) {
        const int di = CornerDi[k] == 0 ? 1 : -1, dj = CornerDj[k] == 0 ? 1 : -1;  // towards the corner's other columns
        const double sum = cm.A + area(i + di, j) + area(i, j + dj) + area(i + di, j + dj);
        EXPECT_EQ(cm.W[k], sum) << "column " << i << "," << j << " corner " << k + 1;
        EXPECT_EQ(cm.T[k], cm.W[k]);
      }
    }
}

// On columns of uneven widths, with erosion down to a non-erodible level
// that some corners reach: the volume the points moved (each over the
// area it stands for) is the volume of the columns' changes less what
// was booked as defect.
TEST(BedChange, PointsMoveTheColumnVolumeLessTheDefect) {
  BedChannel t(8, 5, [](int i) { return 2.0 * i + 0.15 * i * i; });
  Model& m = t.m;
  for (int i = 1; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j) m.BedIJ(3, i, j) = (i + j) % 3 == 0 ? -0.004 : Rock;
  t.setMoves([](int i, int j) { return (i + 2 * j) % 4 == 0 ? 0.003 * j : -0.002 * (i + j); });
  ASSERT_EQ(bedchange(m), 0) << t.log();

  double columns = 0.0, points = 0.0;
  for (int i = 2; i <= t.ni; ++i)
    for (int j = 2; j <= t.nj; ++j) columns += m.Bedmove[t.column(i, j)] * t.planArea(i, j);
  for (int pi = 1; pi <= t.ni; ++pi)
    for (int pj = 1; pj <= t.nj; ++pj) {
      points += m.Zgrid(pi, pj, 1) * t.tributaryArea(pi, pj);
      EXPECT_GE(m.Zgrid(pi, pj, 1), m.BedIJ(3, pi, pj) - 1e-15) << pi << " " << pj;
    }
  const double defect = m.sed.BedMoveMass / t.bulkDensity();
  EXPECT_GT(m.sed.BedMoveDefAbs, 0.0) << "the non-erodible level was to stop some erosion";
  EXPECT_LT(defect, 0.0);
  EXPECT_NEAR(points, columns - defect, 1e-12 * std::fabs(columns));
}

// One eroding column of area A among columns that stay: a corner on the
// non-erodible level keeps its level and the other three take the move;
// with all four on it the ring of points around them (the corners of the
// neighbouring columns) gives the erosion, and only where they stand on it
// too is the whole move defect. Either way the points moved the column's
// volume less the defect.
TEST(BedChange, CornersOnTheNonErodibleLevelPassTheirShareOn) {
  struct Case {
    const char* name;
    int onRock;  // corners (NE, SE, SW, NW) on the rock, first ones of the list
    bool ringOnRock;
  } cases[] = {{"none", 0, false}, {"one", 1, false}, {"three", 3, false}, {"all four", 4, false},
               {"all four and the ring", 4, true}};
  const int corners[4][2] = {{4, 3}, {4, 2}, {3, 2}, {3, 3}};  // column (4, 3)
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BedChannel t(6, 5);
    Model& m = t.m;
    if (k.ringOnRock)
      for (int i = 2; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) m.BedIJ(3, i, j) = 0.0;
    for (int q = 0; q < k.onRock; ++q) m.BedIJ(3, corners[q][0], corners[q][1]) = 0.0;
    const double d = -0.01;
    t.setMoves([&](int i, int j) { return i == 4 && j == 3 ? d : 0.0; });
    ASSERT_EQ(bedchange(m), 0) << t.log();
    const double A = t.planArea(4, 3);
    for (int q = 0; q < 4; ++q) {
      const double z = m.Zgrid(corners[q][0], corners[q][1], 1);
      if (q < k.onRock) EXPECT_EQ(z, 0.0) << "corner " << q + 1;
      else EXPECT_LT(z, 0.0) << "corner " << q + 1;
    }
    double volume = 0.0;
    for (int pi = 1; pi <= t.ni; ++pi)
      for (int pj = 1; pj <= t.nj; ++pj) volume += m.Zgrid(pi, pj, 1) * t.tributaryArea(pi, pj);
    // The rounds stop once less than 1e-9 m is left over the column, and
    // that rest is booked too.
    const double defect = m.sed.BedMoveMass / t.bulkDensity();
    EXPECT_NEAR(defect, k.ringOnRock ? d * A : 0.0, 1e-9 * A);
    EXPECT_NEAR(m.sed.BedMoveDefAbs, -m.sed.BedMoveMass, 1e-15);
    EXPECT_NEAR(volume, d * A - defect, 1e-12 * A * std::fabs(d));
    if (k.onRock == 4 && !k.ringOnRock) {
      EXPECT_LT(m.Zgrid(2, 1, 1), 0.0) << "the ring gives";
    }
    // points beyond the ring are left alone
    EXPECT_EQ(m.Zgrid(1, 1, 1), 0.0);
    EXPECT_EQ(m.Zgrid(6, 5, 1), 0.0);
  }
}

// Columns that do not move: a move of at most 1e-12 m, and a dry column.
TEST(BedChange, TinyMovesAndDryColumnsLeaveTheirCorners) {
  BedChannel t(5, 4);
  Model& m = t.m;
  t.setMoves([](int i, int j) { return i == 3 && j == 3 ? 1e-12 : i == 4 && j == 3 ? 0.05 : 0.0; });
  m.Bcellt[t.column(4, 3)] = 0;
  ASSERT_EQ(bedchange(m), 0) << t.log();
  for (int pi = 1; pi <= t.ni; ++pi)
    for (int pj = 1; pj <= t.nj; ++pj) EXPECT_EQ(m.Zgrid(pi, pj, 1), 0.0) << pi << " " << pj;
}

// Mode 1 of F 205 weights the corners by their levels: erosion takes most
// from the highest corner, deposition puts most in the lowest, each share
// worked out by hand for a column whose neighbours all have its area
// (corner weights 4A before the weighting).
TEST(BedChange, LevelWeightingErodesHighAndFillsLowCorners) {
  const double z[4] = {0.3, 0.2, 0.0, 0.1};  // NE, SE, SW, NW of column (4, 3)
  const int corners[4][2] = {{4, 3}, {4, 2}, {3, 2}, {3, 3}};
  for (double d : {-0.01, 0.01}) {
    SCOPED_TRACE(d);
    BedChannel t(6, 5);
    Model& m = t.m;
    m.ctl.F205Value1 = 1;
    m.ctl.F205Value2 = 2.0;
    for (int q = 0; q < 4; ++q) m.Zgrid(corners[q][0], corners[q][1], 1) = z[q];
    t.setMoves([&](int i, int j) { return i == 4 && j == 3 ? d : 0.0; });
    ASSERT_EQ(bedchange(m), 0) << t.log();
    // f = (0.3 - z) / 0.3 + 2 for erosion, z / 0.3 + 2 for deposition; the
    // weights 4A f shape the shares and the four corners (each standing for
    // 4A) take the column's volume |d| A: corner k |d| (1 / f_k) / sum(1 / f).
    double f[4], sum = 0.0, volume = 0.0;
    for (int q = 0; q < 4; ++q) sum += 1.0 / (f[q] = (d < 0 ? 0.3 - z[q] : z[q]) / 0.3 + 2.0);
    for (int q = 0; q < 4; ++q) {
      const double moved = m.Zgrid(corners[q][0], corners[q][1], 1) - z[q];
      EXPECT_NEAR(moved, d / f[q] / sum, 1e-14) << q;
      volume += moved * t.tributaryArea(corners[q][0], corners[q][1]);
    }
    EXPECT_NEAR(volume, d * t.planArea(4, 3), 1e-14);
  }
}

// The weightings of F 205 and the corner limit of F 163 on column (4, 3)
// of 2 m x 1 m, all of whose neighbours have its area, each worked out by
// hand. Seen from the column centre the corners lie at (+1, +0.5) NE,
// (+1, -0.5) SE, (-1, -0.5) SW and (-1, +0.5) NW, all at the cosine
// q = 1 / sqrt(1.25) to the x axis. Where the weights 4A are scaled by
// factors f_k, they shape the shares and the corners take the column's
// volume: corner k |d| (1 / f_k) / sum(1 / f); where multipliers w_k scale
// the shares it takes |d| w_k / 4.
TEST(BedChange, WeightingsAndLimitsShiftTheSharesBetweenCorners) {
  const double q = 1.0 / std::sqrt(1.25);
  const auto weighted = [](double d, std::array<double, 4> f) {
    const double sum = 1 / f[0] + 1 / f[1] + 1 / f[2] + 1 / f[3];
    std::array<double, 4> mv;
    for (int k = 0; k < 4; ++k) mv[k] = d / f[k] / sum;
    return mv;
  };
  const auto multiplied = [](double d, std::array<double, 4> w) {
    return std::array<double, 4>{d * w[0] / 4, d * w[1] / 4, d * w[2] / 4, d * w[3] / 4};
  };
  const double quarter = 0.25;
  struct Case {
    const char* name;
    double d;
    std::function<void(Model&, int)> setup;  // with the reference cell
    std::array<double, 4> moves;             // NE, SE, SW, NW
    double tolerance;
  } cases[] = {
      // the flow along +x: the corners upstream of the centre (SW, NW) weigh more, take less
      {"mode 5, deposition", 0.01, [](Model& m, int c) { m.ctl.F205Value1 = 5, m.Cxvel[c] = 0.5; },
       weighted(0.01, {1, 1, 1 + q, 1 + q}), 1e-15},
      {"mode 6, erosion", -0.01, [](Model& m, int c) { m.ctl.F205Value1 = 6, m.Cxvel[c] = 0.5; },
       weighted(-0.01, {1, 1, 1 + q, 1 + q}), 1e-15},
      {"mode 6, deposition", 0.01, [](Model& m, int c) { m.ctl.F205Value1 = 6, m.Cxvel[c] = 0.5; },
       {quarter * 0.01, quarter * 0.01, quarter * 0.01, quarter * 0.01}, 1e-15},
      // the bed tilted with its plan normal along +x (0.3): deposition
      // favours the corners the normal points to, erosion the others
      {"mode 9, deposition", 0.01,
       [](Model& m, int c) { m.ctl.F205Value1 = 9, m.Fvec_x[m.Csurfb[c]] = 0.3, m.Fvec_y[m.Csurfb[c]] = 0.0; },
       multiplied(0.01, {1 + 0.3 / 1.23 * q, 1 + 0.3 / 1.23 * q, 1 - 0.3 / 1.23 * q, 1 - 0.3 / 1.23 * q}), 1e-15},
      {"mode 9, erosion", -0.01,
       [](Model& m, int c) { m.ctl.F205Value1 = 9, m.Fvec_x[m.Csurfb[c]] = 0.3, m.Fvec_y[m.Csurfb[c]] = 0.0; },
       multiplied(-0.01, {1 - q, 1 - q, 1 + q, 1 + q}), 1e-15},
      // mode 11 weights erosion by the levels only where the water is deep enough
      {"mode 11, deep", -0.01,
       [](Model& m, int) { m.ctl.F205Value1 = 11, m.Zgrid(4, 3, 1) = 0.2; },
       weighted(-0.01, {2.0, 3.0, 3.0, 3.0}), 1e-15},
      {"mode 11, shallow", -0.01,
       [](Model& m, int) { m.ctl.F205Value1 = 11, m.Zgrid(4, 3, 1) = 0.2, m.ctl.MinDepth2 = 0.96; },
       {-0.0025, -0.0025, -0.0025, -0.0025}, 1e-15},
      // F 163 1: a dry corner takes no deposition, the other three share it
      {"F 163 1, dry NE corner", 0.01,
       [](Model& m, int) { m.ctl.F163Option = 1, m.Zgrid(4, 3, m.ctl.MaxK) = m.Zgrid(4, 3, 1); },
       {0.0, 0.01 / 3, 0.01 / 3, 0.01 / 3}, 1e-9},
  };
  const int corners[4][2] = {{4, 3}, {4, 2}, {3, 2}, {3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BedChannel t(6, 5);
    Model& m = t.m;
    const int c = static_cast<int>(m.Zgrid(4, 3, 0));
    k.setup(m, c);
    double z[4];
    for (int q2 = 0; q2 < 4; ++q2) z[q2] = m.Zgrid(corners[q2][0], corners[q2][1], 1);
    t.setMoves([&](int i, int j) { return i == 4 && j == 3 ? k.d : 0.0; });
    ASSERT_EQ(bedchange(m), 0) << t.log();
    for (int q2 = 0; q2 < 4; ++q2)
      EXPECT_NEAR(m.Zgrid(corners[q2][0], corners[q2][1], 1) - z[q2], k.moves[q2], k.tolerance) << "corner " << q2 + 1;
  }
}

// A column whose erosion no corner can take is reported with F 1 S: its
// position, remainder, move and area, and each corner's move, weight and
// limit. Moves that are not numbers are reported with F 369 1; the bed
// levels they leave then stop the run.
TEST(BedChange, RemaindersAndBrokenMovesAreReported) {
  BedChannel t(6, 5);
  Model& m = t.m;
  for (int i = 1; i <= t.ni; ++i)
    for (int j = 1; j <= t.nj; ++j) m.BedIJ(3, i, j) = 0.0;  // no point around can give either
  t.setMoves([&](int i, int j) { return i == 4 && j == 3 ? -0.01 : 0.0; });
  m.ctl.RunLetter = 'N';
  ASSERT_EQ(bedchange(m), 0);
  EXPECT_EQ(t.log().find("Warning in bed change"), std::string::npos);
  m.ctl.RunLetter = 'S';
  ASSERT_EQ(bedchange(m), 0);
  const std::string log = t.log();
  const int c = static_cast<int>(m.Zgrid(4, 3, 0));
  const std::string head = "Warning in bed change, i,j,ii,l,rest,dz,area = 4 3 " + std::to_string(c % 2 ? 3 : 5) +
                           " 100 0.01 -0.01 2\n";
  EXPECT_NE(log.find(head), std::string::npos) << log;
  for (const char* line : {"Iter: 2, Thickness top: ", "Volume available: 0, eroded: 0, supp_eroded: -0.02,",
                           "Corner 1, move, factor, minmove = 0 8 0\n", "Corner 4, move, factor, minmove = 0 8 0\n",
                           "Cell P: Size 1, Conc: 0, Fraction: "})
    EXPECT_NE(log.find(line), std::string::npos) << line;

  m.ctl.F369Option = 1;
  m.m_armap(5, 3) = std::nan("");  // the east neighbour's area: the NE and SE weights are no numbers
  m.BedIJ(3, 4, 3) = m.BedIJ(3, 4, 2) = Rock;
  ASSERT_EQ(test::exitCodeOf([&] { bedchange(m); }), 1);
  const std::string more = t.log().substr(log.size());
  // point (4, 2) is the first column's NE corner
  EXPECT_NE(more.find("Error: the bed level of column i=4, j=2 is not a number after time step 2\n"),
            std::string::npos)
      << more;
  EXPECT_NE(more.find("Bug in bedchange: i,j=(4,3), move(1) = "), std::string::npos) << more;
  EXPECT_NE(more.find("Bug in bedchange: i,j=(4,3), move(2) = "), std::string::npos) << more;
  EXPECT_EQ(more.find("move(3)"), std::string::npos) << more;
  EXPECT_EQ(more.find("This could be due to the F 205 data set"), std::string::npos) << more;
}

// With P 15 the results are written before and after a grid update once
// the step counter has passed it.
TEST(BedChange, DebugWritesAroundTheGridUpdate) {
  BedChannel t(5, 4);
  Model& m = t.m;
  m.ctl.F99Option = 1;
  m.ctl.DebugWriteIter = 2;
  std::vector<std::string> labels;
  m.services.writeResultFiles = [&](Model& mm) {
    labels.push_back(mm.ResultLabel);
    return 0;
  };
  m.services.regenerateGrid = [](Model&, GridChange) { return RegenerationResult{Regenerated::Complete, 1}; };
  for (m.flow.Iter = 2; m.flow.Iter <= 3; ++m.flow.Iter) ASSERT_EQ(bedchange(m), 0);
  EXPECT_EQ(labels, (std::vector<std::string>{"Written from bedchange, before grid update",
                                               "Written from bedchange, after grid update"}));
}

// Two blocks joined along a grid line: block 1 rows 2..5 (grid lines 1..5),
// block 2 rows 7..9 (grid lines 6..9), line 6 of block 2 joined to line 5
// of block 1, columns 5 m by 3 m on a flat bed. The points of the join are
// held twice, once by each block, and both copies must move alike.
struct JoinedChannel : test::SizedModel {
  JoinedChannel()
      : SizedModel({.maxI = 6, .maxJ = 11, .maxK = 5, .cells = 3000, .surfaces = 12000, .points = 8000},
                   test::Arrays::Structured, [](Model& m) {
                     m.ctl.MinDepth = 0.05;
                     m.ctl.MinDepth2 = 0.1;
                     m.log.create();
                   }) {
    addBlock(2, 4, 2, 5, [](int j) { return 3.0 * (j - 1); });
    addBlock(2, 4, 7, 9, [](int j) { return 12.0 + 3.0 * (j - 6); });
    for (int i = 1; i <= 4; ++i) EXPECT_GE(connectPoints(m, i, 6, i, 5), 0);
    EXPECT_EQ(Unstructure(m), 1) << log();
    EXPECT_EQ(metric(m), 0) << log();
    EXPECT_GE(rebuildColumnTables(m), NotAvailable);
    m.ctl.F222Option = 0;
    m.ctl.F99Option = 1000;
    m.flow.Iter = 2;
  }
  void addBlock(int istart, int iend, int jstart, int jend, const std::function<double(int)>& y) {
    ASSERT_GT(appendBlock(m, istart, iend, jstart, jend, 0), 0);
    m.grid.blocks[m.grid.NoBlocks].active = 1;
    for (int i = istart - 1; i <= iend; ++i)
      for (int j = jstart - 1; j <= jend; ++j) {
        m.Xgrid(i, j) = 5.0 * (i - 1), m.Ygrid(i, j) = y(j);
        m.Zgrid(i, j, 1) = 8.0, m.Zgrid(i, j, m.ctl.MaxK) = 10.0;
        m.BedIJ(3, i, j) = Rock;
      }
  }
};

// A corner on the join stands for the columns of both blocks around it:
// its weight seen from a column of either block is the four columns'
// area, as inside a block, and a corner on the far edge the two of its
// own block.
TEST(BedChange, ACornerOnAJoinWeighsTheColumnsOfBothBlocks) {
  JoinedChannel t;
  Model& m = t.m;
  ASSERT_EQ(m.grid.NoBlocks, 2);
  constexpr double Column = 5.0 * 3.0;
  for (auto [i, j, block] : {std::tuple{3, 5, 1}, {3, 7, 2}}) {
    SCOPED_TRACE(testing::Message() << "column " << i << "," << j);
    const Block& blk = m.grid.blocks[block];
    ColumnMove cm;
    cm.i = i, cm.j = j, cm.A = m.m_armap(i, j);
    ASSERT_DOUBLE_EQ(cm.A, Column);
    areaWeights(m, BlockRange{blk.istart, blk.iend, blk.jstart, blk.jend}, cm);
    const bool joinNorth = block == 1;  // block 1's last row lies on the join, block 2's first row too
    for (int k = 0; k < 4; ++k) {
      const bool onJoin = (CornerDj[k] == 0) == joinNorth;
      EXPECT_DOUBLE_EQ(cm.W[k], 4.0 * Column) << "corner " << k + 1 << (onJoin ? " on the join" : " inside");
    }
  }
  ColumnMove edge;
  edge.i = 4, edge.j = 9, edge.A = m.m_armap(4, 9);
  const Block& two = m.grid.blocks[2];
  areaWeights(m, BlockRange{two.istart, two.iend, two.jstart, two.jend}, edge);
  EXPECT_DOUBLE_EQ(edge.W[NE], Column);      // the reach's corner
  EXPECT_DOUBLE_EQ(edge.W[SW], 4.0 * Column);
}

// Every column moves; the points of the join take the area-weighted mean
// of the columns of both blocks around them, in both of their copies.
TEST(BedChange, PointsOfAJoinBetweenBlocksMoveAlikeInBothBlocks) {
  JoinedChannel t;
  Model& m = t.m;
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const auto move = [](int i, int j) { return 0.001 * (i + 3 * j); };
  int moving = 0;
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bedmove[b] = move(m.Bkooi[b], m.Bkooj[b]), ++moving;
  ASSERT_EQ(moving, 3 * 4 + 3 * 3);
  // The join is crossed: block 1's last row has block 2's first row north of it.
  const int c = static_cast<int>(m.Zgrid(3, 5, 0));
  ASSERT_EQ(m.Cbedcell[columnBottom(m.mesh, m.Ccelln[c])], m.BcellIJ(3, 7)) << t.log();
  ASSERT_EQ(bedchange(m), 0) << t.log();
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    double sum = 0.0;
    int n = 0;
    for (int ci : {i, i + 1})
      if (ci >= 2 && ci <= 4) sum += move(ci, 5) + move(ci, 7), n += 2;
    EXPECT_NEAR(m.Zgrid(i, 5, 1) - 8.0, sum / n, 1e-14);
    EXPECT_EQ(m.Zgrid(i, 6, 1), m.Zgrid(i, 5, 1));
    EXPECT_EQ(m.BedIJ(1, i, 6), m.BedIJ(1, i, 5));
  }
  // away from the join each block's points keep to their own columns
  EXPECT_NEAR(m.Zgrid(2, 3, 1) - 8.0, 0.25 * (move(2, 3) + move(3, 3) + move(2, 4) + move(3, 4)), 1e-14);
  EXPECT_NEAR(m.Zgrid(4, 9, 1) - 8.0, move(4, 9), 1e-14);
}

// The bed of the columns, each weighing the mean level of its four corners
// over its plan area (m3 above level 0).
double columnsBed(const Model& m) {
  double v = 0.0;
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    const double z = m.Zgrid(i, j, 1) + m.Zgrid(i - 1, j, 1) + m.Zgrid(i, j - 1, 1) + m.Zgrid(i - 1, j - 1, 1);
    v += 0.25 * z * m.Barea[b];
  }
  return v;
}

// F 144 1 evens out the level across every edge between two wet columns,
// the edges along a join between blocks too (each block holds them on its
// border): a point of the join raised above the flat bed gives to its
// neighbours along the join, both copies of every point move alike, and
// the bed keeps its volume.
TEST(BedChange, TheBedAdjustmentEvensOutTheEdgesAlongAJoin) {
  JoinedChannel t;
  Model& m = t.m;
  m.ctl.BedAdjustMode = 1;
  m.ctl.BedAdjustValue = 0.5;
  m.ctl.TimeStep = 1.0;
  for (int b = 1; b <= m.grid.NoColumns; ++b) {  // one size: a top layer of 0.1 m over 1 m
    m.Bnolayers[b] = 1;
    m.BSedDistrib(1, 0, b) = 0.1, m.BSedDistrib(1, 1, b) = 1.0;
    m.BSedDistrib(0, 0, b) = 1.0, m.BSedDistrib(0, 1, b) = 1.0;
  }
  setBedLevel(m, 2, 5, 8.4);
  ASSERT_EQ(m.Zgrid(2, 6, 1), 8.4);
  const double before = columnsBed(m);
  ASSERT_EQ(bedAdjust(m), 0) << t.log();
  for (int i : {1, 3}) EXPECT_GT(m.Zgrid(i, 5, 1), 8.0) << i;
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.Zgrid(i, 6, 1), m.Zgrid(i, 5, 1)) << i;
  EXPECT_NEAR(columnsBed(m), before, 1e-12 * before);
}

// A point that coincides with a point of the finer level takes its bed
// level: the default driver by the point pairs, the others by the linked
// columns, with or without the bed-change record.
TEST(BedChange, NestedPointsTakeTheLevelOfTheirPair) {
  for (const bool defaultDriver : {true, false})
    for (const bool record : {true, false}) {
      SCOPED_TRACE(testing::Message() << "default " << defaultDriver << " record " << record);
      BedChannel t(5, 4);
      Model& m = t.m;
      m.grid.NoNestedElements = 2;
      m.Zgrid(4, 3, 1) = 0.7, m.BedIJ(1, 4, 3) = 0.2;
      if (defaultDriver) {
        ASSERT_TRUE(m.ColumnPairIJ.allocate(m.Zgrid.extent(0), m.Zgrid.extent(1), 2));
        m.ColumnPairIJ(2, 2, 0) = 4, m.ColumnPairIJ(2, 2, 1) = 3;
      } else {
        ASSERT_TRUE(m.Bcolmark.allocate(static_cast<long long>(m.Bkooi.size())));
        m.Bcolmark[t.column(4, 3)] = t.column(2, 2);  // the NE point of (2, 2) copies that of (4, 3)
      }
      ASSERT_EQ(finishBedChange(m, BedChangeEnd{.defaultDriver = defaultDriver, .recordNested = record}), 0);
      EXPECT_EQ(m.Zgrid(2, 2, 1), 0.7);
      EXPECT_EQ(m.BedIJ(1, 2, 2), defaultDriver || record ? 0.2 : 0.0);
      EXPECT_EQ(m.Zgrid(3, 3, 1), 0.0);
    }
}

// Every F 99 steps the grid is generated anew (steps 1, 4, 7 for F 99 = 3),
// each size's suspended volume recorded first for the transfer; what the
// suspension gained or lost on the way is booked as defect, and the first
// regeneration checks the cell surfaces.
TEST(BedChange, RegeneratesEveryF99StepsAndBooksTheSuspendedChange) {
  BedChannel t(5, 4);
  Model& m = t.m;
  m.ctl.F99Option = 3;
  m.ctl.RunLetter = 'P';
  t.setMoves([](int, int) { return 0.001; });
  std::vector<int> regenerated;
  std::vector<double> recorded;
  m.services.regenerateGrid = [&](Model& mm, GridChange change) {
    EXPECT_EQ(change, GridChange::BedLevel);
    regenerated.push_back(mm.flow.Iter);
    recorded.push_back(mm.sed.CconcTotal.at(1));
    for (int c = 1; c <= mm.grid.NoCells; ++c) mm.Cconc(1, c) *= 0.5;  // a transfer that loses half
    return RegenerationResult{Regenerated::Complete, 1};
  };
  double volume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) volume += m.Cvol[c] * (m.Cconc(1, c) = 0.002);
  m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
  for (m.flow.Iter = 1; m.flow.Iter <= 7; ++m.flow.Iter) ASSERT_EQ(bedchange(m), 0) << t.log();
  EXPECT_EQ(regenerated, (std::vector<int>{1, 4, 7}));
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_NEAR(recorded[0], volume, 1e-15);
  EXPECT_NEAR(recorded[2], 0.25 * volume, 1e-15);
  // Three halvings: 7/8 of the suspended volume lost, as mass.
  EXPECT_NEAR(m.sed.SuspVolumeChangeDefect, 1000.0 * m.ctl.SedDensity * 0.875 * volume, 1e-9);
  EXPECT_NE(t.log().find("Have checked grid from cell 1 to"), std::string::npos) << t.log();
  EXPECT_GT(m.sed.SedTime[52], 0.0);
  EXPECT_GE(m.sed.SedTime[39], m.sed.SedTime[38]);
}

// A generator that makes no grid ends the run; a regeneration that lacked
// a step, or a step of the sequence this build lacks, makes the bed change
// report rather than pretend it was done.
TEST(BedChange, RegenerationFailuresReachTheCaller) {
  BedChannel t(5, 4);
  Model& m = t.m;
  m.flow.Iter = 1;
  m.services.regenerateGrid = [](Model&, GridChange) { return RegenerationResult{Regenerated::NoGrid, -2}; };
  EXPECT_EQ(test::exitCodeOf([&] { bedchange(m); }), 1);
  EXPECT_NE(t.log().find("Error: the grid could not be generated on the new bed levels (result -2), the run stops.\n"),
            std::string::npos)
      << t.log();

  m.services.regenerateGrid = [](Model&, GridChange) { return RegenerationResult{Regenerated::Incomplete, 1}; };
  EXPECT_LT(bedchange(m), 0);
  m.services.regenerateGrid = [](Model&, GridChange) { return RegenerationResult{Regenerated::Complete, 1}; };
  EXPECT_EQ(bedchange(m), 0);
}

// A level or plan coordinate of a grid point that is not a finite number,
// left by the step's bed change, stops the run with exit code 1 before the
// results are written (P 15 asks for them before the grid update) or the
// grid is generated anew, naming the quantity, the first column that has
// the point as a corner and the step; the log keeps nothing else of the
// step. Every quantity, a point inside the channel, one on its first grid
// line and one on its last, not a number and both infinities.
TEST(BedChange, ALevelThatIsNoNumberStopsTheRunBeforeTheGridIsMadeOrWritten) {
  using Value = std::numeric_limits<double>;
  struct Quantity {
    const char* name;
    double& (*at)(Model& m, int i, int j);
  };
  const Quantity quantities[] = {
      {"bed level", [](Model& m, int i, int j) -> double& { return m.Zgrid(i, j, 1); }},
      {"water level", [](Model& m, int i, int j) -> double& { return m.Zgrid(i, j, m.ctl.MaxK); }},
      {"x coordinate", [](Model& m, int i, int j) -> double& { return m.Xgrid(i, j); }},
      {"y coordinate", [](Model& m, int i, int j) -> double& { return m.Ygrid(i, j); }},
  };
  struct Planted {
    double value;
    const char* reads;
  };
  for (const Quantity& q : quantities)
    for (const auto& [pi, pj] : {std::pair{3, 2}, {1, 4}, {5, 3}})
      for (const Planted v : {Planted{Value::quiet_NaN(), "not a number"}, Planted{Value::infinity(), "infinite"},
                              Planted{-Value::infinity(), "infinite"}}) {
        SCOPED_TRACE(std::string(q.name) + " " + v.reads + " at point " + std::to_string(pi) + ", " +
                     std::to_string(pj));
        BedChannel t(5, 4);
        Model& m = t.m;
        m.ctl.F99Option = 1;
        m.ctl.DebugWriteIter = 1;
        m.flow.Iter = 4;
        int written = 0, regenerated = 0;
        m.services.writeResultFiles = [&](Model&) { return ++written, 0; };
        m.services.regenerateGrid = [&](Model&, GridChange) {
          ++regenerated;
          return RegenerationResult{Regenerated::Complete, 1};
        };
        t.setMoves([](int, int) { return 0.001; });
        q.at(m, pi, pj) = v.value;
        // The first column holding the point, i outer, j inner.
        int ci = 0, cj = 0;
        t.columnsAt(pi, pj, [&](int i, int j) {
          if (ci == 0) ci = i, cj = j;
        });
        const size_t logBefore = t.log().size();
        EXPECT_EQ(test::exitCodeOf([&] { bedchange(m); }), 1);
        EXPECT_EQ(t.log().substr(logBefore), "Error: the " + std::string(q.name) + " of column i=" +
                                                  std::to_string(ci) + ", j=" + std::to_string(cj) + " is " +
                                                  v.reads + " after time step 4\n");
        EXPECT_EQ(written, 0);
        EXPECT_EQ(regenerated, 0);
      }
}

}  // namespace
}  // namespace nivra
