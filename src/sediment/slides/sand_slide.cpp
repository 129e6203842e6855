// Sand slides at the angle of repose: where the bed after a bed change is
// steeper than sand can stand, material moves down the slope until the
// slope is at the limit. Three forms:
// - the plane tilt (modes 200, 201): each grid cell's bed plane is turned
//   about its centre to the limiting inclination, keeping its mean level;
// - the layer slide (mode 204): bed cells of neighbouring i lines exchange
//   the top of their layer stacks;
// - the sweeps (any other positive mode, the number of sweeps): grid points
//   of a too steep edge move towards each other by what the layer stacks
//   around the higher point give, which carries the layer material along,
//   so the grid's levels and the stacks hold the same bed.
#include <algorithm>
#include <array>
#include <cmath>

#include "model/physics.h"
#include "model/plan_vector.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/slides/sand_slide.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr int PlaneTilt = 200;
constexpr int FlowPlaneTilt = 201;
constexpr int LayerSlideI = 204;

// ---- plane tilt ----

// Cosine of the limiting inclination of a slope limit (a tangent).
double limitCosine(double slope) { return std::cos(std::atan(slope)); }

// The limit of cell c in mode 201: ReposeAngle with the flow down the bed's
// plan normal, the second limit against it, their mean across it.
double flowLimitCosine(const Model& m, int c) {
  const int s = m.Csurfb[c];
  const double w = (vectorCosine(m.Fvec_x[s], m.Fvec_y[s], m.Cxvel[c], m.Cyvel[c]) + 1.0) * 0.5;
  return limitCosine((1.0 - w) * m.ctl.F270Value2 + w * m.ctl.ReposeAngle);
}

// The limit of cell c in mode 200: the limit read, or with per-column
// angles the slope of the column's own entry of the angle file.
double planeLimitCosine(const Model& m, int c, double readLimit) {
  if (m.ctl.BedAngleMode <= 1 || m.BShieldsDown.null()) return readLimit;
  const int b = bedCellOf(m, c);
  return b > 0 && static_cast<size_t>(b) < m.BShieldsDown.size() ? limitCosine(m.BShieldsDown[b]) : readLimit;
}

// Turns the bed plane of grid cell (i, j) to the inclination acos(cA) when
// it is steeper and every corner has the erodible thickness the turn needs.
void tiltCell(Model& m, int i, int j, double cA) {
  const GridPoint P[4] = {{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}};
  double X[4], Y[4], z[4];
  double room = 0.0;
  for (int k = 0; k < 4; ++k) {
    X[k] = m.Xgrid(P[k].i, P[k].j), Y[k] = m.Ygrid(P[k].i, P[k].j), z[k] = bedLevel(m, P[k]);
    const double t = z[k] - m.BedIJ(3, P[k].i, P[k].j);
    room = k == 0 ? t : std::min(room, t);
  }
  // Normal of the plane through the two diagonals P1 - P3 and P4 - P2.
  const double d1x = X[0] - X[2], d1y = Y[0] - Y[2], d1z = z[0] - z[2];
  const double d2x = X[3] - X[1], d2y = Y[3] - Y[1], d2z = z[3] - z[1];
  const double nx = d2y * d1z - d1y * d2z, ny = d2z * d1x - d1z * d2x, nz0 = d1y * d2x - d2y * d1x;
  const double L = std::sqrt(nx * nx + ny * ny + nz0 * nz0);
  const double nz = nz0 / (L + Tiny);
  if (!(nz < cA && 2.0 * std::tan(std::acos(nz) - std::acos(cA)) * std::sqrt(L) < room)) return;

  const double f = std::sqrt((1.0 - cA * cA) / (1.0 - nz * nz));
  const double a = nx / (L + Tiny) * f, b = ny / (L + Tiny) * f;
  const double xc = 0.25 * (X[0] + X[1] + X[2] + X[3]), yc = 0.25 * (Y[0] + Y[1] + Y[2] + Y[3]);
  const double zc = 0.25 * (z[0] + z[1] + z[2] + z[3]);
  const double D = a * xc + b * yc + cA * zc;
  // The plane keeps the bed's volume, each corner weighing the plan area
  // around it; the clamp at the non-erodible level may have lifted a corner
  // too: the whole plane shifts back to the volume it had.
  double volume = 0.0, area = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double zNew = std::max((D - a * X[k] - b * Y[k]) / cA, m.BedIJ(3, P[k].i, P[k].j));
    setBedLevel(m, P[k].i, P[k].j, zNew);
    const double A = pointArea(m, P[k].i, P[k].j);
    volume += A * (zNew - z[k]), area += A;
  }
  if (!(area > 0.0)) return;
  const double shift = -volume / area;
  for (int k = 0; k < 4; ++k) moveBedLevel(m, P[k].i, P[k].j, shift);
}

void tiltPlanes(Model& m, int mode) {
  const double readLimit = limitCosine(m.ctl.ReposeAngle);
  forEachMovingColumn(m, true, [&](const Block&, int i, int j, int c) {
    tiltCell(m, i, j, mode == FlowPlaneTilt ? flowLimitCosine(m, c) : planeLimitCosine(m, c, readLimit));
  });
}

