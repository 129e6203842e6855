// The conventions of the equation coefficient set: the arrays each equation
// solves, the face-code table, the neighbour sum, under-relaxation and
// imposed values, checked by arithmetic done here.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "discretisation/equation/coefficient_set.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// The callback runs on the controls of the box; an empty one, the default, keeps the controls of
// boxShape. The shape is small, yet has cells on both sides of the ranges tested below.
test::BoxChannelShape smallBox(std::function<void(ControlVars&)> controls = {}) {
  return test::boxShape(3, 2, 2, 1.0, 1.0, 1.0, std::move(controls));
}

// Fills the coefficient set of cells 1..n with distinct values.
void fillCoefficients(Model& m) {
  // Cell 3, for example, gets side coefficients 0.53, 1.03 up to 3.03, Cap 2.3, Csource 0.85 and
  // Cf 0.9.
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    for (int d = 1; d <= 6; ++d) sideCoefficients(m, d)[c] = 0.5 * d + 0.01 * c;
    m.Cap[c] = 2.0 + 0.1 * c;
    // Stays above zero for cells below 20, which the clearing test needs to tell cleared cells
    // from untouched ones.
    m.Csource[c] = 1.0 - 0.05 * c;
    // Cf is an alias that selectEquation sets, so an equation must be selected before this runs;
    // the values land in that equation's own array.
    m.Cf[c] = 0.3 * c;
  }
}

TEST(SelectEquation, PointsTheAliasesAtTheArraysOfEachEquation) {
  test::BoxChannel box(smallBox([](ControlVars& c) {
    c.TimeStep = 2.0;       // transient: the old levels exist
    c.SecondOldLevel = 1;   // and the second older one of U, V, W
    c.NoComponents = 2;
    c.NoSizes = 3;
  }));
  Model& m = box.m;
  struct Case {
    int equation, row;
    // Addresses expected in the aliases, compared as pointers and not by content. A nullptr means
    // the equation has no such level.
    double *f, *old, *older;
  } cases[] = {
      {1, 0, m.Cxvel.data(), m.Cxvel_old.data(), m.Cwork3ec.data()},
      {2, 0, m.Cyvel.data(), m.Cyvel_old.data(), m.Cwork3f0.data()},
      {3, 0, m.Czvel.data(), m.Czvel_old.data(), m.Cwork3f4.data()},
      {4, 0, m.CfStorage.data(), nullptr, nullptr},
      {5, 0, m.Ckinen.data(), m.Ckinen_old.data(), nullptr},
      {6, 0, m.Cepsilon.data(), m.Cepsilon_old.data(), nullptr},
      {7, 2, m.Cconc.row(2), m.Cconc_old.row(2), nullptr},
      {9, 0, m.Cquality.row(1), m.Cquality_old.row(1), nullptr},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(selectEquation(m, k.equation, k.row)) << k.equation;
    EXPECT_EQ(m.eq.Equation, k.equation);
    EXPECT_EQ(m.Cf, k.f) << k.equation;
    EXPECT_EQ(m.Cf_old, k.old) << k.equation;
    EXPECT_EQ(m.eq.CurrentOlderValues, k.older) << k.equation;
  }
  // A variable without an array changes nothing.
  for (auto [equation, row] : {std::pair{10, 0}, {7, 4}, {0, 0}, {-1, 0}}) {
    // The table above ends with equation 9, so a refused call must leave that number and its alias
    // in place. Row 4 of equation 7 is refused with NoSizes = 3, where row 2 was accepted.
    EXPECT_FALSE(selectEquation(m, equation, row)) << equation;
    EXPECT_EQ(m.eq.Equation, 9);
    EXPECT_EQ(m.Cf, m.Cquality.row(1));
  }
}

TEST(SelectEquation, ASteadyRunHasNoOldValues) {
  test::BoxChannel box(smallBox());
  ASSERT_TRUE(selectEquation(box.m, 1));
  EXPECT_EQ(box.m.Cf, box.m.Cxvel.data());
  EXPECT_EQ(box.m.Cf_old, nullptr);
  EXPECT_EQ(box.m.eq.CurrentOlderValues, nullptr);
}

