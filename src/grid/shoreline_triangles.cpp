// Triangular cells at the shoreline.
//
// At a convex corner of the wet area a hexahedral column pokes one corner
// into the dry land. setTrekantCells pulls that corner toward the opposite
// corner along the diagonal, or folds it onto a neighbouring corner when it
// lies above the water, so the column becomes (nearly) a triangle in plan.
// A column of a single cell whose corner is cut gets a triangle code in
// Ctrekant, which the flow solver's special treatments read: 1..4 name the
// cut corner (SW, SE, NE, NW), 5..24 mark pairs and triples of neighbouring
// triangle cells. Further options adjust the levels at the shoreline
// corners from the bed roughness and the depths around.
//
// Cell, point and grid-point numbers are checked against the arrays; one
// outside them counts as "none" and is never written.
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "grid/generation.h"
#include "model/model.h"

namespace nivra {

namespace {

// ---- corner cut ----

// A neighbour pattern of the reference cell: 1 a neighbour on that side,
// 0 none, -1 either.
struct CutRow {
  int s, n, e, w;
  int cut;             // the cut corner K
  int dryA, dryB;      // the corners next to it, both below d0
  int target;          // the opposite corner along the diagonal
  int merge1, merge2;  // folding candidates; merge2 wins on equal distance
};
// The four patterns exclude each other: at most one applies.
constexpr CutRow CutRows[4] = {
    {1, 0, 1, 0, 4, 1, 3, 2, 3, 1},
    {1, 0, 0, -1, 3, 2, 4, 1, 2, 4},
    {0, -1, 0, 1, 2, 1, 3, 4, 1, 3},
    {0, -1, -1, 0, 1, 2, 4, 3, 2, 4},
};

bool matches(int want, int neighbour) { return want < 0 || (want == 1) == (neighbour != 0); }

struct Point2 {
  double x, y;
};

class TriangleStep {
 public:
  explicit TriangleStep(Model& m)
      : m_(m),
        c_(m.ctl),
        st_(m.ctl.SpecialTreatment),
        d0_(shorelineDepth(m)),
        cells_(slotsOf(m.Ctrekant, m.Ccelle, m.Ccelln, m.Ccells, m.Ccellw)),
        roughCells_(static_cast<int>(std::min<size_t>(m.Croughness.size(), INT_MAX))) {}

  void column(const ShorelineColumn& col);
  void pairTriangles();

 private:
  // Point of corner K (1..8) of cell c, 0 for none.
  int point(int c, int K) const { return cornerPoint(m_, c, K); }
  Point2 position(int c, int K) const {
    const int p = point(c, K);
    return p > 0 ? Point2{m_.Px[p], m_.Py[p]} : Point2{0.0, 0.0};
  }
  // z of the lower corner K of cell c kept at most `limit`.
  void limitLower(int c, int K, double limit) {
    if (const int p = point(c, K); p > 0) m_.Pz[p] = std::min(m_.Pz[p], limit);
  }
  double upperZ(int c, int K) const {
    const int p = point(c, K + 4);
    return p > 0 ? m_.Pz[p] : 0.0;
  }
  bool hasUpper(int c, int K) const { return point(c, K + 4) > 0; }
  double roughness(int c) const { return c > 0 && c < roughCells_ ? m_.Croughness[c] : 0.0; }
  bool isCell(int c) const { return c > 0 && c < cells_; }
  int code(int c) const { return isCell(c) ? m_.Ctrekant[c] : 0; }
  void setCode(int c, int value) {
    if (isCell(c)) m_.Ctrekant[c] = value;
  }

  void cutCorner(const ShorelineColumn& col);
  int triangleCode(const ShorelineColumn& col) const;
  void codeLevels(const ShorelineColumn& col, int K);
  void roughBedCorner(const ShorelineColumn& col);
  void lowerTowardDeepOutside(const ShorelineColumn& col);
  void lowerLoneWetCorners(const ShorelineColumn& col);

