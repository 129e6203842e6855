// The depth-averaged column cell layer.
//
// The hydrostatic and depth-averaged water-flow variants need, besides the
// three-dimensional cells, one cell per water column spanning its whole
// depth. The grid generator appends these cells as one extra block behind
// all others (skip 1, so loops over ordinary blocks leave it out) at the
// end of every generation; a layer block of the previous generation is the
// last block and is replaced.
//
// addColumnCellLayer gives every wet column of every block a layer cell from
// the bed points of its bottom cell to the surface points of its top cell;
// addColumnCellLayerFirstBlock gives every column of block 1, wet or dry, a
// layer cell from the structured grid and leads the column to it through
// Zgrid(i, j, 0). Layer cells are numbered block by block, all cells of a
// block before any is built, and linked to their lateral layer neighbours.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "grid/cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/invariant.h"
#include "model/model.h"

namespace nivra {

namespace {

// The layer arrays and their usable slots; every number read or computed
// is checked against them.
struct LayerArrays {
  Model& m;
  const MeshView& v;  // the cells, surfaces and points the layer reads and builds
  int cells;          // cell numbers below this index every cell array read here
  int ni, nj;         // grid positions 0..ni-1, 0..nj-1 of CellIJK and Zgrid

  explicit LayerArrays(Model& model)
      : m(model),
        v(model.mesh),
        cells(model.mesh.cellSlots),
        ni(static_cast<int>(std::min({m.CellIJK.extent(0), m.Zgrid.extent(0), m.Xgrid.rows(), m.Ygrid.rows()}))),
        nj(static_cast<int>(std::min({m.CellIJK.extent(1), m.Zgrid.extent(1), m.Xgrid.cols(), m.Ygrid.cols()}))) {}