TEST(CoefficientSet, FaceCodesSelectTheNeighbourArrays) {
  // Only addresses of members are compared, so the model needs no grid and no allocated arrays.
  Model m;
  // The index is the face code; codes start at 1, so entry 0 is a filler.
  const Array<double>* side[7] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw, &m.Cab, &m.Cat};
  const Array<double>* second[7] = {nullptr, &m.Cass, &m.Caee, &m.Cann, &m.Caww, &m.Cabb, &m.Catt};
  for (int d = 1; d <= 6; ++d) {
    EXPECT_EQ(&sideCoefficients(m, d), side[d]) << d;
    EXPECT_EQ(&secondSideCoefficients(m, d), second[d]) << d;
  }
}

TEST(CoefficientSet, NeighbourSumAddsTheSixAndTheSecondNeighboursOfA13PointEquation) {
  for (int k6 : {0, 1}) {
    // Both passes build the box with the switch on, and k6 replaces it only afterwards, so the
    // second-neighbour coefficients are filled in both. With k6 = 0 they hold values that the sum
    // must ignore.
    test::BoxChannel box(smallBox([](ControlVars& c) { c.SecondNeighbourStencil[1] = 1; }));
    Model& m = box.m;
    selectEquation(m, 1);
    m.ctl.SecondNeighbourStencil[1] = k6;
    fillCoefficients(m);
    for (int c = 1; c <= m.grid.NoCells; ++c)
      for (int d = 1; d <= 6; ++d) secondSideCoefficients(m, d)[c] = 0.001 * d;
    const double before = m.Cap[3];
    addNeighbourSum(m, 2, 4);
    double sum = 0.0;
    // Cell 3 lies inside the range 2..4, hence 0.03 = 0.01 * 3. The six sides give 10.5 + 0.18 =
    // 10.68, and the second neighbours add 0.021 when k6 is 1.
    for (int d = 1; d <= 6; ++d) sum += 0.5 * d + 0.03 + (k6 == 1 ? 0.001 * d : 0.0);
    EXPECT_NEAR(m.Cap[3], before + sum, 1e-12) << "K 6 = " << k6;
    EXPECT_EQ(m.Cap[1], 2.1);  // outside the range
    EXPECT_EQ(m.Cap[5], 2.5);
  }
}

TEST(CoefficientSet, NeighbourSumTakesTheListsOfNestedSidesWhenAsked) {
  test::BoxChannel box(smallBox([](ControlVars& c) { c.NestedGrids = 1; }));
  Model& m = box.m;
  selectEquation(m, 5);
  fillCoefficients(m);
  const int c = 4;
  // A count of 2 makes list entries 0 and 1 valid, together 0.75.
  m.CnoEast[c] = 2;
  m.CaeList(c, 0) = 0.25, m.CaeList(c, 1) = 0.5;
  m.CnoSouth[c] = -1;
  m.CasList(c, 0) = 100.0;  // a negative count adds nothing
  const double six = neighbourCoefficientSum(m, c, false);
  const double cap = m.Cap[c];
  addNeighbourSum(m, c, c, NestedLists::Leave);
  EXPECT_DOUBLE_EQ(m.Cap[c], cap + six);
  // addNeighbourSum accumulates in Cap, so the start value is restored before the second call.
  m.Cap[c] = cap;
  addNeighbourSum(m, c, c, NestedLists::Add);
  EXPECT_DOUBLE_EQ(m.Cap[c], cap + six + 0.75);
}

TEST(CoefficientSet, ClearingZeroesOnlyTheRange) {
  test::BoxChannel box(smallBox());
  Model& m = box.m;
  selectEquation(m, 2);
  fillCoefficients(m);
  clearNeighbourCoefficients(m, 3, 5);
  clearCentreAndSource(m, 3, 5);
  // Runs one cell past each end of 3..5, so an off-by-one at either bound shows up.
  for (int c = 2; c <= 6; ++c) {
    const bool inside = c >= 3 && c <= 5;
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(sideCoefficients(m, d)[c] == 0.0, inside) << c << " side " << d;
    EXPECT_EQ(m.Cap[c] == 0.0, inside) << c;
    EXPECT_EQ(m.Csource[c] == 0.0, inside) << c;
  }
}

