// Slope limiters of the column-wise surface update: after the columns have
// moved the grid points of a block, keep the water surface from rising above
// a friction-slope estimate, cap unrealistic drops along i in slow flow, or
// clamp each grid point between its neighbours along the grid lines (F 178);
// and keep a point from rising too far above its upstream neighbour (F 361).
// Every update is made in place, so a point sees the new levels of the points
// visited before it.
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

// Depth and flow of one water column, from its bottom cell up.
struct ColumnFlow {
  int c0 = 0, t = 0;  // bottom and top cell, 0 = no column
  double H = 0.0;     // half the depth: the sum of the cells' half heights
};

ColumnFlow columnFlow(const Model& m, int c0) {
  ColumnFlow f;
  const MeshView& v = m.mesh;
  if (!v.isCell(c0)) return f;
  f.c0 = c0;
  for (int c : cellsUp(v, c0)) {
    f.H += m.Ckdist[c];
    f.t = c;
  }
  return f;
}

// The levels of the block's grid points and the columns around them.
struct BlockSurface {
  Model& m;
  const Block& b;
  int K;
  double& Z(int i, int j) { return m.Zgrid(i, j, K); }
  double W(int i, int j) const { return m.Zgrid(i, j, K + 1); }
  double bed(int i, int j) const { return m.Zgrid(i, j, 1); }
  bool column(int i, int j) const { return bottomCell(m, i, j) > 0; }
  double distance(int i1, int j1, int i2, int j2) const {
    return std::hypot(m.Xgrid(i1, j1) - m.Xgrid(i2, j2), m.Ygrid(i1, j1) - m.Ygrid(i2, j2));
  }
  // The grid line along i through (i, j) has water on one side over its
  // whole length at the point (and so (i +- 1, j) are grid points).
  bool lineAlongI(int i, int j) const {
    return (column(i, j) && column(i + 1, j)) || (column(i, j + 1) && column(i + 1, j + 1));
  }
  // The same for the grid line along j.
  bool lineAlongJ(int i, int j) const {
    return (column(i, j) && column(i, j + 1)) || (column(i + 1, j) && column(i + 1, j + 1));
  }
};

// ---- 1: the friction cap ----

// Level of the water surface that the friction slope (Strickler, M = 26 /
// ks^(1/6)) over the top cell's diagonal allows above its centre.
double frictionLevel(const Model& m, const ColumnFlow& f) {
  const int t = f.t;
  const double ks = m.Croughness[f.c0];
  const double speed2 = m.Cxvel[t] * m.Cxvel[t] + m.Cyvel[t] * m.Cyvel[t];
  const double diagonal = std::sqrt(m.Cidist[t] * m.Cidist[t] + m.Cjdist[t] * m.Cjdist[t]);
  return m.Czcenter[t] + m.Ckdist[t] +
         diagonal * std::pow(ks, 0.333333) * speed2 / (676.0 * std::pow(2.0 * f.H, 1.333333));
}

void frictionCap(BlockSurface& s) {
  const Model& m = s.m;
  for (int i = s.b.istart - 1; i <= s.b.iend; ++i)
    for (int j = s.b.jstart - 1; j <= s.b.jend; ++j) {
      const int around[4][2] = {{i, j}, {i, j + 1}, {i + 1, j}, {i + 1, j + 1}};
      bool supercritical = false, any = false;
      double Lmax = 0.0;
      for (int n = 0; n < 4; ++n) {
        const ColumnFlow f = columnFlow(m, bottomCell(m, around[n][0], around[n][1]));
        if (f.c0 == 0) continue;
        any = true;
        if (m.Bfroude[m.Cbedcell[f.c0]] >= 1.0) {
          supercritical = true;
          continue;
        }
        const double L = frictionLevel(m, f);
        Lmax = n == 0 ? L : std::max(Lmax, L);
      }
      if (!supercritical && any) s.Z(i, j) = std::min(s.Z(i, j), s.Z(i, j) - s.W(i, j) + Lmax);
    }
}

// ---- 2: the drop limit along i ----

// Depth-averaged velocity of column f across the grid line through the face
// `face` of its bottom cell (the velocity components weighed with the
// face's normal as the grid lines of the block run).
double velocityAlongLine(const Model& m, const ColumnFlow& f, int face) {
  const double nx = m.Fvec_x[face], ny = m.Fvec_y[face];
  double sum = 0.0;
  for (int c : cellsUp(m.mesh, f.c0))
    sum += (m.Cxvel[c] * ny + m.Cyvel[c] * nx) * m.Ckdist[c];
  return sum / f.H;
}

// Froude number of the unit discharge q at depth h.
double lineFroude(double q, double h) {
  const double V = q / (h + Tiny);
  return std::sqrt(V * V * V / (Gravity * q + Tiny));
}

