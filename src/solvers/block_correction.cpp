// Block correction: an additive correction of the variable behind Cf that
// is constant over each slab of the structured grid (every cell of every
// water column at one grid line j of a block, then at one grid line i). The
// assembled equation summed over the slabs of one direction is a
// tridiagonal system along the other; its solution x is added to every cell
// of each slab. The correction makes the residual summed over each slab of
// that direction vanish, which a point solver, with its short reach, would
// take many sweeps to do along a long river.
//
// Summing a slab: fixed cells (Cap >= 1e15) are left out; the couplings
// inside the slab (top, bottom and the two sides across it) cancel, so
//   D = Σ (Cap - across couplings that stay inside - Cat - Cab)
//   N = Σ coupling to the next line,  S = Σ coupling to the previous line
//   R = Σ residual of the cell
// and line k obeys D x_k = N x_{k+1} + S x_{k-1} + R.
//
// F 98 = 0: one system per block along j, then one per block along i.
// F 98 = 1: the blocks stacked along j form one system along j; one system
// along i over i = 2.. the last grid line of the blocks.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "solvers/block_correction.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr double SingularLine = 1e-10;    // |den / D| below it: the line passes nothing on
constexpr double SingularDenominator = 1e30;

// Which blocks take part: not skipped and in the present computation.
bool takesPart(const Block& b) { return b.skip == 0 && b.active == 1; }

// ---- the slabs of one line ----

// Column positions from..to across the slab; the couplings across it leave
// the slab at the positions lowEnd and highEnd.
struct Segment {
  int from, to, lowEnd, highEnd;
};

// The segments of line `line`: those of block b, or for b = 0 (the joined
// i-lines) those of every block that is not skipped and holds the line.
template <class Visit>
void forEachSegment(const Model& m, Along along, int line, int b, Visit&& visit) {
  const GridState& g = m.grid;
  if (b > 0) {
    const Block& k = g.blocks[b];
    if (along == Along::J)
      visit(Segment{k.istart, k.iend, k.istart, k.iend});
    else
      visit(Segment{k.jstart, k.jend, k.jstart, k.jend});
    return;
  }
  const int highEnd = g.blocks[g.NoBlocks].jend;
  for (int n = 1; n <= g.NoBlocks; ++n) {
    const Block& k = g.blocks[n];
    if (k.skip == 0 && line >= k.istart && line <= k.iend) visit(Segment{k.jstart, k.jend, 2, highEnd});
  }
}

// cell(c, position across) for every cell of a segment, column by column
// from the bed up; the position's column is (position, line) for j-lines.
template <class Cell>
void forEachCell(const Model& m, Along along, int line, const Segment& s, Cell&& cell) {
  for (int p = s.from; p <= s.to; ++p) {
    const int bed = along == Along::J ? bottomCell(m, p, line) : bottomCell(m, line, p);
    for (int c : cellsUp(m.mesh, bed)) cell(c, p);
  }
}

// The coefficients as a system sees them.
struct Couplings {
  const double *low, *high;   // across the slab: Caw, Cae (j-lines) or Cas, Can (i-lines)
  const double *prev, *next;  // to the neighbouring lines: Cas, Can or Caw, Cae
};

Couplings couplingsOf(const Model& m, Along along) {
  if (along == Along::J) return {m.Caw.data(), m.Cae.data(), m.Cas.data(), m.Can.data()};
  return {m.Cas.data(), m.Can.data(), m.Caw.data(), m.Cae.data()};
}

struct Sums {
  double d = 0.0, next = 0.0, prev = 0.0, r = 0.0;
};

double residualOf(const Model& m, int c) {
  const MeshView& v = m.mesh;
  const double* f = m.Cf;
  return m.Cat[c] * f[v.nbr[MeshView::Top][c]] + m.Csource[c] + m.Cab[c] * f[v.nbr[MeshView::Bottom][c]] +
         m.Caw[c] * f[v.nbr[MeshView::West][c]] + m.Cae[c] * f[v.nbr[MeshView::East][c]] +
         m.Cas[c] * f[v.nbr[MeshView::South][c]] + m.Can[c] * f[v.nbr[MeshView::North][c]] - m.Cap[c] * f[c];
}

// ---- blocks joined inside their lines ----
//
// Where blocks are joined by connections (the refined window of F 130 and
// the blocks it lies in), a cell's neighbour on a side need not be the next
// cell of its grid line: beside the window a cell of the river looks into
// the window's block, and the window's funnel cells at its edge look
// sideways into the next line. Each such coupling goes where its neighbour
// lies: into the slab (it cancels), to the next or the previous line of the
// system, or out of the system (a cell of another block, whose correction
// this system does not move).

