// The columns around a grid point of the free surface.
#include "flow/free_surface/surface_corners.h"

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra {

int boundaryCell(const Model& m, int s) {
  const MeshView& v = m.mesh;
  // The range test comes first because s indexes both Fcell arrays. A non-zero Fcell1 settles the
  // choice: if it is no valid cell the result is 0, and Fcell2 is not tried.
  if (!v.isSurface(s)) return 0;
  const int c = v.fcell1[s] != 0 ? v.fcell1[s] : v.fcell2[s];
  return v.isCell(c) ? c : 0;
}

int boundarySide(const Model& m, int s) {
  if (boundaryCell(m, s) == 0) return 0;
  const MeshView& v = m.mesh;
  // Chosen by the same Fcell1 test as in boundaryCell, so that side and cell belong together.
  return v.fcell1[s] != 0 ? v.ftype1[s] : v.ftype2[s];
}

SidePoints sidePoints(int side, int i, int j) {
  switch (side) {
    case MeshView::East: return {i, j, i, j - 1};
    case MeshView::West: return {i - 1, j, i - 1, j - 1};
    case MeshView::North: return {i, j, i - 1, j};
    // Any code other than east, west or north lands here, including the 0 boundarySide gives
    // without a cell.
    default: return {i - 1, j - 1, i, j - 1};  // south
  }
}

PointCorners storedCorners(const Model& m, int i, int j) {
  PointCorners p;
  p.cell[PointCorners::SW] = bottomCell(m, i, j);
  p.cell[PointCorners::NW] = bottomCell(m, i, j + 1);
  p.cell[PointCorners::NE] = bottomCell(m, i + 1, j + 1);
  p.cell[PointCorners::SE] = bottomCell(m, i + 1, j);
  return p;
}

void completeCorners(const Model& m, PointCorners& p, int passes) {
  const MeshView& v = m.mesh;
  // The neighbour of cell `from` on side d, 0 when `from` is no cell.
  auto link = [&](int from, int d) { return v.isCell(from) && v.nbr[d] ? v.nbr[d][from] : 0; };
  auto fill = [&](int& corner, int from1, int d1, int from2, int d2) {
    if (corner == 0) corner = link(from1, d1);
    if (corner == 0) corner = link(from2, d2);
  };
  int& sw = p.cell[PointCorners::SW];
  int& nw = p.cell[PointCorners::NW];
  int& ne = p.cell[PointCorners::NE];
  int& se = p.cell[PointCorners::SE];
  for (int pass = 0; pass < passes; ++pass) {
    // The order decides what one pass can reach. With only NE known, SW finds neither NW nor SE
    // yet; NW and SE are then filled from NE, and SW has to wait for a second pass.
    fill(sw, nw, MeshView::South, se, MeshView::West);
    fill(nw, sw, MeshView::North, ne, MeshView::West);
    fill(ne, nw, MeshView::East, se, MeshView::North);
    fill(se, sw, MeshView::East, ne, MeshView::South);
  }
  p.n = 0;
  for (int c : p.cell) p.n += c > 0;
}

void cornersToTops(const Model& m, PointCorners& p) {
  for (int& c : p.cell)
    if (c > 0) c = columnTop(m.mesh, c);
}

bool blockTakesPart(const Model& m, int k) {
  // The range of k is tested before blocks[k] is read; a block beyond the end of G26List takes no
  // part.
  return k >= 1 && k <= m.grid.NoBlocks && m.grid.blocks[k].coarse == 0 &&
         k < static_cast<int>(m.ctl.G26List.size()) && m.ctl.G26List[k] == 1;
}

bool blockPointsInZgrid(const Model& m, const Block& b) {
  // With istart and jstart at least 1, the lowest index is 0 and iend and jend cannot be negative,
  // so the casts to size_t do not wrap. The copy lies at MaxK + 1: MaxK = 11 needs a third extent
  // of at least 13.
  return !m.Zgrid.null() && b.istart >= 1 && b.jstart >= 1 && b.iend >= b.istart - 1 &&
         b.jend >= b.jstart - 1 && static_cast<size_t>(b.iend) < m.Zgrid.extent(0) &&
         static_cast<size_t>(b.jend) < m.Zgrid.extent(1) &&
         static_cast<size_t>(m.ctl.MaxK + 1) < m.Zgrid.extent(2);
}

}  // namespace nivra
