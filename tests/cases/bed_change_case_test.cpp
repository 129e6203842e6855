// The bed change with grid movement in a whole sediment run: a trench or a
// bump across a straight channel under a sediment-laden inflow moves
// downstream, the grid points moving the bed volume of the columns; and
// the grid generated anew on a bed that did not move keeps the flow, its
// face fluxes and the suspension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "discretisation/convection/convection.h"
#include "model/model.h"
#include "sediment/sediment.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// A straight channel of PointsI x PointsJ grid points 2 m apart along x and
// across, its bed falling 1 in 1000, with a feature across it: the bed of
// grid lines i = Feature - 1 .. Feature + 1 lowered (trench, negative
// height) or raised (bump) by |height| at the middle line and half of it
// at the two beside.
constexpr int PointsI = 24, PointsJ = 4, Feature = 9;
constexpr double Dx = 2.0, Dy = 2.0;
constexpr double BedSlope = 0.001;

// The bed of grid line i before the run.
double startBed(int i, double height) {
  const double shape = i == Feature ? 1.0 : std::abs(i - Feature) == 1 ? 0.5 : 0.0;
  return 8.0 - BedSlope * Dx * i + height * shape;
}

std::string channelKoosurf(double height) {
  std::string text;
  char line[160];
  for (int i = 1; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) {
      const double x = Dx * i;
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, x, Dy * j, startBed(i, height), 9.5);
      text += line;
    }
  return text;
}

// A sediment run with the bed change moving the grid (F 255 0) every step,
// the block edges left alone (F 222 0), clear water at the start and a
// sediment-laden inflow.
// The sediment balance of a step holds only as far as the step's equations
// are solved. With 30 s steps on cells 2 m long the concentration front
// crosses several cells per step and needs the full 50 concentration
// iterations (with 10 the interior cells keep a residual that loses 2-6 kg
// a step, 1.5-4 % of the inflow over the run); and the flow, which starts
// far from steady, needs 100 inner iterations a step to carry the water
// without a continuity defect in the first steps (with 20, the
// concentration times that defect loses another 60-130 kg in the first
// three steps).
std::string channelControl(int steps, int sizes = 1, const std::string& extra = "", double inflow = 0.0005,
                           int variant = 0) {
  std::ostringstream c;
  c << "T bed change channel\nG 1 30 10 11 " << sizes << "\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 6\nF 237 2 6\n"
    << "K 1 " << steps << " 5\nF 37 1\n" << (sizes == 1 ? "N 0 1 1.0\n" : "N 0 1 0.5\nN 0 2 0.5\n")
    << "S 1 0.0002 0.02\nF 33 30 100\nF 255 " << variant << "\nF 222 0\nF 99 1\n"
    << "F 10 R\nM 1 1 " << inflow << "\nF 4 1 50\n"
    << extra;
  return c.str();
}

// The continuity table of a step: inflow, outflow and the bed change of the
// columns (Bedmove x area x F 26 x 1000 x SedDensity) since the start from
// its head line, and the suspension now from the per-size line (kg; clear
// water at the start, so that is its change).
struct Balance {
  double in = 0, out = 0, susp = 0;
  double columns = 0;
  bool found = false;
};
// The tables of the log, one a step, in order.
std::vector<Balance> balances(const std::string& log) {
  std::vector<Balance> all;
  const std::string key = "Continuity: Bedchange ";
  for (size_t v = log.find(key); v != std::string::npos; v = log.find(key, v + 1)) {
    const size_t at = log.find("Size  Inflow (kg)", v);
    if (at == std::string::npos) break;
    Balance b;
    int s = 0;
    b.found = std::sscanf(log.c_str() + v, "Continuity: Bedchange %lg kg, Inflow %lg kg, Outflow %lg kg", &b.columns,
                          &b.in, &b.out) == 3 &&
              std::sscanf(log.c_str() + log.find('\n', at) + 1, "%d %*g %*g %lg", &s, &b.susp) == 2;
    all.push_back(b);
  }
  return all;
}
Balance lastBalance(const std::string& log) {
  const std::vector<Balance> all = balances(log);
  return all.empty() ? Balance{} : all.back();
}

// Mean bed level of grid line i.
double lineBed(const Model& m, int i) {
  double z = 0.0;
  for (int j = 1; j <= PointsJ; ++j) z += m.Zgrid(i, j, 1);
  return z / PointsJ;
}