enum class Place { Slab, Next, Prev, Out };

// The structured column of every cell, from the column tables.
struct ColumnOfCell {
  const int *column = nullptr, *ci = nullptr, *cj = nullptr;
  int cells = 0, columns = 0;
  explicit ColumnOfCell(const Model& m) {
    if (m.Cbedcell.null() || m.Bkooi.null() || m.Bkooj.null()) return;
    column = m.Cbedcell.data(), ci = m.Bkooi.data(), cj = m.Bkooj.data();
    cells = static_cast<int>(m.Cbedcell.size());
    columns = static_cast<int>(std::min(m.Bkooi.size(), m.Bkooj.size()));
  }
  bool holds() const { return column != nullptr; }
  // Grid line of cell n along the system, -1 when unknown.
  int line(Along along, int n) const {
    if (n <= 0 || n >= cells) return -1;
    const int b = column[n];
    if (b <= 0 || b >= columns) return -1;
    return along == Along::J ? cj[b] : ci[b];
  }
};

// Where neighbour n of a cell of line `line` of block b's system lies.
Place placeOf(const Model& m, const ColumnOfCell& col, Along along, int line, int b, int n) {
  const Block& k = m.grid.blocks[b];
  if (n < k.cellstart || n > k.cellend) return Place::Out;
  const int l = col.line(along, n);
  return l == line ? Place::Slab : l == line + 1 ? Place::Next : l == line - 1 ? Place::Prev : Place::Out;
}

// The lateral neighbours of a cell in the order low, high, prev, next.
std::array<int, 4> sideNeighbours(const MeshView& v, Along along, int c) {
  using enum MeshView::Direction;
  if (along == Along::J) return {v.nbr[West][c], v.nbr[East][c], v.nbr[South][c], v.nbr[North][c]};
  return {v.nbr[South][c], v.nbr[North][c], v.nbr[West][c], v.nbr[East][c]};
}

// One cell's share of its slab's sums with every coupling placed where its
// neighbour lies; a side without a neighbour keeps the structured place.
void placedCellSums(const Model& m, const ColumnOfCell& col, Along along, int line, int b, const Segment& g, int c,
                    int p, Sums& s) {
  const Couplings k = couplingsOf(m, along);
  const std::array<int, 4> n = sideNeighbours(m.mesh, along, c);
  const std::array<double, 4> a{k.low[c], k.high[c], k.prev[c], k.next[c]};
  const std::array<Place, 4> structured{p != g.lowEnd ? Place::Slab : Place::Out,
                                        p != g.highEnd ? Place::Slab : Place::Out, Place::Prev, Place::Next};
  double d = m.Cap[c];
  for (int q = 0; q < 4; ++q) {
    const Place at = n[q] > 0 ? placeOf(m, col, along, line, b, n[q]) : structured[q];
    if (at == Place::Slab) d -= a[q];
    else if (at == Place::Next) s.next += a[q];
    else if (at == Place::Prev) s.prev += a[q];
  }
  s.d += d - m.Cat[c] - m.Cab[c];
}

Sums slabSums(const Model& m, Along along, int line, int b) {
  const Couplings k = couplingsOf(m, along);
  // The systems joined over the blocks (F 98 = 1) keep the structured places.
  const ColumnOfCell col(m);
  const bool placed = b > 0 && m.grid.NoConnections > 0 && col.holds();
  Sums s;
  forEachSegment(m, along, line, b, [&](const Segment& g) {
    forEachCell(m, along, line, g, [&](int c, int p) {
      if (m.Cap[c] >= FixedCellLimit) return;
      s.r += residualOf(m, c);
      if (placed) return placedCellSums(m, col, along, line, b, g, c, p, s);
      double d = m.Cap[c];
      if (p != g.highEnd) d -= k.high[c];
      if (p != g.lowEnd) d -= k.low[c];
      s.d += d - m.Cat[c] - m.Cab[c];
      s.next += k.next[c];
      s.prev += k.prev[c];
    });
  });
  return s;
}

void addToSlab(Model& m, Along along, int line, int b, double x) {
  forEachSegment(m, along, line, b, [&](const Segment& g) {
    forEachCell(m, along, line, g, [&](int c, int) { m.Cf[c] += x; });
  });
}

// ---- the lines of a system and their slots ----

struct System {
  Along along;
  int block;  // the block of a per-block system; 0 for the joined systems
};

