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
// the movements instead of adding the neighbours' movements).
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
#include "sediment/slides/sand_slide.h"

namespace nivra {

namespace {

constexpr double BedFormTime = 3.65;         // modes 1 and 3: time scale of the bed forms per unit depth
constexpr double RateGuard = 1e-10;          // mode 1: keeps the time scale finite in still water
constexpr double ShortestTimeSteps = 20.0;   // mode 1: the time scale is at least this many steps
constexpr double SlopeTransport = 0.6;       // mode 6: transport per unit concentration at the critical shear
constexpr double StillMovement = 1e-12;      // mode 5: a column moving less stays as it is

// ---- grid points and columns ----

double& bed(Model& m, int i, int j) { return m.Zgrid(i, j, 1); }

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

// Loop A: the edges between columns (i, j) and (i + 1, j) on grid line i;
// loop B: those between (i, j) and (i, j + 1) on grid line j. Every edge
// of loop A before any of loop B.
void exchangeAlongGridLines(Model& m, int mode) {
  for (bool lineI : {true, false})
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
}

// ---- mode 5: smoothing of the column bed movement ----

// A column that moves in this step (a still one, or a missing one, takes
// no part in the smoothing).
bool movingColumn(const Model& m, int b) {
  return b > 0 && m.Bcellt[b] > 0 && m.Barea[b] > 0.0 && std::fabs(m.Bedmove[b]) > StillMovement;
}

// Column b takes v/8 of the difference of each moving neighbour's movement
// from its own: the bed it gains the neighbour gives (or the other way
// round), stacks and movements alike, so the smoothing moves bed and makes
// none.
void smoothColumnMove(Model& m, int i, int j) {
  const int b = columnAt(m, i, j);
  if (!movingColumn(m, b)) return;
  for (auto [ni, nj] : {std::pair{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}}) {
    const int n = columnAt(m, ni, nj);
    if (n == b || !movingColumn(m, n)) continue;
    const double d = m.ctl.BedAdjustValue * 0.125 * (m.Bedmove[n] - m.Bedmove[b]);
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
      for (int j = blk.jstart; j <= blk.jend; ++j) smoothColumnMove(m, i, j);
    for (int i = blk.iend; i >= blk.istart; --i)
      for (int j = blk.jend; j >= blk.jstart; --j) smoothColumnMove(m, i, j);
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

// Whether the four grid cells around point (i, j) all have columns.
bool wetAllAround(const Model& m, int i, int j) {
  return bottomCell(m, i, j) > 0 && bottomCell(m, i + 1, j) > 0 && bottomCell(m, i, j + 1) > 0 &&
         bottomCell(m, i + 1, j + 1) > 0;
}

// Lowers point (i, j) by v times its height above the mean of its four
// neighbours on the grid lines, a quarter to each of them (a point below
// the mean is raised by what they give it).
void levelPoint(Model& m, const Block& blk, int i, int j) {
  const double mean = 0.25 * (bed(m, i + 1, j) + bed(m, i - 1, j) + bed(m, i, j + 1) + bed(m, i, j - 1));
  const double d = (bed(m, i, j) - mean) * m.ctl.BedAdjustValue;
  const GridPoint p{i, j};
  const double Ap = pointArea(m, i, j);
  for (auto [ni, nj] : {std::pair{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}}) {
    const GridPoint n{ni, nj};
    if (d > 0.0) pointMove(m, blk, p, n, 0.25 * d);
    if (d < 0.0) pointMove(m, blk, n, p, -0.25 * d * Ap / pointArea(m, ni, nj));
  }
}

// Mode 10: every neighbour lies below the point; mode 9 besides: every
// neighbour lies below the next point beyond it on the same grid line too.
bool isPeak(Model& m, int i, int j, bool valleyAround) {
  const double z = bed(m, i, j);
  for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    const double n = bed(m, i + di, j + dj);
    if (!(n < z)) return false;
    if (valleyAround && !(n < bed(m, i + 2 * di, j + 2 * dj))) return false;
  }
  return true;
}

// Mode 12: the diagnostic value of the columns of the four grid cells
// around the point above v (in magnitude on the forward pass).
bool markedAllAround(const Model& m, int i, int j, bool magnitude) {
  for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}}) {
    const double d = m.Bdebug[m.Cbedcell[bottomCell(m, ci, cj)]];
    if (!((magnitude ? std::fabs(d) : d) > m.ctl.BedAdjustValue)) return false;
  }
  return true;
}

bool treatPoint(Model& m, int mode, bool forward, int i, int j) {
  switch (mode) {
    case 9: return isPeak(m, i, j, true);
    case 10: return isPeak(m, i, j, false);
    case 12: return markedAllAround(m, i, j, forward);
    default: return true;
  }
}

void levelPoints(Model& m, int mode) {
  const int inset = mode == 9 ? 2 : 1;  // mode 9 looks two points beyond
  const bool backward = mode == 11 || mode == 12;
  for (int k : bedMovingBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    const int i0 = blk.istart + 1, i1 = blk.iend - inset, j0 = blk.jstart + 1, j1 = blk.jend - inset;
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j)
        if (wetAllAround(m, i, j) && treatPoint(m, mode, true, i, j)) levelPoint(m, blk, i, j);
    if (!backward) continue;
    for (int i = i1; i >= i0; --i)
      for (int j = j1; j >= j0; --j)
        if (wetAllAround(m, i, j) && treatPoint(m, mode, false, i, j)) levelPoint(m, blk, i, j);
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
