#include "results/exports/grid_point_search.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "model/model.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// Buckets narrower than this would need more rings than they save.
constexpr double SmallestBucket = 1e-3;
// Bucket numbers stay within this, so two fit in one key.
constexpr long long BucketLimit = 1LL << 30;
// A nearest point closer than this is the value's own grid point.
constexpr double OnGridPoint = 0.001;

// The typical spacing of the grid: the median of the positive distances
// between neighbouring grid points.
double typicalSpacing(const Model& m) {
  const int I = m.ctl.MaxI, J = m.ctl.MaxJ;
  std::vector<double> gaps;
  auto gap = [&](int i, int j, int k, int l) {
    const double d = std::fabs(valueAt(m.Xgrid, i, j) - valueAt(m.Xgrid, k, l)) +
                     std::fabs(valueAt(m.Ygrid, i, j) - valueAt(m.Ygrid, k, l));
    if (d > 0.0 && std::isfinite(d)) gaps.push_back(d);
  };
  for (int i = 1; i <= I; ++i)
    for (int j = 1; j <= J; ++j) {
      if (i < I) gap(i, j, i + 1, j);
      if (j < J) gap(i, j, i, j + 1);
    }
  if (gaps.empty()) return 1.0;
  auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
  std::nth_element(gaps.begin(), middle, gaps.end());
  return std::max(*middle, SmallestBucket);
}

}  // namespace

GridPointSearch::GridPointSearch(const Model& m) {
  const int I = m.ctl.MaxI, J = m.ctl.MaxJ;
  linesJ_ = std::max(J, 1);
  size_ = typicalSpacing(m);
  struct Point {
    Key key;
    double x, y;
    int order;
  };
  std::vector<Point> points;
  points.reserve(static_cast<size_t>(std::max(I, 0)) * static_cast<size_t>(std::max(J, 0)));
  for (int i = 1; i <= I; ++i)
    for (int j = 1; j <= J; ++j) {
      const double x = valueAt(m.Xgrid, i, j), y = valueAt(m.Ygrid, i, j);
      if (!std::isfinite(x) || !std::isfinite(y)) continue;  // never nearer than any distance
      if (points.empty()) x0_ = x, y0_ = y;
      const long long bx = bucketOf(x, x0_), by = bucketOf(y, y0_);
      bxMin_ = points.empty() ? bx : std::min(bxMin_, bx), bxMax_ = points.empty() ? bx : std::max(bxMax_, bx);
      byMin_ = points.empty() ? by : std::min(byMin_, by), byMax_ = points.empty() ? by : std::max(byMax_, by);
      points.push_back({keyOf(bx, by), x, y, (i - 1) * J + (j - 1)});
    }
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.key < b.key; });
  x_.reserve(points.size()), y_.reserve(points.size()), order_.reserve(points.size());
  for (size_t k = 0; k < points.size(); ++k) {
    if (k == 0 || points[k].key != points[k - 1].key) buckets_[points[k].key].first = static_cast<int>(k);
    buckets_[points[k].key].second = static_cast<int>(k) + 1;
    x_.push_back(points[k].x), y_.push_back(points[k].y), order_.push_back(points[k].order);
  }
}

long long GridPointSearch::bucketOf(double coordinate, double origin) const {
  const double b = std::floor((coordinate - origin) / size_);
  return static_cast<long long>(std::clamp(b, -static_cast<double>(BucketLimit), static_cast<double>(BucketLimit)));
}

GridPointSearch::Key GridPointSearch::keyOf(long long bx, long long by) const {
  const auto high = static_cast<std::uint64_t>(bx + BucketLimit), low = static_cast<std::uint64_t>(by + BucketLimit);
  return static_cast<Key>((high << 32) | low);
}

// The points of bucket (bx, by) against the two nearest in hand (a before
// b): nearer, or as near and earlier in the scan order.
void GridPointSearch::visitBucket(long long bx, long long by, double x, double y, Candidate& a, Candidate& b) const {
  const auto found = buckets_.find(keyOf(bx, by));
  if (found == buckets_.end()) return;
  for (int k = found->second.first; k < found->second.second; ++k) {
    const Candidate c{std::fabs(x_[k] - x) + std::fabs(y_[k] - y), order_[k]};
    if (!(c.d < Reach)) continue;
    auto before = [](const Candidate& p, const Candidate& q) { return p.d < q.d || (p.d == q.d && p.order < q.order); };
    if (before(c, a))
      b = a, a = c;
    else if (before(c, b))
      b = c;
  }
}

// The buckets at ring distance r from (bx, by) that can hold points: the
// rows by - r and by + r, then the columns bx - r and bx + r between them.
void GridPointSearch::visitRing(long long bx, long long by, long long r, double x, double y, Candidate& a,
                                Candidate& b) const {
  const long long x0 = std::max(bx - r, bxMin_), x1 = std::min(bx + r, bxMax_);
  for (long long row : {by - r, by + r}) {
    if (row >= byMin_ && row <= byMax_)
      for (long long i = x0; i <= x1; ++i) visitBucket(i, row, x, y, a, b);
    if (r == 0) return;
  }
  const long long y0 = std::max(by - r + 1, byMin_), y1 = std::min(by + r - 1, byMax_);
  for (long long column : {bx - r, bx + r})
    if (column >= bxMin_ && column <= bxMax_)
      for (long long j = y0; j <= y1; ++j) visitBucket(column, j, x, y, a, b);
}

void GridPointSearch::nearest(double x, double y, Found& first, Found& second) const {
  Candidate a{HUGE_VAL, INT_MAX}, b{HUGE_VAL, INT_MAX};
  const long long bx = bucketOf(x, x0_), by = bucketOf(y, y0_);
  // Rings nearer than the buckets that hold points are empty.
  const long long start = std::max({0LL, bxMin_ - bx, bx - bxMax_, byMin_ - by, by - byMax_});
  for (long long r = start;; ++r) {
    // Every point of ring r lies farther than (r - 1) bucket widths; one
    // more ring covers a point that rounding put into the next bucket.
    if (r >= 2) {
      const double beyond = static_cast<double>(r - 2) * size_;
      if (beyond >= Reach || beyond >= (a.d < OnGridPoint ? a.d : b.d)) break;
    }
    if (bx - r < bxMin_ && bx + r > bxMax_ && by - r < byMin_ && by + r > byMax_) break;
    visitRing(bx, by, r, x, y, a, b);
  }
  auto found = [&](const Candidate& c) {
    return c.order == INT_MAX ? Found{} : Found{c.order / linesJ_ + 1, c.order % linesJ_ + 1, c.d};
  };
  first = found(a);
  second = first.distance < OnGridPoint ? Found{} : found(b);
}

}  // namespace nivra
