// The copies of a grid point where blocks are joined. A join is made by
// connections (the grid editor's Connect points, the refined window's
// border): the grid generation then links every pair of columns whose
// edges meet across two blocks, and the points along those edges are held
// once in each block. The copies are found by place, as the generation
// found the edges: the border points of the other blocks that lie within
// the edge tolerance of F 191.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/c_locale.h"

#include "sediment/bed/bed_moves.h"

namespace nivra {

namespace {

// A block whose points can be copies of another's: its bed moves, it is an
// ordinary block and not the extra block of a slide or groundwater run.
bool joinsBed(const Block& b) { return movesItsBed(b) && b.extra == 0; }

bool holdsPoint(const Block& b, int i, int j) {
  return i >= b.istart - 1 && i <= b.iend && j >= b.jstart - 1 && j <= b.jend;
}

bool onBorder(const Block& b, int i, int j) {
  return i == b.istart - 1 || i == b.iend || j == b.jstart - 1 || j == b.jend;
}

// Adds point q to the copies of point p when it lies where p lies and is
// another entry of the arrays than p and the copies found so far.
void addIfThere(const Model& m, GridPoint q, GridPoint p, JoinedCopies& copies) {
  if (copies.n >= JoinedCopies::Most || !onGrid(m, q.i, q.j) || (q.i == p.i && q.j == p.j)) return;
  for (int k = 0; k < copies.n; ++k)
    if (copies.at[k].i == q.i && copies.at[k].j == q.j) return;
  const double tol = m.ctl.EdgeMatchTolerance;
  if (std::fabs(m.Xgrid(q.i, q.j) - m.Xgrid(p.i, p.j)) < tol && std::fabs(m.Ygrid(q.i, q.j) - m.Ygrid(p.i, p.j)) < tol)
    copies.at[copies.n++] = q;
}

// The border points of block b that lie where p lies.
void borderPointsAt(const Model& m, const Block& b, GridPoint p, JoinedCopies& copies) {
  for (int i = b.istart - 1; i <= b.iend; ++i) {
    addIfThere(m, {i, b.jstart - 1}, p, copies);
    addIfThere(m, {i, b.jend}, p, copies);
  }
  for (int j = b.jstart; j < b.jend; ++j) {
    addIfThere(m, {b.istart - 1, j}, p, copies);
    addIfThere(m, {b.iend, j}, p, copies);
  }
}

// ---- the refined window ----
// The window of three times finer grid lines (F 130) meets its block
// inside that block, along the border of the rectangle of columns it
// replaces: the window's points drawn onto that border (at its own edge,
// and the inner corners of the columns that fan out from the river's cell
// edges) lie on the border's points, and are copies of them and of each
// other. Inside the rectangle the block keeps points under the window that
// no column of it uses any more.
struct WindowFrame {
  int window = 0, parent = 0;
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;  // the rectangle's border points in the parent
};

WindowFrame windowFrame(const Model& m) {
  const GridState& g = m.grid;
  const int n = g.RefinedBlock;
  if (n <= 0 || n > std::min(g.NoBlocks, BlockTable::MaxBlockNumber) || !joinsBed(g.blocks[n])) return {};
  const auto [i1, i2, j1, j2] = m.ctl.ModifyGridParams;
  WindowFrame f{n, 0, i1 - 2, i2 + 1, j1 - 2, j2 + 1};
  for (int k : bedMovingBlocks(g))
    if (k != n && joinsBed(g.blocks[k]) && holdsPoint(g.blocks[k], f.i0, f.j0) && holdsPoint(g.blocks[k], f.i1, f.j1)) {
      f.parent = k;
      return f;
    }
  return {};
}

bool onFrameBorder(const WindowFrame& f, int i, int j) {
  const bool inside = i >= f.i0 && i <= f.i1 && j >= f.j0 && j <= f.j1;
  return inside && (i == f.i0 || i == f.i1 || j == f.j0 || j == f.j1);
}

// The window's edge and the row of points inside it: the points that can
// be drawn onto the border.
bool onWindowRim(const Block& w, int i, int j) {
  return holdsPoint(w, i, j) && (i <= w.istart || i >= w.iend - 1 || j <= w.jstart || j >= w.jend - 1);
}

// Whether point (i, j) of block `own` can lie where the window meets its
// block: a point of the window's rim, or of the rectangle's border.
bool atWindowJoin(const Model& m, const WindowFrame& f, int own, int i, int j) {
  if (f.window == 0) return false;
  return own == f.window ? onWindowRim(m.grid.blocks[own], i, j) : own == f.parent && onFrameBorder(f, i, j);
}

// Whether a column of the grid stands on point (i, j).
bool cornerOfAColumn(const Model& m, int i, int j) {
  for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
    if (bottomCellAt(m, ci, cj) > 0) return true;
  return false;
}

// Whether point q of the window's rim lies where the generation drew it: a
// column of the window uses it, or it is the window's corner of a cell of
// the rectangle (every third grid line) and lies on that corner. The rim
// also holds points that no column uses and whose places were never drawn;
// they must not be taken for copies of a point that happens to lie there.
bool drawnOnItsPlace(const Model& m, const WindowFrame& f, GridPoint q) {
  if (cornerOfAColumn(m, q.i, q.j)) return true;
  const Block& w = m.grid.blocks[f.window];
  const int di = q.i - (w.istart - 1), dj = q.j - (w.jstart - 1);
  if (di < 0 || dj < 0 || di % 3 != 0 || dj % 3 != 0) return false;
  const GridPoint corner{f.i0 + di / 3, f.j0 + dj / 3};
  const double tol = m.ctl.EdgeMatchTolerance;
  return onFrameBorder(f, corner.i, corner.j) && onGrid(m, corner.i, corner.j) &&
         std::fabs(m.Xgrid(q.i, q.j) - m.Xgrid(corner.i, corner.j)) < tol &&
         std::fabs(m.Ygrid(q.i, q.j) - m.Ygrid(corner.i, corner.j)) < tol;
}

// Point p's copies between the window and its parent: for a point of the
// border or of the window's rim, the window's rim points drawn where it
// lies and the border's points that lie there.
void windowCopiesAt(const Model& m, int own, GridPoint p, JoinedCopies& copies) {
  const WindowFrame f = windowFrame(m);
  if (!atWindowJoin(m, f, own, p.i, p.j) || (own == f.window && !drawnOnItsPlace(m, f, p))) return;
  const Block& w = m.grid.blocks[f.window];
  for (int i = w.istart - 1; i <= w.iend; ++i)
    for (int j = w.jstart - 1; j <= w.jend; ++j)
      if (onWindowRim(w, i, j) && drawnOnItsPlace(m, f, {i, j})) addIfThere(m, {i, j}, p, copies);
  for (int i = f.i0; i <= f.i1; ++i)
    for (int j = f.j0; j <= f.j1; ++j)
      if (onFrameBorder(f, i, j)) addIfThere(m, {i, j}, p, copies);
}

// Whether point (i, j) of block `own` can have copies in another block.
bool mayHaveCopies(const Model& m, int own, int i, int j) {
  return onBorder(m.grid.blocks[own], i, j) || atWindowJoin(m, windowFrame(m), own, i, j);
}

}  // namespace

int blockOfPoint(const Model& m, int i, int j) {
  for (int k : bedMovingBlocks(m.grid))
    if (joinsBed(m.grid.blocks[k]) && holdsPoint(m.grid.blocks[k], i, j)) return k;
  return 0;
}

GridStep stepAlongGrid(const Model& m, int block, GridPoint p, int di, int dj) {
  if (block > 0 && holdsPoint(m.grid.blocks[block], p.i + di, p.j + dj))
    return {p, {p.i + di, p.j + dj}, block};
  const JoinedCopies copies = joinedCopies(m, p.i, p.j);
  for (int k = 0; k < copies.n; ++k) {
    const GridPoint c = copies.at[k];
    const int b = blockOfPoint(m, c.i, c.j);
    if (b > 0 && holdsPoint(m.grid.blocks[b], c.i + di, c.j + dj)) return {c, {c.i + di, c.j + dj}, b};
  }
  return {};
}

namespace {

// Copies closer than this hold the same level (m).
constexpr double PartedLevel = 1e-9;

// Joins the copies of point p again when they parted; returns by how much
// they had (0 when they had not).
double joinAgain(Model& m, GridPoint p) {
  double low = m.Zgrid(p.i, p.j, 1), high = low, volume = 0.0, area = 0.0;
  forPointAndCopies(m, p.i, p.j, [&](GridPoint q) {
    const double z = m.Zgrid(q.i, q.j, 1), a = ownPointArea(m, q.i, q.j);
    low = std::min(low, z), high = std::max(high, z), volume += a * z, area += a;
  });
  if (!(high - low > PartedLevel)) return 0.0;
  const double mean = area > 0.0 ? volume / area : 0.5 * (low + high);
  const bool book = !m.BedIJ.null();
  forPointAndCopies(m, p.i, p.j, [&m, mean, book](GridPoint q) {
    if (book) m.BedIJ(1, q.i, q.j) += mean - m.Zgrid(q.i, q.j, 1);
    m.Zgrid(q.i, q.j, 1) = mean;
  });
  return high - low;
}

}  // namespace

int joinPartedCopies(Model& m) {
  if (m.grid.NoConnections <= 0 || m.grid.NoBlocks < 2) return 0;
  int parted = 0;
  double widest = 0.0;
  GridPoint first{};
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& b = m.grid.blocks[k];
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j) {
        if (!onGrid(m, i, j) || !mayHaveCopies(m, k, i, j) || !leadsItsCopies(m, i, j)) continue;
        const double gap = joinAgain(m, {i, j});
        if (gap > 0.0 && parted++ == 0) first = {i, j};
        widest = std::max(widest, gap);
      }
  }
  if (parted == 0) return 0;
  m.log.text(cformat("Warning: the bed of joined blocks had parted at %d joined grid points after time step %d "
                     "(first at i=%d, j=%d, by up to %g m); each took the mean level of its copies\n",
                     parted, m.flow.Iter, first.i, first.j, widest));
  m.log.warning("Warning: the bed levels of the copies of joined grid points parted in a bed change; "
                "they were joined again (see boogie)\n");
  return parted;
}

