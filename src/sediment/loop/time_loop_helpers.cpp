// Small steps of the sediment time loop: the block ranges of a flow pass,
// the time step from the discharge, the running average of the bed
// movement, the slide step with grid regeneration, the inflow fluxes
// scaled to the group discharge, and the bed steps moved to a neighbour.
#include <algorithm>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "flow/boundaries/boundaries.h"
#include "flow/free_surface/free_surface.h"
#include "model/grid_steps.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/not_available.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_columns.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/loop/time_loop.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr double NoDischarge = 1e-20;
// A mismatch beyond these is no neighbour to move to.
constexpr double NoMismatch = 10000.0;
constexpr int SlideBlock = 2;

void wholeGrid(Model& m, int lastBlock) {
  GridState& g = m.grid;
  g.FirstCell = 1, g.FirstSurface = 1, g.FirstBedCell = 1;
  if (lastBlock == g.NoBlocks) {
    g.LastCell = g.NoCells, g.LastSurface = g.NoSurfaces, g.LastBedCell = g.NoColumns;
  } else {
    const Block& last = g.blocks[lastBlock];
    g.LastCell = last.cellend, g.LastSurface = last.surfend, g.LastBedCell = last.bedend;
  }
  for (int k = 1; k <= lastBlock; ++k) g.blocks[k].active = g.blocks[k].coarse == 0 ? 1 : 0;
}

// Mean of BedIJ row `row` (or of a level) over the corner points of column (i, j).
template <class Level>
double cornerMean(int i, int j, Level level) {
  return 0.25 * (level(i, j) + level(i - 1, j) + level(i, j - 1) + level(i - 1, j - 1));
}

double layersThickness(const Model& m, int b, int top) {
  double t = 0.0;
  for (int l = 0; l <= top; ++l) t += m.BSedDistrib(l, 0, b);
  return t;
}

double horizontalAngle(const Model& m, int c, int t) {
  const double ub = m.Cxvel[c], vb = m.Cyvel[c], ut = m.Cxvel[t], vt = m.Cyvel[t];
  return std::asin((ub * vt - vb * ut) / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + 1e-20)) *
         DegreesPerRadian;
}

}  // namespace

void selectBlockRanges(Model& m, int p) {
  GridState& g = m.grid;
  const int blocks = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  const int inFile = std::min(m.ctl.NoBlocksInFile, blocks);
  if (m.ctl.NoBlocksInFile == 0) {
    const bool extraLast = blocks > 0 && g.blocks[blocks].extra > 0;
    wholeGrid(m, extraLast ? blocks - 1 : blocks);
    return;
  }
  for (int k = 1; k <= blocks; ++k) g.blocks[k].active = 0;
  bool first = true;
  for (int k = 1; k <= inFile; ++k) {
    if (m.ctl.BlocksInFile[k] != p) continue;
    Block& blk = g.blocks[k];
    blk.active = 1;
    if (first) g.FirstCell = blk.cellstart, g.FirstSurface = blk.surfstart, g.FirstBedCell = blk.bedstart;
    first = false;
    g.LastCell = blk.cellend, g.LastSurface = blk.surfend, g.LastBedCell = blk.bedend;
  }
  if (first) g.FirstCell = 0;
}

void adaptTimeStep(Model& m) {
  const ControlVars& c = m.ctl;
  const double q = m.flow.GroupDischarge[1];
  if (q <= NoDischarge) {
    if (!m.sed.TimeStepKeptLogged)
      m.log.write("No discharge in group 1: the time step stays %lf s\n", c.TimeStep);
    m.sed.TimeStepKeptLogged = 1;
    return;
  }
  m.ctl.TimeStep = std::max(c.F350Value1 * std::pow(c.F350Value3 * 1000.0 / q, c.F350Value4), c.F350Value2);
}

void accumulateBedMove(Model& m) {
  GridState& g = m.grid;
  const int blocks = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  const double w = m.ctl.F404Value2;
  const auto walk = [&](auto&& fn) {
    for (int k = 1; k <= blocks; ++k) {
      const Block& blk = g.blocks[k];
      if (!blk.active) continue;
      for (int i = blk.istart; i <= blk.iend; ++i)
        for (int j = blk.jstart; j <= blk.jend; ++j) fn(i, j);
    }
  };
  if (m.ctl.BedMoveAverageStarted == 0) {
    walk([&](int i, int j) { m.BedIJ(5, i, j) = m.BedIJ(6, i, j) = 0.0; });
    m.ctl.BedMoveAverageStarted = 1;
  }
  walk([&](int i, int j) {
    const int b = m.BcellIJ(i, j);
    if (b <= 0) return;
    double& moved = m.BedIJ(5, i, j);
    moved = m.ctl.F404Mode == 5 ? moved + m.Bedmove[b] : w * m.Bedmove[b] + (1.0 - w) * moved;
    const int c = m.Bcellt[b];
    if (c == 0) return;
    const int t = columnTop(m.mesh, c);
    const double a = t != c ? horizontalAngle(m, c, t) : 0.0;
    m.BedIJ(6, i, j) = w * a + (1.0 - w) * m.BedIJ(6, i, j);
  });
}

