// The sediment stage of one time step: the transport equation of every
// grain size assembled on the new flow field (transient term, inflows and
// bed-cell terms), the bed concentration of the transport formula, the
// concentration iterations, the bed-layer fractions, the old values for the
// next step, the sediment leaving through the outflow groups, and the bed
// change with its grid update; then the cohesion of the top layer and the
// total concentration.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "discretisation/equation/equation.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/bed/bed_columns.h"
#include "sediment/bed/bed_exchange.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/fractions/fractions.h"
#include "sediment/loop/side_models.h"
#include "sediment/loop/time_loop.h"
#include "sediment/transport/inflow_conc.h"
#include "sediment/transport/transport.h"

namespace nivra {

bool deflectsBedVelocities(const ControlVars& c) {
  return (c.BedSlopeTransferMode == 1 && c.NoSizes == 1) || c.F84Option == 10;
}

namespace {

constexpr double HighestConcentration = 0.5;
constexpr int ConcentrationCheckPoint = 41;
constexpr int SedimentPausePoint = 12;

bool oneSizeForm(const Model& m) { return m.ctl.NoSizes == 1 && m.ctl.TransientSediment < 3; }
bool wallClock(const Model& m) { return m.ctl.RunLetter == 'P'; }
void stamp(Model& m, int k) { m.sed.SedTime[k] = wallClockSeconds(); }

// Ranges of the stage by F 188: the whole grid, the nested blocks, or one block.
void stageRanges(Model& m) {
  GridState& g = m.grid;
  const int n = m.ctl.F188Option;
  const int blocks = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  if (n == 0) {
    g.FirstCell = 1, g.LastCell = g.NoCells, g.FirstSurface = 1, g.LastSurface = g.NoSurfaces;
    g.FirstBedCell = 1, g.LastBedCell = g.NoColumns;
    for (int k = 1; k <= blocks; ++k) g.blocks[k].active = g.blocks[k].coarse == 0 ? 1 : 0;
    return;
  }
  bool first = true;
  for (int k = 1; k <= blocks; ++k) {
    Block& blk = g.blocks[k];
    blk.active = n == -1 ? (blk.level >= 1 ? 1 : 0) : (k == n ? 1 : 0);
    if (!blk.active) continue;
    if (first) g.FirstCell = blk.cellstart, g.FirstSurface = blk.surfstart, g.FirstBedCell = blk.bedstart;
    first = false;
    g.LastCell = blk.cellend, g.LastSurface = blk.surfend, g.LastBedCell = blk.bedend;
  }
  if (first) g.FirstCell = 0;
}

template <class Fn>
void forCells(const Model& m, Fn&& fn) {
  for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c) fn(c);
}
template <class Fn>
void forBedCells(const Model& m, Fn&& fn) {
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b) fn(b);
}

void keepOldConcentrations(Model& m) {
  forCells(m, [&](int c) {
    for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Cconc_old(s, c) = m.Cconc(s, c);
  });
}

// The water each cell sends out through its faces between cells (kg/s), of
// the horizontal faces, those whose coefficients the turned velocities remake.
std::vector<double> horizontalOutflow(const Model& m) {
  const MeshView& v = m.mesh;
  std::vector<double> out(static_cast<size_t>(std::max(v.cellSlots, 1)), 0.0);
  for (int s : interiorFaces(v)) {
    if (v.ftype1[s] == MeshView::Top || v.ftype2[s] == MeshView::Top) continue;
    out[v.fcell1[s]] += m.Fflux[s];
    out[v.fcell2[s]] -= m.Fflux[s];
  }
  return out;
}

