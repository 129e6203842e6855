#pragma once
// A plan grid for the bed-moving tests: ni x nj one-cell columns of
// dx x dy on one block, column (i, j) = cell = b = (j - 1) ni + i, its
// grid points at x = i dx, y = j dy (i = 0..ni, j = 0..nj), bed level 0 and
// water level `surface`, non-erodible level -100 (room everywhere). Every
// column holds two bed layers of 0.5 m of size 1, packed at F 26. Mesh
// points mirror the grid points (point (i, j) = i (nj + 1) + j + 1), so a
// cell's lower corners are where the bed is after syncPoints().
#include <cmath>
#include <functional>

#include "model/mesh_view.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra::test {

struct BedPlan : SizedModel {
  BedPlan(int ni_, int nj_, double dx_, double dy_, const std::function<void(Model&)>& setup = {})
      : SizedModel({.maxI = ni_ + 3, .maxJ = nj_ + 3, .maxK = 3, .cells = ni_ * nj_ + 10, .surfaces = ni_ * nj_ + 10,
                    .points = (ni_ + 1) * (nj_ + 1) + 10},
                   Arrays::All,
                   [&setup](Model& mm) {
                     mm.ctl.NoLayers = 2;
                     mm.ctl.NoSizes = 1;
                     if (setup) setup(mm);
                   }),
        ni(ni_), nj(nj_), dx(dx_), dy(dy_) {
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) {
        m.Xgrid(i, j) = i * dx, m.Ygrid(i, j) = j * dy;
        m.Zgrid(i, j, 1) = 0.0, m.Zgrid(i, j, m.ctl.MaxK) = surface, m.Zgrid(i, j, m.ctl.MaxK + 1) = surface;
        m.BedIJ(3, i, j) = -100.0;
        const int p = point(i, j);
        m.Px[p] = i * dx, m.Py[p] = j * dy;
      }
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) makeColumn(i, j);
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) linkColumn(i, j);
    Block& blk = m.grid.blocks[1];
    blk.istart = 1, blk.iend = ni, blk.jstart = 1, blk.jend = nj, blk.active = 1, blk.kstart = 1;
    blk.bedstart = 1, blk.bedend = ni * nj;
    m.grid.NoBlocks = 1;
    m.grid.NoCells = m.grid.NoSurfaces = m.grid.NoColumns = ni * nj;
    m.grid.NoPoints = (ni + 1) * (nj + 1);
    refreshMeshView(m);
    syncPoints();
  }

  int column(int i, int j) const { return (j - 1) * ni + i; }
  int point(int i, int j) const { return i * (nj + 1) + j + 1; }
  double& z(int i, int j) { return m.Zgrid(i, j, 1); }
  // Plan area grid point (p, q) stands for: the columns of the block around
  // it (four times its share of each).
  double tributary(int p, int q) const {
    double A = 0.0;
    for (int a = p; a <= p + 1; ++a)
      for (int b = q; b <= q + 1; ++b)
        if (a >= 1 && a <= ni && b >= 1 && b <= nj) A += m.m_armap(a, b);
    return A;
  }
  // The mesh points take the bed levels of their grid points.
  void syncPoints() {
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) m.Pz[point(i, j)] = m.Zgrid(i, j, 1);
  }
  // Takes column (i, j) out of the grid: no cells and no links to it.
  void removeColumn(int i, int j) {
    const int c = column(i, j);
    m.Zgrid(i, j, 0) = 0.0;
    m.BcellIJ(i, j) = 0;
    m.Bcellt[c] = 0;
    for (int d = MeshView::South; d <= MeshView::West; ++d) {
      const int n = m.mesh.nbr[d][c];
      if (n > 0) m.mesh.nbr[MeshView::opposite(d)][n] = 0;
      m.mesh.nbr[d][c] = 0;
    }
  }
  // Layer l of column b: thickness and the fractions of the sizes.
  void layer(int b, int l, double t, std::initializer_list<double> f) {
    m.BSedDistrib(l, 0, b) = t;
    int s = 1;
    for (double x : f) m.BSedDistrib(l, s++, b) = x;
  }

  int ni, nj;
  double dx, dy;
  static constexpr double surface = 5.0;

 private:
  void makeColumn(int i, int j) {
    const int c = column(i, j), b = c;
    m.Zgrid(i, j, 0) = c;
    m.BcellIJ(i, j) = b;
    m.Bcellt[b] = c, m.Bkooi[b] = i, m.Bkooj[b] = j;
    m.Barea[b] = dx * dy;
    m.Careaz[c] = dx * dy;
    m.m_armap(i, j) = dx * dy;
    m.Bnolayers[b] = 1;
    for (int l = 0; l < 2; ++l) {
      m.BSedDistrib(l, 0, b) = 0.5;
      for (int s = 1; s <= m.ctl.NoSizes; ++s) m.BSedDistrib(l, s, b) = s == 1 ? 1.0 : 0.0;
      if (!m.Bsolidfraction.null()) m.Bsolidfraction(l, b) = m.ctl.F26Value;
    }
    m.Cbedcell[c] = b;
    m.Cidist[c] = 0.5 * dx, m.Cjdist[c] = 0.5 * dy, m.Ckdist[c] = 0.5 * surface;
    m.Cxcenter[c] = (i - 0.5) * dx, m.Cycenter[c] = (j - 0.5) * dy;
    m.Csurfb[c] = c;
    m.Fvec_z[c] = 1.0;
    m.Cpoint1[c] = point(i - 1, j - 1), m.Cpoint2[c] = point(i, j - 1);
    m.Cpoint3[c] = point(i, j), m.Cpoint4[c] = point(i - 1, j);
  }
  void linkColumn(int i, int j) {
    const int c = column(i, j);
    m.Ccellw[c] = i > 1 ? column(i - 1, j) : 0;
    m.Ccelle[c] = i < ni ? column(i + 1, j) : 0;
    m.Ccells[c] = j > 1 ? column(i, j - 1) : 0;
    m.Ccelln[c] = j < nj ? column(i, j + 1) : 0;
  }
};

}  // namespace nivra::test
