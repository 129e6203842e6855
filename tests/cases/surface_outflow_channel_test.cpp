// Free-surface channels whose outflow level comes from the physics of the
// outflow rather than from a given level: a stage-discharge curve at the
// outflow section (F 36 = 9), and a mild reach falling onto a steep one
// (F 36 = 10), where the flow passes through critical depth at the break
// of slope and runs supercritical below it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr double Gravity = 9.81;

// A straight channel 20 m wide (grid points j = 1..5, 5 m apart; cell
// columns j = 2..5) with grid points every 10 m along x from x = 10 m, a
// bed that falls by `mild` per metre up to x = `breakX` and by `steep`
// below it, Strickler 40, 24 m3/s.
struct Channel {
  static constexpr int PointsJ = 5;
  static constexpr double Dx = 10.0, Dy = 5.0, Width = (PointsJ - 1) * Dy;
  static constexpr double Strickler = 40.0, Discharge = 24.0, BedAtZero = 10.0;
  int pointsI;
  double mild, steep, breakX;
  double x(int i) const { return Dx * i; }
  double bed(double at) const {
    return BedAtZero - mild * std::min(at, breakX) - steep * std::max(at - breakX, 0.0);
  }
  double slope(double at) const { return at < breakX ? mild : steep; }
  // "koosurf" with the water at `depth`(x) above the bed.
  template <class Depth>
  std::string koosurf(Depth&& depth) const {
    std::string text;
    char line[160];
    for (int i = 1; i <= pointsI; ++i)
      for (int j = 1; j <= PointsJ; ++j) {
        std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, x(i), Dy * j, bed(x(i)),
                      bed(x(i)) + depth(x(i)));
        text += line;
      }
    return text;
  }
};

// Depth of uniform flow on bed slope S: Q = M A R^(2/3) S^(1/2), A = B h,
// R = A / (B + 2 h) (bed and both banks), solved by bisection.
double normalDepth(double S) {
  const double B = Channel::Width;
  auto discharge = [&](double h) {
    const double A = B * h, R = A / (B + 2.0 * h);
    return Channel::Strickler * A * std::pow(R, 2.0 / 3.0) * std::sqrt(S);
  };
  double lo = 0.01, hi = 20.0;
  for (int k = 0; k < 100; ++k) {
    const double h = 0.5 * (lo + hi);
    (discharge(h) < Channel::Discharge ? lo : hi) = h;
  }
  return 0.5 * (lo + hi);
}

// Critical depth of the unit discharge q = Q / B: (q^2 / g)^(1/3).
double criticalDepth() {
  const double q = Channel::Discharge / Channel::Width;
  return std::cbrt(q * q / Gravity);
}

// The run: inflow on the first, outflow on the last cross-section, the
// reference column at the outflow (F 91), the surface relaxed by a half,
// `outer` outer iterations, then `extra` data sets.
std::unique_ptr<test::ReachRun> runChannel(const Channel& ch, const std::string& koosurf, int outer,
                                           const std::string& extra) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", koosurf);
  char control[400];
  std::snprintf(control, sizeof control,
                "T free-surface channel\nG 1 %d 10 11 1\nF 2 YHUW\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nW 1 %g\n"
                "K 1 %d 5\nK 5 0 0 0 1 0 0\nF 91 %d 3\nG 6 0 0 0 0.5 1\n",
                ch.pointsI + 4, Channel::Discharge, Channel::Discharge, Channel::Strickler, outer, ch.pointsI);
  test::runCase(*r, control + extra);
  return r;
}

// Water depth of cell column (i, j): twice the half-heights of its cells.
double columnDepth(const Model& m, int i, int j) {
  double h = 0.0;
  for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) h += 2.0 * m.Ckdist[c];
  return h;
}

// Unit discharge (m2/s) of cell column (i, j) through its west faces.
double columnUnitDischarge(const Model& m, int i, int j) {
  double q = 0.0;
  for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) q += m.Fflux[m.mesh.surf[MeshView::West][c]];
  return q / 1000.0 / Channel::Dy;
}

double columnFroude(const Model& m, int i, int j) { return m.Bfroude[m.Cbedcell[bottomCell(m, i, j)]]; }

// The 200 m reach at slope 0.001 (normal depth 1.01 m) whose outflow
// cross-section (the line of columns i = 21, j = 2..5) is a G 28 zone with
// the stage-discharge curve Q = a (z - h0)^b, a = b = 3, set 0.3 m above the
// normal-depth level for 24 m3/s: a weir that backs the water up. F 36 = 9
// (through the dispatch, F 323) solves the levels with the zone held at the
// level the curve gives for the discharge across it. The water starts at
// normal depth, so the outflow must rise by 0.3 m; the reference column
// there would hold it at its starting level.
struct RatedOutflow {
  static constexpr int OuterIterations = 1000;
  static constexpr double A = 3.0, B = 3.0, Rise = 0.3;
  Channel ch{21, 0.001, 0.001, 1000.0};
};