namespace {

constexpr int ZonesReset = 1000;   // zones whose force sums are cleared before the slide is found again

void clearZoneForces(Model& m) {
  SlideTable& t = m.slides.table;
  for (int z = 0; z < ZonesReset && !m.BVal.null() && m.BVal[z] != 0; ++z)
    t.SlideGravityX[z] = t.SlideGravityY[z] = t.SlideGroundwaterX[z] = t.SlideGroundwaterY[z] = 0.0;
}

// The velocity of the soil of one slide zone: its driving force beyond the
// resistance, along the plan normals of the faces of the cell above the
// bottom cell, at most one cell (or the slide length) per time step.
void zoneVelocities(Model& m, const Block& blk, int z) {
  const SlideTable& t = m.slides.table;
  const MeshView& v = m.mesh;
  const int c0 = m.Bcellt[m.BVal[z]];
  if (c0 <= 0) return;
  const double Fx = t.SlideGravityX[z] + t.SlideGroundwaterX[z], Fy = t.SlideGravityY[z] + t.SlideGroundwaterY[z];
  const double F = std::sqrt(Fx * Fx + Fy * Fy);
  const double r = std::max(0.0, (F - t.SlideCohesion[z] - t.SlideFriction[z]) / (F + 1e-20));
  const double L = t.SlideLength[z];
  const double vmax = std::min({m.Cidist[c0], m.Cjdist[c0], L}) / m.ctl.TimeStep;
  const double scale = 0.5 * L / (m.ctl.SlideParam2 + 1e-20);  // a viscosity of 0 moves at the bound
  for (int b = blk.bedstart; b <= blk.bedend; ++b) {
    if (m.SlideColumnMap[b] != m.BVal[z] || m.Bcellt[b] <= 0) continue;
    const int bottom = m.Bcellt[b];
    const int c = m.Ccellt[bottom] > 0 ? m.Ccellt[bottom] : bottom;
    const auto n = [&](const Array<double>& comp, int d) { return comp[v.surf[d][c]]; };
    const auto along = [&](const Array<double>& comp) {
      return -((n(comp, MeshView::East) + n(comp, MeshView::West)) * Fx * r +
               (n(comp, MeshView::South) + n(comp, MeshView::North)) * Fy * r) * scale;
    };
    const double u = std::clamp(along(m.Fvec_x), -vmax, vmax), w = std::clamp(along(m.Fvec_y), -vmax, vmax);
    m.Cxvel[c] = u, m.Cyvel[c] = w;
    m.Czvel[c] = -0.5 * n(m.Fvec_x, MeshView::Bottom) * u - 0.5 * n(m.Fvec_y, MeshView::Bottom) * w;
  }
}

}  // namespace

int regridAfterSlide(Model& m) {
  clearZoneForces(m);
  if (m.ctl.GroundwaterMode == 2) {
    if (const int r = computeGroundwater(m); r < 0) return r;
  }
  if (const int r = computeSlideLocation(m); r < 0) return r;
  requireGridPointsAreNumbers(m);  // the grid is made from these levels
  const RegenerationResult regenerated = m.services.regenerateGrid(m, GridChange::BedLevel);
  if (regenerated.status == Regenerated::NoGrid) return NotAvailable;
  const int k = lastExtraBlock(m);
  const Block& slide = m.grid.blocks[k > 0 ? k : SlideBlock];
  for (int c = std::max(slide.cellstart, 1); c <= slide.cellend; ++c) m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
  for (int z = 0; k > 0 && !m.BVal.null() && z < SlideZonesMax - 1 && m.BVal[z] != 0; ++z) zoneVelocities(m, slide, z);
  const double relax = m.ctl.RhieChowRelax;
  m.ctl.RhieChowRelax = 0.0;
  const int fluxes = RhieChowFluxes(m, slide.surfstart, slide.surfend);
  m.ctl.RhieChowRelax = relax;
  if (fluxes < 0) return fluxes;
  return surface_tfs(m, 1);
}

