// Time-derivative terms: a single cell driven by a force F reaches the
// backward-difference value of rho Vol d(phi)/dt = F written out here, in
// every form; the optional pseudo time step, triangular-cell treatments and
// edge-row amplification.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "discretisation/discretisation.h"
#include "momentum_box.h"

namespace nivra {
namespace {

using test::momentumShape;

constexpr double Dt = 2.0;

test::BoxChannelShape transientShape(int columnsX, int columnsY, int cells, std::function<void(ControlVars&)> more = {}) {
  return momentumShape(columnsX, columnsY, cells, 0.0, [more](ControlVars& c) {
    c.TimeStep = Dt;
    c.SecondOldLevel = 1;  // the older level exists; each case sets the form it wants
    if (more) more(c);
  });
}

TEST(TransientTerms, OneCellReachesTheBackwardDifferenceOfEachForm) {
  // One cell of 1 m3 (a = 1000 Vol / Δt = 500 kg/s), old value 3, the one
  // before 4, present value 5, a force F = 250 N already in Csource and no
  // neighbour. The solved value Csource / Cap is the backward difference.
  test::BoxChannel box(transientShape(1, 1, 1));
  Model& m = box.m;
  ASSERT_EQ(m.grid.NoCells, 1);
  const double vol = m.Cvol[1], a = 1000.0 * vol / Dt, F = 250.0;
  ASSERT_NEAR(vol, 1.0, 1e-12);
  struct Case {
    const char* name;
    double theta;
    int secondOld;
    double expected;  // the new value
  };
  const Case cases[] = {
      {"first order: phi_old + F dt / (rho Vol)", 0.0, 0, 3.0 + F * Dt / 1000.0},
      {"two old levels: 2 phi_old - phi_older + F dt / (rho Vol)", 0.0, 1, 2.0 * 3.0 - 4.0 + F * Dt / 1000.0},
      {"theta 0.5, older level ignored", 0.5, 1, 3.0 + F * Dt / 1000.0},
      {"theta form by a negative F 208", 0.0, -1, 3.0 + F * Dt / 1000.0},
      {"theta 1: no division by 1 - theta", 1.0, 0, 3.0 + F * Dt / 1000.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m.ctl.F61Value = k.theta;
    m.ctl.SecondOldLevel = k.secondOld;
    ASSERT_TRUE(selectEquation(m, 1));
    m.Cxvel[1] = 5.0, m.Cxvel_old[1] = 3.0, m.Cwork3ec[1] = 4.0;
    m.Cap[1] = 0.0, m.Csource[1] = F;
    TransientTerms(m, 1, 1);
    EXPECT_DOUBLE_EQ(m.Cap[1], a);
    ASSERT_TRUE(std::isfinite(m.Csource[1]));
    EXPECT_NEAR(m.Csource[1] / m.Cap[1], k.expected, 1e-12);
  }
}

TEST(TransientTerms, ThetaFormAddsTheOldNeighbourValues) {
  // θ = 0.25: Csource += a phi_old + θ/(1-θ) sum(a_nb phi_old[nb]); a side
  // without a neighbour reads element 0 of the old values.
  test::BoxChannel box(transientShape(3, 3, 3, [](ControlVars& c) { c.F61Value = 0.25; }));
  Model& m = box.m;
  ASSERT_TRUE(selectEquation(m, 2));
  for (int c = 0; c <= m.grid.NoCells; ++c) m.Cyvel_old[c] = 0.1 * c + 1.0;  // element 0 too
  test::fillCentreAndSource(m, 0.0, 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int d = 1; d <= 6; ++d) sideCoefficients(m, d)[c] = d + 0.5;
  TransientTerms(m, 1, m.grid.NoCells);
  const double w = 0.25 / 0.75;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double a = 1000.0 * m.Cvol[c] / Dt;
    double sum = 0.0;
    for (int d = 1; d <= 6; ++d) sum += (d + 0.5) * m.Cyvel_old[m.mesh.nbr[d][c]];
    EXPECT_DOUBLE_EQ(m.Cap[c], a);
    EXPECT_NEAR(m.Csource[c], a * m.Cyvel_old[c] + w * sum, 1e-9) << c;
  }
}

TEST(TransientTerms, SteadyRunHasNoTimeDerivative) {
  test::BoxChannel box(momentumShape(2, 2, 2));
  Model& m = box.m;
  ASSERT_TRUE(selectEquation(m, 1));
  ASSERT_EQ(m.Cf_old, nullptr);
  test::fillCentreAndSource(m, 1.0, 2.0);
  TransientTerms(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Cap[c], 1.0);
    ASSERT_EQ(m.Csource[c], 2.0);
  }
}

TEST(TransientTerms, PseudoTimeStepAndTriangularCells) {
  // τ = 4 s: b = 1000 Vol / τ. F 292 = 1 pulls every cell of every equation
  // towards its present value; F 292 = 3 only with F 235 = 21, from outer
  // iteration 3 on, and there a triangular cell takes a with its present
  // value instead.
  test::BoxChannel box(transientShape(3, 2, 2, [](ControlVars& c) { c.F292Value2 = 4.0; }));
  Model& m = box.m;
  m.ctl.SecondOldLevel = 0;
  const int triangle = 5;
  m.Ctrekant[triangle] = 3;
  struct Case {
    const char* name;
    int equation, pseudo, special, iter;
    double pseudoWeight;    // multiples of b for an ordinary cell
    double triangleWeight;  // multiples of a (current value) for the triangular cell
  };
  const Case cases[] = {
      {"F 292 = 1, U", 1, 1, 0, 1, 1.0, 0.0},
      {"F 292 = 1, k", 5, 1, 0, 1, 1.0, 0.0},
      {"F 292 = 3 without F 235 = 21", 1, 3, 0, 5, 0.0, 0.0},
      {"F 292 = 3, F 235 = 21, iteration 2", 1, 3, 21, 2, 0.0, 1.0},
      {"F 292 = 3, F 235 = 21, iteration 3", 1, 3, 21, 3, 1.0, 1.0},
      {"F 292 = 4, F 235 = 21, no slide block", 2, 4, 21, 3, 0.0, 1.0},
      {"F 235 = 21 leaves k alone", 5, 3, 21, 3, 0.0, 0.0},
      {"F 292 = 1 on the triangular cell too", 2, 1, 0, 1, 1.0, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m.ctl.F292Value1 = k.pseudo, m.ctl.SpecialTreatment = k.special, m.flow.Iter = k.iter;
    ASSERT_TRUE(selectEquation(m, k.equation));
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 2.0 + c, m.Cf_old[c] = 1.0;
    test::fillCentreAndSource(m, 0.0, 0.0);
    TransientTerms(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double a = 1000.0 * m.Cvol[c] / Dt, b = 1000.0 * m.Cvol[c] / 4.0;
      const bool treated = c == triangle && k.special == 21 && k.equation <= 3;
      const double extra = treated ? k.triangleWeight * a : k.pseudoWeight * b;
      EXPECT_NEAR(m.Cap[c], a + extra, 1e-9) << c;
      EXPECT_NEAR(m.Csource[c], a * 1.0 + extra * m.Cf[c], 1e-9) << c;
    }
  }
}

TEST(TransientTerms, TriangularCellsTakeTheFirstOrderTermTwice) {
  // F 235 = 1, U, V and W only: a triangular cell holds twice the mass
  // the time derivative sees.
  test::BoxChannel box(transientShape(3, 2, 1, [](ControlVars& c) {
    c.SecondOldLevel = 0;
    c.SpecialTreatment = 1;
  }));
  Model& m = box.m;
  m.Ctrekant[4] = 2;
  for (int e : {3, 6}) {
    ASSERT_TRUE(selectEquation(m, e));
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf_old[c] = 0.5 * c;
    test::fillCentreAndSource(m, 0.0, 0.0);
    TransientTerms(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double a = (c == 4 && e == 3 ? 2.0 : 1.0) * 1000.0 * m.Cvol[c] / Dt;
      EXPECT_NEAR(m.Cap[c], a, 1e-9) << e << " " << c;
      EXPECT_NEAR(m.Csource[c], a * 0.5 * c, 1e-9) << e << " " << c;
    }
  }
}

TEST(TransientTerms, EdgeRowsOfBlockOneAreAmplified) {
  // F 415 = 1: Cap of the rows jstart and jend times 4, of jstart + 1 and
  // jend - 1 times 2. With three rows the middle one is both inner rows (4
  // in all); with two rows each row is outer and inner (8 in all).
  struct Case {
    int rows;
    double factor[4];  // by row from jstart
  };
  for (const Case k : {Case{4, {4, 2, 2, 4}}, Case{3, {4, 4, 4}}, Case{2, {8, 8}}}) {
    SCOPED_TRACE(k.rows);
    test::BoxChannel box(transientShape(3, k.rows, 2));
    Model& m = box.m;
    ASSERT_TRUE(selectEquation(m, 3));
    test::fillCentreAndSource(m, 1.0, 0.0);
    TransientTerms(m, 1, m.grid.NoCells);
    Array<double> plain = m.Cap;
    m.ctl.F415Option = 1;
    test::fillCentreAndSource(m, 1.0, 0.0);
    TransientTerms(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const int row = static_cast<int>(std::floor(m.Cycenter[c]));
      EXPECT_NEAR(m.Cap[c], k.factor[row] * plain[c], 1e-9) << c;
    }
    // F 415 = 2 is for k only.
    m.ctl.F415Option = 2;
    test::fillCentreAndSource(m, 1.0, 0.0);
    TransientTerms(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cap[c], plain[c]);
  }
}

TEST(TransientTerms, PiecesAgreeWithOneCall) {
  test::BoxChannel box(transientShape(4, 4, 3, [](ControlVars& c) {
    c.F61Value = 0.3;
    c.F415Option = 1;
    c.F292Value1 = 1;
    c.F292Value2 = 3.0;
  }));
  Model& m = box.m;
  ASSERT_TRUE(selectEquation(m, 1));
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = std::sin(c), m.Cxvel_old[c] = std::cos(c);
    for (int d = 1; d <= 6; ++d) sideCoefficients(m, d)[c] = 1.0 + 0.1 * d + 0.01 * c;
  }
  test::fillCentreAndSource(m, 3.0, 1.0);
  TransientTerms(m, 1, m.grid.NoCells);
  const Array<double> cap = m.Cap, source = m.Csource;
  test::fillCentreAndSource(m, 3.0, 1.0);
  const int n = m.grid.NoCells;
  for (auto [first, last] : {std::pair{1, 7}, {8, 20}, {21, n}}) TransientTerms(m, first, last);
  for (int c = 1; c <= n; ++c) {
    ASSERT_EQ(m.Cap[c], cap[c]);
    ASSERT_EQ(m.Csource[c], source[c]);
  }
}

}  // namespace
}  // namespace nivra