// ---- layer slide between bed cells along i ----

// Bed level of column b of grid cell (i, j): the mean non-erodible level of
// its corners plus its whole layer stack.
double stackLevel(const Model& m, int i, int j, int b) {
  double z = 0.25 * (m.BedIJ(3, i, j) + m.BedIJ(3, i, j - 1) + m.BedIJ(3, i - 1, j) + m.BedIJ(3, i - 1, j - 1));
  for (int l = 0; l <= m.Bnolayers[b]; ++l) z += m.BSedDistrib(l, 0, b);
  return z;
}

// Moves the top h of column `from` onto column `to` with its grain sizes.
// Both layer changes read their per-size amounts from Bslide: the eroded
// column gets the removed content (negative) first, and the receiving one
// the same volume spread over its own plan area.
void slideLayers(Model& m, int from, int to, double h) {
  std::array<double, MaxBedLayerSizes + 1> v{};
  sumTopBedVolume(m, from, v.data(), -h);
  const double spread = m.Barea[from] / m.Barea[to];
  for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Bslide(s, from) = -v[s];
  ChangeLayers(m, from, -h);
  for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Bslide(s, to) = v[s] * spread;
  ChangeLayers(m, to, h * spread);
}

bool layerSlideReady(const Model& m) {
  return !m.Bslide.null() && !m.Bsizework4.null() && !m.BSedDistrib.null() && m.ctl.NoSizes >= 1 &&
         m.ctl.NoSizes <= MaxBedLayerSizes;
}

// Each column and the next along i, the next found across a join where
// the block ends there (the cell beside it, as every bed move finds it):
// a reach held in blocks joined across the flow slides as one block does.
// The limit G is the repose slope over the plan distance from the
// column's back edge to the next one's far edge.
void layerSlideAlongI(Model& m) {
  if (!layerSlideReady(m)) return;
  forEachMovingBlock(m, true, [&m](const Block& blk) {
    const int k = blockNumber(m, blk);
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) {
        const GridCell next = cellBeside(m, k, i, j, 1, 0);
        if (next.block == 0 || !onGrid(m, next.i, next.j) || !onGrid(m, i - 1, j - 1)) continue;
        const int b1 = m.BcellIJ(i, j), b2 = m.BcellIJ(next.i, next.j);
        if (b1 <= 0 || b2 <= 0 || m.Barea[b1] <= 0.0 || m.Barea[b2] <= 0.0) continue;
        const double dz = stackLevel(m, i, j, b1) - stackLevel(m, next.i, next.j, b2);
        const int a = next.i, e = next.j;
        const double Sx = m.Xgrid(a, e) + m.Xgrid(a, e - 1) - m.Xgrid(i - 1, j) - m.Xgrid(i - 1, j - 1);
        const double Sy = m.Ygrid(a, e) + m.Ygrid(a, e - 1) - m.Ygrid(i - 1, j) - m.Ygrid(i - 1, j - 1);
        const double G = 0.5 * m.ctl.ReposeAngle * std::sqrt(Sx * Sx + Sy * Sy);
        if (dz > G)
          slideLayers(m, b1, b2, (dz - G) * 0.5);
        else if (-dz > G)
          slideLayers(m, b2, b1, (-dz - G) * 0.5);
      }
  });
}

// ---- sweeps ----

// Brings a too steep edge to the limit: the higher point goes down by h and
// the lower one up by h Ahigh / Alow, so the excess is shared in the ratio
// that keeps the bed volume; h is at most the sand over the higher point's
// non-erodible level, and the stacks around it give what they hold.
void slideEdge(Model& m, const SlideEdge& e) {
  const double zP = bedLevel(m, e.P), zQ = bedLevel(m, e.Q);
  const double excess = std::fabs(zP - zQ) - m.ctl.ReposeAngle * e.length;
  if (!(excess > 0.0)) return;
  const GridPoint high = zP > zQ ? e.P : e.Q, low = zP > zQ ? e.Q : e.P;
  if (bedCellOf(m, e.c) <= 0) return;
  const SlideOver s{e.i, e.j, high, low};
  const SlideAreas A = slideAreas(m, s);
  if (!(A.high > 0.0 && A.low > 0.0)) return;
  const double h = std::min(excess * A.low / (A.high + A.low), bedLevel(m, high) - m.BedIJ(3, high.i, high.j));
  if (!(h > LeastSlideHeight)) return;
  slideMove(m, h, s);
}

}  // namespace

void layerSlideSweeps(Model& m) {
  if (!prepareStore(m)) return;
  forEachSlideEdge(m, [&m](const SlideEdge& e) { slideEdge(m, e); });
}

int sandSlide(Model& m) {
  const int mode = m.ctl.SandSlideMode;
  if (mode <= 0) return 0;
  if (mode == PlaneTilt || mode == FlowPlaneTilt)
    tiltPlanes(m, mode);
  else if (mode == LayerSlideI)
    layerSlideAlongI(m);
  else
    layerSlideSweeps(m);
  return 0;
}

}  // namespace nivra