  Model& m_;
  const ControlVars& c_;
  const int st_;       // F 235 value 1 (or F 245 value 1)
  const double d0_;    // shoreline depth of F 102
  const int cells_;    // cell numbers stay below this
  const int roughCells_;
};

void TriangleStep::cutCorner(const ShorelineColumn& col) {
  const int b = col.bottom;
  const CutRow* row = nullptr;
  for (const CutRow& r : CutRows)
    if (matches(r.s, col.side[1]) && matches(r.n, col.side[3]) && matches(r.e, col.side[2]) &&
        matches(r.w, col.side[4])) {
      row = &r;
      break;
    }
  if (row == nullptr || !(col.d[row->dryA] < d0_ && col.d[row->dryB] < d0_)) return;
  const int K = row->cut;
  if (point(b, K) == 0) return;

  const Point2 here = position(b, K);
  Point2 to;
  if (col.d[K] < 0.0 || c_.F245Value2 >= 1) {
    // A corner above the water folds onto the nearer of its two neighbours.
    const Point2 p1 = position(b, row->merge1), p2 = position(b, row->merge2);
    const double l1 = std::hypot(p1.x - here.x, p1.y - here.y), l2 = std::hypot(p2.x - here.x, p2.y - here.y);
    to = l1 < l2 ? p1 : p2;
  } else {
    // Otherwise it moves along the diagonal, the less the deeper its neighbours.
    const double f = 0.9 * std::max(0.5, std::min(col.d[row->dryA], col.d[row->dryB]) / d0_);
    const Point2 t = position(b, row->target);
    to = {f * here.x + (1.0 - f) * t.x, f * here.y + (1.0 - f) * t.y};
  }
  if (st_ == 23 && cellAbove(m_, b) == 0 && hasUpper(b, row->target))
    limitLower(b, row->target, upperZ(b, row->target) - 3.0 * d0_);
  moveColumnCorner(m_, col, K, to.x, to.y);
  if (c_.F245Value3 == 1) pullCornerToSurface(m_, col, K, d0_);
}

// Code of a single-cell column whose corner points into the dry land; the
// code 2 pattern is looked at only where the code 1 pattern has a west or
// south-west neighbour.
int TriangleStep::triangleCode(const ShorelineColumn& col) const {
  const bool s = col.side[1] != 0, e = col.side[2] != 0, n = col.side[3] != 0, w = col.side[4] != 0;
  const bool sw = col.diagonal[1] != 0, se = col.diagonal[2] != 0, ne = col.diagonal[3] != 0,
             nw = col.diagonal[4] != 0;
  const double* d = col.d;
  if (!s && !w && !sw) {
    if (d[4] < d0_ && d[2] < d0_) return 1;
  } else if (!s && !e && !se && d[1] < d0_ && d[3] < d0_) {
    return 2;
  }
  if (!n && !e && !ne && d[2] < d0_ && d[4] < d0_) return 3;
  if (!n && !w && !nw && d[3] < d0_ && d[1] < d0_) return 4;
  return 0;
}

// F 235 = 14 and 15: levels of a coded cell at its cut corner K.
void TriangleStep::codeLevels(const ShorelineColumn& col, int K) {
  const int b = col.bottom;
  const int next = K % 4 + 1, previous = (K + 2) % 4 + 1, opposite = (K + 1) % 4 + 1;
  if (st_ == 14) {
    for (int q : {next, previous})
      if (hasUpper(b, q)) limitLower(b, q, upperZ(b, q) - d0_);
    if (hasUpper(b, opposite)) limitLower(b, opposite, upperZ(b, opposite) - 2.0 * d0_);
  } else if (st_ == 15) {
    double lowest = 0.0;
    bool any = false;
    for (int q = 1; q <= 4; ++q)
      if (hasUpper(b, q)) {
        lowest = any ? std::min(lowest, upperZ(b, q)) : upperZ(b, q);
        any = true;
      }
    if (!any) return;
    if (const int p = point(b, K + 4); p > 0) m_.Pz[p] = lowest;
    limitLower(b, K, lowest);
    if (hasUpper(b, opposite)) limitLower(b, opposite, upperZ(b, opposite) - roughness(b));
  }
}

// F 235 = 16: where the roughness is large against the depth, the deepest
// corner of the bottom cell is lowered by a fifth of the cell roughness.
void TriangleStep::roughBedCorner(const ShorelineColumn& col) {
  const int b = col.bottom;
  double wet = 0.0;
  for (int q = 1; q <= 4; ++q) wet += std::max(col.d[q], 0.0);
  if (!(wet > 0.0)) return;
  const double R = std::max(c_.Roughness, roughness(b));
  if (!(R > 0.25 * wet)) return;
  int deepest = 1;
  for (int q = 2; q <= 4; ++q)
    if (col.d[q] > col.d[deepest]) deepest = q;
  if (hasUpper(b, deepest)) limitLower(b, deepest, upperZ(b, deepest) - 0.2 * roughness(b));
}

// F 235 = 17: a column with a corner above the water lowers the levels of
// its wet corners toward the mean depth of the wet grid points just outside
// them, fully at the bed and less with every cell up.
void TriangleStep::lowerTowardDeepOutside(const ShorelineColumn& col) {
  const double smallest = std::min({col.d[1], col.d[2], col.d[3], col.d[4]});
  if (!(smallest < 0.0)) return;
  // The three grid points just outside each corner, relative to (i, j).
  static constexpr int Outside[5][3][2] = {
      {{0, 0}, {0, 0}, {0, 0}},
      {{-2, -2}, {-1, -2}, {-2, -1}},
      {{1, -2}, {0, -2}, {1, -1}},
      {{1, 1}, {1, 0}, {0, 1}},
      {{-2, 1}, {-1, 1}, {-2, 0}},
  };
  const int MaxK = c_.MaxK;
  for (int K = 1; K <= 4; ++K) {
    if (!(col.d[K] > d0_)) continue;
    double sum = 0.0;
    int count = 0;
    for (const auto& o : Outside[K]) {
      const int pi = col.i + o[0], pj = col.j + o[1];
      if (!gridPointInside(m_, pi, pj) || m_.NoLevelsIJ(pi, pj) < 2) continue;
      sum += m_.Zgrid(pi, pj, MaxK) - m_.Zgrid(pi, pj, 1);
      ++count;
    }
    const double mean = count > 0 ? sum / (count + 0.5) : 0.0;
    const double delta = std::min(col.d[K] - mean, 0.0);
    const int pi = col.i + ColumnCornerDi[K], pj = col.j + ColumnCornerDj[K];
    const int n = std::max(m_.NoLevelsIJ(pi, pj), col.cells);
    int c = col.bottom;
    for (int k = 0; c != 0 && k < col.cells; ++k, c = cellAbove(m_, c))
      if (const int p = point(c, K); p > 0) m_.Pz[p] += (1.0 - static_cast<double>(k) / n) * delta;
  }
}

// F 391 = 2: an open corner whose three companions are all shallower than
// MinDepth gets a bottom cell MinDepth high there.
void TriangleStep::lowerLoneWetCorners(const ShorelineColumn& col) {
  const int b = col.bottom;
  const bool s = col.side[1] != 0, e = col.side[2] != 0, n = col.side[3] != 0, w = col.side[4] != 0;
  const bool open[5] = {false, !s && !w, !s && !e, !e && !n, !n && !w};
  for (int K : {3, 1, 2, 4}) {
    if (!open[K]) continue;
    bool othersShallow = true;
    for (int q = 1; q <= 4; ++q)
      if (q != K && !(col.d[q] < c_.MinDepth)) othersShallow = false;
    if (!othersShallow || !hasUpper(b, K)) continue;
    if (const int p = point(b, K); p > 0) m_.Pz[p] = upperZ(b, K) - c_.MinDepth;
  }
}

void TriangleStep::column(const ShorelineColumn& col) {
  const int b = col.bottom;
  const bool alone = cellAbove(m_, b) == 0;
  if (!(st_ >= 29 && alone)) {
    cutCorner(col);
    if (st_ >= 1 && st_ <= 28 && alone)
      if (const int K = triangleCode(col); K != 0) {
        setCode(b, K);
        codeLevels(col, K);
      }
  }
  if (st_ == 16) roughBedCorner(col);
  if (st_ == 17) lowerTowardDeepOutside(col);
  if (c_.F391Option == 2) lowerLoneWetCorners(col);
}

// Neighbouring triangle cells become pairs and triples, cell by cell in
// ascending number.
void TriangleStep::pairTriangles() {
  const int last = std::min(m_.grid.NoCells, cells_ - 1);
  auto link = [&](const Array<int>& a, int c) { return isCell(c) && isCell(a[c]) ? a[c] : 0; };
  for (int c = 1; c <= last; ++c) {
    const int e = link(m_.Ccelle, c), n = link(m_.Ccelln, c), s = link(m_.Ccells, c), w = link(m_.Ccellw, c);
    auto set = [&](std::initializer_list<std::pair<int, int>> codes) {
      for (const auto& [cell, value] : codes) setCode(cell, value);
    };
    const int was = code(c);
    if (was == 1 && code(e) == 2) {
      if (code(n) != 4)
        set({{c, 5}, {e, 6}});
      else
        set({{c, 13}, {e, 14}, {n, 24}});
    }
    if (was == 1 && code(n) == 4) {
      const int ne = link(m_.Ccelle, n);
      if (code(ne) != 3)
        set({{c, 12}, {n, 11}});
      else
        set({{c, 23}, {n, 22}, {ne, 21}});
    }
    if (code(c) == 3 && code(s) == 2) {
      const int ws = link(m_.Ccellw, s);
      if (code(w) == 4)
        set({{c, 19}, {s, 18}, {w, 20}});
      else if (code(ws) != 1)
        set({{c, 8}, {s, 7}});
      else
        set({{c, 17}, {s, 16}, {ws, 15}});
    }
    if (code(c) == 3 && code(w) == 4) set({{c, 9}, {w, 10}});
  }
}

}  // namespace

void setTrekantCells(Model& m) {
  if (m.Ctrekant.null()) return;
  TriangleStep step(m);
  forEachShorelineColumn(m, 0, [&](const Block&, const ShorelineColumn& col) { step.column(col); });
  const int st = m.ctl.SpecialTreatment;
  if (st >= 1 && st <= 30 && m.grid.NoCells >= 1) step.pairTriangles();
}

}  // namespace nivra
