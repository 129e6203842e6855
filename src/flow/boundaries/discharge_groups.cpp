// Discharge groups: after every grid generation each group's boundary
// surfaces are found anew from its polyline, the cells behind them are
// marked in Cgroup and the group's area is summed.
//
// A polyline point picks the nearest midpoint of a boundary edge of the
// blocks (sum of the coordinate differences) when it lies within a tenth
// of the size of the last cell of the block that edge bounds; the group
// then takes the side faces of that edge's column, top cell first, between
// levelFrom and levelTo (the top cell has level MaxK, each cell below one
// less).
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "flow/boundaries/boundaries.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/physics.h"
#include "model/relaxed.h"

namespace nivra {

namespace {

using Dir = MeshView::Direction;

// How the search of one group ended. A group whose list would pass its
// capacity stores nothing, so the run ends on a record as it was.
struct GroupSearch {
  enum Code { Done, ListFull, NoMemory, LogUnopened, NoBoundary } code = Done;
  long long needed = 0;  // entries the list would have held (ListFull)
  double x = 0.0, y = 0.0;  // the polyline point on a face between two cells (NoBoundary)
};

// The boundary edge a polyline point lies nearest to: the side of the
// column it bounds (direction code) and the column's bottom cell.
struct EdgeChoice {
  int side = 0;
  int cell = 0;  // 0 = no column
};

// A tenth of the size of the last cell (iend, jend) of block b: the square
// root of the cross product of its two diagonals. A block of the other
// orientation (cross product not positive) matches no point.
double blockTolerance(const Model& m, const Block& b) {
  const int i = b.iend, j = b.jend;
  const double d1x = m.Xgrid(i, j) - m.Xgrid(i - 1, j - 1), d1y = m.Ygrid(i, j) - m.Ygrid(i - 1, j - 1);
  const double d2x = m.Xgrid(i - 1, j) - m.Xgrid(i, j - 1), d2y = m.Ygrid(i - 1, j) - m.Ygrid(i, j - 1);
  const double cross = d1x * d2y - d1y * d2x;
  return cross > 0.0 ? 0.1 * std::sqrt(cross) : 0.0;
}

// The nearest boundary edge of point (x, y) over the blocks with cells
// (extra blocks left out); west, east, south and north edges in this order,
// the first of equally near edges kept. `choice` changes only where an edge
// is nearer, so it keeps the previous point's edge otherwise. True when the
// edge lies within the tolerance of the block it bounds and has a column.
// The tolerance is the nearest edge's block's own: a block appended after
// the river's (the refined window of F 130, whose corner columns are
// blocked out and whose outer corner points are never placed) has no cell
// size that says how far a point may lie from the river's inflow edge.
bool nearestBoundaryEdge(const Model& m, double x, double y, EdgeChoice& choice) {
  double best = 1e10, tolerance = 0.0, blockTol = 0.0;
  auto test = [&](int i1, int j1, int i2, int j2, int side, int ci, int cj) {
    const double xm = 0.5 * (m.Xgrid(i1, j1) + m.Xgrid(i2, j2));
    const double ym = 0.5 * (m.Ygrid(i1, j1) + m.Ygrid(i2, j2));
    const double d = std::fabs(x - xm) + std::fabs(y - ym);
    if (d < best) {
      best = d;
      tolerance = blockTol;
      choice = {side, bottomCell(m, ci, cj)};
    }
  };
  const GridState& g = m.grid;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (blk.cellend < 1 || blk.extra != 0 || !blockWithinGrid(m, blk)) continue;
    blockTol = blockTolerance(m, blk);
    for (int j = blk.jstart; j <= blk.jend; ++j) test(blk.istart - 1, j - 1, blk.istart - 1, j, Dir::West, blk.istart, j);
    for (int j = blk.jstart; j <= blk.jend; ++j) test(blk.iend, j - 1, blk.iend, j, Dir::East, blk.iend, j);
    for (int i = blk.istart; i <= blk.iend; ++i) test(i - 1, blk.jstart - 1, i, blk.jstart - 1, Dir::South, i, blk.jstart);
    for (int i = blk.istart; i <= blk.iend; ++i) test(i - 1, blk.jend, i, blk.jend, Dir::North, i, blk.jend);
  }
  return best < tolerance && choice.cell > 0;
}

// Calls f(cell) for the cells of the column over `bottom` whose level lies
// in from..to, from the top cell down: the top cell has level MaxK, each
// cell below one less, and the walk ends below level 2.
template <class F>
void forGroupCells(const MeshView& v, int bottom, int MaxK, int from, int to, F&& f) {
  int level = MaxK;
  for (int c : cellsDown(v, columnTop(v, bottom))) {
    if (level < 2) break;
    if (level >= from && level <= to) f(c);
    --level;
  }
}

// Sum of the areas of the listed surfaces.
double listedArea(const Model& m, const DischargeGroup& g) {
  double area = 0.0;
  for (int e = 1; e <= g.listedSurfaces(); ++e)
    if (const int s = g.surfaceList[e]; s > 0 && static_cast<size_t>(s) < m.Farea.size()) area += m.Farea[s];
  return area;
}

// The warning for a group that found no surface.
std::string zeroAreaWarning(const Model& m, int k) {
  const DischargeGroup& g = m.flow.groups[k];
  const bool column3 = m.Bkooi.size() > 3 && m.Bkooj.size() > 3;
  std::string s = cformat("\nWarning: Zero inflow/outflow area for discharge group no. %d\n", k);
  s += "Possible problem: levels in discharge struct below bed\n";
  appendf(s, "Top level group %d: %d, top node: %d\n", k, g.levelTo, m.ctl.MaxK);
  appendf(s, "Low level group %d: %d\n", k, g.levelFrom);
  appendf(s, "Bkooi[3] = %d, Bkooj[3] = %d\n\n", column3 ? m.Bkooi[3] : 0, column3 ? m.Bkooj[3] : 0);
  return s;
}

// The debug lines of a partitioned run (F 1 D): the count, and every listed
// surface that has no cell on either side.
std::string partitionDebugLines(const Model& m, int k) {
  const DischargeGroup& g = m.flow.groups[k];
  std::string s = cformat("Have interpolated %d surfaces for discharge group %d\n", g.surfaces, k);
  const int slots = slotsOf(m.Fcell1, m.Fcell2, m.Farea, m.Ftype1, m.Ftype2, m.Fpoint1);
  for (int e = 1; e <= g.listedSurfaces(); ++e) {
    const int f = g.surfaceList[e];
    if (f <= 0 || f >= slots || m.Fcell1[f] != 0 || m.Fcell2[f] != 0) continue;
    const int p = m.Fpoint1[f];
    const bool point = p > 0 && static_cast<size_t>(p) < std::min(m.Px.size(), m.Py.size());
    appendf(s, "Error setting boundary conditions for surface %d %d\n", e - 1, f);
    appendf(s, "Farea = %lf, Ftype1 = %d, Ftype2 = %d, Px1 = %lf, Py1 = %lf\n", m.Farea[f], m.Ftype1[f],
            m.Ftype2[f], point ? m.Px[p] : 0.0, point ? m.Py[p] : 0.0);
  }
  return s;
}

// The search of group k; never throws, so it can run inside a parallel
// region. Each call writes only its own group's record; Cgroup is shared
// with the other groups' searches, so its marks are atomic stores (a cell
// behind two groups keeps the mark stored last).
GroupSearch searchGroup(Model& m, const MeshView& v, int k) noexcept {
  try {
    DischargeGroup& g = m.flow.groups[k];
    const long long held = static_cast<long long>(std::min(g.xPoint.size(), g.yPoint.size())) - 1;
    const int points = static_cast<int>(std::clamp<long long>(g.xyno, 0, std::max(held, 0LL)));
    const int MaxK = m.ctl.MaxK;
    // The columns first, so that a list that would pass its capacity is
    // refused before anything is stored.
    std::vector<EdgeChoice> columns;
    columns.reserve(static_cast<size_t>(points));
    EdgeChoice choice;
    long long added = 0;
    for (int p = 1; p <= points; ++p)
      if (nearestBoundaryEdge(m, g.xPoint[p], g.yPoint[p], choice)) {
        // A block's edge that is joined to another block carries the flow
        // across: water let in or out there would not cross the boundary.
        bool joined = false;
        forGroupCells(v, choice.cell, MaxK, g.levelFrom, g.levelTo, [&](int c) {
          ++added;
          joined = joined || v.nbr[choice.side][c] != 0;
        });
        if (joined) return {GroupSearch::NoBoundary, 0, g.xPoint[p], g.yPoint[p]};
        columns.push_back(choice);
      }
    if (!g.roomForSurfaces(added)) return {GroupSearch::ListFull, g.surfaces + added};

    const int mark = g.inflow == 1 ? k : -k;
    const size_t marks = m.Cgroup.size();
    for (const EdgeChoice& col : columns)
      forGroupCells(v, col.cell, MaxK, g.levelFrom, g.levelTo, [&](int c) {
        g.appendSurface(v.surf[col.side][c]);
        if (static_cast<size_t>(c) < marks) relaxedStore(m.Cgroup[c], mark);
      });
    g.area = listedArea(m, g);

    std::string log;
    if (g.surfaces == 0) log += zeroAreaWarning(m, k);
    if (m.ctl.RunLetter == 'D' && m.ctl.MpiBlocks >= 1) log += partitionDebugLines(m, k);
    if (!log.empty() && !m.log.tryText(log)) return {GroupSearch::LogUnopened};
    return {};
  } catch (const std::bad_alloc&) {
    return {GroupSearch::NoMemory};
  }
}

// What the refusal of a group of F 314 adds.
constexpr const char* autoGroupAdvice =
    ", or leave out F 314, which lays groups 1 and 2 along the first and the last grid line of block 1 and the "
    "blocks joined along them";

// Ends the run for a search that failed (outside any parallel region).
void raiseSearchFailure(Model& m, int k, const GroupSearch& r) {
  switch (r.code) {
    case GroupSearch::Done: return;
    case GroupSearch::LogUnopened: m.log.unopened("");
    case GroupSearch::ListFull:
      fatal(m.log, -1, "Error: discharge group %d would list %lld surfaces, more than the %d its record holds\n", k,
            r.needed, DischargeGroup::MaxSurfaces);
    case GroupSearch::NoMemory:
      fatal(m.log, -1, "Error: no memory for the surface list of discharge group %d\n", k);
    case GroupSearch::NoBoundary:
      fatal(m.log, 1,
            "Error: discharge group %d has its point x = %lf, y = %lf on a block edge that is joined to another "
            "block, no boundary of the grid: its water would not cross the boundary there. Lay the group on the "
            "edge where the river enters or leaves the grid%s\n",
            k, r.x, r.y, k <= 2 && (k == 1 ? m.ctl.F314Value1 : m.ctl.F314Value2) == 1 ? autoGroupAdvice : "");
  }
}

}  // namespace