void scaleInflowByWettedArea(Model& m) {
  const MeshView& v = m.mesh;
  const double q = m.flow.groups[1].discharge;
  // The cells of the cross-section that starts at cell (i, j) of block k
  // with an east face.
  const auto eastFaces = [&](int k, int i, int j, auto&& fn) {
    forEachCellOfSection(m, k, i, j, [&](GridCell g) {
      const int b = m.BcellIJ(g.i, g.j);
      if (b <= 0) return;
      for (int c : cellsUp(v, m.Bcellt[b]))
        if (v.isSurface(v.surf[MeshView::East][c])) fn(c);
    });
  };
  // Every cross-section once, from the block where it starts. The refined
  // window's grid lines (F 130) cross a part of the river only, joined to
  // its block's lines every third line: they are no cross-sections.
  for (int k = 1; k <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); ++k) {
    const Block& blk = m.grid.blocks[k];
    if (!mayJoin(blk) || k == m.joins.frame.window) continue;
    for (int i = blk.istart; i <= blk.iend; ++i) {
      if (firstCellOfSection(m, k, i, blk.jstart).block != k) continue;
      double sum = 0.0;
      eastFaces(k, i, blk.jstart, [&](int c) { sum += m.Fflux[v.surf[MeshView::East][c]]; });
      const double factor = q / (sum + 1e-20);
      eastFaces(k, i, blk.jstart, [&](int c) { scaleSide(m, c, MeshView::East, factor); });
    }
  }
}

namespace {

// Mismatch of the neighbour column on side d of bottom cell c of grid cell
// (i, j) of block `block`: its sediment top without its top layer minus the
// bottom of the neighbour cell. The neighbour is the grid cell beside it in
// its block or, across a join, in the block joined there.
bool neighbourMismatch(const Model& m, int block, int i, int j, int d, int c, int& nb, double& mismatch) {
  static constexpr int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, -1, 0, 1, 0};
  const GridCell beside = cellBeside(m, block, i, j, di[d], dj[d]);
  if (beside.block == 0) return false;
  nb = columnAt(m, beside.i, beside.j);
  const int nc = m.mesh.nbr[d][c];
  if (nb <= 0 || !m.mesh.isCell(nc)) return false;
  const double rock = cornerMean(beside.i, beside.j, [&](int a, int e) { return m.BedIJ(3, a, e); });
  mismatch = rock + layersThickness(m, nb, m.Bnolayers[nb] - 1) - (m.Czcenter[nc] - m.Ckdist[nc]);
  return true;
}

void moveBedStep(Model& m, int block, int i, int j, int b, int c, double d) {
  const bool deposit = m.Bedmove[b] > 0.0;
  int chosen = 0;
  double best = deposit ? NoMismatch : -NoMismatch;
  for (int side : {MeshView::West, MeshView::South, MeshView::East, MeshView::North}) {
    int nb = 0;
    double mm = 0.0;
    if (!neighbourMismatch(m, block, i, j, side, c, nb, mm)) continue;
    if (deposit ? mm < best : mm > best) best = mm, chosen = nb;
  }
  if (chosen == 0 || (m.ctl.F414Option != 2 && std::abs(best) <= 2.0 * d)) return;
  m.Bedmove[chosen] += m.Bedmove[b];
  m.Bedmove[b] = 0.0;
  if (m.Bslide.null()) return;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    m.Bslide(s, chosen) += m.Bslide(s, b);
    m.Bslide(s, b) = 0.0;
  }
}

}  // namespace

// Every column of the ordinary blocks (not the extra block of a slide or
// groundwater run), block by block.
void checkBedSteps(Model& m) {
  const double d = unitLayerThickness(m);
  forEachRiverBedColumn(m, [&m, d](int block, int i, int j, int b) {
    if (m.Bcellt[b] <= 0) return;
    const double H = cornerMean(i, j, [&](int a, int e) { return m.BedIJ(3, a, e); }) +
                     layersThickness(m, b, m.Bnolayers[b]);
    const double Z = cornerMean(i, j, [&](int a, int e) { return m.Zgrid(a, e, 1); });
    const bool tooHigh = H > Z + 2.0 * d && m.Bedmove[b] > 0.0;
    const bool tooLow = H < Z - 2.0 * d && m.Bedmove[b] < 0.0;
    if (tooHigh || tooLow) moveBedStep(m, block, i, j, b, m.Bcellt[b], d);
  });
}

}  // namespace nivra
