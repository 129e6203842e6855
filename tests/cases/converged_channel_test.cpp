// A straight reach computed to convergence in-process, as the batch program
// does it: grid from koosurf, written and read back as "unstruc" with an
// inflow group on the first and an outflow group on the last cross-section
// (F 314), the discharge of F 237, a fixed water surface. What the flow
// must show is physics: the same discharge through every cross-section,
// turbulence that stays positive, and the same answer on any number of
// threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "support/test_case_dir.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

constexpr int PointsI = 5, PointsJ = 4;  // grid points; cell columns i = 2..5, j = 2..4
constexpr double Discharge = 1.5;         // m3/s

// 40 m of reach, 15 m wide, the bed falling 1 % and the water at 10 m.
std::string reachKoosurf() {
  std::string text;
  char line[100];
  for (int i = 1; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) {
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, 10.0 * i, 5.0 * j, 8.0 - 0.1 * i, 10.0);
      text += line;
    }
  return text;
}

struct Run {
  test::CaseDir dir;
  std::unique_ptr<Model> m;
  int code = 0;
  std::string log;
};

std::string reachControl(const char* letters, int threads) {
  char control[200];
  std::snprintf(control, sizeof control,
                "T straight reach\nG 1 10 20 11 1\nF 2 %s\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nK 1 3000 5\n"
                "F 206 %d\nF 24 4\n",
                letters, Discharge, Discharge, threads);
  return control;
}

// One run of the initial run in the case folder, as nivra2-batch makes it.
void runCase(Run& r, const std::string& control) {
  r.dir.write("control", control);
  r.m = std::make_unique<Model>(r.dir.path());
  r.m->flags.NoWindow = 1;
  wireServices(*r.m);
  r.code = 0;
  try {
    initialRun(*r.m);
  } catch (const FatalExit& e) {
    r.code = e.code;
  }
  r.log = r.dir.read("boogie");
}

// Grid from koosurf, written and read back with its groups, then the flow.
std::unique_ptr<Run> computeReach(int threads) {
  auto r = std::make_unique<Run>();
  r->dir.write("koosurf", reachKoosurf());
  runCase(*r, reachControl("YHUW", threads));
  return r;
}

// The discharge (m3/s) through the west faces of cell columns i, from the
// face fluxes (kg/s). The groups bring the water in and take it out through
// their boundary cells, so the faces on the boundary carry no flux: the
// cross-sections are the interior ones, i = 3..PointsI.
double sectionDischarge(const Model& m, int i) {
  double q = 0.0;
  for (int j = 2; j <= PointsJ; ++j)
    for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) q += m.Fflux[m.mesh.surf[MeshView::West][c]];
  return q / 1000.0;
}

class ConvergedReach : public ::testing::TestWithParam<int> {};

TEST_P(ConvergedReach, CarriesTheDischargeThroughEveryCrossSection) {
  const auto r = computeReach(GetParam());
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  const Model& m = *r->m;
  for (int i = 3; i <= PointsI; ++i)
    EXPECT_NEAR(sectionDischarge(m, i), Discharge, 1e-3 * Discharge) << "cross-section " << i;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_GT(m.Ckinen[c], 0.0) << c;
    ASSERT_GT(m.Cepsilon[c], 0.0) << c;
    ASSERT_GT(m.Cxvel[c], 0.0) << c;  // downstream everywhere
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, ConvergedReach, ::testing::Values(0, 1, 4),
                         [](const auto& info) { return "F206_" + std::to_string(info.param); });

TEST(ConvergedReachThreads, OneThreadTakesAsManyIterationsAsTheSerialRun) {
  const auto serial = computeReach(0);
  const auto one = computeReach(1);
  ASSERT_EQ(serial->code, 0);
  ASSERT_EQ(one->code, 0);
  EXPECT_GT(serial->m->flow.Iter, 1);
  EXPECT_EQ(serial->m->flow.Iter, one->m->flow.Iter);
}

// The result file of converged flow, written, read and written again: the
// same text, and in the binary form the same bytes.
TEST(ConvergedReachResult, WriteReadWriteGivesTheSameFile) {
  const auto r = computeReach(0);
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  Model& m = *r->m;
  for (const int format : {0, 15}) {
    m.ctl.ResultFormat = format;
    const char* name = format == 0 ? "result" : "resultb";
    ASSERT_EQ(writeResult(m, 0), 0);
    const std::string first = r->dir.read(name);
    ASSERT_EQ(readres(m), 0) << r->dir.read("boogie");
    ASSERT_EQ(writeResult(m, 0), 0);
    EXPECT_EQ(r->dir.read(name), first) << name;
  }
}

// A restart: a fresh run reads the grid file and the result file the
// converged run wrote and finds the flow converged at once, with the same
// discharges through the cross-sections.
TEST(ConvergedReachRestart, FromTheResultFileConvergesAtOnce) {
  const auto r = computeReach(0);
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  const int firstIterations = r->m->flow.Iter;
  double first[PointsI + 1];
  for (int i = 3; i <= PointsI; ++i) first[i] = sectionDischarge(*r->m, i);
  ASSERT_TRUE(r->dir.exists("result"));

  runCase(*r, reachControl("URW", 0));
  ASSERT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Have read "), std::string::npos) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_LE(r->m->flow.Iter, 3) << "the first run took " << firstIterations;
  for (int i = 3; i <= PointsI; ++i) EXPECT_NEAR(sectionDischarge(*r->m, i), first[i], 1e-3 * Discharge) << i;
}

}  // namespace
}  // namespace nivra
