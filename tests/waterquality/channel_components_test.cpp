// Water-quality components on the converged flow of a straight reach, run
// as the batch program runs a case: grid (Y), grid file written and read
// (H, U), water flow (W), components (C), component file (E). Component 1
// enters with the inflow at C0 and decays at first order; component 2
// enters at its own concentration through the same inflow group and is
// conservative. Component 0 is the one the inflow group carries itself,
// at the concentration the grid file gives it (0): an M data set for it
// would add a second inflow, and the two would mix.
//
// The decay: type 2 on itself with p1 = -k0 adds p1 1000 V C E per cell,
// E = (1 - k0)^(N dt - 1), which in a steady run (dt = 1e-20) is
// 1 / (1 - k0): the rate is k = k0 / (1 - k0) per second. In plug flow the
// concentration after a water volume Vup has passed is C0 exp(-k Vup / Q).
// The grid's first-order upwind cells are stirred tanks in a row: each
// divides by 1 + k V / Q instead of multiplying by exp(-k V / Q), which
// lies above the plug-flow value by (k V / Q)^2 / 2 per cell, here
// k V / Q = 0.026 and 0.03 % a cell; the decay per metre it shows is
// ln(1 + k V / Q) / dx instead of k V / Q / dx, 1.3 % less.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "waterquality/waterquality.h"

