// A straight reach computed to convergence in-process, as the batch program
// does it: grid from koosurf, written and read back as "unstruc" with an
// inflow group on the first and an outflow group on the last cross-section
// (F 314), the discharge of F 237, the k-epsilon model and a fixed water
// surface. What the flow must show is physics: the same discharge through
// every cross-section, turbulence that stays positive and is highest at
// the bed where the shear is, and the same answer on any number of threads;
// and the result file of the converged flow restarts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/model.h"
#include "results/results.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::computeReach;
using test::Reach;
using test::reachControl;
using test::runCase;
using test::sectionDischarge;
constexpr int PointsI = Reach::PointsI;
constexpr double Discharge = Reach::Discharge;

// The bed cell and the top cell of every column.
template <class Fn>
void forEachColumn(const Model& m, Fn&& fn) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ccellb[c] != 0) continue;
    int top = c;
    top = columnTop(m.mesh, top);
    fn(c, top);
  }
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
  int columns = 0;
  forEachColumn(m, [&](int bed, int top) {
    ++columns;
    if (bed == top) return;
    EXPECT_GT(m.Ckinen[bed], m.Ckinen[top]) << "column of cell " << bed;
    EXPECT_GT(m.Cepsilon[bed], m.Cepsilon[top]) << "column of cell " << bed;
  });
  EXPECT_EQ(columns, (PointsI - 1) * (Reach::PointsJ - 1));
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

TEST(ConvergedReachThreads, FourThreadsGiveTheSerialFlow) {
  const auto serial = computeReach(0);
  const auto four = computeReach(4);
  ASSERT_EQ(serial->code, 0);
  ASSERT_EQ(four->code, 0);
  const Model &a = *serial->m, &b = *four->m;
  ASSERT_EQ(a.grid.NoCells, b.grid.NoCells);
  double largestK = 0.0, du = 0.0, dk = 0.0;
  for (int c = 1; c <= a.grid.NoCells; ++c) largestK = std::max(largestK, a.Ckinen[c]);
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    du = std::max(du, std::fabs(a.Cxvel[c] - b.Cxvel[c]));
    dk = std::max(dk, std::fabs(a.Ckinen[c] - b.Ckinen[c]) / largestK);
  }
  // Both runs stop at the convergence limit, not at the same bits.
  EXPECT_LT(du, 1e-4);
  EXPECT_LT(dk, 1e-3);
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
