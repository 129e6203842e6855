// The bed-change drivers chosen by F 255 besides the default one: each
// turns the column moves Bedmove into grid-point levels in its own way,
// runs the bed adjustments where F 144 asks, and ends with the closing
// sequence (nested points, block edges, sand slides, regeneration).
#include <algorithm>
#include <cmath>

#include "model/not_available.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/bedchange/bed_change_column.h"
#include "sediment/bedchange/bed_change_variants.h"

namespace nivra {

namespace {

constexpr double NoMove = 1e-12;          // a column move at or below this is none (m)
constexpr double StrongErosion = 0.9;     // erosion beyond this part of the two lowest layers goes first
constexpr int AdjustBefore = 5;           // F 144 mode run before the moves

void stamp(Model& m, int k) { m.sed.SedTime[k] = wallClockSeconds(); }

// F 144 modes run after the point moves: every driver but the simple one
// takes 1, 3, 6 and 9 and above; the simple one 1 and 3 only.
bool adjustAfter(int mode, bool simple) {
  return mode == 1 || mode == 3 || (!simple && (mode == 6 || mode >= 9));
}

// The start every driver shares: no neighbour area for a missing column,
// and the adjustments of F 144 mode 5 before the moves.
void beginDriver(Model& m, StepOutcome& out) {
  if (!m.Barea.null()) m.Barea[0] = 0.0;
  if (m.ctl.BedAdjustMode == AdjustBefore) out.keep(bedAdjust(m));
}

int endDriver(Model& m, StepOutcome& out, bool simple, const BedChangeEnd& how, const BedChangeClosing& close) {
  if (adjustAfter(m.ctl.BedAdjustMode, simple)) out.keep(bedAdjust(m));
  out.keep(close(m, how));
  return out.result;
}

// ---- timed driver ----

// The pass (1 deposit, 2 strong erosion, 3 other erosion) of column b; 0
// when it does not move.
int timedPass(const Model& m, int b) {
  const double d = m.Bedmove[b];
  if (d > NoMove) return 1;
  if (!(d < -NoMove)) return 0;
  const double ratio = -d / (layerThickness(m, 1, b) + Tiny + layerThickness(m, 0, b));
  return ratio > StrongErosion ? 2 : 3;
}

void timedBlock(Model& m, const Block& blk) {
  for (int pass = 1; pass <= 3; ++pass)
    forEachColumnIn(m, blk, [&](int i, int j, int c) {
      const int b = bedCellOf(m, c);
      if (b > 0 && timedPass(m, b) == pass) bedchangeCell(m, i, j, b, blk.istart, blk.iend, blk.jstart, blk.jend);
    });
}

// ---- simple driver ----

// Point (i, j) moves by the mean move of the columns around it and around
// every copy of it (areaAroundPoint's columns, from column (i, j), then
// the one across j, the one across i and the diagonal), each weighing its
// plan area, so that the points together move the volume the columns
// moved; erosion never below its non-erodible level. Returns the erosion
// the non-erodible level stopped there (m).
double simplePoint(Model& m, int i, int j) {
  double area = 0.0, sum = 0.0;
  forColumnsAroundPoint(m, i, j, AroundOrder{.jFirst = true}, [&m, &area, &sum](int ci, int cj) {
    if (const int b = bedCellAt(m, ci, cj); b > 0) area += m.Barea[b], sum += m.Barea[b] * m.Bedmove[b];
  });
  if (!(area > 0.0)) return 0.0;
  const double z = m.Zgrid(i, j, 1);
  // A point already below that level (where another step left it) is not
  // raised to it: it takes no more erosion.
  const double wanted = z + sum / area, moved = std::max(std::min(m.BedIJ(3, i, j), z), wanted);
  setBedLevel(m, i, j, moved);
  return moved - wanted;
}

// The erosion a corner on the non-erodible level could not take goes to the
// other corners of each column around it, as far as they stand above
// theirs, then to the ring of points around that column: the columns gave
// it from their stacks, and the grid loses it. What none of them can take
// is booked as the bed-change defect. A joined point stands for the columns
// around every copy (as simplePoint moved it), each in the copy's block.
void passStoppedErosion(Model& m, const Block& blk, int i, int j, double stopped) {
  forPointAndCopies(m, i, j, [&](GridPoint p) {
    const Block& own = p.i == i && p.j == j ? blk : m.grid.blocks[blockOfPoint(m, p.i, p.j)];
    for (int ci : {p.i, p.i + 1})
      for (int cj : {p.j, p.j + 1}) {
        if (ci < own.istart || ci > own.iend || cj < own.jstart || cj > own.jend) continue;
        const int c = bottomCellAt(m, ci, cj);
        if (c <= 0) continue;
        GridPoint others[3];
        int n = 0;
        for (int pi : {ci - 1, ci})
          for (int pj : {cj - 1, cj})
            if (pi != p.i || pj != p.j) others[n++] = GridPoint{pi, pj};
        double left = erodePoints(m, others, n, 0.25 * stopped * m.Barea[bedCellOf(m, c)]);
        if (left > 0.0) left = erodeRing(m, ci, cj, left);
        bookDefect(m, left, true);
      }
  });
}

// A joined point moves once, at its leading copy, by the columns around
// every copy.
void simpleBlock(Model& m, const Block& blk) {
  for (int i = blk.istart - 1; i <= blk.iend; ++i)
    for (int j = blk.jstart - 1; j <= blk.jend; ++j)
      if (onGrid(m, i, j) && leadsItsCopies(m, i, j))
        if (const double stopped = simplePoint(m, i, j); stopped > 0.0) passStoppedErosion(m, blk, i, j, stopped);
}

// ---- regrid driver ----

// Bed level of column (i, j): the mean non-erodible level of its corners
// and its whole layer stack; false when the column has no bed cell.
bool stackBedLevel(const Model& m, int i, int j, double& z) {
  if (!onGrid(m, i, j) || !onGrid(m, i - 1, j - 1)) return false;
  const int b = m.BcellIJ(i, j);
  if (b <= 0 || m.Bcellt[b] <= 0 || m.BSedDistrib.null()) return false;
  z = 0.25 * (m.BedIJ(3, i, j) + m.BedIJ(3, i - 1, j) + m.BedIJ(3, i, j - 1) + m.BedIJ(3, i - 1, j - 1));
  for (int l = 0; l <= m.Bnolayers[b]; ++l) z += m.BSedDistrib(l, 0, b);
  return true;
}

// Grid point (i, j) on the bed of the columns around it and around its
// copies in joined blocks: the mean of their bed levels, each weighing its
// plan area, so that the grid's bed holds the volume the stacks hold
// (every point stands for a quarter of each column around it, on the edges
// of the block as inside). A joined point moves once, at its leading copy.
// The first time step puts the grid from the levels read onto the stacks
// before any bed has changed: the record counts from the grid it made.
void regridPoint(Model& m, int i, int j, int later) {
  if (!leadsItsCopies(m, i, j)) return;
  double area = 0.0, sum = 0.0, z = 0.0;
  // The columns of areaAroundPoint, from column (i, j), then the one
  // across j, the one across i and the diagonal.
  forColumnsAroundPoint(m, i, j, AroundOrder{.jFirst = true}, [&](int ci, int cj) {
    if (stackBedLevel(m, ci, cj, z)) {
      const double a = m.Barea[m.BcellIJ(ci, cj)];
      area += a, sum += a * z;
    }
  });
  if (!(area > 0.0)) return;
  moveBedLevel(m, i, j, sum / area - m.Zgrid(i, j, 1), later == 1 ? Booking::Booked : Booking::Unbooked);
}

void regridBlock(Model& m, const Block& blk, int later) {
  for (int i = blk.istart - 1; i <= blk.iend; ++i)
    for (int j = blk.jstart - 1; j <= blk.jend; ++j)
      if (onGrid(m, i, j)) regridPoint(m, i, j, later);
}

}  // namespace

int bedchangeTimedWith(Model& m, const BedChangeClosing& close) {
  StepOutcome out;
  stamp(m, 39);
  beginDriver(m, out);
  forEachMovingBlock(m, true, [&m](const Block& blk) { timedBlock(m, blk); });
  return endDriver(m, out, false, {.defaultDriver = false, .stamps = true, .recordNested = true}, close);
}

int bedchangeSimpleWith(Model& m, const BedChangeClosing& close) {
  StepOutcome out;
  beginDriver(m, out);
  forEachMovingBlock(m, true, [&m](const Block& blk) { simpleBlock(m, blk); });
  return endDriver(m, out, true, {.defaultDriver = false, .stamps = false, .recordNested = true}, close);
}

int bedchangeRegridWith(Model& m, int later, const BedChangeClosing& close) {
  StepOutcome out;
  stamp(m, 39);
  beginDriver(m, out);
  if (!m.Bedmove.null()) m.Bedmove[0] = 0.0;
  forEachMovingBlock(m, false, [&m, later](const Block& blk) { regridBlock(m, blk, later); });
  return endDriver(m, out, false, {.defaultDriver = false, .stamps = true, .recordNested = later == 1}, close);
}

int bedchangeTimed(Model& m) { return bedchangeTimedWith(m, finishBedChange); }
int bedchangeSimple(Model& m) { return bedchangeSimpleWith(m, finishBedChange); }
int bedchangeRegrid(Model& m, int later) { return bedchangeRegridWith(m, later, finishBedChange); }

}  // namespace nivra
