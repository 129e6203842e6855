// The component step of the two-dimensional/hydrostatic driver on a pool:
// what each component's equation holds when it is solved (the neighbour
// sum, the second neighbours of the components that use them, the storage
// term of a time step), the cells outside the driver's range, and the
// coefficients that are built even without components.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/equation_state.h"
#include "quality_column.h"
#include "waterquality/waterquality.h"

namespace nivra {
namespace {

using test::QualityPool;

double neighbourSum(const Model& m, int i) {
  return m.Cae[i] + m.Caw[i] + m.Cas[i] + m.Can[i] + m.Cat[i] + m.Cab[i];
}
double secondSum(const Model& m, int i) {
  return m.Caee[i] + m.Caww[i] + m.Cass[i] + m.Cann[i] + m.Catt[i] + m.Cabb[i];
}

struct Seen {
  std::vector<double> cap, source;
  int calls = 0;
};

TEST(ComponentStep, EachEquationHoldsItsNeighboursAndStorage) {
  struct Case {
    const char* name;
    double dt;
    int f63;
    bool storage;
    bool second[3];  // per component
  };
  const std::vector<Case> cases = {
      {"time step", 10.0, 0, true, {false, false, false}},
      {"second neighbours for 0 and 1", 10.0, 1, true, {true, true, false}},
      {"a time step of 1e-8 is steady", 1e-8, 0, false, {false, false, false}},
      {"just above 1e-8", 2e-8, 0, true, {false, false, false}},
  };
  for (const Case& k : cases) {
    // Made for time steps, so that the old values are there in every case.
    QualityPool pool(3, 2, 3, 1.5, 10.0, 3, [&](ControlVars& c) {
      c.F63Option = k.f63;
      if (k.f63 == 1) c.SecondNeighbourStencil[8] = c.SecondNeighbourStencil[9] = 1;
    });
    Model& m = pool.m;
    m.ctl.TimeStep = k.dt;
    const int n = m.grid.NoCells;
    for (int c = 0; c < 3; ++c)
      for (int i = 1; i <= n; ++i) m.Cquality(c, i) = 1.0 + c + 0.01 * i;
    for (int c = 0; c < 3; ++c)
      for (int i = 1; i <= n; ++i) m.Cquality_old(c, i) = 2.0 * m.Cquality(c, i);  // as the driver left them
    // A flow along x, for face fluxes that the second neighbours take up.
    for (int i = 1; i <= n; ++i) m.Cxvel[i] = 0.4;
    std::vector<Seen> seen(3);
    m.flow.Iter = 1;
    ASSERT_EQ(solveComponentsStepWith(m,
                                      [&](Model& mm) {
                                        Seen& s = seen[static_cast<size_t>(mm.eq.Equation - FirstQualityEquation)];
                                        if (s.calls++ > 0) return;
                                        s.cap.assign(mm.Cap.data(), mm.Cap.data() + n + 1);
                                        s.source.assign(mm.Csource.data(), mm.Csource.data() + n + 1);
                                        EXPECT_EQ(mm.Cf, mm.Cquality.row(mm.eq.Equation - FirstQualityEquation));
                                      }),
              0)
        << pool.log();
    for (int c = 0; c < 3; ++c) {
      const Seen& s = seen[static_cast<size_t>(c)];
      ASSERT_EQ(s.calls, 2) << k.name;
      for (int i = 1; i <= n; ++i) {
        const double d = k.storage ? 1000.0 * m.Cvol[i] / k.dt : 0.0;
        const double want = neighbourSum(m, i) + (k.second[c] ? secondSum(m, i) : 0.0) + d;
        EXPECT_NEAR(s.cap[i], want, 1e-12 * want) << k.name << " component " << c << " cell " << i;
        EXPECT_NEAR(s.source[i], d * m.Cquality_old(c, i), 1e-12 * d * 4.0) << k.name << " component " << c;
      }
    }
    if (k.f63 == 1) {
      double any = 0.0;
      for (int i = 1; i <= n; ++i) any += std::fabs(secondSum(m, i));
      EXPECT_GT(any, 0.0) << "second neighbours to tell apart";
    }
    EXPECT_EQ(m.eq.Equation, FirstQualityEquation + 2) << k.name;
    EXPECT_EQ(m.Cf, m.Cquality.row(2)) << k.name;
  }
}

// Cells outside the driver's range keep no coefficients of an earlier
// call: the sources add over every cell, the centre over the range.
TEST(ComponentStep, CellsOutsideTheRangeStartFromZero) {
  QualityPool pool(3, 2, 3, 1.5, 10.0, 1);
  Model& m = pool.m;
  const int n = m.grid.NoCells, last = n / 2;
  m.grid.LastCell = last;
  for (int i = 1; i <= n; ++i) m.Cap[i] = 99.0, m.Csource[i] = 99.0;
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0].component = 0;
  m.ctl.QRecord[0].type = 1001;  // every top cell, in the range or not
  m.ctl.QRecord[0].reals[0] = 0.5;
  m.flow.Iter = 1;
  ASSERT_EQ(solveComponentsStepWith(m, [](Model&) {}), 0);
  for (int i = last + 1; i <= n; ++i) {
    EXPECT_EQ(m.Cap[i], 0.0) << i;
    EXPECT_EQ(m.Csource[i], m.Ccellt[i] == 0 ? 0.5 * 1000.0 * m.Farea[m.Csurft[i]] : 0.0) << i;
  }
}

TEST(ComponentStep, WithoutComponentsTheCoefficientsAreStillBuilt) {
  QualityPool pool(3, 2, 3, 1.5, 10.0, 1);
  Model& m = pool.m;
  m.ctl.NoComponents = 0;
  const int n = m.grid.NoCells;
  for (int i = 1; i <= n; ++i) m.Cae[i] = m.Cat[i] = -10.0;
  m.eq.Equation = 1;
  int calls = 0;
  ASSERT_EQ(solveComponentsStepWith(m, [&](Model&) { ++calls; }), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m.eq.Equation, FirstQualityEquation);
  for (int i = 1; i <= n; ++i) {
    EXPECT_GE(m.Cae[i], 0.0) << i;
    EXPECT_GE(m.Cat[i], 0.0) << i;
  }
}

}  // namespace
}  // namespace nivra
