// The residual monitors: every branch against sums formed here from the
// coefficient set, Residual against the piece sum of Residual2, the report
// thresholds, and a reference that was never set (in this process and as a
// water-flow computation that ends its own process).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "discretisation/equation/coefficient_set.h"
#include "model/fatal.h"
#include "model/region_failure.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"

namespace nivra {
namespace {

using test::KEquation;
using test::PoissonBox;

// d(c) = R(c) - Cap φ with the regular 7-point sum, formed here.
double signedResidual(const Model& m, int c) {
  const double* f = m.Cf;
  const double r = m.Cae[c] * f[m.Ccelle[c]] + m.Caw[c] * f[m.Ccellw[c]] + m.Can[c] * f[m.Ccelln[c]] +
                   m.Cas[c] * f[m.Ccells[c]] + m.Cat[c] * f[m.Ccellt[c]] + m.Cab[c] * f[m.Ccellb[c]] +
                   m.Csource[c];
  return r - m.Cap[c] * f[c];
}

// A field that leaves every cell a residual.
void roughField(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = std::sin(0.37 * c) + 0.02 * c;
}

// Residual of cells first..last after zeroing the record entry.
double serialMeasure(Model& m, int first, int last) {
  m.eq.MaxResidual[m.eq.Equation] = 0.0;
  Residual(m, first, last);
  return m.eq.MaxResidual[m.eq.Equation];
}

// The sum of Residual2 over `count` pieces of first..last in a region.
double pieceMeasure(Model& m, int first, int last, int count) {
  const double total = sumOverPieces(Pieces::even(first, last, count),
                                     [&](int, CellRange r) { return Residual2(m, r.first, r.last); });
  raiseRegionFailure(m);
  return total;
}

// ---- branch C: per-cell residuals (F 153 = 1, the default) ----

TEST(Residual, StoresTheSignedResidualOfEveryCellThatIsNotFixed) {
  PoissonBox box;
  Model& m = box.m;
  roughField(m);
  const int fixed = 17;
  imposeValue(m, fixed, 1.0);
  m.Ckinen_res[fixed] = 123.0;  // a fixed cell keeps what an earlier measurement left
  m.eq.ResidualRef[KEquation] = 2.0;
  double sum = 0.0;
  for (int c = 1; c <= box.n(); ++c)
    if (c != fixed) sum += std::fabs(signedResidual(m, c));
  const double measured = serialMeasure(m, 1, box.n());
  EXPECT_NEAR(measured, sum / 2.0, 1e-12 * sum);
  for (int c = 1; c <= box.n(); ++c) {
    const double expected = c == fixed ? 123.0 : signedResidual(m, c) / m.Cap[c];
    ASSERT_NEAR(m.Ckinen_res[c], expected, 1e-13 * (1.0 + std::fabs(expected))) << c;
  }
  EXPECT_EQ(box.log().find("Large residual"), std::string::npos);
}

TEST(Residual, OfTheDirectSolutionIsRoundOff) {
  PoissonBox box;
  const std::vector<double> direct = test::denseSolve(box.m);
  for (int c = 1; c <= box.n(); ++c) box.m.Cf[c] = direct[c];
  box.m.eq.ResidualRef[KEquation] = 1.0;
  EXPECT_LT(serialMeasure(box.m, 1, box.n()), 1e-9);
}

// ---- branch A: continuity with F 153 = 1 ----

TEST(Residual, ContinuityIsTheSourceOfEveryCellLessTheFluxDefect) {
  PoissonBox box;
  Model& m = box.m;
  m.eq.Equation = PressureCorrectionEquation;
  imposeValue(m, 30, 0.5);  // fixed cells count in the continuity equation
  m.eq.ResidualRef[PressureCorrectionEquation] = 10.0;
  m.eq.PressureFluxDefect = 3.0;
  double sum = 0.0;
  for (int c = 1; c <= box.n(); ++c) sum += std::fabs(m.Csource[c]);
  EXPECT_NEAR(serialMeasure(m, 1, box.n()), (sum - 3.0) / 10.0, 1e-12 * sum);
  for (int c = 1; c <= box.n(); ++c) ASSERT_EQ(m.Cpres_res[c], m.Csource[c]) << c;
  // An empty range: only the defect.
  EXPECT_EQ(serialMeasure(m, 9, 8), -0.3);
  EXPECT_EQ(pieceMeasure(m, 9, 8, 4), 0.0);
}

// ---- Residual against the pieces of Residual2 ----

TEST(Residual, EqualsThePieceSumOfResidual2ApartFromTheFluxDefect) {
  struct Case {
    int equation, norm, nested;
  } cases[] = {{KEquation, 1, 0}, {PressureCorrectionEquation, 1, 0}, {PressureCorrectionEquation, 0, 0},
               {KEquation, 0, 0}, {KEquation, 0, 1}, {1, 1, 1}};
  for (const Case& k : cases) {
    PoissonBox box([&](ControlVars& c) { c.NestedGrids = k.nested; });
    Model& m = box.m;
    roughField(m);
    m.eq.Equation = k.equation;
    m.ctl.ResidualNorm = k.norm;
    m.eq.ResidualRef.fill(4.0);
    m.eq.PressureFluxDefect = 1.5;
    const double serial = serialMeasure(m, 1, box.n());
    const double differ = k.equation == PressureCorrectionEquation && k.norm == 1 ? 1.5 / 4.0 : 0.0;
    for (int pieces : {1, 3, 8}) {
      const double parallel = pieceMeasure(m, 1, box.n(), pieces);
      EXPECT_NEAR(serial, parallel - differ, 1e-12 * parallel)
          << "equation " << k.equation << ", F 153 " << k.norm << ", nested " << k.nested << ", " << pieces;
    }
    // A fixed bit pattern, however the threads run.
    const double once = pieceMeasure(m, 1, box.n(), 7);
    for (int run = 0; run < 5; ++run) EXPECT_EQ(pieceMeasure(m, 1, box.n(), 7), once);
  }
}

// ---- branch E: the nested sides count only in the sum without storing ----

TEST(Residual, NestedListsEnterTheSumOnlyWhenResidualsAreNotStored) {
  PoissonBox box([](ControlVars& c) { c.NestedGrids = 1; });
  Model& m = box.m;
  roughField(m);
  const int c = 60, f = 130;
  m.CnoEast[c] = 2;
  m.CeastList(c, 0) = f;
  m.CaeList(c, 0) = 0.5, m.CaeList(c, 1) = 0.25;
  m.eq.ResidualRef[KEquation] = 1.0;
  m.Csource[c] += 1e6;  // far above the report bound, yet never reported on a nested grid
  // F 153 = 1: the regular east neighbour, as on a regular grid.
  EXPECT_NEAR(serialMeasure(m, c, c), std::fabs(signedResidual(m, c)), 1e-9);
  EXPECT_NEAR(m.Ckinen_res[c], signedResidual(m, c) / m.Cap[c], 1e-12);
  // F 153 = 0: the listed neighbours instead.
  m.ctl.ResidualNorm = 0;
  const double nested = signedResidual(m, c) - m.Cae[c] * m.Cf[m.Ccelle[c]] + 0.5 * m.Cf[f] + 0.25 * m.Cf[f + 1];
  EXPECT_NEAR(serialMeasure(m, c, c), std::fabs(nested), 1e-9);
  EXPECT_EQ(box.log().find("Large residual"), std::string::npos);
}

// ---- reports ----

// An equation with no neighbours, Cap 1 and the variable 0: the residual of
// a cell is its source.
void sourcesOnly(Model& m, int equation) {
  m.eq.Equation = equation;
  const int n = m.grid.NoCells;
  clearNeighbourCoefficients(m, 1, n);
  for (int c = 0; c <= n; ++c) m.Cap[c] = 1.0, m.Csource[c] = 0.0, m.Cf[c] = 0.0;
  m.ctl.ResidualNorm = 0;
}

std::string reportLine(int c, int equation, double r) {
  char line[200];
  std::snprintf(line, sizeof line, "Large residual for f(%d,%d) : %lg, value: %lf\n", c, equation, r, 0.0);
  return line;
}

TEST(Residual, ReportsCellsAboveTheThresholdOrTheFixedBound) {
  struct Cell {
    int c;
    double source, cap;
    bool reported;
  };
  struct Case {
    int equation;
    double limit, reference;
    std::vector<Cell> cells;
  } cases[] = {
      // 240 cells: T = 12000 x 1 / 240 = 50, strictly above it.
      {1, 12000.0, 1.0, {{10, 50.0, 1, false}, {11, 50.5, 1, true}, {12, -60.0, 1, true}, {13, 1e20, 1e15, false}}},
      // T = 1e12 x 0.1 / 240: the bound of 10000 reports a U cell of 20000.
      {1, 1e12, 0.1, {{10, 20000.0, 1, true}, {11, 10000.0, 1, false}}},
      // The continuity equation has no such bound (T = 1e12 x 10 / 240) and
      // takes fixed cells.
      {PressureCorrectionEquation, 1e12, 10.0, {{10, 20000.0, 1, false}, {11, -3.0, 1e16, false}}},
      // T = max(1e-6 x 10 / 240, 0.01) = 0.01.
      {PressureCorrectionEquation, 1e-6, 10.0, {{10, 0.02, 1, true}, {11, 0.01, 1, false}}},
  };
  for (const Case& k : cases) {
    PoissonBox box;
    Model& m = box.m;
    sourcesOnly(m, k.equation);
    m.ctl.ResidualLimit = k.limit;
    m.eq.ResidualRef[k.equation] = k.reference;
    std::string expected;
    double sum = 0.0;
    for (const Cell& cell : k.cells) {
      m.Csource[cell.c] = cell.source;
      m.Cap[cell.c] = cell.cap;
      const bool counted = k.equation == PressureCorrectionEquation || cell.cap < FixedCellLimit;
      if (counted) sum += std::fabs(cell.source);
      if (cell.reported) expected += reportLine(cell.c, k.equation, std::fabs(cell.source));
    }
    const std::string before = box.log();
    EXPECT_DOUBLE_EQ(serialMeasure(m, 1, box.n()), sum / k.reference) << k.equation << " " << k.limit;
    EXPECT_EQ(box.log().substr(before.size()), expected) << k.equation << " " << k.limit;
  }
}

// The report with the stencil dump (F 1 = E) of cell 6 of the small dump
// channel: the top cell of the last column along x, with west, north and
// bottom neighbours.
std::string dumpedReport(int equation, int k6) {
  test::BoxChannel box(test::dumpShape([](ControlVars& c) { c.SecondNeighbourStencil[1] = 1; }));
  Model& m = box.m;
  test::fillDistinctValues(m);
  m.ctl.RunLetter = 'E';
  m.ctl.ResidualNorm = 0;
  m.ctl.SecondNeighbourStencil[equation] = k6;
  m.ctl.ResidualLimit = 1200.0;  // T = 1200 x 10 / 12 = 1000: only cell 6 is above it
  m.eq.ResidualRef.fill(10.0);
  m.eq.Equation = equation;
  m.Csource[6] = 1e5;
  for (int c = 1; c <= 12; ++c) m.Cconc(0, c) = c / 1000.0;
  const std::string before = box.log();
  Residual(m, 1, 12);
  return box.log().substr(before.size());
}

// The lines every dump of cell 6 ends with: the model constants and the
// wall flags (w e n s t b), sizes and concentration of cell 6 and of its
// west (4), east (none), north (12) and south (none) neighbours.
const std::string DumpEnd =
    "TurbDensFlag: 0, TurbulenceModel 0, MinGamma 0.001, ArtEddyVisc 0\n"
    "Eps-data central: 1 -1 1 -1 0 1 1 0.5 0.25 0.006\n"
    "Eps-data west: 1 1 1 -1 0 1 1 0.5 0.25 0.004\n"
    "Eps-data east: 0 0 0 0 0 0 0 0 0 0\n"
    "Eps-data north: 1 -1 -1 1 0 1 1 0.5 0.25 0.012\n"
    "Eps-data south: 0 0 0 0 0 0 0 0 0 0\n\n";

// The report of the U equation: R = 4.06 x 1 + 3.06 x 3 + 5.06 x 1.25 + 1e5,
// less Cap 26 x 1.5.
const std::string SevenPointDump =
            "Large residual for f(6,1) : 99980.6, value: 1.500000\n"
            "Source, ap, anb = 100000 26 4.06 2.06 3.06 1.06 6.06 5.06\n"
            "Vol, Ckdist, areas: 1 0.25 0.5 0.5 1 1\n"
            "InvAp: 0.0625 0.0714286 0 0.0454545 0 0.0666667 0\n"
            "Fluxes: 9 13.5 14 13 12.5 14.5\n"
            "X-velocities: 6.5 4.5 0 12.5 0 5.5 0\n"
            "Y-velocities: -6 -4 0 -12 0 -5 0\n"
            "Z-velocities: 0.06 0.04 0 0.12 0 0.05 0\n"
            "kinen: 0.006 0.004 0 0.012 0 0.005 0\n"
            "epsilon: 0.0006 0.0004 0 0.0012 0 0.0005 0\n"
            "gamma: 0.6 0.4 0 1.2 0 0.5 0\n"
            "Pressure: 600 400 0 1200 0 500 0\n" +
                DumpEnd;

TEST(ResidualReport, DumpsTheStencilOfTheSevenPointEquation) { EXPECT_EQ(dumpedReport(1, 0), SevenPointDump); }

TEST(ResidualReport, DumpsTheSecondNeighboursOfTheThirteenPointEquation) {
  // The west neighbour of the west neighbour (cell 2) adds 0.406 x 0.5 to
  // the residual; two lines more than the 7-point dump.
  std::string expected = SevenPointDump;
  expected.replace(expected.find("99980.6"), 7, "99980.8");
  expected.insert(expected.find("Vol, "), "anbb = 0.406 0.206 0.306 0.106 0.606 0.506\n");
  expected.insert(expected.find("gamma: "), "epsilon,nbb: 0.0002 0 0 0 0 0\n");
  EXPECT_EQ(dumpedReport(1, 1), expected);
}

TEST(ResidualReport, DumpsTheContinuityStencilWithoutPressures) {
  EXPECT_EQ(dumpedReport(PressureCorrectionEquation, 0),
            "Large residual for f(6,4) : 100000, value: 1.500000\n"
            "Source, ap, anb = 100000 26 4.06 2.06 3.06 1.06 6.06 5.06\n"
            "Vol, Ckdist, areas: 1 0.25 0.5 0.5 1 1\n"
            "InvAp: 0.0625 0.0714286 0 0.0454545 0\n"
            "Fluxes: 9 13.5 14 13 12.5 14.5\n"
            "X-velocities: 6.5 4.5 0 12.5 0\n"
            "Y-velocities: -6 -4 0 -12 0\n"
            "Z-velocities: 0.06 0.04 0 0.12 0\n"
            "kinen: 0.006 0.004 0 0.012 0\n"
            "epsilon: 0.0006 0.0004 0 0.0012 0\n"
            "gamma: 0.6 0.4 0 1.2 0\n" +
                DumpEnd);
}

// ---- a reference never set ----

TEST(Residual, AnUnsetReferenceEndsTheComputationAfterTheReports) {
  PoissonBox box;
  Model& m = box.m;
  sourcesOnly(m, 2);
  m.Csource[5] = 20000.0;
  m.eq.ResidualRef[2] = 0.9e-10;
  try {
    serialMeasure(m, 1, box.n());
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(box.log().substr(box.log().find("Large residual")),
            reportLine(5, 2, 20000.0) +
                "Error, residual not set for Equation no. 2\n"
                "This error often occur when inflow discharges are not set.\n\n");
}

TEST(Residual2, AnUnsetReferenceIsRaisedAfterTheRegionWithOneMessage) {
  PoissonBox box;
  Model& m = box.m;
  sourcesOnly(m, 6);
  m.ctl.ResidualNorm = 1;
  try {
    pieceMeasure(m, 1, box.n(), 6);
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  const std::string message = "Error residual not set\nThis error often occurs when the inflow discharge is not set\n\n";
  const std::string log = box.log();
  ASSERT_NE(log.find(message), std::string::npos);
  EXPECT_EQ(log.find(message), log.rfind(message)) << "written once";
  EXPECT_FALSE(m.regionFailure.failed());  // raised and cleared
}

TEST(Residual, OnlyTheFlowEquationsAreMeasured) {
  PoissonBox box;
  Model& m = box.m;
  roughField(m);
  for (int equation : {0, 7, 8, 12}) {
    m.eq.Equation = equation;
    m.eq.MaxResidual.fill(-1.0);
    Residual(m, 1, box.n());
    EXPECT_EQ(Residual2(m, 1, box.n()), 0.0);
    for (double r : m.eq.MaxResidual) EXPECT_EQ(r, -1.0) << equation;
  }
}

}  // namespace
}  // namespace nivra
