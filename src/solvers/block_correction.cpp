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
// F 98 = 0: one system per block along j, then one per block along i;
// blocks joined by connections whose grid lines meet line to line form one
// system (below).
// F 98 = 1: the blocks stacked along j form one system along j; one system
// along i over i = 2.. the last grid line of the blocks.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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

// The lateral neighbours of a cell in the order low, high, prev, next.
std::array<int, 4> sideNeighbours(const MeshView& v, Along along, int c) {
  using enum MeshView::Direction;
  if (along == Along::J) return {v.nbr[West][c], v.nbr[East][c], v.nbr[South][c], v.nbr[North][c]};
  return {v.nbr[South][c], v.nbr[North][c], v.nbr[West][c], v.nbr[East][c]};
}

int firstLine(const Block& k, Along along) { return along == Along::J ? k.jstart : k.istart; }
int lastLine(const Block& k, Along along) { return along == Along::J ? k.jend : k.iend; }

// ---- blocks joined into one system ----
//
// Blocks joined by connections whose grid lines meet line to line (a reach
// the window's grid editor cut into blocks and joined point by point) form
// one system: line l of block b is its slot l + shift[b], and across every
// join face the neighbour lies in the cell's own slot (a side across the
// slab) or in the next or the previous one. A reach cut along the river
// leaves each block a part of every cross-section: a system per block
// would correct each part as if the other stood still, and the flow of the
// reach would converge far more slowly than in one block (a time step of a
// sediment run would end its inner iterations on another flow). Blocks
// whose joins do not meet line to line (the refined window of F 130, whose
// two lines lie beside one of the river) keep a system each.
struct JoinedBlocks {
  std::array<int, BlockTable::MaxBlocks> lead{};   // first block of b's system; 0: b takes no part
  std::array<int, BlockTable::MaxBlocks> shift{};  // slot of line l of block b: l + shift[b]
  int blocks = 0;                                  // the blocks 1..blocks
  // The places of every cell's couplings in these systems, by cell
  // (LineJoins::places); null: each cell's are placed as it is summed.
  const unsigned char* places = nullptr;

  // The block of the system led by `first` that holds cell n; 0 for none.
  int holding(const Model& m, int first, int n) const {
    for (int b = first; b >= 1 && b <= blocks; ++b) {
      const Block& k = m.grid.blocks[b];
      if (lead[b] == first && n >= k.cellstart && n <= k.cellend) return b;
    }
    return 0;
  }
  // The block taking part that holds cell n; 0 for none.
  int anyHolding(const Model& m, int n) const {
    for (int b = 1; b <= blocks; ++b)
      if (lead[b] != 0 && holding(m, lead[b], n) == b) return b;
    return 0;
  }
};

using Apart = std::array<bool, BlockTable::MaxBlocks>;  // by first block: joins that do not meet line to line

// Puts the systems of blocks a and b into one with shift[b] - shift[a] = d;
// two blocks of one system already must have that difference.
void join(JoinedBlocks& j, Apart& apart, int a, int b, int d) {
  const int la = j.lead[a], lb = j.lead[b];
  if (la == lb) {
    if (j.shift[b] - j.shift[a] != d) apart[la] = true;
    return;
  }
  const int keep = std::min(la, lb), drop = std::max(la, lb);
  const int move = drop == lb ? j.shift[a] + d - j.shift[b] : j.shift[b] - d - j.shift[a];
  for (int x = drop; x <= j.blocks; ++x)
    if (j.lead[x] == drop) j.lead[x] = keep, j.shift[x] += move;
  apart[keep] = apart[keep] || apart[drop];
}

// Every face of a cell of block b that joins it to another block: the
// neighbour's slot is the cell's own (low, high) or the previous or next.
void joinAcrossFaces(const Model& m, const ColumnOfCell& col, Along along, int b, JoinedBlocks& j, Apart& apart) {
  static constexpr int Step[4] = {0, 0, -1, 1};
  const Block& k = m.grid.blocks[b];
  const MeshView& v = m.mesh;
  const int last = std::min(k.cellend, v.cellSlots - 1);
  for (int c = std::max(k.cellstart, 1); c <= last; ++c) {
    const std::array<int, 4> n = sideNeighbours(v, along, c);
    for (int q = 0; q < 4; ++q) {
      if (n[q] <= 0 || (n[q] >= k.cellstart && n[q] <= k.cellend)) continue;
      const int other = j.anyHolding(m, n[q]);
      if (other == 0) continue;
      const int lc = col.line(along, c), ln = col.line(along, n[q]);
      if (lc < 0 || ln < 0)
        apart[j.lead[b]] = true;
      else
        join(j, apart, b, other, lc + Step[q] - ln);
    }
  }
}

