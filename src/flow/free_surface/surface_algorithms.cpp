// Water-level algorithms of their own: the continuity-driven level change
// of F 36 = 5 and 6, and the finishing steps of F 36 = 7 (the flow-weighted
// corner update of F 282 and the edge steps of F 229).
#include <algorithm>
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "flow/free_surface/surface_points.h"
#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

// Moves the water level of grid point (i, j) by dz, the copy following.
void moveLevel(Model& m, int i, int j, double dz) { surface::setLevel(m, i, j, m.Zgrid(i, j, m.ctl.MaxK) + dz); }

// Calls f(i, j, corners) for every grid point istart-1..iend, jstart-1..
// jend of the blocks that take part whose stored columns are not all
// missing, the corners completed.
template <class F>
void forBlockPoints(Model& m, F&& f) {
  surface::forEachLevelPoint(m, false, [&](const Block&, int i, int j) {
    PointCorners p = storedCorners(m, i, j);
    if (p.none()) return;
    completeCorners(m, p);
    f(i, j, p);
  });
}

// The level of corner K of cell c.
double pz(const MeshView& v, int K, int c) { return v.pz[v.corner[K][c]]; }

// F 36 = 5 and 6, the level equation of bottom cell c: the storage, the net inflow of
// the top cell, and upwind coefficients from the flows through the sides of
// the whole column over the side heights.
void columnLevelCoefficients(Model& m, int c) {
  const MeshView& v = m.mesh;
  auto flux = [&](int d, int x) {
    const int s = v.surf[d][x];
    return v.isSurface(s) ? m.Fflux[s] : 0.0;
  };
  const int bed = v.surf[MeshView::Bottom][c];
  m.Cap[c] = m.ctl.TimeStep * (v.isSurface(bed) ? m.Farea[bed] : 0.0);
  const int t = columnTop(v, c);
  m.Csource[c] += 0.001 * (flux(MeshView::South, t) + flux(MeshView::West, t) - flux(MeshView::North, t) -
                           flux(MeshView::East, t));
  double S = 0, W = 0, N = 0, E = 0;
  for (int x : cellsUp(v, c)) {
    S += flux(MeshView::South, x), W += flux(MeshView::West, x);
    N += flux(MeshView::North, x), E += flux(MeshView::East, x);
  }
  const double hS = pz(v, 5, t) + pz(v, 6, t) - pz(v, 1, c) - pz(v, 2, c) + Tiny;
  const double hW = pz(v, 5, t) + pz(v, 8, t) - pz(v, 1, c) - pz(v, 4, c) + Tiny;
  const double hN = pz(v, 7, t) + pz(v, 8, t) - pz(v, 3, c) - pz(v, 4, c) + Tiny;
  const double hE = pz(v, 7, t) + pz(v, 6, t) - pz(v, 3, c) - pz(v, 2, c) + Tiny;
  // Water entering through a side couples the column to that neighbour;
  // water leaving through it adds to the centre.
  auto inflowSide = [&](double q, double& coefficient) {
    if (q > 0.0)
      coefficient = q;
    else
      m.Cap[c] -= q;
  };
  inflowSide(S / hS, m.Cas[c]);
  inflowSide(W / hW, m.Caw[c]);
  inflowSide(-N / hN, m.Can[c]);
  inflowSide(-E / hE, m.Cae[c]);
}

}  // namespace

void surfaceAlgorithm56(Model& m) {
  const MeshView& v = m.mesh;
  const int cells = std::min(m.grid.NoCells, v.cellSlots - 1);
  for (int c = 1; c <= cells; ++c) {
    m.Csource[c] = m.Cas[c] = m.Can[c] = m.Cae[c] = m.Caw[c] = 0.0;
    if (v.nbr[MeshView::Bottom][c] != 0)
      m.Cap[c] = 1e20;  // only the bottom cell of a column carries its level change
    else
      columnLevelCoefficients(m, c);
  }
  std::fill(m.Cf + 1, m.Cf + cells + 1, 0.0);
  // Solved as a continuity equation: its sweeps must not depend on the
  // equation that ran before.
  const int equation = m.eq.Equation;
  m.eq.Equation = PressureCorrectionEquation;
  solver(m);
  m.eq.Equation = equation;
  // Every grid point of the structured range takes the mean change of its columns.
  const int maxI = std::min<int>(m.ctl.MaxI, static_cast<int>(m.Zgrid.extent(0)) - 1);
  const int maxJ = std::min<int>(m.ctl.MaxJ, static_cast<int>(m.Zgrid.extent(1)) - 1);
  for (int i = 1; i <= maxI; ++i)
    for (int j = 1; j <= maxJ; ++j) {
      PointCorners p = storedCorners(m, i, j);
      if (p.none()) continue;
      completeCorners(m, p);
      double sum = 0.0;
      for (int c : p.cell)
        if (c > 0) sum += m.Cf[c];
      moveLevel(m, i, j, sum / (p.n + Tiny));
    }
}

void surfaceAlgorithm7Finish(Model& m) {
  m.Cf[0] = 0.0;
  const double relax = m.ctl.RefLevel;
  forBlockPoints(m, [&](int i, int j, const PointCorners& p) {
    const double X = m.Xgrid(i, j), Y = m.Ygrid(i, j);
    double sum = 0.0, weights = 0.0;
    for (int c : p.cell) {
      if (c <= 0) continue;
      // A column whose flow points at the grid point dominates its mean.
      const double w = std::max((X - m.Cxcenter[c]) * m.Cxvel[c] + (Y - m.Cycenter[c]) * m.Cyvel[c], 0.0) + 1e-10;
      sum += w * m.Cf[c];
      weights += w;
    }
    moveLevel(m, i, j, relax * sum / (weights + Tiny));
  });
}