int joinedLastI(const Model& m) {
  int last = 2;
  for (int b = 1; b <= m.grid.NoBlocks; ++b)
    if (takesPart(m.grid.blocks[b])) last = std::max(last, m.grid.blocks[b].iend);
  return last;
}

int joinedJLines(const Model& m) {
  int lines = 0;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& k = m.grid.blocks[b];
    if (takesPart(k)) lines += std::max(k.jend - k.jstart + 1, 0);
  }
  return lines;
}

// The slot before the first line (it holds P = Q = 0) and the last slot.
std::pair<int, int> slotsOf(const Model& m, const System& s) {
  if (s.block > 0) {
    const Block& k = m.grid.blocks[s.block];
    return s.along == Along::J ? std::pair{k.jstart - 1, k.jend} : std::pair{k.istart - 1, k.iend};
  }
  return s.along == Along::J ? std::pair{1, 1 + joinedJLines(m)} : std::pair{1, joinedLastI(m)};
}

// visit(slot, line, block) for the lines of the system in order, or in
// reverse order; block 0 stands for every block of a joined i-line.
template <class Visit>
void forEachLine(const Model& m, const System& s, bool reverse, Visit&& visit) {
  const auto [start, end] = slotsOf(m, s);
  if (s.block > 0 || s.along == Along::I) {
    // The slot is the grid line.
    if (reverse)
      for (int line = end; line > start; --line) visit(line, line, s.block);
    else
      for (int line = start + 1; line <= end; ++line) visit(line, line, s.block);
    return;
  }
  // Joined j-lines: the blocks one after the other, slots counted on.
  const GridState& g = m.grid;
  if (reverse) {
    int slot = end;
    for (int b = g.NoBlocks; b >= 1; --b)
      if (takesPart(g.blocks[b]))
        for (int j = g.blocks[b].jend; j >= g.blocks[b].jstart; --j) visit(slot--, j, b);
  } else {
    int slot = start + 1;
    for (int b = 1; b <= g.NoBlocks; ++b)
      if (takesPart(g.blocks[b]))
        for (int j = g.blocks[b].jstart; j <= g.blocks[b].jend; ++j) visit(slot++, j, b);
  }
}

// The slots must lie in the work arrays (their length is the largest of
// MaxI, MaxJ and MaxK plus 2). Joined j-lines of blocks that share grid
// lines j can need more: refused with a message rather than written past
// the arrays.
void checkSlots(Model& m, const System& s) {
  const auto [start, end] = slotsOf(m, s);
  const long long slots = static_cast<long long>(std::min(m.BlockCorrA.size(), m.BlockCorrB.size()));
  if (start >= 0 && end < slots) return;
  endComputation(m, Failure{1, cformat("Block correction: the line system along %c needs slots %d to %d, "
                                       "its work arrays hold %lld; check the block ranges and F 98\n",
                                       s.along == Along::J ? 'j' : 'i', start, end, slots)});
}

}  // namespace

void correctLines(Model& m, Along along, int block) {
  const System s{along, block};
  checkSlots(m, s);
  double* P = m.BlockCorrB.data();
  double* Q = m.BlockCorrA.data();
  int previous = slotsOf(m, s).first;
  P[previous] = Q[previous] = 0.0;
  forEachLine(m, s, false, [&](int slot, int line, int b) {
    const Sums t = slabSums(m, along, line, b);
    double den = t.d - P[previous] * t.prev;
    if (std::fabs(den / (t.d + Tiny)) < SingularLine) den = SingularDenominator;
    P[slot] = t.next / den;
    Q[slot] = (Q[previous] * t.prev + t.r) / den;
    previous = slot;
  });
  double x = 0.0;
  forEachLine(m, s, true, [&](int slot, int line, int b) {
    x = P[slot] * x + Q[slot];
    addToSlab(m, along, line, b, x);
  });
}

int BlockCorrection(Model& m) {
  if (secondNeighbourStencil(m) || m.ctl.NestedGrids != 0) return 0;
  const GridState& g = m.grid;
  if (m.ctl.F98Option == 0) {
    for (int b = 1; b <= g.NoBlocks; ++b)
      if (takesPart(g.blocks[b])) correctLines(m, Along::J, b);
    for (int b = 1; b <= g.NoBlocks; ++b)
      if (takesPart(g.blocks[b])) correctLines(m, Along::I, b);
  } else if (m.ctl.F98Option == 1) {
    correctLines(m, Along::J, 0);
    correctLines(m, Along::I, 0);
  }
  return 0;
}

}  // namespace nivra
