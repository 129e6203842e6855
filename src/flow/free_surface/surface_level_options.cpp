// Options of the water-level update: the stage-discharge outflow zones
// (G 28), the level changes kept for the inflow zones (F 271), and the
// steps the grid update runs on the new levels or the pressure: dry
// outflow columns at the reference level, the block-edge adjustments of
// F 187, the shallow-column limit of F 379 and the pressure floor of
// F 128.
#include <algorithm>
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The water level (MaxK) and its copy (MaxK + 1) of the grid points, with
// every index checked against Zgrid: a point outside it is neither read
// (it reads as "no point") nor written.
struct PointLevels {
  Model& m;
  int K;
  bool has(int i, int j) const {
    return !m.Zgrid.null() && i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) &&
           static_cast<size_t>(j) < m.Zgrid.extent(1) && static_cast<size_t>(K + 1) < m.Zgrid.extent(2);
  }
  double level(int i, int j) const { return m.Zgrid(i, j, K); }
  double bed(int i, int j) const { return m.Zgrid(i, j, 1); }
  void setLevel(int i, int j, double z) {
    if (has(i, j)) m.Zgrid(i, j, K) = z;
  }
  void setBoth(int i, int j, double z) {
    if (has(i, j)) m.Zgrid(i, j, K) = m.Zgrid(i, j, K + 1) = z;
  }
  // Point (i, j) takes the level of point (fi, fj), the copy following.
  void copyFrom(int i, int j, int fi, int fj) {
    if (has(i, j) && has(fi, fj)) setBoth(i, j, level(fi, fj));
  }
  void atLeast(int i, int j, double z) {
    if (has(i, j) && level(i, j) < z) setBoth(i, j, z);
  }
};

bool column(const Model& m, int i, int j) { return bottomCell(m, i, j) > 0; }

// A boundary column of a discharge group: reached through a listed surface
// whose cell is the top cell of its column.
struct EdgeColumn {
  int bottom;  // the bottom cell
  int i, j;    // the column's grid indexes
};

// Calls f(column) for every listed surface of group k whose boundary cell
// is a top cell (each boundary column once, through its top cell's face).
template <class F>
void forGroupTopColumns(const Model& m, int k, F&& f) {
  if (k < 1 || k >= static_cast<int>(m.flow.groups.size()) || m.Bkooi.null() || m.Bkooj.null()) return;
  const DischargeGroup& g = m.flow.groups[k];
  for (int e = 1; e <= g.listedSurfaces(); ++e) {
    const int c = boundaryCell(m, g.surfaceList[e]);
    if (!isTopCell(m.mesh, c)) continue;
    const int b = columnBottom(m.mesh, c);
    const int col = m.Cbedcell[b];
    if (col <= 0 || static_cast<size_t>(col) >= std::min(m.Bkooi.size(), m.Bkooj.size())) continue;
    f(EdgeColumn{b, m.Bkooi[col], m.Bkooj[col]});
  }
}

}  // namespace

// ---- G 28: outflow zones held at their stage-discharge level ----

namespace {

// The discharge (m3/s) across a zone: every cell of the columns, the mean
// of the flux vectors of its two faces that lie across the flow crossing
// the zone - east and west for a line of columns along j (and a single
// column), south and north for a row along i.
double zoneDischarge(const Model& m, const OutflowZoneRec& z, bool alongJ) {
  const MeshView& v = m.mesh;
  const int d1 = alongJ ? MeshView::East : MeshView::South, d2 = alongJ ? MeshView::West : MeshView::North;
  auto ax = [&](int s) { return v.isSurface(s) ? m.Fareax[s] : 0.0; };
  auto ay = [&](int s) { return v.isSurface(s) ? m.Fareay[s] : 0.0; };
  double Q = 0.0;
  for (int i = z.istart; i <= z.iend; ++i)
    for (int j = z.jstart; j <= z.jend; ++j)
      for (int c : cellsUp(v, bottomCell(m, i, j))) {
        const int f1 = v.surf[d1][c], f2 = v.surf[d2][c];
        Q += 0.5 * ((ax(f1) + ax(f2)) * m.Cxvel[c] + (ay(f1) + ay(f2)) * m.Cyvel[c]);
      }
  return Q;
}

// h0 + (Q / a)^(1 / b). Water flowing back into the grid gives no head over
// the control: the zone stays at its base level.
double ratingCurveLevel(const OutflowZoneRec& z, double Q) {
  const double ratio = std::max(Q / z.coef2, 0.0);
  return z.coef1 + std::pow(ratio, 1.0 / z.coef3);
}

}  // namespace