TEST(CoefficientSet, UnderRelaxation) {
  test::BoxChannel box(smallBox());
  Model& m = box.m;
  selectEquation(m, 5);
  fillCoefficients(m);
  const int c = 3;
  const double cap = m.Cap[c], source = m.Csource[c], phi = m.Cf[c];
  // α = 1 leaves the equation as it is.
  relaxEquation(m, c, c, 1.0);
  EXPECT_EQ(m.Cap[c], cap);
  EXPECT_EQ(m.Csource[c], source);
  // α = 0.8: Cap times 1.25, Csource plus 0.25 times the old Cap times φ.
  relaxEquation(m, c, c, 0.8);
  EXPECT_DOUBLE_EQ(m.Cap[c], 1.25 * cap);
  // With Cap 2.3, Csource 0.85 and φ 0.9 the results are Cap 2.875 and Csource 0.85 + 0.5175 =
  // 1.3675. Using the new Cap in the source would give a larger value.
  EXPECT_DOUBLE_EQ(m.Csource[c], source + 0.25 * cap * phi);
  // The velocity form multiplies by the stored inverse.
  selectEquation(m, 1);
  // Selecting equation 1 moved Cf to another array, so φ is written again; Cap and Csource still
  // hold the relaxed values and are reset.
  m.Cap[c] = cap, m.Csource[c] = source, m.Cf[c] = phi;
  // The factor and its inverse are separate fields and must be set as a matching pair. Here Cap
  // becomes 4.6 and Csource 0.85 + 2.07 = 2.92.
  m.eq.VelocityRelax = 0.5, m.eq.VelocityRelaxInverse = 2.0;
  EXPECT_EQ(relaxationFactor(m), 0.5);
  relaxVelocityEquation(m, c, c);
  EXPECT_DOUBLE_EQ(m.Cap[c], 2.0 * cap);
  EXPECT_DOUBLE_EQ(m.Csource[c], source + 0.5 * 2.0 * cap * phi);
  // A factor of 0 keeps the present value: the cell holds it as imposed.
  m.Cap[c] = cap, m.Csource[c] = source;
  relaxEquation(m, c, c, 0.0);
  // The neighbour coefficients are still non-zero, so these sweeps would move φ if the cell were
  // not held.
  SymmetricGaussSeidel(m, c, c, 3);
  EXPECT_DOUBLE_EQ(m.Cf[c], phi);
  // The flow equations relax with their working factors, the others with
  // their K 3 entries.
  m.eq.PressureRelax = 0.3, m.eq.KinEnergyRelax = 0.6, m.eq.EpsilonRelax = 0.7;
  m.ctl.RelaxCoeff[8] = 0.9;
  // Indexed by equation number: 1 to 3 share the velocity factor set above, 7 reads an entry this
  // test leaves alone, and entry 0 is not used.
  const double expected[9] = {0.0, 0.5, 0.5, 0.5, 0.3, 0.6, 0.7, 0.0, 0.9};
  for (int eq = 1; eq <= 8; ++eq) {
    // Setting the number directly leaves the aliases on equation 1, which is enough because only
    // the factor is read.
    m.eq.Equation = eq;
    EXPECT_EQ(relaxationFactor(m), expected[eq]) << eq;
  }
  m.eq.Equation = 50;
  EXPECT_EQ(relaxationFactor(m), 1.0);
}

TEST(CoefficientSet, AnImposedValueHoldsThroughAnyNumberOfSweeps) {
  test::BoxChannel box(smallBox());
  Model& m = box.m;
  selectEquation(m, 6);
  fillCoefficients(m);
  // Must come before the values are imposed: it adds to Cap, and would otherwise change the
  // equations of cells 5 and 7 afterwards.
  addNeighbourSum(m, 1, m.grid.NoCells);
  imposeValue(m, 5, -3.75);
  addImposedValue(m, 7, 0.125);
  SymmetricGaussSeidel(m, 1, m.grid.NoCells, 50);
  EXPECT_DOUBLE_EQ(m.Cf[5], -3.75);
  EXPECT_NEAR(m.Cf[7], 0.125, 1e-12);
}

}  // namespace
}  // namespace nivra