// Systems whose joins do not meet line to line go back to a system per
// block; the slots of every system start at 0 or later.
void settle(const Model& m, Along along, JoinedBlocks& j, const Apart& apart) {
  Apart alone{};
  for (int b = 1; b <= j.blocks; ++b) alone[b] = j.lead[b] != 0 && apart[j.lead[b]];
  for (int b = 1; b <= j.blocks; ++b)
    if (alone[b]) j.lead[b] = b, j.shift[b] = 0;
  for (int first = 1; first <= j.blocks; ++first) {
    if (j.lead[first] != first) continue;
    int low = 0;
    for (int b = first; b <= j.blocks; ++b)
      if (j.lead[b] == first) low = std::min(low, firstLine(m.grid.blocks[b], along) - 1 + j.shift[b]);
    for (int b = first; b <= j.blocks; ++b)
      if (j.lead[b] == first) j.shift[b] -= low;
  }
}

JoinedBlocks findJoinedBlocks(const Model& m, Along along) {
  JoinedBlocks j;
  const GridState& g = m.grid;
  j.blocks = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  for (int b = 1; b <= j.blocks; ++b) j.lead[b] = takesPart(g.blocks[b]) ? b : 0;
  const ColumnOfCell col(m);
  if (g.NoConnections <= 0 || !col.holds()) return j;
  Apart apart{};
  for (int b = 1; b <= j.blocks; ++b)
    if (j.lead[b] != 0) joinAcrossFaces(m, col, along, b, j, apart);
  settle(m, along, j, apart);
  return j;
}

void placeCouplings(const Model& m, Along along, const JoinedBlocks& j, std::vector<unsigned char>& places);

// The systems along `along` as the grid's join table keeps them, with the
// places of every cell's couplings: found on the first correction after
// the grid is made, and again when another pass takes other blocks or the
// grid's cells or columns changed.
JoinedBlocks joinedBlocks(Model& m, Along along) {
  LineJoins& kept = m.joins.lines[along == Along::J ? 0 : 1];
  const GridState& g = m.grid;
  const int blocks = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  std::array<bool, BlockTable::MaxBlocks> taking{};
  for (int b = 1; b <= blocks; ++b) taking[b] = takesPart(g.blocks[b]);
  const bool tables = ColumnOfCell(m).holds();
  JoinedBlocks j;
  if (kept.found && kept.blocks == blocks && kept.takingPart == taking && kept.cells == g.NoCells &&
      kept.columns == g.NoColumns && kept.columnTables == tables) {
    j.lead = kept.lead, j.shift = kept.shift, j.blocks = kept.blocks;
    j.places = kept.places.empty() ? nullptr : kept.places.data();
    return j;
  }
  j = findJoinedBlocks(m, along);
  kept.lead = j.lead, kept.shift = j.shift, kept.blocks = j.blocks;
  kept.takingPart = taking, kept.cells = g.NoCells, kept.columns = g.NoColumns, kept.columnTables = tables;
  kept.found = true;
  placeCouplings(m, along, j, kept.places);
  j.places = kept.places.empty() ? nullptr : kept.places.data();
  return j;
}

// ---- the slabs of a system ----

// A line system: per block (its first block and the blocks joined to it),
// or the systems of F 98 = 1 over every block.
struct System {
  Along along;
  int block;                             // first block of a per-block system; 0 for F 98 = 1
  const JoinedBlocks* joined = nullptr;  // the systems' blocks and slots, with block > 0
};

// Where neighbour n of a cell of block b in slot `slot` lies: in a block of
// its system (the j-lines of F 98 = 1: of block b, the slot its line).
Place placeOf(const Model& m, const ColumnOfCell& col, const System& s, int b, int slot, int n) {
  const Block& k = m.grid.blocks[b];
  // Most neighbours lie in the cell's own block; the blocks' cells do not overlap.
  const bool own = n >= k.cellstart && n <= k.cellend;
  const int nb = s.block <= 0 ? (own ? b : 0) : own && s.joined->lead[b] == s.block ? b : s.joined->holding(m, s.block, n);
  const int l = nb > 0 ? col.line(s.along, n) : -1;
  if (l < 0) return Place::Out;
  const int at = l + (s.block > 0 ? s.joined->shift[nb] : 0);
  return at == slot ? Place::Slab : at == slot + 1 ? Place::Next : at == slot - 1 ? Place::Prev : Place::Out;
}

