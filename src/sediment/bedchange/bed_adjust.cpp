// Bed adjustments of a sediment time step (F 144): numerical corrections of
// the grid-point bed levels (or of the step's column bed movement) around
// the bed change.
//
//   1, 3     exchange of bed material across every edge between two wet
//            columns, at a rate set by the bed forms
//   5        smoothing of the column bed movement Bedmove before the change
//   6        slope transport inside every grid cell, towards its low corners
//   9 .. 12  removal of isolated peaks (9, 10) and Laplacian smoothing (11, 12)
//
// The points move in place in the visiting order (i outer, j inner), so a
// later point sees the levels an earlier one left.
//
// Every adjustment moves bed, never makes or loses it: a point gives to a
// neighbour what the stacks around it hold (pointMove, the layer-tracking
// move of the slides), and the neighbour rises by the same volume over its
// own area; mode 5 moves bed between columns (columnMove). So the grid, the
// layer stacks and the water keep the same sand, with several sizes too.
// Where the points' areas are equal this is the rule of each mode as it
// stands; on the edges of the grid, where a point stands for less area,
// the receiving point rises by the volume given, not by the level given
// (mode 3 takes mode 1's weights, and mode 5 smooths the differences of
// the movements instead of adding the neighbours' movements, each edge once
// a pass and never up to a higher column). A point gives no more than the
// bed over its non-erodible level.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/physics.h"
#include "model/plan_vector.h"
#include "sediment/bed/bed_columns.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/bed/bed_stack_moves.h"

