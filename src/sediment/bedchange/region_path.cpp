// The path of the main flow through block 1 (F 371 from 48 on) and what
// follows it: the Froude levels of its cross-sections (F 407) and the depth
// margins along it for the surface field solver (F 351 = 2).
//
// The walk starts at the column of the largest discharge on the first line
// and steps to a free side neighbour: the one the flow runs to (its
// direction times its discharge), or the deepest one where that is deeper
// than F 420. A column on the path gets its mean bed level plus t as region
// level and so is no longer free; a dead end steps back along the path.
// With F 423 the side (and diagonal) neighbours of every path column are
// raised as well; they stay free until the walk stands on them (were the
// raised level to mark them as taken, the walk could never leave its start).
#include <algorithm>
#include <cmath>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/physics.h"
#include "sediment/bed/bed_columns.h"
#include "sediment/bedchange/region_levels.h"

namespace nivra {

namespace {

constexpr double OnPathBelow = -10.0;    // a column whose region level is not below this is taken
constexpr double OffPath = -100.0;       // region level of a column taken off the end of the path
constexpr double NoChoice = -1e8;        // scores and depths must lie above this to be chosen
constexpr double FlowAhead = 0.1;        // largest direction term a candidate's score takes
constexpr int MostSteps = 20000;         // a walk that circles ends after this many steps
constexpr double NeighbourShare = 0.8;   // share of t the neighbours of a path column get (F 423)
constexpr double FroudeExponent = 0.4;

// Discharge per unit width of column (i, j): sum of |u| times the half
// heights of its cells (0 without cells).
double columnDischarge(const Model& m, int i, int j) {
  double q = 0.0;
  for (int x : cellsUp(m.mesh, bottomCell(m, i, j))) q += std::hypot(m.Cxvel[x], m.Cyvel[x]) * m.Ckdist[x];
  return q;
}

bool inBlock(const Block& blk, int i, int j) {
  return i >= blk.istart && i <= blk.iend && j >= blk.jstart && j <= blk.jend;
}

// Line j of the first line of block 1 where the walk starts.
int startColumn(const Model& m) {
  const Block& blk = m.grid.blocks[1];
  int start = blk.jend;  // without flow
  double largest = 0.0;
  for (int j = blk.jstart; j <= blk.jend; ++j)
    if (const double q = columnDischarge(m, blk.istart, j); q > largest) largest = q, start = j;
  return start;
}

struct Step {
  int i = 0, j = 0;
  bool found = false;
};

// Whether column b may still take a place on the path: its region level
// is unset. The neighbours that F 423 raises around the path stay free as
// long as the walk has not stood on them.
bool isFree(const Model& m, int b) {
  if (m.ctl.F423Option > 0) return !m.sed.RegionPathWalked[b];
  return m.BregionLevel[b] < OnPathBelow;
}

// The next column from (i, j) at path position k, among the free south,
// east, north and west neighbours in block 1 (the lowest number on ties).
Step nextColumn(const Model& m, int i, int j, int k) {
  const Block& blk = m.grid.blocks[1];
  const int c = bottomCell(m, i, j), top = columnTop(m.mesh, c);
  const double U = m.Cxvel[top], V = m.Cyvel[top];
  Step byFlow, byDepth;
  double bestScore = NoChoice, bestDepth = NoChoice;
  for (auto [ci, cj] : {std::pair{i, j - 1}, {i + 1, j}, {i, j + 1}, {i - 1, j}}) {
    const int b = columnAt(m, ci, cj);
    if (!inBlock(blk, ci, cj) || b <= 0 || !isFree(m, b)) continue;
    const int cc = bottomCell(m, ci, cj);
    const double dir = (m.Cxcenter[cc] - m.Cxcenter[c]) * U + (m.Cycenter[cc] - m.Cycenter[c]) * V;
    const double score = std::min(dir, FlowAhead) * columnDischarge(m, ci, cj);
    if (score > bestScore) bestScore = score, byFlow = {ci, cj, true};
    if (k > 0 && m.Bdepth[b] > bestDepth) bestDepth = m.Bdepth[b], byDepth = {ci, cj, true};
  }
  return byDepth.found && bestDepth > m.ctl.F420Value ? byDepth : byFlow;
}

// A step of the walk at position k: the column takes its place on the path.
void takeColumn(Model& m, int i, int j, int k, double t) {
  auto& path = m.sed.RegionPath;
  const int b = columnAt(m, i, j);
  path[k] = b;
  m.sed.RegionPathWalked[b] = 1;
  const double zc = meanCornerBed(m, i, j);
  m.BregionLevel[b] = zc + t;
  if (m.ctl.F423Option > 0) raiseAroundColumn(m, i, j, zc, t);
  if (m.ctl.F423Option > 2 && k > 0) m.BregionLevel[path[k - 1]] = std::max(m.BregionLevel[path[k - 1]], zc + t);
}

// ---- the cross-section of a path column (F 407) ----

// A section of wet columns through (i0, j0) along i or along j.
struct Section {
  bool alongI;
  int first, last;        // the run of wet columns
  double A = 0.0, Q = 0.0, B = 0.0;  // wetted area (m2), discharge (m3/s), width term (m)
};

bool wetAt(const Model& m, bool alongI, int i0, int j0, int x) {
  return alongI ? bottomCell(m, x, j0) > 0 : bottomCell(m, i0, x) > 0;
}

double faceArea(const Model& m, int s) { return s > 0 ? m.Farea[s] : 0.0; }
double faceFlux(const Model& m, int s) { return s > 0 ? m.Fflux[s] : 0.0; }

// The wet run through (i0, j0) (going down no lower than grid line 2) and
// the sums over the cells below the top of each of its columns: the faces
// across the run (south and north along i, east and west along j).
Section section(const Model& m, bool alongI, int i0, int j0) {
  const MeshView& v = m.mesh;
  const int centre = alongI ? i0 : j0;
  Section s{alongI, centre, centre};
  while (s.first - 1 >= 2 && wetAt(m, alongI, i0, j0, s.first - 1)) --s.first;
  while (wetAt(m, alongI, i0, j0, s.last + 1)) ++s.last;
  const int d1 = alongI ? MeshView::South : MeshView::East, d2 = alongI ? MeshView::North : MeshView::West;
  for (int x = s.first; x <= s.last; ++x) {
    const int c = alongI ? bottomCell(m, x, j0) : bottomCell(m, i0, x), top = columnTop(v, c);
    for (int y : cellsUp(v, c)) {
      if (y == top) break;
      s.A += 0.5 * (faceArea(m, v.surf[d1][y]) + faceArea(m, v.surf[d2][y]));
      s.Q += 0.5 * (faceFlux(m, v.surf[d1][y]) + faceFlux(m, v.surf[d2][y]));
    }
    s.B += alongI ? m.Cidist[top] : m.Cjdist[top];
  }
  s.Q = std::fabs(s.Q) * LitresToCubicMetres;
  return s;
}

void raiseSupercriticalSection(Model& m, int b) {
  const int i0 = m.Bkooi[b], j0 = m.Bkooj[b];
  const int c = bottomCell(m, i0, j0);
  if (c <= 0) return;  // a dry path column has no section
  const Section si = section(m, true, i0, j0), sj = section(m, false, i0, j0);
  const Section& s = si.Q > sj.Q ? si : sj;
  const int top = columnTop(m.mesh, c);
  double depth = 0.0;
  for (int y : cellsUp(m.mesh, c))
    if (y != top) depth += 2.0 * m.Ckdist[y];
  const double zb = m.Czcenter[c] - m.Ckdist[c];
  const double Fr = (s.Q / (s.A + Tiny)) / std::sqrt(Gravity * s.A / (s.B + Tiny));
  if (!(Fr > 1.0)) return;
  for (int x = s.first; x <= s.last; ++x) {
    const int bx = s.alongI ? columnAt(m, x, j0) : columnAt(m, i0, x);
    if (bx > 0) m.BregionLevel[bx] = zb + depth * std::pow(Fr, FroudeExponent);
  }
}

}  // namespace

void mainFlowPath(Model& m, double t) {
  ControlVars& c = m.ctl;
  if (c.F420Value < 0.0) c.F420Value = 10.0 * c.MinDepth;  // once: the value stays for the run
  const Block& blk = m.grid.blocks[1];
  auto& path = m.sed.RegionPath;
  const int cleared = std::clamp(5 * blk.iend, 0, SedimentState::RegionPathLength);
  std::fill_n(path.begin(), cleared, 0);
  const int positions = std::clamp(blk.iend * blk.jend, 0, SedimentState::RegionPathLength);
  m.sed.RegionPathWalked.assign(std::max<size_t>(m.BregionLevel.size(), 1), 0);
  int i = blk.istart, j = startColumn(m);
  int k = 0, reached = 0, steps = 0;
  bool lastLine = false;
  while (k < positions && columnAt(m, i, j) > 0) {
    takeColumn(m, i, j, k, t);
    if (i == blk.iend) {
      lastLine = true;
      break;
    }
    if (const Step next = nextColumn(m, i, j, k); next.found) {
      i = next.i, j = next.j;
      reached = std::max(reached, ++k);
    } else {
      if (k == 0) break;
      --k;  // a dead end: back to the column before
      i = m.Bkooi[path[k]], j = m.Bkooj[path[k]];
    }
    if (++steps > MostSteps) break;
  }
  if (!lastLine || k == 0) return;
  // What the walk left beyond its end, from dead ends, is no path.
  for (int p = k + 1; p <= reached && p < SedimentState::RegionPathLength; ++p) {
    if (path[p] > 0) m.BregionLevel[path[p]] = OffPath;
    path[p] = 0;
  }
}

void raiseAroundColumn(Model& m, int i, int j, double zc, double t) {
  const double level = NeighbourShare * t + zc;
  auto raise = [&](int ci, int cj) {
    if (const int b = columnAt(m, ci, cj); b > 0) m.BregionLevel[b] = std::max(m.BregionLevel[b], level);
  };
  for (auto [ci, cj] : {std::pair{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}}) raise(ci, cj);
  if (m.ctl.F423Option > 1)
    for (auto [ci, cj] : {std::pair{i - 1, j - 1}, {i + 1, j - 1}, {i - 1, j + 1}, {i + 1, j + 1}}) raise(ci, cj);
}

void froudeSectionLevels(Model& m) {
  for (int b : m.sed.RegionPath) {
    if (b < 1) break;
    raiseSupercriticalSection(m, b);
  }
}

void pathDepthMargins(Model& m, int T) {
  if (m.BpathDepthMargin.null() || m.grid.NoBlocks < 1) return;
  const int entries = std::clamp(5 * m.grid.blocks[1].iend, 0, SedimentState::RegionPathLength);
  for (int p = 0; p < entries; ++p) {
    const int b = m.sed.RegionPath[p];
    if (b == 0) break;
    const int c = bottomCell(m, m.Bkooi[b], m.Bkooj[b]);
    if (c <= 0) break;
    const int top = columnTop(m.mesh, c);
    m.BpathDepthMargin[b] = T + (m.Czcenter[c] - m.Ckdist[c]) - (m.Czcenter[top] + m.Ckdist[top]);
  }
}

}  // namespace nivra
