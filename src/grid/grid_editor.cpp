// The grid editor's kernels: they shape the plan grid (x, y) and the bed
// level (Zgrid level 1) of the structured grid in place and make no cells;
// the user generates the unstructured grid from the result separately.
//
// Five kernels work on the selected block (block 1 when all blocks are
// selected): elliptic generation with attraction to points and lines,
// interpolation along the block's boundary lines, the two linear
// (transfinite) interpolations across it and smoothing. Two work on the
// last fixed points (W 6), wherever they lie: a straight line of fixed
// points and a circular arc.
//
// In a partitioned run (F 308 above 1) the grid line i = istart is the
// partition's seam and counts as the block's first line: nothing on it
// moves. Points that are fixed keep their place under every kernel but
// transfiniteJ.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// Whether grid point (i, j) has its x, y and bed level in the structured arrays.
bool onGrid(const Model& m, int i, int j) {
  if (i < 0 || j < 0) return false;
  const size_t ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
  return ui < m.Xgrid.rows() && uj < m.Xgrid.cols() && ui < m.Ygrid.rows() && uj < m.Ygrid.cols() &&
         ui < m.Zgrid.extent(0) && uj < m.Zgrid.extent(1) && m.Zgrid.extent(2) > 1;
}

// The grid points of the block a kernel works on: i = a..iend, j =
// jstart-1..jend, with a the block's first i line; its interior points
// are i = a+1..iend-1, j = jstart..jend-1.
struct EditBlock {
  int a = 0, iend = 0, jstart = 0, jend = 0;
};

// The selected block, or false when it names no block whose grid points
// lie in the structured arrays (nothing is then changed).
bool selectedBlock(Model& m, EditBlock& e) {
  if (m.view.SelectedBlock == 0) m.view.SelectedBlock = 1;  // all blocks selected: the kernels work on block 1
  const int selected = m.view.SelectedBlock;
  const GridState& g = m.grid;
  if (m.Xgrid.null() || m.Ygrid.null() || m.Zgrid.null() || selected < 1 || selected > g.NoBlocks ||
      selected > BlockTable::MaxBlockNumber)
    return false;
  const Block& b = g.blocks[selected];
  if (!blockWithinGrid(m, b) || !onGrid(m, b.iend, b.jend)) return false;
  e.a = m.ctl.MpiBlocks > 1 ? b.istart : b.istart - 1;
  e.iend = b.iend;
  e.jstart = b.jstart;
  e.jend = b.jend;
  return true;
}

// Which grid points are fixed (W 6): one flag per grid point, made once
// per kernel call so the sweeps look a point up directly.
class FixedPoints {
 public:
  explicit FixedPoints(const Model& m) : nj_(m.Xgrid.cols()), fixed_(m.Xgrid.rows() * m.Xgrid.cols(), 0) {
    const ControlVars& c = m.ctl;
    const int n = std::clamp(c.NoMovePoints, 0, ControlVars::MovePointsMax);
    for (int k = 1; k <= n; ++k)
      if (onGrid(m, c.NoMovePointI[k], c.NoMovePointJ[k]))
        fixed_[c.NoMovePointI[k] * nj_ + c.NoMovePointJ[k]] = 1;
  }
  bool operator()(int i, int j) const { return fixed_[i * nj_ + j] != 0; }

 private:
  size_t nj_;
  std::vector<unsigned char> fixed_;
};

// Grid point (i, j) takes x, y and bed level at the fraction t of the way
// from grid point A to grid point B.
void blend(Model& m, int i, int j, int ia, int ja, int ib, int jb, double t) {
  m.Xgrid(i, j) = (1.0 - t) * m.Xgrid(ia, ja) + t * m.Xgrid(ib, jb);
  m.Ygrid(i, j) = (1.0 - t) * m.Ygrid(ia, ja) + t * m.Ygrid(ib, jb);
  m.Zgrid(i, j, 1) = (1.0 - t) * m.Zgrid(ia, ja, 1) + t * m.Zgrid(ib, jb, 1);
}

