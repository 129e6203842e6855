// Surface option 50, once per outer iteration: each column of block 1
// takes the flow into its top cell as a rise of its water level, kept in
// its accumulator (Bwork5a0) until the next regeneration, and gets at its
// bottom cell the coefficients of a depth-averaged level equation whose
// neighbour weights follow the Froude number: the downstream side in slow
// flow, the upstream side in fast flow.
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

double levelNeighbourCoefficient(double F, double Fr) {
  const double up = std::max(0.95 * F, 0.0);     // water enters through the side
  const double down = std::max(-0.95 * F, 0.0);  // water leaves through it
  const double base = 0.05 * std::fabs(F);
  if (Fr <= 0.5 || Fr == 1.0) return base + down;
  if (Fr < 1.0) return base + down * (2.0 - 2.0 * Fr);
  if (Fr < 1.5) return base + up * (2.0 * Fr - 2.0);
  return base + up;
}

double fluxToLevelChange(const Model& m, int b, double F) {
  const double area = m.Barea[b];
  return area > 0.0 ? 0.001 * m.ctl.TimeStep * F / area : 0.0;
}

namespace {

// Sums over the cells of one column.
struct ColumnSums {
  double Fw = 0, Fe = 0, Fs = 0, Fn = 0;  // flows of the side faces (l/s)
  double Aw = 0, Ae = 0, As = 0, An = 0;  // their areas (m2)
  double H = 0;                           // half the depth (sum of the half heights)
  int top = 0;                            // the top cell
};

ColumnSums columnSums(const Model& m, int bottom) {
  const MeshView& v = m.mesh;
  auto flux = [&](int d, int x) {
    const int s = v.surf[d][x];
    return v.isSurface(s) ? m.Fflux[s] : 0.0;
  };
  auto area = [&](int d, int x) {
    const int s = v.surf[d][x];
    return v.isSurface(s) ? m.Farea[s] : 0.0;
  };
  ColumnSums sum;
  for (int x : cellsUp(v, bottom)) {
    sum.Fw += flux(MeshView::West, x), sum.Fe += flux(MeshView::East, x);
    sum.Fs += flux(MeshView::South, x), sum.Fn += flux(MeshView::North, x);
    sum.Aw += area(MeshView::West, x), sum.Ae += area(MeshView::East, x);
    sum.As += area(MeshView::South, x), sum.An += area(MeshView::North, x);
    sum.H += m.Ckdist[x];
    sum.top = x;
  }
  return sum;
}

// The Froude number of the column from its mean velocity: the mean of the
// flows through the two opposite sides over their mean area. (Their
// difference would be the net inflow, zero in any steady through-flow.)
double columnFroude(const ColumnSums& s) {
  const double ux = 0.001 * (s.Fw + s.Fe) / (s.Aw + s.Ae + Tiny);
  const double uy = 0.001 * (s.Fs + s.Fn) / (s.As + s.An + Tiny);
  return std::sqrt((ux * ux + uy * uy) / (Gravity * 2.0 * s.H + Tiny));
}

}  // namespace

int froudeLevelCoeff(Model& m) {
  const MeshView& v = m.mesh;
  const bool accumulate = !m.Bwork5a0.null();
  if (accumulate) m.Bwork5a0[0] = 0.0;
  if (m.grid.NoBlocks < 1) return 0;
  const Block& blk = m.grid.blocks[1];
  const double dt = m.ctl.TimeStep;
  for (int c = std::max(blk.cellstart, 1); c <= blk.cellend && v.isCell(c); ++c) {
    if (v.nbr[MeshView::Bottom][c] != 0) continue;
    const int b = m.Cbedcell[c];
    const ColumnSums s = columnSums(m, c);
    const double Fr = columnFroude(s);
    m.Caw[c] = levelNeighbourCoefficient(s.Fw, Fr);
    m.Cae[c] = levelNeighbourCoefficient(-s.Fe, Fr);
    m.Cas[c] = levelNeighbourCoefficient(s.Fs, Fr);
    m.Can[c] = levelNeighbourCoefficient(-s.Fn, Fr);
    const int bed = v.surf[MeshView::Bottom][c];
    const double bedArea = v.isSurface(bed) ? m.Fareaz[bed] : 0.0;
    m.Cap[c] = 1e-80 + m.Caw[c] + m.Cae[c] + m.Cas[c] + m.Can[c] + WaterDensity * bedArea * 2.0 * s.H / (dt + 1e-30);
    const int topFace = v.surf[MeshView::Bottom][s.top];
    if (accumulate && b > 0 && v.isSurface(topFace))
      m.Bwork5a0[b] += fluxToLevelChange(m, b, m.Fflux[topFace]);
  }
  return 0;
}

}  // namespace nivra
