#pragma once
// The structured grid points nearest to a plan position, by the distance
// |dx| + |dy|, for the exports that take a grid-point quantity (bed and
// water level, depth, bed movement) at points that are not grid points.
//
// The answer is that of a scan over every grid point i = 1..MaxI, j =
// 1..MaxJ that takes only distances below 1000 m and keeps the first found
// (i outer, j inner) of equal distances; the second nearest is the same
// scan without the nearest. Instead of that scan the grid points are put
// into square plan buckets about one grid spacing wide, and the search goes
// outward from the position's bucket ring by ring until no unvisited
// bucket can hold a point as near as the ones in hand.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace nivra {

struct Model;

class GridPointSearch {
 public:
  // A grid point found; i = 0 when none lies within the reach.
  struct Found {
    int i = 0, j = 0;
    double distance = 0.0;
  };

  // Distances from here on are not taken.
  static constexpr double Reach = 1000.0;

  // The grid points of the model as they stand (Xgrid, Ygrid).
  explicit GridPointSearch(const Model& m);

  // The nearest grid point to (x, y), and the second nearest, found only
  // when the nearest lies 0.001 m or farther away (the second is then
  // needed to interpolate between the two).
  void nearest(double x, double y, Found& first, Found& second) const;

 private:
  struct Candidate {
    double d;
    int order;  // position in the scan order, i outer, j inner
  };
  using Key = std::int64_t;
  Key keyOf(long long bx, long long by) const;
  long long bucketOf(double coordinate, double origin) const;
  void visitBucket(long long bx, long long by, double x, double y, Candidate& a, Candidate& b) const;
  void visitRing(long long bx, long long by, long long r, double x, double y, Candidate& a, Candidate& b) const;

  int linesJ_ = 0;                   // MaxJ: turns an order back into (i, j)
  double size_ = 1.0;                // bucket width (m)
  double x0_ = 0.0, y0_ = 0.0;       // a corner of bucket (0, 0)
  long long bxMin_ = 0, bxMax_ = -1, byMin_ = 0, byMax_ = -1;  // buckets that hold points
  std::vector<double> x_, y_;        // grid points, bucket by bucket
  std::vector<int> order_;
  std::unordered_map<Key, std::pair<int, int>> buckets_;  // bucket -> its range in the lists
};

}  // namespace nivra
