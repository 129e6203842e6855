// The bed on the borders of the grid blocks (F 222). A column on an open
// border has no neighbour beyond it to balance its bed change, so its outer
// corner points are treated on their own:
//   1  at an outflow, the outer corners are lowered until their depth is the
//      column's depth
//   2  at an inflow or outflow, the corners of an open side go back to the
//      initial bed
//   3  at an outflow, all four corners go back to the initial bed
// In modes 1 and 2 the corners across the column take the bed volume the
// open side gave or took, so the bed keeps its volume (a bed that lost or
// gained sand here would not hold what the layers and the water booked).
// The record of the bed change (BedIJ row 1) takes every move, so a point
// put back on the initial bed has no change left in it.
#include <algorithm>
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

// The four corners of grid cell (i, j), NE, SE, SW, NW, and those of them
// on the column's open sides.
struct ColumnCorners {
  Corner at[4];
  bool open[4] = {false, false, false, false};
};
enum Side { EastSide, SouthSide, WestSide, NorthSide };

ColumnCorners cornersOf(int i, int j) { return {{{i, j}, {i, j - 1}, {i - 1, j - 1}, {i - 1, j}}}; }

// Side s holds corners s and s + 1 (NE, SE on the east, and so on round).
void openSide(ColumnCorners& k, Side s) { k.open[s] = k.open[(s + 1) % 4] = true; }

// Moves the open corners to the levels level(corner) and lays the bed
// volume this gives (or takes) on the other corners of the column, each
// raised (or lowered) by the same height, so the bed keeps its volume.
template <class Level>
void moveOpenCornersKeepingBed(Model& m, const ColumnCorners& k, Level level) {
  double given = 0.0, area = 0.0;  // times four (m3, m2)
  for (int n = 0; n < 4; ++n) {
    const Corner p = k.at[n];
    if (!k.open[n]) {
      area += pointArea(m, p.i, p.j);
      continue;
    }
    const double bed = m.Zgrid(p.i, p.j, 1), z = level(p);
    given += (bed - z) * pointArea(m, p.i, p.j);
    setBedLevel(m, p.i, p.j, z);
  }
  if (given == 0.0 || !(area > 0.0)) return;
  for (int n = 0; n < 4; ++n)
    if (!k.open[n]) moveBedLevel(m, k.at[n].i, k.at[n].j, given / area);
}

// Mode 1: an outflow column on its block's border with exactly one side
// open; a corner of it shallower than the column's depth is deepened to it.
void deepenOutflowSide(Model& m, const Block& blk, int i, int j, int c, const Sides& n) {
  const int b = m.Cbedcell[c];
  const bool border = i == blk.istart || i == blk.iend || j == blk.jstart || j == blk.jend;
  if (!(m.BgroupFlow[b] < -NoFlow) || !border || n.missing() != 1) return;
  ColumnCorners k = cornersOf(i, j);
  openSide(k, n.e == 0 ? EastSide : n.w == 0 ? WestSide : n.s == 0 ? SouthSide : NorthSide);
  const double depth = depthFrom(m, c);
  moveOpenCornersKeepingBed(m, k, [&](Corner x) {
    return std::min(m.Zgrid(x.i, x.j, 1), m.Zgrid(x.i, x.j, m.ctl.MaxK) - depth);
  });
}

// Mode 2: the open sides of an inflow or outflow column on the block
// border go back to the initial bed.
void resetOpenSides(Model& m, const Block& blk, int i, int j, int c, const Sides& n) {
  if (!(std::fabs(m.BgroupFlow[m.Cbedcell[c]]) > NoFlow)) return;
  ColumnCorners k = cornersOf(i, j);
  if (i == blk.iend && n.e == 0 && n.w != 0) openSide(k, EastSide);
  if (i == blk.istart && n.w == 0 && n.e != 0) openSide(k, WestSide);
  if (j == blk.jstart && n.s == 0 && n.n != 0) openSide(k, SouthSide);
  if (j == blk.jend && n.n == 0 && n.s != 0) openSide(k, NorthSide);
  moveOpenCornersKeepingBed(m, k, [&](Corner x) { return m.BedIJ(0, x.i, x.j); });
}

// Mode 3: every corner of an outflow column goes back to the initial bed.
void resetOutflowColumn(Model& m, int i, int j, int c) {
  if (!(m.BgroupFlow[m.Cbedcell[c]] < -NoFlow)) return;
  for (const Corner p : cornersOf(i, j).at) setBedLevel(m, p.i, p.j, m.BedIJ(0, p.i, p.j));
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