int FindGroupSurfaces(Model& m, int k) {
  if (k < 1 || k > 9) return -1;
  const MeshView v = makeMeshView(m, m.grid);
  raiseSearchFailure(m, k, searchGroup(m, v, k));
  return 0;
}

int InterpolateBoundary(Model& m) {
  // The view of the grid just generated (the model's own may still show
  // the grid before it).
  const MeshView v = makeMeshView(m, m.grid);
  const long long cells = std::min<long long>(m.grid.NoCells, static_cast<long long>(m.Cgroup.size()) - 1);
  if (cells > 0) std::fill(m.Cgroup.data() + 1, m.Cgroup.data() + 1 + cells, 0);

  std::array<GroupSearch, 10> outcome{};
  const bool parallel = threadsRequested(m) && m.ctl.F269Value1 != 1;
#pragma omp parallel for schedule(static) if (parallel)
  for (int k = 1; k <= 9; ++k) {
    DischargeGroup& g = m.flow.groups[k];
    if (std::fabs(g.discharge) <= Tiny || g.xyno < 1) continue;
    g.surfaces = 0;
    outcome[k] = searchGroup(m, v, k);
  }
  for (int k = 1; k <= 9; ++k) raiseSearchFailure(m, k, outcome[k]);

  m.grid.BoundaryInterpolationNeeded = 0;
  return 0;
}

}  // namespace nivra
