// The moves of joined points that need more than a look-up in the grid's
// join table (model/grid_joins.h): a step along the grid lines across a
// join, the copy that leads a walk, the joining again of copies that
// parted, and the refined window's corners and the points under it.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/c_locale.h"

#include "sediment/bed/bed_moves.h"

namespace nivra {

namespace {

// The refined window and its parent when both move their bed in this pass.
WindowFrame windowFrame(const Model& m) {
  const WindowFrame& f = m.joins.frame;
  if (f.window == 0 || !joinsNow(m.grid.blocks[f.window]) || !joinsNow(m.grid.blocks[f.parent])) return {};
  return f;
}

// Whether point (i, j) can have copies in another block: the table holds
// some for it.
bool mayHaveCopies(const Model& m, int i, int j) {
  const auto [begin, end] = m.joins.copiesOf(i, j);
  return begin != end;
}

}  // namespace

GridStep stepAlongGrid(const Model& m, int block, GridPoint p, int di, int dj, int into) {
  if (block > 0 && (into == 0 || into == block) && holdsPoint(m.grid.blocks[block], p.i + di, p.j + dj))
    return {p, {p.i + di, p.j + dj}, block};
  const JoinedCopies copies = joinedCopies(m, p.i, p.j);
  for (int k = 0; k < copies.n; ++k) {
    const GridPoint c = copies.at[k];
    const int b = blockOfPoint(m, c.i, c.j);
    if (b > 0 && (into == 0 || into == b) && holdsPoint(m.grid.blocks[b], c.i + di, c.j + dj))
      return {c, {c.i + di, c.j + dj}, b};
  }
  return {};
}

GridCell cellBeside(const Model& m, int block, int i, int j, int di, int dj) {
  if (block <= 0 || block > BlockTable::MaxBlockNumber) return {};
  const Block& b = m.grid.blocks[block];
  const int ni = i + di, nj = j + dj;
  if (ni >= b.istart && ni <= b.iend && nj >= b.jstart && nj <= b.jend) return {ni, nj, block};
  // The edge the two cells share, from its two grid points.
  const int ei = di > 0 ? i : i - 1, ej = dj > 0 ? j : j - 1;
  const GridPoint p{ei, ej}, q{di != 0 ? ei : ei + 1, dj != 0 ? ej : ej + 1};
  // Both steps into one block: where three blocks meet at an end of the
  // edge, that end steps into two of them, the other end into one.
  GridStep a = stepAlongGrid(m, block, p, di, dj), c = stepAlongGrid(m, block, q, di, dj, a.block);
  if (c.block == 0) c = stepAlongGrid(m, block, q, di, dj), a = stepAlongGrid(m, block, p, di, dj, c.block);
  if (a.block == 0 || a.block != c.block || a.block == block) return {};
  // The four corners of the cell across: it is the one whose highest corner is theirs.
  const int hi = std::max({a.from.i, a.to.i, c.from.i, c.to.i}), lo = std::min({a.from.i, a.to.i, c.from.i, c.to.i});
  const int hj = std::max({a.from.j, a.to.j, c.from.j, c.to.j}), lj = std::min({a.from.j, a.to.j, c.from.j, c.to.j});
  const Block& across = m.grid.blocks[a.block];
  if (hi - lo != 1 || hj - lj != 1 || hi < across.istart || hi > across.iend || hj < across.jstart || hj > across.jend)
    return {};
  return {hi, hj, a.block};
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
        if (!onGrid(m, i, j) || !mayHaveCopies(m, i, j) || !leadsItsCopies(m, i, j)) continue;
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
  if (own != f.window && (own != f.parent || !f.onBorder(i, j))) return 0.0;
  return areaAroundPoint(m, i, j, [&m](int ci, int cj) { return bedColumnArea(m, ci, cj); });
}

void carryWindowBedToItsBlock(Model& m) {
  const WindowFrame f = windowFrame(m);
  if (f.window == 0) return;
  const Block& w = m.grid.blocks[f.window];
  for (int i = f.i0 + 1; i < f.i1; ++i)
    for (int j = f.j0 + 1; j < f.j1; ++j) {
      const GridPoint at = f.over(w, i, j);
      if (!onGrid(m, i, j) || !onGrid(m, at.i, at.j)) continue;
      // The point takes the window's record as it stands, not a move of its own.
      setBedLevel(m, i, j, m.Zgrid(at.i, at.j, 1), Booking::Unbooked);
      if (!m.BedIJ.null()) m.BedIJ(1, i, j) = m.BedIJ(1, at.i, at.j);
    }
}

bool leadsItsCopies(const Model& m, int i, int j) {
  const JoinedCopies copies = joinedCopies(m, i, j);
  const int own = blockOfPoint(m, i, j);
  for (int k = 0; k < copies.n; ++k)
    if (blockOfPoint(m, copies.at[k].i, copies.at[k].j) < own) return false;
  return true;
}

}  // namespace nivra