// Linear interpolation along a grid line of `count` + 1 points from (i0,
// j0) in the step (di, dj): the points between two anchors take x, y and
// bed level linearly in the index. The line's two ends are anchors, and so
// is every point for which `anchor` holds; anchors keep their values.
template <class Anchor>
void interpolateLine(Model& m, int i0, int j0, int di, int dj, int count, Anchor&& anchor) {
  int p = 0;
  for (int q = 1; q <= count; ++q) {
    if (q < count && !anchor(i0 + q * di, j0 + q * dj)) continue;
    for (int s = p + 1; s < q; ++s)
      blend(m, i0 + s * di, j0 + s * dj, i0 + p * di, j0 + p * dj, i0 + q * di, j0 + q * dj,
            static_cast<double>(s - p) / (q - p));
    p = q;
  }
}

// ---- elliptic generation ----

// d / (|d| + 1e-20): the sign of d, 0 for d = 0.
double sign(double d) { return d / (std::abs(d) + Tiny); }

// The control functions P (i lines) and Q (j lines) of the block's points
// from the attraction records: types 0 and 1 draw the i or j lines towards
// a point, types 2 and 3 towards the grid line through it; any other type
// adds nothing. f scales the strengths to the block's size.
void attractionFunctions(Model& m, const EditBlock& e, double f) {
  const ControlVars& c = m.ctl;
  const int records = std::clamp(c.AttractionCount, 0, ControlVars::AttractionMax);
  for (int k = 1; k <= records; ++k) {
    const AttractionRecord& r = c.AttractionList[k];
    for (int i = e.a; i <= e.iend; ++i)
      for (int j = e.jstart - 1; j <= e.jend; ++j) {
        const double di = i - r.i, dj = j - r.j;
        const double toPoint = std::exp(-r.c2 * std::sqrt(di * di + dj * dj));
        switch (r.type) {
          case 0: m.EllipticX(i, j) -= r.c1 * f * sign(di) * toPoint; break;
          case 1: m.EllipticY(i, j) -= r.c1 * f * sign(dj) * toPoint; break;
          case 2: m.EllipticX(i, j) -= 0.2 * f * r.c1 * sign(di) * std::exp(-r.c2 * std::abs(di)); break;
          case 3: m.EllipticY(i, j) -= 0.2 * f * r.c1 * sign(dj) * std::exp(-r.c2 * std::abs(dj)); break;
          default: break;
        }
      }
  }
}

// One coordinate's candidate at interior point (i, j) of the elliptic
// equations with the control functions P, Q and the metric weights.
struct Metric {
  double alpha, beta, gamma, P, Q;
};
double ellipticCandidate(const Array2<double>& V, int i, int j, double vXi, double vEta, const Metric& w) {
  const double vXiEta = (V(i + 1, j + 1) - V(i + 1, j - 1) - V(i - 1, j + 1) + V(i - 1, j - 1)) / 4.0;
  return (w.P * vXi + w.Q * vEta + w.alpha * (V(i - 1, j) + V(i + 1, j)) + 2.0 * w.beta * vXiEta +
          w.gamma * (V(i, j - 1) + V(i, j + 1))) /
         (2.0 * (w.alpha + w.gamma));
}

}  // namespace

