// The concentration solver of one sediment size: a column of suspended
// sediment that settles against a constant eddy diffusivity and is picked
// up from the bed reaches the exponential equilibrium profile in every
// form of the solver; the column partitions give the same bits in one
// piece or four, the pieces of a region agree within round-off; the
// exchange with the bed worked out by hand; empty ranges and missing
// tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "poisson_problem.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::Team;

// ---- a settling column in equilibrium with its bed ----
//
// 3 x 2 columns of 10 cells of 0.2 m (2 m of water), still water, eddy
// diffusivity K = 0.01 m2/s (Cgammaz 10), one size falling at w = 0.015 m/s,
// the bed giving up the equilibrium pickup 1000 A w Cref. With no net flux
// anywhere, w C + K dC/dz = 0: C(z) = Cref exp(-w (z - z0) / K), z0 the
// centre of the bed cell, where deposition 1000 A w C equals the pickup.
constexpr double Fall = 0.015;
constexpr double Eddy = 0.01;    // m2/s
constexpr double Cref = 0.002;   // volume concentration at the bed cell

void wholeRange(Model& m) { m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells; }

struct SettlingColumn : test::BoxChannel {
  SettlingColumn()
      : test::BoxChannel(test::boxShape(3, 2, 10, 1.0, 1.0, 2.0, [](ControlVars& c) {
          c.NoSizes = 1;
          c.TransientSediment = 3;  // the per-size tables with one size
        })) {
    wholeRange(m);
    m.eq.Equation = SedimentEquation;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgamma[c] = m.Cgammaz[c] = 1000.0 * Eddy;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
    m.ctl.SedFallVelocity[1] = Fall;
    sedimentFaceCoefficients(m, 1, m.grid.NoSurfaces);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      m.Cap_size(1, c) = m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c] + m.Cab_size(1, c) + m.Cat_size(1, c);
      m.Csource_size(1, c) = bedCell(c) ? pickup(c) : 0.0;
    }
    m.Cf = m.Cconc.row(1);
  }
  bool bedCell(int c) const { return m.Ccellb[c] == 0; }
  double pickup(int c) const { return 1000.0 * m.Barea[m.Cbedcell[c]] * Fall * Cref; }
  // The bed gives the pickup through the exchange of F 253 = 1 instead:
  // half of layer 1 is this size, and the layer is thick.
  void pickupThroughTheBed() {
    m.ctl.F253Option = 1;
    m.ctl.TimeStep = 1.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!bedCell(c)) continue;
      const int b = m.Cbedcell[c];
      m.Csource_size(1, c) = 0.0;
      m.BSedDistrib(1, 0, b) = 1.0;
      m.BSedDistrib(1, 1, b) = 0.5;
      m.Bconc(1, b) = 2.0 * Cref;
    }
  }
  double exact(int c) const {
    int bed = c;
    while (m.Ccellb[bed] > 0) bed = m.Ccellb[bed];
    return Cref * std::exp(-Fall * (m.Czcenter[c] - m.Czcenter[bed]) / Eddy);
  }
  std::vector<double> values() const { return std::vector<double>(m.Cf, m.Cf + m.grid.NoCells + 1); }
  // solver2 calls until a call changes no cell by more than 1e-18 (a few
  // units in the last place of the values); the calls made.
  int solveToEquilibrium(int calls = 2000) {
    for (int k = 1; k <= calls; ++k) {
      const std::vector<double> before = values();
      solver2(m, 1);
      double change = 0.0;
      for (int c = 1; c <= m.grid.NoCells; ++c) change = std::max(change, std::fabs(m.Cf[c] - before[c]));
      if (change < 1e-18) return k;
    }
    return calls;
  }
  // Largest |C - exact| / exact over the cells.
  double largestRelativeError() const {
    double e = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) e = std::max(e, std::fabs(m.Cf[c] / exact(c) - 1.0));
    return e;
  }
};

struct SolverForm {
  const char* what;
  int variant;    // F 164
  int pieces;     // F 206 (and the team)
  bool throughBed;
};