namespace nivra {
namespace {

constexpr int PointsI = 11, PointsJ = 4;  // cell columns i = 2..11, j = 2..4
constexpr double Q = 1.5;                  // m3/s
constexpr double C0 = 2.0, Tracer = 3.0;
constexpr double k0 = 0.0001;
constexpr int Decaying = 1, Conservative = 2;
constexpr double k = k0 / (1.0 - k0);  // per second

std::string control() {
  return "T decaying component in a straight reach\nG 1 14 10 11 1\nF 2 YHUWCE\nF 314 1 1\n"
         "F 237 1 1.5\nF 237 2 1.5\nK 1 3000 5\nF 206 0\nF 50 3\n"
         "M 1 1 2.0\nM 1 2 3.0\nQ 0 1 decaying\nQ 2 1 1 -0.0001\n";
}

struct ReachComponents {
  test::ReachRun run;
  ReachComponents() {
    run.dir.write("koosurf", test::straightKoosurf({PointsI, PointsJ, 10.0, 5.0, 8.0, 10.0, 0.01, 0.0}));
    test::runCase(run, control());
  }
  const Model& m() const { return *run.m; }
  // The cells of cross-section column i.
  std::vector<int> column(int i) const {
    std::vector<int> cells;
    for (int j = 2; j <= PointsJ; ++j)
      for (int c : cellsUp(m().mesh, bottomCell(m(), i, j))) cells.push_back(c);
    return cells;
  }
  // Mass flux (kg/s) and component flux through the west faces of column
  // i, each face carrying the value of the cell upstream of it.
  void westFlux(int i, int comp, double& F, double& FC) const {
    F = FC = 0.0;
    for (int c : column(i)) {
      const int s = m().mesh.surf[MeshView::West][c];
      const int w = m().mesh.nbr[MeshView::West][c];
      const double f = m().Fflux[s];
      F += f;
      FC += f * m().Cquality(comp, f >= 0.0 ? w : c);
    }
  }
  double volume(int i) const {
    double v = 0.0;
    for (int c : column(i)) v += m().Cvol[c];
    return v;
  }
  // The decay of column i (kg/s times concentration): -sum p1 1000 V C E.
  double decay(int i) const {
    double d = 0.0;
    for (int c : column(i)) d += k * 1000.0 * m().Cvol[c] * m().Cquality(Decaying, c);
    return d;
  }
};

const ReachComponents& reach() {
  static const ReachComponents r;
  return r;
}

TEST(ReachComponents, RunEndsWithTheComponentFile) {
  const ReachComponents& r = reach();
  ASSERT_EQ(r.run.code, 0) << r.run.log;
  EXPECT_NE(r.run.log.find("Solution converged"), std::string::npos) << r.run.log;
  EXPECT_NE(r.run.log.find("Started components"), std::string::npos);
  EXPECT_EQ(r.run.log.find("not available"), std::string::npos) << r.run.log;
  EXPECT_FALSE(r.run.dir.read("compres").empty());
}

// Cross-section by cross-section: the flux-weighted concentration against
// plug flow, and the decay per metre fitted over the reach.
TEST(ReachComponents, DecayFollowsTheTravelTime) {
  const ReachComponents& r = reach();
  ASSERT_EQ(r.run.code, 0) << r.run.log;
  double upstream = 0.0;  // water volume between the inflow and section i
  std::vector<double> x, lnC;
  for (int i = 3; i <= PointsI; ++i) {
    upstream += r.volume(i - 1);
    double F = 0.0, FC = 0.0;
    r.westFlux(i, Decaying, F, FC);
    ASSERT_NEAR(F / 1000.0, Q, 1e-3 * Q) << "section " << i;
    const double c = FC / F;
    EXPECT_NEAR(c, C0 * std::exp(-k * upstream / Q), 0.05 * c) << "section " << i;
    x.push_back(10.0 * (i - 1));
    lnC.push_back(std::log(c));
  }
  // Least-squares slope of ln C over x against k A / Q, A the mean
  // wetted cross-section (volume per metre of reach).
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(x.size());
  for (size_t p = 0; p < x.size(); ++p) sx += x[p], sy += lnC[p], sxx += x[p] * x[p], sxy += x[p] * lnC[p];
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  double total = 0.0;
  for (int i = 2; i <= PointsI; ++i) total += r.volume(i);
  const double A = total / (10.0 * (PointsI - 1));
  EXPECT_NEAR(-slope, k * A / Q, 0.05 * k * A / Q);
}

// What enters a cross-section column minus what leaves it is what decays in
// it: inflow from the group (Q C0) or the column upstream, outflow into the
// column downstream or through the outflow group.
TEST(ReachComponents, EveryColumnBalancesInflowOutflowAndDecay) {
  const ReachComponents& r = reach();
  ASSERT_EQ(r.run.code, 0) << r.run.log;
  double in = 1000.0 * Q * C0;
  for (int i = 2; i <= PointsI; ++i) {
    double out = 0.0;
    if (i < PointsI) {
      double F = 0.0;
      r.westFlux(i + 1, Decaying, F, out);
    } else {
      // The outflow group takes the water of the last column at its value:
      // what flows into a cell across its faces and does not leave across
      // them.
      const Model& m = r.m();
      for (int c : r.column(i)) {
        double net = 0.0;
        for (int d = 1; d <= 6; ++d) {
          const int s = m.mesh.surf[d][c];
          if (m.mesh.nbr[d][c] == 0 || !m.mesh.isSurface(s)) continue;
          net += m.Fcell2[s] == c ? m.Fflux[s] : -m.Fflux[s];
        }
        out += net * m.Cquality(Decaying, c);
      }
    }
    EXPECT_NEAR(in - out, r.decay(i), 0.01 * r.decay(i)) << "column " << i;
    in = out;
  }
}

// The tracer enters through the same group as the decaying component and
// fills the reach at its inflow value: the inflow terms of one component
// never reach the other's equation.
TEST(ReachComponents, ConservativeTracerTakesItsInflowValueEverywhere) {
  const ReachComponents& r = reach();
  ASSERT_EQ(r.run.code, 0) << r.run.log;
  for (int c = 1; c <= r.m().grid.NoCells; ++c) {
    ASSERT_NEAR(r.m().Cquality(Conservative, c), Tracer, 1e-4 * Tracer) << c;
    ASSERT_EQ(r.m().Cquality(0, c), 0.0) << c;
  }
}

// The driver alone on the converged flow, from zero: steady inner
// iterations reach the values the run ended with.
TEST(ReachComponents, DriverAloneReachesTheSameValues) {
  const ReachComponents& r = reach();
  ASSERT_EQ(r.run.code, 0) << r.run.log;
  // The run's model, given back with its values for the other tests.
  Model& m = *const_cast<ReachComponents&>(r).run.m;
  std::vector<double> before[3];
  for (int comp = 0; comp < 3; ++comp) {
    before[comp].assign(m.Cquality.row(comp), m.Cquality.row(comp) + m.grid.NoCells + 1);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(comp, c) = 0.0;
  }
  const int inner = m.ctl.InnerIterations;
  m.ctl.InnerIterations = 60;
  ASSERT_EQ(solveComponents(m), 0);
  m.ctl.InnerIterations = inner;
  double largest = 0.0;
  for (int comp = 0; comp < 3; ++comp)
    for (int c = 1; c <= m.grid.NoCells; ++c)
      largest = std::max(largest, std::fabs(m.Cquality(comp, c) - before[comp][static_cast<size_t>(c)]));
  EXPECT_LT(largest, 1e-3 * C0);
  for (int comp = 0; comp < 3; ++comp)
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(comp, c) = before[comp][static_cast<size_t>(c)];
}

}  // namespace
}  // namespace nivra