namespace nivra {

namespace {

constexpr double BedFormTime = 3.65;         // modes 1 and 3: time scale of the bed forms per unit depth
constexpr double RateGuard = 1e-10;          // mode 1: keeps the time scale finite in still water
constexpr double ShortestTimeSteps = 20.0;   // mode 1: the time scale is at least this many steps
constexpr double SlopeTransport = 0.6;       // mode 6: transport per unit concentration at the critical shear
constexpr double StillMovement = 1e-12;      // mode 5: a column moving less stays as it is

// ---- grid points and columns ----

double bed(const Model& m, int i, int j) { return m.Zgrid(i, j, 1); }

double planSpeed(const Model& m, int c) { return std::hypot(m.Cxvel[c], m.Cyvel[c]); }

// ---- modes 1 and 3: exchange across the edges between columns ----

// One edge between the bottom cells c1 and c2, running from P to Q.
struct Edge {
  int c1, c2;
  int pi, pj, qi, qj;
};

// Mode 1: time scale of the bed forms of the column of bottom cell c (s).
double formTimeScale(const Model& m, int c) {
  const double carried = 2.0 * m.Ckdist[c] * planSpeed(m, c) * m.ctl.F26Value * m.Cconc(0, c);
  return m.Bformheight[m.Cbedcell[c]] * BedFormTime * depthFrom(m, c) / (carried + RateGuard);
}

// Mode 3: the part of the level difference the column of c evens out in a step.
double formRate(const Model& m, int c) {
  const double carried = m.Ckdist[c] * planSpeed(m, c) * m.ctl.TimeStep * m.Cconc(0, c);
  const double bedFace = m.Farea[m.Csurfb[c]] * (2.0 * BedFormTime) * depthFrom(m, c) * m.ctl.F26Value;
  return m.Bformheight[m.Cbedcell[c]] * 4.0 * carried / (bedFace + Tiny);
}

// The level difference the edge evens out in a step: P goes down by
// delta AQ / (AP + AQ) and Q up by delta AP / (AP + AQ), the higher point
// giving to the lower one, so the volume stays.
void exchangeAcross(Model& m, const Block& blk, int mode, const Edge& e) {
  const double v = m.ctl.BedAdjustValue, dt = m.ctl.TimeStep;
  const double zP = bed(m, e.pi, e.pj), zQ = bed(m, e.qi, e.qj);
  double delta = 0.0;
  if (mode == 1) {
    const double T = std::max(0.5 * (formTimeScale(m, e.c1) + formTimeScale(m, e.c2)), ShortestTimeSteps * dt);
    delta = (zP - zQ) * v * dt / T;
  } else {
    delta = v * 0.5 * (zP - zQ) * (formRate(m, e.c1) + formRate(m, e.c2));
  }
  const GridPoint P{e.pi, e.pj}, Q{e.qi, e.qj};
  const double AP = pointArea(m, P.i, P.j), AQ = pointArea(m, Q.i, Q.j);
  if (delta > 0.0) pointMove(m, blk, P, Q, delta * AQ / (AP + AQ));
  if (delta < 0.0) pointMove(m, blk, Q, P, -delta * AP / (AP + AQ));
}

// The moving block after block k that holds cell c; 0 for none.
int laterBlockHolding(const Model& m, int k, int c) {
  for (int b : bedMovingBlocks(m.grid))
    if (b > k && c >= m.grid.blocks[b].cellstart && c <= m.grid.blocks[b].cellend) return b;
  return 0;
}

// The edges on a border of block k (the grid lines i of its west and east
// borders, or the lines j of its south and north ones) across which a block
// joined to it lies: each such edge once, from the first of its two
// blocks. Its points move with their copies in the other block.
void exchangeAcrossJoins(Model& m, int k, int mode, bool lineI) {
  using enum MeshView::Direction;
  const Block& blk = m.grid.blocks[k];
  const int first = lineI ? blk.jstart : blk.istart, last = lineI ? blk.jend : blk.iend;
  for (const bool low : {true, false})
    for (int n = first; n <= last; ++n) {
      const int i = lineI ? (low ? blk.istart : blk.iend) : n, j = lineI ? n : (low ? blk.jstart : blk.jend);
      const int c1 = bottomCellAt(m, i, j);
      const int across = sideCell(m, lineI ? (low ? West : East) : (low ? South : North), c1);
      if (c1 <= 0 || across <= 0 || laterBlockHolding(m, k, across) == 0) continue;
      const int c2 = columnBottom(m.mesh, across);
      if (lineI)
        exchangeAcross(m, blk, mode, {c1, c2, low ? i - 1 : i, j, low ? i - 1 : i, j - 1});
      else
        exchangeAcross(m, blk, mode, {c1, c2, i, low ? j - 1 : j, i - 1, low ? j - 1 : j});
    }
}

// Loop A: the edges between columns (i, j) and (i + 1, j) on grid line i;
// loop B: those between (i, j) and (i, j + 1) on grid line j. Every edge
// of loop A before any of loop B; in each loop the edges of a join between
// blocks after those inside the blocks.
void exchangeAlongGridLines(Model& m, int mode) {
  for (bool lineI : {true, false}) {
    for (int k : bedMovingBlocks(m.grid)) {
      const Block& blk = m.grid.blocks[k];
      for (int i = blk.istart; i <= blk.iend - (lineI ? 1 : 0); ++i)
        for (int j = blk.jstart; j <= blk.jend - (lineI ? 0 : 1); ++j) {
          const int c1 = bottomCell(m, i, j);
          const int c2 = lineI ? bottomCell(m, i + 1, j) : bottomCell(m, i, j + 1);
          if (c1 <= 0 || c2 <= 0) continue;
          if (lineI)
            exchangeAcross(m, blk, mode, {c1, c2, i, j, i, j - 1});
          else
            exchangeAcross(m, blk, mode, {c1, c2, i, j, i - 1, j});
        }
    }
    if (m.grid.NoConnections > 0)
      for (int k : bedMovingBlocks(m.grid)) exchangeAcrossJoins(m, k, mode, lineI);
  }
}

// ---- mode 5: smoothing of the column bed movement ----

// A column that moves in this step (a still one, or a missing one, takes
// no part in the smoothing).
bool movingColumn(const Model& m, int b) {
  return b > 0 && m.Bcellt[b] > 0 && m.Barea[b] > 0.0 && std::fabs(m.Bedmove[b]) > StillMovement;
}

// Whether bed from column `from` to column `to` goes up a slope: `to`
// stands higher. The smoothing never carries bed up, so a trench or a pool
// keeps the deposit it traps.
bool upSlope(const Model& m, std::pair<int, int> from, std::pair<int, int> to) {
  return meanCornerBed(m, to.first, to.second) > meanCornerBed(m, from.first, from.second);
}

// Column b takes v/8 of the difference of each moving neighbour's movement
// from its own: the bed it gains the neighbour gives (or the other way
// round), stacks and movements alike, so the smoothing moves bed and makes
// none. A pass evens out each edge between two columns once: at the visit
// of the later of the two, whose earlier neighbours (one step back along
// i and along j in the pass's direction) have had their turn, so a column
// moves v/8 of its differences a pass, as the factor says.
void smoothColumnMove(Model& m, int block, int i, int j, int back) {
  const int b = columnAt(m, i, j);
  if (!movingColumn(m, b)) return;
  for (auto [di, dj] : {std::pair{back, 0}, {0, back}}) {
    // The column beside, across a join where the block ends there.
    int ni = i + di, nj = j + dj, n = columnAt(m, ni, nj);
    if (n == 0)
      if (const GridCell across = cellBeside(m, block, i, j, di, dj); across.block != 0)
        ni = across.i, nj = across.j, n = columnAt(m, ni, nj);
    if (n == b || !movingColumn(m, n)) continue;
    const double d = m.ctl.BedAdjustValue * 0.125 * (m.Bedmove[n] - m.Bedmove[b]);
    if (upSlope(m, d > 0.0 ? std::pair{ni, nj} : std::pair{i, j}, d > 0.0 ? std::pair{i, j} : std::pair{ni, nj})) continue;
    const int giver = d > 0.0 ? n : b, taker = d > 0.0 ? b : n;
    const double thickness = d > 0.0 ? d * m.Barea[b] / m.Barea[n] : -d;
    const double moved = columnMove(m, giver, taker, thickness);
    m.Bedmove[giver] -= moved / m.Barea[giver];
    m.Bedmove[taker] += moved / m.Barea[taker];
  }
}

void smoothBedMovement(Model& m) {
  m.Bedmove[0] = 0.0;  // a missing neighbour moves nothing
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) smoothColumnMove(m, k, i, j, -1);
    for (int i = blk.iend; i >= blk.istart; --i)
      for (int j = blk.jend; j >= blk.jstart; --j) smoothColumnMove(m, k, i, j, 1);
  }
}

