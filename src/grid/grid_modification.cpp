// Two local changes of the grid: the bed deepened under the bottom cell with
// the largest residual of the k equation (F 395), and a block three times
// finer than the grid around it that replaces a rectangle of cell columns
// (F 130), joined to the border of the rectangle by block connections.
#include <algorithm>
#include <array>

#include "grid/bed.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "model/extra_block_river.h"
#include "model/log.h"
#include "model/model.h"

namespace nivra {

namespace {

// The bottom cell of FirstCell..LastCell with the largest residual of the k
// equation above 0 (the first of equal values); 0 when there is none.
int largestResidualBottomCell(const Model& m) {
  const GridTopology& t = m.grid;
  const int last = std::min<long long>(t.LastCell, static_cast<long long>(m.Ckinen_res.size()) - 1);
  int best = 0;
  double largest = 0.0;
  for (int c = std::max(t.FirstCell, 1); c <= last; ++c)
    if (isBottomCell(m.mesh, c) && m.Ckinen_res[c] > largest) {
      largest = m.Ckinen_res[c];
      best = c;
    }
  return best;
}

// Lowers bed corner q of cell c to at least d below the surface of grid point (i, j).
void lowerCorner(Model& m, int c, int q, int i, int j, double d) {
  if (c <= 0) return;
  double& z = m.Pz[m.mesh.corner[q][c]];
  z = std::min(z, m.Zgrid(i, j, m.ctl.MaxK) - d);
}

// ---- the refined block ----

// The levels of a grid point the refined block takes over with its place:
// the bed, the water surface and the surface kept from before the last
// move. A point of the window without the river's surface would stand dry
// and the window would be a hole in the river.
constexpr int CarriedLevels = 3;
int carriedLevel(const Model& m, int n) { return n == 0 ? 1 : m.ctl.MaxK + n - 1; }

// Calls each(value) for every field the refined block takes from the grid
// under it when it is made, value(i, j) the field's entry at grid point
// (i, j): x, y and the carried levels.
template <class Each>
void forEachMadeField(Model& m, Each&& each) {
  each([&](int i, int j) -> double& { return m.Xgrid(i, j); });
  each([&](int i, int j) -> double& { return m.Ygrid(i, j); });
  for (int n = 0; n < CarriedLevels; ++n) {
    const int k = carriedLevel(m, n);
    each([&m, k](int i, int j) -> double& { return m.Zgrid(i, j, k); });
  }
}

// The nine points of the structured cell with lower corner (si, sj), as 3 x
// 3 cells from point (di, dj) on, for one field.
template <class Value>
void subdivideCell(Value&& value, int si, int sj, int di, int dj) {
  double S[2][2], D[3][3];
  for (int a = 0; a <= 1; ++a)
    for (int b = 0; b <= 1; ++b) S[a][b] = value(si + a, sj + b);
  D[0][0] = S[0][0];
  D[1][0] = 0.66667 * S[0][0] + 0.33333 * S[1][0];
  D[2][0] = 0.33333 * S[0][0] + 0.66667 * S[1][0];
  D[0][1] = 0.66667 * S[0][0] + 0.33333 * S[0][1];
  D[0][2] = 0.33333 * S[0][0] + 0.66667 * S[0][1];
  D[2][2] = 0.33333 * D[0][2] + 0.22222 * S[1][0] + 0.44444 * S[1][1];
  D[2][1] = (D[2][0] + D[2][2]) * 0.5;
  D[1][2] = (D[0][2] + D[2][2]) * 0.5;
  D[1][1] = (D[0][1] + D[2][1]) * 0.5;
  for (int p = 0; p <= 2; ++p)
    for (int q = 0; q <= 2; ++q) value(di + p, dj + q) = D[p][q];
}

// The ring of edge columns is closed except for every third column, where
// the refined block meets the grid around the rectangle.
void blockOutRefinedRegion(Model& m, const Block& n, int i1, int i2, int j1, int j2) {
  auto set = [&](int i, int j, int v) { m.OutblockedIJ(i, j) = v; };
  for (int i = i1 - 1; i <= i2 + 1; ++i)
    for (int j = j1 - 1; j <= j2 + 1; ++j) set(i, j, 1);
  for (int i = n.istart; i <= n.iend; ++i)
    for (int j = n.jstart; j <= n.jend; ++j) set(i, j, 1);
  for (int i = n.istart + 1; i <= n.iend - 1; ++i)
    for (int j = n.jstart + 1; j <= n.jend - 1; ++j) set(i, j, 0);
  set(n.istart + 1, n.jstart + 1, 1);
  set(n.istart + 1, n.jend - 1, 1);
  set(n.iend - 1, n.jstart + 1, 1);
  set(n.iend - 1, n.jend - 1, 1);
  for (int i = n.istart + 4; i <= n.iend - 4; i += 3) {
    set(i, n.jstart, 0);
    set(i, n.jend, 0);
  }
  for (int j = n.jstart + 4; j <= n.jend - 4; j += 3) {
    set(n.istart, j, 0);
    set(n.iend, j, 0);
  }
}

// The points of the refined block that lie on the rectangle's border take
// one field's value of the border's points.
template <class Value>
void matchBorderPoints(Value&& value, const Block& n, int i1, int i2, int j1, int j2) {
  const auto copyPoint = [&value](int i, int j, int fromI, int fromJ) { value(i, j) = value(fromI, fromJ); };
  const int is = n.istart, ie = n.iend, js = n.jstart, je = n.jend;
  const int w = i1 - 2, e = i2 + 1, s = j1 - 2, no = j2 + 1;
  const std::array<std::array<int, 4>, 8> corners{{{is + 1, js, w, s},
                                                    {is, js + 1, w, s},
                                                    {ie - 2, js, e, s},
                                                    {ie - 1, js + 1, e, s},
                                                    {is + 1, je - 1, w, no},
                                                    {is, je - 2, w, no},
                                                    {ie - 2, je - 1, e, no},
                                                    {ie - 1, je - 2, e, no}}};
  for (const auto& [i, j, fi, fj] : corners) copyPoint(i, j, fi, fj);
  for (int t = 0; t <= i2 - i1; ++t) {
    const int a = is + 4 + 3 * t, g = i1 + t;
    copyPoint(a - 1, js - 1, g - 1, s);
    copyPoint(a - 2, js, g - 1, s);
    copyPoint(a, js - 1, g, s);
    copyPoint(a + 1, js, g, s);
    copyPoint(a - 1, je, g - 1, no);
    copyPoint(a - 2, je - 1, g - 1, no);
    copyPoint(a, je, g, no);
    copyPoint(a + 1, je - 1, g, no);
  }
  for (int t = 0; t <= j2 - j1; ++t) {
    const int b = js + 4 + 3 * t, g = j1 + t;
    copyPoint(is - 1, b - 1, w, g - 1);
    copyPoint(is, b - 2, w, g - 1);
    copyPoint(is - 1, b, w, g);
    copyPoint(is, b + 1, w, g);
    copyPoint(ie, b - 1, e, g - 1);
    copyPoint(ie - 1, b - 2, e, g - 1);
    copyPoint(ie, b, e, g);
    copyPoint(ie - 1, b + 1, e, g);
  }
}

// One field of the refined block n from the grid under it: the cells of
// the rectangle and its ring subdivided, then the points drawn onto the
// rectangle's border.
template <class Value>
void carryToRefinedBlock(Value&& value, const Block& n, int i1, int i2, int j1, int j2) {
  const int i0 = i1 - 2, j0 = j1 - 2;  // the rectangle's first border point
  for (int i = i0; i <= i2; ++i)
    for (int j = j0; j <= j2; ++j) {
      const GridPoint at = WindowFrame::over(n, i, j, i0, j0);
      subdivideCell(value, i, j, at.i, at.j);
    }
  matchBorderPoints(value, n, i1, i2, j1, j2);
}

// Three connections at each corner: the two points of the refined block
// that stand for the rectangle's corner, and each of them to that corner.
void connectCorners(BlockTable& g, const Block& n, int i1, int i2, int j1, int j2) {
  const int is = n.istart, ie = n.iend, js = n.jstart, je = n.jend;
  struct Corner {
    int ai, aj, bi, bj, ci, cj;
  };
  const Corner corners[4] = {{is + 1, js, is, js + 1, i1 - 2, j1 - 2},
                             {ie - 1, je - 2, ie - 2, je - 1, i2 + 1, j2 + 1},
                             {ie - 2, js, ie - 1, js + 1, i2 + 1, j1 - 2},
                             {is, je - 2, is + 1, je - 1, i1 - 2, j2 + 1}};
  auto add = [&](int ia, int ja, int ib, int jb) { g.connections[g.NoConnections++] = {ia, ib, ja, jb}; };
  for (const Corner& c : corners) {
    add(c.ai, c.aj, c.bi, c.bj);
    add(c.ai, c.aj, c.ci, c.cj);
    add(c.bi, c.bj, c.ci, c.cj);
  }
}

// The window and the ring of columns it replaces must lie inside one block
// with a column of that block on every side: the window's edge columns open
// onto those columns, and a window over the river's inflow or outflow line
// or over its bank would take the boundary with it (the discharge groups
// find no columns there) or open onto nothing.
bool windowInsideBlock(const GridState& g, int i1, int i2, int j1, int j2) {
  for (int b : ordinaryBlocks(g)) {
    const Block& k = g.blocks[b];
    if (k.extra == 0 && k.istart <= i1 - 2 && i2 + 2 <= k.iend && k.jstart <= j1 - 2 && j2 + 2 <= k.jend)
      return true;
  }
  return false;
}

}  // namespace

int ModifyGrid(Model& m) {
  if (m.Bkooi.null() || m.Ckinen_res.null() || m.grid.FirstCell > m.grid.LastCell) return 0;
  const int c = largestResidualBottomCell(m);
  if (c == 0 || m.Cbedcell.null() || m.Bkooj.null()) return 0;
  const int col = m.Cbedcell[c];
  if (col <= 0 || static_cast<size_t>(col) >= m.Bkooi.size()) return 0;
  const int i = m.Bkooi[col], j = m.Bkooj[col];
  const double d = m.ctl.F395Value3;
  lowerCorner(m, c, 1, i - 1, j - 1, d);
  lowerCorner(m, c, 2, i, j - 1, d);
  lowerCorner(m, c, 3, i, j, d);
  lowerCorner(m, c, 4, i - 1, j, d);
  if (m.ctl.F395Option > 1) {
    // The bed beside the cell: the outer bed corners of the neighbouring
    // columns, at the bottom of each (a lateral neighbour of a bottom cell
    // lies higher up its column where that column holds more cells, and
    // lowering a corner there would turn the cells below it over).
    using enum MeshView::Direction;
    const MeshView& v = m.mesh;
    const int east = columnBottom(v, v.nbr[East][c]), west = columnBottom(v, v.nbr[West][c]);
    const int south = columnBottom(v, v.nbr[South][c]), north = columnBottom(v, v.nbr[North][c]);
    lowerCorner(m, east, 2, i + 1, j - 1, d);
    lowerCorner(m, east, 3, i + 1, j, d);
    lowerCorner(m, west, 1, i - 2, j - 1, d);
    lowerCorner(m, west, 4, i - 2, j, d);
    lowerCorner(m, south, 1, i - 1, j - 2, d);
    lowerCorner(m, south, 2, i, j - 2, d);
    lowerCorner(m, north, 3, i, j + 1, d);
    lowerCorner(m, north, 4, i - 1, j + 1, d);
  }
  const int result = metric(m);
  if (m.ctl.RunLetter == 'D')
    m.log.write("ModifyGrid algorithm: %d cells, maxresidualcell = %lf\n", c, m.Ckinen_res[c]);
  return result;
}

void requireWindowInsideBlock(Model& m) {
  if (extraBlockRun(m.ctl))
    fatal(m.log, 1,
          "Error for F 130 in control: the refined window is not made with the extra block of %s; both would "
          "take the place after the river's blocks. Leave out F 130, or compute without %s\n",
          m.ctl.SlideMode >= 2 ? "the slide block (F 236 2 and above)" : "the groundwater (F 262)",
          m.ctl.SlideMode >= 2 ? "F 236" : "F 262");
  const auto [i1, i2, j1, j2] = m.ctl.ModifyGridParams;
  if (windowInsideBlock(m.grid, i1, i2, j1, j2)) return;
  fatal(m.log, 1,
        "Error for F 130 in control: the refined window of cell columns i %d to %d, j %d to %d replaces the "
        "columns i %d to %d, j %d to %d; they must lie inside one block with a column of it on every side, "
        "or no water can flow through the window\n",
        i1, i2, j1, j2, i1 - 1, i2 + 1, j1 - 1, j2 + 1);
}

void refineBlockRegion(Model& m) {
  GridState& g = m.grid;
  const ControlVars& c = m.ctl;
  // One refined block serves every generation: the rectangle it replaces
  // stays blocked out, so a second block would only duplicate it.
  if (g.RefinedBlock > 0 && g.RefinedBlock <= g.NoBlocks && g.blocks[g.RefinedBlock].level == WindowLevel) return;
  const int i1 = c.ModifyGridParams[0], i2 = c.ModifyGridParams[1];
  const int j1 = c.ModifyGridParams[2], j2 = c.ModifyGridParams[3];
  const int n = g.NoBlocks + 1;
  if (n < 2 || n > BlockTable::MaxBlockNumber || g.NoConnections + 12 > BlockTable::MaxConnections) return;

  Block& b = g.blocks[n];
  const int jstart = g.blocks[n - 1].jend + 2, jend = g.blocks[n - 1].jend + 10 + 3 * (j2 - j1);
  const int iend = 3 * (i2 - i1) + 10;
  if (iend >= c.MaxI) fatal(m.log, -44, "Error in allocation of blocks: increase 1st integer on G 1 data set\n\n");
  if (jend >= c.MaxJ) fatal(m.log, -44, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
  g.NoBlocks = n;
  g.RefinedBlock = n;
  b.level = WindowLevel;
  b.istart = 2;
  b.iend = iend;
  b.jstart = jstart;
  b.jend = jend;
  b.skip = 0;
  b.kstart = 1;
  b.kend = c.MaxK;
  b.option1 = 1;
  b.option2 = 0;
  b.option3 = 1;
  b.thickness = b.zhigh = 0.0;
  forEachMadeField(m, [&](auto&& value) { carryToRefinedBlock(value, b, i1, i2, j1, j2); });
  refinedBlockTakesBedLimits(m);
  blockOutRefinedRegion(m, b, i1, i2, j1, j2);
  connectCorners(g, b, i1, i2, j1, j2);
}

void refinedBlockTakesBedLimits(Model& m) {
  const GridState& g = m.grid;
  const int n = g.RefinedBlock;
  if (n <= 0 || n > g.NoBlocks || g.blocks[n].level != WindowLevel || m.BedIJ.null()) return;
  const auto& window = m.ctl.ModifyGridParams;  // i1, i2, j1, j2
  auto takeRow = [&](int row) {
    carryToRefinedBlock([&m, row](int i, int j) -> double& { return m.BedIJ(row, i, j); }, g.blocks[n], window[0],
                        window[1], window[2], window[3]);
  };
  takeRow(3);
  if (m.ctl.SlideMode > 0 && m.BedIJ.extent(0) > 5) takeRow(5);
}

}  // namespace nivra
