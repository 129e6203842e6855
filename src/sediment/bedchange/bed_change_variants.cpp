// The bed-change drivers chosen by F 255 besides the default one: each
// turns the column moves Bedmove into grid-point levels in its own way,
// runs the bed adjustments where F 144 asks, and ends with the closing
// sequence (nested points, block edges, sand slides, regeneration).
#include <algorithm>
#include <array>
#include <cmath>

#include "model/not_available.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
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

// The column cells around grid point (i, j) of the block: [di][dj] for the
// columns (i + di, j + dj); beyond the block's edges the neighbours across
// the edge, east and west first, so that a block corner reaches its
// diagonal column through an orthogonal one.
std::array<std::array<int, 2>, 2> columnsAroundPoint(const Model& m, const Block& blk, int i, int j) {
  std::array<std::array<int, 2>, 2> col{};
  for (int di = 0; di < 2; ++di)
    for (int dj = 0; dj < 2; ++dj) {
      const int a = i + di, b = j + dj;
      if (a >= blk.istart && a <= blk.iend && b >= blk.jstart && b <= blk.jend) col[di][dj] = bottomCellAt(m, a, b);
    }
  for (int dj = 0; dj < 2; ++dj) {
    if (i == blk.istart - 1) col[0][dj] = sideCell(m, MeshView::West, col[1][dj]);
    if (i == blk.iend) col[1][dj] = sideCell(m, MeshView::East, col[0][dj]);
  }
  for (int di = 0; di < 2; ++di) {
    if (j == blk.jstart - 1) col[di][0] = sideCell(m, MeshView::South, col[di][1]);
    if (j == blk.jend) col[di][1] = sideCell(m, MeshView::North, col[di][0]);
  }
  return col;
}

void simplePoint(Model& m, const Block& blk, int i, int j) {
  int n = 0;
  double sum = 0.0;
  for (const auto& row : columnsAroundPoint(m, blk, i, j))
    for (int c : row)
      if (c > 0) {
        ++n;
        sum += m.Bedmove[bedCellOf(m, c)];
      }
  if (n == 0) return;
  double& z = m.Zgrid(i, j, 1);
  const double moved = std::max(m.BedIJ(3, i, j), z + sum / n);
  m.BedIJ(1, i, j) += moved - z;
  z = moved;
}

// ---- regrid driver ----

double columnMove(const Model& m, int i, int j) { return onGrid(m, i, j) ? m.Bedmove[m.BcellIJ(i, j)] : 0.0; }

void growPoint(Model& m, int i, int j, double dz, int later) {
  m.Zgrid(i, j, 1) += dz;
  if (later == 1) m.BedIJ(1, i, j) += dz;
}

// The south and north edge lines: each point takes the mean move of the
// (one or two) columns of the edge row beside it.
void regridEdgeLines(Model& m, const Block& blk, int later) {
  // {point row, column row} of the south and of the north line
  const std::array<std::array<int, 2>, 2> lines = {{{blk.jstart - 1, blk.jstart}, {blk.jend, blk.jend}}};
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (const auto& [j0, row] : lines) {
      const double here = columnMove(m, i, row);
      if (i == blk.istart) growPoint(m, i - 1, j0, here, later);
      growPoint(m, i, j0, i == blk.iend ? here : 0.5 * (here + columnMove(m, i + 1, row)), later);
    }
}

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

void regridPoint(Model& m, int i, int j, int later) {
  int n = 0;
  double sum = 0.0, z = 0.0;
  for (int di = 0; di < 2; ++di)
    for (int dj = 0; dj < 2; ++dj)
      if (stackBedLevel(m, i + di, j + dj, z)) ++n, sum += z;
  if (n == 0) return;
  growPoint(m, i, j, sum / n - m.Zgrid(i, j, 1), later);
}

void regridBlock(Model& m, const Block& blk, int later) {
  const bool edgeLines = blk.jstart != blk.jend;
  if (edgeLines) regridEdgeLines(m, blk, later);
  const int first = edgeLines ? blk.jstart : blk.jstart - 1, last = edgeLines ? blk.jend - 1 : blk.jend;
  for (int i = blk.istart - 1; i <= blk.iend; ++i)
    for (int j = first; j <= last; ++j)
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
  forEachMovingBlock(m, true, [&m](const Block& blk) {
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j)
        if (onGrid(m, i, j)) simplePoint(m, blk, i, j);
  });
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
