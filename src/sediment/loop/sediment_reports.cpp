// The mass balance of a sediment run, per grain size: what came in with
// the inflows, what left with the outflows, what is in suspension and what
// the bed layers gained or lost, in kg (solid volume x 1000 x relative
// density). The continuity table, "inconc.res", "bootime", the timing
// lines and the end summary are written from these sums.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/bed/bed_columns.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/loop/time_loop.h"

namespace nivra {

namespace {

double massPerVolume(const Model& m) { return m.ctl.SedDensity * WaterDensity; }

// Mass of size s in the bed layers of the run's bed cells.
double bedMass(const Model& m, int s) {
  double sum = 0.0;
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b) {
    // Below 3 the bed has just layers 0 and 1 with one solid fraction, F26Value, for both. Entry 0
    // of a layer is its thickness and entry s the share of size s. With 10 m2, solid fraction 0.5,
    // relative density 2.65 and layers of 0.1 m at share 0.4 and 1 m at share 0.2, the mass is 10
    // x 0.5 x 2650 x 0.24 = 3180 kg.
    if (m.ctl.TransientSediment < 3) {
      sum += m.Barea[b] * m.ctl.F26Value * massPerVolume(m) *
             (m.BSedDistrib(0, 0, b) * m.BSedDistrib(0, s, b) + m.BSedDistrib(1, 0, b) * m.BSedDistrib(1, s, b));
      continue;
    }
    for (int l = 0; l <= m.Bnolayers[b]; ++l)
      sum += m.BSedDistrib(l, 0, b) * m.Barea[b] * massPerVolume(m) * m.BSedDistrib(l, s, b) * m.Bsolidfraction(l, b);
  }
  return sum;
}

double suspendedMass(const Model& m, int s) {
  double sum = 0.0;
  for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c) sum += m.Cconc(s, c) * massPerVolume(m) * m.Cvol[c];
  return sum;
}

// Solid volume in m3 over the whole grid, whereas suspendedMass follows the cell range that F 188
// selects, so the two can cover different cells.
double suspendedVolumeAllCells(const Model& m, int s) {
  double sum = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) sum += m.Cvol[c] * m.Cconc(s, c);
  return sum;
}

// Whether grid point (i, j) of block k stands for its copies in a weighing
// of the bed: the first of them by block, then by i and j, so that a
// joined point counts once.
bool firstOfCopies(const Model& m, int k, int i, int j) {
  const JoinedCopies copies = joinedCopies(m, i, j);
  for (int n = 0; n < copies.n; ++n) {
    const GridPoint c = copies.at[n];
    const int b = blockOfPoint(m, c.i, c.j);
    // Example: copies in blocks 1 and 2 count in block 1 only, because the visit from block 2
    // finds b = 1 < 2. Within one block, (4, 2) is kept and (4, 9) dropped.
    if (b < k || (b == k && (c.i < i || (c.i == i && c.j < j)))) return false;
  }
  return true;
}

// The value of grid point (i, j) that a figure of the bed weighs: its
// level or its bed-change record now less when the run started.
double sinceStart(const Model& m, const SedimentRun& run, BedFigure f, int i, int j) {
  // The same row-by-row index as startBedOfRun fills, so startColumns must stay as set there. A
  // point beyond the stored values is measured from 0.
  const size_t at = static_cast<size_t>(i) * run.startColumns + static_cast<size_t>(j);
  if (f == BedFigure::Levels) return m.Zgrid(i, j, 1) - (at < run.startLevel.size() ? run.startLevel[at] : 0.0);
  if (m.BedIJ.null()) return 0.0;
  return m.BedIJ(1, i, j) - (at < run.startRecord.size() ? run.startRecord[at] : 0.0);
}

void timingLines(Model& m) {
  auto& t = m.sed.SedTime;
  // The loop reads t[k + 1] up to k = 52, so the closing stamp 53 has to be set first. Each line
  // gives the time since stamp 1, then the time since the stamp before.
  t[53] = wallClockSeconds();
  t[34] = m.flow.OmpTime[26];
  std::string lines;
  for (int k = 34; k <= 52; ++k) appendf(lines, "BCH: OpenMP %d = %.16g, %16lf\n", k, t[k + 1] - t[1], t[k + 1] - t[k]);
  m.log.text(lines);
}

