// Limiters around the corrections of the pressure step: column means of the
// pressure where the flow is supercritical, the correction at the edge of
// the first block kept near its neighbours, the pressure at the edge of
// the wetted area kept within a slope of its neighbour, and the vertical
// velocity and flux at faces between cells of one column bounded by the
// horizontal speeds.
#include <cmath>

#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// F 136: a one-cell column with at most two horizontal neighbours keeps its
// pressure within 9810 F 136 (its size + the neighbour's) of the neighbour
// whose pressure is nearest to its own. Of neighbours equally near the
// first in the order east, west, north, south is taken.
void limitEdgePressures(Model& m, int first, int last) {
  const double slope = WaterWeight * m.ctl.F136Value;
  const MeshView& v = m.mesh;
  for (int c = first; c <= last; ++c) {
    if (!pressure::aloneInColumn(m, c) || pressure::horizontalNeighbours(m, c) > 2) continue;
    const int sides[4] = {v.nbr[East][c], v.nbr[West][c], v.nbr[North][c], v.nbr[South][c]};
    // East and west neighbours are measured in i, north and south in j.
    const Array<double>* sizeOf[4] = {&m.Cidist, &m.Cidist, &m.Cjdist, &m.Cjdist};
    int chosen = -1;
    double nearest = 0.0;
    for (int k = 0; k < 4; ++k) {
      const int x = sides[k];
      if (x <= 0) continue;
      const double d = std::fabs(m.Pres[x] - m.Pres[c]);
      if (chosen < 0 || d < nearest) chosen = k, nearest = d;
    }
    if (chosen < 0) continue;
    const int x = sides[chosen];
    const Array<double>& size = *sizeOf[chosen];
    const double L = slope * (size[c] + size[x]);
    m.Pres[c] = std::clamp(m.Pres[c], m.Pres[x] - L, m.Pres[x] + L);
  }
}

// F 203 1..3: the bound of the vertical velocity at the face s between the
// lower cell c1 and the upper cell c2 from their horizontal speeds S; a
// negative bound leaves the face alone.
double verticalBound(const Model& m, int option, int c1, int c2) {
  const double S = std::hypot(m.Cxvel[c1], m.Cyvel[c1]) + std::hypot(m.Cxvel[c2], m.Cyvel[c2]);
  switch (option) {
    case 1: return 0.05 * S;
    case 2: return m.Ckdist[c1] / m.Cidist[c1] * 0.5 * S;
    case 3: {
      const double r = (m.Ckdist[c1] + m.Ckdist[c2]) / (m.Cidist[c1] + m.Cjdist[c1] + m.Cidist[c2] + m.Cjdist[c2]);
      return r < 0.01 ? r * 0.5 * S : -1.0;
    }
    default: return -1.0;
  }
}

void limitVertical(Model& m, int option, int first, int last) {
  const MeshView& v = m.mesh;
  for (int s = first; s <= last; ++s) {
    if (!isInteriorFace(v, s) || (v.ftype1[s] != Top && v.ftype2[s] != Top)) continue;
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double L = verticalBound(m, option, c1, c2);
    if (L < 0.0) continue;
    m.Czvel[c1] = std::clamp(m.Czvel[c1], -L, L);
    m.Czvel[c2] = std::clamp(m.Czvel[c2], -L, L);
    const double F = WaterDensity * m.Farea[s] * L;
    m.Fflux[s] = std::clamp(m.Fflux[s], -F, F);
  }
}

}  // namespace

void supercriticalColumns(Model& m) {
  if (!m.Cf) return;
  double* p = m.Cf;
  const int columns = std::min(m.grid.LastBedCell, slotsOf(m.Bcellt) - 1);
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= columns; ++b) {
    const int bed = m.Bcellt[b];
    if (bed <= 0) continue;
    int n = 0;
    double H = 0.0, speed = 0.0, P = 0.0, correction = 0.0;
    for (int x : cellsUp(m.mesh, bed)) {
      ++n;
      H += 2.0 * m.Ckdist[x];
      speed += std::hypot(m.Cxvel[x], m.Cyvel[x]);
      P += m.Pres[x];
      correction += p[x];
    }
    const double U = speed / n;
    if (U * U <= Gravity * H) continue;
    for (int x : cellsUp(m.mesh, bed)) {
      m.Pres[x] = P / n;
      p[x] = correction / n;
    }
  }
}

void clampToNeighbourRange(Model& m) {
  if (!m.Cf || m.grid.NoBlocks < 1 || m.Zgrid.null()) return;
  double* p = m.Cf;
  const Block& blk = m.grid.blocks[1];
  const int cells = pressure::lastCellOf(m, m.grid.NoCells);
  const int ni = static_cast<int>(m.Zgrid.extent(0)), nj = static_cast<int>(m.Zgrid.extent(1));
  const MeshView& v = m.mesh;
  for (int i = std::max(blk.istart, 0); i <= blk.iend && i < ni; ++i)
    for (int j = std::max(blk.jstart, 0); j <= blk.jend && j < nj; ++j) {
      const double z = m.Zgrid(i, j, 0);
      if (!(z >= 1.0 && z <= cells)) continue;
      for (int c : cellsUp(v, static_cast<int>(z))) {
        int k = 0;
        double hi = -1e20, lo = 1e20;
        for (const int d : {North, East, South, West})
          if (const int x = v.nbr[d][c]; x > 0) ++k, hi = std::max(hi, p[x]), lo = std::min(lo, p[x]);
        if (k < 1 || k > 3) continue;
        const double delta = 981.0 * std::sqrt(m.Barea[m.Cbedcell[c]]);
        p[c] = std::max(std::min(p[c], hi + delta), lo - delta);
      }
    }
}

void limitPressureAndVertical(Model& m) {
  if (m.ctl.F136Value > Tiny)
    limitEdgePressures(m, std::max(m.grid.FirstCell, 1), pressure::lastCellOf(m, m.grid.LastCell));
  const int option = m.ctl.F203Option;
  if (option >= 1 && option <= 3)
    limitVertical(m, option, std::max(m.grid.FirstSurface, 1), pressure::lastSurfaceOf(m, m.grid.LastSurface));
}

}  // namespace nivra
