// The bed change of a time step: the bed-level change of every water
// column (Bedmove, m) goes to the four grid points at its corners, in
// shares that keep the volume (the column step of bed_change_column).
//
// The columns are moved one after the other, and each column's corner
// moves are applied at once, so a later column sees the earlier moves in
// its corner limits. Then the adjustments of F 144 and the bank stability
// run, and the closing sequence of every bed-change driver (bed_change_end).
#include <algorithm>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/physics.h"
#include "model/plan_vector.h"
#include "model/run_file.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/bedchange/bed_change_column.h"

namespace nivra {

namespace {

constexpr double SmallestMove = 1e-12;  // a column moving less than this stays
constexpr double RoundsDone = 1e-9;     // remainder at which the distribution rounds stop
constexpr double BdebugSign = 0.03;     // mode 3: a column value counts as signed beyond this

// Corner weights: the plan areas around each corner, or 4 A each with F 396.
void cornerWeights(const Model& m, const Block& blk, ColumnMove& cm) {
  areaWeights(m, BlockRange{blk.istart, blk.iend, blk.jstart, blk.jend}, cm);
  if (m.ctl.F396Option != 0)
    for (double& W : cm.W) W = 4.0 * cm.A;
}

// Cosine between the plan vector (ax, ay) and the vector from corner k's
// lower-face point of the reference cell to the cell centre (sign +1) or
// from the centre to the point (sign -1).
double cornerCosine(const Model& m, const ColumnMove& cm, int k, double ax, double ay, double sign) {
  const MeshView& v = m.mesh;
  const int p = lowerFacePoint(v, cm.c, k);
  if (p == 0) return 0.0;
  return vectorCosine(ax, ay, sign * (m.Cxcenter[cm.c] - v.px[p]), sign * (m.Cycenter[cm.c] - v.py[p]));
}

void velocityWeighting(const Model& m, ColumnMove& cm) {
  for (int k = 0; k < 4; ++k) {
    const double cosk = cornerCosine(m, cm, k, m.Cxvel[cm.c], m.Cyvel[cm.c], 1.0);
    if (cosk > 0.0) cm.W[k] *= 1.0 + cosk;
  }
}

// Mode 9: multipliers from the bed normal; the weights stay.
void bedNormalMultipliers(const Model& m, ColumnMove& cm) {
  const int f = m.mesh.surf[MeshView::Bottom] ? m.mesh.surf[MeshView::Bottom][cm.c] : 0;
  if (!m.mesh.isSurface(f)) return;
  const double nx = m.Fvec_x[f], ny = m.Fvec_y[f];
  const double fac = cm.erosion() ? -1.0 : std::min(nx / m.ctl.BedSlopeParams[0], 1.0);
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) sum += cm.w[k] = 1.0 + fac * cornerCosine(m, cm, k, nx, ny, -1.0);
  for (double& w : cm.w) w *= 4.0 / (sum + Tiny);
}

// Mode 3: only where the column and the mean of its four side neighbours
// have opposite signs of Bdebug.
bool oppositeBdebug(const Model& m, const ColumnMove& cm) {
  if (m.Bdebug.null()) return false;
  const ColumnNeighbours n = neighbourColumns(m.mesh, cm.c);
  const double own = m.Bdebug[cm.b];
  double mean = 0.0;
  for (int x : {n.e, n.s, n.w, n.n}) mean += m.Bdebug[m.Cbedcell[x]];
  mean *= 0.25;
  return (own > BdebugSign && mean < -BdebugSign) || (own < -BdebugSign && mean > BdebugSign);
}

// Mode 11: erosion where the column's mean water depth is above F 94 value 2.
bool wetErosion(const Model& m, const ColumnMove& cm) {
  if (!cm.erosion()) return false;
  double depth = 0.0;
  for (int k = 0; k < 4; ++k) {
    const GridPoint p = cm.point(k);
    depth += m.Zgrid(p.i, p.j, m.ctl.MaxK) - m.Zgrid(p.i, p.j, 1);
  }
  return 0.25 * depth > m.ctl.MinDepth2;
}

// The weighting of F 205 value 1; the weights keep their sum.
void weighting(const Model& m, ColumnMove& cm) {
  bool byLevel = false, byVelocity = false;
  switch (m.ctl.F205Value1) {
    case 1: byLevel = true; break;
    case 2: byLevel = cm.erosion(); break;
    case 3: byLevel = oppositeBdebug(m, cm); break;
    case 4: byLevel = !cm.erosion(); break;
    case 5: byVelocity = true; break;
    case 6: byVelocity = cm.erosion(); break;
    case 9: bedNormalMultipliers(m, cm); return;
    case 11: byLevel = wetErosion(m, cm); break;
    default: return;
  }
  if (!byLevel && !byVelocity) return;
  const double before = weightSum(cm);
  if (byLevel) levelWeighting(m, cm, m.ctl.F205Value2);
  if (byVelocity) velocityWeighting(m, cm);
  keepWeightSum(cm, before);
}

// Corner moves that are not a number are reported; the step goes on.
void reportNotANumber(Model& m, const ColumnMove& cm) {
  std::string t;
  for (int k = 0; k < 4; ++k) {
    if (!std::isnan(cm.mv[k])) continue;
    appendf(t, "Bug in bedchange: i,j=(%d,%d), move(%d) = %lf\n", cm.i, cm.j, k + 1, cm.mv[k]);
    appendf(t, "factor = %lf, minmove = %lf, arp = %lf\n", cm.W[k], cm.L[k], cm.A);
    if (m.ctl.F205Value1 > 0) t += "This could be due to the F 205 data set\n";
  }
  if (!t.empty()) m.log.text(t);
}

// One column: weights, limits, rounds, accounting, warnings, point moves.
void moveColumn(Model& m, const Block& blk, ColumnMove& cm) {
  cm.A = m.m_armap(cm.i, cm.j) + Tiny;
  cornerWeights(m, blk, cm);
  weighting(m, cm);
  cornerLimits(m, cm);
  distributeMove(m, cm, RoundsDone);
  erodeAroundColumn(m, cm, RoundsDone);
  bookRemainder(m, cm);
  signMoves(cm);
  if (m.ctl.F369Option == 1) reportNotANumber(m, cm);
  applyMoves(m, cm);
}

// Every column of the moving blocks with a move, one after the other.
void columnLoop(Model& m) {
  forEachMovingColumn(m, false, [&m](const Block& blk, int i, int j, int bottom) {
    const int b = m.Cbedcell[bottom];
    if (m.Bcellt[b] <= 0 || std::fabs(m.Bedmove[b]) <= SmallestMove) return;
    ColumnMove cm;
    cm.i = i, cm.j = j, cm.b = b, cm.c = columnReferenceCell(m, bottom), cm.d = m.Bedmove[b];
    if (m.mesh.isCell(cm.c)) moveColumn(m, blk, cm);
  });
}

bool adjustAfter(int mode) { return mode == 1 || mode == 3 || mode == 6 || mode >= 9; }
void stamp(Model& m, int k) { m.sed.SedTime[k] = wallClockSeconds(); }

}  // namespace

int bedchange(Model& m) {
  const bool timing = m.ctl.RunLetter == 'P';
  StepOutcome out;
  if (timing) stamp(m, 38);
  m.Barea[0] = 0.0;
  m.Cbedcell[0] = 0;
  if (m.ctl.BedAdjustMode == 5) out.keep(bedAdjust(m));
  columnLoop(m);
  if (timing) stamp(m, 39);
  if (adjustAfter(m.ctl.BedAdjustMode)) out.keep(bedAdjust(m));
  if (m.ctl.F266Value1 > 0) out.keep(bankStability(m));
  out.keep(finishBedChange(m, BedChangeEnd{}));
  return out.result;
}

}  // namespace nivra
