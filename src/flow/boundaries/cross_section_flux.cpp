// Correction of the face fluxes of the reach that holds block 1, seen as a
// channel whose cross-sections are its grid lines i, through the joins of
// its blocks (F 360): the east fluxes of each
// section scaled to the inflow discharge, the east and west totals of a
// section balanced, or the vertical fluxes of a cell limited against its
// horizontal ones.
//
// The fluxes are changed in place, section by section downstream and
// within a column from the bottom up; a surface is shared by two cells, so
// a cell visited later sees what its neighbour's visit changed. Where
// blocks are joined, the two cells across the join have a face each
// between them: a flux scaled on one is scaled on the other with it, so
// both carry one flux, as the one surface of a block does. A total or
// a horizontal pair that is zero (or not a number) leaves its section or
// cell as it is.
#include <algorithm>
#include <cmath>

#include "flow/boundaries/boundaries.h"
#include "grid/structured_grid.h"
#include "model/grid_steps.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// Calls f(cell, level) for every cell of the cross-section whose first
// grid cell is `first`: its columns from bank to bank through the joins of
// the blocks, each from its bottom cell (level 0) upwards.
template <class F>
void forSectionCells(const Model& m, GridCell first, F&& f) {
  forEachCellOfSection(m, first.block, first.i, first.j, [&](GridCell g) {
    int level = 0;
    for (int c : cellsUp(m.mesh, bottomCell(m, g.i, g.j))) f(c, level++);
  });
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

double sectionSum(Model& m, GridCell s, int d) {
  double sum = 0.0;
  forSectionCells(m, s, [&](int c, int) { sum += valueOf(fluxOf(m, c, d)); });
  return sum;
}
void scaleSection(Model& m, GridCell s, int d, double r) {
  forSectionCells(m, s, [&](int c, int) { scaleSide(m, c, d, r); });
}
bool usable(double x) { return x != 0.0 && std::isfinite(x); }

// Mode 1: the east fluxes of the section scaled to the discharge of group 1
// when their total lies outside [Q / b, Q b].
void scaleToDischarge(Model& m, GridCell s, double b) {
  const double E = sectionSum(m, s, East);
  if (!usable(E)) return;
  const double r = m.flow.groups[1].discharge / E;
  if (r > b || r < 1.0 / b) scaleSection(m, s, East, r);
}

// Mode 3: the smaller of the east and west totals raised to the larger one
// when they differ by more than the factor b (both sums taken first).
void balanceEastWest(Model& m, GridCell s, double b) {
  const double E = sectionSum(m, s, East), W = sectionSum(m, s, West);
  if (!usable(E) || !usable(W)) return;
  if (W / E > b) scaleSection(m, s, East, W / E);
  if (E / W > b) scaleSection(m, s, West, E / W);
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
    scaleSide(m, c, East, ratio + 1.0 - b);
    scaleSide(m, c, West, ratio + 1.0 - b);
  }
}

}  // namespace

void scaleSide(Model& m, int c, int d, double r) {
  scale(fluxOf(m, c, d), r);
  if (const int twin = twinFace(m, c, d)) m.Fflux[twin] *= r;
}

int CorrectCrossSectionFlux(Model& m) {
  const int mode = m.ctl.F360Value1;
  const double b = m.ctl.F360Value2;
  const Block& first = m.grid.blocks[1];
  if (mode < 1 || mode > 5 || first.iend < first.istart) return 0;
  // The sections of the reach: mode 3 leaves out the first and the last
  // two, the others the last (the outflow's).
  int sections = 0;
  forEachSectionOfReach(m, 1, first.istart, first.jstart, [&](GridCell) { ++sections; });
  const int from = mode == 3 ? 1 : 0, to = mode == 3 ? sections - 3 : sections - 2;
  int n = 0;
  forEachSectionOfReach(m, 1, first.istart, first.jstart, [&](GridCell s) {
    const int at = n++;
    if (at < from || at > to) return;
    if (mode == 1)
      scaleToDischarge(m, s, b);
    else if (mode == 3)
      balanceEastWest(m, s, b);
    else
      forSectionCells(m, s, [&](int c, int level) { correctCell(m, mode, b, c, level); });
  });
  return 0;
}

}  // namespace nivra
