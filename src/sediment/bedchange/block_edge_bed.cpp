// The bed on the borders of the grid blocks (F 222). A column on an open
// border has no neighbour beyond it to balance its bed change, so its outer
// corner points are treated on their own:
//   1  at an outflow, the outer corners are lowered until their depth is the
//      column's depth; the corners of the opposite side take what they gave,
//      so the bed keeps its volume (a bed that lost sand here would hold
//      less than the layers and the water booked)
//   2  at an inflow or outflow, the corners of an open side go back to the
//      initial bed
//   3  at an outflow, all four corners go back to the initial bed
// The record of the bed change (BedIJ row 1) is left as it is.
#include <cmath>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "sediment/bed/bed_columns.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"

namespace nivra {

namespace {

constexpr double NoFlow = 1e-10;          // a column flow (kg/s) within this carries no water

// The side neighbours of a bottom cell (0 = none).
struct Sides {
  int e, w, n, s;
  int missing() const { return (e == 0) + (w == 0) + (n == 0) + (s == 0); }
};

// A corner point (i, j) of a grid cell.
struct Corner {
  int i, j;
};
struct CornerPair {
  Corner a, b;
};
CornerPair eastCorners(int i, int j) { return {{i, j}, {i, j - 1}}; }
CornerPair westCorners(int i, int j) { return {{i - 1, j}, {i - 1, j - 1}}; }
CornerPair southCorners(int i, int j) { return {{i - 1, j - 1}, {i, j - 1}}; }
CornerPair northCorners(int i, int j) { return {{i, j}, {i - 1, j}}; }

// Mode 1: a corner shallower than the column is deepened to its depth;
// returns the bed volume it gave, times four (m3).
double deepenCorner(Model& m, Corner p, double depth) {
  const double x = (m.Zgrid(p.i, p.j, m.ctl.MaxK) - m.Zgrid(p.i, p.j, 1)) - depth;
  if (x >= 0.0) return 0.0;
  m.Zgrid(p.i, p.j, 1) += x;
  return -x * pointArea(m, p.i, p.j);
}

// Mode 1: the pair of corners takes the bed volume v (times four), each
// raised by the same height.
void raiseCorners(Model& m, CornerPair q, double v) {
  const double area = pointArea(m, q.a.i, q.a.j) + pointArea(m, q.b.i, q.b.j);
  if (!(v > 0.0) || !(area > 0.0)) return;
  m.Zgrid(q.a.i, q.a.j, 1) += v / area;
  m.Zgrid(q.b.i, q.b.j, 1) += v / area;
}

void resetCorner(Model& m, Corner p) { m.Zgrid(p.i, p.j, 1) = m.BedIJ(0, p.i, p.j); }

void resetCorners(Model& m, CornerPair p) {
  resetCorner(m, p.a);
  resetCorner(m, p.b);
}

// Mode 1: an outflow column on its block's border with exactly one side open.
void deepenOutflowSide(Model& m, const Block& blk, int i, int j, int c, const Sides& n) {
  const int b = m.Cbedcell[c];
  const bool border = i == blk.istart || i == blk.iend || j == blk.jstart || j == blk.jend;
  if (!(m.BgroupFlow[b] < -NoFlow) || !border || n.missing() != 1) return;
  const CornerPair p = n.e == 0   ? eastCorners(i, j)
                       : n.w == 0 ? westCorners(i, j)
                       : n.s == 0 ? southCorners(i, j)
                                  : northCorners(i, j);
  const CornerPair q = n.e == 0   ? westCorners(i, j)
                       : n.w == 0 ? eastCorners(i, j)
                       : n.s == 0 ? northCorners(i, j)
                                  : southCorners(i, j);
  const double depth = depthFrom(m, c);
  const double given = deepenCorner(m, p.a, depth) + deepenCorner(m, p.b, depth);
  raiseCorners(m, q, given);
}

// Mode 2: the open sides of an inflow or outflow column on the block border.
void resetOpenSides(Model& m, const Block& blk, int i, int j, int c, const Sides& n) {
  if (!(std::fabs(m.BgroupFlow[m.Cbedcell[c]]) > NoFlow)) return;
  if (i == blk.iend && n.e == 0 && n.w != 0) resetCorners(m, eastCorners(i, j));
  if (i == blk.istart && n.w == 0 && n.e != 0) resetCorners(m, westCorners(i, j));
  if (j == blk.jstart && n.s == 0 && n.n != 0) resetCorners(m, southCorners(i, j));
  if (j == blk.jend && n.n == 0 && n.s != 0) resetCorners(m, northCorners(i, j));
}

// Mode 3: every corner of an outflow column.
void resetOutflowColumn(Model& m, int i, int j, int c) {
  if (!(m.BgroupFlow[m.Cbedcell[c]] < -NoFlow)) return;
  resetCorners(m, eastCorners(i, j));
  resetCorners(m, westCorners(i, j));
}

}  // namespace

int blockEdgeBedChange(Model& m) {
  const int mode = m.ctl.F222Option;
  if (mode < 1 || mode > 3) return 0;
  const MeshView& v = m.mesh;
  forEachMovingColumn(m, true, [&](const Block& blk, int i, int j, int c) {
    const Sides n{v.nbr[MeshView::East][c], v.nbr[MeshView::West][c], v.nbr[MeshView::North][c],
                  v.nbr[MeshView::South][c]};
    if (mode == 1)
      deepenOutflowSide(m, blk, i, j, c, n);
    else if (mode == 2)
      resetOpenSides(m, blk, i, j, c, n);
    else
      resetOutflowColumn(m, i, j, c);
  });
  return 0;
}

}  // namespace nivra