void outflowRatingCurve(Model& m) {
  const int zones = std::min<int>(m.ctl.NoOutflowZones, static_cast<int>(m.ctl.OutflowZone.size()));
  for (int r = 0; r < zones; ++r) {
    const OutflowZoneRec& z = m.ctl.OutflowZone[r];
    // The water leaving through a line of columns along j crosses it in i,
    // that through a row along i crosses it in j.
    const bool alongJ = z.istart == z.iend;
    if (!alongJ && z.jstart != z.jend) continue;
    const double level = ratingCurveLevel(z, zoneDischarge(m, z, alongJ));
    for (int i = z.istart; i <= z.iend; ++i)
      for (int j = z.jstart; j <= z.jend; ++j)
        if (const int b = bottomCell(m, i, j)) {
          m.Cap[b] += 1e30;
          m.Csource[b] = level * 1e30;
        }
  }
}

// ---- F 271 = 3 and 4: the solved level changes kept per column ----

void copyInflowZoneValues(Model& m) {
  const int mode = m.ctl.InflowZoneMode;
  if ((mode != 3 && mode != 4) || m.Bwork5a0.null()) return;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) {
        const int b = bottomCell(m, i, j);
        if (b == 0) continue;
        double& change = m.Bwork5a0[m.Cbedcell[b]];
        change = mode == 3 ? m.Cf[b] : 0.5 * (change + m.Cf[b]);
      }
  }
}

// ---- the outflow columns at the reference level ----

void setDryOutflowLevels(Model& m) {
  PointLevels z{m, m.ctl.MaxK};
  const MeshView& v = m.mesh;
  forGroupTopColumns(m, m.flow.OutflowGroup, [&](const EdgeColumn& col) {
    for (int side : {MeshView::East, MeshView::West, MeshView::North, MeshView::South}) {
      if (v.nbr[side][col.bottom] != 0) continue;
      const SidePoints p = sidePoints(side, col.i, col.j);
      z.setLevel(p.i1, p.j1, m.flow.ZRef);
      z.setLevel(p.i2, p.j2, m.flow.ZRef);
    }
  });
}

// ---- F 187: the levels at block edges ----

namespace {

// F 187 = 1: a column on the edge of the wet area takes for its outer side
// the levels one line inside.
void copyEdgeLevels(Model& m) {
  PointLevels z{m, m.ctl.MaxK};
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) {
        if (!column(m, i, j)) continue;
        if (!column(m, i, j + 1) && column(m, i, j - 1)) {
          z.copyFrom(i, j, i, j - 1), z.copyFrom(i - 1, j, i - 1, j - 1);
        } else if (column(m, i, j + 1) && !column(m, i, j - 1)) {
          z.copyFrom(i, j - 1, i, j), z.copyFrom(i - 1, j - 1, i - 1, j);
        } else if (!column(m, i + 1, j) && column(m, i - 1, j)) {
          z.copyFrom(i, j, i - 1, j), z.copyFrom(i, j - 1, i - 1, j - 1);
        } else if (!column(m, i - 1, j) && column(m, i + 1, j)) {
          z.copyFrom(i - 1, j, i, j), z.copyFrom(i - 1, j - 1, i, j - 1);
        }
      }
  }
}

// F 187 = -1: the open sides of the inflow columns of group 1 kept wet.
void wetInflowEdges(Model& m) {
  const DischargeGroup& g = m.flow.groups[1];
  if (g.inflow != 1 || g.surfaces <= 0) return;
  PointLevels z{m, m.ctl.MaxK};
  const MeshView& v = m.mesh;
  const double wet = 1.0001 * m.ctl.MinDepth;
  auto has = [&](int side, int b) { return v.nbr[side][b] != 0; };
  forGroupTopColumns(m, 1, [&](const EdgeColumn& col) {
    const int b = col.bottom;
    const bool alongJ = has(MeshView::North, b) && has(MeshView::South, b);
    const bool alongI = has(MeshView::East, b) && has(MeshView::West, b);
    for (int side : {MeshView::East, MeshView::West, MeshView::North, MeshView::South}) {
      const bool across = side == MeshView::East || side == MeshView::West ? alongJ : alongI;
      if (has(side, b) || !across) continue;
      const SidePoints p = sidePoints(side, col.i, col.j);
      if (z.has(p.i1, p.j1)) z.atLeast(p.i1, p.j1, z.bed(p.i1, p.j1) + wet);
      if (z.has(p.i2, p.j2)) z.atLeast(p.i2, p.j2, z.bed(p.i2, p.j2) + wet);
    }
  });
}

