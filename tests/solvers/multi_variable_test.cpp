// The multi-variable Gauss-Seidel of the coupled solver on the generated
// box channel: each of its five rows makes exactly the updates of the
// symmetric Gauss-Seidel on the same coefficients, the five rows converge
// to five different fields on one set of neighbour coefficients, and the
// solver driver hands it the sweep count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"

namespace nivra {
namespace {

using test::KEquation;
using test::PoissonBox;

// A Poisson box whose arrays include the coupled tables (F 170) and the
// second-neighbour coefficients (K 6 of equation 1, which makes them).
PoissonBox coupledBox() {
  return PoissonBox([](ControlVars& c) {
    c.FastSolver = 1;
    c.SecondNeighbourStencil[1] = 1;
  });
}

using Rows = std::vector<std::vector<double>>;

// The five variables of cells 0..NoCells.
Rows coupledValues(const Model& m) {
  Rows v;
  for (int r = 0; r < CoupledRows; ++r) v.emplace_back(m.CapFast.row(r), m.CapFast.row(r) + m.grid.NoCells + 1);
  return v;
}

// One equation per row on the box's neighbour coefficients: its own centre
// coefficient (a power of two, so that its inverse is exact and the
// solver's multiplication gives the bits of a division), source and start.
struct RowEquation {
  std::vector<double> centre, source, start;
};

RowEquation rowEquation(const Model& m, int r) {
  RowEquation e;
  const int n = m.grid.NoCells;
  for (int c = 0; c <= n; ++c) {
    const double ap = c == 0 ? 1.0 : std::exp2(std::ceil(std::log2(m.Cap[c])) + r % 2);
    e.centre.push_back(ap);
    e.source.push_back(c == 0 ? 0.0 : m.Csource[c] * (1.0 + 0.3 * r) - 2.0 * r);
    e.start.push_back(c == 0 ? 0.0 : std::sin(0.1 * c + r));
  }
  return e;
}

// Row r of the tables from e: the values, the inverse centre coefficient, the source.
void loadRow(Model& m, int r, const RowEquation& e) {
  for (int c = 0; c <= m.grid.NoCells; ++c) {
    m.CapFast(r, c) = e.start[c];
    m.CfFast(r, c) = 1.0 / e.centre[c];
    m.Csource_size(r, c) = e.source[c];
  }
}

// The single-variable solver on e: what each row must become.
std::vector<double> symmetricSolution(Model& m, const RowEquation& e, int first, int last, int sweeps) {
  for (int c = 0; c <= m.grid.NoCells; ++c) m.Cap[c] = e.centre[c], m.Csource[c] = e.source[c], m.Cf[c] = e.start[c];
  SymmetricGaussSeidel(m, first, last, sweeps);
  return test::solution(m);
}

// Gives the second-neighbour coefficients values (not part of the Poisson problem).
void secondNeighbourCoefficients(Model& m) {
  Array<double>* aa[6] = {&m.Caee, &m.Caww, &m.Cann, &m.Cass, &m.Catt, &m.Cabb};
  for (int d = 0; d < 6; ++d)
    for (int c = 1; c <= m.grid.NoCells; ++c) (*aa[d])[c] = 0.05 * (d + 1) + 0.001 * (c % 7);
}

TEST(MultiVariableGaussSeidel, EachRowMakesTheUpdatesOfTheSymmetricGaussSeidel) {
  struct Case {
    const char* name;
    int k6;        // K 6 of the equation in hand
    int nested;    // F 137
    int first, last, sweeps;
    bool second;   // the 13-point sum of the single-variable solver to compare with
  } cases[] = {
      {"seven points, whole grid", 0, 0, 1, 240, 3, false},
      {"thirteen points, part of the grid", 1, 0, 31, 200, 2, true},
      {"nested grid: thirteen points without the side lists", 0, 1, 1, 240, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PoissonBox box = coupledBox();
    Model& m = box.m;
    secondNeighbourCoefficients(m);
    std::vector<RowEquation> rows;
    Rows expected;
    m.ctl.SecondNeighbourStencil[KEquation] = k.second ? 1 : 0;
    for (int r = 0; r < CoupledRows; ++r) rows.push_back(rowEquation(m, r));
    for (int r = 0; r < CoupledRows; ++r) expected.push_back(symmetricSolution(m, rows[r], k.first, k.last, k.sweeps));
    m.ctl.SecondNeighbourStencil[KEquation] = k.k6;
    m.ctl.NestedGrids = k.nested;
    for (int r = 0; r < CoupledRows; ++r) loadRow(m, r, rows[r]);
    // The single-variable equation is not read.
    for (int c = 0; c <= box.n(); ++c) m.Cf[c] = m.Cap[c] = m.Csource[c] = NAN;
    MultiVariableGaussSeidel(m, k.first, k.last, k.sweeps);
    EXPECT_EQ(coupledValues(m), expected);
    EXPECT_TRUE(std::isnan(m.Cf[1]) && std::isnan(m.Cap[1]) && std::isnan(m.Csource[1]));
  }
}

TEST(MultiVariableGaussSeidel, FiveRowsOnOneSetOfCoefficientsReachFiveFields) {
  // Five linear fields, each the exact discrete solution of its own Dirichlet
  // problem: the walls differ, the neighbour coefficients are shared.
  const test::Field fields[CoupledRows] = {
      [](double x, double, double) { return 0.5 + 0.1 * x; },
      [](double, double y, double) { return -0.2 * y; },
      [](double, double, double z) { return 0.01 * z; },
      [](double x, double y, double z) { return 0.003 + 0.001 * (x + y + z); },
      [](double x, double, double z) { return 1e-4 * (1.0 + x - z); },
  };
  PoissonBox box = coupledBox();
  Model& m = box.m;
  for (int r = 0; r < CoupledRows; ++r) {
    test::assemblePoisson(m, KEquation, fields[r], 0.0);
    for (int c = 0; c <= box.n(); ++c) {
      m.CapFast(r, c) = 0.0;
      m.CfFast(r, c) = c == 0 ? 0.0 : 1.0 / m.Cap[c];
      m.Csource_size(r, c) = m.Csource[c];
    }
  }
  MultiVariableGaussSeidel(m, 1, box.n(), 400);
  for (int r = 0; r < CoupledRows; ++r)
    for (int c = 1; c <= box.n(); ++c)
      ASSERT_NEAR(m.CapFast(r, c), fields[r](m.Cxcenter[c], m.Cycenter[c], m.Czcenter[c]), 1e-10)
          << "row " << r << ", cell " << c;
  EXPECT_EQ(m.CapFast(0, 0), 0.0);  // element 0 is never solved
}

TEST(MultiVariableGaussSeidel, NoSweepsOrAnEmptyRangeChangeNothing) {
  PoissonBox box = coupledBox();
  Model& m = box.m;
  for (int r = 0; r < CoupledRows; ++r) loadRow(m, r, rowEquation(m, r));
  const Rows before = coupledValues(m);
  MultiVariableGaussSeidel(m, 1, box.n(), 0);
  MultiVariableGaussSeidel(m, 1, box.n(), -2);
  MultiVariableGaussSeidel(m, 120, 119, 5);
  EXPECT_EQ(coupledValues(m), before);
  // The tables are made only with F 170.
  PoissonBox plain;
  ASSERT_TRUE(plain.m.CapFast.null());
  EXPECT_EQ(coupledTables(plain.m).cellEnd, 0);
}

TEST(MultiVariableGaussSeidel, TheSolverDriverCallsItWithTheEquationsSweeps) {
  PoissonBox box = coupledBox();
  Model& m = box.m;
  std::vector<RowEquation> rows;
  for (int r = 0; r < CoupledRows; ++r) rows.push_back(rowEquation(m, r));
  for (int r = 0; r < CoupledRows; ++r) loadRow(m, r, rows[r]);
  m.eq.Equation = 1;  // the fast driver's coupled step
  MultiVariableGaussSeidel(m, 1, box.n(), 4);
  const Rows direct = coupledValues(m);
  for (int r = 0; r < CoupledRows; ++r) loadRow(m, r, rows[r]);
  m.ctl.SolverSweeps[1] = 4;
  ASSERT_EQ(solverMethod(m), SolverMethod::MultiVariable);
  solver(m);
  EXPECT_EQ(coupledValues(m), direct);
}

}  // namespace
}  // namespace nivra
