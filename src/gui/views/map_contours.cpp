// Contour lines of the map. The display letter gets a value at every grid
// point (the corner values in ContourValue), each quadrilateral cell (i, j)
// of a block is split by its diagonal from corner 2 = (i, j - 1) to corner
// 4 = (i - 1, j) into triangle 0 (corners 1, 2, 4) and triangle 1 (2, 3, 4),
// and every line is followed from triangle to triangle with its points
// placed by linear interpolation along the crossed edges. In each triangle
// the corner off the diagonal is `a`; edge 1 runs a-2, edge 2 runs 4-a and
// edge 3 is the diagonal 2-4. ContourFlag[i][j][0..1] marks the visited
// triangles. Lines touching the block's sides are searched first, closed
// ones last; every table read is bounds-checked, so a line reaching the
// border of the grid stops there.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "gui/views/contour_trace.h"
#include "gui/views/map_values.h"
#include "gui/views/map_view.h"
#include "model/array_entry.h"
#include "model/grid_joins.h"
#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double MissingArea = 1e20;   // area of a missing cell: weight 1e-10
constexpr int LinePoints = 10000;      // points of one traced line
constexpr int MostPoints = 9998;       // a line stops with more points than this
constexpr int MostSteps = 1000;        // and after this many triangles
constexpr int MostContourValues = 10;  // entries of ContourValues

// Letters of the bed columns: they are always shown at the bottom level.
bool isBedLetter(char letter) { return std::string_view("FSabfhijmr").find(letter) != std::string_view::npos; }

int neighbour(const Model& m, int d, int c) {
  const int* n = m.mesh.nbr[d];
  return n && m.mesh.isCell(c) ? n[c] : 0;
}

int topOf(const Model& m, int c) { return m.mesh.isCell(c) ? columnTop(m.mesh, c) : 0; }

// Weight of a column's cell: one over the root of its top surface's area.
double cornerWeight(const Model& m, int c) {
  double area = MissingArea;
  if (m.mesh.isCell(c)) area = entry(m.Farea, link(m.Csurft, c)).value_or(MissingArea);
  return 1.0 / std::sqrt(area + 1e-20);
}

// The four columns around grid point (i, j), already at the chosen level.
struct CornerCells {
  int b00, b10, b01, b11;
};

// The top cells of the four columns around grid point (i, j); missing
// columns replaced by their neighbours' links when `replace` is set, and
// at the block's edges the columns across the edge.
CornerCells topCornerCells(const Model& m, const Block& b, int i, int j, bool replace) {
  using D = MeshView::Direction;
  CornerCells k{columnAt(m, i, j), columnAt(m, i + 1, j), columnAt(m, i, j + 1), columnAt(m, i + 1, j + 1)};
  auto either = [](int x, int y) { return x != 0 ? x : y; };
  if (replace) {
    if (!k.b00) k.b00 = either(neighbour(m, D::West, k.b10), neighbour(m, D::South, k.b01));
    if (!k.b01) k.b01 = either(neighbour(m, D::North, k.b00), neighbour(m, D::West, k.b11));
    if (!k.b10) k.b10 = either(neighbour(m, D::South, k.b11), neighbour(m, D::East, k.b00));
    if (!k.b11) k.b11 = either(neighbour(m, D::North, k.b10), neighbour(m, D::East, k.b01));
  }
  for (int* c : {&k.b00, &k.b10, &k.b01, &k.b11}) *c = topOf(m, *c);
  if (i == b.istart - 1) k.b00 = neighbour(m, D::West, k.b10), k.b01 = neighbour(m, D::West, k.b11);
  if (i == b.iend) k.b11 = neighbour(m, D::East, k.b01), k.b10 = neighbour(m, D::East, k.b00);
  if (j == b.jstart - 1) k.b00 = neighbour(m, D::South, k.b01), k.b10 = neighbour(m, D::South, k.b11);
  if (j == b.jend) k.b01 = neighbour(m, D::North, k.b00), k.b11 = neighbour(m, D::North, k.b10);
  return k;
}

