// The algebraic multigrid of the cell equation: the column equations of
// both paths worked out by hand on two columns, the guard of a coarse cell
// without couplings, the structure of the corrections (one value per
// column, vertical differences kept), the configuration faults it
// reports; and on the manufactured Poisson problem of a wide, shallow reach
// the residual the plain point solver reaches, reached in fewer sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "discretisation/equation/coefficient_set.h"
#include "grid/grid.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::exitCodeOf;
using test::KEquation;
using test::Walls;

// ---- columns worked out by hand ----

// A box of x by y water columns of `cells` cells with its coarse levels,
// the equation `equation` selected; every coefficient, source and value
// is the test's to set.
struct Columns : test::BoxChannel {
  Columns(int x, int y, int cells, int equation, const std::function<void(ControlVars&)>& more = {})
      : BoxChannel(test::boxShape(x, y, cells, 1.0, 1.0, 1.0, [more](ControlVars& c) {
          c.MgLevelsRequested = 1;
          if (more) more(c);
        })) {
    m.grid.blocks[1].active = 1;
    EXPECT_EQ(SetupMultigrid(m), 0) << log();
    selectEquation(m, equation);
    for (int c = 0; c < static_cast<int>(m.Cap.size()); ++c)
      m.Cap[c] = m.Cae[c] = m.Caw[c] = m.Can[c] = m.Cas[c] = m.Cat[c] = m.Cab[c] = m.Csource[c] = m.Cf[c] = 0.0;
    m.eq.ResidualRef[equation] = 1.0;
  }
  // The cells of column (i, j) from the bed up.
  std::vector<int> column(int i, int j) const {
    std::vector<int> cells;
    for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) cells.push_back(c);
    return cells;
  }
  // The level-1 cell of column (i, j) and the first cell of level 2.
  int columnCell(int i, int j) const { return m.CellIJK(i, j, 1); }
  int firstOfLevel2() const { return m.grid.blocks[3].cellstart; }
  int n() const { return m.grid.NoCells; }
};

// Two columns side by side, two cells each: the couplings between the
// columns (east of the first a1, a2; west of the second b1, b2), vertical
// couplings and centre coefficients that the column equation must not
// read, and the defects d of the four cells.
struct TwoColumns : Columns {
  static constexpr double a1 = 0.3, a2 = 0.5, b1 = 0.2, b2 = 0.7;
  explicit TwoColumns(int equation, const std::function<void(ControlVars&)>& more = {})
      : Columns(2, 1, 2, equation, more), west(column(2, 2)), east(column(3, 2)) {
    m.Cae[west[0]] = a1, m.Cae[west[1]] = a2;
    m.Caw[east[0]] = b1, m.Caw[east[1]] = b2;
    const double d[4] = {1.0, -0.25, 0.5, 2.0};
    const int cells[4] = {west[0], west[1], east[0], east[1]};
    for (int k = 0; k < 4; ++k) {
      m.Csource[cells[k]] = d[k];
      m.Cap[cells[k]] = 10.0 + k;
      m.Cat[cells[k]] = m.Cab[cells[k]] = 3.0;
    }
  }
  std::vector<int> west, east;
};

// `sweeps` symmetric Gauss-Seidel sweeps of the two column unknowns x1, x2
// of P1 x1 = A1 x2 + s1, P2 x2 = A2 x1 + s2, from 0.
std::pair<double, double> twoUnknowns(double P1, double A1, double s1, double P2, double A2, double s2, int sweeps) {
  double x1 = 0.0, x2 = 0.0;
  for (int k = 0; k < sweeps; ++k) {
    x1 = (A1 * x2 + s1) / P1;
    x2 = (A2 * x1 + s2) / P2;
    x2 = (A2 * x1 + s2) / P2;
    x1 = (A1 * x2 + s1) / P1;
  }
  return {x1, x2};
}

