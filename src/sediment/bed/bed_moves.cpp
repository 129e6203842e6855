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
        if (!onGrid(m, i, j) || !onBorder(b, i, j) || !leadsItsCopies(m, i, j)) continue;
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

JoinedCopies joinedCopies(const Model& m, int i, int j) {
  JoinedCopies copies;
  if (m.grid.NoConnections <= 0 || m.grid.NoBlocks < 2 || !onGrid(m, i, j)) return copies;
  const int own = blockOfPoint(m, i, j);
  if (own == 0 || !onBorder(m.grid.blocks[own], i, j)) return copies;
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& b = m.grid.blocks[k];
    if (k != own && joinsBed(b) && b.level == m.grid.blocks[own].level) borderPointsAt(m, b, {i, j}, copies);
  }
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