// ---- mode 6: slope transport inside a grid cell ----

// Bed thickness the column of cell c can give: its layer 1 (0 without one).
double layerOneThickness(const Model& m, int c) {
  const int b = m.Cbedcell[c];
  if (m.BSedDistrib.extent(0) < 2 || static_cast<size_t>(b) >= m.BSedDistrib.extent(2)) return 0.0;
  return m.BSedDistrib(1, 0, b);
}

// Bed thickness moved down the slope in the grid cell of bottom cell c
// within a step; none under still water (no shear to move the grains).
double slopeShift(const Model& m, int c) {
  const ControlVars& ctl = m.ctl;
  const double tau = bedShear(std::max(m.Ckinen[c], 0.0));
  if (tau <= 0.0) return 0.0;
  const double nz = m.Fvec_z[m.Csurfb[c]];
  const double sine = std::sqrt(std::max(1.0 - nz * nz, 0.0));
  double E = 0.0;
  for (int k = 1; k <= ctl.NoSizes; ++k) {
    const double critical = std::fabs(ctl.F11Value2) * WaterWeight * (ctl.SedDensity - 1.0) * ctl.SedDiameter[k];
    E += SlopeTransport / std::sqrt(tau / critical) * sine * m.Cconc(k, c);
  }
  const double M = ctl.TimeStep * 2.0 / ctl.F26Value * planSpeed(m, c) * m.Ckdist[c] * E;
  return std::min(M, layerOneThickness(m, c));
}

// The volumes the corners of the cell of bottom cell c at (i, j) take
// (negative: give) when each moves by its cosine towards the slope times
// M, the side that would move more cut to what the other moves, so that
// the corners give what they take.
std::array<double, 4> cornerVolumes(const Model& m, const std::array<GridPoint, 4>& corner, int c, double M) {
  const int s = m.Csurfb[c];
  std::array<double, 4> V{};
  for (int k = 0; k < 4; ++k) {
    const GridPoint p = corner[k];
    const double a = vectorCosine(m.Fvec_x[s], m.Fvec_y[s], m.Xgrid(p.i, p.j) - m.Cxcenter[c],
                                  m.Ygrid(p.i, p.j) - m.Cycenter[c]);
    V[k] = a * M * 0.25 * pointArea(m, p.i, p.j);
  }
  if (!balanceMoves(V, {1.0, 1.0, 1.0, 1.0})) return {};
  return V;
}