// The places of cell c's four side couplings (low, high, prev, next), two
// bits each: where each neighbour lies, and for a side without one the
// structured place. The cell lies at position p of segment g of line
// `line` of block b, in slot `slot`.
unsigned char placesOf(const Model& m, const ColumnOfCell& col, const System& s, int b, int slot, const Segment& g,
                       int c, int p) {
  const std::array<int, 4> n = sideNeighbours(m.mesh, s.along, c);
  const std::array<Place, 4> structured{p != g.lowEnd ? Place::Slab : Place::Out,
                                        p != g.highEnd ? Place::Slab : Place::Out, Place::Prev, Place::Next};
  unsigned places = 0;
  for (int q = 0; q < 4; ++q) {
    const Place at = n[q] > 0 ? placeOf(m, col, s, b, slot, n[q]) : structured[q];
    places |= static_cast<unsigned>(at) << (2 * q);
  }
  return static_cast<unsigned char>(places);
}

// One cell's share of its slab's sums with every coupling placed where its
// neighbour lies (`places`, of placesOf).
void placedCellSums(const Model& m, const Couplings& k, unsigned places, int c, Sums& t) {
  // Most cells lie inside their block, their couplings where the grid's lines say.
  constexpr unsigned Inside = static_cast<unsigned>(Place::Slab) | static_cast<unsigned>(Place::Slab) << 2 |
                              static_cast<unsigned>(Place::Prev) << 4 | static_cast<unsigned>(Place::Next) << 6;
  if (places == Inside) {
    t.d += m.Cap[c] - k.low[c] - k.high[c] - m.Cat[c] - m.Cab[c];
    t.prev += k.prev[c];
    t.next += k.next[c];
    return;
  }
  const std::array<double, 4> a{k.low[c], k.high[c], k.prev[c], k.next[c]};
  double d = m.Cap[c];
  for (int q = 0; q < 4; ++q) {
    const Place at = static_cast<Place>((places >> (2 * q)) & 3U);
    if (at == Place::Slab) d -= a[q];
    else if (at == Place::Next) t.next += a[q];
    else if (at == Place::Prev) t.prev += a[q];
  }
  t.d += d - m.Cat[c] - m.Cab[c];
}

// The places of the couplings of every cell of the systems `j`, kept with
// the systems in the join table (`places` by cell; empty where the
// systems keep the structured places).
void placeCouplings(const Model& m, Along along, const JoinedBlocks& j, std::vector<unsigned char>& places) {
  places.clear();
  const ColumnOfCell col(m);
  if (m.grid.NoConnections <= 0 || !col.holds() || m.mesh.cellSlots <= 0) return;
  places.assign(static_cast<size_t>(m.mesh.cellSlots), 0);
  for (int b = 1; b <= j.blocks; ++b) {
    if (j.lead[b] == 0) continue;
    const System s{along, j.lead[b], &j};
    const Block& k = m.grid.blocks[b];
    for (int line = firstLine(k, along); line <= lastLine(k, along); ++line)
      forEachSegment(m, along, line, b, [&](const Segment& g) {
        forEachCell(m, along, line, g, [&](int c, int p) {
          if (c < m.mesh.cellSlots) places[static_cast<size_t>(c)] = placesOf(m, col, s, b, line + j.shift[b], g, c, p);
        });
      });
  }
}

// Adds the sums of line `line` of block b (0: every block holding the line)
// to those of its slot.
void addSlabSums(const Model& m, const System& s, int line, int b, Sums& t) {
  const Couplings k = couplingsOf(m, s.along);
  // The systems joined over the blocks (F 98 = 1) keep the structured places.
  const ColumnOfCell col(m);
  const bool placed = b > 0 && m.grid.NoConnections > 0 && col.holds();
  const int slot = s.block > 0 ? line + s.joined->shift[b] : line;
  forEachSegment(m, s.along, line, b, [&](const Segment& g) {
    forEachCell(m, s.along, line, g, [&](int c, int p) {
      if (m.Cap[c] >= FixedCellLimit) return;
      t.r += residualOf(m, c);
      if (placed) {
        const unsigned char* kept = s.joined ? s.joined->places : nullptr;
        return placedCellSums(m, k, kept ? kept[c] : placesOf(m, col, s, b, slot, g, c, p), c, t);
      }
      double d = m.Cap[c];
      if (p != g.highEnd) d -= k.high[c];
      if (p != g.lowEnd) d -= k.low[c];
      t.d += d - m.Cat[c] - m.Cab[c];
      t.next += k.next[c];
      t.prev += k.prev[c];
    });
  });
}

