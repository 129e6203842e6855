// Finding the joins of the grid's blocks once for each grid: every border
// point of a block that may join, and every point where the refined window
// meets its parent, is put in a list sorted by x; each point's copies are
// the points of the list within the edge tolerance of F 191 that belong to
// another block of its nesting level (or, at the window, to the window or
// its parent), in the order of the blocks and of their borders.
#include "model/grid_joins.h"

#include <algorithm>

#include "model/grid_places.h"
#include "model/model.h"

namespace nivra {

namespace {

int lastBlock(const BlockTable& g) { return std::min(g.NoBlocks, BlockTable::MaxBlockNumber); }

// Whether a column of the grid stands on point (i, j): one of the four
// cell columns whose upper corner it is or that lie beyond it has cells.
bool cornerOfAColumn(const Model& m, int i, int j) {
  for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}}) {
    if (ci < 0 || cj < 0 || static_cast<size_t>(ci) >= m.Zgrid.extent(0) ||
        static_cast<size_t>(cj) >= m.Zgrid.extent(1))
      continue;
    const double cell = m.Zgrid(ci, cj, 0);
    if (cell >= 1.0 && cell < 2147483647.0 && m.mesh.isCell(static_cast<int>(cell))) return true;
  }
  return false;
}

// Whether point q of the window's rim lies where the generation drew it: a
// column uses it, or it is the window's corner of a cell of the rectangle
// it replaces (every third grid line) and lies on that corner. The rim also
// holds points that no column uses and whose places were never drawn; they
// must not be taken for copies of a point that happens to lie there.
bool drawnOnItsPlace(const Model& m, const WindowFrame& f, int i, int j) {
  if (cornerOfAColumn(m, i, j)) return true;
  const Block& w = m.grid.blocks[f.window];
  const int di = i - (w.istart - 1), dj = j - (w.jstart - 1);
  if (di < 0 || dj < 0 || di % 3 != 0 || dj % 3 != 0) return false;
  const int ci = f.i0 + di / 3, cj = f.j0 + dj / 3;
  if (!f.onBorder(ci, cj) || static_cast<size_t>(ci) >= m.Xgrid.rows() || static_cast<size_t>(cj) >= m.Xgrid.cols())
    return false;
  return samePlace(m.ctl.EdgeMatchTolerance, m.Xgrid(i, j), m.Ygrid(i, j), m.Xgrid(ci, cj), m.Ygrid(ci, cj));
}

// A point that can be the copy of another, with the place in the order of
// the search (`order`).
struct Candidate {
  double x = 0.0, y = 0.0;
  JoinCopy at;
  int order = 0;
};

class JoinFinder {
 public:
  explicit JoinFinder(const Model& m) : m_(m), g_(m.grid), t_(m.joins) {}

  // The candidates: the border of every block that may join, in block
  // order (its lines j first, then its lines i), then the window's rim
  // and the rectangle's border.
  std::vector<Candidate> candidates(const WindowFrame& f) const {
    std::vector<Candidate> list;
    auto add = [&](int i, int j, int block, bool window) {
      if (!t_.covers(i, j)) return;
      list.push_back({m_.Xgrid(i, j), m_.Ygrid(i, j), {i, j, block, window}, static_cast<int>(list.size())});
    };
    for (int k = 1; k <= lastBlock(g_); ++k) {
      const Block& b = g_.blocks[k];
      if (!mayJoin(b)) continue;
      for (int i = b.istart - 1; i <= b.iend; ++i) add(i, b.jstart - 1, k, false), add(i, b.jend, k, false);
      for (int j = b.jstart; j < b.jend; ++j) add(b.istart - 1, j, k, false), add(b.iend, j, k, false);
    }
    if (f.window == 0) return list;
    const Block& w = g_.blocks[f.window];
    for (int i = w.istart - 1; i <= w.iend; ++i)
      for (int j = w.jstart - 1; j <= w.jend; ++j)
        if (onWindowRim(w, i, j) && drawnOnItsPlace(m_, f, i, j)) add(i, j, f.window, true);
    for (int i = f.i0; i <= f.i1; ++i)
      for (int j = f.j0; j <= f.j1; ++j)
        if (f.onBorder(i, j)) add(i, j, f.parent, true);
    return list;
  }

  // Whether candidate q can be a copy of point p of block `own`: a border
  // point of another block of its nesting level, or a point of the window's
  // join where p lies on it.
  bool mayCopy(const Candidate& q, int own, bool border, bool atWindow) const {
    if (q.at.window) return atWindow;
    return border && q.at.block != own && g_.blocks[q.at.block].level == g_.blocks[own].level;
  }

 private:
  const Model& m_;
  const BlockTable& g_;
  const GridJoins& t_;
};

// The block of the grid's table that may join and holds point p; 0 for none.
int blockHolding(const BlockTable& g, GridPoint p) {
  for (int k = 1; k <= lastBlock(g); ++k)
    if (mayJoin(g.blocks[k]) && holdsPoint(g.blocks[k], p.i, p.j)) return k;
  return 0;
}

