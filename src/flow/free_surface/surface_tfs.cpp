// The column-wise update of the free surface (F 36 = 1 and 11..19, and the
// slide block): every water column of the block gets a level change from
// the flow in its top cell, shared out to the four grid points at its
// corners in equal parts or with upwind weights that follow the column's
// Froude number; then the edges at the discharge groups, the slope
// limiters, the smoothing and the regeneration of the grid under the new
// surface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "grid/structured_grid.h"
#include "model/bed_level_moves.h"
#include "model/log.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/point_area.h"
#include "model/services.h"

namespace nivra {

namespace {

// One water column of the block: its place, number, bottom and top cell.
struct TfsColumn {
  int i = 0, j = 0;
  int b = 0;   // column number
  int c0 = 0;  // bottom cell
  int t = 0;   // top cell
};

// The flux through face s of the top cell (l/s); none without a face.
double flux(const Model& m, int s) { return m.mesh.isSurface(s) ? m.Fflux[s] : 0.0; }

// ---- the level change of a column ----

// Net inflow into top cell t through its four sides, and through its bottom
// capped at S (the sum of the side fluxes' sizes) when `capBottom`.
struct TopCellFlow {
  double sides = 0.0;  // west - east + south - north (l/s)
  double bottom = 0.0; // through the face below (l/s)
  double S = 0.0;      // sum of the sizes of the side fluxes
};

TopCellFlow topCellFlow(const Model& m, int t) {
  const MeshView& v = m.mesh;
  const double w = flux(m, v.surf[MeshView::West][t]), e = flux(m, v.surf[MeshView::East][t]);
  const double s = flux(m, v.surf[MeshView::South][t]), n = flux(m, v.surf[MeshView::North][t]);
  return {w - e + s - n, flux(m, v.surf[MeshView::Bottom][t]),
          std::abs(e) + std::abs(w) + std::abs(n) + std::abs(s)};
}

// ---- the slide rules ----

// The surface of a column does not sink below its non-erodible level (the
// mean of BedIJ row 3 at its corners).
double nonErodibleFloor(const Model& m, const TfsColumn& col, double dz) {
  if (dz >= 0.0 || m.BedIJ.null() || m.BedIJ.extent(0) <= 3) return dz;
  const int t = col.t;
  const double m3 = 0.25 * (m.BedIJ(3, col.i, col.j) + m.BedIJ(3, col.i, col.j - 1) + m.BedIJ(3, col.i - 1, col.j) +
                            m.BedIJ(3, col.i - 1, col.j - 1));
  return std::max(dz, -std::max(0.0, m.Czcenter[t] + m.Ckdist[t] - m3));
}

// A rising slide surface bulks by F 332, diluting the solid fraction of the
// column's top bed layer.
double bulking(Model& m, const TfsColumn& col, double dz) {
  if (m.ctl.SlideMode < 2 || dz <= 0.0) return dz;
  if (m.Bsolidfraction.rows() > 1 && static_cast<size_t>(col.b) < m.Bsolidfraction.cols()) {
    const double f = m.Bsolidfraction(1, col.b);
    const double L = m.Czcenter[col.t] + m.Ckdist[col.t] + dz - 1.8;
    m.Bsolidfraction(1, col.b) = f * L / ((m.ctl.F332Value - 1.0) * dz + L);
  }
  return dz * m.ctl.F332Value;
}

// The slide zone of column b (its SlideColumnMap entry); 0 for none.
int slideZone(const Model& m, int b) {
  return b > 0 && static_cast<size_t>(b) < m.SlideColumnMap.size() ? m.SlideColumnMap[b] : 0;
}

// The entries of the slide-zone list before its first 0 (at most
// SlideZonesMax - 1, and none without the zone tables).
int listedZones(const Model& m) {
  const size_t n = std::min({m.BVal.size(), m.SlideZoneMeanChange.size(), static_cast<size_t>(SlideZonesMax - 1)});
  int q = 0;
  while (static_cast<size_t>(q) < n && m.BVal[q] != 0) ++q;
  return q;
}

// Calls fn(q) for every listed entry q that names `zone`.
template <class Fn>
void forZoneEntries(const Model& m, int zone, Fn&& fn) {
  const int n = listedZones(m);
  for (int q = 0; q < n; ++q)
    if (m.BVal[q] == zone) fn(q);
}

// The slide rules after the formula of F 36 = 17, in their order: the
// non-erodible floor; with F 236 = 3 the mean change of the column's slide
// zone taken off, so the zone moves as a whole only by its deformation;
// the bulking of a rising slide surface.
double slideRules(Model& m, const TfsColumn& col, double dz) {
  dz = nonErodibleFloor(m, col, dz);
  if (m.ctl.SlideMode == 3) forZoneEntries(m, slideZone(m, col.b), [&](int q) { dz -= m.SlideZoneMeanChange[q]; });
  return bulking(m, col, dz);
}

// F 36 = 17 (and the slide block for values without a formula): the
// continuity estimate and the velocity through the surface mixed by F 254.
double mixedChange(Model& m, const TfsColumn& col, double N, double through, double Az) {
  const double w = m.ctl.F254Value;
  const double dz = m.ctl.TimeStep * (w * 0.001 * N + (1.0 - w) * through) / (Az + Tiny);
  return m.ctl.SlideMode >= 1 ? slideRules(m, col, dz) : dz;
}

// F 36 = 16: the net inflow of the top cell over the plan area of its
// surface.
double continuityChange(const Model& m, const TfsColumn& col) {
  const int top = m.mesh.surf[MeshView::Top][col.t];
  const double Az = m.mesh.isSurface(top) ? m.Fareaz[top] : 0.0;
  const TopCellFlow f = topCellFlow(m, col.t);
  return m.ctl.TimeStep * 0.001 * (f.sides + f.bottom) / (Az + Tiny);
}

double levelChange(Model& m, const TfsColumn& col) {
  const ControlVars& c = m.ctl;
  const MeshView& v = m.mesh;
  const int t = col.t;
  const int top = v.surf[MeshView::Top][t];
  const bool face = v.isSurface(top);
  const double A = face ? m.Farea[top] : 0.0;
  const double Ax = face ? m.Fareax[top] : 0.0, Ay = face ? m.Fareay[top] : 0.0, Az = face ? m.Fareaz[top] : 0.0;
  const double u = m.Cxvel[t], vv = m.Cyvel[t], w = m.Czvel[t];
  const double through = u * Ax + vv * Ay + w * Az;  // volume flux through the surface (m3/s)
  const TopCellFlow f = topCellFlow(m, t);
  const double N = f.sides + f.bottom;
  const double dt = c.TimeStep;
  switch (c.FreeSurfaceAlgorithm) {
    case 1: return c.F175Value * (m.Pres[t] / WaterWeight - m.Ckdist[t]);
    case 11: return dt * c.F175Value * N / (WaterDensity * A);
    case 12: return dt * f.sides / (WaterDensity * A);  // the top cell's side balance
    case 13: return dt * c.F175Value * (u * (face ? m.Fvec_x[top] : 0.0) + vv * (face ? m.Fvec_y[top] : 0.0) + w);
    case 14: return dt * through / (Az + Tiny);
    case 15: return 0.5 * dt * (0.001 * N + through) / (Az + Tiny);
    case 16: return continuityChange(m, col);
    case 17: return mixedChange(m, col, N, through, Az);
    case 18: return dt * 0.001 * (f.sides + std::min(f.bottom, f.S)) / (Az + Tiny);
    default: return c.SlideMode >= 2 ? mixedChange(m, col, N, through, Az) : 0.0;
  }
}

// F 359: a column rises only as fast as its speed above the threshold allows.
double riseLimit(const Model& m, int t, double dz) {
  const ControlVars& c = m.ctl;
  if (c.F359Value1 <= 0.001) return dz;
  const double sp = std::sqrt(m.Cxvel[t] * m.Cxvel[t] + m.Cyvel[t] * m.Cyvel[t]);
  return sp > c.F359Value1 ? std::min(dz, c.F359Value2 * c.TimeStep * (sp - c.F359Value1)) : std::min(dz, 0.0);
}

}  // namespace

// ---- the corner weights ----

double tfsBaseWeight(int option, double Fr) {
  switch (option) {
    case 1: return 1.0 / (Fr + 0.0001);
    case 2: return 1.0;
    case 3: return 1.0 / ((Fr + 0.0001) * (Fr + 0.0001));
    case 4: return 1.0 / std::sqrt(Fr + 0.0001);
    default: return 0.0;
  }
}

TfsCornerWeights tfsUpwindWeights(double a, double b, double Fr, double w0) {
  auto plus = [](double x) { return std::max(x, 0.0); };
  auto minus = [](double x) { return std::max(-x, 0.0); };
  TfsCornerWeights r = Fr >= 1.0 ? TfsCornerWeights{plus(a), plus(b), minus(b), minus(a)}
                                 : TfsCornerWeights{minus(a), minus(b), plus(b), plus(a)};
  r.ne += w0, r.se += w0, r.nw += w0, r.sw += w0;
  const double sum = 1e-30 + r.ne + r.se + r.nw + r.sw;
  r.ne /= sum, r.se /= sum, r.nw /= sum, r.sw /= sum;
  return r;
}

void tfsEdgeDoubling(const MeshView& v, int links, TfsCornerWeights& w) {
  if (v.nbr[MeshView::South][links] == 0) w.se *= 2.0, w.sw *= 2.0;
  if (v.nbr[MeshView::North][links] == 0) w.ne *= 2.0, w.nw *= 2.0;
  if (v.nbr[MeshView::West][links] == 0) w.nw *= 2.0, w.sw *= 2.0;
  if (v.nbr[MeshView::East][links] == 0) w.ne *= 2.0, w.se *= 2.0;
}

namespace {

// The depth-averaged flow of a column: H half its depth (the sum of Ckdist
// from its top cell down), q2 the square of its mean velocity (U, V).
struct ColumnMean {
  double H = 0.0, U = 0.0, V = 0.0, q2 = 0.0;
};

ColumnMean columnMean(const Model& m, const TfsColumn& col) {
  double H = 0.0, Us = 0.0, Vs = 0.0;
  for (int cell : cellsDown(m.mesh, col.t)) {
    H += m.Ckdist[cell];
    Us += m.Cxvel[cell] * m.Ckdist[cell];
    Vs += m.Cyvel[cell] * m.Ckdist[cell];
  }
  // A column without height has no mean velocity: it counts as still.
  ColumnMean r;
  r.H = H;
  r.U = H > 0.0 ? Us / H : 0.0, r.V = H > 0.0 ? Vs / H : 0.0;
  r.q2 = r.U * r.U + r.V * r.V;
  return r;
}

// The change of a column kept at least at q2 / 981 - 2H: it never falls
// below the depth its velocity head allows.
double velocityHeadBound(const ColumnMean& c, double dz) { return std::max(dz, c.q2 / 981.0 - 2.0 * c.H); }

bool upwindCorners(const ControlVars& c) { return c.F179Value1 == 1 || c.F179Value1 == 2; }

// F 179 = 1 or 2: the upwind weights from the column's depth-averaged flow
// (1) or the flow at and around its bottom cell (2); the Froude number is
// kept in Bfroude, and dz kept at least at q2 / 981 - 2H. Else equal
// quarters. `links`: the cell whose neighbours decide the edge doubling.
TfsCornerWeights cornerWeights(Model& m, const TfsColumn& col, double& dz, int& links) {
  const ControlVars& c = m.ctl;
  const MeshView& v = m.mesh;
  if (!upwindCorners(c)) {
    links = col.t;
    return {0.25, 0.25, 0.25, 0.25};
  }
  links = col.c0;
  const ColumnMean mean = columnMean(m, col);
  const double Fr = mean.H > 0.0 ? std::sqrt(mean.q2 / (2.0 * Gravity * mean.H)) : 0.0;
  if (!m.Bfroude.null()) m.Bfroude[col.b] = Fr;
  const double w0 = tfsBaseWeight(c.F179Value2, Fr);
  dz = velocityHeadBound(mean, dz);
  double Ud = mean.U, Vd = mean.V;
  if (c.F179Value1 == 2) {
    Ud = m.Cxvel[col.c0], Vd = m.Cyvel[col.c0];
    for (int d : {MeshView::East, MeshView::West, MeshView::North, MeshView::South}) {
      const int n = v.nbr[d][col.c0];  // cell 0 carries no velocity
      Ud += m.Cxvel[n], Vd += m.Cyvel[n];
    }
  }
  const int p1 = v.corner[1][col.c0], p2 = v.corner[2][col.c0], p3 = v.corner[3][col.c0], p4 = v.corner[4][col.c0];
  const double a = (v.px[p3] - v.px[p1]) * Ud + (v.py[p3] - v.py[p1]) * Vd;
  const double b = (v.px[p2] - v.px[p4]) * Ud + (v.py[p2] - v.py[p4]) * Vd;
  return tfsUpwindWeights(a, b, Fr, w0);
}

// Whether grid point (i, j) lies in Zgrid with its spare level.
bool pointInZgrid(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1);
}
bool pointInBedIJ(const Model& m, int i, int j) {
  return !m.BedIJ.null() && m.BedIJ.extent(0) > 6 && i >= 0 && j >= 0 && static_cast<size_t>(i) < m.BedIJ.extent(1) &&
         static_cast<size_t>(j) < m.BedIJ.extent(2);
}

// The shift dJ from block k to the matching points of the block before it;
// block 1 has none (false).
bool precedingShift(const Model& m, int k, int& dJ) {
  if (k < 2 || k > m.grid.NoBlocks) return false;
  dJ = m.grid.blocks[k].jend - m.grid.blocks[k - 1].jend;
  return true;
}

// A column's increments, limited by F 403, added to the
// corner levels and, for slides, to the slide movement and the preceding
// block.
void addIncrements(Model& m, int k, const TfsColumn& col, const TfsCornerWeights& w, double dz) {
  const ControlVars& c = m.ctl;
  const int K = c.MaxK;
  const int pi[4] = {col.i, col.i, col.i - 1, col.i - 1}, pj[4] = {col.j, col.j - 1, col.j, col.j - 1};
  const double weight[4] = {w.ne, w.se, w.nw, w.sw};
  int dJ = 0;
  const bool shifted = precedingShift(m, k, dJ);
  for (int n = 0; n < 4; ++n) {
    double d = weight[n] * dz;
    if (c.F403Option == 1) {
      const double h = m.Zgrid(pi[n], pj[n], K) - m.Zgrid(pi[n], pj[n], 1);
      d = std::min(d, 0.1 * h);
      d = std::max(d, -0.1 * h);
    }
    m.Zgrid(pi[n], pj[n], K) += d;
    if (c.SlideMode > 0) {
      if (pointInBedIJ(m, pi[n], pj[n])) m.BedIJ(6, pi[n], pj[n]) += d;
      if (shifted && pointInBedIJ(m, pi[n], pj[n] - dJ)) m.BedIJ(6, pi[n], pj[n] - dJ) += d;
    }
    if (c.F347Option == 1 && shifted && pointInZgrid(m, pi[n], pj[n] - dJ)) m.Zgrid(pi[n], pj[n] - dJ, K) += d;
  }
}

// Every column of block k, i outer, j inner, each on the levels the
// columns before it left.
void columnLoop(Model& m, int k) {
  const ControlVars& c = m.ctl;
  const Block& blk = m.grid.blocks[k];
  const MeshView& v = m.mesh;
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      TfsColumn col{i, j, m.BcellIJ(i, j), bottomCell(m, i, j), 0};
      if (col.c0 < 1 || (c.F325Mode >= 2 && isTopCell(v, col.c0))) continue;
      col.t = columnTop(v, col.c0);
      double dz = riseLimit(m, col.t, levelChange(m, col));
      int links = 0;
      TfsCornerWeights w = cornerWeights(m, col, dz, links);
      tfsEdgeDoubling(v, links, w);
      addIncrements(m, k, col, w, dz);
    }
}