void addToSlab(Model& m, Along along, int line, int b, double x) {
  forEachSegment(m, along, line, b, [&](const Segment& g) {
    forEachCell(m, along, line, g, [&](int c, int) { m.Cf[c] += x; });
  });
}

// ---- the lines of a system and their slots ----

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

// visit(b) for every block of a per-block system, in block order.
template <class Visit>
void forEachMember(const System& s, Visit&& visit) {
  const JoinedBlocks& j = *s.joined;
  for (int b = s.block; b <= j.blocks; ++b)
    if (j.lead[b] == s.block) visit(b);
}

// The slot before the first line (it holds P = Q = 0) and the last slot.
std::pair<int, int> slotsOf(const Model& m, const System& s) {
  if (s.block > 0) {
    int start = std::numeric_limits<int>::max(), end = std::numeric_limits<int>::min();
    forEachMember(s, [&](int b) {
      const Block& k = m.grid.blocks[b];
      start = std::min(start, firstLine(k, s.along) - 1 + s.joined->shift[b]);
      end = std::max(end, lastLine(k, s.along) + s.joined->shift[b]);
    });
    return {start, end};
  }
  return s.along == Along::J ? std::pair{1, 1 + joinedJLines(m)} : std::pair{1, joinedLastI(m)};
}

// visit(line, block) for the lines of slot `slot`; block 0 stands for every
// block of a joined i-line.
template <class Visit>
void forEachLineOf(const Model& m, const System& s, int slot, Visit&& visit) {
  if (s.block > 0) {
    forEachMember(s, [&](int b) {
      const Block& k = m.grid.blocks[b];
      const int line = slot - s.joined->shift[b];
      if (line >= firstLine(k, s.along) && line <= lastLine(k, s.along)) visit(line, b);
    });
    return;
  }
  if (s.along == Along::I) return visit(slot, 0);
  // Joined j-lines: the blocks one after the other, slots counted on.
  int next = slotsOf(m, s).first + 1;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& k = m.grid.blocks[b];
    if (!takesPart(k)) continue;
    if (slot < next + k.jend - k.jstart + 1) return visit(k.jstart + slot - next, b);
    next += std::max(k.jend - k.jstart + 1, 0);
  }
}

// visit(slot) for the slots of the system in order, or in reverse order.
template <class Visit>
void forEachSlot(const Model& m, const System& s, bool reverse, Visit&& visit) {
  const auto [start, end] = slotsOf(m, s);
  if (reverse)
    for (int slot = end; slot > start; --slot) visit(slot);
  else
    for (int slot = start + 1; slot <= end; ++slot) visit(slot);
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

void correctSystem(Model& m, const System& s) {
  checkSlots(m, s);
  double* P = m.BlockCorrB.data();
  double* Q = m.BlockCorrA.data();
  int previous = slotsOf(m, s).first;
  P[previous] = Q[previous] = 0.0;
  forEachSlot(m, s, false, [&](int slot) {
    Sums t;
    forEachLineOf(m, s, slot, [&](int line, int b) { addSlabSums(m, s, line, b, t); });
    double den = t.d - P[previous] * t.prev;
    if (std::fabs(den / (t.d + Tiny)) < SingularLine) den = SingularDenominator;
    P[slot] = t.next / den;
    Q[slot] = (Q[previous] * t.prev + t.r) / den;
    previous = slot;
  });
  double x = 0.0;
  forEachSlot(m, s, true, [&](int slot) {
    x = P[slot] * x + Q[slot];
    forEachLineOf(m, s, slot, [&](int line, int b) { addToSlab(m, s.along, line, b, x); });
  });
}

}  // namespace

void correctLines(Model& m, Along along, int block) {
  if (block <= 0) return correctSystem(m, {along, 0});
  JoinedBlocks j = joinedBlocks(m, along);
  if (block > j.blocks) j.blocks = std::min(block, BlockTable::MaxBlockNumber);
  if (j.lead[block] == 0) j.lead[block] = block, j.shift[block] = 0, j.places = nullptr;
  correctSystem(m, {along, j.lead[block], &j});
}

int BlockCorrection(Model& m) {
  if (secondNeighbourStencil(m) || m.ctl.NestedGrids != 0) return 0;
  if (m.ctl.F98Option == 0) {
    for (Along along : {Along::J, Along::I}) {
      const JoinedBlocks j = joinedBlocks(m, along);
      for (int b = 1; b <= j.blocks; ++b)
        if (j.lead[b] == b) correctSystem(m, {along, b, &j});
    }
  } else if (m.ctl.F98Option == 1) {
    correctSystem(m, {Along::J, 0});
    correctSystem(m, {Along::I, 0});
  }
  return 0;
}

}  // namespace nivra