namespace {

// F 229 = 1 for the inner column (i, j): where the flow leaves through a
// side without a neighbouring column, the two grid points of that side are
// raised towards the top of the column less the friction loss over the
// cell, by the share of the cell the flow crosses in one time step.
void raiseOutflowEdges(Model& m, int i, int j) {
  const MeshView& v = m.mesh;
  const int c = columnTop(v, bottomCell(m, i, j));
  if (c <= 0) return;
  const double u = m.Cxvel[c], w = m.Cyvel[c];
  const double V = std::sqrt(u * u + w * w), ev = 1.0 / (V + Tiny);
  const double zt = m.Czcenter[c] + m.Ckdist[c];
  struct Side {
    int d, ni, nj, sign;  // direction, the neighbouring column, +1 where the outward flow is positive
    int i1, j1, i2, j2;   // the side's two grid points
    bool alongI;          // the cell size in i is the length crossed
  } sides[] = {
      {MeshView::West, i - 1, j, -1, i - 1, j, i - 1, j - 1, true},
      {MeshView::South, i, j - 1, -1, i, j - 1, i - 1, j - 1, false},
      {MeshView::East, i + 1, j, 1, i, j, i, j - 1, true},
      {MeshView::North, i, j + 1, 1, i, j, i - 1, j, false},
  };
  const int K = m.ctl.MaxK;
  for (const Side& s : sides) {
    if (v.isCell(bottomCell(m, s.ni, s.nj))) continue;  // a neighbouring column
    const int f = v.surf[s.d][c];
    if (!v.isSurface(f)) continue;
    const double cs = (u * m.Fvec_x[f] + w * m.Fvec_y[f]) * ev;
    if (s.sign * cs <= 0.5) continue;  // the flow does not leave through it
    const double hh = 2.0 * m.Ckdist[c];
    const double Kf = m.ctl.StricklerCoefficient * ev * std::pow(hh, 0.666667) + Tiny;
    const double L = s.alongI ? m.Cidist[c] : m.Cjdist[c];
    const double loss = L / (Kf * Kf);
    const double r = std::min(m.ctl.TimeStep * V / L, 1.0);
    for (auto [pi, pj] : {std::pair{s.i1, s.j1}, std::pair{s.i2, s.j2}}) {
      const double z = m.Zgrid(pi, pj, K);
      moveLevel(m, pi, pj, std::fabs(cs) * std::max(zt - z - loss, 0.0) * r);
    }
  }
}

// F 229 = 2 for the inner column (i, j): a nearly dry column in a channel
// one column wide, with its flow along the channel, lifted to the dry depth.
void liftDryChannelColumn(Model& m, int i, int j) {
  const MeshView& v = m.mesh;
  const int b = bottomCell(m, i, j);
  if (b <= 0 || m.Bfroude[m.Cbedcell[b]] <= 0.1) return;
  const int K = m.ctl.MaxK;
  const std::pair<int, int> corners[] = {{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}};
  double dmax = -1e300;
  for (auto [pi, pj] : corners) dmax = std::max(dmax, m.Zgrid(pi, pj, K) - m.Zgrid(pi, pj, 1));
  const double minDepth = m.ctl.MinDepth;
  if (dmax >= minDepth) return;
  const double u = m.Cxvel[b], w = m.Cyvel[b];
  // Whether the flow runs along the two faces' summed normal.
  auto along = [&](int d1, int d2) {
    const int f1 = v.surf[d1][b], f2 = v.surf[d2][b];
    const double nx = (v.isSurface(f1) ? m.Fvec_x[f1] : 0.0) + (v.isSurface(f2) ? m.Fvec_x[f2] : 0.0);
    const double ny = (v.isSurface(f1) ? m.Fvec_y[f1] : 0.0) + (v.isSurface(f2) ? m.Fvec_y[f2] : 0.0);
    return (u * nx + w * ny) / std::sqrt(u * u + Tiny + w * w) > 0.5;
  };
  auto lift = [&](double dz) {
    for (auto [pi, pj] : corners) moveLevel(m, pi, pj, dz);
  };
  bool lifted = false;
  double d = 0.0;
  if (!bottomCell(m, i, j + 1) && !bottomCell(m, i, j - 1) && along(MeshView::North, MeshView::South)) {
    d = minDepth + 1e-5 - dmax;
    lift(d);
    lifted = true;
  }
  if (!bottomCell(m, i + 1, j) && !bottomCell(m, i - 1, j) && along(MeshView::East, MeshView::West))
    lift(minDepth + 1e-5 - (lifted ? d : dmax));
}

}  // namespace

void surfaceAlgorithm7Step(Model& m) {
  const int mode = m.ctl.F229Option;
  if (mode != 1 && mode != 2) return;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    if (!blockTakesPart(m, k) || !blockPointsInZgrid(m, b)) continue;
    for (int i = b.istart + 1; i <= b.iend - 1; ++i)
      for (int j = b.jstart + 1; j <= b.jend - 1; ++j) {
        if (mode == 1)
          raiseOutflowEdges(m, i, j);
        else
          liftDryChannelColumn(m, i, j);
      }
  }
}

}  // namespace nivra
