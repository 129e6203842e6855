// The source of the pressure-correction equation: the continuity defect of
// every cell (kg/s, the water that enters a cell and does not leave it),
// the storage and bed-field terms of the free-surface modes, the current
// discharges of the discharge groups and what they bring in and take out
// through their boundary cells.
#include <cmath>

#include "discretisation/equation/equation.h"
#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "grid/generation.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

using pressure::sideFlux;

namespace {

constexpr int Groups = 9;

// Minus the net outflow of every cell of the range.
void cellDefects(Model& m, int first, int last) {
  for (int c = first; c <= last; ++c)
    m.Csource[c] = -(sideFlux(m, c, MeshView::East) - sideFlux(m, c, MeshView::West) +
                     sideFlux(m, c, MeshView::North) - sideFlux(m, c, MeshView::South) +
                     sideFlux(m, c, MeshView::Top) - sideFlux(m, c, MeshView::Bottom));
}

// With F 271 > 0: the rise of the water level Bwork5a0 of each column
// over the storage interval, taken out of the cells of the column in equal
// shares.
void storageSources(Model& m) {
  if (m.Bwork5a0.null()) return;
  const double T = std::max(m.ctl.TimeStep, m.flow.RefUpdateTime2 - m.flow.RefUpdateTime1);
  const int columns = std::min(m.grid.NoColumns, slotsOf(m.Bcellt, m.Bwork5a0, m.Barea, m.Bnocells) - 1);
  for (int b = 1; b <= columns; ++b) {
    if (m.Bcellt[b] <= 0) continue;
    const double q = WaterDensity * m.Bwork5a0[b] * m.Barea[b] / (std::max(1, m.Bnocells[b]) * T);
    for (int x : cellsUp(m.mesh, m.Bcellt[b])) m.Csource[x] -= q;
  }
}

// With F 36 > 0, F 287 = 7: the bed change of plane 4 of BedIJ at the
// four corners of each column of the selected blocks, as a volume per
// surface-update interval taken out of the cells of the column.
void bedFieldSources(Model& m) {
  if (m.BedIJ.null() || m.BedIJ.extent(0) <= 4 || m.Zgrid.null()) return;
  const ControlVars& c = m.ctl;
  const int ni = static_cast<int>(std::min(m.Zgrid.extent(0), m.BedIJ.extent(1)));
  const int nj = static_cast<int>(std::min(m.Zgrid.extent(1), m.BedIJ.extent(2)));
  const int cells = pressure::lastCellOf(m, m.grid.NoCells);
  const double interval = c.SurfaceUpdateInterval * c.TimeStep;
  auto R = [&](int i, int j) { return m.BedIJ(4, i, j); };
  for (int k = 1; k <= m.grid.NoBlocks && k < static_cast<int>(c.G26List.size()); ++k) {
    const Block& blk = m.grid.blocks[k];
    if (blk.coarse != 0 || c.G26List[k] != 1) continue;
    for (int i = std::max(blk.istart - 1, 1); i <= blk.iend && i < ni; ++i)
      for (int j = std::max(blk.jstart - 1, 1); j <= blk.jend && j < nj; ++j) {
        const double z = m.Zgrid(i, j, 0);
        const int cell = z >= 1.0 && z <= cells ? static_cast<int>(z) : 0;
        if (cell <= 0) continue;
        const int above = cellsAbove(m.mesh, cell);
        const double q = 250.0 * m.Barea[m.Cbedcell[cell]] * (R(i, j) + R(i - 1, j) + R(i, j - 1) + R(i - 1, j - 1)) /
                         interval;
        for (int x : cellsUp(m.mesh, cell)) m.Csource[x] -= q / above;
      }
  }
}

// The discharge of every group now (l/s), and the water level of
// the time series (0 without the series' discharges).
double dischargesAndLevel(Model& m) {
  return groupDischarges(m) ? timeSeriesValue(m, TimeiQuantity::Level2, m.TimeiLevel2, 0.0) : 0.0;
}

// What the groups bring in less what they take out (l/s), for the
// residual monitor; 0 on a partitioned grid.
double netBoundaryDischarge(const Model& m) {
  if (m.ctl.MpiBlocks != 0) return 0.0;
  double net = 0.0;
  for (int k = 1; k <= Groups; ++k) {
    const double Q = m.flow.GroupDischarge[k];
    if (m.flow.groups[k].surfaces > 0 && Q > 1e-8) net += m.flow.groups[k].inflow != 0 ? Q : -Q;
  }
  return net;
}

// The ordinary three-dimensional blocks the depth-averaged layer stands on
// (all but the last block, which holds the layer).
template <class F>
void forLayerBlocks(const Model& m, F&& f) {
  const int cells = pressure::lastCellOf(m, m.grid.NoCells);
  for (int k = 1; k <= m.grid.NoBlocks - 1; ++k) {
    const Block& b = m.grid.blocks[k];
    if (b.level == 0 && b.skip == 0) f(std::max(b.cellstart, 1), std::min(b.cellend, cells));
  }
}

// Each layer cell, in block and cell order, collects the defects of
// the three-dimensional column under it.
void collectIntoLayer(Model& m) {
  forEachLayerColumn(m, m.grid.FirstCell, pressure::lastCellOf(m, m.grid.NoCells), [&m](int t, int c) {
    double sum = 0.0;
    for (int x : cellsDown(m.mesh, c)) sum += m.Csource[x];
    m.Csource[t] += sum;
  });
}

// With F 181 > 0: the boundary cells of the outflow groups carry no
// defect; with F 234 = 1 they also take the hydrostatic pressure.
void outflowCells(Model& m) {
  const int rule = m.ctl.F234Option;
  if (rule != 1 && rule != 2) return;
  const MeshView& v = m.mesh;
  const int surfaces = pressure::lastSurfaceOf(m, m.grid.NoSurfaces);
  for (int k = 1; k <= Groups; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    if (g.inflow != 0) continue;
    const int n = g.listedSurfaces();
    for (int e = 1; e <= n; ++e) {
      const int s = g.surfaceList[e];
      if (s <= 0 || s > surfaces) continue;
      const int c = v.fcell1[s] > 0 ? v.fcell1[s] : v.fcell2[s];
      if (c <= 0) continue;
      m.Csource[c] = 0.0;
      if (rule == 1) {
        double above = 0.0;
        for (int x : cellsUp(v, v.nbr[MeshView::Top][c])) above += m.Ckdist[x];
        m.Pres[c] = WaterWeight * (m.Ckdist[c] + 2.0 * above);
      }
    }
  }
}

}  // namespace

void pressure_fluxes(Model& m) {
  const ControlVars& c = m.ctl;
  const int first = std::max(m.grid.FirstCell, 1), last = pressure::lastCellOf(m, m.grid.LastCell);
  cellDefects(m, first, last);
  if (c.InflowZoneMode > 0) storageSources(m);
  if (c.FreeSurfaceAlgorithm > 0 && c.F287Option == 7) bedFieldSources(m);
  const double level = dischargesAndLevel(m);
  m.eq.PressureFluxDefect = netBoundaryDischarge(m);
  const bool layer = first <= last && !m.C2Dlayer.null() && m.C2Dlayer[first] == 1;
  if (layer)
    forLayerBlocks(m, [&](int a, int b) {
      for (int x = a; x <= b; ++x) m.Csource[x] = 0.0;
    });
  pressure::dischargeBoundaryTerms(m, level);
  if (layer) collectIntoLayer(m);
  if (c.F181Option > 0) outflowCells(m);
  if (c.F373Option >= 2) {
    const double limit = 0.01 * c.F373Option;
    for (int x = first; x <= last; ++x) m.Csource[x] = std::clamp(m.Csource[x], -limit, limit);
  }
}

}  // namespace nivra
