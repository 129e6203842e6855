// Momentum sources and boundary terms of the velocity equation in hand
// (Equation 1 U, 2 V, 3 W) over FirstCell..LastCell: everything beyond
// convection, diffusion, the pressure gradient and the wall laws. In order:
//
//    1  boundary conditions of the discharge groups (water-flow service)
//    2  vegetation (F 115, water-flow service)
//    3  gravity: the surface slope of U and V (F 135), the weight of the
//       water or of a sliding block in W (F 181, F 236)
//    4  nested-element interfaces
//    5  wind on the top cells (F 52, water-flow service)
//    6  the density pressure of a temperature layering (F 67 without F 75)
//    7  the temperature buoyancy of W against the reference F 75
//    8  the rotation source (F 51 / F 80)
//    9  the sediment buoyancy of W (F 18)
//   10  the bounded deferred correction of K 6 10..19
//   11  an extra centre coefficient of marked cells (F 96)
//   12  triangular cells relaxed by one half (F 235 = 11)
//   13  flat-bed cells relaxed by one half (F 291 value 2)
//   14  drag between shallow columns (F 341, momentum_drag.cpp)
//   15  drag zones (G 22, momentum_drag.cpp)
//
// Everything here runs on the calling thread, outside parallel regions.
#include <omp.h>

#include <algorithm>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/coefficient_set.h"
#include "discretisation/equation/equation.h"
#include "discretisation/equation/face_kernels.h"
#include "discretisation/momentum/momentum.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"

