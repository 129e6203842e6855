// One point per place: after the cells of a grid are built, the points of
// one grid point that lie at the same place become one point.
//
// The cell kernels give a cell the points of the faces it takes over from
// its west, south and lower neighbours, but a later face overwrites the
// corners an earlier one set. Where neighbouring columns hold different
// numbers of cells (a sloping bed, a bank, a dry island) a cell's face may
// then hold another point than the cell's own corner at the same place; at
// an inner corner of the wet area each neighbouring column makes its own
// point of the one grid point; and a cell squeezed to no height at a
// shallow corner has two points there. The grid checks report every such
// face, and an export that works from points would write them unconnected.
//
// Points are merged within one block and at one grid point, and only when
// their coordinates are the same bits, so no cell, face or link changes
// its geometry. The lowest number of each place survives and the point
// arrays are closed up in their order, so the points of each block stay
// one range. Nothing is allocated: the points' level table `Plevel` (a
// working table of the result writers as well) holds the renumbering.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "grid/generation.h"
#include "model/model.h"

namespace nivra {

namespace {

// One column's points at one of its corner grid points, from the bed up:
// the lower corner of its lowest cell, then the upper corner of each cell.
struct CornerRun {
  const int* lower = nullptr;  // corner K (1..4) of the cells
  const int* upper = nullptr;  // corner K + 4
  int first = 0;               // the lowest cell
  int entries = 0;             // cells + 1
  int point(int e) const { return e == 0 ? lower[first] : upper[first + e - 1]; }
};

// The entries [from, to) of up to four runs: the points of one grid point
// at one level, or all of them.
struct RunSlices {
  CornerRun run[4];
  int runs = 0;
  int from[4] = {};
  int to[4] = {};
};

// Points of one level gathered from the runs; a level with more entries
// than this is compared through the runs themselves.
constexpr int LevelEntries = 64;

class PointMerge {
 public:
  explicit PointMerge(Model& m)
      : m_(m),
        v_(m.mesh),
        rep_(m.Plevel.data()),
        points_(m.grid.NoPoints),
        ni_(static_cast<int>(std::min(m.NoCellsIJ.rows(), m.Zgrid.extent(0)))),
        nj_(static_cast<int>(std::min(m.NoCellsIJ.cols(), m.Zgrid.extent(1)))) {}

  bool usable() const;
  void mergeBlock(const Block& b);
  int renumber();

 private:
  bool samePlace(int p, int q) const {
    return std::bit_cast<std::uint64_t>(v_.px[p]) == std::bit_cast<std::uint64_t>(v_.px[q]) &&
           std::bit_cast<std::uint64_t>(v_.py[p]) == std::bit_cast<std::uint64_t>(v_.py[q]) &&
           std::bit_cast<std::uint64_t>(v_.pz[p]) == std::bit_cast<std::uint64_t>(v_.pz[q]);
  }
  bool mergeable(int p) const { return p >= low_ && p <= high_; }
  int gatherRuns(const Block& b, int gi, int gj, RunSlices& s) const;
  bool sharedAndRising(const RunSlices& s) const;
  bool mergeByLevel(const RunSlices& s);
  void mergeLevel(const int* points, int n);
  void mergeSlices(const RunSlices& s);
  void forget(const RunSlices& s);