// Bottom velocities turned along the bed slope (F 78 1 with one size, F 84 10),
// the face fluxes and horizontal coefficients made on them, the velocities back.
// The turned fluxes no longer balance the water of a cell; what each cell
// sends out beyond the flow's own fluxes goes to extraOutflow, for the centre
// coefficient, so the concentrations keep the sediment's mass (where the bed
// slopes steeply across the flow, as on a trench flank next to an open side
// put back on its initial bed, this reached 0.5 % of the sediment throughput).
int deflectBottomVelocities(Model& m, const SedimentSteps& steps, std::vector<double>& extraOutflow) {
  extraOutflow = horizontalOutflow(m);
  const ControlVars& ctl = m.ctl;
  const double d1 = ctl.SedDiameter[1];
  const double dFinest = ctl.SedDiameter[ctl.NoSizes];
  forBedCells(m, [&](int b) {
    const int c = m.Bcellt[b];
    if (c <= 0) return;
    const int f = m.Csurfb[c];
    const double u = m.Cxvel[c], v = m.Cyvel[c];
    const double nx = m.Fvec_x[f], ny = m.Fvec_y[f], nz = m.Fvec_z[f];
    m.Cxvel_old[c] = u, m.Cyvel_old[c] = v;
    double theta =
        bedShear(std::max(m.Ckinen[c], 0.0)) / (std::abs(ctl.F11Value2) * WaterWeight * (ctl.SedDensity - 1.0) * d1);
    if (ctl.BedSlopeTransferMode == 10) {
      double dm = 0.0;
      for (int s = 1; s <= ctl.NoSizes; ++s) dm += ctl.SedDiameter[s] * m.BSedDistrib(1, s, b);
      theta *= d1 / std::max(dm, dFinest);
    }
    // A bed without shear (theta 0) is not deflected: the factor would be infinite.
    const double factor = theta <= 0.0 ? 0.0
                                       : std::sqrt(1.0 - nz * nz) * ctl.BedSlopeTransferCoeff / std::sqrt(theta) *
                                             (v * nx - u * ny) / (std::sqrt((u * u + v * v) * (nx * nx + ny * ny)) + 1e-30);
    m.Cxvel[c] = u + v * factor;
    m.Cyvel[c] = v - u * factor;
  });
  int r = steps.RhieChowFluxes(m);
  if (r >= 0) r = steps.horizontalFaceCoefficients(m);
  forBedCells(m, [&](int b) {
    const int c = m.Bcellt[b];
    if (c > 0) m.Cxvel[c] = m.Cxvel_old[c], m.Cyvel[c] = m.Cyvel_old[c];
  });
  const std::vector<double> turned = horizontalOutflow(m);
  for (size_t c = 0; c < turned.size(); ++c) extraOutflow[c] = turned[c] - extraOutflow[c];
  return r;
}

// The transient terms and the centre coefficients; extraOutflow (kg/s per
// cell, empty when the flow's fluxes are used as they are) joins the centre.
void transientTerms(Model& m, const std::vector<double>& extraOutflow) {
  const double dt = m.ctl.TimeStep;
  const auto extra = [&](int c) { return c < static_cast<int>(extraOutflow.size()) ? extraOutflow[c] : 0.0; };
  if (oneSizeForm(m)) {
    forCells(m, [&](int c) {
      const double a = m.Cvol[c] * WaterDensity / dt;
      m.Cap[c] = a + m.Cae[c] + m.Caw[c] + m.Cab[c] + m.Cat[c] + m.Can[c] + m.Cas[c] + extra(c);
      m.Csource[c] = a * m.Cconc_old(1, c);
    });
    return;
  }
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    forCells(m, [&](int c) {
      const double a = m.Cvol[c] * WaterDensity / dt;
      m.Cap_size(s, c) =
          a + m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c] + m.Cab_size(s, c) + m.Cat_size(s, c) + extra(c);
      m.Csource_size(s, c) = a * m.Cconc_old(s, c);
    });
}

// F 417: a rising size (negative fall velocity) leaves through the water
// surface and enters through the bed.
void risingSizes(Model& m) {
  if (m.Cap_size.null()) return;  // one size with F 37 below 3 has no per-size rows
  const MeshView& v = m.mesh;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const double w = m.ctl.SedFallVelocity[s];
    if (w >= 0.0) continue;
    forCells(m, [&](int c) {
      if (m.Ccellt[c] == 0 && m.Ccellb[c] > 0)
        m.Cap_size(s, c) += settlingCoefficient(w, m.Fareaz[v.surf[MeshView::Top][c]]);
      if (m.Ccellb[c] == 0 && m.Ccellt[c] > 0)
        m.Cap_size(s, c) -= settlingCoefficient(w, m.Fareaz[v.surf[MeshView::Bottom][c]]);
    });
  }
}

// The coefficient of neighbour n on the side that faces cell c (c sees n
// on side d).
double lateralCoupling(const Model& m, int n, int c, int d) {
  switch (sideFacing(m.mesh, n, c, d)) {
    case MeshView::South: return m.Cas[n];
    case MeshView::East: return m.Cae[n];
    case MeshView::North: return m.Can[n];
    default: return m.Caw[n];
  }
}