// Where along the channel the feature stands: the centre (x) of its
// depth below (trench) or height above (bump) the bed's straight line
// between the grid lines four before and six after it.
double featureCentre(const std::function<double(int)>& lineBed, double sign) {
  const int first = Feature - 4, last = Feature + 6;
  const double z0 = lineBed(first), z1 = lineBed(last);
  double sum = 0.0, moment = 0.0;
  for (int i = first; i <= last; ++i) {
    const double line = z0 + (z1 - z0) * (i - first) / (last - first);
    const double h = std::max(sign * (lineBed(i) - line), 0.0);
    sum += h, moment += h * Dx * i;
  }
  return moment / (sum + 1e-300);
}

// The bed volume the run moved: each grid point's accumulated bed change
// over the plan area it stands for (a quarter of each column around it).
double movedBedVolume(const Model& m) {
  double v = 0.0;
  for (int i = 1; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) {
      const int columns = (i > 1 && j > 1) + (i < PointsI && j > 1) + (i > 1 && j < PointsJ) +
                          (i < PointsI && j < PointsJ);
      v += m.BedIJ(1, i, j) * 0.25 * columns * Dx * Dy;
    }
  return v;
}

TEST(BedChangeRun, TrenchAndBumpMoveDownstreamWithTheBedVolumeOfTheColumns) {
  for (double height : {-0.4, 0.3}) {
    SCOPED_TRACE(height < 0 ? "trench" : "bump");
    const double sign = height < 0 ? -1.0 : 1.0;
    test::ReachRun r;
    r.dir.write("koosurf", channelKoosurf(height));
    test::runCase(r, channelControl(60));
    ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    const Model& m = *r.m;
    ASSERT_EQ(m.flags.ServicesMissing.load(), 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);

    const double before = featureCentre([&](int i) { return startBed(i, height); }, sign);
    const double after = featureCentre([&](int i) { return lineBed(m, i); }, sign);
    EXPECT_NEAR(before, Dx * Feature, 0.3 * Dx);
    EXPECT_GT(after, before) << "the feature stands at " << after << " m, it started at " << before << " m";

    // The points moved the volume of the columns' bed changes that the
    // sediment stage booked (its continuity line, six digits), none of it
    // lost as defect or to the regenerations; the sediment came with the
    // water.
    const Balance b = lastBalance(r.log);
    ASSERT_TRUE(b.found) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    ASSERT_GT(b.in, 0.0);
    const double bed = movedBedVolume(m) * m.ctl.F26Value * 1000.0 * m.ctl.SedDensity;
    EXPECT_GT(bed, 0.0);
    EXPECT_NEAR(bed, b.columns, 1e-5 * b.columns);
    EXPECT_EQ(m.sed.BedMoveDefAbs, 0.0);
    EXPECT_NEAR(m.sed.SuspVolumeChangeDefect, 0.0, 1e-9 * b.susp);
    // What came in and did not leave lies in the bed or in the water.
    EXPECT_NEAR(bed + b.susp, b.in - b.out, 0.02 * b.in)
        << "in " << b.in << " out " << b.out << " suspension " << b.susp << " bed " << bed;
    // Once the flow has settled, every step keeps the mass: over the second
    // half of the run the bed and the water gain what the inflow less the
    // outflow brought, to a thousandth of that inflow.
    const std::vector<Balance> steps = balances(r.log);
    ASSERT_EQ(steps.size(), 60u);
    const Balance& half = steps[29];
    const double in = b.in - half.in, out = b.out - half.out;
    const double kept = b.columns - half.columns + b.susp - half.susp;
    EXPECT_NEAR(kept, in - out, 1e-3 * in) << "in " << in << " out " << out;
  }
}

