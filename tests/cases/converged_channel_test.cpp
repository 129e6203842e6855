// A straight reach computed to convergence in-process, as the batch program
// does it: grid from koosurf, written and read back as "unstruc" with an
// inflow group on the first and an outflow group on the last cross-section
// (F 314), the discharge of F 237, a fixed water surface. What the flow
// must show is physics: the same discharge through every cross-section,
// turbulence that stays positive, and the same answer on any number of
// threads.
#include <gtest/gtest.h>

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