TEST(AlgMGSolve, PressureCorrectionOfTwoColumnsByHand) {
  // Each column sums its defects and its couplings to the other (the centre
  // coefficient is the coupling sum, the vertical couplings drop out); F 374
  // sweeps on the columns, then every cell of a column takes its value.
  // With F 36 = 16 a fixed cell brings no defect into its column.
  struct Row {
    int sweeps, F36;
    bool fixedCell;  // the upper cell of the west column, defect -0.25
    double s1;       // the west column's defect
  } rows[] = {{1, 0, false, 0.75}, {2, 0, false, 0.75}, {5, 0, false, 0.75},
              {1, 0, true, 0.75},  {1, 16, true, 1.0},  {1, 16, false, 0.75}};
  for (const Row& row : rows) {
    TwoColumns t(PressureCorrectionEquation, [&row](ControlVars& c) {
      c.F374Option = row.sweeps;
      c.FreeSurfaceAlgorithm = row.F36;
    });
    if (row.fixedCell) t.m.Cap[t.west[1]] = ImposedCoefficient;
    ASSERT_EQ(AlgMGSolve(t.m), 0);
    const double A1 = t.a1 + t.a2, A2 = t.b1 + t.b2;
    const auto [x1, x2] = twoUnknowns(A1, A1, row.s1, A2, A2, 0.5 + 2.0, row.sweeps);
    SCOPED_TRACE(std::to_string(row.sweeps) + " sweeps, F 36 " + std::to_string(row.F36) +
                 (row.fixedCell ? ", a fixed cell" : ""));
    for (int c : t.west) EXPECT_DOUBLE_EQ(t.m.Cf[c], x1);
    for (int c : t.east) EXPECT_DOUBLE_EQ(t.m.Cf[c], x2);
    EXPECT_DOUBLE_EQ(t.m.Cap[t.columnCell(2, 2)], A1);
    EXPECT_DOUBLE_EQ(t.m.Csource[t.columnCell(2, 2)], row.s1);
    EXPECT_DOUBLE_EQ(t.m.Csource[t.columnCell(3, 2)], 2.5);
  }
}

TEST(AlgMGSolve, CorrectionOfTwoColumnsByHand) {
  // The kept residuals r / Cap: the column source is their mean times the
  // coupling sum S, the centre 2 S; a fixed cell counts as no residual. The
  // column's correction is added to its cells, so their differences stay.
  struct Row {
    bool fixedCell;
  } rows[] = {{false}, {true}};
  for (const Row& row : rows) {
    TwoColumns t(KEquation);
    Model& m = t.m;
    const double kept[4] = {0.4, -0.1, 0.25, 0.05};
    const int cells[4] = {t.west[0], t.west[1], t.east[0], t.east[1]};
    for (int k = 0; k < 4; ++k) {
      m.Ckinen_res[cells[k]] = kept[k];
      m.Cf[cells[k]] = 1.0 + k;
    }
    if (row.fixedCell) m.Cap[t.west[1]] = ImposedCoefficient;
    ASSERT_EQ(AlgMGSolve(m), 0);
    const double S1 = t.a1 + t.a2, S2 = t.b1 + t.b2;
    const double mean1 = (0.4 + (row.fixedCell ? 0.0 : -0.1)) / 2, mean2 = (0.25 + 0.05) / 2;
    const auto [x1, x2] = twoUnknowns(2 * S1, S1, mean1 * S1, 2 * S2, S2, mean2 * S2, 1);
    SCOPED_TRACE(row.fixedCell ? "a fixed cell" : "free cells");
    EXPECT_DOUBLE_EQ(m.Cf[cells[0]], 1.0 + x1);
    EXPECT_DOUBLE_EQ(m.Cf[cells[1]], 2.0 + x1);
    EXPECT_DOUBLE_EQ(m.Cf[cells[2]], 3.0 + x2);
    EXPECT_DOUBLE_EQ(m.Cf[cells[3]], 4.0 + x2);
  }
}