void dropLimit(BlockSurface& s) {
  const Model& m = s.m;
  const MeshView& v = m.mesh;
  for (int i = s.b.istart; i <= s.b.iend; ++i)
    for (int j = s.b.jstart - 1; j <= s.b.jend; ++j) {
      const ColumnFlow south = columnFlow(m, bottomCell(m, i, j));
      const ColumnFlow north = columnFlow(m, bottomCell(m, i, j + 1));
      if (south.c0 == 0 && north.c0 == 0) continue;
      double H = 0.0, ks = 0.0, Un = 0.0;
      int n = 0;
      if (south.c0 != 0) {
        H += south.H, ks += m.Croughness[south.c0];
        Un += velocityAlongLine(m, south, v.surf[MeshView::North][south.c0]);
        ++n;
      }
      if (north.c0 != 0) {
        H += north.H, ks += m.Croughness[north.c0];
        Un += velocityAlongLine(m, north, v.surf[MeshView::South][north.c0]);
        ++n;
      }
      H /= n, ks /= n, Un /= n;
      const double loss = s.distance(i, j, i - 1, j) * std::pow(ks, 0.333333) * Un * std::abs(Un) /
                          (676.0 * std::pow(2.0 * H, 1.333333));
      const double q = 2.0 * H * Un;
      const double FrA = lineFroude(q, s.Z(i - 1, j) - s.bed(i - 1, j));
      const double FrB = lineFroude(q, s.Z(i, j) - s.bed(i, j));
      const double drop = s.Z(i - 1, j) - s.Z(i, j);
      if (drop > 0.0 && drop > loss && FrA < 1.0 && FrB < 1.0) s.Z(i - 1, j) -= drop - loss;
    }
}

// ---- 3 to 6: clamps between the neighbours along the grid lines ----

// The range a point may take between its neighbours' levels Za, Zb a
// distance `span` apart.
struct ClampRule {
  double share;  // of the span: the margin d
  double below;  // the lowest level: the lower neighbour level (or the mean) minus below x d
  bool mean;     // around the mean of the neighbours (else between them)
  void apply(double& Z, double Za, double Zb, double span) const {
    const double d = share * span;
    const double lo = mean ? 0.5 * (Za + Zb) - below * d : std::min(Za, Zb) - below * d;
    const double hi = mean ? 0.5 * (Za + Zb) + d : std::max(Za, Zb) + d;
    Z = std::min(std::max(Z, lo), hi);
  }
};

void clampAlongI(BlockSurface& s, const ClampRule& r, int i, int j) {
  if (s.lineAlongI(i, j)) r.apply(s.Z(i, j), s.Z(i - 1, j), s.Z(i + 1, j), s.distance(i - 1, j, i + 1, j));
}

void clampAlongJ(BlockSurface& s, const ClampRule& r, int i, int j) {
  if (s.lineAlongJ(i, j)) r.apply(s.Z(i, j), s.Z(i, j - 1), s.Z(i, j + 1), s.distance(i, j - 1, i, j + 1));
}

void clampBothDirections(BlockSurface& s, const ClampRule& r) {
  for (int i = s.b.istart; i <= s.b.iend; ++i)
    for (int j = s.b.jstart - 1; j <= s.b.jend; ++j) clampAlongI(s, r, i, j);
  for (int i = s.b.istart - 1; i <= s.b.iend; ++i)
    for (int j = s.b.jstart; j <= s.b.jend; ++j) clampAlongJ(s, r, i, j);
}

// Along i only, first every second line from istart, then the lines
// between them; the last line iend is never clamped.
void clampAlternating(BlockSurface& s, const ClampRule& r) {
  for (int first : {s.b.istart, s.b.istart + 1})
    for (int i = first; i < s.b.iend; i += 2)
      for (int j = s.b.jstart - 1; j <= s.b.jend; ++j) clampAlongI(s, r, i, j);
}

// F 361 = 1: no point higher than its upstream neighbour plus `rise` times
// the span of its neighbours.
void upstreamRise(BlockSurface& s, double rise) {
  for (int i = s.b.istart; i <= s.b.iend - 1; ++i)
    for (int j = s.b.jstart - 1; j <= s.b.jend; ++j)
      if (s.lineAlongI(i, j))
        s.Z(i, j) = std::min(s.Z(i, j), s.Z(i - 1, j) + rise * s.distance(i - 1, j, i + 1, j));
}

}  // namespace

void tfsSurfaceSlopes(Model& m, int k) {
  if (!m.Bfroude.null()) m.Bfroude[0] = 0.0;
  if (k < 1 || k > m.grid.NoBlocks || m.Zgrid.null()) return;
  const Block& b = m.grid.blocks[k];
  if (!blockPointsInZgrid(m, b)) return;
  BlockSurface s{m, b, m.ctl.MaxK};
  switch (m.ctl.F178Option) {
    case 1: frictionCap(s); break;
    case 2: dropLimit(s); break;
    case 3: clampBothDirections(s, {.share = 0.1, .below = 1.0, .mean = true}); break;
    case 4:
    case 5: clampBothDirections(s, {.share = 0.01, .below = 3.0, .mean = false}); break;
    case 6: clampAlternating(s, {.share = 0.1, .below = 1.0, .mean = false}); break;
    default: break;
  }
  if (m.ctl.F361Value1 == 1) upstreamRise(s, m.ctl.F361Value2);
}

}  // namespace nivra
