// The summary a sediment run leaves in "boogie" at its end: the column
// table (letter D), the time and the mass balance, the surface updates,
// the grid size, the G 29 deposit, the bed statistics, and the total change
// of the bed levels with the slide totals.
#include <algorithm>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "sediment/loop/time_loop.h"

namespace nivra {

namespace {

constexpr double TransportFactor = 5300.0;  // sediment transport of the column table (kg/m3)

// Each row sums a column's transport from the bottom cell upwards: the cell's Ckdist, its
// horizontal speed and its concentration over the sizes, multiplied and scaled by TransportFactor.
void columnTable(const Model& m, std::string& t) {
  t += "\n2D cell, 3D cell, Bedmove (m), 1/2 cell height (m), Bed shear (Pa), sediment transp. (kg/s/m)\n";
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b) {
    const int c0 = m.Bcellt[b];
    // A column without a bottom cell has no stack to walk and gets no row.
    if (c0 <= 0) continue;
    double transport = 0.0;
    for (int c : cellsUp(m.mesh, c0)) {
      // The sum starts at size 1, so slot 0 of the concentrations is left out.
      double conc = 0.0;
      for (int s = 1; s <= m.ctl.NoSizes; ++s) conc += m.Cconc(s, c);
      transport += m.Ckdist[c] * TransportFactor * std::sqrt(m.Cxvel[c] * m.Cxvel[c] + m.Cyvel[c] * m.Cyvel[c]) * conc;
    }
    appendf(t, "%8d %8d %16lg %12lf %16lg %16lg\n", b, c0, m.Bedmove[b], m.Ckdist[c0], bedShear(m.Ckinen[c0]),
            transport);
  }
}

void surfaceUpdates(const Model& m, std::string& t) {
  const int count = m.flow.SurfaceUpdateCount, failures = m.flow.SurfaceUpdateFailures;
  if (count > 0) appendf(t, "Surface updated %d times\n", count);
  if (failures <= 0) return;
  appendf(t, "Surface update failed %d times\n", failures);
  // Integer division sets the limit: with 25 updates it is 2, so a third failure brings the
  // advice; with fewer than 10 updates it is 0 and a single failure does.
  if (failures <= count / 10) return;
  t += "Advice for solving problem of too few surface updates: \n"
       "1. Increase the number of inner iterations for each time step: F 33 data set\n"
       "2. Decrease relaxation coefficients: K 3 data set\n"
       "3. Use multi-grid method: F 168 / K 5 data sets\n"
       "4. Increase the residual criteria for updates: F 224 data set\n"
       "5. Increase scaling parameters for k and epsilon: F 200 data set\n";
}

// Column number of the bottom cell held at level 0 of grid point (i, j).
int columnOfPoint(const Model& m, int i, int j) {
  const int c = static_cast<int>(m.Zgrid(i, j, 0));
  // The number is tested before it indexes Cbedcell; 0 tells the caller that the point has no
  // column.
  return m.mesh.isCell(c) ? m.Cbedcell[c] : 0;
}

// Sums bed row 1 times the column's area over the G 29 window, both ends included; points without
// a column add nothing.
void g29Deposit(const Model& m, std::string& t) {
  const ControlVars& c = m.ctl;
  if (c.G29Value1 <= 0) return;
  double v = 0.0;
  for (int i = c.G29Value1; i <= c.G29Value2; ++i)
    for (int j = c.G29Value3; j <= c.G29Value4; ++j) {
      const int b = columnOfPoint(m, i, j);
      if (b > 0) v += m.BedIJ(1, i, j) * m.Barea[b];
    }
  appendf(t, "G 29 data set deposited volume: %lf m3\n", v);
}

// The BedStat arrays hold sums over the samples, so each figure is divided by the sample count
// when printed; bed row 0 is a plain level and is printed undivided.
void bedStatistics(const Model& m, std::string& t) {
  const ControlVars& c = m.ctl;
  const int n = m.grid.GridGenerationCount;
  // Leaving at zero samples also keeps the divisions by n below defined.
  if (c.StatisticsStart <= 0 || n <= 0) return;
  appendf(t, "\nBed statistics after %d samples\n", n);
  t += "i, j, depth [m], orig. bedlevel [m], bedlevel [m], bedlevel deviation [m]\n";
  double depth = 0.0, dev = 0.0, vel = 0.0;
  int points = 0;
  for (int i = c.StatisticsStart; i <= c.StatisticsParam2; ++i)
    for (int j = c.StatisticsParam3; j <= c.StatisticsParam4; ++j) {
      appendf(t, "%d %d %lf %lf %lf %lf\n", i, j, m.BedStatDepth(i, j) / n, m.BedIJ(0, i, j), m.BedStatLevel(i, j) / n,
              m.BedStatDev(i, j) / n);
      // These totals take the undivided sums; the division by samples and points comes once, after
      // the loops.
      depth += m.BedStatDepth(i, j), dev += m.BedStatDev(i, j), vel += m.BedStatVel(i, j);
      ++points;
    }
  // With 4 samples over 10 points the divisor is 40; an empty window counts as one point, so the
  // averages print as 0 instead of dividing by zero.
  const double per = static_cast<double>(n) * std::max(points, 1);
  appendf(t, "Average depth: %lf m, Average bed deviation: %lf m\n", depth / per, dev / per);
  appendf(t, "Average K factor: %lf\n\n", vel / per);
}

// Blocks whose columns count in the bed totals: neither coarse nor extra.
template <class Fn>
void forTotalColumns(const Model& m, Fn&& fn) {
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  for (int k = 1; k <= blocks; ++k) {
    const Block& blk = m.grid.blocks[k];
    if (blk.coarse != 0 || blk.extra != 0) continue;
    // The quarter turns a sum of four corners into their mean: with m_armap 8 and corners 0.1,
    // 0.1, 0.3 and 0.3, the callback gets 2, and 2 times 0.8 equals 8 times the mean 0.2.
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) fn(i, j, m.m_armap(i, j) * 0.25);
  }
}