TEST(AlgMGSolve, ACoarseCellWithoutCouplingsIsGuarded) {
  // One column alone (no horizontal neighbour) and, with F 168 = 2, the
  // level-2 cell of two columns whose couplings all stay inside it: their
  // centre coefficient is 100 (200 where the correction path doubles it),
  // never 0, and every value stays finite.
  struct Row {
    int columnsX, equation;
    int level;          // the coarse cell looked at: 1 the first column, 2 the level-2 cell
    double centre;
  } rows[] = {{1, PressureCorrectionEquation, 1, 100.0},
              {1, KEquation, 1, 200.0},
              {2, PressureCorrectionEquation, 2, 100.0},
              {2, KEquation, 2, 200.0}};
  for (const Row& row : rows) {
    Columns t(row.columnsX, 1, 3, row.equation, [](ControlVars& c) { c.MgLevelsRequested = 2; });
    Model& m = t.m;
    for (int c = 1; c <= t.n(); ++c) {
      m.Csource[c] = 0.5 * c;
      m.Cap[c] = 4.0;
      m.Ckinen_res[c] = 0.1 * c;
      m.Cf[c] = 1.0;
    }
    if (row.columnsX == 2)
      for (int c : t.column(2, 2)) m.Cae[c] = 0.5;
    ASSERT_EQ(AlgMGSolve(m), 0);
    const int cell = row.level == 1 ? t.columnCell(2, 2) : t.firstOfLevel2();
    SCOPED_TRACE("level " + std::to_string(row.level) + ", equation " + std::to_string(row.equation));
    EXPECT_EQ(m.Cap[cell], row.centre);
    for (int c = 1; c <= t.n(); ++c) ASSERT_TRUE(std::isfinite(m.Cf[c])) << c;
    if (row.columnsX == 1) {
      // The column alone: x = source / centre after one sweep.
      const double x = row.equation == KEquation ? (0.1 + 0.2 + 0.3) / 3 * 100.0 / 200.0 : (0.5 + 1.0 + 1.5) / 100.0;
      for (int c : t.column(2, 2)) EXPECT_DOUBLE_EQ(m.Cf[c], row.equation == KEquation ? 1.0 + x : x);
    }
  }
}

// A group of 2 x 2 single-cell columns under one level-2 cell, with
// F 374 sweeps on the columns.
struct Group : Columns {
  explicit Group(int columnSweeps = 1)
      : Columns(2, 2, 1, PressureCorrectionEquation, [columnSweeps](ControlVars& c) {
          c.MgLevelsRequested = 2;
          c.F374Option = columnSweeps;
        }) {}
  // The cells of the south-west, north-west, north-east and south-east column.
  std::vector<int> children() const {
    return {column(2, 2)[0], column(2, 3)[0], column(3, 3)[0], column(3, 2)[0]};
  }
  int coarse() const { return firstOfLevel2(); }
};

TEST(AlgMGSolve, CoarseCouplingsOfAGroupComeFromItsOuterChildren) {
  // Every child has couplings of its own; the coarse cell couples west
  // through its two western children, north through its two northern
  // ones, and so on, and its centre coefficient is the sum of the four.
  Group t;
  Model& m = t.m;
  struct Child {
    double w, e, s, n;
  } child[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};  // SW, NW, NE, SE
  const std::vector<int> cells = t.children();
  for (int k = 0; k < 4; ++k) {
    const int c = cells[k];
    m.Caw[c] = child[k].w, m.Cae[c] = child[k].e, m.Cas[c] = child[k].s, m.Can[c] = child[k].n;
    m.Csource[c] = 1.0 + k;
  }
  ASSERT_EQ(AlgMGSolve(m), 0);
  const int g = t.coarse();
  EXPECT_EQ(m.Caw[g], 1.0 + 5.0);    // south-west and north-west
  EXPECT_EQ(m.Can[g], 8.0 + 12.0);   // north-west and north-east
  EXPECT_EQ(m.Cae[g], 10.0 + 14.0);  // north-east and south-east
  EXPECT_EQ(m.Cas[g], 3.0 + 15.0);   // south-west and south-east
  EXPECT_EQ(m.Cap[g], 6.0 + 20.0 + 24.0 + 18.0);
  EXPECT_EQ(m.Csource[g], 1.0 + 2.0 + 3.0 + 4.0);
}

TEST(AlgMGSolve, CoarseCorrectionReachesAllFourChildren) {
  // A group with no couplings at all: its coarse centre coefficient is the
  // guard's 100, its defect 50, so its correction is 0.5. With no sweeps on
  // the columns that value is what every column, and every cell, takes.
  Group t(0);
  Model& m = t.m;
  const double defects[4] = {5.0, 10.0, 15.0, 20.0};
  const std::vector<int> cells = t.children();
  for (int k = 0; k < 4; ++k) m.Csource[cells[k]] = defects[k];
  ASSERT_EQ(AlgMGSolve(m), 0);
  EXPECT_DOUBLE_EQ(m.Cf[t.coarse()], 0.5);
  const char* names[4] = {"south-west", "north-west", "north-east", "south-east"};
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(m.Cf[cells[k]], 0.5) << names[k];
}