TEST(OutflowChannel, ARatingCurveHoldsTheOutflowAtTheLevelOfTheDischarge) {
  const RatedOutflow c;
  const Channel& ch = c.ch;
  const double hn = normalDepth(ch.mild);
  const double start = ch.bed(ch.x(ch.pointsI)) + hn;  // the outflow level at normal depth
  // h0 + (Q / a)^(1 / b) = start + Rise for Q = 24 m3/s
  const double h0 = start + RatedOutflow::Rise - std::pow(Channel::Discharge / RatedOutflow::A, 1.0 / RatedOutflow::B);
  char zone[200];
  std::snprintf(zone, sizeof zone, "F 36 9\nF 323 1\nG 28 %d %d 2 %d %.6f %g %g\n", ch.pointsI, ch.pointsI,
                Channel::PointsJ, h0, RatedOutflow::A, RatedOutflow::B);
  const auto r = runChannel(ch, ch.koosurf([&](double) { return hn; }), RatedOutflow::OuterIterations, zone);
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model& m = *r->m;
  EXPECT_EQ(m.flow.Iter, RatedOutflow::OuterIterations);

  for (int i = 3; i <= ch.pointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, Channel::PointsJ), Channel::Discharge, 0.005 * Channel::Discharge)
        << "cross-section " << i;
  // The outflow edge (grid points i = 21) takes the level of the zone's
  // columns alone: the curve there gives back the discharge that flows.
  const double Q = test::sectionDischarge(m, ch.pointsI, Channel::PointsJ);
  for (int j = 1; j <= Channel::PointsJ; ++j) {
    const double z = m.Zgrid(ch.pointsI, j, m.ctl.MaxK);
    EXPECT_NEAR(z, start + RatedOutflow::Rise, 0.01) << "grid point " << ch.pointsI << " " << j;
    EXPECT_NEAR(RatedOutflow::A * std::pow(z - h0, RatedOutflow::B), Q, 0.015 * Q) << "grid point " << ch.pointsI << " " << j;
  }
  // The water backs up behind the weir: the zone's columns stand deeper
  // than normal by most of the rise.
  for (int j = 2; j <= Channel::PointsJ; ++j)
    EXPECT_GT(columnDepth(m, ch.pointsI, j), hn + 0.8 * RatedOutflow::Rise) << "column " << ch.pointsI << " " << j;
}

// A reach 260 m long at slope 0.003 (normal depth 0.72 m, subcritical)
// falls onto a reach 100 m long at slope 0.02 (normal depth 0.40 m, below
// the critical depth of 0.53 m: steep). The water passes through critical
// depth at the break and runs supercritical down the steep reach; F 36 = 10
// holds every supercritical column at its bed plus the critical depth of
// its own unit discharge, and carries the level upstream from there through
// the subcritical columns. The water starts at the normal depth above the
// break and at the critical depth below it, the outflow level held there.
// The depth law gives the deep columns of the mild reach more cells than
// the shallow ones of the steep reach, and columns gain and lose cells as
// the surface moves: the field moves with its columns. A held column
// stands at Froude number 1, the threshold of the hold, so the steep reach
// moves a little at every update of the surface (every 10 outer iterations
// once the residual allows); the run ends 5 iterations after the last
// update, when the face fluxes have caught up with the grid.
struct SteepBreak {
  static constexpr int OuterIterations = 3005;
  static constexpr int FirstSteep = 27, LastSteep = 35;   // cell columns of the steep reach short of the outflow
  static constexpr int FirstUniform = 3, LastUniform = 12;  // cell columns at least 140 m above the break
  Channel ch{36, 0.003, 0.02, 260.0};
};

TEST(OutflowChannel, AlgorithmTenHoldsTheSteepReachAtCriticalDepthAndTheMildReachNearNormalDepth) {
  const SteepBreak c;
  const Channel& ch = c.ch;
  const double hn = normalDepth(ch.mild), hc = criticalDepth();
  ASSERT_LT(normalDepth(ch.steep), hc);  // the lower reach is steep
  ASSERT_GT(hn, hc);                     // the upper one is mild
  const auto r = runChannel(ch, ch.koosurf([&](double x) { return x < ch.breakX ? hn : hc; }),
                            SteepBreak::OuterIterations, "F 36 10\n");
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model& m = *r->m;
  EXPECT_EQ(m.flow.Iter, SteepBreak::OuterIterations);

  // The steep reach: every column at the critical depth (q^2 / g)^(1/3) of
  // the water it carries, the cross-section at that of Q / B.
  int supercritical = 0;
  for (int i = SteepBreak::FirstSteep; i <= SteepBreak::LastSteep; ++i) {
    double mean = 0.0;
    for (int j = 2; j <= Channel::PointsJ; ++j) {
      const double q = columnUnitDischarge(m, i, j), h = columnDepth(m, i, j);
      EXPECT_NEAR(h, std::cbrt(q * q / Gravity), 0.05 * h) << "column " << i << " " << j;
      mean += h / (Channel::PointsJ - 1);
      supercritical += columnFroude(m, i, j) > 1.0;
    }
    EXPECT_NEAR(mean, hc, 0.05 * hc) << "cross-section " << i;
  }
  EXPECT_GT(supercritical, 0);
  RecordProperty("supercritical_columns", supercritical);
  // The mild reach far enough above the break: subcritical, near normal depth.
  for (int i = SteepBreak::FirstUniform; i <= SteepBreak::LastUniform; ++i)
    for (int j = 2; j <= Channel::PointsJ; ++j) {
      EXPECT_NEAR(columnDepth(m, i, j), hn, 0.05 * hn) << "column " << i << " " << j;
      EXPECT_LT(columnFroude(m, i, j), 1.0) << "column " << i << " " << j;
    }
  for (int i = 3; i <= ch.pointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, Channel::PointsJ), Channel::Discharge, 0.005 * Channel::Discharge)
        << "cross-section " << i;
}

}  // namespace
}  // namespace nivra
