// Values per water column that the surface algorithms read: the depth, the
// depth-averaged speed and Froude number, the warp of the bed under the
// column, the level floor of the surface field and the mean pressure.
#include <algorithm>
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

double bedLevel(const Model& m, int i, int j) { return m.Zgrid(i, j, 1); }

// Whether the four corner points (i-1..i, j-1..j) of column (i, j) lie in Zgrid.
bool cornersInGrid(const Model& m, int i, int j) {
  return i >= 1 && j >= 1 && static_cast<size_t>(i) < m.Zgrid.extent(0) &&
         static_cast<size_t>(j) < m.Zgrid.extent(1);
}

// The largest water depth at the four corner points of column (i, j).
double deepestCorner(const Model& m, int i, int j) {
  return std::max({pointDepth(m, i, j), pointDepth(m, i, j - 1), pointDepth(m, i - 1, j),
                   pointDepth(m, i - 1, j - 1)});
}

// The floor of the surface field (F 351 = 1): the bed level plus the
// velocity head, relaxed, for F 36 = 9; the velocity head less the deepest
// corner for F 36 = 7 (-10 in slow flow).
void levelFloor(Model& m, int b, int c0, double U, bool corners) {
  const double f = m.ctl.SurfaceField2DFactor;
  const double hv = U * U / (Gravity * f * f);
  double& floor = m.BpathDepthMargin[b];
  const bool relax = m.flow.Iter >= 2;
  if (m.ctl.FreeSurfaceAlgorithm == 9) {
    const double e = m.Czcenter[c0] - m.Ckdist[c0] + hv;
    floor = relax ? 0.9 * floor + 0.1 * e : e;
  } else if (m.ctl.FreeSurfaceAlgorithm == 7) {
    if (m.Bfroude[b] < 0.1) {
      floor = -10.0;
      return;
    }
    const double e = hv - (corners ? deepestCorner(m, m.Bkooi[b], m.Bkooj[b]) : 0.0);
    floor = relax && floor >= -9.0 ? 0.9 * floor + 0.1 * e : e;
  }
}

}  // namespace

void computeColumnAverages(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  const int columns = static_cast<int>(std::min({m.Bcellt.size(), m.Bdepth.size(), m.Bfroude.size()}));
  const bool floors = m.ctl.SurfaceField2D == 1 && !m.BpathDepthMargin.null();
  const bool pressures = (m.ctl.F233Option == 6 || m.ctl.F233Option == 7) && !m.Bwork5ac.null();
  for (int b = std::max(first, 1); b <= last && b < columns; ++b) {
    const int c0 = m.Bcellt[b];
    double H = 0.0, Q = 0.0, P = 0.0;
    int n = 0;
    for (int x : cellsUp(v, c0)) {
      const double u = m.Cxvel[x], w = m.Cyvel[x];
      H += m.Ckdist[x];
      Q += (u * u + w * w) * m.Ckdist[x];
      P += m.Pres[x];
      ++n;
    }
    const double U = std::sqrt(Q / (H + Tiny));
    m.Bdepth[b] = 2.0 * H + 2e-20;
    m.Bfroude[b] = U / std::sqrt(Gravity * m.Bdepth[b]);
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    const bool corners = cornersInGrid(m, i, j);
    if (corners && !m.Bdebug.null())
      m.Bdebug[b] = 0.5 * (bedLevel(m, i, j) + bedLevel(m, i - 1, j - 1) - bedLevel(m, i, j - 1) -
                           bedLevel(m, i - 1, j)) /
                    std::sqrt(m.Barea[b] + Tiny);
    // A column without cells has no bed cell to take a floor from.
    if (floors && n > 0) levelFloor(m, b, c0, U, corners);
    if (pressures) m.Bwork5ac[b] = n > 0 ? P / n : 0.0;
  }
}

void computeColumnAveragesOfBlocks(Model& m) {
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.coarse == 0) computeColumnAverages(m, blk.bedstart, blk.bedend);
  }
}

}  // namespace nivra