// The volumes go round the cell's edges, corner k to corner k + 1: the
// flows that leave every corner its volume, the least of them all (the
// circulation at the median of the partial sums).
std::array<double, 4> edgeFlows(const std::array<double, 4>& V) {
  std::array<double, 4> S{0.0, V[1], V[1] + V[2], V[1] + V[2] + V[3]};
  std::array<double, 4> sorted = S;
  std::sort(sorted.begin(), sorted.end());
  const double t = 0.5 * (sorted[1] + sorted[2]);
  std::array<double, 4> f{};
  for (int k = 0; k < 4; ++k) f[k] = t - S[k];
  return f;
}

// The shifts are those of the bed the step left, all taken before any
// moves: a column that received bed from a neighbour holds it under its
// top layer, which would otherwise stop its own shift.
void slopeTransport(Model& m) {
  std::vector<double> shift(static_cast<size_t>(std::max(m.grid.NoColumns, 0)) + 1, 0.0);
  const auto column = [&m, &shift](int c) { return std::clamp(m.Cbedcell[c], 0, static_cast<int>(shift.size()) - 1); };
  forEachMovingColumn(m, true, [&](const Block&, int, int, int c) { shift[column(c)] = slopeShift(m, c); });
  forEachMovingColumn(m, true, [&](const Block& blk, int i, int j, int c) {
    const double M = shift[column(c)];
    if (!(M > 0.0)) return;
    const std::array<GridPoint, 4> corner{GridPoint{i, j}, {i, j - 1}, {i - 1, j - 1}, {i - 1, j}};
    const std::array<double, 4> f = edgeFlows(cornerVolumes(m, corner, c, M));
    for (int k = 0; k < 4; ++k) {
      const GridPoint p = corner[k], q = corner[(k + 1) % 4];
      if (f[k] > 0.0) pointMove(m, blk, p, q, 4.0 * f[k] / pointArea(m, p.i, p.j));
      if (f[k] < 0.0) pointMove(m, blk, q, p, -4.0 * f[k] / pointArea(m, q.i, q.j));
    }
  });
}

// ---- modes 9 to 12: peaks and smoothing ----
// A point's neighbours on the grid lines are found step by step, across a
// join into the block joined there, so that a joined point and the points
// beside a join are treated as inside one block; a joined point is treated
// once, at its leading copy.

// The bottom cells of the grid cells around point p and around its copies.
struct CellsAround {
  std::array<int, JoinedCopies::Most * 4 + 4> c{};
  int n = 0;
};
CellsAround cellsAround(const Model& m, GridPoint p) {
  CellsAround a;
  forPointAndCopies(m, p.i, p.j, [&](GridPoint q) {
    for (auto [ci, cj] : {std::pair{q.i, q.j}, {q.i + 1, q.j}, {q.i, q.j + 1}, {q.i + 1, q.j + 1}})
      if (const int c = bottomCell(m, ci, cj); c > 0 && a.n < static_cast<int>(a.c.size())) a.c[a.n++] = c;
  });
  return a;
}

// Whether the four grid cells around point p all have columns.
bool wetAllAround(const Model& m, GridPoint p) { return cellsAround(m, p).n == 4; }

// Whether `steps` steps (di, dj) from p lead to grid points.
bool stepsLead(const Model& m, int block, GridPoint p, int di, int dj, int steps) {
  for (int k = 0; k < steps; ++k) {
    const GridStep s = stepAlongGrid(m, block, p, di, dj);
    if (s.block == 0) return false;
    block = s.block, p = s.to;
  }
  return true;
}

// Whether point p lies where the walk treats points: two steps towards the
// lower i and j and `inset` towards the higher ones lead to grid points.
bool insideWalk(const Model& m, int block, GridPoint p, int inset) {
  return stepsLead(m, block, p, -1, 0, 2) && stepsLead(m, block, p, 0, -1, 2) && stepsLead(m, block, p, 1, 0, inset) &&
         stepsLead(m, block, p, 0, 1, inset);
}

