// Residuals of the coupled fast solver's five rows against sums formed here
// from the neighbour arrays, with the 7- and 13-point sums, fixed rows left
// out, and a reference residual that was never set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "model/fatal.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

constexpr int EquationOfRow[CoupledRows] = {1, 2, 3, 5, 6};

// A channel of 4 x 3 columns of 3 cells with the coupled tables and the
// second-neighbour coefficients, every coefficient a distinct value, and
// five rows of values, inverse centre coefficients and sources.
struct CoupledEquations {
  CoupledEquations()
      : box(test::boxShape(4, 3, 3, 1.0, 1.0, 1.5, [](ControlVars& c) {
          c.FastSolver = 1;
          c.SecondNeighbourStencil[1] = 1;
        })),
        m(box.m) {
    test::wholeRange(m);
    test::fillDistinctValues(m);
    m.eq.Equation = 1;
    for (int r = 0; r < CoupledRows; ++r)
      for (int c = 0; c <= m.grid.NoCells; ++c) {
        m.CapFast(r, c) = c == 0 ? 0.0 : std::sin(0.3 * c + r) + r;
        m.CfFast(r, c) = 1.0 / (20.0 + c + 3.0 * r);
        m.Csource_size(r, c) = r - c / 7.0;
      }
    // An imposed epsilon (a_P of 1e30) and a row at the bound: both left out.
    m.CfFast(4, 5) = 1e-30;
    m.CfFast(0, 9) = 1e-14;
    for (int e = 1; e <= 6; ++e) m.eq.ResidualRef[e] = 1.0 + e;
    m.eq.MaxResidual[4] = 123.0;
    for (Array<double>* a : residualArrays())
      for (int c = 0; c <= m.grid.NoCells; ++c) (*a)[c] = -99.0;
  }
  std::vector<Array<double>*> residualArrays() {
    return {&m.Cxvel_res, &m.Cyvel_res, &m.Czvel_res, &m.Ckinen_res, &m.Cepsilon_res};
  }
  // R of row r in cell c, summed here neighbour by neighbour.
  double residual(int r, int c, bool second) const {
    const double* f = m.CapFast.row(r);
    const int* nb[6] = {m.Ccelle.data(), m.Ccellw.data(), m.Ccelln.data(),
                        m.Ccells.data(), m.Ccellt.data(), m.Ccellb.data()};
    const double* a[6] = {m.Cae.data(), m.Caw.data(), m.Can.data(), m.Cas.data(), m.Cat.data(), m.Cab.data()};
    const double* aa[6] = {m.Caee.data(), m.Caww.data(), m.Cann.data(),
                           m.Cass.data(), m.Catt.data(), m.Cabb.data()};
    double sum = m.Csource_size(r, c);
    for (int d = 0; d < 6; ++d) {
      sum += a[d][c] * f[nb[d][c]];
      if (second) sum += aa[d][c] * f[nb[d][nb[d][c]]];
    }
    return sum * m.CfFast(r, c) - f[c];
  }
  std::vector<double> tables() const {
    std::vector<double> v;
    for (const Array2<double>* t : {&m.CapFast, &m.CfFast, &m.Csource_size})
      for (int r = 0; r < CoupledRows; ++r) v.insert(v.end(), t->row(r), t->row(r) + m.grid.NoCells + 1);
    return v;
  }
  test::BoxChannel box;
  Model& m;
};

TEST(ResidualsFast, RecordsTheSumsOfTheFiveRowsOverTheRange) {
  struct Case {
    int k6;  // K 6 of the equation in hand
    int first, last;
  } cases[] = {{0, 1, 36}, {1, 1, 36}, {1, 4, 20}, {0, 7, 6}};
  for (const Case& k : cases) {
    SCOPED_TRACE("K 6 " + std::to_string(k.k6) + ", cells " + std::to_string(k.first) + ".." + std::to_string(k.last));
    CoupledEquations q;
    Model& m = q.m;
    ASSERT_EQ(m.grid.NoCells, 36);
    m.ctl.SecondNeighbourStencil[1] = k.k6;
    m.grid.FirstCell = k.first, m.grid.LastCell = k.last;
    const std::vector<double> before = q.tables();
    ResidualsFast(m);
    const std::vector<Array<double>*> stored = q.residualArrays();
    for (int r = 0; r < CoupledRows; ++r) {
      double sum = 0.0;
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        const bool measured = c >= k.first && c <= k.last && m.CfFast(r, c) > 1e-14;
        if (!measured) {
          ASSERT_EQ((*stored[r])[c], -99.0) << r << " " << c;
          continue;
        }
        const double R = q.residual(r, c, k.k6 == 1);
        ASSERT_NEAR((*stored[r])[c], R, 1e-12 * (1.0 + std::fabs(R))) << r << " " << c;
        sum += std::fabs(R);
      }
      const int e = EquationOfRow[r];
      EXPECT_NEAR(m.eq.MaxResidual[e], sum / (1.0 + e), 1e-12 * (1.0 + sum)) << "row " << r;
    }
    EXPECT_EQ(m.eq.MaxResidual[4], 123.0);  // the continuity entry is the pressure step's
    EXPECT_EQ(q.tables(), before);
  }
}

TEST(ResidualsFast, AnUnsetReferenceEndsTheComputationBeforeMeasuring) {
  for (int e = 1; e <= 6; ++e) {
    CoupledEquations q;
    Model& m = q.m;
    m.eq.ResidualRef[e] = 0.9e-10;  // the pressure reference too, though no continuity residual is formed
    m.eq.MaxResidual[1] = 0.5;
    EXPECT_EQ(test::exitCodeOf([&] { ResidualsFast(m); }), 1) << e;
    EXPECT_NE(q.box.log().find("Error, residual not set for equation no. " + std::to_string(e) + "\n"),
              std::string::npos)
        << e;
    EXPECT_EQ(m.eq.MaxResidual[1], 0.5);
    EXPECT_EQ(m.Cxvel_res[1], -99.0);
  }
}

}  // namespace
}  // namespace nivra