  Model& m_;
  const MeshView& v_;
  int* rep_;    // per point: 0 not yet placed, else the lowest point at its place; then its new number
  int points_;  // NoPoints before the merge
  int ni_, nj_;  // columns (i, j) below these lie in NoCellsIJ and Zgrid
  int low_ = 0, high_ = -1;  // the present block's points
};

bool PointMerge::usable() const {
  for (int K = 1; K <= 8; ++K)
    if (v_.corner[K] == nullptr) return false;
  for (int k = 1; k <= 4; ++k)
    if (v_.fpoint[k] == nullptr) return false;
  return v_.px && v_.py && v_.pz && rep_ != nullptr && points_ > 0 && points_ < v_.pointSlots &&
         static_cast<size_t>(points_) < m_.Plevel.size() && m_.grid.NoCells < v_.cellSlots &&
         m_.grid.NoSurfaces < v_.surfaceSlots && !m_.NoCellsIJ.null() && !m_.Zgrid.null();
}

// The runs of the columns of block b around grid point (gi, gj): the
// column north-east of it has it as corner 1, north-west as 2, south-west
// as 3 and south-east as 4.
int PointMerge::gatherRuns(const Block& b, int gi, int gj, RunSlices& s) const {
  static constexpr int Di[5] = {0, 1, 0, 0, 1}, Dj[5] = {0, 1, 1, 0, 0};
  s.runs = 0;
  for (int K = 1; K <= 4; ++K) {
    const int i = gi + Di[K], j = gj + Dj[K];
    if (i < b.istart || i > b.iend || j < b.jstart || j > b.jend || i >= ni_ || j >= nj_) continue;
    const int n = m_.NoCellsIJ(i, j);
    const double bottom = m_.Zgrid(i, j, 0);
    if (n <= 0 || !(bottom >= b.cellstart) || bottom + (n - 1) > b.cellend) continue;
    CornerRun& r = s.run[s.runs++];
    r.lower = v_.corner[K];
    r.upper = v_.corner[K + 4];
    r.first = static_cast<int>(bottom);
    r.entries = n + 1;
  }
  return s.runs;
}

// Whether the columns around a grid point all hold the same points, at
// levels rising from the bed up: then no two of them share a place. So it
// is on every grid point of a flat bed.
bool PointMerge::sharedAndRising(const RunSlices& s) const {
  const CornerRun& a = s.run[0];
  for (int r = 1; r < s.runs; ++r)
    if (s.run[r].entries != a.entries || s.run[r].point(0) != a.point(0)) return false;
  int p = a.point(0);
  if (!mergeable(p)) return false;
  double below = v_.pz[p];
  for (int e = 1; e < a.entries; ++e) {
    p = a.upper[a.first + e - 1];
    for (int r = 1; r < s.runs; ++r)
      if (s.run[r].upper[s.run[r].first + e - 1] != p) return false;
    if (!mergeable(p) || !(v_.pz[p] > below)) return false;
    below = v_.pz[p];
  }
  return true;
}

// Points of one level: those at the same place take the lowest number
// among them. Mostly all entries are one point that the columns share.
void PointMerge::mergeLevel(const int* points, int n) {
  int shared = points[0];
  for (int e = 1; e < n && shared != 0; ++e)
    if (points[e] != shared) shared = 0;
  if (shared != 0) {
    if (rep_[shared] == 0) rep_[shared] = shared;
    return;
  }
  for (int e = 0; e < n; ++e) {
    const int p = points[e];
    if (rep_[p] != 0) continue;
    int lowest = p;
    for (int f = e + 1; f < n; ++f)
      if (const int q = points[f]; rep_[q] == 0 && q < lowest && samePlace(p, q)) lowest = q;
    for (int f = e; f < n; ++f)
      if (const int q = points[f]; rep_[q] == 0 && samePlace(p, q)) rep_[q] = lowest;
  }
}

// The same for the slices of the runs, without gathering them.
void PointMerge::mergeSlices(const RunSlices& s) {
  for (;;) {
    int p = 0;
    for (int r = 0; r < s.runs && p == 0; ++r)
      for (int e = s.from[r]; e < s.to[r] && p == 0; ++e) {
        const int q = s.run[r].point(e);
        if (mergeable(q) && rep_[q] == 0) p = q;
      }
    if (p == 0) return;
    int lowest = p;
    for (int r = 0; r < s.runs; ++r)
      for (int e = s.from[r]; e < s.to[r]; ++e)
        if (const int q = s.run[r].point(e); mergeable(q) && rep_[q] == 0 && q < lowest && samePlace(p, q)) lowest = q;
    for (int r = 0; r < s.runs; ++r)
      for (int e = s.from[r]; e < s.to[r]; ++e)
        if (const int q = s.run[r].point(e); mergeable(q) && rep_[q] == 0 && samePlace(p, q)) rep_[q] = lowest;
  }
}

void PointMerge::forget(const RunSlices& s) {
  for (int r = 0; r < s.runs; ++r)
    for (int e = s.from[r]; e < s.to[r]; ++e)
      if (const int q = s.run[r].point(e); mergeable(q)) rep_[q] = 0;
}

// The levels of a column rise from the bed to the surface, so the runs are
// walked together level by level and only the points of one level are
// compared. False when a run's levels fall somewhere or one level holds
// too many entries: the points are then compared all with all.
bool PointMerge::mergeByLevel(const RunSlices& s) {
  struct Head {
    int at = -1, point = 0;
    double z = 0.0;
  } head[4];
  // Moves run r to its next point that may be merged; a point outside the
  // block or of no place (NaN) stays alone.
  auto next = [&](int r) {
    Head& h = head[r];
    const CornerRun& run = s.run[r];
    for (++h.at; h.at < run.entries; ++h.at) {
      h.point = run.point(h.at);
      if (!mergeable(h.point)) continue;
      h.z = v_.pz[h.point];
      if (!std::isnan(h.z)) return;
    }
  };
  for (int r = 0; r < s.runs; ++r) next(r);
  int points[LevelEntries];
  double last = -std::numeric_limits<double>::infinity();
  for (;;) {
    double level = std::numeric_limits<double>::infinity();
    bool any = false;
    for (int r = 0; r < s.runs; ++r)
      if (head[r].at < s.run[r].entries) {
        any = true;
        level = std::min(level, head[r].z);
      }
    if (!any) return true;
    if (level < last) return false;
    last = level;
    int n = 0;
    for (int r = 0; r < s.runs; ++r)
      for (Head& h = head[r]; h.at < s.run[r].entries && h.z == level; next(r)) {
        if (n == LevelEntries) return false;
        points[n++] = h.point;
      }
    mergeLevel(points, n);
  }
}

void PointMerge::mergeBlock(const Block& b) {
  low_ = std::max(b.pointstart, 1);
  high_ = std::min(b.pointend, points_);
  if (low_ > high_ || b.cellstart < 1 || b.cellend >= v_.cellSlots) return;
  RunSlices s;
  for (int gj = std::max(b.jstart - 1, 0); gj <= b.jend && gj < nj_; ++gj)
    for (int gi = std::max(b.istart - 1, 0); gi <= b.iend && gi < ni_; ++gi) {
      if (gatherRuns(b, gi, gj, s) == 0 || sharedAndRising(s) || mergeByLevel(s)) continue;
      for (int r = 0; r < s.runs; ++r) {
        s.from[r] = 0;
        s.to[r] = s.run[r].entries;
      }
      forget(s);
      mergeSlices(s);
    }
}

// Closes up the point arrays and the blocks' point ranges, and gives every
// cell and face corner its point's new number. The points removed.
int PointMerge::renumber() {
  GridState& g = m_.grid;
  int* pi = m_.Pi.null() || m_.Pi.size() <= static_cast<size_t>(points_) ? nullptr : m_.Pi.data();
  int* pj = m_.Pj.null() || m_.Pj.size() <= static_cast<size_t>(points_) ? nullptr : m_.Pj.data();
  int kept = 0, p = 1;
  // rep_ turns into the new numbers in rising order: a merged point's
  // representative is lower, so it already has its new number.
  auto upTo = [&](int last) {
    for (; p <= last; ++p) {
      const int r = rep_[p] == 0 ? p : rep_[p];
      if (r != p) {
        rep_[p] = rep_[r];
        continue;
      }
      rep_[p] = ++kept;
      if (kept == p) continue;
      v_.px[kept] = v_.px[p];
      v_.py[kept] = v_.py[p];
      v_.pz[kept] = v_.pz[p];
      if (pi) pi[kept] = pi[p];
      if (pj) pj[kept] = pj[p];
    }
  };
  for (int b = 1; b <= g.NoBlocks; ++b) {
    Block& blk = g.blocks[b];
    if (blk.skip == 1 || blk.pointstart < p || blk.pointend > points_ || blk.pointend < blk.pointstart - 1) continue;
    upTo(blk.pointstart - 1);
    blk.pointstart = kept + 1;
    upTo(blk.pointend);
    blk.pointend = kept;
  }
  upTo(points_);
  if (kept == points_) return 0;

  // Points below the first one merged keep their numbers.
  int unchanged = 1;
  while (rep_[unchanged] == unchanged) ++unchanged;
  auto renumbered = [&](int* table, int entries) {
    for (int e = 1; e <= entries; ++e)
      if (const int q = table[e]; q >= unchanged && q <= points_) table[e] = rep_[q];
  };
  for (int K = 1; K <= 8; ++K) renumbered(v_.corner[K], g.NoCells);
  for (int k = 1; k <= 4; ++k) renumbered(v_.fpoint[k], g.NoSurfaces);
  g.NoPoints = kept;
  return points_ - kept;
}

}  // namespace

int mergeCoincidentPoints(Model& m) {
  refreshMeshView(m);
  PointMerge merge(m);
  if (!merge.usable()) return 0;
  std::fill(m.Plevel.data(), m.Plevel.data() + m.grid.NoPoints + 1, 0);
  for (int b = 1; b <= m.grid.NoBlocks; ++b)
    if (m.grid.blocks[b].skip != 1) merge.mergeBlock(m.grid.blocks[b]);
  const int removed = merge.renumber();
  refreshMeshView(m);
  return removed;
}

}  // namespace nivra