// The cells of the chosen level below the four top cells.
CornerCells cornerCells(const Model& m, const Block& b, int i, int j) {
  CornerCells k = topCornerCells(m, b, i, j, true);
  const int down = m.ctl.MaxK - m.ctl.PlotLevel;
  for (int* c : {&k.b00, &k.b10, &k.b01, &k.b11}) *c = stepAlongColumn(m, *c, MeshView::Bottom, down);
  return k;
}

// The area-weighted mean of the letter over the four level cells; `value`
// keeps the last value where a cell has none.
double levelCornerValue(const Model& m, const Block& b, int i, int j, double& value) {
  const CornerCells k = cornerCells(m, b, i, j);
  double sum = 0.0, weights = 0.0;
  for (const int c : {k.b00, k.b10, k.b01, k.b11}) {
    if (const auto v = mapValue(m, m.view.PlotVariable, c, i, j)) value = *v;
    const double w = cornerWeight(m, c);
    sum += w * value;
    weights += w;
  }
  return sum / weights;
}

// The weighted mean over the four columns of each one's average over its
// upper (MaxK - PlotLevel + 1) cells; a column with fewer cells, or none,
// has weight 0, and four of them give no number.
double upperCornerValue(const Model& m, const Block& b, int i, int j, double& value) {
  const CornerCells k = topCornerCells(m, b, i, j, false);
  const int cells = m.ctl.MaxK - m.ctl.PlotLevel + 1;
  double sum = 0.0, weights = 0.0;
  for (const int top : {k.b00, k.b10, k.b01, k.b11}) {
    if (!m.mesh.isCell(top)) continue;
    double total = 0.0;
    int n = 0, last = top;
    for (int c = top; m.mesh.isCell(c) && n < cells && n < m.mesh.cellSlots; c = neighbour(m, MeshView::Bottom, c)) {
      if (const auto v = mapValue(m, m.view.PlotVariable, c, i, j)) value = *v;
      total += value;
      last = c;
      ++n;
    }
    const double w = n == cells ? cornerWeight(m, last) : 0.0;
    sum += w * (total / std::max(n, 1));
    weights += w;
  }
  return sum / weights;
}

void blockCornerValues(Model& m, const Block& b, double& value) {
  int istart = b.istart, iend = b.iend, jstart = b.jstart, jend = b.jend;
  const PlotWindow w = plotWindow(m);
  if (w.inForce()) {
    istart = std::max(istart, w.i1 - 1), iend = std::min(iend, w.i2 + 1);
    jstart = std::max(jstart, w.j1 - 1), jend = std::min(jend, w.j2 + 1);
  }
  const char letter = m.view.PlotVariable;
  const bool structured = isStructuredLetter(letter);
  const bool upper = m.ctl.P8Option != 0;
  if (!structured && !upper && isBedLetter(letter) && istart - 1 <= iend && jstart - 1 <= jend) m.ctl.PlotLevel = 1;
  for (int i = std::max(istart - 1, 0); i <= iend; ++i)
    for (int j = std::max(jstart - 1, 0); j <= jend; ++j) {
      if (!entry(m.ContourValue, i, j)) continue;
      double v = NoValue;
      if (structured) {
        if (const auto s = mapValue(m, letter, 0, i, j)) value = *s;
        v = value;
      } else {
        v = upper ? upperCornerValue(m, b, i, j, value) : levelCornerValue(m, b, i, j, value);
      }
      m.ContourValue(static_cast<size_t>(i), static_cast<size_t>(j)) = v;
    }
}

// CV[i][j] = CV[fi][fj] where both lie in the table.
void copyCorner(Model& m, int i, int j, int fi, int fj) {
  const auto v = entry(m.ContourValue, fi, fj);
  if (v && entry(m.ContourValue, i, j)) m.ContourValue(size_t(i), size_t(j)) = *v;
}