// The surface levels of block k's points (i outer, j inner), as they stand
// before an update.
std::vector<double> blockSurface(const Model& m, int k) {
  const Block& b = m.grid.blocks[k];
  std::vector<double> z;
  z.reserve(static_cast<size_t>(b.iend - b.istart + 2) * static_cast<size_t>(b.jend - b.jstart + 2));
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) z.push_back(m.Zgrid(i, j, m.ctl.MaxK));
  return z;
}

// The plan area grid point (i, j) of block blk stands for as the slide
// block's surface shares its change back over the bed: a quarter of the
// columns around it (areaAroundPoint), each of blk's weighing its area in
// the grid's area map and those of any other block nothing: the slide
// block lies over blk's columns alone, and only the bed under it shares
// its surface's change. 0 without the column areas. The four are summed
// from column (i, j), then the one across j, the one across i and the
// diagonal.
double blockPointArea(const Model& m, const Block& blk, int i, int j) {
  if (m.m_armap.null()) return 0.0;
  const auto blockColumnArea = [&m, &blk](int ci, int cj) {
    const bool own = ci >= blk.istart && ci <= blk.iend && cj >= blk.jstart && cj <= blk.jend;
    return own ? 0.25 * m.m_armap(ci, cj) : 0.0;
  };
  return areaAroundPoint(m, i, j, blockColumnArea, AroundOrder{.jFirst = true});
}

