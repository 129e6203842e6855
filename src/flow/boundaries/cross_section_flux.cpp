// Correction of the face fluxes of block 1 seen as a channel whose
// cross-sections are its grid lines i (F 360): the east fluxes of each
// section scaled to the inflow discharge, the east and west totals of a
// section balanced, or the vertical fluxes of a cell limited against its
// horizontal ones.
//
// The fluxes are changed in place, section by section in ascending i and
// within a column from the bottom up; a surface is shared by two cells, so
// a cell visited later sees what its neighbour's visit changed. A total or
// a horizontal pair that is zero (or not a number) leaves its section or
// cell as it is.
#include <algorithm>
#include <cmath>

#include "flow/boundaries/boundaries.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// Calls f(cell, level) for every cell of cross-section i: the columns
// j = jstart..jend of block 1, each from its bottom cell (level 0) upwards.
template <class F>
void forSectionCells(const Model& m, int i, F&& f) {
  const Block& b = m.grid.blocks[1];
  for (int j = b.jstart; j <= b.jend; ++j) {
    int level = 0;
    for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) f(c, level++);
  }
}

// The flux of side d of cell c, and a pointer to it (null without a surface).
double* fluxOf(Model& m, int c, int d) {
  const int s = m.mesh.surf[d][c];
  return m.mesh.isSurface(s) ? &m.Fflux[s] : nullptr;
}
double valueOf(const double* f) { return f ? *f : 0.0; }
void scale(double* f, double r) {
  if (f) *f *= r;
}

double sectionSum(Model& m, int i, int d) {
  double sum = 0.0;
  forSectionCells(m, i, [&](int c, int) { sum += valueOf(fluxOf(m, c, d)); });
  return sum;
}
void scaleSection(Model& m, int i, int d, double r) {
  forSectionCells(m, i, [&](int c, int) { scale(fluxOf(m, c, d), r); });
}
bool usable(double x) { return x != 0.0 && std::isfinite(x); }

// Mode 1: the east fluxes of the section scaled to the discharge of group 1
// when their total lies outside [Q / b, Q b].
void scaleToDischarge(Model& m, int i, double b) {
  const double E = sectionSum(m, i, East);
  if (!usable(E)) return;
  const double r = m.flow.groups[1].discharge / E;
  if (r > b || r < 1.0 / b) scaleSection(m, i, East, r);
}

// Mode 3: the smaller of the east and west totals raised to the larger one
// when they differ by more than the factor b (both sums taken first).
void balanceEastWest(Model& m, int i, double b) {
  const double E = sectionSum(m, i, East), W = sectionSum(m, i, West);
  if (!usable(E) || !usable(W)) return;
  if (W / E > b) scaleSection(m, i, East, W / E);
  if (E / W > b) scaleSection(m, i, West, E / W);
}

// Modes 2, 4 and 5, cell by cell.
void correctCell(Model& m, int mode, double b, int c, int level) {
  double *e = fluxOf(m, c, East), *w = fluxOf(m, c, West), *t = fluxOf(m, c, Top), *d = fluxOf(m, c, Bottom);
  if (mode == 4) {
    if (level < 11) return;
    if (e) *e = std::max(*e, WaterDensity * b * m.Farea[m.mesh.surf[East][c]]);
    m.Cxvel[c] = std::max(m.Cxvel[c], b);
    return;
  }
  const double horizontal = valueOf(e) + valueOf(w);
  if (!usable(horizontal)) return;
  const double ratio = std::fabs(valueOf(t) + valueOf(d)) / std::fabs(horizontal);
  if (!(ratio > b)) return;
  if (mode == 2) {
    scale(d, std::max(0.01, b / ratio));
    scale(t, std::max(0.01, b / ratio));
  } else {
    scale(e, ratio + 1.0 - b);
    scale(w, ratio + 1.0 - b);
  }
}

}  // namespace

int CorrectCrossSectionFlux(Model& m, int firstI, int lastI) {
  const int mode = m.ctl.F360Value1;
  const double b = m.ctl.F360Value2;
  if (mode < 1 || mode > 5) return 0;
  const int from = mode == 3 ? firstI + 1 : firstI, to = mode == 3 ? lastI - 2 : lastI - 1;
  for (int i = from; i <= to; ++i) {
    if (mode == 1)
      scaleToDischarge(m, i, b);
    else if (mode == 3)
      balanceEastWest(m, i, b);
    else
      forSectionCells(m, i, [&](int c, int level) { correctCell(m, mode, b, c, level); });
  }
  return 0;
}

}  // namespace nivra