// F 187 = n >= 2: the open sides of the outflow columns at zref, and the
// next n grid lines inwards at least at zref.
void holdOutflowEdges(Model& m, double zref) {
  const int group = m.ctl.RefCell2;  // the outflow group of G 6
  if (group <= 0) return;
  const int n = m.ctl.F187Option;
  PointLevels z{m, m.ctl.MaxK};
  const MeshView& v = m.mesh;
  forGroupTopColumns(m, group, [&](const EdgeColumn& col) {
    const int i = col.i, j = col.j;
    for (int side : {MeshView::East, MeshView::West, MeshView::North, MeshView::South}) {
      if (v.nbr[side][col.bottom] != 0) continue;
      const SidePoints p = sidePoints(side, i, j);
      z.setBoth(p.i1, p.j1, zref), z.setBoth(p.i2, p.j2, zref);
      for (int line = 1; line <= n; ++line) {
        switch (side) {
          case MeshView::East: z.atLeast(i - line, j, zref), z.atLeast(i - line, j - 1, zref); break;
          case MeshView::West: z.atLeast(i - 1 + line, j, zref), z.atLeast(i - 1 + line, j - 1, zref); break;
          case MeshView::North: z.atLeast(i, j - line, zref), z.atLeast(i - 1, j - line, zref); break;
          default: z.atLeast(i, j - 1 + line, zref), z.atLeast(i - 1, j - 1 + line, zref); break;
        }
      }
    }
  });
}

}  // namespace

void blockSurfaceAdjust(Model& m, double zref) {
  const int mode = m.ctl.F187Option;
  if (mode == 1)
    copyEdgeLevels(m);
  else if (mode == -1)
    wetInflowEdges(m);
  else if (mode >= 2)
    holdOutflowEdges(m, zref);
}

// ---- F 379: shallow columns of little turbulence kept nearly dry ----

void limitShallowColumns(Model& m) {
  if (m.ctl.F379Value1 != 1) return;
  PointLevels z{m, m.ctl.MaxK};
  const double minDepth = m.ctl.MinDepth;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        if (!z.has(i, j)) continue;
        double K = -1e20;  // the largest bed shear of the columns around the point
        for (int c : storedCorners(m, i, j).cell)
          if (c > 0) K = std::max(K, bedShear(m.Ckinen[c]));
        if (K > 0.0 && K < m.ctl.F379Value3 && z.level(i, j) - z.bed(i, j) < m.ctl.F379Value2 * minDepth)
          z.setLevel(i, j, std::min(z.level(i, j), z.bed(i, j) + 0.5 * minDepth));
      }
  }
}

// ---- F 128: the pressure after a grid update ----

namespace {

// Sums over the faces on side d of the column from its top cell t down.
struct SideSums {
  double D = 0.0, A = 0.0, F = 0.0;  // heights (m), areas (m2), flows (l/s)
};
SideSums columnSide(const Model& m, int t, int d) {
  const MeshView& v = m.mesh;
  SideSums s;
  for (int c : cellsDown(v, t)) {
    const int f = v.surf[d][c];
    if (!v.isSurface(f)) continue;
    s.D += m.Fdz[f], s.A += m.Farea[f], s.F += m.Fflux[f];
  }
  return s;
}

// The pressures of the column upstream of a supercritical face held at
// least at the pressure that the water level over the face's bed implies.
void supercriticalFloor(Model& m, int c, int across, int d, double zb) {
  const SideSums s = columnSide(m, c, d);
  const double U = 0.001 * s.F / (s.A + Tiny);
  if (U == 0.0 || std::fabs(U) / std::sqrt(Gravity * s.D + Tiny) <= 1.0) return;
  const int up = U > 0.0 ? c : across;
  const double u = m.Cxvel[up], v = m.Cyvel[up];
  const double p =
      ((zb - m.flow.ZRef) - (u * u + v * v) / (2.0 * Gravity) + 1.5 * U * U / Gravity) * WaterWeight + m.flow.PRef;
  for (int x : cellsDown(m.mesh, up)) m.Pres[x] = std::max(m.Pres[x], p);
}

}  // namespace

void gridUpdatePressureOption(Model& m) {
  if (m.ctl.F128Option == -1) {
    std::fill(m.Pres.data(), m.Pres.data() + std::min<size_t>(m.grid.NoCells + 1, m.Pres.size()), 0.0);
    return;
  }
  if (m.ctl.F128Option != 2) return;
  PointLevels z{m, m.ctl.MaxK};
  const MeshView& v = m.mesh;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    if (!blockTakesPart(m, k)) continue;
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        const int c = columnTop(v, bottomCell(m, i, j));
        if (c <= 0 || !z.has(i, j) || !z.has(i - 1, j - 1)) continue;
        if (const int cE = columnTop(v, bottomCell(m, i + 1, j)); cE > 0)
          supercriticalFloor(m, c, cE, MeshView::East, 0.5 * (z.bed(i, j) + z.bed(i, j - 1)));
        if (const int cN = columnTop(v, bottomCell(m, i, j + 1)); cN > 0)
          supercriticalFloor(m, c, cN, MeshView::North, 0.5 * (z.bed(i, j) + z.bed(i - 1, j)));
      }
  }
}

}  // namespace nivra
