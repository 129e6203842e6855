// The bed change of one column spread over its four corner points, as the
// timed driver (F 255 = 1) does it: the column step of bed_change_column
// with the timed driver's own weighting modes and end of the rounds, and
// then the Froude check of the corner water depths (F 132).
#include <algorithm>
#include <array>
#include <cmath>

#include "model/physics.h"
#include "sediment/bedchange/bed_change_column.h"
#include "sediment/bedchange/bed_change_variants.h"

namespace nivra {

namespace {

constexpr double RoundsDoneOdd = 1e-10;       // remainder ending the rounds, odd reference cell
constexpr double RoundsDoneEven = 1e-9;       // the same, even reference cell
constexpr double FroudeCheckOn = 0.5;         // F 132 value 1 above it checks the corner depths
constexpr int SurfaceHeldInterval = 10000;    // F 105 above it: the surface is not updated
constexpr double SurfaceRelaxation = 0.97;
// Additive constants of the level weighting by F 205 value 1 (modes 1..4).
constexpr std::array<double, 5> LevelWeightConstant = {0.0, 1.5, 2.0, 5.0, 10.0};

// F 205: high corners erode first and low corners fill first (modes 1..4,
// erosion and deposition alike), or the corners downstream of the centre
// take less (mode 5, and mode 6 for erosion).
void weightCorners(const Model& m, ColumnMove& cm) {
  const int mode = m.ctl.F205Value1;
  const double before = weightSum(cm);
  if (mode >= 1 && mode <= 4) {
    levelWeighting(m, cm, LevelWeightConstant[mode]);
  } else if (mode == 5 || (mode == 6 && cm.erosion())) {
    const double u = m.Cxvel[cm.c], v = m.Cyvel[cm.c], speed = std::sqrt(u * u + v * v) + Tiny;
    for (int q = 0; q < 4; ++q) {
      const int p = lowerFacePoint(m.mesh, cm.c, q);
      if (p == 0) continue;
      const double x = m.mesh.px[p] - m.Cxcenter[cm.c], y = m.mesh.py[p] - m.Cycenter[cm.c];
      const double cosine = (u / speed * x + v / speed * y) / (std::sqrt(x * x + y * y) + Tiny);
      if (cosine > 0.0) cm.W[q] *= 1.0 + cosine;
    }
  } else {
    return;
  }
  keepWeightSum(cm, before);
}

// F 132: corners shallower than the depth of the Froude number F 132 get
// their water level raised to that depth; with a held surface, deeper
// corners relax towards their last water level.
void froudeCheck(Model& m, const ColumnMove& cm) {
  const double F = m.ctl.F132Value;
  if (!(F > FroudeCheckOn)) return;
  const int K = m.ctl.MaxK;
  const double u = m.Cxvel[cm.c], v = m.Cyvel[cm.c];
  const double hF = (u * u + v * v) / (Gravity * F * F);
  double sum = 0.0;
  for (int q = 0; q < 4; ++q) sum += m.Zgrid(cm.point(q).i, cm.point(q).j, K) - m.mesh.pz[m.mesh.corner[q + 1][cm.c]];
  const double depth = 0.25 * sum;
  for (int q = 0; q < 4; ++q) {
    const GridPoint p = cm.point(q);
    double& level = m.Zgrid(p.i, p.j, K);
    const double held = m.Zgrid(p.i, p.j, K + 1);
    if (depth > 0.0 && depth < hF)
      level += hF - depth;
    else if (m.ctl.SurfaceUpdateInterval > SurfaceHeldInterval && depth > 0.0 && level > held)
      level = held + SurfaceRelaxation * (level - held);
  }
}

}  // namespace

void bedchangeCell(Model& m, int i, int j, int b, int istart, int iend, int jstart, int jend) {
  m.Barea[0] = 0.0;
  ColumnMove cm;
  cm.i = i, cm.j = j, cm.b = b, cm.d = m.Bedmove[b], cm.A = m.m_armap(i, j);
  const int bottom = bottomCellAt(m, i, j);
  cm.c = bottom > 0 ? columnReferenceCell(m, bottom) : 0;
  if (cm.c <= 0 || !(cm.A > 0.0)) return;  // a column without cells or without plan area takes no move
  areaWeights(m, BlockRange{istart, iend, jstart, jend}, cm);
  weightCorners(m, cm);
  cornerLimits(m, cm);
  const double enough = cm.c % 2 == 1 ? RoundsDoneOdd : RoundsDoneEven;
  distributeMove(m, cm, enough);
  erodeAroundColumn(m, cm, enough);
  bookRemainder(m, cm);
  signMoves(cm);
  applyMoves(m, cm);
  froudeCheck(m, cm);
}

}  // namespace nivra