// The refined window as the grid holds it, not as the control file asks
// for it: the generation makes the window a block of nesting level 2 and
// joins its corners by connections to the corners of the rectangle it
// replaces in a block of another level (its parent), so a window's grid
// read back from "unstruc" shows its window as a generated one does. The
// rectangle's border runs through the parent's points of those
// connections. None where the connections join no such pair, or more
// than one.
WindowFrame findWindowFrame(const BlockTable& g) {
  WindowFrame f;
  for (int c = 0; c < std::min(g.NoConnections, BlockTable::MaxConnections); ++c) {
    const Connection& k = g.connections[static_cast<size_t>(c)];
    for (const auto& [w, p] : {std::pair{GridPoint{k.i1, k.j1}, GridPoint{k.i2, k.j2}},
                               std::pair{GridPoint{k.i2, k.j2}, GridPoint{k.i1, k.j1}}}) {
      const int wb = blockHolding(g, w), pb = blockHolding(g, p);
      if (wb == 0 || pb == 0 || g.blocks[wb].level != WindowLevel || g.blocks[pb].level == WindowLevel) continue;
      if (f.window == 0) {
        f = {wb, pb, p.i, p.i, p.j, p.j};
      } else if (f.window != wb || f.parent != pb) {
        return {};
      }
      f.i0 = std::min(f.i0, p.i), f.i1 = std::max(f.i1, p.i), f.j0 = std::min(f.j0, p.j), f.j1 = std::max(f.j1, p.j);
    }
  }
  return f;
}

void findOwners(const Model& m, GridJoins& t) {
  t.owner.assign(static_cast<size_t>(t.rows) * static_cast<size_t>(t.cols), 0);
  for (int k = 1; k <= lastBlock(m.grid); ++k) {
    const Block& b = m.grid.blocks[k];
    if (!mayJoin(b)) continue;
    for (int i = std::max(b.istart - 1, 0); i <= std::min(b.iend, t.rows - 1); ++i)
      for (int j = std::max(b.jstart - 1, 0); j <= std::min(b.jend, t.cols - 1); ++j)
        if (int& o = t.owner[static_cast<size_t>(t.at(i, j))]; o == 0) o = k;
  }
}

// Point p's copies among the candidates sorted by x: those within the
// tolerance that may be its copies, in the order of the search, each place
// once.
void copiesOfPoint(const Model& m, const JoinFinder& finder, const std::vector<Candidate>& byX, GridPoint p, int own,
                   std::vector<Candidate>& found) {
  const WindowFrame& f = m.joins.frame;
  const bool border = onBlockBorder(m.grid.blocks[own], p.i, p.j);
  const bool atWindow =
      f.window != 0 && (own == f.window ? onWindowRim(m.grid.blocks[own], p.i, p.j) && drawnOnItsPlace(m, f, p.i, p.j)
                                        : own == f.parent && f.onBorder(p.i, p.j));
  found.clear();
  if (!border && !atWindow) return;
  const double tol = m.ctl.EdgeMatchTolerance, x = m.Xgrid(p.i, p.j), y = m.Ygrid(p.i, p.j);
  const auto [near, nearEnd] = nearInX(byX, x, tol);
  for (auto q = near; q != nearEnd; ++q) {
    if (q->at.i == p.i && q->at.j == p.j) continue;
    if (samePlace(tol, q->x, q->y, x, y) && finder.mayCopy(*q, own, border, atWindow)) found.push_back(*q);
  }
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
  auto same = [](const Candidate& a, const Candidate& b) { return a.at.i == b.at.i && a.at.j == b.at.j; };
  size_t kept = 0;
  for (size_t k = 0; k < found.size(); ++k) {
    bool seen = false;
    for (size_t e = 0; e < kept && !seen; ++e) seen = same(found[e], found[k]);
    if (!seen) found[kept++] = found[k];
  }
  found.resize(kept);
}

}  // namespace

void findGridJoins(Model& m) {
  GridJoins& t = m.joins;
  t.owner.clear(), t.firstCopy.clear(), t.copies.clear();
  t.frame = {};
  t.lines = {};
  t.rows = m.Zgrid.null() ? 0 : static_cast<int>(std::min(m.Zgrid.extent(0), m.Xgrid.rows()));
  t.cols = m.Zgrid.null() ? 0 : static_cast<int>(std::min(m.Zgrid.extent(1), m.Xgrid.cols()));
  if (t.rows <= 0 || t.cols <= 0 || m.Ygrid.null()) {
    t.rows = t.cols = 0;
    return;
  }
  findOwners(m, t);
  t.firstCopy.assign(t.owner.size() + 1, 0);
  if (m.grid.NoConnections <= 0 || m.grid.NoBlocks < 2) return;
  t.frame = findWindowFrame(m.grid);
  const JoinFinder finder(m);
  std::vector<Candidate> byX = finder.candidates(t.frame);
  std::sort(byX.begin(), byX.end(), [](const Candidate& a, const Candidate& b) { return a.x < b.x; });
  std::vector<Candidate> found;
  for (int i = 0; i < t.rows; ++i)
    for (int j = 0; j < t.cols; ++j) {
      const size_t k = static_cast<size_t>(t.at(i, j));
      t.firstCopy[k] = static_cast<int>(t.copies.size());
      if (const int own = t.owner[k]; own > 0) {
        copiesOfPoint(m, finder, byX, {i, j}, own, found);
        for (const Candidate& c : found) t.copies.push_back(c.at);
      }
    }
  t.firstCopy.back() = static_cast<int>(t.copies.size());
}

}  // namespace nivra