// The coefficients with which the neighbours of bottom cell c are coupled
// to it, plus its transient coefficient (bottom = the row of the size).
double neighbourSum(const Model& m, int c, const double* bottom) {
  const MeshView& v = m.mesh;
  double sum = 0.0;
  for (int d : {MeshView::South, MeshView::North, MeshView::West, MeshView::East})
    if (const int n = v.nbr[d][c]; v.isCell(n)) sum += lateralCoupling(m, n, c, d);
  const int top = v.nbr[MeshView::Top][c];
  return sum + (v.isCell(top) ? bottom[top] : 0.0) + m.Cvol[c] * WaterDensity / m.ctl.TimeStep;
}

int inflowOneSize(Model& m, const SedimentSteps& steps) {
  if (const int r = steps.inflowConcOneSize(m); r < 0) return r;
  if (m.grid.NoNestedElements > 0) {
    m.eq.Equation = SedimentEquation;
    if (const int r = steps.nestedBlockInterfaces(m); r < 0) return r;
  }
  const int variant = m.ctl.TransientSediment;
  if (variant != 1 && variant != 2) return 0;
  forBedCells(m, [&](int b) {
    const int c = m.Bcellt[b];
    if (c <= 0) return;
    m.Bsizework1(1, b) = m.Csource[c];
    if (variant == 1) m.Bsizework2(1, b) = neighbourSum(m, c, m.Cab.data());
  });
  return variant == 1 ? steps.addBedCellOutflow(m, 1) : 0;
}

int inflowSizes(Model& m, const SedimentSteps& steps) {
  const int variant = m.ctl.TransientSediment;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    if (const int r = steps.inflowConcSizes(m, s); r < 0) return r;
    if (m.grid.NoNestedElements > 0) {
      m.eq.Equation = 6 + s;
      if (const int r = steps.nestedBlockInterfaces(m); r < 0) return r;
    }
    if (variant < 1 || variant > 3) continue;
    forBedCells(m, [&](int b) {
      const int c = m.Bcellt[b];
      if (c <= 0) return;
      m.Bsizework1(s, b) = m.Csource_size(s, c);
      if (variant == 1) m.Bsizework2(s, b) = neighbourSum(m, c, m.Cab_size.row(s));
    });
    if (variant == 1)
      if (const int r = steps.addBedCellOutflow(m, s); r < 0) return r;
  }
  return 0;
}

// Nested grids: a side with several neighbours couples the bed cell of its
// first neighbour by the first coefficient of the side's list.
void nestedBedCouplings(Model& m) {
  struct Side {
    const Array<int>& count;
    const Array2<int>& cells;
    const Array2<double>& coefficients;
  };
  const Side sides[4] = {{m.CnoEast, m.CeastList, m.CaeList},
                         {m.CnoWest, m.CwestList, m.CawList},
                         {m.CnoNorth, m.CnorthList, m.CanList},
                         {m.CnoSouth, m.CsouthList, m.CasList}};
  forBedCells(m, [&](int b) {
    const int c = m.Bcellt[b];
    if (c <= 0) return;
    for (const Side& side : sides) {
      if (side.count.null() || side.count[c] <= 0) continue;
      const int first = side.cells(c, 0);
      const int bed = m.mesh.isCell(first) ? m.Cbedcell[first] : 0;
      if (bed <= 0) continue;
      for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Bsizework2(s, bed) += side.coefficients(c, 0);
    }
  });
}

int bedConcentration(Model& m, const SedimentSteps& steps) {
  if (m.ctl.F111Option != 0) return 0;
  switch (m.ctl.SedimentFormula) {
    case 'R': return steps.concRijn(m);
    case 'A': case 'E': case 'I': case 'M': case 'S': case 'Y': return steps.sedimentFormulas(m);
    default: return 0;
  }
}

void capConcentrations(Model& m) {
  std::string lines;
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    forCells(m, [&](int c) {
      if (!(m.Cconc(s, c) > HighestConcentration)) return;
      appendf(lines, "Warning for unstability in TSC method: \n High sediment concentrationsconc(%d,%d)=%e\n", s, c,
              m.Cconc(s, c));
      m.Cconc(s, c) = HighestConcentration;
    });
  if (!lines.empty()) m.log.text(lines);
}