void continuityTable(Model& m, double V) {
  const SedimentState& sd = m.sed;
  m.StatusText.set(" Continuity check            ");
  std::string t = cformat("Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg, Volume bed change %lf m3\n",
                          sd.SedBedChangeMass, sd.SedInflowMass, sd.SedOutflowMass, V);
  appendf(t, "Defect from erosion under non-movable bed: %lf kg\n", sd.NonmovableDefect);
  appendf(t, "Bed outflow move defect: %lf kg\n", sd.BedOutflowMoveDefect);
  appendf(t, "Susp. volume change defect: %lg kg\n", sd.SuspVolumeChangeDefect);
  t += "Size  Inflow (kg) Outflow  Suspension BedLayerCh  Bedchange  Defect     Defect2    Def,PST    Def2,PST\n";
  double defect = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const double in = sd.SizeInflowMass[s], out = sd.SizeOutflowMass[s], susp = sd.SizeSuspendedMass[s];
    const double layers = sd.SizeBedLayerChange[s], change = m.ctl.SedDensity * sd.BedchangeSum[s];
    // B is what the balance leaves for the bed. With 100 kg in, 30 out, 15 in suspension now and 5
    // at the start, B is 60; if the layers gained 58, the defect is 2 kg and its percentage 100 x
    // 2 / (58 + 100 + 30 + 15), about 0.99. The 1e-10 keeps a size without any sediment from
    // dividing zero by zero.
    const double B = in - out - susp + sd.SizeSuspendedMass0[s];
    defect = B - layers;
    const double defect2 = B - change;
    const double pst = 100.0 * defect / (std::abs(layers) + std::abs(in) + std::abs(out) + std::abs(susp) + 1e-10);
    const double pst2 = 100.0 * defect2 / (std::abs(in) + std::abs(out) + std::abs(susp) + 1e-10 + std::abs(change));
    appendf(t, "  %2d %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg\n", s, in, out, susp, layers, change, defect,
            defect2, pst, pst2);
    if (m.ctl.TransientSediment == 3) appendf(t, "Bvolleft[%d] = %lf kg\n", s, sd.BedDefectSum[s]);
  }
  // After the loop defect holds the value of the last size, which is the only one here because the
  // test asks for NoSizes 1.
  if (defect > 10.0 && m.ctl.NoSizes == 1 && m.ctl.BedSlopeTransferMode == 1)
    t += "Possible cause of continuity error: F 78 1. Try F 78 3 instead\n";
  if (m.ctl.F369Option == 1 && std::isnan(sd.SuspVolumeChangeDefect) && m.grid.NoCells >= 1)
    appendf(t, "Bugfind: Vol(1) = %lf, Cconc[1][1] = %lf\n", m.Cvol[1], m.Cconc(1, 1));
  m.log.text(t);
}

void appendLine(Model& m, const char* name, const std::string& line, int code, const char* failure) {
  if (writeRunFile(m.path(name), "a", line)) return;
  if (code == -3) m.WarningText.set(cformat("cannot open file '%s' ", name));
  fatalText(m.log, code, failure ? failure : "");
}

void inconcLine(Model& m) {
  std::string line = cformat("%lf", m.flow.stime);
  for (int s = 1; s <= m.ctl.NoSizes; ++s) appendf(line, " %lf", m.sed.SizeInflowMass[s]);
  line += "\n";
  appendLine(m, "inconc.res", line, -1, "Error in opening inconc file\n\n");
}

void bootimeLine(Model& m) {
  std::string line = cformat("%d ", m.flow.Iter);
  appendf(line, "%d %d %d %d ", m.flow.LastInnerIterations, m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints);
  // Sixteen decimals in exponent form are enough to read a double back exactly, so two runs can be
  // compared to the last bit.
  for (int e = 1; e <= 6; ++e) appendf(line, "%22.16le ", m.eq.MaxResidual[e].load());
  for (int s = 1; s <= m.ctl.NoSizes; ++s) appendf(line, "%22.16le ", suspendedVolumeAllCells(m, s));
  line += "\n";
  appendLine(m, "bootime", line, -3, nullptr);
}

}  // namespace

// With n = 0 the answer is never; step 0 counts as a multiple of every other n. For n = 5, step 15
// leaves 0 and passes, step 12 leaves 2 and does not.
bool everyNSteps(int iter, int n) { return n != 0 && std::fmod(static_cast<double>(iter), n) < 0.001; }

