// The moves of joined points that need more than a look-up in the grid's
// join table (model/grid_joins.h; the steps along the grid lines across a
// join are model/grid_steps.h's): the copy that leads a walk, the joining
// again of copies that parted, and the refined window's corners and the
// points under it.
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