// The bed of the matching points of the block before the slide block
// moves with the slide block's surface, by what the surface moved in this
// update (`before`, of blockSurface). The slide block is built on that bed
// only when the grid is regenerated (every F 99 steps in a sediment run);
// the bed changes of the steps between are the bed's own, and taking the
// surface's level for the bed would undo them. The slide moves soil down
// the slope and makes none: what the surface's update gained or lost over
// the bed under it is shared back over that bed, each point weighing the
// plan area it stands for, and the bed-change record takes the moves.
void slideSurfaceToBed(Model& m, int k, const std::vector<double>& before) {
  int dJ = 0;
  if (!precedingShift(m, k, dJ)) return;
  const Block& b = m.grid.blocks[k];
  const Block& under = m.grid.blocks[k - 1];
  const int K = m.ctl.MaxK;
  const auto forPoints = [&](auto&& fn) {
    size_t n = 0;
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j, ++n)
        if (pointInZgrid(m, i, j - dJ) && n < before.size()) fn(i, j, m.Zgrid(i, j, K) - before[n]);
  };
  double volume = 0.0, area = 0.0;
  forPoints([&](int i, int j, double dz) {
    const double A = blockPointArea(m, under, i, j - dJ);
    volume += A * dz, area += A;
  });
  const double shift = area > 0.0 ? volume / area : 0.0;
  forPoints([&](int i, int j, double dz) {
    const double moved = blockPointArea(m, under, i, j - dJ) > 0.0 ? dz - shift : dz;
    moveBedLevel(m, i, j - dJ, moved);
  });
}