constexpr std::array<std::pair<int, int>, 4> LineSteps = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// Lowers point p by v times its height above the mean of its four
// neighbours on the grid lines, a quarter to each of them (a point below
// the mean is raised by what they give it).
void levelPoint(Model& m, int block, GridPoint p) {
  std::array<GridStep, 4> n{};
  double mean = 0.0;
  for (int k = 0; k < 4; ++k) {
    n[k] = stepAlongGrid(m, block, p, LineSteps[k].first, LineSteps[k].second);
    mean += 0.25 * bed(m, n[k].to.i, n[k].to.j);
  }
  const double d = (bed(m, p.i, p.j) - mean) * m.ctl.BedAdjustValue;
  const double Ap = pointArea(m, p.i, p.j);
  for (const GridStep& s : n) {
    const Block& blk = m.grid.blocks[s.block];
    if (d > 0.0) pointMove(m, blk, s.from, s.to, 0.25 * d);
    if (d < 0.0) pointMove(m, blk, s.to, s.from, -0.25 * d * Ap / pointArea(m, s.to.i, s.to.j));
  }
}

// Mode 10: every neighbour lies below the point; mode 9 besides: every
// neighbour lies below the next point beyond it on the same grid line too.
bool isPeak(const Model& m, int block, GridPoint p, bool valleyAround) {
  const double z = bed(m, p.i, p.j);
  for (auto [di, dj] : LineSteps) {
    const GridStep s = stepAlongGrid(m, block, p, di, dj);
    const double n = bed(m, s.to.i, s.to.j);
    if (!(n < z)) return false;
    if (!valleyAround) continue;
    const GridStep beyond = stepAlongGrid(m, s.block, s.to, di, dj);
    if (!(n < bed(m, beyond.to.i, beyond.to.j))) return false;
  }
  return true;
}

// Mode 12: the diagnostic value of the columns of the four grid cells
// around the point above v (in magnitude on the forward pass).
bool markedAllAround(const Model& m, GridPoint p, bool magnitude) {
  const CellsAround a = cellsAround(m, p);
  for (int k = 0; k < a.n; ++k) {
    const double d = m.Bdebug[m.Cbedcell[a.c[k]]];
    if (!((magnitude ? std::fabs(d) : d) > m.ctl.BedAdjustValue)) return false;
  }
  return true;
}

bool treatPoint(const Model& m, int mode, bool forward, int block, GridPoint p) {
  switch (mode) {
    case 9: return isPeak(m, block, p, true);
    case 10: return isPeak(m, block, p, false);
    case 12: return markedAllAround(m, p, forward);
    default: return true;
  }
}

void levelIfTreated(Model& m, int mode, bool forward, int block, GridPoint p, int inset) {
  if (!leadsItsCopies(m, p.i, p.j) || !insideWalk(m, block, p, inset) || !wetAllAround(m, p)) return;
  if (treatPoint(m, mode, forward, block, p)) levelPoint(m, block, p);
}

void levelPoints(Model& m, int mode) {
  const int inset = mode == 9 ? 2 : 1;  // mode 9 looks two points beyond
  const bool backward = mode == 11 || mode == 12;
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) levelIfTreated(m, mode, true, k, {i, j}, inset);
    if (!backward) continue;
    for (int i = blk.iend; i >= blk.istart - 1; --i)
      for (int j = blk.jend; j >= blk.jstart - 1; --j) levelIfTreated(m, mode, false, k, {i, j}, inset);
  }
}

}  // namespace

int bedAdjust(Model& m) {
  switch (m.ctl.BedAdjustMode) {
    case 1:
    case 3: exchangeAlongGridLines(m, m.ctl.BedAdjustMode); break;
    case 5: smoothBedMovement(m); break;
    case 6: slopeTransport(m); break;
    case 9:
    case 10:
    case 11:
    case 12: levelPoints(m, m.ctl.BedAdjustMode); break;
    default: break;
  }
  return 0;
}

}  // namespace nivra