const SolverForm Forms[] = {
    {"in place, one piece", 0, 0, false},
    {"in place, four pieces", 0, 4, false},
    {"serial", 21, 4, false},
    {"column partitions, one", 31, 1, false},
    {"column partitions, four", 33, 4, false},
    {"serial, pickup through the bed exchange", 0, 4, true},
};

TEST(Solver2, SettlingColumnReachesTheExponentialProfile) {
  for (const SolverForm& f : Forms) {
    SCOPED_TRACE(f.what);
    SettlingColumn col;
    Model& m = col.m;
    // The profile falls to exp(-2.7) over the depth, the ratio of two
    // neighbours to exp(-w dz / K) = exp(-0.3).
    ASSERT_NEAR(col.exact(10) / col.exact(1), std::exp(-0.3 * 9), 1e-12);
    Team team(std::max(f.pieces, 1));
    m.ctl.SolverVariant = f.variant;
    m.ctl.NoThreads = f.pieces;
    if (f.throughBed) col.pickupThroughTheBed();
    const int calls = col.solveToEquilibrium();
    EXPECT_LT(calls, 2000);
    EXPECT_LT(col.largestRelativeError(), 0.01);
    // The bed cells hold the reference concentration: deposition equals pickup.
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      if (!col.bedCell(c)) continue;
      EXPECT_NEAR(m.Cf[c], Cref, 1e-9 * Cref) << c;
      if (f.throughBed) {
        EXPECT_NEAR(m.Bsizework1(1, m.Cbedcell[c]), col.pickup(c), 1e-12) << c;
      }
    }
  }
}

TEST(Solver2, ColumnPartitionsGiveTheSameBitsInOnePieceOrFour) {
  std::vector<double> one;
  for (int pieces : {1, 4}) {
    SettlingColumn col;
    Team team(pieces);
    col.m.ctl.SolverVariant = 31;
    col.m.ctl.NoThreads = pieces;
    for (int k = 0; k < 7; ++k) solver2(col.m, 1);  // far from converged
    if (pieces == 1)
      one = col.values();
    else
      EXPECT_EQ(col.values(), one);
  }
}

TEST(Solver2, PiecesOfARegionAgreeWithOnePieceWithinRoundOff) {
  std::vector<double> one;
  for (int pieces : {1, 4}) {
    SettlingColumn col;
    Team team(pieces);
    col.m.ctl.NoThreads = pieces;
    EXPECT_LT(col.solveToEquilibrium(), 2000);
    if (pieces == 1) {
      one = col.values();
      continue;
    }
    for (int c = 1; c <= col.m.grid.NoCells; ++c) EXPECT_NEAR(col.m.Cf[c], one[c], 1e-12 * one[c]) << c;
  }
}

TEST(Solver2, OnePartitionIsTheTwoArrayIterationNotGaussSeidel) {
  // F 206 = 0, or G 50 element 8 above 0: one partition over the range.
  auto after = [](const std::function<void(ControlVars&)>& set) {
    SettlingColumn col;
    set(col.m.ctl);
    solver2(col.m, 1);
    return col.values();
  };
  const std::vector<double> four = after([](ControlVars& c) { c.SolverVariant = 31, c.NoThreads = 4; });
  EXPECT_EQ(after([](ControlVars& c) { c.SolverVariant = 31, c.NoThreads = 0; }), four);
  EXPECT_EQ(after([](ControlVars& c) { c.SolverVariant = 31, c.NoThreads = 4, c.OpenMPSwitch[8] = 2; }), four);
  EXPECT_NE(after([](ControlVars& c) { c.SolverVariant = 21; }), four);
}