// The slide block: the highest block with the extra flag; 0 without one.
int extraBlock(const Model& m) {
  const int last = std::min(m.grid.NoBlocks, static_cast<int>(m.grid.blocks.size()) - 1);
  for (int k = last; k >= 0; --k)
    if (m.grid.blocks[k].extra == 1) return k;
  return 0;
}

// A column of the slide block adds its change to its zone: the net inflow
// of its top cell over its area (bulked when it rises), held by the rise
// limit, the velocity-head bound of the upwind corners and the
// non-erodible floor.
void addToZoneMean(Model& m, const TfsColumn& col) {
  double dz = bulking(m, col, continuityChange(m, col));
  dz = riseLimit(m, col.t, dz);
  if (upwindCorners(m.ctl)) dz = velocityHeadBound(columnMean(m, col), dz);
  dz = nonErodibleFloor(m, col, dz);
  forZoneEntries(m, slideZone(m, col.b), [&](int q) { m.SlideZoneMeanChange[q] += dz; });
}

}  // namespace

void tfsBlockSurface(Model& m) {
  if (m.BVal.null() || m.BVal[0] == 0 || m.SlideZoneMeanChange.null()) return;
  const int k = extraBlock(m);
  if (k == 0)
    fatal(m.log, -99,
          "Error in the surface update of the slide zones: %d zones are listed, but the grid has no extra slide "
          "block\n",
          listedZones(m));
  std::fill(m.SlideZoneMeanChange.data(), m.SlideZoneMeanChange.data() + m.SlideZoneMeanChange.size(), 0.0);
  const Block& blk = m.grid.blocks[k];
  if (m.BcellIJ.null() || !blockPointsInZgrid(m, blk)) return;
  const MeshView& v = m.mesh;
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      TfsColumn col{i, j, m.BcellIJ(i, j), bottomCell(m, i, j), 0};
      if (col.c0 < 1 || isTopCell(v, col.c0) || slideZone(m, col.b) < 1) continue;
      col.t = columnTop(v, col.c0);
      addToZoneMean(m, col);
    }
  // A zone without columns has no mean change.
  const int n = listedZones(m);
  for (int q = 0; q < n; ++q) {
    const int columns = static_cast<size_t>(q) < m.SlideCenter.size() ? m.SlideCenter[q] : 0;
    m.SlideZoneMeanChange[q] = columns > 0 ? m.SlideZoneMeanChange[q] / columns : 0.0;
  }
}