// The refined window of F 130 meets the river's block along the border of
// the rectangle it replaces: the window's points that the grid's join table
// holds as copies of that border's points take the river's corner values
// there, so lines meet across the seam.
void matchWindowSeam(Model& m) {
  const GridJoins& t = m.joins;
  const WindowFrame& f = t.frame;
  if (f.window == 0) return;
  const Block& w = m.grid.blocks[f.window];
  for (int i = std::max(w.istart - 1, 0); i <= w.iend; ++i)
    for (int j = std::max(w.jstart - 1, 0); j <= w.jend; ++j) {
      if (!onWindowRim(w, i, j)) continue;
      const auto [begin, end] = t.copiesOf(i, j);
      for (int k = begin; k < end; ++k)
        if (const JoinCopy& c = t.copies[size_t(k)]; c.window && c.block == f.parent) {
          copyCorner(m, i, j, c.i, c.j);
          break;
        }
    }
}

void clearFlags(Model& m) {
  Array3<int>& f = m.ContourFlag;
  for (size_t i = 0; i < f.extent(0); ++i)
    for (size_t j = 0; j < f.extent(1); ++j)
      for (size_t k = 0; k < f.extent(2); ++k) f(i, j, k) = 0;
}

// ---- tracing ----
struct Triangle {
  int i, j, side;
  friend bool operator==(const Triangle&, const Triangle&) = default;
};

class BlockTracer {
 public:
  BlockTracer(Model& m, const MapTransform& t, const Block& b, std::array<Point, LinePoints>& points)
      : m_(m), t_(t), b_(b), points_(points) {}

  // Traces and draws every line of level L in the block with the pen in force.
  void traceLevel(Canvas& c, double level) {
    L_ = level;
    for (int line = b_.cellstart; line <= b_.cellend; ++line) {
      if (!findStart()) return;
      trace();
      drawTracedLine(c, points_.data(), count_, m_.view.MetafileDrawing == 1);
    }
  }
  int pointCount() const { return count_; }

 private:
  double cv(int i, int j) const { return entry(m_.ContourValue, i, j).value_or(NoValue); }
  int flag(const Triangle& t) const { return entry(m_.ContourFlag, t.i, t.j, t.side).value_or(1); }
  void mark(const Triangle& t) {
    if (entry(m_.ContourFlag, t.i, t.j, t.side)) m_.ContourFlag(size_t(t.i), size_t(t.j), size_t(t.side)) = 1;
  }
  // Corner values c2, c4 and ca of a triangle.
  std::array<double, 3> values(const Triangle& t) const {
    return {cv(t.i, t.j - 1), cv(t.i - 1, t.j), t.side == 1 ? cv(t.i, t.j) : cv(t.i - 1, t.j - 1)};
  }
  // The two ends of edge e as (value index 0 = c2, 1 = c4, 2 = ca), first end first.
  static std::array<int, 2> ends(int e) {
    if (e == 1) return {2, 0};
    if (e == 2) return {1, 2};
    return {0, 1};
  }
  static bool strictlyBetween(double e, double f, double L) { return (e < L && L < f) || (f < L && L < e); }
  static bool between(double e, double f, double L) { return (L - e) * (L - f) <= 0.0; }