// ---- the exchange with the bed (F 253 = 1) ----
//
// One cell of 2 m x 1 m on the bed, its concentration held at C. With A = 2
// m2, F 26 / dt = 0.5 / 10 s unless said otherwise:
//   E = min(1000 A (F26/dt f h + C w), 1000 A f Bconc w).
struct ExchangeCase {
  const char* what;
  double f, h, bedConc, C, w, F26;
  double E;
};
const ExchangeCase ExchangeCases[] = {
    {"plentiful bed: the equilibrium pickup", 0.5, 1.0, 0.004, 0.001, 0.015, 0.5, 0.06},
    {"thin layer: what it holds and what settles", 0.5, 1e-6, 0.004, 0.001, 0.015, 0.5, 0.03005},
    {"thin layer, F 26 = 5", 0.5, 2e-5, 0.004, 0.001, 0.015, 5.0, 0.04},
    {"no thickness: what settles", 0.5, 0.0, 0.004, 0.001, 0.015, 0.5, 0.03},
    {"none of the size in the layer", 0.0, 1.0, 0.004, 0.001, 0.015, 0.5, 0.0},
    {"clear water over a bare bed", 0.5, 0.0, 0.004, 0.0, 0.015, 0.5, 0.0},
};

TEST(Solver2, BedExchangeIsThePickupTheLayerCanGive) {
  for (const ExchangeCase& k : ExchangeCases) {
    SCOPED_TRACE(k.what);
    test::BoxChannel box(test::boxShape(1, 1, 1, 2.0, 1.0, 1.0, [](ControlVars& c) { c.TransientSediment = 3; }));
    Model& m = box.m;
    wholeRange(m);
    ASSERT_EQ(m.grid.NoCells, 1);
    const int b = m.Cbedcell[1];
    ASSERT_NEAR(m.Barea[b], 2.0, 1e-9);
    m.ctl.F253Option = 1, m.ctl.TimeStep = 10.0, m.ctl.F26Value = k.F26;
    m.ctl.SedFallVelocity[1] = k.w;
    m.BSedDistrib(1, 0, b) = k.h;
    m.BSedDistrib(1, 1, b) = k.f;
    m.Bconc(1, b) = k.bedConc;
    m.Cf = m.Cconc.row(1);
    // The concentration held at C by a huge centre coefficient.
    m.Cap_size(1, 1) = 1e30, m.Csource_size(1, 1) = 1e30 * k.C;
    m.Cf[1] = k.C;
    solver2(m, 1);
    // The generated plan area is 2 m2 to some 1e-11.
    EXPECT_NEAR(m.Bsizework1(1, b), k.E, 1e-9 * k.E + 1e-15);
    EXPECT_NEAR(m.Cf[1], k.C, 1e-15);
  }
}

TEST(Solver2, OnlyTheBedCoupledFormTouchesTheBedTables) {
  SettlingColumn col;
  Model& m = col.m;
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bsizework1(1, b) = -1.0;
  for (int variant : {0, 21, 31}) {
    m.ctl.SolverVariant = variant;
    solver2(m, 1);
  }
  for (int b = 1; b <= m.grid.NoColumns; ++b) EXPECT_EQ(m.Bsizework1(1, b), -1.0) << b;
}

TEST(Solver2, AnEmptyRangeLeavesTheConcentrationsAlone) {
  struct Form {
    int variant, bedCoupled;
  } forms[] = {{0, 0}, {21, 0}, {31, 0}, {0, 1}};
  for (const Form& f : forms) {
    SettlingColumn col;
    Model& m = col.m;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 0.001 * c;
    const std::vector<double> before = col.values();
    m.ctl.SolverVariant = f.variant, m.ctl.F253Option = f.bedCoupled;
    m.grid.FirstCell = 10, m.grid.LastCell = 9;
    solver2(m, 1);
    EXPECT_EQ(std::vector<double>(m.Cf + 1, m.Cf + m.grid.NoCells + 1),
              std::vector<double>(before.begin() + 1, before.end()))
        << f.variant << " " << f.bedCoupled;
  }
}

TEST(Solver2, ASizeBeyondTheTablesEndsTheComputationUntouched) {
  SettlingColumn col;
  Model& m = col.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = 0.5;
  EXPECT_EQ(test::exitCodeOf([&] { solver2(m, 2); }), 1);
  EXPECT_NE(col.log().find("solver2: size 2 has no row in the per-size coefficient tables, which hold 1 sizes"),
            std::string::npos)
      << col.log();
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Cf[c], 0.5);
}

}  // namespace
}  // namespace nivra
