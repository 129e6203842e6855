#pragma once
// A plan grid of water columns over a bed for the bed-concentration tests:
// ni x nj columns of 1 m x 1 m, column (i, j) = b = (j - 1) ni + i at
// x = i, y = j, each of `levels` cells of equal height over a flat bed, with
// two bed layers of 0.5 m. One block holds them all, active. A column made
// dry has no cells and no links to it.
#include <cmath>
#include <functional>
#include <vector>

#include "model/mesh_view.h"
#include "model/model.h"
#include "support/sized_model.h"

namespace nivra::test {

struct BedGrid : SizedModel {
  BedGrid(int ni_, int nj_, int levels_, double depth, const std::function<void(Model&)>& setup = {})
      : SizedModel({.maxI = ni_ + 3, .maxJ = nj_ + 3, .maxK = levels_ + 3, .cells = ni_ * nj_ * levels_ + 10,
                    .surfaces = ni_ * nj_ * levels_ * 7 + 100, .points = 8 * ni_ * nj_ * levels_ + 100},
                   Arrays::All,
                   [&setup](Model& mm) {
                     mm.ctl.NoLayers = 2;
                     mm.ctl.SedDiameter[1] = 0.001;
                     mm.ctl.SedFallVelocity[1] = 0.1;
                     if (setup) setup(mm);
                   }),
        ni(ni_), nj(nj_), levels(levels_), h(depth) {
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) makeColumn(i, j);
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) linkColumn(i, j);
    Block& blk = m.grid.blocks[1];
    blk.istart = 1, blk.iend = ni, blk.jstart = 1, blk.jend = nj;
    blk.bedstart = 1, blk.bedend = ni * nj, blk.active = 1;
    m.grid.NoBlocks = 1;
    m.grid.FirstBedCell = 1;
    m.grid.LastBedCell = ni * nj;
    m.grid.NoCells = ni * nj * levels;
    m.grid.NoSurfaces = ni * nj * levels;
    m.grid.NoColumns = ni * nj;
    refreshMeshView(m);
  }

  int column(int i, int j) const { return (j - 1) * ni + i; }
  // Cell k = 1 (bottom) .. levels of column b.
  int cell(int b, int k) const { return (b - 1) * levels + k; }
  double halfHeight() const { return h / (2.0 * levels); }

  // The same velocity (u, v) in every cell of column b.
  void setVelocity(int b, double u, double v) {
    for (int k = 1; k <= levels; ++k) m.Cxvel[cell(b, k)] = u, m.Cyvel[cell(b, k)] = v;
  }
  // The bed shear of column b (Pa) through k of its bottom cell.
  void setShear(int b, double tau) { m.Ckinen[cell(b, 1)] = tau / 300.0; }
  // Fractions of the sizes in both bed layers of column b.
  void setFractions(int b, const std::vector<double>& f) {
    for (int l = 0; l < 2; ++l)
      for (size_t s = 1; s <= f.size(); ++s) m.BSedDistrib(l, static_cast<int>(s), b) = f[s - 1];
  }
  // Bed faces of column b tilted by beta about the y axis: the plan part of
  // the normal points to +x.
  void tiltBed(int b, double beta) {
    const int f = m.Csurfb[cell(b, 1)];
    m.Fvec_x[f] = std::sin(beta), m.Fvec_y[f] = 0.0, m.Fvec_z[f] = std::cos(beta);
    m.Fareaz[f] = std::cos(beta);
  }
  // Takes column b out of the water.
  void makeDry(int i, int j) {
    const int b = column(i, j);
    m.Bcellt[b] = 0;
    m.Zgrid(i, j, 0) = 0.0;
    for (int k = 1; k <= levels; ++k)
      for (int d = MeshView::South; d <= MeshView::West; ++d) {
        const int n = m.mesh.nbr[d][cell(b, k)];
        if (n > 0) m.mesh.nbr[MeshView::opposite(d)][n] = 0;
      }
  }

  int ni, nj, levels;
  double h;

 private:
  void makeColumn(int i, int j) {
    const int b = column(i, j);
    const double dz = halfHeight();
    m.Bcellt[b] = cell(b, 1);
    m.Bkooi[b] = i, m.Bkooj[b] = j;
    m.Barea[b] = 1.0;
    m.Bnolayers[b] = 1;
    m.Zgrid(i, j, 0) = cell(b, 1);
    for (int l = 0; l < 2; ++l) {
      m.BSedDistrib(l, 0, b) = 0.5;
      m.BSedDistrib(l, 1, b) = 1.0;
    }
    for (int k = 1; k <= levels; ++k) {
      const int c = cell(b, k);
      m.Ckdist[c] = dz;
      m.Cidist[c] = 0.5, m.Cjdist[c] = 0.5;
      m.Cxcenter[c] = i, m.Cycenter[c] = j, m.Czcenter[c] = (2 * k - 1) * dz;
      m.Cvol[c] = 2.0 * dz;
      m.Croughness[c] = 0.01;
      m.Cbedcell[c] = b;
      m.Ccellb[c] = k > 1 ? c - 1 : 0;
      m.Ccellt[c] = k < levels ? c + 1 : 0;
      m.Csurfb[c] = c;
      m.Fvec_z[c] = 1.0, m.Fareaz[c] = 1.0, m.Farea[c] = 1.0;
    }
  }
  void linkColumn(int i, int j) {
    const int b = column(i, j);
    for (int k = 1; k <= levels; ++k) {
      const int c = cell(b, k);
      m.Ccellw[c] = i > 1 ? cell(column(i - 1, j), k) : 0;
      m.Ccelle[c] = i < ni ? cell(column(i + 1, j), k) : 0;
      m.Ccells[c] = j > 1 ? cell(column(i, j - 1), k) : 0;
      m.Ccelln[c] = j < nj ? cell(column(i, j + 1), k) : 0;
    }
  }
};

// A row of three columns of two cells (0.5 m high, 1 m wide) between two
// discharge groups of `discharge` l/s each: group 1 comes in through the
// west faces of column 1 (surfaces 51, 52), group 2 leaves through the east
// faces of column 3 (surfaces 61, 62). The top of the faces is the water
// surface at 1 m.
struct BoundaryRow : BedGrid {
  BoundaryRow(double discharge, const std::function<void(Model&)>& setup)
      : BedGrid(3, 1, 2, 1.0, setup) {
    addGroup(1, 1, discharge, 51, 0, MeshView::West);
    addGroup(2, 0, discharge, 61, 2, MeshView::East);
  }

 private:
  // Group k of the two cells of column 1 + `columnOffset` through the faces
  // first, first + 1, seen from the cells on side `side`.
  void addGroup(int k, int inflow, double discharge, int first, int columnOffset, int side) {
    DischargeGroup& g = m.flow.groups[k];
    g.inflow = inflow;
    g.discharge = discharge;
    g.surfaces = 2;
    g.surfaceList = {0, first, first + 1};
    g.area = 1.0;
    for (int level = 1; level <= 2; ++level) {
      const int f = first + level - 1, c = cell(1 + columnOffset, level);
      m.Farea[f] = 0.5;
      if (side == MeshView::West) {
        m.Fcell2[f] = c, m.Ftype2[f] = side, m.Fsign[f] = 1, m.Fareax[f] = -0.5;
      } else {
        m.Fcell1[f] = c, m.Ftype1[f] = side, m.Fsign[f] = -1, m.Fareax[f] = 0.5;
      }
      m.Pz[m.Fpoint3[f] = f - 40] = 1.0;
    }
  }
};

}  // namespace nivra::test