int surface_tfs(Model& m, int k) {
  ControlVars& c = m.ctl;
  m.StatusText.set(" Surface_tfs ");
  pausePoint(m, 70, "Pause in surface_tfs");
  if (k < 1 || k > m.grid.NoBlocks || m.Zgrid.null() || m.BcellIJ.null()) return 0;
  const Block& blk = m.grid.blocks[k];
  if (!blockPointsInZgrid(m, blk)) return 0;
  const bool ordinary = blk.extra != 1;
  m.Cxvel[0] = 0.0, m.Cyvel[0] = 0.0;
  if (c.SlideMode == 3) c.F254Value = 1.0;
  if (c.F325Mode > 0)
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) m.Zgrid(i, j, c.MaxK + 1) = m.Zgrid(i, j, c.MaxK);
  const bool slideToBed = !ordinary && c.SlideMode >= 2;
  const std::vector<double> surfaceBefore = slideToBed ? blockSurface(m, k) : std::vector<double>{};
  if (c.SlideMode == 3) tfsBlockSurface(m);
  columnLoop(m, k);
  if (ordinary) {
    const double L2 = tfsTimeSeriesLevels(m);
    tfsEdgeExtrapolation(m, L2);
  }
  if (c.F178Option > 0 || c.F361Value1 > 0) tfsSurfaceSlopes(m, k);
  if (c.F154Value1 > 0) smoothSurfaceLevels(m);
  if (c.DebugWriteIter != 0 && c.DebugWriteIter < m.flow.Iter) {
    m.ResultLabel = "Written from surface_tfs, before grid update";
    m.services.writeResultFiles(m);
  }
  if (ordinary) tfsMinimumOutflowDepth(m);
  if (slideToBed) slideSurfaceToBed(m, k, surfaceBefore);
  // A sediment run regenerates the grid in its own loop.
  if (c.TransientSediment != 0 && c.F166Option != 1) return 0;
  return regenerateUnderSurface(m);
}

}  // namespace nivra