int concentrationIterations(Model& m, const SedimentSteps& steps) {
  const int variant = m.ctl.TransientSediment;
  if (m.ctl.NoSizes == 1) {
    if (variant == 1) return steps.sedimentIterTSCOneSize(m);
    if (variant == 2) return steps.bedConcIterOneSize(m);
  } else {
    if (variant == 1) return steps.sedimentIterTSC(m);
    if (variant == 2) return steps.bedConcIter(m);
  }
  return variant == 3 ? steps.sedimentIterFractions(m) : 0;
}

// F 369: a concentration outside 0..1 halts the run for a look.
void checkConcentrations(Model& m) {
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    forCells(m, [&](int c) {
      const double v = m.Cconc(s, c);
      if (v >= 0.0 && v <= 1.0) return;
      const std::string reason =
          cformat("Bug found in sediment concentration, size %d, Cell %d, Iter = %d\n", s, c, m.flow.Iter) +
          cformat("Concentration = %lf, shear = %lf\n", v, bedShear(m.Ckinen[c]));
      m.log.text(reason);
      haltOnFault(m, ConcentrationCheckPoint, "Bug in conc. comp. found", reason);
    });
}

int fractionUpdate(Model& m, const SedimentSteps& steps, double u) {
  m.WarningText.set(" Morphology_fractions            ");
  if (m.ctl.NestedGrids > 0) return steps.TSC1(m, u);
  switch (m.ctl.TransientSediment) {
    case 1: return steps.morphology1_fractions(m, u);
    case 2: return steps.morphology2_fractions(m, u);
    case 3: return steps.morphology3_fractions(m, u);
    default: return 0;
  }
}

template <class T>
void copyCells(Model& m, Array<T>& to, const Array<T>& from) {
  if (to.null() || from.null()) return;
  forCells(m, [&](int c) { to[c] = from[c]; });
}

void keepStepValues(Model& m) {
  std::vector<double>& volume = m.sed.CconcTotal;
  volume.assign(static_cast<size_t>(m.ctl.NoSizes) + 1, 0.0);
  forCells(m, [&](int c) {
    for (int s = 1; s <= m.ctl.NoSizes; ++s) volume[s] += m.Cvol[c] * m.Cconc(s, c);
  });
  keepOldConcentrations(m);
  copyCells(m, m.Cxvel_old, m.Cxvel), copyCells(m, m.Cyvel_old, m.Cyvel), copyCells(m, m.Czvel_old, m.Czvel);
  copyCells(m, m.Pres_old, m.Pres), copyCells(m, m.Ckinen_old, m.Ckinen), copyCells(m, m.Cepsilon_old, m.Cepsilon);
  copyCells(m, m.Cwork3e4, m.CinvAp);  // the old-value copy of 1/Ap
}

// The sediment that left through the outflow groups in the step, each
// surface with the water its concentration equation gave it: the same share
// of the discharge per area everywhere, or with a zero-gradient outflow the
// share by the outward flux of its cell's velocity.
void outflowMass(Model& m) {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = m.flow.groups[g];
    if (grp.surfaces <= 0 || grp.inflow != 0) continue;
    const bool byVelocity = grp.zeroGradient == 1;
    const double q = m.flow.GroupDischarge[g] / (grp.area + 1e-30);
    const double outward = byVelocity ? outwardFlux(m, grp) : 0.0;
    for (int k = 1; k <= grp.listedSurfaces(); ++k) {
      const int f = grp.surfaceList[k];
      if (!m.mesh.isSurface(f)) continue;
      const int cell = m.Fcell1[f] != 0 ? m.Fcell1[f] : m.Fcell2[f];
      const double water = byVelocity ? outflowShare(m, grp, g, f, outward) : m.Farea[f] * q;
      for (int s = 1; s <= m.ctl.NoSizes; ++s) {
        const double mass = water * m.ctl.TimeStep * m.ctl.SedDensity * m.Cconc(s, cell);
        m.sed.SedOutflowMass += mass;
        m.sed.SizeOutflowMass[s] += mass;
      }
    }
  }
}

void sedimentPause(Model& m) {
  pausePoint(m, SedimentPausePoint, "PauseFlag = 12");
  if (m.flags.PauseFlag == PauseOneOuterLoopSediment) m.flags.PauseFlag = SedimentPausePoint;
}

