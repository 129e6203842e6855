// The bed change of a time step: the bed-level change of every water
// column (Bedmove, m) goes to the four grid points at its corners, in
// shares that keep the volume. A corner point is shared by up to four
// columns, so a corner's weight is the plan area of the columns around it
// (its tributary area times four); a corner that reaches its limit (the
// non-erodible level for erosion, the water depth for deposition when
// F 163 asks) passes what it cannot take on to the other corners in the
// next round. What no corner can take is booked as defect.
//
// The columns are moved one after the other, and each column's corner
// moves are applied at once, so a later column sees the earlier moves in
// its corner limits. Then the adjustments of F 144 and the bank stability
// run, and the closing sequence of every bed-change driver (bed_change_end).
#include <algorithm>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "model/plan_vector.h"
#include "sediment/bed_change.h"
#include "sediment/sediment.h"
#include "sediment/time_loop.h"

namespace nivra {

namespace {

constexpr double SmallestMove = 1e-12;  // a column moving less than this stays
constexpr double RoundsDone = 1e-9;     // remainder at which the distribution rounds stop
constexpr double RestReported = 1e-6;   // remainder that the warning block reports
constexpr double NoLimit = 1000.0;      // a corner limit that no step reaches (m)
constexpr double BdebugSign = 0.03;     // mode 3: a column value counts as signed beyond this

// The corners of column (i, j) in the order the diagnostics number them
// 1..4: NE (i, j), SE (i, j - 1), SW (i - 1, j - 1), NW (i - 1, j), and the
// lower-face corner point of a cell at each of them.
enum Corner { NE, SE, SW, NW };
constexpr int CornerDi[4] = {0, 0, -1, -1}, CornerDj[4] = {0, -1, -1, 0};
constexpr int CornerPoint[4] = {3, 2, 1, 4};

// The eight neighbour columns of a column by their bottom cells (0 = none).
struct Neighbours {
  int e = 0, s = 0, w = 0, n = 0, se = 0, sw = 0, nw = 0, ne = 0;
};

// One column's move in hand.
struct ColumnMove {
  int i = 0, j = 0, b = 0, c = 0;  // position, column, reference cell
  double d = 0.0;                  // Bedmove (m)
  double A = 0.0;                  // plan area (m2), kept positive
  double W[4]{}, w[4]{1.0, 1.0, 1.0, 1.0}, L[4]{}, mv[4]{};  // weights, multipliers, limits, moves
  double rest = 0.0;               // undistributed remainder (m over A)
  int rounds = 0, code = 0;        // completed rounds; 3 odd, 5 even reference cell
  bool erosion() const { return d < 0.0; }
};

int pointI(const ColumnMove& cm, int k) { return cm.i + CornerDi[k]; }
int pointJ(const ColumnMove& cm, int k) { return cm.j + CornerDj[k]; }
double bedAt(const Model& m, const ColumnMove& cm, int k) { return m.Zgrid(pointI(cm, k), pointJ(cm, k), 1); }
double surfaceAt(const Model& m, const ColumnMove& cm, int k) {
  return m.Zgrid(pointI(cm, k), pointJ(cm, k), m.ctl.MaxK);
}

// Neighbour cell of c on side d, 0 for none.
int across(const MeshView& v, int c, int d) {
  if (!v.isCell(c) || !v.nbr[d]) return 0;
  const int n = v.nbr[d][c];
  return v.isCell(n) ? n : 0;
}

// The reference cell of column (i, j): its bottom cell, the top cell for
// grid algorithms with surface reference cells.
int referenceCell(const Model& m, int bottom) {
  return m.ctl.SurfaceLevelFlag == 1 ? columnTop(m.mesh, bottom) : bottom;
}

// The eight neighbours of reference cell c, each walked down to its bottom cell.
Neighbours neighboursOf(const MeshView& v, int c) {
  using D = MeshView::Direction;
  Neighbours n;
  n.e = across(v, c, D::East), n.s = across(v, c, D::South), n.w = across(v, c, D::West), n.n = across(v, c, D::North);
  const auto either = [&](int a, int da, int b2, int db) {
    const int x = across(v, a, da);
    return x != 0 ? x : across(v, b2, db);
  };
  n.se = either(n.s, D::East, n.e, D::South);
  n.sw = either(n.s, D::West, n.w, D::South);
  n.nw = either(n.n, D::West, n.w, D::North);
  n.ne = either(n.n, D::East, n.e, D::North);
  for (int* x : {&n.e, &n.s, &n.w, &n.n, &n.se, &n.sw, &n.nw, &n.ne}) *x = *x ? columnBottom(v, *x) : 0;
  return n;
}

// Plan area of a neighbour: from the block's own area table where the
// position lies inside the block, else from the column tables (0 for none).
double neighbourArea(const Model& m, const Block& blk, int ni, int nj, int cell) {
  if (ni >= blk.istart && ni <= blk.iend && nj >= blk.jstart && nj <= blk.jend) return m.m_armap(ni, nj);
  return m.Barea[m.Cbedcell[cell]];
}

// Corner weights: the plan areas of the columns sharing each corner.
void cornerWeights(const Model& m, const Block& blk, const Neighbours& n, ColumnMove& cm) {
  const int i = cm.i, j = cm.j;
  const double A = cm.A;
  const double e = neighbourArea(m, blk, i + 1, j, n.e), w = neighbourArea(m, blk, i - 1, j, n.w);
  const double s = neighbourArea(m, blk, i, j - 1, n.s), no = neighbourArea(m, blk, i, j + 1, n.n);
  const double se = neighbourArea(m, blk, i + 1, j - 1, n.se), sw = neighbourArea(m, blk, i - 1, j - 1, n.sw);
  const double nw = neighbourArea(m, blk, i - 1, j + 1, n.nw), ne = neighbourArea(m, blk, i + 1, j + 1, n.ne);
  cm.W[NE] = A + e + no + ne;
  cm.W[SE] = A + e + s + se;
  cm.W[SW] = A + w + s + sw;
  cm.W[NW] = A + w + no + nw;
  if (m.ctl.F396Option != 0)
    for (double& W : cm.W) W = 4.0 * A;
}

// Cosine between the plan vector (ax, ay) and the vector from corner k's
// lower-face point of the reference cell to the cell centre (sign +1) or
// from the centre to the point (sign -1).
double cornerCosine(const Model& m, const ColumnMove& cm, int k, double ax, double ay, double sign) {
  const MeshView& v = m.mesh;
  const int p = v.corner[CornerPoint[k]] ? v.corner[CornerPoint[k]][cm.c] : 0;
  if (!v.isPoint(p)) return 0.0;
  return vectorCosine(ax, ay, sign * (m.Cxcenter[cm.c] - v.px[p]), sign * (m.Cycenter[cm.c] - v.py[p]));
}

// Weights by bed level: erosion takes from the high corners, deposition
// fills the low corners first (a larger weight takes a smaller share).
void levelWeighting(const Model& m, ColumnMove& cm) {
  double z[4], zmax = -1e300, zmin = 1e300;
  for (int k = 0; k < 4; ++k) z[k] = bedAt(m, cm, k), zmax = std::max(zmax, z[k]), zmin = std::min(zmin, z[k]);
  const double r = 1.0 / (zmax + Tiny - zmin), c = m.ctl.F205Value2;
  for (int k = 0; k < 4; ++k) cm.W[k] *= (cm.erosion() ? (zmax - z[k]) : (z[k] - zmin)) * r + c;
}

void velocityWeighting(const Model& m, ColumnMove& cm) {
  for (int k = 0; k < 4; ++k) {
    const double cosk = cornerCosine(m, cm, k, m.Cxvel[cm.c], m.Cyvel[cm.c], 1.0);
    if (cosk > 0.0) cm.W[k] *= 1.0 + cosk;
  }
}

// Mode 9: multipliers from the bed normal; the weights stay.
void bedNormalMultipliers(const Model& m, ColumnMove& cm) {
  const int f = m.mesh.surf[MeshView::Bottom] ? m.mesh.surf[MeshView::Bottom][cm.c] : 0;
  if (!m.mesh.isSurface(f)) return;
  const double nx = m.Fvec_x[f], ny = m.Fvec_y[f];
  const double fac = cm.erosion() ? -1.0 : std::min(nx / m.ctl.BedSlopeParams[0], 1.0);
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) sum += cm.w[k] = 1.0 + fac * cornerCosine(m, cm, k, nx, ny, -1.0);
  for (double& w : cm.w) w *= 4.0 / (sum + Tiny);
}

// Mode 3: only where the column and the mean of its four side neighbours
// have opposite signs of Bdebug.
bool oppositeBdebug(const Model& m, const ColumnMove& cm, const Neighbours& n) {
  if (m.Bdebug.null()) return false;
  const double own = m.Bdebug[cm.b];
  double mean = 0.0;
  for (int x : {n.e, n.s, n.w, n.n}) mean += m.Bdebug[m.Cbedcell[x]];
  mean *= 0.25;
  return (own > BdebugSign && mean < -BdebugSign) || (own < -BdebugSign && mean > BdebugSign);
}

// Mode 11: erosion where the column's mean water depth is above F 94 value 2.
bool wetErosion(const Model& m, const ColumnMove& cm) {
  if (!cm.erosion()) return false;
  double depth = 0.0;
  for (int k = 0; k < 4; ++k) depth += surfaceAt(m, cm, k) - bedAt(m, cm, k);
  return 0.25 * depth > m.ctl.MinDepth2;
}

// The weighting of F 205 value 1; the weights keep their sum.
void weighting(const Model& m, const Neighbours& n, ColumnMove& cm) {
  bool byLevel = false, byVelocity = false;
  switch (m.ctl.F205Value1) {
    case 1: byLevel = true; break;
    case 2: byLevel = cm.erosion(); break;
    case 3: byLevel = oppositeBdebug(m, cm, n); break;
    case 4: byLevel = !cm.erosion(); break;
    case 5: byVelocity = true; break;
    case 6: byVelocity = cm.erosion(); break;
    case 9: bedNormalMultipliers(m, cm); return;
    case 11: byLevel = wetErosion(m, cm); break;
    default: return;
  }
  if (!byLevel && !byVelocity) return;
  const double before = cm.W[0] + cm.W[1] + cm.W[2] + cm.W[3];
  if (byLevel) levelWeighting(m, cm);
  if (byVelocity) velocityWeighting(m, cm);
  const double after = cm.W[0] + cm.W[1] + cm.W[2] + cm.W[3];
  for (double& W : cm.W) W *= before / after;
}

// The largest move each corner may take in this step.
void cornerLimits(const Model& m, ColumnMove& cm) {
  const int opt = m.ctl.F163Option;
  for (int k = 0; k < 4; ++k) {
    const int pi = pointI(cm, k), pj = pointJ(cm, k);
    if (opt == 2)
      cm.L[k] = NoLimit;
    else if (cm.erosion())
      cm.L[k] = std::max(m.Zgrid(pi, pj, 1) - m.BedIJ(3, pi, pj), 0.0);
    else
      cm.L[k] = opt == 1 ? std::max(surfaceAt(m, cm, k) - bedAt(m, cm, k), 0.0) : NoLimit;
  }
}

// The distribution rounds: each round spreads the remainder over the
// corners by their multipliers over their weights; what a corner takes
// beyond its limit comes back as the remainder of the next round.
void distribute(const Model& m, ColumnMove& cm) {
  const int most = std::max(m.ctl.F242Option, 1);
  cm.rest = std::fabs(cm.d);
  cm.code = cm.c % 2 != 0 ? 3 : 5;
  for (cm.rounds = 0; cm.rounds < most;) {
    const double V = cm.rest * cm.A;
    for (int k = 0; k < 4; ++k) cm.mv[k] += V * cm.w[k] / cm.W[k];
    cm.rest = 0.0;
    for (int k = 0; k < 4; ++k)
      if (cm.mv[k] > cm.L[k]) {
        cm.rest += 0.25 * cm.W[k] * (cm.mv[k] - cm.L[k]) / cm.A;
        cm.mv[k] = cm.L[k];
      }
    ++cm.rounds;
    if (cm.rest < RoundsDone) break;
  }
}

// The mass of the remainder: signed with the move, and as an absolute.
void bookDefect(Model& m, const ColumnMove& cm) {
  const double mass = WaterDensity * cm.A * cm.rest * m.ctl.SedDensity * m.ctl.F26Value;
  m.sed.BedMoveMass += cm.d / std::fabs(cm.d + Tiny) * mass;
  m.sed.BedMoveDefAbs += mass;
}

// The warning block of a column that kept a remainder.
void warnRemainder(Model& m, const ColumnMove& cm) {
  const int b = cm.b, c = cm.c, sizes = m.ctl.NoSizes;
  const double top = m.BSedDistrib(1, 0, b), bottom = m.BSedDistrib(0, 0, b);
  double available = 0.0, eroded = 0.0, sumL = 0.0, sumM = 0.0;
  for (int k = 0; k < 4; ++k) {
    available += 0.25 * cm.W[k] * cm.L[k];
    eroded += 0.25 * cm.mv[k] * cm.W[k];
    sumL += cm.L[k], sumM += cm.mv[k];
  }
  const auto face = [&](int d) { return m.Fflux[m.mesh.surf[d] ? m.mesh.surf[d][c] : 0]; };
  using D = MeshView::Direction;
  std::string t;
  appendf(t, "Warning in bed change, i,j,ii,l,rest,dz,area = %d %d %d %d %lg %lg %lg\n", cm.i, cm.j, cm.code,
          cm.rounds, cm.rest, cm.d, cm.A);
  appendf(t, "Iter: %d, Thickness top: %lg bottom: %lg\n", m.flow.Iter, top, bottom);
  appendf(t, "Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", available,
          eroded, cm.A * cm.d, 0.25 * sumL * cm.A, top * cm.A);
  appendf(t, "Fluxes through cell (tenws): %e %e %e %e %e\n", face(D::Top), face(D::East), face(D::North),
          face(D::West), face(D::South));
  appendf(t, "Neighbour cell indexes (tenws): %d %d %d %d %d\n", m.Ccellt[c], m.Ccelle[c], m.Ccelln[c], m.Ccellw[c],
          m.Ccells[c]);
  appendf(t, "Distances: i: %lf j: %lf k: %lf\n", m.Cidist[c], m.Cjdist[c], m.Ckdist[c]);
  appendf(t, "Barea: %lf, m_armap: %lf, Careaz: %lf\n", m.Barea[b], m.m_armap(cm.i, cm.j), m.Careaz[c]);
  appendf(t,
          "Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, BSedDistrib[BED]: %lg, "
          "dz: %lg\n",
          0.25 * sumL, 0.25 * sumM, available / cm.A, top, bottom, cm.d);
  for (int k = 0; k < 4; ++k)
    appendf(t, "Corner %d, move, factor, minmove = %lg %lg %lg\n", k + 1, cm.mv[k], cm.W[k], cm.L[k]);
  for (int s = 1; s <= sizes; ++s)
    appendf(t, "Cell P: Size %d, Conc: %lg, Fraction: %lg\n", s, m.Cconc(s, c), m.BSedDistrib(1, s, b));
  m.log.text(t);
}

// Corner moves that are not a number are reported; the step goes on.
void reportNotANumber(Model& m, const ColumnMove& cm) {
  std::string t;
  for (int k = 0; k < 4; ++k) {
    if (!std::isnan(cm.mv[k])) continue;
    appendf(t, "Bug in bedchange: i,j=(%d,%d), move(%d) = %lf\n", cm.i, cm.j, k + 1, cm.mv[k]);
    appendf(t, "factor = %lf, minmove = %lf, arp = %lf\n", cm.W[k], cm.L[k], cm.A);
    if (m.ctl.F205Value1 > 0) t += "This could be due to the F 205 data set\n";
  }
  if (!t.empty()) m.log.text(t);
}

// A move of grid point (pi, pj): its bed level and its bed-change record.
void movePoint(Model& m, int pi, int pj, double dz) {
  if (pi < 0 || pj < 0 || static_cast<size_t>(pi) >= m.Zgrid.extent(0) ||
      static_cast<size_t>(pj) >= m.Zgrid.extent(1))
    return;
  m.Zgrid(pi, pj, 1) += dz;
  m.BedIJ(1, pi, pj) += dz;
}

// Points of another block that coincide with this column's corners take
// the same moves; the neighbour's own indices come from its column.
void copyAcrossBlocks(Model& m, const Block& blk, const Neighbours& n, const ColumnMove& cm) {
  const int i = cm.i, j = cm.j;
  const double* mv = cm.mv;
  const auto to = [&](int cell, int di, int dj, double dz) {
    const int b = m.Cbedcell[cell];
    movePoint(m, m.Bkooi[b] + di, m.Bkooj[b] + dj, dz);
  };
  const bool west = i == blk.istart, east = i == blk.iend, south = j == blk.jstart, north = j == blk.jend;
  if (east && n.e) to(n.e, -1, 0, mv[NE]), to(n.e, -1, -1, mv[SE]);
  if (south && n.s) to(n.s, -1, 0, mv[SW]), to(n.s, 0, 0, mv[SE]);
  if (west && n.w) to(n.w, 0, 0, mv[NW]), to(n.w, 0, -1, mv[SW]);
  if (north && n.n) to(n.n, 0, -1, mv[NE]), to(n.n, -1, -1, mv[NW]);
  if (n.sw && ((south && !west && !n.s) || (west && !south && !n.w))) to(n.sw, 0, 0, mv[SW]);
  if (n.se && ((south && !east && !n.s) || (east && !south && !n.e))) to(n.se, -1, 0, mv[SE]);
  if (n.nw && ((north && !west && !n.n) || (west && !north && !n.w))) to(n.nw, 0, -1, mv[NW]);
  if (n.ne && ((north && !east && !n.n) || (east && !north && !n.e))) to(n.ne, -1, -1, mv[NE]);
}

// One column: weights, limits, rounds, accounting, warnings, point moves.
void moveColumn(Model& m, const Block& blk, ColumnMove& cm) {
  const Neighbours n = neighboursOf(m.mesh, cm.c);
  cm.A = m.m_armap(cm.i, cm.j) + Tiny;
  cornerWeights(m, blk, n, cm);
  weighting(m, n, cm);
  cornerLimits(m, cm);
  distribute(m, cm);
  bookDefect(m, cm);
  if (std::fabs(cm.rest) > RestReported && m.ctl.RunLetter == 'S') warnRemainder(m, cm);
  if (cm.erosion())
    for (double& x : cm.mv) x = -x;
  if (m.ctl.F369Option == 1) reportNotANumber(m, cm);
  for (int k = 0; k < 4; ++k) movePoint(m, pointI(cm, k), pointJ(cm, k), cm.mv[k]);
  if (m.grid.NoBlocks >= 2) copyAcrossBlocks(m, blk, n, cm);
}

bool movingBlock(const Block& blk) { return blk.skip == 0 && blk.coarse == 0 && blk.extra == 0 && blk.active == 1; }

// Every column of the moving blocks with a move, one after the other.
void columnLoop(Model& m) {
  const int lastI = static_cast<int>(m.Zgrid.extent(0)) - 1, lastJ = static_cast<int>(m.Zgrid.extent(1)) - 1;
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  for (int k = 1; k <= blocks; ++k) {
    const Block& blk = m.grid.blocks[k];
    if (!movingBlock(blk)) continue;
    for (int i = std::max(blk.istart, 1); i <= std::min(blk.iend, lastI); ++i)
      for (int j = std::max(blk.jstart, 1); j <= std::min(blk.jend, lastJ); ++j) {
        const int bottom = static_cast<int>(m.Zgrid(i, j, 0));
        if (!m.mesh.isCell(bottom)) continue;
        const int b = m.Cbedcell[bottom];
        if (m.Bcellt[b] <= 0 || std::fabs(m.Bedmove[b]) <= SmallestMove) continue;
        ColumnMove cm;
        cm.i = i, cm.j = j, cm.b = b, cm.c = referenceCell(m, bottom), cm.d = m.Bedmove[b];
        if (!m.mesh.isCell(cm.c)) continue;
        moveColumn(m, blk, cm);
      }
  }
}

bool adjustAfter(int mode) { return mode == 1 || mode == 3 || mode == 6 || mode >= 9; }
void stamp(Model& m, int k) { m.sed.SedTime[k] = wallClockSeconds(); }

}  // namespace

int bedchange(Model& m) {
  const bool timing = m.ctl.RunLetter == 'P';
  StepOutcome out;
  if (timing) stamp(m, 38);
  m.Barea[0] = 0.0;
  m.Cbedcell[0] = 0;
  if (m.ctl.BedAdjustMode == 5) out.keep(bedAdjust(m));
  columnLoop(m);
  if (timing) stamp(m, 39);
  if (adjustAfter(m.ctl.BedAdjustMode)) out.keep(bedAdjust(m));
  if (m.ctl.F266Value1 > 0) out.keep(bankStability(m));
  out.keep(finishBedChange(m, BedChangeEnd{}));
  return out.result;
}

}  // namespace nivra
