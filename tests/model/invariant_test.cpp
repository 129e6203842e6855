// The two checks of the program. The debug check of its own invariants
// (NV_ASSERT): in the Debug and sanitizer builds a broken one stops the
// process naming what broke; in Release the check is not even evaluated.
// The always-on check of what a user's run must hold (require): in every
// build it ends the computation with exit code 1 and its message in
// "boogie", also from inside a parallel region.
#include "model/invariant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/model.h"
#include "model/region_failure.h"
#include "support/fatal_exit.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// ---- NV_ASSERT ----

TEST(Invariant, ChecksAreOnInDebugAndTheSanitizerBuildsAndOffInRelease) {
  const std::string config = NIVRA_CONFIG;
  EXPECT_EQ(AssertionsActive, config == "Debug" || NIVRA_SANITIZER_BUILD != 0) << config;
#ifndef NDEBUG
  // The Release flags carry NDEBUG, as every library the program uses expects.
  EXPECT_NE(config, "Release");
#endif
}

TEST(Invariant, AHoldingInvariantIsEvaluatedOnlyWhenChecksAreActive) {
  int evaluations = 0;
  NV_ASSERT(++evaluations == 1, "evaluated once");
  EXPECT_EQ(evaluations, AssertionsActive ? 1 : 0);
}

TEST(Invariant, ABrokenInvariantStopsWithItsPlaceAndWhatBrokeWhenActive) {
  if (!AssertionsActive) {
    // Compiled out: a broken invariant passes unnoticed (and unevaluated).
    int evaluations = 0;
    NV_ASSERT(++evaluations < 0, "never checked in Release");
    EXPECT_EQ(evaluations, 0);
    return;
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int cells = 3;
  EXPECT_DEATH(NV_ASSERT(cells < 2, "the test's own cell count"),
               "invariant_test.cpp:[0-9]+: invariant broken: the test's own cell count \\(cells < 2\\)");
}

// ---- require ----

struct RunGuard {
  test::CaseDir dir;
  std::unique_ptr<Model> model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  RunGuard() { EXPECT_TRUE(m.log.create()); }
};

TEST(RunGuard, AHoldingGuardWritesNothingAndTheRunGoesOn) {
  RunGuard g;
  EXPECT_EQ(test::exitCodeOf([&] { EXPECT_TRUE(require(g.m, 2 > 1, "never written %d\n", 7)); }), 0);
  EXPECT_EQ(g.m.log.contents(), "");
}

TEST(RunGuard, ABrokenGuardEndsTheComputationWithItsMessageInEveryBuild) {
  RunGuard g;
  const int last = 60000;
  EXPECT_EQ(test::exitCodeOf([&] { require(g.m, last < 50000, "cells 1 to %d beyond %d\n", last, 49999); }), 1);
  EXPECT_EQ(g.m.log.contents(), "cells 1 to 60000 beyond 49999\n");
}

// Inside a parallel region nothing may throw: the failing thread keeps the
// first failure and leaves, the parent raises it after the region.
TEST(RunGuard, InsideAParallelRegionTheParentRaisesTheFirstFailureAfterIt) {
  RunGuard g;
  int passed = 0;
  const int code = test::exitCodeOf([&] {
#pragma omp parallel for schedule(static) reduction(+ : passed)
    for (int piece = 1; piece <= 4; ++piece)
      if (require(g.m, piece != 3, "piece %d outside the arrays\n", piece)) ++passed;
    EXPECT_EQ(g.m.log.contents(), "");  // nothing is written inside the region
    raiseRegionFailure(g.m);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(g.m.log.contents(), "piece 3 outside the arrays\n");
  EXPECT_EQ(passed, 3);  // the other pieces went on
}

}  // namespace
}  // namespace nivra
