// The column step shared by the default bed change and the timed driver:
// neighbours, corner weights, limits, distribution rounds, the defect and
// its warning block, and the corner moves.
#include "sediment/bedchange/bed_change_column.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "model/c_locale.h"
#include "model/physics.h"

namespace nivra {

namespace {

constexpr double NoLimit = 1000.0;     // a corner limit that no step reaches (m)
constexpr double RestReported = 1e-6;  // remainder that the warning block reports
constexpr int CornerPoint[4] = {3, 2, 1, 4};  // lower-face point of a cell at each corner

// Neighbour cell of c on side d, 0 for none.
int across(const MeshView& v, int c, int d) {
  if (!v.isCell(c) || !v.nbr[d]) return 0;
  const int n = v.nbr[d][c];
  return v.isCell(n) ? n : 0;
}

double bedAt(const Model& m, const ColumnMove& cm, int k) {
  const GridPoint p = cm.point(k);
  return m.Zgrid(p.i, p.j, 1);
}

double surfaceAt(const Model& m, const ColumnMove& cm, int k) {
  const GridPoint p = cm.point(k);
  return m.Zgrid(p.i, p.j, m.ctl.MaxK);
}

// The warning block of a column that kept a remainder.
void warnRemainder(Model& m, const ColumnMove& cm) {
  const int b = cm.b, c = cm.c;
  const double top = layerThickness(m, 1, b), bottom = layerThickness(m, 0, b);
  double available = 0.0, eroded = 0.0, sumL = 0.0, sumM = 0.0;
  for (int k = 0; k < 4; ++k) {
    available += 0.25 * cm.W[k] * cm.L[k];
    eroded += 0.25 * cm.mv[k] * cm.W[k];
    sumL += cm.L[k], sumM += cm.mv[k];
  }
  const auto face = [&](int d) { return m.Fflux.null() ? 0.0 : m.Fflux[m.mesh.surf[d] ? m.mesh.surf[d][c] : 0]; };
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
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    appendf(t, "Cell P: Size %d, Conc: %lg, Fraction: %lg\n", s, m.Cconc.null() ? 0.0 : m.Cconc(s, c),
            m.BSedDistrib.null() ? 0.0 : m.BSedDistrib(1, s, b));
  m.log.text(t);
}

}  // namespace

int columnReferenceCell(const Model& m, int bottom) {
  return m.ctl.SurfaceLevelFlag == 1 ? columnTop(m.mesh, bottom) : bottom;
}

ColumnNeighbours neighbourColumns(const MeshView& v, int c) {
  using D = MeshView::Direction;
  ColumnNeighbours n;
  n.e = across(v, c, D::East), n.s = across(v, c, D::South), n.w = across(v, c, D::West), n.n = across(v, c, D::North);
  for (int* x : {&n.e, &n.s, &n.w, &n.n}) *x = *x ? columnBottom(v, *x) : 0;
  return n;
}

void areaWeights(const Model& m, const BlockRange& r, ColumnMove& cm) {
  // What a column weighs in the corner weights: the column itself the plan
  // area its move was taken over (A), the other columns of its block their
  // area in the grid's area map, whether or not they hold water, as A is
  // taken from it, and the columns of a joined block (around a copy of a
  // corner) the area of their bed cell.
  const auto weight = [&m, &r, &cm](int ci, int cj) {
    if (ci == cm.i && cj == cm.j) return cm.A;
    if (ci >= r.istart && ci <= r.iend && cj >= r.jstart && cj <= r.jend) return m.m_armap(ci, cj);
    return bedColumnArea(m, ci, cj);
  };
  // Each corner's columns are summed from the column's own, then the one
  // across i, the one across j and the diagonal.
  for (int k = 0; k < 4; ++k)
    cm.W[k] = areaAroundPoint(m, cm.point(k).i, cm.point(k).j, weight, AroundOrder{-CornerDi[k], -CornerDj[k]});
  // A corner in a refined window, or one it shares with its block, stands
  // for the columns around every copy of it that hold a bed cell: the
  // block's columns under the window and the window's beside its closed
  // edge hold none, though the area map has theirs.
  for (int k = 0; k < 4; ++k)
    if (const double shared = windowCornerArea(m, cm.point(k).i, cm.point(k).j); shared > 0.0) cm.W[k] = shared;
  for (int k = 0; k < 4; ++k) cm.T[k] = cm.W[k];
}

void levelWeighting(const Model& m, ColumnMove& cm, double c) {
  double z[4], zmax = -1e300, zmin = 1e300;
  for (int k = 0; k < 4; ++k) z[k] = bedAt(m, cm, k), zmax = std::max(zmax, z[k]), zmin = std::min(zmin, z[k]);
  const double r = 1.0 / (zmax + Tiny - zmin);
  for (int k = 0; k < 4; ++k) cm.W[k] *= (cm.erosion() ? (zmax - z[k]) : (z[k] - zmin)) * r + c;
}

void keepWeightSum(ColumnMove& cm, double before) {
  const double after = weightSum(cm);
  if (after > 0.0)
    for (double& W : cm.W) W *= before / after;
}

int lowerFacePoint(const MeshView& v, int c, int k) {
  const int p = v.corner[CornerPoint[k]] ? v.corner[CornerPoint[k]][c] : 0;
  return v.isPoint(p) ? p : 0;
}

void cornerLimits(const Model& m, ColumnMove& cm) {
  const int opt = m.ctl.F163Option;
  for (int k = 0; k < 4; ++k) {
    const GridPoint p = cm.point(k);
    if (opt == 2)
      cm.L[k] = NoLimit;
    else if (cm.erosion())
      cm.L[k] = std::max(m.Zgrid(p.i, p.j, 1) - m.BedIJ(3, p.i, p.j), 0.0);
    else
      cm.L[k] = opt == 1 ? std::max(surfaceAt(m, cm, k) - bedAt(m, cm, k), 0.0) : NoLimit;
  }
}

namespace {

// The volume a unit of the column's move puts into the corners when each
// takes its multiplier over its weight: 1 while the weights are the plan
// areas around the corners (and the multipliers sum to 4); a weighting
// that changed the weights makes it another, and each share is divided by
// it. Only the weights are asked: those of a column without a weighting
// are its areas bit for bit.
double sharedVolume(const ColumnMove& cm) {
  if (std::equal(std::begin(cm.W), std::end(cm.W), std::begin(cm.T))) return 1.0;
  double v = 0.0;
  for (int k = 0; k < 4; ++k) v += 0.25 * cm.w[k] / cm.W[k] * cm.T[k];
  return v > 0.0 ? v : 1.0;
}

// What the rounds left while corners still have room goes to those corners
// in proportion to their room: F 242 ends the spreading, not the column's
// move. Only what no corner can take stays as the remainder.
void placeRest(ColumnMove& cm) {
  double room[4], capacity = 0.0;
  for (int k = 0; k < 4; ++k) {
    room[k] = std::max(cm.L[k] - cm.mv[k], 0.0);
    capacity += 0.25 * cm.T[k] * room[k];
  }
  if (!(capacity > 0.0)) return;
  const double part = std::min(1.0, cm.rest * cm.A / capacity);
  for (int k = 0; k < 4; ++k) cm.mv[k] += part * room[k];
  cm.rest = std::max(cm.rest - part * capacity / cm.A, 0.0);
}

}  // namespace

void distributeMove(const Model& m, ColumnMove& cm, double enough) {
  const int most = std::max(m.ctl.F242Option, 1);
  const double shared = sharedVolume(cm);
  cm.rest = std::fabs(cm.d);
  cm.code = cm.c % 2 != 0 ? 3 : 5;
  for (cm.rounds = 0; cm.rounds < most;) {
    const double V = cm.rest * cm.A;
    for (int k = 0; k < 4; ++k) cm.mv[k] += V * cm.w[k] / cm.W[k] / shared;
    cm.rest = 0.0;
    for (int k = 0; k < 4; ++k)
      if (cm.mv[k] > cm.L[k]) {
        cm.rest += 0.25 * cm.T[k] * (cm.mv[k] - cm.L[k]) / cm.A;
        cm.mv[k] = cm.L[k];
      }
    ++cm.rounds;
    if (cm.rest < enough) break;
  }
  if (cm.rest >= enough) placeRest(cm);
}

double erodePoints(Model& m, const GridPoint* pts, int n, double volume) {
  double capacity = 0.0;
  for (int q = 0; q < n; ++q) {
    const GridPoint p = pts[q];
    if (onGrid(m, p.i, p.j))
      capacity += std::max(m.Zgrid(p.i, p.j, 1) - m.BedIJ(3, p.i, p.j), 0.0) * 0.25 * pointArea(m, p.i, p.j);
  }
  if (!(capacity > 0.0) || !(volume > 0.0)) return std::max(volume, 0.0);
  const double part = std::min(1.0, volume / capacity);
  for (int q = 0; q < n; ++q) {
    const GridPoint p = pts[q];
    if (!onGrid(m, p.i, p.j) || !(pointArea(m, p.i, p.j) > 0.0)) continue;
    moveBedLevel(m, p.i, p.j, -part * std::max(m.Zgrid(p.i, p.j, 1) - m.BedIJ(3, p.i, p.j), 0.0));
  }
  return std::max(volume - part * capacity, 0.0);
}

double erodeRing(Model& m, int i, int j, double volume) {
  const int block = blockOfColumn(m, i, j);
  GridPoint ring[12];
  int n = 0;
  for (int pi = i - 2; pi <= i + 1; ++pi)
    for (int pj = j - 2; pj <= j + 1; ++pj) {
      if (pi >= i - 1 && pi <= i && pj >= j - 1 && pj <= j) continue;
      // One step from the nearest corner of the column, across a join too.
      const GridPoint corner{std::clamp(pi, i - 1, i), std::clamp(pj, j - 1, j)};
      if (const GridStep s = stepAlongGrid(m, block, corner, pi - corner.i, pj - corner.j); s.block > 0)
        ring[n++] = s.to;
    }
  return erodePoints(m, ring, n, volume);
}

void erodeAroundColumn(Model& m, ColumnMove& cm, double enough) {
  if (!cm.erosion() || !(cm.rest >= enough)) return;
  cm.rest = erodeRing(m, cm.i, cm.j, cm.rest * cm.A) / cm.A;
}

void bookDefect(Model& m, double volume, bool erosion) {
  const double mass = WaterDensity * volume * m.ctl.SedDensity * m.ctl.F26Value;
  m.sed.BedMoveMass += erosion ? -mass : mass;
  m.sed.BedMoveDefAbs += mass;
}

void bookRemainder(Model& m, const ColumnMove& cm) {
  bookDefect(m, cm.A * cm.rest, cm.erosion());
  if (std::fabs(cm.rest) > RestReported && m.ctl.RunLetter == 'S') warnRemainder(m, cm);
}

void signMoves(ColumnMove& cm) {
  if (cm.erosion())
    for (double& x : cm.mv) x = -x;
}

void applyMoves(Model& m, const ColumnMove& cm) {
  for (int k = 0; k < 4; ++k) moveBedLevel(m, cm.point(k).i, cm.point(k).j, cm.mv[k]);
}

}  // namespace nivra