void ellipticBlockGrid(Model& m) {
  EditBlock e;
  if (!selectedBlock(m, e)) return;
  for (const Array2<double>* control : {&m.EllipticX, &m.EllipticY})
    if (static_cast<size_t>(e.iend) >= control->rows() || static_cast<size_t>(e.jend) >= control->cols()) return;
  auto& X = m.Xgrid;
  auto& Y = m.Ygrid;
  // x and y share one interval, which also bounds every new position.
  double hi = 0.0, lo = 10000.0;
  for (int i = e.a; i <= e.iend; ++i)
    for (int j = e.jstart - 1; j <= e.jend; ++j) {
      m.EllipticX(i, j) = m.EllipticY(i, j) = 0.0;
      hi = std::max({hi, X(i, j), Y(i, j)});
      lo = std::min({lo, X(i, j), Y(i, j)});
    }
  const double s = (hi - lo) / std::sqrt(static_cast<double>(e.iend) * e.jend);
  attractionFunctions(m, e, 1.0 / (s * s));

  // A candidate that is no number (a point whose Jacobian is 0, as while a
  // new block still lies at one place) becomes lo.
  auto bounded = [&](double v) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); };
  const FixedPoints fixed(m);
  for (int sweep = 0; sweep < 21; ++sweep)
    for (int i = e.a + 1; i <= e.iend - 1; ++i)
      for (int j = e.jstart; j <= e.jend - 1; ++j) {
        if (fixed(i, j)) continue;
        const double xXi = (X(i + 1, j) - X(i - 1, j)) / 2.0, yXi = (Y(i + 1, j) - Y(i - 1, j)) / 2.0;
        const double xEta = (X(i, j + 1) - X(i, j - 1)) / 2.0, yEta = (Y(i, j + 1) - Y(i, j - 1)) / 2.0;
        const double jac = xXi * yEta - yXi * xEta, jac2 = jac * jac;
        const Metric w{(xEta * xEta + yEta * yEta) / jac2, (xXi * xEta + yXi * yEta) / jac2,
                       (xXi * xXi + yXi * yXi) / jac2, m.EllipticX(i, j), m.EllipticY(i, j)};
        const double x = bounded(ellipticCandidate(X, i, j, xXi, xEta, w));
        const double y = bounded(ellipticCandidate(Y, i, j, yXi, yEta, w));
        X(i, j) = 0.5 * (X(i, j) + x);
        Y(i, j) = 0.5 * (Y(i, j) + y);
      }
}

void interpolateBlockGrid(Model& m) {
  EditBlock e;
  if (!selectedBlock(m, e)) return;
  const FixedPoints fixed(m);
  auto anchor = [&](int i, int j) { return fixed(i, j) || isConnectionPoint(m, i, j); };
  const int alongI = e.iend - e.a, alongJ = e.jend - e.jstart + 1;
  if (e.iend > 1) {
    interpolateLine(m, e.a, e.jstart - 1, 1, 0, alongI, anchor);
    interpolateLine(m, e.a, e.jend, 1, 0, alongI, anchor);
  }
  if (e.jend > 1) {
    // A partition keeps its first i line as its neighbour left it.
    if (m.ctl.MpiBlocks < 1) interpolateLine(m, e.a, e.jstart - 1, 0, 1, alongJ, anchor);
    interpolateLine(m, e.iend, e.jstart - 1, 0, 1, alongJ, anchor);
  }
}

void transfiniteJ(Model& m) {
  EditBlock e;
  if (!selectedBlock(m, e) || e.jstart == e.jend) return;
  auto none = [](int, int) { return false; };
  for (int j = e.jstart; j <= e.jend - 1; ++j) interpolateLine(m, e.a, j, 1, 0, e.iend - e.a, none);
}

void transfiniteI(Model& m) {
  EditBlock e;
  if (!selectedBlock(m, e) || e.a + 1 >= e.iend) return;
  const FixedPoints fixed(m);
  for (int i = e.a + 1; i <= e.iend - 1; ++i) interpolateLine(m, i, e.jstart - 1, 0, 1, e.jend - e.jstart + 1, fixed);
}

void smoothBlock(Model& m) {
  EditBlock e;
  if (!selectedBlock(m, e)) return;
  auto& X = m.Xgrid;
  auto& Y = m.Ygrid;
  const FixedPoints fixed(m);
  for (int sweep = 0; sweep < 501; ++sweep)
    for (int i = e.a + 1; i <= e.iend - 1; ++i)
      for (int j = e.jstart; j <= e.jend - 1; ++j) {
        if (fixed(i, j)) continue;
        // The four diagonal neighbours, not the direct ones.
        X(i, j) = (X(i - 1, j - 1) + X(i - 1, j + 1) + X(i + 1, j + 1) + X(i + 1, j - 1)) / 4.0;
        Y(i, j) = (Y(i - 1, j - 1) + Y(i - 1, j + 1) + Y(i + 1, j + 1) + Y(i + 1, j - 1)) / 4.0;
      }
}

