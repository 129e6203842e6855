// The one rule for two grid points on one place (the generation's links of
// joined blocks and the join table's copies ask it) and the search of a
// list sorted by x for the entries near a place.
#include <gtest/gtest.h>

#include <vector>

#include "model/grid_places.h"

namespace nivra {
namespace {

constexpr double Tol = 0.5;  // a binary fraction, so "exactly the tolerance" is exact

struct Entry {
  double x, y;
};

TEST(GridPlaces, OnePlaceIsCloserThanTheToleranceInXAndInY) {
  struct Case {
    double dx, dy;
    bool same;
  };
  const Case cases[] = {{0, 0, true},       {0.25, -0.25, true}, {-0.49, 0.49, true},
                        {0.5, 0, false},    {0, -0.5, false},    {0.3, 0.6, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(samePlace(Tol, 100.0, 20.0, 100.0 + c.dx, 20.0 + c.dy), c.same) << c.dx << ", " << c.dy;
    EXPECT_EQ(samePlace(Tol, 100.0 + c.dx, 20.0 + c.dy, 100.0, 20.0), c.same) << "either way round";
  }
  EXPECT_FALSE(samePlace(0.0, 1.0, 1.0, 1.0, 1.0)) << "no tolerance: no place is one";
}

// Entries every quarter of the tolerance from 3 tolerances below x = 100 to
// 3 above: the search keeps every entry within twice the tolerance (and no
// other), so every one on the place of x is among them, whichever side of
// it they lie.
TEST(GridPlaces, TheSearchByXKeepsEveryEntryOnThePlace) {
  std::vector<Entry> byX;
  for (int k = -12; k <= 12; ++k) byX.push_back({100.0 + 0.25 * Tol * k, 20.0});
  const auto [first, last] = nearInX(byX, 100.0, Tol);
  int kept = 0, onPlace = 0;
  for (auto e = first; e != last; ++e) {
    EXPECT_LE(e->x - 100.0, 2.0 * Tol);
    EXPECT_GE(e->x - 100.0, -2.0 * Tol);
    ++kept;
    onPlace += samePlace(Tol, e->x, e->y, 100.0, 20.0);
  }
  EXPECT_EQ(kept, 17);    // k = -8 .. 8
  EXPECT_EQ(onPlace, 7);  // k = -3 .. 3
  for (const Entry& e : byX) {
    if (!samePlace(Tol, e.x, e.y, 100.0, 20.0)) continue;
    EXPECT_TRUE(e.x >= first->x && e.x <= (last - 1)->x) << e.x;
  }
  const auto [none, noneEnd] = nearInX(byX, 200.0, Tol);
  EXPECT_EQ(none, noneEnd);
}

}  // namespace
}  // namespace nivra
