#pragma once
// Where two grid points are one place in plan: the one rule by which the
// generation links the cells of joined blocks across the edges they share
// and the join table finds each grid point's copies in the other blocks.
// Two points lie on one place when they are closer than the edge tolerance
// of F 191 in x and in y. Both searches keep what they look among sorted by
// x and ask only the entries near the place for it.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace nivra {

// Whether points (x1, y1) and (x2, y2) lie on one place within tolerance tol.
inline bool samePlace(double tol, double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

// Whether horizontal edge A-B lies on the place of edge P-Q: 1 with A on P
// and B on Q, 2 in reverse order, 0 not.
inline int sameEdgePlace(double tol, double xA, double xB, double xP, double xQ, double yA, double yB, double yP,
                         double yQ) {
  if (samePlace(tol, xA, yA, xP, yP) && samePlace(tol, xB, yB, xQ, yQ)) return 1;
  if (samePlace(tol, xA, yA, xQ, yQ) && samePlace(tol, xB, yB, xP, yP)) return 2;
  return 0;
}

// The entries of `byX` (sorted by their member x) that can lie on one
// place with a point at x: [first, last) of those within twice the
// tolerance, so that no rounding of the bounds drops one; samePlace says
// which do.
template <class Entry>
std::pair<typename std::vector<Entry>::const_iterator, typename std::vector<Entry>::const_iterator> nearInX(
    const std::vector<Entry>& byX, double x, double tol) {
  const auto first =
      std::lower_bound(byX.begin(), byX.end(), x - 2.0 * tol, [](const Entry& e, double v) { return e.x < v; });
  const auto last = std::upper_bound(first, byX.end(), x + 2.0 * tol, [](double v, const Entry& e) { return v < e.x; });
  return {first, last};
}

}  // namespace nivra