  bool tryStart(int i, int j, int side, int edge) {
    const Triangle t{i, j, side};
    if (flag(t) != 0) return false;
    const auto v = values(t);
    const auto e = ends(edge);
    if (!strictlyBetween(v[size_t(e[0])], v[size_t(e[1])], L_)) return false;
    mark(t);
    start_ = t, entry_ = edge;
    return true;
  }
  bool exists(int i, int j) const { return columnAt(m_, i, j) != 0; }
  bool searchCell(int i, int j, int s1, int e1, int s2, int e2) {
    return exists(i, j) && (tryStart(i, j, s1, e1) || tryStart(i, j, s2, e2));
  }
  bool findStart() {
    const int i0 = b_.istart, i1 = b_.iend, j0 = b_.jstart, j1 = b_.jend;
    for (int i = i0; i <= i1; ++i)
      if (searchCell(i, j0, 0, 1, 1, 2)) return true;
    for (int j = j0; j <= j1; ++j)
      if (searchCell(i1, j, 1, 1, 0, 2)) return true;
    for (int i = i1; i >= i0; --i)
      if (searchCell(i, j1, 1, 2, 0, 1)) return true;
    for (int j = j1; j >= j0; --j)
      if (searchCell(i0, j, 0, 2, 1, 1)) return true;
    for (int j = j0 + 1; j <= j1 - 1; ++j)
      for (int i = i0 + 1; i <= i1 - 1; ++i)
        if (searchCell(i, j, 0, 1, 0, 2) || searchCell(i, j, 1, 1, 1, 2)) return true;
    return false;
  }

  // Positions P2, P4, Pa of the triangle; kept from the last step where unknown.
  void positions(const Triangle& t) {
    auto corners = [&](int i, int j) { return exists(i, j) ? cellCorners(m_, t_, columnAt(m_, i, j)) : std::nullopt; };
    if (const auto q = corners(t.i, t.j)) {
      pos_ = {(*q)[1], (*q)[3], t.side == 1 ? (*q)[2] : (*q)[0]};
      return;
    }
    if (t.side == 1) {
      if (const auto q = corners(t.i + 1, t.j)) pos_[0] = (*q)[0], pos_[2] = (*q)[3];
      if (const auto q = corners(t.i, t.j + 1)) pos_[1] = (*q)[0], pos_[2] = (*q)[1];
    } else {
      if (const auto q = corners(t.i - 1, t.j)) pos_[1] = (*q)[2], pos_[2] = (*q)[1];
      if (const auto q = corners(t.i, t.j - 1)) pos_[0] = (*q)[2], pos_[2] = (*q)[3];
    }
  }
  void appendCrossing(const std::array<double, 3>& v, int edge) {
    const auto e = ends(edge);
    const Point P = pos_[size_t(e[0])], R = pos_[size_t(e[1])];
    const double vP = v[size_t(e[0])], vR = v[size_t(e[1])];
    double s = std::abs(L_ - vP) / (std::abs(vR - vP) + 1e-30);
    s = std::isnan(s) ? 0.0 : std::clamp(s, 0.0, 1.0);
    if (count_ >= LinePoints) return;
    points_[size_t(count_++)] = {static_cast<int>(R.x * s + P.x * (1.0 - s)), static_cast<int>(R.y * s + P.y * (1.0 - s))};
  }
  bool outsideBlock(int i, int j) const {
    return i < b_.istart - 1 || i > b_.iend + 1 || j < b_.jstart - 1 || j > b_.jend + 1;
  }
  bool onBlockRim(int i, int j) const {
    return i == b_.istart - 1 || i == b_.iend + 1 || j == b_.jstart - 1 || j == b_.jend + 1;
  }
  // The move of a triangle through exit edge e within the grid.
  static std::pair<Triangle, int> across(const Triangle& t, int e) {
    if (e == 3) return {{t.i, t.j, 1 - t.side}, 3};
    if (t.side == 0) return e == 2 ? std::pair{Triangle{t.i - 1, t.j, 1}, 1} : std::pair{Triangle{t.i, t.j - 1, 1}, 2};
    return e == 2 ? std::pair{Triangle{t.i, t.j + 1, 0}, 1} : std::pair{Triangle{t.i + 1, t.j, 0}, 2};
  }
  // Moves through edge e; false when the line is complete.
  bool move(Triangle& t, int& e, bool& stop) {
    if (e != 3 && m_.Bkooi.size() != 0) {
      const auto [next, in] = across(t, e);
      if (!exists(next.i, next.j)) return moveToBlock(t, e, stop);
    }
    const auto [next, in] = across(t, e);
    t = next, e = in;
    if (onBlockRim(t.i, t.j) || !exists(t.i, t.j)) stop = true;
    return !outsideBlock(t.i, t.j);
  }
  bool moveToBlock(Triangle& t, int& e, bool& stop) {
    using D = MeshView::Direction;
    const int side = t.side == 0 ? (e == 1 ? D::South : D::West) : (e == 1 ? D::East : D::North);
    const int here = columnAt(m_, t.i, t.j), there = neighbour(m_, side, here);
    if (there == 0) {
      const auto [next, in] = across(t, e);
      t = next, e = in, stop = true;
      return !outsideBlock(t.i, t.j);
    }
    stop = true;
    if (m_.grid.NoBlocks == 1) return true;
    const int bed = link(m_.Cbedcell, there);
    const int i = link(m_.Bkooi, bed), j = link(m_.Bkooj, bed);
    if (neighbour(m_, D::North, there) == here) t = {i, j, 1}, e = 2;
    else if (neighbour(m_, D::East, there) == here) t = {i, j, 1}, e = 1;
    else if (neighbour(m_, D::West, there) == here) t = {i, j, 0}, e = 2;
    else if (neighbour(m_, D::South, there) == here) t = {i, j, 0}, e = 1;
    else return true;
    stop = false;
    return true;
  }
  std::optional<int> exitEdge(const std::array<double, 3>& v, int in) const {
    static constexpr int Order[4][2] = {{0, 0}, {3, 2}, {1, 3}, {1, 2}};
    for (const int e : Order[in]) {
      const auto x = ends(e);
      if (between(v[size_t(x[0])], v[size_t(x[1])], L_)) return e;
    }
    return std::nullopt;
  }
  void trace() {
    count_ = 0;
    bool stop = false;
    Triangle t = start_;
    int in = entry_;
    for (int steps = 0;;) {
      const auto v = values(t);
      positions(t);
      appendCrossing(v, in);
      if (stop) return;
      if (flag(t) == 1 && steps >= 1) stop = true;
      mark(t);
      const auto out = exitEdge(v, in);
      if (!out) return;
      in = *out;
      if (!move(t, in, stop)) return;
      if (t == start_ && steps >= 1) stop = true;
      if (count_ > MostPoints) return;
      if (++steps >= MostSteps) return;
    }
  }