void noMovePointLine(Model& m) {
  ControlVars& c = m.ctl;
  const int n = std::min(c.NoMovePoints, ControlVars::MovePointsMax);
  if (n < 2 || m.Xgrid.null() || m.Ygrid.null() || m.Zgrid.null()) return;
  const int ia = c.NoMovePointI[n - 1], ja = c.NoMovePointJ[n - 1];
  const int ib = c.NoMovePointI[n], jb = c.NoMovePointJ[n];
  if (!onGrid(m, ia, ja) || !onGrid(m, ib, jb)) return;
  const bool alongI = ja == jb;
  if (!alongI && ia != ib) return;  // not on one grid line
  const int lo = alongI ? std::min(ia, ib) : std::min(ja, jb);
  const int hi = alongI ? std::max(ia, ib) : std::max(ja, jb);
  const int added = std::max(hi - lo - 1, 0);
  if (n + added > ControlVars::MovePointsMax) {
    m.WarningText.set(" Error: no room for more fixed points ");
    return;
  }
  auto none = [](int, int) { return false; };
  if (alongI)
    interpolateLine(m, lo, ja, 1, 0, hi - lo, none);
  else
    interpolateLine(m, ia, lo, 0, 1, hi - lo, none);
  for (int s = lo + 1; s < hi; ++s) {
    ++c.NoMovePoints;
    c.NoMovePointI[c.NoMovePoints] = alongI ? s : ia;
    c.NoMovePointJ[c.NoMovePoints] = alongI ? ja : s;
  }
}

void circleSectorGrid(Model& m) {
  const ControlVars& c = m.ctl;
  const int n = std::min(c.NoMovePoints, ControlVars::MovePointsMax);
  if (n < 3 || m.Xgrid.null() || m.Ygrid.null()) return;
  // P1 the last fixed point, P2 the one before, P3 the one before that.
  const int i = c.NoMovePointI[n];
  const int j1 = c.NoMovePointJ[n], j2 = c.NoMovePointJ[n - 1], j3 = c.NoMovePointJ[n - 2];
  if (c.NoMovePointI[n - 1] != i || c.NoMovePointI[n - 2] != i || j3 >= j1 - 1) return;
  if (!onGrid(m, i, j1) || !onGrid(m, i, j2) || !onGrid(m, i, j3)) return;
  const double x1 = m.Xgrid(i, j1), y1 = m.Ygrid(i, j1);
  const double x2 = m.Xgrid(i, j2), y2 = m.Ygrid(i, j2);
  const double x3 = m.Xgrid(i, j3), y3 = m.Ygrid(i, j3);
  // The circle through the three points; none when they lie on one line.
  const double ax = x2 - x3, ay = y2 - y3, bx = x1 - x3, by = y1 - y3;
  const double cross = ax * by - ay * bx;
  if (!(std::abs(cross) > 1e-12 * std::hypot(ax, ay) * std::hypot(bx, by))) return;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double cx = x3 + (by * a2 - ay * b2) / (2.0 * cross);
  const double cy = y3 + (ax * b2 - bx * a2) / (2.0 * cross);
  const double R = std::hypot(x3 - cx, y3 - cy);
  // From P3 to P1 along the arc that passes P2, in j1 - j3 equal steps.
  constexpr double turn = 2.0 * std::numbers::pi;
  auto angle = [&](double x, double y) { return std::atan2(y - cy, x - cx); };
  auto ahead = [&](double t) { return std::fmod(std::fmod(t, turn) + turn, turn); };
  const double start = angle(x3, y3);
  const double toP1 = ahead(angle(x1, y1) - start), toP2 = ahead(angle(x2, y2) - start);
  const double sector = toP2 < toP1 ? toP1 : toP1 - turn;
  for (int j = j3 + 1; j <= j1 - 1; ++j) {
    if (j == j2) continue;  // the middle fixed point stays where it is
    const double t = start + sector * (j - j3) / (j1 - j3);
    m.Xgrid(i, j) = cx + R * std::cos(t);
    m.Ygrid(i, j) = cy + R * std::sin(t);
  }
}

}  // namespace nivra