// The plan area of grid column (i, j) as a point's share of it counts,
// wet or dry: column (i, j) lies between the grid points i - 1 .. i and
// j - 1 .. j; 0 off the grid's columns.
double gridColumnArea(const Model& m, int i, int j) {
  const int lastI = std::min<int>(m.ctl.MaxI, static_cast<int>(m.m_armap.rows()) - 1);
  const int lastJ = std::min<int>(m.ctl.MaxJ, static_cast<int>(m.m_armap.cols()) - 1);
  return i >= 2 && i <= lastI && j >= 2 && j <= lastJ ? m.m_armap(i, j) : 0.0;
}

// The column's bed move in the bed-change record of its four corner points,
// each corner's share the column's plan area over that of the columns
// sharing the corner, as the moving grid spreads a move: the record weighed
// by the points' plan areas (a quarter of each column around them, the
// grid's edge points at half) holds the columns' moves.
// A joined point is one point of the bed: its copies share the columns
// around every copy and take the same record.
void recordColumnMove(Model& m, int i, int j, int b) {
  const double volume = m.m_armap(i, j) * m.Bedmove[b];
  for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}}) {
    const double A = areaAroundPoint(m, a, e, [&m](int ci, int cj) { return gridColumnArea(m, ci, cj); });
    if (A > 0.0) bookBedMove(m, a, e, volume / A);
  }
}

// The step without grid movement: the bed move shown as bed-level change,
// the time advanced unless a water-flow driver advanced it in this step.
void stepWithoutGridMovement(Model& m, const SedimentRun& run) {
  if (m.flow.stime == run.stimeBeforeFlow) m.flow.stime += m.ctl.TimeStep;
  m.log.write("Time: %lf seconds\n", m.flow.stime);
  m.StatusText.set(cformat("Morphology_tsc, %lf sec.", m.flow.stime));
  forEachBedColumn(m, [&m](int i, int j, int b) {
    if (m.Bcellt[b] > 0) recordColumnMove(m, i, j, b);
  });
  requireGridPointsAreNumbers(m);  // before the bed files and the exports show the change
}

int bedChange(Model& m, const SedimentSteps& steps, const SedimentRun& run) {
  if (!bedMovesGrid(m.ctl)) {
    stepWithoutGridMovement(m, run);
    return 0;
  }
  switch (m.ctl.F255Option) {
    case 1: return steps.bedchangeTimed(m);
    case 3: return steps.bedchangeSimple(m);
    case 4: return steps.bedchangeRegrid(m, m.flow.Iter == 1 ? 0 : 1);
    default: return steps.bedchange(m);
  }
}

int topLayer(const Model& m, int b) {
  return m.ctl.NoLayers == 2 && m.ctl.TransientSediment != 3 ? 1 : m.Bnolayers[b];
}

// The cohesion of the top layer of column b at grid cell (i, j) after the
// bed change: lost where the water stands deep enough over it (F 385 3) or
// where the bed fell far enough below its start (4); whole on the lowest
// level the bed has had and fading as the bed rises above it (5).
void cohesionOfColumn(Model& m, int i, int j, int b) {
  const ControlVars& ctl = m.ctl;
  const int mode = ctl.CohesionMode;
  const auto corners = [&](auto level) { return (level(i, j) + level(i - 1, j) + level(i, j - 1) + level(i - 1, j - 1)); };
  const double zb = 0.25 * corners([&](int a, int e) { return m.Zgrid(a, e, 1); });
  double& cohesion = m.Bcohesion(topLayer(m, b), b);
  if (mode == 3) {
    double depth = 1e30;
    for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}})
      depth = std::min(depth, m.Zgrid(a, e, ctl.MaxK) - m.Zgrid(a, e, 1));
    if (depth > 2.0 * ctl.MinDepth2) cohesion = 0.0;
  } else if (mode == 4) {
    if (0.25 * corners([&](int a, int e) { return m.BedIJ(0, a, e); }) - zb > 4.0 * ctl.MinDepth2) cohesion = 0.0;
  } else {
    double& lowest = m.BlowestBedLevel[b];
    lowest = std::min(lowest, zb);
    const double h = zb - lowest;
    cohesion = h < 1e-10 ? ctl.F385Value2 : h <= ctl.MinDepth ? (ctl.MinDepth - h) * ctl.F385Value2 / ctl.MinDepth : 0.0;
  }
}

