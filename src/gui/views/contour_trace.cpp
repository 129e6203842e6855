#include "gui/views/contour_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/platform/to_pixel.h"
#include "gui/views/checked_read.h"

namespace nivra::gui {

// ---- drawing a traced line ----

TracedLineSplit splitTracedLine(int n) {
  int q = 300;
  for (int k = 0; k < 300; ++k)
    if (3 * k + 1 >= n) {
      q = k;
      break;
    }
  const int bezier = std::max(1, 3 * (q - 1) + 1);
  return {bezier, bezier - 1};
}

void drawTracedLine(Canvas& c, const Point* p, int n, bool straight) {
  if (n < 2) return;
  const TracedLineSplit s = splitTracedLine(n);
  if (straight) {
    c.moveTo(p[0].x, p[0].y);
    for (int k = 1; k < s.bezierPoints; ++k) c.lineTo(p[k].x, p[k].y);
  } else if (s.bezierPoints > 1) {
    c.bezier(p, s.bezierPoints);
  }
  c.moveTo(p[s.tailFrom].x, p[s.tailFrom].y);
  c.polyline(p + s.tailFrom, n - s.tailFrom);
}

Pen contourPen(int level, int levels, int lineStyle, int width) {
  if (levels >= 8 || lineStyle != 0) return {colours::Black, width, PenStyle::Solid};
  return {ClassColours[std::clamp(level, 0, 6)], width, PenStyle::Solid};
}

// ---- the section tracer ----

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// The level lies strictly between the two values (a line may start here).
bool crossesStrictly(double a, double b, double v) { return (a - v) * (b - v) < 0.0; }
// The level lies between the two values or on one of them (a line goes on).
bool crosses(double a, double b, double v) { return (v - a) * (v - b) <= 0.0; }

Point cornerOf(const CellCorners& k, int side, char which) {
  switch (which) {
    case 'b': return k.br;
    case 't': return k.tl;
    default: return side == 1 ? k.tr : k.bl;  // the third corner
  }
}

// First and second corner of edge e: 1 third to bottom-right, 2 top-left
// to third, 3 bottom-right to top-left.
constexpr char EdgeFrom[4] = {0, '3', 't', 'b'};
constexpr char EdgeTo[4] = {0, 'b', '3', 't'};

}  // namespace

SectionTracer::SectionTracer(const Array2<double>& value, Array3<int>& flag, const SectionLayout& layout,
                             const SectionGeometry& geometry)
    : value_(value), flag_(flag), layout_(layout), geometry_(geometry) {}

int SectionTracer::levels(int m) const { return m >= 2 && m <= layout_.M && layout_.levels ? layout_.levels[m] : 0; }

double SectionTracer::node(int m, int L) const { return inside(value_, m, L) ? value_(m, L) : NoValue; }

// A triangle outside the tables counts as visited.
bool SectionTracer::marked(const Triangle& t) const {
  return !inside(flag_, t.m, t.j, t.side) || flag_(t.m, t.j, t.side) != 0;
}

void SectionTracer::mark(const Triangle& t) {
  if (inside(flag_, t.m, t.j, t.side)) flag_(t.m, t.j, t.side) = 1;
}

// Every triangle is visited but those of the cells of the section.
void SectionTracer::resetMarks() {
  for (int m = 1; m <= layout_.M + 1; ++m)
    for (int j = 1; j <= layout_.MaxK + 1; ++j)
      for (int side = 0; side < 2; ++side) mark({m, j, side});
  for (int m = 1; m <= layout_.M; ++m)
    for (int j = layout_.MaxK; j >= bedRow(m); --j)
      for (int side = 0; side < 2; ++side)
        if (inside(flag_, m, j, side)) flag_(m, j, side) = 0;
}

std::array<double, 2> SectionTracer::edgeValues(const Triangle& t, int e) const {
  auto value = [&](char which) {
    switch (which) {
      case 'b': return node(t.m, t.j - 1);
      case 't': return node(t.m - 1, t.j);
      default: return t.side == 1 ? node(t.m, t.j) : node(t.m - 1, t.j - 1);
    }
  };
  return {value(EdgeFrom[e]), value(EdgeTo[e])};
}

bool SectionTracer::startsAt(const Triangle& t, int e, double v) {
  if (marked(t)) return false;
  const auto ab = edgeValues(t, e);
  if (!crossesStrictly(ab[0], ab[1], v)) return false;
  mark(t);
  return true;
}

// The bed from left to right, the right end upwards, the surface from
// right to left, the left end downwards.
std::optional<SectionTracer::Start> SectionTracer::searchBoundary(double v) {
  const int M = layout_.M, K = layout_.MaxK;
  for (int m = 2; m <= M; ++m) {
    const int j = bedRow(m);
    if (startsAt({m, j, 0}, 1, v)) return Start{{m, j, 0}, 1};
    if (startsAt({m, j, 1}, 2, v)) return Start{{m, j, 1}, 2};
  }
  for (int j = bedRow(M); j <= K; ++j) {
    if (startsAt({M, j, 1}, 1, v)) return Start{{M, j, 1}, 1};
    if (startsAt({M, j, 0}, 2, v)) return Start{{M, j, 0}, 2};
  }
  for (int m = M; m >= 2; --m) {
    if (startsAt({m, K, 1}, 2, v)) return Start{{m, K, 1}, 2};
    if (startsAt({m, K, 0}, 1, v)) return Start{{m, K, 0}, 1};
  }
  for (int j = K; j >= bedRow(2); --j) {
    if (startsAt({2, j, 0}, 2, v)) return Start{{2, j, 0}, 2};
    if (startsAt({2, j, 1}, 1, v)) return Start{{2, j, 1}, 1};
  }
  return std::nullopt;
}