TEST(AlgMGSolve, ConfigurationFaultsAndAGridWithoutLevels) {
  // Without the kept residuals (F 153 not 1) the correction path has
  // nothing to work from: the computation ends with 1 and says why.
  TwoColumns noResiduals(KEquation);
  noResiduals.m.ctl.ResidualNorm = 0;
  EXPECT_EQ(exitCodeOf([&] { AlgMGSolve(noResiduals.m); }), 1);
  EXPECT_NE(noResiduals.log().find("AlgMGSolve: the multigrid of equation 5"), std::string::npos)
      << noResiduals.log();
  // Levels that belong to another grid (numbered over this grid's cells)
  // count as none: nothing changes.
  TwoColumns stale(PressureCorrectionEquation);
  stale.m.grid.blocks[2].cellstart = stale.n();
  const size_t slots = stale.m.Cap.size();
  const std::vector<double> before(stale.m.Cf, stale.m.Cf + slots);
  EXPECT_EQ(AlgMGSolve(stale.m), 0);
  EXPECT_EQ(std::vector<double>(stale.m.Cf, stale.m.Cf + slots), before);
}

// ---- the manufactured Poisson problem on a wide, shallow reach ----

// 48 x 16 columns of 1 m by 1 m, four cells of 0.25 m each: the vertical
// couplings are 16 times the horizontal ones, as in the flat cells of a
// river. The exact value is held on the walls `walls` names; with none the
// source is a defect of no total, as that of a closed reach's pressure
// correction.
struct ShallowReach : test::PoissonBox {
  ShallowReach(int equation, Walls walls)
      : PoissonBox(test::boxShape(48, 16, 4, 1.0, 1.0, 1.0, [](ControlVars& c) { c.MgLevelsRequested = 2; })) {
    m.grid.blocks[1].active = 1;
    EXPECT_EQ(SetupMultigrid(m), 0) << log();
    test::assemblePoisson(m, equation, test::quadratic, 6.0, walls);
    b.assign(m.Csource.data(), m.Csource.data() + n() + 1);
    if (walls == Walls::None) {
      // Nothing passes the boundary, so the sources must add up to nothing:
      // a defect that varies along and across the reach, less its mean.
      double sum = 0.0;
      for (int c = 1; c <= n(); ++c) {
        const double x = m.Cxcenter[c], y = m.Cycenter[c];
        sum += b[c] = m.Cvol[c] * (std::cos(M_PI * x / 48.0) * std::cos(M_PI * y / 16.0) + x / 48.0);
      }
      for (int c = 1; c <= n(); ++c) m.Csource[c] = b[c] -= sum / n();
    }
    phi.assign(n() + 1, 0.0);
    m.eq.ResidualRef[equation] = 1.0;
  }
  // r(c) = Σ a_nb φ_nb + b - Cap φ over the regular 7-point stencil.
  double residual(const std::vector<double>& x, int c) const {
    const MeshView& v = m.mesh;
    const Array<double>* a[7] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw, &m.Cab, &m.Cat};
    double r = b[c] - m.Cap[c] * x[c];
    for (int d = 1; d <= 6; ++d) r += (*a[d])[c] * x[v.nbr[d][c]];
    return r;
  }
  double residualSum(const std::vector<double>& x) const {
    double s = 0.0;
    for (int c = 1; c <= n(); ++c) s += std::fabs(residual(x, c));
    return s;
  }
  std::vector<double> b, phi;
};

enum class Path { Pressure, Correction };

// One way of solving the reach, a cycle at a time: `sweeps` sweeps of the
// point solver per cycle, the multigrid before them or not.
//   Pressure    as the pressure step solves: the correction of the present
//               values from 0, the residual its source (equation 4).
//   Correction  as the velocity and turbulence steps solve: the residual
//               monitor keeps r / Cap, the multigrid adds the column
//               corrections (the k equation).
class Solve {
 public:
  Solve(Path path, Walls walls, bool multigrid, int sweeps)
      : path_(path), multigrid_(multigrid), sweeps_(sweeps),
        r_(path == Path::Pressure ? PressureCorrectionEquation : KEquation, walls) {}