double windowCornerArea(const Model& m, int i, int j) {
  const WindowFrame f = windowFrame(m);
  if (f.window == 0 || !onGrid(m, i, j)) return 0.0;
  const int own = blockOfPoint(m, i, j);
  if (own != f.window && (own != f.parent || !onFrameBorder(f, i, j))) return 0.0;
  double a = 0.0;
  forPointAndCopies(m, i, j, [&m, &a](GridPoint p) {
    for (auto [ci, cj] : {std::pair{p.i, p.j}, {p.i + 1, p.j}, {p.i, p.j + 1}, {p.i + 1, p.j + 1}})
      if (const int b = bedCellOf(m, bottomCellAt(m, ci, cj)); b > 0) a += m.Barea[b];
  });
  return a;
}

void carryWindowBedToItsBlock(Model& m) {
  const WindowFrame f = windowFrame(m);
  if (f.window == 0) return;
  const Block& w = m.grid.blocks[f.window];
  for (int i = f.i0 + 1; i < f.i1; ++i)
    for (int j = f.j0 + 1; j < f.j1; ++j) {
      const GridPoint at{w.istart - 1 + 3 * (i - f.i0), w.jstart - 1 + 3 * (j - f.j0)};
      if (!onGrid(m, i, j) || !onGrid(m, at.i, at.j)) continue;
      // The point takes the window's record as it stands, not a move of its own.
      setBedLevel(m, i, j, m.Zgrid(at.i, at.j, 1), Booking::Unbooked);
      if (!m.BedIJ.null()) m.BedIJ(1, i, j) = m.BedIJ(1, at.i, at.j);
    }
}

JoinedCopies joinedCopies(const Model& m, int i, int j) {
  JoinedCopies copies;
  if (m.grid.NoConnections <= 0 || m.grid.NoBlocks < 2 || !onGrid(m, i, j)) return copies;
  const int own = blockOfPoint(m, i, j);
  if (own == 0) return copies;
  if (onBorder(m.grid.blocks[own], i, j))
    for (int k : bedMovingBlocks(m.grid)) {
      const Block& b = m.grid.blocks[k];
      if (k != own && joinsBed(b) && b.level == m.grid.blocks[own].level) borderPointsAt(m, b, {i, j}, copies);
    }
  windowCopiesAt(m, own, {i, j}, copies);
  return copies;
}

bool leadsItsCopies(const Model& m, int i, int j) {
  const JoinedCopies copies = joinedCopies(m, i, j);
  const int own = blockOfPoint(m, i, j);
  for (int k = 0; k < copies.n; ++k)
    if (blockOfPoint(m, copies.at[k].i, copies.at[k].j) < own) return false;
  return true;
}

}  // namespace nivra
