// Surface option 50: the level changes the columns accumulated since the
// last regeneration (Bwork5a0, filled by froudeLevelCoeff) are carried to
// the grid points, as the plain mean of the columns around each point or
// weighted by the direction of the flow, and the grid is regenerated under
// the new surface.
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

double flowAngleWeight(const Model& m, int c, int i, int j) {
  const double Fr = m.Bfroude[m.Cbedcell[c]];
  const double dx = m.Xgrid(i, j) - m.Cxcenter[c], dy = m.Ygrid(i, j) - m.Cycenter[c];
  const double u = m.Cxvel[c], v = m.Cyvel[c];
  const double distance = std::sqrt(dx * dx + dy * dy);
  // A point on the cell centre has no direction: an even share.
  const double cosine = distance > 0.0 ? (u * dx + v * dy) / (distance * std::sqrt(u * u + Tiny + v * v)) : 0.0;
  const double w = 0.5 * (1.0 - cosine);  // 1 straight upstream of the centre, 0 straight downstream
  if (Fr < 0.5) return w;
  if (Fr > 1.5) return 1.0 - w;
  return w + (Fr - 0.5) * (1.0 - 2.0 * w);
}

namespace {

// The change carried to grid point (i, j) from the columns around it.
double pointChange(const Model& m, const PointCorners& p, int i, int j, int mode) {
  auto change = [&](int c) { return c > 0 ? m.Bwork5a0[m.Cbedcell[c]] : 0.0; };
  if (mode != 2) {
    double sum = 0.0;
    for (int c : p.cell) sum += change(c);
    return sum / p.n;
  }
  double sum = 0.0, weights = 0.0;
  for (int c : p.cell) {
    if (c <= 0) continue;
    const double w = flowAngleWeight(m, c, i, j);
    sum += change(c) * w;
    weights += w;
  }
  // Every column weighted 0 (a lone column straight downstream of the
  // point in slow flow): the point keeps its level.
  return weights > 0.0 ? sum / (p.n * weights) : 0.0;
}

// Modes 1 and 2: every grid point of every block not coarse, block by block
// (a point on the edge of two blocks takes the change of each).
void transferColumnChanges(Model& m, int mode) {
  const int K = m.ctl.MaxK;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    if (b.coarse != 0 || !blockPointsInZgrid(m, b)) continue;
    if (mode == 2) computeColumnAverages(m, b.bedstart, b.bedend);
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j) {
        PointCorners p = storedCorners(m, i, j);
        if (p.none()) continue;
        completeCorners(m, p);
        m.Zgrid(i, j, K) += pointChange(m, p, i, j, mode);
        m.Zgrid(i, j, K + 1) = m.Zgrid(i, j, K);
      }
  }
}

}  // namespace

int updateSurfaceOption50(Model& m) {
  const int mode = m.ctl.SurfaceOption50Param <= 1 ? 1 : m.ctl.SurfaceOption50Param;
  if (mode <= 2 && !m.Bwork5a0.null()) transferColumnChanges(m, mode);
  if (m.ctl.F154Value1 == 1) smoothSurfaceLevels(m);
  // A sediment run regenerates the grid in its own loop.
  if (m.ctl.TransientSediment != 0 && m.ctl.F166Option != 1) return 0;
  return regenerateUnderSurface(m);
}

}  // namespace nivra