  // One cycle; the summed residual after it.
  double cycle() {
    Model& m = r_.m;
    const int n = r_.n();
    if (path_ == Path::Pressure) {
      for (int c = 1; c <= n; ++c) {
        m.Csource[c] = r_.residual(r_.phi, c);
        m.Cf[c] = 0.0;
      }
    } else {
      Residual(m, 1, n);
    }
    if (multigrid_) {
      EXPECT_EQ(AlgMGSolve(m), 0);
    }
    SymmetricGaussSeidel(m, 1, n, sweeps_);
    for (int c = 1; c <= n; ++c) r_.phi[c] = path_ == Path::Pressure ? r_.phi[c] + m.Cf[c] : m.Cf[c];
    sweepsMade += sweeps_;
    return r_.residualSum(r_.phi);
  }
  int sweepsMade = 0;

 private:
  Path path_;
  bool multigrid_;
  int sweeps_;
  ShallowReach r_;
};

TEST(AlgMGSolvePoisson, ReachesThePlainSolversResidualInFewerSweeps) {
  // Each row: the residual the plain point solver has after `plain`
  // sweeps, and the sweeps the same point solver needs to reach it with
  // the multigrid before every cycle. The pressure correction of a reach
  // lets nothing through its boundaries.
  struct Row {
    const char* name;
    Path path;
    Walls walls;
    int perCycle, plain;
    double mostRatio;  // the multigrid needs at most this share of the sweeps
  } rows[] = {
      {"pressure correction, closed reach", Path::Pressure, Walls::None, 15, 3000, 0.1},
      {"k correction, closed reach", Path::Correction, Walls::None, 1, 3000, 0.85},
      {"k correction, values held on the banks", Path::Correction, Walls::Lateral, 1, 1500, 0.85},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Solve plain(row.path, row.walls, false, row.perCycle);
    double target = 0.0;
    while (plain.sweepsMade < row.plain) target = plain.cycle();
    Solve multigrid(row.path, row.walls, true, row.perCycle);
    while (multigrid.cycle() > target && multigrid.sweepsMade < row.plain) {
    }
    const double ratio = static_cast<double>(multigrid.sweepsMade) / plain.sweepsMade;
    std::printf("%s: the residual of %d plain sweeps after %d with multigrid (ratio %.3f)\n", row.name,
                plain.sweepsMade, multigrid.sweepsMade, ratio);
    RecordProperty(row.name, std::to_string(ratio));
    EXPECT_LE(ratio, row.mostRatio);
  }
}

// The pressure correction of the closed reach from 0, with F 206, the
// ninth G 50 integer and F 164 as given and three sweeps on the columns.
struct ShallowReachLevel : ShallowReach {
  ShallowReachLevel(int threads, int switch8, int variant) : ShallowReach(PressureCorrectionEquation, Walls::None) {
    m.ctl.NoThreads = threads;
    m.ctl.OpenMPSwitch[8] = switch8;
    m.ctl.SolverVariant = variant;
    m.ctl.F374Option = 3;
  }
};

TEST(AlgMGSolve, ColumnsSmoothedInPiecesOrWhole) {
  // F 206 = 2 smooths the columns in two pieces one after the other on a
  // single thread; the ninth G 50 integer 1, or F 164 above 26, smooths
  // the whole level at once, as without threads.
  auto run = [](int threads, int switch8, int variant) {
    ShallowReachLevel r(threads, switch8, variant);
    EXPECT_EQ(AlgMGSolve(r.m), 0);
    return std::vector<double>(r.m.Cf, r.m.Cf + r.n() + 1);
  };
  test::Team one(1);
  const std::vector<double> whole = run(0, 0, 0);
  EXPECT_NE(run(2, 0, 0), whole);
  EXPECT_EQ(run(2, 1, 0), whole);
  EXPECT_EQ(run(2, 0, 21), run(2, 0, 0)) << "F 164 up to 26 keeps the pieces";
  EXPECT_EQ(run(0, 0, 27), run(2, 0, 27)) << "Jacobi over the whole level";
}

}  // namespace
}  // namespace nivra