// Sizes count from 1, hence the extra slot 0. This clears SizeBedMass0 too, so it must run before
// startBedMass, and the cell range must be set by then for the suspended mass at the start.
void startMassBalance(Model& m) {
  SedimentState& sd = m.sed;
  const size_t n = static_cast<size_t>(m.ctl.NoSizes) + 1;
  for (auto* v : {&sd.SizeInflowMass, &sd.SizeOutflowMass, &sd.SizeSuspendedMass, &sd.SizeSuspendedMass0,
                  &sd.SizeBedMass0, &sd.SizeBedLayerChange, &sd.BedchangeSum, &sd.BedDefectSum})
    v->assign(n, 0.0);
  sd.CconcTotal.assign(n, 0.0);
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    // The tiny addend keeps the total above zero when the water starts without sediment.
    sd.CconcTotal[s] = 1e-30 + suspendedVolumeAllCells(m, s);
    sd.SizeSuspendedMass0[s] = suspendedMass(m, s);
  }
}

void startBedMass(Model& m) {
  for (int s = 1; s <= m.ctl.NoSizes; ++s) m.sed.SizeBedMass0[s] = bedMass(m, s);
}

double bedChangeSinceStart(const Model& m, const SedimentRun& run, BedFigure f) {
  double v = 0.0;
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  for (int k = 1; k <= blocks; ++k) {
    const Block& blk = m.grid.blocks[k];
    // the blocks of the bed: neither skipped, coarse nor the extra block of
    // a slide or groundwater run, as the joins take them
    if (!mayJoin(blk)) continue;
    // Column i lies between grid points i - 1 and i, so the points of a block start one before its
    // first column.
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j)
        if (onGrid(m, i, j) && firstOfCopies(m, k, i, j)) v += 0.25 * pointArea(m, i, j) * sinceStart(m, run, f, i, j);
  }
  return v;
}

void startBedOfRun(const Model& m, SedimentRun& run) {
  const size_t rows = m.Zgrid.extent(0), cols = m.Zgrid.extent(1);
  run.startColumns = cols;
  run.startLevel.assign(rows * cols, 0.0);
  // When the record does not cover the whole grid its start values stay empty, and sinceStart then
  // measures the record from 0.
  const bool record = !m.BedIJ.null() && m.BedIJ.extent(1) >= rows && m.BedIJ.extent(2) >= cols;
  run.startRecord.assign(record ? rows * cols : 0, 0.0);
  for (size_t i = 0; i < rows; ++i)
    for (size_t j = 0; j < cols; ++j) {
      run.startLevel[i * cols + j] = m.Zgrid(i, j, 1);
      if (record) run.startRecord[i * cols + j] = m.BedIJ(1, i, j);
    }
}

// The live record and its start value are cleared together; clearing one alone would show up as a
// false bed change at this point. The start level is left as it is, so the Levels figure still
// includes the change.
void restartRecordAt(Model& m, SedimentRun& run, int i, int j) {
  if (!onGrid(m, i, j) || m.BedIJ.null()) return;
  m.BedIJ(1, i, j) = 0.0;
  const size_t at = static_cast<size_t>(i) * run.startColumns + static_cast<size_t>(j);
  if (at < run.startRecord.size()) run.startRecord[at] = 0.0;
}

void continuityAfterStep(Model& m, const SedimentRun& run) {
  SedimentState& sd = m.sed;
  // This sum grows with every call, so the function must run once per step, after Bedmove is
  // final. The per-size figures below are instead taken afresh against the start of the run.
  if (m.ctl.TransientSediment < 3)
    for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b)
      sd.SedBedChangeMass += m.Bedmove[b] * m.ctl.F26Value * massPerVolume(m) * m.Barea[b];
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    sd.SizeBedLayerChange[s] = bedMass(m, s) - sd.SizeBedMass0[s];
    sd.SizeSuspendedMass[s] = suspendedMass(m, s);
  }
  const double V = bedChangeSinceStart(m, run, BedFigure::Record);
  const char letter = m.ctl.RunLetter;
  if (letter == 'P') timingLines(m);
  // Closes the sum that assemble opened by adding the two layer thicknesses before the step.
  // Layers of 0.30 m before and 0.32 m after with a bed move of 0.02 m add 0.30 - 0.32 + 0.02 = 0;
  // what remains is thickness change the move does not explain, gathered over the steps.
  if (!m.Bdefect.null())
    for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b)
      m.Bdefect[b] += -m.BSedDistrib(0, 0, b) - m.BSedDistrib(1, 0, b) + m.Bedmove[b];
  if (letter == 'E' || letter == 'D') continuityTable(m, V);
  if (letter == 'D' && sd.InspaceInflowCount > 0) inconcLine(m);
  if (letter == 'H') bootimeLine(m);
}

}  // namespace nivra