// Reads one point back in both directions, so i and j must be at least 1.
double cornerSum(const Model& m, int row, int i, int j) {
  return m.BedIJ(row, i, j) + m.BedIJ(row, i, j - 1) + m.BedIJ(row, i - 1, j) + m.BedIJ(row, i - 1, j - 1);
}

}  // namespace

// Gathers the whole text first and logs it in one call. endOfRun calls this before it writes
// con2res, so the summary is logged even when that file fails.
void endSummary(Model& m) {
  const SedimentState& sd = m.sed;
  std::string t;
  if (m.ctl.RunLetter == 'D') columnTable(m, t);
  appendf(t, "Time: %lf seconds\n", m.flow.stime);
  appendf(t, "Continuity: Bedchange %lg kg, Inflow %lg kg, Outflow %lg kg\n", sd.SedBedChangeMass, sd.SedInflowMass,
          sd.SedOutflowMass);
  appendf(t, "BedMoveDefAbs+Move: %lg %lg (kg)\n", sd.BedMoveDefAbs, sd.BedMoveMass);
  appendf(t, "Bed outflow move defect: %lf (kg)\n", sd.BedOutflowMoveDefect);
  appendf(t, "Susp. volume change defect: %lg (kg)\n", sd.SuspVolumeChangeDefect);
  surfaceUpdates(m, t);
  for (int i = 0; i < FlowState::TrekantFlags; ++i)
    if (m.flow.NoErrorsTrekant[i] > 0) appendf(t, "NoErrorsTrekant[%d]=%d\n", i, m.flow.NoErrorsTrekant[i]);
  appendf(t, "Grid size: Cells: %d, Surfaces: %d, Points: %d\n", m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints);
  g29Deposit(m, t);
  bedStatistics(m, t);
  m.log.text(t);
}

void unconvergedStepsWarning(Model& m) {
  const int n = m.sed.UnconvergedSteps;
  if (n <= 0) return;
  m.log.warning(cformat("Warning: the sediment concentrations of %d of %d time steps did not converge in their %d "
                        "iterations, and the sediment balance misses what they left: raise F 4 value 2\n",
                        n, m.flow.Iter, m.ctl.ConcIterations));
}

// Runs only after con2res has been written, since endOfRun returns early on its failure.
void bedChangeTotals(Model& m, const SedimentRun& run) {
  const double V = bedChangeSinceStart(m, run, BedFigure::Levels);
  std::string t = cformat("Total change in bed levels: %e qubic meters or %e kg\n", V,
                          m.ctl.F26Value * WaterDensity * m.ctl.SedDensity * V);
  if (m.ctl.SlideMode >= 1) {
    double net = 0.0, absolute = 0.0;
    forTotalColumns(m, [&](int i, int j, double a) {
      const double s = cornerSum(m, 6, i, j);
      // The absolute value is taken per column, after its corners are summed: two columns of
      // weight 2 with sums 0.5 and -0.5 give net 0 and absolute 2, while opposite corners within
      // one column cancel in both totals.
      net += a * s, absolute += a * std::abs(s);
    });
    appendf(t, "Total volume change due to slides: %e m3. Absolute change: %e m3\n", net, absolute);
  }
  m.log.text(t);
}

}  // namespace nivra