// A channel near the equilibrium of its suspended load (the inflow
// concentration about what the flow carries): moving the bed and
// generating the grid anew at every step must give the water the same
// suspension as the run that changes the bed levels without moving the
// grid (F 255 2): the same load leaving, the same mass in the water and
// the same concentration profile in the columns.
TEST(BedChangeRun, NearEquilibriumTheRegeneratedGridCarriesTheSameSuspension) {
  test::ReachRun moved, fixed;
  for (auto [run, variant] : {std::pair{&moved, 0}, std::pair{&fixed, 2}}) {
    run->dir.write("koosurf", channelKoosurf(0.0));
    test::runCase(*run, channelControl(60, 1, "", 0.0004, variant));
    ASSERT_EQ(run->code, 0) << run->log.substr(run->log.size() > 3000 ? run->log.size() - 3000 : 0);
  }
  const Balance a = lastBalance(moved.log), b = lastBalance(fixed.log);
  ASSERT_TRUE(a.found && b.found);
  EXPECT_NEAR(a.out, b.out, 0.01 * b.out);
  EXPECT_NEAR(a.susp, b.susp, 0.01 * b.susp);
  // near equilibrium: the bed took little of what came in
  EXPECT_LT(std::fabs(b.in - b.out - b.susp), 0.1 * b.in);
  const Model &m = *moved.m, &n = *fixed.m;
  for (int i : {4, 12, 20}) {
    SCOPED_TRACE(i);
    const int c0 = m.Bcellt[m.BcellIJ(i, 3)], n0 = n.Bcellt[n.BcellIJ(i, 3)];
    ASSERT_EQ(m.Bnocells[m.BcellIJ(i, 3)], n.Bnocells[n.BcellIJ(i, 3)]);
    const double bottom = n.Cconc(1, n0);
    ASSERT_GT(bottom, 0.0);
    for (int k = 0; k < n.Bnocells[n.BcellIJ(i, 3)]; ++k)
      EXPECT_NEAR(m.Cconc(1, c0 + k), n.Cconc(1, n0 + k), 0.01 * bottom) << "cell " << k + 1 << " from the bed";
  }
}

std::vector<double> slots(const Array<double>& a, int n) { return {a.data() + 1, a.data() + 1 + n}; }
double suspendedVolume(const Model& m, int s) {
  double v = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) v += m.Cvol[c] * m.Cconc(s, c);
  return v;
}

// On a channel that has run a few steps (the flow converged on each, the
// water carrying sediment), a bed change that moves nothing still
// generates the grid anew: the cells, the field with 1/Ap, the face
// fluxes made from them and each size's sediment in the water stay.
TEST(BedChangeRun, RegenerationOfAnUnmovedBedKeepsTheFieldAndTheSuspension) {
  test::ReachRun r;
  r.dir.write("koosurf", channelKoosurf(0.0));
  test::runCase(r, channelControl(3, 2, "S 2 0.0001 0.008\nM 1 2 0.001\n"));
  ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
  Model& m = *r.m;
  ASSERT_EQ(m.ctl.NoSizes, 2);
  ASSERT_FALSE(m.Cxvel_old.null()) << "a sediment run is transient";
  const int cells = m.grid.NoCells, surfaces = m.grid.NoSurfaces;
  ASSERT_EQ(RhieChowFluxes(m, 1, surfaces), 0);
  const std::vector<double> flux = slots(m.Fflux, surfaces), invAp = slots(m.CinvAp, cells);
  const double mass[3] = {0.0, suspendedVolume(m, 1), suspendedVolume(m, 2)};
  ASSERT_GT(*std::max_element(invAp.begin(), invAp.end()), 0.0);
  ASSERT_GT(mass[1], 0.0);
  ASSERT_GT(mass[2], 0.0);
  double largest = 0.0;
  for (double f : flux) largest = std::max(largest, std::fabs(f));

  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Bedmove[b] = 0.0;
  m.flow.Iter += 1;
  ASSERT_EQ(bedchange(m), 0) << r.dir.read("boogie");
  ASSERT_EQ(m.grid.NoCells, cells);
  ASSERT_EQ(m.grid.NoSurfaces, surfaces);
  for (int c = 1; c <= cells; ++c) ASSERT_NEAR(m.CinvAp[c], invAp[c - 1], 1e-9 * std::fabs(invAp[c - 1])) << c;
  for (int s = 1; s <= surfaces; ++s) ASSERT_NEAR(m.Fflux[s], flux[s - 1], 1e-9 * largest) << "surface " << s;
  for (int s = 1; s <= 2; ++s) EXPECT_NEAR(suspendedVolume(m, s), mass[s], 1e-9 * mass[s]) << "size " << s;
  EXPECT_NEAR(m.sed.SuspVolumeChangeDefect, 0.0, 1e-9 * 1000.0 * m.ctl.SedDensity * (mass[1] + mass[2]));
}

}  // namespace
}  // namespace nivra
