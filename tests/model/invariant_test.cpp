// The debug check of the program's own invariants: in the Debug and
// sanitizer builds a broken one stops the process naming what broke; in
// Release the check is not even evaluated.
#include "model/invariant.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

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

}  // namespace
}  // namespace nivra