  bool usable() const {
    return m.CellIJK.extent(2) > 1 && m.Zgrid.extent(2) > static_cast<size_t>(m.ctl.MaxK) && ni > 0 && nj > 0;
  }
  bool isCell(int c) const { return c > 0 && c < cells; }
  // A column whose four corner points and four neighbouring columns lie in the arrays.
  bool columnInside(int i, int j) const { return i >= 1 && j >= 1 && i + 1 < ni && j + 1 < nj; }
  int& layerCell(int i, int j) { return m.CellIJK(i, j, 1); }
  int bottomCell(int i, int j) const {
    const double z = m.Zgrid(i, j, 0);
    return z >= 1.0 && z < cells ? static_cast<int>(z) : 0;
  }
  // Corner K (1..8) of cell c into the build record; a point outside the
  // arrays (which the cell kernels never make) gives the origin.
  void corner(int c, int K, int into) {
    const int p = v.corner[K][c];
    GridTopology& t = m.grid;
    const bool ok = v.isPoint(p);
    NV_ASSERT(ok, "the corners of a built cell are points of the grid");
    t.BuildCornerX[into] = ok ? v.px[p] : 0.0;
    t.BuildCornerY[into] = ok ? v.py[p] : 0.0;
    t.BuildCornerZ[into] = ok ? v.pz[p] : 0.0;
  }
};

enum class LayerKind {
  WetColumns,         // every wet column of every block, corners from its cells
  FirstBlockColumns,  // every column of block 1, corners from the structured grid
};

// The capacity stop of the layer: the counts go to the log (or the message
// line when the log cannot be opened) and building ends.
BlockBuild layerFull(Model& m) {
  const GridTopology& t = m.grid;
  m.log.tryWrite(
      "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
      " \t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n",
      t.NoPoints, t.NoSurfaces, t.NoCells);
  return BlockBuild::Full;
}

// The build record of the layer cell of column (i, j) of block `blk`: its
// corners, its lateral layer neighbours, and the faces the west and south
// layer cells of the same block already made.
void fillRecord(LayerArrays& a, LayerKind kind, const Block& blk, int i, int j) {
  Model& m = a.m;
  GridTopology& t = m.grid;
  if (kind == LayerKind::WetColumns) {
    const int bottom = a.bottomCell(i, j), top = columnTop(a.v, bottom);
    for (int K = 1; K <= 4; ++K) {
      a.corner(bottom, K, K);
      a.corner(top, K + 4, K + 4);
      t.BuildCornerX[K + 4] = t.BuildCornerX[K];
      t.BuildCornerY[K + 4] = t.BuildCornerY[K];
    }
  } else {
    const int MaxK = m.ctl.MaxK;
    for (int K = 1; K <= 4; ++K) {
      const int pi = i + ColumnCornerDi[K], pj = j + ColumnCornerDj[K];
      t.BuildCornerX[K] = t.BuildCornerX[K + 4] = m.Xgrid(pi, pj);
      t.BuildCornerY[K] = t.BuildCornerY[K + 4] = m.Ygrid(pi, pj);
      t.BuildCornerZ[K] = m.Zgrid(pi, pj, 1);
      t.BuildCornerZ[K + 4] = m.Zgrid(pi, pj, MaxK);
    }
  }
  auto& nb = t.BuildNeighbour;
  nb[1] = a.layerCell(i, j - 1);
  nb[2] = a.layerCell(i + 1, j);
  nb[3] = a.layerCell(i, j + 1);
  nb[4] = a.layerCell(i - 1, j);
  nb[5] = nb[6] = 0;
  auto& S = t.BuildSurface;
  S.fill(0);
  if (const int w = nb[MeshView::West]; i > blk.istart && a.isCell(w)) S[MeshView::West] = a.v.surf[MeshView::East][w];
  if (const int s = nb[MeshView::South]; j > blk.jstart && a.isCell(s))
    S[MeshView::South] = a.v.surf[MeshView::North][s];
}

// Numbers and builds the layer cells of one block. Numbers beyond the cell
// arrays are counted but never written; the kernel refuses such a cell.
BlockBuild layerOfBlock(LayerArrays& a, LayerKind kind, const Block& blk) {
  Model& m = a.m;
  GridTopology& t = m.grid;
  const int c2d = static_cast<int>(std::min<size_t>(m.C2Dlayer.size(), INT_MAX));
  auto wanted = [&](int i, int j) {
    return a.columnInside(i, j) && (kind == LayerKind::FirstBlockColumns || a.bottomCell(i, j) > 0);
  };
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      if (!wanted(i, j)) continue;
      const int cell = ++t.NoCells;
      a.layerCell(i, j) = cell;
      if (cell < c2d) m.C2Dlayer[cell] = 1;
      if (kind == LayerKind::FirstBlockColumns) m.Zgrid(i, j, 0) = cell;
    }
  for (int j = blk.jstart; j <= blk.jend; ++j)
    for (int i = blk.istart; i <= blk.iend; ++i) {
      if (!wanted(i, j)) continue;
      fillRecord(a, kind, blk, i, j);
      if (addCell(m, a.layerCell(i, j)) != CellBuild::Added || unstructuredArraysFull(m)) return layerFull(m);
    }
  return BlockBuild::Done;
}

BlockBuild addLayer(Model& m, LayerKind kind) {
  GridState& g = m.grid;
  LayerArrays a(m);
  if (!a.usable()) return BlockBuild::Done;
  if (kind == LayerKind::FirstBlockColumns && g.NoBlocks < 1) return BlockBuild::Done;

  // The layer block of the previous generation gives its place to the new one.
  if (g.NoBlocks >= 1 && g.NoBlocks <= BlockTable::MaxBlockNumber && g.blocks[g.NoBlocks].skip == 1) --g.NoBlocks;
  Block& layer = beginTrailingBlock(m);
  const int number = g.NoBlocks + 1;
  layer.skip = 1;
  layer.level = 0;
  if (kind == LayerKind::FirstBlockColumns) {
    const Block& first = g.blocks[1];
    layer.istart = first.istart;
    layer.iend = first.iend;
    layer.jstart = first.jstart;
    layer.jend = first.jend;
  } else if (layer.istart < 1 || layer.jstart < 1 || layer.iend > m.ctl.MaxI || layer.jend > m.ctl.MaxJ) {
    // A record never used before holds no ranges on the grid; it gets an
    // empty range, so later loops over all blocks find nothing in it.
    layer.istart = layer.jstart = 1;
    layer.iend = layer.jend = 0;
  }

  if (kind == LayerKind::WetColumns) {
    for (int i = 0; i < a.ni; ++i)
      for (int j = 0; j < a.nj; ++j) a.layerCell(i, j) = 0;
    for (int b = 1; b < number; ++b)
      if (layerOfBlock(a, kind, g.blocks[b]) == BlockBuild::Full) return BlockBuild::Full;
  } else {
    // Numbered and built against the ranges of block 1.
    if (layerOfBlock(a, kind, g.blocks[1]) == BlockBuild::Full) return BlockBuild::Full;
  }

  endTrailingBlock(m, layer);

  // Connected blocks: the free lateral sides of the layer cells (each one
  // the top cell of its column) are linked to the layer cells of other
  // blocks on the same edge.
  if (g.NoConnections > 0) linkFreeSidesAcrossEdges(m, g.FirstCell, g.LastCell);
  return BlockBuild::Done;
}

}  // namespace

BlockBuild addColumnCellLayer(Model& m) { return addLayer(m, LayerKind::WetColumns); }

BlockBuild addColumnCellLayerFirstBlock(Model& m) { return addLayer(m, LayerKind::FirstBlockColumns); }

}  // namespace nivra

namespace nivra {

namespace {

// f(top) for every top cell of the blocks before the layer, in cell
// order, until f returns false.
template <class F>
void forEachColumnTop(const Model& m, F&& f) {
  const MeshView& v = m.mesh;
  const int cells = std::min(m.grid.NoCells, v.cellSlots - 1);
  for (int b = 1; b <= m.grid.NoBlocks - 1; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.level != 0 || blk.skip != 0) continue;
    for (int c = std::max(blk.cellstart, 1); c <= std::min(blk.cellend, cells); ++c)
      if (isTopCell(v, c) && !f(c)) return;
  }
}

}  // namespace

int forEachLayerColumn(const Model& m, int firstLayerCell, int lastLayerCell,
                       const std::function<void(int, int)>& f) {
  const int last = std::min(lastLayerCell, static_cast<int>(m.Ccellt.size()) - 1);
  int d = std::max(firstLayerCell, 1);
  forEachColumnTop(m, [&](int top) {
    if (d > last) return false;
    f(d++, top);
    return true;
  });
  return d - std::max(firstLayerCell, 1);
}

int layerColumnCount(const Model& m) {
  int n = 0;
  forEachColumnTop(m, [&](int) { return ++n, true; });
  return n;
}

}  // namespace nivra
