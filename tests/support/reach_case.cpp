/*
 * Writes the input files of a straight reach, runs the initial run on them inside the run's own
 * case folder, and measures the flow that results. Both ready-made runs go through reachRun, which
 * puts koosurf in the folder before runCase adds control and starts the run. The comparison at the
 * end reads two models that have already been computed.
 */
#include "support/reach_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "grid/grid.h"
#include "model/fatal.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace nivra::test {

std::string straightKoosurf(const StraightReach& r) {
  std::string text;
  text.reserve(64 * static_cast<size_t>(r.PointsI) * r.PointsJ);
  char line[160];
  for (int i = 1; i <= r.PointsI; ++i)
    for (int j = 1; j <= r.PointsJ; ++j) {
      // x starts at Dx, not 0. On the default reach, point (2, 3) gets x = 20, y = 15, bed 8 -
      // 0.01 * 20 = 7.8 and water 10.
      const double x = r.Dx * i;
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, x, r.Dy * j, r.Bed - r.BedSlope * x,
                    r.Water - r.WaterSlope * x);
      text += line;
    }
  return text;
}

std::string reachKoosurf(double slope) {
  return straightKoosurf({Reach::PointsI, Reach::PointsJ, 10.0, 5.0, 8.0, 10.0, slope, 0.0});
}

std::string reachControl(const std::string& letters, int threads, const std::string& extra) {
  char control[200];
  std::snprintf(control, sizeof control,
                "T straight reach\nG 1 10 20 11 1\nF 2 %s\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nK 1 3000 5\n"
                "F 206 %d\n",
                letters.c_str(), Reach::Discharge, Reach::Discharge, threads);
  // Appended outside the buffer, so the 200 characters limit only the letters and the fixed lines.
  return control + extra;
}

void runCase(ReachRun& r, const std::string& control) {
  r.dir.write("control", control);
  r.m = std::make_unique<Model>(r.dir.path());
  r.m->flags.NoWindow = 1;
  wireServices(*r.m);
  r.code = 0;
  try {
    // A fatal exit arrives as an exception; catching it keeps the test process alive, and boogie
    // is still read afterwards.
    initialRun(*r.m);
  } catch (const FatalExit& e) {
    r.code = e.code;
  }
  r.log = r.dir.read("boogie");
}

namespace {

std::unique_ptr<ReachRun> reachRun(const std::string& letters, int threads, const std::string& extra) {
  auto r = std::make_unique<ReachRun>();
  r->dir.write("koosurf", reachKoosurf());
  runCase(*r, reachControl(letters, threads, extra));
  return r;
}

}  // namespace

std::unique_ptr<ReachRun> computeReach(int threads, const std::string& extra) {
  return reachRun("YHUW", threads, extra);
}

std::unique_ptr<ReachRun> reachWithoutFlow(const std::string& extra) { return reachRun("YHU", 0, extra); }

double sectionDischarge(const Model& m, int i, int lastJ) {
  double q = 0.0;
  // Column j lies between point lines j - 1 and j, so the first is 2.
  for (int j = 2; j <= lastJ; ++j)
    for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) q += m.Fflux[m.mesh.surf[MeshView::West][c]];
  return q / 1000.0;
}

void expectSameReachFlow(const Model& a, const Model& b) {
  for (int i = 3; i <= Reach::PointsI; ++i) {
    EXPECT_NEAR(sectionDischarge(b, i), Reach::Discharge, 1e-3 * Reach::Discharge) << "cross-section " << i;
    EXPECT_NEAR(sectionDischarge(b, i), sectionDischarge(a, i), 1e-3 * Reach::Discharge) << "cross-section " << i;
  }
  // ASSERT_EQ returns from this function on a mismatch, so the loops below never index b by a cell
  // count it lacks.
  ASSERT_EQ(a.grid.NoCells, b.grid.NoCells);
  double largest = 0.0;
  for (int c = 1; c <= a.grid.NoCells; ++c) largest = std::max(largest, std::fabs(a.Cxvel[c]));
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    EXPECT_NEAR(b.Cxvel[c], a.Cxvel[c], 0.01 * largest) << "cell " << c;
    EXPECT_NEAR(b.Cyvel[c], a.Cyvel[c], 0.01 * largest) << "cell " << c;
    EXPECT_NEAR(b.Czvel[c], a.Czvel[c], 0.01 * largest) << "cell " << c;
  }
}

}  // namespace nivra::test