// Every column of the ordinary blocks (the river's, joined or not; not the
// extra block of a slide or groundwater run).
void cohesionOfTopLayer(Model& m) {
  const int mode = m.ctl.CohesionMode;
  if (mode < 3 || mode > 5 || m.Bcohesion.null()) return;
  forEachRiverBedColumn(m, [&m](int, int i, int j, int b) {
    if (m.Bcellt[b] > 0) cohesionOfColumn(m, i, j, b);
  });
}

void totalConcentration(Model& m) {
  forCells(m, [&](int c) {
    double sum = 0.0;
    for (int s = 1; s <= m.ctl.NoSizes; ++s) sum += m.Cconc(s, c);
    m.Cconc(0, c) = sum;
  });
}

// Ranges, face coefficients, transient, inflow and bed terms, bed concentration.
int assemble(Model& m, const SedimentSteps& steps) {
  m.StatusText.set(" Sediments            ");
  stageRanges(m);
  if (wallClock(m)) stamp(m, 35);
  if (!m.Bdefect.null()) forBedCells(m, [&](int b) { m.Bdefect[b] += m.BSedDistrib(0, 0, b) + m.BSedDistrib(1, 0, b); });
  keepOldConcentrations(m);
  m.eq.Equation = SedimentEquation;
  if (const int r = steps.EddyViscosity(m); r < 0) return r;
  if (m.ctl.F413Option == 1)
    if (const int r = steps.scaleInflowByWettedArea(m); r < 0) return r;
  if (const int r = oneSizeForm(m) ? steps.StratifiedFaceCoefficients(m) : steps.sedimentFaceCoefficients(m); r < 0)
    return r;
  if (m.flags.ErrorBreak == 1) {
    m.log.write("Sediment time loop stopped: error break in the sediment face coefficients\n");
    return StageErrorBreak;
  }
  std::vector<double> extraOutflow;
  if (deflectsBedVelocities(m.ctl) && !m.Cxvel_old.null())
    if (const int r = deflectBottomVelocities(m, steps, extraOutflow); r < 0) return r;
  transientTerms(m, extraOutflow);
  if (m.ctl.F417Option == 1) risingSizes(m);
  forBedCells(m, [&](int b) { m.BgroupFlow[b] = 0.0; });
  if (const int r = oneSizeForm(m) ? inflowOneSize(m, steps) : inflowSizes(m, steps); r < 0) return r;
  if (m.ctl.NestedGrids > 0) nestedBedCouplings(m);
  return bedConcentration(m, steps);
}

// The concentrations solved, the bed layers updated, the old values kept.
int solve(Model& m, const SedimentSteps& steps, const SedimentRun& run) {
  if (m.ctl.NoSizes >= 1) capConcentrations(m);
  if (const int r = concentrationIterations(m, steps); r < 0) return r;
  if (wallClock(m)) stamp(m, 36);
  m.Cf = run.savedCf;
  if (m.ctl.F369Option == 1) checkConcentrations(m);
  if (m.ctl.F414Option > 0)
    if (const int r = steps.checkBedSteps(m); r < 0) return r;
  if (const int r = fractionUpdate(m, steps, run.unitThickness); r < 0) return r;
  if (wallClock(m) || m.ctl.RunLetter == 'D') stamp(m, 37);
  keepStepValues(m);
  return 0;
}

// Outflow, pause, dredging, bed change and what follows it.
int changeBed(Model& m, const SedimentSteps& steps, const SedimentRun& run) {
  groupDischarges(m);
  outflowMass(m);
  sedimentPause(m);
  if (m.ctl.DredgingMode > 0)
    if (const int r = steps.dredgeBed(m); r < 0) return r;
  m.WarningText.set(" Bedchanges                     ");
  if (const int r = bedChange(m, steps, run); r < 0) return r;
  if (m.ctl.F101Limit > 0 && everyNSteps(m.flow.Iter, m.ctl.F101Limit))
    if (const int r = steps.writeUnstrucStep(m); r < 0) return r;
  if (m.ctl.F404Mode > 0)
    if (const int r = steps.accumulateBedMove(m); r < 0) return r;
  cohesionOfTopLayer(m);
  totalConcentration(m);
  return 0;
}

}  // namespace

int sedimentStage(Model& m, const SedimentSteps& steps, SedimentRun& run) {
  if (const int r = assemble(m, steps); r != 0) return r;
  if (const int r = solve(m, steps, run); r != 0) return r;
  return changeBed(m, steps, run);
}

}  // namespace nivra
