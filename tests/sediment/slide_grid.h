#pragma once
// A plan grid of one-cell columns for the slide and groundwater tests:
// ni x nj columns of 1 m x 1 m, column (i, j) = cell = b = (i - 1) nj + j,
// so that b - 1 and b + 1 are the south and north neighbours as in the
// column tables of a generated grid. The grid points of column (i, j) lie
// at x = i +- 0.5, y = j +- 0.5; every face has area 1. Blocks are given as
// j ranges over all i lines (block k holds the lines jFirst[k]..jLast[k]);
// the last block is marked extra.
#include <vector>

#include "model/mesh_view.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra::test {

struct SlideGrid : SizedModel {
  struct JRange {
    int first, last;
  };
  SlideGrid(int ni_, int nj_, std::vector<JRange> blocks, const std::function<void(Model&)>& setup = {})
      : SizedModel({.maxI = ni_ + 3, .maxJ = nj_ + 3, .maxK = 3, .cells = ni_ * nj_ + 10,
                    .surfaces = ni_ * nj_ + 100, .points = 8 * ni_ * nj_ + 100},
                   Arrays::All,
                   [&setup](Model& mm) {
                     mm.ctl.SlideMode = 2;        // the slide arrays
                     mm.ctl.GroundwaterMode = 2;  // the groundwater level
                     if (setup) setup(mm);
                   }),
        ni(ni_), nj(nj_) {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) makeColumn(i, j, 1.0);
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) m.Xgrid(i, j) = i + 0.5, m.Ygrid(i, j) = j + 0.5;
    m.grid.NoBlocks = static_cast<int>(blocks.size());
    for (size_t k = 1; k <= blocks.size(); ++k) {
      Block& blk = m.grid.blocks[k];
      blk.istart = 1, blk.iend = ni, blk.jstart = blocks[k - 1].first, blk.jend = blocks[k - 1].last;
      blk.bedstart = column(1, blk.jstart), blk.bedend = column(ni, blk.jend);
      blk.cellstart = blk.bedstart, blk.cellend = blk.bedend;
      blk.active = 1;
    }
    m.grid.blocks[m.grid.NoBlocks].extra = 1;
    m.grid.NoCells = m.grid.NoSurfaces = m.grid.NoColumns = ni * nj;
    m.Farea[1] = m.Fareaz[1] = 1.0;
    refreshMeshView(m);
    link();
  }

  int column(int i, int j) const { return (i - 1) * nj + j; }
  // Puts the top of column (i, j) at level z (its cell from z - 1 to z).
  void setTop(int i, int j, double z) {
    const int c = column(i, j);
    m.Czcenter[c] = z - 0.5, m.Ckdist[c] = 0.5;
  }
  double top(int i, int j) const {
    const int c = column(i, j);
    return m.Czcenter[c] + m.Ckdist[c];
  }
  // Every grid point at level z of plane k of Zgrid.
  void setGridLevel(int k, double z) {
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) m.Zgrid(i, j, k) = z;
  }
  // Takes column (i, j) out of the water: no bottom cell.
  void makeDry(int i, int j) { m.Bcellt[column(i, j)] = 0; }

  int ni, nj;

 private:
  void makeColumn(int i, int j, double z) {
    const int b = column(i, j), c = b;
    m.Bcellt[b] = c, m.Bkooi[b] = i, m.Bkooj[b] = j;
    m.BcellIJ(i, j) = b;
    m.Cbedcell[c] = b;
    m.Cxcenter[c] = i, m.Cycenter[c] = j;
    m.Cidist[c] = m.Cjdist[c] = 0.5;
    setTop(i, j, z);
    // Every face of every cell is surface 1 of area 1.
    m.Csurfb[c] = m.Csurft[c] = m.Csurfe[c] = m.Csurfw[c] = m.Csurfn[c] = m.Csurfs[c] = 1;
  }
  void link() {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const int c = column(i, j);
        m.Ccellw[c] = i > 1 ? column(i - 1, j) : 0;
        m.Ccelle[c] = i < ni ? column(i + 1, j) : 0;
        m.Ccells[c] = j > 1 ? column(i, j - 1) : 0;
        m.Ccelln[c] = j < nj ? column(i, j + 1) : 0;
      }
  }
};

}  // namespace nivra::test