std::optional<SectionTracer::Start> SectionTracer::searchInterior(double v) {
  for (int m = 2; m <= layout_.M; ++m)
    for (int j = layout_.MaxK; j >= bedRow(m); --j)
      for (int side = 0; side < 2; ++side)
        for (int e = 1; e <= 2; ++e)
          if (startsAt({m, j, side}, e, v)) return Start{{m, j, side}, e};
  return std::nullopt;
}

std::optional<SectionTracer::Start> SectionTracer::findStart(double v) {
  if (auto s = searchBoundary(v)) return s;
  return searchInterior(v);
}

void SectionTracer::appendCrossing(const Triangle& t, int e, const CellCorners& at, double v) {
  if (count_ >= SectionLinePoints) return;
  const auto ab = edgeValues(t, e);
  const Point a = cornerOf(at, t.side, EdgeFrom[e]), b = cornerOf(at, t.side, EdgeTo[e]);
  const double f = std::clamp(std::fabs(v - ab[0]) / (std::fabs(ab[1] - ab[0]) + 1e-30), 0.0, 1.0);
  const auto x = toPixel(a.x + f * (b.x - a.x)), y = toPixel(a.y + f * (b.y - a.y));
  if (x && y) points_[count_++] = {*x, *y};
}

// The corners of the cell of triangle t; a cell outside the section (the
// line has just left through the surface, the bed or a shallower column)
// takes the corners it shares with the cell left, so that the last point
// lies on that cell's edge.
CellCorners SectionTracer::cornersOf(const Triangle& t, const CellCorners& left, const Triangle& leftCell,
                                     bool& real) const {
  CellCorners k;
  real = geometry_.cellCorners(t.m, t.j, k);
  if (real) return k;
  auto shared = [&](int m, int L, Point fallback) {
    if (m == leftCell.m - 1 && L == leftCell.j - 1) return left.bl;
    if (m == leftCell.m && L == leftCell.j - 1) return left.br;
    if (m == leftCell.m - 1 && L == leftCell.j) return left.tl;
    if (m == leftCell.m && L == leftCell.j) return left.tr;
    return fallback;
  };
  return {shared(t.m - 1, t.j - 1, left.bl), shared(t.m, t.j - 1, left.br), shared(t.m - 1, t.j, left.tl),
          shared(t.m, t.j, left.tr)};
}

void SectionTracer::trace(const Start& s, double v) {
  static constexpr int ExitOrder[4][2] = {{0, 0}, {3, 2}, {1, 3}, {1, 2}};
  Triangle t = s.t, cell = s.t;
  int e = s.edge, steps = 0;
  bool end = false, real = true;
  CellCorners at{};
  count_ = 0;
  for (;;) {
    at = cornersOf(t, at, cell, real);
    cell = t;
    if (!real) end = true;
    appendCrossing(t, e, at, v);
    if (end) return;
    if (marked(t) && steps > 0) end = true;
    mark(t);
    int out = 0;
    for (int x : ExitOrder[e]) {
      const auto ab = edgeValues(t, x);
      if (crosses(ab[0], ab[1], v)) {
        out = x;
        break;
      }
    }
    if (out == 0) return;
    if (out == 3) {
      t.side ^= 1;
      e = 3;
    } else if (t.side == 1 && out == 1) {  // right edge
      if (t.m == layout_.M || marked({t.m + 1, t.j, 0})) return appendCrossing(t, out, at, v);
      t = {t.m + 1, t.j, 0};
      e = 2;
    } else if (t.side == 1) {  // top edge
      t = {t.m, t.j + 1, 0};
      e = 1;
    } else if (out == 1) {  // bottom edge
      t = {t.m, t.j - 1, 1};
      e = 2;
    } else {  // left edge
      if (t.m == 2 || marked({t.m - 1, t.j, 1})) return appendCrossing(t, out, at, v);
      t = {t.m - 1, t.j, 1};
      e = 1;
    }
    if (t.j > layout_.MaxK || t.j < bedRow(t.m) || t.m < 2 || t.m > layout_.M || (t == s.t && steps > 0)) end = true;
    if (count_ >= SectionLinePoints || ++steps >= SectionLineSteps) return;
  }
}

void SectionTracer::traceLevel(Canvas& c, double v, bool straight) {
  if (layout_.M < 2 || layout_.MaxK < 1) return;
  resetMarks();
  const long long most = static_cast<long long>(layout_.M) * layout_.MaxK;
  for (long long lines = 0; lines < most; ++lines) {
    const auto s = findStart(v);
    // A start in the top cell of the last column ends the level.
    if (!s || (s->t.m == layout_.M && s->t.j == layout_.MaxK)) return;
    trace(*s, v);
    drawTracedLine(c, points_.data(), count_, straight);
  }
}

}  // namespace nivra::gui
