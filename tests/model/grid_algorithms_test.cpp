// The families of the grid algorithms of F 64: every value the reader
// accepts (0..500) against the values of each family written out here.
#include "model/grid_algorithms.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>

namespace nivra {
namespace {

// The loops below include this value, and the ranges written with it as their end, such as 100 to
// 500, grow with it when it is raised.
constexpr int Largest = 500;  // the largest value F 64 takes

// Values given one by one and as closed ranges [first, last].
std::set<int> values(std::initializer_list<int> singles, std::initializer_list<std::pair<int, int>> ranges = {}) {
  // Single values need one pair of braces and ranges a second argument: values({0, 30}) holds just
  // 0 and 30, while values({34}, {{16, 29}, {39, 99}}) holds 1 + 14 + 61 = 76 values. The set
  // merges a value given twice within one family, so such a repeat goes unnoticed.
  std::set<int> s(singles);
  for (const auto& [first, last] : ranges)
    for (int a = first; a <= last; ++a) s.insert(a);
  return s;
}

TEST(GridAlgorithms, EveryValueRunsTheBuilderOfItsFamily) {
  const struct {
    GridBuilder builder;
    std::set<int> members;
  } families[] = {
      {GridBuilder::ZLevelSnapped, values({0, 30})},
      {GridBuilder::ZLevelCut, values({1, 31})},
      {GridBuilder::Variant, values({2, 3, 4, 5, 6, 7, 9, 10, 12, 14, 15, 32, 33, 35, 36, 37})},
      {GridBuilder::Main, values({8, 11, 13, 38}, {{100, Largest}})},
      {GridBuilder::None, values({34}, {{16, 29}, {39, 99}})},
  };
  for (int a = 0; a <= Largest; ++a) {
    // Counts the families that list the value. Without it a value left out of the table would pass
    // with its builder never asked, since the comparison runs only inside a family that holds it.
    // Two holders would mean that the table contradicts itself.
    int holders = 0;
    for (const auto& f : families)
      if (f.members.count(a)) {
        ++holders;
        EXPECT_EQ(gridBuilder(a), f.builder) << "F 64 " << a;
      }
    EXPECT_EQ(holders, 1) << "F 64 " << a << " must lie in exactly one family of builders";
  }
  // Values below the range generate nothing.
  for (int a : {-1, -3, -100}) EXPECT_EQ(gridBuilder(a), GridBuilder::None) << a;
}

TEST(GridAlgorithms, EveryVariantValueNamesItsVariant) {
  const struct {
    GridVariant variant;
    std::set<int> members;
  } variants[] = {
      {GridVariant::BedCollapse, values({2, 32})},      {GridVariant::BottomUp, values({3, 33})},
      {GridVariant::BottomUpSpaced, values({4})},       {GridVariant::Uncapped, values({5, 35})},
      {GridVariant::ThreeLevels, values({6, 36})},      {GridVariant::SteepMarks, values({7, 37})},
      {GridVariant::SlopeRules, values({9})},           {GridVariant::ShorelineShift, values({10})},
      {GridVariant::ShallowPairWalls, values({12})},    {GridVariant::PointColumns, values({14})},
      {GridVariant::PointColumnsRaised, values({15})},
  };
  // Starts below zero so that values under the range are also shown to have no variant.
  for (int a = -3; a <= Largest; ++a) {
    // Stays None for a value no row lists. 34 is one: 2, 3, 5, 6 and 7 each share a row with the
    // value 30 higher, but 4 stands alone.
    GridVariant expected = GridVariant::None;
    for (const auto& v : variants)
      if (v.members.count(a)) expected = v.variant;
    EXPECT_EQ(gridVariant(a), expected) << "F 64 " << a;
    // A variant value is a value of the variants' builder, and the other way round.
    EXPECT_EQ(expected != GridVariant::None, gridBuilder(a) == GridBuilder::Variant) << "F 64 " << a;
  }
}

TEST(GridAlgorithms, EveryRuleHoldsForExactlyItsValues) {
  const struct {
    const char* name;
    bool (*rule)(int);
    std::set<int> members;
  } rules[] = {
      {"wet/dry post steps", runsWetDryPostSteps, values({}, {{2, 4}, {11, 13}, {30, 40}, {100, Largest}})},
      {"column counts may differ", columnCountsMayDiffer, values({}, {{8, 13}, {30, 40}, {100, Largest}})},
      {"bottom reference cells", bottomReferenceCells, values({3, 4, 8, 10, 11, 12, 13, 33, 38}, {{100, Largest}})},
      {"shared point columns", sharedPointColumns, values({14, 15})},
      {"slope-marked columns", slopeMarkedColumns, values({9})},
      {"points shared with lower columns", sharesPointsWithLowerColumns, values({2})},
      {"dry columns wait for wetting", dryColumnsWaitForWetting, values({13})},
      {"columns out of the water emptied", emptiesColumnsOutOfWater, values({111, 113})},
      {"shallow columns emptied", emptiesShallowColumns, values({112})},
      {"dry columns keep two levels", dryColumnsKeepTwoLevels, values({114})},
      {"no grid algorithm given", noGridAlgorithmGiven, values({0})},
  };
  for (const auto& r : rules) {
    SCOPED_TRACE(r.name);
    // Compares in both directions: a rule fails if it misses a listed value and also if it holds
    // for one that is not listed.
    for (int a = 0; a <= Largest; ++a) EXPECT_EQ(r.rule(a), r.members.count(a) == 1) << "F 64 " << a;
  }
}

// The rules that belong to one builder only name values of that builder.
TEST(GridAlgorithms, RulesOfTheMainAlgorithmNameMainValues) {
  // The implication runs one way: 8 belongs to Main though none of these rules holds for it. Rules
  // that cross builders are left out, such as bottomReferenceCells, which holds for 3 (Variant)
  // and 8 (Main).
  for (int a = 0; a <= Largest; ++a) {
    if (dryColumnsWaitForWetting(a) || emptiesColumnsOutOfWater(a) || emptiesShallowColumns(a) ||
        dryColumnsKeepTwoLevels(a)) {
      EXPECT_EQ(gridBuilder(a), GridBuilder::Main) << "F 64 " << a;
    }
    if (sharedPointColumns(a) || slopeMarkedColumns(a) || sharesPointsWithLowerColumns(a)) {
      EXPECT_EQ(gridBuilder(a), GridBuilder::Variant) << "F 64 " << a;
    }
  }
}

}  // namespace
}  // namespace nivra
