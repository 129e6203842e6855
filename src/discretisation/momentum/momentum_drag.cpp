// Drag terms of the velocity equations that act on structured columns,
// whatever the current cell range: the drag between a shallow column and
// its neighbour (F 341), and the drag zones of G 22 (vegetation, piers,
// screens given as a band of levels over a rectangle of columns). Both add
// to Cap only, so they slow the flow without pushing it.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/face_kernels.h"
#include "discretisation/momentum/momentum.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using Dir = MeshView::Direction;

// The structured grid (i, j) positions that Zgrid holds.
struct Positions {
  long long ni, nj;
  bool holds(long long i, long long j) const { return i >= 0 && j >= 0 && i < ni && j < nj; }
};
Positions positionsOf(const Model& m) {
  return {static_cast<long long>(m.Zgrid.extent(0)), static_cast<long long>(m.Zgrid.extent(1))};
}

// The bottom cell of cell column (i, j), 0 for none or one beyond the arrays.
int bottomCellOf(const Model& m, const Positions& p, int i, int j) {
  if (!p.holds(i, j)) return 0;
  const double b = m.Zgrid(i, j, 0);
  return b >= 1.0 && b < m.mesh.cellSlots ? static_cast<int>(b) : 0;
}

// The face of bottom cell b towards side d, when that face joins b to a
// cell of the neighbouring column with flow through it: the neighbour and
// the face, else 0.
struct Face {
  int n = 0, s = 0;
};
Face flowFace(const Model& m, int b, int d) {
  const int n = m.mesh.nbr[d][b], s = m.mesh.surf[d][b];
  if (n <= 0 || !m.mesh.isCell(n) || !m.mesh.isSurface(s) || m.Fflagflow[s] != 1) return {};
  return {n, s};
}

// Drag across face f between the columns standing on b and n, when their
// water is shallow against their cells: r is the mean water depth at the
// face over the summed half heights of the two bottom cells.
void dragAcross(Model& m, int b, const Face& f, double depth1, double depth2) {
  const double r = 0.5 * std::max(0.0, depth1 + depth2) / (m.Ckdist[b] + m.Ckdist[f.n]);
  if (!(r < 0.5)) return;
  const double nx = m.Fvec_x[f.s], ny = m.Fvec_y[f.s];
  const double w = WaterDensity * (1.0 - r * r);
  // The two columns side by side from their bottom cells up, as far as both reach.
  int c2 = f.n;
  for (int c1 : cellsUp(m.mesh, b)) {
    if (!m.mesh.isCell(c2)) break;
    m.Cap[c1] += w * std::fabs(m.Cxvel[c1] * nx + m.Cyvel[c1] * ny);
    m.Cap[c2] += w * std::fabs(m.Cxvel[c2] * nx + m.Cyvel[c2] * ny);
    c2 = m.mesh.nbr[Dir::Top][c2];
  }
}

}  // namespace

// The east face of column (i, j) lies between grid points (i, j - 1) and
// (i, j), its north face between (i - 1, j) and (i, j): the depths at those
// two points are the depths at the face.
void ShallowInterfaceDrag(Model& m) {
  const Block& blk = m.grid.blocks[1];
  const Positions p = positionsOf(m);
  for (int i = blk.istart; i <= blk.iend - 1; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int b = bottomCellOf(m, p, i, j);
      const Face f = b > 0 ? flowFace(m, b, Dir::East) : Face{};
      if (f.n > 0 && p.holds(i, j - 1)) dragAcross(m, b, f, pointDepth(m, i, j), pointDepth(m, i, j - 1));
    }
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend - 1; ++j) {
      const int b = bottomCellOf(m, p, i, j);
      const Face f = b > 0 ? flowFace(m, b, Dir::North) : Face{};
      if (f.n > 0 && p.holds(i - 1, j)) dragAcross(m, b, f, pointDepth(m, i, j), pointDepth(m, i - 1, j));
    }
}

// Each cell of a zone's columns gets C 1000 s overlap in Cap, s the square
// root of the column's plan area and overlap the part of the cell's height
// inside the zone's level band; below C = 0.7 the overlap is also
// multiplied by the horizontal speed of the cell.
void dragZoneSource(Model& m) {
  const Positions p = positionsOf(m);
  const int zones = std::min(m.ctl.NoDragZones, static_cast<int>(m.ctl.DragZone.size()) - 1);
  for (int z = 1; z <= zones; ++z) {
    const DragZoneRec& zone = m.ctl.DragZone[z];
    const double C = zone.coefficient;
    for (int i = zone.istart; i <= zone.iend; ++i)
      for (int j = zone.jstart; j <= zone.jend; ++j) {
        const int b = bottomCellOf(m, p, i, j);
        if (b <= 0) continue;
        const double s = std::sqrt(m.Barea[m.Cbedcell[b]]);
        for (int c : cellsUp(m.mesh, b)) {
          const double zc = m.Czcenter[c], h = m.Ckdist[c];
          double overlap = std::max(0.0, std::min(zc + h, zone.zhigh) - std::max(zc - h, zone.zlow));
          if (C < 0.7) overlap *= std::hypot(m.Cxvel[c], m.Cyvel[c]);
          m.Cap[c] += C * WaterDensity * s * overlap;
        }
      }
  }
}

}  // namespace nivra