  Model& m_;
  const MapTransform& t_;
  const Block& b_;
  std::array<Point, LinePoints>& points_;
  std::array<Point, 3> pos_{};  // P2, P4, Pa
  double L_ = 0.0;
  Triangle start_{};
  int entry_ = 1;
  int count_ = 0;
};

}  // namespace

void drawContourLines(Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  double value = 0.0;  // kept from point to point where a letter has no value
  for (int k = 1; k <= m.grid.NoBlocks && k <= BlockTable::MaxBlockNumber; ++k)
    if (mapShowsBlock(m, k)) blockCornerValues(m, m.grid.blocks[k], value);
  if (!isStructuredLetter(m.view.PlotVariable) && m.ctl.P8Option == 0) matchWindowSeam(m);
  chooseContourValues(m);
  clearFlags(m);
  static thread_local std::array<Point, LinePoints> points;
  const int levels = std::clamp(m.view.ContourLevels, 0, MostContourValues);
  const int width = pens[MapPen::Black].width;
  for (int n = 0; n < levels; ++n) {
    c.setPen(contourPen(n, levels, m.view.LineStyle, width));
    for (int k = 1; k <= m.grid.NoBlocks && k <= BlockTable::MaxBlockNumber; ++k) {
      if (!mapShowsBlock(m, k)) continue;
      const Block& b = m.grid.blocks[k];
      if (b.istart > b.iend || b.jstart > b.jend) continue;
      BlockTracer(m, t, b, points).traceLevel(c, m.ctl.ContourValues[size_t(n)]);
    }
  }
}

}  // namespace nivra::gui