namespace nivra {

namespace {

using Dir = MeshView::Direction;

// The cells first..last that every array of this file holds.
struct Range {
  int first, last;
};
Range rangeOf(const Model& m, int first, int last) {
  const int cells = std::min(m.mesh.cellSlots, slotsOf(m.Cap, m.Csource, m.Cvol, m.Ckdist, m.Cxvel, m.Cyvel));
  return {std::max(first, 1), std::min(last, cells - 1)};
}

// F 236 = 1 and F 181 = 1 and 3: the weight of cell c shared
// between the cells of its column, so that the water of a column pushes
// on its bed with half a cell more at the bottom and half a cell less at
// the top.
double columnWeight(const Model& m, int c, bool quarterInside) {
  const int T = m.mesh.nbr[Dir::Top][c], B = m.mesh.nbr[Dir::Bottom][c];
  const double* V = m.Cvol.data();
  if (B == 0 && T > 0) return HalfWaterWeight * (V[c] + V[T]);
  if (T == 0 && B > 0) return HalfWaterWeight * (V[c] + V[B]);
  if (quarterInside && T > 0 && B > 0) return 2452.5 * (2.0 * V[c] + V[T] + V[B]);
  return WaterWeight * V[c];
}

// The cells of block b within the arrays.
Range blockCells(const Model& m, int b) {
  if (b > m.grid.NoBlocks) return {1, 0};
  const Block& blk = m.grid.blocks[b];
  return rangeOf(m, blk.cellstart, blk.cellend);
}

// F 236: the weight of a sliding block replaces the ordinary gravity of W.
void slideGravity(Model& m, int e) {
  const ControlVars& c = m.ctl;
  if (e != 3) return;
  if (c.SlideMode == 1) {
    const Range r = blockCells(m, 1);
    for (int k = r.first; k <= r.last; ++k) m.Csource[k] -= columnWeight(m, k, false);
    return;
  }
  if (c.SlideMode < 2 || m.grid.NoBlocks < 2 || m.grid.blocks[2].extra <= 0) return;
  const Range r = blockCells(m, 2);
  const MeshView& v = m.mesh;
  for (int k = r.first; k <= r.last; ++k) {
    const int B = v.nbr[Dir::Bottom][k];
    if (B == 0) continue;
    m.Csource[k] -= v.nbr[Dir::Top][k] == 0 ? HalfWaterWeight * (m.Cvol[k] + m.Cvol[B]) : WaterWeight * m.Cvol[k];
  }
}

// Buoyancy of warmer or colder water: 9810 (ρ(T_ref) - ρ(T)) / 1000 Vol,
// upwards where the water is lighter than at the reference temperature.
void temperatureBuoyancy(Model& m, const Range& r) {
  if (m.Cquality.null()) return;
  const double* T = m.Cquality.row(0);
  const double Tref = m.ctl.F75Value;
  for (int k = r.first; k <= r.last; ++k)
    m.Csource[k] += WaterWeight * relativeDensityDifference(Tref, T[k]) * m.Cvol[k];
}

void relaxByHalf(Model& m, int c) { relaxCell(m, c, 0.5, m.Cf[c]); }

// Cells over a flat bed (flat-bed ratio above 1.1) pulled halfway to their
// present value, by F 291 value 2 (1 one-cell columns, 2 every cell, 3
// every cell and its lateral neighbours).
void flatBedRelaxation(Model& m, const Range& r) {
  const int option = m.ctl.F291Value2;
  if (option < 1 || option > 3) return;
  for (int c = r.first; c <= r.last; ++c) {
    if (!(kernels::flatBedRatio(m, c) > 1.1)) continue;
    if (option == 1 && !kernels::aloneInColumn(m, c)) continue;
    relaxByHalf(m, c);
    if (option != 3) continue;
    for (int d : {Dir::West, Dir::South, Dir::East, Dir::North}) {
      const int x = m.mesh.nbr[d][c];
      if (x > 0) relaxByHalf(m, x);
    }
  }
}

int secondNeighbourOption(const Model& m, int e) {
  const auto& t = m.ctl.SecondNeighbourStencil;
  return e >= 0 && e < static_cast<int>(t.size()) ? t[e] : 0;
}

}  // namespace

void gravitySources(Model& m, int e, int firstCell, int lastCell) {
  const ControlVars& c = m.ctl;
  const Range r = rangeOf(m, firstCell, lastCell);
  if (c.GravitySourceOn >= 1 && (e == 1 || e == 2)) {
    // The slope of the water surface drives the whole column below it.
    const MeshView& v = m.mesh;
    for (int k = r.first; k <= r.last; ++k) {
      if (v.nbr[Dir::Top][k] != 0) continue;
      const int s = v.surf[Dir::Top][k];
      const double nx = m.Fvec_x[s], ny = m.Fvec_y[s], nz = m.Fvec_z[s];
      const double g = WaterWeight * nz * (e == 1 ? nx : ny) / (Tiny + nx + ny);
      for (int x : cellsDown(v, k)) m.Csource[x] += m.Cvol[x] * g;
    }
  }
  if (c.SlideMode != 0) return slideGravity(m, e);
  if (e != 3) return;
  switch (c.F181Option) {
    case 1:
      for (int k = r.first; k <= r.last; ++k) m.Csource[k] -= columnWeight(m, k, false);
      break;
    case 2:
      for (int k = r.first; k <= r.last; ++k) m.Csource[k] -= WaterWeight * m.Cvol[k];
      break;
    case 3:
      for (int k = r.first; k <= r.last; ++k) m.Csource[k] -= columnWeight(m, k, true);
      break;
    default: break;
  }
}

void momentumSourceF51(Model& m) {
  const int e = m.eq.Equation;
  if (e != 1 && e != 2) return;
  const double S = m.ctl.MomentumSourceCoeff, K = m.ctl.F80Value2;
  const Range r = rangeOf(m, m.grid.FirstCell, m.grid.LastCell);
  for (int k = r.first; k <= r.last; ++k) {
    const double vol = m.Cvol[k], U = m.Cxvel[k], V = m.Cyvel[k];
    const double a = e == 1 ? WaterDensity * S * V : WaterDensity * S * U;
    m.Csource[k] += e == 1 ? vol * a : -vol * a;
    m.Cap[k] += K * std::sqrt(2.0 * m.Ckdist[k] * vol) * std::fabs(a - WaterDensity * U);
  }
}

void sedimentBuoyancy(Model& m) {
  if (m.Cconc.null()) return;
  const Range r = rangeOf(m, m.grid.FirstCell, std::min<int>(m.grid.LastCell, static_cast<int>(m.Cconc.cols()) - 1));
  const double* C = m.Cconc.row(0);
  const double f = m.ctl.SedDensity * WaterWeight * m.ctl.SedDensityFactor;
  for (int k = r.first; k <= r.last; ++k) m.Csource[k] -= f * m.Cvol[k] * C[k];
}

void limitCoeffFewNeighbours(Model& m, int firstCell, int lastCell) {
  const Range r = rangeOf(m, firstCell, lastCell);
  const MeshView& v = m.mesh;
  for (int c = r.first; c <= r.last; ++c) {
    if (kernels::horizontalNeighbours(m, c) >= 3) continue;
    const int x[4] = {v.nbr[Dir::East][c], v.nbr[Dir::West][c], v.nbr[Dir::South][c], v.nbr[Dir::North][c]};
    // A cell at a corner or in a narrow gap takes at least the centre
    // coefficient of its neighbours, scaled to its height.
    for (int X : x)
      if (X > 0) m.Cap[c] = std::max(m.Cap[c], m.Ckdist[c] * m.Cap[X] / m.Ckdist[X]);
  }
}

int MomentumSourcesAndBCs(Model& m, MomentumTerms terms) {
  const ControlVars& c = m.ctl;
  const int e = m.eq.Equation;
  const Range r = rangeOf(m, m.grid.FirstCell, m.grid.LastCell);
  StepOutcome out;
  out.keep(m.services.setBoundaryConditions(m));
  if (c.VegetationMode > 0) out.keep(m.services.ReadVegdata(m));
  m.flow.OmpTime[6] = omp_get_wtime();
  gravitySources(m, e, r.first, r.last);
  if (m.grid.NoNestedElements > 0) out.keep(nestedBlockInterfaces(m));
  if (c.WindParams[0] > 1e-10 && e != 3) out.keep(m.services.WindDrag(m, e));
  if (c.TemperatureComponent == 1 && !c.F75Given) out.keep(densityPressureSource(m));
  if (c.F75Given && e == 3) temperatureBuoyancy(m, r);
  if (c.MomentumSourceGiven) momentumSourceF51(m);
  const bool velocityStep = terms == MomentumTerms::VelocityStep;
  if (velocityStep && c.SedDensityFactor > 0.001 && e == 3) sedimentBuoyancy(m);
  if (velocityStep && secondNeighbourOption(m, e) > 9)
    TvdDeferredCorrection(m, m.grid.FirstSurface, m.grid.LastSurface);
  if (c.F96Option == 1 && !m.Cwallflag.null())
    for (int k = r.first; k <= r.last; ++k)
      if (m.Cwallflag[k] == 1) m.Cap[k] += WaterDensity * m.Cvol[k];
  if (!velocityStep) return out.result;
  if (c.SpecialTreatment == 11 && !m.Ctrekant.null())
    for (int k = r.first; k <= r.last; ++k)
      if (m.Ctrekant[k] > 0) relaxByHalf(m, k);
  flatBedRelaxation(m, r);
  if (c.F341Option > 0) ShallowInterfaceDrag(m);
  if (c.NoDragZones > 0) dragZoneSource(m);
  return out.result;
}

}  // namespace nivra
